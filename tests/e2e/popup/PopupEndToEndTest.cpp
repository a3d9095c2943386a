// Nudgebox.exe /start shows its popup against tools/hostsim, with the host's configuration tree in the
// prefix, the click-log and pay endpoints on a loopback server of this process and the stand-in browser
// as the system's http handler. The buttons are pressed with real input (xdotool on the Xvfb display),
// the window is captured with ImageMagick's import and compared with the golden pictures.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <psapi.h>
#include <shlobj.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/common/TestEnv.h"
#include "tests/app/config/ConfigTestSupport.h"
#include "tests/services/LoopbackHttpServer.h"
#include "tests/app/spine/HostSim.h"

namespace {

using namespace nudge::configtest;
namespace test = nudge::test;

constexpr std::uint16_t kEndpointPort = 38517;
constexpr int kPopupWidth = 350;
constexpr int kPopupHeight = 250;
// The popup's pause between the click and the quit message.
constexpr ULONGLONG kPauseMs = 1500;

const wchar_t kHttpCommandKey[] = L"http\\shell\\open\\command";

std::string Utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::optional<std::wstring> ReadRegString(HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    const LONG rc = RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

void WriteRegString(HKEY root, const wchar_t* path, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Runs a shell command on the Unix side (Wine starts ELF programs itself) and waits for it. Wine gives no
// handle to wait on for such a process: the command leaves its status in a file instead.
// The command must not contain double quotes.
bool RunUnix(const std::string& command, DWORD timeoutMs = 20000) {
    static int serial = 0;
    const char* binary = std::getenv("NUDGE_BINARY_DIR");
    if (!binary)
        return false;
    const std::string marker = std::string(binary) + "/tests/e2e/popup/unix-" +
                               std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial) +
                               ".status";
    const std::wstring markerPath = test::UnixToWindowsPath(marker);
    DeleteFileW(markerPath.c_str());
    if (!test::StartUnixProgram(Wide("/bin/sh -c \"" + command + " ; echo $? > " + marker + "\"")))
        return false;
    for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
        const std::string status = test::ReadFileBytes(markerPath);
        if (!status.empty() && status.back() == '\n') {
            DeleteFileW(markerPath.c_str());
            return status == "0\n";
        }
        Sleep(20);
    }
    return false;
}

// A click of the left button at a screen point, through the X server like a user's.
void ClickAt(POINT pt) {
    ASSERT_TRUE(RunUnix("xdotool mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) +
                        " sleep 0.3 click 1"));
}

void MovePointerAway() {
    ASSERT_TRUE(RunUnix("xdotool mousemove 5 5"));
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // 3 bytes a pixel
};

Picture LoadPicture(const std::wstring& path) {
    Picture picture;
    const std::string bytes = test::ReadFileBytes(path);
    int channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                              &picture.width, &picture.height, &channels, 3);
    if (!pixels)
        return Picture{};
    picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    return picture;
}

// The screen's pixels in a rectangle, through ImageMagick's import of the X root window.
Picture CaptureScreen(const RECT& rc, const std::string& name) {
    const char* binary = std::getenv("NUDGE_BINARY_DIR");
    if (!binary)
        return Picture{};
    const std::string unixPath = std::string(binary) + "/tests/e2e/popup/capture-" + name + ".png";
    DeleteFileW(test::UnixToWindowsPath(unixPath).c_str());
    const std::string geometry = std::to_string(rc.right - rc.left) + "x" +
                                 std::to_string(rc.bottom - rc.top) + "+" + std::to_string(rc.left) + "+" +
                                 std::to_string(rc.top);
    if (!RunUnix("import -window root -crop " + geometry + " +repage " + unixPath))
        return Picture{};
    return LoadPicture(test::UnixToWindowsPath(unixPath));
}

struct PictureDifference {
    double meanChannelDifference = 255;
    double farPixelShare = 1; // pixels with a channel more than 48 away
};

// The capture against the golden picture, over the rows the capture has: SM_CYFULLSCREEN reads a little
// more than the screen's height under Wine, so the popup's lowest (transparent) rows are off the screen.
PictureDifference Compare(const Picture& capture, const Picture& golden) {
    PictureDifference d;
    if (capture.width != golden.width || capture.height > golden.height ||
        capture.height < golden.height - 20 || capture.rgb.empty())
        return d;
    const Picture& a = capture;
    const std::vector<unsigned char> b(golden.rgb.begin(), golden.rgb.begin() + capture.rgb.size());
    double sum = 0;
    size_t distant = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.rgb[i + c]) - int(b[i + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        if (worst > 48)
            ++distant;
    }
    d.meanChannelDifference = sum / static_cast<double>(a.rgb.size());
    d.farPixelShare = static_cast<double>(distant) / static_cast<double>(a.rgb.size() / 3);
    return d;
}

