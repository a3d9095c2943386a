// PNG pictures read back for comparison with golden ones, pixel by pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <stb_image.h>

#include "tests/common/TestEnv.h"

namespace nudge::test {

struct TPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // False for a missing file or one that is no picture.
    bool Load(const std::wstring& path) {
        const std::string bytes = ReadFileBytes(path);
        if (bytes.empty()) {
            return false;
        }
        int channels = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                  static_cast<int>(bytes.size()), &width, &height, &channels, 4);
        if (pixels == nullptr) {
            return false;
        }
        rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
        stbi_image_free(pixels);
        return true;
    }
    // 0xRRGGBB of a pixel.
    std::uint32_t Rgb(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    }
};

struct TPictureDiff {
    std::size_t differing = 0; // pixels with a channel (alpha included) off by more than the tolerance
    int firstX = -1;
    int firstY = -1;
};

// The pictures must have the same size.
inline TPictureDiff ComparePictures(const TPicture& a, const TPicture& b, int tolerance) {
    TPictureDiff diff;
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c])) > tolerance) {
                if (diff.differing++ == 0) {
                    diff.firstX = static_cast<int>((i / 4) % static_cast<std::size_t>(a.width));
                    diff.firstY = static_cast<int>((i / 4) / static_cast<std::size_t>(a.width));
                }
                break;
            }
        }
    }
    return diff;
}

} // namespace nudge::test
