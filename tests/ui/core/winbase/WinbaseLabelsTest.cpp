// Labels, text controls and button captions in a real per-pixel-alpha window: the text styles their
// attributes make, where and in which colour the text lands (read back from the window's composed
// image), auto width, and the text control's links driven by real mouse messages.
#include "tests/ui/core/winbase/WinbaseSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/controls/UIButton.h"
#include "ui/controls/UILabel.h"
#include "ui/core/UIManager.h"

using namespace Tamsk;
using namespace winbasetest;

namespace {

// Formats a colour as eight upper-case hex digits in AARRGGBB order, so a failing check prints,
// for example, 0xFFFF0000 as "FFFF0000" rather than as a decimal number.
std::string Hex(DWORD v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08lX", static_cast<unsigned long>(v));
    return buf;
}

// Casts each wide character to char, which reads correctly only for ASCII names and attributes; a
// null pointer yields an empty string.
std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != L'\0'; ++text) {
        out += static_cast<char>(*text);
    }
    return out;
}

// Extracts one byte of an ARGB pixel: shift 16 gives red, 8 gives green and 0 gives blue, so
// Channel(0xFF112233, 8) is 0x22.
int Channel(DWORD px, int shift) {
    return static_cast<int>((px >> shift) & 0xFF);
}

// Anti-aliasing leaves the cores of thick strokes at the text colour, not every edge pixel.
bool NearColour(DWORD a, DWORD b) {
    // Compares only blue, green and red, never alpha; each may differ by at most 0x50. The hover
    // colour 0xFFD3215F against the link colour 0xFF0000FF fails on red (0xD3 = 211), so the two
    // colours stay distinguishable.
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 0x50) {
            return false;
        }
    }
    return true;
}

// The text drawn inside a rectangle on the white back colour of the skin.
struct TInk {
    // Count of inked pixels; while it is zero the box keeps its inverted start values, and Width
    // and Height report 0.
    int pixels = 0;
    // Starts inverted so that the first inked pixel sets all four edges.
    RECT box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN}; // inclusive
    DWORD strongest = 0xFFFFFFFF;                    // the pixel farthest from white
    int bands = 0;                                   // runs of rows holding text: the lines
    // The box is inclusive, hence the +1: ink in columns 40..59 is 20 pixels wide.
    int Width() const { return pixels ? box.right - box.left + 1 : 0; }
    int Height() const { return pixels ? box.bottom - box.top + 1 : 0; }
};

// Records the wParam of every "link" notification, then passes the notification to the base class
// so its notes still count it.
class LabelWindow : public TestWindow {
public:
    void OnNotify(TNotifyMsgUI& msg) override {
        if (msg.strType == L"link") {
            linkParams.push_back(msg.wParam);
        }
        TestWindow::OnNotify(msg);
    }
    std::vector<WPARAM> linkParams;
};

class Labels : public ShownSkin<LabelWindow> {
protected:
    Labels() : ShownSkin(L"labels.xml") {}

    // Wraps the window lookup so a name missing from the skin is reported with the name itself,
    // while the lookup's result is still returned.
    CControlUI* Named(const wchar_t* name) {
        CControlUI* control = window.Named(name);
        EXPECT_NE(control, nullptr) << Narrow(name);
        return control;
    }
    // Paints any pending invalidation and flushes GDI so the offscreen bits are current, then
    // scans the rectangle; the bits are indexed as rows of client.right pixels.
    TInk InkIn(const RECT& r) {
        window.Paint();
        ::GdiFlush();
        RECT client;
        ::GetClientRect(window, &client);
        const DWORD* bits = window.Manager().GetOffscreenBits();
        TInk ink;
        int best = -1;
        bool lastRowInked = false;
        for (LONG y = r.top; y < r.bottom; ++y) {
            bool rowInked = false;
            for (LONG x = r.left; x < r.right; ++x) {
                const DWORD px = bits[y * client.right + x];
                // Distance of each channel below white; a pixel counts as ink only when at least
                // one channel is more than 0x60 below 255. A grey 0xFF9F9F9F (96 below on each
                // channel) is skipped, while 0xFF9E9E9E counts.
                const int dr = 255 - Channel(px, 16), dg = 255 - Channel(px, 8), db = 255 - Channel(px, 0);
                if (dr <= 0x60 && dg <= 0x60 && db <= 0x60) {
                    continue;
                }
                rowInked = true;
                ++ink.pixels;
                ink.box.left = x < ink.box.left ? x : ink.box.left;
                ink.box.right = x > ink.box.right ? x : ink.box.right;
                ink.box.top = y < ink.box.top ? y : ink.box.top;
                ink.box.bottom = y > ink.box.bottom ? y : ink.box.bottom;
                // The strongest pixel is the one with the largest summed distance from white,
                // which on anti-aliased text is a stroke core carrying the text colour.
                if (dr + dg + db > best) {
                    best = dr + dg + db;
                    ink.strongest = px;
                }
            }
            // A band begins at each blank-to-inked row change: rows inked, inked, blank, inked
            // give 2.
            ink.bands += rowInked && !lastRowInked ? 1 : 0;
            lastRowInked = rowInked;
        }
        return ink;
    }
    TInk InkOf(const wchar_t* name) { return InkIn(Named(name)->GetBounds()); }
    void Move(POINT pt) { window.Send(WM_MOUSEMOVE, 0, At(pt)); }
    void Down(POINT pt) { window.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(pt)); }
    void Up(POINT pt) { window.Send(WM_LBUTTONUP, 0, At(pt)); }
    static POINT Middle(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }
};

} // namespace

