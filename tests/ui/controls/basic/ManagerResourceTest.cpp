// The window manager's resource tables: fonts in call order with the default font, lookups through the
// resource parent, the image cache with its name and resource-type rules, default attribute lists,
// default colours, the refused parent cycle, and option groups.
#include "tests/ui/controls/basic/ControlsTestSupport.h"

#include "tests/common/TestEnv.h"
#include "ui/core/UIResource.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tamsk;
using ctltest::TBoundManager;
using ctltest::Utf8;

namespace {

LOGFONTW Describe(HFONT font) {
    LOGFONTW lf = {};
    EXPECT_EQ(::GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    return lf;
}

LOGFONTW GuiFont() {
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    return lf;
}

class ManagerImages : public ::testing::Test {
protected:
    void SetUp() override {
        SetSkinArchive(L"", false);
        SetResourceFolder(nudge::test::SourcePath(L"tests\\ui\\render\\data").c_str());
        SetResourceModule(::GetModuleHandleW(nullptr));
    }
    CWindowManagerUI manager;
};

} // namespace

TEST(ManagerFonts, DefaultFontAndOrder) {
    CWindowManagerUI manager;
    const LOGFONTW gui = GuiFont();
    TFontDataUI* def = manager.DefaultFontInfo();
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->hFont.Get(), nullptr);
    EXPECT_EQ(def->strFaceName, gui.lfFaceName);
    EXPECT_EQ(def->nSize, -gui.lfHeight);
    EXPECT_EQ(def->bBold, gui.lfWeight >= FW_BOLD);
    EXPECT_EQ(Describe(def->hFont.Get()).lfCharSet, DEFAULT_CHARSET);
    // Without fonts every index is the default font.
    EXPECT_EQ(manager.GetFont(0), def->hFont.Get());
    EXPECT_EQ(manager.FontCount(), 0);

    HFONT f0 = manager.AddFont(L"Arial", 12, false, false, false);
    HFONT f1 = manager.AddFont(L"Arial", 12, false, false, false); // never merged
    HFONT f2 = manager.AddFont(L"Tahoma", 14, true, true, true);
    ASSERT_NE(f0, nullptr);
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    EXPECT_NE(f0, f1);
    EXPECT_EQ(manager.FontCount(), 3);
    EXPECT_EQ(manager.GetFont(0), f0);
    EXPECT_EQ(manager.GetFont(1), f1);
    EXPECT_EQ(manager.GetFont(2), f2);
    EXPECT_EQ(manager.GetFont(3), def->hFont.Get());
    EXPECT_EQ(manager.GetFont(-1), def->hFont.Get());
    EXPECT_EQ(manager.GetFontInfo(3), def);

    // The description: height -size, weight the GUI font's plus 700 when bold, ClearType, DEFAULT_CHARSET.
    const LOGFONTW lf = Describe(f2);
    EXPECT_EQ(lf.lfHeight, -14);
    EXPECT_EQ(lf.lfWeight, gui.lfWeight + 700);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Tahoma");
    const TFontDataUI* info = manager.GetFontInfo(2);
    EXPECT_EQ(info->strFaceName, L"Tahoma");
    EXPECT_EQ(info->nSize, 14);
    EXPECT_TRUE(info->bBold && info->bUnderline && info->bItalic);

    // A face name longer than the field keeps its first 31 code units in the description.
    const std::wstring longName(40, L'F');
    HFONT longFont = manager.AddFont(longName.c_str(), 10, false, false, false);
    ASSERT_NE(longFont, nullptr);
    EXPECT_EQ(std::wstring(Describe(longFont).lfFaceName), std::wstring(31, L'F'));

    manager.RemoveAllFonts();
    EXPECT_EQ(manager.FontCount(), 0);
    EXPECT_EQ(manager.GetFont(0), manager.DefaultFontInfo()->hFont.Get());
}

TEST(ManagerFonts, MetricsAndTheDefaultFont) {
    // With a paint DC the metrics are measured when the font is added.
    TBoundManager bound;
    bound.manager.AddFont(L"Arial", 20, false, false, false);
    EXPECT_GT(bound.manager.GetFontInfo(0)->tm.tmHeight, 0);
    EXPECT_GT(bound.manager.DefaultFontInfo()->tm.tmHeight, 0);
    // Without one they stay zero.
    CWindowManagerUI unbound;
    unbound.AddFont(L"Arial", 20, false, false, false);
    EXPECT_EQ(unbound.GetFontInfo(0)->tm.tmHeight, 0);

    // A new default font replaces the old one and is measured again.
    HFONT old = bound.manager.DefaultFontInfo()->hFont.Get();
    bound.manager.SetDefaultFont(L"Arial", 30, true, false, false);
    TFontDataUI* def = bound.manager.DefaultFontInfo();
    EXPECT_NE(def->hFont.Get(), old);
    EXPECT_EQ(def->strFaceName, L"Arial");
    EXPECT_EQ(def->nSize, 30);
    EXPECT_TRUE(def->bBold);
    EXPECT_GT(def->tm.tmHeight, 20);
    EXPECT_EQ(::GetObjectType(old), 0u) << "the old default font is deleted";
    EXPECT_EQ(Describe(def->hFont.Get()).lfHeight, -30);
    EXPECT_EQ(bound.manager.GetFont(5), def->hFont.Get());
}

