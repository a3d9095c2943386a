// Text between UTF-16 and an 8-bit code page: the host's sign (936), section names (UTF-8), the
// click-log query (ANSI), the hardware texts of the machine identifier (ANSI and OEM).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Both convert exactly the characters given, embedded NULs included, and add no terminator of their
// own. An empty text or a failed conversion gives an empty result; callers pass bounded texts.
[[nodiscard]] std::wstring MultiByteToWide(std::string_view text, UINT codePage) noexcept;
[[nodiscard]] std::string WideToMultiByte(std::wstring_view text, UINT codePage) noexcept;
