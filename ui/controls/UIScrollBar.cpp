/*
 * Implements a scroll bar made of two step buttons, a thumb, a rail grip and a background.
 * PlaceParts works out every part's rectangle from the bounds, range, position and button flags,
 * and runs again after each change to them. Mouse events go through HandleEvent to handlers that
 * set part state bits and step. With an owner container set, steps and thumb drags are sent to the
 * owner's scroll methods. Without one, the bar moves its own position and raises a "scroll"
 * notification. A repeat timer, started on button down and stopped on button up, drives both thumb
 * drags and held-button repeats.
 */
#include "ui/controls/UIScrollBar.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "ui/core/UIAttrValue.h"
#include "ui/controls/UIContainer.h"
#include "ui/core/UIManager.h"
#include "ui/render/UIRender.h"

namespace Tamsk {

namespace {

// The default fixed width of a vertical bar; SetHorizontal moves it into the fixed height.
constexpr int kThickness = 16;
constexpr DWORD kMissingImageOutline = 0x0085E4FF;

// Decides which events a bar with mouse input turned off passes straight to its owner or base.
bool IsMouseEvent(int type) noexcept {
    return type > 8 && type < 19;
}

// True only when the two rectangles overlap with a non-empty intersection.
bool Meets(const RECT& a, const RECT& b) noexcept {
    RECT tmp;
    return ::IntersectRect(&tmp, &a, &b) != FALSE;
}

} // namespace

CScrollBarUI::CScrollBarUI() {
    m_nFixedWidth = kThickness;
}

LPCWSTR CScrollBarUI::ClassName() const {
    return L"ScrollBarUI";
}

void* CScrollBarUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"ScrollBar") == 0) {
        return static_cast<CScrollBarUI*>(this);
    }
    return CControlUI::InterfaceFor(name);
}

void CScrollBarUI::SetHorizontal(bool horizontal) {
    if (m_bHorizontal == horizontal) {
        return;
    }
    m_bHorizontal = horizontal;
    if (horizontal) {
        // The thickness follows the axis only while the target dimension is unset. Example: a
        // vertical bar 16 wide that turns horizontal gets fixed height 16 and a free width.
        if (m_nFixedHeight == 0) {
            m_nFixedHeight = m_nFixedWidth;
            m_nFixedWidth = 0;
        }
    } else if (m_nFixedWidth == 0) {
        m_nFixedWidth = m_nFixedHeight;
        m_nFixedHeight = 0;
    }
    if (m_pOwner) {
        m_pOwner->RequestLayout();
    } else {
        RequestParentLayout();
    }
}

void CScrollBarUI::SetScrollRange(int range) {
    // A negative range is read as zero; with range 0 the thumb fills the whole track.
    if (range < 0) {
        range = 0;
    }
    m_nRange = range;
    if (m_nScrollPos > m_nRange) {
        m_nScrollPos = m_nRange;
    }
    PlaceParts();
}

void CScrollBarUI::SetScrollPos(int pos) {
    // The position is always kept within 0..range. No notification goes out here; the stepping
    // path adds that through AfterOwnStep.
    if (pos < 0) {
        pos = 0;
    }
    if (pos > m_nRange) {
        pos = m_nRange;
    }
    m_nScrollPos = pos;
    PlaceParts();
}

void CScrollBarUI::SetLineSize(int size) {
    // Line size only matters when stepping, so the parts are not placed again.
    m_nLineSize = size;
}

void CScrollBarUI::SetShowButton1(bool show) {
    m_bShowButton1 = show;
    PlaceParts();
}

void CScrollBarUI::SetShowButton2(bool show) {
    m_bShowButton2 = show;
    PlaceParts();
}

void CScrollBarUI::SetVisible(bool visible) {
    if (m_bVisible == visible) {
        return;
    }
    CControlUI::SetVisible(visible);
}

void CScrollBarUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    if (!enabled) {
        // Disabling drops hot, pushed and captured bits, so a bar that is enabled again shows no
        // stale press.
        for (auto& part : m_parts) {
            part.state = 0;
        }
        m_uBarState = 0;
    }
}

void CScrollBarUI::SetBounds(RECT rc) {
    CControlUI::SetBounds(rc);
    PlaceParts();
}

