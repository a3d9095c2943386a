// Plain and markup text measured and drawn into DIB sections, through GDI and GDI+, with a real manager.
#include "tests/ui/render/RenderCanvas.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

using namespace Tamsk;
using rendertest::Canvas;
using rendertest::Hex;

namespace {

// Opaque white, the usual background; InkOf compares only the low 24 bits, so the alpha byte of
// this value never decides what counts as ink.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// A half-open bounding box of inked pixels: right and bottom are one past the last inked column
// and row. It starts inverted, INT_MAX against INT_MIN, so the first inked pixel sets all four
// edges; when count is zero the edges mean nothing.
struct TInk {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, count = 0;
    bool Any() const { return count > 0; }
};

// Pixels that differ from the background, as a bounding box.
TInk InkOf(const Canvas& c, std::uint32_t background = kWhite) {
    TInk ink;
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            // Only the RGB bits are compared, so a pixel whose alpha alone changed, such as
            // 0x00FFFFFF against 0xFFFFFFFF, is not ink.
            if ((c.At(x, y) & 0xFFFFFFu) != (background & 0xFFFFFFu)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                // Adding one keeps the box exclusive: a single inked pixel at x 10 gives left 10
                // and right 11, which the tests compare directly against rectangle edges.
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
                ++ink.count;
            }
        }
    }
    return ink;
}

