// Layout arithmetic as tables: vertical and horizontal layouts (fixed, stretched, minimum and maximum,
// padding, child padding, inset), floating children with "pos" and relative rules, scroll ranges and
// scrolling, and the scroll bar's own geometry and steps.
#include "tests/ui/controls/basic/ControlsTestSupport.h"

#include "ui/controls/UILinearLayout.h"
#include "ui/controls/UIScrollBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace Tamsk;
using ctltest::CNotifyRecorder;
using ctltest::RectText;
using ctltest::TBoundManager;
using ctltest::Utf8;

namespace {

// One table row: a label for failure output, the layout's attribute string, up to four children's
// attribute strings, and the expected bounds. Rows that list fewer than four children leave the
// remaining entries null through aggregate initialisation, which is what ends the list.
struct TLayoutCase {
    const char* what;
    const wchar_t* layout;      // the layout's attributes
    const wchar_t* children[4]; // each child's attributes; null ends the list
    const char* want;           // the children's bounds in order
};

// Builds one row into the given layout and returns every child's bounds concatenated in child
// order, so a single string comparison shows every rectangle at once. The steps run in this order:
// layout attributes, then children, then InitControlTree through the manager, and SetBounds last,
// which runs the layout.
std::string LayOut(CContainerUI* layout, CWindowManagerUI& manager, const TLayoutCase& row, RECT bounds) {
    layout->ApplyAttributeString(row.layout);
    // Stops at the first null entry; a row that names all four children runs to the end of the
    // array instead.
    for (const wchar_t* attrs : row.children) {
        if (attrs == nullptr) {
            break;
        }
        auto* child = new CControlUI;
        child->ApplyAttributeString(attrs);
        // EXPECT rather than ASSERT, because the gtest ASSERT macros only compile in functions
        // that return void.
        EXPECT_TRUE(layout->AddChild(child));
    }
    manager.InitControlTree(layout);
    layout->SetBounds(bounds);
    std::string got;
    for (int i = 0; i < layout->ChildCount(); ++i) {
        got += RectText(layout->ChildAt(i)->GetBounds());
    }
    return got;
}

// clang-format off
const TLayoutCase kVertical[] = {
    {"stretched share the rest", L"childpadding=\"10\"", {L"height=\"100\"", L"", L""}, "(0,0,200,100)(0,110,200,200)(0,210,200,300)"},
    {"the remainder stays empty", L"childpadding=\"10\"", {L"height=\"101\"", L"", L""}, "(0,0,200,101)(0,111,200,200)(0,210,200,299)"},
    {"side padding narrows", L"", {L"padding=\"5,0,5,0\""}, "(5,0,195,300)"},
    {"top and bottom padding", L"", {L"height=\"50\" padding=\"0,10,0,5\"", L""}, "(0,10,200,60)(0,65,200,300)"},
    {"a minimum beats the share and overflows", L"", {L"height=\"270\"", L"minheight=\"50\"", L"height=\"10\""}, "(0,0,200,270)(0,270,200,320)(0,320,200,330)"},
    {"a maximum caps a stretched child", L"", {L"maxheight=\"40\"", L""}, "(0,0,200,40)(0,40,200,190)"},
    {"fixed heights are clamped too", L"", {L"height=\"10\" minheight=\"20\"", L"height=\"500\" maxheight=\"30\""}, "(0,0,200,20)(0,20,200,50)"},
    {"fixed and limited widths", L"", {L"width=\"50\" height=\"10\"", L"width=\"500\" maxwidth=\"120\" height=\"10\"", L"minwidth=\"300\" height=\"10\""}, "(0,0,50,10)(0,10,120,20)(0,20,300,30)"},
    {"inset", L"inset=\"10,20,30,40\"", {L""}, "(10,20,170,260)"},
    {"overfull: the share is 0", L"", {L"height=\"400\"", L""}, "(0,0,200,400)(0,400,200,400)"},
    {"hidden children take no room", L"", {L"visible=\"false\" height=\"50\"", L"", L""}, "(0,0,0,0)(0,0,200,150)(0,150,200,300)"},
    {"floating children are placed by pos and take no room", L"", {L"float=\"true\" pos=\"10,20,40,50\"", L"", L""}, "(10,20,40,50)(0,0,200,150)(0,150,200,300)"},
    {"child padding counts gaps only between children", L"childpadding=\"7\"", {L"height=\"10\"", L"height=\"10\""}, "(0,0,200,10)(0,17,200,27)"},
};
// clang-format on

// clang-format off
const TLayoutCase kHorizontal[] = {
    {"stretched share the rest", L"childpadding=\"10\"", {L"width=\"100\"", L"", L""}, "(0,0,100,200)(110,0,200,200)(210,0,300,200)"},
    {"the remainder stays empty", L"childpadding=\"10\"", {L"width=\"101\"", L"", L""}, "(0,0,101,200)(111,0,200,200)(210,0,299,200)"},
    {"top and bottom padding", L"", {L"padding=\"0,5,0,5\""}, "(0,5,300,195)"},
    {"side padding", L"", {L"width=\"50\" padding=\"10,0,5,0\"", L""}, "(10,0,60,200)(65,0,300,200)"},
    {"a minimum beats the share", L"", {L"width=\"270\"", L"minwidth=\"50\""}, "(0,0,270,200)(270,0,320,200)"},
    {"a maximum caps", L"", {L"maxwidth=\"40\"", L""}, "(0,0,40,200)(40,0,190,200)"},
    {"fixed and limited heights", L"", {L"height=\"50\" width=\"10\"", L"height=\"500\" maxheight=\"30\" width=\"10\""}, "(0,0,10,50)(10,0,20,30)"},
    {"inset", L"inset=\"10,20,30,40\"", {L""}, "(10,20,270,160)"},
    {"floating children", L"", {L"float=\"true\" pos=\"-40,-30,-10,-5\"", L""}, "(260,170,290,195)(0,0,300,200)"},
};
// clang-format on

class Layout : public ::testing::Test {
protected:
    CWindowManagerUI manager;
};

} // namespace

