// A skin with every one of these controls, rendered by skinview through a real window's own paint, and
// compared with golden images. A mismatch leaves the rendering next to the test for inspection; to accept
// a deliberate change, copy it over the golden image after looking at it.
#include "tests/common/GoldenPicture.h"
#include "tests/common/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using nudge::test::BinaryPath;
using nudge::test::ComparePictures;
using nudge::test::RunProcess;
using nudge::test::SourcePath;
using nudge::test::TPicture;
using nudge::test::TPictureDiff;

namespace {

// Runs the skinview tool once for each entry of kRenders on controls.xml from the test data
// folder, each time adding that entry's arguments. It then compares the PNG the tool writes with
// the golden image of the same name. Before that comparison, four probe pixels of each golden
// image are checked against the colours the skin should produce, so a golden image that no longer
// shows the skin fails even when the render matches it. A matching render is deleted, and a
// differing one is kept in the binary folder.
struct Render {
    const char* name;
    const wchar_t* arguments;
    // A few pixels the golden image must show, so the golden image itself is checked against the skin.
    struct Probe {
        int x, y;
        std::uint32_t rgb;
        const char* what;
    } probes[4];
};

// Each entry's arguments are appended straight to the common command line, so every non-empty one
// starts with a space; the first entry renders the document as it stands.
const Render kRenders[] = {
    {"controls",
     L"",
     {{150, 10, 0x0000FF, "the tab layout shows its third child (selectedid 2)"},
      {64, 88, 0xFFFF00, "the slider's thumb at value 25"},
      {20, 140, 0xFFFF00, "the child layout's embedded document"},
      {115, 140, 0xFF0000, "the animated picture's first frame"}}},
    {"slider-pressed",
     L" --press slider",
     {{120, 88, 0x00FFFF, "the pushed thumb where the press put it (value 50)"},
      {64, 88, 0x3C0A40, "the fore image cut from the ramp (pixel 60, 10) where the thumb was"},
      {150, 10, 0x0000FF, "the tab layout unchanged"},
      {115, 140, 0xFF0000, "the animated picture's first frame"}}},
    {"settings",
     L" --set tabs:selectedid=0 --set progress:value=100 --set vprogress:value=75 --set slider:value=50"
     L" --hover slider",
     {{150, 10, 0xFF0000, "the first tab"},
      {120, 88, 0xFF00FF, "the hot thumb"},
      {5, 60, 0x0A2740, "the vertical bar filled to 75 with the whole ramp stretched"},
      {4, 31, 0x000340, "the full horizontal bar cut from the ramp at its left end"}}},
};

// Each byte becomes one wide character, which is enough for the plain ASCII render names used
// here.
std::wstring Widen(const char* text) {
    return std::wstring(text, text + strlen(text));
}

} // namespace

TEST(Skinview, RendersMatchTheGoldenImages) {
    const std::wstring skinview = BinaryPath(L"tools\\skinview\\skinview.exe");
    const std::wstring skin = SourcePath(L"tests\\ui\\controls\\extras\\data");
    for (const Render& r : kRenders) {
        SCOPED_TRACE(r.name);
        const std::wstring out =
            BinaryPath(L"tests\\ui\\controls\\extras\\render-" + Widen(r.name) + L".png");
        ::DeleteFileW(out.c_str());
        const auto run = RunProcess(L"\"" + skinview + L"\" --skin \"" + skin +
                                    L"\" --file controls.xml --out \"" + out + L"\"" + r.arguments);
        ASSERT_TRUE(run.started);
        ASSERT_FALSE(run.timedOut);
        // Any non-zero exit fails the entry before a possibly partial picture is loaded.
        ASSERT_EQ(run.exitCode, 0u);

        TPicture actual;
        TPicture golden;
        ASSERT_TRUE(actual.Load(out));
        ASSERT_TRUE(
            golden.Load(SourcePath(L"tests\\ui\\controls\\extras\\golden\\" + Widen(r.name) + L".png")));
        // A size mismatch stops the entry, since a pixel comparison needs equal sizes.
        ASSERT_EQ(actual.width, golden.width);
        ASSERT_EQ(actual.height, golden.height);
        EXPECT_EQ(actual.width, 240);
        EXPECT_EQ(actual.height, 170);
        // The probes read the golden image, not the render; the comparison below then carries them
        // over to the render.
        for (const auto& probe : r.probes) {
            EXPECT_EQ(golden.Rgb(probe.x, probe.y), probe.rgb)
                << probe.what << " at " << probe.x << "," << probe.y;
        }
        // Counts the pixels that differ and gives the position of the first one for the message
        // below.
        const TPictureDiff diff = ComparePictures(actual, golden, 2);
        EXPECT_EQ(diff.differing, 0u)
            << "pixels differ from the golden image, the first at " << diff.firstX << "," << diff.firstY
            << "; the rendering is left in " << std::string(out.begin(), out.end());
        // Only a matching render is deleted; a differing one is left for inspection.
        if (diff.differing == 0) {
            ::DeleteFileW(out.c_str());
        }
    }
}
