#include "app/Entry.h"

#include <shellapi.h>

#include <objbase.h>

#include <cwchar>
#include <new>

#include "app/MainFrame.h"
#include "app/PopConfigure.h"
#include "app/UserBusy.h"
#include "services/DiagnosticLog.h"
#include "services/HandleOwners.h"
#include "ui/core/UIResource.h"

namespace {

// Popup, caption, system menu, clip children, clip siblings; the skinned window base takes the caption
// off again while the window is created. Not visible at creation: the system would show it activated,
// taking the keyboard from the program the user is typing in.
constexpr DWORD kPopupStyle = 0x86C80000;
// A tool window: no taskbar button.
constexpr DWORD kPopupExStyle = WS_EX_TOOLWINDOW;

LaunchPhaseObserver g_phaseObserver = nullptr;

void Reached(LaunchPhase phase) noexcept {
    if (g_phaseObserver)
        g_phaseObserver(phase);
}

// The popup for a decided variant: COM, the framework's instance, the window and its message loop.
int ShowPopup(HINSTANCE instance, PopupVariant variant) noexcept {
    // S_FALSE (already initialised) counts as success.
    if (FAILED(::CoInitialize(nullptr)))
        return 0;
    Tamsk::SetAppInstance(instance);
    Reached(LaunchPhase::ComReady);
    // Never deleted: the window lives until the process ends with it.
    CMainFrame* frame = new (std::nothrow) CMainFrame(variant);
    if (frame) {
        // Without a window nothing would ever post the quit message: the loop is not entered then.
        if (frame->CreateNative(nullptr, nullptr, kPopupStyle, kPopupExStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr)) {
            Reached(LaunchPhase::WindowCreated);
            // Topmost and visible, but the foreground window and the keyboard focus stay where they are.
            frame->Show(true, false);
            Reached(LaunchPhase::Shown);
            Tamsk::CWindowWnd::RunMessageLoop();
        }
    }
    ::CoUninitialize();
    return 0;
}

// Everything after the gate, in this order: the configuration, the decision, the popup.
int RunLaunchSequence(HINSTANCE instance) noexcept {
    // The first step that writes to the diagnostic log.
    InitPopConfigure(GetPopConfigure());
    Reached(LaunchPhase::Configured);
    // Nothing of the decision runs then (no host lookup, no flag taken): the next run decides afresh.
    if (IsUserBusy()) {
        WriteDiagnosticLog(L"user busy, no popup .");
        return 0;
    }
    const PopupVariant variant = DecidePopupVariant();
    Reached(LaunchPhase::Decided);
    if (variant == PopupVariant::None)
        return 0;
    return ShowPopup(instance, variant);
}

} // namespace

bool HasStartSwitchIn(const wchar_t* commandLine) noexcept {
    // The system's splitter reads through a null line instead of failing.
    if (!commandLine)
        return false;
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(commandLine, &count);
    nudge::UniqueLocal owner(args); // freed in every case, also when the split failed
    if (!args)
        return false;
    for (int i = 0; i < count; ++i) {
        if (args[i] && _wcsicmp(args[i], L"/start") == 0)
            return true;
    }
    return false;
}

bool HasStartSwitch() noexcept {
    return HasStartSwitchIn(::GetCommandLineW());
}

void SetLaunchPhaseObserver(LaunchPhaseObserver observer) noexcept {
    g_phaseObserver = observer;
}

int RunNudgebox(HINSTANCE instance) noexcept {
    if (!HasStartSwitch())
        return 0;
    return RunLaunchSequence(instance);
}
