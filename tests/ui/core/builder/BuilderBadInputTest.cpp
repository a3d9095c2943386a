// Seeded mutations of skin documents through the builder: every build ends, returns null or a tree, and
// the tree is sound enough to attach to a manager, lay out and delete with it.
#include "ui/core/UIDlgBuilder.h"

#include "ui/controls/UIContainer.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"

#include "tests/common/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

using namespace Tamsk;

namespace {

const wchar_t* const kSeeds[] = {
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><Window size=\"350,250\" caption=\"0,0,0,30\" "
    L"bktrans=\"true\" "
    L"sizebox=\"4,4,4,4\" roundcorner=\"5,5\" alpha=\"200\" mininfo=\"10,10\" defaultfontcolor=\"#FF00FF00\">"
    L"<Font name=\"Arial\" size=\"14\" default=\"true\" /><Font name=\"Arial\" size=\"16\" bold=\"true\" />"
    L"<Image name=\"missing.png\" mask=\"#FFFF00FF\" />"
    L"<Default name=\"Button\" value=\"width=&quot;50&quot; height=&quot;20&quot; text=&quot;d&quot;\" />"
    L"<VerticalLayout name=\"vec_main\" bkcolor=\"#FF202020\" inset=\"1,2,3,4\"><VerticalLayout>"
    L"<Button name=\"btn_close\" float=\"true\" pos=\"300,0,317,17\" width=\"17\" height=\"17\" "
    L"normalimage=\"file='close_normal.png'\" pushedimage=\"file='close_down.png'\" />"
    L"<Button name=\"btn_buyvip\" float=\"true\" /></VerticalLayout></VerticalLayout></Window>",

    L"<Window><Default name=\"Label\" value=\"font=&quot;0&quot; textcolor=&quot;#FF000000&quot;\" />"
    L"<HorizontalLayout childpadding=\"3\" vscrollbar=\"true\"><Label name=\"a\" text=\"{b}x{/b}\" "
    L"showhtml=\"true\" /><Text text=\"{a http://x}link{/a}\" /><Option group=\"g\" selected=\"true\" />"
    L"<Option group=\"g\" /><CheckBox selected=\"true\" /><ScrollBar hor=\"true\" range=\"100\" />"
    L"<Container><Control /><Custom name=\"c\"><Label /></Custom></Container>"
    L"<Edit><Label /></Edit></HorizontalLayout></Window>",

    L"<Window><VerticalLayout name=\"list\">"
    L"<Include source=\"&lt;Window&gt;&lt;Label name=&quot;inc&quot; /&gt;&lt;Custom /&gt;&lt;/Window&gt;\" "
    L"count=\"3\" /><Include source=\"row.xml\" count=\"2\" /><Include source=\"chain.xml\" />"
    L"<Label name=\"last\" /></VerticalLayout>"
    L"<Include source=\"&lt;Window&gt;&lt;Option group=&quot;h&quot; /&gt;&lt;/Window&gt;\" /></Window>",

    L"<Skin><Font name=\"Courier New\" /><Container><Container><Container><Button /><Label />"
    L"</Container></Container></Container><Label /></Skin>",

    // Pages of other documents: from the folder, missing, inline (itself holding pages) and one that
    // includes itself.
    L"<Window size=\"300,200\"><TabLayout name=\"tabs\" selectedid=\"1\" inset=\"2,2,2,2\">"
    L"<ChildLayout xmlfile=\"row.xml\" /><ChildLayout xmlfile=\"missing.xml\" />"
    L"<ChildLayout xmlfile=\"&lt;Window&gt;&lt;TabLayout selectedid=&quot;0&quot;&gt;&lt;ChildLayout "
    L"xmlfile=&quot;rows.xml&quot;/&gt;&lt;Label/&gt;&lt;/TabLayout&gt;&lt;/Window&gt;\" />"
    L"<ChildLayout xmlfile=\"chain.xml\" />"
    L"<TileLayout itemsize=\"40,30\" columns=\"3\" childpadding=\"2\"><Label text=\"a\" align=\"center\" "
    L"valign=\"bottom\" textpadding=\"1,2,3,4\" /><Button align=\"right\" valign=\"top\" />"
    L"<Option group=\"t\" selected=\"true\" /><Option group=\"t\" selected=\"true\" /></TileLayout>"
    L"<TileLayout itemsize=\"0,0\" columns=\"0\"><Control /><Control /></TileLayout>"
    L"</TabLayout><TabLayout selectedid=\"7\" /></Window>",

    L"<Window size=\"300,200\"><VerticalLayout>"
    L"<Progress hor=\"true\" min=\"0\" max=\"100\" value=\"40\" isstretchfore=\"true\" "
    L"foreimage=\"file='tile.png' corner='1,1,1,1'\" text=\"40%\" align=\"center\" />"
    L"<Progress hor=\"false\" min=\"50\" max=\"10\" value=\"-5\" isstretchfore=\"false\" "
    L"foreimage=\"missing.png\" />"
    L"<Slider hor=\"true\" min=\"0\" max=\"10\" value=\"3\" step=\"2\" thumbsize=\"10,10\" "
    L"thumbimage=\"tile.png\" foreimage=\"tile.png\" />"
    L"<Slider hor=\"false\" min=\"-3\" max=\"3\" value=\"9\" step=\"0\" thumbsize=\"0,0\" />"
    L"<GifAnim bkimage=\"anim.gif\" autoplay=\"true\" autosize=\"true\" />"
    L"<GifAnim bkimage=\"tile.png\" autoplay=\"true\" autosize=\"false\" />"
    L"<GifAnim bkimage=\"missing.gif\" autoplay=\"false\" autosize=\"true\" />"
    L"<Text text=\"{b}bold{/b} {a x}link{/a}{n}{i tile.png}\" showhtml=\"true\" align=\"right\" "
    L"valign=\"vcenter\" textpadding=\"2,2,2,2\" /><Label showhtml=\"false\" text=\"{b}\" "
    L"textpadding=\"-9,-9,999,999\" align=\"left\" valign=\"top\" />"
    L"<CheckBox group=\"c\" selected=\"false\" /></VerticalLayout></Window>",
};

// Pieces that steer mutations towards the builder's own vocabulary.
const wchar_t* const kPieces[] = {
    L"<",
    L">",
    L"/>",
    L"</",
    L"=",
    L"\"",
    L"&quot;",
    L"&lt;",
    L"&amp;",
    L" ",
    L",",
    L"#",
    L"<Include source=\"row.xml\" count=\"9\"/>",
    L"<Include source=\"fan.xml\" count=\"50\"/>",
    L"<Include source=\"&lt;Window&gt;&lt;Label/&gt;&lt;/Window&gt;\" count=\"4\"/>",
    L"<VerticalLayout>",
    L"</VerticalLayout>",
    L"<Custom>",
    L"</Custom>",
    L"<Label/>",
    L"<Default name=\"",
    L"value=\"",
    L"count=\"",
    L"size=\"",
    L"name=\"",
    L"999999999",
    L"-1",
    L"true",
    L"Window",
    L"Font",
    L"<TabLayout selectedid=\"9\">",
    L"</TabLayout>",
    L"<TileLayout columns=\"0\">",
    L"</TileLayout>",
    L"<ChildLayout xmlfile=\"row.xml\"/>",
    L"<ChildLayout xmlfile=\"missing.xml\"/>",
    L"<Progress/>",
    L"<Slider/>",
    L"<GifAnim bkimage=\"anim.gif\" autoplay=\"true\"/>",
    L"selectedid=\"",
    L"xmlfile=\"",
    L"itemsize=\"",
    L"columns=\"",
    L"thumbsize=\"",
    L"step=\"",
    L"min=\"",
    L"max=\"",
    L"hor=\"",
    L"isstretchfore=\"",
    L"foreimage=\"",
    L"autoplay=\"",
    L"autosize=\"",
    L"bkimage=\"",
    L"align=\"",
    L"valign=\"",
    L"textpadding=\"",
    L"showhtml=\"",
    L"group=\"",
    L"selected=\"",
    L"0,0",
    L"-7,-7",
    L"2147483647",
    L"-2147483648",
    L"center",
    L"vcenter",
    L"bottom",
    L"false",
    L"{b}",
    L"{a ",
    L"anim.gif",
    L"row.xml",
    L"missing.xml",
};

// Returns a mutated copy of the seed. It makes 1 to 4 random edits and stops early once the text
// is empty, because every edit draws a position with rng() % text.size().
std::wstring Mutate(std::wstring text, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        // Always a valid index, because the loop condition guarantees at least one character.
        const size_t at = rng() % text.size();
        switch (rng() % 7) {
        case 0: // flip a character
            // XOR with one of bits 0 to 6 keeps an ASCII character ASCII, for example '<' (0x3C)
            // with bit 0 becomes '=' (0x3D).
            text[at] = static_cast<wchar_t>(text[at] ^ (1u << (rng() % 7)));
            break;
        case 1: // delete a range
            // erase clamps the count at the end, so deleting near the end removes only what is
            // left.
            text.erase(at, 1 + rng() % 12);
            break;
        case 2: // duplicate a range
            // The source range is cut from the text before the insert runs; substr clamps its
            // length at the end, so the inserted piece may be shorter than asked.
            text.insert(at, text.substr(rng() % text.size(), 1 + rng() % 80));
            break;
        case 3:
            // Draws one of the pieces uniformly; the array length comes from sizeof, so pieces can
            // be added without touching this line.
            text.insert(at, kPieces[rng() % (sizeof(kPieces) / sizeof(kPieces[0]))]);
            break;
        case 4: // truncate
            // Keeps the first at characters; at 0 empties the text, which ends the loop.
            text.resize(at);
            break;
        case 5: // arbitrary code unit, control characters and surrogates included
            // A zero code unit is possible too: since Build receives text.c_str(), the builder
            // then sees the document cut off at that point.
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                        static_cast<wchar_t>(rng() % 0x10000));
            break;
        default: // swap two characters
            // The second index may equal at, which leaves the text unchanged.
            std::swap(text[at], text[rng() % text.size()]);
            break;
        }
    }
    return text;
}

