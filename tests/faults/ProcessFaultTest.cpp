// The whole program under faults: Nudgebox.exe /start against the host stand-in with the host's tree in
// a sandbox, its popup clicked through window messages. A click-log endpoint that stalls, resets, floods,
// trickles or loops, or a refused port, changes nothing the user sees, and the process still ends about
// 1.5 s after the click. Two processes started together each run the whole sequence, and the files they
// both write stay valid INI files.
#include "app/MainFrame.h"
#include "tests/common/TestEnv.h"
#include "tests/app/config/ConfigTestSupport.h"
#include "tests/faults/FaultServer.h"
#include "tests/app/spine/HostSim.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace nudge::configtest;
using namespace nudge::faults;
namespace test = nudge::test;

namespace {

constexpr std::uint16_t kEndpointPort = 38517;  // the test build's click-log endpoint
constexpr POINT kCloseButton = {308, 8};        // "btn_close": pos 300,0, 17 by 17
constexpr POINT kBenefitBuyButton = {140, 200}; // the Benefit row: pos 80,180, 120 by 40

struct Finder {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindPopup(HWND window, LPARAM param) {
    auto* f = reinterpret_cast<Finder*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == f->pid && IsWindowVisible(window) &&
        (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED)) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

class Nudgebox {
public:
    Nudgebox() {
        std::wstring line = L"\"" + test::BinaryPath(L"app\\Nudgebox.exe") + L"\" /start";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        m_started =
            CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi);
    }
    ~Nudgebox() {
        if (!m_started)
            return;
        if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_pi.hProcess, 99);
        WaitForSingleObject(m_pi.hProcess, 5000);
        CloseHandle(m_pi.hThread);
        CloseHandle(m_pi.hProcess);
    }
    Nudgebox(const Nudgebox&) = delete;
    Nudgebox& operator=(const Nudgebox&) = delete;

    HWND WaitPopup(DWORD timeoutMs = 20000) const {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        while (m_started && GetTickCount64() < end) {
            Finder f{m_pi.dwProcessId, nullptr};
            EnumWindows(FindPopup, reinterpret_cast<LPARAM>(&f));
            if (f.found)
                return f.found;
            if (WaitForSingleObject(m_pi.hProcess, 20) == WAIT_OBJECT_0)
                return nullptr;
        }
        return nullptr;
    }
    // Milliseconds until the process ended, or -1 when it had not after timeoutMs.
    double WaitExit(DWORD timeoutMs, DWORD& exitCode) const {
        const auto start = std::chrono::steady_clock::now();
        if (WaitForSingleObject(m_pi.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return -1;
        GetExitCodeProcess(m_pi.hProcess, &exitCode);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

private:
    PROCESS_INFORMATION m_pi{};
    bool m_started = false;
};

void Click(HWND popup, POINT pt) {
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    PostMessageW(popup, WM_MOUSEMOVE, 0, at);
    PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(popup, WM_LBUTTONUP, 0, at);
}

// Every line a section header, a key=value pair or blank; the keys are the history's own.
bool IsValidHistory(const std::string& text, std::string& why) {
    size_t start = 0;
    bool sawSection = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (line.empty())
            continue;
        if (line == "[Vip]") {
            sawSection = true;
            continue;
        }
        const size_t eq = line.find('=');
        const std::string key = line.substr(0, eq);
        if (!sawSection || eq == std::string::npos ||
            (key != "lfl" && key != "xf" && key != "cz" && key != "IsFristPopNudgebox")) {
            why = "line \"" + line + "\"";
            return false;
        }
    }
    return true;
}

class ProcessFaults : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveTree(kSandbox);
        RegistryGuard::RemoveKey();
        DeleteFileW(m_strExeIni.c_str());
        m_bMadeCommonFolder = !PathExists(m_strCommonFolder);
        InstallSandboxHostTree(m_strCommonIni);
        MakePath(Expand(L"{S}root\\Config\\"));
    }
    void TearDown() override {
        DeleteFileW(m_strCommonIni.c_str());
        if (m_bMadeCommonFolder)
            RemoveDirectoryW(m_strCommonFolder.c_str());
        RemoveTree(kSandbox);
    }
    static std::wstring History() { return Expand(L"{S}root\\Config\\UseVestige.ini"); }

