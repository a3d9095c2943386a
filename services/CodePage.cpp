/*
 * Converts text between an 8-bit code page and UTF-16 with the usual two calls to the Windows
 * conversion functions. The first call passes no buffer and returns the size needed; the second
 * fills a string of exactly that size.
 */
#include "services/CodePage.h"

#include <climits>

std::wstring MultiByteToWide(std::string_view text, UINT codePage) noexcept {
    // The Windows functions take the length as an int, so a longer text is refused rather than
    // cut.
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int length = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    const int got = ::MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), n);
    // If the second call fails it returns 0, and the result then comes back empty.
    wide.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return wide;
}

std::string WideToMultiByte(std::wstring_view text, UINT codePage) noexcept {
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int length = static_cast<int>(text.size());
    const int n = ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string narrow(static_cast<std::size_t>(n), '\0');
    const int got =
        ::WideCharToMultiByte(codePage, 0, text.data(), length, narrow.data(), n, nullptr, nullptr);
    narrow.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return narrow;
}
