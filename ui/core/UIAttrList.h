// The attribute-list format: name="value" pairs separated by exactly one space, as a "Default" element's
// value, a container's scroll-bar style and a control's attribute string are written.
#pragma once

#include <windows.h>

#include <cstddef>

namespace Tamsk {

// Called for every pair in order; name and value are NUL-terminated copies that live for the call, and
// offset is where the pair's name starts in the list.
using AttrListPairFn = void (*)(const wchar_t* name, const wchar_t* value, std::size_t offset, void* context);

// Reads the pairs up to the first deviation from the format (a name without '="', a value without its
// closing quote, anything but one space and a further character after a closing quote), where reading
// stops silently. Returns the offset at which it stopped: the text's length when every pair was read.
std::size_t WalkAttributeList(const wchar_t* text, AttrListPairFn onPair, void* context) noexcept;

} // namespace Tamsk
