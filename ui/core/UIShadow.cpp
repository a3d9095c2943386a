/*
 * Draws a drop shadow for a window in a separate layered, click-through window and keeps it in
 * step with that window. Create makes the shadow window, adds the shadow to a process-wide table
 * keyed by the parent window and swaps the parent's window procedure for ParentProc. ParentProc
 * finds the shadow in that table on each message, moves or repaints it on moves, size changes,
 * showing and painting, and then passes the message on. Each repaint runs RenderPixels and then
 * Update. RenderPixels either stretches an image with fixed corners or turns the parent's region
 * into row spans for ComputeShadowAlpha; Update hands the premultiplied pixels to
 * UpdateLayeredWindow.
 */
#include "ui/core/UIShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/core/UIGdiHandles.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"
#include "ui/render/UIRender.h"

namespace Tamsk {

namespace {

// Carries the parent's previous procedure on the parent window itself, so that a message arriving after
// the shadow left (someone subclassed the window after us, so it could not be unhooked) still reaches it.
constexpr const wchar_t kPrevProcProp[] = L"TamskShadowPrevProc";

// Create combines this with the parent's WS_DLGFRAME bit.
constexpr DWORD kShadowStyle = 0x80880000;

// One row of a window region, in columns relative to the left edge of the window rectangle.
struct TRowSpan {
    int left;
    int right; // inclusive; right < left is an empty row
};

// The window's region as one span per row of its window rectangle (width x height). Without a region
// the whole rectangle counts.
std::vector<TRowSpan> RegionSpans(HWND hWnd, int width, int height) {
    // Every row starts full and is returned unchanged on any failure or when there is no region,
    // so the shadow falls back to the whole rectangle.
    std::vector<TRowSpan> spans(static_cast<size_t>(height), TRowSpan{0, width - 1});
    CUniqueRgnUI rgn(::CreateRectRgn(0, 0, 0, 0));
    if (!rgn) {
        return spans;
    }
    const int kind = ::GetWindowRgn(hWnd, rgn.Get());
    if (kind == ERROR || kind == NULLREGION) {
        return spans;
    }
    // A call with a null buffer only reports the size needed; the second call fills the buffer.
    const DWORD bytes = ::GetRegionData(rgn.Get(), 0, nullptr);
    if (bytes == 0) {
        return spans;
    }
    std::vector<BYTE> data(bytes);
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    if (::GetRegionData(rgn.Get(), bytes, rd) == 0) {
        return spans;
    }
    // Once region data has been read, rows start empty and only rectangles widen them, so a row
    // that no rectangle touches stays empty.
    for (TRowSpan& span : spans) {
        span = TRowSpan{width, -1};
    }
    const auto* rects = reinterpret_cast<const RECT*>(rd->Buffer);
    for (DWORD i = 0; i < rd->rdh.nCount; ++i) {
        const RECT& r = rects[i];
        // Rectangles are clipped to the window; right and bottom are exclusive, hence the -1. Only
        // the extremes are kept, so a gap in a row is filled: rects {2,0,10,3} and {20,1,30,2} at
        // width 40 give rows 0 and 2 the span 2..9 and row 1 the span 2..29.
        for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height, static_cast<int>(r.bottom));
             ++y) {
            TRowSpan& span = spans[static_cast<size_t>(y)];
            span.left = std::min(span.left, std::max(0, static_cast<int>(r.left)));
            span.right = std::max(span.right, std::min(width, static_cast<int>(r.right)) - 1);
        }
    }
    return spans;
}

// Inclusive at both ends, so -20..20 accepts both -20 and 20.
bool InRange(int value, int low, int high) noexcept {
    return value >= low && value <= high;
}

} // namespace

