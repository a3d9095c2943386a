// The window manager's message side on real windows, with messages sent or posted to them: binding and
// the tree, mouse routing, capture, focus and tab order, keys and mnemonics, timers, notifications,
// tooltips, reflection and the window settings.
#include "tests/ui/core/manager/ManagerTestSupport.h"

#include "ui/controls/UILabel.h"
#include "ui/controls/UILinearLayout.h"
#include "ui/controls/UIScrollBar.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using namespace Tamsk;
using namespace mgrtest;

namespace {

LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// A tree of named recording controls sharing one log: root (the whole client area) with floating
// children placed by "pos".
class ManagerMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.Open(3000, 3000, 300, 200));
        root = new CContainerUI;
        root->SetName(L"root");
    }
    CRecordingControlUI* Add(const wchar_t* name, const wchar_t* pos, UINT flags = 0) {
        auto* c = new CRecordingControlUI(&log, flags);
        c->SetName(name);
        c->ApplyAttribute(L"float", L"true");
        c->ApplyAttribute(L"pos", pos);
        EXPECT_TRUE(root->AddChild(c));
        return c;
    }
    // Attaches the tree and runs the first paint (layout, "windowinit", the first tab stop).
    void Attach() {
        frame.manager.AttachRoot(root);
        ::InvalidateRect(frame.Handle(), nullptr, FALSE);
        ::UpdateWindow(frame.Handle());
        log.clear();
    }
    LRESULT Send(UINT msg, WPARAM w, LPARAM l) { return ::SendMessageW(frame.Handle(), msg, w, l); }

    CTestFrame frame;
    CContainerUI* root = nullptr;
    std::vector<std::string> log;
};

// Activate counts; takes part in the tab order.
class CActivatable : public CRecordingControlUI {
public:
    using CRecordingControlUI::CRecordingControlUI;
    bool Activate() override {
        ++activations;
        return CControlUI::Activate();
    }
    int activations = 0;
};

struct THandler : IMessageFilterUI {
    UINT wanted = 0;
    LRESULT answer = 0;
    int calls = 0;
    LRESULT FilterMessage(UINT uMsg, WPARAM, LPARAM, bool& handled) override {
        ++calls;
        if (uMsg == wanted) {
            handled = true;
        }
        return answer;
    }
};

struct TTranslator : ITranslateAccelerator {
    LRESULT answer = 1;
    int calls = 0;
    LRESULT TranslateKey(MSG*) override {
        ++calls;
        return answer;
    }
};

} // namespace

TEST_F(ManagerMessages, BindingAndTheFirstPaint) {
    // Unbound managers handle nothing; bound ones are on the process-wide list until destroyed.
    {
        CWindowManagerUI unbound;
        LRESULT r = 0;
        EXPECT_FALSE(unbound.HandleWindowMessage(WM_ERASEBKGND, 0, 0, r));
        bool listed = false;
        for (int i = 0; i < CWindowManagerUI::ManagerCount(); ++i) {
            listed = listed || CWindowManagerUI::ManagerAt(i) == &unbound;
        }
        EXPECT_FALSE(listed);
    }
    int before = CWindowManagerUI::ManagerCount();
    {
        CTestFrame other;
        ASSERT_TRUE(other.Open(3000, 3300, 50, 50));
        EXPECT_EQ(CWindowManagerUI::ManagerCount(), before + 1);
        EXPECT_EQ(CWindowManagerUI::ManagerAt(before), &other.manager);
        EXPECT_EQ(other.manager.GetWindow(), other.Handle());
        EXPECT_NE(other.manager.GetPaintDC(), nullptr);
    }
    EXPECT_EQ(CWindowManagerUI::ManagerCount(), before);

    CNotifyRecorder notes;
    frame.manager.AddNotifyListener(&notes);
    CRecordingControlUI* first = Add(L"first", L"10,10,60,60", FlagTabStop);
    Add(L"second", L"70,10,120,60", FlagTabStop);
    frame.manager.AttachRoot(root);
    EXPECT_EQ(frame.manager.GetRoot(), root);
    EXPECT_EQ(frame.manager.FindControlByName(L"first"), first);
    EXPECT_TRUE(notes.seen.empty());
    ::InvalidateRect(frame.Handle(), nullptr, FALSE);
    ::UpdateWindow(frame.Handle());
    // Laid out to the client area, one "windowinit" from the root, then the first tab stop focused.
    EXPECT_EQ(RectText(root->GetBounds()), "(0,0,300,200)");
    EXPECT_EQ(RectText(first->GetBounds()), "(10,10,60,60)");
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"windowinit:root", "setfocus:first"}));
    ::InvalidateRect(frame.Handle(), nullptr, FALSE);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(notes.seen.size(), 2u);

    // A second tree: "windowinit" again; the old tree waits for the manager's clean-up message.
    struct TDeath {
        bool dead = false;
        bool Call(void*) {
            dead = true;
            return true;
        }
    } death;
    root->DestroyListeners().Add(CDelegateUI<TDeath>(&death, &TDeath::Call));
    auto* next = new CContainerUI;
    next->SetName(L"next");
    frame.manager.AttachRoot(next);
    EXPECT_FALSE(death.dead);
    EXPECT_EQ(frame.manager.FindControlByName(L"next"), next);
    ::InvalidateRect(frame.Handle(), nullptr, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return death.dead && notes.seen.back() == "windowinit:next"; }, 2000));
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"windowinit:root", "setfocus:first", "killfocus:first",
                                                    "windowinit:next"}));
    EXPECT_EQ(frame.manager.FindControlByName(L"first"), nullptr);
    EXPECT_EQ(frame.manager.GetFocusControl(), nullptr);
    root = next;
    frame.manager.RemoveNotifyListener(&notes);
}

