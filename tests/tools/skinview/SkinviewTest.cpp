// skinview run as its users run it: committed skins rendered to PNG and compared with golden pictures,
// and its exit codes with what it prints for bad skins and bad arguments.
//
// Regenerating the goldens after an intended change of the rendering:
//   NUDGE_UPDATE_GOLDENS=1 scripts/test.sh -R skinview_golden
// writes the current pictures over tests/tools/skinview/golden/*.png (check them before committing).
#include <windows.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/MainFrame.h"
#include "tests/common/GoldenPicture.h"
#include "tests/common/TestEnv.h"

namespace {

using nudge::test::BinaryPath;
using nudge::test::ComparePictures;
using nudge::test::ReadFileBytes;
using nudge::test::SourcePath;
using nudge::test::TPicture;
using nudge::test::TPictureDiff;
using nudge::test::WriteFileBytes;

// Fixtures and goldens are read from the source tree, while outputs are written to the build tree.
std::wstring Fixture(const std::wstring& relative) {
    return SourcePath(L"tests\\tools\\skinview\\fixtures\\" + relative);
}

std::wstring Golden(const std::wstring& name) {
    return SourcePath(L"tests\\tools\\skinview\\golden\\" + name);
}

std::wstring Output(const std::wstring& name) {
    return BinaryPath(L"tests\\tools\\skinview\\" + name);
}

// exitCode starts at 0xFFFFFFFF, which is none of 0, 1 or 2, so a run that could not be started
// fails every exit-code check.
struct TRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string errors; // what it wrote to standard error
};

// Starts skinview with both its outputs going to the file at outputPath (created anew).
bool StartSkinview(const std::wstring& arguments, const std::wstring& outputPath, PROCESS_INFORMATION& pi) {
    // The handle is made inheritable, and CreateProcessW is told to inherit handles, so the child
    // can write to this file.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    // The share flags let the test read the file while the child still writes to it, as the watch
    // test does.
    HANDLE output = ::CreateFileW(outputPath.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        return false;
    }
    // The program path is quoted so that spaces in it survive; the arguments follow as given.
    std::wstring cmd = L"\"" + BinaryPath(L"tools\\skinview\\skinview.exe") + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = output;
    si.hStdError = output;
    pi = PROCESS_INFORMATION{};
    const BOOL started =
        ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(output);
    return started != FALSE;
}

TRun RunSkinview(const std::wstring& arguments) {
    TRun run;
    // A file of its own per run: a console helper of Wine may hold the inherited handle a while longer.
    static int runs = 0;
    const std::wstring errPath = Output(L"stderr" + std::to_wstring(++runs) + L".txt");
    PROCESS_INFORMATION pi = {};
    if (!StartSkinview(arguments, errPath, pi)) {
        return run;
    }
    // A run that does not end within 60 s is killed with code 99. That code is none of 0, 1 or 2,
    // so the hang shows as a failed exit-code check.
    if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
        ::TerminateProcess(pi.hProcess, 99);
        ::WaitForSingleObject(pi.hProcess, 5000);
    }
    ::GetExitCodeProcess(pi.hProcess, &run.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // Read only after the process has ended, then deleted.
    run.errors = ReadFileBytes(errPath);
    ::DeleteFileW(errPath.c_str());
    return run;
}

// Anti-aliased text may land a little differently: in pictures with text a pixel counts as different
// beyond 16 in any channel, and at most 1% of the pixels may differ. Pictures without text must match
// but for rounding (2 per channel).
::testing::AssertionResult MatchesGolden(const std::wstring& output, const std::wstring& golden,
                                         bool hasText) {
    // In update mode the output is copied over the golden, with FALSE allowing the overwrite, and
    // no comparison is made.
    if (std::getenv("NUDGE_UPDATE_GOLDENS") != nullptr) {
        if (!::CopyFileW(output.c_str(), golden.c_str(), FALSE)) {
            return ::testing::AssertionFailure() << "cannot update the golden picture";
        }
        return ::testing::AssertionSuccess();
    }
    TPicture a, b;
    if (!a.Load(output)) {
        return ::testing::AssertionFailure() << "no picture written";
    }
    if (!b.Load(golden)) {
        return ::testing::AssertionFailure() << "no golden picture (see the command at the top of the test)";
    }
    // Sizes are compared first, because the pixel comparison needs equal dimensions.
    if (a.width != b.width || a.height != b.height) {
        return ::testing::AssertionFailure()
               << "size " << a.width << "x" << a.height << ", golden " << b.width << "x" << b.height;
    }
    // 16 is the per-channel tolerance for pictures with text, and 2 is the tolerance for those
    // without.
    const TPictureDiff diff = ComparePictures(a, b, hasText ? 16 : 2);
    // rgba holds 4 bytes per pixel. A 160 by 90 picture has 14400 pixels, so 144 may differ;
    // without text none may.
    const size_t allowed = hasText ? a.rgba.size() / 4 / 100 : 0;
    if (diff.differing > allowed) {
        return ::testing::AssertionFailure() << diff.differing << " pixels differ (allowed " << allowed
                                             << "), the first at " << diff.firstX << "," << diff.firstY;
    }
    return ::testing::AssertionSuccess();
}

