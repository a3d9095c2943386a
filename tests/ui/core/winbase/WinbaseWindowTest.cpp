// The skinned window base with real windows: the four skin sources and their failure paths, the frame
// answers (hit test, non-client size, min/max info, window region), the system buttons and the routing of
// notifications by type, control name and virtual window.
#include "tests/ui/core/winbase/WinbaseSupport.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/controls/UIButton.h"

using namespace Tamsk;
using namespace winbasetest;

namespace {

// Points the resource settings at the fixture folder before each test. TearDown destroys any
// window and restores the process-wide settings so that later tests start clean.
class WindowBase : public ::testing::Test {
protected:
    void SetUp() override { UseFolder(Fixture(L"folder")); }
    void TearDown() override {
        window.Destroy();
        UseFolder(L"");
    }
    TestWindow window;
};

// Returns "(none)" when no tree is attached, so a failed expectation prints something readable.
std::wstring RootName(TestWindow& w) {
    CControlUI* root = w.Manager().GetRoot();
    return root != nullptr ? root->GetName().Text() : L"(none)";
}

// ---------------------------------------------------------------------------------------------------------
// Skin sources

TEST_F(WindowBase, FolderSourceBuildsAttachesAndSizesTheWindow) {
    // The window is created at 300 x 240 with WS_OVERLAPPEDWINDOW. After the skin is applied it
    // measures 240 x 160 with a client area of the same size, so the skin's size has replaced the
    // requested one.
    ASSERT_NE(window.Create(), nullptr);
    EXPECT_EQ(RootName(window), L"root_folder");
    EXPECT_EQ(window.treeReady, 1);
    // The frame is gone: the caption bit is cleared and the client area is the whole window.
    EXPECT_EQ(::GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(::GetWindowLongW(window, GWL_STYLE) & WS_CLIPCHILDREN, 0);
    RECT rcWindow, rcClient;
    ::GetWindowRect(window, &rcWindow);
    ::GetClientRect(window, &rcClient);
    EXPECT_EQ(rcWindow.right - rcWindow.left, 240);
    EXPECT_EQ(rcWindow.bottom - rcWindow.top, 160);
    EXPECT_EQ(rcClient.right, 240);
    EXPECT_EQ(rcClient.bottom, 160);
    // The first paint raises "windowinit" once, from the root.
    window.ShowAndPaint();
    EXPECT_EQ(window.Count(L"windowinit:root_folder"), 1);
}

// With the resource folder empty, the base builds the folder from the instance folder plus the
// skin folder plus a trailing backslash. The relative path climbs from the test program's folder
// back to the sources.
TEST_F(WindowBase, EmptyResourceFolderBecomesInstanceFolderPlusSkinFolder) {
    UseFolder(L"");
    // From the test program's folder (build/test/tests/ui/core/winbase) to the fixtures.
    window.folder = L"..\\..\\..\\..\\..\\..\\tests\\ui\\core\\winbase\\fixtures\\folder";
    // The instance folder is derived from the app instance, so it must be set before Create.
    SetAppInstance(::GetModuleHandleW(nullptr));
    ASSERT_NE(window.Create(), nullptr);
    EXPECT_EQ(std::wstring(ResourceFolder().Text()),
              std::wstring(InstanceFolder().Text()) + window.folder.Text() + L"\\");
    EXPECT_EQ(RootName(window), L"root_folder");
}

TEST_F(WindowBase, ZipFileSourceFindsTheDocumentIgnoringCase) {
    UseFolder(Fixture());
    // Zip mode: the archive name is resolved against the resource folder, which is set to the
    // fixtures' root just above.
    window.kind = SkinFromZipFile;
    window.zip = L"skin.zip";
    ASSERT_NE(window.Create(), nullptr);
    EXPECT_EQ(std::wstring(SkinArchiveName().Text()), L"skin.zip");
    EXPECT_TRUE(IsArchiveKeptOpen());
    EXPECT_EQ(RootName(window), L"root_zip");
}

TEST_F(WindowBase, ResourceSourceReadsTheNumberedXmlResource) {
    window.kind = SkinFromResource;
    // In resource mode the file name is the number of the XML resource.
    window.file = L"101";
    ASSERT_NE(window.Create(), nullptr);
    EXPECT_EQ(RootName(window), L"root_res");
    EXPECT_EQ(window.treeReady, 1);
}

TEST_F(WindowBase, ZipResourceSourceUsesTheArchiveInMemory) {
    window.kind = SkinFromZipResource;
    window.resource = L"SKINDATA";
    ASSERT_NE(window.Create(), nullptr);
    // An archive read from a resource is recorded under the name "membuffer" rather than a file
    // name.
    EXPECT_EQ(std::wstring(SkinArchiveName().Text()), L"membuffer");
    EXPECT_EQ(RootName(window), L"root_zip");
}

// Counts root deletions through the destroy listener, so the test can tell when each tree is
// actually freed.
int g_rootsDeleted = 0;
bool CountDeletion(void*) {
    ++g_rootsDeleted;
    return true;
}

// Two create/destroy rounds on one object. Destroying the window clears both the handle and the
// manager's root, but the first round's tree is freed only during the second round, and the second
// tree only when the object itself goes. Each root reports its deletion exactly once.
TEST(WindowBaseLifetime, TheTreeOutlivesTheWindowAndGoesWithTheObjectOnce) {
    UseFolder(Fixture(L"folder"));
    g_rootsDeleted = 0;
    {
        TestWindow w;
        for (int round = 0; round < 2; ++round) {
            ASSERT_NE(w.Create(), nullptr);
            CControlUI* root = w.Manager().GetRoot();
            ASSERT_NE(root, nullptr);
            root->DestroyListeners().Add(CDelegateStaticUI(&CountDeletion));
            w.Destroy();
            EXPECT_EQ(w.Handle(), nullptr);
            EXPECT_EQ(w.Manager().GetRoot(), nullptr) << "the manager forgot the root";
        }
        // The first tree went when the second window went; the second waits for the object.
        EXPECT_EQ(g_rootsDeleted, 1);
    }
    EXPECT_EQ(g_rootsDeleted, 2);
    UseFolder(L"");
}

// The message box and exit code 1 end the process, so they run in a child that the test answers.
struct TBoxSeen {
    // The child's process id, which is matched against each top-level window's owner.
    DWORD pid;
    HWND box;
};

// The EnumWindows callback. It picks the first visible standard dialog-class window belonging to
// the child and stores it. Returning FALSE stops the enumeration once the window is found.
BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam) {
    auto* seen = reinterpret_cast<TBoxSeen*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    wchar_t cls[32] = {};
    ::GetClassNameW(hWnd, cls, 32);
    if (pid == seen->pid && std::wstring(cls) == L"#32770" && ::IsWindowVisible(hWnd)) {
        seen->box = hWnd;
        return FALSE;
    }
    return TRUE;
}

struct TChildOutcome {
    bool sawBox = false;
    std::wstring caption;
    std::wstring text;
    // Starts as all ones, so a child that never started reads as neither 0 nor 1.
    DWORD exitCode = 0xFFFFFFFF;
};

// Starts the child with `mode` as its argument and polls every 50 ms, up to 600 times, for a
// message box until the child exits. If a box appears, it records the caption and the static text
// (control 0xFFFF), then posts IDOK to dismiss it. If the child has not ended within 20 seconds it
// is terminated with code 99 so that the test cannot hang.
TChildOutcome RunChild(const std::wstring& mode) {
    TChildOutcome outcome;
    std::wstring cmd =
        L"\"" + nudge::test::BinaryPath(L"tests\\ui\\core\\winbase\\winbase_child.exe") + L"\" " + mode;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // The command line is passed through a writable buffer because CreateProcessW may modify it. A
    // failed start returns the default outcome, with no box and the all-ones exit code.
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return outcome;
    }
    TBoxSeen seen = {pi.dwProcessId, nullptr};
    for (int i = 0; i < 600 && seen.box == nullptr; ++i) {
        if (::WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) {
            break;
        }
        ::EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&seen));
    }
    if (seen.box != nullptr) {
        outcome.sawBox = true;
        wchar_t buffer[256] = {};
        ::GetWindowTextW(seen.box, buffer, 256);
        outcome.caption = buffer;
        // Clears the buffer so that a failed text read cannot leave the caption's text behind.
        buffer[0] = 0;
        ::GetDlgItemTextW(seen.box, 0xFFFF, buffer, 256);
        outcome.text = buffer;
        ::PostMessageW(seen.box, WM_COMMAND, IDOK, 0);
    }
    if (::WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) {
        ::TerminateProcess(pi.hProcess, 99);
        ::WaitForSingleObject(pi.hProcess, 5000);
    }
    ::GetExitCodeProcess(pi.hProcess, &outcome.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return outcome;
}

