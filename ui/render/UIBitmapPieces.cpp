// Nine-grid piece geometry, tiling arithmetic, pixel conversion, HSL and the pixel-buffer helpers:
// everything of the renderer that needs no device.
#include "ui/render/UIRender.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Defined only for GCC-compatible compilers on x86, where the AVX2 row routine below can be
// compiled for that one function and chosen at run time.
#define TAMSK_X86_DISPATCH 1
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tamsk {

namespace {

// Both rectangles must have positive overlap on each axis; because the comparison is strict,
// rectangles that only share an edge do not intersect.
bool Intersects(const RECT& a, const RECT& b) {
    if (IsEmptyRect(a) || IsEmptyRect(b)) {
        return false;
    }
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
// The sums and differences of 32-bit coordinates are formed in 64 bits by the callers, so clamping
// to the int range here makes an overflowing coordinate saturate instead of wrapping to the
// opposite sign.
RECT MakeRect(long long l, long long t, long long r, long long b) {
    auto clamp = [](long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return RECT{clamp(l), clamp(t), clamp(r), clamp(b)};
}

// Holds the paint rectangle by reference, so a sink must not outlive the rectangle it was built
// from; every piece of one call goes through the same callback and context.
struct TPieceSink {
    const RECT& paint;
    BitmapPieceFn visit;
    void* context;

    // A piece is passed on whole, never clipped to the paint rectangle; it is dropped only if its
    // source is empty or its target misses the paint area.
    void Emit(const RECT& target, const RECT& source, bool oneToOne) const {
        if (IsEmptyRect(source) || !Intersects(target, paint)) {
            return;
        }
        TBitmapPieceUI piece;
        piece.rcTarget = target;
        piece.rcSource = source;
        piece.bOneToOne = oneToOne;
        visit(piece, context);
    }
};

// The first tile index whose tile [origin + i * step, origin + (i + 1) * step) can reach `from`.
long long FirstTile(long long origin, long long step, long long from) {
    // Integer division gives the tile containing `from`; e.g. origin 10, step 16, from 45 gives
    // (45 - 10) / 16 = 2, and tile 2 spans [42, 58). A `from` at or before the origin starts at
    // tile 0, and step must be positive.
    return from > origin ? (from - origin) / step : 0;
}

// t is the destination centre cell; sl and st are the source centre's origin and sw by sh its
// size. Untiled, the whole source centre is stretched over t as one piece.
void EmitCentre(const TPieceSink& sink, const RECT& t, long long sl, long long st, long long sw, long long sh,
                bool tiledX, bool tiledY) {
    if (!tiledX && !tiledY) {
        sink.Emit(t, MakeRect(sl, st, sl + sw, st + sh), false);
        return;
    }
    // A tile step of 0 has no tiles to count: such a cell draws nothing.
    if ((tiledX && sw <= 0) || (tiledY && sh <= 0)) {
        return;
    }
    const long long tw = RectWidth(t);
    const long long th = RectHeight(t);
    // Only the tiles that can meet the paint rectangle are walked; the others would be skipped anyway.
    const RECT& p = sink.paint;
    if (tiledX && tiledY) {
        // Column count rounds up so a partial last tile is kept: tw 50 and sw 16 give 4 columns,
        // and the last one is min(16, 50 - 48) = 2 wide.
        const long long columns = (tw + sw - 1) / sw;
        const long long rows = (th + sh - 1) / sh;
        for (long long j = FirstTile(t.top, sh, p.top); j < rows; ++j) {
            const long long y = t.top + j * sh;
            // Rows are walked top-down, so once a row starts at or below the paint bottom no later
            // row can meet it.
            if (y >= p.bottom) {
                break;
            }
            const long long h = std::min(sh, t.bottom - y);
            for (long long i = FirstTile(t.left, sw, p.left); i < columns; ++i) {
                const long long x = t.left + i * sw;
                if (x >= p.right) {
                    break;
                }
                const long long w = std::min(sw, t.right - x);
                // Partial tiles cut the source to the same width and height as the target, so
                // every tile in the two-way case is an unscaled copy; in the one-axis cases below
                // the other axis is stretched, hence false.
                sink.Emit(MakeRect(x, y, x + w, y + h), MakeRect(sl, st, sl + w, st + h), true);
            }
        }
    } else if (tiledX) {
        const long long columns = (tw + sw - 1) / sw;
        for (long long i = FirstTile(t.left, sw, p.left); i < columns; ++i) {
            const long long x = t.left + i * sw;
            if (x >= p.right) {
                break;
            }
            const long long w = std::min(sw, t.right - x);
            sink.Emit(MakeRect(x, t.top, x + w, t.bottom), MakeRect(sl, st, sl + w, st + sh), false);
        }
    } else {
        const long long rows = (th + sh - 1) / sh;
        for (long long j = FirstTile(t.top, sh, p.top); j < rows; ++j) {
            const long long y = t.top + j * sh;
            if (y >= p.bottom) {
                break;
            }
            const long long h = std::min(sh, t.bottom - y);
            sink.Emit(MakeRect(t.left, y, t.right, y + h), MakeRect(sl, st, sl + sw, st + h), false);
        }
    }
}

} // namespace

// d is the destination, s the source, and c the four corner insets shared by both. Pieces go out
// as centre (unless hole), then top-left, top, top-right, left, right, bottom-left, bottom and
// bottom-right.
void ForEachBitmapPiece(const RECT& d, const RECT& paint, const RECT& s, const RECT& c, bool blending,
                        bool hole, bool tiledX, bool tiledY, BitmapPieceFn visit, void* context) noexcept {
    if (visit == nullptr) {
        return;
    }
    const TPieceSink sink{paint, visit, context};
    const bool noCorners = c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0;
    // Tiling flags do not matter here since sizes already match. Example: d (100,50,200,150) and
    // paint (120,0,300,80) give t (120,50,200,80), copied from s.left + 20, s.top + 0, 80 by 30.
    if (!blending && noCorners && RectWidth(d) == RectWidth(s) && RectHeight(d) == RectHeight(s)) {
        // Exact size, opaque, no corners: one copy of the part inside the paint rectangle.
        RECT t{std::max(d.left, paint.left), std::max(d.top, paint.top), std::min(d.right, paint.right),
               std::min(d.bottom, paint.bottom)};
        if (!IsEmptyRect(t)) {
            const long long sl = static_cast<long long>(s.left) + (t.left - d.left);
            const long long st = static_cast<long long>(s.top) + (t.top - d.top);
            sink.Emit(t, MakeRect(sl, st, sl + RectWidth(t), st + RectHeight(t)), true);
        }
        return;
    }

    // The source centre size can be zero or negative when the insets exceed the source; EmitCentre
    // then draws nothing for a tiled axis, and a stretched empty source is dropped by the sink.
    const long long sw = static_cast<long long>(RectWidth(s)) - c.left - c.right;
    const long long sh = static_cast<long long>(RectHeight(s)) - c.top - c.bottom;
    const long long dl = d.left, dt = d.top, dr = d.right, db = d.bottom;
    const long long sl = s.left, st = s.top, sr = s.right, sb = s.bottom;
    const long long cl = c.left, ct = c.top, cr = c.right, cb = c.bottom;

    if (!hole) {
        const RECT t = MakeRect(dl + cl, dt + ct, dr - cr, db - cb);
        if (Intersects(t, paint)) {
            EmitCentre(sink, t, sl + cl, st + ct, sw, sh, tiledX, tiledY);
        }
    }
    // A corner needs both of its insets positive, while an edge strip needs only its own inset;
    // edge strips are stretched lengthwise between the corners.
    if (cl > 0 && ct > 0) {
        sink.Emit(MakeRect(dl, dt, dl + cl, dt + ct), MakeRect(sl, st, sl + cl, st + ct), false);
    }
    if (ct > 0) {
        sink.Emit(MakeRect(dl + cl, dt, dr - cr, dt + ct), MakeRect(sl + cl, st, sl + cl + sw, st + ct),
                  false);
    }
    if (cr > 0 && ct > 0) {
        sink.Emit(MakeRect(dr - cr, dt, dr, dt + ct), MakeRect(sr - cr, st, sr, st + ct), false);
    }
    if (cl > 0) {
        sink.Emit(MakeRect(dl, dt + ct, dl + cl, db - cb), MakeRect(sl, st + ct, sl + cl, st + ct + sh),
                  false);
    }
    if (cr > 0) {
        sink.Emit(MakeRect(dr - cr, dt + ct, dr, db - cb), MakeRect(sr - cr, st + ct, sr, st + ct + sh),
                  false);
    }
    if (cl > 0 && cb > 0) {
        sink.Emit(MakeRect(dl, db - cb, dl + cl, db), MakeRect(sl, sb - cb, sl + cl, sb), false);
    }
    if (cb > 0) {
        sink.Emit(MakeRect(dl + cl, db - cb, dr - cr, db), MakeRect(sl + cl, sb - cb, sl + cl + sw, sb),
                  false);
    }
    if (cr > 0 && cb > 0) {
        sink.Emit(MakeRect(dr - cr, db - cb, dr, db), MakeRect(sr - cr, sb - cb, sr, sb), false);
    }
}

// Each RGBA byte quad becomes one word with alpha in the top byte and red at bit 16. Partly
// transparent channels are premultiplied with truncation, e.g. r 200 at a 128 gives 25600 / 255 =
// 100.
bool PremultiplyPixels(const std::uint8_t* rgba, std::uint32_t* bgra, std::size_t count,
                       DWORD mask) noexcept {
    bool hasAlpha = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2], a = rgba[4 * i + 3];
        std::uint32_t pixel;
        if (a == 255) {
            pixel = 0xFF000000u | (r << 16) | (g << 8) | b;
        } else {
            pixel = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
            hasAlpha = true;
        }
        // The mask is compared against the packed, premultiplied word, so it must be given in that
        // form; a match becomes fully transparent zero.
        if (pixel == mask) {
            pixel = 0;
            hasAlpha = true;
        }
        bgra[i] = pixel;
    }
    // True when any pixel was not fully opaque or was masked out; an empty input returns false.
    return hasAlpha;
}

// All four bytes, alpha included, go through the same formula and are capped at 255.
std::uint32_t BlendPremultipliedPixel(std::uint32_t src, std::uint32_t dst, BYTE fade) noexcept {
    // Source scaled by the constant alpha first, then source over destination, rounding as msimg32 does.
    auto scale = [](std::uint32_t v, std::uint32_t by) { return (v * by + 127) / 255; };
    // Example: source alpha 255 with fade 128 gives (32640 + 127) / 255 = 128, so a destination
    // channel of 200 keeps (200 * 127 + 127) / 255 = 100.
    const std::uint32_t sa = scale(src >> 24, fade);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t s = scale((src >> shift) & 0xFF, fade);
        const std::uint32_t d = (dst >> shift) & 0xFF;
        const std::uint32_t v = std::min<std::uint32_t>(255, s + scale(d, 255 - sa));
        out |= v << shift;
    }
    return out;
}