std::string DecodeBase64(const std::string& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        const size_t index = kAlphabet.find(c);
        if (index == std::string::npos)
            break;
        value = (value << 6) | static_cast<unsigned>(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// The decoded query of a click-log request, or empty when it is not one.
std::string ClickLogQuery(const test::SeenRequest& request) {
    const std::string prefix = "/click/log?data=";
    if (request.target.compare(0, prefix.size(), prefix) != 0)
        return {};
    return DecodeBase64(request.target.substr(prefix.size()));
}

std::string QueryValue(const std::string& query, const std::string& key) {
    const std::string lead = (query.compare(0, key.size() + 1, key + "=") == 0) ? "" : "&";
    const size_t at = lead.empty() ? 0 : query.find("&" + key + "=");
    if (at == std::string::npos)
        return "<absent>";
    const size_t start = at + lead.size() + key.size() + 1;
    const size_t end = query.find('&', start);
    return query.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A running Nudgebox.exe.
class Program {
public:
    explicit Program(const std::wstring& exe) {
        std::wstring line = L"\"" + exe + L"\" /start";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        m_bStarted = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                    &m_pi) != FALSE;
    }
    ~Program() {
        if (!m_bStarted)
            return;
        if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_pi.hProcess, 99);
        WaitForSingleObject(m_pi.hProcess, 5000);
        CloseHandle(m_pi.hThread);
        CloseHandle(m_pi.hProcess);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_bStarted; }
    bool Running() const { return WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code, or nothing when the process still runs after the wait.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs) const {
        if (WaitForSingleObject(m_pi.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(m_pi.hProcess, &code);
        return code;
    }
    DWORD ProcessId() const { return m_pi.dwProcessId; }
    // The process's private bytes now.
    SIZE_T PrivateBytes() const {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        return GetProcessMemoryInfo(m_pi.hProcess, &counters, sizeof counters) ? counters.PagefileUsage : 0;
    }

    // The process's visible top-level window of the class, waited for.
    HWND WaitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs) const {
        for (DWORD waited = 0; waited < timeoutMs && Running(); waited += 50) {
            HWND window = nullptr;
            while ((window = FindWindowExW(nullptr, window, className, title)) != nullptr) {
                DWORD pid = 0;
                GetWindowThreadProcessId(window, &pid);
                if (pid == m_pi.dwProcessId && IsWindowVisible(window))
                    return window;
            }
            Sleep(50);
        }
        return nullptr;
    }

private:
    PROCESS_INFORMATION m_pi{};
    bool m_bStarted = false;
};

// A window of the test's own with an edit box that has the keyboard: it holds the foreground before the
// popup comes (so that the host's coming forward is the popup's doing), and it is the program the user is
// typing in.
class ForegroundHolder {
public:
    ForegroundHolder() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"NudgePopupTestHolder";
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(0, wc.lpszClassName, L"holder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                 300, 120, nullptr, nullptr, wc.hInstance, nullptr);
        m_hEdit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 260, 24, m_hWnd,
                                  nullptr, wc.hInstance, nullptr);
        SetForegroundWindow(m_hWnd);
        SetFocus(m_hEdit);
        PumpFor(200);
    }
    ~ForegroundHolder() {
        if (m_hWnd)
            DestroyWindow(m_hWnd);
    }
    ForegroundHolder(const ForegroundHolder&) = delete;
    ForegroundHolder& operator=(const ForegroundHolder&) = delete;
    static void PumpFor(DWORD ms) {
        for (const ULONGLONG end = GetTickCount64() + ms; GetTickCount64() < end; Sleep(10)) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    std::wstring Text() const {
        wchar_t text[64] = {};
        GetWindowTextW(m_hEdit, text, 64);
        return text;
    }
    HWND Window() const { return m_hWnd; }
    HWND Edit() const { return m_hEdit; }

private:
    HWND m_hWnd = nullptr;
    HWND m_hEdit = nullptr;
};

// A key as the system posts it to the window with the keyboard focus; the popup's loop makes the
// characters itself.
void PostKey(HWND window, UINT vk, bool alt = false) {
    const LPARAM down =
        1 | static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16) | (alt ? 1 << 29 : 0);
    PostMessageW(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, down);
    PostMessageW(window, alt ? WM_SYSKEYUP : WM_KEYUP, vk, down | (1 << 30) | (1u << 31));
}

// The click-log events the server has seen, by event id.
std::multiset<std::string> Events(test::LoopbackHttpServer& server) {
    std::multiset<std::string> events;
    for (const test::SeenRequest& request : server.Requests())
        events.insert(QueryValue(ClickLogQuery(request), "eventid"));
    return events;
}

// Class, process and state of a window, for a failure message.
std::string WindowText(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return Utf8(name) + " of process " + std::to_string(pid) +
           (IsWindowVisible(window) ? ", visible" : ", hidden");
}

bool WaitHidden(HWND window) {
    for (int i = 0; i < 100; ++i, Sleep(10)) {
        if (!IsWindowVisible(window))
            return true;
    }
    return false;
}

enum class Press { Close, Buy };

struct Scenario {
    const char* name;
    const char* golden; // benefit, renewal or upgrade
    const wchar_t* hostOptions;
    const char* history; // section "Vip" of the pop history before the run
    Press press;
    const wchar_t* stampKey;     // the key the press writes; null for none
    const wchar_t* expectedSign; // the sign the pay page opens with; null: no browser
    bool hostMessage;            // 0x0489 reaches the host
    const char* softId;
    POINT buttonCentre; // in window coordinates
};

constexpr POINT kCloseCentre = {308, 8};

class PopupEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_browserFolder = test::BinaryPath(L"tests\\e2e\\popup\\browser-run");
        CreateDirectoryW(s_browserFolder.c_str(), nullptr);
        CopyFileW(test::BinaryPath(L"tests\\fakes\\nudge_fake_browser.exe").c_str(), Browser().c_str(),
                  FALSE);
        s_httpCommand = ReadRegString(HKEY_CLASSES_ROOT, kHttpCommandKey);
        WriteRegString(HKEY_CLASSES_ROOT, kHttpCommandKey, L"\"" + Browser() + L"\" \"%1\"");
    }
    static void TearDownTestSuite() {
        if (s_httpCommand)
            WriteRegString(HKEY_CLASSES_ROOT, kHttpCommandKey, *s_httpCommand);
        DeleteFileW(BrowserRecord().c_str());
    }
    static std::wstring Browser() { return s_browserFolder + L"\\defaultbrowser.exe"; }
    static std::wstring BrowserRecord() { return s_browserFolder + L"\\defaultbrowser.record.txt"; }

    void SetUp() override {
        RemoveTree(kSandbox);
        RegistryGuard::RemoveKey();
        m_bMadeCommonFolder = !PathExists(m_strCommonFolder);
        DeleteFileW(BrowserRecord().c_str());
        MovePointerAway();
    }
    void TearDown() override {
        DeleteFileW(m_strCommonIni.c_str());
        if (m_bMadeCommonFolder)
            RemoveDirectoryW(m_strCommonFolder.c_str());
        RemoveTree(kSandbox);
    }

    // The host's tree in the sandbox, named by the host's common INI.
    void InstallHostTree(const std::string& history) {
        InstallSandboxHostTree(m_strCommonIni);
        MakePath(VestigeIni(), "[Vip]\r\n" + history);
    }
    static std::wstring VestigeIni() { return Expand(L"{S}root\\Config\\UseVestige.ini"); }
    static std::wstring Stamp(const wchar_t* key) { return ReadIniValue(VestigeIni(), L"Vip", key); }

    static void ExpectPopupPlacement(HWND popup) {
        RECT rc{};
        ASSERT_TRUE(GetWindowRect(popup, &rc));
        EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXFULLSCREEN));
        EXPECT_EQ(rc.bottom, GetSystemMetrics(SM_CYFULLSCREEN));
        EXPECT_EQ(rc.right - rc.left, kPopupWidth);
        EXPECT_EQ(rc.bottom - rc.top, kPopupHeight);
        const LONG_PTR exStyle = GetWindowLongPtrW(popup, GWL_EXSTYLE);
        EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
        EXPECT_TRUE(exStyle & WS_EX_LAYERED);
        EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "a tool window has no taskbar button";
        EXPECT_FALSE(GetWindowLongPtrW(popup, GWL_STYLE) & WS_CAPTION);
    }

    // Every point of the popup is client area: it can be neither dragged nor resized.
    static void ExpectClientEverywhere(HWND popup) {
        RECT rc{};
        GetWindowRect(popup, &rc);
        int notClient = 0;
        for (int y = rc.top; y < rc.bottom; y += 7) {
            for (int x = rc.left; x < rc.right; x += 7) {
                DWORD_PTR result = 0;
                SendMessageTimeoutW(popup, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                                    &result);
                if (result != HTCLIENT)
                    ++notClient;
            }
        }
        EXPECT_EQ(notClient, 0);
    }

    static void ExpectLooksLikeGolden(HWND popup, const char* golden, const std::string& captureName) {
        RECT rc{};
        GetWindowRect(popup, &rc);
        const Picture expected =
            LoadPicture(test::SourcePath(L"tests\\e2e\\popup\\golden\\popup-") + Wide(golden) + L".png");
        ASSERT_EQ(expected.width, kPopupWidth);
        // The first paint follows the show; give it a moment before the capture is taken for real.
        PictureDifference d;
        for (int attempt = 0; attempt < 10; ++attempt) {
            d = Compare(CaptureScreen(rc, captureName), expected);
            if (d.meanChannelDifference < 4 && d.farPixelShare < 0.01)
                break;
            Sleep(300);
        }
        EXPECT_LT(d.meanChannelDifference, 4.0) << "capture " << captureName;
        EXPECT_LT(d.farPixelShare, 0.01) << "capture " << captureName;
    }

    const std::wstring m_strCommonFolder = ShellFolder(CSIDL_PROGRAM_FILES_COMMON) + L"\\Zorvex";
    const std::wstring m_strCommonIni = m_strCommonFolder + L"\\Zorvex.ini";
    bool m_bMadeCommonFolder = false;
    RegistryGuard m_registry;
    FileGuard m_commonIni{ShellFolder(CSIDL_PROGRAM_FILES_COMMON) + L"\\Zorvex\\Zorvex.ini"};
    FileGuard m_exeIni{test::BinaryPath(L"app\\ZorvexInfo.ini")};

    static inline std::wstring s_browserFolder;
    static inline std::optional<std::wstring> s_httpCommand;
};