// Every failing mode must show the same box (caption "Tamsk", the shared failure text) and exit
// with 1. The final "loads" run is the baseline, showing that a good skin neither shows a box nor
// exits with 1.
TEST(WindowBaseFailure, UnloadableSkinShowsTheMessageBoxAndExitsWithOne) {
    const struct {
        const wchar_t* mode;
        const char* what;
    } cases[] = {
        {L"folder-missing", "a skin file missing from the folder"},
        {L"zip-member-missing", "a skin file missing inside the resource archive"},
        {L"broken-markup", "a document that does not parse"},
        // Without an archive there is no skin either; an empty window would wait for ever.
        {L"zip-resource-missing", "no archive resource of that name"},
        {L"zip-resource-empty", "an archive resource without a byte"},
    };
    for (const auto& c : cases) {
        const TChildOutcome outcome = RunChild(c.mode);
        EXPECT_TRUE(outcome.sawBox) << c.what;
        EXPECT_EQ(outcome.caption, L"Tamsk") << c.what;
        EXPECT_EQ(outcome.text, kSkinLoadFailedText) << c.what;
        EXPECT_EQ(outcome.exitCode, 1u) << c.what;
    }
    // The control run: a skin that loads ends normally.
    const TChildOutcome fine = RunChild(L"loads");
    EXPECT_FALSE(fine.sawBox);
    EXPECT_EQ(fine.exitCode, 0u);
}

