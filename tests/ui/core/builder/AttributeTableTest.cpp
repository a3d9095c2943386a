// The attribute tables against what the controls really read: every control of the tag table is given
// every attribute name any table lists, and its bytes show whether the attribute did anything. A control
// that reads a name its table chain does not list, or lists a name it does not read, fails here; a skin
// checker learns the vocabulary from these tables alone.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ui/controls/UIButton.h"
#include "ui/controls/UIContainer.h"
#include "ui/controls/UIControl.h"
#include "ui/controls/UIGifAnim.h"
#include "ui/controls/UILabel.h"
#include "ui/controls/UILinearLayout.h"
#include "ui/controls/UIProgress.h"
#include "ui/controls/UIScrollBar.h"
#include "ui/controls/UISlider.h"
#include "ui/controls/UITabLayout.h"
#include "ui/controls/UITileLayout.h"
#include "ui/core/UIDlgBuilder.h"

using namespace Tamsk;

namespace {

// The Snapshot compares size bytes from the start of the created object, so each tag must be
// paired with the class it creates.
struct TTag {
    const wchar_t* tag;
    std::size_t size; // of the class the tag creates: the bytes compared
};

constexpr TTag kCreatableTags[] = {
    {L"Control", sizeof(CControlUI)},
    {L"Container", sizeof(CContainerUI)},
    {L"VerticalLayout", sizeof(CVerticalLayoutUI)},
    {L"HorizontalLayout", sizeof(CHorizontalLayoutUI)},
    {L"Label", sizeof(CLabelUI)},
    {L"Text", sizeof(CTextUI)},
    {L"Button", sizeof(CButtonUI)},
    {L"Option", sizeof(COptionUI)},
    {L"CheckBox", sizeof(CCheckBoxUI)},
    {L"ScrollBar", sizeof(CScrollBarUI)},
    {L"Slider", sizeof(CSliderUI)},
    {L"Progress", sizeof(CProgressUI)},
    {L"TabLayout", sizeof(CTabLayoutUI)},
    {L"TileLayout", sizeof(CTileLayoutUI)},
    {L"ChildLayout", sizeof(CChildLayoutUI)},
    {L"GifAnim", sizeof(CGifAnimUI)},
};

// Keeps only the low byte of each character; this is enough for the ASCII names in failure
// messages.
std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text != L'\0'; ++text) {
        out += static_cast<char>(*text);
    }
    return out;
}

// The entry a control of this chain applies for name (the most derived one), or null.
const TAttrEntryUI<CControlUI>* EntryInChain(const TAttrTableUI<CControlUI>* table, const wchar_t* name) {
    for (; table != nullptr; table = table->base) {
        if (const TAttrEntryUI<CControlUI>* entry = table->Find(name)) {
            return entry;
        }
    }
    return nullptr;
}

// Two different values of each format; for keywords, two words that change different bits.
struct TTwoValues {
    EAttrFormatUI format;
    const wchar_t* a;
    const wchar_t* b;
};

// Each pair differs, so applying a and then b changes some bytes in at least one of the two steps.
// A format missing here fails the test through ValuesFor.
constexpr TTwoValues kValues[] = {
    {EAttrFormatUI::Text, L"alpha", L"beta"},
    {EAttrFormatUI::Char, L"a", L"b"},
    {EAttrFormatUI::Int, L"1", L"2"},
    {EAttrFormatUI::IntList, L"1,2,3,4", L"5,6,7,8"},
    {EAttrFormatUI::Rect, L"1,2,3,4", L"5,6,7,8"},
    {EAttrFormatUI::Size, L"3,4", L"5,6"},
    {EAttrFormatUI::IntOrRect, L"2", L"1,2,3,4"},
    {EAttrFormatUI::Color, L"#FF112233", L"#FF445566"},
    {EAttrFormatUI::BackColor, L"#FF112233", L"#FF445566"},
    {EAttrFormatUI::Bool, L"true", L"false"},
    {EAttrFormatUI::Keywords, L"left top", L"right bottom"},
    {EAttrFormatUI::Image, L"file='a.png'", L"file='b.png'"},
    {EAttrFormatUI::ImageName, L"a.gif", L"b.gif"},
    {EAttrFormatUI::FontId, L"1", L"2"},
    {EAttrFormatUI::AttrList, L"linesize=\"3\"", L"linesize=\"4\""},
};

// Returns null for a format without a row; Ignored never gets here, because the test handles it
// first.
const TTwoValues* ValuesFor(EAttrFormatUI format) {
    for (const TTwoValues& row : kValues) {
        if (row.format == format) {
            return &row;
        }
    }
    return nullptr;
}

struct TProbe {
    CControlUI* control = nullptr;
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;

    // If the tag creates nothing, bytes stays null and the test stops at its null check before any
    // Snapshot.
    explicit TProbe(const TTag& tag) : control(CDialogBuilder::CreateControlByTag(tag.tag)), size(tag.size) {
        if (control == nullptr) {
            return;
        }
        // A cast to void* gives the start of the most derived object, so the snapshot covers the
        // whole object even when a base part sits at an offset.
        bytes = static_cast<const unsigned char*>(dynamic_cast<void*>(control));
        // Children, so that a tab layout has an index to select.
        if (auto* container = static_cast<IContainerUI*>(control->InterfaceFor(L"IContainer"))) {
            for (int i = 0; i < 3; ++i) {
                container->AddChild(new CControlUI);
            }
        }
    }
    // The probe owns the control; copying is deleted so that it is never deleted twice.
    ~TProbe() { delete control; }
    TProbe(const TProbe&) = delete;
    TProbe& operator=(const TProbe&) = delete;

