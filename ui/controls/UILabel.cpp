/*
 * Lays out and draws text controls. CLabelUI reads its styling from skin attributes through a
 * static table and draws one line of plain or markup text in PaintCaption. With "enabledeffect"
 * set, text is read from and written to a separate string, and PaintCaption draws nothing. CTextUI
 * draws wrapping text. When markup is on, each paint collects up to MaxLinks link rectangles and
 * targets. Its HandleEvent hit-tests those rectangles for the hand cursor, hover repaint and the
 * "link" notification, so link hits always use the rectangles from the most recent paint.
 */
#include "ui/controls/UILabel.h"

#include <cwchar>
#include <iterator>

#include "ui/core/UIAttrValue.h"
#include "ui/core/UIManager.h"
#include "ui/render/UIRender.h"

namespace Tamsk {

namespace {

// Event type codes strictly between 8 and 19 count as mouse events here. CTextUI uses this to hand
// them to its parent when the control's mouse input is off.
bool IsMouseEvent(int type) noexcept {
    return type > 8 && type < 19;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Label

CLabelUI::CLabelUI() = default;

LPCWSTR CLabelUI::ClassName() const {
    return L"LabelUI";
}

void* CLabelUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"Label") == 0) {
        return static_cast<CLabelUI*>(this);
    }
    if (name && wcscmp(name, L"ITextColor") == 0) {
        return static_cast<ITextColorUI*>(this);
    }
    return CControlUI::InterfaceFor(name);
}

CUIString CLabelUI::GetText() const {
    // In effect mode the text lives in m_strEffectText, so the base text that PaintCaption draws
    // is neither read nor changed.
    return m_bEnabledEffect ? m_strEffectText : m_strText;
}

void CLabelUI::SetText(LPCWSTR text) {
    if (!m_bEnabledEffect) {
        CControlUI::SetText(text);
        return;
    }
    // Setting the same effect text again skips the repaint.
    if (m_strEffectText == text) {
        return;
    }
    m_strEffectText = text;
    Invalidate();
}

void CLabelUI::HandleEvent(TControlEventUI& event) {
    // Focus changes are only recorded here and do not reach the base handler.
    if (event.Type == EventSetFocus) {
        m_bFocused = true;
        return;
    }
    if (event.Type == EventKillFocus) {
        m_bFocused = false;
        return;
    }
    CControlUI::HandleEvent(event);
}

bool CLabelUI::IsAutoWidth() const {
    return m_bAutoWidth;
}

void CLabelUI::SetAutoWidth(bool autoWidth) {
    m_bAutoWidth = autoWidth;
}

void CLabelUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    Invalidate();
}

void CLabelUI::SetFont(int index) {
    m_nFont = index;
    Invalidate();
}

void CLabelUI::SetTextStyle(UINT style) {
    m_uTextStyle = style;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT padding) {
    m_rcTextPadding = padding;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool show) {
    if (m_bShowHtml == show) {
        return;
    }
    m_bShowHtml = show;
    Invalidate();
}

void CLabelUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    // Names the table does not apply fall back to CControlUI's own handling.
    if (!AttributeTable().Apply(*this, name, value)) {
        CControlUI::ApplyAttribute(name, value);
    }
}

