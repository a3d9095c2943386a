/*
 * Makes the inherited progress bar draggable. SliderThumbRect maps the current value to the
 * thumb's rectangle, and SliderValueAt maps a point back to a value. The members pass both the
 * control's m_rcItem, its thumb size after Scale().Lengths and its range. HandleEvent sets
 * StateCaptured on a press, moves m_nValue while the mouse drags, and commits the value on release
 * with a "valuechanged" notification. SetValue refuses changes while that flag is set.
 * PaintStateImage draws a thumb image chosen from the same state bits over the inherited state
 * image.
 */
#include "ui/controls/UISlider.h"

#include <climits>
#include <cwchar>
#include <iterator>

#include "ui/core/UIAttrValue.h"
#include "ui/core/UIManager.h"

namespace Tamsk {

namespace {

// Event types 9 through 18 count as mouse events; while mouse input is off, HandleEvent passes
// exactly these on instead of handling them.
bool IsMouseEvent(int type) noexcept {
    return type > 8 && type < 19;
}

// The difference is taken in long long, so a range of INT_MIN to INT_MAX gives 4294967295 without
// overflow. A zero range becomes 1 so callers can always divide by it.
long long SliderRange(int minimum, int maximum) noexcept {
    const long long range = static_cast<long long>(maximum) - minimum;
    return range == 0 ? 1 : range;
}

} // namespace

RECT SliderThumbRect(const RECT& bounds, SIZE thumb, bool horizontal, int minimum, int maximum,
                     int value) noexcept {
    const long long range = SliderRange(minimum, maximum);
    const long long offset = static_cast<long long>(value) - minimum;
    RECT rc{};
    if (horizontal) {
        // The track is how far the thumb's leading edge can travel. With bounds 0..110, a thumb 10
        // wide, range 0..100 and value 50, the track is 100, so left is 0 + 100*50/100 = 50 and
        // right is 60.
        const long long track = static_cast<long long>(bounds.right - bounds.left) - thumb.cx;
        rc.left = static_cast<LONG>(bounds.left + track * offset / range);
        // Across the track the thumb is centred, using integer halves.
        rc.top = (bounds.top + bounds.bottom - thumb.cy) / 2;
        rc.right = rc.left + thumb.cx;
        rc.bottom = rc.top + thumb.cy;
    } else {
        const long long track = static_cast<long long>(bounds.bottom - bounds.top) - thumb.cy;
        rc.left = (bounds.left + bounds.right - thumb.cx) / 2;
        // Vertical sliders count up from the bottom, so the minimum sits at the bottom edge. With
        // bounds 0..110, a thumb 10 high, range 0..100 and value 25, bottom = 110 - 25 = 85 and
        // top = 75.
        rc.bottom = static_cast<LONG>(bounds.bottom - track * offset / range);
        rc.top = rc.bottom - thumb.cy;
        rc.right = rc.left + thumb.cx;
    }
    return rc;
}

int SliderValueAt(const RECT& bounds, SIZE thumb, bool horizontal, int minimum, int maximum,
                  POINT pt) noexcept {
    // The range is not passed through SliderRange here. An empty range multiplies the offset by
    // zero, so every point inside the ends yields minimum.
    const long long range = static_cast<long long>(maximum) - minimum;
    // Both end tests come first, so the track length below is positive whenever it is divided by.
    if (horizontal) {
        if (pt.x >= bounds.right - thumb.cx / 2) {
            return maximum;
        }
        if (pt.x <= bounds.left + thumb.cx / 2) {
            return minimum;
        }
        const long long track = static_cast<long long>(bounds.right - bounds.left) - thumb.cx;
        // The offset is measured from the thumb's centre at the left end. With bounds 0..110, a
        // thumb 10 wide, range 0..100 and pt.x 55, this gives (55 - 0 - 5) * 100 / 100 = 50, the
        // inverse of SliderThumbRect.
        return static_cast<int>(minimum +
                                (static_cast<long long>(pt.x) - bounds.left - thumb.cx / 2) * range / track);
    }
    // The vertical ends are swapped against the horizontal ones: a point near the bottom means
    // minimum and a point near the top means maximum.
    if (pt.y >= bounds.bottom - thumb.cy / 2) {
        return minimum;
    }
    if (pt.y <= bounds.top + thumb.cy / 2) {
        return maximum;
    }
    const long long track = static_cast<long long>(bounds.bottom - bounds.top) - thumb.cy;
    // With bounds 0..110, a thumb 10 high, range 0..100 and pt.y 85, this gives (110 - 5 - 85) *
    // 100 / 100 = 20.
    return static_cast<int>(minimum +
                            (static_cast<long long>(bounds.bottom) - thumb.cy / 2 - pt.y) * range / track);
}

CSliderUI::CSliderUI() {
    // Any text drawn by the inherited label code is centred on a single line.
    m_uTextStyle = DT_CENTER | DT_SINGLELINE;
}

LPCWSTR CSliderUI::ClassName() const {
    return L"SliderUI";
}

// The name "Slider" yields this object; every other name goes on to the progress bar's lookup.
void* CSliderUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"Slider") == 0) {
        return static_cast<CSliderUI*>(this);
    }
    return CProgressUI::InterfaceFor(name);
}