// Returns the base-2 logarithm of the largest power of two not above steps, limited to 1 through
// 6; e.g. 40 gives 5, and anything below 4, including zero or negative, gives 1.
int GradientBandShift(int steps) noexcept {
    if (steps >= 64) {
        return 6;
    }
    if (steps >= 32) {
        return 5;
    }
    if (steps >= 16) {
        return 4;
    }
    if (steps >= 8) {
        return 3;
    }
    if (steps >= 4) {
        return 2;
    }
    return 1;
}

namespace {

// Callers pass t from about -1/3 to 4/3, so a single wrap brings it into range; the value rises
// from p to q over the first sixth, holds q to one half, falls back to p by two thirds, and stays
// at p.
double HueToChannel(double p, double q, double t) {
    if (t < 0) {
        t += 1;
    }
    if (t > 1) {
        t -= 1;
    }
    if (6 * t < 1) {
        return p + (q - p) * 6 * t;
    }
    if (2 * t < 1) {
        return q;
    }
    if (3 * t < 2) {
        return p + (q - p) * (2.0 / 3.0 - t) * 6;
    }
    return p;
}

// Out-of-range results from scaled saturation or lightness are clamped, and the product is
// truncated, so 0.5 becomes 127, not 128.
DWORD ToByte(double v) {
    const double scaled = std::clamp(v * 255.0, 0.0, 255.0);
    return static_cast<DWORD>(scaled);
}

} // namespace