const wchar_t kBenefitHost[] = L"--logged-in 0";
const wchar_t kGbkSign[] = L"\x652F\x4ED8\x7B7E\x540D-Zx9"; // 支付签名-Zx9

TEST_F(PopupEndToEnd, EachVariantShowsItsPopupAndActsOnItsButtons) {
    const std::wstring renewalHost =
        std::wstring(L"--logged-in 1 --active 0 --expiry now-3d --sign ") + kGbkSign;
    // clang-format off
    const Scenario scenarios[] = {
        {"benefit, close", "benefit", kBenefitHost, "", Press::Close, nullptr, nullptr, false, "vipzorvex1", kCloseCentre},
        // The host holds its answer, so the stamp can be seen not yet written while it is busy.
        {"benefit, buy", "benefit", L"--logged-in 0 --reply-delay 1000", "", Press::Buy, L"lfl", nullptr, true, "vipzorvex1", {140, 200}},
        {"renewal, buy with a GBK sign", "renewal", renewalHost.c_str(), "", Press::Buy, L"xf", kGbkSign, false, "vipzorvex2", {170, 200}},
        {"renewal, close", "renewal", renewalHost.c_str(), "", Press::Close, nullptr, nullptr, false, "vipzorvex2", kCloseCentre},
        {"upgrade, buy", "upgrade", L"--logged-in 1 --active 0 --expiry now-30d --sign upgrade-sign-42", "IsFristPopNudgebox=0\r\n", Press::Buy, L"cz", L"upgrade-sign-42", false, "vipzorvex3", {175, 210}},
        {"upgrade, buy without a sign", "upgrade", L"--logged-in 1 --active 0 --expiry now-30d", "IsFristPopNudgebox=0\r\n", Press::Buy, L"cz", nullptr, false, "vipzorvex3", {175, 210}},
        {"upgrade, close", "upgrade", L"--logged-in 1 --active 0 --expiry now-30d --sign s", "IsFristPopNudgebox=0\r\n", Press::Close, nullptr, nullptr, false, "vipzorvex3", kCloseCentre},
    };
    // clang-format on
    int serial = 0;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        ++serial;
        InstallHostTree(s.history);
        DeleteFileW(BrowserRecord().c_str());
        test::LoopbackHttpServer server;
        ASSERT_TRUE(server.Start(kEndpointPort, [](const test::SeenRequest&) {
            return test::CannedReply{test::HttpResponse(200, "OK", "{\"status\":1}")};
        }));
        test::HostSim host(s.hostOptions);
        ASSERT_TRUE(host.Ready()) << host.ReadyText();
        ForegroundHolder holder;

        Program program(test::BinaryPath(L"app\\Nudgebox.exe"));
        ASSERT_TRUE(program.Started());
        const HWND popup = program.WaitForWindow(L"Nudgebox", nullptr, 20000);
        ASSERT_NE(popup, nullptr) << "no popup window";
        // The look first: it waits for the first paint, which makes the window layered.
        ExpectLooksLikeGolden(popup, s.golden, std::to_string(serial) + "-" + s.golden);
        ExpectPopupPlacement(popup);
        ExpectClientEverywhere(popup);

        RECT rc{};
        GetWindowRect(popup, &rc);
        const POINT target = {rc.left + s.buttonCentre.x, rc.top + s.buttonCentre.y};
        if (s.press == Press::Buy) {
            // Under the pointer the buy button shows its hot picture.
            ASSERT_TRUE(
                RunUnix("xdotool mousemove " + std::to_string(target.x) + " " + std::to_string(target.y)));
            ExpectLooksLikeGolden(popup, (std::string(s.golden) + "-hot").c_str(),
                                  std::to_string(serial) + "-" + s.golden + "-hot");
        }
        const int64_t before = static_cast<int64_t>(std::time(nullptr));
        ClickAt(target);

        // Hidden at once, while the process still waits out its pause.
        bool hidden = false;
        for (int i = 0; i < 100 && !hidden; ++i, Sleep(10))
            hidden = !IsWindowVisible(popup);
        const ULONGLONG hiddenAt = GetTickCount64();
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(program.Running()) << "ended before its pause";

        if (s.hostMessage) {
            for (int i = 0; i < 100 && host.Record().empty(); ++i)
                Sleep(20);
            EXPECT_EQ(host.Record(), "message 0x0489 wparam=0 lparam=0 foreground=1 window=0\n");
            EXPECT_EQ(Stamp(s.stampKey), L"<absent>") << "stamped before the host answered";
        }

        const std::optional<DWORD> code = program.WaitForExit(20000);
        const ULONGLONG ended = GetTickCount64();
        const int64_t after = static_cast<int64_t>(std::time(nullptr));
        ASSERT_TRUE(code.has_value()) << "still running";
        EXPECT_EQ(*code, 0u);
        // Seen hidden a little after the action began: allow for the polling.
        EXPECT_GE(ended - hiddenAt + 200, kPauseMs) << "the quit came before the pause ended";
        // And not much after it: no report holds the exit (the Benefit host answers a second late).
        EXPECT_LT(ended - hiddenAt, kPauseMs + 1000 + (s.hostMessage ? 1000 : 0)) << "the exit came late";
        if (!s.hostMessage) {
            EXPECT_EQ(host.Record(), "");
        }

        // The pop history: only the pressed button's stamp, with the time of the press.
        for (const wchar_t* key : {L"lfl", L"xf", L"cz"}) {
            const std::wstring value = Stamp(key);
            if (s.stampKey && std::wstring(key) == s.stampKey) {
                const int64_t stamp = _wtoi64(value.c_str());
                EXPECT_GE(stamp, before) << Utf8(key);
                EXPECT_LE(stamp, after) << Utf8(key);
            } else {
                EXPECT_EQ(value, L"<absent>") << Utf8(key);
            }
        }

        // The pay page, opened with the host's sign as it stands.
        if (s.expectedSign) {
            std::string record;
            for (int i = 0; i < 200 && record.empty(); ++i, Sleep(50))
                record = test::ReadFileBytes(BrowserRecord());
            const std::string url = "http://127.0.0.1:38517/pay/showpay?sign=" + Utf8(s.expectedSign);
            EXPECT_NE(record.find("\n" + url + "\n"), std::string::npos) << record;
        } else {
            // The run has ended, and a browser it opened was started before: it would run now or, gone
            // already, have left its record.
            EXPECT_EQ(test::CountProcessesNamed(L"defaultbrowser.exe"), 0) << "a browser opened";
            EXPECT_EQ(GetFileAttributesW(BrowserRecord().c_str()), INVALID_FILE_ATTRIBUTES)
                << "a browser opened";
        }

        // The click log: the popup shown, then the button pressed.
        const std::string pressEvent = s.press == Press::Close ? "2001" : "2006";
        EXPECT_TRUE(server.WaitForRequests(2, 10000));
        std::multiset<std::string> events;
        std::string seen;
        for (const test::SeenRequest& request : server.Requests()) {
            seen += request.headers + "\n";
            const std::string query = ClickLogQuery(request);
            ASSERT_FALSE(query.empty()) << request.target;
            EXPECT_EQ(request.method, "GET");
            EXPECT_EQ(query.rfind("qid=&softid=", 0), 0u) << query;
            EXPECT_EQ(QueryValue(query, "softid"), s.softId);
            EXPECT_EQ(QueryValue(query, "title"), s.softId);
            EXPECT_EQ(QueryValue(query, "type"), "1");
            EXPECT_EQ(QueryValue(query, "gourl"), "http://127.0.0.1:38517/");
            EXPECT_NE(QueryValue(query, "userid"), "<absent>");
            events.insert(QueryValue(query, "eventid"));
        }
        // The port is the machine's, not the prefix's: another Wine prefix running the program at the
        // same time reaches this server too, so these counts hold only with nothing else running.
        EXPECT_EQ(events.count("1002"), 1u) << seen;
        EXPECT_EQ(events.count(pressEvent), 1u) << seen;
        EXPECT_EQ(events.size(), 2u) << seen;
    }
}

