// Plain text in one font (GDI, or GDI+ for per-pixel-alpha windows and "gdiplustext").
#include "ui/render/UIRender.h"

#include "ui/core/UIManager.h"

#include <objidl.h>
#include <gdiplus.h>

namespace Tamsk {

namespace {

namespace gp = Gdiplus::DllExports;

// Owners of the GDI+ flat objects of one call.
struct TGdipObjects {
    // Each pointer is deleted only if set, so any early return in the drawing function releases
    // exactly what was created; deletion runs in reverse order of creation.
    Gdiplus::GpGraphics* graphics = nullptr;
    Gdiplus::GpFont* font = nullptr;
    Gdiplus::GpSolidFill* brush = nullptr;
    Gdiplus::GpStringFormat* format = nullptr;
    ~TGdipObjects() {
        if (format != nullptr) {
            gp::GdipDeleteStringFormat(format);
        }
        if (brush != nullptr) {
            gp::GdipDeleteBrush(brush);
        }
        if (font != nullptr) {
            gp::GdipDeleteFont(font);
        }
        if (graphics != nullptr) {
            gp::GdipDeleteGraphics(graphics);
        }
    }
};

// Any GDI+ failure returns without drawing; with DT_CALCRECT the text is only measured and rc is
// resized.
void DrawPlainTextGdiPlus(HDC hdc, CWindowManagerUI* manager, RECT& rc, const wchar_t* text, DWORD color,
                          int font, UINT style) noexcept {
    if (!CRendererUI::StartGdiPlus()) {
        return;
    }
    TGdipObjects o;
    if (gp::GdipCreateFromHDC(hdc, &o.graphics) != Gdiplus::Ok || o.graphics == nullptr) {
        return;
    }
    gp::GdipSetTextRenderingHint(o.graphics, Gdiplus::TextRenderingHintAntiAlias);

    // The wide description keeps face names outside the ANSI code page intact.
    LOGFONTW lf{};
    HFONT hFont = manager->GetFont(font);
    // If there is no font handle, its description cannot be read or GDI+ rejects it, the font is
    // selected into the DC and GDI+ builds its font from the DC instead.
    if (hFont == nullptr || ::GetObjectW(hFont, sizeof lf, &lf) != sizeof lf ||
        gp::GdipCreateFontFromLogfontW(hdc, &lf, &o.font) != Gdiplus::Ok) {
        // Cleared in case the failed call wrote a value, so the destructor never deletes it.
        o.font = nullptr;
        CSelectObjectUI select(hdc, hFont);
        if (gp::GdipCreateFontFromDC(hdc, &o.font) != Gdiplus::Ok) {
            return;
        }
    }
    // Alpha 254, not 255: GDI+ then blends the glyphs itself and writes the alpha of what it draws,
    // which a per-pixel-alpha surface needs.
    const Gdiplus::ARGB argb = (color & 0x00FFFFFFu) | 0xFE000000u;
    if (gp::GdipCreateSolidFill(argb, &o.brush) != Gdiplus::Ok) {
        return;
    }
    // The shared generic format is not owned here; it is cloned so the changes below go into this
    // call's own object, which the destructor deletes.
    Gdiplus::GpStringFormat* generic = nullptr;
    if (gp::GdipStringFormatGetGenericTypographic(&generic) != Gdiplus::Ok ||
        gp::GdipCloneStringFormat(generic, &o.format) != Gdiplus::Ok) {
        return;
    }
    if ((style & DT_END_ELLIPSIS) != 0) {
        gp::GdipSetStringFormatTrimming(o.format, Gdiplus::StringTrimmingEllipsisCharacter);
    }
    INT flags = 0;
    if ((style & DT_NOCLIP) != 0) {
        flags |= Gdiplus::StringFormatFlagsNoClip;
    }
    if ((style & DT_SINGLELINE) != 0) {
        flags |= Gdiplus::StringFormatFlagsNoWrap;
    }
    // Setting the flags replaces the clone's existing ones, so only the flags chosen here apply.
    gp::GdipSetStringFormatFlags(o.format, flags);
    Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear;
    // DT_CENTER takes precedence over DT_RIGHT, and DT_VCENTER over DT_BOTTOM below.
    if ((style & DT_CENTER) != 0) {
        align = Gdiplus::StringAlignmentCenter;
    } else if ((style & DT_RIGHT) != 0) {
        align = Gdiplus::StringAlignmentFar;
    }
    gp::GdipSetStringFormatAlign(o.format, align);
    Gdiplus::StringAlignment lineAlign = Gdiplus::StringAlignmentNear;
    if ((style & DT_VCENTER) != 0) {
        lineAlign = Gdiplus::StringAlignmentCenter;
    } else if ((style & DT_BOTTOM) != 0) {
        lineAlign = Gdiplus::StringAlignmentFar;
    }
    gp::GdipSetStringFormatLineAlign(o.format, lineAlign);

    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.top),
                                static_cast<Gdiplus::REAL>(rc.right - rc.left),
                                static_cast<Gdiplus::REAL>(rc.bottom - rc.top));
    if ((style & DT_CALCRECT) != 0) {
        Gdiplus::RectF bound;
        if (gp::GdipMeasureString(o.graphics, text, -1, o.font, &layout, o.format, &bound, nullptr,
                                  nullptr) == Gdiplus::Ok) {
            // The added 1 covers the fraction lost by truncation: a measured width of 52.4 becomes
            // 53.
            rc.bottom = rc.top + static_cast<LONG>(bound.Height) + 1;
            rc.right = rc.left + static_cast<LONG>(bound.Width) + 1;
        }
        return;
    }
    gp::GdipDrawString(o.graphics, text, -1, o.font, &layout, o.format, o.brush);
}

} // namespace

void CRendererUI::DrawPlainText(HDC hdc, CWindowManagerUI* manager, RECT& rc, const wchar_t* text,
                                DWORD color, int font, UINT style) noexcept {
    if (hdc == nullptr || manager == nullptr || text == nullptr) {
        return;
    }
    // Windows with per-pixel alpha, or set to use GDI+ text, take the GDI+ path; the rest use GDI.
    if (manager->IsPerPixelAlpha() || manager->UsesGdiPlusText()) {
        DrawPlainTextGdiPlus(hdc, manager, rc, text, color, font, style);
        return;
    }
    const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    // The colour holds red in bits 16-23 and blue in the low byte, the reverse of COLORREF:
    // 0x00FF8000 becomes RGB(255, 128, 0). The old colour and mode are restored afterwards so the
    // DC is left as found.
    const COLORREF oldColor =
        ::SetTextColor(hdc, RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
    {
        CSelectObjectUI select(hdc, manager->GetFont(font));
        // No mnemonics: an '&' in a caption is shown as written.
        ::DrawTextW(hdc, text, -1, &rc, style | DT_NOPREFIX);
    }
    ::SetTextColor(hdc, oldColor);
    ::SetBkMode(hdc, oldMode);
}

} // namespace Tamsk
