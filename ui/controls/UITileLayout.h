#pragma once
// A container that arranges its children in a grid: rows filled left to right, cells of one width, each
// row as high as its tallest child needs, each child centred in its cell.

#include "ui/controls/UIContainer.h"

namespace Tamsk {

// The column count for an inner width: inner width / item width when an item width is set, else the
// stored count; never below 1.
int TileColumnCount(int innerWidth, int itemWidth, int columns) noexcept;

// Where a cell sits in its row; the child padding is shared between neighbours, half on each side.
struct TTileSlotUI {
    bool bFirstInRow = false;
    bool bLastInRow = false;
};
TTileSlotUI TileSlot(int index, int columns) noexcept;

// The width a child may measure itself against while its row's height is found.
int TileMeasureWidth(int cellWidth, const RECT& padding, int childPadding, TTileSlotUI slot) noexcept;

// The cell of a child whose column starts at x in a row starting at y.
RECT TileCellRect(int x, int y, int cellWidth, int rowHeight, const RECT& padding, int childPadding,
                  TTileSlotUI slot) noexcept;

// A child of the given size centred in its cell (integer halves, rounding towards zero).
RECT TileCentredRect(const RECT& cell, SIZE size) noexcept;

class CTileLayoutUI : public CContainerUI {
public:
    LPCWSTR ClassName() const override;
    void* InterfaceFor(LPCWSTR name) override;
    void SetBounds(RECT rc) override;
    void ApplyAttribute(LPCWSTR name, LPCWSTR value) override;
    static const TAttrTableUI<CControlUI>& AttributeTable() noexcept;

    SIZE GetItemSize() const noexcept { return SIZE{m_nItemWidth, m_nItemHeight}; }
    void SetItemSize(SIZE size);
    int GetColumns() const noexcept { return m_nColumns; }
    // Counts below 1 are ignored.
    void SetColumns(int columns);

private:
    // The height of the row that starts with child start: its tallest child with its vertical padding.
    int RowHeight(int start, int cellWidth, int placed) const;

    int m_nItemWidth = 0;
    int m_nItemHeight = 0;
    int m_nColumns = 1;
};

} // namespace Tamsk
