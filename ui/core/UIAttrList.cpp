/*
 * Scans name="value" pairs from left to right, stepping with CharNextW. Each name and value is
 * copied into a CUIString so the callback gets NUL-terminated text. After each closing quote the
 * scan requires one space followed by a character that is not a space before it reads another
 * pair.
 */
#include "ui/core/UIAttrList.h"

#include <cwchar>

#include "ui/core/UIBase.h"

namespace Tamsk {

std::size_t WalkAttributeList(const wchar_t* text, AttrListPairFn onPair, void* context) noexcept {
    // A null list reads nothing and reports offset 0.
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
            // A malformed pair reports its own start, so none of it counts as read.
            return static_cast<std::size_t>(nameStart - text);
        }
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
        // A null callback still walks the list and checks its format, which makes this usable as a
        // validator alone.
        if (onPair != nullptr) {
            onPair(name.Text(), value.Text(), static_cast<std::size_t>(nameStart - text), context);
        }
        if (*p != L' ' || p[1] == L'\0' || p[1] == L' ') {
            // A trailing or doubled space stops the scan just after the closing quote: for a="1"
            // followed by a space, the result is 5.
            return static_cast<std::size_t>(p - text);
        }
        ++p;
    }
    return static_cast<std::size_t>(p - text);
}

} // namespace Tamsk
