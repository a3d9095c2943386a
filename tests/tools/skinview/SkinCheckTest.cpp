// The skin checker in process: small flawed skins written to a real folder, each with the exact findings
// it must give; the popup's own skin without any; and thousands of mutated skins checked without a crash
// or a hang, every finding pointing into its document.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/TestEnv.h"
#include "tools/skinview/SkinCheck.h"
#include "ui/core/UIAttrValue.h"
#include "ui/core/UIDlgBuilder.h"
#include "ui/core/UIResource.h"

namespace {

using nudge::test::BinaryPath;
using nudge::test::ReadFileBytes;
using nudge::test::SourcePath;
using nudge::test::WriteFileBytes;
using SkinCheck::TFinding;

struct TFile {
    const wchar_t* name;
    std::string text; // UTF-8
};

// A fresh folder holding the files and the checker's 30 by 30 picture, made the skin source.
std::wstring MakeSkin(const std::wstring& folderName, const std::vector<TFile>& files) {
    // The root is created under the build tree; CreateDirectoryW fails harmlessly when it already
    // exists, so later runs reuse the same root and case folders.
    const std::wstring root = BinaryPath(L"tests\\tools\\skinview\\check");
    ::CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring folder = root + L"\\" + folderName;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    // Deletes every file an earlier run left in the folder, so a case sees only its own files. The
    // "." and ".." entries are folders, so DeleteFileW fails on them and they are passed over.
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    // The picture is written before the case's files, so a case file of the same name would
    // replace it.
    WriteFileBytes(folder + L"\\tile.png",
                   ReadFileBytes(SourcePath(L"tests\\tools\\skinview\\fixtures\\check\\tile.png")));
    for (const TFile& file : files) {
        WriteFileBytes(folder + L"\\" + file.name, file.text);
    }
    // The archive is cleared first, so the folder, not an archive set by an earlier test, becomes
    // the source that CheckSkin reads from.
    Tamsk::SetSkinArchive(L"", false);
    Tamsk::SetResourceFolder(folder.c_str());
    return folder;
}

// "file:line:col: severity [code]": everything of a finding but its message.
std::string Short(const TFinding& f) {
    // Indexed by the severity's numeric value, so this order must follow the enum's order: error,
    // warning, note.
    static const char* const kSeverity[] = {"error", "warning", "note"};
    // Each wide character is cast to one char, which keeps ASCII file names and codes exactly as
    // written.
    std::string file(f.file.begin(), f.file.end());
    std::string code(f.code.begin(), f.code.end());
    return file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
           kSeverity[static_cast<int>(f.severity)] + " [" + code + "]";
}

// Every line ends in "\n", and an empty list gives "". Compared texts therefore show one finding
// per line when they differ.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The full formatted findings, messages included; they are used only as extra text when an
// expectation fails.
std::string Described(const std::vector<TFinding>& findings) {
    std::vector<std::string> lines;
    for (const TFinding& f : findings) {
        const std::wstring full = SkinCheck::FormatFinding(f);
        lines.emplace_back(full.begin(), full.end());
    }
    return Joined(lines);
}

const char kHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// One skin and the Short forms of the findings it must give, in the checker's order.
struct TCase {
    const char* what;
    std::vector<TFile> files; // the first one is main_frame.xml
    std::vector<std::string> expected;
};

// Each case gets a folder of its own and is checked from main_frame.xml. Its findings are joined
// into one text, so their count, order, places and codes are compared at once.
TEST(SkinCheck, FlawedSkinsGiveExactlyTheirFindings) {
    const std::string head = kHead;
    const TCase cases[] = {
        {"a parse error where the parser stopped",
         {{L"main_frame.xml", head + "<Window size=\"1,1\">\n  <Control>\n</Window>\n"}},
         {"main_frame.xml:4:3: error [parse-error]"}},
        {"no document", {}, {"main_frame.xml:0:0: error [missing-document]"}},
        {"a window without a control",
         {{L"main_frame.xml", head + "<Window size=\"1,1\">\n  <Font name=\"a\" />\n</Window>\n"}},
         {"main_frame.xml:2:2: error [no-control]"}},
        {"tags dropped with their subtree",
         {{L"main_frame.xml", head + "<Window size=\"1,1\">\n"
                                     "  <VerticalLayout>\n"
                                     "    <Lable text=\"a\" />\n"
                                     "    <Combo />\n"
                                     "    <Label><Control /></Label>\n"
                                     "  </VerticalLayout>\n"
                                     "</Window>\n"}},
         {"main_frame.xml:4:6: warning [unknown-tag]", "main_frame.xml:5:6: warning [unsupported-tag]",
          "main_frame.xml:6:6: warning [children-dropped]"}},
        {"attributes nobody knows",
         {{L"main_frame.xml", head + "<Window size=\"1,1\" sizes=\"2,2\">\n"
                                     "  <HorizontalLayout sepheight=\"3\" sepwidth=\"3\">\n"
                                     "    <Button text=\"a&amp;b\" colour=\"#FFFFFFFF\" />\n"
                                     "  </HorizontalLayout>\n"
                                     "</Window>\n"}},
         {"main_frame.xml:2:20: warning [unknown-window-attribute]",
          "main_frame.xml:3:21: warning [unknown-attribute]",
          "main_frame.xml:4:28: warning [unknown-attribute]"}},
        {"values that do not read as their format",
         {{L"main_frame.xml",
           head + "<Window size=\"350x250\" caption=\"0,0,0\">\n"
                  "  <Control width=\"12px\" padding=\"1,,2,3\" visible=\"True\" bordercolor=\" "
                  "#FF000000\" bordersize=\"1,0,1,0\" />\n"
                  "</Window>\n"}},
         {"main_frame.xml:2:33: warning [short-value]", "main_frame.xml:3:19: warning [bad-value]",
          "main_frame.xml:3:34: warning [bad-value]", "main_frame.xml:3:51: warning [bad-value]",
          "main_frame.xml:3:70: warning [bad-value]"}},
        {"a fill colour without alpha; an intended transparent one is fine",
         {{L"main_frame.xml",
           head + "<Window size=\"1,1\">\n"
                  "  <Control bkcolor=\"#FF0000\" bkcolor2=\"#00FF0000\" textcolor=\"#FF0000\" />\n"
                  "</Window>\n"}},
         {"main_frame.xml:3:21: warning [transparent-fill]",
          "main_frame.xml:3:51: warning [unknown-attribute]"}},
        {"an attribute list ended early by a double space, and a pair the scroll bar does not know",
         {{L"main_frame.xml",
           head + "<Window size=\"1,1\">\n"
                  "  <VerticalLayout vscrollbarstyle=\"bogus=&quot;1&quot; hor=&quot;false&quot;  "
                  "linesize=&quot;8&quot;\" />\n"
                  "</Window>\n"}},
         {"main_frame.xml:3:36: warning [unknown-attribute]", "main_frame.xml:3:77: warning [list-stops]"}},
        {"image descriptors",
         {{L"main_frame.xml",
           head + "<Window size=\"1,1\">\n"
                  "  <VerticalLayout>\n"
                  "    <Control bkimage=\"file='tile.png' sourse='0,0,1,1'\" />\n"
                  "    <Control bkimage=\"file='tile.png' source='0,0,40,10'\" />\n"
                  "    <Control bkimage=\"file=&apos;tile.png&apos; corner='20,0,20,0'\" />\n"
                  "    <Control bkimage=\"gone.png\" />\n"
                  "    <Control bkimage=\"file='tile.png',dest='0,0,1,1'\" />\n"
                  "    <Control width=\"20\" height=\"20\" bkimage=\"file='tile.png' dest='0,0,30,10'\" />\n"
                  "  </VerticalLayout>\n"
                  "</Window>\n"}},
         {"main_frame.xml:4:39: warning [unknown-descriptor-key]",
          "main_frame.xml:5:39: warning [source-outside-picture]",
          "main_frame.xml:6:49: warning [corner-too-wide]", "main_frame.xml:7:23: error [missing-picture]",
          "main_frame.xml:8:38: warning [descriptor-stops]",
          "main_frame.xml:9:62: warning [dest-outside-control]"}},
        {"fonts, names and defaults",
         {{L"main_frame.xml", head + "<Window size=\"1,1\">\n"
                                     "  <Font name=\"a\" />\n"
                                     "  <Font size=\"9\" />\n"
                                     "  <Default name=\"Label\" value=\"font=&quot;0&quot;\" />\n"
                                     "  <Default name=\"Label\" value=\"\" />\n"
                                     "  <Default name=\"Slider\" value=\"\" />\n"
                                     "  <VerticalLayout>\n"
                                     "    <Label name=\"x\" font=\"1\" />\n"
                                     "    <Label name=\"x\" font=\"0\" />\n"
                                     "  </VerticalLayout>\n"
                                     "</Window>\n"}},
         {"main_frame.xml:4:4: warning [missing-name]", "main_frame.xml:6:4: warning [duplicate-default]",
          "main_frame.xml:7:4: warning [unused-default]", "main_frame.xml:9:27: warning [undefined-font]",
          "main_frame.xml:10:18: warning [duplicate-name]"}},
        {"floating controls and short positions",
         {{L"main_frame.xml", head +
                                  "<Window size=\"1,1\">\n"
                                  "  <VerticalLayout>\n"
                                  "    <Control float=\"true\" />\n"
                                  "    <Control name=\"placed\" float=\"true\" />\n"
                                  "    <Control float=\"true\" pos=\"300,0\" width=\"17\" height=\"17\" />\n"
                                  "    <Control float=\"true\" height=\"17\" pos=\"300,0\" width=\"17\" />\n"
                                  "  </VerticalLayout>\n"
                                  "</Window>\n"}},
         {"main_frame.xml:4:6: note [float-without-pos]", "main_frame.xml:7:44: warning [short-value]"}},
        {"includes: missing, without a parent, inside themselves, twice with names",
         {{L"main_frame.xml", head + "<Window size=\"1,1\">\n"
                                     "  <Include source=\"row.xml\" />\n"
                                     "  <VerticalLayout>\n"
                                     "    <Include source=\"none.xml\" />\n"
                                     "    <Include source=\"self.xml\" />\n"
                                     "    <Include source=\"row.xml\" />\n"
                                     "  </VerticalLayout>\n"
                                     "</Window>\n"},
          {L"row.xml", "<Row>\n  <Control name=\"r\" />\n</Row>\n"},
          {L"self.xml", "<Self>\n  <Include source=\"self.xml\" />\n</Self>\n"}},
         {"main_frame.xml:3:4: warning [include-without-parent]",
          "main_frame.xml:5:22: error [missing-document]", "main_frame.xml:7:22: warning [duplicate-name]",
          "self.xml:2:20: warning [include-loop]"}},
        {"a child layout's document is checked as its own file",
         {{L"main_frame.xml", head + "<Window size=\"1,1\">\n"
                                     "  <ChildLayout xmlfile=\"child.xml\" />\n"
                                     "</Window>\n"},
          {L"child.xml", "<Child>\n  <Control bkcolor=\"#123456\" />\n  <Control />\n</Child>\n"}},
         {"child.xml:2:21: warning [transparent-fill]", "child.xml:3:4: warning [second-control]"}},
        {"a second top-level control, a second root, a font inside a control",
         {{L"main_frame.xml", head + "<Window size=\"1,1\">\n"
                                     "  <VerticalLayout>\n"
                                     "    <Font name=\"a\" />\n"
                                     "  </VerticalLayout>\n"
                                     "  <Control />\n"
                                     "</Window>\n"
                                     "<Window />\n"}},
         {"main_frame.xml:4:6: warning [misplaced-element]", "main_frame.xml:6:4: warning [second-control]",
          "main_frame.xml:8:2: warning [second-root]"}},
    };
    // Numbers the folders case1, case2 and so on, one per case.
    int n = 0;
    for (const TCase& c : cases) {
        // A case with no files gets a folder holding only tile.png. The "no document" case relies
        // on this: main_frame.xml is absent and is reported at 0:0.
        MakeSkin(L"case" + std::to_wstring(++n), c.files);
        const std::vector<TFinding> findings = SkinCheck::CheckSkin(L"main_frame.xml");
        std::vector<std::string> got;
        for (const TFinding& f : findings) {
            got.push_back(Short(f));
        }
        // Only file, place, severity and code are compared; the messages appear after the case's
        // description when the texts differ.
        EXPECT_EQ(Joined(got), Joined(c.expected)) << c.what << "\n" << Described(findings);
        // ExitCodeFor must give 1 when any finding is an error or a warning, and 0 for no findings
        // or only notes. Every case here holds at least one warning or error. The floating case,
        // for example, has a note and a warning, so 1 is expected each time.
        EXPECT_EQ(SkinCheck::ExitCodeFor(findings),
                  std::any_of(findings.begin(), findings.end(),
                              [](const TFinding& f) { return f.severity != SkinCheck::ESeverity::Note; })
                      ? 1
                      : 0);
    }
}

// Seventy attributes on one element; the checker must report only the first one past the 64 that
// are read.
TEST(SkinCheck, SeventyAttributesReportTheSixtyFifth) {
    // Two spaces and "<Control" take 10 characters, so the first attribute starts at column 11.
    std::string control = "  <Control";
    for (int i = 0; i < 70; ++i) {
        control += " width=\"" + std::to_string(i) + "\"";
    }
    MakeSkin(L"limit", {{L"main_frame.xml",
                         std::string(kHead) + "<Window size=\"1,1\">\n" + control + " />\n</Window>\n"}});
    const std::vector<TFinding> findings = SkinCheck::CheckSkin(L"main_frame.xml");
    ASSERT_EQ(findings.size(), 1u) << Described(findings);
    // 2 + 8 characters, then 64 attributes of 11 to 12 characters each before the 65th.
    const std::size_t column = control.find(" width=\"64\"") + 2;
    EXPECT_EQ(Short(findings[0]),
              "main_frame.xml:3:" + std::to_string(column) + ": warning [too-many-attributes]");
    // 70 − 64 = 6 attributes are ignored: the message names the first and counts the other 5.
    EXPECT_EQ(findings[0].message,
              L"only the first 64 attributes of an element are read: \"width\" and 5 more are "
              L"ignored");
}

// Checks the full wording of two messages, not only their codes.
TEST(SkinCheck, MessagesSayWhatTheFrameworkReads) {
    MakeSkin(L"messages",
             {{L"main_frame.xml", std::string(kHead) + "<Window size=\"1,1\">\n"
                                                       "  <Control bkcolor=\"#FF0000\" width=\"1,5\" />\n"
                                                       "</Window>\n"}});
    const std::vector<TFinding> findings = SkinCheck::CheckSkin(L"main_frame.xml");
    ASSERT_EQ(findings.size(), 2u) << Described(findings);
    // Column 21 is the "#" of the value: 2 spaces, "<Control" in columns 3 to 10, a space,
    // "bkcolor" in 12 to 18, then "=" and the quote in 19 and 20.
    EXPECT_EQ(
        SkinCheck::FormatFinding(findings[0]),
        L"main_frame.xml:3:21: warning: \"bkcolor\" value \"#FF0000\" has alpha 0: the fill paints nothing "
        L"(write #FFFF0000) [transparent-fill]");
    // "1,5" is not an integer, and the message tells what the framework takes from it: the leading
    // 1.
    EXPECT_EQ(findings[1].message, L"\"width\" value \"1,5\" is not an integer: the framework reads 1");
}

// The source tree's skin folder becomes the source, and not even a note may be reported for it.
TEST(SkinCheck, ThePopupsOwnSkinHasNoFinding) {
    Tamsk::SetSkinArchive(L"", false);
    Tamsk::SetResourceFolder(SourcePath(L"skin").c_str());
    const std::vector<TFinding> findings = SkinCheck::CheckSkin(L"main_frame.xml");
    EXPECT_TRUE(findings.empty()) << Described(findings);
}

// Every name any attribute table lists is written on every element, one attribute a line; the checker
// must call exactly those unknown that the element's own table chain does not list. The builder's
// attribute-table test holds the tables to what the controls really read, so a control that reads an
// attribute the checker does not know, or the other way round, fails one of the two.
TEST(SkinCheck, KnowsExactlyTheAttributesTheTablesList) {
    // Each tag must have an attribute table; the ASSERT below stops the test when one is missing.
    const wchar_t* const kTags[] = {
        L"Control",   L"Container",  L"VerticalLayout", L"HorizontalLayout", L"Label",  L"Text",
        L"Button",    L"Option",     L"CheckBox",       L"ScrollBar",        L"Slider", L"Progress",
        L"TabLayout", L"TileLayout", L"ChildLayout",    L"GifAnim",
    };
    // A std::set, so a name listed by several tables appears once, in sorted order.
    std::set<std::wstring> all;
    // Walks a table and then each base table until the base is null, collecting every entry's
    // name.
    auto addChain = [&all](const auto* table) {
        for (; table != nullptr; table = table->base) {
            for (int i = 0; i < table->count; ++i) {
                all.insert(table->entries[i].name);
            }
        }
    };
    // The window's names join the union too. Names listed only by the window's table must
    // therefore be reported as unknown on a control.
    addChain(&Tamsk::CDialogBuilder::WindowAttributeTable());
    for (const wchar_t* tag : kTags) {
        ASSERT_NE(Tamsk::CDialogBuilder::AttributeTableForTag(tag), nullptr);
        addChain(Tamsk::CDialogBuilder::AttributeTableForTag(tag));
    }
    // True when the table or any of its base tables finds the name.
    auto inChain = [](const auto* table, const std::wstring& name) {
        for (; table != nullptr; table = table->base) {
            if (table->Find(name.c_str()) != nullptr) {
                return true;
            }
        }
        return false;
    };
    // The names in groups of 60 (an element shows 64 attributes), one attribute a line, so that a
    // finding's line names its attribute; the "Window" root or a control of the tag holds them.
    auto check = [&](const wchar_t* tag, const auto* table) {
        // A null tag stands for the "Window" root itself.
        const std::string element = tag != nullptr ? std::string(tag, tag + std::wcslen(tag)) : "Window";
        std::set<std::wstring> unknown;
        // Each pass takes the next 60 names and writes them as a fresh skin into the same "names"
        // folder, overwriting the last one.
        for (auto next = all.begin(); next != all.end();) {
            std::string attributes;
            std::vector<std::wstring> names;
            for (; next != all.end() && names.size() < 60; ++next) {
                // Every value is "1" and each attribute has a line of its own, so the name at
                // index i sits on line i + 2.
                attributes += std::string(next->begin(), next->end()) + "=\"1\"\n";
                names.push_back(*next);
            }
            // Line 1 opens the element that holds the attributes, which start on line 2.
            const std::string text =
                tag == nullptr ? "<Window\n" + attributes + "><Control /></Window>\n"
                               : "<Window size=\"1,1\"><" + element + "\n" + attributes + "/></Window>\n";
            MakeSkin(L"names", {{L"main_frame.xml", text}});
            // Only the two unknown-attribute codes count; each maps back to a name through its
            // line.
            for (const TFinding& f : SkinCheck::CheckSkin(L"main_frame.xml")) {
                if (f.code == L"unknown-attribute" || f.code == L"unknown-window-attribute") {
                    // These asserts keep line − 2 inside the current group before it is used as an
                    // index.
                    ASSERT_GE(f.line, 2) << Short(f);
                    ASSERT_LT(static_cast<std::size_t>(f.line - 2), names.size()) << Short(f);
                    unknown.insert(names[static_cast<std::size_t>(f.line - 2)]);
                }
            }
        }
        std::set<std::wstring> expected;
        for (const std::wstring& name : all) {
            if (!inChain(table, name)) {
                expected.insert(name);
            }
        }
        // Set equality fails both ways: for a listed name called unknown, and for a name outside
        // the chain that was not reported.
        EXPECT_TRUE(unknown == expected) << "element " << element;
    };
    check(nullptr, &Tamsk::CDialogBuilder::WindowAttributeTable());
    for (const wchar_t* tag : kTags) {
        check(tag, Tamsk::CDialogBuilder::AttributeTableForTag(tag));
    }
}

// Mutations of small skins: bytes flipped, dropped or doubled and pieces of skin syntax put in anywhere.
// Every check ends, and each finding names a document and, when it has a place, one inside the text.
TEST(SkinCheck, MutatedSkinsAreCheckedWithoutCrashOrHang) {
    // The popup's own main document is the first seed.
    const std::string popup = ReadFileBytes(SourcePath(L"skin\\main_frame.xml"));
    // Three seeds: the popup's skin, the zipped fixture's main document, and a small skin that
    // uses a Default, a scroll bar style, an image descriptor and an Include.
    const std::string seeds[] = {
        popup,
        ReadFileBytes(SourcePath(L"tests\\tools\\skinview\\fixtures\\check\\zipped\\main_frame.xml")),
        std::string(kHead) + "<Window size=\"9,9\"><Default name=\"Button\" value=\"font=&quot;1&quot; "
                             "text=&quot;a&quot;\"/><VerticalLayout vscrollbarstyle=\"hor=&quot;true&quot;\">"
                             "<Button bkimage=\"file='tile.png' corner='1,1,1,1' source='0,0,9,9'\"/>"
                             "<Include source=\"row.xml\" count=\"2\"/></VerticalLayout></Window>",
    };
    // Fragments of skin syntax and raw bytes: entities, comment markers, unclosed attribute
    // starts, includes (one of main_frame.xml itself), a child layout, and a NUL byte.
    const std::string pieces[] = {
        "<",
        ">",
        "/>",
        "</",
        "\"",
        "'",
        "=",
        "&quot;",
        "&apos;",
        "&amp;",
        "  ",
        "\n",
        "<!-- ",
        "-->",
        "<Include source=\"row.xml\"/>",
        "<Include source=\"main_frame.xml\"/>",
        "<ChildLayout xmlfile=\"row.xml\"/>",
        "<Font name=\"f\"/>",
        "<Default name=\"Label\" value=\"a\"/>",
        " pos=\"1,2",
        " bkimage=\"file='tile.png'",
        " corner='",
        "dest='",
        ",",
        "#FF",
        "true",
        "\xE5\xBE\xAE",
        "\xFF",
        std::string(1, '\0'),
    };
    // A fixed seed, so the run number printed on a failure names the same mutated text every time.
    std::mt19937 random(1919);
    // row.xml includes itself, so any Include or child layout of it meets the include-loop check;
    // main_frame.xml is written anew each run.
    const std::wstring folder = MakeSkin(L"mutated", {{L"row.xml", "<Row><Control name=\"r\"/><Include "
                                                                   "source=\"row.xml\"/></Row>"}});
    constexpr int kRuns = 3000;
    for (int run = 0; run < kRuns; ++run) {
        std::string text = seeds[random() % std::size(seeds)];
        // Between 1 and 6 edits per run.
        const int edits = 1 + static_cast<int>(random() % 6);
        // Editing stops when the text is empty; the next run starts again from a seed.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            // at ranges over 0 to size inclusive, so inserts may also append at the end.
            const std::size_t at = random() % (text.size() + 1);
            switch (random() % 4) {
            // Overwrites one byte with a random value; at == size changes nothing.
            case 0:
                if (at < text.size()) {
                    text[at] = static_cast<char>(random());
                }
                break;
            case 1:
                // Erases 1 to 8 bytes; erase stops at the end of the string.
                text.erase(at, 1 + random() % 8);
                break;
            case 2:
                // Doubles a stretch: up to 39 bytes starting at at are copied in front of
                // themselves. For "abc" with at 1 and a count of 5, substr gives "bc" and the text
                // becomes "abcbc".
                text.insert(at, text.substr(at, random() % 40));
                break;
            default:
                text.insert(at, pieces[random() % std::size(pieces)]);
                break;
            }
        }
        // The same file is overwritten on every run.
        ASSERT_TRUE(WriteFileBytes(folder + L"\\main_frame.xml", text));
        const std::vector<TFinding> findings = SkinCheck::CheckSkin(L"main_frame.xml");
        for (const TFinding& f : findings) {
            // Every finding must name a file and a code, even one without a place.
            ASSERT_FALSE(f.file.empty()) << "run " << run;
            ASSERT_FALSE(f.code.empty()) << "run " << run;
            ASSERT_GE(f.line, 0) << "run " << run;
            if (f.line > 0) {
                ASSERT_GE(f.column, 1) << "run " << run;
                const std::string written = ReadFileBytes(folder + L"\\" + f.file);
                ASSERT_LE(static_cast<std::size_t>(f.line),
                          static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')) + 1)
                    << "run " << run << ": " << Short(f);
            }
        }
    }
}

} // namespace