// A click-log server that takes the request and never answers: the program still ends with its pause.
TEST_F(PopupEndToEnd, StalledClickLogServerDoesNotHoldTheExit) {
    InstallHostTree("");
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.Start(kEndpointPort, [](const test::SeenRequest&) {
        test::CannedReply reply;
        reply.silent = true;
        return reply;
    }));
    test::HostSim host(kBenefitHost);
    ASSERT_TRUE(host.Ready());
    Program program(test::BinaryPath(L"app\\Nudgebox.exe"));
    const HWND popup = program.WaitForWindow(L"Nudgebox", nullptr, 20000);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(server.WaitForRequests(1, 10000)) << "the shown report is under way";
    RECT rc{};
    GetWindowRect(popup, &rc);
    ClickAt({rc.left + kCloseCentre.x, rc.top + kCloseCentre.y});
    const ULONGLONG clicked = GetTickCount64();
    const std::optional<DWORD> code = program.WaitForExit(20000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0u);
    // The transfers would wait far longer than this for a reply: the exit comes with the pause.
    EXPECT_LT(GetTickCount64() - clicked, kPauseMs + 1000);
    EXPECT_TRUE(server.WaitForRequests(2, 1000)) << "the close report was sent all the same";
}

test::CannedReply StatusOne(const test::SeenRequest&) {
    return test::CannedReply{test::HttpResponse(200, "OK", "{\"status\":1}")};
}

