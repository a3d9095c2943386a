#pragma once
// How skin values read, in control attributes, window attributes, image descriptors and markup text
// alike: numbers never fail (unreadable ones are 0), booleans are the exact text "true", colours are
// hexadecimal. White space before a number is the C locale's: space, tab, line feed, vertical tab, form
// feed and carriage return, never the run-time's wider Unicode table, so a skin reads the same on every
// system.

#include <windows.h>

#include <cstddef>
#include <cwchar>

namespace Tamsk {

// Leading white space, an optional sign, then decimal digits up to the first other character; no digits
// gives 0 and leaves *end at text; values out of range saturate. A null text reads as 0.
int ReadAttrInt(const wchar_t* text, const wchar_t** end = nullptr) noexcept;

// count integers, reading one and then skipping exactly one character before the next. Missing numbers
// are 0. The skip never steps over the end of the text.
void ReadAttrIntList(const wchar_t* text, int* values, int count) noexcept;
RECT ReadAttrRect(const wchar_t* text) noexcept;
SIZE ReadAttrSize(const wchar_t* text) noexcept;

// True only for the exact text "true".
bool ReadAttrBool(const wchar_t* text) noexcept;

// An optional '#', then an unsigned hexadecimal number (leading white space and an optional 0x accepted,
// no sign, stops at the first non-hex character, saturates at 0xFFFFFFFF). With skipControlChars the
// characters 1 to 32 before the '#' are skipped first (the background colours read that way).
// *end (when given) is left after the last hexadecimal digit, or at text when there is none.
DWORD ReadAttrColor(const wchar_t* text, bool skipControlChars, const wchar_t** end = nullptr) noexcept;

// The attribute-list format (a "Default" element's value, a container's scroll-bar style, a control's
// attribute string): name="value" pairs separated by exactly one space. onPair is called for every pair in
// order with NUL-terminated copies that live for the call and the offset of the pair's name in the list.
using AttrListPairFn = void (*)(const wchar_t* name, const wchar_t* value, std::size_t offset, void* context);
// Reads the pairs up to the first deviation from the format (a name without '="', a value without its
// closing quote, anything but one space and a further character after a closing quote), where reading
// stops silently. Returns the offset at which it stopped: the text's length when every pair was read.
std::size_t WalkAttributeList(const wchar_t* text, AttrListPairFn onPair, void* context) noexcept;

// The format of an attribute's value: how the element reads it, for whoever checks a skin against it.
enum class EAttrFormatUI : unsigned char {
    Text,      // taken whole, spaces included
    Char,      // only the first character counts
    Int,       // one integer
    IntList,   // four integers, one separator character between them, not a rectangle
    Rect,      // four integers: left, top, right, bottom
    Size,      // two integers
    IntOrRect, // one integer, or four when the text holds a comma
    Color,     // an optional '#', then hexadecimal
    BackColor, // as Color, after skipping the characters 1 to 32
    Bool,      // true only for the exact text "true"
    Keywords,  // text searched for known words ("left", "vcenter", ...)
    Image,     // an image descriptor
    ImageName, // the name of a picture, without descriptor keys
    FontId,    // the index of a "Font" element of the document, counted from 0
    AttrList,  // name="value" pairs separated by one space
    Ignored,   // read and ignored: accepted in skins, changes nothing
};

// One attribute an element takes: its exact, case-sensitive name, the format of its value, and what
// applying it does to the element's object.
template <class Target> struct TAttrEntryUI {
    LPCWSTR name;
    EAttrFormatUI format;
    void (*apply)(Target& target, LPCWSTR value);
};

// The attributes one class reads itself, and the table of the class it passes every other name to (null
// at the root of the chain). Walk the chain through base to learn everything an element of the class
// takes; a class whose own entry has the name of one of its base's entries overrides it.
template <class Target> struct TAttrTableUI {
    LPCWSTR className;
    const TAttrTableUI* base;
    const TAttrEntryUI<Target>* entries;
    int count;

    // This table's own entry (not its bases') called exactly name; null when there is none.
    const TAttrEntryUI<Target>* Find(LPCWSTR name) const noexcept {
        for (int i = 0; name != nullptr && i < count; ++i) {
            if (std::wcscmp(entries[i].name, name) == 0) {
                return &entries[i];
            }
        }
        return nullptr;
    }
    // Applies name when this table lists it; false when the caller must pass it to its base class. A
    // null name or value changes nothing and goes no further.
    bool Apply(Target& target, LPCWSTR name, LPCWSTR value) const {
        if (name == nullptr || value == nullptr) {
            return true;
        }
        const TAttrEntryUI<Target>* entry = Find(name);
        if (entry == nullptr) {
            return false;
        }
        entry->apply(target, value);
        return true;
    }
};

} // namespace Tamsk
