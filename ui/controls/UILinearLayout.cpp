/*
 * Stacks a container's children along one axis, chosen by m_bVertical, and lets the user drag a
 * separator band on one edge to resize the layout. ArrangeChildren measures children twice: first
 * to share leftover length among children that report 0, then to place each one. The vertical and
 * horizontal SetBounds then update the scroll bars. A drag starts on a button press inside
 * SeparatorRect and edits m_rcDrag on each move. It is committed to m_rcLayout on release. Without
 * immediate mode, an after-paint hook draws the band as a preview until then.
 */
#include "ui/controls/UILinearLayout.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "ui/core/UIAttrValue.h"
#include "ui/controls/UIScrollBar.h"
#include "ui/core/UIManager.h"
#include "ui/render/UIRender.h"

namespace Tamsk {

// ---------------------------------------------------------------------------------------------------------
// Separators

UINT CLinearLayoutBaseUI::ControlFlags() const {
    // Cursor events are requested only when the control is enabled and has a separator.
    return (IsEnabled() && m_nSepSize != 0) ? FlagSetCursor : 0;
}

void CLinearLayoutBaseUI::SetSeparatorImmediate(bool immediate) {
    m_bImmediateSep = immediate;
    // Turning immediate mode on mid-drag unregisters the after-paint hook. The release would not
    // remove it otherwise, because it only removes the hook when not in immediate mode.
    if (immediate && (m_uDragState & DragInProgress) && m_pManager) {
        m_pManager->RemoveAfterPaint(this);
    }
}

void CLinearLayoutBaseUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    // The table is picked by the current axis, so only "sepheight" applies to a vertical layout
    // and only "sepwidth" to a horizontal one.
    const TAttrTableUI<CControlUI>& table =
        m_bVertical ? CVerticalLayoutUI::AttributeTable() : CHorizontalLayoutUI::AttributeTable();
    if (!table.Apply(*this, name, value)) {
        CContainerUI::ApplyAttribute(name, value);
    }
}

RECT CLinearLayoutBaseUI::SeparatorRect() const {
    // During a drag, the band follows the rectangle being dragged instead of the committed one.
    const RECT rc = (m_uDragState & DragInProgress) ? m_rcDrag : m_rcLayout;
    const int s = m_nSepSize;
    RECT band;
    if (m_bVertical) {
        // A negative size puts the band on the top or left edge, with a thickness of -s. A
        // positive size puts it on the bottom or right edge. The band is clamped inside rc. For
        // example, with left 0, right 200 and s=4, the band is 196 to 200; with s=-4 it is 0 to 4.
        band = s < 0 ? RECT{rc.left, rc.top, rc.right, (std::min)(rc.top - s, rc.bottom)}
                     : RECT{rc.left, (std::max)(rc.bottom - s, rc.top), rc.right, rc.bottom};
    } else {
        band = s < 0 ? RECT{rc.left, rc.top, (std::min)(rc.left - s, rc.right), rc.bottom}
                     : RECT{(std::max)(rc.right - s, rc.left), rc.top, rc.right, rc.bottom};
    }
    // The band is computed in layout units and returned in pixels to match mouse points.
    return Scale().Edges(band);
}