// Counts every pixel for which match returns true. A plain function pointer is taken, so only
// captureless lambdas can be passed, as the tests do.
int CountPixels(const Canvas& c, bool (*match)(std::uint32_t)) {
    int n = 0;
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            n += match(c.At(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// Each test gets a fresh GDI+ session and a fresh manager, so fonts created and colours set in one
// test never carry into the next.
class RenderText : public ::testing::Test {
protected:
    void SetUp() override {
        // If GDI+ did not start, the test stops here instead of drawing with it.
        ASSERT_TRUE(gdiplus.Ok());
        manager.SetDefaultFont(L"Tahoma", 13, false, false, false);
        // The image tags in the markup tests name files that are looked up through this folder.
        SetResourceFolder(nudge::test::SourcePath(L"tests\\ui\\render\\data").c_str());
    }

    // The width and height GDI reports for the text in the given font, or in the manager's default
    // font, taken on a 4x4 scratch canvas. The markup measurements below are checked against these
    // numbers.
    SIZE Extent(const wchar_t* text, TFontDataUI* font = nullptr) {
        Canvas c(4, 4);
        CSelectObjectUI sel(c.Dc(), (font != nullptr ? font : manager.DefaultFontInfo())->hFont.Get());
        SIZE s{};
        ::GetTextExtentPoint32W(c.Dc(), text, lstrlenW(text), &s);
        return s;
    }
    // One line's height in the default font, tmHeight plus tmExternalLeading. It reads the default
    // font at the moment of the call, so after SetDefaultFont the same call returns a different
    // value.
    int LineHeight() {
        TFontDataUI* f = manager.DefaultFontInfo();
        Canvas c(4, 4);
        CSelectObjectUI sel(c.Dc(), f->hFont.Get());
        TEXTMETRICW tm{};
        ::GetTextMetricsW(c.Dc(), &tm);
        return tm.tmHeight + tm.tmExternalLeading;
    }
    // Runs DrawMarkupText with DT_CALCRECT added to the style, so the measured extent is written
    // back into rc. With the default rectangle at the origin, right and bottom equal the measured
    // width and height.
    RECT Measure(const wchar_t* text, UINT style = 0, RECT rc = RECT{0, 0, 1000, 1000}) {
        Canvas c(4, 4);
        int links = 0;
        // No link arrays are passed, so links stays at zero.
        CRendererUI::DrawMarkupText(c.Dc(), &manager, rc, text, 0xFF000000, nullptr, nullptr, links,
                                    style | DT_CALCRECT);
        return rc;
    }

    // Declared before the manager, so the GDI+ session starts before the manager is built and ends
    // after it is destroyed, since members are destroyed in reverse order.
    rendertest::GdiplusSession gdiplus;
    CWindowManagerUI manager;
};

} // namespace

TEST_F(RenderText, PlainTextThroughGdi) {
    Canvas canvas(300, 80);
    canvas.Fill(kWhite);
    // An '&' is shown, never taken for a mnemonic: "a&&b" measures as written.
    RECT one{10, 10, 290, 70};
    // DT_CALCRECT writes the measured size back into one. The width is compared with the GDI
    // extent of the same three characters, so the '&' has to be counted as an ordinary character.
    CRendererUI::DrawPlainText(canvas.Dc(), &manager, one, L"a&b", 0xFF000000, -1,
                               DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(one.right - one.left, Extent(L"a&b").cx);
    // Word wrapping in a narrow rectangle makes more lines.
    RECT wide{0, 0, 1000, 100};
    RECT narrow{0, 0, 60, 100};
    // Unwrapped measure, one line high, the reference for the wrapped height below.
    CRendererUI::DrawPlainText(canvas.Dc(), &manager, wide, L"one two three four", 0, -1,
                               DT_CALCRECT | DT_WORDBREAK);
    CRendererUI::DrawPlainText(canvas.Dc(), &manager, narrow, L"one two three four", 0, -1,
                               DT_CALCRECT | DT_WORDBREAK);
    // At 60 pixels the four words can't share one line, so the narrow height must be at least
    // twice the single-line height.
    EXPECT_GE(narrow.bottom - narrow.top, 2 * (wide.bottom - wide.top));

    RECT draw{10, 10, 290, 70};
    // The band from 10 to 70 is 60 pixels tall; one line of the 13-pixel font centred in it starts
    // lower than 25.
    CRendererUI::DrawPlainText(canvas.Dc(), &manager, draw, L"Hello", 0xFFFF0000, -1,
                               DT_SINGLELINE | DT_VCENTER);
    const TInk ink = InkOf(canvas);
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 290);
    EXPECT_GT(ink.top, 25) << "centred vertically";
    // Counts exactly pure-red pixels, so at least a few are drawn in the requested colour without
    // blending. 0xFFFF0000 leaves FF0000 in its low 24 bits.
    EXPECT_GT(CountPixels(canvas, [](std::uint32_t p) { return (p & 0xFFFFFFu) == 0xFF0000u; }), 3);

    // End ellipsis: the long text is cut and still ends inside the rectangle.
    canvas.Fill(kWhite);
    RECT cut{10, 10, 60, 40};
    // The rectangle is only 50 pixels wide, from 10 to 60, far too little for the whole alphabet.
    CRendererUI::DrawPlainText(canvas.Dc(), &manager, cut, L"abcdefghijklmnopqrstuvwxyz", 0xFF000000, -1,
                               DT_SINGLELINE | DT_END_ELLIPSIS);
    const TInk cutInk = InkOf(canvas);
    ASSERT_TRUE(cutInk.Any());
    EXPECT_LE(cutInk.right, 60);
    // The ink ends between 50 and 60, so the cut text with its ellipsis reaches within 10 pixels
    // of the right edge.
    EXPECT_GE(cutInk.right, 50) << "the line is filled up to the ellipsis";
}

TEST_F(RenderText, PlainTextThroughGdiPlusOnPerPixelAlpha) {
    manager.SetPerPixelAlpha(true);
    Canvas canvas(300, 60);
    // Cleared to all zero, alpha included, so any non-zero alpha byte afterwards was written by
    // the drawing.
    canvas.Fill(0);
    RECT rc{5, 5, 295, 55};
    CRendererUI::DrawPlainText(canvas.Dc(), &manager, rc, L"WWWW IIII", 0xFF000000 | 0x203040, -1,
                               DT_SINGLELINE);
    int maxAlpha = 0;
    int inked = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 300; ++x) {
            // The top byte of each pixel is its alpha.
            const int a = static_cast<int>(canvas.At(x, y) >> 24);
            maxAlpha = std::max(maxAlpha, a);
            inked += a != 0;
        }
    }
    EXPECT_GT(inked, 20) << "GDI+ writes the alpha of what it draws";
    // An exact equality: the opaque colour above ends up with alpha 254 at most, never 255.
    EXPECT_EQ(maxAlpha, 254) << "opaque colours are drawn with alpha 254";

    // Measuring: one pixel more than the truncated measured size, and the drawn text fits in it.
    RECT m{5, 5, 295, 55};
    // Same manager settings and the same origin as the drawing, so the measured box can be
    // compared with the alpha written above.
    CRendererUI::DrawPlainText(canvas.Dc(), &manager, m, L"WWWW IIII", 0xFF000000, -1,
                               DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(m.left, 5);
    EXPECT_EQ(m.top, 5);
    // Only a lower bound: the full string is longer than "WWWW". The upper bound below shows that
    // the rectangle was shrunk to the text, not left at its full width.
    EXPECT_GT(m.right, 5 + Extent(L"WWWW").cx);
    EXPECT_LT(m.right, 295);
    int rightmost = -1;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 300; ++x) {
            if ((canvas.At(x, y) >> 24) != 0) {
                rightmost = std::max(rightmost, x);
            }
        }
    }
    // m.right is exclusive, so the last drawn column may sit at m.right, and the check allows one
    // pixel more.
    EXPECT_LE(rightmost, m.right + 1);

    // "gdiplustext" takes the same road on an opaque window; end ellipsis trims to the rectangle.
    manager.SetPerPixelAlpha(false);
    // Per-pixel alpha is off now. White text on a zero background, so InkOf is given 0 as the
    // background below.
    manager.SetGdiPlusText(true);
    canvas.Fill(0);
    RECT cut{5, 5, 60, 55};
    CRendererUI::DrawPlainText(canvas.Dc(), &manager, cut, L"abcdefghijklmnopqrstuvwxyz", 0xFFFFFFFF, -1,
                               DT_SINGLELINE | DT_END_ELLIPSIS);
    const TInk ink = InkOf(canvas, 0);
    ASSERT_TRUE(ink.Any());
    // 61 lets the ink run one pixel past the 60 edge of the rectangle.
    EXPECT_LE(ink.right, 61);
}

