// libcurl's one call into BCrypt, answered here so that the program does not import bcrypt.dll: under
// Wine that library brings a TLS stack with it at process start (about 1.7 MB and its start-up), for a
// function that a plain HTTP GET does not call. The library is loaded on the first call instead, on
// whichever report thread makes it. Linked right after libcurl (cmake/Deps.cmake), so that libcurl's
// reference resolves here and not to the system's import library.
#include <windows.h>

namespace {

using GenRandomFn = LONG(WINAPI*)(void*, unsigned char*, ULONG, ULONG);

constexpr LONG kStatusNotFound = static_cast<LONG>(0xC0000225);

GenRandomFn FindGenRandom() noexcept {
    HMODULE module = ::LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    FARPROC proc = module != nullptr ? ::GetProcAddress(module, "BCryptGenRandom") : nullptr;
    return reinterpret_cast<GenRandomFn>(reinterpret_cast<void (*)()>(proc));
}

} // namespace

// The name and stdcall decoration libcurl's rand.c links against.
extern "C" LONG WINAPI BCryptGenRandom(void* algorithm, unsigned char* buffer, ULONG size, ULONG flags) {
    // Thread-safe first use: reports run on several threads at once.
    static const GenRandomFn real = FindGenRandom();
    return real != nullptr ? real(algorithm, buffer, size, flags) : kStatusNotFound;
}
