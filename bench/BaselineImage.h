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

// The ZIPRES/SKINDATA resource of a module; null when absent.
[[nodiscard]] const BYTE* FindSkinResource(HMODULE module, DWORD& size) noexcept;

// A 32-bit top-down DIB section holding the picture, presented with UpdateLayeredWindow at pos.
[[nodiscard]] bool PresentLayered(HWND window, const BaselinePicture& picture, POINT pos) noexcept;

} // namespace nudge::bench
