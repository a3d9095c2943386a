// The dialog builder against real managers bound to real (hidden) windows. The skin resource settings are
// process-wide: every test that reads files sets the folder and archive it relies on.
#include "ui/core/UIDlgBuilder.h"

#include "ui/controls/UIButton.h"
#include "ui/controls/UIContainer.h"
#include "ui/controls/UILabel.h"
#include "ui/controls/UILinearLayout.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"
#include "ui/core/UIShadow.h"

#include "tests/common/TestEnv.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

using namespace Tamsk;
using nudge::test::SourcePath;

namespace {

// Root of the builder fixtures inside the source tree.
std::wstring Fixtures() {
    return SourcePath(L"tests\\ui\\core\\builder\\fixtures\\");
}

// Clears the archive before setting the folder, so names such as row.xml are read from
// fixtures\skin\.
void UseSkinFolder() {
    SetSkinArchive(L"", false);
    SetResourceFolder((Fixtures() + L"skin\\").c_str());
}

// The folder is the fixtures root and skin.zip is opened inside it, so the same names resolve from
// the archive.
void UseSkinArchive() {
    SetResourceFolder(Fixtures().c_str());
    SetSkinArchive(L"skin.zip", false);
}

// Null for a null control and for any control without the "IContainer" interface; Shape and Child
// rely on both cases.
IContainerUI* ContainerOf(CControlUI* control) {
    return control ? static_cast<IContainerUI*>(control->InterfaceFor(L"IContainer")) : nullptr;
}

// "Class(name)[children]" with the "UI" suffix of class names dropped.
std::wstring Shape(CControlUI* control) {
    if (!control) {
        return L"null";
    }
    std::wstring text = control->ClassName();
    // The suffix is dropped only from names longer than two characters.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, L"UI") == 0) {
        text.resize(text.size() - 2);
    }
    if (!control->GetName().IsBlank()) {
        text += L"(" + std::wstring(control->GetName().Text()) + L")";
    }
    if (IContainerUI* container = ContainerOf(control)) {
        text += L"[";
        for (int i = 0; i < container->ChildCount(); ++i) {
            text += (i ? L"," : L"") + Shape(container->ChildAt(i));
        }
        text += L"]";
    }
    return text;
}

// Null when the control is null or not a container.
CControlUI* Child(CControlUI* control, int index) {
    IContainerUI* container = ContainerOf(control);
    return container ? container->ChildAt(index) : nullptr;
}

// Live CCountedUI instances; tests check that it returns to zero once the trees holding them are
// deleted.
int g_liveCounted = 0;

// A custom control that counts its instances, so that a leaked or doubly deleted one shows.
class CCountedUI : public CContainerUI {
public:
    CCountedUI() { ++g_liveCounted; }
    ~CCountedUI() override { --g_liveCounted; }
    LPCWSTR ClassName() const override { return L"CountedUI"; }
};

// A container that takes no child.
class CRefusingUI : public CContainerUI {
public:
    LPCWSTR ClassName() const override { return L"RefusingUI"; }
    // Refuses every child, so the builder has to delete each control it created for this
    // container.
    bool AddChild(CControlUI*) override { return false; }
};

class CRecordingCallback final : public IDialogBuilderCallback {
public:
    // Records every tag it is asked about, in document order, and creates controls only for
    // "Counted" and "Refusing".
    CControlUI* CreateCustomControl(LPCWSTR tagName) override {
        tags.emplace_back(tagName);
        if (std::wcscmp(tagName, L"Counted") == 0) {
            return new CCountedUI;
        }
        if (std::wcscmp(tagName, L"Refusing") == 0) {
            return new CRefusingUI;
        }
        return nullptr;
    }
    std::vector<std::wstring> tags;
};

// A hidden popup window and a manager bound to it; the manager goes first.
class BuilderTest : public ::testing::Test {
protected:
    // Tests that loop call TearDown() and SetUp() themselves to get a new window and manager for
    // each iteration.
    void SetUp() override {
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, m_hWnd);
        m_pm = new CWindowManagerUI;
        m_pm->BindWindow(m_hWnd);
    }
    void TearDown() override {
        // Deleting the manager also deletes whatever tree is attached to it.
        delete m_pm;
        if (m_hWnd) {
            ::DestroyWindow(m_hWnd);
        }
    }
    // The text is either markup or a file name; the fixture's manager always receives the window
    // attributes, fonts and defaults.
    CControlUI* BuildText(const wchar_t* text, IDialogBuilderCallback* callback = nullptr,
                          CControlUI* parent = nullptr) {
        CDialogBuilder builder;
        return builder.Build(text, nullptr, callback, m_pm, parent);
    }
    // Hands the tree to the manager, which deletes it with itself.
    CControlUI* Keep(CControlUI* root) {
        if (root) {
            // On success the manager owns the tree, so callers must not delete it afterwards.
            EXPECT_TRUE(m_pm->AttachRoot(root));
        }
        return root;
    }
    // Lets tests see whether a "size" attribute resized the real window.
    SIZE ClientSize() const {
        RECT rc = {};
        ::GetClientRect(m_hWnd, &rc);
        return {rc.right - rc.left, rc.bottom - rc.top};
    }

    HWND m_hWnd = nullptr;
    CWindowManagerUI* m_pm = nullptr;
};

