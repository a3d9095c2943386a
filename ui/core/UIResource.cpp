/*
 * Keeps the process-wide resource settings (application instance, resource module, resource folder
 * and skin archive) in one record built on first use. Reads skin files and module resources into
 * owned byte buffers. ReadSkinFile picks the source: the resource folder when no archive name is
 * set, otherwise the archive. The archive is either reopened for each read or held open from
 * SetSkinArchive or SetSkinArchiveMemory. A kept file archive's path is built from the folder when
 * SetSkinArchive runs, so the folder must be set first. Skin reads return null on success or an
 * error message; ReadModuleResource returns a bool.
 */
#include "ui/core/UIResource.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Tamsk {

const wchar_t kShadowWindowClass[] = L"TamskShadowWnd";
const wchar_t kMemoryArchiveName[] = L"membuffer";

namespace {

// The process-wide resource settings, built on first use.
struct TResourceSettings {
    HINSTANCE appInstance = nullptr;
    HINSTANCE resourceModule = nullptr;
    CUIString resourceFolder;
    CUIString archiveName;
    bool keepArchiveOpen = false;
    // Deliberately not closed at exit: a memory archive's block may already be gone by then.
    HZIPUI keptArchive = nullptr;
};

// A function-local static, so the record is built on the first call rather than during static
// initialisation.
TResourceSettings& Settings() noexcept {
    static TResourceSettings settings;
    return settings;
}

// Only an archive that is kept open is closed here. The handle is cleared in every case, so
// KeptArchive reports null afterwards.
void CloseKeptArchive(TResourceSettings& s) noexcept {
    if (s.keepArchiveOpen && s.keptArchive != nullptr) {
        (void)ZipClose(s.keptArchive);
    }
    s.keptArchive = nullptr;
}

// The framework's own window classes, registered once per process with the application instance.
void RegisterFrameworkWindowClasses(HINSTANCE instance) noexcept {
    // The flag is set before registering, so a failed RegisterClassExW is not retried. A null
    // instance leaves the flag unset, so a later call with a real instance still registers.
    static bool registered = false;
    if (registered || instance == nullptr) {
        return;
    }
    registered = true;
    // The shadow's class: the shadow draws itself with UpdateLayeredWindow, so the procedure is the default.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kShadowWindowClass;
    (void)::RegisterClassExW(&wc);
}

const wchar_t* ReadFolderFile(const wchar_t* name, CByteBufferUI& bytes, DWORD sizeLimit) noexcept {
    // The folder already ends in a separator (SetResourceFolder adds one), so the name is appended
    // directly. With no folder set, the name is a path relative to the current directory.
    CUIString path = Settings().resourceFolder;
    path.AppendText(name);
    CFileHandleUI file(::CreateFileW(path.Text(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return L"Error opening file";
    }
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size)) {
        return L"Could not read file";
    }
    if (size.QuadPart == 0) {
        return L"File is empty";
    }
    // A limit of 0 means the caller sets none. Sizes above 0x7FFFFFFF are refused in any case, so
    // the size fits the DWORD used for allocation and ReadFile.
    if ((sizeLimit != 0 && size.QuadPart > sizeLimit) || size.QuadPart > 0x7FFFFFFFLL) {
        return L"File too large";
    }
    DWORD wanted = static_cast<DWORD>(size.QuadPart);
    if (!bytes.Allocate(wanted)) {
        return L"Could not read file";
    }
    DWORD read = 0;
    // A short read counts as failure, and the partly filled buffer is released.
    if (!::ReadFile(file.Get(), bytes.Data(), wanted, &read, nullptr) || read < wanted) {
        bytes.Reset();
        return L"Could not read file";
    }
    return nullptr;
}

const wchar_t* ReadArchiveFile(const wchar_t* name, CByteBufferUI& bytes, DWORD sizeLimit) noexcept {
    TResourceSettings& s = Settings();
    // An archive opened for this one read is closed on every path; a kept one stays open.
    CZipOwnerUI ownArchive;
    HZIPUI zip = nullptr;
    if (s.keepArchiveOpen) {
        zip = s.keptArchive;
    } else {
        CUIString path = s.resourceFolder;
        path.AppendText(s.archiveName);
        ownArchive.Reset(ZipOpen(path.Text(), 0, ZipSourceFileName));
        zip = ownArchive.Get();
    }
    // Either the kept handle is null because opening it in SetSkinArchive failed, or this read's
    // own open failed.
    if (zip == nullptr) {
        return L"Error opening zip file";
    }
    int index = -1;
    TZipEntryUI entry;
    if (ZipFind(zip, name, true, &index, &entry) != ZipOk) {
        return L"Could not find ziped file";
    }
    if (entry.uncompressedSize == 0) {
        return L"File is empty";
    }
    if ((sizeLimit != 0 && entry.uncompressedSize > sizeLimit) || entry.uncompressedSize > 0x7FFFFFFFu) {
        return L"File too large";
    }
    if (!bytes.Allocate(entry.uncompressedSize)) {
        return L"Could not unzip file";
    }
    DWORD delivered = 0;
    // ZipOk and ZipMore are both accepted here. Success is decided by delivered matching the
    // buffer size, for example 4096 of 4096 bytes.
    DWORD result = ZipExtract(zip, index, bytes.Data(), bytes.Size(), &delivered);
    if ((result != ZipOk && result != ZipMore) || delivered != bytes.Size()) {
        bytes.Reset();
        // Leave no half-read entry behind in a kept archive.
        (void)ZipExtract(zip, index, nullptr, 0);
        return L"Could not unzip file";
    }
    // The call after the last byte closes the entry and is the only one that can judge its checksum: a
    // damaged stored member would otherwise pass as good data.
    DWORD finished = ZipExtract(zip, index, bytes.Data(), bytes.Size());
    if (finished != ZipOk) {
        bytes.Reset();
        return L"Could not unzip file";
    }
    return nullptr;
}

} // namespace

