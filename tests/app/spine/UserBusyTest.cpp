/*
 * Creates real top-level windows of a chosen class, style, rectangle and show state, and checks
 * IsFullScreenWindow on each, plus null and the desktop window. Window destroys its handle at
 * scope end, so every case's window is gone before the next one is created, even when an assertion
 * returns early.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "app/UserBusy.h"

namespace {

struct Window {
    HWND handle = nullptr;
    ~Window() {
        if (handle)
            DestroyWindow(handle);
    }
};

// Returns 1 rather than the atom, so a class left registered by a previous call or run still
// counts as success.
ATOM RegisterClassNamed(const wchar_t* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    const ATOM atom = RegisterClassExW(&wc);
    return atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? 1 : 0;
}

// Which windows count as a full-screen program: only a shown, caption-less window over the whole monitor
// that is not one of the desktop's own.
TEST(UserBusy, FullScreenWindowsAmongRealWindows) {
    ASSERT_NE(RegisterClassNamed(L"NudgeBusyTest"), 0);
    // A class with the desktop worker window's name, so the test can make a window that must be
    // excluded.
    ASSERT_NE(RegisterClassNamed(L"WorkerW"), 0);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT screen = monitor.rcMonitor;
    // One pixel narrower on the right. The larger rectangle reaches 8 pixels past every edge and
    // must still count.
    const RECT smaller = {screen.left, screen.top, screen.right - 1, screen.bottom};
    const RECT larger = {screen.left - 8, screen.top - 8, screen.right + 8, screen.bottom + 8};
    // clang-format off
    struct Case {
        const char* name;
        const wchar_t* className;
        // WS_CAPTION combines WS_BORDER and WS_DLGFRAME, so the border-only case shows that one of
        // those bits alone already disqualifies a window.
        DWORD style;
        RECT rc;
        int show; // -1: never shown
        bool expected;
    } cases[] = {
        {"caption-less over the monitor", L"NudgeBusyTest", WS_POPUP, screen, SW_SHOWNOACTIVATE, true},
        {"caption-less beyond the monitor", L"NudgeBusyTest", WS_POPUP, larger, SW_SHOWNOACTIVATE, true},
        {"one pixel short", L"NudgeBusyTest", WS_POPUP, smaller, SW_SHOWNOACTIVATE, false},
        {"with a caption", L"NudgeBusyTest", WS_POPUP | WS_CAPTION, screen, SW_SHOWNOACTIVATE, false},
        {"with the border bit only", L"NudgeBusyTest", WS_POPUP | WS_BORDER, screen, SW_SHOWNOACTIVATE, false},
        {"hidden", L"NudgeBusyTest", WS_POPUP, screen, -1, false},
        {"minimised", L"NudgeBusyTest", WS_POPUP, screen, SW_SHOWMINNOACTIVE, false},
        {"the desktop's worker window", L"WorkerW", WS_POPUP, screen, SW_SHOWNOACTIVATE, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.handle = CreateWindowExW(WS_EX_TOOLWINDOW, c.className, L"busy", c.style, c.rc.left, c.rc.top,
                                   c.rc.right - c.rc.left, c.rc.bottom - c.rc.top, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(w.handle, nullptr);
        // No style here carries WS_VISIBLE, so skipping ShowWindow leaves the window hidden.
        if (c.show >= 0)
            ShowWindow(w.handle, c.show);
        EXPECT_EQ(IsFullScreenWindow(w.handle), c.expected);
    }
    EXPECT_FALSE(IsFullScreenWindow(nullptr));
    EXPECT_FALSE(IsFullScreenWindow(GetDesktopWindow()));
}

} // namespace
