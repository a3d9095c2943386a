// Animated pictures from damaged files: thousands of seeded mutations of a real three-frame GIF are loaded,
// painted and stepped through their frames. Nothing may crash or hang; a picture that cannot be decoded
// leaves the control blank and not playing.
#include "tests/ui/controls/extras/ExtrasHost.h"
#include "tests/ui/render/RenderCanvas.h"

#include "ui/controls/UIContainer.h"
#include "ui/controls/UIGifAnim.h"
#include "ui/core/UIResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

using namespace Tamsk;

namespace {

// With keepHeader the signature and screen descriptor stay whole, so the damage reaches the frames.
std::string Mutate(const std::string& original, std::mt19937& rng, bool keepHeader) {
    std::string bytes = original;
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> byte(0, 255);
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t from = keepHeader ? std::min<size_t>(13, bytes.size() - 1) : 0;
        const size_t at = from + rng() % (bytes.size() - from);
        switch (kind(rng)) {
        case 0: // a random byte
        case 1:
            bytes[at] = static_cast<char>(byte(rng));
            break;
        case 2: // one bit
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
            break;
        case 3: // cut short
            bytes.resize(at);
            break;
        case 4: // a run of 0xFF, which reads as huge sizes and counts
            bytes.replace(at, std::min<size_t>(4, bytes.size() - at), 4, '\xFF');
            break;
        default: // an inserted byte
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(byte(rng)));
            break;
        }
    }
    return bytes;
}

} // namespace

TEST(GifBadInput, MutatedPicturesNeverCrash) {
    SetSkinArchive(L"", false);
    SetResourceFolder(nudge::test::SourcePath(L"tests\\ui\\controls\\extras\\data").c_str());
    const std::string original =
        nudge::test::ReadFileBytes(nudge::test::SourcePath(L"tests\\ui\\controls\\extras\\data\\three.gif"));
    ASSERT_FALSE(original.empty());

    extrastest::Host host(100, 40);
    ASSERT_TRUE(host.Ok());
    auto* root = new CContainerUI;
    auto* gif = new CGifAnimUI;
    ASSERT_TRUE(root->AddChild(gif));
    host.Attach(root, RECT{0, 0, 40, 20});
    rendertest::Canvas canvas(100, 40);
    ASSERT_TRUE(canvas.Ok());

    // Two names taken in turn: a picture name equal to the current one would not load again.
    const std::wstring paths[2] = {nudge::test::BinaryPath(L"tests\\ui\\controls\\extras\\mutated-a.gif"),
                                   nudge::test::BinaryPath(L"tests\\ui\\controls\\extras\\mutated-b.gif")};
    std::mt19937 rng(20261211);
    int decoded = 0;
    constexpr int kRounds = 2000;
    for (int round = 0; round < kRounds; ++round) {
        const std::wstring& path = paths[round % 2];
        ASSERT_TRUE(nudge::test::WriteFileBytes(path, Mutate(original, rng, round % 4 != 0)))
            << "round " << round;
        gif->SetPicture(path.c_str());
        gif->Paint(canvas.Dc(), RECT{0, 0, 100, 40});
        if (!gif->HasPicture()) {
            EXPECT_FALSE(gif->IsPlaying()) << "round " << round;
            continue;
        }
        ++decoded;
        EXPECT_GT(gif->GetFrameCount(), 0u) << "round " << round;
        // Step through more frames than the picture has, painting each.
        for (int step = 0; step < 4; ++step) {
            TControlEventUI tick;
            tick.Type = EventTimer;
            tick.wParam = CGifAnimUI::FrameTimerId;
            gif->DispatchEvent(tick);
            EXPECT_LT(gif->GetCurrentFrame(), gif->GetFrameCount()) << "round " << round;
            gif->Paint(canvas.Dc(), RECT{0, 0, 100, 40});
        }
    }
    std::printf("%d of %d mutated pictures decoded\n", decoded, kRounds);
    EXPECT_GT(decoded, 0) << "some mutations leave a readable picture";
    EXPECT_LT(decoded, kRounds) << "and some do not";
    for (const std::wstring& path : paths) {
        ::DeleteFileW(path.c_str());
    }
}
