// skinview run as its users run it: committed skins rendered to PNG and compared with golden pictures,
// and its exit codes with what it prints for bad skins and bad arguments.
//
// Regenerating the goldens after an intended change of the rendering:
//   NUDGE_UPDATE_GOLDENS=1 scripts/test.sh -R skinview_golden
// writes the current pictures over tests/skinview/golden/*.png (check them before committing).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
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

// Fixtures and goldens live under the source tree, while outputs are written under the build tree.
std::wstring Fixture(const std::wstring& relative) {
    return SourcePath(L"tests\\skinview\\fixtures\\" + relative);
}

std::wstring Golden(const std::wstring& name) {
    return SourcePath(L"tests\\skinview\\golden\\" + name);
}

std::wstring Output(const std::wstring& name) {
    return BinaryPath(L"tests\\skinview\\" + name);
}

// The exit code starts at 0xFFFFFFFF, which stays when the output file or the process cannot be
// created; it matches none of the codes 0, 1 or 2 the tests expect.
struct TRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string errors; // what it wrote to standard error
};

// Sends skinview's standard output and standard error to one inheritable file, waits for it to
// exit, then returns the exit code with the file's contents. Because both streams go to one file,
// "errors" also holds what the program prints normally, such as the usage text for --help.
TRun RunSkinview(const std::wstring& arguments) {
    TRun run;
    // A file of its own per run: a console helper of Wine may hold the inherited handle a while longer.
    static int runs = 0;
    const std::wstring errPath = Output(L"stderr" + std::to_wstring(++runs) + L".txt");
    // bInheritHandle is TRUE so the handle can pass to the child through CreateProcessW's inherit
    // flag.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE err =
        ::CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (err == INVALID_HANDLE_VALUE) {
        return run;
    }
    // The executable's path is quoted so a build folder with spaces stays one argument.
    std::wstring cmd = L"\"" + BinaryPath(L"tools\\skinview\\skinview.exe") + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = err;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    const BOOL started =
        ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(err);
    if (!started) {
        return run;
    }
    // After 60 seconds the child is killed with exit code 99. That code is outside 0, 1 and 2, so
    // a hang fails every test's check.
    if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
        ::TerminateProcess(pi.hProcess, 99);
        ::WaitForSingleObject(pi.hProcess, 5000);
    }
    ::GetExitCodeProcess(pi.hProcess, &run.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    run.errors = ReadFileBytes(errPath);
    ::DeleteFileW(errPath.c_str());
    return run;
}

// Anti-aliased text may land a little differently: in pictures with text a pixel counts as different
// beyond 16 in any channel, and at most 1% of the pixels may differ. Pictures without text must match
// but for rounding (2 per channel).
::testing::AssertionResult MatchesGolden(const std::wstring& output, const std::wstring& golden,
                                         bool hasText) {
    // With NUDGE_UPDATE_GOLDENS set, the output is copied over the golden and nothing is compared.
    // A missing output makes CopyFileW fail, which is reported as a failure.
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
    if (a.width != b.width || a.height != b.height) {
        return ::testing::AssertionFailure()
               << "size " << a.width << "x" << a.height << ", golden " << b.width << "x" << b.height;
    }
    const TPictureDiff diff = ComparePictures(a, b, hasText ? 16 : 2);
    // The allowance uses integer division of the pixel count by 100. A 160 x 90 picture has 57600
    // bytes, so 14400 pixels and at most 144 differing. Pictures without text allow none.
    const size_t allowed = hasText ? a.rgba.size() / 4 / 100 : 0;
    if (diff.differing > allowed) {
        return ::testing::AssertionFailure() << diff.differing << " pixels differ (allowed " << allowed
                                             << "), the first at " << diff.firstX << "," << diff.firstY;
    }
    return ::testing::AssertionSuccess();
}

// Quoting keeps paths and values with spaces as one argument; quotes inside the string are not
// escaped.
std::wstring Quoted(const std::wstring& s) {
    return L"\"" + s + L"\"";
}

