// Owners of GDI handles: one move-only type per kind, the release call fixed by the type, so a memory DC
// can never be freed with DeleteObject by mistake.
#pragma once

#include <windows.h>

#include <utility>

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

// A window's DC from GetDC: it goes back with ReleaseDC and the same window, never with DeleteDC.
class CWindowDcUI {
public:
    CWindowDcUI() noexcept = default;
    explicit CWindowDcUI(HWND hWnd) noexcept
        : m_hWnd(hWnd), m_hdc(hWnd != nullptr ? ::GetDC(hWnd) : nullptr) {}
    ~CWindowDcUI() { Reset(); }
    CWindowDcUI(const CWindowDcUI&) = delete;
    CWindowDcUI& operator=(const CWindowDcUI&) = delete;
    CWindowDcUI(CWindowDcUI&& other) noexcept
        : m_hWnd(other.m_hWnd), m_hdc(std::exchange(other.m_hdc, nullptr)) {}
    CWindowDcUI& operator=(CWindowDcUI&& other) noexcept {
        if (this != &other) {
            Reset();
            m_hWnd = other.m_hWnd;
            m_hdc = std::exchange(other.m_hdc, nullptr);
        }
        return *this;
    }

    HDC Get() const noexcept { return m_hdc; }
    bool IsValid() const noexcept { return m_hdc != nullptr; }
    explicit operator bool() const noexcept { return IsValid(); }
    void Reset() noexcept {
        if (m_hdc != nullptr) {
            ::ReleaseDC(m_hWnd, m_hdc);
            m_hdc = nullptr;
        }
    }

private:
    HWND m_hWnd = nullptr;
    HDC m_hdc = nullptr;
};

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
