// Measures other processes from outside: time from process creation to a visible layered window of
// that process, its processor time while it waits, and its peak working set. The program and the
// baseline are run in turns so that drift of the shared machine hits both alike.
//   bench_probe startup --reps N --ours "CMD" --base "CMD"
//   bench_probe idle --seconds S --ours "CMD" --base "CMD"
#include "bench/BenchCommon.h"

#include <mmsystem.h>
#include <psapi.h>

#include <algorithm>

#include <string>

using namespace nudge::bench;

namespace {

struct Finder {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindVisibleLayered(HWND window, LPARAM param) {
    auto* f = reinterpret_cast<Finder*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == f->pid && ::IsWindowVisible(window) &&
        (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

class Child {
public:
    ~Child() { Stop(); }
    bool Start(const std::wstring& commandLine) {
        std::wstring line = commandLine; // CreateProcessW may write into it
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi))
            return false;
        ::CloseHandle(m_pi.hThread);
        m_pi.hThread = nullptr;
        return true;
    }
    // Milliseconds from creation until the window shows, or a negative number when it never does.
    double WaitVisible(double startMicros, DWORD timeoutMs) const {
        const double limit = startMicros + timeoutMs * 1000.0;
        for (;;) {
            Finder f{m_pi.dwProcessId, nullptr};
            ::EnumWindows(FindVisibleLayered, reinterpret_cast<LPARAM>(&f));
            const double now = NowMicros();
            if (f.found)
                return (now - startMicros) / 1000.0;
            if (now > limit || ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0)
                return -1.0;
            ::Sleep(1);
        }
    }
    double CpuMillis() const {
        FILETIME created, exited, kernel, user;
        if (!::GetProcessTimes(m_pi.hProcess, &created, &exited, &kernel, &user))
            return -1.0;
        auto ticks = [](const FILETIME& t) {
            return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        };
        return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
    }
    double PeakWorkingSetMb() const {
        PROCESS_MEMORY_COUNTERS pmc{};
        pmc.cb = sizeof(pmc);
        if (!::GetProcessMemoryInfo(m_pi.hProcess, &pmc, sizeof(pmc)))
            return -1.0;
        return static_cast<double>(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0);
    }
    void Stop() {
        if (m_pi.hProcess) {
            ::TerminateProcess(m_pi.hProcess, 0);
            ::WaitForSingleObject(m_pi.hProcess, 5000);
            ::CloseHandle(m_pi.hProcess);
            m_pi.hProcess = nullptr;
        }
    }

private:
    PROCESS_INFORMATION m_pi{};
};

// Milliseconds to visible, or negative on failure.
double TimeToVisible(const std::wstring& commandLine) {
    Child child;
    const double start = NowMicros();
    if (!child.Start(commandLine))
        return -1.0;
    const double ms = child.WaitVisible(start, 15000);
    child.Stop();
    // Let Wine finish with the last process before the next one starts.
    ::Sleep(100);
    return ms;
}

struct IdleFigures {
    double cpuMs = -1.0;
    double peakMb = -1.0;
};

IdleFigures MeasureIdle(const std::wstring& commandLine, DWORD seconds) {
    IdleFigures out;
    Child child;
    const double start = NowMicros();
    if (!child.Start(commandLine) || child.WaitVisible(start, 15000) < 0)
        return out;
    // Start-up's own tail (the first report thread, the first paint) is not idling.
    ::Sleep(1000);
    const double before = child.CpuMillis();
    ::Sleep(seconds * 1000);
    const double after = child.CpuMillis();
    if (before >= 0 && after >= 0)
        out.cpuMs = after - before;
    out.peakMb = child.PeakWorkingSetMb();
    child.Stop();
    ::Sleep(100);
    return out;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    const Options options = ParseOptions(argc, argv);
    const wchar_t* ours = OptionValue(argc, argv, L"--ours");
    const wchar_t* base = OptionValue(argc, argv, L"--base");
    if (!ours || !base)
        return 2;
    ::timeBeginPeriod(1);
    if (std::wcscmp(argv[1], L"startup") == 0) {
        std::vector<double> a, b, r;
        int failures = 0;
        for (int n = 0; n < options.reps; ++n) {
            const double x = TimeToVisible(ours);
            const double y = TimeToVisible(base);
            if (x < 0 || y < 0)
                ++failures;
            if (x >= 0)
                a.push_back(x);
            if (y >= 0)
                b.push_back(y);
            if (x >= 0 && y >= 0)
                r.push_back(x / y);
        }
        Put("startup_runs", options.reps);
        Put("startup_failures", failures);
        if (!a.empty())
            Put("startup_ours_ms", Median(a));
        if (!b.empty())
            Put("startup_base_ms", Median(b));
        if (!r.empty())
            Put("startup_ratio", Median(r));
    } else if (std::wcscmp(argv[1], L"idle") == 0) {
        const wchar_t* s = OptionValue(argc, argv, L"--seconds");
        const DWORD seconds = s ? static_cast<DWORD>(std::wcstoul(s, nullptr, 10)) : 10;
        const wchar_t* r = OptionValue(argc, argv, L"--rounds");
        const int rounds = r ? std::max(1, static_cast<int>(std::wcstol(r, nullptr, 10))) : 1;
        // The two sides in turns, each figure the median of its rounds; a failed round counts as -1.
        std::vector<double> cpuOurs, cpuBase, peakOurs, peakBase;
        for (int n = 0; n < rounds; ++n) {
            const IdleFigures x = MeasureIdle(ours, seconds);
            const IdleFigures y = MeasureIdle(base, seconds);
            cpuOurs.push_back(x.cpuMs);
            cpuBase.push_back(y.cpuMs);
            peakOurs.push_back(x.peakMb);
            peakBase.push_back(y.peakMb);
        }
        Put("idle_seconds", seconds);
        Put("idle_rounds", rounds);
        Put("idle_ours_cpu_ms", Median(cpuOurs));
        Put("idle_base_cpu_ms", Median(cpuBase));
        Put("ws_ours_peak_mb", Median(peakOurs));
        Put("ws_base_peak_mb", Median(peakBase));
    }
    ::timeEndPeriod(1);
    return 0;
}