// Each row gets a fresh 200 by 300 vertical layout. For example, in "the remainder stays empty"
// the fixed 101 and two gaps of 10 leave 300 - 101 - 20 = 179. The two stretched children get 89
// each, so the last child ends at 299 and the odd pixel stays unused.
TEST_F(Layout, VerticalArithmetic) {
    for (const TLayoutCase& row : kVertical) {
        // A new layout for every row: LayOut applies attributes and adds children, so reusing one
        // would pile up children from earlier rows.
        auto* layout = new CVerticalLayoutUI;
        EXPECT_EQ(LayOut(layout, manager, row, RECT{0, 0, 200, 300}), row.want) << row.what;
        delete layout;
    }
}

// The same arithmetic across a 300 by 200 row. Negative pos values count from the far edges:
// "-40,-30,-10,-5" gives 300 - 40 = 260, 200 - 30 = 170, 290 and 195.
TEST_F(Layout, HorizontalArithmetic) {
    for (const TLayoutCase& row : kHorizontal) {
        auto* layout = new CHorizontalLayoutUI;
        EXPECT_EQ(LayOut(layout, manager, row, RECT{0, 0, 300, 200}), row.want) << row.what;
        delete layout;
    }
}

// A pos with only two numbers fixes the left-top corner and takes the size from width and height,
// so the close button lands at (300,0,317,17). The second button floats with no pos at all and
// gets an empty rectangle.
TEST_F(Layout, PopupSkinShape) {
    // The popup: an outer vertical layout with the inner one, which holds two floating buttons.
    auto* outer = new CVerticalLayoutUI;
    auto* inner = new CVerticalLayoutUI;
    auto* close = new CControlUI;
    auto* buy = new CControlUI;
    close->ApplyAttributeString(L"float=\"true\" pos=\"300,0\" width=\"17\" height=\"17\"");
    buy->ApplyAttribute(L"float", L"true");
    ASSERT_TRUE(inner->AddChild(close));
    ASSERT_TRUE(inner->AddChild(buy));
    ASSERT_TRUE(outer->AddChild(inner));
    manager.InitControlTree(outer);
    // The inner layout is the outer one's only child, so it stretches over all of it.
    outer->SetBounds(RECT{0, 0, 350, 250});
    EXPECT_EQ(RectText(inner->GetBounds()), "(0,0,350,250)");
    EXPECT_EQ(RectText(close->GetBounds()), "(300,0,317,17)");
    EXPECT_EQ(RectText(buy->GetBounds()), "(0,0,0,0)");
    // The program then places the second button; the next layout honours it.
    buy->ApplyAttributeString(L"pos=\"100,180,250,220\"");
    outer->SetBounds(RECT{0, 0, 350, 250});
    EXPECT_EQ(RectText(buy->GetBounds()), "(100,180,250,220)");
    delete outer;
}