// Alt+F4, the system menu's Close, a WM_CLOSE from outside and Escape all run the close button's action:
// hidden, "2001" reported, the pause, exit code 0, nothing stamped. Once: a second close, a key and a
// click that wait in the queue during the pause do nothing more.
TEST_F(PopupEndToEnd, EveryWayOfClosingRunsTheCloseActionOnce) {
    const struct {
        const char* name;
        void (*close)(HWND);
    } ways[] = {
        {"Alt+F4", [](HWND popup) { PostKey(popup, VK_F4, true); }},
        {"the system menu's Close", [](HWND popup) { PostMessageW(popup, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"WM_CLOSE from outside", [](HWND popup) { PostMessageW(popup, WM_CLOSE, 0, 0); }},
        {"Escape", [](HWND popup) { PostKey(popup, VK_ESCAPE); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        InstallHostTree("");
        test::LoopbackHttpServer server;
        ASSERT_TRUE(server.Start(kEndpointPort, StatusOne));
        test::HostSim host(kBenefitHost);
        ASSERT_TRUE(host.Ready());
        Program program(test::BinaryPath(L"app\\Nudgebox.exe"));
        const HWND popup = program.WaitForWindow(L"Nudgebox", nullptr, 20000);
        ASSERT_NE(popup, nullptr);
        way.close(popup);
        PostMessageW(popup, WM_CLOSE, 0, 0);
        PostKey(popup, VK_ESCAPE);
        PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(140, 200));
        PostMessageW(popup, WM_LBUTTONUP, 0, MAKELPARAM(140, 200));
        ASSERT_TRUE(WaitHidden(popup));
        const ULONGLONG hiddenAt = GetTickCount64();
        EXPECT_TRUE(program.Running()) << "ended before its pause";
        const std::optional<DWORD> code = program.WaitForExit(20000);
        ASSERT_TRUE(code.has_value()) << "the run did not end";
        EXPECT_EQ(*code, 0u);
        EXPECT_LT(GetTickCount64() - hiddenAt, kPauseMs + 1000) << "more than one pause";
        EXPECT_TRUE(server.WaitForRequests(2, 10000));
        EXPECT_TRUE(server.SettleAndStop());
        EXPECT_EQ(Events(server), (std::multiset<std::string>{"1002", "2001"}));
        EXPECT_EQ(host.Record(), "");
        for (const wchar_t* key : {L"lfl", L"xf", L"cz"})
            EXPECT_EQ(Stamp(key), L"<absent>") << Utf8(key);
    }
}

// The popup comes without taking the keyboard: what the user types goes on reaching the program they type
// in. Even with the focus after a press on it, no key but Escape does anything.
TEST_F(PopupEndToEnd, KeysStayWithTheUsersProgramAndNeverPressAButton) {
    InstallHostTree("");
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.Start(kEndpointPort, StatusOne));
    test::HostSim host(kBenefitHost);
    ASSERT_TRUE(host.Ready());
    ForegroundHolder typing;
    ASSERT_EQ(GetForegroundWindow(), typing.Window());
    Program program(test::BinaryPath(L"app\\Nudgebox.exe"));
    const HWND popup = program.WaitForWindow(L"Nudgebox", nullptr, 20000);
    ASSERT_NE(popup, nullptr);
    typing.PumpFor(500);
    EXPECT_TRUE(GetWindowLongPtrW(popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetForegroundWindow(), typing.Window())
        << "the foreground went to " << WindowText(GetForegroundWindow());
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &thread));
    EXPECT_EQ(thread.hwndFocus, typing.Edit()) << "the popup took the keyboard focus";
    // Typed through the X server: a space and a return that once closed the popup unseen.
    ASSERT_TRUE(RunUnix("xdotool type --delay 30 'a b' && xdotool key Return"));
    for (int i = 0; i < 100 && typing.Text() != L"a b"; ++i)
        typing.PumpFor(30);
    EXPECT_EQ(typing.Text(), L"a b");
    EXPECT_TRUE(IsWindowVisible(popup));

    // Pressed on the buy button and let go outside it: no click, but the popup has the focus now.
    RECT rc{};
    GetWindowRect(popup, &rc);
    ASSERT_TRUE(RunUnix("xdotool mousemove " + std::to_string(rc.left + 140) + " " +
                        std::to_string(rc.top + 200) +
                        " mousedown 1 sleep 0.3 mousemove 5 5 sleep 0.3 mouseup 1"));
    for (UINT vk : {VK_TAB, VK_SPACE, VK_RETURN, VK_TAB, VK_SPACE, VK_RETURN})
        PostKey(popup, vk);
    Sleep(1000);
    EXPECT_TRUE(IsWindowVisible(popup)) << "a key acted on a button";
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(host.Record(), "") << "a key bought";
    EXPECT_EQ(Events(server), (std::multiset<std::string>{"1002"}));

    PostKey(popup, VK_ESCAPE);
    const std::optional<DWORD> code = program.WaitForExit(20000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0u);
    EXPECT_TRUE(server.WaitForRequests(2, 10000));
    EXPECT_EQ(Events(server), (std::multiset<std::string>{"1002", "2001"}));
}

// A full-screen program without a caption in the foreground means a busy user: one log line, exit code 0,
// and nothing else at all. A maximised window with a caption is no such program.
TEST_F(PopupEndToEnd, NoPopupOverAFullScreenProgram) {
    LogCapture log{L"Nudgebox.exe"};
    for (const bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "maximised with a caption");
        InstallHostTree("");
        log.Clear();
        test::LoopbackHttpServer server;
        ASSERT_TRUE(server.Start(kEndpointPort, StatusOne));
        // A lapsed membership: a decision would take the one-time Renewal flag.
        test::HostSim host(std::wstring(L"--logged-in 1 --active 0 --expiry now-3d --sign s --foreground ") +
                           (fullScreen ? L"fullscreen" : L"maximised"));
        ASSERT_TRUE(host.Ready()) << host.ReadyText();
        Program program(test::BinaryPath(L"app\\Nudgebox.exe"));
        ASSERT_TRUE(program.Started());
        const std::wstring flag = L"IsFristPopNudgebox";
        if (fullScreen) {
            const std::optional<DWORD> code = program.WaitForExit(20000);
            ASSERT_TRUE(code.has_value());
            EXPECT_EQ(*code, 0u);
            const std::vector<std::wstring> lines = log.Lines();
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2], L"ure::Init....") << "the line follows the configuration";
            EXPECT_EQ(lines.back(), L"user busy, no popup .");
            const std::wstring ending = L"user busy, no popup .\r\n";
            const std::string bytes = log.Bytes();
            EXPECT_EQ(bytes.substr(bytes.size() - ending.size() * 2),
                      std::string(reinterpret_cast<const char*>(ending.data()), ending.size() * 2));
            EXPECT_EQ(ReadIniValue(VestigeIni(), L"Vip", flag.c_str()), L"<absent>") << "the flag was taken";
            EXPECT_TRUE(server.SettleAndStop());
            EXPECT_TRUE(server.Requests().empty()) << "a report went out";
        } else {
            const HWND popup = program.WaitForWindow(L"Nudgebox", nullptr, 20000);
            ASSERT_NE(popup, nullptr) << "no popup over a maximised window";
            EXPECT_EQ(log.Lines().back(), L"vip timer out .");
            EXPECT_EQ(ReadIniValue(VestigeIni(), L"Vip", flag.c_str()), L"0");
            PostMessageW(popup, WM_CLOSE, 0, 0);
            const std::optional<DWORD> code = program.WaitForExit(20000);
            ASSERT_TRUE(code.has_value());
            EXPECT_EQ(*code, 0u);
        }
    }
}