TEST_F(ManagerMessages, MouseRoutingHoverAndCapture) {
    CRecordingControlUI* a = Add(L"a", L"10,10,110,110");
    CRecordingControlUI* b = Add(L"b", L"150,10,250,110");
    Attach();
    Send(WM_MOUSEMOVE, 0, At(20, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"a:EventMouseEnter", "a:EventMouseMove"}));
    EXPECT_EQ(frame.manager.GetHoverControl(), a);
    EXPECT_EQ(a->last.ptMouse.x, 20);
    EXPECT_NE(a->last.dwTimestamp, 0u);
    log.clear();
    // Leave before enter, then the move to the new control.
    Send(WM_MOUSEMOVE, 0, At(160, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"a:EventMouseLeave", "b:EventMouseEnter", "b:EventMouseMove"}));
    EXPECT_EQ(frame.manager.GetLastMousePos().x, 160);
    log.clear();
    // Off the children: b is left and the root is hovered.
    Send(WM_MOUSEMOVE, 0, At(290, 190));
    EXPECT_EQ(log, (std::vector<std::string>{"b:EventMouseLeave"}));
    EXPECT_EQ(frame.manager.GetHoverControl(), root);
    log.clear();

    // Press on a: it takes the mouse; moves go to it wherever the mouse is; the release outside still
    // reaches it.
    Send(WM_MOUSEMOVE, 0, At(20, 20));
    log.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"a:EventSetFocus", "a:EventButtonDown"}))
        << "the press focuses first";
    EXPECT_EQ(frame.manager.GetFocusControl(), a);
    EXPECT_EQ(a->last.wKeyState, MK_LBUTTON);
    EXPECT_EQ(frame.manager.GetClickControl(), a);
    EXPECT_TRUE(frame.manager.IsMouseCaptured());
    EXPECT_EQ(::GetCapture(), frame.Handle());
    log.clear();
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(160, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"a:EventMouseLeave", "b:EventMouseEnter", "a:EventMouseMove"}));
    log.clear();
    Send(WM_LBUTTONUP, 0, At(400, 300));
    EXPECT_EQ(log, (std::vector<std::string>{"a:EventButtonUp"}));
    EXPECT_EQ(a->last.ptMouse.x, 400);
    EXPECT_FALSE(frame.manager.IsMouseCaptured());
    EXPECT_EQ(frame.manager.GetClickControl(), nullptr);
    log.clear();
    // A release with nothing pressed reaches nobody.
    Send(WM_LBUTTONUP, 0, At(160, 20));
    EXPECT_TRUE(log.empty());

    // The mouse leaving the window: a move to a point outside every control.
    Send(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b:EventMouseLeave"}));
    EXPECT_EQ(frame.manager.GetHoverControl(), nullptr);
    log.clear();

    // Double click and the right button.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, At(20, 20));
    EXPECT_EQ(log.back(), "a:EventDoubleClick");
    EXPECT_EQ(frame.manager.GetClickControl(), a);
    Send(WM_LBUTTONUP, 0, At(20, 20));
    log.clear();
    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(160, 20));
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:EventKillFocus", "b:EventSetFocus", "b:EventRightButtonDown"}));
    EXPECT_EQ(frame.manager.GetClickControl(), b);
    // The right button's release is not handled: b stays pressed until the context menu or a left release.
    // (Sent to the window, the default processing would turn it into the context menu at once.)
    LRESULT up = 0;
    EXPECT_FALSE(frame.manager.HandleWindowMessage(WM_RBUTTONUP, 0, At(160, 20), up));
    EXPECT_EQ(frame.manager.GetClickControl(), b);
    log.clear();
    POINT screen = {30, 40};
    ::ClientToScreen(frame.Handle(), &screen);
    Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(frame.Handle()), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(log, (std::vector<std::string>{"b:EventContextMenu"}));
    EXPECT_EQ(b->last.lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(b->last.ptMouse.x, 30);
    EXPECT_EQ(b->last.ptMouse.y, 40);
    EXPECT_EQ(frame.manager.GetClickControl(), nullptr);
    EXPECT_FALSE(frame.manager.IsMouseCaptured());
    log.clear();

    // The wheel: screen coordinates, 1 for a negative delta, then a move so hover follows.
    screen = POINT{170, 30};
    ::ClientToScreen(frame.Handle(), &screen);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0], "b:EventScrollWheel");
    EXPECT_EQ(b->last.Type, EventMouseMove);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(frame.manager.GetHoverControl(), b);

    // WM_CLOSE: the hover control is left, the pressed one released, the focus dropped.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    log.clear();
    LRESULT r = 0;
    EXPECT_FALSE(frame.manager.HandleWindowMessage(WM_CLOSE, 0, 0, r));
    EXPECT_EQ(log, (std::vector<std::string>{"b:EventMouseLeave", "a:EventButtonUp", "a:EventKillFocus"}));
    EXPECT_EQ(frame.manager.GetFocusControl(), nullptr);
    frame.manager.ReleaseMouse();
}

