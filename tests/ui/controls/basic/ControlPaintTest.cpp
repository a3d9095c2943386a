// Painting read back from a real 32-bit DIB section: the layer order of the control base, which part of
// the bounds each layer covers, borders, rounded clips, and a container's clipping of its children.
#include "tests/ui/controls/basic/ControlsTestSupport.h"
#include "tests/ui/render/RenderCanvas.h"

#include "ui/core/UIResource.h"

#include <gtest/gtest.h>

using namespace Tamsk;
using ctltest::RectText;
using rendertest::Canvas;
using rendertest::Hex;

namespace {

// The fill each test starts from. A pixel still holding it was never painted, which AllSentinel
// and the direct comparisons rely on. The colours below carry alpha in the top byte, as the
// "#FF0000" case later shows.
constexpr std::uint32_t kSentinel = 0xFF101010;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kWhite = 0xFFFFFFFF;

// Keeps only the low three bytes, so the colour checks ignore whatever alpha byte the drawing left
// in the pixel.
std::uint32_t Rgb(std::uint32_t px) {
    return px & 0xFFFFFFu;
}

// Fills its state image and caption layers with known colours and records the layer order.
class CLayeredControlUI : public CControlUI {
public:
    // Each override appends its name before it draws, so order records the sequence in which Paint
    // calls the layers. Colour, image and outline still call the base class, so its real drawing
    // stays in the picture.
    void PaintBackColor(HDC hdc) override {
        order += "color,";
        CControlUI::PaintBackColor(hdc);
    }
    void PaintBackImage(HDC hdc) override {
        order += "image,";
        CControlUI::PaintBackImage(hdc);
    }
    // State and caption skip the base drawing and use plain fills of rectangles the test sets.
    // This makes each layer's coverage exact, so the test can check which layer ends up on top.
    void PaintStateImage(HDC hdc) override {
        order += "state,";
        CRendererUI::FillColor(hdc, stateRect, kGreen);
    }
    void PaintCaption(HDC hdc) override {
        order += "caption,";
        CRendererUI::FillColor(hdc, captionRect, kBlue);
    }
    // No trailing comma, because the outline is expected to be the last layer.
    void PaintOutline(HDC hdc) override {
        order += "outline";
        CControlUI::PaintOutline(hdc);
    }
    std::string order;
    RECT stateRect = {0, 0, 0, 0};
    RECT captionRect = {0, 0, 0, 0};
};

class ControlPaint : public ::testing::Test {
protected:
    // The canvas is refilled with the sentinel before every test. The skin archive is cleared and
    // the resource folder points at the test data, so a name like "tile.png" loads from a plain
    // file.
    void SetUp() override {
        ASSERT_TRUE(canvas.Ok());
        canvas.Fill(kSentinel);
        SetSkinArchive(L"", false);
        SetResourceFolder(nudge::test::SourcePath(L"tests\\ui\\render\\data").c_str());
    }
    // Scans the half-open rectangle row by row. It stops at the first changed pixel and reports
    // its position and value, so one failure adds a single message.
    bool AllSentinel(const RECT& r) {
        for (LONG y = r.top; y < r.bottom; ++y) {
            for (LONG x = r.left; x < r.right; ++x) {
                if (canvas.At(x, y) != kSentinel) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << Hex(canvas.At(x, y));
                    return false;
                }
            }
        }
        return true;
    }

    // Declared before the canvas, so it is built first and destroyed last. Controls attached to it
    // are the ones that can reach images.
    CWindowManagerUI manager; // the GDI+ session and the image cache
    Canvas canvas{100, 100};
};

} // namespace