// Every box has an inset of 5, and the rows show that floating children ignore it. Offsets are
// taken from the container's own origin: (100,100) plus pos "10,20" gives 110,120. Negative values
// anchor to the far edges: 350 - 37 = 313 and 250 - 27 = 223.
TEST_F(Layout, FloatingPlacement) {
    struct {
        const wchar_t* attrs;
        RECT container;
        const char* want;
    } rows[] = {
        {L"pos=\"-37,-27,-20,-10\"", {0, 0, 350, 250}, "(313,223,330,240)"},
        {L"pos=\"10,20,30,40\"", {100, 100, 300, 300}, "(110,120,130,140)"},
        {L"pos=\"-30,5,-10,25\"", {100, 100, 300, 300}, "(270,105,290,125)"},
        {L"pos=\"0,0,500,500\"", {0, 0, 100, 100}, "(0,0,500,500)"}, // floating children may overflow
        // Insets do not apply to floating children.
        {L"pos=\"0,0,10,10\"", {0, 0, 100, 100}, "(0,0,10,10)"},
    };
    // A fresh box for every row, placed twice with the same bounds. The second placement must
    // match the first, so a recomputed offset must not be added to the one already applied.
    for (const auto& row : rows) {
        auto* box = new CContainerUI;
        box->ApplyAttribute(L"inset", L"5,5,5,5");
        auto* child = new CControlUI;
        child->ApplyAttribute(L"float", L"true");
        child->ApplyAttributeString(row.attrs);
        ASSERT_TRUE(box->AddChild(child));
        manager.InitControlTree(box);
        box->SetBounds(row.container);
        EXPECT_EQ(RectText(child->GetBounds()), row.want) << Utf8(row.attrs);
        // Placing again gives the same place: the recomputed offset keeps its anchor.
        box->SetBounds(row.container);
        EXPECT_EQ(RectText(child->GetBounds()), row.want) << Utf8(row.attrs) << " again";
        delete box;
    }
}

// The four relativepos numbers are percentages of the container's size change. The mover's
// "100,0,0,0" moves it right by all of the width change. The zoomer's "0,50,50,100" moves it down
// by half the height change and grows it by half the width change and all of the height change.
TEST_F(Layout, RelativeRules) {
    auto* box = new CContainerUI;
    auto* mover = new CControlUI;
    auto* zoomer = new CControlUI;
    mover->ApplyAttributeString(L"float=\"true\" pos=\"10,10,30,30\" relativepos=\"100,0,0,0\"");
    zoomer->ApplyAttributeString(L"float=\"true\" pos=\"10,10,30,30\" relativepos=\"0,50,50,100\"");
    ASSERT_TRUE(box->AddChild(mover));
    ASSERT_TRUE(box->AddChild(zoomer));
    manager.InitControlTree(box);
    // The first placement only records the base size.
    box->SetBounds(RECT{0, 0, 300, 200});
    EXPECT_EQ(RectText(mover->GetBounds()), "(10,10,30,30)");
    // szBase holds the container size seen at the last placement; later changes are measured
    // against it.
    EXPECT_EQ(mover->GetRelativeRule().szBase.cx, 300);
    EXPECT_EQ(mover->GetRelativeRule().szBase.cy, 200);
    // Growing by 50 x 40 moves by 100 % of the width change; the other moves by half the height change
    // and grows by half the width change and all of the height change.
    box->SetBounds(RECT{0, 0, 350, 240});
    // The container grew by 50 by 40 from 300 by 200. The mover shifts 50 to x 60. The zoomer's
    // top moves 40 × 50 % = 20 to y 30, its width grows from 20 by 25 to 45 (right edge 55), and
    // its height grows from 20 by 40 to 60 (bottom edge 90).
    EXPECT_EQ(RectText(mover->GetBounds()), "(60,10,80,30)");
    EXPECT_EQ(RectText(zoomer->GetBounds()), "(10,30,55,90)");
    EXPECT_EQ(mover->GetRelativeRule().szBase.cx, 350);
    EXPECT_EQ(mover->GetRelativeRule().szBase.cy, 240);
    // Unchanged size: nothing moves.
    box->SetBounds(RECT{0, 0, 350, 240});
    EXPECT_EQ(RectText(mover->GetBounds()), "(60,10,80,30)");
    EXPECT_EQ(RectText(zoomer->GetBounds()), "(10,30,55,90)");
    // Shrinking moves back, truncating towards zero.
    box->SetBounds(RECT{0, 0, 347, 240});
    // The width shrinks by 3 against a base of 350. The mover goes back 3 to x 57, and the
    // zoomer's width changes by -3 × 50 % = -1.5, truncated to -1, which makes its right edge 54.
    EXPECT_EQ(RectText(mover->GetBounds()), "(57,10,77,30)");
    EXPECT_EQ(RectText(zoomer->GetBounds()), "(10,30,54,90)");
    delete box;
}