TEST_F(RenderText, MarkupMeasuresEveryTag) {
    const int line = LineHeight();
    ASSERT_GT(line, 5);
    const LONG plain = Extent(L"Hello").cx;
    struct Row {
        const char* what;
        const wchar_t* text;
        // Rows expect sizes built from the GDI extent and the line height. For example, "<x
        // 10>Hello" expects 10 plus the plain width, and a closing p expects three lines plus the
        // 5 pixels of spacing.
        LONG width;  // -1: not checked
        LONG height; // -1: not checked
    } rows[] = {
        {"plain", L"Hello", plain, line},
        {"a, less-than, b at the end is text", L"a<b", Extent(L"a<b").cx, line},
        {"escape {<} is one '<'", L"{<}", Extent(L"<").cx, line},
        {"escape <{> is one '{'", L"<{>", Extent(L"{").cx, line},
        {"escape <}> and {>}", L"<}>{>}", Extent(L"}>").cx, line},
        {"other '<' is text", L"1 < 2", Extent(L"1 < 2").cx, line},
        {"unknown tag skipped", L"<q x>Hello</q>", plain, line},
        {"x moves the pen", L"<x 10>Hello", 10 + plain, line},
        {"y sets the line height", L"<y 40>Hello", plain, 40},
        {"n breaks the line", L"Hello<n>Hello", plain, 2 * line},
        {"newline breaks the line", L"Hello\nHello", plain, 2 * line},
        {"p spacing adds to the next line", L"Hello<p 5>Hello", plain, 2 * line + 5},
        {"closing p breaks and drops the spacing", L"Hello<p 5>Hello</p>", plain, 3 * line + 5},
        {"p at the start does not break", L"<p>Hello", plain, line},
        {"raw shows tags", L"<r><b>x</b></r>", Extent(L"<b>x</b>").cx, line},
        {"c does not change size", L"<c #FF0000>Hello</c>", plain, line},
        {"s does not change size", L"<s>Hello</s>", plain, line},
        {"missing image skipped", L"<i nosuch.png>Hello", plain, line},
        {"image adds its width", L"<i tile.png>Hello", 10 + plain, std::max(line, 10)},
        {"image frames", L"<i alpha-ramp.png 4 1>", 64, line},
        {"frame index out of range", L"<i alpha-ramp.png 4 9>", 64, line},
        {"image by file key", L"<i file='tile.png'>", 10, line},
        {"unbalanced closing tags", L"</b></c></p>Hello</a>", plain, line},
    };
    // Each row is measured from the origin in 1000x1000, so right and bottom are the width and
    // height; a failure prints the row's description.
    for (const Row& row : rows) {
        const RECT r = Measure(row.text);
        if (row.width >= 0) {
            EXPECT_EQ(r.right, row.width) << row.what;
        }
        if (row.height >= 0) {
            EXPECT_EQ(r.bottom, row.height) << row.what;
        }
    }
    // Bold, italic, underline and face fonts are looked up first and created once.
    const int before = manager.FontCount();
    // Bold text is wider than plain, so a bold font really was used. The font count was taken just
    // before this measure.
    EXPECT_GT(Measure(L"<b>Hello</b>").right, plain);
    Measure(L"<b>Hello</b><b>x</b>");
    // Two bold runs raise the count by exactly one: the second finds the font the first created.
    EXPECT_EQ(manager.FontCount(), before + 1);
    ASSERT_NE(manager.FindFont(L"Tahoma", 13, true, false, false), nullptr);
    Measure(L"<i>Hello</i> <u>Hello</u>");
    EXPECT_NE(manager.FindFont(L"Tahoma", 13, false, false, true), nullptr);
    EXPECT_NE(manager.FindFont(L"Tahoma", 13, false, true, false), nullptr);
    // The face tag asks for a 30-pixel bold italic font, so even one line is taller than two
    // default lines.
    const RECT big = Measure(L"<f Tahoma 30 bold italic>Hello</f>");
    EXPECT_GT(big.bottom, 2 * line);
    // The face tag's "bold italic" is found with the first and third flags set.
    EXPECT_NE(manager.FindFont(L"Tahoma", 30, true, false, true), nullptr);
    // The next font added gets the index equal to the current count, so "<f index>" below selects
    // the 24-pixel font just added.
    const int index = manager.FontCount();
    ASSERT_NE(manager.AddFont(L"Tahoma", 24, false, false, false), nullptr);
    const std::wstring byIndex = L"<f " + std::to_wstring(index) + L">Hello</f>";
    // The 24-pixel font is taller than a default line, so the index did select it. Next, with
    // DT_SINGLELINE, the "<n>" tag and the newline stay on the first line.
    EXPECT_GT(Measure(byIndex.c_str()).bottom, line);
    // Single-line text keeps to its first line.
    EXPECT_EQ(Measure(L"Hello<n>Hello\nHello", DT_SINGLELINE).bottom, line);
}

