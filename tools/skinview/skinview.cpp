// skinview: renders a skin document through the framework into a PNG with alpha, and checks a skin for
// what the framework would ignore or misread.
//
//   skinview.exe --skin SOURCE [--file NAME] --out FILE.png [--set CONTROL:ATTRIBUTE=VALUE]...
//                [--hover CONTROL] [--press CONTROL]
//   skinview.exe --check --skin SOURCE [--file NAME] [--format text|json]
//   skinview.exe --watch --skin SOURCE [--file NAME] [--out FILE.png ...] [--format text|json]
//
// The skin is built into a real window bound to a window manager and painted by the manager's own
// WM_PAINT, so what comes out is what a window shows. Hover and press go through the messages a mouse
// sends. Exit codes of a preview: 0 written, 1 the skin cannot be loaded or built (or nothing could be
// painted or written), 2 bad arguments. Of a check: 0 no error and no warning, 1 any, 2 bad arguments.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "tools/skinview/SkinCheck.h"
#include "ui/controls/UIControl.h"
#include "ui/core/UIDlgBuilder.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"
#include "ui/core/UIWindow.h"
#include "ui/render/UIRender.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

using Tamsk::CControlUI;
using Tamsk::CWindowManagerUI;

constexpr int kExitOk = 0;
constexpr int kExitSkin = 1;
constexpr int kExitUsage = 2;

const wchar_t kUsage[] =
    L"usage: skinview.exe --skin SOURCE [--file NAME] --out FILE.png\n"
    L"                    [--set CONTROL:ATTRIBUTE=VALUE]... [--hover CONTROL] [--press CONTROL]\n"
    L"       skinview.exe --check --skin SOURCE [--file NAME] [--format text|json]\n"
    L"       skinview.exe --watch --skin SOURCE [--file NAME] [--out FILE.png ...] [--format text|json]\n"
    L"  SOURCE   a skin folder or a ZIP file\n"
    L"  NAME     the skin document in it (default main_frame.xml)\n"
    L"  --set    applies an attribute to a named control after the tree is built, in the order given\n"
    L"  --hover  puts the named control into its hot state before the capture\n"
    L"  --press  puts the named control into its pushed state before the capture\n"
    L"  --check  reports what the framework will refuse, ignore or misread, one finding a line:\n"
    L"           file:line:column: error|warning|note: message [code]  (--format json: a JSON array)\n"
    L"  --watch  renders (with --out) and checks again whenever a file of the source changes; Ctrl+C ends\n"
    L"The image has the size of the skin's Window \"size\". Exit codes: 0 written, 1 the skin cannot be\n"
    L"loaded or built, 2 bad arguments; of --check: 0 no error and no warning, 1 any, 2 bad arguments.\n";

// Console output as UTF-8, so skin names and the framework's messages survive a pipe.
void WriteText(DWORD which, const std::wstring& text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0) {
        return;
    }
    std::string bytes(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr,
                          nullptr);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Error(const std::wstring& text) {
    WriteText(STD_ERROR_HANDLE, L"skinview: " + text + L"\n");
}

int Usage(const std::wstring& problem) {
    if (!problem.empty()) {
        Error(problem);
    }
    WriteText(STD_ERROR_HANDLE, kUsage);
    return kExitUsage;
}

struct TSetting {
    std::wstring control;
    std::wstring attribute;
    std::wstring value;
};

struct TOptions {
    std::wstring skin;
    std::wstring file = L"main_frame.xml";
    std::wstring out;
    std::vector<TSetting> settings;
    std::wstring hover;
    std::wstring press;
    std::wstring format = L"text";
    bool check = false;
    bool watch = false;
    bool help = false;
};

// CONTROL:ATTRIBUTE=VALUE; the value may be empty and may hold ':' and '='.
bool ParseSetting(const std::wstring& text, TSetting& setting) {
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos || colon == 0) {
        return false;
    }
    const size_t equals = text.find(L'=', colon + 1);
    if (equals == std::wstring::npos || equals == colon + 1) {
        return false;
    }
    setting.control = text.substr(0, colon);
    setting.attribute = text.substr(colon + 1, equals - colon - 1);
    setting.value = text.substr(equals + 1);
    return true;
}

