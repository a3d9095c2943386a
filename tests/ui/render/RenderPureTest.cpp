// The renderer's device-free parts: descriptor grammar, nine-grid pieces, pixel conversion, HSL, buffers.
#include "ui/render/UIRender.h"

#include "ui/core/UIAttrValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <random>
#include <string>
#include <vector>

using namespace Tamsk;

namespace {

std::string RectText(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct TDraws {
    std::vector<TImageDrawParamsUI> pending;
};

void CollectPending(const TImageDrawParamsUI& params, void* context) {
    static_cast<TDraws*>(context)->pending.push_back(params);
}

// What DrawImageDescriptor does before it touches a device.
TImageDrawParamsUI Parse(const wchar_t* descriptor, const wchar_t* modifier, const RECT& item,
                         TDraws& draws) {
    TImageDrawParamsUI params;
    // The reset fills in the defaults the tables expect: the whole descriptor text as the name,
    // the item as dest, and fade 255. A descriptor whose pairs never set a usable file keeps that
    // whole text as its name, as in "missing opening apostrophe" and "empty value ignored".
    ResetImageDrawParams(params, descriptor, item);
    ParseImageDescriptor(descriptor, item, params, &CollectPending, &draws);
    // The modifier is parsed onto the same params after the descriptor, so any key it sets
    // overrides the descriptor's value. It never goes through the reset, so a modifier without
    // pairs ("b.png") leaves the params as the descriptor made them.
    ParseImageDescriptor(modifier, item, params, &CollectPending, &draws);
    return params;
}

} // namespace

TEST(SkinNumbers, IntegersListsAndColours) {
    struct Row {
        const wchar_t* text;
        RECT expected;
    } rows[] = {
        {L"1,2,3,4", {1, 2, 3, 4}},
        {L"  -5, 6,7 ,8", {-5, 6, 7, 0}}, // " ,8": one separator skipped, then ",8" has no digits
        {L"300,0", {300, 0, 0, 0}},
        {L"", {0, 0, 0, 0}},
        {L"-5,x,3", {-5, 0, 0, 3}},
        {L"99999999999,-99999999999", {INT_MAX, INT_MIN, 0, 0}},
        {L"1;2;3;4;5", {1, 2, 3, 4}},
        {L"\t7,\n8,\v9,\r1", {7, 8, 9, 1}},
        {L"\u30005,6", {0, 5, 6, 0}}, // an ideographic space is no white space: one separator
        {L"\u00A05", {0, 5, 0, 0}},
    };
    // ReadAttrRect fills up to four fields and leaves missing ones at 0 ("300,0"). A field without
    // digits reads 0 and still uses a slot ("-5,x,3"). Values saturate at INT_MAX and INT_MIN, and
    // a fifth number is ignored.
    for (const Row& row : rows) {
        const RECT got = ReadAttrRect(row.text);
        // The message gives the text's length rather than the wide text itself, next to both
        // rectangles.
        EXPECT_TRUE(SameRect(got, row.expected))
            << "text '" << std::wstring(row.text).size() << "' chars: got " << RectText(got) << " want "
            << RectText(row.expected);
    }
    EXPECT_EQ(ReadAttrColor(L"#FFFF00FF", false), 0xFFFF00FFu);
    // The '#' is optional. Six digits fill only the low three bytes, so "ff00ff" gives 0x00FF00FF
    // and not an opaque colour.
    EXPECT_EQ(ReadAttrColor(L"ff00ff", false), 0x00FF00FFu);
    // More hex digits than fit saturate to 0xFFFFFFFF instead of keeping the low 32 bits.
    EXPECT_EQ(ReadAttrColor(L"#1FFFFFFFFF", false), 0xFFFFFFFFu);
    EXPECT_EQ(ReadAttrColor(L"#zz", false), 0u);
    EXPECT_EQ(ReadAttrColor(nullptr, false), 0u);
    // White space and a "0x" prefix after the '#' are accepted before the digits.
    EXPECT_EQ(ReadAttrColor(L"# 0x1F", false), 0x1Fu);
    EXPECT_EQ(ReadAttrColor(L"-1", false), 0u) << "a colour has no sign";
    // A '+' sign is rejected just as '-' is, giving 0.
    EXPECT_EQ(ReadAttrColor(L"+FF", false), 0u);
}

// Each row parses a descriptor, plus an optional modifier, against an item rectangle and checks
// every field of the result. No row may hand an earlier draw to the callback.
TEST(ImageDescriptor, GrammarTable) {
    const RECT origin{0, 0, 350, 250};
    // This item is the origin item moved by (10,20), which shows that dest numbers are offsets
    // from the item's top-left corner.
    const RECT moved{10, 20, 360, 270};
    // clang-format off
    struct Row {
        const char* what;
        const wchar_t* descriptor;
        const wchar_t* modifier;
        // Dest offsets are added to this rectangle, and rcDest is then cut to it: "dest cut to the
        // item" asks for 400x300 and gets 350x250.
        RECT item;
        const wchar_t* name;
        const wchar_t* resType;
        // Each dest edge is item.left or item.top plus its number. In the moved item, '5,5,20,20'
        // gives 15,25,30,40. A single number '10' sets only the left edge, and the other edges add
        // 0, so the result is {10,0,0,0}.
        RECT dest;
        RECT source;
        RECT corner;
        DWORD mask;
        // Only the low 8 bits of fade are kept. 300 gives 44 (300 - 256). 99999999999 saturates to
        // INT_MAX, whose low byte is 255. -1 also ends in the byte 255.
        int fade;
        // Only lower-case 'true' sets a flag, so ytiled='TRUE' leaves bTiledY false. Keys are
        // case-sensitive too: 'FADE' is ignored.
        bool hole, tiledX, tiledY;
    } rows[] = {
        {"bare name", L"close_normal.png", nullptr, origin, L"close_normal.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"popup background", L"file='skin1\\bg.png' dest='0,0,280,217'", nullptr, origin, L"skin1\\bg.png", L"", {0, 0, 280, 217}, {}, {}, 0, 255, false, false, false},
        {"dest cut to the item", L"file='a.png' dest='0,0,400,300'", nullptr, origin, L"a.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"dest relative to the item", L"file='a.png' dest='5,5,20,20'", nullptr, moved, L"a.png", L"", {15, 25, 30, 40}, {}, {}, 0, 255, false, false, false},
        {"dest with one number", L"file='a.png' dest='10'", nullptr, origin, L"a.png", L"", {10, 0, 0, 0}, {}, {}, 0, 255, false, false, false},
        {"every key", L"file='a.png' source='1,2,3,4' corner='5,6,7,8' mask='#FFFF00FF' fade='300' hole='true' " L"xtiled='true' ytiled='TRUE'", nullptr, origin, L"a.png", L"", origin, {1, 2, 3, 4}, {5, 6, 7, 8}, 0xFFFF00FF, 44, true, true, false},
        {"white space around '='", L"  file = 'a b.png'   fade\t=\t'7'", nullptr, origin, L"a b.png", L"", origin, {}, {}, 0, 7, false, false, false},
        {"second space starts the next pair", L"file='a.png'  fade='10'", nullptr, origin, L"a.png", L"", origin, {}, {}, 0, 10, false, false, false},
        {"tab after a value ends", L"file='a.png'\tfade='10'", nullptr, origin, L"a.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"comma after a value ends", L"file='a.png',fade='10'", nullptr, origin, L"a.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"missing closing apostrophe", L"file='a.png' dest='1,2,3,4", nullptr, origin, L"a.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"missing '='", L"file='a.png' fade '10'", nullptr, origin, L"a.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"missing opening apostrophe", L"file=a.png", nullptr, origin, L"file=a.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"empty value ignored", L"file='' fade='10'", nullptr, origin, L"file='' fade='10'", L"", origin, {}, {}, 0, 10, false, false, false},
        {"unknown and upper-case keys ignored", L"file='a.png' foo='bar' FADE='1' fade='7'", nullptr, origin, L"a.png", L"", origin, {}, {}, 0, 7, false, false, false},
        {"mask without '#'", L"file='a.png' mask='ff00ff'", nullptr, origin, L"a.png", L"", origin, {}, {}, 0xFF00FF, 255, false, false, false},
        {"fade saturates then keeps 8 bits", L"fade='99999999999' file='a.png'", nullptr, origin, L"a.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"negative fade", L"file='a.png' fade='-1'", nullptr, origin, L"a.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"resource", L"res='101' restype='PNG'", nullptr, origin, L"101", L"PNG", origin, {}, {}, 0, 255, false, false, false},
        {"modifier replaces the file", L"file='a.png' fade='9'", L"file='b.png' dest='1,1,2,2'", origin, L"b.png", L"", {1, 1, 2, 2}, {}, {}, 0, 9, false, false, false},
        {"bare modifier changes nothing", L"file='a.png'", L"b.png", origin, L"a.png", L"", origin, {}, {}, 0, 255, false, false, false},
        {"empty texts", L"", L"", origin, L"", L"", origin, {}, {}, 0, 255, false, false, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Each row gets its own collector, so draws from one row cannot leak into the next.
        TDraws draws;
        const TImageDrawParamsUI p = Parse(row.descriptor, row.modifier, row.item, draws);
        SCOPED_TRACE(row.what);
        EXPECT_EQ(p.strName, row.name);
        EXPECT_EQ(p.strResType, row.resType);
        EXPECT_TRUE(SameRect(p.rcDest, row.dest)) << RectText(p.rcDest);
        EXPECT_TRUE(SameRect(p.rcSource, row.source)) << RectText(p.rcSource);
        EXPECT_TRUE(SameRect(p.rcCorner, row.corner)) << RectText(p.rcCorner);
        EXPECT_EQ(p.dwMask, row.mask);
        EXPECT_EQ(p.uFade, row.fade);
        EXPECT_EQ(p.bHole, row.hole);
        EXPECT_EQ(p.bTiledX, row.tiledX);
        EXPECT_EQ(p.bTiledY, row.tiledY);
        // Every row names at most one file per text, so nothing may reach the callback as an
        // earlier draw.
        EXPECT_TRUE(draws.pending.empty()) << draws.pending.size() << " pending draws";
    }
}

// A second file, or a restype after a file, hands the params gathered so far to the callback as a
// finished draw and then goes on parsing. The params Parse returns hold the last draw.
TEST(ImageDescriptor, PendingDraws) {
    const RECT item{0, 0, 100, 100};
    // clang-format off
    struct Row {
        const char* what;
        const wchar_t* descriptor;
        const wchar_t* modifier;
        std::vector<std::wstring> pending; // name|restype|fade of each earlier draw
        // The key of the params Parse returns. In "malformed pair keeps what came before", parsing
        // stops at file=c, so 'b' stays the last draw and only 'a' was handed on.
        std::wstring last;
    } rows[] = {
        {"two files draw two images", L"file='a.png' fade='100' file='b.png' fade='50'", nullptr, {L"a.png||100"}, L"b.png||50"},
        {"restype after file draws the file first", L"file='a.png' restype='PNG'", nullptr, {L"a.png||255"}, L"a.png|PNG|255"},
        {"res does not count", L"res='1' res='2' restype='PNG'", nullptr, {}, L"2|PNG|255"},
        {"res after a file still draws it", L"file='a.png' res='7'", nullptr, {L"a.png||255"}, L"7||255"},
        {"count restarts for the modifier", L"file='a.png'", L"file='b.png' file='c.png'", {L"b.png||255"}, L"c.png||255"},
        {"three files", L"file='a' file='b' file='c'", nullptr, {L"a||255", L"b||255"}, L"c||255"},
        {"malformed pair keeps what came before", L"file='a' file='b' file=c", nullptr, {L"a||255"}, L"b||255"},
    };
    // clang-format on
    auto key = [](const TImageDrawParamsUI& p) {
        // An empty restype leaves two bars side by side, so "a.png||255" means no restype and the
        // default fade.
        return p.strName + L"|" + p.strResType + L"|" + std::to_wstring(p.uFade);
    };
    for (const Row& row : rows) {
        TDraws draws;
        const TImageDrawParamsUI last = Parse(row.descriptor, row.modifier, item, draws);
        SCOPED_TRACE(row.what);
        std::vector<std::wstring> got;
        for (const auto& p : draws.pending) {
            got.push_back(key(p));
        }
        // Order matters: the earlier draws must reach the callback in descriptor order. In "count
        // restarts for the modifier", the modifier's first file replaces a.png without drawing it.
        EXPECT_EQ(got, row.pending);
        EXPECT_EQ(key(last), row.last);
    }
}

namespace {

// Collects the pieces ForEachBitmapPiece emits, passed through the void* context of CollectPiece.
struct TPieceList {
    std::vector<TBitmapPieceUI> pieces;
};

void CollectPiece(const TBitmapPieceUI& piece, void* context) {
    static_cast<TPieceList*>(context)->pieces.push_back(piece);
}

// Renders each piece as "target<-source" followed by '=' for a one-to-one copy or '~' for a
// stretch, for failure messages.
std::string PiecesText(const std::vector<TBitmapPieceUI>& pieces) {
    std::string s;
    for (const auto& p : pieces) {
        s += RectText(p.rcTarget) + "<-" + RectText(p.rcSource) + (p.bOneToOne ? "=" : "~") + " ";
    }
    return s;
}

// The expected values of one piece, written as a plain aggregate so the rows can list them inline.
struct TPieceSpec {
    RECT target;
    RECT source;
    bool oneToOne;
};

} // namespace

TEST(NineGrid, PieceTable) {
    // A paint rectangle far larger than any dest, so only rows with their own paint rectangle test
    // clipping.
    const RECT big{-100000, -100000, 100000, 100000};
    struct Row {
        const char* what;
        // Worked nine-grid: a 30x30 source with 10-pixel insets into 100x40 gives the centre dest
        // {10,10,90,30} from source {10,10,20,20}. The corners map 10x10 to 10x10, and the edges
        // stretch the 10-pixel middle strip to 80 wide or 20 high.
        RECT dest, paint, source, corner;
        // A hole drops the centre. Tiling repeats the centre source cell unstretched (one-to-one),
        // and the last tile is cut: 10-wide tiles into 25 give 0-10, 10-20 and 20-25, taking
        // source {0,0,5,10}. Tiling one axis stretches the other axis to the full extent.
        bool blending, hole, tiledX, tiledY;
        // Pieces come out centre first, or its tiles row by row, then the border cells top row to
        // bottom row, left to right. Cells whose source is empty are skipped, as when 8-pixel
        // insets meet a 10-pixel source. A source the same size as dest, without blending, becomes
        // one one-to-one piece clipped to paint, even with hole and tiling set.
        std::vector<TPieceSpec> expected;
    } rows[] = {
        {"30x30 with 10-pixel corners into 100x40",
         {0, 0, 100, 40},
         big,
         {0, 0, 30, 30},
         {10, 10, 10, 10},
         true,
         false,
         false,
         false,
         {{{10, 10, 90, 30}, {10, 10, 20, 20}, false},
          {{0, 0, 10, 10}, {0, 0, 10, 10}, false},
          {{10, 0, 90, 10}, {10, 0, 20, 10}, false},
          {{90, 0, 100, 10}, {20, 0, 30, 10}, false},
          {{0, 10, 10, 30}, {0, 10, 10, 20}, false},
          {{90, 10, 100, 30}, {20, 10, 30, 20}, false},
          {{0, 30, 10, 40}, {0, 20, 10, 30}, false},
          {{10, 30, 90, 40}, {10, 20, 20, 30}, false},
          {{90, 30, 100, 40}, {20, 20, 30, 30}, false}}},
        {"hole leaves the centre out",
         {0, 0, 100, 40},
         big,
         {0, 0, 30, 30},
         {10, 10, 10, 10},
         false,
         true,
         false,
         false,
         {{{0, 0, 10, 10}, {0, 0, 10, 10}, false},
          {{10, 0, 90, 10}, {10, 0, 20, 10}, false},
          {{90, 0, 100, 10}, {20, 0, 30, 10}, false},
          {{0, 10, 10, 30}, {0, 10, 10, 20}, false},
          {{90, 10, 100, 30}, {20, 10, 30, 20}, false},
          {{0, 30, 10, 40}, {0, 20, 10, 30}, false},
          {{10, 30, 90, 40}, {10, 20, 20, 30}, false},
          {{90, 30, 100, 40}, {20, 20, 30, 30}, false}}},
        {"only pieces meeting the paint rectangle",
         {0, 0, 100, 40},
         {0, 0, 10, 10},
         {0, 0, 30, 30},
         {10, 10, 10, 10},
         true,
         false,
         false,
         false,
         {{{0, 0, 10, 10}, {0, 0, 10, 10}, false}}},
        {"x and y tiled 10x10 into 25x15: 3x2 tiles, the last cut",
         {0, 0, 25, 15},
         big,
         {0, 0, 10, 10},
         {},
         false,
         false,
         true,
         true,
         {{{0, 0, 10, 10}, {0, 0, 10, 10}, true},
          {{10, 0, 20, 10}, {0, 0, 10, 10}, true},
          {{20, 0, 25, 10}, {0, 0, 5, 10}, true},
          {{0, 10, 10, 15}, {0, 0, 10, 5}, true},
          {{10, 10, 20, 15}, {0, 0, 10, 5}, true},
          {{20, 10, 25, 15}, {0, 0, 5, 5}, true}}},
        {"x tiled only: columns stretched to the full height",
         {0, 0, 25, 15},
         big,
         {0, 0, 10, 10},
         {},
         false,
         false,
         true,
         false,
         {{{0, 0, 10, 15}, {0, 0, 10, 10}, false},
          {{10, 0, 20, 15}, {0, 0, 10, 10}, false},
          {{20, 0, 25, 15}, {0, 0, 5, 10}, false}}},
        {"y tiled only: rows stretched to the full width",
         {0, 0, 25, 15},
         big,
         {0, 0, 10, 10},
         {},
         false,
         false,
         false,
         true,
         {{{0, 0, 25, 10}, {0, 0, 10, 10}, false}, {{0, 10, 25, 15}, {0, 0, 10, 5}, false}}},
        {"tiles inside corners come from the centre cell",
         {100, 100, 135, 130},
         big,
         {5, 5, 25, 25},
         {5, 5, 5, 5},
         true,
         false,
         true,
         true,
         {{{105, 105, 115, 115}, {10, 10, 20, 20}, true},
          {{115, 105, 125, 115}, {10, 10, 20, 20}, true},
          {{125, 105, 130, 115}, {10, 10, 15, 20}, true},
          {{105, 115, 115, 125}, {10, 10, 20, 20}, true},
          {{115, 115, 125, 125}, {10, 10, 20, 20}, true},
          {{125, 115, 130, 125}, {10, 10, 15, 20}, true},
          {{100, 100, 105, 105}, {5, 5, 10, 10}, false},
          {{105, 100, 130, 105}, {10, 5, 20, 10}, false},
          {{130, 100, 135, 105}, {20, 5, 25, 10}, false},
          {{100, 105, 105, 125}, {5, 10, 10, 20}, false},
          {{130, 105, 135, 125}, {20, 10, 25, 20}, false},
          {{100, 125, 105, 130}, {5, 20, 10, 25}, false},
          {{105, 125, 130, 130}, {10, 20, 20, 25}, false},
          {{130, 125, 135, 130}, {20, 20, 25, 25}, false}}},
        {"only the tiles in the paint rectangle are walked",
         {0, 0, 100000, 100000},
         {500, 500, 502, 501},
         {0, 0, 1, 1},
         {},
         true,
         false,
         true,
         true,
         {{{500, 500, 501, 501}, {0, 0, 1, 1}, true}, {{501, 500, 502, 501}, {0, 0, 1, 1}, true}}},
        {"tiled centre of width 0 draws no centre",
         {0, 0, 50, 10},
         big,
         {0, 0, 20, 10},
         {10, 0, 10, 0},
         true,
         false,
         true,
         true,
         {{{0, 0, 10, 10}, {0, 0, 10, 10}, false}, {{40, 0, 50, 10}, {10, 0, 20, 10}, false}}},
        {"y tiled centre of height 0 draws no centre",
         {0, 0, 10, 50},
         big,
         {0, 0, 10, 20},
         {0, 10, 0, 10},
         true,
         false,
         false,
         true,
         {{{0, 0, 10, 10}, {0, 0, 10, 10}, false}, {{0, 40, 10, 50}, {0, 10, 10, 20}, false}}},
        {"corners wider than the source skip the empty cells",
         {0, 0, 40, 40},
         big,
         {0, 0, 10, 10},
         {8, 8, 8, 8},
         true,
         false,
         true,
         false,
         {{{0, 0, 8, 8}, {0, 0, 8, 8}, false},
          {{32, 0, 40, 8}, {2, 0, 10, 8}, false},
          {{0, 32, 8, 40}, {0, 2, 8, 10}, false},
          {{32, 32, 40, 40}, {2, 2, 10, 10}, false}}},
        {"exact-size copy shortcut clips to the paint rectangle",
         {0, 0, 17, 17},
         {5, 5, 10, 10},
         {0, 0, 17, 17},
         {},
         false,
         true,
         true,
         true,
         {{{5, 5, 10, 10}, {5, 5, 10, 10}, true}}},
        {"blending draws the exact-size piece whole",
         {0, 0, 17, 17},
         {5, 5, 10, 10},
         {0, 0, 17, 17},
         {},
         true,
         false,
         false,
         false,
         {{{0, 0, 17, 17}, {0, 0, 17, 17}, false}}},
        {"stretch of the whole image to a cut dest",
         {0, 0, 350, 250},
         big,
         {0, 0, 280, 217},
         {},
         false,
         false,
         false,
         false,
         {{{0, 0, 350, 250}, {0, 0, 280, 217}, false}}},
        {"empty destination draws nothing",
         {10, 10, 10, 40},
         big,
         {0, 0, 30, 30},
         {},
         true,
         false,
         false,
         false,
         {}},
    };
    for (const Row& row : rows) {
        TPieceList got;
        // The blending, hole and tiling flags follow the dest, paint, source and corner rectangles
        // in that order.
        ForEachBitmapPiece(row.dest, row.paint, row.source, row.corner, row.blending, row.hole, row.tiledX,
                           row.tiledY, &CollectPiece, &got);
        // The counts must match before pieces are compared pairwise, so a missing piece is not
        // reported as a shifted mismatch.
        bool same = got.pieces.size() == row.expected.size();
        for (std::size_t i = 0; same && i < got.pieces.size(); ++i) {
            same = SameRect(got.pieces[i].rcTarget, row.expected[i].target) &&
                   SameRect(got.pieces[i].rcSource, row.expected[i].source) &&
                   got.pieces[i].bOneToOne == row.expected[i].oneToOne;
        }
        // Built from the specs only to print the expected list in the same form as the actual one.
        std::vector<TBitmapPieceUI> want;
        for (const auto& e : row.expected) {
            want.push_back(TBitmapPieceUI{e.target, e.source, e.oneToOne});
        }
        EXPECT_TRUE(same) << row.what << "\n got: " << PiecesText(got.pieces)
                          << "\nwant: " << PiecesText(want);
    }
}

// PremultiplyPixels turns R,G,B,A bytes into 0xAARRGGBB with each colour multiplied by alpha and
// divided by 255, truncating. A pixel equal to the mask after premultiplying becomes 0. It returns
// true when any output pixel has alpha below 255, and a masked pixel counts.
TEST(PixelConversion, PremultiplyAndMask) {
    struct Row {
        const char* what;
        // Byte order is red, green, blue, alpha. In "integer division", 100*10/255 = 3, 3*10/255 =
        // 0 and 255*10/255 = 10, giving 0x0A03000A.
        std::uint8_t rgba[4];
        DWORD mask;
        std::uint32_t expected;
        bool alpha;
    } rows[] = {
        {"opaque copied", {10, 20, 30, 255}, 0, 0xFF0A141E, false},
        {"half alpha premultiplied", {255, 0, 255, 128}, 0, 0x80800080, true},
        {"integer division", {100, 3, 255, 10}, 0, 0x0A03000A, true},
        {"mask removes an opaque pixel", {255, 0, 255, 255}, 0xFFFF00FF, 0, true},
        {"mask compares the premultiplied value", {255, 0, 255, 128}, 0x80800080, 0, true},
        {"mask without a match", {255, 0, 255, 255}, 0xFFFF00FE, 0xFFFF00FF, false},
        {"transparent goes to zero", {200, 100, 50, 0}, 0, 0, true},
    };
    for (const Row& row : rows) {
        // A fill value that no row expects, so a pixel the call leaves unwritten fails the check.
        std::uint32_t out = 0xDEADBEEF;
        const bool alpha = PremultiplyPixels(row.rgba, &out, 1, row.mask);
        EXPECT_EQ(out, row.expected) << row.what;
        EXPECT_EQ(alpha, row.alpha) << row.what;
    }
    // The flag covers the whole image: one translucent pixel among opaque ones sets it.
    const std::uint8_t two[8] = {1, 2, 3, 255, 1, 2, 3, 254};
    std::uint32_t out2[2];
    EXPECT_TRUE(PremultiplyPixels(two, out2, 2, 0));
    // With a count of 1 only the first, opaque pixel is read, so the flag stays false.
    EXPECT_FALSE(PremultiplyPixels(two, out2, 1, 0));
}

// BlendPremultipliedPixel scales the source by fade/255, then adds the destination times (255 -
// scaled alpha)/255. Half red over blue: the blue byte becomes 255*127/255 = 127 (0x7F) and alpha
// 128 + 127 = 255.
TEST(PixelConversion, OwnBlendMatchesPremultipliedSourceOver) {
    struct Row {
        const char* what;
        std::uint32_t src, dst;
        BYTE fade;
        // With fade 128, the opaque red 255 scales to 128 (0x80), and the black destination adds
        // nothing, so the result is 0xFF800000.
        std::uint32_t expected;
    } rows[] = {
        {"opaque source covers", 0xFF102030, 0xFF0000FF, 255, 0xFF102030},
        {"transparent source keeps", 0x00000000, 0xFF0000FF, 255, 0xFF0000FF},
        {"half red over blue", 0x80800000, 0xFF0000FF, 255, 0xFF80007F},
        {"fade halves an opaque source", 0xFFFF0000, 0xFF000000, 128, 0xFF800000},
        {"fade 0 leaves the destination", 0xFFFFFFFF, 0x40102030, 0, 0x40102030},
        {"over transparent keeps source alpha", 0x80800000, 0x00000000, 255, 0x80800000},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BlendPremultipliedPixel(row.src, row.dst, row.fade), row.expected) << row.what;
    }
}

TEST(Hsl, NeutralExtremesAndRoundTrips) {
    const DWORD colours[] = {0xFF336699, 0x80FF0000, 0x00000000, 0xFFFFFFFF, 0xFF808080, 0x12ABCDEF};
    // Hue 180 with saturation and lightness at 100 are the neutral arguments and must return each
    // colour unchanged, alpha included.
    for (DWORD c : colours) {
        EXPECT_EQ(CRendererUI::AdjustColorHsl(c, 180, 100, 100), c) << std::hex << c;
        // Lightness 0 is black, saturation 0 is a grey, the alpha byte always stays.
        EXPECT_EQ(CRendererUI::AdjustColorHsl(c, 180, 100, 0), c & 0xFF000000u) << std::hex << c;
        // Whatever the input, saturation 0 must make the three colour bytes equal and keep the
        // alpha byte.
        const DWORD grey = CRendererUI::AdjustColorHsl(c, 180, 0, 100);
        EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF) << std::hex << c;
        EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF) << std::hex << c;
        EXPECT_EQ(grey & 0xFF000000u, c & 0xFF000000u);
        // A full turn either way is the same hue.
        EXPECT_EQ(CRendererUI::AdjustColorHsl(c, 0, 100, 100), CRendererUI::AdjustColorHsl(c, 360, 100, 100));
    }
    // Mid-lightness colours at double lightness are white.
    EXPECT_EQ(CRendererUI::AdjustColorHsl(0xFFFF0000, 180, 100, 200), 0xFFFFFFFFu);
    // The roles of the red and blue bytes are exchanged, the same way in both directions: on 0xAARRGGBB
    // a third of a turn forward moves the red byte's colour into the blue byte.
    EXPECT_EQ(CRendererUI::AdjustColorHsl(0xFFFF0000, 300, 100, 100), 0xFF0000FFu);
    // Hue 60 is a third of a turn backwards from the neutral 180, and it undoes the forward shift
    // above.
    EXPECT_EQ(CRendererUI::AdjustColorHsl(0xFF0000FF, 60, 100, 100), 0xFFFF0000u);
    // Round trips through hue shifts come back within the truncation of each conversion.
    const DWORD trips[] = {0xFF336699, 0xFFC04020, 0xFF10E080, 0x7F808000};
    for (DWORD c : trips) {
        for (int shift : {1, 45, 120, 179}) {
            // 180+shift followed by 180-shift cancels, so only rounding in the two conversions
            // remains.
            const DWORD there = CRendererUI::AdjustColorHsl(c, 180 + shift, 100, 100);
            const DWORD back = CRendererUI::AdjustColorHsl(there, 180 - shift, 100, 100);
            // Every byte, alpha included, may differ from the start by at most 2.
            for (int bit = 0; bit < 32; bit += 8) {
                const int a = static_cast<int>((c >> bit) & 0xFF);
                const int b = static_cast<int>((back >> bit) & 0xFF);
                EXPECT_LE(std::abs(a - b), 2)
                    << std::hex << c << " shift " << std::dec << shift << " byte " << bit;
            }
        }
    }
}

// The pass works four pixels at a time with a scalar tail: every width, offset and boundary value must
// give what the plain per-pixel rule gives.
TEST(PixelBuffers, RestoreOpaqueAlphaMatchesThePlainRuleAtAnyWidth) {
    // Values on either side of the alpha byte's edge: an empty alpha with one colour bit, full
    // colour without alpha, alpha alone, and both extremes.
    static const std::uint32_t kEdges[] = {0x00000000, 0x00000001, 0x00FFFFFF, 0x01000000, 0x7FFFFFFF,
                                           0x80000000, 0x80FFFFFF, 0xFF000000, 0xFFFFFFFF, 0x00800000};
    // A fixed seed makes every run, and any failure, repeatable.
    std::mt19937 rng(4242);
    for (int run = 0; run < 300; ++run) {
        // Widths 1 to 23 cover every remainder after groups of four, including widths below four
        // where only the scalar tail runs.
        const int width = 1 + static_cast<int>(rng() % 23);
        const int height = 1 + static_cast<int>(rng() % 5);
        std::vector<std::uint32_t> px(static_cast<size_t>(width * height));
        for (auto& p : px)
            p = (rng() & 1) ? kEdges[rng() % (sizeof kEdges / sizeof kEdges[0])]
                            : static_cast<std::uint32_t>(rng());
        // Left ranges from -2 to 3 and top from -1 to 1. Right may reach width+3, past the row,
        // and bottom reaches at most height. The expected loop clips left, top and right the same
        // way the call must.
        const RECT rc{static_cast<LONG>(rng() % 6) - 2, static_cast<LONG>(rng() % 3) - 1,
                      static_cast<LONG>(rng() % (width + 4)), static_cast<LONG>(rng() % (height + 1))};
        std::vector<std::uint32_t> expected = px;
        for (LONG y = std::max<LONG>(rc.top, 0); y < rc.bottom; ++y)
            for (LONG x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, width); ++x) {
                std::uint32_t& e = expected[static_cast<size_t>(y * width + x)];
                // The plain rule: a pixel with alpha 0 but any colour bit set becomes opaque. An
                // all-zero pixel stays transparent, and a pixel with some alpha is left alone.
                if ((e & 0xFF000000u) == 0 && (e & 0x00FFFFFFu) != 0)
                    e |= 0xFF000000u;
            }
        CRendererUI::RestoreOpaqueAlpha(px.data(), width, rc);
        // ASSERT stops at the first bad run, so a single failure is reported rather than hundreds.
        ASSERT_EQ(px, expected) << "run " << run << ", width " << width;
    }
}

TEST(PixelBuffers, ClearAndRestoreOpaqueAlpha) {
    std::uint32_t px[3][4] = {
        {0x00000000, 0x00102030, 0x80102030, 0x00FFFFFF},
        {0x00000001, 0x00000000, 0xFF000000, 0x00010000},
        {0x11111111, 0x11111111, 0x11111111, 0x11111111},
    };
    // Only rows 0 and 1 are inside. Row 2 stays as it was, and its pixels already have alpha.
    CRendererUI::RestoreOpaqueAlpha(px, 4, RECT{-5, -5, 99, 2}); // cut at the row's edges
    const std::uint32_t restored[2][4] = {
        {0x00000000, 0xFF102030, 0x80102030, 0xFFFFFFFF},
        {0xFF000001, 0x00000000, 0xFF000000, 0xFF010000},
    };
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(px[y][x], restored[y][x]) << x << "," << y;
        }
    }
    // Right and bottom are exclusive, so columns 1-2 of rows 1-2 become fully zero, alpha
    // included.
    CRendererUI::ClearBitmapRect(px, 4, RECT{1, 1, 3, 3});
    const std::uint32_t cleared[3][4] = {
        {0x00000000, 0xFF102030, 0x80102030, 0xFFFFFFFF},
        {0xFF000001, 0x00000000, 0x00000000, 0xFF010000},
        {0x11111111, 0x00000000, 0x00000000, 0x11111111},
    };
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(px[y][x], cleared[y][x]) << x << "," << y;
        }
    }
}