// A pressed control that goes away before the button is released (a button that removes itself, say)
// must not leave the window holding the mouse: every later mouse message of the screen would come here.
TEST_F(ManagerMessages, ReleaseFreesTheMouseWhenThePressedControlIsGone) {
    struct CSelfRemover : CRecordingControlUI {
        using CRecordingControlUI::CRecordingControlUI;
        void HandleEvent(TControlEventUI& event) override {
            CRecordingControlUI::HandleEvent(event);
            if (event.Type == EventButtonDown) {
                static_cast<CContainerUI*>(GetParent())->RemoveChild(this);
            }
        }
    };
    auto* gone = new CSelfRemover(&log);
    gone->SetName(L"gone");
    gone->ApplyAttributeString(L"float=\"true\" pos=\"10,10,110,110\"");
    ASSERT_TRUE(root->AddChild(gone));
    struct TDeath {
        bool dead = false;
        bool Call(void*) {
            dead = true;
            return true;
        }
    } death;
    gone->DestroyListeners().Add(CDelegateUI<TDeath>(&death, &TDeath::Call));
    Attach();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    EXPECT_TRUE(frame.manager.IsMouseCaptured());
    // The clean-up runs while the button is still down.
    ASSERT_TRUE(PumpUntil([&] { return death.dead; }, 2000));
    EXPECT_EQ(frame.manager.GetClickControl(), nullptr);
    Send(WM_LBUTTONUP, 0, At(20, 20));
    EXPECT_FALSE(frame.manager.IsMouseCaptured());
    EXPECT_NE(::GetCapture(), frame.Handle());
}

TEST_F(ManagerMessages, ControlsOfAnotherManagerGetNoMouse) {
    CRecordingControlUI* mine = Add(L"mine", L"10,10,110,110");
    (void)mine;
    Attach();
    CWindowManagerUI other;
    auto* foreign = new CRecordingControlUI(&log);
    foreign->SetName(L"foreign");
    foreign->ApplyAttributeString(L"float=\"true\" pos=\"150,10,250,110\"");
    ASSERT_TRUE(root->AddChild(foreign));
    foreign->AttachManager(&other, root, false);
    root->SetBounds(RECT{0, 0, 300, 200});
    Send(WM_MOUSEMOVE, 0, At(160, 20));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(160, 20));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(frame.manager.IsMouseCaptured());
    frame.manager.SetFocusControl(foreign);
    EXPECT_EQ(frame.manager.GetFocusControl(), nullptr);
    // Back to this manager before it goes, so the tree is torn down by its owner.
    foreign->AttachManager(&frame.manager, root, false);
}