TEST_F(RenderText, MarkupWrapsAndEllipsis) {
    const int line = LineHeight();
    // Includes the trailing space, so a rectangle a few pixels wider holds the first word and its
    // space but not the second word.
    const LONG word = Extent(L"aaaa ").cx;
    // Word break: the line is cut after the space, so the second word starts the next line whole.
    const RECT wrapped = Measure(L"aaaa bbbb", DT_WORDBREAK, RECT{0, 0, word + 5, 1000});
    // "aaaa " fits in word+5 pixels and "bbbb" doesn't, so the text makes exactly two lines.
    EXPECT_EQ(wrapped.bottom, 2 * line);
    EXPECT_LE(wrapped.right, word + 5);
    // Without word break the run is cut at the edge, character by character.
    const RECT chars = Measure(L"aaaabbbbccccdddd", 0, RECT{0, 0, word, 1000});
    // Sixteen letters with no space in a rectangle one short word wide must spread over several
    // lines, at least three.
    EXPECT_GE(chars.bottom, 3 * line);
    // Each line holds at least one character, however narrow.
    EXPECT_EQ(Measure(L"abc", 0, RECT{0, 0, 1, 1000}).bottom, 3 * line);
    // End ellipsis fills the line.
    const RECT cut =
        Measure(L"abcdefghijklmnopqrstuvwxyz", DT_SINGLELINE | DT_END_ELLIPSIS, RECT{0, 0, 60, 100});
    // With the ellipsis the measured line fills all 60 pixels; without it the cut text ends at or
    // before 60 and stays one line high.
    EXPECT_EQ(cut.right, 60);
    const RECT noCut = Measure(L"abcdefghijklmnopqrstuvwxyz", DT_SINGLELINE, RECT{0, 0, 60, 100});
    EXPECT_LE(noCut.right, 60);
    EXPECT_EQ(noCut.bottom, line);

    Canvas canvas(200, 60);
    canvas.Fill(kWhite);
    RECT rc{10, 10, 60, 50};
    int links = 0;
    // Drawn, not measured, in the 50-pixel band from 10 to 60.
    CRendererUI::DrawMarkupText(canvas.Dc(), &manager, rc, L"abcdefghijklmnopqrstuvwxyz", 0xFF000000, nullptr,
                                nullptr, links, DT_SINGLELINE | DT_END_ELLIPSIS);
    const TInk ink = InkOf(canvas);
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 60) << "nothing is drawn outside the rectangle";
    EXPECT_LE(ink.bottom, 10 + line);
}