const TAttrTableUI<CControlUI>& CLabelUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    // Entries that write a member directly, such as the effect settings, store the value without a
    // repaint. Entries that go through a setter repaint.
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"align", F::Keywords,
         [](CControlUI& c, LPCWSTR v) {
             UINT& style = static_cast<CLabelUI&>(c).m_uTextStyle;
             // Keywords are found by substring and checked in order, so a value holding both
             // "left" and "right" ends up right-aligned. For example, "center" on
             // DT_VCENTER|DT_RIGHT gives DT_VCENTER|DT_CENTER. "left" and "right" also clear
             // DT_SINGLELINE.
             if (wcsstr(v, L"left") != nullptr) {
                 style &= ~(DT_CENTER | DT_RIGHT | DT_SINGLELINE);
             }
             if (wcsstr(v, L"center") != nullptr) {
                 style &= ~DT_RIGHT;
                 style |= DT_CENTER;
             }
             if (wcsstr(v, L"right") != nullptr) {
                 style &= ~(DT_CENTER | DT_SINGLELINE);
                 style |= DT_RIGHT;
             }
         }},
        {L"valign", F::Keywords,
         [](CControlUI& c, LPCWSTR v) {
             UINT& style = static_cast<CLabelUI&>(c).m_uTextStyle;
             // Every vertical keyword also sets DT_SINGLELINE.
             if (wcsstr(v, L"top") != nullptr) {
                 style &= ~(DT_VCENTER | DT_BOTTOM);
                 style |= DT_SINGLELINE;
             }
             if (wcsstr(v, L"vcenter") != nullptr) {
                 style &= ~DT_BOTTOM;
                 style |= DT_VCENTER | DT_SINGLELINE;
             }
             if (wcsstr(v, L"bottom") != nullptr) {
                 style &= ~DT_VCENTER;
                 style |= DT_BOTTOM | DT_SINGLELINE;
             }
         }},
        {L"endellipsis", F::Bool,
         [](CControlUI& c, LPCWSTR v) {
             UINT& style = static_cast<CLabelUI&>(c).m_uTextStyle;
             style = ReadAttrBool(v) ? (style | DT_END_ELLIPSIS) : (style & ~DT_END_ELLIPSIS);
         }},
        {L"font", F::FontId,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).SetFont(ReadAttrInt(v)); }},
        {L"textcolor", F::Color,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).SetTextColor(ReadAttrColor(v, false)); }},
        {L"disabledtextcolor", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CLabelUI&>(c).SetDisabledTextColor(ReadAttrColor(v, false));
         }},
        {L"textpadding", F::Rect,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).SetTextPadding(ReadAttrRect(v)); }},
        {L"showhtml", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).SetShowHtml(ReadAttrBool(v)); }},
        {L"autocalcwidth", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).SetAutoWidth(ReadAttrBool(v)); }},
        {L"enabledeffect", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_bEnabledEffect = ReadAttrBool(v); }},
        {L"transshadow", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_nTransShadow = ReadAttrInt(v); }},
        {L"transtext", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_nTransText = ReadAttrInt(v); }},
        {L"transshadow1", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_nTransShadow1 = ReadAttrInt(v); }},
        {L"transtext1", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_nTransText1 = ReadAttrInt(v); }},
        {L"gradientangle", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_nGradientAngle = ReadAttrInt(v); }},
        {L"transstroke", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_nTransStroke = ReadAttrInt(v); }},
        {L"gradientlength", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_nGradientLength = ReadAttrInt(v); }},
        {L"enabledstroke", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_bEnabledStroke = ReadAttrBool(v); }},
        {L"enabledshadow", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CLabelUI&>(c).m_bEnabledShadow = ReadAttrBool(v); }},
        // Read and ignored: no control of this framework draws shadows.
        {L"shadowoffset", F::Ignored, [](CControlUI&, LPCWSTR) {}},
        {L"textcolor1", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CLabelUI&>(c).m_dwTextColor1 = ReadAttrColor(v, false);
         }},
        {L"textshadowcolora", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CLabelUI&>(c).m_dwTextShadowColorA = ReadAttrColor(v, false);
         }},
        {L"textshadowcolorb", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CLabelUI&>(c).m_dwTextShadowColorB = ReadAttrColor(v, false);
         }},
        {L"strokecolor", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CLabelUI&>(c).m_dwStrokeColor = ReadAttrColor(v, false);
         }},
    };
    // The table is chained to CControlUI's table and built once, on the first call.
    static const TAttrTableUI<CControlUI> kTable = {L"LabelUI", &CControlUI::AttributeTable(), kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

int CLabelUI::FontTextHeight() const {
    if (!m_pManager) {
        return 0;
    }
    const TFontDataUI* font = m_pManager->GetFontInfo(m_nFont);
    // tmHeight is in the window's pixels and is converted back into layout units.
    return font ? Scale().ToUnits(static_cast<int>(font->tm.tmHeight)) : 0;
}

SIZE CLabelUI::MeasureSize(SIZE /*available*/) {
    if (m_bAutoWidth && m_pManager) {
        // DT_CALCRECT only measures. Starting from an empty rectangle, the text's natural
        // single-extent width comes back in rc.
        RECT rc = {0, 0, 0, 0};
        const CUIString text = GetText();
        CRendererUI::DrawPlainText(m_pManager->GetPaintDC(), m_pManager, rc, text.Text(), m_dwTextColor,
                                   m_nFont, DT_CALCRECT | m_uTextStyle);
        // Auto width overwrites the fixed width with the padded text width. For example, padding 3
        // and 3 with 50 units of text gives 56.
        m_nFixedWidth = m_rcTextPadding.left + Scale().ToUnits(rc.right - rc.left) + m_rcTextPadding.right;
    }
    if (m_nFixedHeight > 0) {
        return SIZE{m_nFixedWidth, m_nFixedHeight};
    }
    // Without a fixed height, the label is the font height plus 4. A font 16 units tall gives 20.
    return SIZE{m_nFixedWidth, FontTextHeight() + 4};
}

void CLabelUI::DefaultTextColors() {
    if (!m_pManager) {
        return;
    }
    // A colour of 0 counts as unset, so an explicit 0 is replaced by the manager's default
    // whenever this runs.
    if (m_dwTextColor == 0) {
        m_dwTextColor = m_pManager->DefaultTextColor();
    }
    if (m_dwDisabledTextColor == 0) {
        m_dwDisabledTextColor = m_pManager->DefaultDisabledColor();
    }
}

void CLabelUI::PaintCaption(HDC hdc) {
    DefaultTextColors();
    // Blank text, effect mode or no manager draws nothing. The default colours are still filled in
    // first.
    if (m_bEnabledEffect || m_strText.IsBlank() || !m_pManager) {
        return;
    }
    // rc is the control's rectangle inset by the text padding, in pixels.
    RECT rc = InsetPixels(m_rcTextPadding);
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (m_bShowHtml) {
        // The label passes no link arrays, so links found in the markup are not kept.
        int links = 0;
        // DT_SINGLELINE is forced on top of any style, so a label never wraps.
        CRendererUI::DrawMarkupText(hdc, m_pManager, rc, m_strText.Text(), color, nullptr, nullptr, links,
                                    DT_SINGLELINE | m_uTextStyle);
    } else {
        CRendererUI::DrawPlainText(hdc, m_pManager, rc, m_strText.Text(), color, m_nFont,
                                   DT_SINGLELINE | m_uTextStyle);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Text

CTextUI::CTextUI() {
    // Text controls start with 2 units of side padding and word wrapping in place of the label's
    // default DT_VCENTER.
    m_rcTextPadding = RECT{2, 0, 2, 0};
    m_uTextStyle = DT_WORDBREAK;
}

LPCWSTR CTextUI::ClassName() const {
    return L"TextUI";
}

void* CTextUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"Text") == 0) {
        return static_cast<CTextUI*>(this);
    }
    return CLabelUI::InterfaceFor(name);
}

