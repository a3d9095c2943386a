// Timing and output shared by the benchmark programs. Figures go to stdout as "key=value" lines that
// bench/run.sh gathers into one table; nothing here asserts a time.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace nudge::bench {

inline double NowMicros() noexcept {
    static const double perMicro = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e6;
    }();
    LARGE_INTEGER c;
    ::QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / perMicro;
}

inline double Median(std::vector<double> samples) noexcept {
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const size_t mid = samples.size() / 2;
    return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2.0;
}

// The median over reps samples of the time of one call, each sample timing inner calls in a row.
template <typename F> double MedianMicros(int reps, int inner, F&& f) {
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(reps));
    f(); // warm caches and first-use allocations outside the samples
    for (int r = 0; r < reps; ++r) {
        const double start = NowMicros();
        for (int i = 0; i < inner; ++i)
            f();
        samples.push_back((NowMicros() - start) / inner);
    }
    return Median(samples);
}

struct PairedFigures {
    double ours = 0.0;  // median time of one call, microseconds
    double base = 0.0;  // the same for the baseline
    double ratio = 0.0; // median of the per-pair ratios ours / base
};

// Two candidates sampled in turns, so that drift of the shared machine hits both alike; the ratio is
// taken pair by pair, which keeps a busy moment from landing on one side only.
template <typename F, typename G> PairedFigures MedianMicrosPaired(int reps, int inner, F&& ours, G&& base) {
    std::vector<double> a, b, r;
    ours();
    base();
    for (int n = 0; n < reps; ++n) {
        double start = NowMicros();
        for (int i = 0; i < inner; ++i)
            ours();
        const double x = (NowMicros() - start) / inner;
        start = NowMicros();
        for (int i = 0; i < inner; ++i)
            base();
        const double y = (NowMicros() - start) / inner;
        a.push_back(x);
        b.push_back(y);
        if (y > 0)
            r.push_back(x / y);
    }
    return PairedFigures{Median(a), Median(b), Median(r)};
}

inline void Put(const char* key, double value) {
    std::printf("%s=%.6g\n", key, value);
    std::fflush(stdout);
}
inline void PutText(const char* key, const char* value) {
    std::printf("%s=%s\n", key, value);
    std::fflush(stdout);
}

// "--reps N" and "--quick" from the command line; anything else is left to the program.
struct Options {
    int reps = 31;
    bool quick = false;
};
inline Options ParseOptions(int argc, wchar_t** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--quick") == 0) {
            o.quick = true;
            o.reps = 3;
        } else if (std::wcscmp(argv[i], L"--reps") == 0 && i + 1 < argc) {
            o.reps = std::max(1, static_cast<int>(std::wcstol(argv[++i], nullptr, 10)));
        }
    }
    return o;
}

// The value after a "--name" switch, or null.
inline const wchar_t* OptionValue(int argc, wchar_t** argv, const wchar_t* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wcscmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

} // namespace nudge::bench