UINT CSliderUI::ControlFlags() const {
    // FlagSetCursor is reported only while the control is enabled, which matches EventSetCursor
    // below only setting the hand cursor when enabled.
    return IsEnabled() ? FlagSetCursor : 0;
}

void CSliderUI::SetEnabled(bool enabled) {
    // Disabling clears every button state bit. A drag in progress therefore ends silently: the
    // later release finds no capture and raises no notification.
    CControlUI::SetEnabled(enabled);
    if (!enabled) {
        m_uButtonState = 0;
    }
}

void CSliderUI::SetValue(int value) {
    if (m_uButtonState & StateCaptured) {
        return;
    }
    CProgressUI::SetValue(value);
}

// Unlike the image setters, this one stores the size without invalidating.
void CSliderUI::SetThumbSize(SIZE size) noexcept {
    m_nThumbWidth = size.cx;
    m_nThumbHeight = size.cy;
}

void CSliderUI::SetThumbImage(LPCWSTR descriptor) {
    m_strThumbImage = descriptor;
    Invalidate();
}

void CSliderUI::SetThumbHotImage(LPCWSTR descriptor) {
    m_strThumbHotImage = descriptor;
    Invalidate();
}

void CSliderUI::SetThumbPushedImage(LPCWSTR descriptor) {
    m_strThumbPushedImage = descriptor;
    Invalidate();
}

RECT CSliderUI::GetThumbRect() const noexcept {
    // The rectangle is in the same coordinates as m_rcItem, because SliderThumbRect offsets from
    // the bounds it is given.
    return SliderThumbRect(m_rcItem, Scale().Lengths(GetThumbSize()), m_bHorizontal, m_nMin, m_nMax,
                           m_nValue);
}

int CSliderUI::ValueAt(POINT pt) const noexcept {
    return SliderValueAt(m_rcItem, Scale().Lengths(GetThumbSize()), m_bHorizontal, m_nMin, m_nMax, pt);
}