// An empty result is success; otherwise the problem.
std::wstring ParseArguments(int argc, wchar_t** argv, TOptions& options) {
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            options.help = true;
            return L"";
        }
        if (arg == L"--check" || arg == L"--watch") {
            bool& mode = arg == L"--check" ? options.check : options.watch;
            if (mode) {
                return arg + L" given twice";
            }
            mode = true;
            continue;
        }
        if (arg == L"--format") {
            if (i + 1 >= argc ||
                (std::wstring(argv[i + 1]) != L"text" && std::wstring(argv[i + 1]) != L"json")) {
                return L"--format wants text or json";
            }
            options.format = argv[++i];
            continue;
        }
        const bool takesValue = arg == L"--skin" || arg == L"--file" || arg == L"--out" || arg == L"--set" ||
                                arg == L"--hover" || arg == L"--press";
        if (!takesValue) {
            return L"unknown argument: " + arg;
        }
        if (i + 1 >= argc) {
            return arg + L" needs a value";
        }
        const std::wstring value = argv[++i];
        if (value.empty()) {
            return arg + L" needs a value";
        }
        if (arg == L"--set") {
            TSetting setting;
            if (!ParseSetting(value, setting)) {
                return L"--set wants CONTROL:ATTRIBUTE=VALUE, not " + value;
            }
            options.settings.push_back(setting);
            continue;
        }
        std::wstring* slot = arg == L"--skin"    ? &options.skin
                             : arg == L"--file"  ? &options.file
                             : arg == L"--out"   ? &options.out
                             : arg == L"--hover" ? &options.hover
                                                 : &options.press;
        const bool seen = slot == &options.file ? haveFile : !slot->empty();
        if (seen) {
            return arg + L" given twice";
        }
        if (slot == &options.file) {
            haveFile = true;
        }
        *slot = value;
    }
    if (options.skin.empty()) {
        return L"--skin is required";
    }
    if (options.check && options.watch) {
        return L"--check and --watch exclude each other";
    }
    const bool preview =
        !options.out.empty() || !options.settings.empty() || !options.hover.empty() || !options.press.empty();
    if (options.check && preview) {
        return L"--check takes no preview options (--out, --set, --hover, --press)";
    }
    if (!options.check && !options.watch && options.format != L"text") {
        return L"--format is for --check and --watch";
    }
    if (!options.check && !options.watch && options.out.empty()) {
        return L"--out is required";
    }
    if (options.watch && options.out.empty() && preview) {
        return L"--set, --hover and --press need --out";
    }
    return L"";
}

// A borderless window of its own class whose every message goes to its manager first.
class CPreviewWindow : public Tamsk::CWindowWnd {
public:
    LPCWSTR WindowClassName() const override { return L"TamskSkinView"; }
    LRESULT ProcessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (m_pm.HandleWindowMessage(uMsg, wParam, lParam, result)) {
            return result;
        }
        return CWindowWnd::ProcessMessage(uMsg, wParam, lParam);
    }
    CWindowManagerUI& Manager() { return m_pm; }

private:
    CWindowManagerUI m_pm;
};

// Folder or archive. The archive is named relative to its own folder, as a window's ZIP file is. folder
// receives the folder that holds the source's files (the archive's own folder for a ZIP file).
bool UseSource(const std::wstring& source, std::wstring* folder = nullptr) {
    // A kept archive is read once: drop it, so that a changed archive is read anew.
    Tamsk::SetSkinArchive(L"", false);
    wchar_t full[MAX_PATH] = {};
    wchar_t* namePart = nullptr;
    const DWORD n = ::GetFullPathNameW(source.c_str(), MAX_PATH, full, &namePart);
    if (n == 0 || n >= MAX_PATH) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(full);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        Tamsk::SetResourceFolder(full);
        if (folder != nullptr) {
            *folder = full;
        }
        return true;
    }
    if (namePart == nullptr) {
        return false;
    }
    const std::wstring name = namePart;
    *namePart = L'\0';
    if (folder != nullptr) {
        *folder = full;
    }
    Tamsk::SetResourceFolder(full);
    Tamsk::SetSkinArchive(name.c_str(), true);
    return Tamsk::KeptArchive() != nullptr;
}

POINT CentreOf(CControlUI* control) {
    const RECT rc = control->GetBounds();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The manager's last composed image as straight (not premultiplied) RGBA, row by row.
bool CaptureImage(CWindowManagerUI& manager, int width, int height, std::vector<std::uint8_t>& rgba) {
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    ::GdiFlush();
    if (const DWORD* bits = manager.GetOffscreenBits()) {
        std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
    } else {
        HBITMAP bitmap = manager.GetOffscreenBitmap();
        HDC hdc = manager.GetPaintDC();
        if (bitmap == nullptr || hdc == nullptr) {
            return false;
        }
        BITMAPINFO bmi = Tamsk::CRendererUI::TopDownDibInfo(width, height);
        if (::GetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &bmi, DIB_RGB_COLORS) ==
            0) {
            return false;
        }
        // An opaque window: whatever GDI left in the alpha byte means nothing.
        for (std::uint32_t& p : pixels) {
            p |= 0xFF000000u;
        }
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t a = p >> 24;
        std::uint8_t* out = &rgba[i * 4];
        if (a == 0) {
            continue;
        }
        auto straight = [a](std::uint32_t c) {
            const std::uint32_t v = (c * 255u + a / 2u) / a;
            return static_cast<std::uint8_t>(v > 255u ? 255u : v);
        };
        out[0] = straight((p >> 16) & 0xFF);
        out[1] = straight((p >> 8) & 0xFF);
        out[2] = straight(p & 0xFF);
        out[3] = static_cast<std::uint8_t>(a);
    }
    return true;
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

bool WritePng(const std::wstring& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::string png;
    if (stbi_write_png_to_func(&AppendBytes, &png, width, height, 4, rgba.data(), width * 4) == 0) {
        return false;
    }
    HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file, png.data(), static_cast<DWORD>(png.size()), &written, nullptr) != FALSE &&
        written == png.size();
    ::CloseHandle(file);
    if (!ok) {
        ::DeleteFileW(path.c_str());
    }
    return ok;
}

