// The optional drop shadow of a skinned window: a layered, click-through window owned by the skinned
// window, drawn either from an image stretched with fixed corners or computed from the window's region,
// and kept in step with the window by taking over the window's procedure.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/core/UIBase.h"

namespace Tamsk {

class CWindowManagerUI;

// Computed mode: the alpha map (0-255 per pixel, width x height, row by row) of a shadow whose shape is
// given by row spans. spanLeft/spanRight hold, for every row of the shape, its leftmost and rightmost
// pixel inside (spanRight < spanLeft: the row is empty); the shape's row 0 lies at originY and its
// columns are offset by originX in the map.
struct TShadowParamsUI {
    int nSize = 0;
    int nSharpness = 5;
    int nDarkness = 150;
};
void ComputeShadowAlpha(const TShadowParamsUI& params, const std::vector<int>& spanLeft,
                        const std::vector<int>& spanRight, int originX, int originY, int width, int height,
                        std::vector<BYTE>& alpha);

class CShadowUI {
public:
    enum : BYTE { StatusEnabled = 1, StatusVisible = 2, StatusParentVisible = 4 };

    CShadowUI() noexcept = default;
    ~CShadowUI();
    CShadowUI(const CShadowUI&) = delete;
    CShadowUI& operator=(const CShadowUI&) = delete;

    // "showshadow": only a shadow that is shown at tree attachment gets a window.
    void SetShowShadow(bool show) noexcept { m_bIsShowShadow = show; }
    bool IsShowShadow() const noexcept { return m_bIsShowShadow; }

    // Setters refuse values outside their ranges (false); an accepted change redraws a visible shadow.
    bool SetSize(int size) noexcept;                // -20..20
    bool SetSharpness(unsigned sharpness) noexcept; // 0..20
    bool SetDarkness(unsigned darkness) noexcept;   // 0..255
    bool SetPosition(int x, int y) noexcept;        // -20..20 each
    bool SetColor(DWORD color) noexcept;
    // Turns image mode on.
    bool SetImage(LPCWSTR image) noexcept;
    // Negative insets are refused.
    bool SetShadowCorner(RECT corner) noexcept;

    int GetSize() const noexcept { return m_nSize; }
    unsigned GetSharpness() const noexcept { return m_nSharpness; }
    unsigned GetDarkness() const noexcept { return m_nDarkness; }
    POINT GetPosition() const noexcept { return POINT{m_nxOffset, m_nyOffset}; }
    DWORD GetColor() const noexcept { return m_Color; }
    bool UsesImage() const noexcept { return m_bIsImageMode; }
    const CUIString& GetImage() const noexcept { return m_sShadowImage; }
    RECT GetShadowCorner() const noexcept { return m_rcShadowCorner; }
    BYTE Status() const noexcept { return m_Status; }
    HWND GetShadowWindow() const noexcept { return m_hWnd; }

    // Called by the manager when a tree is attached; nothing happens unless "showshadow" is set or the
    // manager's window does not exist. A second call for the same window changes nothing.
    void Create(CWindowManagerUI* manager) noexcept;

    // The shadow's picture for the parent's current rectangle and region: premultiplied BGRA, row by row,
    // top-down, with the shadow window's rectangle in screen coordinates. False when it has no area.
    bool RenderPixels(std::vector<std::uint32_t>& pixels, RECT& rcShadow) const;

private:
    static LRESULT CALLBACK ParentProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept;
    // The process-wide table from parent window to its shadow.
    static CPtrArrayUI& Shadows() noexcept;
    static CShadowUI* FindShadow(HWND parent) noexcept;

    HWND ParentWindow() const noexcept;
    RECT ShadowRect(const RECT& rcParent) const noexcept;
    void Update(HWND parent) noexcept;
    void Move(HWND parent) noexcept;
    void OnParentSize(HWND parent, WPARAM wParam, LPARAM lParam) noexcept;
    void ShowShadowWindow() noexcept;
    void HideShadowWindow() noexcept;
    void RedrawIfVisible() noexcept;
    // Puts the parent's procedure back (when it is still ours) and leaves the table.
    void Detach() noexcept;

    CWindowManagerUI* m_pManager = nullptr;
    HWND m_hWnd = nullptr;
    LONG_PTR m_OriParentProc = 0;
    BYTE m_Status = 0;
    bool m_bIsImageMode = false;
    bool m_bIsShowShadow = false;
    unsigned m_nDarkness = 150;
    unsigned m_nSharpness = 5;
    int m_nSize = 0;
    int m_nxOffset = 0;
    int m_nyOffset = 0;
    LPARAM m_WndSize = 0;
    bool m_bUpdate = false;
    DWORD m_Color = 0;
    CUIString m_sShadowImage;
    RECT m_rcShadowCorner = {0, 0, 0, 0};
    // The window whose procedure was taken over; kept after the shadow window is gone.
    HWND m_hParent = nullptr;
};

} // namespace Tamsk
