// The controls as the dialog builder makes them from skin documents: the tag table, attributes applied
// after the children, child layouts that embed other documents, and a bound button in a built skin.
#include "tests/ui/controls/extras/ExtrasHost.h"
#include "tests/ui/controls/extras/ExtrasRect.h"
#include "tests/common/TestEnv.h"

#include "ui/controls/UIGifAnim.h"
#include "ui/controls/UIProgress.h"
#include "ui/controls/UISlider.h"
#include "ui/controls/UITabLayout.h"
#include "ui/controls/UITileLayout.h"
#include "ui/core/UIDlgBuilder.h"
#include "ui/core/UIResource.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tamsk;
using extrastest::Host;

namespace {

// Builds skin documents from the test data folder into a host window's manager and checks the
// controls the dialog builder makes from them. SetUp points resource lookup at the data folder
// before any build. BuildAndAttach builds a document, given by file name or as inline markup, and
// attaches its root to the host. Named then finds a control by name in that same manager and asks
// it for an interface. The tests cover the tag table, attributes applied once the children exist,
// child layouts that embed other documents (including one that embeds itself), and a bound button
// clicked in a built skin.
class SkinBuild : public ::testing::Test {
protected:
    void SetUp() override {
        SetSkinArchive(L"", false);
        SetResourceFolder(nudge::test::SourcePath(L"tests\\ui\\controls\\extras\\data").c_str());
        ASSERT_TRUE(host.Ok());
    }
    // Builds a document into the host's manager and attaches it at (0, 0, 240, 170).
    CControlUI* BuildAndAttach(const wchar_t* skin) {
        CDialogBuilder builder;
        CControlUI* root = builder.Build(skin, nullptr, nullptr, &host.manager, nullptr);
        // Only a built root is attached. A failed build returns null, which the caller's ASSERT_NE
        // then reports.
        if (root != nullptr) {
            host.Attach(root, RECT{0, 0, 240, 170});
        }
        return root;
    }
    // Yields null both when no control has the name and when the control does not answer to the
    // interface name, so each caller needs only one null check.
    template <class T> T* Named(const wchar_t* name, const wchar_t* interfaceName) {
        CControlUI* control = host.manager.FindControlByName(name);
        return control ? static_cast<T*>(control->InterfaceFor(interfaceName)) : nullptr;
    }

    // Sized like the rectangle BuildAndAttach attaches the root to.
    Host host{240, 170};
};

} // namespace

TEST_F(SkinBuild, TagTableCreatesEveryControl) {
    // clang-format off
    const struct {
        const wchar_t* tag;
        const wchar_t* className;
    } rows[] = {
        {L"TabLayout", L"TabLayoutUI"},
        {L"ChildLayout", L"ChildLayoutUI"},
        {L"Progress", L"ProgressUI"},
        {L"Slider", L"SliderUI"},
        {L"TileLayout", L"TileLayoutUI"},
        {L"GifAnim", L"GifAnimUI"},
    };
    // clang-format on
    for (const auto& r : rows) {
        // The control is made with no manager and no parent, so the unique_ptr owns it and deletes
        // it at the end of each pass.
        std::unique_ptr<CControlUI> control(CDialogBuilder::CreateControlByTag(r.tag));
        ASSERT_NE(control, nullptr) << "tag " << r.tag;
        EXPECT_STREQ(control->ClassName(), r.className);
    }
    // Only the exact spellings in the table are known; the all-lowercase form of TabLayout yields
    // no control.
    EXPECT_EQ(CDialogBuilder::CreateControlByTag(L"tablayout"), nullptr) << "tags are case-sensitive";
}

TEST_F(SkinBuild, ControlsFromTheDocument) {
    ASSERT_NE(BuildAndAttach(L"controls.xml"), nullptr);

    auto* tabs = Named<CTabLayoutUI>(L"tabs", L"TabLayout");
    ASSERT_NE(tabs, nullptr);
    // Pages 0 and 1 hidden and page 2 shown prove that the selection was applied to the children,
    // not merely stored.
    EXPECT_EQ(tabs->CurrentSelection(), 2) << "selectedid applies after the children are added";
    EXPECT_FALSE(host.manager.FindControlByName(L"page0")->IsVisible());
    EXPECT_FALSE(host.manager.FindControlByName(L"page1")->IsVisible());
    CControlUI* page2 = host.manager.FindControlByName(L"page2");
    EXPECT_TRUE(page2->IsVisible());
    const RECT tabBounds = tabs->GetBounds();
    // The selected page fills the tab layout's bounds less 2 pixels on every side.
    EXPECT_EQ(page2->GetBounds(),
              (RECT{tabBounds.left + 2, tabBounds.top + 2, tabBounds.right - 2, tabBounds.bottom - 2}));

    auto* progress = Named<CProgressUI>(L"progress", L"Progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetValue(), 50);
    EXPECT_FALSE(progress->IsStretchForeImage());
    EXPECT_EQ(progress->GetHeight(), 12) << "a bar's fixed height";
    auto* vertical = Named<CProgressUI>(L"vprogress", L"Progress");
    ASSERT_NE(vertical, nullptr);
    EXPECT_FALSE(vertical->IsHorizontal());

    auto* slider = Named<CSliderUI>(L"slider", L"Slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), 25);
    EXPECT_EQ(slider->GetHeight(), 20);

    auto* tiles = Named<CTileLayoutUI>(L"tiles", L"TileLayout");
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->GetColumns(), 3);
    EXPECT_EQ(tiles->ChildCount(), 4);

    auto* child = Named<CChildLayoutUI>(L"child", L"ChildLayout");
    ASSERT_NE(child, nullptr);
    // A ChildLayout holds the root of the document named by its xmlfile attribute as its only
    // child, sized to the layout's own bounds.
    ASSERT_EQ(child->ChildCount(), 1) << "the embedded document's root is its only child";
    EXPECT_STREQ(child->ChildAt(0)->ClassName(), L"VerticalLayoutUI");
    EXPECT_EQ(child->ChildAt(0), host.manager.FindControlByName(L"childroot"));
    EXPECT_NE(host.manager.FindControlByName(L"childinner"), nullptr) << "its names join the window's";
    EXPECT_EQ(child->ChildAt(0)->GetBounds(), child->GetBounds());
    // It answers to neither container interface name, although it holds a child.
    EXPECT_EQ(child->InterfaceFor(L"IContainer"), nullptr);
    EXPECT_EQ(child->InterfaceFor(L"Container"), nullptr);
    auto* missing = Named<CChildLayoutUI>(L"nochild", L"ChildLayout");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->ChildCount(), 0) << "a missing document leaves it empty";

    auto* gif = Named<CGifAnimUI>(L"gif", L"GifAnim");
    ASSERT_NE(gif, nullptr);
    EXPECT_TRUE(gif->HasPicture());
    EXPECT_EQ(gif->GetFrameCount(), 3u);
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_EQ(gif->GetWidth(), 20);
    EXPECT_EQ(gif->GetHeight(), 10);
}