TEST_F(RenderText, MarkupDrawsColoursSelectionImagesAndAlignment) {
    const int line = LineHeight();
    Canvas canvas(300, 100);
    int links = 0;
    // Clears and draws on each call. rc is taken by value, so the rectangle passed in is left
    // unchanged, and links is shared across calls.
    auto draw = [&](const wchar_t* text, UINT style, RECT rc, DWORD color = 0xFF000000) {
        canvas.Fill(kWhite);
        CRendererUI::DrawMarkupText(canvas.Dc(), &manager, rc, text, color, nullptr, nullptr, links, style);
    };
    // A 24-pixel bold default font from here on, so a later LineHeight returns the bigger line and
    // not the value kept in line.
    manager.SetDefaultFont(L"Tahoma", 24, true, false, false);
    // Thresholds on each colour byte, loose enough that antialiased edge pixels of red text still
    // count.
    auto reddish = [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
    };
    auto greenish = [](std::uint32_t p) {
        return ((p >> 8) & 0xFF) > 100 && ((p >> 16) & 0xFF) < 60 && (p & 0xFF) < 60;
    };
    // The default colour is green 0xFF00C000. The first run is red through the tag, and the second
    // falls back to the default.
    draw(L"<c #FF0000>IIII</c>IIII", 0, RECT{0, 0, 300, 100}, 0xFF00C000);
    EXPECT_GT(CountPixels(canvas, reddish), 10) << "c sets the colour";
    EXPECT_GT(CountPixels(canvas, greenish), 10) << "a closed c gives the default colour back";

    manager.SetDefaultSelectedColor(0xFF00FF00);
    // The selection fills its background with the exact colour set above, so more than 50
    // pure-green pixels must appear.
    draw(L"<s>IIII</s>", 0, RECT{0, 0, 300, 100});
    EXPECT_GT(CountPixels(canvas, [](std::uint32_t p) { return (p & 0xFFFFFFu) == 0x00FF00u; }), 50)
        << "selected text has an opaque background";

    // An image lower than the line is centred on it and copied 1:1.
    const int bigLine = LineHeight();
    // bigLine is the 24-pixel font's line. The 10-pixel image follows "ab", so it starts at x0 and
    // is centred at y0: with a 29-pixel line, y0 = (29 - 10) / 2 = 9.
    draw(L"ab<i tile.png>", 0, RECT{0, 0, 300, 100});
    const LONG x0 = Extent(L"ab").cx;
    const int y0 = (bigLine - 10) / 2;
    // Exact colours at two points of the image: any scaling or blending would change them.
    EXPECT_EQ(canvas.At(x0 + 5, y0 + 5) & 0xFFFFFFu, 0x646440u) << Hex(canvas.At(x0 + 5, y0 + 5));
    EXPECT_EQ(canvas.At(x0 + 9, y0) & 0xFFFFFFu, 0xB40040u) << Hex(canvas.At(x0 + 9, y0));

    // Alignment moves the measured text inside the rectangle.
    const LONG w = Extent(L"IIII").cx;
    // Centred both ways: the ink's centre lies within 4 pixels of 150 across, and within half a
    // line of 50 down.
    draw(L"IIII", DT_SINGLELINE | DT_CENTER | DT_VCENTER, RECT{0, 0, 300, 100});
    TInk ink = InkOf(canvas);
    ASSERT_TRUE(ink.Any());
    EXPECT_NEAR((ink.left + ink.right) / 2, 150, 4);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, bigLine / 2 + 1);
    // Aligned right and bottom: the ink touches the right edge within 4 pixels, and its bottom
    // lies within half a line of 100.
    draw(L"IIII", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, RECT{0, 0, 300, 100});
    ink = InkOf(canvas);
    EXPECT_GE(ink.right, 300 - 4);
    EXPECT_GE(ink.bottom, 100 - bigLine / 2);
    // Multi-line centring moves whole lines: two runs on one line stay side by side.
    draw(L"II<b>II</b>", DT_CENTER, RECT{0, 0, 300, 100});
    // The plain and bold "II" share one line and are centred as a whole, so the ink is about as
    // wide as "IIII" and centred.
    ink = InkOf(canvas);
    EXPECT_GE(ink.right - ink.left, w - 4);
    EXPECT_NEAR((ink.left + ink.right) / 2, 150, 4);
    (void)line;
}