TEST_F(ManagerMessages, FocusAndTabOrder) {
    CNotifyRecorder notes;
    frame.manager.AddNotifyListener(&notes);
    CRecordingControlUI* one = Add(L"one", L"0,0,10,10", FlagTabStop);
    Add(L"plain", L"20,0,30,10");
    CRecordingControlUI* two = Add(L"two", L"40,0,50,10", FlagTabStop);
    CRecordingControlUI* off = Add(L"off", L"60,0,70,10", FlagTabStop);
    CRecordingControlUI* three = Add(L"three", L"80,0,90,10", FlagTabStop);
    off->SetEnabled(false);
    Attach(); // focuses "one"
    EXPECT_EQ(frame.manager.GetFocusControl(), one);
    notes.seen.clear();

    EXPECT_TRUE(frame.manager.MoveTabFocus(true));
    EXPECT_EQ(frame.manager.GetFocusControl(), two);
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"killfocus:one", "setfocus:two"}));
    EXPECT_EQ(one->last.Type, EventKillFocus);
    EXPECT_EQ(one->last.pSender, two);
    EXPECT_TRUE(two->HasFocus());
    frame.manager.MoveTabFocus(true);
    EXPECT_EQ(frame.manager.GetFocusControl(), three);
    // Forward from the last wraps to the first; backward from the first wraps to the last.
    frame.manager.MoveTabFocus(true);
    EXPECT_EQ(frame.manager.GetFocusControl(), one);
    frame.manager.MoveTabFocus(false);
    EXPECT_EQ(frame.manager.GetFocusControl(), three);
    frame.manager.MoveTabFocus(false);
    EXPECT_EQ(frame.manager.GetFocusControl(), two);

    // Tab through the pre-handling: consumed; with Shift down it goes backward.
    LRESULT r = 0;
    EXPECT_TRUE(frame.manager.PreHandleMessage(WM_KEYDOWN, VK_TAB, 0, r));
    EXPECT_EQ(frame.manager.GetFocusControl(), three);
    BYTE keys[256] = {};
    ASSERT_TRUE(::GetKeyboardState(keys));
    keys[VK_SHIFT] = 0x80;
    ASSERT_TRUE(::SetKeyboardState(keys));
    EXPECT_TRUE(frame.manager.PreHandleMessage(WM_KEYDOWN, VK_TAB, 0, r));
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(frame.manager.GetFocusControl(), two);

    // With no focus at all Tab finds the first tab stop.
    frame.manager.SetFocusControl(nullptr);
    EXPECT_EQ(notes.seen.back(), "killfocus:two");
    frame.manager.MoveTabFocus(true);
    EXPECT_EQ(frame.manager.GetFocusControl(), one);

    // While a layout is pending the move waits for the next paint.
    root->RequestLayout();
    EXPECT_TRUE(frame.manager.MoveTabFocus(true));
    EXPECT_EQ(frame.manager.GetFocusControl(), one);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(frame.manager.GetFocusControl(), two);

    // Focus after layout: the next paint lands on the given control.
    frame.manager.FocusAfterLayout(three);
    EXPECT_FALSE(two->HasFocus());
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(frame.manager.GetFocusControl(), three);

    // A focused control that is hidden loses the focus; the order skips it. Without a focus either
    // direction starts at the first tab stop.
    three->SetVisible(false);
    EXPECT_EQ(frame.manager.GetFocusControl(), nullptr);
    frame.manager.MoveTabFocus(false);
    EXPECT_EQ(frame.manager.GetFocusControl(), one);
    frame.manager.MoveTabFocus(false);
    EXPECT_EQ(frame.manager.GetFocusControl(), two);
    frame.manager.RemoveNotifyListener(&notes);
}