void CSliderUI::HandleEvent(TControlEventUI& event) {
    // With mouse input off, mouse events go to the parent, or to the label base when there is no
    // parent, skipping all of the slider's own handling.
    if (!m_bMouseEnabled && IsMouseEvent(event.Type)) {
        if (m_pParent) {
            m_pParent->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    switch (event.Type) {
    case EventButtonDown:
    case EventDoubleClick: {
        if (!IsEnabled()) {
            return;
        }
        // The capture is taken before the value is checked, so a press whose value falls outside
        // the range still starts a drag.
        m_uButtonState |= StateCaptured;
        const int value = ValueAt(event.ptMouse);
        // A press moves the value without notifying; the notification waits for the release.
        if (value != m_nValue && InRange(value)) {
            m_nValue = value;
            Invalidate();
        }
        return;
    }
    case EventButtonUp: {
        // The manager sends the release to the control that got the press, also when that one was
        // disabled and ignored it: only a press that took the thumb may set a value here.
        const bool pressed = (m_uButtonState & StateCaptured) != 0;
        // The capture is cleared before the range test, so a release that sets nothing still ends
        // the drag.
        m_uButtonState &= ~StateCaptured;
        const int value = ValueAt(event.ptMouse);
        if (!pressed || !InRange(value)) {
            return;
        }
        // valuechanged is raised on every captured, in-range release, even when the value did not
        // change.
        m_nValue = value;
        if (m_pManager) {
            m_pManager->RaiseNotification(this, L"valuechanged");
        }
        Invalidate();
        return;
    }
    case EventContextMenu:
        return;
    case EventScrollWheel: {
        // Only wParam 0 (add the step) and 1 (subtract it) are handled; any other value goes to
        // the base handler.
        if (event.wParam != 0 && event.wParam != 1) {
            break;
        }
        // Hit tests do not skip disabled controls, so the wheel reaches a disabled slider too.
        if (!IsEnabled()) {
            return;
        }
        // The sum is formed in long long, so m_nValue at INT_MAX plus a step of 1 is skipped
        // instead of wrapping. The notification below is raised even when the target is skipped,
        // or when SetValue ignores it during a drag.
        const long long target = static_cast<long long>(m_nValue) + (event.wParam == 0 ? m_nStep : -m_nStep);
        if (target >= INT_MIN && target <= INT_MAX) {
            SetValue(static_cast<int>(target));
        }
        if (m_pManager) {
            m_pManager->RaiseNotification(this, L"valuechanged");
        }
        return;
    }
    case EventMouseMove: {
        // While dragging, every move overwrites the value. movevaluechanged goes out only when
        // m_bSendMove is set.
        if (m_uButtonState & StateCaptured) {
            m_nValue = ValueAt(event.ptMouse);
            if (m_bSendMove && m_pManager) {
                m_pManager->RaiseNotification(this, L"movevaluechanged");
            }
            Invalidate();
        }
        // The hot flag is tested against the thumb's position after any move above, so the thumb
        // under the cursor stays highlighted while it follows the mouse.
        const RECT thumb = GetThumbRect();
        if (IsEnabled() && ::PtInRect(&thumb, event.ptMouse)) {
            m_uButtonState |= StateHot;
        } else {
            m_uButtonState &= ~StateHot;
        }
        Invalidate();
        return;
    }
    case EventSetCursor:
        // The hand cursor is shown only while enabled; a disabled slider lets the base handler
        // choose the cursor.
        if (IsEnabled()) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case EventMouseLeave:
        if (IsEnabled()) {
            m_uButtonState &= ~StateHot;
            Invalidate();
        }
        return;
    default:
        break;
    }
    CControlUI::HandleEvent(event);
}

void CSliderUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    // The slider's own table is tried first; unknown names fall through to the progress bar.
    if (!AttributeTable().Apply(*this, name, value)) {
        CProgressUI::ApplyAttribute(name, value);
    }
}

const TAttrTableUI<CControlUI>& CSliderUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"thumbimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<CSliderUI&>(c).SetThumbImage(v); }},
        {L"thumbhotimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<CSliderUI&>(c).SetThumbHotImage(v); }},
        {L"thumbpushedimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<CSliderUI&>(c).SetThumbPushedImage(v); }},
        {L"thumbsize", F::Size,
         [](CControlUI& c, LPCWSTR v) { static_cast<CSliderUI&>(c).SetThumbSize(ReadAttrSize(v)); }},
        {L"step", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CSliderUI&>(c).SetChangeStep(ReadAttrInt(v)); }},
        {L"sendmove", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CSliderUI&>(c).SetSendMoveValue(ReadAttrBool(v)); }},
    };
    // The table's parent is the progress bar's table, so lookups through it can also reach the
    // inherited entries.
    static const TAttrTableUI<CControlUI> kTable = {L"SliderUI", &CProgressUI::AttributeTable(), kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

bool CSliderUI::DrawThumbImage(HDC hdc, CUIString& image) {
    // A blank image reports failure so that PaintStateImage falls back to the normal thumb image.
    if (image.IsBlank()) {
        return false;
    }
    if (!DrawImageDescriptor(hdc, image.Text(), m_strThumbImageModify.Text())) {
        // A descriptor that fails to draw is cleared, so later paints skip it at once and fall
        // back.
        image.Clear();
        return false;
    }
    return true;
}

void CSliderUI::PaintStateImage(HDC hdc) {
    CProgressUI::PaintStateImage(hdc);
    // The thumb is shifted to be relative to m_rcItem's top-left corner before its corners are
    // written into the modifier's dest.
    RECT thumb = GetThumbRect();
    ::OffsetRect(&thumb, -m_rcItem.left, -m_rcItem.top);
    m_strThumbImageModify.Printf(L"dest='%d,%d,%d,%d'", static_cast<int>(thumb.left),
                                 static_cast<int>(thumb.top), static_cast<int>(thumb.right),
                                 static_cast<int>(thumb.bottom));
    // The pushed image takes precedence over the hot one. Each falls back to the normal image when
    // it is blank or fails to draw.
    if (m_uButtonState & StateCaptured) {
        if (DrawThumbImage(hdc, m_strThumbPushedImage)) {
            return;
        }
    } else if (m_uButtonState & StateHot) {
        if (DrawThumbImage(hdc, m_strThumbHotImage)) {
            return;
        }
    }
    (void)DrawThumbImage(hdc, m_strThumbImage);
}

} // namespace Tamsk