void CLinearLayoutBaseUI::HandleEvent(TControlEventUI& event) {
    if (m_nSepSize != 0) {
        const bool dragging = (m_uDragState & DragInProgress) != 0;
        if (event.Type == EventButtonDown && IsEnabled()) {
            const RECT band = SeparatorRect();
            // A press outside the band falls through to the container.
            if (::PtInRect(&band, event.ptMouse)) {
                m_uDragState |= DragInProgress;
                m_ptLastMouse = event.ptMouse;
                m_rcDrag = m_rcLayout;
                if (!m_bImmediateSep && m_pManager) {
                    m_pManager->AddAfterPaint(this);
                }
                return;
            }
        } else if (event.Type == EventButtonUp && dragging) {
            m_uDragState &= ~DragInProgress;
            // Release commits the dragged rectangle both as the layout rectangle and, in pixels,
            // as the item rectangle. It then asks the parent to lay out again.
            m_rcLayout = m_rcDrag;
            m_rcItem = Scale().Edges(m_rcDrag);
            if (!m_bImmediateSep && m_pManager) {
                m_pManager->RemoveAfterPaint(this);
            }
            RequestParentLayout();
            return;
        } else if (event.Type == EventMouseMove && dragging) {
            const int s = m_nSepSize;
            const bool lowEdge = s < 0; // the band sits on the top (left) edge
            // The drag rectangle is in layout units, the mouse in the window's pixels.
            const CDpiScaleUI scale = Scale();
            const int mouse = scale.ToUnits(m_bVertical ? event.ptMouse.y : event.ptMouse.x);
            const int last = scale.ToUnits(m_bVertical ? m_ptLastMouse.y : m_ptLastMouse.x);
            // edge references the moving side of m_rcDrag, so assigning to it resizes the drag
            // rectangle. opposite stays put.
            LONG& edge = m_bVertical ? (lowEdge ? m_rcDrag.top : m_rcDrag.bottom)
                                     : (lowEdge ? m_rcDrag.left : m_rcDrag.right);
            const int opposite = m_bVertical ? (lowEdge ? m_rcDrag.bottom : m_rcDrag.top)
                                             : (lowEdge ? m_rcDrag.right : m_rcDrag.left);
            const int minSize = m_bVertical ? m_nMinHeight : m_nMinWidth;
            const int maxSize = m_bVertical ? m_nMaxHeight : m_nMaxWidth;
            const int delta = mouse - last;
            // A move away from the band counts only once the mouse is back over the edge.
            const bool awayFromBand = lowEdge ? (delta > 0 && mouse < edge) : (delta < 0 && mouse > edge);
            const RECT oldBand = SeparatorRect();
            if (delta != 0 && !awayFromBand) {
                const int oldSize = lowEdge ? opposite - edge : edge - opposite;
                int size = lowEdge ? opposite - (edge + delta) : (edge + delta) - opposite;
                // Pushing further past a limit already reached keeps the old size. Otherwise the
                // size is clamped. For example, with a bottom band, top 0, edge 100, min 50 and
                // delta -70, the size would be 30, so it becomes 50 and the edge moves to 50.
                if ((size < minSize && oldSize <= minSize) || (size > maxSize && oldSize >= maxSize)) {
                    size = oldSize;
                } else {
                    size = ClampChildSize(size, minSize, maxSize);
                }
                edge = lowEdge ? opposite - size : opposite + size;
                m_ptLastMouse = event.ptMouse;
                if (m_bVertical) {
                    // The fixed size is updated so the parent's next layout keeps the dragged
                    // length.
                    m_nFixedHeight = m_rcDrag.bottom - m_rcDrag.top;
                } else {
                    m_nFixedWidth = m_rcDrag.right - m_rcDrag.left;
                }
                if (m_bImmediateSep) {
                    // Immediate mode resizes on every move instead of waiting for release.
                    m_rcLayout = m_rcDrag;
                    m_rcItem = scale.Edges(m_rcDrag);
                    RequestParentLayout();
                } else if (m_pManager) {
                    const RECT newBand = SeparatorRect();
                    // The old and new bands and their union are invalidated, so the preview's
                    // previous position is repainted away.
                    m_pManager->InvalidateArea(oldBand);
                    m_pManager->InvalidateArea(newBand);
                    RECT over = newBand;
                    ::UnionRect(&over, &oldBand, &newBand);
                    m_pManager->InvalidateArea(over);
                }
            }
            return;
        } else if (event.Type == EventSetCursor) {
            const RECT band = SeparatorRect();
            if (IsEnabled() && ::PtInRect(&band, event.ptMouse)) {
                ::SetCursor(::LoadCursorW(nullptr, m_bVertical ? IDC_SIZENS : IDC_SIZEWE));
                return;
            }
        }
    }
    CContainerUI::HandleEvent(event);
}

