// The start-up profile: Nudgebox's own launch sequence (app/Entry) with a timestamp at each phase, from
// the process's creation to the first frame on screen, written as "launch_<phase>_ms=" lines appended to
// a file. The process ends as soon as the popup is shown; bench/run.sh runs it repeatedly.
//   bench_launch.exe /start --marks FILE
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "app/Entry.h"

namespace {

double g_entry = 0; // milliseconds on the precise system clock
double g_marks[8] = {};
double g_createBegin = 0;
const wchar_t* g_out = nullptr;

double NowMs() noexcept {
    FILETIME ft;
    ::GetSystemTimePreciseAsFileTime(&ft);
    return static_cast<double>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 1e4;
}

double CreationMs() noexcept {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    return static_cast<double>((static_cast<ULONGLONG>(created.dwHighDateTime) << 32) |
                               created.dwLowDateTime) /
           1e4;
}

// The popup's window is about to be made: what follows until CreateWindowEx returns is the window's
// creation messages, WM_CREATE with the skin build (and the "1002" report's thread start) by far the
// largest.
LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && g_createBegin == 0)
        g_createBegin = NowMs();
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void Observe(LaunchPhase phase) noexcept {
    g_marks[static_cast<int>(phase)] = NowMs();
    if (phase != LaunchPhase::Shown)
        return;
    const double* m = g_marks;
    const auto at = [m](LaunchPhase p) { return m[static_cast<int>(p)]; };
    if (FILE* f = g_out ? _wfopen(g_out, L"a") : nullptr) {
        std::fprintf(f, "launch_process_ms=%.3f\n", g_entry - CreationMs());
        std::fprintf(f, "launch_configuration_ms=%.3f\n", at(LaunchPhase::Configured) - g_entry);
        std::fprintf(f, "launch_decision_ms=%.3f\n", at(LaunchPhase::Decided) - at(LaunchPhase::Configured));
        std::fprintf(f, "launch_window_ms=%.3f\n", g_createBegin - at(LaunchPhase::Decided));
        std::fprintf(f, "launch_skin_ms=%.3f\n", at(LaunchPhase::WindowCreated) - g_createBegin);
        std::fprintf(f, "launch_frame_ms=%.3f\n", at(LaunchPhase::Shown) - at(LaunchPhase::WindowCreated));
        std::fprintf(f, "launch_total_ms=%.3f\n", at(LaunchPhase::Shown) - CreationMs());
        std::fclose(f);
    }
    // The profile ends with the first frame; the report in flight goes with the process.
    ::ExitProcess(0);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    g_entry = NowMs();
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 1; argv && i + 1 < argc; ++i)
        if (lstrcmpW(argv[i], L"--marks") == 0)
            g_out = argv[i + 1];
    const DWORD thread = ::GetCurrentThreadId();
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, CreationHook, nullptr, thread);
    SetLaunchPhaseObserver(&Observe);
    const int code = RunNudgebox(instance);
    ::UnhookWindowsHookEx(hook);
    ::LocalFree(argv);
    return code;
}