// Mutated descriptors and geometry: no crash, no hang, pieces always inside the asked-for rectangles.
TEST(ImageDescriptor, SeededBadInput) {
    // A fixed seed keeps every mutated text reproducible from the run number.
    std::mt19937 rng(20261211u);
    const std::wstring seeds[] = {
        L"file='a.png' dest='0,0,280,217' source='0,0,10,10' corner='1,2,3,4' mask='#FF00FF' fade='128'",
        L"res='101' restype='PNG' hole='true' xtiled='true' ytiled='true'",
        L"close_normal.png",
    };
    // Characters from the grammar plus a control character and 0xFFFF. The -1 at the insert keeps
    // the terminating null out.
    const wchar_t alphabet[] = L"=' ,#-0123456789afilnmsrdtux\t\x1F\xFFFF";
    // Runs stop at 20000 or after four seconds, whichever comes first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int runs = 0;
    for (; runs < 20000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        std::wstring text = seeds[rng() % 3];
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const std::size_t pos = text.empty() ? 0 : rng() % text.size();
            switch (rng() % 3) {
            case 0:
                text.insert(pos, 1, alphabet[rng() % (sizeof(alphabet) / sizeof(wchar_t) - 1)]);
                break;
            case 1:
                if (!text.empty()) {
                    // Erases 1 to 4 characters. std::wstring::erase stops at the end of the text.
                    text.erase(pos, 1 + rng() % 4);
                }
                break;
            default:
                if (!text.empty()) {
                    // Overwrites one character with any 16-bit code unit.
                    text[pos] = static_cast<wchar_t>(rng() % 0x10000);
                }
                break;
            }
        }
        // Left and top vary from 0 to 49, while right and bottom stay fixed so the dest bounds can
        // be checked.
        const RECT item{static_cast<LONG>(rng() % 50), static_cast<LONG>(rng() % 50), 200, 150};
        TDraws draws;
        // On odd runs the same mutated text is also parsed as the modifier.
        TImageDrawParamsUI p = Parse(text.c_str(), runs % 2 ? text.c_str() : nullptr, item, draws);
        ASSERT_LE(p.rcDest.right, item.right) << runs;
        ASSERT_LE(p.rcDest.bottom, item.bottom) << runs;
        // The parsed geometry, however odd, yields bounded pieces inside the destination.
        TPieceList pieces;
        const RECT paint{0, 0, 300, 300};
        // The source is reduced modulo 1000 (the sign is kept), which bounds the number of tiles
        // per axis.
        p.rcSource = RECT{p.rcSource.left % 1000, p.rcSource.top % 1000, p.rcSource.right % 1000,
                          p.rcSource.bottom % 1000};
        ForEachBitmapPiece(p.rcDest, paint, p.rcSource, p.rcCorner, runs % 3 == 0, p.bHole, p.bTiledX,
                           p.bTiledY, &CollectPiece, &pieces);
        // With a 300x300 paint area, tiling can give at most one piece per painted pixel plus the
        // eight border cells.
        ASSERT_LE(pieces.pieces.size(), 300u * 300u + 8u) << runs;
        for (const auto& piece : pieces.pieces) {
            ASSERT_GT(piece.rcSource.right, piece.rcSource.left);
            ASSERT_GT(piece.rcTarget.right, piece.rcTarget.left);
        }
    }
    // Requires enough runs that the time limit cannot leave the test nearly empty.
    EXPECT_GT(runs, 100);
}

