// The arithmetic of the tile layout, the progress bar and the slider as tables, and the tab and tile
// layouts placing real controls (no window needed: placement does not involve the manager).
#include "tests/ui/controls/extras/ExtrasRect.h"

#include "ui/controls/UIProgress.h"
#include "ui/controls/UISlider.h"
#include "ui/controls/UITabLayout.h"
#include "ui/controls/UITileLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace Tamsk;

namespace {

CControlUI* FixedChild(int width, int height) {
    auto* c = new CControlUI;
    c->SetFixedWidth(width);
    c->SetFixedHeight(height);
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Tile layout arithmetic

TEST(TileArithmetic, ColumnCount) {
    struct Row {
        int innerWidth, itemWidth, columns, expected;
    } rows[] = {
        {300, 100, 1, 3}, // the item width decides
        {300, 0, 2, 2},   // without one the stored count stands
        {300, 400, 5, 1}, // an item wider than the layout: one column
        {299, 100, 1, 2}, // truncating
        {-20, 100, 4, 1}, // an inset wider than the layout
        {300, 0, 0, 1},   // never below one
        {300, 0, -3, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TileColumnCount(r.innerWidth, r.itemWidth, r.columns), r.expected)
            << r.innerWidth << "/" << r.itemWidth << " columns " << r.columns;
    }
}

TEST(TileArithmetic, CellsShareTheChildPadding) {
    const RECT none{0, 0, 0, 0};
    struct Row {
        int index, columns, childPadding;
        RECT padding;
        RECT cell; // for x = 100 * column, y = 0, cell width 100, row height 50
        int measureWidth;
    } rows[] = {
        {0, 3, 0, none, {0, 0, 100, 50}, 100},
        {1, 3, 0, none, {100, 0, 200, 50}, 100},
        // Child padding 10: first and last cells lose 5 on their inner side, the middle one 5 on both.
        {0, 3, 10, none, {0, 0, 95, 50}, 95},
        {1, 3, 10, none, {105, 0, 195, 50}, 90},
        {2, 3, 10, none, {205, 0, 300, 50}, 95},
        // The child's own padding; the top padding moves the cell's top, the bottom is the row's.
        {1, 3, 0, {4, 6, 8, 2}, {104, 6, 192, 50}, 88},
        // One column: first and last at once.
        {0, 1, 10, none, {0, 0, 100, 50}, 95},
    };
    for (const Row& r : rows) {
        const TTileSlotUI slot = TileSlot(r.index, r.columns);
        const int x = 100 * (r.index % r.columns);
        EXPECT_EQ(TileCellRect(x, 0, 100, 50, r.padding, r.childPadding, slot), r.cell)
            << "child " << r.index << " of " << r.columns << " columns, padding " << r.childPadding;
        EXPECT_EQ(TileMeasureWidth(100, r.padding, r.childPadding, slot), r.measureWidth)
            << "child " << r.index << " of " << r.columns << " columns, padding " << r.childPadding;
    }
}

TEST(TileArithmetic, ChildrenAreCentred) {
    struct Row {
        RECT cell;
        SIZE size;
        RECT expected;
    } rows[] = {
        {{0, 0, 100, 40}, {80, 40}, {10, 0, 90, 40}},
        {{150, 0, 300, 40}, {80, 40}, {185, 0, 265, 40}},
        {{0, 0, 100, 60}, {100, 20}, {0, 20, 100, 40}},
        {{0, 0, 101, 61}, {80, 40}, {10, 10, 90, 50}}, // odd room: halves round towards zero
        {{0, 0, 50, 40}, {80, 40}, {-15, 0, 65, 40}},  // a child wider than its cell overhangs both sides
        {{-99, 0, 0, 10}, {0, 10}, {-49, 0, -49, 10}}, // negative coordinates truncate towards zero
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TileCentredRect(r.cell, r.size), r.expected) << r.cell;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Tile layout placing children

namespace {

struct TilePlacement {
    const char* name;
    int width;
    SIZE itemSize;
    int columns;
    int childPadding;
    std::vector<SIZE> children;
    std::vector<RECT> expected;
};

} // namespace

TEST(TileLayout, PlacesRowsOfCentredChildren) {
    // clang-format off
    const TilePlacement cases[] = {
        {"five children, item size 100,50", 300, {100, 50}, 0, 0, {{80, 40}, {80, 40}, {80, 40}, {80, 40}, {80, 40}}, {{10, 0, 90, 40}, {110, 0, 190, 40}, {210, 0, 290, 40}, {10, 40, 90, 80}, {110, 40, 190, 80}}},
        {"two columns", 300, {0, 0}, 2, 0, {{80, 40}, {80, 40}, {80, 40}}, {{35, 0, 115, 40}, {185, 0, 265, 40}, {35, 40, 115, 80}}},
        {"item wider than the layout", 300, {400, 10}, 0, 0, {{80, 40}, {80, 40}}, {{110, 0, 190, 40}, {110, 40, 190, 80}}},
        {"child padding 10: narrower inner sides, 10 between rows", 300, {100, 0}, 0, 10, {{0, 20}, {0, 20}, {0, 20}, {0, 20}}, {{0, 0, 95, 20}, {105, 0, 195, 20}, {205, 0, 300, 20}, {0, 30, 95, 50}}},
        {"a child without height takes the row's", 300, {0, 0}, 2, 0, {{80, 0}, {80, 60}}, {{35, 0, 115, 60}, {185, 0, 265, 60}}},
        {"a row as high as its tallest child", 300, {0, 0}, 3, 0, {{50, 10}, {50, 30}, {50, 20}, {50, 10}}, {{25, 10, 75, 20}, {125, 0, 175, 30}, {225, 5, 275, 25}, {25, 30, 75, 40}}},
    };
    // clang-format on
    for (const TilePlacement& c : cases) {
        CTileLayoutUI tiles;
        if (c.itemSize.cx != 0 || c.itemSize.cy != 0) {
            tiles.SetItemSize(c.itemSize);
        }
        if (c.columns != 0) {
            tiles.SetColumns(c.columns);
        }
        tiles.SetChildPadding(c.childPadding);
        for (const SIZE& s : c.children) {
            ASSERT_TRUE(tiles.AddChild(FixedChild(s.cx, s.cy)));
        }
        tiles.SetBounds(RECT{0, 0, c.width, 500});
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(tiles.ChildAt(static_cast<int>(i))->GetBounds(), c.expected[i])
                << c.name << ", child " << i;
        }
    }
}

TEST(TileLayout, PaddingHiddenAndFloatingChildren) {
    CTileLayoutUI tiles;
    tiles.SetColumns(2);
    tiles.SetInset(RECT{10, 5, 10, 5});
    // A child with padding 0,10,0,0 and no height shares a 40-high row: it gets the row less its top.
    CControlUI* padded = FixedChild(40, 0);
    padded->SetPadding(RECT{0, 10, 0, 0});
    CControlUI* tall = FixedChild(40, 40);
    CControlUI* hidden = FixedChild(40, 40);
    hidden->SetVisible(false);
    CControlUI* floating = FixedChild(20, 20);
    floating->SetFloating(true);
    floating->SetFloatOffset(3, 4);
    CControlUI* next = FixedChild(40, 40);
    for (CControlUI* c : {padded, tall, hidden, floating, next}) {
        ASSERT_TRUE(tiles.AddChild(c));
    }
    tiles.SetBounds(RECT{0, 0, 220, 300});
    // Inner width 200: two cells of 100 starting at x 10.
    EXPECT_EQ(padded->GetBounds(), (RECT{40, 15, 80, 45}));
    EXPECT_EQ(tall->GetBounds(), (RECT{140, 5, 180, 45}));
    EXPECT_EQ(floating->GetBounds(), (RECT{3, 4, 23, 24})) << "floating children sit at their offset";
    EXPECT_EQ(next->GetBounds(), (RECT{40, 45, 80, 85})) << "hidden and floating children take no cell";
    EXPECT_EQ(hidden->GetBounds(), (RECT{0, 0, 0, 0}));
}

TEST(TileLayout, AttributesAndEmptyLayout) {
    CTileLayoutUI tiles;
    EXPECT_STREQ(tiles.ClassName(), L"TileLayoutUI");
    EXPECT_EQ(tiles.InterfaceFor(L"TileLayout"), static_cast<void*>(&tiles));
    EXPECT_NE(tiles.InterfaceFor(L"IContainer"), nullptr);
    tiles.ApplyAttribute(L"columns", L"4");
    EXPECT_EQ(tiles.GetColumns(), 4);
    tiles.ApplyAttribute(L"columns", L"0");
    tiles.ApplyAttribute(L"columns", L"-2");
    tiles.ApplyAttribute(L"columns", L"x");
    EXPECT_EQ(tiles.GetColumns(), 4) << "counts below 1 are ignored";
    tiles.ApplyAttribute(L"itemsize", L"120x30");
    EXPECT_EQ(tiles.GetItemSize().cx, 120);
    EXPECT_EQ(tiles.GetItemSize().cy, 30);
    tiles.SetBounds(RECT{0, 0, 50, 50}); // no children: nothing to place, no columns computed
    EXPECT_EQ(tiles.GetColumns(), 4);
    tiles.SetInset(RECT{40, 0, 40, 0});
    ASSERT_TRUE(tiles.AddChild(FixedChild(10, 10)));
    tiles.SetBounds(RECT{0, 0, 50, 50}); // inner width -30
    EXPECT_EQ(tiles.GetColumns(), 1);
}

// ---------------------------------------------------------------------------------------------------------
// Progress bar geometry

TEST(ProgressGeometry, ForeRectBothWays) {
    struct Row {
        bool horizontal;
        int width, height, minimum, maximum, value;
        RECT expected;
    } rows[] = {
        {true, 200, 12, 0, 100, 50, {0, 0, 100, 12}},
        {true, 200, 12, 0, 100, 0, {0, 0, 0, 12}},
        {true, 200, 12, 0, 100, 100, {0, 0, 200, 12}},
        {true, 200, 12, 0, 3, 1, {0, 0, 66, 12}},     // truncating
        {true, 200, 12, -50, 50, 0, {0, 0, 100, 12}}, // negative minimum
        {false, 20, 100, 0, 100, 25, {0, 75, 20, 100}},
        {false, 20, 100, 0, 100, 100, {0, 0, 20, 100}},
        {false, 20, 100, 0, 100, 0, {0, 100, 20, 100}},
        {false, 20, 100, 0, 3, 1, {0, 66, 20, 100}},
        // A range as wide as the integers: 32-bit products would overflow.
        {true, 1000, 12, INT_MIN, INT_MAX, 0, {0, 0, 500, 12}},
        {false, 20, 1000, INT_MIN, INT_MAX, 0, {0, 499, 20, 1000}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ProgressForeRect(r.horizontal, r.width, r.height, r.minimum, r.maximum, r.value),
                  r.expected)
            << (r.horizontal ? "horizontal " : "vertical ") << r.width << "x" << r.height << " " << r.minimum
            << ".." << r.maximum << " value " << r.value;
    }
}

TEST(ProgressGeometry, ModifierStretchedOrCut) {
    EXPECT_STREQ(ProgressForeModifier(RECT{0, 0, 100, 12}, true).Text(), L"dest='0,0,100,12'");
    EXPECT_STREQ(ProgressForeModifier(RECT{0, 0, 100, 12}, false).Text(),
                 L"dest='0,0,100,12' source='0,0,100,12'");
    EXPECT_STREQ(ProgressForeModifier(RECT{0, 75, 20, 100}, false).Text(),
                 L"dest='0,75,20,100' source='0,75,20,100'");
}

TEST(ProgressBar, AttributesInDocumentOrder) {
    CProgressUI bar;
    EXPECT_STREQ(bar.ClassName(), L"ProgressUI");
    EXPECT_EQ(bar.InterfaceFor(L"Progress"), static_cast<void*>(&bar));
    EXPECT_NE(bar.InterfaceFor(L"Label"), nullptr);
    EXPECT_EQ(bar.GetFixedHeight(), 12);
    EXPECT_EQ(bar.GetTextStyle(), static_cast<UINT>(DT_CENTER | DT_SINGLELINE));
    EXPECT_TRUE(bar.IsHorizontal());
    EXPECT_TRUE(bar.IsStretchForeImage());

    bar.ApplyAttributeString(L"value=\"150\" max=\"200\" min=\" -5\"");
    EXPECT_EQ(bar.GetValue(), 0) << "a value above the maximum in force is refused";
    EXPECT_EQ(bar.GetMaximum(), 200);
    EXPECT_EQ(bar.GetMinimum(), -5);
    bar.ApplyAttributeString(
        L"value=\"150\" hor=\"True\" isstretchfore=\"false\" foreimage=\"file='a.png'\"");
    EXPECT_EQ(bar.GetValue(), 150);
    EXPECT_FALSE(bar.IsHorizontal()) << "only the exact text true is true";
    EXPECT_FALSE(bar.IsStretchForeImage());
    EXPECT_STREQ(bar.GetForeImage().Text(), L"file='a.png'");
    bar.SetValue(-6);
    EXPECT_EQ(bar.GetValue(), 150);
    bar.SetValue(-5);
    EXPECT_EQ(bar.GetValue(), -5);
    // Minimum and maximum are stored without any check against each other or the value.
    bar.SetMaximum(-100);
    EXPECT_EQ(bar.GetMaximum(), -100);
    EXPECT_EQ(bar.GetValue(), -5);
}

TEST(ProgressBar, PaintRepairsTheRange) {
    struct Row {
        int minimum, maximum, value;
        int expectedMax, expectedValue;
    } rows[] = {
        {50, 50, 0, 51, 50},   // "min" 50 and "max" 50: the first paint sets the maximum to 51
        {10, 0, 20, 11, 11},   // inverted: maximum = minimum + 1, the value clamped into it
        {0, 100, 40, 100, 40}, // untouched
        {INT_MAX, INT_MAX, 0, INT_MAX, INT_MAX - 1}, // no overflow at the top of the range
    };
    for (const Row& r : rows) {
        CProgressUI bar;
        bar.SetMinimum(r.minimum);
        bar.SetMaximum(r.maximum);
        bar.SetMaximum(INT_MAX);
        bar.SetValue(r.value);
        bar.SetMaximum(r.maximum);
        bar.SetBounds(RECT{0, 0, 200, 12});
        bar.PaintStateImage(nullptr);
        EXPECT_EQ(bar.GetMaximum(), r.expectedMax) << r.minimum << ".." << r.maximum;
        EXPECT_EQ(bar.GetValue(), r.expectedValue) << r.minimum << ".." << r.maximum;
        EXPECT_LT(bar.GetMinimum(), bar.GetMaximum());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Slider geometry

TEST(SliderGeometry, ThumbRect) {
    struct Row {
        RECT bounds;
        SIZE thumb;
        bool horizontal;
        int minimum, maximum, value;
        RECT expected;
    } rows[] = {
        {{0, 0, 200, 20}, {10, 10}, true, 0, 100, 50, {95, 5, 105, 15}},
        {{0, 0, 200, 20}, {10, 10}, true, 0, 100, 0, {0, 5, 10, 15}},
        {{0, 0, 200, 20}, {10, 10}, true, 0, 100, 100, {190, 5, 200, 15}},
        {{30, 40, 230, 60}, {10, 10}, true, 0, 100, 50, {125, 45, 135, 55}}, // in window coordinates
        {{0, 0, 200, 20}, {10, 10}, true, 7, 7, 7, {0, 5, 10, 15}},          // empty range: range 1
        {{0, 0, 20, 100}, {10, 10}, false, 0, 100, 0, {5, 90, 15, 100}},
        {{0, 0, 20, 100}, {10, 10}, false, 0, 100, 100, {5, 0, 15, 10}},
        {{0, 0, 20, 100}, {10, 10}, false, 0, 100, 50, {5, 45, 15, 55}},
        {{0, 0, 1000, 20}, {0, 0}, true, INT_MIN, INT_MAX, INT_MAX, {1000, 10, 1000, 10}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SliderThumbRect(r.bounds, r.thumb, r.horizontal, r.minimum, r.maximum, r.value), r.expected)
            << r.bounds << (r.horizontal ? " horizontal" : " vertical") << " value " << r.value;
    }
}

TEST(SliderGeometry, ValueAtAPoint) {
    struct Row {
        RECT bounds;
        bool horizontal;
        POINT pt;
        int expected;
    } rows[] = {
        // Horizontal 200 x 20 at x 0, thumb 10: the track runs from 5 to 195.
        {{0, 0, 200, 20}, true, {3, 10}, 0}, // within half a thumb of the left end
        {{0, 0, 200, 20}, true, {5, 10}, 0},
        {{0, 0, 200, 20}, true, {198, 10}, 100}, // B.right - 2
        {{0, 0, 200, 20}, true, {195, 10}, 100},
        {{0, 0, 200, 20}, true, {100, 10}, 50},
        {{0, 0, 200, 20}, true, {6, 10}, 0}, // 1 x 100 / 190, truncated
        {{0, 0, 200, 20}, true, {194, 10}, 99},
        {{0, 0, 200, 20}, true, {-40, 10}, 0}, // outside the slider: clamped to the ends
        {{0, 0, 200, 20}, true, {400, 10}, 100},
        {{50, 0, 250, 20}, true, {150, 10}, 50},
        // Vertical 20 x 100: the maximum is at the top.
        {{0, 0, 20, 100}, false, {10, 97}, 0},
        {{0, 0, 20, 100}, false, {10, 3}, 100},
        {{0, 0, 20, 100}, false, {10, 50}, 50},
        {{0, 0, 20, 100}, false, {10, 86}, 10},
        // A slider no wider than its thumb has only its two ends.
        {{0, 0, 10, 20}, true, {4, 10}, 0},
        {{0, 0, 10, 20}, true, {5, 10}, 100},
        {{0, 0, 6, 20}, true, {0, 10}, 0},
        {{0, 0, 6, 20}, true, {1, 10}, 100},
        {{0, 0, 0, 0}, true, {0, 0}, 100},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SliderValueAt(r.bounds, SIZE{10, 10}, r.horizontal, 0, 100, r.pt), r.expected)
            << r.bounds << (r.horizontal ? " horizontal" : " vertical") << " at " << r.pt.x << "," << r.pt.y;
    }
    // Wide ranges do not overflow.
    EXPECT_EQ(SliderValueAt(RECT{0, 0, 210, 20}, SIZE{10, 10}, true, INT_MIN, INT_MAX, POINT{105, 10}), -1);
    EXPECT_EQ(SliderValueAt(RECT{0, 0, 210, 20}, SIZE{10, 10}, true, INT_MIN, INT_MAX, POINT{204, 10}),
              2126008810); // INT_MIN + 199 x (2^32 - 1) / 200
}

TEST(Slider, AttributesAndClass) {
    CSliderUI slider;
    EXPECT_STREQ(slider.ClassName(), L"SliderUI");
    EXPECT_EQ(slider.InterfaceFor(L"Slider"), static_cast<void*>(&slider));
    EXPECT_NE(slider.InterfaceFor(L"Progress"), nullptr);
    EXPECT_EQ(slider.GetFixedHeight(), 12);
    EXPECT_EQ(slider.ControlFlags(), FlagSetCursor);
    slider.ApplyAttributeString(L"thumbsize=\"14,8\" step=\"5\" sendmove=\"true\" value=\"30\"");
    EXPECT_EQ(slider.GetThumbSize().cx, 14);
    EXPECT_EQ(slider.GetThumbSize().cy, 8);
    EXPECT_EQ(slider.GetChangeStep(), 5);
    EXPECT_TRUE(slider.SendsMoveValue());
    EXPECT_EQ(slider.GetValue(), 30);
    slider.SetEnabled(false);
    EXPECT_EQ(slider.ControlFlags(), 0u);
}

// ---------------------------------------------------------------------------------------------------------
// Tab layout without a window

namespace {

struct TabFixture {
    CTabLayoutUI tabs;
    CControlUI* child[3] = {};
    TabFixture() {
        for (auto*& c : child) {
            c = new CControlUI;
            EXPECT_TRUE(tabs.AddChild(c));
        }
    }
    // The visibility of the children as a string of 1s and 0s.
    std::string Shown() const {
        std::string s;
        for (int i = 0; i < tabs.ChildCount(); ++i) {
            s += tabs.ChildAt(i)->IsVisible() ? '1' : '0';
        }
        return s;
    }
};

} // namespace

TEST(TabLayout, FirstVisibleChildIsSelected) {
    TabFixture f;
    EXPECT_EQ(f.tabs.CurrentSelection(), 0);
    EXPECT_EQ(f.Shown(), "100");
    EXPECT_STREQ(f.tabs.ClassName(), L"TabLayoutUI");
    EXPECT_EQ(f.tabs.InterfaceFor(L"TabLayout"), static_cast<void*>(&f.tabs));
    EXPECT_NE(f.tabs.InterfaceFor(L"Container"), nullptr);

    // A hidden first child leaves the selection to the next visible one.
    CTabLayoutUI tabs;
    CControlUI* hidden = new CControlUI;
    hidden->SetVisible(false);
    ASSERT_TRUE(tabs.AddChild(hidden));
    EXPECT_EQ(tabs.CurrentSelection(), -1);
    ASSERT_TRUE(tabs.AddChild(new CControlUI));
    EXPECT_EQ(tabs.CurrentSelection(), 1);
    EXPECT_FALSE(tabs.AddChild(nullptr));
}

TEST(TabLayout, SelectionByIndexChildAndAttribute) {
    TabFixture f;
    // clang-format off
    struct Step {
        int index;
        bool result;
        int selection;
        const char* shown;
    } steps[] = {
        {2, true, 2, "001"},
        {2, true, 2, "001"},
        {3, false, 2, "001"},
        {-1, false, 2, "001"},
        {0, true, 0, "100"},
    };
    // clang-format on
    for (const Step& s : steps) {
        EXPECT_EQ(f.tabs.SelectIndex(s.index), s.result) << "select " << s.index;
        EXPECT_EQ(f.tabs.CurrentSelection(), s.selection) << "select " << s.index;
        EXPECT_EQ(f.Shown(), s.shown) << "select " << s.index;
    }
    EXPECT_TRUE(f.tabs.SelectChild(f.child[1]));
    EXPECT_EQ(f.Shown(), "010");
    CControlUI stranger;
    EXPECT_FALSE(f.tabs.SelectChild(&stranger));
    EXPECT_FALSE(f.tabs.SelectChild(nullptr));
    EXPECT_EQ(f.tabs.CurrentSelection(), 1);
    // "selectedid" goes to SelectIndex (after the children exist, as the builder adds them first).
    f.tabs.ApplyAttribute(L"selectedid", L"2");
    EXPECT_EQ(f.tabs.CurrentSelection(), 2);
    EXPECT_EQ(f.Shown(), "001");
    f.tabs.ApplyAttribute(L"selectedid", L"7");
    EXPECT_EQ(f.tabs.CurrentSelection(), 2);
}

TEST(TabLayout, RemovingAndInsertingKeepTheSelection) {
    {
        TabFixture f; // removing the selected child of three selects child 0 and shows it
        ASSERT_TRUE(f.tabs.SelectIndex(1));
        ASSERT_TRUE(f.tabs.RemoveChild(f.child[1]));
        EXPECT_EQ(f.tabs.CurrentSelection(), 0);
        EXPECT_EQ(f.Shown(), "10");
    }
    {
        TabFixture f; // removing child 0 while child 2 is selected makes the selection 1
        ASSERT_TRUE(f.tabs.SelectIndex(2));
        ASSERT_TRUE(f.tabs.RemoveChild(f.child[0]));
        EXPECT_EQ(f.tabs.CurrentSelection(), 1);
        EXPECT_EQ(f.tabs.ChildAt(1), f.child[2]);
        EXPECT_EQ(f.Shown(), "01");
        // Removing one after the selection changes nothing; the last one leaves no selection.
        CControlUI stranger;
        EXPECT_FALSE(f.tabs.RemoveChild(&stranger));
        EXPECT_FALSE(f.tabs.RemoveChild(nullptr));
        ASSERT_TRUE(f.tabs.RemoveChild(f.child[1]));
        EXPECT_EQ(f.tabs.CurrentSelection(), 0);
        ASSERT_TRUE(f.tabs.RemoveChildAt(0));
        EXPECT_EQ(f.tabs.CurrentSelection(), -1);
    }
    {
        TabFixture f; // inserting a visible child at 0 while child 1 is selected moves the selection to 2
        ASSERT_TRUE(f.tabs.SelectIndex(1));
        auto* inserted = new CControlUI;
        ASSERT_TRUE(f.tabs.InsertChild(inserted, 0));
        EXPECT_EQ(f.tabs.CurrentSelection(), 2);
        EXPECT_EQ(f.tabs.ChildAt(2), f.child[1]);
        EXPECT_TRUE(inserted->IsVisible());
        // Inserted after the selection: hidden.
        auto* after = new CControlUI;
        ASSERT_TRUE(f.tabs.InsertChild(after, 4));
        EXPECT_FALSE(after->IsVisible());
        EXPECT_EQ(f.tabs.CurrentSelection(), 2);
        CControlUI stranger;
        EXPECT_FALSE(f.tabs.InsertChild(&stranger, 9));
        EXPECT_FALSE(f.tabs.InsertChild(&stranger, -1));
    }
    {
        TabFixture f;
        f.tabs.RemoveAllChildren();
        EXPECT_EQ(f.tabs.CurrentSelection(), -1);
        EXPECT_EQ(f.tabs.ChildCount(), 0);
        auto* first = new CControlUI;
        ASSERT_TRUE(f.tabs.InsertChild(first, 0));
        EXPECT_EQ(f.tabs.CurrentSelection(), 0);
    }
}

TEST(TabLayout, SelectedChildGetsTheInnerRectangle) {
    TabFixture f;
    f.tabs.SetInset(RECT{10, 10, 10, 10});
    f.tabs.SetBounds(RECT{0, 0, 200, 100});
    EXPECT_EQ(f.child[0]->GetBounds(), (RECT{10, 10, 190, 90}));
    EXPECT_EQ(f.child[1]->GetBounds(), (RECT{0, 0, 0, 0})) << "hidden children are not placed";

    // Padding, a fixed size and the size limits of the selected child.
    f.child[1]->SetPadding(RECT{5, 6, 7, 8});
    f.child[1]->SetFixedWidth(50);
    f.child[1]->SetMinHeight(300);
    ASSERT_TRUE(f.tabs.SelectIndex(1));
    EXPECT_EQ(f.child[1]->GetBounds(), (RECT{15, 16, 65, 316}));

    // An inset larger than the layout gives an empty child, never a negative size.
    f.tabs.SetInset(RECT{150, 80, 150, 80});
    f.tabs.SetBounds(RECT{0, 0, 200, 100});
    f.child[1]->SetMinHeight(0);
    f.child[1]->SetFixedWidth(0);
    f.tabs.SetBounds(RECT{0, 0, 200, 100});
    EXPECT_EQ(f.child[1]->GetBounds(), (RECT{155, 86, 155, 86}));

    // Floating children are placed at their offset, whether selected or not.
    auto* floating = new CControlUI;
    floating->SetFloating(true);
    floating->SetFloatOffset(4, 2);
    floating->SetFixedWidth(10);
    floating->SetFixedHeight(10);
    ASSERT_TRUE(f.tabs.InsertChild(floating, 0));
    floating->SetVisible(true);
    f.tabs.SetBounds(RECT{0, 0, 200, 100});
    EXPECT_EQ(floating->GetBounds(), (RECT{4, 2, 14, 12}));
}
