// The image-descriptor grammar; its numbers and colours read as skin attribute values do.
#include "ui/render/UIRender.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "ui/core/UIAttrValue.h"

namespace Tamsk {

namespace {

// Codes 1 to 32 (control characters and the space) all count as separators. The terminator 0 does
// not, so every skip loop below stops at the end of the text.
bool IsDescriptorSpace(wchar_t ch) {
    return ch >= 1 && ch <= 32;
}

} // namespace

// Every field goes back to its default. The name becomes the whole descriptor text, or empty for
// null, and the destination becomes the item. A bare image name with no pairs therefore draws over
// the whole item.
void ResetImageDrawParams(TImageDrawParamsUI& params, const wchar_t* descriptor, const RECT& item) {
    params = TImageDrawParamsUI{};
    params.strName = descriptor != nullptr ? descriptor : L"";
    params.rcDest = item;
}

namespace {

// False for a key the grammar does not know.
bool ApplyDescriptorPair(const std::wstring& key, const std::wstring& value, const RECT& item,
                         TImageDrawParamsUI& params, int& pending, PendingImageDrawFn onPending,
                         void* context) {
    // An empty value counts as handled and changes nothing, whatever the key.
    if (value.empty()) {
        return true;
    }
    // `file` and `restype` raise `pending`, while `res` does not. When a later `file`, `res` or
    // `restype` arrives after one of them, the parameters gathered so far are handed to
    // `onPending` before they are overwritten. For example, with "file='a' file='b'" the first
    // pair sets a and `pending` to 1. The second pair draws a, then sets b. `pending` is never
    // reset within one parse.
    auto drawPending = [&]() {
        if (pending > 0 && onPending != nullptr) {
            onPending(params, context);
        }
    };
    if (key == L"file") {
        drawPending();
        params.strName = value;
        ++pending;
    } else if (key == L"res") {
        drawPending();
        params.strName = value;
    } else if (key == L"restype") {
        drawPending();
        params.strResType = value;
        ++pending;
    } else if (key == L"dest") {
        // `dest` is relative to the item's top-left corner, and its right and bottom edges are
        // clipped to the item. For example, item {10,20,110,70} with dest '5,5,200,30' gives
        // {15,25,110,50}.
        const RECT rc = ReadAttrRect(value.c_str());
        // Sums in 64 bits: skin numbers saturate at the 32-bit limits and must not wrap here.
        auto add = [](LONG a, LONG b) {
            const long long v = static_cast<long long>(a) + b;
            return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX));
        };
        params.rcDest.left = add(item.left, rc.left);
        params.rcDest.top = add(item.top, rc.top);
        params.rcDest.right = std::min(add(item.left, rc.right), item.right);
        params.rcDest.bottom = std::min(add(item.top, rc.bottom), item.bottom);
    } else if (key == L"source") {
        params.rcSource = ReadAttrRect(value.c_str());
    } else if (key == L"corner") {
        params.rcCorner = ReadAttrRect(value.c_str());
    } else if (key == L"mask") {
        params.dwMask = ReadAttrColor(value.c_str(), false);
    } else if (key == L"fade") {
        // Only the low 8 bits are kept: 300 becomes 44 and -1 becomes 255.
        params.uFade = static_cast<BYTE>(static_cast<unsigned>(ReadAttrInt(value.c_str())) & 0xFFu);
    } else if (key == L"hole") {
        params.bHole = ReadAttrBool(value.c_str());
    } else if (key == L"xtiled") {
        params.bTiledX = ReadAttrBool(value.c_str());
    } else if (key == L"ytiled") {
        params.bTiledY = ReadAttrBool(value.c_str());
    } else {
        return false;
    }
    return true;
}

// Per-parse state reaches the walk callback through its `void*` context. `pending` starts at 0 for
// each `ParseImageDescriptor` call.
struct TDescriptorRead {
    const RECT& item;
    TImageDrawParamsUI& params;
    PendingImageDrawFn onPending;
    void* context;
    int pending;
};

} // namespace

// Each well-formed pair is applied in order, and unknown keys are skipped. After a syntax error
// the walk stops, but pairs already applied stay applied.
void ParseImageDescriptor(const wchar_t* text, const RECT& item, TImageDrawParamsUI& params,
                          PendingImageDrawFn onPending, void* context) noexcept {
    TDescriptorRead read{item, params, onPending, context, 0};
    (void)WalkImageDescriptor(
        text,
        [](const std::wstring& key, const std::wstring& value, std::size_t, void* self) {
            auto& r = *static_cast<TDescriptorRead*>(self);
            (void)ApplyDescriptorPair(key, value, r.item, r.params, r.pending, r.onPending, r.context);
        },
        &read);
}

bool IsImageDescriptorKey(const std::wstring& key) noexcept {
    TImageDrawParamsUI scratch;
    int pending = 0;
    // The probe value must be non-empty. An empty value would make `ApplyDescriptorPair` answer
    // true for any key. The scratch parameters and the null callback leave no trace.
    return ApplyDescriptorPair(key, L"0", RECT{}, scratch, pending, nullptr, nullptr);
}

// The grammar is key='value' pairs, with blanks allowed around '=' and single spaces between
// pairs. The result is where reading stopped. That is the full length on success, or the offset of
// the pair that failed. For example, "file='a.png' x" returns 13, the offset of x, because x has
// no '='.
std::size_t WalkImageDescriptor(const wchar_t* text, DescriptorPairFn onPair, void* context) noexcept {
    if (text == nullptr) {
        return 0;
    }
    const wchar_t* p = text;
    std::wstring key;
    std::wstring value;
    for (;;) {
        const wchar_t* pairStart = p;
        while (IsDescriptorSpace(*p)) {
            ++p;
        }
        // Trailing blanks end the walk normally, and the full length is returned.
        if (*p == L'\0') {
            break;
        }
        const wchar_t* keyStart = p;
        while (*p != L'\0' && *p != L'=' && !IsDescriptorSpace(*p)) {
            ++p;
        }
        key.assign(keyStart, p);
        while (IsDescriptorSpace(*p)) {
            ++p;
        }
        if (*p != L'=') {
            return static_cast<std::size_t>(pairStart - text);
        }
        ++p;
        while (IsDescriptorSpace(*p)) {
            ++p;
        }
        if (*p != L'\'') {
            return static_cast<std::size_t>(pairStart - text);
        }
        ++p;
        const wchar_t* valueStart = p;
        while (*p != L'\0' && *p != L'\'') {
            ++p;
        }
        if (*p != L'\'') {
            return static_cast<std::size_t>(pairStart - text);
        }
        value.assign(valueStart, p);
        ++p;
        if (onPair != nullptr) {
            // The offset handed to the callback is where the key starts.
            onPair(key, value, static_cast<std::size_t>(keyStart - text), context);
        }
        // One space and the next pair; anything else ends the descriptor.
        if (*p != L' ') {
            if (*p == L'\0') {
                break;
            }
            // For example, "a='1'b='2'" stops at the offset of b, after a has already been
            // reported.
            return static_cast<std::size_t>(p - text);
        }
        ++p;
    }
    return static_cast<std::size_t>(p - text);
}

} // namespace Tamsk
