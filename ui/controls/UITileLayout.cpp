/*
 * Arranges children in a grid. The free functions compute the column count, a cell's place in its
 * row, the width a child is measured against, the cell rectangle and the centred child rectangle.
 * CTileLayoutUI::SetBounds walks the visible, non-floating children in order, counting them with
 * placed. At the first child of each row it calls RowHeight to size the whole row before placing
 * children in cells. When an item width is set, m_nColumns is overwritten on every layout. Scroll
 * positions shift the grid's origin, and the content height is reported to UpdateScrollBars.
 */
#include "ui/controls/UITileLayout.h"

#include <cwchar>
#include <iterator>

#include "ui/core/UIAttrValue.h"
#include "ui/controls/UIScrollBar.h"

namespace Tamsk {

int TileColumnCount(int innerWidth, int itemWidth, int columns) noexcept {
    if (itemWidth > 0) {
        // With an item width set, the count comes from the width: 350 / 100 gives 3 columns. With
        // an item width of 0, the stored count stands.
        columns = innerWidth / itemWidth;
    }
    // An inset wider than the layout makes the inner width negative: still one column, never a count that
    // the row arithmetic would divide by or step backwards with.
    return columns < 1 ? 1 : columns;
}

TTileSlotUI TileSlot(int index, int columns) noexcept {
    TTileSlotUI slot;
    // The index counts placed children, not raw child indices. With one column every cell is both
    // first and last.
    slot.bFirstInRow = index % columns == 0;
    slot.bLastInRow = (index + 1) % columns == 0;
    return slot;
}

int TileMeasureWidth(int cellWidth, const RECT& padding, int childPadding, TTileSlotUI slot) noexcept {
    int width = cellWidth - padding.left - padding.right;
    if (slot.bFirstInRow || slot.bLastInRow) {
        // Edge cells give up half the child padding and middle cells give up all of it. With a
        // cell width of 100, padding of 5 on each side and a child padding of 10, an edge cell
        // measures 85 and a middle one 80.
        width -= childPadding / 2;
    } else {
        width -= childPadding;
    }
    return width;
}

RECT TileCellRect(int x, int y, int cellWidth, int rowHeight, const RECT& padding, int childPadding,
                  TTileSlotUI slot) noexcept {
    const int half = childPadding / 2;
    RECT cell{};
    cell.left = x + padding.left + (slot.bFirstInRow ? 0 : half);
    cell.right = x + cellWidth - padding.right - (slot.bLastInRow ? 0 : half);
    cell.top = y + padding.top;
    // The top gives way to the child's top padding, but the bottom is the row's bottom, so the
    // cell height equals rowHeight - padding.top, the same as availHeight in SetBounds.
    cell.bottom = y + rowHeight;
    return cell;
}

RECT TileCentredRect(const RECT& cell, SIZE size) noexcept {
    // With a cell from 0 to 100 and a width of 51, left is (100 - 51) / 2 = 24 and the rectangle
    // spans 24..75.
    const LONG left = (cell.left + cell.right - size.cx) / 2;
    const LONG top = (cell.top + cell.bottom - size.cy) / 2;
    return RECT{left, top, left + size.cx, top + size.cy};
}

LPCWSTR CTileLayoutUI::ClassName() const {
    return L"TileLayoutUI";
}

void* CTileLayoutUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"TileLayout") == 0) {
        return static_cast<CTileLayoutUI*>(this);
    }
    return CContainerUI::InterfaceFor(name);
}

void CTileLayoutUI::SetItemSize(SIZE size) {
    // Setting the same size again skips the relayout.
    if (m_nItemWidth == size.cx && m_nItemHeight == size.cy) {
        return;
    }
    m_nItemWidth = size.cx;
    m_nItemHeight = size.cy;
    RequestLayout();
}

void CTileLayoutUI::SetColumns(int columns) {
    // The count takes effect only when no item width is set, since SetBounds then keeps the stored
    // count.
    if (columns <= 0) {
        return;
    }
    m_nColumns = columns;
    RequestLayout();
}

void CTileLayoutUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    if (!AttributeTable().Apply(*this, name, value)) {
        CContainerUI::ApplyAttribute(name, value);
    }
}

const TAttrTableUI<CControlUI>& CTileLayoutUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"itemsize", F::Size,
         [](CControlUI& c, LPCWSTR v) { static_cast<CTileLayoutUI&>(c).SetItemSize(ReadAttrSize(v)); }},
        {L"columns", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CTileLayoutUI&>(c).SetColumns(ReadAttrInt(v)); }},
    };
    static const TAttrTableUI<CControlUI> kTable = {L"TileLayoutUI", &CContainerUI::AttributeTable(),
                                                    kEntries, static_cast<int>(std::size(kEntries))};
    return kTable;
}