// Works in three passes: the core shape, eroded when sharpness exceeds size; a round brush whose
// alpha fades with distance; and a stamp of that brush around every edge pixel of the core,
// keeping the larger value.
void ComputeShadowAlpha(const TShadowParamsUI& params, const std::vector<int>& spanLeft,
                        const std::vector<int>& spanRight, int originX, int originY, int width, int height,
                        std::vector<BYTE>& alpha) {
    alpha.assign(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)), 0);
    if (width <= 0 || height <= 0) {
        return;
    }
    // Only as many rows as the shorter of the two span vectors are used.
    const int rows = static_cast<int>(std::min(spanLeft.size(), spanRight.size()));
    const int size = params.nSize;
    const int sharpness = params.nSharpness;
    const int darkness = std::max(0, std::min(255, params.nDarkness));
    // A sharp shadow starts inside the shape: erode it by the excess so the blur ends near the edge.
    const int shrink = sharpness > size ? sharpness - size : 0;
    const int radius = std::max(size, sharpness);
    const int solid = size > sharpness ? size - sharpness : 0;

    // The core shape in map coordinates.
    std::vector<BYTE> core(alpha.size(), 0);
    for (int r = 0; r < rows; ++r) {
        int left = spanLeft[static_cast<size_t>(r)] + shrink;
        int right = spanRight[static_cast<size_t>(r)] - shrink;
        // A row survives only if the rows up to shrink above and below also cover it, each
        // narrowed by shrink. A neighbour outside the shape (left 1, right 0 marks the row empty)
        // empties the row, so the top and bottom shrink rows disappear.
        for (int k = 1; k <= shrink && left <= right; ++k) {
            for (int rr : {r - k, r + k}) {
                if (rr < 0 || rr >= rows) {
                    left = 1;
                    right = 0;
                    break;
                }
                left = std::max(left, spanLeft[static_cast<size_t>(rr)] + shrink);
                right = std::min(right, spanRight[static_cast<size_t>(rr)] - shrink);
            }
        }
        const int y = r + originY;
        // Rows that land outside the map are skipped and columns are clipped to it.
        if (left > right || y < 0 || y >= height) {
            continue;
        }
        const int x0 = std::max(0, left + originX);
        const int x1 = std::min(width - 1, right + originX);
        for (int x = x0; x <= x1; ++x) {
            core[static_cast<size_t>(y) * width + x] = 1;
        }
    }

    // The brush: alpha by distance from its centre.
    const int side = 2 * radius + 1;
    std::vector<BYTE> brush(static_cast<size_t>(side) * side, 0);
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            double a = 0.0;
            if (d < solid) {
                a = darkness;
            } else if (d <= radius) {
                // A linear fall-off beyond the solid disc. With solid 0, sharpness 5 and darkness
                // 150: d=0 gives 150, d=3 gives 75, d=5 gives 25, and d above the radius gives 0.
                a = (1.0 - (d - solid) / (sharpness + 1)) * darkness;
            }
            brush[static_cast<size_t>(dy + radius) * side + (dx + radius)] =
                static_cast<BYTE>(std::lround(std::max(0.0, std::min(255.0, a))));
        }
    }

    auto inCore = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && core[static_cast<size_t>(y) * width + x] != 0;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!inCore(x, y)) {
                continue;
            }
            // Every core pixel holds full darkness. Only edge pixels, those with a 4-neighbour
            // inside the map but outside the core, stamp the brush.
            alpha[static_cast<size_t>(y) * width + x] = static_cast<BYTE>(darkness);
            // The core may reach past the map (a negative size): such borders are not edges.
            auto outside = [&](int nx, int ny) {
                return nx >= 0 && ny >= 0 && nx < width && ny < height && !inCore(nx, ny);
            };
            if (!outside(x - 1, y) && !outside(x + 1, y) && !outside(x, y - 1) && !outside(x, y + 1)) {
                continue;
            }
            for (int dy = -radius; dy <= radius; ++dy) {
                const int ty = y + dy;
                if (ty < 0 || ty >= height) {
                    continue;
                }
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int tx = x + dx;
                    if (tx < 0 || tx >= width) {
                        continue;
                    }
                    BYTE& target = alpha[static_cast<size_t>(ty) * width + tx];
                    // Taking the maximum means overlapping stamps never add up past the brush's
                    // own values.
                    target = std::max(target, brush[static_cast<size_t>(dy + radius) * side + (dx + radius)]);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

CPtrArrayUI& CShadowUI::Shadows() noexcept {
    // Built on first use and shared by every shadow in the process.
    static CPtrArrayUI shadows;
    return shadows;
}

// A linear scan. There is at most one entry per parent, because Create refuses a window that
// already has a shadow.
CShadowUI* CShadowUI::FindShadow(HWND parent) noexcept {
    CPtrArrayUI& shadows = Shadows();
    for (int i = 0; i < shadows.Count(); ++i) {
        auto* shadow = static_cast<CShadowUI*>(shadows[i]);
        if (shadow->m_hParent == parent) {
            return shadow;
        }
    }
    return nullptr;
}

// The shadow window is destroyed first; Detach then gives the parent back its procedure and
// removes the table entry.
CShadowUI::~CShadowUI() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
        ::DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
    Detach();
}