void CLinearLayoutBaseUI::PaintAfterChildren(HDC hdc, const RECT& /*dirty*/) {
    if ((m_uDragState & DragInProgress) && !m_bImmediateSep) {
        // This runs only for the non-immediate preview and paints the current band with a fixed
        // fill colour.
        CRendererUI::FillColor(hdc, SeparatorRect(), 0xAA000000);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Arrangement along the axis

bool CLinearLayoutBaseUI::ArrangeChildren(const RECT& rc, RECT& inner, int& needed) {
    // The container's own rectangle is set first, so InnerLayoutRect reflects the new bounds.
    CControlUI::SetBounds(rc);
    inner = InnerLayoutRect();
    const bool vBar = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible();
    const bool hBar = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
    needed = 0;
    if (m_aChildren.IsEmpty()) {
        // With no children, only the scroll bars are updated. Returning false tells callers to
        // skip their own scroll bar work.
        UpdateScrollBars(inner, 0, 0);
        return false;
    }
    SIZE available = {inner.right - inner.left, inner.bottom - inner.top};
    if (hBar) {
        // A visible horizontal bar widens the available space by its scroll range, so children can
        // be laid out wider than the viewport.
        available.cx += m_pHorizontalScrollBar->GetScrollRange();
    }

    // "Along" is the stacking axis (heights of a vertical layout), "across" the other one.
    const bool v = m_bVertical;
    const auto along = [v](const SIZE& sz) { return static_cast<int>(v ? sz.cy : sz.cx); };
    const auto across = [v](const SIZE& sz) { return static_cast<int>(v ? sz.cx : sz.cy); };
    const auto padBefore = [v](const RECT& pad) { return static_cast<int>(v ? pad.top : pad.left); };
    const auto padAfter = [v](const RECT& pad) { return static_cast<int>(v ? pad.bottom : pad.right); };
    const auto padsAcross = [v](const RECT& pad) {
        return static_cast<int>(v ? pad.left + pad.right : pad.top + pad.bottom);
    };
    const auto clampAlong = [v](const CControlUI* child, int size) {
        return v ? ClampChildSize(size, child->GetMinHeight(), child->GetMaxHeight())
                 : ClampChildSize(size, child->GetMinWidth(), child->GetMaxWidth());
    };
    const auto clampAcross = [v](const CControlUI* child, int size) {
        return v ? ClampChildSize(size, child->GetMinWidth(), child->GetMaxWidth())
                 : ClampChildSize(size, child->GetMinHeight(), child->GetMaxHeight());
    };

    int adjustable = 0;
    int fixedTotal = 0;
    int counted = 0;
    for (int i = 0; i < m_aChildren.Count(); ++i) {
        auto* child = static_cast<CControlUI*>(m_aChildren[i]);
        if (!child->IsVisible() || child->IsFloating()) {
            continue;
        }
        int size = along(child->MeasureSize(available));
        // A measured length of 0 marks a child that shares the leftover length. It adds only its
        // padding to fixedTotal.
        if (size == 0) {
            ++adjustable;
        } else {
            size = clampAlong(child, size);
        }
        const RECT pad = child->GetPadding();
        fixedTotal += size + padBefore(pad) + padAfter(pad);
        ++counted;
    }
    if (counted > 0) {
        // The gap between children counts once between each pair of counted children.
        fixedTotal += (counted - 1) * m_nChildPadding;
    }
    int expand = 0;
    if (adjustable > 0) {
        // Leftover length is split evenly with floor division and never goes below 0. For example,
        // 300 available, 100 fixed and 2 stretching children gives 100 each.
        expand = (std::max)(0, (along(available) - fixedTotal) / adjustable);
    }

    // Only the vertical layout's children scroll with the vertical bar.
    int x = inner.left;
    int y = inner.top;
    if (v && vBar) {
        // Scrolled content starts above or left of the inner rectangle by the scroll position.
        y -= m_pVerticalScrollBar->GetScrollPos();
    }
    if (hBar) {
        x -= m_pHorizontalScrollBar->GetScrollPos();
    }
    int remaining = along(available);
    for (int i = 0; i < m_aChildren.Count(); ++i) {
        auto* child = static_cast<CControlUI*>(m_aChildren[i]);
        if (!child->IsVisible()) {
            continue;
        }
        if (child->IsFloating()) {
            // Floating children are placed separately and take no space in the stack.
            PlaceFloatingChild(i);
            continue;
        }
        const RECT pad = child->GetPadding();
        remaining -= padBefore(pad);
        // Each child is measured against the length still left after the children before it.
        const SIZE measured =
            child->MeasureSize(v ? SIZE{available.cx, remaining} : SIZE{remaining, available.cy});
        // A stretching child gets the shared length, which is still clamped to its own minimum and
        // maximum.
        const int length = clampAlong(child, along(measured) == 0 ? expand : along(measured));
        int breadth = v ? child->GetFixedWidth() : child->GetFixedHeight();
        if (breadth == 0) {
            // Without a fixed cross size, a child fills the layout's cross size minus its cross
            // padding.
            breadth = (std::max)(0, across(available) - padsAcross(pad));
        }
        breadth = clampAcross(child, breadth);
        const int width = v ? breadth : length;
        const int height = v ? length : breadth;
        // Both padding offsets apply on both axes, with x and y advanced only along the stacking
        // axis.
        child->SetBounds(RECT{x + pad.left, y + pad.top, x + pad.left + width, y + pad.top + height});
        const int step = padBefore(pad) + length + padAfter(pad);
        (v ? y : x) += step + m_nChildPadding;
        // needed becomes the total length along the axis, including padding and the gaps added
        // below. The SetBounds methods compare it with the inner size.
        needed += step;
        remaining -= length + padAfter(pad) + m_nChildPadding;
    }
    if (counted > 0) {
        needed += (counted - 1) * m_nChildPadding;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Vertical

LPCWSTR CVerticalLayoutUI::ClassName() const {
    return L"VerticalLayoutUI";
}

void* CVerticalLayoutUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"VerticalLayout") == 0) {
        return static_cast<CVerticalLayoutUI*>(this);
    }
    return CContainerUI::InterfaceFor(name);
}

const TAttrTableUI<CControlUI>& CVerticalLayoutUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"sepheight", F::Int,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CLinearLayoutBaseUI&>(c).SetSeparatorSize(ReadAttrInt(v));
         }},
        {L"sepimm", F::Bool,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CLinearLayoutBaseUI&>(c).SetSeparatorImmediate(ReadAttrBool(v));
         }},
    };
    static const TAttrTableUI<CControlUI> kTable = {L"VerticalLayoutUI", &CContainerUI::AttributeTable(),
                                                    kEntries, static_cast<int>(std::size(kEntries))};
    return kTable;
}

