/*
 * Buttons and options turn mouse and keyboard events into state bits that decide how they paint,
 * and activation raises "click" and may switch a bound tab layout. An option adds a named group
 * kept by the window manager: it joins the group when attached, leaves it when destroyed or
 * regrouped, and selecting one member deselects the rest. Painting picks one state image by
 * precedence and draws a fore image over it, and the caption colour follows the same states. Each
 * attribute table chains to its base class's table (Option to Button to Label), and the skin
 * checker reads value formats from these same tables.
 */
#include "ui/controls/UIButton.h"

#include <cwchar>
#include <iterator>

#include "ui/core/UIAttrValue.h"
#include "ui/controls/UITabLayout.h"
#include "ui/core/UIManager.h"
#include "ui/render/UIRender.h"

namespace Tamsk {

namespace {

// True for event types 9 through 18 inclusive; HandleEvent passes only these on when the mouse is
// disabled.
bool IsMouseEvent(int type) noexcept {
    return type > 8 && type < 19;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Button

CButtonUI::CButtonUI() {
    // Centred single-line text by default; the "multiline" attribute swaps DT_SINGLELINE for
    // DT_WORDBREAK and keeps the other bits.
    m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

LPCWSTR CButtonUI::ClassName() const {
    return L"ButtonUI";
}

// A null name falls through to the label's lookup.
void* CButtonUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"Button") == 0) {
        return static_cast<CButtonUI*>(this);
    }
    return CLabelUI::InterfaceFor(name);
}

// Only a keyboard-accepting button is a tab stop, and only an enabled one sets the cursor.
UINT CButtonUI::ControlFlags() const {
    return (AcceptsKeyboard() ? FlagTabStop : 0) | (IsEnabled() ? FlagSetCursor : 0);
}

// "click" is raised before the bound tab is switched. The switch needs a non-blank layout name, an
// index of at least 0, and a found control that answers "TabLayout".
bool CButtonUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    if (m_pManager) {
        m_pManager->RaiseNotification(this, L"click");
        if (!m_strBindTabLayoutName.IsBlank() && m_nBindTabIndex >= 0) {
            CControlUI* target = m_pManager->FindControlByName(m_strBindTabLayoutName.Text());
            if (target && target->InterfaceFor(L"TabLayout")) {
                SelectBoundTab(target);
            }
        }
    }
    return true;
}

void CButtonUI::SelectBoundTab(CControlUI* tabLayout) {
    auto* tabs = static_cast<CTabLayoutUI*>(tabLayout->InterfaceFor(L"TabLayout"));
    if (tabs) {
        tabs->SelectIndex(m_nBindTabIndex);
    }
}

// Disabling drops every state bit, so no hot, pushed or captured state outlives it; enabling
// leaves the bits as they are.
void CButtonUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    if (!enabled) {
        m_uButtonState = 0;
    }
}

void CButtonUI::HandleEvent(TControlEventUI& event) {
    // With the mouse disabled, these events skip the button's own handling and go to the parent,
    // or to the label if there is no parent.
    if (!m_bMouseEnabled && IsMouseEvent(event.Type)) {
        if (m_pParent) {
            m_pParent->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    // Computed for every event type, including keyboard ones, where the point may mean nothing.
    const bool inside = ::PtInRect(&m_rcItem, event.ptMouse) != FALSE;
    switch (event.Type) {
    case EventSetFocus:
    case EventKillFocus:
        Invalidate();
        break; // the label records the focus
    case EventKeyDown:
        if (AcceptsKeyboard() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
            Activate();
            return;
        }
        break;
    // These return without reaching the label. A press outside the bounds or on a disabled button
    // captures nothing, so its release activates nothing.
    case EventButtonDown:
    case EventDoubleClick:
        if (inside && IsEnabled()) {
            m_uButtonState |= StateCaptured | StatePushed;
            Invalidate();
        }
        return;
    // While captured, pushed follows the pointer: dragging out shows the normal look, and dragging
    // back in shows pushed again.
    case EventMouseMove:
        if (m_uButtonState & StateCaptured) {
            if (inside) {
                m_uButtonState |= StatePushed;
            } else {
                m_uButtonState &= ~StatePushed;
            }
            Invalidate();
        }
        return;
    case EventButtonUp:
        if (m_uButtonState & StateCaptured) {
            // Clear the press first: the click may hide, move or disable this button.
            m_uButtonState &= ~(StateCaptured | StatePushed);
            Invalidate();
            // Activation happens only if the release lands inside: press, drag out, then release
            // gives no "click".
            if (inside) {
                Activate();
            }
        }
        return;
    case EventContextMenu:
        // Raises "menu" and stops. Otherwise the label handles the event.
        if (WantsContextMenu()) {
            if (m_pManager) {
                m_pManager->RaiseNotification(this, L"menu", event.wParam, event.lParam);
            }
            return;
        }
        break;
    // Enter and leave change hot only when enabled, then fall through to the label.
    case EventMouseEnter:
        if (IsEnabled()) {
            m_uButtonState |= StateHot;
            Invalidate();
        }
        break;
    case EventMouseLeave:
        if (IsEnabled()) {
            m_uButtonState &= ~StateHot;
            Invalidate();
        }
        break;
    // Returns so the label cannot replace the hand cursor.
    case EventSetCursor:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

// Shared by every image setter of buttons and options: stores the descriptor and repaints.
void CButtonUI::SetImageAndInvalidate(CUIString& image, LPCWSTR descriptor) {
    image = descriptor;
    Invalidate();
}

void CButtonUI::SetNormalImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strNormalImage, descriptor);
}

void CButtonUI::SetHotImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strHotImage, descriptor);
}