// Leaves the source empty so it no longer refers to the block.
CByteBufferUI::CByteBufferUI(CByteBufferUI&& other) noexcept
    : m_pData(other.m_pData), m_nSize(other.m_nSize) {
    other.m_pData = nullptr;
    other.m_nSize = 0;
}

CByteBufferUI& CByteBufferUI::operator=(CByteBufferUI&& other) noexcept {
    if (this != &other) {
        // The old block is freed first; after the swap, other holds null and size 0.
        Reset();
        std::swap(m_pData, other.m_pData);
        std::swap(m_nSize, other.m_nSize);
    }
    return *this;
}

bool CByteBufferUI::Allocate(DWORD size) noexcept {
    Reset();
    // A zero size succeeds and leaves the buffer empty. Both skin readers reject empty files
    // before reaching this.
    if (size == 0) {
        return true;
    }
    m_pData = static_cast<BYTE*>(std::malloc(size));
    if (m_pData == nullptr) {
        return false;
    }
    m_nSize = size;
    return true;
}

void CByteBufferUI::Reset() noexcept {
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
}

void SetAppInstance(HINSTANCE instance) noexcept {
    Settings().appInstance = instance;
    // Registration needs the instance, so the shadow window class exists only after the first
    // non-null SetAppInstance.
    RegisterFrameworkWindowClasses(instance);
}

HINSTANCE AppInstance() noexcept {
    return Settings().appInstance;
}

HINSTANCE ResourceModule() noexcept {
    TResourceSettings& s = Settings();
    // Falls back to the application instance, so resources come from it unless a separate module
    // was set.
    return s.resourceModule != nullptr ? s.resourceModule : s.appInstance;
}

void SetResourceModule(HINSTANCE module) noexcept {
    Settings().resourceModule = module;
}