// Layers are drawn back to front, so each one covers the earlier ones where they overlap: (7,7)
// shows the state over the image, and (17,17) the caption over the state. With bordersize 2 on a
// 100-wide control, columns 98 and 99 belong to the outline, so the caption stays visible only up
// to column 97.
TEST_F(ControlPaint, LayersRunInOrderEachOverThePrevious) {
    CLayeredControlUI control;
    control.AttachManager(&manager, nullptr, false);
    control.ApplyAttributeString(L"bkcolor=\"#FFFF0000\" bkimage=\"file='tile.png' dest='0,0,10,10'\" "
                                 L"bordercolor=\"#FFFFFFFF\" bordersize=\"2\"");
    control.stateRect = RECT{5, 5, 20, 20};
    control.captionRect = RECT{15, 15, 100, 30};
    control.SetBounds(RECT{0, 0, 100, 100});
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(control.order, "color,image,state,caption,outline");
    EXPECT_EQ(Rgb(canvas.At(40, 40)), 0xFF0000u) << "back colour";
    EXPECT_EQ(Rgb(canvas.At(3, 3)), 0x3C3C40u) << "the image over the colour (tile pixel 3,3)";
    EXPECT_EQ(Rgb(canvas.At(7, 7)), 0x00FF00u) << "the state image over the back image";
    EXPECT_EQ(Rgb(canvas.At(17, 17)), 0x0000FFu) << "the caption over the state image";
    EXPECT_EQ(Rgb(canvas.At(97, 20)), 0x0000FFu) << "the caption up to the border";
    EXPECT_EQ(Rgb(canvas.At(98, 20)), 0xFFFFFFu) << "the outline over the caption, inside the bounds";
    EXPECT_EQ(Rgb(canvas.At(99, 20)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(canvas.At(0, 50)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(canvas.At(50, 2)), 0xFF0000u);
    EXPECT_EQ(RectText(control.GetPaintRect()), "(0,0,100,100)");
}

TEST_F(ControlPaint, BackColourCoverage) {
    CControlUI control;
    control.AttachManager(&manager, nullptr, false);
    control.SetBounds(RECT{10, 10, 90, 90});

    // Opaque: only the dirty part of the bounds.
    control.SetBkColor(kRed);
    // The dirty rectangle meets the bounds (10,10,90,90) in (10,10,50,50). Only that part is
    // filled, so the columns from 50 and the strip left of 10 keep the sentinel.
    control.Paint(canvas.Dc(), RECT{0, 0, 50, 50});
    EXPECT_EQ(Rgb(canvas.At(20, 20)), 0xFF0000u);
    EXPECT_TRUE(AllSentinel(RECT{50, 10, 90, 90}));
    EXPECT_TRUE(AllSentinel(RECT{0, 0, 10, 100}));

    // Translucent: the whole bounds, whatever the dirty rectangle.
    canvas.Fill(kSentinel);
    // Half alpha makes the whole bounds paint, including (80,80) outside the dirty rectangle. The
    // pixel is checked against a threshold rather than an exact value because the colour is
    // blended over the sentinel.
    control.SetBkColor(0x80FF0000);
    control.Paint(canvas.Dc(), RECT{0, 0, 50, 50});
    EXPECT_NE(canvas.At(80, 80), kSentinel);
    EXPECT_GT(rendertest::Channel(canvas.At(80, 80), 2), 0x60);
    EXPECT_TRUE(AllSentinel(RECT{0, 0, 10, 100}));

    // Alpha 0 ("#FF0000") paints nothing; a dirty rectangle that misses the control paints nothing.
    canvas.Fill(kSentinel);
    control.ApplyAttribute(L"bkcolor", L"#FF0000");
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_TRUE(AllSentinel(RECT{0, 0, 100, 100}));
    control.SetBkColor(kRed);
    // Right edges are exclusive, so bounds ending at 90 and a dirty rectangle starting at 90 share
    // no pixel, and nothing is drawn.
    control.Paint(canvas.Dc(), RECT{90, 0, 100, 100});
    EXPECT_TRUE(AllSentinel(RECT{0, 0, 100, 100}));
}

// The gradient runs from bkcolor at the top to bkcolor2 at the bottom. Rows 0 and 99 are only near
// the ends of the blend, so thresholds are used instead of exact colours.
TEST_F(ControlPaint, Gradients) {
    CControlUI control;
    control.AttachManager(&manager, nullptr, false);
    control.SetBounds(RECT{0, 0, 100, 100});
    control.ApplyAttributeString(L"bkcolor=\"#FFFF0000\" bkcolor2=\"#FF0000FF\"");
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    const std::uint32_t top = canvas.At(50, 0);
    const std::uint32_t bottom = canvas.At(50, 99);
    EXPECT_GT(rendertest::Channel(top, 2), 0xE0) << Hex(top);
    EXPECT_LT(rendertest::Channel(top, 0), 0x20) << Hex(top);
    EXPECT_GT(rendertest::Channel(bottom, 0), 0xE0) << Hex(bottom);
    EXPECT_LT(rendertest::Channel(bottom, 2), 0x20) << Hex(bottom);
    // Rows are uniform: the gradient is vertical.
    EXPECT_EQ(canvas.At(0, 30), canvas.At(99, 30));

    // Three colours: two halves meeting at the second colour.
    canvas.Fill(kSentinel);
    // Adding bkcolor3 splits the height in two: bkcolor blends into bkcolor2 down to row 50, and
    // bkcolor2 blends into bkcolor3 below it.
    control.ApplyAttribute(L"bkcolor3", L"#FF00FF00");
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    const std::uint32_t middle = canvas.At(50, 50);
    EXPECT_GT(rendertest::Channel(canvas.At(50, 0), 2), 0xE0);
    EXPECT_GT(rendertest::Channel(middle, 0), 0xE0) << Hex(middle);
    EXPECT_LT(rendertest::Channel(middle, 1), 0x20) << Hex(middle);
    EXPECT_GT(rendertest::Channel(canvas.At(50, 99), 1), 0xE0) << Hex(canvas.At(50, 99));
}

TEST_F(ControlPaint, Borders) {
    CControlUI control;
    control.AttachManager(&manager, nullptr, false);
    control.SetBounds(RECT{10, 10, 50, 50});

    // Sides: only the ones with a width.
    control.ApplyAttributeString(L"bordercolor=\"#FFFFFFFF\" bordersize=\"1,0,1,0\"");
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(Rgb(canvas.At(10, 30)), 0xFFFFFFu);
    // Either column 49 or column 50 may hold the right line, so both are accepted.
    EXPECT_TRUE(Rgb(canvas.At(49, 30)) == 0xFFFFFFu || Rgb(canvas.At(50, 30)) == 0xFFFFFFu);
    EXPECT_EQ(canvas.At(30, 10), kSentinel);
    EXPECT_EQ(canvas.At(30, 49), kSentinel);
    EXPECT_EQ(canvas.At(30, 30), kSentinel);

    // A uniform size draws a frame inside the bounds.
    canvas.Fill(kSentinel);
    // A width of 2 on bounds 10..50 whitens columns 10 and 11 and leaves column 12 alone. Every
    // side stays inside the bounds, which is why 9 and 50 keep the sentinel.
    control.ApplyAttribute(L"bordersize", L"2");
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(Rgb(canvas.At(10, 30)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(canvas.At(11, 30)), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(12, 30), kSentinel);
    EXPECT_EQ(Rgb(canvas.At(48, 48)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(canvas.At(30, 11)), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(9, 30), kSentinel);
    EXPECT_EQ(canvas.At(50, 30), kSentinel);

    // The focus colour while focused.
    control.ApplyAttribute(L"focusbordercolor", L"#FF00FF00");
    TControlEventUI focus;
    focus.Type = EventSetFocus;
    // Dispatching EventSetFocus sets the control's focus flag, and that flag is what switches the
    // border to focusbordercolor on the next Paint.
    control.DispatchEvent(focus);
    canvas.Fill(kSentinel);
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(Rgb(canvas.At(10, 30)), 0x00FF00u);
    focus.Type = EventKillFocus;
    control.DispatchEvent(focus);
    canvas.Fill(kSentinel);
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(Rgb(canvas.At(10, 30)), 0xFFFFFFu);

    // The border colour's alpha byte does not matter.
    canvas.Fill(kSentinel);
    // Eight hex digits with a zero top byte still draw the low three bytes in full.
    control.ApplyAttribute(L"bordercolor", L"#000000FF");
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(Rgb(canvas.At(10, 30)), 0x0000FFu);
}

// A 40,40 rounding on an 80x80 control clips away the pixels at the very corners, (11,11) and
// (88,88). The middle of each edge, such as (50,11), stays inside the shape.
TEST_F(ControlPaint, RoundCornersClipTheLayers) {
    CControlUI control;
    control.AttachManager(&manager, nullptr, false);
    control.SetBounds(RECT{10, 10, 90, 90});
    control.ApplyAttributeString(L"bkcolor=\"#FFFF0000\" borderround=\"40,40\"");
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(canvas.At(11, 11), kSentinel);
    EXPECT_EQ(canvas.At(88, 88), kSentinel);
    EXPECT_EQ(Rgb(canvas.At(50, 50)), 0xFF0000u);
    EXPECT_EQ(Rgb(canvas.At(50, 11)), 0xFF0000u);
    // The clip is restored afterwards.
    CRendererUI::FillColor(canvas.Dc(), RECT{0, 0, 5, 5}, kGreen);
    EXPECT_EQ(Rgb(canvas.At(1, 1)), 0x00FF00u);
}

TEST_F(ControlPaint, BackImageFailures) {
    // Without a manager the image cannot be drawn at all: it is dropped.
    CControlUI loose;
    loose.SetBounds(RECT{0, 0, 20, 20});
    loose.SetBkImage(L"tile.png");
    loose.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_TRUE(loose.GetBkImage().IsBlank());

    // With one, a missing picture stays set and is tried again; a present one draws.
    CControlUI control;
    control.AttachManager(&manager, nullptr, false);
    control.SetBounds(RECT{0, 0, 20, 20});
    control.SetBkImage(L"missing.png");
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(control.GetBkImage(), L"missing.png");
    EXPECT_TRUE(AllSentinel(RECT{0, 0, 100, 100}));
    control.SetBkImage(L"file='tile.png' dest='0,0,10,10'");
    control.Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    // dest maps the tile onto the top-left 10x10 pixels, so (9,9) takes its colour from the tile's
    // last pixel rather than from the sentinel.
    EXPECT_EQ(Rgb(canvas.At(9, 9)), 0xB4B440u);
}

TEST_F(ControlPaint, ContainerClipsItsChildren) {
    // Only the container is deleted at the end. The children added to it are left for it to
    // delete.
    auto* container = new CContainerUI;
    auto* inner = new CControlUI;
    auto* over = new CControlUI;
    auto* floating = new CControlUI;
    auto* hidden = new CControlUI;
    container->ApplyAttributeString(L"bkcolor=\"#FF0000FF\" inset=\"10,10,10,10\"");
    inner->ApplyAttribute(L"bkcolor", L"#FFFF0000");
    over->ApplyAttribute(L"bkcolor", L"#FF00FF00");
    floating->ApplyAttributeString(L"float=\"true\" pos=\"0,0,20,20\" bkcolor=\"#FFFFFFFF\"");
    hidden->ApplyAttributeString(L"bkcolor=\"#FF808080\" visible=\"false\"");
    ASSERT_TRUE(container->AddChild(inner));
    ASSERT_TRUE(container->AddChild(over));
    ASSERT_TRUE(container->AddChild(floating));
    ASSERT_TRUE(container->AddChild(hidden));
    // The tree is initialised before the bounds are set, so SetBounds lays out the children. The
    // inset gives inner (10,10,90,90), while the floating child takes its pos attribute.
    manager.InitControlTree(container);
    container->SetBounds(RECT{0, 0, 100, 100});
    EXPECT_EQ(RectText(inner->GetBounds()), "(10,10,90,90)");
    EXPECT_EQ(RectText(floating->GetBounds()), "(0,0,20,20)");
    // Children may reach past the inner rectangle; painting keeps them inside it.
    inner->SetBounds(RECT{0, 0, 100, 100});
    over->SetBounds(RECT{50, 50, 100, 100});
    // Hidden has bounds but visible="false", so its grey must not appear anywhere in the checks.
    hidden->SetBounds(RECT{0, 0, 100, 100});

    container->Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(Rgb(canvas.At(5, 50)), 0x0000FFu) << "the inset shows the container";
    EXPECT_EQ(Rgb(canvas.At(95, 95)), 0x0000FFu);
    EXPECT_EQ(Rgb(canvas.At(30, 30)), 0xFF0000u);
    EXPECT_EQ(Rgb(canvas.At(60, 60)), 0x00FF00u) << "later children over earlier ones";
    EXPECT_EQ(Rgb(canvas.At(5, 5)), 0xFFFFFFu) << "a floating child is clipped only by the bounds";
    EXPECT_EQ(Rgb(canvas.At(15, 15)), 0xFFFFFFu);

    // A dirty rectangle that misses the inner rectangle paints only the floating children.
    canvas.Fill(kSentinel);
    // Rows 0 to 8 lie inside the top inset, above the inner rectangle that starts at row 10. Only
    // the container background and the floating child (rows 0 to 5) are drawn there, and nothing
    // below row 8.
    floating->SetBounds(RECT{0, 0, 20, 5});
    container->Paint(canvas.Dc(), RECT{0, 0, 100, 8});
    EXPECT_EQ(Rgb(canvas.At(10, 2)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(canvas.At(50, 2)), 0x0000FFu);
    EXPECT_EQ(Rgb(canvas.At(10, 6)), 0x0000FFu);
    EXPECT_TRUE(AllSentinel(RECT{0, 8, 100, 100}));

    // Nothing outside the container's bounds, even from a floating child placed partly outside.
    canvas.Fill(kSentinel);
    // The floating child's 0..40 square is cut to the container's 20..80 bounds. So (10,10) keeps
    // the sentinel while (25,25) turns white.
    container->SetBounds(RECT{20, 20, 80, 80});
    floating->SetBounds(RECT{0, 0, 40, 40});
    container->Paint(canvas.Dc(), RECT{0, 0, 100, 100});
    EXPECT_EQ(canvas.At(10, 10), kSentinel);
    EXPECT_EQ(Rgb(canvas.At(25, 25)), 0xFFFFFFu);
    EXPECT_TRUE(AllSentinel(RECT{0, 80, 100, 100}));
    delete container;
}
