/*
 * Finds the host's visible captioned window and maps the host's shared user-info record, through
 * one process-wide SharedSection kept by Holder. OpenUserInfoMemory must run before
 * GetUserInfoRecord or the ReadPaySign path can return anything. A failed allocation, open or map
 * leaves them returning null or empty.
 */
#include "app/HostWindow.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "app/SharedSection.h"
#include "services/CodePage.h"

namespace {

// Function-local static, so every function here shares the section that OpenUserInfoMemory
// installs.
std::unique_ptr<SharedSection>& Holder() noexcept {
    static std::unique_ptr<SharedSection> holder;
    return holder;
}

// The host may rewrite the record while we read: take the bytes once, bounded by the view.
std::string SnapshotSign(const ZorvexUserInfoRecord& record) noexcept {
    char copy[sizeof record.PaySign];
    std::memcpy(copy, record.PaySign, sizeof copy);
    const void* zero = std::memchr(copy, 0, sizeof copy);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - copy) : sizeof copy;
    return std::string(copy, length);
}

} // namespace

HWND FindHostWindow() noexcept {
    HWND previous = nullptr;
    for (;;) {
        // Walks the top-level windows of the host class one after another, each search starting
        // after the last window rejected, until one has both a caption and the visible style; if
        // there is none, the result is null.
        HWND window = ::FindWindowExW(nullptr, previous, kHostWindowClass, nullptr);
        if (!window)
            return nullptr;
        const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
        if ((style & WS_CAPTION) != 0 && (style & WS_VISIBLE) != 0)
            return window;
        previous = window;
    }
}

void OpenUserInfoMemory() noexcept {
    std::unique_ptr<SharedSection> fresh(new (std::nothrow) SharedSection());
    // Replacing the holder destroys any section opened by an earlier call before the new one is
    // opened.
    Holder() = std::move(fresh);
    SharedSection* section = Holder().get();
    if (!section)
        return;
    const std::string name = WideToMultiByte(kUserInfoSectionName, CP_UTF8);
    if (section->OpenOrCreateSection(name.c_str(), true, kUserInfoViewSize))
        (void)section->MapView(kUserInfoViewSize);
}

SharedSection* GetUserInfoHolder() noexcept {
    return Holder().get();
}

const ZorvexUserInfoRecord* GetUserInfoRecord() noexcept {
    SharedSection* section = Holder().get();
    if (!section || !section->View())
        return nullptr;
    return static_cast<const ZorvexUserInfoRecord*>(section->View());
}

std::wstring DecodePaySign(const char* bytes, std::size_t capacity) noexcept {
    std::wstring out;
    if (!bytes || capacity == 0)
        return out;
    const void* zero = std::memchr(bytes, 0, capacity);
    // Without a zero byte all capacity bytes are decoded; a zero first byte or a length past
    // 0x7FFFFFFF gives an empty string.
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : capacity;
    if (length == 0 || length > 0x7FFFFFFF)
        return out;
    // The system's code page 936 table rather than the run-time's "chs" locale: switching the run-time
    // locale is process-wide and would race with the reporting threads.
    return MultiByteToWide(std::string_view(bytes, length), 936);
}

std::string ReadPaySignBytes() noexcept {
    const ZorvexUserInfoRecord* record = GetUserInfoRecord();
    return record ? SnapshotSign(*record) : std::string();
}

std::wstring ReadPaySign() noexcept {
    const std::string bytes = ReadPaySignBytes();
    return DecodePaySign(bytes.data(), bytes.size());
}