    const std::wstring m_strCommonFolder = ShellFolder(CSIDL_PROGRAM_FILES_COMMON) + L"\\Zorvex";
    const std::wstring m_strCommonIni = m_strCommonFolder + L"\\Zorvex.ini";
    const std::wstring m_strExeIni = test::BinaryPath(L"app\\ZorvexInfo.ini");
    bool m_bMadeCommonFolder = false;
    RegistryGuard m_registry;
    FileGuard m_commonIni{ShellFolder(CSIDL_PROGRAM_FILES_COMMON) + L"\\Zorvex\\Zorvex.ini"};
    FileGuard m_exeIni{test::BinaryPath(L"app\\ZorvexInfo.ini")};
};

TEST_F(ProcessFaults, ClickLogEndpointFaultsChangeNothingAndTheProcessEndsAfterTheClick) {
    struct Case {
        const char* name;
        bool server;
        Fault fault;
    };
    const Case cases[] = {
        {"server that stalls", true, Fault::Stall},
        {"reset in the middle of the body", true, Fault::ResetMidBody},
        {"10 MB reply", true, Fault::TenMegabytes},
        {"a byte a second", true, Fault::TrickleSeconds},
        {"redirect loop", true, Fault::RedirectLoop},
        {"refused port", false, Fault::Stall},
    };
    test::HostSim host(L"--logged-in 0");
    ASSERT_TRUE(host.Ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FaultServer> server;
        if (c.server) {
            server = std::make_unique<FaultServer>(c.fault, kEndpointPort);
            ASSERT_EQ(server->Port(), kEndpointPort);
        }
        Nudgebox run;
        const HWND popup = run.WaitPopup();
        ASSERT_NE(popup, nullptr) << "no popup";
        // Once the "1002" report has reached the faulty endpoint (or found its port refused), the popup
        // waits for the user all the same.
        for (int i = 0; i < 200 && server && server->Requests() < 1; ++i)
            Sleep(50);
        ASSERT_TRUE(IsWindowVisible(popup));
        Click(popup, kCloseButton);
        DWORD code = 1;
        // Far longer than the pause, far shorter than a stalled report's 30 seconds.
        const double ms = run.WaitExit(10000, code);
        std::printf("%-32s exit %.0f ms after the click\n", c.name, ms);
        ASSERT_GE(ms, 0) << "still running 10 s after the click";
        EXPECT_EQ(code, 0u);
        EXPECT_GE(ms, 1400) << "the quit came before the pause ended";
        EXPECT_LT(ms, 2500) << "a report held the exit beyond the pause";
        if (server) {
            EXPECT_GE(server->Requests(), 1) << "the reports never reached the endpoint";
        }
    }
    // A closed Benefit popup writes no stamp.
    EXPECT_EQ(ReadIniValue(History(), L"Vip", L"lfl"), L"<absent>");
}

TEST_F(ProcessFaults, TwoProcessesAgainstOneHostBothRunAndTheHistoryStaysValid) {
    FaultServer endpoint(Fault::TenMegabytes, kEndpointPort); // any reply will do; this one is slow to read
    test::HostSim host(L"--logged-in 0");
    ASSERT_TRUE(host.Ready());
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    Nudgebox first, second;
    const HWND a = first.WaitPopup(), b = second.WaitPopup();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    // Both buy at once: both send the host its message and stamp "lfl" in the same file.
    Click(a, kBenefitBuyButton);
    Click(b, kBenefitBuyButton);
    DWORD codeA = 1, codeB = 1;
    ASSERT_GE(first.WaitExit(10000, codeA), 0);
    ASSERT_GE(second.WaitExit(10000, codeB), 0);
    EXPECT_EQ(codeA, 0u);
    EXPECT_EQ(codeB, 0u);

    const std::string history = test::ReadFileBytes(History());
    std::string why;
    EXPECT_TRUE(IsValidHistory(history, why)) << why << "\n" << history;
    const int64_t stamp = std::wcstoll(ReadIniValue(History(), L"Vip", L"lfl", L"0").c_str(), nullptr, 10);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, static_cast<int64_t>(std::time(nullptr)));
    // Both resolved the tree and wrote it back into the install folder's INI file, still one of each key.
    const std::string install = test::ReadFileBytes(Expand(L"{S}install\\ZorvexInfo.ini"));
    EXPECT_EQ(install.find("CfgRootPath"), install.rfind("CfgRootPath")) << install;
    EXPECT_EQ(ReadIniValue(Expand(L"{S}install\\ZorvexInfo.ini"), L"AppInfo", L"CfgRootPath"),
              Expand(L"{S}root\\"));
    // The host heard from both.
    const std::string record = host.Record();
    size_t messages = 0;
    for (size_t at = record.find("0x0489"); at != std::string::npos; at = record.find("0x0489", at + 1))
        ++messages;
    std::printf("host record:\n%s\n", record.c_str());
    EXPECT_EQ(messages, 2u) << record;
}

} // namespace