int CTileLayoutUI::RowHeight(int start, int cellWidth, int placed) const {
    int height = 0;
    // j continues the slot count from placed, so the row ends at the child that fills its last
    // column, even when hidden or floating children sit in between.
    int j = placed;
    for (int k = start; k < m_aChildren.Count(); ++k) {
        auto* child = static_cast<CControlUI*>(m_aChildren[k]);
        if (!child->IsVisible() || child->IsFloating()) {
            continue;
        }
        const RECT q = child->GetPadding();
        int width = TileMeasureWidth(cellWidth, q, m_nChildPadding, TileSlot(j, m_nColumns));
        width = ClampChildSize(width, child->GetMinWidth(), child->GetMaxWidth());
        // Each child's height is clamped before its vertical padding is added, and the row takes
        // the largest result.
        SIZE sz = child->MeasureSize(SIZE{width, 9999});
        sz.cx = ClampChildSize(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
        sz.cy = ClampChildSize(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
        const int needed = q.top + q.bottom + sz.cy;
        if (needed > height) {
            height = needed;
        }
        if ((j + 1) % m_nColumns == 0) {
            break;
        }
        ++j;
    }
    return height;
}

void CTileLayoutUI::SetBounds(RECT rc) {
    CControlUI::SetBounds(rc);
    RECT inner = {m_rcLayout.left + m_rcInset.left, m_rcLayout.top + m_rcInset.top,
                  m_rcLayout.right - m_rcInset.right, m_rcLayout.bottom - m_rcInset.bottom};
    if (m_aChildren.IsEmpty()) {
        // With no children, the scroll bars are updated with zero content.
        UpdateScrollBars(inner, 0, 0);
        return;
    }
    const bool vbar = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible();
    const bool hbar = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
    // Visible scroll bars are taken from the inner area before the columns are counted.
    if (vbar) {
        inner.right -= m_pVerticalScrollBar->GetFixedWidth();
    }
    if (hbar) {
        inner.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    }

    const int innerWidth = inner.right - inner.left;
    m_nColumns = TileColumnCount(innerWidth, m_nItemWidth, m_nColumns);
    // The width shared by the columns includes the horizontal scroll range, so a scrolled grid
    // spans the whole scrollable width. With an inner width of 300, no horizontal bar and 3
    // columns, each cell is 100 wide.
    const int cellWidth = (innerWidth + (hbar ? m_pHorizontalScrollBar->GetScrollRange() : 0)) / m_nColumns;

    // The grid's origin moves against the scroll positions, so scrolling shifts every cell.
    const int rowStartX = inner.left - (hbar ? m_pHorizontalScrollBar->GetScrollPos() : 0);
    int x = rowStartX;
    int y = inner.top - (vbar ? m_pVerticalScrollBar->GetScrollPos() : 0);
    int rowHeight = 0;
    int placed = 0;
    int needed = 0;
    for (int i = 0; i < m_aChildren.Count(); ++i) {
        auto* child = static_cast<CControlUI*>(m_aChildren[i]);
        if (!child->IsVisible()) {
            continue;
        }
        if (child->IsFloating()) {
            PlaceFloatingChild(i);
            continue;
        }
        if (placed % m_nColumns == 0) {
            // Each row's height is found once, at its first placed child, and reused for the rest
            // of that row.
            rowHeight = RowHeight(i, cellWidth, placed);
        }
        const RECT p = child->GetPadding();
        const TTileSlotUI slot = TileSlot(placed, m_nColumns);
        const RECT cell = TileCellRect(x, y, cellWidth, rowHeight, p, m_nChildPadding, slot);

        const int availWidth = cell.right - cell.left;
        const int availHeight = rowHeight - p.top;
        SIZE sz = child->MeasureSize(SIZE{availWidth, availHeight});
        // A zero measured size means the child fills its cell in that direction.
        if (sz.cx == 0) {
            sz.cx = availWidth;
        }
        if (sz.cy == 0) {
            sz.cy = availHeight;
        }
        sz.cx = ClampChildSize(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
        sz.cy = ClampChildSize(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
        child->SetBounds(TileCentredRect(cell, sz));

        ++placed;
        // A full row sends x back to the row start and moves y down by the row height plus the
        // child padding.
        if (placed % m_nColumns != 0) {
            x += cellWidth;
        } else {
            x = rowStartX;
            y += rowHeight + m_nChildPadding;
            rowHeight = 0;
        }
        // The content height is the last placed cell's bottom measured from the unscrolled top.
        // Each child overwrites it, so the final child's row decides.
        needed = cell.bottom - inner.top + (vbar ? m_pVerticalScrollBar->GetScrollPos() : 0);
    }
    // Only a content height is reported; the horizontal content size is passed as 0.
    UpdateScrollBars(inner, 0, needed);
}

} // namespace Tamsk