CUIString InstanceFolder() noexcept {
    HINSTANCE instance = Settings().appInstance;
    if (instance == nullptr) {
        return CUIString();
    }
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameW(instance, path, MAX_PATH);
    // A return of 0 is a failure, and a return of MAX_PATH means the path was truncated; either
    // gives an empty folder.
    if (n == 0 || n >= MAX_PATH) {
        return CUIString();
    }
    CUIString folder(path);
    // Keeps the text up to and including the last backslash, for example C:\App\x.exe gives
    // C:\App\.
    return folder.Prefix(folder.LastIndexOfChar(L'\\') + 1);
}

void SetResourceFolder(const wchar_t* path) noexcept {
    CUIString& folder = Settings().resourceFolder;
    folder.SetText(path);
    int length = folder.Length();
    // Appends a backslash unless the path already ends in either separator, so file names can be
    // appended directly. An empty path stays empty.
    if (length > 0 && folder.CharAt(length - 1) != L'\\' && folder.CharAt(length - 1) != L'/') {
        folder.AppendChar(L'\\');
    }
}

const CUIString& ResourceFolder() noexcept {
    return Settings().resourceFolder;
}

void SetSkinArchive(const wchar_t* name, bool keepOpen) noexcept {
    TResourceSettings& s = Settings();
    // Setting the same name and mode again keeps the current handle instead of reopening it.
    if (s.archiveName.Equals(name) && s.keepArchiveOpen == keepOpen) {
        return;
    }
    // The old kept handle is closed before the name changes. With keepOpen false, no handle is
    // opened here and each read opens the archive itself.
    CloseKeptArchive(s);
    s.archiveName.SetText(name);
    s.keepArchiveOpen = keepOpen;
    if (keepOpen) {
        CUIString path = s.resourceFolder;
        path.AppendText(s.archiveName);
        s.keptArchive = ZipOpen(path.Text(), 0, ZipSourceFileName);
    }
}

void SetSkinArchiveMemory(const void* data, DWORD size) noexcept {
    TResourceSettings& s = Settings();
    // Once a memory archive is set, later calls return here without reopening, even when given a
    // different block.
    if (s.archiveName.Equals(kMemoryArchiveName)) {
        return;
    }
    CloseKeptArchive(s);
    s.archiveName.SetText(kMemoryArchiveName);
    // A memory archive is always kept open, because it has no file to reopen for each read.
    s.keepArchiveOpen = true;
    s.keptArchive = ZipOpen(data, size, ZipSourceMemory);
}

const CUIString& SkinArchiveName() noexcept {
    return Settings().archiveName;
}

bool IsArchiveKeptOpen() noexcept {
    return Settings().keepArchiveOpen;
}

HZIPUI KeptArchive() noexcept {
    return Settings().keptArchive;
}

const wchar_t* ReadSkinFile(const wchar_t* name, CByteBufferUI& bytes, DWORD sizeLimit) noexcept {
    bytes.Reset();
    if (name == nullptr) {
        // A null name is treated as empty, so the readers never receive null.
        name = L"";
    }
    // A resource number is no file name; it must not be read as text.
    if (IS_INTRESOURCE(name)) {
        // The message matches what the selected source reports for a missing file.
        return Settings().archiveName.IsBlank() ? L"Error opening file" : L"Could not find ziped file";
    }
    if (Settings().archiveName.IsBlank()) {
        return ReadFolderFile(name, bytes, sizeLimit);
    }
    return ReadArchiveFile(name, bytes, sizeLimit);
}

bool ReadModuleResource(const wchar_t* name, const wchar_t* type, CByteBufferUI& bytes) noexcept {
    bytes.Reset();
    HINSTANCE module = ResourceModule();
    // Searches the resource module, or the application instance when none was set.
    HRSRC found = ::FindResourceW(module, name, type);
    if (found == nullptr) {
        return false;
    }
    HGLOBAL loaded = ::LoadResource(module, found);
    DWORD size = ::SizeofResource(module, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0 || !bytes.Allocate(size)) {
        return false;
    }
    // The resource bytes are copied, so the buffer owns them and they stay valid after the module
    // is freed.
    std::memcpy(bytes.Data(), data, size);
    return true;
}

} // namespace Tamsk
