// The window wrapper: own-class and superclass registration, both window procedures routing from
// WM_NCCREATE on, the end of the window, Show's three forms, PostClose, Send and Post, and the message
// loop with the managers' pre-translation.
#include "tests/ui/core/manager/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tamsk;
using namespace mgrtest;

namespace {

constexpr UINT kAsk = WM_APP + 5;

class CRecordWnd : public CWindowWnd {
public:
    explicit CRecordWnd(LPCWSTR className = L"TamskWrapperOwn", LPCWSTR superclass = nullptr)
        : m_class(className), m_super(superclass != nullptr ? superclass : L""),
          m_hasSuper(superclass != nullptr) {}
    ~CRecordWnd() override {
        if (m_hWnd != nullptr) {
            ::DestroyWindow(m_hWnd);
        }
    }
    LPCWSTR WindowClassName() const override { return m_class.c_str(); }
    LPCWSTR SuperclassName() const override { return m_hasSuper ? m_super.c_str() : nullptr; }
    UINT ClassStyle() const override { return CS_DBLCLKS; }
    LRESULT ProcessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (seen.empty()) {
            handleAtFirst = m_hWnd;
        }
        seen.push_back(uMsg);
        if (uMsg == WM_CLOSE) {
            closeParam = wParam;
        }
        if (uMsg == WM_KEYDOWN) {
            keys.push_back(wParam);
        }
        if (uMsg == kAsk) {
            return static_cast<LRESULT>(wParam * 2);
        }
        return CWindowWnd::ProcessMessage(uMsg, wParam, lParam);
    }
    void OnWindowGone(HWND hWnd) override {
        goneWith = hWnd;
        handleWhenGone = m_hWnd;
        if (deleteWhenGone) {
            delete this;
        }
    }
    bool Saw(UINT msg) const {
        for (UINT m : seen) {
            if (m == msg) {
                return true;
            }
        }
        return false;
    }

    std::vector<UINT> seen;
    std::vector<WPARAM> keys;
    HWND handleAtFirst = nullptr;
    HWND goneWith = nullptr;
    HWND handleWhenGone = reinterpret_cast<HWND>(1);
    WPARAM closeParam = 0;
    bool deleteWhenGone = false;

private:
    std::wstring m_class;
    std::wstring m_super;
    bool m_hasSuper;
};

// Records the keys a native child window receives.
struct TChildKeys {
    static std::vector<WPARAM>& Keys() {
        static std::vector<WPARAM> keys;
        return keys;
    }
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM w, LPARAM l) {
        if (msg == WM_KEYDOWN) {
            Keys().push_back(w);
        }
        return ::DefWindowProcW(hWnd, msg, w, l);
    }
};

} // namespace

TEST(WindowWrapper, OwnClassRoutesFromNcCreate) {
    CRecordWnd wnd;
    HWND hwnd = wnd.CreateNative(nullptr, L"own", WS_POPUP, 0, 3000, 3000, 120, 80);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(wnd.Handle(), hwnd);
    EXPECT_EQ(static_cast<HWND>(wnd), hwnd);
    // The first message the object sees is WM_NCCREATE, with its handle already set.
    ASSERT_FALSE(wnd.seen.empty());
    EXPECT_EQ(wnd.seen[0], static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(wnd.handleAtFirst, hwnd);
    EXPECT_TRUE(wnd.Saw(WM_CREATE));
    EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&wnd));

    // The class as registered.
    WNDCLASSW wc = {};
    ASSERT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), L"TamskWrapperOwn", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.hCursor, ::LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_EQ(wc.lpszMenuName, nullptr);

    // A second window of the same class: registration counts as done.
    CRecordWnd twin;
    ASSERT_NE(twin.CreateNative(nullptr, L"twin", WS_POPUP, 0, RECT{3000, 3100, 3050, 3140}), nullptr);
    RECT rc = {};
    ::GetWindowRect(twin.Handle(), &rc);
    EXPECT_EQ(RectText(rc), "(3000,3100,3050,3140)");

    // Send returns what the object answers; Post arrives through the queue; PostClose carries its result.
    EXPECT_EQ(wnd.Send(kAsk, 21), 42);
    EXPECT_TRUE(wnd.Post(kAsk, 1));
    EXPECT_TRUE(PumpUntil([&] { return wnd.seen.back() == kAsk; }, 2000));
    wnd.PostClose(7);
    EXPECT_TRUE(PumpUntil([&] { return wnd.Handle() == nullptr; }, 2000));
    EXPECT_EQ(wnd.closeParam, 7u);
    // The default WM_CLOSE destroyed it: the object is told and forgets the handle.
    EXPECT_EQ(wnd.goneWith, hwnd);
    EXPECT_EQ(wnd.handleWhenGone, nullptr);
    EXPECT_FALSE(::IsWindow(hwnd));
    // On a window that is gone these do nothing harmful.
    wnd.Show(true, true);
    wnd.PostClose(1);
    EXPECT_EQ(wnd.Send(kAsk, 1), 0);
    EXPECT_FALSE(wnd.Post(kAsk, 1));
}