void CButtonUI::SetHotForeImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strHotForeImage, descriptor);
}

void CButtonUI::SetPushedImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strPushedImage, descriptor);
}

void CButtonUI::SetFocusedImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strFocusedImage, descriptor);
}

void CButtonUI::SetDisabledImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strDisabledImage, descriptor);
}

void COptionUI::SetSelectedImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strSelectedImage, descriptor);
}

void COptionUI::SetSelectedHotImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strSelectedHotImage, descriptor);
}

void COptionUI::SetSelectedPushedImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strSelectedPushedImage, descriptor);
}

void COptionUI::SetOptionForeImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strOptionForeImage, descriptor);
}

void COptionUI::SetSelectedForeImage(LPCWSTR descriptor) {
    SetImageAndInvalidate(m_strSelectedForeImage, descriptor);
}

// Does not invalidate, so it shows at the next paint. A value of 0 means no hot fill in
// PaintStateImage.
void CButtonUI::SetHotBkColor(DWORD color) {
    m_dwHotBkColor = color;
}

void CButtonUI::SetBindTabLayoutName(LPCWSTR name) {
    m_strBindTabLayoutName = name;
}

// Attributes this table does not apply go to the label's ApplyAttribute.
void CButtonUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    if (!AttributeTable().Apply(*this, name, value)) {
        CLabelUI::ApplyAttribute(name, value);
    }
}

