// Picture resampling for display scales: a separable Catmull-Rom filter on premultiplied pixels. Widened by
// the reduction when shrinking, so that a picture made for 200 % shown at 150 % is filtered, not decimated.
#include "ui/render/UIRender.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tamsk {

namespace {

// Catmull-Rom (Keys' cubic with a = -0.5): sharp, and exact on pictures that are already at the size.
double CubicWeight(double x) noexcept {
    x = std::fabs(x);
    if (x < 1.0) {
        return (1.5 * x - 2.5) * x * x + 1.0;
    }
    if (x < 2.0) {
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    }
    return 0.0;
}

struct TTap {
    int index;
    float weight;
};

// For each output position, the source positions it reads (clamped to the edges) and their weights,
// normalised to a sum of 1 so that flat areas stay flat.
struct TTaps {
    std::vector<int> first; // per output: index into taps
    std::vector<int> count; // per output: number of taps
    std::vector<TTap> taps;
};

TTaps MakeTaps(int from, int to) {
    TTaps t;
    t.first.resize(static_cast<std::size_t>(to));
    t.count.resize(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(to) / from;
    const double widen = scale < 1.0 ? 1.0 / scale : 1.0;
    const double radius = 2.0 * widen;
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        const int left = static_cast<int>(std::ceil(centre - radius));
        const int right = static_cast<int>(std::floor(centre + radius));
        t.first[static_cast<std::size_t>(i)] = static_cast<int>(t.taps.size());
        double sum = 0.0;
        for (int j = left; j <= right; ++j) {
            const double w = CubicWeight((j - centre) / widen);
            if (w == 0.0) {
                continue;
            }
            t.taps.push_back(TTap{std::clamp(j, 0, from - 1), static_cast<float>(w)});
            sum += w;
        }
        const int n = static_cast<int>(t.taps.size()) - t.first[static_cast<std::size_t>(i)];
        t.count[static_cast<std::size_t>(i)] = n;
        for (int k = 0; k < n; ++k) {
            t.taps[static_cast<std::size_t>(t.first[static_cast<std::size_t>(i)] + k)].weight /=
                static_cast<float>(sum);
        }
    }
    return t;
}

struct TPixelF {
    float b, g, r, a;
};

} // namespace

bool ResamplePremultiplied(const std::uint32_t* source, int width, int height, std::uint32_t* target,
                           int targetWidth, int targetHeight) noexcept {
    if (source == nullptr || target == nullptr || width <= 0 || height <= 0 || targetWidth <= 0 ||
        targetHeight <= 0) {
        return false;
    }
    try {
        const TTaps across = MakeTaps(width, targetWidth);
        const TTaps down = MakeTaps(height, targetHeight);
        // Rows first, into a float image of the target width and the source height.
        std::vector<TPixelF> rows(static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* in = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            TPixelF* out = &rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(targetWidth)];
            for (int x = 0; x < targetWidth; ++x) {
                TPixelF sum{0, 0, 0, 0};
                const int first = across.first[static_cast<std::size_t>(x)];
                for (int k = 0; k < across.count[static_cast<std::size_t>(x)]; ++k) {
                    const TTap& tap = across.taps[static_cast<std::size_t>(first + k)];
                    const std::uint32_t p = in[tap.index];
                    sum.b += tap.weight * static_cast<float>(p & 0xFF);
                    sum.g += tap.weight * static_cast<float>((p >> 8) & 0xFF);
                    sum.r += tap.weight * static_cast<float>((p >> 16) & 0xFF);
                    sum.a += tap.weight * static_cast<float>(p >> 24);
                }
                out[x] = sum;
            }
        }
        for (int y = 0; y < targetHeight; ++y) {
            std::uint32_t* out = target + static_cast<std::size_t>(y) * static_cast<std::size_t>(targetWidth);
            const int first = down.first[static_cast<std::size_t>(y)];
            for (int x = 0; x < targetWidth; ++x) {
                TPixelF sum{0, 0, 0, 0};
                for (int k = 0; k < down.count[static_cast<std::size_t>(y)]; ++k) {
                    const TTap& tap = down.taps[static_cast<std::size_t>(first + k)];
                    const TPixelF& p =
                        rows[static_cast<std::size_t>(tap.index) * static_cast<std::size_t>(targetWidth) +
                             static_cast<std::size_t>(x)];
                    sum.b += tap.weight * p.b;
                    sum.g += tap.weight * p.g;
                    sum.r += tap.weight * p.r;
                    sum.a += tap.weight * p.a;
                }
                // The cubic overshoots at hard edges: alpha within 0-255 and no colour above its alpha, or
                // the premultiplied pixel would blend brighter than white.
                // Rounded by adding a half: the run-time's lround is a call per channel.
                const auto level = [](float v, int top) {
                    const int n = v <= 0.0f ? 0 : static_cast<int>(v + 0.5f);
                    return static_cast<std::uint32_t>(n < top ? n : top);
                };
                const std::uint32_t a = level(sum.a, 255);
                const int top = static_cast<int>(a);
                out[x] = (a << 24) | (level(sum.r, top) << 16) | (level(sum.g, top) << 8) | level(sum.b, top);
            }
        }
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace Tamsk