void CScrollBarUI::PlaceParts() {
    const RECT& b = m_rcItem;
    const int length = m_bHorizontal ? b.right - b.left : b.bottom - b.top;
    const int thickness = m_bHorizontal ? b.bottom - b.top : b.right - b.left;
    int button = thickness;
    const int buttons = (m_bShowButton1 ? 1 : 0) + (m_bShowButton2 ? 1 : 0);
    // Example: length 20, thickness 16 and both buttons shown: 20 < 32, so each button gets
    // min(16, 10) = 10 and the track length becomes 0.
    if (buttons > 0 && length < button * buttons) {
        // No room for full squares: each button gets at most half the length.
        button = (std::min)(thickness, length / 2);
    }
    auto span = [&](int from, int to) {
        return m_bHorizontal ? RECT{b.left + from, b.top, b.left + to, b.bottom}
                             : RECT{b.left, b.top + from, b.right, b.top + to};
    };
    const int b1 = m_bShowButton1 ? button : 0;
    const int b2 = m_bShowButton2 ? button : 0;
    m_parts[PartButton1].rc = m_bShowButton1 ? span(0, b1) : RECT{0, 0, 0, 0};
    m_parts[PartButton2].rc = m_bShowButton2 ? span(length - b2, length) : RECT{0, 0, 0, 0};
    m_parts[PartBack].rc = b;
    const int track = length - b1 - b2;
    // No track left between the buttons: the thumb and rail become empty, and PaintPart skips
    // them.
    if (track <= 0 || thickness <= 0) {
        m_parts[PartThumb].rc = RECT{0, 0, 0, 0};
        m_parts[PartRail].rc = RECT{0, 0, 0, 0};
        return;
    }
    int thumb = track;
    int offset = 0;
    if (m_nRange > 0) {
        // The thumb's share of the track is length/(length+range). Example: a vertical bar 200
        // tall and 16 wide with both buttons has a track of 168; range 100 gives 200*168/300 =
        // 112. The products are taken in 64 bits.
        thumb = static_cast<int>(static_cast<long long>(length) * track /
                                 (static_cast<long long>(length) + m_nRange));
        // The thumb is kept at least as long as the bar is thick, so it can still be grabbed.
        // Range 10000 would give 3, which is raised to 16.
        if (thumb < thickness) {
            thumb = (std::min)(thickness, track);
        }
        // Example continued: position 50 gives (168-112)*50/100 = 28, so the thumb spans 44..156
        // and the rail grip spans 92..108 around centre 100.
        offset = static_cast<int>(static_cast<long long>(track - thumb) * m_nScrollPos / m_nRange);
    }
    m_parts[PartThumb].rc = span(b1 + offset, b1 + offset + thumb);
    // The rail grip: a square of the bar's thickness centred on the thumb.
    const int centre = b1 + offset + thumb / 2;
    m_parts[PartRail].rc = span(centre - thickness / 2, centre - thickness / 2 + thickness);
}

void CScrollBarUI::Step(int direction, bool page) {
    // With an owner, the owner scrolls its content and is expected to update this bar. This method
    // neither moves the position nor notifies in that case.
    if (m_pOwner) {
        if (m_bHorizontal) {
            if (page) {
                direction < 0 ? m_pOwner->ScrollPageLeft() : m_pOwner->ScrollPageRight();
            } else {
                direction < 0 ? m_pOwner->ScrollLineLeft() : m_pOwner->ScrollLineRight();
            }
        } else if (page) {
            direction < 0 ? m_pOwner->ScrollPageUp() : m_pOwner->ScrollPageDown();
        } else {
            direction < 0 ? m_pOwner->ScrollLineUp() : m_pOwner->ScrollLineDown();
        }
        return;
    }
    const int length = m_bHorizontal ? GetWidth() : GetHeight();
    // Without an owner, a page is the bar's own length in pixels and a line is m_nLineSize.
    const int amount = page ? length : m_nLineSize;
    SetScrollPos(m_nScrollPos + direction * amount);
    AfterOwnStep();
}

void CScrollBarUI::AfterOwnStep() {
    Invalidate();
    if (m_pManager) {
        m_pManager->RaiseNotification(this, L"scroll");
    }
}

void CScrollBarUI::LineUp() {
    Step(-1, false);
}

void CScrollBarUI::LineDown() {
    Step(1, false);
}

void CScrollBarUI::PageUp() {
    Step(-1, true);
}

void CScrollBarUI::PageDown() {
    Step(1, true);
}