void CVerticalLayoutUI::SetBounds(RECT rc) {
    RECT inner;
    int needed = 0;
    if (ArrangeChildren(rc, inner, needed)) {
        // The vertical layout reports its needed length in the last argument. The horizontal one
        // uses the middle argument.
        UpdateScrollBars(inner, 0, needed);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Horizontal

LPCWSTR CHorizontalLayoutUI::ClassName() const {
    return L"HorizontalLayoutUI";
}

void* CHorizontalLayoutUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"HorizontalLayout") == 0) {
        return static_cast<CHorizontalLayoutUI*>(this);
    }
    return CContainerUI::InterfaceFor(name);
}

const TAttrTableUI<CControlUI>& CHorizontalLayoutUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"sepwidth", F::Int,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CLinearLayoutBaseUI&>(c).SetSeparatorSize(ReadAttrInt(v));
         }},
        {L"sepimm", F::Bool,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CLinearLayoutBaseUI&>(c).SetSeparatorImmediate(ReadAttrBool(v));
         }},
    };
    static const TAttrTableUI<CControlUI> kTable = {L"HorizontalLayoutUI", &CContainerUI::AttributeTable(),
                                                    kEntries, static_cast<int>(std::size(kEntries))};
    return kTable;
}

void CHorizontalLayoutUI::SetBounds(RECT rc) {
    RECT inner;
    int needed = 0;
    if (!ArrangeChildren(rc, inner, needed)) {
        return;
    }
    // The horizontal bar follows the width the children need; the container's update handles the
    // vertical one.
    if (m_pHorizontalScrollBar) {
        const int width = inner.right - inner.left;
        // When the children are wider than the inner area, the bar is shown starting at position
        // 0, the inner height loses the bar's height, and the range is the overflow. For example,
        // a width of 300 with 420 needed gives 120.
        if (width < needed) {
            if (!m_pHorizontalScrollBar->IsVisible()) {
                m_pHorizontalScrollBar->SetVisible(true);
                m_pHorizontalScrollBar->SetScrollPos(0);
                inner.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
            }
            m_pHorizontalScrollBar->SetScrollRange(needed - width);
        } else if (m_pHorizontalScrollBar->IsVisible()) {
            // When everything fits again, the bar is hidden and reset, and its height is given
            // back to the inner area.
            m_pHorizontalScrollBar->SetVisible(false);
            m_pHorizontalScrollBar->SetScrollRange(0);
            m_pHorizontalScrollBar->SetScrollPos(0);
            inner.bottom += m_pHorizontalScrollBar->GetFixedHeight();
        }
    }
    UpdateScrollBars(inner, needed, 0);
}

} // namespace Tamsk