TEST_F(ManagerMessages, KeysAndMnemonics) {
    auto* label = new CLabelUI;
    label->SetName(L"label");
    label->ApplyAttributeString(L"float=\"true\" pos=\"0,0,10,10\" shortcut=\"n\"");
    ASSERT_TRUE(root->AddChild(label));
    auto* named = new CActivatable(&log, FlagTabStop);
    named->SetName(L"named");
    named->ApplyAttributeString(L"float=\"true\" pos=\"20,0,30,10\"");
    ASSERT_TRUE(root->AddChild(named));
    auto* go = new CActivatable(&log, FlagTabStop);
    go->SetName(L"go");
    go->ApplyAttributeString(L"float=\"true\" pos=\"40,0,50,10\" shortcut=\"G\"");
    ASSERT_TRUE(root->AddChild(go));
    auto* hidden = new CActivatable(&log, FlagTabStop);
    hidden->SetName(L"hidden");
    hidden->ApplyAttributeString(L"float=\"true\" pos=\"60,0,70,10\" shortcut=\"H\" visible=\"false\"");
    ASSERT_TRUE(root->AddChild(hidden));
    Attach();
    ASSERT_EQ(frame.manager.GetFocusControl(), named);
    log.clear();

    // Keys go to the focus; the key-up goes to the control that had the key-down.
    Send(WM_KEYDOWN, 'Q', 0);
    EXPECT_EQ(log, (std::vector<std::string>{"named:EventKeyDown"}));
    EXPECT_EQ(named->last.chKey, L'Q');
    EXPECT_EQ(named->last.pSender, nullptr);
    frame.manager.SetFocusControl(go);
    log.clear();
    Send(WM_CHAR, 'q', 0);
    Send(WM_KEYUP, 'Q', 0);
    EXPECT_EQ(log, (std::vector<std::string>{"go:EventChar", "named:EventKeyUp"}));
    log.clear();
    Send(WM_KEYUP, 'Q', 0); // no key control any more
    EXPECT_TRUE(log.empty());

    // Mnemonics, case-insensitive; a label's mnemonic picks the control after it.
    LRESULT r = 0;
    EXPECT_TRUE(frame.manager.PreHandleMessage(WM_SYSCHAR, 'N', 0, r));
    EXPECT_EQ(frame.manager.GetFocusControl(), named);
    EXPECT_EQ(named->activations, 1);
    EXPECT_TRUE(frame.manager.PreHandleMessage(WM_SYSCHAR, 'g', 0, r));
    EXPECT_EQ(frame.manager.GetFocusControl(), go);
    EXPECT_EQ(go->activations, 1);
    EXPECT_FALSE(frame.manager.PreHandleMessage(WM_SYSCHAR, 'h', 0, r)) << "invisible controls have none";
    EXPECT_FALSE(frame.manager.PreHandleMessage(WM_SYSCHAR, 'z', 0, r));
    // A system key reaches the focus and is not handled.
    log.clear();
    EXPECT_FALSE(frame.manager.PreHandleMessage(WM_SYSKEYDOWN, VK_F10, 0, r));
    EXPECT_EQ(log, (std::vector<std::string>{"go:EventSysKey"}));
    EXPECT_EQ(go->last.chKey, VK_F10);

    // Pre-filters come first; the first that handles ends the pre-handling.
    THandler filter;
    filter.wanted = WM_KEYDOWN;
    filter.answer = 77;
    frame.manager.AddPreFilter(&filter);
    r = 0;
    EXPECT_TRUE(frame.manager.PreHandleMessage(WM_KEYDOWN, VK_TAB, 0, r));
    EXPECT_EQ(r, 77);
    EXPECT_EQ(frame.manager.GetFocusControl(), go) << "the filter took the Tab";
    EXPECT_TRUE(frame.manager.RemovePreFilter(&filter));
    EXPECT_FALSE(frame.manager.RemovePreFilter(&filter));

    // Key translators: the first answering 0 consumes.
    TTranslator pass;
    TTranslator take;
    take.answer = 0;
    MSG msg = {frame.Handle(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    frame.manager.AddKeyTranslator(&pass);
    EXPECT_FALSE(frame.manager.TranslateKeyMessage(&msg));
    frame.manager.AddKeyTranslator(&take);
    EXPECT_TRUE(frame.manager.TranslateKeyMessage(&msg));
    EXPECT_EQ(pass.calls, 2);
    EXPECT_EQ(take.calls, 1);
    frame.manager.RemoveKeyTranslator(&pass);
    frame.manager.RemoveKeyTranslator(&take);

    // Message hooks see every message first.
    THandler hook;
    hook.wanted = WM_KEYDOWN;
    hook.answer = 5;
    frame.manager.AddMessageHook(&hook);
    log.clear();
    EXPECT_EQ(Send(WM_KEYDOWN, 'Q', 0), 5);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(frame.manager.RemoveMessageHook(&hook));
}

TEST_F(ManagerMessages, ControlTimers) {
    CRecordingControlUI* a = Add(L"a", L"0,0,10,10");
    CRecordingControlUI* b = Add(L"b", L"20,0,30,10");
    Attach();
    // The first platform id after 4096 is (4096 + 1) % 240 = 17.
    ASSERT_TRUE(frame.manager.StartControlTimer(a, 1, 10000));
    EXPECT_FALSE(frame.manager.StartControlTimer(a, 1, 10000)) << "running already";
    Send(WM_TIMER, 17, 0);
    ASSERT_EQ(log, (std::vector<std::string>{"a:EventTimer"}));
    EXPECT_EQ(a->last.wParam, 1u);
    log.clear();
    ASSERT_TRUE(frame.manager.StartControlTimer(b, 1, 10000));
    Send(WM_TIMER, 18, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b:EventTimer"}));
    log.clear();

    // Stopping keeps the record: a restart reuses the platform id.
    EXPECT_TRUE(frame.manager.StopControlTimer(a, 1));
    EXPECT_FALSE(frame.manager.StopControlTimer(a, 1));
    EXPECT_FALSE(frame.manager.StopControlTimer(a, 2));
    Send(WM_TIMER, 17, 0);
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(frame.manager.StartControlTimer(a, 1, 20));
    Send(WM_TIMER, 17, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:EventTimer"}));
    log.clear();
    // Real ticks arrive through the queue.
    EXPECT_TRUE(PumpUntil([&] { return log.size() >= 2; }, 3000));
    EXPECT_EQ(log[0], "a:EventTimer");

    // The caret's id is not a control timer.
    log.clear();
    Send(WM_TIMER, kCaretTimerId, 0);
    EXPECT_TRUE(log.empty());

    // A destroyed control's timers go with it.
    frame.manager.StopControlTimer(a, 1);
    EXPECT_TRUE(root->RemoveChild(b));
    PumpFor(50);
    log.clear();
    Send(WM_TIMER, 18, 0);
    EXPECT_TRUE(log.empty());
    frame.manager.StopAllTimers();
    EXPECT_FALSE(frame.manager.StopControlTimer(a, 1));
}

// A running control timer keeps its platform id to itself: once the id counter has come round, a new
// timer must not be handed that id, or starting it would replace the running one and stopping it would
// kill it.
TEST_F(ManagerMessages, WrappedTimerIdsSkipRunningTimers) {
    CRecordingControlUI* steady = Add(L"steady", L"0,0,10,10");
    CRecordingControlUI* churn = Add(L"churn", L"20,0,30,10");
    Attach();
    ASSERT_TRUE(frame.manager.StartControlTimer(steady, 1, 15)); // platform id 17
    // 238 more timers, each removed again: the counter goes round the other ids 18..239, 1..16.
    for (UINT i = 0; i < 238; ++i) {
        ASSERT_TRUE(frame.manager.StartControlTimer(churn, 100 + i, 100000)) << i;
        frame.manager.StopControlTimers(churn);
    }
    // The next id in turn is 17, which the steady timer holds.
    ASSERT_TRUE(frame.manager.StartControlTimer(churn, 500, 100000));
    EXPECT_TRUE(frame.manager.StopControlTimer(steady, 1));
    log.clear();
    Send(WM_TIMER, 17, 0);
    EXPECT_TRUE(log.empty()) << "the new timer shares the steady timer's id: " << (log.empty() ? "" : log[0]);
    ASSERT_TRUE(frame.manager.StartControlTimer(steady, 1, 15));
    // Stopping the new timer must leave the steady one ticking.
    EXPECT_TRUE(frame.manager.StopControlTimer(churn, 500));
    log.clear();
    EXPECT_TRUE(PumpUntil([&] { return !log.empty(); }, 2000)) << "the steady timer was killed";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "steady:EventTimer");

    // With every id held by a running timer, no more can start; a stopped record gives its id up.
    frame.manager.StopAllTimers();
    int started = 0;
    while (started < 300 && frame.manager.StartControlTimer(churn, 1000 + started, 100000)) {
        ++started;
    }
    EXPECT_EQ(started, 239);
    EXPECT_TRUE(frame.manager.StopControlTimer(churn, 1000));
    EXPECT_TRUE(frame.manager.StartControlTimer(steady, 7, 100000));
    EXPECT_FALSE(frame.manager.StartControlTimer(churn, 1000, 100000)) << "its id went to the new timer";
    frame.manager.StopAllTimers();
}

TEST_F(ManagerMessages, Notifications) {
    CNotifyRecorder notes;
    frame.manager.AddNotifyListener(&notes);
    CNotifyRecorder second;
    frame.manager.AddNotifyListener(&second);
    // A control that posts a notification while handling its press.
    struct CPoster : CRecordingControlUI {
        using CRecordingControlUI::CRecordingControlUI;
        void HandleEvent(TControlEventUI& event) override {
            if (event.Type == EventButtonDown) {
                m_pManager->RaiseNotification(this, L"later", 3, 4, true);
                m_pManager->RaiseNotification(this, L"now");
            }
            CRecordingControlUI::HandleEvent(event);
        }
    };
    auto* poster = new CPoster(&log);
    poster->SetName(L"poster");
    poster->ApplyAttributeString(L"float=\"true\" pos=\"0,0,50,50\"");
    ASSERT_TRUE(root->AddChild(poster));
    Attach();
    notes.seen.clear();
    second.seen.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    // Delivered before the message returns, after the immediate one, to every listener in order.
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"setfocus:poster", "now:poster", "later:poster"}));
    EXPECT_EQ(second.seen, notes.seen);
    EXPECT_EQ(notes.last.wParam, 3u);
    EXPECT_EQ(notes.last.lParam, 4);
    EXPECT_EQ(notes.last.ptMouse.x, 10);
    EXPECT_NE(notes.last.dwTimestamp, 0u);
    Send(WM_LBUTTONUP, 0, At(10, 10));

    // A posted notification whose sender is destroyed before delivery arrives with a null sender.
    notes.seen.clear();
    auto* doomed = new CControlUI;
    doomed->SetName(L"doomed");
    ASSERT_TRUE(root->AddChild(doomed));
    frame.manager.RaiseNotification(doomed, L"orphan", 0, 0, true);
    root->SetDefersChildDeletion(false);
    ASSERT_TRUE(root->RemoveChild(doomed));
    EXPECT_TRUE(notes.seen.empty());
    Send(WM_NULL, 0, 0);
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"orphan:-"}));
    EXPECT_EQ(notes.last.pSender, nullptr);

    EXPECT_TRUE(frame.manager.RemoveNotifyListener(&second));
    EXPECT_FALSE(frame.manager.RemoveNotifyListener(&second));
    frame.manager.RemoveNotifyListener(&notes);
}