void CScrollBarUI::HandleEvent(TControlEventUI& event) {
    // With mouse input off, mouse events skip the bar; other events, such as timers, are still
    // handled here.
    if (!m_bMouseEnabled && IsMouseEvent(event.Type)) {
        PassOn(event);
        return;
    }
    switch (event.Type) {
    case EventButtonDown:
    // A double click counts as another press, so rapid clicks on a button keep stepping.
    case EventDoubleClick:
        OnButtonDown(event.ptMouse);
        return;
    case EventButtonUp:
        OnButtonUp();
        return;
    case EventMouseMove:
        OnMouseMove(event.ptMouse);
        return;
    case EventTimer:
        // Only the bar's own repeat timer is taken; other timer IDs go to the owner.
        if (event.wParam != RepeatTimerId) {
            break;
        }
        OnRepeatTimer();
        return;
    case EventMouseEnter:
    case EventMouseLeave:
        OnMouseCrossing(event.Type == EventMouseEnter, event.ptMouse);
        return;
    default:
        break;
    }
    PassOn(event);
}

// What the bar does not take goes to the container that owns it.
void CScrollBarUI::PassOn(TControlEventUI& event) {
    if (m_pOwner) {
        m_pOwner->HandleEvent(event);
    } else {
        CControlUI::HandleEvent(event);
    }
}

void CScrollBarUI::OnButtonDown(POINT pt) {
    if (!IsEnabled()) {
        return;
    }
    auto& thumb = m_parts[PartThumb];
    m_nRepeatCount = 0;
    // The timer starts for every press, including one that lands outside all parts, and the count
    // starts again from zero.
    if (m_pManager) {
        (void)m_pManager->StartControlTimer(this, RepeatTimerId, 50);
    }
    // Hit testing runs in this order: first button, second button, thumb, then the track for
    // anything else.
    if (::PtInRect(&m_parts[PartButton1].rc, pt)) {
        m_parts[PartButton1].state |= StatePushed;
        LineUp();
    } else if (::PtInRect(&m_parts[PartButton2].rc, pt)) {
        m_parts[PartButton2].state |= StatePushed;
        LineDown();
    } else if (::PtInRect(&thumb.rc, pt)) {
        thumb.state |= StateCaptured | StatePushed;
        // A thumb press only records where the drag started; OnMouseMove turns motion into an
        // offset, and the timer applies it.
        m_ptDragStart = pt;
        m_nDragStartPos = m_nScrollPos;
        m_nDragOffset = 0;
    } else {
        m_uBarState |= StatePushed;
        // A press on the track pages toward the side of the thumb that was clicked.
        const bool before = m_bHorizontal ? pt.x < thumb.rc.left : pt.y < thumb.rc.top;
        before ? PageUp() : PageDown();
    }
    Invalidate();
}

void CScrollBarUI::OnButtonUp() {
    if (m_pManager) {
        m_pManager->StopControlTimer(this, RepeatTimerId);
    }
    // Every part's pressed bits are cleared, not only the part that was pressed.
    m_parts[PartThumb].state &= ~(StateCaptured | StatePushed);
    m_parts[PartButton1].state &= ~StatePushed;
    m_parts[PartButton2].state &= ~StatePushed;
    m_uBarState &= ~StatePushed;
    Invalidate();
}

void CScrollBarUI::OnMouseMove(POINT pt) {
    auto& thumb = m_parts[PartThumb];
    if (thumb.state & StateCaptured) {
        const int length = m_bHorizontal ? GetWidth() : GetHeight();
        const int thickness = m_bHorizontal ? GetHeight() : GetWidth();
        const int thumbLength =
            m_bHorizontal ? thumb.rc.right - thumb.rc.left : thumb.rc.bottom - thumb.rc.top;
        // The divisor is the pixel travel left for the thumb after two thicknesses and the thumb.
        // Example: length 200, thickness 16 and a thumb of 112 give 56; a move of 28 pixels with
        // range 100 gives an offset of 50.
        const int divisor = length - 2 * thickness - thumbLength;
        // A zero divisor keeps the previous offset.
        if (divisor != 0) {
            const int moved = m_bHorizontal ? pt.x - m_ptDragStart.x : pt.y - m_ptDragStart.y;
            m_nDragOffset = static_cast<int>(static_cast<long long>(moved) * m_nRange / divisor);
        }
        return;
    }
    const bool over = ::PtInRect(&thumb.rc, pt) != FALSE;
    const bool wasHot = (thumb.state & StateHot) != 0;
    // Only a change of hover repaints, so moving within the thumb costs nothing.
    if (over != wasHot && IsEnabled()) {
        thumb.state = over ? (thumb.state | StateHot) : (thumb.state & ~StateHot);
        Invalidate();
    }
}

