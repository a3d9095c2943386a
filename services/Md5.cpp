/*
 * Computes MD5 digests in one pass over a caller's buffer. ComputeMd5 feeds each whole 64-byte
 * block to HashBlock, builds the padded tail in a local 128-byte array, hashes its one or two
 * blocks and writes the four state words out little-endian. Md5Hex turns that digest into
 * lowercase hex text. No state outlives a call.
 */
#include "services/Md5.h"

#include <cstring>

namespace {

// RFC 1321, computed here: the system's hash provider would load its crypto library (and, under Wine,
// a TLS stack behind it) into every report thread for sixteen bytes of digest.
struct TMd5State {
    // The standard initial chaining values; a fresh TMd5State for each call keeps hashes
    // independent.
    std::uint32_t a = 0x67452301u, b = 0xefcdab89u, c = 0x98badcfeu, d = 0x10325476u;
};

// Additive constants, one for each of the 64 steps, indexed by step number.
constexpr std::uint32_t kSines[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
    0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
    0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
    0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu, 0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
    0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
    0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
    0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u};

// Rotation amounts, four per round, each group repeated four times; every value lies between 4 and
// 23.
constexpr int kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n always comes from kShifts, so it is never 0 or 32 and neither shift is undefined.
std::uint32_t RotateLeft(std::uint32_t x, int n) noexcept {
    return (x << n) | (x >> (32 - n));
}

// Reads the block as 16 little-endian words and runs four rounds of 16 steps, each round with its
// own mixing function and word order g; the result is added into the state.
void HashBlock(TMd5State& s, const std::uint8_t* block) noexcept {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<std::uint32_t>(block[4 * i]) |
               (static_cast<std::uint32_t>(block[4 * i + 1]) << 8) |
               (static_cast<std::uint32_t>(block[4 * i + 2]) << 16) |
               (static_cast<std::uint32_t>(block[4 * i + 3]) << 24);
    std::uint32_t a = s.a, b = s.b, c = s.c, d = s.d;
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // After each step the registers shift roles, and the new value becomes b.
        const std::uint32_t next = b + RotateLeft(a + f + kSines[i] + m[g], kShifts[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    s.a += a;
    s.b += b;
    s.c += c;
    s.d += d;
}

void PutLittleEndian(std::uint8_t* out, std::uint32_t v) noexcept {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

bool ComputeMd5(const void* data, std::size_t size, std::uint8_t (&digest)[kMd5DigestSize]) noexcept {
    // Null data with size 0 is accepted and hashes as the empty input.
    if (!data && size > 0) {
        std::memset(digest, 0, sizeof digest);
        return false;
    }
    TMd5State state;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t left = size;
    for (; left >= 64; left -= 64, bytes += 64)
        HashBlock(state, bytes);
    // The tail, the 0x80 marker, zeros, and the length in bits: one block, or two when the tail is long.
    std::uint8_t tail[128] = {};
    if (left > 0)
        std::memcpy(tail, bytes, left);
    tail[left] = 0x80;
    // The marker and 8 length bytes must fit. With 55 bytes left, the marker sits at 55 and the
    // length at 56..63 in one block. With 56 left, a second block is needed and the length goes at
    // 120..127.
    const std::size_t blocks = left < 56 ? 1 : 2;
    // Computed in 64 bits so that sizes of 512 MiB and more cannot overflow the bit count.
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8u;
    PutLittleEndian(tail + blocks * 64 - 8, static_cast<std::uint32_t>(bits));
    PutLittleEndian(tail + blocks * 64 - 4, static_cast<std::uint32_t>(bits >> 32));
    for (std::size_t i = 0; i < blocks; ++i)
        HashBlock(state, tail + 64 * i);
    PutLittleEndian(digest, state.a);
    PutLittleEndian(digest + 4, state.b);
    PutLittleEndian(digest + 8, state.c);
    PutLittleEndian(digest + 12, state.d);
    return true;
}

// Empty only when ComputeMd5 refuses null data with a non-zero size; otherwise always 32
// characters.
std::string Md5Hex(const void* data, std::size_t size) noexcept {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::uint8_t digest[kMd5DigestSize];
    if (!ComputeMd5(data, size, digest))
        return {};
    std::string text;
    text.reserve(2 * kMd5DigestSize);
    for (std::uint8_t byte : digest) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
    }
    return text;
}
