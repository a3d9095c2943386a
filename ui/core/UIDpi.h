// Display scale: the window's DPI, the one rounding rule that turns skin numbers (96-DPI units) into the
// window's pixels, and the DPI functions that only newer systems have, looked up at run time.
#pragma once

#include <windows.h>

#include <climits>

namespace Tamsk {

constexpr UINT kBaseDpi = 96;

// The scale of one window. Skin numbers are 96-DPI units; the rule is the same for every number:
// a position or a length x becomes floor(x * dpi / 96 + 1/2) pixels. Rectangles are scaled edge by edge in
// window coordinates, never as a position plus a size, so rectangles that share an edge in the skin still
// share it on the screen: no gap and no overlap at 125 % or 150 %.
class CDpiScaleUI {
public:
    constexpr CDpiScaleUI() noexcept = default;
    explicit constexpr CDpiScaleUI(UINT dpi) noexcept : m_nDpi(dpi == 0 ? kBaseDpi : dpi) {}

    constexpr UINT Dpi() const noexcept { return m_nDpi; }
    double Factor() const noexcept { return static_cast<double>(m_nDpi) / kBaseDpi; }

    // A position (or a length measured from 0).
    constexpr int Edge(int x) const noexcept {
        return FloorDiv(static_cast<long long>(x) * m_nDpi + kBaseDpi / 2);
    }
    RECT Edges(const RECT& rc) const noexcept {
        return RECT{Edge(rc.left), Edge(rc.top), Edge(rc.right), Edge(rc.bottom)};
    }
    // A length that stands alone (a pen, a font, a corner ellipse): the same rule, but a length that was
    // not 0 never becomes 0.
    constexpr int Length(int x) const noexcept {
        const int px = Edge(x);
        return (x > 0 && px < 1) ? 1 : ((x < 0 && px > -1) ? -1 : px);
    }
    SIZE Lengths(SIZE sz) const noexcept { return SIZE{Length(sz.cx), Length(sz.cy)}; }
    RECT Lengths(const RECT& rc) const noexcept {
        return RECT{Length(rc.left), Length(rc.top), Length(rc.right), Length(rc.bottom)};
    }
    // Pixels back into 96-DPI units, rounded up, so that what was measured in pixels still fits.
    constexpr int ToUnits(int px) const noexcept {
        return -FloorDivBy(-static_cast<long long>(px) * kBaseDpi, m_nDpi);
    }
    // Pixels back into the nearest 96-DPI units: a size made by Edge comes back unchanged.
    constexpr int NearestUnits(int px) const noexcept {
        return FloorDivBy(static_cast<long long>(px) * kBaseDpi * 2 + m_nDpi, 2LL * m_nDpi);
    }

private:
    // Results beyond the int range (only garbage skin numbers get there) saturate.
    static constexpr int FloorDivBy(long long n, long long d) noexcept {
        const long long q = n >= 0 ? n / d : -((-n + d - 1) / d);
        return q > INT_MAX ? INT_MAX : (q < INT_MIN ? INT_MIN : static_cast<int>(q));
    }
    static constexpr int FloorDiv(long long n) noexcept { return FloorDivBy(n, kBaseDpi); }

    UINT m_nDpi = kBaseDpi;
};

// A window's DPI: GetDpiForWindow where User32 has it (Windows 10 1607 and later), else the DPI of the
// window's monitor (Windows 8.1), else LOGPIXELSX of the window's device context.
UINT DpiForWindow(HWND hWnd) noexcept;
// The system DPI: GetDpiForSystem where User32 has it, else LOGPIXELSX of the screen.
UINT DpiForSystem() noexcept;

} // namespace Tamsk