// A dragged thumb moves on the timer, not on every mouse move; a held button or track steps again
// after the first five ticks.
void CScrollBarUI::OnRepeatTimer() {
    const auto& thumb = m_parts[PartThumb];
    ++m_nRepeatCount;
    if (thumb.state & StateCaptured) {
        const int pos = m_nDragStartPos + m_nDragOffset;
        if (m_pOwner) {
            // Only the coordinate on the bar's axis is replaced; the owner's other offset stays as
            // it was.
            SIZE offset = m_pOwner->GetScrollOffset();
            (m_bHorizontal ? offset.cx : offset.cy) = pos;
            m_pOwner->SetScrollOffset(offset);
        } else {
            // SetScrollPos clamps the dragged position to 0..range.
            SetScrollPos(pos);
        }
        return;
    }
    if (m_nRepeatCount <= 5) {
        return;
    }
    if (m_parts[PartButton1].state & StatePushed) {
        LineUp();
    } else if (m_parts[PartButton2].state & StatePushed) {
        LineDown();
    } else if (m_uBarState & StatePushed) {
        // The held track repeats toward the current cursor, converted to client coordinates. It
        // stops paging once the thumb reaches the cursor, because then neither side test holds.
        POINT cursor = {0, 0};
        ::GetCursorPos(&cursor);
        if (m_pManager && m_pManager->GetWindow()) {
            ::ScreenToClient(m_pManager->GetWindow(), &cursor);
        }
        const bool before = m_bHorizontal ? cursor.x < thumb.rc.left : cursor.y < thumb.rc.top;
        const bool after = m_bHorizontal ? cursor.x >= thumb.rc.right : cursor.y >= thumb.rc.bottom;
        if (before) {
            PageUp();
        } else if (after) {
            PageDown();
        }
    }
}

void CScrollBarUI::OnMouseCrossing(bool entered, POINT pt) {
    if (!IsEnabled()) {
        return;
    }
    auto& thumb = m_parts[PartThumb];
    if (entered) {
        // Entering marks both buttons and the track hot wherever the pointer is; the thumb is
        // marked only when it is under the pointer.
        m_parts[PartButton1].state |= StateHot;
        m_parts[PartButton2].state |= StateHot;
        if (::PtInRect(&thumb.rc, pt)) {
            thumb.state |= StateHot;
        }
        m_uBarState |= StateHot;
    } else {
        m_parts[PartButton1].state &= ~StateHot;
        m_parts[PartButton2].state &= ~StateHot;
        thumb.state &= ~StateHot;
        m_uBarState &= ~StateHot;
    }
    Invalidate();
}

void CScrollBarUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    if (!AttributeTable().Apply(*this, name, value)) {
        CControlUI::ApplyAttribute(name, value);
    }
}

template <int Part, int State> void CScrollBarUI::SetPartImage(CControlUI& control, LPCWSTR descriptor) {
    // One instantiation per part and state lets the table hold plain function pointers; the cast
    // relies on the table being applied only to scroll bars.
    auto& self = static_cast<CScrollBarUI&>(control);
    self.m_parts[Part].images[State] = descriptor;
    self.Invalidate();
}