// ---------------------------------------------------------------------------------------------------------
// Frame answers

LRESULT HitTest(TestWindow& w, int x, int y) {
    // WM_NCHITTEST takes screen coordinates, so the client point is converted before the message
    // is sent.
    POINT pt = {x, y};
    ::ClientToScreen(w, &pt);
    return w.Send(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
}

// Each border point sits 1 to 2 pixels in from an edge of the 240 x 160 window, so it falls inside
// the size box. The point (120, 100) is away from every border and below the caption.
TEST_F(WindowBase, HitTestFindsSizeBordersAndTheCaptionOverPassiveControls) {
    ASSERT_NE(window.Create(), nullptr);
    window.ShowAndPaint();
    // clang-format off
    const struct {
        int x, y;
        LRESULT expected;
    } borders[] = {
        {1, 1, HTTOPLEFT},
        {120, 1, HTTOP},
        {238, 1, HTTOPRIGHT},
        {1, 80, HTLEFT},
        {238, 80, HTRIGHT},
        {1, 158, HTBOTTOMLEFT},
        {120, 158, HTBOTTOM},
        {238, 158, HTBOTTOMRIGHT},
        {120, 100, HTCLIENT},
    };
    // clang-format on
    for (const auto& c : borders) {
        EXPECT_EQ(HitTest(window, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // Inside the 30-pixel caption: a label drags the window, buttons and text take their own clicks.
    const POINT title = Centre(window.Named(L"title"));
    const POINT text = Centre(window.Named(L"caption_text"));
    const POINT close = Centre(window.Named(L"closebtn"));
    const POINT below = Centre(window.Named(L"btn_close"));
    // Confirms the label really lies inside the caption height before its HTCAPTION answer is
    // checked.
    EXPECT_LT(title.y, 30);
    EXPECT_EQ(HitTest(window, title.x, title.y), HTCAPTION);
    EXPECT_EQ(HitTest(window, text.x, text.y), HTCLIENT);
    EXPECT_EQ(HitTest(window, close.x, close.y), HTCLIENT);
    EXPECT_EQ(HitTest(window, below.x, below.y), HTCLIENT);
}

// The grid steps of 9 and 13 sample the window's area, and every sampled point must be HTCLIENT.
TEST_F(WindowBase, WithoutCaptionOrSizeBoxEveryPointIsClient) {
    window.file = L"routes.xml";
    ASSERT_NE(window.Create(), nullptr);
    window.ShowAndPaint();
    for (int y = 0; y < 100; y += 9) {
        for (int x = 0; x < 200; x += 13) {
            ASSERT_EQ(HitTest(window, x, y), HTCLIENT) << x << "," << y;
        }
    }
}

// The maximised position is the work area relative to the monitor's origin, and the largest
// tracking size is the work area's size. The smallest tracking size, 150 x 100, comes from the
// skin. Once SetMaxTrackSize is given positive values, they replace the work-area size.
TEST_F(WindowBase, MinMaxInfoTakesTheWorkAreaAndTheSkinsMinimum) {
    ASSERT_NE(window.Create(), nullptr);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi));
    MINMAXINFO info = {};
    window.Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxPosition.x, mi.rcWork.left - mi.rcMonitor.left);
    EXPECT_EQ(info.ptMaxPosition.y, mi.rcWork.top - mi.rcMonitor.top);
    EXPECT_EQ(info.ptMaxTrackSize.x, mi.rcWork.right - mi.rcWork.left);
    EXPECT_EQ(info.ptMaxTrackSize.y, mi.rcWork.bottom - mi.rcWork.top);
    EXPECT_EQ(info.ptMinTrackSize.x, 150);
    EXPECT_EQ(info.ptMinTrackSize.y, 100);
    // A positive "maxinfo" of the skin wins over the work area.
    window.Manager().SetMaxTrackSize(400, 300);
    window.Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxTrackSize.x, 400);
    EXPECT_EQ(info.ptMaxTrackSize.y, 300);
}