// Hue is an offset in degrees around 180, while saturation and lightness are percentages; each of
// 180, 100 and 100 leaves its component unchanged.
DWORD CRendererUI::AdjustColorHsl(DWORD color, int hue, int saturation, int lightness) noexcept {
    // The neutral setting returns the colour exactly instead of passing it through doubles and the
    // truncating ToByte.
    if (hue == 180 && saturation == 100 && lightness == 100) {
        return color;
    }
    // The low byte plays "red" and the third byte "blue"; both directions use the same roles, so the
    // exchange cancels out.
    const double x = (color & 0xFF) / 255.0;
    const double y = ((color >> 8) & 0xFF) / 255.0;
    const double z = ((color >> 16) & 0xFF) / 255.0;
    const double mx = std::max({x, y, z});
    const double mn = std::min({x, y, z});
    double h = 0;
    double s = 0;
    double l = (mx + mn) / 2;
    if (mx != mn) {
        const double d = mx - mn;
        s = 2 * l <= 1 ? d / (mx + mn) : d / (2 - mx - mn);
        double k;
        double f;
        // The hue sector comes from which channel is smallest: x 1, y 0, z 0 takes k 5 and f -1,
        // giving v 6, wrapped to 0 degrees; y alone at 1 takes k 3 and f 1, giving 120 degrees.
        if (x == mn) {
            k = 3;
            f = y - z;
        } else if (y == mn) {
            k = 5;
            f = z - x;
        } else {
            k = 1;
            f = x - y;
        }
        double v = k - f / d;
        if (v >= 6) {
            v -= 6;
        }
        h = 60 * v;
    }
    // The shifted hue may reach beyond 360, which HueToChannel's wrap absorbs; a result of zero or
    // below is moved up by a full turn.
    h = h + hue - 180;
    if (h <= 0) {
        h += 360;
    }
    // Neither factor is capped, so saturation or lightness can pass 1; the channel results are
    // clamped by ToByte.
    s = s * saturation / 100.0;
    l = l * lightness / 100.0;

    const double q = 2 * l < 1 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const double t = h / 360.0;
    const DWORD nx = ToByte(HueToChannel(p, q, t + 1.0 / 3.0));
    const DWORD ny = ToByte(HueToChannel(p, q, t));
    const DWORD nz = ToByte(HueToChannel(p, q, t - 1.0 / 3.0));
    // The top byte is kept as it was, and each channel returns to the byte it was read from.
    return (color & 0xFF000000u) | (nz << 16) | (ny << 8) | nx;
}