TEST_F(SkinBuild, BoundButtonsInTheDocument) {
    ASSERT_NE(BuildAndAttach(L"controls.xml"), nullptr);
    auto* tabs = Named<CTabLayoutUI>(L"tabs", L"TabLayout");
    ASSERT_NE(tabs, nullptr);
    // Notes raised while the document was built are dropped, so only the click's notes are left to
    // count.
    host.notes.clear();
    const RECT b = host.manager.FindControlByName(L"to1")->GetBounds();
    // Clicks the centre of the bound button to1.
    host.Click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    EXPECT_EQ(tabs->CurrentSelection(), 1);
    const auto notes = host.Only({L"tabselect"});
    ASSERT_EQ(notes.size(), 1u);
    // wParam is the new index 1, and lParam is the index it left, 2, which selectedid set in the
    // document.
    EXPECT_EQ(notes[0].wParam, 1u);
    EXPECT_EQ(notes[0].lParam, 2);
}

TEST_F(SkinBuild, ChildLayoutTakesNoChildrenOfItsOwn) {
    // The ChildLayout is the built root here, and the Label nested in it is the part under test.
    CControlUI* root = BuildAndAttach(L"<Window><ChildLayout name=\"c\" xmlfile=\"child.xml\"><Label "
                                      L"name=\"lost\"/></ChildLayout></Window>");
    ASSERT_NE(root, nullptr);
    auto* child = static_cast<CChildLayoutUI*>(root->InterfaceFor(L"ChildLayout"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(host.manager.FindControlByName(L"lost"), nullptr) << "not a container to the builder";
    // Built as the root, it is not initialised, so child.xml is never built into it.
    ASSERT_EQ(child->ChildCount(), 0) << "the root is attached without initialisation";

    // Inside a container it is initialised and builds its document.
    CControlUI* outer = BuildAndAttach(L"<Window><VerticalLayout><ChildLayout xmlfile=\"child.xml\"/>"
                                       L"<ChildLayout/></VerticalLayout></Window>");
    ASSERT_NE(outer, nullptr);
    // Here the root is the VerticalLayout; its two children are the two ChildLayouts in document
    // order.
    auto* container = static_cast<CContainerUI*>(outer->InterfaceFor(L"Container"));
    ASSERT_EQ(container->ChildCount(), 2);
    EXPECT_EQ(static_cast<CContainerUI*>(container->ChildAt(0))->ChildCount(), 1);
    EXPECT_EQ(static_cast<CContainerUI*>(container->ChildAt(1))->ChildCount(), 0)
        << "no xmlfile, nothing built";
}

TEST_F(SkinBuild, DocumentThatEmbedsItselfStops) {
    // self.xml embeds itself through a ChildLayout, so each level holds the next.
    CControlUI* root = BuildAndAttach(L"<Window><VerticalLayout><ChildLayout xmlfile=\"self.xml\"/>"
                                      L"</VerticalLayout></Window>");
    ASSERT_NE(root, nullptr);
    auto* container = static_cast<CContainerUI*>(root->InterfaceFor(L"Container"));
    ASSERT_NE(container, nullptr);
    int levels = 0;
    CControlUI* level = container->ChildAt(0);
    // Walks the chain of ChildLayouts through each one's first child until a level has none.
    while (level != nullptr) {
        auto* layout = static_cast<CChildLayoutUI*>(level->InterfaceFor(L"ChildLayout"));
        ASSERT_NE(layout, nullptr);
        ++levels;
        // Bounds the walk, so a nesting that never stops fails the test instead of running on.
        ASSERT_LE(levels, 64);
        level = layout->ChildAt(0);
    }
    // More than one level shows the embedding happened; at most 17 shows the builder cut the
    // recursion off.
    EXPECT_GT(levels, 1) << "the document is embedded";
    EXPECT_LE(levels, 17) << "and the nesting stops";
}
