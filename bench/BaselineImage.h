// The least a popup must do to appear: one PNG out of a ZIP block, decoded and premultiplied, put on a
// per-pixel-alpha window. The baseline program and the in-process benchmarks share it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace nudge::bench {

struct BaselinePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // premultiplied BGRA, top row first
};

// The first member of a ZIP archive (read from its local header: stored or deflated), decoded.
// False for anything that is not such an archive with a PNG first.
[[nodiscard]] bool DecodeFirstMemberPng(const BYTE* zip, DWORD size, BaselinePicture& out) noexcept;

// The named resource of type ZIPRES of a module; null when absent. The baseline's is "BASELINE".
[[nodiscard]] const BYTE* FindZipResource(HMODULE module, const wchar_t* name, DWORD& size) noexcept;

// A 32-bit top-down DIB section holding the picture, presented with UpdateLayeredWindow at pos.
[[nodiscard]] bool PresentLayered(HWND window, const BaselinePicture& picture, POINT pos) noexcept;

// The same with the DIB section and its DC kept between presents.
class LayeredPresenter {
public:
    explicit LayeredPresenter(const BaselinePicture& picture) noexcept;
    ~LayeredPresenter();
    LayeredPresenter(const LayeredPresenter&) = delete;
    LayeredPresenter& operator=(const LayeredPresenter&) = delete;
    bool Present(HWND window) noexcept;

private:
    HDC m_hdc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    SIZE m_size{0, 0};
};

} // namespace nudge::bench
