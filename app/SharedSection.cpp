/*
 * Creates or opens a paging-file-backed section and maps one view of it, holding both in owning
 * handle wrappers. OpenOrCreateSection must succeed before MapView. CloseSection and the
 * destructor unmap the view before they close the section.
 */
#include "app/SharedSection.h"

#include "services/CodePage.h"

namespace {

constexpr std::uint32_t kSectionGranularity = 65536;

} // namespace

SharedSection::~SharedSection() {
    CloseSection();
    m_hLock.Reset();
}

bool SharedSection::OpenOrCreateSection(const char* name, bool openExisting, std::uint32_t size) noexcept {
    if (size == 0)
        return false;
    // A request within the last 64 KiB below 4 GiB cannot be rounded up in 32 bits.
    if (size > 0xFFFFFFFFu - (kSectionGranularity - 1))
        return false;
    // Rounds up to whole 64 KiB units: 100000 gives (165535 / 65536) * 65536 = 131072.
    const std::uint32_t rounded =
        (size + kSectionGranularity - 1) / kSectionGranularity * kSectionGranularity;

    CloseSection();
    m_strName = name ? MultiByteToWide(name, CP_UTF8) : std::wstring();
    HANDLE section = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, rounded,
                                          m_strName.empty() ? nullptr : m_strName.c_str());
    // Read at once, before any other call can overwrite it. A call that finds an existing named
    // section still returns a handle and sets this error.
    const DWORD error = ::GetLastError();
    if (!section)
        return false;
    // Owns the handle from here, so the early return for an existing section closes it.
    nudge::UniqueHandle owner(section);
    m_nCreatedSize = size;
    if (error == ERROR_ALREADY_EXISTS) {
        m_nCreatedSize = 0;
        if (!openExisting)
            return false;
    }
    m_hSection = std::move(owner);
    return true;
}

bool SharedSection::MapView(std::uint32_t bytes) noexcept {
    if (!m_hSection)
        return false;
    UnmapView();
    void* view =
        ::MapViewOfFile(m_hSection.Get(), m_bReadOnly ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS, 0, 0, bytes);
    if (!view)
        return false;
    m_view.Reset(view);
    return true;
}

void SharedSection::UnmapView() noexcept {
    m_view.Reset();
}

void SharedSection::CloseSection() noexcept {
    UnmapView();
    m_hSection.Reset();
}