TEST(WindowWrapper, ObjectMayDeleteItselfWhenTheWindowGoes) {
    auto* wnd = new CRecordWnd;
    wnd->deleteWhenGone = true;
    HWND hwnd = wnd->CreateNative(nullptr, L"self", WS_POPUP, 0, 3000, 3000, 50, 50);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(::DestroyWindow(hwnd));
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST(WindowWrapper, SuperclassOfASystemClass) {
    CRecordWnd edit(L"TamskWrapperEdit", L"EDIT");
    HWND hwnd = edit.CreateNative(nullptr, L"hello", WS_POPUP | ES_AUTOHSCROLL, 0, 3000, 3000, 120, 30);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_FALSE(edit.seen.empty());
    EXPECT_EQ(edit.seen[0], static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(edit.handleAtFirst, hwnd);
    // The object rides in the "WndX" property, not the user data.
    EXPECT_EQ(::GetPropW(hwnd, L"WndX"), static_cast<HANDLE>(&edit));
    EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    // Unhandled messages reach the edit control's own procedure: it behaves as an edit box.
    wchar_t text[32] = {};
    ::GetWindowTextW(hwnd, text, 32);
    EXPECT_EQ(std::wstring(text), L"hello");
    edit.Send(EM_SETLIMITTEXT, 5);
    EXPECT_EQ(edit.Send(EM_GETLIMITTEXT), 5);
    EXPECT_EQ(edit.Send(kAsk, 4), 8);
    WNDCLASSW wc = {};
    ASSERT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), L"TamskWrapperEdit", &wc));
    // A second superclassed window of the same name.
    CRecordWnd again(L"TamskWrapperEdit", L"EDIT");
    EXPECT_NE(again.CreateNative(nullptr, L"x", WS_POPUP, 0, 3000, 3100, 50, 20), nullptr);

    ::DestroyWindow(hwnd);
    EXPECT_EQ(edit.goneWith, hwnd);
    EXPECT_EQ(edit.Handle(), nullptr);

    // A superclass that does not exist: nothing is created.
    CRecordWnd missing(L"TamskWrapperMissing", L"TamskNoSuchClass");
    EXPECT_EQ(missing.CreateNative(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(missing.Handle(), nullptr);
}

TEST(WindowWrapper, ShowsThreeForms) {
    // Something else holds the foreground first.
    CRecordWnd holder(L"TamskWrapperHolder");
    ASSERT_NE(holder.CreateNative(nullptr, L"holder", WS_POPUP, 0, 10, 10, 60, 60), nullptr);
    holder.Show(true, true);
    ::SetForegroundWindow(holder.Handle());
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == holder.Handle(); }, 2000));

    CRecordWnd wnd;
    ASSERT_NE(wnd.CreateNative(nullptr, L"shown", WS_POPUP, 0, 100, 10, 60, 60), nullptr);
    EXPECT_FALSE(::IsWindowVisible(wnd.Handle()));
    wnd.Show(true, false);
    PumpFor(100);
    EXPECT_TRUE(::IsWindowVisible(wnd.Handle()));
    EXPECT_EQ(::GetForegroundWindow(), holder.Handle()) << "shown without activation";
    EXPECT_NE(::GetActiveWindow(), wnd.Handle());
    wnd.Show(false, false);
    EXPECT_FALSE(::IsWindowVisible(wnd.Handle()));
    wnd.Show(true, true);
    PumpFor(100);
    EXPECT_TRUE(::IsWindowVisible(wnd.Handle()));
    EXPECT_EQ(::GetActiveWindow(), wnd.Handle());
    wnd.Show(false, true);
    EXPECT_FALSE(::IsWindowVisible(wnd.Handle()));
}