// Three children of 50 need 150 in a height of 100, so the range is 150 - 100 = 50. The children
// narrow from 200 to 184 to make room for the 16-pixel bar.
TEST_F(Layout, VerticalScrolling) {
    TBoundManager bound; // a real font for the default line step
    auto* layout = new CVerticalLayoutUI;
    layout->ApplyAttribute(L"vscrollbar", L"true");
    for (int i = 0; i < 3; ++i) {
        auto* child = new CControlUI;
        child->ApplyAttribute(L"height", L"50");
        ASSERT_TRUE(layout->AddChild(child));
    }
    // AttachRoot on the window-bound manager makes the default font available; the line step below
    // depends on it.
    bound.manager.AttachRoot(layout);
    CScrollBarUI* bar = layout->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    layout->SetBounds(RECT{0, 0, 200, 100});
    // 150 needed in 100: the bar shows with range 50 and the children make room for it.
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 50);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    EXPECT_EQ(RectText(bar->GetBounds()), "(184,0,200,100)");
    EXPECT_EQ(RectText(layout->ChildAt(0)->GetBounds()), "(0,0,184,50)");
    EXPECT_EQ(layout->GetScrollRange().cy, 50);
    EXPECT_EQ(layout->GetScrollRange().cx, 0);

    // Offsets move the children and clamp to the range.
    layout->SetScrollOffset(SIZE{0, 20});
    EXPECT_EQ(layout->GetScrollOffset().cy, 20);
    // An offset of 20 moves every child up by 20: child 2, laid out at 100, starts at 80.
    EXPECT_EQ(RectText(layout->ChildAt(0)->GetBounds()), "(0,-20,184,30)");
    EXPECT_EQ(RectText(layout->ChildAt(2)->GetBounds()), "(0,80,184,130)");
    // Offsets past the range are clamped, so 999 becomes 50.
    layout->SetScrollOffset(SIZE{0, 999});
    EXPECT_EQ(layout->GetScrollOffset().cy, 50);
    EXPECT_EQ(RectText(layout->ChildAt(2)->GetBounds()), "(0,50,184,100)");
    // A layout while scrolled keeps the position.
    layout->SetBounds(RECT{0, 0, 200, 100});
    EXPECT_EQ(RectText(layout->ChildAt(2)->GetBounds()), "(0,50,184,100)");

    // Steps: the line is 8 plus the default font's height, or the skin's step; a page is the inner
    // height; keys and the wheel use them.
    const int line = 8 + static_cast<int>(bound.manager.DefaultFontInfo()->tm.tmHeight);
    EXPECT_GT(line, 8);
    layout->ScrollToTop();
    EXPECT_EQ(layout->GetScrollOffset().cy, 0);
    layout->ScrollLineDown();
    EXPECT_EQ(layout->GetScrollOffset().cy, (std::min)(line, 50));
    // An explicit step of 7 replaces the font-derived line step for line moves, keys and the
    // wheel.
    layout->SetScrollStep(7);
    layout->ScrollToTop();
    layout->ScrollLineDown();
    EXPECT_EQ(layout->GetScrollOffset().cy, 7);
    layout->ScrollLineUp();
    EXPECT_EQ(layout->GetScrollOffset().cy, 0);
    // A page is the inner height of 100, which the range of 50 clamps.
    layout->ScrollPageDown();
    EXPECT_EQ(layout->GetScrollOffset().cy, 50);
    layout->ScrollPageUp();
    EXPECT_EQ(layout->GetScrollOffset().cy, 0);

    // clang-format off
    struct {
        // Each input is dispatched in sequence from the previous offset. The wheel moves forward a
        // line when wParam is 1 and back a line when it is 0, so 7, 14, then 7 again. The letter
        // 'A' leaves the offset unchanged.
        int type;
        wchar_t key;
        WPARAM wParam;
        int want;
    } inputs[] = {
        {EventKeyDown, VK_END, 0, 50},
        {EventKeyDown, VK_HOME, 0, 0},
        {EventKeyDown, VK_DOWN, 0, 7},
        {EventKeyDown, VK_NEXT, 0, 50},
        {EventKeyDown, VK_UP, 0, 43},
        {EventKeyDown, VK_PRIOR, 0, 0},
        {EventScrollWheel, 0, 1, 7},
        {EventScrollWheel, 0, 1, 14},
        {EventScrollWheel, 0, 0, 7},
        {EventKeyDown, L'A', 0, 7},
    };
    // clang-format on
    for (const auto& in : inputs) {
        TControlEventUI event;
        event.Type = in.type;
        event.chKey = in.key;
        event.wParam = in.wParam;
        layout->DispatchEvent(event);
        EXPECT_EQ(layout->GetScrollOffset().cy, in.want) << "event " << in.type << " key " << in.key;
    }

    // Content that fits again hides the bar and resets it.
    layout->ScrollToBottom();
    ASSERT_TRUE(layout->RemoveChildAt(0));
    layout->SetBounds(RECT{0, 0, 200, 100});
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollPos(), 0);
    EXPECT_EQ(bar->GetScrollRange(), 0);
    EXPECT_EQ(RectText(layout->ChildAt(0)->GetBounds()), "(0,0,200,50)");
    EXPECT_EQ(layout->GetScrollRange().cy, 0);
    // Keys do nothing to a hidden bar.
    TControlEventUI end;
    end.Type = EventKeyDown;
    end.chKey = VK_END;
    layout->DispatchEvent(end);
    EXPECT_EQ(layout->GetScrollOffset().cy, 0);
}