// A host that takes its message but does not answer is given up on after five seconds: "lfl" is stamped
// and the run ends with its pause.
TEST_F(PopupEndToEnd, HungHostDoesNotHoldTheBenefitBuy) {
    InstallHostTree("");
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.Start(kEndpointPort, StatusOne));
    test::HostSim host(L"--logged-in 0 --reply-delay 12000");
    ASSERT_TRUE(host.Ready());
    ForegroundHolder holder;
    Program program(test::BinaryPath(L"app\\Nudgebox.exe"));
    const HWND popup = program.WaitForWindow(L"Nudgebox", nullptr, 20000);
    ASSERT_NE(popup, nullptr);
    RECT rc{};
    GetWindowRect(popup, &rc);
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    ClickAt({rc.left + 140, rc.top + 200});
    ASSERT_TRUE(WaitHidden(popup));
    const ULONGLONG hiddenAt = GetTickCount64();
    const std::optional<DWORD> code = program.WaitForExit(30000);
    const ULONGLONG took = GetTickCount64() - hiddenAt;
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0u);
    EXPECT_GE(took + 200, 5000 + kPauseMs) << "the host was not waited for";
    EXPECT_LT(took, 5000 + kPauseMs + 1500) << "the hung host held the run";
    EXPECT_EQ(host.Record(), "message 0x0489 wparam=0 lparam=0 foreground=1 window=0\n");
    EXPECT_GE(_wtoi64(Stamp(L"lfl").c_str()), before);
}