    std::vector<unsigned char> Snapshot() const { return std::vector<unsigned char>(bytes, bytes + size); }
};

// The union of names from every tag's chain and from the window table, plus two names added by
// hand; every control is probed with each of them.
std::set<std::wstring> EveryListedName() {
    std::set<std::wstring> names;
    for (const TTag& tag : kCreatableTags) {
        for (auto* t = CDialogBuilder::AttributeTableForTag(tag.tag); t != nullptr; t = t->base) {
            for (int i = 0; i < t->count; ++i) {
                names.insert(t->entries[i].name);
            }
        }
    }
    const TAttrTableUI<CWindowManagerUI>& window = CDialogBuilder::WindowAttributeTable();
    for (int i = 0; i < window.count; ++i) {
        names.insert(window.entries[i].name);
    }
    names.insert(L"Pos");
    names.insert(L"bkcolor4");
    return names;
}

// Every chain must end at CControlUI's own table. Lookup by tag is case-sensitive, and the two
// separator names belong to one layout direction each.
TEST(AttributeTables, EveryCreatableTagHasAChainEndingAtTheControlBase) {
    for (const TTag& tag : kCreatableTags) {
        const TAttrTableUI<CControlUI>* table = CDialogBuilder::AttributeTableForTag(tag.tag);
        ASSERT_NE(table, nullptr) << Narrow(tag.tag);
        while (table->base != nullptr) {
            table = table->base;
        }
        EXPECT_EQ(table, &CControlUI::AttributeTable()) << Narrow(tag.tag);
    }
    EXPECT_EQ(CDialogBuilder::AttributeTableForTag(L"Edit"), nullptr) << "a tag without a class";
    EXPECT_EQ(CDialogBuilder::AttributeTableForTag(L"button"), nullptr) << "tags are case-sensitive";
    EXPECT_EQ(CDialogBuilder::AttributeTableForTag(L"HorizontalLayout")->Find(L"sepwidth") != nullptr, true);
    EXPECT_EQ(CDialogBuilder::AttributeTableForTag(L"HorizontalLayout")->Find(L"sepheight"), nullptr);
    EXPECT_EQ(CDialogBuilder::AttributeTableForTag(L"VerticalLayout")->Find(L"sepheight") != nullptr, true);
}

TEST(AttributeTables, ControlsReadExactlyTheNamesTheirTablesList) {
    const std::set<std::wstring> names = EveryListedName();
    for (const TTag& tag : kCreatableTags) {
        const TAttrTableUI<CControlUI>* chain = CDialogBuilder::AttributeTableForTag(tag.tag);
        ASSERT_NE(chain, nullptr);
        for (const std::wstring& name : names) {
            // A fresh control for each name, so attributes applied earlier cannot hide or fake a
            // change.
            TProbe probe(tag);
            ASSERT_NE(probe.control, nullptr) << Narrow(tag.tag);
            const std::string where = Narrow(tag.tag) + " \"" + Narrow(name.c_str()) + "\"";
            const TAttrEntryUI<CControlUI>* entry = EntryInChain(chain, name.c_str());
            const std::vector<unsigned char> before = probe.Snapshot();
            if (entry == nullptr || entry->format == EAttrFormatUI::Ignored) {
                // Values of several formats, so that an unlisted name is caught whatever kind of
                // value its control reads.
                for (const wchar_t* value :
                     {L"true", L"1,2,3,4", L"#FF112233", L"x", L"file='a.png'", L"7"}) {
                    probe.control->ApplyAttribute(name.c_str(), value);
                }
                EXPECT_TRUE(probe.Snapshot() == before) << where << ": read without being listed";
                continue;
            }
            const TTwoValues* values = ValuesFor(entry->format);
            ASSERT_NE(values, nullptr) << where << ": a format without test values";
            probe.control->ApplyAttribute(name.c_str(), values->a);
            const std::vector<unsigned char> afterA = probe.Snapshot();
            probe.control->ApplyAttribute(name.c_str(), values->b);
            // Either step may leave the bytes unchanged, because a may equal the default, so a
            // change in either step counts as a read.
            EXPECT_TRUE(afterA != before || probe.Snapshot() != afterA) << where << ": listed but not read";
        }
    }
}

TEST(AttributeTables, WindowAttributesAreListedOnceWithTheirFormats) {
    // The window table has no base, and each of its names must appear once.
    const TAttrTableUI<CWindowManagerUI>& window = CDialogBuilder::WindowAttributeTable();
    EXPECT_EQ(window.base, nullptr);
    std::set<std::wstring> seen;
    for (int i = 0; i < window.count; ++i) {
        EXPECT_TRUE(seen.insert(window.entries[i].name).second) << Narrow(window.entries[i].name);
    }
    // clang-format off
    struct Row {
        const wchar_t* name;
        EAttrFormatUI format;
    } rows[] = {
        {L"size", EAttrFormatUI::Size},
        {L"caption", EAttrFormatUI::Rect},
        {L"bktrans", EAttrFormatUI::Bool},
        {L"alpha", EAttrFormatUI::Int},
        {L"shadowcolor", EAttrFormatUI::Color},
        {L"shadowimage", EAttrFormatUI::ImageName},
    };
    // clang-format on
    for (const Row& row : rows) {
        const TAttrEntryUI<CWindowManagerUI>* entry = window.Find(row.name);
        ASSERT_NE(entry, nullptr) << Narrow(row.name);
        EXPECT_EQ(entry->format, row.format) << Narrow(row.name);
    }
    // "pos" is no window attribute.
    EXPECT_EQ(window.Find(L"pos"), nullptr);
}

} // namespace