// One child of 300 in a height of 100 gives a range of 200. The test scrolls to 150, then shrinks
// the child to 180, which cuts the range to 80.
TEST_F(Layout, GrowingContentWhileScrolled) {
    auto* layout = new CVerticalLayoutUI;
    layout->ApplyAttribute(L"vscrollbar", L"true");
    auto* tall = new CControlUI;
    tall->ApplyAttribute(L"height", L"300");
    ASSERT_TRUE(layout->AddChild(tall));
    manager.InitControlTree(layout);
    layout->SetBounds(RECT{0, 0, 100, 100});
    EXPECT_EQ(layout->GetScrollRange().cy, 200);
    layout->SetScrollOffset(SIZE{0, 150});
    // Less content: the range shrinks, the position follows it, and the children are laid out again.
    tall->SetFixedHeight(180);
    layout->SetBounds(RECT{0, 0, 100, 100});
    EXPECT_EQ(layout->GetScrollRange().cy, 80);
    // The old offset of 150 exceeds the new range of 80, so it is clamped to 80. The child is laid
    // out again at -80, still narrowed to 84 by the bar, which stays visible.
    EXPECT_EQ(layout->GetScrollOffset().cy, 80);
    EXPECT_EQ(RectText(tall->GetBounds()), "(0,-80,84,100)");
    delete layout;
}

// Three children of 150 need 450 in a width of 300, giving a range of 150. The horizontal bar sits
// along the bottom, 16 pixels high.
TEST_F(Layout, HorizontalScrolling) {
    auto* row = new CHorizontalLayoutUI;
    row->ApplyAttribute(L"hscrollbar", L"true");
    for (int i = 0; i < 3; ++i) {
        auto* child = new CControlUI;
        child->ApplyAttribute(L"width", L"150");
        ASSERT_TRUE(row->AddChild(child));
    }
    manager.InitControlTree(row);
    CScrollBarUI* bar = row->GetHorizontalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsHorizontal());
    row->SetBounds(RECT{0, 0, 300, 100});
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 150);
    EXPECT_EQ(RectText(bar->GetBounds()), "(0,84,300,100)");
    EXPECT_EQ(row->GetScrollRange().cx, 150);
    // Laid out again with the bar in place, the children keep clear of it.
    row->SetBounds(RECT{0, 0, 300, 100});
    EXPECT_EQ(RectText(row->ChildAt(0)->GetBounds()), "(0,0,150,84)");
    EXPECT_EQ(bar->GetScrollRange(), 150);

    row->SetScrollOffset(SIZE{100, 0});
    EXPECT_EQ(row->GetScrollOffset().cx, 100);
    // Child 1 is laid out at 150, so an offset of 100 moves it to 50.
    EXPECT_EQ(RectText(row->ChildAt(1)->GetBounds()), "(50,0,200,84)");
    // With this manager, which is not bound to a window, the line step comes out as 8: 100 becomes
    // 108.
    row->ScrollLineRight();
    EXPECT_EQ(row->GetScrollOffset().cx, 108);
    row->ScrollToLeftEnd();
    EXPECT_EQ(row->GetScrollOffset().cx, 0);
    row->ScrollPageRight();
    EXPECT_EQ(row->GetScrollOffset().cx, 150);
    row->ScrollPageLeft();
    EXPECT_EQ(row->GetScrollOffset().cx, 0);
    // Keys and the wheel go to the horizontal bar when there is no vertical one.
    TControlEventUI event;
    event.Type = EventKeyDown;
    event.chKey = VK_END;
    row->DispatchEvent(event);
    EXPECT_EQ(row->GetScrollOffset().cx, 150);
    // With no vertical bar, the wheel scrolls horizontally. wParam 0 steps back one line of 8,
    // from 150 to 142.
    event.Type = EventScrollWheel;
    event.wParam = 0;
    row->DispatchEvent(event);
    EXPECT_EQ(row->GetScrollOffset().cx, 142);

    // Fitting content hides the bar again.
    ASSERT_TRUE(row->RemoveChildAt(0));
    row->SetDefersChildDeletion(false);
    ASSERT_TRUE(row->RemoveChildAt(0));
    row->SetBounds(RECT{0, 0, 300, 100});
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 0);
    delete row;
}