// A click-log server that sends without end: each transfer stops at the reply limit, the process's
// memory stays where it was, and the popup behaves as always.
TEST_F(PopupEndToEnd, EndlessClickLogReplyIsCut) {
    InstallHostTree("");
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.Start(kEndpointPort, [](const test::SeenRequest&) {
        test::CannedReply reply{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"status\":1,"};
        reply.endless = true;
        return reply;
    }));
    test::HostSim host(kBenefitHost);
    ASSERT_TRUE(host.Ready());
    Program program(test::BinaryPath(L"app\\Nudgebox.exe"));
    const HWND popup = program.WaitForWindow(L"Nudgebox", nullptr, 20000);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(server.WaitForRequests(1, 10000));
    Sleep(1000);
    const SIZE_T first = program.PrivateBytes();
    Sleep(3000);
    const SIZE_T later = program.PrivateBytes();
    ASSERT_NE(first, 0u);
    EXPECT_LT(later, first + 4 * 1024 * 1024) << first << " bytes, 3 s later " << later;

    RECT rc{};
    GetWindowRect(popup, &rc);
    ClickAt({rc.left + kCloseCentre.x, rc.top + kCloseCentre.y});
    ASSERT_TRUE(WaitHidden(popup));
    const ULONGLONG hiddenAt = GetTickCount64();
    const std::optional<DWORD> code = program.WaitForExit(20000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0u);
    EXPECT_LT(GetTickCount64() - hiddenAt, kPauseMs + 1000);
    EXPECT_TRUE(server.WaitForRequests(2, 5000));
    EXPECT_EQ(Events(server), (std::multiset<std::string>{"1002", "2001"}));
}

// A program whose skin archive cannot be read says so in a message box and ends with exit code 1.
TEST_F(PopupEndToEnd, UnreadableSkinArchiveEndsWithExitCodeOne) {
    InstallHostTree("");
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.Start(kEndpointPort, [](const test::SeenRequest&) {
        return test::CannedReply{test::HttpResponse(200, "OK", "{\"status\":1}")};
    }));
    test::HostSim host(kBenefitHost);
    ASSERT_TRUE(host.Ready());
    Program program(test::BinaryPath(L"tests\\e2e\\popup\\popup_badskin_nudgebox.exe"));
    ASSERT_TRUE(program.Started());
    const HWND box = program.WaitForWindow(L"#32770", L"Tamsk", 20000);
    ASSERT_NE(box, nullptr) << "no message box";
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    EXPECT_STREQ(text, L"\x52A0\x8F7D\x8D44\x6E90\x6587\x4EF6\x5931\x8D25"); // 加载资源文件失败
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    const std::optional<DWORD> code = program.WaitForExit(20000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1u);
    EXPECT_EQ(FindWindowW(L"Nudgebox", nullptr), nullptr);
    EXPECT_EQ(Stamp(L"lfl"), L"<absent>");
}

} // namespace