const TAttrTableUI<CControlUI>& CButtonUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    // Each lambda casts to CButtonUI, so the table is valid only for buttons and derived controls.
    // The checker maps each entry's format: "hotbkcolor" is a Color whose name ends in "bkcolor",
    // so it is checked as a fill colour.
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"normalimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<CButtonUI&>(c).SetNormalImage(v); }},
        {L"hotimage", F::Image, [](CControlUI& c, LPCWSTR v) { static_cast<CButtonUI&>(c).SetHotImage(v); }},
        {L"pushedimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<CButtonUI&>(c).SetPushedImage(v); }},
        {L"focusedimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<CButtonUI&>(c).SetFocusedImage(v); }},
        {L"disabledimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<CButtonUI&>(c).SetDisabledImage(v); }},
        {L"foreimage", F::Image,
         [](CControlUI& c, LPCWSTR v) {
             // Sets the field directly instead of through a setter, with the same repaint.
             static_cast<CButtonUI&>(c).m_strForeImage = v;
             static_cast<CButtonUI&>(c).Invalidate();
         }},
        {L"hotforeimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<CButtonUI&>(c).SetHotForeImage(v); }},
        {L"bindtabindex", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CButtonUI&>(c).SetBindTabIndex(ReadAttrInt(v)); }},
        {L"bindtablayoutname", F::Text,
         [](CControlUI& c, LPCWSTR v) { static_cast<CButtonUI&>(c).SetBindTabLayoutName(v); }},
        {L"hotbkcolor", F::Color,
         [](CControlUI& c, LPCWSTR v) { static_cast<CButtonUI&>(c).SetHotBkColor(ReadAttrColor(v, false)); }},
        {L"hottextcolor", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CButtonUI&>(c).SetHotTextColor(ReadAttrColor(v, false));
         }},
        {L"pushedtextcolor", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CButtonUI&>(c).SetPushedTextColor(ReadAttrColor(v, false));
         }},
        {L"focusedtextcolor", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CButtonUI&>(c).SetFocusedTextColor(ReadAttrColor(v, false));
         }},
        {L"multiline", F::Bool,
         [](CControlUI& c, LPCWSTR v) {
             // Example: the default DT_CENTER|DT_VCENTER|DT_SINGLELINE read with "true" becomes
             // DT_CENTER|DT_VCENTER|DT_WORDBREAK.
             UINT& style = static_cast<CButtonUI&>(c).m_uTextStyle;
             style = ReadAttrBool(v) ? ((style & ~DT_SINGLELINE) | DT_WORDBREAK)
                                     : ((style & ~DT_WORDBREAK) | DT_SINGLELINE);
         }},
    };
    // The label table as base lets a chained lookup, such as the checker's, reach label
    // attributes.
    static const TAttrTableUI<CControlUI> kTable = {L"ButtonUI", &CLabelUI::AttributeTable(), kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

// A fixed height wins outright. Otherwise the height is the font's text height plus 8 (a 16-pixel
// font gives 24). The width is the fixed width either way.
SIZE CButtonUI::MeasureSize(SIZE /*available*/) {
    if (m_nFixedHeight > 0) {
        return SIZE{m_nFixedWidth, m_nFixedHeight};
    }
    return SIZE{m_nFixedWidth, FontTextHeight() + 8};
}

// A descriptor that fails to draw is cleared, so later paints stop retrying it. Returns whether
// something was drawn.
bool CButtonUI::DrawStateImage(HDC hdc, CUIString& image) {
    if (image.IsBlank()) {
        return false;
    }
    if (!DrawImageDescriptor(hdc, image.Text())) {
        image.Clear();
        return false;
    }
    return true;
}

// The focus and enabled bits are refreshed from the control before choosing.
void CButtonUI::PaintStateImage(HDC hdc) {
    if (HasFocus()) {
        m_uButtonState |= StateFocused;
    } else {
        m_uButtonState &= ~StateFocused;
    }
    if (!IsEnabled()) {
        m_uButtonState |= StateDisabled;
    } else {
        m_uButtonState &= ~StateDisabled;
    }

    // Precedence is disabled, then pushed, then hot, then focused; a state without its own image
    // falls back to the normal image.
    bool normal = true;
    if (m_uButtonState & StateDisabled) {
        if (!m_strDisabledImage.IsBlank()) {
            DrawStateImage(hdc, m_strDisabledImage);
            normal = false;
        }
    } else if (m_uButtonState & StatePushed) {
        if (!m_strPushedImage.IsBlank()) {
            DrawStateImage(hdc, m_strPushedImage);
            normal = false;
        }
    } else if (m_uButtonState & StateHot) {
        if (!m_strHotImage.IsBlank()) {
            DrawStateImage(hdc, m_strHotImage);
            // Hot image plus hot fore image returns here, so the plain fore image is not drawn on
            // top.
            if (!m_strHotForeImage.IsBlank()) {
                DrawStateImage(hdc, m_strHotForeImage);
                return;
            }
            normal = false;
        } else if (m_dwHotBkColor != 0) {
            CRendererUI::FillColor(hdc, m_rcPaint, AdjustedColor(m_dwHotBkColor));
            return;
        }
    } else if (m_uButtonState & StateFocused) {
        if (!m_strFocusedImage.IsBlank()) {
            DrawStateImage(hdc, m_strFocusedImage);
            normal = false;
        }
    }
    if (normal) {
        DrawStateImage(hdc, m_strNormalImage);
    }
    // The fore image is drawn last, over whichever state image was chosen.
    DrawStateImage(hdc, m_strForeImage);
}

// The text rectangle is the bounds inset by the text padding. The markup path's link count is
// discarded.
void CButtonUI::PaintCaptionIn(HDC hdc, DWORD color) {
    RECT rc = InsetPixels(m_rcTextPadding);
    const CUIString text = GetText();
    if (m_bShowHtml) {
        int links = 0;
        CRendererUI::DrawMarkupText(hdc, m_pManager, rc, text.Text(), color, nullptr, nullptr, links,
                                    m_uTextStyle);
    } else {
        CRendererUI::DrawPlainText(hdc, m_pManager, rc, text.Text(), color, m_nFont, m_uTextStyle);
    }
}

// State bits are refreshed here too, since the caption may paint without PaintStateImage having
// run.
void CButtonUI::PaintCaption(HDC hdc) {
    if (HasFocus()) {
        m_uButtonState |= StateFocused;
    } else {
        m_uButtonState &= ~StateFocused;
    }
    if (!IsEnabled()) {
        m_uButtonState |= StateDisabled;
    } else {
        m_uButtonState &= ~StateDisabled;
    }
    // Default colours are settled before the blank-text check.
    DefaultTextColors();
    if (GetText().IsBlank() || !m_pManager) {
        return;
    }
    // Pushed beats hot, and hot beats focused, each used only when non-zero; otherwise the enabled
    // or disabled text colour stays.
    DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if ((m_uButtonState & StatePushed) && m_dwPushedTextColor != 0) {
        color = m_dwPushedTextColor;
    } else if ((m_uButtonState & StateHot) && m_dwHotTextColor != 0) {
        color = m_dwHotTextColor;
    } else if ((m_uButtonState & StateFocused) && m_dwFocusedTextColor != 0) {
        color = m_dwFocusedTextColor;
    }
    PaintCaptionIn(hdc, color);
}

// ---------------------------------------------------------------------------------------------------------
// Option

COptionUI::COptionUI() = default;

// Leaving the manager's group keeps it from holding a pointer to a destroyed option.
COptionUI::~COptionUI() {
    if (!m_strGroupName.IsBlank() && m_pManager) {
        m_pManager->RemoveFromOptionGroup(m_strGroupName.Text(), this);
    }
}

LPCWSTR COptionUI::ClassName() const {
    return L"OptionUI";
}

void* COptionUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"Option") == 0) {
        return static_cast<COptionUI*>(this);
    }
    return CButtonUI::InterfaceFor(name);
}

