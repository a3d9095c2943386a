/*
 * Decodes the first PNG of a ZIP block into premultiplied BGRA and puts it on a per-pixel-alpha
 * window. The decoder reads the first local header, copies or raw-inflates the member with zlib,
 * then decodes it with stb_image. PresentLayered builds its DIB section and DC on every call,
 * while LayeredPresenter builds them once and reuses them.
 */
#include "bench/BaselineImage.h"

#include <cstring>

#include <zlib.h>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace nudge::bench {

namespace {

std::uint32_t Get16(const BYTE* p) {
    return p[0] | (p[1] << 8);
}
// The top byte is widened first, so that shifting it by 24 stays in unsigned arithmetic.
std::uint32_t Get32(const BYTE* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

bool DecodeFirstMemberPng(const BYTE* zip, DWORD size, BaselinePicture& out) noexcept {
    // 30 bytes is the fixed part of a local header, before its name. The signature checked is the
    // local file header's.
    if (!zip || size < 30 || Get32(zip) != 0x04034B50)
        return false;
    const std::uint32_t method = Get16(zip + 8);
    const std::uint32_t packed = Get32(zip + 18);
    const std::uint32_t plain = Get32(zip + 22);
    // Offsets 26 and 28 hold the name and extra-field lengths, and the data starts after both. The
    // sum is 64-bit so that adding packed cannot wrap.
    const std::uint64_t start = 30ull + Get16(zip + 26) + Get16(zip + 28);
    // Rejects data running past the block, and members over 64 MiB, before plain bytes are
    // allocated.
    if (start + packed > size || plain > (64u << 20))
        return false;
    std::vector<BYTE> bytes(plain);
    if (method == 0) {
        if (packed != plain)
            return false;
        std::memcpy(bytes.data(), zip + start, plain);
    } else if (method == 8) {
        z_stream s{};
        // Negative window bits select raw deflate, since ZIP members carry no zlib header.
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
            return false;
        s.next_in = const_cast<BYTE*>(zip + start);
        s.avail_in = packed;
        s.next_out = bytes.data();
        s.avail_out = plain;
        // With the whole input and output given, Z_FINISH must end the stream in one call.
        // Anything else fails, including output that does not fit in plain.
        const int status = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        if (status != Z_STREAM_END)
            return false;
    } else {
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes rgba hold w*h RGBA quads, whatever the PNG's own format.
    stbi_uc* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!rgba)
        return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        const std::uint32_t a = p[3];
        // Premultiplies and reorders to BGRA: red 200 with alpha 128 stores 200*128/255 = 100 in
        // bits 16 to 23 and 128 in the top byte.
        out.pixels[i] = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
    }
    stbi_image_free(rgba);
    return true;
}

const BYTE* FindZipResource(HMODULE module, const wchar_t* name, DWORD& size) noexcept {
    size = 0;
    HRSRC info = ::FindResourceW(module, name, L"ZIPRES");
    if (!info)
        return nullptr;
    HGLOBAL block = ::LoadResource(module, info);
    if (!block)
        return nullptr;
    size = ::SizeofResource(module, info);
    return static_cast<const BYTE*>(::LockResource(block));
}

bool PresentLayered(HWND window, const BaselinePicture& picture, POINT pos) noexcept {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = picture.width;
    // A negative height makes the DIB top-down, matching the top-row-first pixels.
    bi.bmiHeader.biHeight = -picture.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (memory && dib && bits) {
        std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * 4);
        HGDIOBJ old = ::SelectObject(memory, dib);
        SIZE extent{picture.width, picture.height};
        POINT origin{0, 0};
        // AC_SRC_ALPHA with constant alpha 255 applies each pixel's own alpha, which
        // UpdateLayeredWindow takes as premultiplied.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ok = ::UpdateLayeredWindow(window, screen, &pos, &extent, memory, &origin, 0, &blend, ULW_ALPHA) !=
             FALSE;
        ::SelectObject(memory, old);
    }
    if (dib)
        ::DeleteObject(dib);
    if (memory)
        ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return ok;
}

LayeredPresenter::LayeredPresenter(const BaselinePicture& picture) noexcept {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = picture.width;
    bi.bmiHeader.biHeight = -picture.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_hdc = ::CreateCompatibleDC(nullptr);
    m_bitmap = ::CreateDIBSection(m_hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_hdc && m_bitmap && bits) {
        std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * 4);
        // m_old marks a finished construction. Present refuses to draw without it, and the
        // destructor reselects it only when set.
        m_old = ::SelectObject(m_hdc, m_bitmap);
        m_size = SIZE{picture.width, picture.height};
    }
}

LayeredPresenter::~LayeredPresenter() {
    if (m_old)
        ::SelectObject(m_hdc, m_old);
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    if (m_hdc)
        ::DeleteDC(m_hdc);
}

bool LayeredPresenter::Present(HWND window) noexcept {
    if (!m_old)
        return false;
    HDC screen = ::GetDC(nullptr);
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const bool ok = ::UpdateLayeredWindow(window, screen, nullptr, &m_size, m_hdc, &origin, 0, &blend,
                                          ULW_ALPHA) != FALSE;
    ::ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace nudge::bench