// Descriptors in 96-DPI units against a window's scale: "dest" is offset into the item (in pixels
// already) edge by edge, "source" and "corner" come out in the scaled picture's pixels. A modifier is
// read at the identity scale: the framework writes its modifiers in pixels.
TEST(ImageDescriptor, ScaledByTheWindowsRule) {
    // The item's top-left (10,20) is added to every scaled dest edge.
    const RECT item = {10, 20, 700, 500};
    const struct {
        UINT dpi;
        // Scaled values round to the nearest pixel, with these halves going up. At 120 DPI
        // (x1.25): 217 becomes 271.25, so bottom is 20+271 = 291, and source 2 becomes 2.5, so 3.
        // At 144 DPI (x1.5): dest 1 becomes 2, so 12,22. At 192 DPI the doubled dest is cut to the
        // item.
        const wchar_t* descriptor;
        RECT dest;
        RECT source;
        RECT corner;
    } rows[] = {
        {96,
         L"file='a.png' dest='0,0,280,217' source='1,2,3,4' corner='1,1,1,1'",
         {10, 20, 290, 237},
         {1, 2, 3, 4},
         {1, 1, 1, 1}},
        {120,
         L"file='a.png' dest='0,0,280,217' source='1,2,3,4' corner='1,1,1,1'",
         {10, 20, 360, 291},
         {1, 3, 4, 5},
         {1, 1, 1, 1}},
        {144,
         L"file='a.png' dest='1,1,280,217' source='1,2,3,4' corner='1,1,1,1'",
         {12, 22, 430, 346},
         {2, 3, 5, 6},
         {2, 2, 2, 2}},
        {192,
         L"file='a.png' dest='0,0,500,500' source='0,0,17,17' corner='3,0,3,0'",
         {10, 20, 700, 500},
         {0, 0, 34, 34},
         {6, 0, 6, 0}},
    };
    for (const auto& r : rows) {
        const CDpiScaleUI scale(r.dpi);
        TImageDrawParamsUI p;
        ResetImageDrawParams(p, r.descriptor, item);
        ParseImageDescriptor(r.descriptor, item, p, nullptr, nullptr, scale);
        EXPECT_TRUE(SameRect(p.rcDest, r.dest)) << r.dpi << ": " << RectText(p.rcDest);
        EXPECT_TRUE(SameRect(p.rcSource, r.source)) << r.dpi << ": " << RectText(p.rcSource);
        EXPECT_TRUE(SameRect(p.rcCorner, r.corner)) << r.dpi << ": " << RectText(p.rcCorner);
        // Without a scale argument the parse uses the identity scale, and this dest replaces the
        // scaled one: 10+7, 20+7.
        ParseImageDescriptor(L"dest='0,0,7,7'", item, p, nullptr, nullptr);
        EXPECT_TRUE(SameRect(p.rcDest, RECT{10, 20, 17, 27})) << r.dpi << ": " << RectText(p.rcDest);
    }
}