// The rows agree with these rules. On a vertical bar 200 long, the buttons are 16 square, which
// leaves a track of 168. The thumb length is track × length ÷ (range + length): 168 × 200 / 300 =
// 112. The thumb's offset is value × (track - thumb) ÷ range: 50 × 56 / 100 = 28, so its top is at
// 44. Hiding button 1 widens the track to 184, giving a thumb of 122. A huge range is raised to a
// 16-pixel thumb. A bar too short for a thumb splits its length between the two buttons.
TEST(ScrollBar, Geometry) {
    struct {
        const wchar_t* attrs;
        RECT bounds;
        const char* want; // button 1, button 2, thumb
    } rows[] = {
        {L"range=\"100\" value=\"0\"", {0, 0, 16, 200}, "(0,0,16,16)(0,184,16,200)(0,16,16,128)"},
        {L"range=\"100\" value=\"50\"", {0, 0, 16, 200}, "(0,0,16,16)(0,184,16,200)(0,44,16,156)"},
        {L"range=\"100\" value=\"100\"", {0, 0, 16, 200}, "(0,0,16,16)(0,184,16,200)(0,72,16,184)"},
        {L"range=\"0\"", {0, 0, 16, 200}, "(0,0,16,16)(0,184,16,200)(0,16,16,184)"},
        {L"range=\"100000\"", {0, 0, 16, 200}, "(0,0,16,16)(0,184,16,200)(0,16,16,32)"},
        {L"range=\"100\" showbutton1=\"false\"", {0, 0, 16, 200}, "(0,0,0,0)(0,184,16,200)(0,0,16,122)"},
        {L"range=\"100\"", {0, 0, 16, 20}, "(0,0,16,10)(0,10,16,20)(0,0,0,0)"},
        {L"range=\"100\" hor=\"true\"", {10, 50, 210, 66}, "(10,50,26,66)(194,50,210,66)(26,50,138,66)"},
    };
    for (const auto& row : rows) {
        CScrollBarUI bar;
        bar.ApplyAttributeString(row.attrs);
        bar.SetBounds(row.bounds);
        EXPECT_EQ(RectText(bar.GetButton1Rect()) + RectText(bar.GetButton2Rect()) +
                      RectText(bar.GetThumbRect()),
                  row.want)
            << Utf8(row.attrs);
    }
}

// The bar is attached with no parent, so its steps change its own position and raise a "scroll"
// notification through the manager. The default range here evidently allows 100, since a forward
// page clamps to it.
TEST(ScrollBar, StepsWithoutAnOwner) {
    TBoundManager bound;
    CNotifyRecorder notes;
    bound.manager.AddNotifyListener(&notes);
    CScrollBarUI bar;
    bar.SetName(L"bar");
    bar.AttachManager(&bound.manager, nullptr, false);
    bar.SetBounds(RECT{0, 0, 16, 200});

    TControlEventUI press;
    press.Type = EventButtonDown;
    press.ptMouse = POINT{8, 190}; // the second button: a line forward
    bar.DispatchEvent(press);
    EXPECT_EQ(bar.GetScrollPos(), 8);
    ASSERT_EQ(notes.seen.size(), 1u);
    EXPECT_EQ(notes.seen[0], "scroll:bar");
    // A release comes between presses so that each press counts as a new click on a new part.
    TControlEventUI release;
    release.Type = EventButtonUp;
    bar.DispatchEvent(release);
    press.ptMouse = POINT{8, 5}; // the first button: a line back
    bar.DispatchEvent(press);
    bar.DispatchEvent(release);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    // The rail after the thumb: a page (the bar's length) forward, clamped.
    press.ptMouse = POINT{8, 170};
    bar.DispatchEvent(press);
    bar.DispatchEvent(release);
    EXPECT_EQ(bar.GetScrollPos(), 100);
    press.ptMouse = POINT{8, 30};
    bar.DispatchEvent(press);
    bar.DispatchEvent(release);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    // One notification for each of the four position changes so far.
    EXPECT_EQ(notes.seen.size(), 4u);

    // Dragging the thumb: the movement scaled by range / (length - 2 thickness - thumb), applied on the
    // repeat timer's tick.
    press.ptMouse = POINT{8, 50};
    bar.DispatchEvent(press);
    TControlEventUI move;
    move.Type = EventMouseMove;
    move.ptMouse = POINT{8, 78};
    bar.DispatchEvent(move);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    TControlEventUI tick;
    tick.Type = EventTimer;
    tick.wParam = CScrollBarUI::RepeatTimerId;
    bar.DispatchEvent(tick);
    EXPECT_EQ(bar.GetScrollPos(), 50);
    bar.DispatchEvent(release);

    // A disabled bar ignores presses.
    bar.SetEnabled(false);
    press.ptMouse = POINT{8, 190};
    bar.DispatchEvent(press);
    EXPECT_EQ(bar.GetScrollPos(), 50);
    // The recorder is destroyed before the manager, because locals are destroyed in reverse order.
    // Removing it here keeps the manager from holding its pointer afterwards.
    bound.manager.RemoveNotifyListener(&notes);
}

