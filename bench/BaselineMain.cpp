// The start-up baseline: the smallest honest program that does what the popup's first appearance
// needs (one PNG from a ZIP resource, a 350 by 250 per-pixel-alpha window in the bottom-right corner),
// then waits like the popup until it is closed.
#include "bench/BaselineImage.h"

#include <shellapi.h>

using namespace nudge::bench;

namespace {

LRESULT CALLBACK BaselineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // "/load A.dll B.dll ...": the libraries another program imports, loaded first. With the program's
    // own import list this shows how much of its start and its memory the libraries alone cost.
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
        if (lstrcmpiW(argv[i], L"/load") == 0) {
            while (++i < argc)
                (void)::LoadLibraryW(argv[i]);
        }
    }
    ::LocalFree(argv);
    DWORD size = 0;
    const BYTE* zip = FindZipResource(instance, L"BASELINE", size);
    BaselinePicture picture;
    if (!DecodeFirstMemberPng(zip, size, picture))
        return 2;
    // The popup's size, whatever the picture's.
    const int width = 350, height = 250;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    picture.width = width;
    picture.height = height;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = BaselineProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"NudgeBenchBaseline";
    if (!::RegisterClassExW(&wc))
        return 3;
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    POINT pos{work.right - width, work.bottom - height};
    HWND window = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName,
                                    L"Nudgebox baseline", WS_POPUP, pos.x, pos.y, width, height, nullptr,
                                    nullptr, instance, nullptr);
    if (!window)
        return 4;
    if (!PresentLayered(window, picture, pos))
        return 5;
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
