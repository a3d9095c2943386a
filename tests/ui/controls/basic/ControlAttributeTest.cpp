// Skin attributes of the control base as a table: the attribute text, what the control holds afterwards,
// malformed values reading as 0, attribute strings, and seeded bad input for every attribute reader.
#include "tests/ui/controls/basic/ControlsTestSupport.h"

#include "ui/controls/UILinearLayout.h"
#include "ui/controls/UIScrollBar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>

using namespace Tamsk;
using ctltest::Utf8;

namespace {

// Converts through long long, so int, LONG and DWORD fields all print as plain signed decimal and
// each probe can use one helper.
std::string Num(long long v) {
    return std::to_string(v);
}

// Prints exactly eight upper-case hex digits, zero-padded, so 0xFF0000 reads "00FF0000" and the
// alpha byte is always the first two characters of a colour.
std::string Hex(DWORD v) {
    // Eight digits plus the terminating null fit easily in 16 characters.
    char buf[16];
    // The cast matches the %lX conversion, which expects an unsigned long whatever width DWORD
    // has.
    std::snprintf(buf, sizeof buf, "%08lX", static_cast<unsigned long>(v));
    return buf;
}

// Same left, top, right, bottom order as the attribute text, so "1,2,3,4" applied as padding reads
// back as "1,2,3,4".
std::string Rect4(const RECT& r) {
    return Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," + Num(r.bottom);
}

// What a row looks at, as text so a failing row shows the whole state it checks.
using ProbeFn = std::string (*)(CControlUI&);

// Shows everything "pos" can change: the float offset and the two fixed sizes, so a row sees both
// the offset choice and the size differences.
std::string ProbePlace(CControlUI& c) {
    return "off=" + Num(c.GetFloatOffset().cx) + "," + Num(c.GetFloatOffset().cy) +
           " w=" + Num(c.GetFixedWidth()) + " h=" + Num(c.GetFixedHeight());
}
// A fresh control reads "w=0 h=0 min=0,0 max=9999,9999", so any change from that is the row's
// attribute at work.
std::string ProbeSizes(CControlUI& c) {
    return "w=" + Num(c.GetFixedWidth()) + " h=" + Num(c.GetFixedHeight()) + " min=" + Num(c.GetMinWidth()) +
           "," + Num(c.GetMinHeight()) + " max=" + Num(c.GetMaxWidth()) + "," + Num(c.GetMaxHeight());
}
// Prints "on" or "off", then the percentages in the order the relativepos text gives them, so
// "100,0,50,25" reads back as "on 100,0,50,25".
std::string ProbeRelative(CControlUI& c) {
    const TRelativeRuleUI r = c.GetRelativeRule();
    return std::string(r.bRelative ? "on " : "off ") + Num(r.nMoveXPercent) + "," + Num(r.nMoveYPercent) +
           "," + Num(r.nZoomXPercent) + "," + Num(r.nZoomYPercent);
}
std::string ProbePadding(CControlUI& c) {
    return Rect4(c.GetPadding());
}
// All five colours in a fixed order, with " hsl" only when set, so a row proves its value landed
// in the right slot and nowhere else.
std::string ProbeColours(CControlUI& c) {
    return Hex(c.GetBkColor()) + " " + Hex(c.GetBkColor2()) + " " + Hex(c.GetBkColor3()) + " " +
           Hex(c.GetBorderColor()) + " " + Hex(c.GetFocusBorderColor()) + (c.IsColorHsl() ? " hsl" : "");
}
// Prints the uniform size and the per-side sizes together, because the bordersize rows check that
// one number clears the sides and a list leaves the size.
std::string ProbeBorder(CControlUI& c) {
    return "size=" + Num(c.GetBorderSize()) + " sides=" + Rect4(c.GetBorderSides()) +
           " style=" + Num(c.GetBorderStyle()) + " round=" + Num(c.GetBorderRound().cx) + "," +
           Num(c.GetBorderRound().cy);
}
// Works on a copy of the tooltip so the control is not changed.
std::string ProbeTexts(CControlUI& c) {
    std::string tip = Utf8(c.GetToolTip().Text());
    for (auto& ch : tip) {
        // CR becomes 'R' and LF becomes 'N' so the expected text stays on one readable line;
        // "one<n>two<n>" reading "oneRNtwoRN" shows each <n> turning into CR LF.
        ch = ch == '\r' ? 'R' : (ch == '\n' ? 'N' : ch);
    }
    // The shortcut is printed as a number: "Xyz" gives 88, the code of 'X', so only the first
    // character is kept.
    return "name=" + Utf8(c.GetName().Text()) + "|text=" + Utf8(c.GetText().Text()) + "|tip=" + tip +
           "|user=" + Utf8(c.GetUserData().Text()) + "|bk=" + Utf8(c.GetBkImage().Text()) +
           "|vw=" + Utf8(c.GetVirtualWindow().Text()) + "|key=" + Num(c.GetShortcut());
}
// One letter per flag, upper case when set; a default control reads "VEMKfc", so each boolean row
// shows exactly which flag moved.
std::string ProbeFlags(CControlUI& c) {
    std::string s;
    s += c.IsVisible() ? "V" : "v";
    s += c.IsEnabled() ? "E" : "e";
    s += c.AcceptsMouse() ? "M" : "m";
    s += c.AcceptsKeyboard() ? "K" : "k";
    s += c.IsFloating() ? "F" : "f";
    s += c.WantsContextMenu() ? "C" : "c";
    return s;
}

// One row of the table: an optional starting state, a single name and value, and the expected text
// from the chosen probe.
struct TAttrCase {
    // Sets a non-default state first so a row can show that a refused value leaves it alone, e.g.
    // maxheight 80 then -1 stays 80.
    const wchar_t* before; // applied first, as an attribute string
    const wchar_t* name;
    const wchar_t* value;
    // Each row picks the probe that covers every field its attribute could touch.
    ProbeFn probe;
    const char* want;
};

// clang-format off
const TAttrCase kCases[] = {
    // "pos": the float offset takes left/top, or right/bottom where those are negative; sizes from the
    // differences, a negative one refused.
    {L"", L"pos", L"300,0,317,17", ProbePlace, "off=300,0 w=17 h=17"},
    {L"", L"pos", L"-20,10,-5,30", ProbePlace, "off=-5,10 w=15 h=20"},
    {L"width=\"40\" height=\"30\"", L"pos", L"300,0", ProbePlace, "off=300,0 w=40 h=0"},
    {L"pos=\"300,0\"", L"width", L"17", ProbePlace, "off=300,0 w=17 h=0"},
    {L"", L"pos", L"a,b,c,d", ProbePlace, "off=0,0 w=0 h=0"},
    {L"", L"pos", L"10;20;30;40", ProbePlace, "off=10,20 w=20 h=20"},
    {L"", L"pos", L"10,,30,40", ProbePlace, "off=10,0 w=20 h=40"},
    {L"", L"pos", L"", ProbePlace, "off=0,0 w=0 h=0"},
    // Sizes: decimal with saturation, negatives ignored, junk after the digits dropped.
    {L"", L"width", L"120", ProbeSizes, "w=120 h=0 min=0,0 max=9999,9999"},
    {L"", L"width", L"12px", ProbeSizes, "w=12 h=0 min=0,0 max=9999,9999"},
    {L"", L"width", L"  +7", ProbeSizes, "w=7 h=0 min=0,0 max=9999,9999"},
    {L"", L"width", L"px", ProbeSizes, "w=0 h=0 min=0,0 max=9999,9999"},
    {L"", L"width", L"99999999999", ProbeSizes, "w=2147483647 h=0 min=0,0 max=9999,9999"},
    {L"height=\"30\"", L"height", L"-5", ProbeSizes, "w=0 h=30 min=0,0 max=9999,9999"},
    {L"", L"minwidth", L"5", ProbeSizes, "w=0 h=0 min=5,0 max=9999,9999"},
    {L"", L"minheight", L"6", ProbeSizes, "w=0 h=0 min=0,6 max=9999,9999"},
    {L"", L"maxwidth", L"70", ProbeSizes, "w=0 h=0 min=0,0 max=70,9999"},
    {L"", L"maxheight", L"80", ProbeSizes, "w=0 h=0 min=0,0 max=9999,80"},
    {L"maxheight=\"80\"", L"maxheight", L"-1", ProbeSizes, "w=0 h=0 min=0,0 max=9999,80"},
    {L"", L"relativepos", L"100,0,50,25", ProbeRelative, "on 100,0,50,25"},
    {L"", L"relativepos", L"x", ProbeRelative, "on 0,0,0,0"},
    {L"", L"padding", L"1,2,3,4", ProbePadding, "1,2,3,4"},
    {L"", L"padding", L"5", ProbePadding, "5,0,0,0"},
    {L"", L"padding", L"-1,x,3", ProbePadding, "-1,0,0,3"},
    // Colours: the background ones skip leading spaces, the border ones do not; alpha is the top byte.
    {L"", L"bkcolor", L"  #FFFF0000", ProbeColours, "FFFF0000 00000000 00000000 00000000 00000000"},
    {L"", L"bkcolor1", L"#FF0000", ProbeColours, "00FF0000 00000000 00000000 00000000 00000000"},
    {L"", L"bkcolor2", L"FF00FF00", ProbeColours, "00000000 FF00FF00 00000000 00000000 00000000"},
    {L"", L"bkcolor3", L"#0xFF0000FF", ProbeColours, "00000000 00000000 FF0000FF 00000000 00000000"},
    {L"", L"bkcolor", L"#FFFFFFFFFF", ProbeColours, "FFFFFFFF 00000000 00000000 00000000 00000000"},
    {L"", L"bkcolor", L"#12zz", ProbeColours, "00000012 00000000 00000000 00000000 00000000"},
    {L"", L"bkcolor", L"zz", ProbeColours, "00000000 00000000 00000000 00000000 00000000"},
    {L"", L"bordercolor", L"#FF112233", ProbeColours, "00000000 00000000 00000000 FF112233 00000000"},
    {L"", L"bordercolor", L" #FFFF0000", ProbeColours, "00000000 00000000 00000000 00000000 00000000"},
    {L"", L"focusbordercolor", L"#80445566", ProbeColours, "00000000 00000000 00000000 00000000 80445566"},
    {L"", L"colorhsl", L"true", ProbeColours, "00000000 00000000 00000000 00000000 00000000 hsl"},
    {L"colorhsl=\"true\"", L"colorhsl", L"TRUE", ProbeColours, "00000000 00000000 00000000 00000000 00000000"},
    // Borders: one number is the uniform size and clears the sides; a list sets only the sides.
    {L"bordersize=\"1,1,1,1\"", L"bordersize", L"2", ProbeBorder, "size=2 sides=0,0,0,0 style=0 round=0,0"},
    {L"bordersize=\"3\"", L"bordersize", L"1,0,1,0", ProbeBorder, "size=3 sides=1,0,1,0 style=0 round=0,0"},
    {L"", L"leftbordersize", L"4", ProbeBorder, "size=0 sides=4,0,0,0 style=0 round=0,0"},
    {L"", L"topbordersize", L"5", ProbeBorder, "size=0 sides=0,5,0,0 style=0 round=0,0"},
    {L"", L"rightbordersize", L"6", ProbeBorder, "size=0 sides=0,0,6,0 style=0 round=0,0"},
    {L"", L"bottombordersize", L"7", ProbeBorder, "size=0 sides=0,0,0,7 style=0 round=0,0"},
    {L"", L"borderstyle", L"2", ProbeBorder, "size=0 sides=0,0,0,0 style=2 round=0,0"},
    {L"", L"borderround", L"4,6", ProbeBorder, "size=0 sides=0,0,0,0 style=0 round=4,6"},
    {L"", L"borderround", L"9", ProbeBorder, "size=0 sides=0,0,0,0 style=0 round=9,0"},
    {L"", L"bordersize", L"x", ProbeBorder, "size=0 sides=0,0,0,0 style=0 round=0,0"},
    // Texts are taken whole.
    {L"", L"name", L"btn ok", ProbeTexts, "name=btn ok|text=|tip=|user=|bk=|vw=|key=0"},
    {L"", L"text", L" a b ", ProbeTexts, "name=|text= a b |tip=|user=|bk=|vw=|key=0"},
    {L"", L"tooltip", L"one<n>two<n>", ProbeTexts, "name=|text=|tip=oneRNtwoRN|user=|bk=|vw=|key=0"},
    {L"", L"userdata", L"42", ProbeTexts, "name=|text=|tip=|user=42|bk=|vw=|key=0"},
    {L"", L"bkimage", L"file='a.png' corner='1,1,1,1'", ProbeTexts, "name=|text=|tip=|user=|bk=file='a.png' corner='1,1,1,1'|vw=|key=0"},
    {L"", L"virtualwnd", L"page1", ProbeTexts, "name=|text=|tip=|user=|bk=|vw=page1|key=0"},
    {L"", L"shortcut", L"Xyz", ProbeTexts, "name=|text=|tip=|user=|bk=|vw=|key=88"},
    {L"shortcut=\"Q\"", L"shortcut", L"", ProbeTexts, "name=|text=|tip=|user=|bk=|vw=|key=0"},
    // Unknown names, including a known one in another case, change nothing.
    {L"", L"Name", L"x", ProbeTexts, "name=|text=|tip=|user=|bk=|vw=|key=0"},
    {L"", L"colour", L"#FFFFFFFF", ProbeColours, "00000000 00000000 00000000 00000000 00000000"},
    // Booleans: only the exact text "true".
    {L"", L"visible", L"True", ProbeFlags, "vEMKfc"},
    {L"", L"enabled", L"1", ProbeFlags, "VeMKfc"},
    {L"", L"mouse", L"false", ProbeFlags, "VEmKfc"},
    {L"", L"keyboard", L"no", ProbeFlags, "VEMkfc"},
    {L"", L"float", L"true", ProbeFlags, "VEMKFc"},
    {L"", L"menu", L"true", ProbeFlags, "VEMKfC"},
    {L"visible=\"false\"", L"visible", L"true", ProbeFlags, "VEMKfc"},
    {L"float=\"true\"", L"float", L"true ", ProbeFlags, "VEMKfc"},
};
// clang-format on

} // namespace

