// A window derived from the skinned window base whose skin source is chosen by the test, and helpers to
// drive it with real messages.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/common/TestEnv.h"
#include "ui/controls/UIControl.h"
#include "ui/core/UIResource.h"
#include "ui/core/UIWindowImplBase.h"

namespace winbasetest {

inline std::wstring Fixture(const std::wstring& relative = L"") {
    return nudge::test::SourcePath(L"tests\\ui\\core\\winbase\\fixtures" +
                                   (relative.empty() ? L"" : L"\\" + relative));
}

// Back to folder mode with the given folder: the resource settings are process-wide.
inline void UseFolder(const std::wstring& folder) {
    Tamsk::SetSkinArchive(L"", false);
    Tamsk::SetResourceFolder(folder.c_str());
    Tamsk::SetResourceModule(::GetModuleHandleW(nullptr));
}

inline void Pump(DWORD ms = 0) {
    const DWORD end = ::GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (static_cast<int>(::GetTickCount() - end) >= 0) {
            break;
        }
        ::Sleep(10);
    }
}

class TestWindow : public Tamsk::WindowImplBase {
public:
    int kind = Tamsk::SkinFromFolder;
    Tamsk::CUIString folder;
    Tamsk::CUIString file = L"main_frame.xml";
    Tamsk::CUIString zip;
    const wchar_t* resource = L"";
    int treeReady = 0;
    std::vector<UINT> closeParams;
    // "type:sender" of every notification that reached the window.
    std::vector<std::wstring> notes;

    LPCWSTR WindowClassName() const override { return L"WinbaseTestWindow"; }
    Tamsk::CUIString SkinFolder() override { return folder; }
    Tamsk::CUIString SkinFile() override { return file; }
    int SkinSourceKind() const override { return kind; }
    Tamsk::CUIString SkinZipName() const override { return zip; }
    LPCWSTR SkinResourceName() const override { return resource; }
    void OnTreeReady() override { ++treeReady; }
    LRESULT OnCloseMessage(UINT, WPARAM wParam, LPARAM, bool& bHandled) override {
        closeParams.push_back(static_cast<UINT>(wParam));
        bHandled = true; // kept open: the test ends it
        return 0;
    }
    void OnNotify(Tamsk::TNotifyMsgUI& msg) override {
        std::wstring note = msg.strType.Text();
        note += L":";
        note += msg.pSender != nullptr ? msg.pSender->GetName().Text() : L"";
        notes.push_back(note);
        WindowImplBase::OnNotify(msg);
    }
    int Count(const std::wstring& note) const {
        int n = 0;
        for (const std::wstring& s : notes) {
            n += s == note ? 1 : 0;
        }
        return n;
    }

    HWND Create() { return CreateNative(nullptr, L"winbase", WS_OVERLAPPEDWINDOW, 0, 40, 40, 300, 240); }
    Tamsk::CControlUI* Named(const wchar_t* name) { return FindControlByName(name); }
    // Shows without activation and paints once, so the tree is laid out.
    void ShowAndPaint() {
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }
    void Paint() { ::UpdateWindow(m_hWnd); }
    void Destroy() {
        if (m_hWnd != nullptr) {
            ::DestroyWindow(m_hWnd);
        }
    }
};

// A window showing one skin document of the fixtures' folder, laid out and painted into its off-screen
// image before each test.
template <typename TWindow> class ShownSkin : public ::testing::Test {
protected:
    explicit ShownSkin(const wchar_t* file) { window.file = file; }
    void SetUp() override {
        UseFolder(Fixture(L"folder"));
        ASSERT_NE(window.Create(), nullptr);
        window.ShowAndPaint();
        ASSERT_NE(window.Manager().GetOffscreenBits(), nullptr);
    }
    void TearDown() override {
        window.Destroy();
        UseFolder(L"");
    }

    TWindow window;
};

inline POINT Centre(Tamsk::CControlUI* control) {
    const RECT rc = control->GetBounds();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

inline LPARAM At(POINT pt) {
    return MAKELPARAM(pt.x, pt.y);
}

} // namespace winbasetest
