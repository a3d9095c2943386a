/*
 * Finds a window's or the system's DPI by trying the newer system functions first, resolved once
 * at run time, and falling back to the device context's LOGPIXELSX, or 96 when even that fails.
 */
#include "ui/core/UIDpi.h"

#include "ui/core/UIBase.h"

namespace Tamsk {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
// shcore's GetDpiForMonitor; MDT_EFFECTIVE_DPI is 0.
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

UINT LogPixelsOf(HWND hWnd) noexcept {
    // A null window gives the screen's device context, which DpiForSystem relies on.
    HDC hdc = ::GetDC(hWnd);
    if (hdc == nullptr) {
        return kBaseDpi;
    }
    const int dpi = ::GetDeviceCaps(hdc, LOGPIXELSX);
    ::ReleaseDC(hWnd, hdc);
    // A zero or negative answer falls back to 96.
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

} // namespace

UINT DpiForWindow(HWND hWnd) noexcept {
    // The function-local static resolves the function once; null means it is not available.
    static const auto forWindow = FindLoadedProc<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    if (forWindow != nullptr && hWnd != nullptr) {
        const UINT dpi = forWindow(hWnd);
        // 0 means no answer for this window; the monitor query is tried next.
        if (dpi != 0) {
            return dpi;
        }
    }
    // shcore is not loaded by the program itself; a system that has it loaded already answers here.
    static const auto forMonitor = FindLoadedProc<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    if (forMonitor != nullptr && hWnd != nullptr) {
        UINT x = 0;
        UINT y = 0;
        // Only the horizontal DPI is used, and a zero result falls through to LOGPIXELSX.
        if (SUCCEEDED(forMonitor(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), 0, &x, &y)) && x != 0) {
            return x;
        }
    }
    return LogPixelsOf(hWnd);
}

UINT DpiForSystem() noexcept {
    static const auto forSystem = FindLoadedProc<GetDpiForSystemFn>(L"user32.dll", "GetDpiForSystem");
    if (forSystem != nullptr) {
        const UINT dpi = forSystem();
        if (dpi != 0) {
            return dpi;
        }
    }
    return LogPixelsOf(nullptr);
}

} // namespace Tamsk