void COptionUI::AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool initialise) {
    CButtonUI::AttachManager(manager, parent, initialise);
    // The group is joined only on an initialising attach.
    if (initialise && !m_strGroupName.IsBlank() && m_pManager) {
        m_pManager->AddToOptionGroup(m_strGroupName.Text(), this);
    }
}

void COptionUI::SetGroup(LPCWSTR name) {
    // The same name is a no-op. Otherwise the option leaves the old group and joins the new one.
    if (m_strGroupName == name) {
        return;
    }
    if (!m_strGroupName.IsBlank() && m_pManager) {
        m_pManager->RemoveFromOptionGroup(m_strGroupName.Text(), this);
    }
    m_strGroupName = name;
    if (!m_strGroupName.IsBlank() && m_pManager) {
        m_pManager->AddToOptionGroup(m_strGroupName.Text(), this);
    }
    // Reapplies the current selection, so a selected option joining a group deselects the other
    // members.
    SetSelected(m_bSelected);
}

// Without a manager, only the bits change: there is no group exclusion and no notification.
void COptionUI::SetSelected(bool selected) {
    m_bSelected = selected;
    if (selected) {
        m_uButtonState |= StateSelected;
    } else {
        m_uButtonState &= ~StateSelected;
    }
    if (m_pManager) {
        if (!m_strGroupName.IsBlank()) {
            if (selected) {
                if (CPtrArrayUI* group = m_pManager->GetOptionGroup(m_strGroupName.Text())) {
                    // A copy: deselecting may change the group while it is walked.
                    const CPtrArrayUI members(*group);
                    for (int i = 0; i < members.Count(); ++i) {
                        auto* other = static_cast<COptionUI*>(members[i]);
                        if (other && other != this) {
                            // The recursive deselect raises nothing, because a grouped option
                            // notifies only when selected.
                            other->SetSelected(false);
                        }
                    }
                }
                m_pManager->RaiseNotification(this, L"selectchanged");
            }
        } else {
            // An ungrouped option notifies on both select and deselect.
            m_pManager->RaiseNotification(this, L"selectchanged");
        }
    }
    Invalidate();
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) {
        return false;
    }
    // A grouped option only selects: clicking it while selected keeps it selected and raises
    // "selectchanged" again. An ungrouped option toggles.
    if (!m_strGroupName.IsBlank()) {
        SetSelected(true);
    } else {
        SetSelected(!m_bSelected);
    }
    return true;
}