// With an owner layout, the bar's steps go to the layout's offset and use its scroll step of 5.
// The press at (90,95) falls on button 2, which spans x 84 to 100 and y 184 to 100's bottom.
TEST_F(Layout, ScrollBarStepsGoThroughItsOwner) {
    auto* layout = new CVerticalLayoutUI;
    layout->ApplyAttributeString(L"vscrollbar=\"true\" scrollstepsize=\"5\"");
    auto* tall = new CControlUI;
    tall->ApplyAttribute(L"height", L"300");
    ASSERT_TRUE(layout->AddChild(tall));
    manager.InitControlTree(layout);
    layout->SetBounds(RECT{0, 0, 100, 100});
    CScrollBarUI* bar = layout->GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    TControlEventUI press;
    press.Type = EventButtonDown;
    press.ptMouse = POINT{90, 95};
    bar->DispatchEvent(press);
    EXPECT_EQ(layout->GetScrollOffset().cy, 5);
    EXPECT_EQ(RectText(tall->GetBounds()), "(0,-5,84,295)");
    // Thumb drags reach the owner too.
    TControlEventUI release;
    release.Type = EventButtonUp;
    bar->DispatchEvent(release);
    const RECT thumb = bar->GetThumbRect();
    press.ptMouse = POINT{90, thumb.top + 1};
    bar->DispatchEvent(press);
    TControlEventUI move;
    move.Type = EventMouseMove;
    // Dragging 1000 pixels past the thumb's start is far beyond the travel, so the offset clamps
    // to the full range, 300 - 100 = 200.
    move.ptMouse = POINT{90, thumb.top + 1 + 1000};
    bar->DispatchEvent(move);
    TControlEventUI tick;
    tick.Type = EventTimer;
    tick.wParam = CScrollBarUI::RepeatTimerId;
    bar->DispatchEvent(tick);
    EXPECT_EQ(layout->GetScrollOffset().cy, 200);
    EXPECT_EQ(RectText(tall->GetBounds()), "(0,-200,84,100)");
    delete layout;
}

TEST(ScrollBar, PaintsPartsAndOutlines) {
    CWindowManagerUI manager;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 16;
    // A negative height makes the DIB top-down, so pixel (x, y) is word y × 16 + x.
    bmi.bmiHeader.biHeight = -100;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP dib = ::CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    HGDIOBJ old = ::SelectObject(dc, dib);
    // GdiFlush makes sure batched GDI drawing has reached the bits before they are read. The mask
    // drops the top byte so only the colour channels are compared.
    auto at = [&](int x, int y) {
        ::GdiFlush();
        return static_cast<const std::uint32_t*>(bits)[y * 16 + x] & 0xFFFFFFu;
    };
    CScrollBarUI bar;
    bar.AttachManager(&manager, nullptr, false);
    bar.SetBounds(RECT{0, 0, 16, 100});
    bar.Paint(dc, RECT{0, 0, 16, 100});
    // No images: the buttons and the thumb get a 2-pixel frame in the outline colour.
    EXPECT_EQ(at(0, 8), 0x85E4FFu);
    EXPECT_EQ(at(1, 8), 0x85E4FFu);
    EXPECT_EQ(at(2, 8), 0u);
    EXPECT_EQ(at(8, 99), 0x85E4FFu);
    const RECT thumb = bar.GetThumbRect();
    EXPECT_EQ(at(8, thumb.top), 0x85E4FFu);
    EXPECT_EQ(at(8, (thumb.top + thumb.bottom) / 2), 0u);
    ::SelectObject(dc, old);
    ::DeleteObject(dib);
    ::DeleteDC(dc);
}