// Live CCustomUI instances; the constructor raises it and the destructor lowers it, so after each
// round's scope it must be back at zero, and a double delete would push it below zero.
int g_liveCustom = 0;

class CCustomUI : public CContainerUI {
public:
    CCustomUI() { ++g_liveCustom; }
    ~CCustomUI() override { --g_liveCustom; }
};

class CCustomCallback final : public IDialogBuilderCallback {
public:
    // Creates a control only for the exact tag "Custom"; every other tag the builder does not know
    // gets null and is skipped.
    CControlUI* CreateCustomControl(LPCWSTR tagName) override {
        return std::wcscmp(tagName, L"Custom") == 0 ? new CCustomUI : nullptr;
    }
};

// Counts a control and all its descendants, root at depth 1, and checks at each level that nesting
// never exceeds the builder's kMaxControlDepth. The result is at least 1.
int CountControls(CControlUI* control, int depth) {
    EXPECT_LE(depth, CDialogBuilder::kMaxControlDepth);
    int count = 1;
    // Non-containers return no interface and count as a single leaf.
    if (auto* container = static_cast<IContainerUI*>(control->InterfaceFor(L"IContainer"))) {
        for (int i = 0; i < container->ChildCount(); ++i) {
            count += CountControls(container->ChildAt(i), depth + 1);
        }
    }
    return count;
}