// Wraps a path in double quotes so it stays one argument.
std::wstring Quoted(const std::wstring& s) {
    return L"\"" + s + L"\"";
}

// Each case's picture is deleted before the run, so a stale picture from an earlier run cannot
// pass.
TEST(Skinview, RendersCommittedSkinsLikeTheirGoldenPictures) {
    // clang-format off
    const struct {
        const wchar_t* name;
        std::wstring arguments;
        bool hasText;
    } cases[] = {
        {L"labels.png", L"--skin " + Quoted(Fixture(L"labels")), true},
        {L"labels_set.png", L"--skin " + Quoted(Fixture(L"labels")) + L" --set title:text=First --set \"title:text=Second: a=b\" --set bar:bkcolor=#FF0000FF", true},
        {L"buttons.png", L"--skin " + Quoted(Fixture(L"buttons")), false},
        {L"buttons_hover.png", L"--skin " + Quoted(Fixture(L"buttons")) + L" --hover btn", false},
        {L"buttons_press.png", L"--skin " + Quoted(Fixture(L"buttons")) + L" --press btn", false},
        {L"buttons_zip.png", L"--skin " + Quoted(Fixture(L"buttons.zip")) + L" --file main_frame.xml --hover other", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::wstring out = Output(c.name);
        ::DeleteFileW(out.c_str());
        // --out always comes last, after the case's own options.
        const TRun run = RunSkinview(c.arguments + L" --out " + Quoted(out));
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
        EXPECT_TRUE(MatchesGolden(out, Golden(c.name), c.hasText))
            << std::string(c.name, c.name + wcslen(c.name));
    }
}

// The program's own skin with each variant's row of the popup's table, as the popup applies it, at 150 %
// and 200 %: the window's size times the scale, the "@2x" pictures (resampled at 150 %).
TEST(Skinview, ThePopupAtDisplayScales) {
    // The names label rows 0 to 2 of kPopupSkinTable, in that order.
    const wchar_t* variants[] = {L"benefit", L"renewal", L"upgrade"};
    for (int i = 0; i < 3; ++i) {
        const PopupSkinRow& row = kPopupSkinTable[i];
        std::wstring settings;
        // Appends one quoted --set control:attribute=value, so a value with spaces or commas stays
        // a single argument.
        const auto set = [&settings](const wchar_t* control, const wchar_t* attribute, const wchar_t* value) {
            settings += L" --set " + Quoted(std::wstring(control) + L":" + attribute + L"=" + value);
        };
        set(L"vec_main", L"bkimage", row.szBkImage);
        set(L"btn_buyvip", L"pos", row.szBuyPos);
        set(L"btn_buyvip", L"width", row.szBuyWidth);
        set(L"btn_buyvip", L"height", row.szBuyHeight);
        set(L"btn_buyvip", L"normalimage", row.szBuyNormalImage);
        set(L"btn_buyvip", L"hotimage", row.szBuyHotImage);
        set(L"btn_buyvip", L"pushedimage", row.szBuyPushedImage);
        // At 1.5 the width is 525, which is 350 × 1.5; at 2 it is 700.
        for (const auto& scale : {std::pair<const wchar_t*, int>{L"1.5", 525}, {L"2", 700}}) {
            const std::wstring name = std::wstring(L"popup-") + variants[i] + L"@" + scale.first + L"x.png";
            const std::wstring out = Output(name);
            ::DeleteFileW(out.c_str());
            const TRun run = RunSkinview(L"--skin " + Quoted(SourcePath(L"skin")) + settings + L" --scale " +
                                         scale.first + L" --out " + Quoted(out));
            EXPECT_EQ(run.exitCode, 0u) << run.errors;
            TPicture image;
            ASSERT_TRUE(image.Load(out));
            EXPECT_EQ(image.width, scale.second);
            // The height keeps the ratio 250 to 350: 525 × 250 / 350 = 375 and 700 × 250 / 350 =
            // 500, both exact in integer division.
            EXPECT_EQ(image.height, scale.second * 250 / 350);
            EXPECT_TRUE(MatchesGolden(out, Golden(name), false)) << std::string(name.begin(), name.end());
        }
    }
}

TEST(Skinview, PicturesCarryTheWindowsSizeAndAlpha) {
    const std::wstring out = Output(L"alpha.png");
    ASSERT_EQ(RunSkinview(L"--skin " + Quoted(Fixture(L"labels")) + L" --out " + Quoted(out)).exitCode, 0u);
    TPicture image;
    ASSERT_TRUE(image.Load(out));
    EXPECT_EQ(image.width, 160);
    EXPECT_EQ(image.height, 90);
    // The bottom bar is half-transparent red over nothing (the window is per-pixel alpha).
    const std::uint8_t* bar = &image.rgba[(static_cast<size_t>(69) * 160 + 80) * 4];
    EXPECT_EQ(bar[0], 255);
    EXPECT_EQ(bar[1], 0);
    // Allows 1 either way around 0x80 for rounding.
    EXPECT_NEAR(bar[3], 0x80, 1);
    // Below the layout's rows nothing is painted: fully transparent; the rows above are opaque.
    EXPECT_EQ(image.rgba[(static_cast<size_t>(10) * 160 + 150) * 4 + 3], 255);
    EXPECT_EQ(image.rgba[(static_cast<size_t>(85) * 160 + 80) * 4 + 3], 0);
    // An opaque skin comes out opaque.
    ASSERT_EQ(RunSkinview(L"--skin " + Quoted(Fixture(L"buttons")) + L" --out " + Quoted(out)).exitCode, 0u);
    ASSERT_TRUE(image.Load(out));
    EXPECT_EQ(image.width, 120);
    // rgba[3] is the alpha of the top-left pixel.
    EXPECT_EQ(image.rgba[3], 255);
}

// Every case must exit with 1, print the expected text, and write no picture; the file is deleted
// first so a leftover cannot count as written.
TEST(Skinview, SkinsThatCannotBeBuiltExitWithOneAndSayWhy) {
    const std::wstring out = L" --out " + Quoted(Output(L"never.png"));
    const struct {
        std::wstring arguments;
        const char* expected;
    } cases[] = {
        {L"--skin " + Quoted(Fixture(L"broken")), "Unmatched closing tag at: VerticalLayout>"},
        {L"--skin " + Quoted(Fixture(L"labels")) + L" --file missing.xml", "Error opening file"},
        {L"--skin " + Quoted(Fixture(L"buttons.zip")) + L" --file missing.xml", "Could not find ziped file"},
        {L"--skin " + Quoted(Fixture(L"nosuchfolder\\deeper.zip")), "cannot open the skin source"},
        {L"--skin " + Quoted(Fixture(L".")) + L" --file nosize.xml", "no \"size\""},
    };
    for (const auto& c : cases) {
        ::DeleteFileW(Output(L"never.png").c_str());
        const TRun run = RunSkinview(c.arguments + out);
        EXPECT_EQ(run.exitCode, 1u) << c.expected << "\n" << run.errors;
        EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
        EXPECT_EQ(::GetFileAttributesW(Output(L"never.png").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// Missing or repeated options, malformed --set forms, unknown controls, out-of-range or unreadable
// scales, and option combinations the parser rejects: all must give 2 and the usage.
TEST(Skinview, BadArgumentsExitWithTwoAndPrintTheUsage) {
    const std::wstring skin = L"--skin " + Quoted(Fixture(L"buttons"));
    const std::wstring out = L" --out " + Quoted(Output(L"never.png"));
    const std::wstring cases[] = {
        L"",
        skin,
        L"--out x.png",
        skin + out + L" --colour red",
        skin + out + L" --set titletext",
        skin + out + L" --set :text=x",
        skin + out + L" --set title:=x",
        skin + out + L" --hover",
        skin + out + L" --skin again",
        skin + out + L" --set nosuch:text=x",
        skin + out + L" --hover nosuch",
        skin + out + L" --press nosuch",
        skin + out + L" --scale",
        skin + out + L" --scale 0.4",
        skin + out + L" --scale 4.5",
        skin + out + L" --scale 1.5x",
        skin + out + L" --scale big",
        L"--check " + skin + out,
        L"--check " + skin + L" --set btn:text=x",
        L"--check --watch " + skin,
        L"--check --check " + skin,
        L"--check " + skin + L" --format xml",
        L"--check " + skin + L" --format",
        skin + out + L" --format json",
        L"--watch " + skin + L" --hover btn",
    };
    for (const std::wstring& arguments : cases) {
        const TRun run = RunSkinview(arguments);
        EXPECT_EQ(run.exitCode, 2u) << run.errors;
        EXPECT_NE(run.errors.find("usage:"), std::string::npos) << run.errors;
    }
    // Both outputs go to the one captured file, so the usage is found there even when it is
    // printed to standard output.
    const TRun help = RunSkinview(L"--help");
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_NE(help.errors.find("usage:"), std::string::npos);
}

// Seeded random command lines from the option words, values and junk: every run ends with one of the
// three exit codes, none crashes or hangs.
TEST(Skinview, SeededRandomCommandLinesEndWithAKnownExitCode) {
    const std::wstring words[] = {
        L"--skin",
        L"--file",
        L"--out",
        L"--set",
        L"--hover",
        L"--press",
        L"--scale",
        L"1.25",
        L"--help",
        L"-",
        L"--",
        Quoted(Fixture(L"buttons")),
        Quoted(Fixture(L"buttons.zip")),
        Quoted(Fixture(L"broken")),
        Quoted(Output(L"fuzz.png")),
        L"main_frame.xml",
        L"btn",
        L"other",
        L"btn:pos=1,2,3,4",
        L"btn:normalimage=",
        L"root:bkcolor=#zz",
        L"::=",
        L"btn:=",
        L"\"\"",
        L"%s%n",
        L"\xFEFF\x263A",
        L"--check",
        L"--format",
        L"json",
    };
    // A fixed seed, so the case number in a failure reproduces the same command line. Each line
    // has 0 to 8 words, and 0 gives an empty command line.
    std::mt19937 random(8);
    for (int i = 0; i < 40; ++i) {
        std::wstring arguments;
        const int count = static_cast<int>(random() % 9);
        for (int k = 0; k < count; ++k) {
            arguments += words[random() % (sizeof(words) / sizeof(words[0]))] + L" ";
        }
        // A hang ends after RunSkinview's 60 s wait with exit code 99, which fails this check.
        const TRun run = RunSkinview(arguments);
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 2)
            << "exit " << run.exitCode << " for case " << i << "\n"
            << run.errors;
    }
}

// The checker's ZIP skin: an included document and a child layout's document with flaws of their own,
// and an included document that is missing.
const char kZipFindings[] =
    "main_frame.xml:6:22: error: cannot read the document \"missing.xml\": Could not find ziped file "
    "[missing-document]\n"
    "part.xml:2:50: warning: \"normalimage\" \"corner\" 20,0,20,0 is wider or taller than the picture "
    "\"tile.png\" (30x30): the nine-grid pieces overlap [corner-too-wide]\n"
    "part.xml:3:28: warning: \"bkcolor\" value \"#00FF00\" has alpha 0: the fill paints nothing (write "
    "#FF00FF00) [transparent-fill]\n"
    "child.xml:2:21: warning: <HorizontalLayout> has no attribute \"sepheight\": it is ignored "
    "[unknown-attribute]\n"
    "child.xml:3:23: error: the picture \"gone.png\" is not in the skin or cannot be decoded: nothing is "
    "drawn [missing-picture]\n";

// Errors among the findings make the exit code 1. The output must match exactly, in order: the
// main document, then part.xml, then child.xml.
TEST(SkinviewCheck, ReportsFindingsOfAZipSourceWithItsIncludedAndChildDocuments) {
    const TRun run = RunSkinview(L"--check --skin " + Quoted(Fixture(L"check.zip")));
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.errors, kZipFindings);
}

// The JSON form must carry what the text form carries: each finding rebuilt from its fields must
// give exactly kZipFindings.
TEST(SkinviewCheck, JsonFindingsParseBackToTheTextOnes) {
    const TRun run = RunSkinview(L"--check --format json --skin " + Quoted(Fixture(L"check.zip")));
    EXPECT_EQ(run.exitCode, 1u);
    Json::Value findings;
    Json::CharReaderBuilder builder;
    std::string problems;
    std::istringstream in(run.errors);
    ASSERT_TRUE(Json::parseFromStream(builder, in, &findings, &problems)) << problems << run.errors;
    ASSERT_TRUE(findings.isArray());
    std::string text;
    for (const Json::Value& f : findings) {
        // Each finding object has exactly six members: file, line, column, severity, message and
        // code.
        ASSERT_EQ(f.size(), 6u);
        text += f["file"].asString() + ":" + std::to_string(f["line"].asInt()) + ":" +
                std::to_string(f["column"].asInt()) + ": " + f["severity"].asString() + ": " +
                f["message"].asString() + " [" + f["code"].asString() + "]\n";
    }
    EXPECT_EQ(text, kZipFindings);
}

// A clean skin prints nothing in text form and an empty array in JSON, both with exit code 0.
TEST(SkinviewCheck, TheShippedSkinIsClean) {
    const TRun run = RunSkinview(L"--check --skin " + Quoted(SourcePath(L"skin")));
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_EQ(run.errors, "");
    const TRun json = RunSkinview(L"--check --format json --skin " + Quoted(SourcePath(L"skin")));
    EXPECT_EQ(json.exitCode, 0u);
    EXPECT_EQ(json.errors, "[]\n");
}

// --watch renders and checks, then again after a file of the folder changes; it runs until stopped.
TEST(SkinviewCheck, WatchChecksAgainWhenAFileChanges) {
    // The skin is copied into a folder of its own, so the test can edit main_frame.xml without
    // touching the fixture.
    const std::wstring folder = Output(L"watched");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::string skin = ReadFileBytes(Fixture(L"buttons\\main_frame.xml"));
    ASSERT_TRUE(WriteFileBytes(folder + L"\\main_frame.xml", skin));
    for (const wchar_t* picture : {L"normal.png", L"hot.png", L"pushed.png"}) {
        ASSERT_TRUE(WriteFileBytes(folder + L"\\" + picture, ReadFileBytes(Fixture(L"buttons\\") + picture)));
    }
    const std::wstring outPath = Output(L"watch.txt");
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(StartSkinview(L"--watch --skin " + Quoted(folder) + L" --out " + Quoted(Output(L"watch.png")),
                              outPath, pi));
    // --watch runs until it is stopped, also when an assertion ends the test early.
    struct TStop {
        PROCESS_INFORMATION& pi;
        // Ends the watcher and closes its handles on every way out of the test.
        ~TStop() {
            ::TerminateProcess(pi.hProcess, 0);
            ::WaitForSingleObject(pi.hProcess, 5000);
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
        }
    } stop{pi};
    // Waits until the output holds the wanted number of rounds, or the process ends, or 30 s pass.
    auto rounds = [&](std::size_t wanted) {
        std::string text;
        // Up to 300 checks of 100 ms each, about 30 s. The wait doubles as the pause between reads
        // and breaks out at once when the process has ended.
        for (int i = 0; i < 300; ++i) {
            text = ReadFileBytes(outPath);
            std::size_t count = 0;
            // Each round writes "skinview: wrote" once, so the count of that text is the number of
            // rounds.
            for (std::size_t at = text.find("skinview: wrote"); at != std::string::npos;
                 at = text.find("skinview: wrote", at + 1)) {
                ++count;
            }
            if (count >= wanted || ::WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) {
                break;
            }
        }
        return text;
    };
    const std::string first = rounds(1);
    EXPECT_NE(first.find("checked main_frame.xml in "), std::string::npos) << first;
    EXPECT_NE(first.find(" ms: 0 errors, 0 warnings, 0 notes"), std::string::npos) << first;
    std::string changed = skin;
    // Replacing the first "#FF000000" (9 characters) with "#000000" gives a colour with alpha 0,
    // which should give exactly one transparent-fill warning in the next round.
    const std::size_t at = changed.find("#FF000000");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 9, "#000000");
    ASSERT_TRUE(WriteFileBytes(folder + L"\\main_frame.xml", changed));
    const std::string second = rounds(2);
    EXPECT_NE(second.find("main_frame.xml:6:67: warning: \"bkcolor\" value \"#000000\" has alpha 0"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find(" ms: 0 errors, 1 warnings, 0 notes"), std::string::npos) << second;
    // A zero wait that times out shows the process is still running; TStop then ends it.
    EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "--watch ended by itself";
}

} // namespace