// Every row gets a fresh control, so no state carries from one row into the next.
TEST(ControlAttributes, TableOfValues) {
    for (const TAttrCase& row : kCases) {
        CControlUI control;
        control.ApplyAttributeString(row.before);
        control.ApplyAttribute(row.name, row.value);
        // On failure the message repeats the starting string, name and value, enough to rerun that
        // row by hand.
        EXPECT_EQ(row.probe(control), row.want)
            << "before [" << Utf8(row.before) << "] " << Utf8(row.name) << "=\"" << Utf8(row.value) << "\"";
    }
}

// A null name, a null value and a null attribute string must each be ignored without a crash; the
// name staying blank shows that none of them applied anything.
TEST(ControlAttributes, NullsAreIgnored) {
    CControlUI control;
    control.ApplyAttribute(nullptr, L"x");
    control.ApplyAttribute(L"name", nullptr);
    control.ApplyAttributeString(nullptr);
    EXPECT_TRUE(control.GetName().IsBlank());
}

// Only name and text are probed, which is enough to see which pairs of the string were applied and
// where parsing stopped.
TEST(ControlAttributes, AttributeStrings) {
    struct {
        const wchar_t* text;
        // Written as "name|text", so an empty side shows as nothing next to the bar.
        const char* want; // name|text
    } rows[] = {
        {L"name=\"a\" text=\"b c\"", "a|b c"},
        {L"name=\"a\"  text=\"b\"", "a|"},     // two spaces end the parse after the first pair
        {L"name=\"a\" text=\"b", "a|"},        // no closing quote: the pair is dropped
        {L"name=a text=\"b\"", "|"},           // no quote after '='
        {L"name=\"a\" ", "a|"},                // a trailing space with nothing after it
        {L"name=\"a\"text=\"b\"", "a|"},       // no separator
        {L"text=\"1\" text=\"2\"", "|2"},      // the last occurrence wins
        {L"text=\"a=b\" name=\"n\"", "n|a=b"}, // '=' inside a value is plain text
        {L"text=\"\" name=\"n\"", "n|"},       // an empty value
        {L"name", "|"},                        // a name alone
        {L"=\"x\" name=\"n\"", "n|"},          // an empty name is unknown, the next pair applies
        {L"", "|"},
    };
    // A fresh control per row, so a pair applied by an earlier row cannot pass for one from this
    // row.
    for (const auto& row : rows) {
        CControlUI control;
        control.ApplyAttributeString(row.text);
        EXPECT_EQ(Utf8(control.GetName().Text()) + "|" + Utf8(control.GetText().Text()), row.want)
            << Utf8(row.text);
    }
}