TEST_F(ManagerMessages, TooltipsOnHover) {
    CRecordingControlUI* tipped = Add(L"tipped", L"10,10,110,60");
    tipped->SetToolTip(L"first<n>second");
    tipped->SetToolTipWidth(123);
    Add(L"bare", L"150,10,250,60");
    Attach();
    Send(WM_MOUSEMOVE, 0, At(160, 20));
    log.clear();
    // A control without a tooltip: handled, no tooltip window.
    EXPECT_EQ(frame.manager.GetToolTipWindow(), nullptr);
    LRESULT r = 0;
    EXPECT_TRUE(frame.manager.HandleWindowMessage(WM_MOUSEHOVER, 0, At(160, 20), r));
    EXPECT_EQ(log, (std::vector<std::string>{"bare:EventMouseHover"}));
    EXPECT_EQ(frame.manager.GetToolTipWindow(), nullptr);
    // Nothing under the point: passed on.
    Send(WM_MOUSEMOVE, 0, At(290, 190));
    EXPECT_FALSE(frame.manager.HandleWindowMessage(WM_MOUSEHOVER, 0, At(-5, -5), r));

    Send(WM_MOUSEMOVE, 0, At(20, 20));
    log.clear();
    EXPECT_TRUE(frame.manager.HandleWindowMessage(WM_MOUSEHOVER, 0, At(20, 20), r));
    EXPECT_EQ(log, (std::vector<std::string>{"tipped:EventMouseHover"}));
    HWND tip = frame.manager.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    wchar_t cls[64] = {};
    ::GetClassNameW(tip, cls, 64);
    EXPECT_EQ(std::wstring(cls), L"tooltips_class32");
    EXPECT_EQ(::GetWindow(tip, GW_OWNER), frame.Handle());
    EXPECT_EQ(::SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 123);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t text[64] = {};
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    ti.hwnd = frame.Handle();
    ti.uId = reinterpret_cast<UINT_PTR>(frame.Handle());
    ti.lpszText = text;
    ASSERT_TRUE(::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(std::wstring(text), L"first\r\nsecond");
    EXPECT_EQ(RectText(ti.rect), "(10,10,110,60)");
    EXPECT_NE(ti.uFlags & TTF_IDISHWND, 0u);
    // The same window serves the next control.
    EXPECT_TRUE(frame.manager.HandleWindowMessage(WM_MOUSEHOVER, 0, At(20, 20), r));
    EXPECT_EQ(frame.manager.GetToolTipWindow(), tip);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(ManagerMessages, ReflectionAndWindowMessages) {
    CRecordingControlUI* focus = Add(L"focus", L"0,0,10,10", FlagTabStop);
    CRecordingControlUI* cursor = Add(L"cursor", L"20,0,30,10", FlagSetCursor);
    (void)cursor;
    Attach();
    ASSERT_EQ(frame.manager.GetFocusControl(), focus);

    // A child window that answers reflected messages.
    struct TChild {
        static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM w, LPARAM l) {
            if (msg >= 0x2000 && msg < 0x3000) {
                return static_cast<LRESULT>(msg);
            }
            return ::DefWindowProcW(hWnd, msg, w, l);
        }
    };
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &TChild::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TamskReflectChild";
    ::RegisterClassW(&wc);
    HWND child = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD, 0, 0, 10, 10, frame.Handle(), nullptr,
                                   wc.hInstance, nullptr);
    ASSERT_NE(child, nullptr);
    NMHDR header = {child, 1, 2};
    EXPECT_EQ(Send(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), 0x2000 + WM_NOTIFY);
    EXPECT_EQ(Send(WM_COMMAND, 1, reinterpret_cast<LPARAM>(child)), 0x2000 + WM_COMMAND);
    EXPECT_EQ(Send(WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(child)), 0x2000 + WM_CTLCOLOREDIT);
    LRESULT r = 0;
    EXPECT_TRUE(frame.manager.HandleWindowMessage(WM_NOTIFY, 0, 0, r));
    EXPECT_FALSE(frame.manager.HandleWindowMessage(WM_COMMAND, 0, 0, r));
    ::DestroyWindow(child);

    // Erasing is refused; every system command is handled.
    r = 0;
    EXPECT_TRUE(frame.manager.HandleWindowMessage(WM_ERASEBKGND, 0, 0, r));
    EXPECT_EQ(r, 1);
    r = 42;
    EXPECT_TRUE(frame.manager.HandleWindowMessage(WM_SYSCOMMAND, SC_KEYMENU, 0, r));
    EXPECT_EQ(r, 42);

    // The track sizes override only what is set.
    frame.manager.SetMinTrackSize(100, 0);
    frame.manager.SetMaxTrackSize(0, 400);
    MINMAXINFO mmi = {};
    mmi.ptMinTrackSize = POINT{1, 2};
    mmi.ptMaxTrackSize = POINT{3, 4};
    EXPECT_FALSE(frame.manager.HandleWindowMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi), r));
    EXPECT_EQ(mmi.ptMinTrackSize.x, 100);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 2);
    EXPECT_EQ(mmi.ptMaxTrackSize.x, 3);
    EXPECT_EQ(mmi.ptMaxTrackSize.y, 400);

    // A size change tells the focus and lays the root out again at the next paint.
    log.clear();
    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, 320, 210, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(log.front(), "focus:EventWindowSize");
    EXPECT_TRUE(root->LayoutPending());
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(RectText(root->GetBounds()), "(0,0,320,210)");

    // With the mouse captured the cursor message is handled without asking a control.
    frame.manager.CaptureMouse();
    log.clear();
    r = 0;
    EXPECT_TRUE(frame.manager.HandleWindowMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(frame.Handle()),
                                                  MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), r));
    EXPECT_TRUE(log.empty());
    frame.manager.ReleaseMouse();
    EXPECT_FALSE(frame.manager.HandleWindowMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(frame.Handle()),
                                                   MAKELPARAM(HTCAPTION, WM_MOUSEMOVE), r));
}