void CShadowUI::Detach() noexcept {
    // The procedure is restored only while ParentProc is still installed. If another procedure was
    // put on top, ParentProc stays in the chain and the kept property lets it forward messages
    // once the table entry is gone.
    if (m_hParent != nullptr && ::IsWindow(m_hParent) && m_OriParentProc != 0) {
        const LONG_PTR current = ::GetWindowLongPtrW(m_hParent, GWLP_WNDPROC);
        if (current == reinterpret_cast<LONG_PTR>(&CShadowUI::ParentProc)) {
            ::SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, m_OriParentProc);
            ::RemovePropW(m_hParent, kPrevProcProp);
        }
    }
    // The entry is removed in every case, so later ParentProc calls for this window take the
    // property path.
    CPtrArrayUI& shadows = Shadows();
    const int index = shadows.IndexOf(this);
    if (index >= 0) {
        (void)shadows.RemoveAt(index);
    }
    m_hParent = nullptr;
    m_OriParentProc = 0;
}

// Falls back to the manager's window when no parent is hooked, before Create succeeds or after
// Detach.
HWND CShadowUI::ParentWindow() const noexcept {
    if (m_hParent != nullptr) {
        return m_hParent;
    }
    return m_pManager != nullptr ? m_pManager->GetWindow() : nullptr;
}

// In computed mode, a positive size grows the shadow rectangle on every side and a negative size
// shrinks it (see ShadowRect).
bool CShadowUI::SetSize(int size) noexcept {
    if (!InRange(size, -20, 20)) {
        return false;
    }
    m_nSize = size;
    RedrawIfVisible();
    return true;
}

bool CShadowUI::SetSharpness(unsigned sharpness) noexcept {
    if (sharpness > 20) {
        return false;
    }
    m_nSharpness = sharpness;
    RedrawIfVisible();
    return true;
}

bool CShadowUI::SetDarkness(unsigned darkness) noexcept {
    if (darkness > 255) {
        return false;
    }
    m_nDarkness = darkness;
    RedrawIfVisible();
    return true;
}

bool CShadowUI::SetPosition(int x, int y) noexcept {
    if (!InRange(x, -20, 20) || !InRange(y, -20, 20)) {
        return false;
    }
    m_nxOffset = x;
    m_nyOffset = y;
    RedrawIfVisible();
    return true;
}

// RenderPixels reads the colour as 0xRRGGBB; the top byte is ignored.
bool CShadowUI::SetColor(DWORD color) noexcept {
    m_Color = color;
    RedrawIfVisible();
    return true;
}

bool CShadowUI::SetImage(LPCWSTR image) noexcept {
    m_sShadowImage = image;
    m_bIsImageMode = true;
    RedrawIfVisible();
    return true;
}

// In image mode the insets say how far the shadow reaches past each side, and they are also the
// fixed borders when the image is stretched.
bool CShadowUI::SetShadowCorner(RECT corner) noexcept {
    if (corner.left < 0 || corner.top < 0 || corner.right < 0 || corner.bottom < 0) {
        return false;
    }
    m_rcShadowCorner = corner;
    RedrawIfVisible();
    return true;
}

// Redraws only a shadow window that exists and is marked visible; a hidden shadow is redrawn when
// it is shown again.
void CShadowUI::RedrawIfVisible() noexcept {
    if (m_hWnd != nullptr && (m_Status & StatusVisible) != 0) {
        const HWND parent = ParentWindow();
        if (parent != nullptr) {
            Update(parent);
            Move(parent);
        }
    }
}