CControlUI* NamedControl(CWindowManagerUI& manager, const std::wstring& name, const wchar_t* option) {
    CControlUI* control = manager.FindControlByName(name.c_str());
    if (control == nullptr) {
        Error(std::wstring(option) + L": the skin has no control named " + name);
    }
    return control;
}

int Render(const TOptions& options) {
    CPreviewWindow window;
    // Hidden and never activated until the tree is in: the skin's "size" resizes it at once.
    if (window.CreateNative(nullptr, L"skinview", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, 0, 0, 1,
                            1) == nullptr) {
        Error(L"cannot create the preview window");
        return kExitSkin;
    }
    CWindowManagerUI& manager = window.Manager();
    manager.BindWindow(window.Handle());

    Tamsk::CDialogBuilder builder;
    CControlUI* root = builder.Build(options.file.c_str(), nullptr, nullptr, &manager, nullptr);
    if (root == nullptr) {
        const wchar_t* message = builder.Markup().LastError();
        const wchar_t* location = builder.Markup().LastErrorLocation();
        std::wstring text = L"cannot build " + options.file + L": ";
        text += (message != nullptr && *message != L'\0') ? message : L"the document creates no controls";
        if (location != nullptr && *location != L'\0') {
            text += L" at: ";
            text += location;
        }
        Error(text);
        ::DestroyWindow(window.Handle());
        return kExitSkin;
    }
    const SIZE size = manager.StartSize();
    if (size.cx <= 0 || size.cy <= 0) {
        delete root;
        Error(L"the skin's Window has no \"size\"");
        ::DestroyWindow(window.Handle());
        return kExitSkin;
    }
    (void)manager.AttachRoot(root);

    int exitCode = kExitOk;
    for (const TSetting& setting : options.settings) {
        CControlUI* control = NamedControl(manager, setting.control, L"--set");
        if (control == nullptr) {
            exitCode = kExitUsage;
            break;
        }
        control->ApplyAttribute(setting.attribute.c_str(), setting.value.c_str());
    }
    CControlUI* hover = nullptr;
    CControlUI* press = nullptr;
    if (exitCode == kExitOk && !options.hover.empty()) {
        hover = NamedControl(manager, options.hover, L"--hover");
        exitCode = hover != nullptr ? kExitOk : kExitUsage;
    }
    if (exitCode == kExitOk && !options.press.empty()) {
        press = NamedControl(manager, options.press, L"--press");
        exitCode = press != nullptr ? kExitOk : kExitUsage;
    }
    if (exitCode != kExitOk) {
        ::DestroyWindow(window.Handle());
        return Usage(L"");
    }

    // The first paint lays the tree out (and raises "windowinit"); the mouse needs the laid-out bounds.
    // UpdateWindow paints at once without running the queue, so no real mouse leave can interfere.
    ::SetWindowPos(window.Handle(), HWND_TOP, 0, 0, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::InvalidateRect(window.Handle(), nullptr, FALSE);
    ::UpdateWindow(window.Handle());
    if (hover != nullptr) {
        const POINT pt = CentreOf(hover);
        window.Send(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    }
    if (press != nullptr) {
        const POINT pt = CentreOf(press);
        window.Send(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        window.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    }
    ::UpdateWindow(window.Handle());

    std::vector<std::uint8_t> rgba;
    if (!CaptureImage(manager, size.cx, size.cy, rgba)) {
        Error(L"nothing was painted");
        exitCode = kExitSkin;
    } else if (!WritePng(options.out, size.cx, size.cy, rgba)) {
        Error(L"cannot write " + options.out);
        exitCode = kExitSkin;
    }
    if (press != nullptr) {
        ::ReleaseCapture();
    }
    ::DestroyWindow(window.Handle());
    return exitCode;
}

void PrintFindings(const TOptions& options, const std::vector<SkinCheck::TFinding>& findings) {
    if (options.format == L"json") {
        const std::string json = SkinCheck::FormatFindingsJson(findings);
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), json.data(), static_cast<DWORD>(json.size()), &written,
                    nullptr);
    } else {
        for (const SkinCheck::TFinding& finding : findings) {
            WriteText(STD_OUTPUT_HANDLE, SkinCheck::FormatFinding(finding) + L"\n");
        }
    }
}

int Check(const TOptions& options) {
    const std::vector<SkinCheck::TFinding> findings = SkinCheck::CheckSkin(options.file);
    PrintFindings(options, findings);
    return SkinCheck::ExitCodeFor(findings);
}

// --watch ends on Ctrl+C (or the console closing) through this event.
HANDLE g_quitWatch = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
    ::SetEvent(g_quitWatch);
    return TRUE;
}