TEST_F(ManagerMessages, WindowSettings) {
    // The start size resizes the window while no tree is attached.
    frame.manager.SetStartSize(250, 150);
    RECT rc = {};
    ::GetWindowRect(frame.Handle(), &rc);
    EXPECT_EQ(rc.right - rc.left, 250);
    EXPECT_EQ(rc.bottom - rc.top, 150);
    EXPECT_EQ(frame.manager.StartSize().cx, 250);
    Attach();
    frame.manager.SetStartSize(100, 100);
    ::GetWindowRect(frame.Handle(), &rc);
    EXPECT_EQ(rc.right - rc.left, 250);
    EXPECT_EQ(frame.manager.StartSize().cx, 100);

    frame.manager.SetSizeBorders(RECT{1, 2, 3, 4});
    frame.manager.SetDragArea(RECT{0, 0, 0, 30});
    frame.manager.SetCornerEllipse(5, 6);
    EXPECT_EQ(RectText(frame.manager.SizeBorders()), "(1,2,3,4)");
    EXPECT_EQ(frame.manager.DragArea().bottom, 30);
    EXPECT_EQ(frame.manager.CornerEllipse().cy, 6);

    // Opacity: clamped, and the window becomes layered with that alpha.
    frame.manager.SetWindowOpacity(300);
    EXPECT_EQ(frame.manager.WindowOpacity(), 255);
    frame.manager.SetWindowOpacity(128);
    EXPECT_EQ(frame.manager.WindowOpacity(), 128);
    EXPECT_NE(::GetWindowLongW(frame.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(::GetLayeredWindowAttributes(frame.Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_NE(flags & LWA_ALPHA, 0u);
    frame.manager.SetWindowOpacity(-1);
    EXPECT_EQ(frame.manager.WindowOpacity(), 0);
    EXPECT_EQ(::GetWindowLongW(frame.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);

    frame.manager.SetPerPixelAlpha(true);
    frame.manager.SetGdiPlusText(true);
    EXPECT_TRUE(frame.manager.IsPerPixelAlpha());
    EXPECT_TRUE(frame.manager.UsesGdiPlusText());
}

TEST_F(ManagerMessages, ScrollingThroughTheWindow) {
    auto* list = new CVerticalLayoutUI;
    list->ApplyAttributeString(
        L"float=\"true\" pos=\"0,0,200,100\" vscrollbar=\"true\" scrollstepsize=\"10\"");
    ASSERT_TRUE(root->AddChild(list));
    CRecordingControlUI* rows[4] = {};
    for (auto*& row : rows) {
        row = new CRecordingControlUI(&log);
        row->SetName(L"row");
        row->ApplyAttribute(L"height", L"50");
        ASSERT_TRUE(list->AddChild(row));
    }
    Attach();
    ASSERT_EQ(list->GetScrollRange().cy, 100);

    // The wheel over a row reaches the list through the row's parent chain.
    POINT screen = {20, 20};
    ::ClientToScreen(frame.Handle(), &screen);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(list->GetScrollOffset().cy, 10);
    EXPECT_EQ(RectText(rows[0]->GetBounds()), "(0,-10,184,40)");

    // Holding the bar's lower button repeats the step on the bar's timer until the release.
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    ASSERT_EQ(RectText(bar->GetBounds()), "(184,0,200,100)");
    EXPECT_EQ(frame.manager.FindControlAt(POINT{190, 95}), bar);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(190, 95));
    EXPECT_EQ(frame.manager.GetClickControl(), bar);
    EXPECT_EQ(list->GetScrollOffset().cy, 20);
    EXPECT_TRUE(PumpUntil([&] { return list->GetScrollOffset().cy >= 40; }, 3000));
    Send(WM_LBUTTONUP, 0, At(190, 95));
    const int stopped = list->GetScrollOffset().cy;
    PumpFor(400);
    EXPECT_EQ(list->GetScrollOffset().cy, stopped) << "the repeat ends with the release";
}
