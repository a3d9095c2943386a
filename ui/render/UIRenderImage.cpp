// Skin images: loading through the resource settings into the manager's cache, and drawing descriptors.
#include "ui/render/UIRender.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace Tamsk {

namespace {

// The whole file or nothing.
bool ReadWholeFile(const wchar_t* path, CByteBufferUI& bytes) noexcept {
    // Only an existing file is opened, for reading and with read sharing; if the open fails, bytes
    // is left as it was.
    CFileHandleUI file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return false;
    }
    DWORD high = 0;
    const DWORD size = ::GetFileSize(file.Get(), &high);
    // A size of 4 GiB or more (high word set), an empty file and a failed allocation all count as
    // not found.
    if (size == INVALID_FILE_SIZE || high != 0 || size == 0 || !bytes.Allocate(size)) {
        return false;
    }
    DWORD read = 0;
    // A short or failed read clears the buffer, so the caller never gets part of a picture.
    if (!::ReadFile(file.Get(), bytes.Data(), size, &read, nullptr) || read != size) {
        bytes.Reset();
        return false;
    }
    return true;
}

// True only when r overlaps both a and b; tmp only receives the overlaps, which are thrown away.
bool IntersectsBoth(const RECT& r, const RECT& a, const RECT& b) {
    RECT tmp{};
    return ::IntersectRect(&tmp, &r, &a) && ::IntersectRect(&tmp, &r, &b);
}

} // namespace

std::wstring ScaledPictureName(const wchar_t* name, const wchar_t* suffix) {
    std::wstring text = name != nullptr ? name : L"";
    const std::size_t part = text.find_last_of(L"\\/");
    const std::size_t dot = text.rfind(L'.');
    // The dot counts only when it comes after the last separator, so a dot in a folder name is not
    // taken for the extension.
    const bool hasExtension = dot != std::wstring::npos && (part == std::wstring::npos || dot > part);
    text.insert(hasExtension ? dot : text.size(), suffix);
    return text;
}

// With a resource type, the module resource is tried first, then a file at that path for string
// names; without one, skin reading is used, preferring a scaled variant above base DPI. The
// decoded image is then resampled from the DPI its bytes were made for to the current scale.
TImageDataUI* CRendererUI::LoadSkinImage(const wchar_t* name, const wchar_t* type, DWORD mask,
                                         const CDpiScaleUI& scale) noexcept {
    // Resource numbers have no characters to check; only string names are tested for being empty.
    if (name == nullptr || (!IS_INTRESOURCE(name) && *name == L'\0')) {
        return nullptr;
    }
    CByteBufferUI bytes;
    bool found = false;
    UINT madeFor = kBaseDpi;
    if (type != nullptr) {
        found = ReadModuleResource(name, type, bytes);
        if (!found && !IS_INTRESOURCE(name)) {
            found = ReadWholeFile(name, bytes);
        }
    } else {
        // Resource numbers have no scaled pictures; skin files may.
        if (scale.Dpi() > kBaseDpi && !IS_INTRESOURCE(name)) {
            try {
                // At up to 1.5 times base DPI the @1.5x picture is tried first, falling to @2x if
                // it is absent; above that only @2x is tried.
                if (scale.Dpi() <= kBaseDpi * 3 / 2 &&
                    ReadSkinPicture(ScaledPictureName(name, L"@1.5x").c_str(), bytes)) {
                    madeFor = kBaseDpi * 3 / 2;
                } else if (ReadSkinPicture(ScaledPictureName(name, L"@2x").c_str(), bytes)) {
                    madeFor = kBaseDpi * 2;
                }
            } catch (...) {
                // Building a scaled name can throw; the buffer is cleared and the plain picture is
                // read below.
                bytes.Reset();
            }
            // madeFor leaves kBaseDpi only when a scaled read succeeded, so it doubles as the
            // found flag.
            found = madeFor != kBaseDpi;
        }
        if (!found) {
            madeFor = kBaseDpi;
            found = ReadSkinPicture(name, bytes);
        }
    }
    if (!found || bytes.Size() == 0) {
        return nullptr;
    }
    // A failed resample is ignored: the image stays at its decoded size.
    TImageDataUI* image = DecodeSkinImage(bytes.Data(), bytes.Size(), mask);
    if (image != nullptr) {
        (void)ResampleImage(*image, madeFor, scale);
    }
    return image;
}