UINT CTextUI::ControlFlags() const {
    // The set-cursor flag is requested only while enabled links exist, so that the hand cursor can
    // be shown.
    return (IsEnabled() && m_nLinks > 0) ? FlagSetCursor : 0;
}

RECT CTextUI::GetLinkRect(int index) const {
    // Out-of-range indexes give an empty rectangle or an empty target instead of failing.
    return (index >= 0 && index < m_nLinks) ? m_rcLinks[index] : RECT{0, 0, 0, 0};
}

CUIString CTextUI::GetLinkTarget(int index) const {
    return (index >= 0 && index < m_nLinks) ? m_strLinks[index] : CUIString();
}

int CTextUI::LinkAt(POINT pt) const {
    // The first rectangle containing the point wins. -1 means no link.
    for (int i = 0; i < m_nLinks; ++i) {
        if (::PtInRect(&m_rcLinks[i], pt)) {
            return i;
        }
    }
    return -1;
}

void CTextUI::HandleEvent(TControlEventUI& event) {
    // With mouse input off, mouse events go to the parent, or to the label handler when there is
    // no parent, and skip link handling.
    if (!m_bMouseEnabled && IsMouseEvent(event.Type)) {
        if (m_pParent) {
            m_pParent->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    // The hit test runs for every event against the rectangles from the last paint.
    const int link = LinkAt(event.ptMouse);
    switch (event.Type) {
    case EventSetCursor:
        if (link >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case EventButtonDown:
    case EventDoubleClick:
        // A press on a link repaints even when disabled. A double click does so only when enabled.
        if (link >= 0 && (event.Type == EventButtonDown || IsEnabled())) {
            Invalidate();
            return;
        }
        break;
    case EventButtonUp:
        if (link >= 0 && IsEnabled()) {
            if (m_pManager) {
                // The link's index is the notification's WPARAM, so listeners can look it up with
                // GetLinkTarget.
                m_pManager->RaiseNotification(this, L"link", static_cast<WPARAM>(link));
            }
            return;
        }
        break;
    case EventContextMenu:
        // Context menus are always swallowed here.
        return;
    case EventMouseMove:
        if (IsEnabled() && m_nLinks > 0) {
            // A repaint happens only when the hovered link changes, including moving off every
            // link to -1.
            if (link != m_nHoverLink) {
                m_nHoverLink = link;
                Invalidate();
            }
            return;
        }
        break;
    case EventMouseLeave:
        if (IsEnabled() && m_nLinks > 0 && m_nHoverLink >= 0) {
            m_nHoverLink = -1;
            Invalidate();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

SIZE CTextUI::MeasureSize(SIZE /*available*/) {
    if (m_pManager) {
        // Text is measured in the window's pixels; the width it needs goes back into layout units.
        const CDpiScaleUI scale = Scale();
        // 9999 stands in for an unbounded width with auto width and an unbounded height below.
        // Only the measured width is used, and the height stays m_nFixedHeight.
        const int w = m_bAutoWidth ? 9999 : m_nFixedWidth;
        // The measuring rectangle is the padded width converted to pixels.
        RECT rc = {scale.Edge(m_rcTextPadding.left), 0, scale.Edge(w - m_rcTextPadding.right), 9999};
        const CUIString text = GetText();
        if (m_bShowHtml) {
            int links = 0;
            CRendererUI::DrawMarkupText(m_pManager->GetPaintDC(), m_pManager, rc, text.Text(), m_dwTextColor,
                                        nullptr, nullptr, links, DT_CALCRECT | m_uTextStyle);
        } else {
            CRendererUI::DrawPlainText(m_pManager->GetPaintDC(), m_pManager, rc, text.Text(), m_dwTextColor,
                                       m_nFont, DT_CALCRECT | m_uTextStyle);
        }
        if (m_bAutoWidth) {
            // For example, padding 2 and 2 with 100 units of measured text sets the width to 104.
            m_nFixedWidth = m_rcTextPadding.left + scale.ToUnits(rc.right - rc.left) + m_rcTextPadding.right;
        }
    }
    return SIZE{m_nFixedWidth, m_nFixedHeight};
}

void CTextUI::PaintCaption(HDC hdc) {
    if (m_strText.IsBlank()) {
        // Blank text drops all links so no stale rectangles stay clickable.
        m_nLinks = 0;
        return;
    }
    DefaultTextColors();
    if (!m_pManager) {
        return;
    }
    RECT rc = InsetPixels(m_rcTextPadding);
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (m_bShowHtml) {
        // links goes in as the arrays' capacity and comes back as the number found. It is clamped
        // to 0 to MaxLinks before it is kept.
        int links = MaxLinks;
        CRendererUI::DrawMarkupText(hdc, m_pManager, rc, m_strText.Text(), color, m_rcLinks, m_strLinks,
                                    links, m_uTextStyle);
        m_nLinks = (links < 0) ? 0 : (links > MaxLinks ? MaxLinks : links);
    } else {
        CRendererUI::DrawPlainText(hdc, m_pManager, rc, m_strText.Text(), color, m_nFont, m_uTextStyle);
    }
}

} // namespace Tamsk
