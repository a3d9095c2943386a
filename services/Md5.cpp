#include "services/Md5.h"

#include "services/HandleOwners.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

bool Succeeded(NTSTATUS status) noexcept {
    return status >= 0;
}

struct CloseAlgorithmRelease {
    void operator()(BCRYPT_ALG_HANDLE h) const noexcept { BCryptCloseAlgorithmProvider(h, 0); }
};
struct DestroyHashRelease {
    void operator()(BCRYPT_HASH_HANDLE h) const noexcept { BCryptDestroyHash(h); }
};
using UniqueAlgorithm = nudge::UniqueResource<BCRYPT_ALG_HANDLE, CloseAlgorithmRelease>;
using UniqueHash = nudge::UniqueResource<BCRYPT_HASH_HANDLE, DestroyHashRelease>;

UniqueAlgorithm OpenMd5Provider() noexcept {
    BCRYPT_ALG_HANDLE handle = nullptr;
    // A failed open is not trusted to leave the handle null.
    if (!Succeeded(BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0)))
        return UniqueAlgorithm();
    return UniqueAlgorithm(handle);
}

bool HashWithProvider(const void* data, std::size_t size, std::uint8_t (&digest)[kMd5DigestSize]) {
    const UniqueAlgorithm provider = OpenMd5Provider();
    if (!provider)
        return false;
    DWORD objectSize = 0;
    ULONG got = 0;
    if (!Succeeded(BCryptGetProperty(provider.Get(), BCRYPT_OBJECT_LENGTH,
                                     reinterpret_cast<PUCHAR>(&objectSize), sizeof objectSize, &got, 0)))
        return false;
    // The hash object's memory must outlive the hash handle: declared first, destroyed last.
    std::vector<UCHAR> object(objectSize ? objectSize : 1);
    UniqueHash hash;
    if (!Succeeded(BCryptCreateHash(provider.Get(), hash.Put(), object.data(), objectSize, nullptr, 0, 0)))
        return false;
    // BCryptHashData takes a 32-bit length: feed large inputs in slices.
    const auto* bytes = static_cast<const UCHAR*>(data);
    while (size > 0) {
        const ULONG slice = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        if (!Succeeded(BCryptHashData(hash.Get(), const_cast<PUCHAR>(bytes), slice, 0)))
            return false;
        bytes += slice;
        size -= slice;
    }
    return Succeeded(BCryptFinishHash(hash.Get(), digest, kMd5DigestSize, 0));
}

} // namespace

bool ComputeMd5(const void* data, std::size_t size, std::uint8_t (&digest)[kMd5DigestSize]) noexcept {
    try {
        if (HashWithProvider(data, size, digest))
            return true;
    } catch (...) {
    }
    std::memset(digest, 0, sizeof digest);
    return false;
}

std::string Md5Hex(const void* data, std::size_t size) noexcept {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::uint8_t digest[kMd5DigestSize];
    if (!ComputeMd5(data, size, digest))
        return {};
    try {
        std::string text;
        text.reserve(2 * kMd5DigestSize);
        for (std::uint8_t byte : digest) {
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0x0F];
        }
        return text;
    } catch (...) {
        return {};
    }
}