TEST(ManagerFonts, ResourceParent) {
    CWindowManagerUI parent;
    CWindowManagerUI child;
    ASSERT_TRUE(child.SetResourceParent(&parent));
    HFONT shared = parent.AddFont(L"Verdana", 11, false, true, false);
    HFONT own = child.AddFont(L"Arial", 9, false, false, false);

    // FindFont: all five values, this manager first, then the parents.
    EXPECT_EQ(child.FindFont(L"Arial", 9, false, false, false), own);
    EXPECT_EQ(child.FindFont(L"Verdana", 11, false, true, false), shared);
    EXPECT_EQ(child.FindFont(L"Verdana", 11, false, false, false), nullptr);
    EXPECT_EQ(child.FindFont(L"verdana", 11, false, true, false), nullptr);
    EXPECT_EQ(child.FindFont(L"Verdana", 12, false, true, false), nullptr);
    EXPECT_EQ(parent.FindFont(L"Arial", 9, false, false, false), nullptr);

    // By handle through the chain; by index never: an index past the child's own list is the default
    // font, and the default font is the topmost parent's.
    EXPECT_EQ(child.GetFontInfo(shared)->hFont.Get(), shared);
    EXPECT_EQ(child.GetFontInfo(own)->hFont.Get(), own);
    EXPECT_EQ(child.GetFontInfo(1), parent.DefaultFontInfo());
    EXPECT_EQ(child.GetFontInfo(static_cast<HFONT>(::GetStockObject(SYSTEM_FONT))), parent.DefaultFontInfo());
    EXPECT_EQ(child.DefaultFontInfo(), parent.DefaultFontInfo());
    EXPECT_EQ(child.GetFont(7), parent.DefaultFontInfo()->hFont.Get());
    ASSERT_TRUE(child.SetResourceParent(nullptr));
    EXPECT_NE(child.DefaultFontInfo(), parent.DefaultFontInfo());
    EXPECT_EQ(child.FindFont(L"Verdana", 11, false, true, false), nullptr);
}

TEST(ManagerParents, ChainAndCycles) {
    CWindowManagerUI a;
    CWindowManagerUI b;
    CWindowManagerUI c;
    EXPECT_EQ(a.ResourceParent(), nullptr);
    EXPECT_FALSE(a.SetResourceParent(&a));
    EXPECT_TRUE(b.SetResourceParent(&a));
    EXPECT_TRUE(c.SetResourceParent(&b));
    // a -> c would close the loop through b.
    EXPECT_FALSE(a.SetResourceParent(&c));
    EXPECT_FALSE(a.SetResourceParent(&b));
    EXPECT_EQ(a.ResourceParent(), nullptr);
    EXPECT_EQ(c.ResourceParent(), &b);
    // Re-parenting to the same parent is fine; clearing always is.
    EXPECT_TRUE(c.SetResourceParent(&b));
    EXPECT_TRUE(c.SetResourceParent(nullptr));
    EXPECT_EQ(c.ResourceParent(), nullptr);
    EXPECT_TRUE(a.SetResourceParent(&c));
}

