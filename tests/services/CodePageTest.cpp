// The code-page pair against known encodings: the host's 936 sign, UTF-8 names, embedded NULs.
#include <gtest/gtest.h>

#include <string>

#include "services/CodePage.h"

namespace {

TEST(CodePage, BothDirectionsOnKnownBytes) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        UINT codePage;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"936 sign", 936, "\xB2\xE2\xCA\xD4"s, L"\x6D4B\x8BD5"s},
        {"UTF-8 section name", CP_UTF8, "Local\\Zorvex \xE6\xB5\x8B"s, L"Local\\Zorvex \x6D4B"s},
        {"embedded NUL kept, no terminator added", CP_UTF8, "a\0b"s, L"a\0b"s},
        {"empty", CP_UTF8, ""s, L""s},
    };
    // Each case runs in both directions, so the two conversions must undo each other exactly on
    // these bytes. The s and L-prefixed s literals keep the embedded NUL in the length, 3 and not
    // 1.
    for (const Case& c : cases) {
        EXPECT_EQ(MultiByteToWide(c.bytes, c.codePage), c.text) << c.name;
        EXPECT_EQ(WideToMultiByte(c.text, c.codePage), c.bytes) << c.name;
    }
    // For code page 12345, both directions return an empty string.
    EXPECT_EQ(MultiByteToWide("x", 12345), L"") << "an unknown code page converts nothing";
    EXPECT_EQ(WideToMultiByte(L"x", 12345), "");
}

} // namespace
