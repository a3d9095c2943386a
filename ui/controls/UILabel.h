/*
 * Declares the label and text controls. CLabelUI keeps its text colours, font index, DrawText
 * style and padding, and its setters repaint. The effect fields are only stored. CTextUI adds
 * fixed-size arrays of link rectangles and targets that painting fills and event handling reads.
 */
#pragma once
// Single-line labels and wrapping text with links.

#include "ui/controls/UIControl.h"

namespace Tamsk {

class CLabelUI : public CControlUI, public ITextColorUI {
public:
    CLabelUI();

    LPCWSTR ClassName() const override;
    void* InterfaceFor(LPCWSTR name) override;
    CUIString GetText() const override;
    void SetText(LPCWSTR text) override;
    void HandleEvent(TControlEventUI& event) override;
    void ApplyAttribute(LPCWSTR name, LPCWSTR value) override;
    static const TAttrTableUI<CControlUI>& AttributeTable() noexcept;
    SIZE MeasureSize(SIZE available) override;
    void PaintCaption(HDC hdc) override;
    // Virtual so subclasses can change how auto width is read or set. MeasureSize consults the
    // flag.
    virtual bool IsAutoWidth() const;
    virtual void SetAutoWidth(bool autoWidth);

    DWORD GetTextColor() const noexcept override { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    DWORD GetDisabledTextColor() const noexcept { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD color);
    int GetFont() const noexcept { return m_nFont; }
    void SetFont(int index);
    UINT GetTextStyle() const noexcept { return m_uTextStyle; }
    void SetTextStyle(UINT style);
    RECT GetTextPadding() const noexcept { return m_rcTextPadding; }
    void SetTextPadding(RECT padding);
    bool IsShowHtml() const noexcept { return m_bShowHtml; }
    void SetShowHtml(bool show);
    bool IsEffectMode() const noexcept { return m_bEnabledEffect; }

protected:
    // The font's text height, 0 without a manager.
    int FontTextHeight() const;
    // Fills the zero text colours from the manager's defaults.
    void DefaultTextColors();

    // 0 means unset and is filled from the manager before painting.
    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    // The index is passed to the manager's font lookup. Values it does not resolve give a text
    // height of 0.
    int m_nFont = -1;
    // The style holds DT_* flags as passed to the text renderer.
    UINT m_uTextStyle = DT_VCENTER;
    RECT m_rcTextPadding = {0, 0, 0, 0};
    bool m_bShowHtml = false;
    bool m_bAutoWidth = false;
    // Effect settings: stored, not drawn.
    bool m_bEnabledEffect = false;
    int m_nTransShadow = 60;
    int m_nTransText = 168;
    int m_nTransShadow1 = 60;
    int m_nTransText1 = 168;
    int m_nGradientAngle = 0;
    int m_nTransStroke = 255;
    int m_nGradientLength = 0;
    bool m_bEnabledStroke = false;
    bool m_bEnabledShadow = false;
    DWORD m_dwTextColor1 = 0xFFFFFFFF;
    DWORD m_dwTextShadowColorA = 0xFF000000;
    DWORD m_dwTextShadowColorB = 0xFFFFFFFF;
    DWORD m_dwStrokeColor = 0;
    // The text that GetText and SetText use in effect mode.
    CUIString m_strEffectText;
};

class CTextUI : public CLabelUI {
public:
    // The most links one paint records. Any further links in the markup get no rectangle.
    static constexpr int MaxLinks = 8;

    CTextUI();

    LPCWSTR ClassName() const override;
    void* InterfaceFor(LPCWSTR name) override;
    UINT ControlFlags() const override;
    void HandleEvent(TControlEventUI& event) override;
    SIZE MeasureSize(SIZE available) override;
    void PaintCaption(HDC hdc) override;

    int GetLinkCount() const noexcept { return m_nLinks; }
    RECT GetLinkRect(int index) const;
    CUIString GetLinkTarget(int index) const;

private:
    int LinkAt(POINT pt) const;

    // Valid entries are the first m_nLinks of both arrays, set on each paint.
    int m_nLinks = 0;
    // Link rectangles are in the window's pixels, matching event mouse points.
    RECT m_rcLinks[MaxLinks] = {};
    CUIString m_strLinks[MaxLinks];
    // The index of the link under the mouse, or -1.
    int m_nHoverLink = -1;
};

} // namespace Tamsk
