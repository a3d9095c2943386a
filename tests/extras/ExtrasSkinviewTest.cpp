// A skin with every one of these controls, rendered by skinview through a real window's own paint, and
// compared with golden images. A mismatch leaves the rendering next to the test for inspection; to accept
// a deliberate change, copy it over the golden image after looking at it.
#include "tests/common/TestEnv.h"

#include <stb_image.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using nudge::test::BinaryPath;
using nudge::test::ReadFileBytes;
using nudge::test::RunProcess;
using nudge::test::SourcePath;

namespace {

// Decoded image held as tightly packed RGBA bytes, four per pixel in row order, so a pixel's
// offset is (y * width + x) * 4.
struct Picture {
    int width = 0;
    int height = 0;
    std::string rgba;
    // Returns false when the file reads back empty or stb_image cannot decode it; on success rgba
    // holds exactly width * height * 4 bytes.
    bool Load(const std::wstring& path) {
        const std::string bytes = ReadFileBytes(path);
        if (bytes.empty()) {
            return false;
        }
        int channels = 0;
        // The last argument forces four channels whatever the file stores, so grey or RGB images
        // still fill rgba at four bytes a pixel; channels only receives the stored count.
        stbi_uc* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                  static_cast<int>(bytes.size()), &width, &height, &channels, 4);
        if (pixels == nullptr) {
            return false;
        }
        rgba.assign(reinterpret_cast<const char*>(pixels), static_cast<size_t>(width) * height * 4);
        stbi_image_free(pixels);
        return true;
    }
    // 0xRRGGBB of a pixel.
    std::uint32_t At(int x, int y) const {
        // x and y are not checked and must lie inside the image.
        const auto* p =
            reinterpret_cast<const std::uint8_t*>(rgba.data()) + (static_cast<size_t>(y) * width + x) * 4;
        // Alpha is dropped and red lands in the high byte, so opaque yellow (255, 255, 0) reads as
        // 0xFFFF00.
        return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    }
};

// One skinview run: name picks both the output and golden file names, and arguments is appended as
// it stands to the command line, so a non-empty value must begin with a space.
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

// Probe colours are exact and are checked against the golden image only, while the rendering is
// matched against the golden image with a small tolerance.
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

// Widens each byte to one wide character, which is right only for ASCII names like those in
// kRenders.
std::wstring Widen(const char* text) {
    return std::wstring(text, text + strlen(text));
}

} // namespace

TEST(Skinview, RendersMatchTheGoldenImages) {
    const std::wstring skinview = BinaryPath(L"tools\\skinview\\skinview.exe");
    const std::wstring skin = SourcePath(L"tests\\extras\\data");
    for (const Render& r : kRenders) {
        SCOPED_TRACE(r.name);
        // Deleting any earlier rendering first means a run that writes nothing fails to load
        // instead of passing on a stale file.
        const std::wstring out = BinaryPath(L"tests\\extras\\render-" + Widen(r.name) + L".png");
        ::DeleteFileW(out.c_str());
        const auto run = RunProcess(L"\"" + skinview + L"\" --skin \"" + skin +
                                    L"\" --file controls.xml --out \"" + out + L"\"" + r.arguments);
        ASSERT_TRUE(run.started);
        ASSERT_FALSE(run.timedOut);
        // ASSERT rather than EXPECT: without a started, finished and successful run there is no
        // picture to compare, so the rest of this render is skipped.
        ASSERT_EQ(run.exitCode, 0u);

        Picture actual;
        Picture golden;
        ASSERT_TRUE(actual.Load(out));
        ASSERT_TRUE(golden.Load(SourcePath(L"tests\\extras\\golden\\" + Widen(r.name) + L".png")));
        // Equal sizes are required before the pixel loop, which indexes both buffers with the
        // golden width and height.
        ASSERT_EQ(actual.width, golden.width);
        ASSERT_EQ(actual.height, golden.height);
        EXPECT_EQ(actual.width, 240);
        EXPECT_EQ(actual.height, 170);
        for (const auto& probe : r.probes) {
            EXPECT_EQ(golden.At(probe.x, probe.y), probe.rgb)
                << probe.what << " at " << probe.x << "," << probe.y;
        }
        // Counts every differing pixel but reports only the first position, so one broken render
        // gives one failure line plus the total check below.
        int differing = 0;
        for (int y = 0; y < golden.height; ++y) {
            for (int x = 0; x < golden.width; ++x) {
                const auto* a =
                    reinterpret_cast<const std::uint8_t*>(actual.rgba.data()) + (y * golden.width + x) * 4;
                const auto* g =
                    reinterpret_cast<const std::uint8_t*>(golden.rgba.data()) + (y * golden.width + x) * 4;
                bool same = true;
                // A pixel matches when every channel, alpha included, is within 2 of the golden
                // one: 200 against 202 passes, 200 against 203 does not.
                for (int c = 0; c < 4; ++c) {
                    same = same && std::abs(a[c] - g[c]) <= 2;
                }
                if (!same && differing++ == 0) {
                    ADD_FAILURE() << "first difference at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "pixels differ from the golden image; the rendering is left in "
                                << std::string(out.begin(), out.end());
        // A matching rendering is removed; a mismatching one stays next to the test for
        // inspection.
        if (differing == 0) {
            ::DeleteFileW(out.c_str());
        }
    }
}
