// Layouts at 125 %, 150 % and 200 %: the pixel rectangles of every control of a table of trees (linear,
// nested, tile, floating, scrolled) against the one rounding rule. Rectangles that touch in layout units
// touch in pixels (no gap), rectangles apart stay apart (no overlap), children stay inside their parents,
// and each edge is the rule's rounding of the layout edge. Awkward numbers (1, 3, 33 at 150 %) are where
// scaling sizes instead of edges would make gaps and overlaps.
#include "tests/ui/controls/basic/ControlsTestSupport.h"

#include "ui/controls/UIScrollBar.h"
#include "ui/core/UIDlgBuilder.h"
#include "ui/core/UIDpi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Tamsk;
using ctltest::RectText;

namespace {

struct TTreeCase {
    const char* what;
    const wchar_t* xml;
    RECT bounds; // the root's layout rectangle
    bool shares; // some siblings share an edge
};

const TTreeCase kTrees[] = {
    {"vertical, inset 1, heights 1 3 5 and two stretched",
     L"<VerticalLayout inset=\"1,1,1,1\"><Control height=\"1\"/><Control height=\"3\"/><Control "
     L"height=\"5\"/>"
     L"<Control/><Control/></VerticalLayout>",
     {3, 5, 104, 82},
     true},
    {"horizontal, child padding 1, widths 7, stretched, 13 with side padding, stretched",
     L"<HorizontalLayout childpadding=\"1\"><Control width=\"7\"/><Control/>"
     L"<Control width=\"13\" padding=\"1,0,1,0\"/><Control/></HorizontalLayout>",
     {1, 1, 98, 34},
     false},
    {"nested rows of thirds",
     L"<VerticalLayout><HorizontalLayout height=\"33\"><Control/><Control/><Control/></HorizontalLayout>"
     L"<HorizontalLayout><Control width=\"33\"/><Control/><Control width=\"1\"/></HorizontalLayout>"
     L"<HorizontalLayout height=\"1\"><Control/><Control/></HorizontalLayout></VerticalLayout>",
     {0, 0, 101, 67},
     true},
    {"tile cells of 33 by 17",
     L"<TileLayout itemsize=\"33,17\" inset=\"1,1,1,1\"><Control width=\"33\" height=\"17\"/>"
     L"<Control width=\"33\" height=\"17\"/><Control width=\"33\" height=\"17\"/>"
     L"<Control width=\"33\" height=\"17\"/><Control width=\"33\" height=\"17\"/></TileLayout>",
     {0, 0, 101, 60},
     true},
    {"floating buttons side by side and anchored to the far corner",
     L"<Container><Button float=\"true\" pos=\"1,1,34,18\"/><Button float=\"true\" pos=\"34,1,67,18\"/>"
     L"<Button float=\"true\" pos=\"-33,-17,-1,-1\"/></Container>",
     {0, 0, 101, 51},
     true},
    {"vertical with a scroll bar and more than fits",
     L"<VerticalLayout vscrollbar=\"true\"><Control height=\"33\"/><Control height=\"33\"/>"
     L"<Control height=\"33\"/><Control height=\"33\"/></VerticalLayout>",
     {0, 0, 101, 67},
     true},
};

struct TNode {
    CControlUI* control;
    CControlUI* parent;
};

void Collect(CControlUI* control, CControlUI* parent, std::vector<TNode>& out) {
    out.push_back(TNode{control, parent});
    auto* container = static_cast<CContainerUI*>(control->InterfaceFor(L"Container"));
    if (container == nullptr) {
        return;
    }
    for (int i = 0; i < container->ChildCount(); ++i) {
        Collect(container->ChildAt(i), control, out);
    }
    if (CScrollBarUI* bar = container->GetVerticalScrollBar(); bar != nullptr && bar->IsVisible()) {
        out.push_back(TNode{bar, control});
    }
}

bool Inside(const RECT& in, const RECT& out) {
    return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}

bool Apart(const RECT& a, const RECT& b) {
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

// Which edges two rectangles share: a's right on b's left, and so on, over a common stretch.
std::string Touching(const RECT& a, const RECT& b) {
    std::string t;
    const bool rows = a.top < b.bottom && b.top < a.bottom;
    const bool columns = a.left < b.right && b.left < a.right;
    if (rows && a.right == b.left) {
        t += "R";
    }
    if (rows && b.right == a.left) {
        t += "L";
    }
    if (columns && a.bottom == b.top) {
        t += "B";
    }
    if (columns && b.bottom == a.top) {
        t += "T";
    }
    return t;
}

TEST(DpiLayout, EdgesSharedInLayoutUnitsStaySharedInPixels) {
    for (const UINT dpi : {120u, 144u, 192u}) {
        const CDpiScaleUI scale(dpi);
        for (const TTreeCase& tree : kTrees) {
            SCOPED_TRACE(std::string(tree.what) + " at " + std::to_string(dpi) + " DPI");
            CWindowManagerUI manager;
            manager.SetDpi(dpi);
            CDialogBuilder builder;
            const std::wstring document = std::wstring(L"<Window>") + tree.xml + L"</Window>";
            CControlUI* root = builder.Build(document.c_str(), nullptr, nullptr, &manager, nullptr);
            ASSERT_NE(root, nullptr);
            ASSERT_TRUE(manager.AttachRoot(root));
            root->SetBounds(tree.bounds);
            std::vector<TNode> nodes;
            Collect(root, nullptr, nodes);
            ASSERT_GT(nodes.size(), 2u);
            for (const TNode& n : nodes) {
                const RECT units = n.control->GetLayoutBounds();
                const RECT pixels = n.control->GetBounds();
                EXPECT_TRUE(ctltest::SameRect(pixels, scale.Edges(units)))
                    << RectText(units) << " came out as " << RectText(pixels);
                for (const int edge : {units.left, units.top, units.right, units.bottom}) {
                    EXPECT_EQ(scale.Edge(edge), static_cast<int>(std::floor(edge * (dpi / 96.0) + 0.5)));
                }
                if (n.parent != nullptr && Inside(units, n.parent->GetLayoutBounds())) {
                    EXPECT_TRUE(Inside(pixels, n.parent->GetBounds()))
                        << RectText(pixels) << " leaves its parent " << RectText(n.parent->GetBounds());
                }
            }
            int touching = 0;
            for (const TNode& a : nodes) {
                for (const TNode& b : nodes) {
                    if (&a == &b || a.parent != b.parent || a.parent == nullptr) {
                        continue;
                    }
                    const RECT ua = a.control->GetLayoutBounds();
                    const RECT ub = b.control->GetLayoutBounds();
                    const RECT pa = a.control->GetBounds();
                    const RECT pb = b.control->GetBounds();
                    if (Apart(ua, ub)) {
                        EXPECT_TRUE(Apart(pa, pb)) << RectText(pa) << " overlaps " << RectText(pb);
                    }
                    const std::string shared = Touching(ua, ub);
                    touching += shared.empty() ? 0 : 1;
                    EXPECT_EQ(Touching(pa, pb), shared) << RectText(pa) << " and " << RectText(pb);
                }
            }
            EXPECT_EQ(touching > 0, tree.shares);
        }
    }
}

// The rule itself, and the way back from pixels for what is measured on the screen.
TEST(DpiLayout, OneRoundingRule) {
    struct TRow {
        UINT dpi;
        int units;
        int edge;    // floor(units x dpi / 96 + 1/2)
        int length;  // the same, but never 0 for a length that was not
        int nearest; // Edge's result back to the nearest units
    } const rows[] = {
        {96, 7, 7, 7, 7},      {120, 1, 1, 1, 1}, {120, 2, 3, 3, 2},     {120, 350, 438, 438, 350},
        {144, 1, 2, 2, 1},     {144, 3, 5, 5, 3}, {144, 33, 50, 50, 33}, {144, -33, -49, -49, -33},
        {192, 17, 34, 34, 17}, {72, 1, 1, 1, 1},  {120, 0, 0, 0, 0},
    };
    for (const TRow& r : rows) {
        const CDpiScaleUI scale(r.dpi);
        EXPECT_EQ(scale.Edge(r.units), r.edge) << r.units << " at " << r.dpi;
        EXPECT_EQ(scale.Length(r.units), r.length) << r.units << " at " << r.dpi;
        EXPECT_EQ(scale.NearestUnits(scale.Edge(r.units)), r.nearest) << r.units << " at " << r.dpi;
        // Text measured in pixels goes back rounded up: what was measured still fits.
        EXPECT_GE(scale.Edge(scale.ToUnits(r.edge)), r.edge) << r.units << " at " << r.dpi;
    }
    // Garbage numbers saturate rather than wrap.
    EXPECT_EQ(CDpiScaleUI(192).Edge(INT_MAX), INT_MAX);
    EXPECT_EQ(CDpiScaleUI(192).Edge(INT_MIN), INT_MIN);
}

} // namespace
