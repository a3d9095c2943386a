// Real windows for the window manager tests: a frame that binds a manager at creation and feeds it every
// message, message pumping with a time limit, reading back painted pixels, and running X tools (xdotool,
// ImageMagick's import) against the Xvfb display from inside the Windows process.
#pragma once

#include <windows.h>

#include "tests/common/TestEnv.h"
#include "tests/ui/controls/basic/ControlsTestSupport.h"
#include "ui/controls/UIContainer.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIWindow.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mgrtest {

using ctltest::CNotifyRecorder;
using ctltest::CRecordingControlUI;
using ctltest::RectText;
using ctltest::Utf8;

// A skinned window in miniature: the manager is bound on WM_CREATE and sees every message first.
class CTestFrame : public Tamsk::CWindowWnd {
public:
    LPCWSTR WindowClassName() const override { return L"TamskManagerTestFrame"; }
    UINT ClassStyle() const override { return CS_DBLCLKS; }
    LRESULT ProcessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_CREATE) {
            manager.BindWindow(m_hWnd);
        }
        seen.push_back(uMsg);
        if (uMsg == WM_KEYDOWN || uMsg == WM_SYSKEYDOWN) {
            keysDispatched.push_back(wParam);
        }
        LRESULT result = 0;
        if (manager.HandleWindowMessage(uMsg, wParam, lParam, result)) {
            return result;
        }
        return CWindowWnd::ProcessMessage(uMsg, wParam, lParam);
    }
    ~CTestFrame() override {
        if (m_hWnd != nullptr) {
            ::DestroyWindow(m_hWnd);
        }
    }
    // A borderless popup at (x, y), shown without activation unless asked.
    bool Open(int x, int y, int cx, int cy, DWORD exStyle = 0, bool activate = false) {
        if (CreateNative(nullptr, L"test", WS_POPUP, exStyle, x, y, cx, cy) == nullptr) {
            return false;
        }
        Show(true, activate);
        return true;
    }
    size_t Count(UINT msg) const {
        size_t n = 0;
        for (UINT m : seen) {
            n += m == msg ? 1 : 0;
        }
        return n;
    }

    Tamsk::CWindowManagerUI manager;
    std::vector<UINT> seen;
    std::vector<WPARAM> keysDispatched;
};

// Dispatches this thread's messages (through the managers' pre-translation, as the loop does) until
// done() is true or the time is up. Returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!Tamsk::CWindowWnd::PretranslateForManagers(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        if (done()) {
            return true;
        }
        if (::GetTickCount() - start > timeoutMs) {
            return done();
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

// Unix programs: Wine starts an ELF executable given by its Z: path, but the handle it returns cannot be
// waited on and has no exit code. So each command runs under sh, which writes its exit status into a
// marker file once it is done; the marker is what the caller waits for.
struct TUnixRun {
    std::wstring marker; // Windows path of the marker file
    DWORD started = 0;
};

inline bool StartUnix(const std::string& command, TUnixRun& run) {
    static int counter = 0;
    const std::string marker =
        "/tmp/tamsk-run-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter);
    run.marker = nudge::test::UnixToWindowsPath(marker);
    run.started = ::GetTickCount();
    ::DeleteFileW(run.marker.c_str());
    const std::string script =
        command + "; echo $? > " + marker + ".part && mv " + marker + ".part " + marker;
    return nudge::test::StartUnixProgram(L"Z:\\bin\\sh -c \"" + std::wstring(script.begin(), script.end()) +
                                         L"\"");
}

// 1 when the command has finished with status 0, 0 when it failed, -1 while it runs.
inline int UnixRunState(const TUnixRun& run) {
    const std::string status = nudge::test::ReadFileBytes(run.marker);
    if (status.empty()) {
        return -1;
    }
    return status[0] == '0' && (status.size() == 1 || status[1] == '\n') ? 1 : 0;
}

inline void FinishUnix(const TUnixRun& run) {
    ::DeleteFileW(run.marker.c_str());
}

// Runs a shell command line and waits for it (without dispatching messages).
inline bool RunUnix(const std::string& command, DWORD timeoutMs = 20000) {
    TUnixRun run;
    if (!StartUnix(command, run)) {
        return false;
    }
    int state = -1;
    while ((state = UnixRunState(run)) < 0 && ::GetTickCount() - run.started < timeoutMs) {
        ::Sleep(20);
    }
    FinishUnix(run);
    return state == 1;
}

// xdotool on the display the tests run on; the arguments as xdotool takes them.
inline bool Xdotool(const std::string& args) {
    return RunUnix("/usr/bin/xdotool " + args);
}

namespace detail {
struct TLoopWatch {
    TUnixRun run;
    DWORD doneAt = 0;
    DWORD settle = 0;
    int state = -1;
};
inline TLoopWatch& Watch() {
    static TLoopWatch watch;
    return watch;
}
inline void CALLBACK WatchTick(HWND, UINT, UINT_PTR, DWORD) {
    TLoopWatch& w = Watch();
    const DWORD now = ::GetTickCount();
    if (w.doneAt == 0) {
        w.state = UnixRunState(w.run);
        if (w.state >= 0 || now - w.run.started > 20000) {
            w.doneAt = now | 1;
        }
        return;
    }
    if (now - w.doneAt >= w.settle) {
        ::PostQuitMessage(0);
    }
}
} // namespace detail

// Starts xdotool and runs the framework's message loop until xdotool has finished and settleMs more have
// passed, so the input it makes is pre-translated and dispatched by the real loop.
inline bool XdotoolInLoop(const std::string& args, DWORD settleMs = 300) {
    detail::TLoopWatch& w = detail::Watch();
    w.doneAt = 0;
    w.state = -1;
    w.settle = settleMs;
    if (!StartUnix("/usr/bin/xdotool " + args, w.run)) {
        return false;
    }
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &detail::WatchTick);
    Tamsk::CWindowWnd::RunMessageLoop();
    ::KillTimer(nullptr, timer);
    FinishUnix(w.run);
    return w.state == 1;
}

// The pixels of a bitmap as 32-bit top-down rows (width x height), through GetDIBits.
inline std::vector<std::uint32_t> ReadBitmap(HBITMAP bitmap, int width, int height) {
    std::vector<std::uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC dc = ::GetDC(nullptr);
    ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), px.data(), &bmi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    return px;
}

inline std::string Hex(std::uint32_t v) {
    char buf[16];
    wsprintfA(buf, "%08X", v);
    return buf;
}

} // namespace mgrtest