// The text style each attribute leaves, starting from each class's own style.
TEST(LabelStyles, AttributesSetAndClearTheirFormatFlags) {
    // Each expected style includes the class's own default, which the first three rows show on
    // their own.
    enum Kind { Label, Text, Button };
    const struct {
        Kind kind;
        const wchar_t* attributes;
        UINT style;
    } cases[] = {
        {Label, L"", DT_VCENTER},
        {Text, L"", DT_WORDBREAK},
        {Button, L"", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {Label, L"align=\"center\"", DT_CENTER | DT_VCENTER},
        {Label, L"align=\"right\"", DT_RIGHT | DT_VCENTER},
        {Button, L"align=\"left\"", DT_VCENTER},
        {Button, L"align=\"right\"", DT_RIGHT | DT_VCENTER},
        // The words are looked for in the order left, center, right: the last one found wins.
        {Button, L"align=\"right center\"", DT_RIGHT | DT_VCENTER},
        {Label, L"align=\"right\" align=\"center\"", DT_CENTER | DT_VCENTER},
        {Label, L"valign=\"top\"", DT_SINGLELINE},
        {Label, L"valign=\"bottom\"", DT_BOTTOM | DT_SINGLELINE},
        {Text, L"valign=\"vcenter\"", DT_WORDBREAK | DT_VCENTER | DT_SINGLELINE},
        {Label, L"valign=\"bottom\" valign=\"top\"", DT_SINGLELINE},
        {Label, L"endellipsis=\"true\"", DT_VCENTER | DT_END_ELLIPSIS},
        {Label, L"endellipsis=\"true\" endellipsis=\"false\"", DT_VCENTER},
        {Button, L"multiline=\"true\"", DT_CENTER | DT_VCENTER | DT_WORDBREAK},
        {Button, L"multiline=\"true\" multiline=\"false\"", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
    };
    // Fresh controls for every case, so one case's attributes never carry into the next.
    for (const auto& c : cases) {
        CLabelUI label;
        CTextUI text;
        CButtonUI button;
        // Both CTextUI and CButtonUI are used through CLabelUI*, so one attribute parser and
        // GetTextStyle serve all three kinds.
        CLabelUI* control = c.kind == Label  ? &label
                            : c.kind == Text ? static_cast<CLabelUI*>(&text)
                                             : &button;
        control->ApplyAttributeString(c.attributes);
        // Compared as hex strings so a mismatch shows which DT_ bits differ.
        EXPECT_EQ(Hex(control->GetTextStyle()), Hex(c.style))
            << control->ClassName() << " " << Narrow(c.attributes);
    }
}

// The text colour is given with a leading "#" and the disabled one without; both must parse to the
// same AARRGGBB value.
TEST(LabelStyles, ColoursPaddingFontAndMarkupAttributes) {
    CLabelUI label;
    label.ApplyAttributeString(
        L"textcolor=\"#FF112233\" disabledtextcolor=\"80445566\" textpadding=\"1,2,3,4\" "
        L"font=\"2\" showhtml=\"true\"");
    EXPECT_EQ(Hex(label.GetTextColor()), "FF112233");
    EXPECT_EQ(Hex(label.GetDisabledTextColor()), "80445566");
    const RECT padding = label.GetTextPadding();
    EXPECT_TRUE(padding.left == 1 && padding.top == 2 && padding.right == 3 && padding.bottom == 4);
    EXPECT_EQ(label.GetFont(), 2);
    EXPECT_TRUE(label.IsShowHtml());
    label.ApplyAttribute(L"showhtml", L"false");
    EXPECT_FALSE(label.IsShowHtml());
    CTextUI text;
    // The text control's default padding is 2 on the left and 2 on the right.
    EXPECT_EQ(text.GetTextPadding().left + text.GetTextPadding().right, 4) << "2,0,2,0";
}

TEST_F(Labels, AlignmentAndPaddingPlaceTheText) {
    // The enumerators index the values array below, so their order must match it.
    enum Measure { LeftGap, RightGap, CentreOffsetX, TopGap, BottomGap, CentreOffsetY };
    // Gaps are from the bounds to the text; offsets from the middle of the bounds to the text's middle.
    const struct {
        const wchar_t* name;
        Measure measure;
        int low, high;
    } cases[] = {
        {L"left", LeftGap, 6, 9}, // padding 6
        {L"center", CentreOffsetX, -3, 3},
        {L"right", RightGap, 6, 10}, // padding 6
        {L"top", TopGap, 0, 5},
        {L"bottom", BottomGap, 0, 6},
        {L"middle", CentreOffsetY, -3, 3}, // vcenter is the label's default
    };
    for (const auto& c : cases) {
        const RECT b = Named(c.name)->GetBounds();
        const TInk ink = InkOf(c.name);
        ASSERT_GT(ink.pixels, 0) << Narrow(c.name);
        const RECT& t = ink.box;
        // Text edges are inclusive, hence t.right + 1 and t.bottom + 1. For bounds 0..100 with ink
        // 40..59, the centre offset is (40 + 59 + 1) / 2 - 50 = 0.
        const int values[] = {
            t.left - b.left, b.right - (t.right + 1),   (t.left + t.right + 1) / 2 - (b.left + b.right) / 2,
            t.top - b.top,   b.bottom - (t.bottom + 1), (t.top + t.bottom + 1) / 2 - (b.top + b.bottom) / 2,
        };
        const int v = values[c.measure];
        EXPECT_TRUE(v >= c.low && v <= c.high)
            << Narrow(c.name) << ": " << v << " not in " << c.low << ".." << c.high;
    }
}

TEST_F(Labels, ColoursFontsAndMarkupShowInThePixels) {
    // The default colour of the window is black.
    const struct {
        const wchar_t* name;
        DWORD colour;
        const char* rule;
    } cases[] = {
        {L"red", 0xFFFF0000, "textcolor"},
        {L"disabled", 0xFF0000FF, "disabledtextcolor when disabled"},
        {L"markup", 0xFF00FF00, "showhtml draws the colour tag"},
        {L"literal", 0xFF000000, "without showhtml the tags are plain text"},
        {L"top", 0xFF000000, "no textcolor: the window's default"},
    };
    for (const auto& c : cases) {
        const TInk ink = InkOf(c.name);
        ASSERT_GT(ink.pixels, 0) << Narrow(c.name);
        EXPECT_TRUE(NearColour(ink.strongest, c.colour))
            << Narrow(c.name) << " (" << c.rule << "): " << Hex(ink.strongest) << ", want " << Hex(c.colour);
    }
    // With the tags drawn as characters, the literal text is more than twice as wide as the markup
    // version, which shows only its content.
    EXPECT_GT(InkOf(L"literal").Width(), 2 * InkOf(L"markup").Width()) << "the tags are not drawn";
    // Height(big) * 2 >= Height(small) * 3, meaning the big font is at least one and a half times
    // as tall.
    EXPECT_GE(InkOf(L"big").Height() * 2, InkOf(L"small").Height() * 3) << "font 1 is nearly twice font 0";

    // Enabled again, the text colour returns.
    Named(L"disabled")->SetEnabled(true);
    EXPECT_TRUE(NearColour(InkOf(L"disabled").strongest, 0xFFFF0000)) << Hex(InkOf(L"disabled").strongest);
}

// The label keeps and updates its text in effect mode, but no ink appears in its bounds.
TEST_F(Labels, EffectModeKeepsTheTextButPaintsNone) {
    auto* effect = static_cast<CLabelUI*>(Named(L"effect"));
    EXPECT_TRUE(effect->IsEffectMode());
    EXPECT_EQ(Narrow(effect->GetText().Text()), "Hidden");
    EXPECT_EQ(InkOf(L"effect").pixels, 0);
    effect->SetText(L"Other");
    EXPECT_EQ(Narrow(effect->GetText().Text()), "Other");
    EXPECT_EQ(InkOf(L"effect").pixels, 0);
    // Text given before the effect was turned on is not drawn either.
    EXPECT_EQ(InkOf(L"effect_after").pixels, 0);
    // Turning the effect off only changes state; Invalidate is needed so that the next paint
    // redraws the control.
    static_cast<CLabelUI*>(Named(L"effect_after"))->ApplyAttribute(L"enabledeffect", L"false");
    Named(L"effect_after")->Invalidate();
    EXPECT_GT(InkOf(L"effect_after").pixels, 0) << "the control's own text again";
}

// Each line of text shows as one band of inked rows, so the band count is the line count.
TEST_F(Labels, ALabelNeverWrapsAMultilineButtonDoes) {
    const struct {
        const wchar_t* name;
        int bands;
    } cases[] = {
        {L"nowrap", 1},
        {L"single", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InkOf(c.name).bands, c.bands) << Narrow(c.name);
    }
    EXPECT_GE(InkOf(L"wrap").bands, 2) << "multiline=\"true\" wraps";
    // Even a wrapping style set in code leaves a label on one line.
    auto* label = static_cast<CLabelUI*>(Named(L"nowrap"));
    // Even with DT_WORDBREAK set directly, a label still paints as a single band.
    label->SetTextStyle(DT_WORDBREAK);
    EXPECT_EQ(InkOf(L"nowrap").bands, 1);
}

TEST_F(Labels, AutoWidthMeasuresTheTextInTheControlsFont) {
    const TFontDataUI* font = window.Manager().GetFontInfo(-1);
    ASSERT_NE(font, nullptr);
    auto* label = static_cast<CLabelUI*>(Named(L"auto"));
    auto* text = static_cast<CTextUI*>(Named(L"autotext"));
    ASSERT_TRUE(label->IsAutoWidth());
    // Measured with no available size, an auto-width label reports its fixed width, as the next
    // check confirms.
    const SIZE four = label->MeasureSize(SIZE{0, 0});
    EXPECT_EQ(four.cx, label->GetFixedWidth());
    EXPECT_EQ(four.cy, static_cast<int>(font->tm.tmHeight) + 4) << "no fixed height: the font's height + 4";
    // Subtracts the label's left and right paddings of 5 and 7 to get the text width alone.
    const int measured = four.cx - 12;
    EXPECT_GT(measured, 20) << "four wide letters between the 5 and 7 pixel paddings";
    // The text control measures the same text between its own paddings of 2 and 2.
    EXPECT_NEAR(text->MeasureSize(SIZE{0, 0}).cx, measured + 4, 1);
    EXPECT_EQ(text->GetFixedWidth(), text->MeasureSize(SIZE{0, 0}).cx);

    label->SetText(L"WWWWWWWW");
    const SIZE eight = label->MeasureSize(SIZE{0, 0});
    // Twice as many wide letters measure about twice the width, within two pixels.
    EXPECT_NEAR(eight.cx - 12, 2 * measured, 2);
    label->SetFont(1);
    // The width must grow by more than 20 pixels when font 1 is used, showing that the measurement
    // follows the control's font.
    EXPECT_GT(label->MeasureSize(SIZE{0, 0}).cx - 12, eight.cx - 12 + 20) << "measured in font 1";
    label->SetAutoWidth(false);
    label->SetFixedWidth(50);
    // With auto width off, the fixed width of 50 is returned unchanged.
    EXPECT_EQ(label->MeasureSize(SIZE{0, 0}).cx, 50);
}

TEST_F(Labels, ButtonCaptionColourFollowsTheState) {
    const POINT inside = Centre(Named(L"colours"));
    const POINT outside = {5, 5}; // over the root only
    // The first paint gave the only tab stop the focus.
    ASSERT_EQ(window.Manager().GetFocusControl(), Named(L"colours"));
    const struct {
        const char* step;
        int action; // 0 none, 1 move inside, 2 press, 3 move outside, 4 release, 5 focus away
        DWORD colour;
    } steps[] = {
        {"focused", 0, 0xFF0000FF},
        {"hot over focused", 1, 0xFFFF0000},
        {"pushed", 2, 0xFF00FF00},
        {"pressed outside", 3, 0xFF0000FF},
        {"released outside", 4, 0xFF0000FF},
        {"plain", 5, 0xFF000000},
        {"hot", 1, 0xFFFF0000},
    };
    // The steps build on each other (press, move out, release, focus away), so their order decides
    // which state each colour check sees.
    for (const auto& s : steps) {
        switch (s.action) {
        case 1:
            Move(inside);
            break;
        case 2:
            Down(inside);
            break;
        case 3:
            Move(outside);
            break;
        case 4:
            Up(outside);
            break;
        case 5:
            // Clearing the focus leaves the plain state, whose caption colour is the window's
            // default black.
            window.Manager().SetFocusControl(nullptr);
            break;
        default:
            break;
        }
        const TInk ink = InkOf(L"colours");
        ASSERT_GT(ink.pixels, 0) << s.step;
        EXPECT_TRUE(NearColour(ink.strongest, s.colour))
            << s.step << ": " << Hex(ink.strongest) << ", want " << Hex(s.colour);
    }
    // The press ended with a release outside the button, so no click was raised.
    EXPECT_EQ(window.Count(L"click:colours"), 0);
}

TEST_F(Labels, LinksAnswerTheMouse) {
    auto* text = static_cast<CTextUI*>(Named(L"links"));
    // The links are found while painting; the fixture has already painted, so their count, targets
    // and rectangles are known here.
    ASSERT_EQ(text->GetLinkCount(), 2) << "the paint found both links";
    EXPECT_EQ(Narrow(text->GetLinkTarget(0).Text()), "first");
    EXPECT_EQ(Narrow(text->GetLinkTarget(1).Text()), "second");
    const RECT first = text->GetLinkRect(0);
    const RECT second = text->GetLinkRect(1);
    // Requires first.right <= second.left, so the first link lies wholly to the left of the second
    // and the midpoint between them is outside both.
    ASSERT_LT(first.right, second.left + 1);
    const RECT bounds = text->GetBounds();
    const POINT between = {(first.right + second.left) / 2, bounds.bottom - 2}; // text, but no link

    // The links are drawn in the link colour; the hovered one in the hover colour, after a repaint.
    const struct {
        const char* step;
        POINT mouse;
        DWORD firstColour, secondColour;
    } hover[] = {
        {"no mouse", {5, 5}, 0xFF0000FF, 0xFF0000FF},
        {"over the first", Middle(first), 0xFFD3215F, 0xFF0000FF},
        {"over the second", Middle(second), 0xFF0000FF, 0xFFD3215F},
        {"off the links", between, 0xFF0000FF, 0xFF0000FF},
    };
    for (const auto& h : hover) {
        // InkIn repaints after the move, so the hover colour is already visible in the scanned
        // pixels.
        Move(h.mouse);
        const TInk a = InkIn(first);
        const TInk b = InkIn(second);
        EXPECT_TRUE(NearColour(a.strongest, h.firstColour)) << h.step << ": first " << Hex(a.strongest);
        EXPECT_TRUE(NearColour(b.strongest, h.secondColour)) << h.step << ": second " << Hex(b.strongest);
    }

    // The hand cursor over a link only, through the window's WM_SETCURSOR and the real cursor position.
    const struct {
        const char* where;
        POINT pt;
        bool hand;
    } cursors[] = {
        {"first link", Middle(first), true},
        {"second link", Middle(second), true},
        {"between the links", between, false},
    };
    for (const auto& c : cursors) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        POINT screen = c.pt;
        ::ClientToScreen(window, &screen);
        // The real cursor is moved as well, because WM_SETCURSOR carries no position and the
        // handler locates the mouse from the cursor position.
        ASSERT_TRUE(::SetCursorPos(screen.x, screen.y));
        window.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(static_cast<HWND>(window)),
                    MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor() == ::LoadCursorW(nullptr, IDC_HAND), c.hand) << c.where;
    }

    // "link" with the link's index on the release over it; nothing for a release elsewhere.
    const struct {
        const char* where;
        POINT pt;
        std::vector<WPARAM> raised;
    } clicks[] = {
        {"second link", Middle(second), {1}},
        {"first link", Middle(first), {0}},
        {"between the links", between, {}},
    };
    for (const auto& c : clicks) {
        // Both records are cleared for each case, so each check sees only that one click.
        window.linkParams.clear();
        window.notes.clear();
        Move(c.pt);
        Down(c.pt);
        Up(c.pt);
        EXPECT_EQ(window.linkParams, c.raised) << c.where;
        // Every "link" notification is also noted as "link:links", so the two counts must agree.
        EXPECT_EQ(window.Count(L"link:links"), static_cast<int>(window.linkParams.size())) << c.where;
    }
    // A disabled text control raises none.
    window.notes.clear();
    // Once disabled, the same press and release over the first link raise nothing.
    text->SetEnabled(false);
    Move(Middle(first));
    Down(Middle(first));
    Up(Middle(first));
    EXPECT_EQ(window.Count(L"link:links"), 0);
}