// The same expectations on a fresh window and manager, first from the folder and then from the
// archive, show that both hold the same main_frame.xml.
TEST_F(BuilderTest, PopupSkinFromFolderAndArchive) {
    for (bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "archive" : "folder");
        TearDown();
        SetUp();
        archive ? UseSkinArchive() : UseSkinFolder();
        CDialogBuilder builder;
        CControlUI* root = builder.Build(L"main_frame.xml", nullptr, nullptr, m_pm, nullptr);
        // The builder's error message is printed when the build fails.
        ASSERT_NE(nullptr, root) << builder.LastError();
        EXPECT_EQ(L"VerticalLayout(vec_main)[VerticalLayout[Button(btn_close),Button(btn_buyvip)]]",
                  Shape(root));
        auto* close = static_cast<CButtonUI*>(Child(Child(root, 0), 0));
        EXPECT_TRUE(close->IsFloating());
        EXPECT_EQ(17, close->GetFixedWidth());
        EXPECT_EQ(17, close->GetFixedHeight());
        EXPECT_STREQ(L"file='close_normal.png'", close->GetNormalImage().Text());
        EXPECT_STREQ(L"file='close_down.png'", close->GetPushedImage().Text());
        EXPECT_EQ(nullptr, close->GetManager()) << "the final attachment is the window manager's";

        // Three fonts in document order, sizes 14, 16 and 22; the default font is the 14-point
        // one.
        ASSERT_EQ(3, m_pm->FontCount());
        const int sizes[] = {14, 16, 22};
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(L"微软雅黑", m_pm->GetFontInfo(i)->strFaceName.Text());
            EXPECT_EQ(sizes[i], m_pm->GetFontInfo(i)->nSize);
        }
        EXPECT_STREQ(L"微软雅黑", m_pm->DefaultFontInfo()->strFaceName.Text());
        EXPECT_EQ(14, m_pm->DefaultFontInfo()->nSize);
        EXPECT_EQ(350, m_pm->StartSize().cx);
        EXPECT_EQ(250, m_pm->StartSize().cy);
        EXPECT_EQ(350, ClientSize().cx) << "resized at once while no tree is attached";
        EXPECT_EQ(250, ClientSize().cy);
        const RECT caption = m_pm->DragArea();
        // The skin's caption rectangle is expected to come out as all zeros.
        EXPECT_TRUE(caption.left == 0 && caption.top == 0 && caption.right == 0 && caption.bottom == 0);
        EXPECT_TRUE(m_pm->IsPerPixelAlpha());

        // FindControlByName finds controls only after the tree is attached.
        Keep(root);
        EXPECT_EQ(close, m_pm->FindControlByName(L"btn_close"));
        EXPECT_NE(nullptr, m_pm->FindControlByName(L"btn_buyvip"));
    }
}

