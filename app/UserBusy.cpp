#include "app/UserBusy.h"

#include <shellapi.h>

#include <cwchar>

namespace {

// The desktop's own windows: the shell window, and the worker window that holds the wallpaper and icons
// once the user has clicked the desktop. Both cover the monitor without a caption.
bool IsDesktopWindow(HWND window) noexcept {
    if (window == ::GetDesktopWindow() || window == ::GetShellWindow())
        return true;
    wchar_t className[16] = {};
    return ::GetClassNameW(window, className, 16) > 0 && std::wcscmp(className, L"WorkerW") == 0;
}

} // namespace

bool IsFullScreenWindow(HWND window) noexcept {
    if (!window || IsDesktopWindow(window) || !::IsWindowVisible(window) || ::IsIconic(window))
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
