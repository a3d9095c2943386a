// The renderer's device operations: decoding into DIB sections, bitmap pieces through AlphaBlend or the
// own blend, fills, gradients, strokes and the clip scope.
#include "ui/render/UIRender.h"

#include "ui/core/UIResourceRecords.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Tamsk {

namespace {

namespace gp = Gdiplus::DllExports;

using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using GradientFillFn = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// The two msimg32 exports this file calls. A null member means the lookup failed, and callers then
// take their own path: OwnAlphaBlend for blending, solid bands for gradients.
struct TMsimgEntries {
    AlphaBlendFn alphaBlend = nullptr;
    GradientFillFn gradientFill = nullptr;
};

// Found once, on the UI thread, at the first draw that needs them.
const TMsimgEntries& MsimgEntries() noexcept {
    // A function-local static is initialised once, on first use, and kept for the life of the
    // process. A failed lookup is kept too: null entries are never looked up again.
    static const TMsimgEntries entries = [] {
        TMsimgEntries e;
        // GetModuleHandleW only finds the module when it is already loaded in the process, and it
        // takes no reference to it.
        HMODULE module = ::GetModuleHandleW(L"msimg32.dll");
        if (module == nullptr) {
            // Only from the system folder: a msimg32.dll next to the program must never be picked up.
            module = ::LoadLibraryExW(L"msimg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        }
        // If neither call produced a module, both members stay null.
        if (module != nullptr) {
            // GetProcAddress returns a generic FARPROC. The cast goes through void* to give the
            // pointer the AlphaBlend signature declared above.
            e.alphaBlend = reinterpret_cast<AlphaBlendFn>(
                reinterpret_cast<void*>(::GetProcAddress(module, "AlphaBlend")));
            e.gradientFill = reinterpret_cast<GradientFillFn>(
                reinterpret_cast<void*>(::GetProcAddress(module, "GradientFill")));
        }
        return e;
    }();
    return entries;
}

// Drops the alpha byte and reorders the rest for GDI. For example, 0x80FF8000 becomes RGB(255,
// 128, 0), which is 0x000080FF.
COLORREF ToColorRef(DWORD argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Owns the stb_image buffer, so every early return in CreatePremultipliedBitmap frees it.
struct TStbPixels {
    stbi_uc* p = nullptr;
    ~TStbPixels() {
        if (p != nullptr) {
            stbi_image_free(p);
        }
    }
};

} // namespace

// A negative height makes the DIB top-down, with row 0 at the lowest address. At 32 bits each
// pixel is one uint32 in BGRA byte order, and rows need no padding. For example, width 3 and
// height 2 give 6 contiguous pixels.
BITMAPINFO CRendererUI::TopDownDibInfo(int width, int height) noexcept {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

// Returns null for a non-positive size or a null bits pointer. *bits is written only on success.
HBITMAP CRendererUI::CreateTopDownDib(HDC hdc, int width, int height, void** bits) noexcept {
    if (width <= 0 || height <= 0 || bits == nullptr) {
        return nullptr;
    }
    const BITMAPINFO bmi = TopDownDibInfo(width, height);
    void* p = nullptr;
    HBITMAP bmp = ::CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    // A bitmap whose pixel pointer came back null is deleted, because nothing could write its
    // pixels.
    if (bmp == nullptr || p == nullptr) {
        if (bmp != nullptr) {
            ::DeleteObject(bmp);
        }
        return nullptr;
    }
    *bits = p;
    return bmp;
}

// The blend used when msimg32 has no AlphaBlend: the destination area and the stretched source go into
// two 32-bit bitmaps of the target size and are combined pixel by pixel. False when a bitmap could not
// be made.
bool OwnAlphaBlend(HDC dst, const RECT& target, HDC src, const RECT& source, BYTE fade) noexcept {
    // The target's size is the size of both scratch bitmaps, so no scaling is left for the pixel
    // loop.
    const int w = RectWidth(target);
    const int h = RectHeight(target);
    if (w <= 0 || h <= 0 || RectWidth(source) <= 0 || RectHeight(source) <= 0) {
        return false;
    }
    CUniqueDcUI dstDc(::CreateCompatibleDC(dst));
    CUniqueDcUI srcDc(::CreateCompatibleDC(dst));
    if (!dstDc || !srcDc) {
        return false;
    }
    void* dstBits = nullptr;
    void* srcBits = nullptr;
    // Both DIBs are top-down 32-bit bitmaps of the same size, so pixel i of one lies under pixel i
    // of the other.
    CUniqueBitmapUI dstBmp(CRendererUI::CreateTopDownDib(dst, w, h, &dstBits));
    CUniqueBitmapUI srcBmp(CRendererUI::CreateTopDownDib(dst, w, h, &srcBits));
    if (!dstBmp || !srcBmp) {
        return false;
    }
    // These selectors are declared after the bitmaps and DCs, so their destructors run first. Each
    // bitmap is deselected before it and its DC are deleted.
    CSelectObjectUI selDst(dstDc.Get(), dstBmp.Get());
    CSelectObjectUI selSrc(srcDc.Get(), srcBmp.Get());
    ::BitBlt(dstDc.Get(), 0, 0, w, h, dst, target.left, target.top, SRCCOPY);
    // Dropping rows and columns keeps each source pixel whole, alpha included.
    ::SetStretchBltMode(srcDc.Get(), COLORONCOLOR);
    ::StretchBlt(srcDc.Get(), 0, 0, w, h, src, source.left, source.top, RectWidth(source), RectHeight(source),
                 SRCCOPY);
    ::GdiFlush();
    // After the flush, the DIB memory holds what BitBlt and StretchBlt wrote, so it can be read
    // directly.
    auto* d = static_cast<std::uint32_t*>(dstBits);
    const auto* s = static_cast<const std::uint32_t*>(srcBits);
    // The product is computed in size_t so that a large target does not overflow int.
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The blended result overwrites the copy of the destination, which then goes back to dst in
    // one BitBlt.
    for (std::size_t i = 0; i < count; ++i) {
        d[i] = BlendPremultipliedPixel(s[i], d[i], fade);
    }
    ::BitBlt(dst, target.left, target.top, w, h, dstDc.Get(), 0, 0, SRCCOPY);
    return true;
}

namespace {

// AlphaBlend with AC_SRC_ALPHA expects premultiplied source pixels and stretches source to target
// itself. Neither path reports a failure to the caller.
void BlendPiece(HDC dst, const RECT& target, HDC src, const RECT& source, BYTE fade) noexcept {
    if (const AlphaBlendFn alphaBlend = MsimgEntries().alphaBlend) {
        // The fields are the blend operation, flags (0), the constant alpha and the alpha format.
        const BLENDFUNCTION bf{AC_SRC_OVER, 0, fade, AC_SRC_ALPHA};
        alphaBlend(dst, target.left, target.top, RectWidth(target), RectHeight(target), src, source.left,
                   source.top, RectWidth(source), RectHeight(source), bf);
        return;
    }
    (void)OwnAlphaBlend(dst, target, src, source, fade);
}

// Carried through ForEachBitmapPiece's void* context to BlitPiece. It lives on DrawBitmap's stack
// for the duration of that call.
struct TBlitContext {
    HDC dst;
    HDC src;
    bool blending;
    BYTE fade;
};

// Picks a blit for each piece. Blending pieces go through BlendPiece. Otherwise an unscaled piece
// is copied with BitBlt, and any other piece is stretched in the DC's current stretch mode.
void BlitPiece(const TBitmapPieceUI& piece, void* context) {
    const auto& ctx = *static_cast<const TBlitContext*>(context);
    const RECT& t = piece.rcTarget;
    const RECT& s = piece.rcSource;
    if (ctx.blending) {
        BlendPiece(ctx.dst, t, ctx.src, s, ctx.fade);
    } else if (piece.bOneToOne) {
        ::BitBlt(ctx.dst, t.left, t.top, RectWidth(t), RectHeight(t), ctx.src, s.left, s.top, SRCCOPY);
    } else {
        ::StretchBlt(ctx.dst, t.left, t.top, RectWidth(t), RectHeight(t), ctx.src, s.left, s.top,
                     RectWidth(s), RectHeight(s), SRCCOPY);
    }
}

} // namespace

// The outputs are cleared first, so every failure leaves width and height at 0 and hasAlpha false.
HBITMAP CRendererUI::CreatePremultipliedBitmap(const void* data, std::size_t size, DWORD mask, int& width,
                                               int& height, bool& hasAlpha) noexcept {
    width = height = 0;
    hasAlpha = false;
    // stb_image takes the length as an int, so larger buffers are refused instead of being
    // truncated.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    TStbPixels pixels;
    // Asking for 4 channels makes stb_image expand every image to RGBA. channels only reports the
    // file's own count and is not used.
    pixels.p = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h,
                                     &channels, 4);
    if (pixels.p == nullptr || w <= 0 || h <= 0) {
        return nullptr;
    }
    void* bits = nullptr;
    // A null DC is enough here: DIB_RGB_COLORS needs no palette from a device.
    HBITMAP bmp = CRendererUI::CreateTopDownDib(nullptr, w, h, &bits);
    if (bmp == nullptr) {
        return nullptr;
    }
    // stb_image rows come first-row-first, like the top-down DIB, so the pixels convert straight
    // into the section's memory with no flip.
    hasAlpha = PremultiplyPixels(pixels.p, static_cast<std::uint32_t*>(bits),
                                 static_cast<std::size_t>(w) * static_cast<std::size_t>(h), mask);
    width = w;
    height = h;
    return bmp;
}

// The caller owns the returned record. On failure nothing is allocated.
TImageDataUI* CRendererUI::DecodeSkinImage(const void* data, std::size_t size, DWORD mask) noexcept {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    CUniqueBitmapUI bmp(CreatePremultipliedBitmap(data, size, mask, width, height, hasAlpha));
    if (!bmp) {
        return nullptr;
    }
    auto* image = new TImageDataUI;
    // The bitmap's ownership moves into the record, so the local owner no longer deletes it.
    image->hBitmap = std::move(bmp);
    image->nWidth = width;
    image->nHeight = height;
    image->bAlphaChannel = hasAlpha;
    return image;
}

// The bitmap is selected into a temporary memory DC. ForEachBitmapPiece splits the draw into
// nine-grid pieces, and BlitPiece draws each one onto hdc.
void CRendererUI::DrawBitmap(HDC hdc, HBITMAP bitmap, const RECT& dest, const RECT& paint, const RECT& source,
                             const RECT& corner, bool alpha, BYTE fade, bool hole, bool tiledX,
                             bool tiledY) noexcept {
    if (hdc == nullptr || bitmap == nullptr) {
        return;
    }
    CUniqueDcUI memDc(::CreateCompatibleDC(hdc));
    if (!memDc) {
        return;
    }
    CSelectObjectUI select(memDc.Get(), bitmap);
    ::SetStretchBltMode(hdc, HALFTONE);
    // HALFTONE needs the brush origin reset after the mode is set.
    ::SetBrushOrgEx(hdc, 0, 0, nullptr);
    // Blending is chosen when the bitmap has alpha or any fade is asked for. With alpha false and
    // fade 255 the pieces are copied, while fade 128 blends even an opaque bitmap. When blending,
    // ForEachBitmapPiece also skips its exact-size shortcut.
    TBlitContext ctx{hdc, memDc.Get(), alpha || fade < 255, fade};
    ForEachBitmapPiece(dest, paint, source, corner, ctx.blending, hole, tiledX, tiledY, &BlitPiece, &ctx);
}

bool CRendererUI::StartGdiPlus() noexcept {
    // Starts GDI+ in its constructor and shuts it down in its destructor, which runs at static
    // destruction on exit. A failed start leaves ok false, and every later call returns false
    // without retrying.
    struct TSession {
        ULONG_PTR token = 0;
        bool ok = false;
        TSession() noexcept {
            Gdiplus::GdiplusStartupInput input;
            ok = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
        }
        ~TSession() {
            if (ok) {
                Gdiplus::GdiplusShutdown(token);
            }
        }
    };
    // Starting GDI+ costs a library load and its start-up: only a window that draws with it pays.
    static const TSession session;
    return session.ok;
}

void CRendererUI::FillColor(HDC hdc, const RECT& rc, DWORD color) noexcept {
    // Nothing is drawn for a zero alpha byte or an empty rectangle, and GDI+ is started only once
    // a fill will really happen.
    if (hdc == nullptr || (color >> 24) == 0 || RectWidth(rc) <= 0 || RectHeight(rc) <= 0 ||
        !StartGdiPlus()) {
        return;
    }
    // The flat GDI+ API is used. A Graphics is created on the HDC for each fill and deleted before
    // returning.
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gp::GdipCreateFromHDC(hdc, &graphics) != Gdiplus::Ok || graphics == nullptr) {
        return;
    }
    Gdiplus::GpSolidFill* brush = nullptr;
    // GDI+ ARGB has the same 0xAARRGGBB layout, so the colour passes through unchanged and GDI+
    // blends it with its own alpha.
    if (gp::GdipCreateSolidFill(static_cast<Gdiplus::ARGB>(color), &brush) == Gdiplus::Ok &&
        brush != nullptr) {
        gp::GdipFillRectangleI(graphics, brush, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
        gp::GdipDeleteBrush(brush);
    }
    gp::GdipDeleteGraphics(graphics);
}

namespace {

// Fills r (in hdc's coordinates) with the gradient, opaque.
void PaintGradient(HDC hdc, const RECT& r, DWORD first, DWORD second, bool vertical, int steps) noexcept {
    // TRIVERTEX channels are 16-bit, so each 8-bit value moves to the high byte: 0xFF becomes
    // 0xFF00. Full alpha keeps the result opaque.
    if (const GradientFillFn gradientFill = MsimgEntries().gradientFill) {
        TRIVERTEX v[2]{};
        v[0].x = r.left;
        v[0].y = r.top;
        v[0].Red = static_cast<COLOR16>(((first >> 16) & 0xFF) << 8);
        v[0].Green = static_cast<COLOR16>(((first >> 8) & 0xFF) << 8);
        v[0].Blue = static_cast<COLOR16>((first & 0xFF) << 8);
        v[0].Alpha = 0xFF00;
        v[1].x = r.right;
        v[1].y = r.bottom;
        v[1].Red = static_cast<COLOR16>(((second >> 16) & 0xFF) << 8);
        v[1].Green = static_cast<COLOR16>(((second >> 8) & 0xFF) << 8);
        v[1].Blue = static_cast<COLOR16>((second & 0xFF) << 8);
        v[1].Alpha = 0xFF00;
        // The rectangle runs from vertex 0 (left-top, first colour) to vertex 1 (right-bottom,
        // second colour).
        GRADIENT_RECT gr{0, 1};
        gradientFill(hdc, v, 2, &gr, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
        return;
    }
    // Without GradientFill the rectangle is cut into 2^shift solid bands.
    const int shift = GradientBandShift(steps);
    const int n = 1 << shift;
    const long long extent = vertical ? RectHeight(r) : RectWidth(r);
    for (int i = 0; i < n; ++i) {
        // Band i weights first by i and second by n - i, so the weights always sum to n and the
        // shift divides by n. With n = 4, first red 255 and second red 0, band 3 gets (255 * 3) >>
        // 2 = 191.
        auto channel = [&](int bit) {
            const DWORD a = (first >> bit) & 0xFF;
            const DWORD b = (second >> bit) & 0xFF;
            return static_cast<BYTE>((a * static_cast<DWORD>(i) + b * static_cast<DWORD>(n - i)) >> shift);
        };
        // Bands are counted from the right or bottom edge. With extent 10 and n 4, band 0 covers
        // the last 2 pixels, then 3, 2 and 3, for all 10 with no gaps. Band 0 gets the pure second
        // colour, so colours run first to second as GradientFill does.
        const LONG from = static_cast<LONG>(((i + 1) * extent) >> shift);
        const LONG to = static_cast<LONG>((i * extent) >> shift);
        RECT band = r;
        if (vertical) {
            band.top = r.bottom - from;
            band.bottom = r.bottom - to;
        } else {
            band.left = r.right - from;
            band.right = r.right - to;
        }
        // When extent is smaller than n, some bands come out empty. With extent 2 and n 4, band 0
        // runs from 0 to 0 and is skipped.
        if (band.right <= band.left || band.bottom <= band.top) {
            continue;
        }
        CUniqueBrushUI brush(::CreateSolidBrush(RGB(channel(16), channel(8), channel(0))));
        if (brush) {
            ::FillRect(hdc, &band, brush.Get());
        }
    }
}

} // namespace

void CRendererUI::FillGradient(HDC hdc, const RECT& rc, DWORD first, DWORD second, bool vertical,
                               int steps) noexcept {
    if (hdc == nullptr || RectWidth(rc) <= 0 || RectHeight(rc) <= 0) {
        return;
    }
    // The effective alpha is the truncated mean of both alpha bytes. First alpha 255 and second 0
    // give 127 and the translucent path, two zeros draw nothing, and only 255 with 255 reaches the
    // opaque path.
    const DWORD a = ((first >> 24) + (second >> 24)) >> 1;
    if (a == 0) {
        return;
    }
    if (a >= 255) {
        PaintGradient(hdc, rc, first, second, vertical, steps);
        return;
    }
    // Translucent: the gradient is made opaque off screen, then blended with the mean alpha.
    const int w = RectWidth(rc);
    const int h = RectHeight(rc);
    // The gradient is painted at the origin of an off-screen DIB the size of rc.
    CUniqueDcUI memDc(::CreateCompatibleDC(hdc));
    void* bits = nullptr;
    CUniqueBitmapUI bmp(CRendererUI::CreateTopDownDib(hdc, w, h, &bits));
    if (!memDc || !bmp) {
        return;
    }
    CSelectObjectUI select(memDc.Get(), bmp.Get());
    const RECT local{0, 0, w, h};
    PaintGradient(memDc.Get(), local, first, second, vertical, steps);
    ::GdiFlush();
    // The banding fallback draws through GDI, which leaves alpha 0: the off-screen gradient is opaque
    // by construction, so every pixel gets alpha 255 before the blend.
    auto* px = static_cast<std::uint32_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (std::size_t i = 0; i < count; ++i) {
        px[i] |= 0xFF000000u;
    }
    // Every pixel is opaque, so premultiplied and plain values agree. BlendPiece then applies the
    // mean alpha as a constant over rc.
    BlendPiece(hdc, rc, memDc.Get(), local, static_cast<BYTE>(a));
}

// GDI reads a LOGPEN's width from x only. The current position is put back afterwards, so the
// caller's MoveToEx state survives the call.
void CRendererUI::StrokeLine(HDC hdc, const RECT& rc, int width, DWORD color, int penStyle) noexcept {
    if (hdc == nullptr) {
        return;
    }
    LOGPEN lp{};
    lp.lopnStyle = static_cast<UINT>(penStyle);
    lp.lopnWidth.x = width;
    lp.lopnColor = ToColorRef(color);
    CUniquePenUI pen(::CreatePenIndirect(&lp));
    if (!pen) {
        return;
    }
    // The pen is deselected on scope exit, before its owner, declared earlier, deletes it.
    CSelectObjectUI select(hdc, pen.Get());
    POINT old{};
    ::MoveToEx(hdc, rc.left, rc.top, &old);
    ::LineTo(hdc, rc.right, rc.bottom);
    ::MoveToEx(hdc, old.x, old.y, nullptr);
}

// PS_INSIDEFRAME keeps a wide stroke inside rc, and the hollow brush leaves the interior
// unpainted.
void CRendererUI::StrokeRect(HDC hdc, const RECT& rc, int width, DWORD color) noexcept {
    if (hdc == nullptr) {
        return;
    }
    CUniquePenUI pen(::CreatePen(PS_SOLID | PS_INSIDEFRAME, width, ToColorRef(color)));
    if (!pen) {
        return;
    }
    CSelectObjectUI selectPen(hdc, pen.Get());
    CSelectObjectUI selectBrush(hdc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom);
}

// The same inside-frame stroke with rounded corners. ellipseWidth and ellipseHeight size the
// corner ellipse.
void CRendererUI::StrokeRoundRect(HDC hdc, const RECT& rc, int width, int ellipseWidth, int ellipseHeight,
                                  DWORD color) noexcept {
    if (hdc == nullptr) {
        return;
    }
    CUniquePenUI pen(::CreatePen(PS_SOLID | PS_INSIDEFRAME, width, ToColorRef(color)));
    if (!pen) {
        return;
    }
    CSelectObjectUI selectPen(hdc, pen.Get());
    CSelectObjectUI selectBrush(hdc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(hdc, rc.left, rc.top, rc.right, rc.bottom, ellipseWidth, ellipseHeight);
}

// ---------------------------------------------------------------------------------------------------------
// CClipRegionUI

void CClipRegionUI::Start(HDC hdc, const RECT& rc, HRGN shape) noexcept {
    // Any clip left by an earlier Begin is restored first, so one scope can be started again
    // without nesting.
    End();
    // Ownership of shape is taken at once, so the region is deleted on every return, including
    // with a null hdc.
    CUniqueRgnUI shapeOwner(shape);
    if (hdc == nullptr) {
        return;
    }
    RECT box{};
    ::GetClipBox(hdc, &box);
    CUniqueRgnUI saved(::CreateRectRgnIndirect(&box));
    CUniqueRgnUI region(::CreateRectRgnIndirect(&rc));
    // On failure no member is set, so End and the Use calls have nothing to act on.
    if (!saved || !region) {
        return;
    }
    // The clip becomes the part of rc that also lies inside the shape.
    if (shapeOwner) {
        ::CombineRgn(region.Get(), region.Get(), shapeOwner.Get(), RGN_AND);
    }
    ::ExtSelectClipRgn(hdc, region.Get(), RGN_AND);
    // The members are stored only after the clip is applied with RGN_AND, which can narrow the
    // current clip but never widen it.
    m_hDC = hdc;
    m_rcItem = rc;
    m_hOldRgn = std::move(saved);
    // SelectClipRgn selects a copy of a region, so the scope keeps its own regions for
    // UseInnerClip and UseOuterClip.
    m_hRgn = std::move(region);
}

void CClipRegionUI::Begin(HDC hdc, const RECT& rc) noexcept {
    Start(hdc, rc, nullptr);
}

void CClipRegionUI::Begin(HDC hdc, const RECT& rc, const RECT& item, int ellipseWidth,
                          int ellipseHeight) noexcept {
    // The rounded region is handed to Start, which owns and deletes it.
    HRGN rounded = ::CreateRoundRectRgn(item.left, item.top, item.right + 1, item.bottom + 1, ellipseWidth,
                                        ellipseHeight);
    if (rounded == nullptr) {
        // Without the rounded shape the clip would be wider than asked for: clip to nothing instead.
        const RECT none{rc.left, rc.top, rc.left, rc.top};
        Start(hdc, none, nullptr);
        return;
    }
    Start(hdc, rc, rounded);
}

// Puts back the clip saved at begin, for drawing outside the inner clip, until UseInnerClip
// selects it again. Neither call does anything after End or a failed start.
void CClipRegionUI::UseOuterClip() noexcept {
    if (m_hDC != nullptr && m_hOldRgn) {
        ::SelectClipRgn(m_hDC, m_hOldRgn.Get());
    }
}

void CClipRegionUI::UseInnerClip() noexcept {
    if (m_hDC != nullptr && m_hRgn) {
        ::SelectClipRgn(m_hDC, m_hRgn.Get());
    }
}

// Clearing the members makes a second End, or the destructor after End, do nothing. The regions
// can be deleted because the DC holds its own copy.
void CClipRegionUI::End() noexcept {
    if (m_hDC != nullptr && m_hOldRgn) {
        ::SelectClipRgn(m_hDC, m_hOldRgn.Get());
    }
    m_hDC = nullptr;
    m_hRgn.Reset();
    m_hOldRgn.Reset();
}

} // namespace Tamsk