// The window region must match the window after every resize, with its corners cut by the round
// corner. When the window is not maximised, WM_NCCALCSIZE returns 0 and leaves the proposed
// rectangle as the client area, and WM_NCPAINT is answered with 0.
TEST_F(WindowBase, SizeSetsARoundedRegionAndTheFrameStaysOutside) {
    ASSERT_NE(window.Create(), nullptr);
    // Rounded from the start, although the skin's "size" came before its "roundcorner".
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(window, rgn), ERROR);
    EXPECT_FALSE(::PtInRegion(rgn, 1, 1));
    EXPECT_TRUE(::PtInRegion(rgn, 120, 80));
    // Every size change gives the region the new size.
    ::SetWindowPos(window, nullptr, 0, 0, 250, 170, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NE(::GetWindowRgn(window, rgn), ERROR);
    RECT box;
    ::GetRgnBox(rgn, &box);
    EXPECT_EQ(box.right, 250);
    EXPECT_EQ(box.bottom, 170);
    EXPECT_FALSE(::PtInRegion(rgn, 1, 1)) << "corner of a 20,20 round corner";
    EXPECT_TRUE(::PtInRegion(rgn, 125, 0));
    EXPECT_TRUE(::PtInRegion(rgn, 249, 85));
    ::DeleteObject(rgn);
    // Not maximised: the client area is the window rectangle as proposed.
    RECT proposed = {10, 20, 250, 180};
    EXPECT_EQ(window.Send(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed)), 0);
    EXPECT_EQ(proposed.left, 10);
    EXPECT_EQ(proposed.bottom, 180);
    EXPECT_EQ(window.Send(WM_NCPAINT, 1, 0), 0);
}