const TAttrTableUI<CControlUI>& CScrollBarUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    // Each attribute is applied when it is read. A "value" is clamped to whatever range is set by
    // then, so a value read before a larger "range" is cut down.
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"button1normalimage", F::Image, &CScrollBarUI::SetPartImage<PartButton1, 0>},
        {L"button1hotimage", F::Image, &CScrollBarUI::SetPartImage<PartButton1, 1>},
        {L"button1pushedimage", F::Image, &CScrollBarUI::SetPartImage<PartButton1, 2>},
        {L"button1disabledimage", F::Image, &CScrollBarUI::SetPartImage<PartButton1, 3>},
        {L"button2normalimage", F::Image, &CScrollBarUI::SetPartImage<PartButton2, 0>},
        {L"button2hotimage", F::Image, &CScrollBarUI::SetPartImage<PartButton2, 1>},
        {L"button2pushedimage", F::Image, &CScrollBarUI::SetPartImage<PartButton2, 2>},
        {L"button2disabledimage", F::Image, &CScrollBarUI::SetPartImage<PartButton2, 3>},
        {L"thumbnormalimage", F::Image, &CScrollBarUI::SetPartImage<PartThumb, 0>},
        {L"thumbhotimage", F::Image, &CScrollBarUI::SetPartImage<PartThumb, 1>},
        {L"thumbpushedimage", F::Image, &CScrollBarUI::SetPartImage<PartThumb, 2>},
        {L"thumbdisabledimage", F::Image, &CScrollBarUI::SetPartImage<PartThumb, 3>},
        {L"railnormalimage", F::Image, &CScrollBarUI::SetPartImage<PartRail, 0>},
        {L"railhotimage", F::Image, &CScrollBarUI::SetPartImage<PartRail, 1>},
        {L"railpushedimage", F::Image, &CScrollBarUI::SetPartImage<PartRail, 2>},
        {L"raildisabledimage", F::Image, &CScrollBarUI::SetPartImage<PartRail, 3>},
        {L"bknormalimage", F::Image, &CScrollBarUI::SetPartImage<PartBack, 0>},
        {L"bkhotimage", F::Image, &CScrollBarUI::SetPartImage<PartBack, 1>},
        {L"bkpushedimage", F::Image, &CScrollBarUI::SetPartImage<PartBack, 2>},
        {L"bkdisabledimage", F::Image, &CScrollBarUI::SetPartImage<PartBack, 3>},
        {L"hor", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CScrollBarUI&>(c).SetHorizontal(ReadAttrBool(v)); }},
        {L"linesize", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CScrollBarUI&>(c).SetLineSize(ReadAttrInt(v)); }},
        {L"range", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CScrollBarUI&>(c).SetScrollRange(ReadAttrInt(v)); }},
        {L"value", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CScrollBarUI&>(c).SetScrollPos(ReadAttrInt(v)); }},
        {L"showbutton1", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CScrollBarUI&>(c).SetShowButton1(ReadAttrBool(v)); }},
        {L"showbutton2", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CScrollBarUI&>(c).SetShowButton2(ReadAttrBool(v)); }},
    };
    static const TAttrTableUI<CControlUI> kTable = {L"ScrollBarUI", &CControlUI::AttributeTable(), kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

void CScrollBarUI::PaintPart(HDC hdc, int part, bool outlineWhenMissing) {
    TPartUI& p = m_parts[part];
    if (p.rc.right <= p.rc.left || p.rc.bottom <= p.rc.top) {
        return;
    }
    // The background follows the bar's own hot and pushed bits, and the rail grip follows the
    // thumb's state, so the grip lights up together with the thumb.
    const UINT state =
        part == PartBack ? m_uBarState : (part == PartRail ? m_parts[PartThumb].state : p.state);
    int chosen = -1;
    // Images are chosen in the order disabled, pushed, hot, normal. A state with a blank image
    // falls through to the next one.
    if (!IsEnabled() && !p.images[3].IsBlank()) {
        chosen = 3;
    } else if ((state & StatePushed) && !p.images[2].IsBlank()) {
        chosen = 2;
    } else if ((state & StateHot) && !p.images[1].IsBlank()) {
        chosen = 1;
    } else if (!p.images[0].IsBlank()) {
        chosen = 0;
    }
    if (chosen < 0) {
        if (outlineWhenMissing) {
            // Buttons and the thumb with no usable image get a 2-pixel outline so they stay
            // visible; the background and the rail do not.
            CRendererUI::StrokeRect(hdc, p.rc, 2, kMissingImageOutline);
        }
        return;
    }
    CUIString modifier;
    // The dest is relative to the bar's top-left corner. Example: a thumb whose top is at 144 in a
    // bar whose top is at 100 gets dest top 44.
    modifier.Printf(L"dest='%d,%d,%d,%d'", static_cast<int>(p.rc.left - m_rcItem.left),
                    static_cast<int>(p.rc.top - m_rcItem.top), static_cast<int>(p.rc.right - m_rcItem.left),
                    static_cast<int>(p.rc.bottom - m_rcItem.top));
    if (!DrawImageDescriptor(hdc, p.images[chosen].Text(), modifier.Text())) {
        p.images[chosen].Clear();
    }
}

void CScrollBarUI::Paint(HDC hdc, const RECT& dirty) {
    // The clipped paint area is kept in m_rcPaint for the draw calls that follow.
    if (!::IntersectRect(&m_rcPaint, &dirty, &m_rcItem)) {
        return;
    }
    PaintPart(hdc, PartBack, false);
    if (m_bShowButton1) {
        PaintPart(hdc, PartButton1, true);
    }
    if (m_bShowButton2) {
        PaintPart(hdc, PartButton2, true);
    }
    PaintPart(hdc, PartThumb, true);
    // The rail is drawn last, on top of the thumb. It is skipped when its rectangle does not
    // overlap the bar, as when PlaceParts zeroed it.
    if (Meets(m_parts[PartRail].rc, m_rcItem)) {
        PaintPart(hdc, PartRail, false);
    }
}

} // namespace Tamsk