void CShadowUI::Create(CWindowManagerUI* manager) noexcept {
    if (!m_bIsShowShadow || manager == nullptr || m_hWnd != nullptr) {
        return;
    }
    const HWND parent = manager->GetWindow();
    if (parent == nullptr || !::IsWindow(parent) || FindShadow(parent) != nullptr) {
        return;
    }
    m_pManager = manager;
    // Only the parent's WS_DLGFRAME bit is carried over into the shadow window's style.
    const DWORD style =
        kShadowStyle | (static_cast<DWORD>(::GetWindowLongW(parent, GWL_STYLE)) & WS_DLGFRAME);
    HINSTANCE instance = AppInstance() != nullptr ? AppInstance() : ::GetModuleHandleW(nullptr);
    m_hWnd = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowWindowClass, nullptr, style, 0, 0, 0,
                               0, parent, nullptr, instance, nullptr);
    if (m_hWnd == nullptr) {
        return;
    }
    // The shadow joins the table before the parent is hooked, because ParentProc finds it only
    // there. A failed insert destroys the window and leaves the parent untouched.
    if (!Shadows().Push(this)) {
        ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        return;
    }
    m_hParent = parent;
    // StatusEnabled is set only once the window exists; OnParentSize ignores every message without
    // it.
    m_Status = StatusEnabled;
    if (::IsWindowVisible(parent)) {
        m_Status |= StatusParentVisible;
        // A maximised or minimised parent gets no visible shadow, but StatusParentVisible stays
        // set so that a later restoring WM_SIZE shows it.
        if (!::IsZoomed(parent) && !::IsIconic(parent)) {
            m_Status |= StatusVisible;
            // Drawn first: a layered window shown before its first frame flashes an empty rectangle.
            Update(parent);
            ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        }
    }
    // The property is stored before the procedure is swapped, so ParentProc can always forward,
    // even for a message that arrives once the shadow has gone.
    m_OriParentProc = ::GetWindowLongPtrW(parent, GWLP_WNDPROC);
    ::SetPropW(parent, kPrevProcProp, reinterpret_cast<HANDLE>(m_OriParentProc));
    ::SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CShadowUI::ParentProc));
}

// Parent {100,100,500,400} with offset (3,3) and size 5 becomes {103,103,503,403} after the offset
// and {98,98,508,408} after inflation.
RECT CShadowUI::ShadowRect(const RECT& rcParent) const noexcept {
    RECT rc = rcParent;
    if (m_bIsImageMode) {
        rc.left -= m_rcShadowCorner.left;
        rc.top -= m_rcShadowCorner.top;
        rc.right += m_rcShadowCorner.right;
        rc.bottom += m_rcShadowCorner.bottom;
    } else {
        ::OffsetRect(&rc, m_nxOffset, m_nyOffset);
        ::InflateRect(&rc, m_nSize, m_nSize);
    }
    return rc;
}