namespace {

// bits holds 32-bit pixels with rowWidth pixels per row. Left, right and top are clipped to the
// buffer, but the bottom is not, so rc.bottom must stay within the buffer's rows.
template <typename F> void ForEachPixel(void* bits, int rowWidth, const RECT& rc, F&& f) {
    if (bits == nullptr || rowWidth <= 0) {
        return;
    }
    const LONG left = std::max<LONG>(rc.left, 0);
    const LONG right = std::min<LONG>(rc.right, rowWidth);
    const LONG top = std::max<LONG>(rc.top, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (LONG yy = top; yy < rc.bottom; ++yy) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(yy) * static_cast<std::size_t>(rowWidth);
        for (LONG xx = left; xx < right; ++xx) {
            f(row[xx]);
        }
    }
}

} // namespace

void CRendererUI::ClearBitmapRect(void* bits, int rowWidth, const RECT& rc) noexcept {
    ForEachPixel(bits, rowWidth, rc, [](std::uint32_t& px) { px = 0; });
}

namespace {

// This pass runs over the whole window at every frame. "Alpha 0 and some colour" is one unsigned test:
// 1 <= px <= 0x00FFFFFF.
inline std::uint32_t OpaqueIfGdiDrawn(std::uint32_t px) noexcept {
    // Subtracting 1 wraps zero to 0xFFFFFFFF, so only values 1 to 0x00FFFFFF pass.
    const std::uint32_t drawn = static_cast<std::uint32_t>(px - 1u < 0x00FFFFFFu);
    // A passing pixel gets an opaque alpha: 0x00123456 becomes 0xFF123456, while 0 and any pixel
    // with alpha set are unchanged.
    return px | ((0u - drawn) & 0xFF000000u);
}

void RestoreOpaqueAlphaRow(std::uint32_t* row, LONG count) noexcept {
    LONG xx = 0;
#if defined(__SSE2__)
    // Eight pixels at a time. SSE2 compares only signed lanes, so the unsigned test is moved by
    // 0x80000000: px - 1 + 0x80000000 < 0x80FFFFFF, signed. Most of a composed window is opaque or
    // untouched, so a block without GDI-drawn pixels is left unwritten.
    const __m128i bias = _mm_set1_epi32(0x7FFFFFFF);
    // Adding 0x7FFFFFFF is subtracting 1 and adding 0x80000000 modulo 2^32, and this limit is
    // 0x80FFFFFF read as signed.
    const __m128i limit = _mm_set1_epi32(INT32_MIN + 0x00FFFFFF);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Each step loads two 128-bit blocks; any remaining pixels fall through to the scalar loop
    // below.
    for (; xx + 8 <= count; xx += 8) {
        auto* at = reinterpret_cast<__m128i*>(row + xx);
        const __m128i a = _mm_loadu_si128(at);
        const __m128i b = _mm_loadu_si128(at + 1);
        const __m128i drawnA = _mm_cmplt_epi32(_mm_add_epi32(a, bias), limit);
        const __m128i drawnB = _mm_cmplt_epi32(_mm_add_epi32(b, bias), limit);
        if (_mm_movemask_epi8(_mm_or_si128(drawnA, drawnB)) == 0) {
            continue;
        }
        _mm_storeu_si128(at, _mm_or_si128(a, _mm_and_si128(drawnA, alpha)));
        _mm_storeu_si128(at + 1, _mm_or_si128(b, _mm_and_si128(drawnB, alpha)));
    }
#endif
    for (; xx < count; ++xx) {
        row[xx] = OpaqueIfGdiDrawn(row[xx]);
    }
}

#if defined(TAMSK_X86_DISPATCH)
// The same with AVX2, sixteen pixels a step, on processors that have it (chosen at run time: the
// targets themselves assume no more than SSE2, or nothing at all on i686).
__attribute__((target("avx2"))) void RestoreOpaqueAlphaRowAvx2(std::uint32_t* row, LONG count) noexcept {
    LONG xx = 0;
    const __m256i bias = _mm256_set1_epi32(0x7FFFFFFF);
    const __m256i limit = _mm256_set1_epi32(INT32_MIN + 0x00FFFFFF);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; xx + 16 <= count; xx += 16) {
        auto* at = reinterpret_cast<__m256i*>(row + xx);
        const __m256i a = _mm256_loadu_si256(at);
        const __m256i b = _mm256_loadu_si256(at + 1);
        // AVX2 offers only a greater-than compare, so the operands are swapped to test limit > px
        // + bias.
        const __m256i drawnA = _mm256_cmpgt_epi32(limit, _mm256_add_epi32(a, bias));
        const __m256i drawnB = _mm256_cmpgt_epi32(limit, _mm256_add_epi32(b, bias));
        // testz is nonzero only when no lane of either half matched, and such a block is skipped.
        if (_mm256_testz_si256(_mm256_or_si256(drawnA, drawnB), _mm256_or_si256(drawnA, drawnB))) {
            continue;
        }
        _mm256_storeu_si256(at, _mm256_or_si256(a, _mm256_and_si256(drawnA, alpha)));
        _mm256_storeu_si256(at + 1, _mm256_or_si256(b, _mm256_and_si256(drawnB, alpha)));
    }
    for (; xx < count; ++xx) {
        row[xx] = OpaqueIfGdiDrawn(row[xx]);
    }
}
#endif

