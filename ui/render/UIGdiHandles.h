// Owners of GDI handles: one move-only type per kind, the release call fixed by the type, so a memory DC
// can never be freed with DeleteObject by mistake.
#pragma once

#include <windows.h>

#include "ui/core/UIBase.h"

namespace Tamsk {

// Handles whose "none" value is null, released by a fixed function object.
template <typename T, typename Close> struct TNullHandleTraitsUI {
    using Type = T;
    static Type Invalid() noexcept { return nullptr; }
    static void Release(Type h) noexcept { Close{}(h); }
};
template <typename T, typename Close> using CUniqueHandleUI = CHandleOwnerUI<TNullHandleTraitsUI<T, Close>>;

struct TDeleteGdiObjectUI {
    void operator()(HGDIOBJ h) const noexcept { ::DeleteObject(h); }
};
struct TDeleteDcUI {
    void operator()(HDC h) const noexcept { ::DeleteDC(h); }
};

using CUniqueDcUI = CUniqueHandleUI<HDC, TDeleteDcUI>;
using CUniqueBitmapUI = CUniqueHandleUI<HBITMAP, TDeleteGdiObjectUI>;
using CUniqueBrushUI = CUniqueHandleUI<HBRUSH, TDeleteGdiObjectUI>;
using CUniquePenUI = CUniqueHandleUI<HPEN, TDeleteGdiObjectUI>;
using CUniqueFontUI = CUniqueHandleUI<HFONT, TDeleteGdiObjectUI>;
using CUniqueRgnUI = CUniqueHandleUI<HRGN, TDeleteGdiObjectUI>;

// Selects an object into a DC and puts the previous one back when the scope ends.
class CSelectObjectUI {
public:
    CSelectObjectUI(HDC hdc, HGDIOBJ obj) noexcept
        : m_hdc(hdc), m_old(hdc != nullptr && obj != nullptr ? ::SelectObject(hdc, obj) : nullptr) {}
    ~CSelectObjectUI() {
        if (m_old != nullptr && m_old != HGDI_ERROR) {
            ::SelectObject(m_hdc, m_old);
        }
    }
    CSelectObjectUI(const CSelectObjectUI&) = delete;
    CSelectObjectUI& operator=(const CSelectObjectUI&) = delete;

private:
    HDC m_hdc;
    HGDIOBJ m_old;
};

} // namespace Tamsk