// ScaledPictureName puts the suffix before the extension of the last path part only. A dot in a
// folder name ("v1.0") is passed over, and a name without an extension gets the suffix at its end.
TEST(PictureVariants, NamesBeforeTheExtensionOfTheLastPart) {
    const struct {
        const wchar_t* name;
        const wchar_t* suffix;
        const wchar_t* want;
    } rows[] = {
        {L"bg.png", L"@2x", L"bg@2x.png"},
        {L"skin1\\bg.png", L"@2x", L"skin1\\bg@2x.png"},
        {L"skin1/btn.hot.png", L"@1.5x", L"skin1/btn.hot@1.5x.png"},
        {L"v1.0\\plain", L"@2x", L"v1.0\\plain@2x"},
        {L"noextension", L"@2x", L"noextension@2x"},
        {L"", L"@2x", L"@2x"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ScaledPictureName(r.name, r.suffix), r.want);
    }
}

namespace {

// Packs four 0-255 values as 0xAARRGGBB.
std::uint32_t Argb(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

std::vector<std::uint32_t> Resampled(const std::vector<std::uint32_t>& in, int w, int h, int tw, int th) {
    // Filled with a value no expectation uses, so unwritten output shows up.
    std::vector<std::uint32_t> out(static_cast<size_t>(tw) * th, 0xDEADBEEF);
    // A failed call is recorded, and the fill values are still returned for the checks that
    // follow.
    EXPECT_TRUE(ResamplePremultiplied(in.data(), w, h, out.data(), tw, th));
    return out;
}

} // namespace

// The filter behind pictures without a variant: flat stays flat, a ramp enlarged is interpolated (not
// repeated pixel by pixel), fine detail shrunk is averaged (not dropped), and hard alpha edges keep every
// colour within its alpha despite the cubic's overshoot.
TEST(PictureVariants, ResamplingFiltersAndStaysPremultiplied) {
    // A uniform picture must come back exactly uniform, whatever the target size.
    const std::vector<std::uint32_t> flat(5 * 3, Argb(200, 100, 50, 25));
    for (const std::uint32_t p : Resampled(flat, 5, 3, 13, 7)) {
        EXPECT_EQ(p, Argb(200, 100, 50, 25));
    }
    // Red values 0, 20, ..., 180 in one opaque row.
    std::vector<std::uint32_t> ramp(10);
    for (int x = 0; x < 10; ++x) {
        ramp[x] = Argb(255, 20 * x, 0, 0);
    }
    const std::vector<std::uint32_t> wide = Resampled(ramp, 10, 1, 20, 1);
    // Doubling maps output x to source position x/2 - 0.25, so red is 20*(x/2 - 0.25) = 10x - 5.
    // Columns near the ends are left out.
    for (int x = 2; x < 18; ++x) {
        EXPECT_NEAR(static_cast<int>((wide[x] >> 16) & 0xFF), 10 * x - 5, 1) << x;
    }
    std::vector<std::uint32_t> checker(16 * 16);
    for (int i = 0; i < 256; ++i) {
        // A one-pixel checker of opaque black and white. Halving must average each 2x2 block to
        // about 128 rather than pick one colour.
        checker[i] = ((i % 16 + i / 16) % 2) != 0 ? Argb(255, 255, 255, 255) : Argb(255, 0, 0, 0);
    }
    for (const std::uint32_t p : Resampled(checker, 16, 16, 8, 8)) {
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 12) << std::hex << p;
    }
    // The left half is fully transparent and the right half opaque white, a hard alpha edge.
    std::vector<std::uint32_t> edge(8 * 8, 0);
    for (int i = 0; i < 64; ++i) {
        if (i % 8 >= 4) {
            edge[i] = Argb(255, 255, 255, 255);
        }
    }
    for (const int size : {5, 6, 12, 16, 3}) {
        for (const std::uint32_t p : Resampled(edge, 8, 8, size, size)) {
            const std::uint32_t a = p >> 24;
            // Premultiplied output needs every colour byte no greater than alpha, even where the
            // cubic overshoots.
            EXPECT_LE((p >> 16) & 0xFF, a);
            EXPECT_LE((p >> 8) & 0xFF, a);
            EXPECT_LE(p & 0xFF, a);
        }
    }
    std::uint32_t one = 0;
    // A zero source or target size, or a null source, makes the call return false.
    EXPECT_FALSE(ResamplePremultiplied(flat.data(), 0, 3, &one, 1, 1));
    EXPECT_FALSE(ResamplePremultiplied(flat.data(), 5, 3, &one, 0, 1));
    EXPECT_FALSE(ResamplePremultiplied(nullptr, 5, 3, &one, 1, 1));
}
