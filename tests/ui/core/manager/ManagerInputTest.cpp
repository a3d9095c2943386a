// Real input through the X server (xdotool on the Xvfb display), dispatched by the framework's own
// message loop: hover and leave tracking with the tooltip, clicks, capture with a release outside the
// window, Tab and Shift+Tab consumed by the manager, mnemonics, characters, and the cursor message.
#include "tests/ui/core/manager/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Tamsk;
using namespace mgrtest;

namespace {

// The frame is opened with its top-left at these screen coordinates. Screen() adds them to a point
// given in the frame's coordinates, so Screen(20, 20) yields "220 220" for xdotool.
constexpr int kLeft = 200;
constexpr int kTop = 200;

// Counts Activate calls, so the Alt+G test can check that the mnemonic activated c exactly once.
// The base class result is returned unchanged.
class CActivatable : public CRecordingControlUI {
public:
    using CRecordingControlUI::CRecordingControlUI;
    bool Activate() override {
        ++activations;
        return CControlUI::Activate();
    }
    int activations = 0;
};

std::string Screen(int x, int y) {
    return std::to_string(kLeft + x) + " " + std::to_string(kTop + y);
}

// Returns the position of the first matching entry, or log.size() when the entry is absent. Has
// relies on that to test membership.
size_t IndexOf(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

bool Has(const std::vector<std::string>& log, const std::string& entry) {
    return IndexOf(log, entry) < log.size();
}

// Builds failure-message text: each entry followed by a space, so {"a:X", "b:Y"} gives "a:X b:Y ".
std::string Joined(const std::vector<std::string>& log) {
    std::string s;
    for (const std::string& e : log) {
        s += e + " ";
    }
    return s;
}

class ManagerInput : public ::testing::Test {
protected:
    // The pointer is parked at screen (20,20), left of and above the window at (200,200). The
    // first move into a therefore produces a fresh enter. The log is cleared at the end, so each
    // test sees only its own events.
    void SetUp() override {
        // The pointer starts outside the window.
        ASSERT_TRUE(Xdotool("mousemove 20 20"));
        ASSERT_TRUE(frame.Open(kLeft, kTop, 300, 200, 0, true));
        auto* root = new CContainerUI;
        root->SetName(L"root");
        root->ApplyAttribute(L"bkcolor", L"#FFFFFFFF");
        // Layout: a (with the tooltip) top-left, b top-right, c bottom-left, d bottom-right. Only
        // b and c are tab stops, so the tab cycle has two members. c answers the mnemonic G, and d
        // chooses its own cursor.
        a = Add(root, new CActivatable(&log), L"a", L"10,10,110,110");
        a->SetToolTip(L"tip of a");
        b = Add(root, new CActivatable(&log, FlagTabStop), L"b", L"150,10,250,110");
        c = Add(root, new CActivatable(&log, FlagTabStop), L"c", L"10,130,60,180");
        c->SetShortcut(L'G');
        d = Add(root, new CActivatable(&log, FlagSetCursor), L"d", L"150,130,250,180");
        frame.manager.AttachRoot(root);
        ::SetForegroundWindow(frame.Handle());
        // Becoming the foreground window is not immediate, so the loop is pumped until the
        // platform reports it, for up to three seconds.
        ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == frame.Handle(); }, 3000));
        // The first paint runs in this pump and focuses the first tab stop, which is b. The next
        // assertion depends on that.
        PumpFor(200);
        ASSERT_EQ(frame.manager.GetFocusControl(), b);
        log.clear();
    }
    // Floating children are placed by "pos" in the frame's client coordinates. The typed pointer
    // is returned so tests can reach activations and last.
    CActivatable* Add(CContainerUI* root, CActivatable* control, const wchar_t* name, const wchar_t* pos) {
        control->SetName(name);
        control->ApplyAttribute(L"float", L"true");
        control->ApplyAttribute(L"pos", pos);
        EXPECT_TRUE(root->AddChild(control));
        return control;
    }

    CTestFrame frame;
    std::vector<std::string> log;
    CActivatable* a = nullptr;
    CActivatable* b = nullptr;
    CActivatable* c = nullptr;
    CActivatable* d = nullptr;
};

} // namespace

