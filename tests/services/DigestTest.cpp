// MD5 against RFC 1321's suite and EncodeBase64 against RFC 4648's vectors and its capacity contract.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/ClickReport.h"
#include "services/Md5.h"

namespace {

TEST(Md5, Rfc1321TestSuite) {
    // clang-format off
    struct Case {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Each input is checked twice: once as hex text from Md5Hex, and once as raw bytes from
        // ComputeMd5. The first raw byte is printed as two lower-case hex digits and matched to
        // the first two characters of the expected digest.
        EXPECT_EQ(Md5Hex(c.input, std::strlen(c.input)), c.digest);
        std::uint8_t digest[kMd5DigestSize];
        ASSERT_TRUE(ComputeMd5(c.input, std::strlen(c.input), digest));
        // Three chars hold the two digits and the terminator that snprintf writes.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", digest[0]);
        EXPECT_EQ(std::string(hex), std::string(c.digest, 2));
    }
}

// Inputs whose padding falls on each side of a block boundary (the length field fits in the last block
// or needs one more), and the million "a" of the common test suites; digests from Python's hashlib.
TEST(Md5, PaddingBoundariesAndLongInput) {
    struct Case {
        std::size_t length;
        const char* digest;
    } cases[] = {
        {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
        {57, "1c805dd236c35cab25fcb1bc73802c51"},  {63, "a62f6d59e837867693f042f5b8f5a236"},
        {64, "7160b8fb5e9e4023d549c3971fbaeead"},  {65, "70bd662e7aefbda85a0f7244167b7897"},
        {119, "e84905d4214f4d1ca56c2cdcc152b143"}, {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"},
        {128, "10b2da1a82f16d99a81a7203fe9f02cb"},
    };
    // One 0x80 byte and the 8-byte length follow the data, so 55 bytes fill a 64-byte block
    // exactly (55 + 1 + 8 = 64) while 56 need a second block. 119 and 120 repeat this at 128.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string bytes;
        // The pattern (i * 7 + 3) & 0xFF gives fixed inputs that are not one repeated byte: 3, 10,
        // 17 and so on.
        for (std::size_t i = 0; i < c.length; ++i)
            bytes += static_cast<char>((i * 7 + 3) & 0xFF);
        EXPECT_EQ(Md5Hex(bytes.data(), bytes.size()), c.digest);
    }
    const std::string million(1000000, 'a');
    EXPECT_EQ(Md5Hex(million.data(), million.size()), "7707d6ae4e027c70eea2a935c2296f21");
    std::uint8_t digest[kMd5DigestSize];
    // A null pointer with a nonzero length makes ComputeMd5 report failure. A null pointer with
    // length 0 hashes as the empty input, the same digest as the "" case.
    EXPECT_FALSE(ComputeMd5(nullptr, 1, digest));
    EXPECT_EQ(Md5Hex(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Base64, Rfc4648Vectors) {
    // clang-format off
    struct Case {
        const char* input;
        const char* text;
    } cases[] = {
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        char out[32];
        // The '#' fill shows where EncodeBase64 stopped writing. Capacity goes in as the buffer
        // size and comes back as the text length without its terminator.
        std::memset(out, '#', sizeof out);
        std::size_t capacity = sizeof out;
        ASSERT_EQ(EncodeBase64(reinterpret_cast<const unsigned char*>(c.input), std::strlen(c.input), out,
                               &capacity),
                  0);
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(capacity, std::strlen(c.text));
    }
}

TEST(Base64, CapacityContract) {
    const unsigned char input[] = {'f', 'o', 'o', 'b', 'a'}; // "Zm9vYmE=": 8 characters and the terminator
    char out[16];

    std::memset(out, '#', sizeof out);
    std::size_t capacity = 9; // exact fit
    ASSERT_EQ(EncodeBase64(input, sizeof input, out, &capacity), 0);
    EXPECT_EQ(capacity, 8u);
    EXPECT_STREQ(out, "Zm9vYmE=");
    // out[8] holds the terminator, so a '#' still in out[9] shows nothing was written past it.
    EXPECT_EQ(out[9], '#');

    std::memset(out, '#', sizeof out);
    capacity = 8; // one byte short
    EXPECT_EQ(EncodeBase64(input, sizeof input, out, &capacity), kBase64BufferTooSmall);
    // A short buffer gets back the size it needs with the terminator: 9 = 4 * ceil(5 / 3) + 1. A
    // caller can retry with exactly that.
    EXPECT_EQ(capacity, 9u);
    for (char c : out)
        ASSERT_EQ(c, '#') << "nothing is written when the text does not fit";

    capacity = 0; // size query without a buffer
    EXPECT_EQ(EncodeBase64(input, sizeof input, nullptr, &capacity), kBase64BufferTooSmall);
    EXPECT_EQ(capacity, 9u);

    std::memset(out, '#', sizeof out);
    capacity = sizeof out; // length 0
    EXPECT_EQ(EncodeBase64(input, 0, out, &capacity), 0);
    EXPECT_EQ(capacity, 0u);
    // Empty input succeeds with capacity 0 and writes no terminator either, so out[0] keeps its
    // '#'.
    EXPECT_EQ(out[0], '#');
}

} // namespace