// Sends the move, press and release synchronously to the centre of the named control. The move
// comes first so the control under the cursor is known before the press.
void ClickControl(TestWindow& w, const wchar_t* name) {
    CControlUI* control = w.Named(name);
    ASSERT_NE(control, nullptr) << name;
    const POINT pt = Centre(control);
    w.Send(WM_MOUSEMOVE, 0, At(pt));
    w.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
    w.Send(WM_LBUTTONUP, 0, At(pt));
}

// Maximising hides the max button and shows the restore button, and restoring swaps them back.
// While maximised, the left border is no longer HTLEFT, and WM_NCCALCSIZE returns WVR_REDRAW with
// a client area wider than the 240-pixel window.
TEST_F(WindowBase, MaxAndRestoreButtonsSwapAndTheWindowFollows) {
    ASSERT_NE(window.Create(), nullptr);
    window.ShowAndPaint();
    CControlUI* maxButton = window.Named(L"maxbtn");
    CControlUI* restoreButton = window.Named(L"restorebtn");
    ASSERT_TRUE(maxButton != nullptr && restoreButton != nullptr);
    EXPECT_TRUE(maxButton->IsVisible());
    EXPECT_FALSE(restoreButton->IsVisible());

    ClickControl(window, L"maxbtn");
    Pump(100);
    EXPECT_TRUE(::IsZoomed(window));
    EXPECT_FALSE(maxButton->IsVisible());
    EXPECT_TRUE(restoreButton->IsVisible());
    // Maximised: no resize borders any more, and the frame size answer is the work area.
    EXPECT_NE(HitTest(window, 1, 80), HTLEFT);
    RECT rc = {0, 0, 10, 10};
    EXPECT_EQ(window.Send(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc)), WVR_REDRAW);
    EXPECT_EQ(rc.left, 0);
    EXPECT_GT(rc.right, 240);

    window.Paint();
    ClickControl(window, L"restorebtn");
    Pump(100);
    EXPECT_FALSE(::IsZoomed(window));
    EXPECT_TRUE(maxButton->IsVisible());
    EXPECT_FALSE(restoreButton->IsVisible());
}