TEST_F(ManagerInput, HoverLeaveAndTheTooltip) {
    // Into a, and resting there past the hover time.
    ASSERT_TRUE(XdotoolInLoop("mousemove " + Screen(20, 20), 1200));
    ASSERT_TRUE(Has(log, "a:EventMouseEnter")) << Joined(log);
    EXPECT_LT(IndexOf(log, "a:EventMouseEnter"), IndexOf(log, "a:EventMouseMove"));
    EXPECT_EQ(frame.manager.GetHoverControl(), a);
    EXPECT_TRUE(Has(log, "a:EventMouseHover")) << "hover reported: " << Joined(log);
    HWND tip = frame.manager.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    // The tooltip tool is looked up by the frame's handle in both hwnd and uId. The 64-character
    // buffer receives the tip's text.
    wchar_t text[64] = {};
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    ti.hwnd = frame.Handle();
    ti.uId = reinterpret_cast<UINT_PTR>(frame.Handle());
    ti.lpszText = text;
    ASSERT_TRUE(::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(std::wstring(text), L"tip of a");
    EXPECT_TRUE(::IsWindowVisible(tip)) << "the tip is on the screen";

    // Across to b: a is left before b is entered.
    log.clear();
    ASSERT_TRUE(XdotoolInLoop("mousemove " + Screen(160, 20), 200));
    ASSERT_TRUE(Has(log, "a:EventMouseLeave")) << Joined(log);
    ASSERT_TRUE(Has(log, "b:EventMouseEnter")) << Joined(log);
    EXPECT_LT(IndexOf(log, "a:EventMouseLeave"), IndexOf(log, "b:EventMouseEnter"));
    EXPECT_LT(IndexOf(log, "b:EventMouseEnter"), IndexOf(log, "b:EventMouseMove"));

    // Out of the window: the leave notice from the platform ends the hover.
    log.clear();
    // The coordinates are absolute screen coordinates and lie outside the window. Only the
    // platform's leave notice can end the hover here.
    ASSERT_TRUE(XdotoolInLoop("mousemove 20 20", 600));
    EXPECT_TRUE(Has(log, "b:EventMouseLeave")) << Joined(log);
    EXPECT_EQ(frame.manager.GetHoverControl(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(tip)) << "the tip goes with the mouse";
}

TEST_F(ManagerInput, ClicksAndCaptureOutsideTheWindow) {
    // The short sleep lets the move be dispatched before the press, so b is the hovered control
    // when the button goes down.
    ASSERT_TRUE(XdotoolInLoop("mousemove " + Screen(160, 20) + " sleep 0.1 click 1", 300));
    ASSERT_TRUE(Has(log, "b:EventButtonDown")) << Joined(log);
    EXPECT_LT(IndexOf(log, "b:EventButtonDown"), IndexOf(log, "b:EventButtonUp"));
    EXPECT_EQ(frame.manager.GetFocusControl(), b);
    EXPECT_FALSE(frame.manager.IsMouseCaptured());

    // Pressed on a, dragged off the window and released there: a keeps the mouse throughout.
    log.clear();
    // The drag goes to screen (700,700), beyond the window's right edge at x=500. The moves and
    // the release reach a only because the press captured the mouse.
    ASSERT_TRUE(XdotoolInLoop("mousemove " + Screen(20, 20) +
                                  " sleep 0.1 mousedown 1 sleep 0.1 mousemove 700 700 " +
                                  "sleep 0.1 mousemove 710 720 sleep 0.1 mouseup 1",
                              300));
    ASSERT_TRUE(Has(log, "a:EventButtonDown")) << Joined(log);
    ASSERT_TRUE(Has(log, "a:EventButtonUp")) << Joined(log);
    // Counts a's moves between its button-down and button-up. At least one shows the capture
    // routed off-window moves to a.
    size_t movesWhilePressed = 0;
    for (size_t i = IndexOf(log, "a:EventButtonDown"); i < IndexOf(log, "a:EventButtonUp"); ++i) {
        movesWhilePressed += log[i] == "a:EventMouseMove" ? 1 : 0;
    }
    EXPECT_GE(movesWhilePressed, 1u) << Joined(log);
    // ptMouse is in client coordinates: the release at screen x=710 becomes 710-200=510, past the
    // 300-pixel width.
    EXPECT_GT(a->last.ptMouse.x, 300) << "the release point is outside the window";
    EXPECT_FALSE(frame.manager.IsMouseCaptured());
    EXPECT_EQ(frame.manager.GetClickControl(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ManagerInput, KeysThroughTheLoop) {
    // The keyboard goes to the window that was clicked.
    ASSERT_TRUE(XdotoolInLoop("mousemove " + Screen(290, 190) + " sleep 0.1 click 1", 300));
    ASSERT_EQ(::GetFocus(), frame.Handle());
    frame.manager.SetFocusControl(b);
    frame.keysDispatched.clear();
    log.clear();

    // With only b and c as tab stops, Tab from b goes to c, and Tab from c wraps back to b.
    ASSERT_TRUE(XdotoolInLoop("key Tab", 300));
    EXPECT_EQ(frame.manager.GetFocusControl(), c);
    ASSERT_TRUE(XdotoolInLoop("key Tab", 300));
    EXPECT_EQ(frame.manager.GetFocusControl(), b) << "wrapped to the first tab stop";
    ASSERT_TRUE(XdotoolInLoop("key shift+Tab", 300));
    EXPECT_EQ(frame.manager.GetFocusControl(), c) << "Shift+Tab wraps to the last";
    // keysDispatched would list any Tab that reached control dispatch. None is expected, because
    // the manager handles Tab first.
    EXPECT_EQ(
        std::count(frame.keysDispatched.begin(), frame.keysDispatched.end(), static_cast<WPARAM>(VK_TAB)), 0)
        << "Tab is consumed before dispatch";

    // Other keys reach the focus, with the character the loop translated.
    log.clear();
    ASSERT_TRUE(XdotoolInLoop("key x", 300));
    EXPECT_TRUE(Has(log, "c:EventKeyDown")) << Joined(log);
    EXPECT_TRUE(Has(log, "c:EventChar")) << Joined(log);
    EXPECT_TRUE(Has(log, "c:EventKeyUp")) << Joined(log);

    // A mnemonic with Alt.
    frame.manager.SetFocusControl(b);
    // The shortcut was set as 'G'; the lowercase g still matches. Focus moves to c and c is
    // activated.
    ASSERT_TRUE(XdotoolInLoop("key alt+g", 300));
    EXPECT_EQ(frame.manager.GetFocusControl(), c);
    EXPECT_EQ(c->activations, 1);
}

TEST_F(ManagerInput, CursorMessageForControlsThatSetTheirOwn) {
    // The second move keeps the pointer over the same control, so a cursor message arrives while
    // it is hovered. Only d, which has FlagSetCursor, should log EventSetCursor.
    ASSERT_TRUE(XdotoolInLoop("mousemove " + Screen(20, 20) + " sleep 0.1 mousemove " + Screen(25, 25), 200));
    EXPECT_FALSE(Has(log, "a:EventSetCursor")) << "a does not choose its cursor";
    ASSERT_TRUE(
        XdotoolInLoop("mousemove " + Screen(160, 140) + " sleep 0.1 mousemove " + Screen(165, 145), 200));
    EXPECT_TRUE(Has(log, "d:EventSetCursor")) << Joined(log);
}