// The manager holds default attributes per tag; the layout is attached before its attributes are
// applied, so the bar that vscrollbar creates can pick up width 12 and line size 3.
TEST(ControlAttributes, ContainerAndLayoutAttributes) {
    CWindowManagerUI manager;
    manager.AddDefaultAttributes(L"VScrollBar", L"width=\"12\" linesize=\"3\"");
    CVerticalLayoutUI layout;
    layout.AttachManager(&manager, nullptr, false);
    // Unlike the size attributes, sepheight keeps its negative value, as the check below shows
    // with -4.
    layout.ApplyAttributeString(
        L"inset=\"1,2,3,4\" childpadding=\"6\" mousechild=\"false\" scrollstepsize=\"9\" "
        L"sepheight=\"-4\" sepimm=\"true\" vscrollbar=\"true\"");
    EXPECT_TRUE(ctltest::SameRect(layout.GetInset(), RECT{1, 2, 3, 4}));
    EXPECT_EQ(layout.GetChildPadding(), 6);
    EXPECT_FALSE(layout.ChildrenAcceptMouse());
    EXPECT_EQ(layout.GetScrollStep(), 9);
    EXPECT_EQ(layout.GetSeparatorSize(), -4);
    EXPECT_TRUE(layout.IsSeparatorImmediate());
    // An assertion, because the next lines dereference the bar.
    ASSERT_NE(layout.GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(layout.GetHorizontalScrollBar(), nullptr);
    // The bar took the manager's defaults for its tag.
    EXPECT_EQ(layout.GetVerticalScrollBar()->GetFixedWidth(), 12);
    EXPECT_EQ(layout.GetVerticalScrollBar()->GetLineSize(), 3);
    // The created bar is owned by the layout that made it.
    EXPECT_EQ(layout.GetVerticalScrollBar()->GetOwner(), &layout);

    // A step of 0 or less from the skin is ignored; "sepwidth" means nothing to a vertical layout.
    layout.ApplyAttribute(L"scrollstepsize", L"0");
    layout.ApplyAttribute(L"scrollstepsize", L"-3");
    // A vertical layout reads only sepheight, so sepwidth leaves the separator at -4.
    layout.ApplyAttribute(L"sepwidth", L"8");
    EXPECT_EQ(layout.GetScrollStep(), 9);
    EXPECT_EQ(layout.GetSeparatorSize(), -4);

    // The style string enables the bar and applies to it; turning a bar off deletes it.
    layout.ApplyAttribute(L"hscrollbarstyle", L"height=\"10\" range=\"40\" value=\"15\"");
    ASSERT_NE(layout.GetHorizontalScrollBar(), nullptr);
    EXPECT_TRUE(layout.GetHorizontalScrollBar()->IsHorizontal());
    EXPECT_EQ(layout.GetHorizontalScrollBar()->GetFixedHeight(), 10);
    EXPECT_EQ(layout.GetHorizontalScrollBar()->GetScrollRange(), 40);
    EXPECT_EQ(layout.GetHorizontalScrollBar()->GetScrollPos(), 15);
    // "TRUE" is not the exact text "true", so it reads as off and deletes the vertical bar while
    // the horizontal one stays.
    layout.ApplyAttribute(L"vscrollbar", L"TRUE");
    EXPECT_EQ(layout.GetVerticalScrollBar(), nullptr);
    EXPECT_NE(layout.GetHorizontalScrollBar(), nullptr);
    layout.ApplyAttribute(L"hscrollbar", L"false");
    EXPECT_EQ(layout.GetHorizontalScrollBar(), nullptr);
    // Anything else reaches the control table.
    layout.ApplyAttribute(L"name", L"list");
    EXPECT_EQ(Utf8(layout.GetName().Text()), "list");

    // The horizontal layout is the mirror case: it takes sepwidth 5 and ignores sepheight 7.
    CHorizontalLayoutUI row;
    row.ApplyAttributeString(L"sepwidth=\"5\" sepheight=\"7\"");
    EXPECT_EQ(row.GetSeparatorSize(), 5);
}

TEST(ControlAttributes, ScrollBarAttributes) {
    CScrollBarUI bar;
    // A new bar starts 16 wide, with range 100 and line size 8.
    EXPECT_EQ(bar.GetFixedWidth(), 16);
    EXPECT_EQ(bar.GetScrollRange(), 100);
    EXPECT_EQ(bar.GetLineSize(), 8);
    // A negative range becomes 0, and the value is then held to that range, so 5 reads as 0.
    bar.ApplyAttributeString(L"range=\"-3\" value=\"5\"");
    EXPECT_EQ(bar.GetScrollRange(), 0);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    // Value 80 is clamped to the new range 50; showbutton2 "x" is not "true", so that button is
    // hidden too.
    bar.ApplyAttributeString(
        L"range=\"50\" value=\"80\" linesize=\"4\" showbutton1=\"false\" showbutton2=\"x\"");
    EXPECT_EQ(bar.GetScrollRange(), 50);
    EXPECT_EQ(bar.GetScrollPos(), 50);
    EXPECT_EQ(bar.GetLineSize(), 4);
    EXPECT_FALSE(bar.IsButton1Shown());
    EXPECT_FALSE(bar.IsButton2Shown());
    // Turning horizontal moves the thickness to the height, and back.
    bar.ApplyAttribute(L"hor", L"true");
    EXPECT_TRUE(bar.IsHorizontal());
    EXPECT_EQ(bar.GetFixedWidth(), 0);
    EXPECT_EQ(bar.GetFixedHeight(), 16);
    bar.ApplyAttribute(L"hor", L"false");
    EXPECT_EQ(bar.GetFixedWidth(), 16);
    EXPECT_EQ(bar.GetFixedHeight(), 0);
    // Image names and anything else.
    bar.ApplyAttributeString(L"thumbhotimage=\"t.png\" bkdisabledimage=\"b.png\" button3normalimage=\"x\" "
                             L"name=\"bar\"");
    EXPECT_EQ(Utf8(bar.GetName().Text()), "bar");
}

// Seeded mutations of real attribute strings, applied to every kind of control of this layer, then laid
// out and painted: nothing may crash or hang, whatever the numbers turn into.
TEST(ControlAttributes, SeededBadInput) {
    // Each seed is a valid attribute string aimed at one group of attributes, so mutations start
    // from text the parsers mostly accept.
    const std::wstring seeds[] = {
        L"pos=\"300,0,317,17\" float=\"true\" relativepos=\"100,0,50,25\" padding=\"1,2,3,4\"",
        L"bkcolor=\"#FFFF0000\" bkcolor2=\"#FF00FF00\" bkcolor3=\"#FF0000FF\" bordersize=\"1,0,1,0\" "
        L"bordercolor=\"#FF000000\" borderround=\"4,4\"",
        L"width=\"40\" height=\"30\" minwidth=\"10\" maxwidth=\"20\" minheight=\"5\" maxheight=\"9\"",
        L"inset=\"1,2,3,4\" childpadding=\"6\" vscrollbar=\"true\" hscrollbar=\"true\" scrollstepsize=\"5\"",
        L"vscrollbarstyle=\"width=&quot;12&quot;\" sepheight=\"-4\" sepwidth=\"4\" sepimm=\"true\"",
        L"range=\"100\" value=\"50\" linesize=\"8\" hor=\"true\" showbutton1=\"false\" "
        L"thumbnormalimage=\"file='x.png' dest='0,0,5,5'\"",
        L"name=\"n\" text=\"t\" tooltip=\"a<n>b\" shortcut=\"S\" virtualwnd=\"v\" menu=\"true\" "
        L"visible=\"true\"",
    };
    // Characters from attribute syntax, digits and attribute names, mixed with control characters
    // and a non-character code unit.
    const wchar_t alphabet[] = L"=\" ,#-0123456789xtrueposwidthbkcolorFF\t\x01\xFFFF\x7F&;'";
    // A fixed seed makes every run identical, so a failing round number can be reproduced.
    std::mt19937 rng(20261211u);
    CWindowManagerUI manager;
    for (int round = 0; round < 3000; ++round) {
        std::wstring text = seeds[rng() % (sizeof seeds / sizeof seeds[0])];
        // Between one and eight edits per round.
        const int edits = 1 + static_cast<int>(rng() % 8);
        // Stops early once the edits have emptied the text.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            // The position may equal the size, so an insertion can append; erase and replace check
            // it first.
            const size_t at = rng() % (text.size() + 1);
            switch (rng() % 4) {
            case 0:
                // The -1 leaves out the terminating null, so no embedded null is ever inserted to
                // cut the string short.
                text.insert(at, 1, alphabet[rng() % (sizeof alphabet / sizeof alphabet[0] - 1)]);
                break;
            case 1:
                if (at < text.size()) {
                    // Removes one to three characters; std::wstring::erase stops at the end of the
                    // string if fewer remain.
                    text.erase(at, 1 + rng() % 3);
                }
                break;
            case 2:
                if (at < text.size()) {
                    text[at] = alphabet[rng() % (sizeof alphabet / sizeof alphabet[0] - 1)];
                }
                break;
            default:
                // Inserts numbers beyond the int range to push every numeric reader into
                // saturation or wrapping.
                text.insert(at, rng() % 2 ? L"99999999999" : L"-2147483648");
                break;
            }
        }
        // A fresh tree each round; the manager above is shared by all rounds.
        auto* root = new CVerticalLayoutUI;
        auto* row = new CHorizontalLayoutUI;
        auto* leaf = new CControlUI;
        auto* plain = new CContainerUI;
        // The same mutated text goes to every kind of control, each reading the names it knows and
        // ignoring the rest.
        root->ApplyAttributeString(text.c_str());
        row->ApplyAttributeString(text.c_str());
        leaf->ApplyAttributeString(text.c_str());
        plain->ApplyAttributeString(text.c_str());
        // The bar stays outside the tree and lives on the stack, so it is destroyed at the end of
        // each round without the delete below.
        CScrollBarUI bar;
        bar.ApplyAttributeString(text.c_str());
        ASSERT_TRUE(row->AddChild(leaf));
        ASSERT_TRUE(root->AddChild(row));
        ASSERT_TRUE(root->AddChild(plain));
        // The tree is set up with the manager before bounds are given and scrolling is tried.
        manager.InitControlTree(root, nullptr);
        root->SetBounds(RECT{0, 0, 300, 200});
        bar.SetBounds(RECT{0, 0, 16, 200});
        // Offsets from 0 to 499 on each axis, often beyond what the content allows, so the check
        // below depends on clamping.
        root->SetScrollOffset(SIZE{static_cast<LONG>(rng() % 500), static_cast<LONG>(rng() % 500)});
        // Paging down, scrolling to the right end and paging the bar all move positions further,
        // checking the limits again.
        root->ScrollPageDown();
        root->ScrollToRightEnd();
        bar.PageDown();
        // Whatever the attributes said, the tree holds together and every scroll position stays inside
        // its range.
        const SIZE offset = root->GetScrollOffset();
        const SIZE range = root->GetScrollRange();
        // Attribute strings must never add, remove or reorder children.
        ASSERT_TRUE(root->ChildCount() == 2 && root->ChildAt(0) == row && row->ChildAt(0) == leaf) << round;
        // Each axis must keep 0 <= offset <= range, whatever inset, padding or sizes the
        // attributes produced.
        ASSERT_TRUE(offset.cx >= 0 && offset.cx <= range.cx && offset.cy >= 0 && offset.cy <= range.cy)
            << "round " << round << ": offset " << offset.cx << "," << offset.cy << " range " << range.cx
            << "," << range.cy;
        // The bar keeps its position within 0 and its range, even after a negative or huge range.
        ASSERT_TRUE(bar.GetScrollPos() >= 0 && bar.GetScrollPos() <= bar.GetScrollRange())
            << "round " << round << ": bar at " << bar.GetScrollPos() << " of " << bar.GetScrollRange();
        // Deleting the root also deletes row, leaf and plain, which the container owns.
        delete root;
    }
}