TEST(ManagerColours, InitialValuesAndTheChain) {
    CWindowManagerUI top;
    EXPECT_EQ(top.DefaultDisabledColor(), 0xFFA7A6AAu);
    EXPECT_EQ(top.DefaultTextColor(), 0xFF000001u);
    EXPECT_EQ(top.DefaultLinkColor(), 0xFF0000FFu);
    EXPECT_EQ(top.DefaultLinkHoverColor(), 0xFFD3215Fu);
    EXPECT_EQ(top.DefaultSelectedColor(), 0xFFBAE4FFu);

    CWindowManagerUI middle;
    CWindowManagerUI leaf;
    ASSERT_TRUE(middle.SetResourceParent(&top));
    ASSERT_TRUE(leaf.SetResourceParent(&middle));
    top.SetDefaultTextColor(0xFF123456);
    middle.SetDefaultTextColor(0xFF654321);
    leaf.SetDefaultTextColor(0xFFABCDEF);
    leaf.SetDefaultDisabledColor(1);
    leaf.SetDefaultLinkColor(2);
    leaf.SetDefaultLinkHoverColor(3);
    leaf.SetDefaultSelectedColor(4);
    // Every getter reads the topmost parent, whatever the manager set itself.
    EXPECT_EQ(leaf.DefaultTextColor(), 0xFF123456u);
    EXPECT_EQ(middle.DefaultTextColor(), 0xFF123456u);
    EXPECT_EQ(leaf.DefaultDisabledColor(), 0xFFA7A6AAu);
    EXPECT_EQ(leaf.DefaultLinkColor(), 0xFF0000FFu);
    EXPECT_EQ(leaf.DefaultLinkHoverColor(), 0xFFD3215Fu);
    EXPECT_EQ(leaf.DefaultSelectedColor(), 0xFFBAE4FFu);
    ASSERT_TRUE(leaf.SetResourceParent(nullptr));
    EXPECT_EQ(leaf.DefaultTextColor(), 0xFFABCDEFu);
    EXPECT_EQ(leaf.DefaultDisabledColor(), 1u);
    EXPECT_EQ(leaf.DefaultLinkColor(), 2u);
    EXPECT_EQ(leaf.DefaultLinkHoverColor(), 3u);
    EXPECT_EQ(leaf.DefaultSelectedColor(), 4u);

    short h = 0;
    short s = 0;
    short l = 0;
    CWindowManagerUI::ColorAdjustValues(h, s, l);
    EXPECT_EQ(h, 180);
    EXPECT_EQ(s, 100);
    EXPECT_EQ(l, 100);
}

TEST(ManagerDefaults, FirstListWinsAndParentsAreAsked) {
    CWindowManagerUI parent;
    CWindowManagerUI child;
    ASSERT_TRUE(child.SetResourceParent(&parent));
    EXPECT_EQ(child.GetDefaultAttributes(L"Button"), nullptr);
    parent.AddDefaultAttributes(L"Button", L"height=\"20\"");
    parent.AddDefaultAttributes(L"Label", L"textcolor=\"#FF000000\"");
    child.AddDefaultAttributes(L"Button", L"height=\"30\"");
    child.AddDefaultAttributes(L"Button", L"height=\"40\""); // the first list for a tag wins
    EXPECT_EQ(std::wstring(child.GetDefaultAttributes(L"Button")), L"height=\"30\"");
    EXPECT_EQ(std::wstring(child.GetDefaultAttributes(L"Label")), L"textcolor=\"#FF000000\"");
    EXPECT_EQ(child.GetDefaultAttributes(L"button"), nullptr); // tags compare exactly
    EXPECT_EQ(child.GetDefaultAttributes(nullptr), nullptr);
    // The stored text is a copy.
    std::wstring list = L"width=\"5\"";
    child.AddDefaultAttributes(L"Edit", list.c_str());
    list[0] = L'X';
    EXPECT_EQ(std::wstring(child.GetDefaultAttributes(L"Edit")), L"width=\"5\"");
    child.RemoveAllDefaultAttributes();
    EXPECT_EQ(std::wstring(child.GetDefaultAttributes(L"Button")), L"height=\"20\"");
    EXPECT_EQ(child.GetDefaultAttributes(L"Edit"), nullptr);
    // After removal a new first list can be given.
    child.AddDefaultAttributes(L"Button", L"height=\"50\"");
    EXPECT_EQ(std::wstring(child.GetDefaultAttributes(L"Button")), L"height=\"50\"");
}

