#include "app/UserBusy.h"

#include <shellapi.h>

bool IsFullScreenWindow(HWND window) noexcept {
    if (!window || window == ::GetDesktopWindow() || window == ::GetShellWindow())
        return false;
    if ((::GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) != 0)
        return false;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT rc{};
    if (!::GetWindowRect(window, &rc) ||
        !::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    const RECT& screen = monitor.rcMonitor;
    return rc.left <= screen.left && rc.top <= screen.top && rc.right >= screen.right &&
           rc.bottom >= screen.bottom;
}

bool IsUserBusy() noexcept {
    QUERY_USER_NOTIFICATION_STATE state{};
    if (SUCCEEDED(::SHQueryUserNotificationState(&state)) &&
        (state == QUNS_BUSY || state == QUNS_RUNNING_D3D_FULL_SCREEN || state == QUNS_PRESENTATION_MODE))
        return true;
    // Borderless full-screen video and games do not always tell the shell; this test is also the one
    // that Wine, whose shell always accepts notifications, can exercise.
    return IsFullScreenWindow(::GetForegroundWindow());
}