TEST_F(RenderText, MarkupLinksAndHover) {
    const int line = LineHeight();
    // count goes in as the arrays' capacity and comes back as the number of link rectangles
    // recorded.
    RECT rects[8]{};
    CUIString targets[8];
    Canvas canvas(300, 100);
    canvas.Fill(kWhite);
    int count = 8;
    RECT rc{10, 10, 290, 90};
    CRendererUI::DrawMarkupText(canvas.Dc(), &manager, rc, L"go <a http://x/>here</a> now", 0xFF000000, rects,
                                targets, count, 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(targets[0], L"http://x/");
    // The link starts after the width of "go ", its rectangle is one line high at the top of rc,
    // and its width is that of "here".
    EXPECT_EQ(rects[0].left, 10 + Extent(L"go ").cx);
    EXPECT_EQ(rects[0].right, rects[0].left + Extent(L"here").cx);
    EXPECT_EQ(rects[0].top, 10);
    EXPECT_EQ(rects[0].bottom, 10 + line);
    // The link is drawn in the link colour, underlined.
    auto blue = [](std::uint32_t p) { return (p & 0xFF) > 150 && ((p >> 16) & 0xFF) < 80; };
    // Loose bluish test: a high blue byte and a low red byte.
    EXPECT_GT(CountPixels(canvas, blue), 5);

    // A link that wraps gives one rectangle per line, with the same target.
    count = 8;
    // The width fits "aaaa " plus 2 pixels, so "bbbb" wraps. The second rectangle starts at x 0,
    // one line down, and is as wide as "bbbb".
    RECT narrow{0, 0, Extent(L"aaaa ").cx + 2, 100};
    CRendererUI::DrawMarkupText(canvas.Dc(), &manager, narrow, L"<a T>aaaa bbbb</a>", 0xFF000000, rects,
                                targets, count, DT_WORDBREAK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(targets[0], L"T");
    EXPECT_EQ(targets[1], L"T");
    EXPECT_EQ(rects[0].top, 0);
    EXPECT_EQ(rects[1].top, line);
    EXPECT_EQ(rects[1].left, 0);
    EXPECT_EQ(rects[1].right, Extent(L"bbbb").cx);
    // Capacity bounds what is recorded.
    int one = 1;
    // A capacity of one: three link pieces exist (two lines of the first link and the second
    // link), but only one is recorded.
    CRendererUI::DrawMarkupText(canvas.Dc(), &manager, narrow, L"<a T>aaaa bbbb</a><a U>c</a>", 0xFF000000,
                                rects, targets, one, DT_WORDBREAK);
    EXPECT_EQ(one, 1);
    // Measuring also reports the links.
    count = 8;
    // Measuring with DT_CALCRECT still fills the link arrays; the second link's target comes back
    // as "B".
    RECT m{0, 0, 1000, 1000};
    CRendererUI::DrawMarkupText(canvas.Dc(), &manager, m, L"<a A>x</a> <a B>y</a>", 0xFF000000, rects,
                                targets, count, DT_CALCRECT);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(targets[1], L"B");

    // Hover: the mouse over the link of the previous call draws it in the hover colour.
    HWND wnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    // A hidden STATIC pop-up is enough for the second manager to bind to and take mouse messages
    // through.
    ASSERT_NE(wnd, nullptr);
    CWindowManagerUI bound;
    bound.BindWindow(wnd);
    // At 24 pixels bold, "HHHH" drawn at 0,0 covers the point (5,5) used below.
    bound.SetDefaultFont(L"Tahoma", 24, true, false, false);
    bound.SetDefaultLinkColor(0xFF0000FF);
    bound.SetDefaultLinkHoverColor(0xFFFF0000);
    auto reddish = [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
    };
    count = 8;
    RECT big{0, 0, 300, 100};
    canvas.Fill(kWhite);
    CRendererUI::DrawMarkupText(canvas.Dc(), &bound, big, L"<a H>HHHH</a>", 0xFF000000, rects, targets, count,
                                0);
    ASSERT_EQ(count, 1);
    // The mouse hasn't moved over the link yet, so none of it is in the red hover colour.
    EXPECT_EQ(CountPixels(canvas, reddish), 0);
    LRESULT result = 0;
    // The mouse move is fed straight into the manager, which keeps its position as the last mouse
    // position.
    bound.HandleWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), result);
    ASSERT_EQ(bound.GetLastMousePos().x, 5);
    canvas.Fill(kWhite);
    big = RECT{0, 0, 300, 100};
    // count is still 1 from the previous call and serves as the capacity here. The point (5,5)
    // lies in the link, so it is drawn red.
    CRendererUI::DrawMarkupText(canvas.Dc(), &bound, big, L"<a H>HHHH</a>", 0xFF000000, rects, targets, count,
                                0);
    EXPECT_GT(CountPixels(canvas, reddish), 10);
    ::DestroyWindow(wnd);
}