using RestoreRowFn = void (*)(std::uint32_t*, LONG) noexcept;

RestoreRowFn PickRestoreRow() noexcept {
#if defined(TAMSK_X86_DISPATCH)
    // Sets up the processor-feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return &RestoreOpaqueAlphaRowAvx2;
    }
#endif
    return &RestoreOpaqueAlphaRow;
}

} // namespace

void CRendererUI::RestoreOpaqueAlpha(void* bits, int rowWidth, const RECT& rc) noexcept {
    if (bits == nullptr || rowWidth <= 0) {
        return;
    }
    const LONG left = std::max<LONG>(rc.left, 0);
    const LONG right = std::min<LONG>(rc.right, rowWidth);
    const LONG top = std::max<LONG>(rc.top, 0);
    if (right <= left) {
        return;
    }
    // The routine is picked once, on the first call, and reused; a C++ static local is initialised
    // only once, even if several threads reach it.
    static const RestoreRowFn restoreRow = PickRestoreRow();
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (LONG yy = top; yy < rc.bottom; ++yy) {
        // Each row pointer is already offset by the clipped left edge, and the count is positive
        // because of the check above.
        restoreRow(pixels + static_cast<std::size_t>(yy) * static_cast<std::size_t>(rowWidth) + left,
                   right - left);
    }
}

} // namespace Tamsk