TEST_F(BuilderTest, SourcesAndLoadFailures) {
    UseSkinFolder();
    struct Row {
        const wchar_t* skin;
        const wchar_t* type;
        const wchar_t* shape; // null: the build fails
    };
    // clang-format off
    const Row rows[] = {
        {L"<Window><Label name=\"inline\"/></Window>", nullptr, L"Label(inline)"},
        {L"row.xml", nullptr, L"Label(row)"},
        {L"missing.xml", nullptr, nullptr},
        {L"<Window><Label></Window>", nullptr, nullptr},
        {L"<Window/>", nullptr, nullptr},
        {L"<", nullptr, nullptr},
        {L"", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
        // From a program resource, "Include" sources are resource numbers of the same type: "row.xml"
        // names nothing there.
        {MAKEINTRESOURCEW(201), L"xml", L"HorizontalLayout(resource_root)[Button(resource_button)," L"Button(resource_button)]"},
        {MAKEINTRESOURCEW(201), nullptr, nullptr},
        {MAKEINTRESOURCEW(203), L"xml", nullptr},
        {MAKEINTRESOURCEW(201), L"PNG", nullptr},
    };
    // clang-format on
    for (const Row& row : rows) {
        // IS_INTRESOURCE is also true for the null row, which is therefore traced as "0".
        SCOPED_TRACE(IS_INTRESOURCE(row.skin) ? std::to_wstring(reinterpret_cast<UINT_PTR>(row.skin))
                                              : std::wstring(row.skin));
        CDialogBuilder builder;
        CControlUI* root = builder.Build(row.skin, row.type, nullptr, m_pm, nullptr);
        // Shape(nullptr) yields "null", so failing rows compare against that.
        EXPECT_EQ(row.shape ? row.shape : L"null", Shape(root));
        // Rows that failed delete a null pointer, which does nothing.
        delete root;
    }
    CDialogBuilder broken;
    EXPECT_EQ(nullptr, broken.Build(L"<Window><Label></Window>", nullptr, nullptr, m_pm, nullptr));
    // A parse error leaves a non-empty message; a missing file leaves exactly "Error opening
    // file".
    EXPECT_STRNE(L"", broken.LastError());
    CDialogBuilder missing;
    EXPECT_EQ(nullptr, missing.Build(L"missing.xml", nullptr, nullptr, m_pm, nullptr));
    EXPECT_STREQ(L"Error opening file", missing.LastError());

    CDialogBuilder resource;
    // The tree is thrown away, but resource 201's window attributes stay on the manager: start
    // size 120x80.
    delete resource.Build(MAKEINTRESOURCEW(201), L"xml", nullptr, m_pm, nullptr);
    EXPECT_EQ(120, m_pm->StartSize().cx);
    EXPECT_EQ(80, m_pm->StartSize().cy);

    // BuildLoaded works on whatever the markup holds.
    CDialogBuilder loaded;
    // Markup() exposes the builder's own document, so it can be loaded by hand and built with
    // BuildLoaded.
    ASSERT_TRUE(loaded.Markup().LoadFromText(L"<Window><Text name=\"t\"/></Window>"));
    CControlUI* text = loaded.BuildLoaded();
    EXPECT_EQ(L"Text(t)", Shape(text));
    delete text;
}

TEST_F(BuilderTest, WindowAttributesNeedABoundWindowAndAWindowRoot) {
    static const wchar_t kSkin[] = L"<Window size=\"350,250\" bktrans=\"true\"><Font name=\"Arial\" />"
                                   L"<Label name=\"a\" /></Window>";
    CWindowManagerUI unbound;
    CDialogBuilder first;
    // An unbound manager still takes fonts, but not the window size or bktrans.
    CControlUI* root = first.Build(kSkin, nullptr, nullptr, &unbound, nullptr);
    EXPECT_EQ(L"Label(a)", Shape(root));
    delete root;
    EXPECT_EQ(1, unbound.FontCount()) << "fonts do not need a window";
    EXPECT_EQ(0, unbound.StartSize().cx);
    EXPECT_FALSE(unbound.IsPerPixelAlpha());

    // A "Skin" root is not a "Window": its window attributes are ignored, and with no parent only
    // the first label, b, is returned.
    root = BuildText(L"<Skin size=\"350,250\" bktrans=\"true\"><Font name=\"Arial\" /><Label name=\"b\" />"
                     L"<Label name=\"c\" /></Skin>");
    EXPECT_EQ(L"Label(b)", Shape(root));
    delete root;
    EXPECT_EQ(1, m_pm->FontCount());
    EXPECT_EQ(0, m_pm->StartSize().cx);
    EXPECT_FALSE(m_pm->IsPerPixelAlpha());
    // Still 10 wide as created, so "size" did not resize the window.
    EXPECT_EQ(10, ClientSize().cx);

    // Without a manager only controls are built.
    CDialogBuilder bare;
    // The one-argument form has no manager, yet it still builds the controls.
    root = bare.Build(kSkin);
    EXPECT_EQ(L"Label(a)", Shape(root));
    delete root;
}

// Each row gets a fresh window and manager, builds "<Window attrs><Control /></Window>", deletes
// the tree and then checks what the attributes left on the manager.
TEST_F(BuilderTest, WindowAttributeTable) {
    struct Row {
        const wchar_t* attributes;
        std::function<void(CWindowManagerUI&, HWND)> check;
    };
    auto size = [](int cx, int cy) {
        return [cx, cy](CWindowManagerUI& pm, HWND) {
            EXPECT_EQ(cx, pm.StartSize().cx);
            EXPECT_EQ(cy, pm.StartSize().cy);
        };
    };
    auto rectIs = [](RECT rc, int l, int t, int r, int b) {
        EXPECT_EQ(l, rc.left);
        EXPECT_EQ(t, rc.top);
        EXPECT_EQ(r, rc.right);
        EXPECT_EQ(b, rc.bottom);
    };
    // Worked parses: "350,,250" skips one separator, finds ",250", which is no integer, so cy is
    // 0; "abc" gives 0,0; "-5,+7" keeps both signs. caption accepts ';' as its separator.
    const Row rows[] = {
        // A pair is two integers with any one character between them.
        {L"size=\"350,250\"", size(350, 250)},
        {L"size=\"350x250\"", size(350, 250)},
        {L"size=\"350 250\"", size(350, 250)},
        {L"size=\"350, 250\"", size(350, 250)},
        {L"size=\"350,,250\"", size(350, 0)},
        {L"size=\"350\"", size(350, 0)},
        {L"size=\"abc\"", size(0, 0)},
        {L"size=\"-5,+7\"", size(-5, 7)},
        {L"sizebox=\"4,5,6,7\"", [&](CWindowManagerUI& pm, HWND) { rectIs(pm.SizeBorders(), 4, 5, 6, 7); }},
        {L"caption=\"1;2;3;30\"", [&](CWindowManagerUI& pm, HWND) { rectIs(pm.DragArea(), 1, 2, 3, 30); }},
        {L"roundcorner=\"3,4\"",
         [](CWindowManagerUI& pm, HWND) {
             EXPECT_EQ(3, pm.CornerEllipse().cx);
             EXPECT_EQ(4, pm.CornerEllipse().cy);
         }},
        {L"mininfo=\"100,50\" maxinfo=\"800,600\"",
         [](CWindowManagerUI& pm, HWND) {
             EXPECT_EQ(100, pm.MinTrackSize().cx);
             EXPECT_EQ(50, pm.MinTrackSize().cy);
             EXPECT_EQ(800, pm.MaxTrackSize().cx);
             EXPECT_EQ(600, pm.MaxTrackSize().cy);
         }},
        {L"alpha=\"128\"",
         [](CWindowManagerUI& pm, HWND hWnd) {
             EXPECT_EQ(128, pm.WindowOpacity());
             // An opacity below 255 gives the window WS_EX_LAYERED.
             EXPECT_NE(0, ::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
         }},
        {L"alpha=\"128\" alpha=\"300\"",
         [](CWindowManagerUI& pm, HWND hWnd) {
             // The later alpha, 300, is the one that counts: opacity ends at 255 and the window
             // has no layered style.
             EXPECT_EQ(255, pm.WindowOpacity());
             EXPECT_EQ(0, ::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
         }},
        {L"bktrans=\"True\"", [](CWindowManagerUI& pm, HWND) { EXPECT_FALSE(pm.IsPerPixelAlpha()); }},
        {L"bktrans=\"true\" gdiplustext=\"true\"",
         [](CWindowManagerUI& pm, HWND) {
             // Only the lowercase "true" enables bktrans: "True" in the row before leaves
             // per-pixel alpha off.
             EXPECT_TRUE(pm.IsPerPixelAlpha());
             EXPECT_TRUE(pm.UsesGdiPlusText());
         }},
        {L"disabledfontcolor=\"#FF112233\" defaultfontcolor=\"FF445566\" linkfontcolor=\"#80aabbcc\" "
         L"linkhoverfontcolor=\"12345678\" selectedcolor=\"#0\"",
         [](CWindowManagerUI& pm, HWND) {
             // The '#' is optional and digits are read as hex: "#0" gives 0, and "12345678" gives
             // 0x12345678.
             EXPECT_EQ(0xFF112233u, pm.DefaultDisabledColor());
             EXPECT_EQ(0xFF445566u, pm.DefaultTextColor());
             EXPECT_EQ(0x80AABBCCu, pm.DefaultLinkColor());
             EXPECT_EQ(0x12345678u, pm.DefaultLinkHoverColor());
             EXPECT_EQ(0u, pm.DefaultSelectedColor());
         }},
        {L"Size=\"1,1\" sizes=\"2,2\" shadow=\"true\"",
         [](CWindowManagerUI& pm, HWND) {
             // Attribute names must match exactly: "Size" and "sizes" change nothing, "shadow" is
             // not a shadow switch, and the text colour stays at 0xFF000001.
             EXPECT_EQ(0, pm.StartSize().cx);
             EXPECT_EQ(0xFF000001u, pm.DefaultTextColor());
             EXPECT_FALSE(pm.WindowShadow()->IsShowShadow());
         }},
        {L"showshadow=\"true\" shadowsize=\"4\" shadowsharpness=\"7\" shadowdarkness=\"90\" "
         L"shadowposition=\"3x-2\" shadowcolor=\"#FF102030\"",
         [](CWindowManagerUI& pm, HWND) {
             // shadowposition uses the same pair rule, so "3x-2" gives (3, -2).
             CShadowUI* shadow = pm.WindowShadow();
             EXPECT_TRUE(shadow->IsShowShadow());
             EXPECT_EQ(4, shadow->GetSize());
             EXPECT_EQ(7u, shadow->GetSharpness());
             EXPECT_EQ(90u, shadow->GetDarkness());
             EXPECT_EQ(3, shadow->GetPosition().x);
             EXPECT_EQ(-2, shadow->GetPosition().y);
             EXPECT_EQ(0xFF102030u, shadow->GetColor());
             EXPECT_FALSE(shadow->UsesImage());
         }},
        // Out of range values leave the shadow's defaults.
        {L"shadowsize=\"21\" shadowsharpness=\"-1\" shadowdarkness=\"256\" shadowposition=\"0,30\" "
         L"shadowcorner=\"-1,0,0,0\"",
         [](CWindowManagerUI& pm, HWND) {
             CShadowUI* shadow = pm.WindowShadow();
             // Each rejected value leaves its default: size 0, sharpness 5, darkness 150, position
             // y 0 and corner left 0.
             EXPECT_EQ(0, shadow->GetSize());
             EXPECT_EQ(5u, shadow->GetSharpness());
             EXPECT_EQ(150u, shadow->GetDarkness());
             EXPECT_EQ(0, shadow->GetPosition().y);
             EXPECT_EQ(0, shadow->GetShadowCorner().left);
         }},
        {L"shadowimage=\"shadow.png\" shadowcorner=\"5,6,7,8\"",
         [&](CWindowManagerUI& pm, HWND) {
             CShadowUI* shadow = pm.WindowShadow();
             // Giving shadowimage switches the shadow to image mode with the given corner
             // rectangle.
             EXPECT_TRUE(shadow->UsesImage());
             EXPECT_STREQ(L"shadow.png", shadow->GetImage().Text());
             rectIs(shadow->GetShadowCorner(), 5, 6, 7, 8);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attributes);
        TearDown();
        SetUp();
        const std::wstring text = std::wstring(L"<Window ") + row.attributes + L"><Control /></Window>";
        // Deleting the tree at once shows that window attributes stay on the manager without any
        // attached controls.
        delete BuildText(text.c_str());
        row.check(*m_pm, m_hWnd);
    }
}

TEST_F(BuilderTest, FontsNumberedInDocumentOrder) {
    delete BuildText(L"<Window><Font size=\"9\" /><Font name=\"Arial\" />"
                     L"<Font name=\"Arial\" size=\"20\" bold=\"true\" italic=\"TRUE\" underline=\"true\" "
                     L"default=\"true\" /><Font name=\"Courier New\" size=\"11\" italic=\"true\" "
                     L"default=\"yes\" /><Label /></Window>");
    // Four Font elements give three fonts: the first, with no name, adds none, and "Arial" without
    // a size becomes font 0 at 12 points.
    ASSERT_EQ(3, m_pm->FontCount());
    const TFontDataUI* f0 = m_pm->GetFontInfo(0);
    EXPECT_STREQ(L"Arial", f0->strFaceName.Text());
    EXPECT_EQ(12, f0->nSize);
    EXPECT_FALSE(f0->bBold);
    const TFontDataUI* f1 = m_pm->GetFontInfo(1);
    EXPECT_EQ(20, f1->nSize);
    EXPECT_TRUE(f1->bBold);
    EXPECT_TRUE(f1->bUnderline);
    // italic="TRUE" is not accepted, and default="yes" on font 2 does not make it the default, so
    // the 20-point bold Arial stays the default.
    EXPECT_FALSE(f1->bItalic);
    const TFontDataUI* f2 = m_pm->GetFontInfo(2);
    EXPECT_STREQ(L"Courier New", f2->strFaceName.Text());
    EXPECT_TRUE(f2->bItalic);
    const TFontDataUI* def = m_pm->DefaultFontInfo();
    EXPECT_STREQ(L"Arial", def->strFaceName.Text());
    EXPECT_EQ(20, def->nSize);
    EXPECT_TRUE(def->bBold);
}

TEST_F(BuilderTest, ImagesLoadAtOnce) {
    UseSkinFolder();
    delete BuildText(L"<Window><Image name=\"tile.png\" mask=\"#FFFF00FF\" />"
                     L"<Image name=\"103\" restype=\"PNG\" mask=\"12\" /><Image restype=\"PNG\" />"
                     L"<Image name=\"missing.png\" /><Control /></Window>");
    // Two images: one without a name and one naming a missing file are not stored.
    EXPECT_EQ(2, m_pm->ImageCount());
    const TImageDataUI* file = m_pm->GetImage(L"tile.png");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(10, file->nWidth);
    EXPECT_EQ(0xFFFF00FFu, file->dwMask);
    const TImageDataUI* resource = m_pm->GetImage(L"103");
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ(10, resource->nHeight);
    EXPECT_STREQ(L"PNG", resource->strResType.Text());
    // The mask "12" is read as hex, giving 0x12.
    EXPECT_EQ(0x12u, resource->dwMask);
}

TEST_F(BuilderTest, DefaultsFirstWinsOwnAttributesOverride) {
    CControlUI* root = Keep(
        BuildText(L"<Window>"
                  L"<Default name=\"Button\" value=\"width=&quot;50&quot; height=&quot;20&quot; "
                  L"text=&quot;dflt&quot;\" />"
                  L"<Default name=\"Button\" value=\"width=&quot;99&quot;\" />"
                  // Pairs are separated by exactly one space; the list stops at the first deviation.
                  L"<Default name=\"Label\" value=\"width=&quot;7&quot;  height=&quot;8&quot;\" />"
                  L"<Default name=\"Text\" value=\"width=&quot;7&quot;height=&quot;8&quot;\" />"
                  L"<Default name=\"Option\" value=\"width=&quot;7&quot; height=8 text=&quot;x&quot;\" />"
                  // A name runs up to the "=": "width " is a name of its own, unknown to the control.
                  L"<Default name=\"CheckBox\" value=\"width =&quot;7&quot; height=&quot;8&quot;\" />"
                  L"<Default value=\"width=&quot;1&quot;\" />"
                  L"<VerticalLayout>"
                  L"<Button name=\"a\" /><Button name=\"b\" text=\"own\" height=\"30\" /><Label name=\"c\" />"
                  L"<Text name=\"d\" /><Option name=\"e\" /><CheckBox name=\"f\" /><Control name=\"g\" />"
                  L"</VerticalLayout></Window>"));
    ASSERT_NE(nullptr, root);
    // Expected values: the first Button default wins (width 50, not 99) and b's own text and
    // height override it. Label stops at the double space and Text at the missing space, so both
    // keep only width 7. Option stops at the unquoted height. CheckBox gets only height 8, and the
    // nameless Default reaches no control, so g has neither.
    struct Row {
        const wchar_t* name;
        int width;
        int height;
        const wchar_t* text;
    };
    // clang-format off
    const Row rows[] = {
        {L"a", 50, 20, L"dflt"},
        {L"b", 50, 30, L"own"},
        {L"c", 7, 0, L""},
        {L"d", 7, 0, L""},
        {L"e", 7, 0, L""},
        {L"f", 0, 8, L""},
        {L"g", 0, 0, L""},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lookups by name work because Keep attached the tree.
        CControlUI* control = m_pm->FindControlByName(row.name);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(row.width, control->GetFixedWidth());
        EXPECT_EQ(row.height, control->GetFixedHeight());
        EXPECT_STREQ(row.text, control->GetText().Text());
    }

    // Defaults of a resource parent apply where the manager has none of its own.
    CWindowManagerUI child;
    // The child manager has no defaults of its own, so the Button default of m_pm gives the new
    // button width 50.
    ASSERT_TRUE(child.SetResourceParent(m_pm));
    CDialogBuilder builder;
    CControlUI* button = builder.Build(L"<Window><Button /></Window>", nullptr, nullptr, &child, nullptr);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(50, button->GetFixedWidth());
    delete button;
}

TEST_F(BuilderTest, UnknownTagsGoToTheCallbackOrAreSkippedWithTheirSubtree) {
    static const wchar_t kSkin[] =
        L"<Window><Default name=\"Counted\" value=\"width=&quot;5&quot;\" /><VerticalLayout>"
        L"<Buttn name=\"x\"><Label name=\"inner\" /></Buttn>"
        L"<Edit name=\"e\"><Label name=\"inner2\" /></Edit>"
        L"<Counted name=\"c\" height=\"6\"><Label name=\"in_c\" /></Counted>"
        L"<button /><Label name=\"after\" /></VerticalLayout></Window>";
    {
        CRecordingCallback callback;
        // "Buttn", "Edit" and the lowercase "button" go to the callback, which returns null, so
        // each is skipped together with the labels inside it.
        CControlUI* root = BuildText(kSkin, &callback);
        EXPECT_EQ(L"VerticalLayout[Counted(c)[Label(in_c)],Label(after)]", Shape(root));
        // Known tags such as Label and VerticalLayout never reach the callback.
        EXPECT_EQ((std::vector<std::wstring>{L"Buttn", L"Edit", L"Counted", L"button"}), callback.tags);
        CControlUI* counted = Child(root, 0);
        ASSERT_NE(nullptr, counted);
        // The Default for the "Counted" tag gives width 5, and the element's own height="6" is
        // applied on top.
        EXPECT_EQ(5, counted->GetFixedWidth()) << "defaults apply to the callback's controls too";
        EXPECT_EQ(6, counted->GetFixedHeight());
        delete root;
        EXPECT_EQ(0, g_liveCounted);
    }
    // Without a callback, Counted and its label are skipped too, leaving only "after".
    CControlUI* root = BuildText(kSkin);
    EXPECT_EQ(L"VerticalLayout[Label(after)]", Shape(root));
    delete root;
}

TEST_F(BuilderTest, TagTableIsExact) {
    struct Row {
        const wchar_t* tag;
        const wchar_t* className; // null: not created
    };
    const Row rows[] = {
        {L"Control", L"ControlUI"},
        {L"Container", L"ContainerUI"},
        {L"VerticalLayout", L"VerticalLayoutUI"},
        {L"HorizontalLayout", L"HorizontalLayoutUI"},
        {L"Label", L"LabelUI"},
        {L"Text", L"TextUI"},
        {L"Button", L"ButtonUI"},
        {L"Option", L"OptionUI"},
        {L"CheckBox", L"CheckBoxUI"},
        {L"ScrollBar", L"ScrollBarUI"},
        {L"button", nullptr},
        {L"Buttons", nullptr},
        {L"Butto", nullptr},
        {L"", nullptr},
        {nullptr, nullptr},
        {L"Edit", nullptr},
        {L"TreeNode", nullptr},
        {L"Window", nullptr},
        {L"Include", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag ? row.tag : L"(null)");
        // Lookup is exact and case-sensitive; an empty or null tag and structural tags such as
        // Window and Include create nothing.
        CControlUI* control = CDialogBuilder::CreateControlByTag(row.tag);
        if (row.className) {
            ASSERT_NE(nullptr, control);
            EXPECT_STREQ(row.className, control->ClassName());
        } else {
            EXPECT_EQ(nullptr, control);
        }
        // Rows that created nothing delete a null pointer, which does nothing.
        delete control;
    }
}

TEST_F(BuilderTest, IncludeRepeatsIntoTheCurrentParent) {
    for (bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "archive" : "folder");
        TearDown();
        SetUp();
        archive ? UseSkinArchive() : UseSkinFolder();
        CDialogBuilder builder;
        // rows.xml repeats row.xml three times between its own first and last labels, all inside
        // the same layout.
        CControlUI* root = Keep(builder.Build(L"rows.xml", nullptr, nullptr, m_pm, nullptr));
        EXPECT_EQ(L"VerticalLayout(list)[Label(first),Label(row),Button(rowbtn),Label(row),Button(rowbtn),"
                  L"Label(row),Button(rowbtn),Label(last)]",
                  Shape(root));
        // The start size comes from rows.xml, not from the included row.xml.
        EXPECT_EQ(200, m_pm->StartSize().cx) << "the includer's window attributes";
        // The included document's "Default" reaches the manager only when the include is built.
        EXPECT_EQ(0, m_pm->FindControlByName(L"first")->GetFixedHeight());
        // "last" follows the includes, so the Label default they brought applies to it as well.
        EXPECT_EQ(21, m_pm->FindControlByName(L"row")->GetFixedHeight());
        EXPECT_EQ(21, m_pm->FindControlByName(L"last")->GetFixedHeight());
    }

    UseSkinFolder();
    struct Row {
        const wchar_t* include;
        const wchar_t* shape;
    };
    // clang-format off
    const Row rows[] = {
        {L"<Include source=\"row.xml\" />", L"Label(row),Button(rowbtn)"},
        {L"<Include source=\"row.xml\" count=\"2x\" />", L"Label(row),Button(rowbtn),Label(row),Button(rowbtn)"},
        {L"<Include source=\"row.xml\" count=\"0\" />", L""},
        {L"<Include source=\"row.xml\" count=\"-3\" />", L""},
        {L"<Include source=\"row.xml\" count=\"many\" />", L""},
        {L"<Include count=\"2\" />", L""},
        {L"<Include />", L""},
        {L"<Include source=\"missing.xml\" count=\"2\" />", L""},
        {L"<Include source=\"&lt;Window&gt;&lt;Text name=&quot;t&quot;/&gt;&lt;/Window&gt;\" count=\"2\" />", L"Text(t),Text(t)"},
        {L"<Include source=\"&lt;Window&gt;&lt;Text name=&quot;t&quot;&gt;&lt;/Window&gt;\" />", L""},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.include);
        const std::wstring text = std::wstring(L"<Window><HorizontalLayout>") + row.include +
                                  L"<Control name=\"end\" /></HorizontalLayout></Window>";
        CControlUI* root = BuildText(text.c_str());
        // An empty expected shape means only the trailing "end" control remains.
        const std::wstring children =
            row.shape[0] ? std::wstring(row.shape) + L",Control(end)" : L"Control(end)";
        EXPECT_EQ(L"HorizontalLayout[" + children + L"]", Shape(root));
        delete root;
    }
}

TEST_F(BuilderTest, IncludeDepthAndLoadsAreBounded) {
    UseSkinFolder();
    // A document that includes itself inside its own layout: 16 includes below the first document.
    CControlUI* chain = BuildText(L"chain.xml");
    int links = 0;
    // Walks first children: every level of the chain is a control named "link", one for the first
    // document plus one per include depth.
    for (CControlUI* link = chain; link; link = Child(link, 0)) {
        EXPECT_STREQ(L"link", link->GetName().Text());
        ++links;
    }
    EXPECT_EQ(1 + CDialogBuilder::kMaxIncludeDepth, links);
    delete chain;

    // Each document adds a leaf and includes itself twice: without a bound on the loads this would be
    // 2^17 - 2 documents.
    CControlUI* host =
        BuildText(L"<Window><VerticalLayout name=\"host\"><Include source=\"fan.xml\" count=\"2\" />"
                  L"</VerticalLayout></Window>");
    ASSERT_NE(nullptr, ContainerOf(host));
    // One child per loaded document, so the host ends with exactly kMaxIncludeLoads leaves.
    EXPECT_EQ(CDialogBuilder::kMaxIncludeLoads, ContainerOf(host)->ChildCount());
    delete host;

    // Nesting in one document is bounded as well.
    std::wstring deep = L"<Window>";
    // 300 nested layouts, far deeper than the builder allows.
    for (int i = 0; i < 300; ++i) {
        deep += L"<VerticalLayout>";
    }
    for (int i = 0; i < 300; ++i) {
        deep += L"</VerticalLayout>";
    }
    deep += L"</Window>";
    CControlUI* top = BuildText(deep.c_str());
    int levels = 0;
    for (CControlUI* level = top; level; level = Child(level, 0)) {
        ++levels;
    }
    // Levels below kMaxControlDepth are dropped, so the chain stops at that length.
    EXPECT_EQ(CDialogBuilder::kMaxControlDepth, levels);
    delete top;
}

TEST_F(BuilderTest, ControlsNobodyHoldsAreDeleted) {
    CRecordingCallback callback;
    // Without a parent only the first top-level control is kept.
    CControlUI* root =
        BuildText(L"<Window><Counted name=\"one\" /><Counted /><Counted /></Window>", &callback);
    // The two unnamed Counted controls were deleted during the build, leaving one live instance.
    EXPECT_EQ(L"Counted(one)[]", Shape(root));
    EXPECT_EQ(1, g_liveCounted);
    delete root;
    EXPECT_EQ(0, g_liveCounted);

    // A parent without a container interface takes nothing and aborts its level.
    CLabelUI label;
    // A non-container parent makes Build return null, and both Counted controls are deleted.
    EXPECT_EQ(nullptr, BuildText(L"<Window><Counted /><Counted /></Window>", &callback, &label));
    EXPECT_EQ(0, g_liveCounted);
    root = BuildText(L"<Window><Label name=\"l\"><Counted /><Button /></Label></Window>", &callback);
    // The label is kept, but the children it cannot hold are deleted.
    EXPECT_EQ(L"Label(l)", Shape(root));
    EXPECT_EQ(0, g_liveCounted);
    delete root;

    // Children refused by their container.
    root = BuildText(
        L"<Window><Refusing name=\"r\"><Counted /><Counted><Counted /></Counted></Refusing></Window>",
        &callback);
    // Every control the refusing container turned down, including the grandchild, is deleted.
    EXPECT_EQ(L"Refusing(r)[]", Shape(root));
    EXPECT_EQ(0, g_liveCounted);
    delete root;

    // Included trees without a parent. The option joined its group with the manager while it was
    // attached; deleting it must take it out again.
    root =
        BuildText(L"<Window><Include source=\"&lt;Window&gt;&lt;Option group=&quot;g&quot; /&gt;"
                  L"&lt;/Window&gt;\" /><Include source=\"&lt;Window&gt;&lt;Counted /&gt;&lt;/Window&gt;\" "
                  L"count=\"3\" /><Label name=\"kept\" /></Window>",
                  &callback);
    // Top-level included trees are deleted and do not count as the first control, so the returned
    // root is the later label.
    EXPECT_EQ(L"Label(kept)", Shape(root));
    EXPECT_EQ(0, g_liveCounted);
    // The deleted option left its group, so the manager no longer has one called "g".
    EXPECT_EQ(nullptr, m_pm->GetOptionGroup(L"g"));
    delete root;

    // A parent given by the caller takes every top-level control.
    CVerticalLayoutUI parent;
    root = BuildText(L"<Window><Counted name=\"p1\" /><Counted name=\"p2\" /></Window>", &callback, &parent);
    // With a caller's parent, Build returns the first control and the parent holds all of them.
    EXPECT_STREQ(L"p1", root->GetName().Text());
    EXPECT_EQ(L"VerticalLayout[Counted(p1)[],Counted(p2)[]]", Shape(&parent));
    parent.RemoveAllChildren();
    // RemoveAllChildren deletes both Counted controls.
    EXPECT_EQ(0, g_liveCounted);
}

TEST_F(BuilderTest, BuildingIntoAnAttachedTreeKeepsTheAttachment) {
    auto* root = new CVerticalLayoutUI;
    ASSERT_TRUE(m_pm->AttachRoot(root));
    CControlUI* added =
        BuildText(L"<Window><Option name=\"late\" group=\"late_group\" /></Window>", nullptr, root);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(L"VerticalLayout[Option(late)]", Shape(root));
    // A control built into an attached tree gets the manager and parent at once and registers its
    // option group straight away.
    EXPECT_EQ(m_pm, added->GetManager());
    EXPECT_EQ(root, added->GetParent());
    CPtrArrayUI* group = m_pm->GetOptionGroup(L"late_group");
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(1, group->Count());
}

} // namespace