TEST(Skinview, RendersCommittedSkinsLikeTheirGoldenPictures) {
    const struct {
        const wchar_t* name;
        std::wstring arguments;
        bool hasText;
    } cases[] = {
        {L"labels.png", L"--skin " + Quoted(Fixture(L"labels")), true},
        {L"labels_set.png",
         L"--skin " + Quoted(Fixture(L"labels")) +
             L" --set title:text=First --set \"title:text=Second: a=b\" --set bar:bkcolor=#FF0000FF",
         true},
        {L"buttons.png", L"--skin " + Quoted(Fixture(L"buttons")), false},
        {L"buttons_hover.png", L"--skin " + Quoted(Fixture(L"buttons")) + L" --hover btn", false},
        {L"buttons_press.png", L"--skin " + Quoted(Fixture(L"buttons")) + L" --press btn", false},
        {L"buttons_zip.png",
         L"--skin " + Quoted(Fixture(L"buttons.zip")) + L" --file main_frame.xml --hover other", false},
    };
    // Deleting the old output first means a stale picture cannot pass when a run writes nothing.
    for (const auto& c : cases) {
        const std::wstring out = Output(c.name);
        ::DeleteFileW(out.c_str());
        const TRun run = RunSkinview(c.arguments + L" --out " + Quoted(out));
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
        EXPECT_TRUE(MatchesGolden(out, Golden(c.name), c.hasText))
            << std::string(c.name, c.name + wcslen(c.name));
    }
}

// The program's own skin with each variant's row of the popup's table, as the popup applies it, at 150 %
// and 200 %: the window's size times the scale, the "@2x" pictures (resampled at 150 %).
TEST(Skinview, ThePopupAtDisplayScales) {
    // The variant names are indexed together with kPopupSkinTable rows 0 to 2, and they name the
    // golden files.
    const wchar_t* variants[] = {L"benefit", L"renewal", L"upgrade"};
    for (int i = 0; i < 3; ++i) {
        const PopupSkinRow& row = kPopupSkinTable[i];
        std::wstring settings;
        // Appends one quoted --set "control:attribute=value", so values with commas or spaces stay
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
        // Each scale is paired with the expected width. The height checked below is width × 250 /
        // 350, so 525 gives 375 and 700 gives 500.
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
    // Each case must exit with 1, print its expected text, and write no picture. The picture is
    // deleted before each run so a leftover cannot hide a write.
    for (const auto& c : cases) {
        ::DeleteFileW(Output(L"never.png").c_str());
        const TRun run = RunSkinview(c.arguments + out);
        EXPECT_EQ(run.exitCode, 1u) << c.expected << "\n" << run.errors;
        EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
        EXPECT_EQ(::GetFileAttributesW(Output(L"never.png").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST(Skinview, BadArgumentsExitWithTwoAndPrintTheUsage) {
    const std::wstring skin = L"--skin " + Quoted(Fixture(L"buttons"));
    const std::wstring out = L" --out " + Quoted(Output(L"never.png"));
    // Covers an empty command line, a missing --out or --skin, an unknown option, malformed --set
    // forms, options without values, a repeated --skin, unknown control names, and scales that are
    // out of range, have trailing junk or are not numbers.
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
    };
    for (const std::wstring& arguments : cases) {
        const TRun run = RunSkinview(arguments);
        EXPECT_EQ(run.exitCode, 2u) << run.errors;
        EXPECT_NE(run.errors.find("usage:"), std::string::npos) << run.errors;
    }
    // --help exits with 0 and still prints the usage.
    const TRun help = RunSkinview(L"--help");
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_NE(help.errors.find("usage:"), std::string::npos);
}

// Seeded random command lines from the option words, values and junk: every run ends with one of the
// three exit codes, none crashes or hangs.
TEST(Skinview, SeededRandomCommandLinesEndWithAKnownExitCode) {
    // Mixes options with no values, valid values, quoted paths, a broken skin, and junk such as
    // format directives, empty quotes and non-ASCII characters.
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
    };
    // The fixed seed gives the same 40 command lines on every run, and a failure names its case
    // index.
    std::mt19937 random(8);
    for (int i = 0; i < 40; ++i) {
        std::wstring arguments;
        // From 0 to 8 words per command line, so the empty command line can occur.
        const int count = static_cast<int>(random() % 9);
        for (int k = 0; k < count; ++k) {
            arguments += words[random() % (sizeof(words) / sizeof(words[0]))] + L" ";
        }
        const TRun run = RunSkinview(arguments);
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 2)
            << "exit " << run.exitCode << " for case " << i << "\n"
            << run.errors;
    }
}

} // namespace