// The split layout has a fixed height of 100 and sits under a stretched control, at 200 to 300.
// sepheight of -4 places a 4-pixel band at its top edge, and that band is what the drag uses.
TEST_F(Layout, SeparatorDrag) {
    auto* outer = new CVerticalLayoutUI;
    auto* top = new CControlUI;
    auto* split = new CVerticalLayoutUI;
    split->ApplyAttributeString(L"sepheight=\"-4\" height=\"100\" minheight=\"50\" maxheight=\"150\"");
    ASSERT_TRUE(outer->AddChild(top));
    ASSERT_TRUE(outer->AddChild(split));
    manager.InitControlTree(outer);
    outer->SetBounds(RECT{0, 0, 200, 300});
    ASSERT_EQ(RectText(split->GetBounds()), "(0,200,200,300)");
    EXPECT_EQ(RectText(split->SeparatorRect()), "(0,200,200,204)");
    // Only the layout with a separator asks for cursor events; the outer one asks for none.
    EXPECT_EQ(split->ControlFlags(), FlagSetCursor);
    EXPECT_EQ(outer->ControlFlags(), 0u);

    // The sizing cursor over the band only.
    TControlEventUI cursor;
    cursor.Type = EventSetCursor;
    cursor.ptMouse = POINT{10, 201};
    split->DispatchEvent(cursor);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZENS));
    cursor.ptMouse = POINT{10, 250};
    split->DispatchEvent(cursor);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));

    // A press in the band starts the drag and asks to be painted after the children.
    TControlEventUI press;
    press.Type = EventButtonDown;
    press.ptMouse = POINT{10, 202};
    split->DispatchEvent(press);
    // RemoveAfterPaint returning true shows that the press registered the split for painting after
    // the children. Adding it back restores that state, so the drag continues as if the list had
    // not been touched.
    EXPECT_TRUE(manager.RemoveAfterPaint(split));
    ASSERT_TRUE(manager.AddAfterPaint(split));
    struct {
        int y;
        const char* band;
        int fixed;
    } moves[] = {
        {192, "(0,190,200,194)", 110}, // up by 10: the band's edge follows
        {100, "(0,150,200,154)", 150}, // past the maximum: stops at it
        {90, "(0,150,200,154)", 150},  // further past a limit already reached: ignored
        {240, "(0,250,200,254)", 50},  // down past the minimum: stops at it
    };
    // While dragging, only the band and the fixed height change. The band is on the top edge, so
    // moving up 10 grows the height from 100 to 110. The height is held between minheight 50 and
    // maxheight 150, and the band sits at 300 minus that height.
    for (const auto& m : moves) {
        TControlEventUI move;
        move.Type = EventMouseMove;
        move.ptMouse = POINT{10, m.y};
        split->DispatchEvent(move);
        EXPECT_EQ(RectText(split->SeparatorRect()), m.band) << "to y " << m.y;
        EXPECT_EQ(split->GetFixedHeight(), m.fixed) << "to y " << m.y;
        // Until the release the layout keeps its place.
        EXPECT_EQ(RectText(split->GetBounds()), "(0,200,200,300)");
    }
    // The band is shaded while dragging.
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = 200;
        bmi.bmiHeader.biHeight = -300;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC dc = ::CreateCompatibleDC(nullptr);
        HBITMAP dib = ::CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = ::SelectObject(dc, dib);
        auto* px = static_cast<std::uint32_t*>(bits);
        for (int i = 0; i < 200 * 300; ++i) {
            px[i] = 0xFFFFFFFF;
        }
        split->PaintAfterChildren(dc, RECT{0, 0, 200, 300});
        ::GdiFlush();
        // The band spans rows 250 to 254 after the last move. Row 251 must have its low byte
        // darkened below 0x80 from white, and row 260 must keep its white fill.
        EXPECT_LT(px[251 * 200 + 10] & 0xFF, 0x80u) << "band darkened";
        EXPECT_EQ(px[260 * 200 + 10], 0xFFFFFFFFu) << "outside the band untouched";
        ::SelectObject(dc, old);
        ::DeleteObject(dib);
        ::DeleteDC(dc);
    }
    TControlEventUI release;
    release.Type = EventButtonUp;
    // The release applies the dragged height of 50 to the bounds, takes the split off the
    // after-paint list, and leaves the parent needing a layout.
    split->DispatchEvent(release);
    EXPECT_FALSE(manager.RemoveAfterPaint(split)) << "no longer painted after the children";
    EXPECT_EQ(RectText(split->GetBounds()), "(0,250,200,300)");
    // The parent lays out again with the new size.
    EXPECT_TRUE(outer->LayoutPending());
    outer->SetBounds(RECT{0, 0, 200, 300});
    // Laid out again, the stretched top control takes the 300 - 50 = 250 that the split no longer
    // uses.
    EXPECT_EQ(RectText(top->GetBounds()), "(0,0,200,250)");
    EXPECT_EQ(RectText(split->GetBounds()), "(0,250,200,300)");

    // Immediate mode: every move places the layout at once.
    split->ApplyAttribute(L"sepimm", L"true");
    press.ptMouse = POINT{10, 251};
    split->DispatchEvent(press);
    EXPECT_FALSE(manager.RemoveAfterPaint(split));
    TControlEventUI move;
    move.Type = EventMouseMove;
    move.ptMouse = POINT{10, 231};
    split->DispatchEvent(move);
    EXPECT_EQ(RectText(split->GetBounds()), "(0,230,200,300)");
    split->DispatchEvent(release);
    // Presses outside the band are the container's business.
    press.ptMouse = POINT{10, 280};
    split->DispatchEvent(press);
    move.ptMouse = POINT{10, 200};
    split->DispatchEvent(move);
    EXPECT_EQ(RectText(split->GetBounds()), "(0,230,200,300)");
    delete outer;
}