TEST(ManagerOptionGroups, MembershipRules) {
    CWindowManagerUI manager;
    CControlUI a;
    CControlUI b;
    EXPECT_EQ(manager.GetOptionGroup(L"g"), nullptr);
    EXPECT_TRUE(manager.AddToOptionGroup(L"g", &a));
    EXPECT_FALSE(manager.AddToOptionGroup(L"g", &a));
    EXPECT_TRUE(manager.AddToOptionGroup(L"g", &b));
    EXPECT_TRUE(manager.AddToOptionGroup(L"h", &a));
    CPtrArrayUI* g = manager.GetOptionGroup(L"g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Count(), 2);
    EXPECT_EQ(g->At(0), &a);
    EXPECT_EQ(g->At(1), &b);
    EXPECT_EQ(manager.GetOptionGroup(L"G"), nullptr);

    manager.RemoveFromOptionGroup(L"g", &a);
    ASSERT_EQ(manager.GetOptionGroup(L"g")->Count(), 1);
    manager.RemoveFromOptionGroup(L"g", &a); // not a member: nothing
    EXPECT_EQ(manager.GetOptionGroup(L"g")->Count(), 1);
    manager.RemoveFromOptionGroup(L"nope", &a);
    // The last member out takes the group with it.
    manager.RemoveFromOptionGroup(L"g", &b);
    EXPECT_EQ(manager.GetOptionGroup(L"g"), nullptr);
    EXPECT_NE(manager.GetOptionGroup(L"h"), nullptr);
    manager.RemoveAllOptionGroups();
    EXPECT_EQ(manager.GetOptionGroup(L"h"), nullptr);
    EXPECT_TRUE(manager.AddToOptionGroup(L"h", &b));
}

TEST_F(ManagerImages, CacheRules) {
    const TImageDataUI* tile = manager.AddImage(L"tile.png");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->nWidth, 10);
    EXPECT_EQ(tile->nHeight, 10);
    EXPECT_FALSE(tile->bAlphaChannel);
    EXPECT_TRUE(tile->strResType.IsBlank());
    EXPECT_EQ(manager.ImageCount(), 1);
    // The same name again: refused, the first image stays.
    EXPECT_EQ(manager.AddImage(L"tile.png", nullptr, 0xFF000000), nullptr);
    EXPECT_EQ(manager.GetImage(L"tile.png"), tile);
    EXPECT_EQ(tile->dwMask, 0u);
    EXPECT_EQ(manager.ImageCount(), 1);
    EXPECT_EQ(manager.GetOrLoadImage(L"tile.png"), tile);

    // A failed load caches nothing, so a later lookup tries again.
    EXPECT_EQ(manager.AddImage(L"missing.png"), nullptr);
    EXPECT_EQ(manager.GetOrLoadImage(L"missing.png"), nullptr);
    EXPECT_EQ(manager.ImageCount(), 1);
    EXPECT_EQ(manager.AddImage(L""), nullptr);
    EXPECT_EQ(manager.AddImage(nullptr), nullptr);

    // The mask is recorded; the alpha flag follows what the mask removed.
    const TImageDataUI* ramp = manager.GetOrLoadImage(L"alpha-ramp.png", nullptr, 0xFFFF0000);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->dwMask, 0xFFFF0000u);
    EXPECT_TRUE(ramp->bAlphaChannel);
    EXPECT_EQ(manager.ImageCount(), 2);
    EXPECT_EQ(manager.GetOrLoadImage(L"alpha-ramp.png"), ramp);

    manager.RemoveAllImages();
    EXPECT_EQ(manager.ImageCount(), 0);
    EXPECT_EQ(manager.GetImage(L"tile.png"), nullptr);
    EXPECT_NE(manager.GetOrLoadImage(L"tile.png"), nullptr);
}

TEST_F(ManagerImages, ResourceTypeRule) {
    // With a type the name must start with a digit; its value, cut to 16 bits, is the resource number.
    EXPECT_EQ(manager.AddImage(L"x101", L"PNG"), nullptr);
    EXPECT_EQ(manager.AddImage(L" 101", L"PNG"), nullptr);
    const TImageDataUI* res = manager.AddImage(L"101", L"PNG");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->nWidth, 10);
    EXPECT_EQ(res->strResType, L"PNG");
    EXPECT_NE(manager.AddImage(L"101.png", L"PNG"), nullptr);
    EXPECT_NE(manager.AddImage(L"65637", L"PNG"), nullptr); // 65637 & 0xFFFF = 101
    EXPECT_EQ(manager.AddImage(L"102", L"PNG"), nullptr);   // no such resource
    EXPECT_EQ(manager.AddImage(L"101", L"PNG"), nullptr);   // already cached under this name
    EXPECT_EQ(manager.AddImage(L"7", L"JPG"), nullptr);     // no resource of that type
    EXPECT_EQ(manager.ImageCount(), 3);
    // An empty type means a skin file.
    const TImageDataUI* file = manager.AddImage(L"tile.png", L"");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->strResType.IsBlank());
}

TEST_F(ManagerImages, ImagesAreNotSharedThroughTheParent) {
    CWindowManagerUI child;
    ASSERT_TRUE(child.SetResourceParent(&manager));
    const TImageDataUI* parentTile = manager.AddImage(L"tile.png");
    ASSERT_NE(parentTile, nullptr);
    EXPECT_EQ(child.GetImage(L"tile.png"), nullptr);
    const TImageDataUI* childTile = child.GetOrLoadImage(L"tile.png");
    ASSERT_NE(childTile, nullptr);
    EXPECT_NE(childTile, parentTile);
    EXPECT_NE(childTile->hBitmap.Get(), parentTile->hBitmap.Get());
}