TEST(BuilderBadInput, MutatedSkinsBuildOrFail) {
    // The archive is cleared before the folder is set, so file sources such as row.xml and
    // chain.xml resolve in the fixture folder.
    SetSkinArchive(L"", false);
    SetResourceFolder(nudge::test::SourcePath(L"tests\\ui\\core\\builder\\fixtures\\skin\\").c_str());
    // One hidden 10x10 popup serves all rounds; each round binds a fresh manager to it.
    HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, hWnd);
    // A fixed seed makes the same sequence of mutated documents come back on every run.
    std::mt19937 rng(20261211);
    CCustomCallback callback;
    int built = 0;
    int failed = 0;
    const int kRounds = 6000;
    for (int round = 0; round < kRounds; ++round) {
        // Cycles through the seeds, so rounds 0 to 7 build seeds 0 to 5 and then 0 and 1 again,
        // unmutated.
        const std::wstring seed = kSeeds[round % (sizeof(kSeeds) / sizeof(kSeeds[0]))];
        // Build() reads text starting with '<' as a document and anything else as a file name.
        const std::wstring text = round < 8 ? seed : Mutate(seed, rng);
        // A failure names its round, and replaying the seeded generator to that round rebuilds the
        // same text.
        SCOPED_TRACE(round);
        {
            // Scoped to the round: the manager deletes an attached root with itself, so every
            // control is gone before the leak check below.
            CWindowManagerUI pm;
            pm.BindWindow(hWnd);
            CDialogBuilder builder;
            // With no parent, only the first top-level control comes back as the root; the others
            // must already be deleted by the builder.
            CControlUI* root = builder.Build(text.c_str(), nullptr, &callback, &pm, nullptr);
            if (root == nullptr) {
                ++failed;
            } else {
                ++built;
                EXPECT_GT(CountControls(root, 1), 0);
                // The builder leaves the tree unattached; AttachRoot is what hands it to the
                // manager.
                EXPECT_EQ(nullptr, root->GetManager());
                const bool attached = pm.AttachRoot(root);
                EXPECT_TRUE(attached);
                // Laid out once, so that mutated sizes, ranges and column counts reach the arithmetic.
                if (attached) {
                    // A 300x200 rectangle, so that negative, zero and huge sizes from the
                    // mutations go through the layout code.
                    root->SetBounds(RECT{0, 0, 300, 200});
                }
            }
            if (round < 8) {
                EXPECT_NE(nullptr, root) << "an unmutated seed builds";
            }
        }
        // ASSERT ends the test at the first round whose custom controls did not balance, leaving
        // later rounds out of the count.
        ASSERT_EQ(0, g_liveCustom) << "custom controls leaked or were deleted twice";
    }
    ::DestroyWindow(hWnd);
    std::printf("mutated skins: %d built, %d failed\n", built, failed);
    // Both counts must exceed 600 of the 6000 rounds, so the mutations neither almost always break
    // the documents nor almost always leave them valid.
    EXPECT_GT(built, kRounds / 10);
    EXPECT_GT(failed, kRounds / 10);
}

} // namespace
