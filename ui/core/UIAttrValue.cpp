/*
 * Parses skin attribute text into integers, rectangles, sizes, booleans and colours, and splits
 * name="value" lists into pairs. Numbers and colours are read by hand-written digit loops that
 * never fail: unreadable input gives 0, huge input saturates, and each reader can report through
 * end where it stopped. ReadAttrIntList chains ReadAttrInt calls across one-character separators,
 * and ReadAttrRect and ReadAttrSize are fixed-count uses of it.
 */
#include "ui/core/UIAttrValue.h"

#include <climits>

#include "ui/core/UIBase.h"

namespace Tamsk {

namespace {

bool IsSpace(wchar_t ch) noexcept {
    return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}

// Gives the value of one hexadecimal digit of either case, or -1 for any other character; the
// colour loop uses -1 to find its end.
int HexDigit(wchar_t ch) noexcept {
    if (ch >= L'0' && ch <= L'9') {
        return ch - L'0';
    }
    if (ch >= L'a' && ch <= L'f') {
        return ch - L'a' + 10;
    }
    if (ch >= L'A' && ch <= L'F') {
        return ch - L'A' + 10;
    }
    return -1;
}

} // namespace

int ReadAttrInt(const wchar_t* text, const wchar_t** end) noexcept {
    // end is set to text before anything else, so every early return leaves it there, including a
    // sign with no digits after it, as in "-x".
    if (end) {
        *end = text;
    }
    if (!text) {
        return 0;
    }
    const wchar_t* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = *p == L'-';
        ++p;
    }
    if (*p < L'0' || *p > L'9') {
        return 0;
    }
    long long value = 0;
    while (*p >= L'0' && *p <= L'9') {
        // Accumulation stops once value passes INT_MAX + 1, so a long run of digits cannot
        // overflow the long long. INT_MAX + 1 itself still survives, so "-2147483648" becomes
        // INT_MIN, while "99999999999" gives INT_MAX. Later digits are still consumed, so end
        // lands after the whole run.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (*p - L'0');
        }
        ++p;
    }
    if (end) {
        *end = p;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

void ReadAttrIntList(const wchar_t* text, int* values, int count) noexcept {
    const wchar_t* p = text;
    for (int i = 0; i < count; ++i) {
        // A null text fills every slot with 0. Otherwise, for "5,,7" with count 4: 5 is read and
        // ',' skipped; the second ',' reads as 0 without moving p and is skipped; 7 is read; the
        // exhausted text gives a final 0.
        if (!p || *p == L'\0') {
            values[i] = 0;
            continue;
        }
        const wchar_t* end = p;
        values[i] = ReadAttrInt(p, &end);
        p = end;
        // The separator: one character, whatever it is, but never the terminator.
        if (*p != L'\0') {
            ++p;
        }
    }
}

// Values come in RECT order: left, top, right, bottom. "0,0,100,50" gives a 100 by 50 rectangle at
// the origin.
RECT ReadAttrRect(const wchar_t* text) noexcept {
    int v[4];
    ReadAttrIntList(text, v, 4);
    return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ReadAttrSize(const wchar_t* text) noexcept {
    int v[2];
    ReadAttrIntList(text, v, 2);
    return SIZE{v[0], v[1]};
}

bool ReadAttrBool(const wchar_t* text) noexcept {
    return text && text[0] == L't' && text[1] == L'r' && text[2] == L'u' && text[3] == L'e' &&
           text[4] == L'\0';
}

DWORD ReadAttrColor(const wchar_t* text, bool skipControlChars, const wchar_t** end) noexcept {
    if (end) {
        *end = text;
    }
    if (!text) {
        return 0;
    }
    const wchar_t* p = text;
    if (skipControlChars) {
        // The range 1 to 32 covers the space and every control code but NUL, so the skip still
        // stops at the end of the text.
        while (*p >= 1 && *p <= 32) {
            ++p;
        }
    }
    if (*p == L'#') {
        ++p;
    }
    while (IsSpace(*p)) {
        ++p;
    }
    // 0x is skipped only when a hex digit follows, so "0x" alone reads as the single digit 0 and
    // end lands after it.
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && HexDigit(p[2]) >= 0) {
        p += 2;
    }
    unsigned long long value = 0;
    const wchar_t* digits = p;
    for (int digit; (digit = HexDigit(*p)) >= 0; ++p) {
        value = value * 16 + static_cast<unsigned>(digit);
        // Capping at 0x100000000 keeps further digits from overflowing the 64-bit value while
        // marking it as too large, and the return turns it into 0xFFFFFFFF. "#FF00FF00" gives
        // 0xFF00FF00; nine digits such as "123456789" give 0xFFFFFFFF.
        if (value > 0xFFFFFFFFull) {
            value = 0xFFFFFFFFull + 1;
        }
    }
    // end moves only when at least one digit was read.
    if (end && p != digits) {
        *end = p;
    }
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

// For a="1" b="2" it calls onPair at offsets 0 and 6 and returns 11, the full length. For a="1"
// followed by a trailing space it returns 5, the offset of that space.
std::size_t WalkAttributeList(const wchar_t* text, AttrListPairFn onPair, void* context) noexcept {
    if (text == nullptr) {
        return 0;
    }
    const wchar_t* p = text;
    while (*p != L'\0') {
        const wchar_t* nameStart = p;
        while (*p != L'\0' && *p != L'=') {
            p = ::CharNextW(p);
        }
        if (*p != L'=' || p[1] != L'"') {
            return static_cast<std::size_t>(nameStart - text);
        }
        // Copies give onPair NUL-terminated strings without writing into the caller's text. An
        // empty name, as in ="x", is passed on as "".
        const CUIString name(nameStart, static_cast<int>(p - nameStart));
        p += 2;
        const wchar_t* valueStart = p;
        while (*p != L'\0' && *p != L'"') {
            p = ::CharNextW(p);
        }
        if (*p != L'"') {
            return static_cast<std::size_t>(nameStart - text);
        }
        const CUIString value(valueStart, static_cast<int>(p - valueStart));
        ++p;
        if (onPair != nullptr) {
            onPair(name.Text(), value.Text(), static_cast<std::size_t>(nameStart - text), context);
        }
        if (*p != L' ' || p[1] == L'\0' || p[1] == L' ') {
            return static_cast<std::size_t>(p - text);
        }
        ++p;
    }
    // Reached only for an empty text, because after each separator skip p rests on a character
    // that is neither a space nor NUL; the result is then 0.
    return static_cast<std::size_t>(p - text);
}

} // namespace Tamsk