struct TCloseHandle {
    void operator()(HANDLE h) const noexcept { ::CloseHandle(h); }
};
struct TCloseChangeNotification {
    void operator()(HANDLE h) const noexcept { ::FindCloseChangeNotification(h); }
};
using CEventHandle = std::unique_ptr<void, TCloseHandle>;
using CChangeHandle = std::unique_ptr<void, TCloseChangeNotification>;

// One round of --watch: the preview when asked for, then the check, and the time both took.
void WatchRound(const TOptions& options, std::wstring& folder) {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    if (!UseSource(options.skin, &folder)) {
        Error(L"cannot open the skin source " + options.skin);
        return;
    }
    std::wstring preview;
    if (!options.out.empty()) {
        preview = Render(options) == kExitOk ? L"wrote " + options.out + L", " : L"no preview, ";
    }
    const std::vector<SkinCheck::TFinding> findings = SkinCheck::CheckSkin(options.file);
    LARGE_INTEGER end{};
    ::QueryPerformanceCounter(&end);
    PrintFindings(options, findings);
    int counts[3] = {};
    for (const SkinCheck::TFinding& finding : findings) {
        ++counts[static_cast<int>(finding.severity)];
    }
    const long long ms =
        (end.QuadPart - start.QuadPart) * 1000 / (frequency.QuadPart > 0 ? frequency.QuadPart : 1);
    WriteText(STD_OUTPUT_HANDLE, L"skinview: " + preview + L"checked " + options.file + L" in " +
                                     std::to_wstring(ms) + L" ms: " + std::to_wstring(counts[0]) +
                                     L" errors, " + std::to_wstring(counts[1]) + L" warnings, " +
                                     std::to_wstring(counts[2]) + L" notes; watching " + folder + L"\n");
}

int Watch(const TOptions& options) {
    CEventHandle quit(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!quit) {
        Error(L"cannot create an event");
        return kExitSkin;
    }
    g_quitWatch = quit.get();
    ::SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
    int exitCode = kExitOk;
    // The folder of the last round that could open the source: a skin that is away for a moment (an
    // archive being rewritten) is waited for there.
    std::wstring folder;
    for (;;) {
        WatchRound(options, folder);
        if (folder.empty()) {
            exitCode = kExitSkin;
            break;
        }
        // A fresh notification after each round: the round's own writes (the preview picture may lie in
        // the folder) are not taken for a change.
        CChangeHandle change(::FindFirstChangeNotificationW(
            folder.c_str(), TRUE,
            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE));
        if (change.get() == INVALID_HANDLE_VALUE) {
            (void)change.release();
            Error(L"cannot watch " + folder);
            exitCode = kExitSkin;
            break;
        }
        const HANDLE waits[2] = {quit.get(), change.get()};
        if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
            break;
        }
        // An editor saves in several writes: let them settle before reading the files.
        while (::FindNextChangeNotification(change.get()) &&
               ::WaitForSingleObject(change.get(), 150) == WAIT_OBJECT_0) {
        }
        if (::WaitForSingleObject(quit.get(), 0) == WAIT_OBJECT_0) {
            break;
        }
    }
    ::SetConsoleCtrlHandler(&OnConsoleControl, FALSE);
    g_quitWatch = nullptr;
    return exitCode;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    TOptions options;
    const std::wstring problem = ParseArguments(argc, argv, options);
    if (!problem.empty()) {
        return Usage(problem);
    }
    if (options.help) {
        WriteText(STD_OUTPUT_HANDLE, kUsage);
        return kExitOk;
    }
    Tamsk::SetAppInstance(::GetModuleHandleW(nullptr));
    if (options.watch) {
        return Watch(options);
    }
    if (!UseSource(options.skin)) {
        Error(L"cannot open the skin source " + options.skin);
        return kExitSkin;
    }
    return options.check ? Check(options) : Render(options);
}
