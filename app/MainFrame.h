// The popup: Nudgebox's only window, a skinned window on the framework's base that adapts the shared
// skin "main_frame.xml" to the decided variant and ends the program when either button is pressed.
#pragma once

#include <windows.h>

#include <functional>

#include "app/PopConfigure.h"
#include "ui/core/UIWindowImplBase.h"

// The attribute values that tell the variants apart: the background of "vec_main", then the buy
// button's "pos", "width", "height", "normalimage", "hotimage" and "pushedimage".
struct PopupSkinRow {
    const wchar_t* szBkImage;
    const wchar_t* szBuyPos;
    const wchar_t* szBuyWidth;
    const wchar_t* szBuyHeight;
    const wchar_t* szBuyNormalImage;
    const wchar_t* szBuyHotImage;
    const wchar_t* szBuyPushedImage;
};

// One row per variant, indexed by the PopupVariant value.
inline constexpr PopupSkinRow kPopupSkinTable[3] = {
    {L"file='skin1\\bg.png' dest='0,0,280,217'", L"80,180", L"120", L"40", L"file='skin1\\btn_normal.png'",
     L"file='skin1\\btn_hor.png'", L"file='skin1\\btn_down.png'"},
    {L"file='skin2\\bg.png' dest='0,0,315,223'", L"110,180", L"120", L"40", L"file='skin2\\btn_normal.png'",
     L"file='skin2\\btn_hor.png'", L"file='skin2\\btn_down.png'"},
    {L"file='skin3\\bg.png' dest='0,0,335,228'", L"115,190", L"120", L"40", L"file='skin3\\btn_normal.png'",
     L"file='skin3\\btn_hor.png'", L"file='skin3\\btn_down.png'"},
};

// The variant's row; null for None or any value outside the table.
[[nodiscard]] const PopupSkinRow* PopupSkinRowFor(PopupVariant variant) noexcept;

// The popup's answer to WM_NCHITTEST for a point in client coordinates. classAt names the class of the
// control under the point (null when there is none); it is asked only for points in the drag area.
[[nodiscard]] LRESULT PopupHitTest(POINT pt, const RECT& client, bool zoomed, const RECT& sizeBox,
                                   const RECT& caption, const std::function<LPCWSTR(POINT)>& classAt);

class CMainFrame : public Tamsk::WindowImplBase {
public:
    explicit CMainFrame(PopupVariant variant) noexcept;
    ~CMainFrame() override;

    LPCWSTR WindowClassName() const override;
    void OnTreeReady() override;
    Tamsk::CUIString SkinFolder() override;
    Tamsk::CUIString SkinFile() override;
    int SkinSourceKind() const override;
    LPCWSTR SkinResourceName() const override;
    LRESULT OnNcHitTestMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnLButtonDownMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // Every way of closing (Alt+F4, the system menu, WM_CLOSE from outside) is the close button's action.
    LRESULT OnCloseMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnDestroyMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // Escape closes; no other key acts.
    bool OnDefaultKey(WPARAM key) override;

    void OnNotify(Tamsk::TNotifyMsgUI& msg) override;

    PopupVariant Variant() const noexcept { return m_nVariant; }

private:
    void ApplySkinRow() noexcept;
    void PlaceWindow() noexcept;
    void OnCloseClicked() noexcept;
    void OnBuyClicked() noexcept;
    // Hides the window; false when an action ran already, so that only one ever runs.
    bool BeginAction() noexcept;
    static void EndAction() noexcept;

    Tamsk::CUIString m_strBkImage;
    Tamsk::CUIString m_strBuyPos;
    Tamsk::CUIString m_strBuyWidth;
    Tamsk::CUIString m_strBuyHeight;
    Tamsk::CUIString m_strBuyNormalImage;
    Tamsk::CUIString m_strBuyHotImage;
    Tamsk::CUIString m_strBuyPushedImage;
    PopupVariant m_nVariant;
    bool m_bActionTaken = false;
};