// Returns false and leaves image unchanged when the DPIs match, there is no bitmap, it is not a
// 32-bit DIB with reachable bits, or making or filling the new bitmap fails.
bool CRendererUI::ResampleImage(TImageDataUI& image, UINT madeForDpi, const CDpiScaleUI& scale) noexcept {
    if (madeForDpi == scale.Dpi() || !image.hBitmap) {
        return false;
    }
    // The plain picture's size times the scale: for a picture made at twice the size, Edge of its half.
    const auto scaled = [&](int n) {
        // Rounds n * dpi / madeForDpi to nearest by adding half the divisor: width 40 made at 192
        // shown at 144 gives (11520 + 192) / 384 = 30. The 64-bit product keeps large sizes from
        // overflowing and the floor of 1 keeps tiny pictures from vanishing.
        const long long twice = static_cast<long long>(n) * scale.Dpi() * 2 + madeForDpi;
        return static_cast<int>(std::max<long long>(1, twice / (2LL * madeForDpi)));
    };
    const int width = scaled(image.nWidth);
    const int height = scaled(image.nHeight);
    DIBSECTION dib{};
    if (::GetObjectW(image.hBitmap.Get(), sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBits == nullptr ||
        dib.dsBm.bmBitsPixel != 32) {
        return false;
    }
    void* bits = nullptr;
    CUniqueBitmapUI target(CreateTopDownDib(nullptr, width, height, &bits));
    if (!target || !ResamplePremultiplied(static_cast<const std::uint32_t*>(dib.dsBm.bmBits), image.nWidth,
                                          image.nHeight, static_cast<std::uint32_t*>(bits), width, height)) {
        return false;
    }
    // The old bitmap is replaced only after resampling succeeded, so every failure above leaves a
    // usable image.
    image.hBitmap = std::move(target);
    image.nWidth = width;
    image.nHeight = height;
    // The filter can leave partly transparent pixels in a formerly opaque picture, so the flag is
    // turned on if any pixel is not fully opaque; it is never turned off.
    if (!image.bAlphaChannel) {
        const auto* p = static_cast<const std::uint32_t*>(bits);
        image.bAlphaChannel =
            std::any_of(p, p + static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                        [](std::uint32_t v) { return (v >> 24) != 0xFF; });
    }
    return true;
}

bool CRendererUI::ReadSkinPicture(const wchar_t* name, CByteBufferUI& bytes) noexcept {
    if (name == nullptr || IS_INTRESOURCE(name) || *name == L'\0') {
        return false;
    }
    // Folder or archive as the resource settings say, without the skin documents' size limit.
    if (ReadSkinFile(name, bytes, 0) == nullptr && bytes.Size() != 0) {
        return true;
    }
    return ReadWholeFile(name, bytes);
}

// Returns false only for bad arguments or a missing picture; a piece that misses the item or paint
// area is skipped but still reported as true.
bool CRendererUI::DrawImagePiece(HDC hdc, CWindowManagerUI* manager, const RECT& item, const RECT& paint,
                                 const wchar_t* name, const wchar_t* resType, const RECT& dest,
                                 const RECT& source, const RECT& corner, DWORD mask, BYTE fade, bool hole,
                                 bool tiledX, bool tiledY) noexcept {
    if (hdc == nullptr || manager == nullptr || name == nullptr || *name == L'\0') {
        return false;
    }
    // An empty resource type is treated the same as none.
    const wchar_t* type = resType != nullptr && *resType != L'\0' ? resType : nullptr;
    const TImageDataUI* image = manager->GetOrLoadImage(name, type, mask);
    if (image == nullptr || !image->hBitmap) {
        return false;
    }
    RECT src = source;
    // An all-zero source means the whole picture; only right and bottom are then clamped to its
    // size, left and top are not.
    if (src.left == 0 && src.top == 0 && src.right == 0 && src.bottom == 0) {
        src = RECT{0, 0, image->nWidth, image->nHeight};
    }
    src.right = std::min<LONG>(src.right, image->nWidth);
    src.bottom = std::min<LONG>(src.bottom, image->nHeight);
    if (IntersectsBoth(dest, item, paint)) {
        // Blending is used when the window has per-pixel alpha or the picture itself has alpha.
        const bool alpha = manager->IsPerPixelAlpha() || image->bAlphaChannel;
        DrawBitmap(hdc, image->hBitmap.Get(), dest, paint, src, corner, alpha, fade, hole, tiledX, tiledY);
    }
    return true;
}

namespace {

// Holds references to the caller's item and paint rectangles, so it must not outlive them.
struct TDescriptorDraw {
    HDC hdc;
    CWindowManagerUI* manager;
    const RECT& item;
    const RECT& paint;
};

void DrawParams(const TImageDrawParamsUI& p, const TDescriptorDraw& d) {
    (void)CRendererUI::DrawImagePiece(d.hdc, d.manager, d.item, d.paint, p.strName.c_str(),
                                      p.strResType.c_str(), p.rcDest, p.rcSource, p.rcCorner, p.dwMask,
                                      p.uFade, p.bHole, p.bTiledX, p.bTiledY);
}

void DrawPending(const TImageDrawParamsUI& params, void* context) {
    DrawParams(params, *static_cast<const TDescriptorDraw*>(context));
}

} // namespace

// Params start from the reset values, the skin descriptor is parsed with the manager's scale and
// the modifier without one; parsing may hand params to DrawPending, and the last call draws what
// params finally hold. Returns true even when nothing was drawn.
bool CRendererUI::DrawImageDescriptor(HDC hdc, CWindowManagerUI* manager, const RECT& item, const RECT& paint,
                                      const wchar_t* descriptor, const wchar_t* modifier) noexcept {
    if (hdc == nullptr || manager == nullptr) {
        return false;
    }
    TImageDrawParamsUI params;
    ResetImageDrawParams(params, descriptor, item);
    TDescriptorDraw draw{hdc, manager, item, paint};
    // The skin's descriptor is in 96-DPI units; a modifier is the framework's own and already in pixels.
    ParseImageDescriptor(descriptor, item, params, &DrawPending, &draw, manager->Scale());
    ParseImageDescriptor(modifier, item, params, &DrawPending, &draw);
    DrawParams(params, draw);
    return true;
}

} // namespace Tamsk