TEST_F(RenderText, NothingForMissingInput) {
    Canvas canvas(50, 50);
    canvas.Fill(kWhite);
    RECT rc{0, 0, 50, 50};
    int count = 8;
    RECT rects[8];
    CUIString targets[8];
    // Null text and a null manager each return without touching count.
    CRendererUI::DrawMarkupText(canvas.Dc(), &manager, rc, nullptr, 0, rects, targets, count, 0);
    CRendererUI::DrawMarkupText(canvas.Dc(), nullptr, rc, L"x", 0, rects, targets, count, 0);
    EXPECT_EQ(count, 8);
    RECT empty{10, 10, 10, 40};
    // A zero-width rectangle sets count to 0 even though there is text.
    CRendererUI::DrawMarkupText(canvas.Dc(), &manager, empty, L"x", 0, rects, targets, count, 0);
    EXPECT_EQ(count, 0);
    CRendererUI::DrawPlainText(canvas.Dc(), &manager, rc, nullptr, 0, -1, 0);
    CRendererUI::DrawPlainText(canvas.Dc(), nullptr, rc, L"x", 0, -1, 0);
    // The plain-text calls with null text or a null manager left the canvas white.
    EXPECT_FALSE(InkOf(canvas).Any());
}

// Mutated markup: no crash, no hang, links within capacity, nothing drawn outside the rectangle.
TEST_F(RenderText, SeededBadMarkup) {
    // A fixed seed, so every run sees the same sequence of mutations, and the printed run index
    // finds a failing case again.
    std::mt19937 rng(1211u);
    const std::wstring seeds[] = {
        L"<b>bold</b> <i>it</i> <u>u</u> <c #FF0000>red</c> <a link>go there</a> <n><p 4>para</p> <x 5>x<y "
        L"30>y",
        L"<f 0>f0</f> <f Tahoma 20 bold underline italic>face</f> <s>sel</s> <r><b>raw</r> {<}<{>{>}<}>",
        L"<i tile.png> <i alpha-ramp.png 4 2> <i file='tile.png'> <i res='1' restype='PNG'> a<b",
    };
    // Mostly characters that markup reacts to, so mutations often make or break tags.
    const wchar_t alphabet[] = L"<>{}/ abcfinprsuxy0123456789#'=\n\t";
    Canvas canvas(200, 120);
    RECT rects[4];
    CUIString targets[4];
    // Stops after 3000 runs or 5 seconds, whichever comes first; at least 51 runs must finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int runs = 0;
    for (; runs < 3000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        // Each run starts from one of the three seeds and applies one to eight edits: insert a
        // character, erase one to five characters, or cut the text at pos.
        std::wstring text = seeds[rng() % 3];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // An empty string takes pos 0. Erase is skipped when the text is empty, and substr(0,
            // 0) leaves it empty.
            const std::size_t pos = text.empty() ? 0 : rng() % text.size();
            switch (rng() % 3) {
            case 0:
                // The divisor minus one leaves out the terminating null of the alphabet.
                text.insert(pos, 1, alphabet[rng() % (sizeof(alphabet) / sizeof(wchar_t) - 1)]);
                break;
            case 1:
                if (!text.empty()) {
                    // erase stops at the end of the string when the count runs past it.
                    text.erase(pos, 1 + rng() % 5);
                }
                break;
            default:
                text = text.substr(0, pos);
                break;
            }
        }
        static const UINT styles[] = {0,
                                      DT_WORDBREAK,
                                      DT_SINGLELINE | DT_END_ELLIPSIS,
                                      DT_CENTER | DT_VCENTER,
                                      DT_RIGHT | DT_BOTTOM | DT_WORDBREAK,
                                      DT_CALCRECT | DT_WORDBREAK};
        const UINT style = styles[rng() % 6];
        canvas.Fill(kWhite);
        // The rectangle starts at 20,20 and is 0 to 159 pixels wide and 0 to 89 pixels tall, so
        // some are empty.
        RECT rc{20, 20, 20 + static_cast<LONG>(rng() % 160), 20 + static_cast<LONG>(rng() % 90)};
        const RECT before = rc;
        int count = 4;
        CRendererUI::DrawMarkupText(canvas.Dc(), &manager, rc, text.c_str(), 0xFF000000, rects, targets,
                                    count, style);
        ASSERT_GE(count, 0);
        ASSERT_LE(count, 4);
        // Ink is checked only when drawing, not measuring, and only for a non-empty rectangle.
        if ((style & DT_CALCRECT) == 0 && !::IsRectEmpty(&before)) {
            const TInk ink = InkOf(canvas);
            if (ink.Any()) {
                ASSERT_GE(ink.left, before.left) << runs;
                ASSERT_GE(ink.top, before.top) << runs;
                ASSERT_LE(ink.right, before.right) << runs;
                ASSERT_LE(ink.bottom, before.bottom) << runs;
            }
        }
        // Repeated tags across thousands of runs must reuse fonts; below 200 in all shows they are
        // found again and not made per call.
        ASSERT_LT(manager.FontCount(), 200) << "fonts are found again, not made per call";
    }
    EXPECT_GT(runs, 50);
}