bool CShadowUI::RenderPixels(std::vector<std::uint32_t>& pixels, RECT& rcShadow) const {
    pixels.clear();
    const HWND parent = ParentWindow();
    RECT rcParent = {0, 0, 0, 0};
    if (parent == nullptr || !::GetWindowRect(parent, &rcParent)) {
        return false;
    }
    rcShadow = ShadowRect(rcParent);
    const int width = rcShadow.right - rcShadow.left;
    const int height = rcShadow.bottom - rcShadow.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);

    if (m_bIsImageMode) {
        const TImageDataUI* image = m_pManager != nullptr && !m_sShadowImage.IsBlank()
                                        ? m_pManager->GetOrLoadImage(m_sShadowImage.Text())
                                        : nullptr;
        // A missing image still counts as success: the pixels stay zero, so the shadow is fully
        // transparent.
        if (image == nullptr || !image->hBitmap) {
            return true; // nothing to draw: a transparent shadow
        }
        void* bits = nullptr;
        CUniqueDcUI dc(::CreateCompatibleDC(nullptr));
        CUniqueBitmapUI bitmap(CRendererUI::CreateTopDownDib(dc.Get(), width, height, &bits));
        if (!dc || !bitmap || bits == nullptr) {
            return true;
        }
        // Zeroed so that any area the image does not cover stays transparent.
        std::memset(bits, 0, pixels.size() * sizeof(std::uint32_t));
        {
            CSelectObjectUI select(dc.Get(), bitmap.Get());
            const RECT dest = {0, 0, width, height};
            const RECT source = {0, 0, image->nWidth, image->nHeight};
            CRendererUI::DrawBitmap(dc.Get(), image->hBitmap.Get(), dest, dest, source, m_rcShadowCorner,
                                    true);
            ::GdiFlush();
        }
        // GdiFlush above makes sure batched GDI drawing has reached the DIB bits before they are
        // copied.
        std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
        return true;
    }

    const int parentWidth = rcParent.right - rcParent.left;
    const int parentHeight = rcParent.bottom - rcParent.top;
    // The spans are relative to the parent's window rectangle, one per row of its height.
    const std::vector<TRowSpan> spans = RegionSpans(parent, parentWidth, parentHeight);
    std::vector<int> lefts(spans.size());
    std::vector<int> rights(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        lefts[i] = spans[i].left;
        rights[i] = spans[i].right;
    }
    TShadowParamsUI params;
    params.nSize = m_nSize;
    params.nSharpness = static_cast<int>(m_nSharpness);
    params.nDarkness = static_cast<int>(m_nDarkness);
    std::vector<BYTE> alpha;
    // The shape starts size pixels into the map on each axis. The shadow rectangle is the offset
    // parent rectangle inflated by size, so the offset shape begins at (size, size).
    ComputeShadowAlpha(params, lefts, rights, m_nSize, m_nSize, width, height, alpha);
    // The window itself covers part of its shadow: that part stays clear.
    const int coverX = rcParent.left - rcShadow.left;
    const int coverY = rcParent.top - rcShadow.top;
    for (size_t row = 0; row < spans.size(); ++row) {
        const int y = static_cast<int>(row) + coverY;
        if (y < 0 || y >= height) {
            continue;
        }
        const int x0 = std::max(0, spans[row].left + coverX);
        const int x1 = std::min(width - 1, spans[row].right + coverX);
        for (int x = x0; x <= x1; ++x) {
            alpha[static_cast<size_t>(y) * width + x] = 0;
        }
    }
    // Premultiplied BGRA. Colour 0xFF8000 at alpha 150 gives red 150, green 128*150/255 = 75, blue
    // 0, so the pixel is 0x96964B00.
    const DWORD blue = m_Color & 0xFF;
    const DWORD green = (m_Color >> 8) & 0xFF;
    const DWORD red = (m_Color >> 16) & 0xFF;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const DWORD a = alpha[i];
        pixels[i] = (a << 24) | ((red * a / 255) << 16) | ((green * a / 255) << 8) | (blue * a / 255);
    }
    return true;
}

// Renders the current picture and hands it over together with the shadow window's position and
// size.
void CShadowUI::Update(HWND parent) noexcept {
    (void)parent;
    if (m_hWnd == nullptr) {
        return;
    }
    std::vector<std::uint32_t> pixels;
    RECT rcShadow = {0, 0, 0, 0};
    if (!RenderPixels(pixels, rcShadow)) {
        return;
    }
    const int width = rcShadow.right - rcShadow.left;
    const int height = rcShadow.bottom - rcShadow.top;
    void* bits = nullptr;
    CUniqueDcUI dc(::CreateCompatibleDC(nullptr));
    CUniqueBitmapUI bitmap(CRendererUI::CreateTopDownDib(dc.Get(), width, height, &bits));
    if (!dc || !bitmap || bits == nullptr) {
        return;
    }
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
    CSelectObjectUI select(dc.Get(), bitmap.Get());
    POINT ptDest = {rcShadow.left, rcShadow.top};
    SIZE size = {width, height};
    POINT ptSrc = {0, 0};
    // AC_SRC_ALPHA blends by per-pixel alpha, which expects the premultiplied pixels RenderPixels
    // produces; the constant alpha of 255 leaves them unchanged.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, nullptr, &ptDest, &size, dc.Get(), &ptSrc, 0, &blend, ULW_ALPHA);
}