// Disabling keeps only the selected bit, so the selected look survives.
void COptionUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    if (!enabled) {
        m_uButtonState = m_bSelected ? StateSelected : 0;
    }
}

// No repaint here. A value of 0 means no selected fill.
void COptionUI::SetSelectedBkColor(DWORD color) {
    m_dwSelectedBkColor = color;
}

void COptionUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    if (!AttributeTable().Apply(*this, name, value)) {
        CButtonUI::ApplyAttribute(name, value);
    }
}

// The button table also has "foreimage", but this table is tried first, so on an option that
// attribute sets the option's fore image instead of the button's.
const TAttrTableUI<CControlUI>& COptionUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"group", F::Text, [](CControlUI& c, LPCWSTR v) { static_cast<COptionUI&>(c).SetGroup(v); }},
        {L"selected", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<COptionUI&>(c).SetSelected(ReadAttrBool(v)); }},
        {L"selectedimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<COptionUI&>(c).SetSelectedImage(v); }},
        {L"selectedhotimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<COptionUI&>(c).SetSelectedHotImage(v); }},
        {L"selectedpushedimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<COptionUI&>(c).SetSelectedPushedImage(v); }},
        {L"foreimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<COptionUI&>(c).SetOptionForeImage(v); }},
        {L"selectedforeimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<COptionUI&>(c).SetSelectedForeImage(v); }},
        {L"selectedbkcolor", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<COptionUI&>(c).SetSelectedBkColor(ReadAttrColor(v, false));
         }},
        {L"selectedtextcolor", F::Color,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<COptionUI&>(c).SetSelectedTextColor(ReadAttrColor(v, false));
         }},
    };
    static const TAttrTableUI<CControlUI> kTable = {L"OptionUI", &CButtonUI::AttributeTable(), kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

// Precedence is selected and pushed, then selected and hot, then selected, each only with its
// image.
void COptionUI::PaintStateImage(HDC hdc) {
    CUIString* image = nullptr;
    if ((m_uButtonState & StatePushed) && m_bSelected && !m_strSelectedPushedImage.IsBlank()) {
        image = &m_strSelectedPushedImage;
    } else if ((m_uButtonState & StateHot) && m_bSelected && !m_strSelectedHotImage.IsBlank()) {
        image = &m_strSelectedHotImage;
    } else if (m_bSelected) {
        if (!m_strSelectedImage.IsBlank()) {
            image = &m_strSelectedImage;
        } else if (m_dwSelectedBkColor != 0) {
            CRendererUI::FillColor(hdc, m_rcPaint, AdjustedColor(m_dwSelectedBkColor));
            return;
        }
    }
    // When no image was chosen or it failed to draw, the button's painting runs, which also draws
    // the button's fore image.
    if (!image || !DrawStateImage(hdc, *image)) {
        CButtonUI::PaintStateImage(hdc);
    }
    // The selected fore image replaces the option fore image while selected.
    if (m_bSelected && !m_strSelectedForeImage.IsBlank()) {
        DrawStateImage(hdc, m_strSelectedForeImage);
    } else if (!m_strOptionForeImage.IsBlank()) {
        DrawStateImage(hdc, m_strOptionForeImage);
    }
}

// While selected, hot, pushed and focused colours are ignored. The selected colour, when non-zero,
// replaces the normal one, and disabled overrides both.
void COptionUI::PaintCaption(HDC hdc) {
    if (!m_bSelected) {
        CButtonUI::PaintCaption(hdc);
        return;
    }
    DefaultTextColors();
    if (GetText().IsBlank() || !m_pManager) {
        return;
    }
    DWORD color = m_dwSelectedTextColor != 0 ? m_dwSelectedTextColor : m_dwTextColor;
    if (!IsEnabled()) {
        color = m_dwDisabledTextColor;
    }
    PaintCaptionIn(hdc, color);
}

LPCWSTR CCheckBoxUI::ClassName() const {
    return L"CheckBoxUI";
}

} // namespace Tamsk