// The close button reaches OnCloseMessage with wParam 1, and the system menu's close adds a second
// entry. The override keeps the window open, so the test can go on. A control merely named
// "btn_close" is only notified, and the minimise button minimises the window.
TEST_F(WindowBase, CloseAndMinimiseButtons) {
    ASSERT_NE(window.Create(), nullptr);
    window.ShowAndPaint();
    ClickControl(window, L"closebtn");
    Pump(50);
    ASSERT_EQ(window.closeParams.size(), 1u);
    EXPECT_EQ(window.closeParams[0], 1u);
    // The system menu's close goes through WM_CLOSE as well.
    window.Send(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(window.closeParams.size(), 2u);
    // "btn_close" is no system button: the base ignores its click.
    ClickControl(window, L"btn_close");
    Pump(50);
    EXPECT_EQ(window.closeParams.size(), 2u);
    EXPECT_EQ(window.Count(L"click:btn_close"), 1);

    ClickControl(window, L"minbtn");
    Pump(100);
    EXPECT_TRUE(::IsIconic(window));
}

// FilterMessage answers TRUE for Escape, FALSE for Return and 0 for other keys. An unknown custom
// control type yields no control.
TEST_F(WindowBase, EnterAndEscapeReachTheDefaultKeyOnlyThroughTheFilter) {
    ASSERT_NE(window.Create(), nullptr);
    bool handled = true;
    EXPECT_EQ(window.FilterMessage(WM_KEYDOWN, VK_ESCAPE, 0, handled), TRUE);
    EXPECT_EQ(window.FilterMessage(WM_KEYDOWN, VK_RETURN, 0, handled), FALSE);
    EXPECT_EQ(window.FilterMessage(WM_KEYDOWN, 'A', 0, handled), 0);
    EXPECT_EQ(window.CreateCustomControl(L"Anything"), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Notification routes

class RoutedWindow : public TestWindow {
public:
    // Logs each handler call in order, so the tests can check which route each notification took.
    std::vector<std::wstring> calls;
    void OnButtonA(TNotifyMsgUI&) { calls.push_back(L"a"); }
    void OnAnyClick(TNotifyMsgUI& msg) {
        calls.push_back(L"any:" + std::wstring(msg.pSender ? msg.pSender->GetName().Text() : L""));
    }
    void OnLaterAnyClick(TNotifyMsgUI&) { calls.push_back(L"later-any"); }
    void OnSetFocus(WPARAM wParam, LPARAM lParam) {
        calls.push_back(L"setfocus:" + std::to_wstring(wParam) + L"," + std::to_wstring(lParam));
    }
    TAMSK_DECLARE_NOTIFY_ROUTES()
};

// The route table holds two any-control click entries around one exact "btn_a" entry, plus a
// "custom" route whose handler takes the message's wParam and lParam.
TAMSK_BEGIN_NOTIFY_ROUTES(RoutedWindow, TestWindow)
TAMSK_NOTIFY_ROUTE(L"click", L"", &RoutedWindow::OnAnyClick)
TAMSK_NOTIFY_ROUTE(L"click", L"btn_a", &RoutedWindow::OnButtonA)
TAMSK_NOTIFY_ROUTE(L"click", L"", &RoutedWindow::OnLaterAnyClick)
TAMSK_NOTIFY_ROUTE_WL(L"custom", L"btn_b", &RoutedWindow::OnSetFocus)
TAMSK_END_NOTIFY_ROUTES()

class PanelPump : public CNotifyPump {
public:
    std::vector<std::wstring> calls;
    void OnPanelClick(TNotifyMsgUI& msg) { calls.push_back(msg.pSender->GetName().Text()); }
    TAMSK_DECLARE_NOTIFY_ROUTES()
};

// The panel handles only clicks from "btn_c". Anything else is left to the window.
TAMSK_BEGIN_NOTIFY_ROUTES(PanelPump, CNotifyPump)
TAMSK_NOTIFY_ROUTE(L"click", L"btn_c", &PanelPump::OnPanelClick)
TAMSK_END_NOTIFY_ROUTES()

TNotifyMsgUI Note(const wchar_t* type, CControlUI* sender, const wchar_t* virtualWnd = L"") {
    TNotifyMsgUI msg;
    msg.strType = type;
    msg.pSender = sender;
    msg.strVirtualWnd = virtualWnd;
    // Fixed values, so the wParam/lParam route's output ("7,9") can be checked.
    msg.wParam = 7;
    msg.lParam = 9;
    return msg;
}

// Traced against the table: a click from btn_a goes to its exact entry ("a"), and one from btn_b
// goes to the last any-control entry ("later-any"). A click with no sender gives "any:". A
// "custom" note from btn_b calls OnSetFocus with 7 and 9. A "custom" note from btn_a, and a
// "Click" with a capital C, match no route and return false.
TEST(NotifyRoutes, ExactNameWinsThenTheLastAnyControlEntryThenTheBase) {
    RoutedWindow w;
    CButtonUI a, b, closeButton;
    a.SetName(L"btn_a");
    b.SetName(L"btn_b");
    closeButton.SetName(L"closebtn");

    TNotifyMsgUI msg = Note(L"click", &a);
    EXPECT_TRUE(w.DispatchByRoutes(msg));
    msg = Note(L"click", &b);
    EXPECT_TRUE(w.DispatchByRoutes(msg));
    msg = Note(L"click", nullptr); // no sender: an empty name, which the first any-control entry matches
    EXPECT_TRUE(w.DispatchByRoutes(msg));
    msg = Note(L"custom", &b);
    EXPECT_TRUE(w.DispatchByRoutes(msg));
    msg = Note(L"custom", &a); // no route for that name
    EXPECT_FALSE(w.DispatchByRoutes(msg));
    msg = Note(L"Click", &a); // types compare exactly
    EXPECT_FALSE(w.DispatchByRoutes(msg));
    const std::vector<std::wstring> expected = {L"a", L"later-any", L"any:", L"setfocus:7,9"};
    EXPECT_EQ(w.calls, expected);
}

// A plain TestWindow still routes "click" from any control through its base table, but
// "selectchanged" finds no route.
TEST(NotifyRoutes, TheBaseTableHandlesClicksOfAnyControl) {
    TestWindow w;
    CButtonUI other;
    other.SetName(L"btn_close");
    TNotifyMsgUI msg = Note(L"click", &other);
    // The base's route takes it (and its OnClick ignores the name); other types find no route.
    EXPECT_TRUE(w.DispatchByRoutes(msg));
    msg = Note(L"selectchanged", &other);
    EXPECT_FALSE(w.DispatchByRoutes(msg));
}

// A second "panel" is refused. Names match ignoring case, so "Panel" and "PANEL" reach the panel.
// btn_a is not the panel's, so it falls through to "a". btn_c without a virtual-window name gets
// the window's "later-any". After removal, a click tagged "panel" no longer reaches the panel.
TEST(NotifyRoutes, VirtualWindowsTakeTheirControlsFirstIgnoringCase) {
    RoutedWindow w;
    PanelPump panel;
    EXPECT_TRUE(w.AddVirtualWnd(L"panel", &panel));
    EXPECT_FALSE(w.AddVirtualWnd(L"panel", &panel));
    CButtonUI c, a;
    c.SetName(L"btn_c");
    a.SetName(L"btn_a");

    TNotifyMsgUI msg = Note(L"click", &c, L"Panel");
    w.RouteNotification(msg);
    // Not handled by the panel: falls through to the window's own routes.
    msg = Note(L"click", &a, L"PANEL");
    w.RouteNotification(msg);
    // Without a virtual-window name the panel is not asked.
    msg = Note(L"click", &c);
    w.RouteNotification(msg);
    EXPECT_EQ(panel.calls, std::vector<std::wstring>{L"btn_c"});
    const std::vector<std::wstring> expected = {L"a", L"later-any"};
    EXPECT_EQ(w.calls, expected);

    EXPECT_TRUE(w.RemoveVirtualWnd(L"panel"));
    msg = Note(L"click", &c, L"panel");
    w.RouteNotification(msg);
    EXPECT_EQ(panel.calls.size(), 1u);
}

// The real click on btn_c ends in the panel only, since the window logs no "later-any" for it,
// while btn_a reaches the window's exact route. The virtual-window name here comes from the skin.
TEST(NotifyRoutes, RealClicksReachTheVirtualWindowThroughTheManager) {
    UseFolder(Fixture(L"folder"));
    RoutedWindow w;
    PanelPump panel;
    ASSERT_TRUE(w.AddVirtualWnd(L"Panel", &panel));
    w.file = L"routes.xml";
    ASSERT_NE(w.Create(), nullptr);
    w.ShowAndPaint();
    EXPECT_TRUE(w.Manager().UsesVirtualWindows());
    ClickControl(w, L"btn_c");
    ClickControl(w, L"btn_a");
    EXPECT_EQ(panel.calls, std::vector<std::wstring>{L"btn_c"});
    EXPECT_EQ(w.calls, std::vector<std::wstring>{L"a"});
    // There is no fixture in this test, so the window is destroyed here before the test ends.
    w.Destroy();
}

} // namespace