// Moves only: UpdateLayeredWindow sets the size, and the Z order and activation are kept.
void CShadowUI::Move(HWND parent) noexcept {
    RECT rcParent = {0, 0, 0, 0};
    if (m_hWnd == nullptr || !::GetWindowRect(parent, &rcParent)) {
        return;
    }
    const RECT rc = ShadowRect(rcParent);
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CShadowUI::ShowShadowWindow() noexcept {
    if (m_hWnd != nullptr) {
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    }
    // The status bit follows the request even when no shadow window exists.
    m_Status |= StatusVisible;
}

void CShadowUI::HideShadowWindow() noexcept {
    if (m_hWnd != nullptr) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
    m_Status &= static_cast<BYTE>(~StatusVisible);
}

void CShadowUI::OnParentSize(HWND parent, WPARAM wParam, LPARAM lParam) noexcept {
    if ((m_Status & StatusEnabled) == 0) {
        return;
    }
    // Maximising or minimising hides the shadow but keeps StatusParentVisible, so the next
    // restoring size shows it again.
    if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
        HideShadowWindow();
        return;
    }
    if ((m_Status & StatusParentVisible) == 0) {
        return;
    }
    // The new client width and height; m_WndSize holds the lParam of the previous WM_SIZE.
    const int cx = LOWORD(lParam);
    const int cy = HIWORD(lParam);
    const int lastCx = LOWORD(m_WndSize);
    const int lastCy = HIWORD(m_WndSize);
    // Shrinking or keeping the size redraws at once; growing only sets m_bUpdate, and the redraw
    // happens in the next WM_PAINT. Going from 800x600 to 900x600 is deferred. The first WM_SIZE
    // after Create compares against 0 and is deferred unless its size is zero.
    if (cx <= lastCx && cy <= lastCy) {
        Update(parent);
    } else {
        m_bUpdate = true;
    }
    if ((m_Status & StatusVisible) == 0) {
        ShowShadowWindow();
    }
    Move(parent);
    m_WndSize = lParam;
}

LRESULT CALLBACK CShadowUI::ParentProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept {
    // Looked up anew on every message. Without an entry the message goes to the procedure stored
    // in the property, or to DefWindowProc.
    CShadowUI* self = FindShadow(hWnd);
    if (self == nullptr) {
        const auto prev = reinterpret_cast<WNDPROC>(::GetPropW(hWnd, kPrevProcProp));
        return prev != nullptr ? ::CallWindowProcW(prev, hWnd, uMsg, wParam, lParam)
                               : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    // The previous procedure may end the shadow (the window's object deleted in its last message):
    // nothing of it is used after the call except through a fresh lookup.
    const auto prev = reinterpret_cast<WNDPROC>(self->m_OriParentProc);
    // prev is read before the switch because Detach in WM_NCDESTROY zeroes m_OriParentProc, yet
    // that message must still reach the previous procedure.
    switch (uMsg) {
    case WM_MOVE:
        if ((self->m_Status & StatusVisible) != 0) {
            self->Move(hWnd);
        }
        break;
    case WM_PAINT:
        // m_bUpdate is set by OnParentSize when the parent grew.
        if (self->m_bUpdate) {
            self->m_bUpdate = false;
            self->Update(hWnd);
            self->Move(hWnd);
        }
        break;
    case WM_SHOWWINDOW:
        if (wParam != FALSE) {
            // Only a change from hidden redraws, so a repeated WM_SHOWWINDOW with TRUE does
            // nothing.
            if ((self->m_Status & StatusParentVisible) == 0) {
                // Drawn before it is shown, like the first time (see Create).
                self->m_Status |= StatusParentVisible;
                self->Update(hWnd);
                self->ShowShadowWindow();
                self->Move(hWnd);
            }
        } else {
            // Hiding clears both StatusVisible and StatusParentVisible.
            self->HideShadowWindow();
            self->m_Status &= static_cast<BYTE>(~StatusParentVisible);
        }
        break;
    case WM_EXITSIZEMOVE:
        // Redraws once at the end of an interactive move or resize.
        if ((self->m_Status & StatusVisible) != 0) {
            self->Update(hWnd);
            self->Move(hWnd);
        }
        break;
    case WM_DESTROY:
        // The shadow window goes, and the status is cleared so later size messages are ignored;
        // the hook stays until WM_NCDESTROY.
        if (self->m_hWnd != nullptr) {
            ::DestroyWindow(self->m_hWnd);
            self->m_hWnd = nullptr;
        }
        self->m_Status = 0;
        break;
    case WM_NCDESTROY:
        // Detach restores the parent's procedure; the message is still passed on below through
        // prev.
        self->Detach();
        break;
    default:
        break;
    }
    const LRESULT result = prev != nullptr ? ::CallWindowProcW(prev, hWnd, uMsg, wParam, lParam)
                                           : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // After the window's own handling, so that a region set for the new size is the one followed.
    if (uMsg == WM_SIZE) {
        // A fresh lookup, since the previous procedure may have ended the shadow.
        if (CShadowUI* shadow = FindShadow(hWnd)) {
            shadow->OnParentSize(hWnd, wParam, lParam);
        }
    }
    return result;
}

} // namespace Tamsk