TEST(WindowWrapper, MessageLoopPretranslatesForManagers) {
    CTestFrame frame;
    ASSERT_TRUE(frame.Open(3000, 3000, 200, 100));
    auto* root = new CContainerUI;
    std::vector<std::string> log;
    auto* one = new CRecordingControlUI(&log, FlagTabStop);
    auto* two = new CRecordingControlUI(&log, FlagTabStop);
    one->SetName(L"one");
    two->SetName(L"two");
    ASSERT_TRUE(root->AddChild(one));
    ASSERT_TRUE(root->AddChild(two));
    frame.manager.AttachRoot(root);
    ::UpdateWindow(frame.Handle());
    ::InvalidateRect(frame.Handle(), nullptr, FALSE);
    ::UpdateWindow(frame.Handle());
    ASSERT_EQ(frame.manager.GetFocusControl(), one);

    CRecordWnd plain(L"TamskWrapperPlain");
    ASSERT_NE(plain.CreateNative(nullptr, L"plain", WS_POPUP, 0, 3000, 3200, 50, 50), nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &TChildKeys::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TamskWrapperChild";
    ::RegisterClassW(&wc);
    HWND child = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                   frame.Handle(), nullptr, wc.hInstance, nullptr);
    ASSERT_NE(child, nullptr);
    TChildKeys::Keys().clear();

    // Queued keys, then the quit message: the real loop runs them all and returns.
    const LPARAM tabDown = 0x000F0001;
    ::PostMessageW(frame.Handle(), WM_KEYDOWN, VK_TAB, tabDown); // consumed: focus to "two"
    ::PostMessageW(frame.Handle(), WM_KEYDOWN, 'A', 0x001E0001); // not a Tab: dispatched
    ::PostMessageW(plain.Handle(), WM_KEYDOWN, VK_TAB, tabDown); // no manager: dispatched
    ::PostMessageW(child, WM_KEYDOWN, VK_TAB, tabDown); // a child: focus moves, the child still gets it
    ::PostQuitMessage(0);
    CWindowWnd::RunMessageLoop();

    std::vector<WPARAM> frameKeys;
    for (WPARAM k : frame.keysDispatched) {
        frameKeys.push_back(k);
    }
    EXPECT_EQ(frameKeys, (std::vector<WPARAM>{'A'}));
    EXPECT_EQ(plain.keys, (std::vector<WPARAM>{VK_TAB}));
    EXPECT_EQ(TChildKeys::Keys(), (std::vector<WPARAM>{VK_TAB}));
    // Two Tabs moved the focus: one -> two -> one.
    EXPECT_EQ(frame.manager.GetFocusControl(), one);
    // The loop translated the key into a character for the focus.
    EXPECT_GE(frame.Count(WM_CHAR), 1u);
    bool sawChar = false;
    for (const std::string& e : log) {
        sawChar = sawChar || e == "one:EventChar" || e == "two:EventChar";
    }
    EXPECT_TRUE(sawChar);

    // A key translator that consumes keeps every key of the window from dispatch.
    struct TTake : ITranslateAccelerator {
        int calls = 0;
        LRESULT TranslateKey(MSG*) override {
            ++calls;
            return 0;
        }
    } take;
    frame.manager.AddKeyTranslator(&take);
    frame.keysDispatched.clear();
    MSG msg = {frame.Handle(), WM_KEYDOWN, 'B', 0, 0, {0, 0}};
    EXPECT_TRUE(CWindowWnd::PretranslateForManagers(&msg));
    msg.hwnd = child;
    EXPECT_TRUE(CWindowWnd::PretranslateForManagers(&msg));
    msg.hwnd = plain.Handle();
    EXPECT_FALSE(CWindowWnd::PretranslateForManagers(&msg));
    EXPECT_EQ(take.calls, 2);
    frame.manager.RemoveKeyTranslator(&take);
    msg.hwnd = nullptr;
    EXPECT_FALSE(CWindowWnd::PretranslateForManagers(&msg));
    EXPECT_FALSE(CWindowWnd::PretranslateForManagers(nullptr));
    ::DestroyWindow(child);
}
