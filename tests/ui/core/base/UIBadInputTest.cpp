// Seeded mutations of real skin documents and archives: every input must end in the documented failure or
// a sound result, with no crash, no read outside the input and no hang.
#include "ui/core/UIMarkup.h"
#include "ui/core/UIZip.h"

#include "tests/common/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Tamsk;
using nudge::test::ReadFileBytes;
using nudge::test::SourcePath;

namespace {

using Clock = std::chrono::steady_clock;
// Each mutation loop stops after 6000 runs or this much wall-clock time, whichever comes first, so
// a slow build still finishes; the run-count checks at the end then confirm that enough runs
// happened.
constexpr auto kTimeBudget = std::chrono::seconds(4);

// Resolves a fixture name against the fixtures folder of this test directory, e.g.
// tree\main_frame.xml for the skin document.
std::wstring Fixture(const std::wstring& name) {
    return SourcePath(L"tests\\ui\\core\\base\\fixtures\\" + name);
}

// Holds bytes so that they end exactly at a no-access page: a read past the end faults at once.
class GuardedBytes {
public:
    // Rounds the data up to whole pages and commits one extra page, which is then made no-access;
    // the copy is placed so its last byte sits right before that page. With 4096-byte pages and
    // 5000 bytes: dataPages = 2, m_size = 12288, the guard starts at offset 8192 and m_data = base
    // + 3192. With no bytes the single page is the guard, so even a one-byte read faults.
    explicit GuardedBytes(const std::string& bytes) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size_t page = info.dwPageSize;
        size_t dataPages = (bytes.size() + page - 1) / page;
        m_size = (dataPages + 1) * page;
        m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, m_size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(m_base + dataPages * page, page, PAGE_NOACCESS, &old);
        m_data = m_base + dataPages * page - bytes.size();
        if (!bytes.empty()) {
            std::memcpy(m_data, bytes.data(), bytes.size());
        }
    }
    // A size of 0 with MEM_RELEASE frees the whole region reserved by VirtualAlloc, guard page
    // included.
    ~GuardedBytes() { VirtualFree(m_base, 0, MEM_RELEASE); }
    // Copies are deleted because two objects would release the same region.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const BYTE* Data() const { return m_data; }

private:
    BYTE* m_base = nullptr;
    // Start of the data inside the region; it equals the region start only when the input is empty
    // or fills whole pages.
    BYTE* m_data = nullptr;
    size_t m_size = 0;
};

// Returns a copy with one to four random edits. When hot spots exist, half the edits land within
// 48 bytes after a random hot spot, wrapped modulo the current size, so structural bytes are hit
// more often than chance. A truncation to length 0 ends the rounds early, because every later step
// needs a nonempty string.
std::string Mutate(std::string bytes, std::mt19937& rng, const std::vector<size_t>& hotSpots) {
    std::uniform_int_distribution<int> kindOf(0, 5);
    int rounds = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < rounds && !bytes.empty(); ++r) {
        size_t at = rng() % bytes.size();
        if (!hotSpots.empty() && rng() % 2 == 0) {
            at = (hotSpots[rng() % hotSpots.size()] + rng() % 48) % bytes.size();
        }
        // Six edit kinds, chosen evenly: flip one bit, overwrite one byte, truncate at the
        // position, write an extreme number, insert a markup character, or copy up to 31 bytes
        // from elsewhere to the position.
        switch (kindOf(rng)) {
        case 0:
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
            break;
        case 1:
            bytes[at] = static_cast<char>(rng());
            break;
        case 2:
            bytes.resize(at);
            break;
        case 3: {
            // A length, offset or count field set to something extreme.
            static const unsigned kValues[] = {0, 1, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFF0};
            // The value is written little-endian over 2 or 4 bytes and clipped at the end; e.g.
            // 0xFFFFFFF0 with width 4 becomes F0 FF FF FF, with width 2 just F0 FF.
            unsigned v = kValues[rng() % 7];
            size_t width = rng() % 2 == 0 ? 2 : 4;
            for (size_t i = 0; i < width && at + i < bytes.size(); ++i) {
                bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
            }
            break;
        }
        case 4: {
            static const char kMarkup[] = "<>/\"=&;!?- \x01\xEF\xFE\xFF";
            // Subtracting one keeps the terminating null out of the choice.
            bytes.insert(at, 1, kMarkup[rng() % (sizeof(kMarkup) - 1)]);
            break;
        }
        default: {
            // len may be 0, which inserts nothing, and substr clips a run that would pass the end.
            size_t len = rng() % 32;
            size_t from = rng() % bytes.size();
            bytes.insert(at, bytes.substr(from, len));
            break;
        }
        }
    }
    return bytes;
}

// Each search resumes one past the previous hit, so overlapping matches are all reported: "aa" in
// "aaa" gives 0 and 1.
std::vector<size_t> FindAll(const std::string& bytes, const std::string& what) {
    std::vector<size_t> spots;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) {
        spots.push_back(at);
    }
    return spots;
}

// Walks the whole tree; a valid tree is finite and every link points forward to an element.
void WalkTree(CXmlMarkup& xml) {
    // ElementCount is one more than the number of elements a tree holds (9 for the eight-element
    // skin), so a finite tree keeps visited strictly below it and a cycle trips the assertion
    // within that many steps.
    unsigned visited = 0;
    // The stack holds the first child of each level still to walk and the inner loop covers a
    // whole sibling chain, so deep trees grow this vector instead of the call stack.
    std::vector<CXmlNode> stack;
    if (xml.RootNode().Exists()) {
        stack.push_back(xml.RootNode());
    }
    while (!stack.empty()) {
        CXmlNode node = stack.back();
        stack.pop_back();
        for (; node.Exists(); node = node.NextSibling()) {
            ASSERT_LT(++visited, xml.ElementCount()) << "the tree has a cycle";
            ASSERT_NE(nullptr, node.TagName());
            for (int i = 0; i < node.AttrCount(); ++i) {
                ASSERT_NE(nullptr, node.AttrNameAt(i));
                ASSERT_NE(nullptr, node.AttrValueAt(i));
            }
            // A 16-unit buffer with a limit of 15 exercises the truncating copy on any value
            // length; the result is not checked.
            wchar_t value[16] = {};
            (void)node.CopyAttrValue(L"name", value, 15);
            if (node.HasChildNodes()) {
                stack.push_back(node.FirstChild());
            }
        }
    }
}

// Cycles through three seeds: the skin document, a snippet dense with entity references, and the
// skin behind a UTF-8 byte-order mark. Every '<' is a hot spot, so most edits hit tags. A load
// must either give a tree that WalkTree can walk or fail with one of the known messages.
TEST(BadInput, MutatedSkinDocuments) {
    std::string skin = ReadFileBytes(Fixture(L"tree\\main_frame.xml"));
    ASSERT_FALSE(skin.empty());
    std::string entities = "<a v=\"&lt;&amp;&quot;x&apos;&gt;\" w=\"&&&\"><b/><c x=\"1\">t &amp; u</c></a>";
    const std::vector<std::string> seeds = {skin, entities, "\xEF\xBB\xBF" + skin};
    // The empty message is listed because a UTF-16 load without a byte-order mark fails without
    // one.
    const std::vector<std::wstring> messages = {
        L"",
        L"Expected start tag",
        L"Error parsing element name",
        L"Expected start-tag closing",
        L"Expected end-tag start",
        L"Unmatched closing tag",
        L"Error while parsing attributes",
        L"Expected attribute value",
        L"Error while parsing attribute string",
        L"Elements nested too deeply",
    };
    std::mt19937 rng(0x5EED0001u);
    const auto start = Clock::now();
    int runs = 0, parsed = 0;
    for (; runs < 6000 && Clock::now() - start < kTimeBudget; ++runs) {
        const std::string& seed = seeds[static_cast<size_t>(runs) % seeds.size()];
        std::string bytes = Mutate(seed, rng, FindAll(seed, "<"));
        GuardedBytes guarded(bytes);
        // Run numbers divisible by 11 load as UTF-16 even when they are also divisible by 7 (77 is
        // UTF-16, 14 is ANSI); all other runs load as UTF-8.
        int encoding =
            runs % 11 == 0 ? XmlEncodingUtf16 : (runs % 7 == 0 ? XmlEncodingAnsi : XmlEncodingUtf8);
        CXmlMarkup xml;
        // Whitespace collapsing is tried on every third run.
        xml.SetPreserveWhitespace(runs % 3 != 0);
        // The size is passed explicitly and the buffer ends at the guard page, so the parser has
        // no terminator to stop on.
        if (xml.LoadFromBytes(guarded.Data(), static_cast<DWORD>(bytes.size()), encoding)) {
            ++parsed;
            WalkTree(xml);
            // An ASSERT failure inside WalkTree only returns from that helper; this check stops
            // the test and names the failing run.
            if (HasFatalFailure()) {
                FAIL() << "run " << runs;
            }
        } else {
            bool known = false;
            for (const auto& m : messages) {
                known = known || m == xml.LastError();
            }
            ASSERT_TRUE(known) << "run " << runs << ": unexpected message "
                               << testing::PrintToString(std::wstring(xml.LastError()));
            // A failed load must also leave the markup invalid rather than half-built.
            ASSERT_FALSE(xml.IsValid());
        }
    }
    std::printf("%d documents, %d parsed\n", runs, parsed);
    EXPECT_GT(runs, 1000);
    EXPECT_GT(parsed, 0) << "some mutations still parse";
    EXPECT_LT(parsed, runs) << "some mutations fail";
}

// Mutates four archive seeds with hot spots at every "PK" signature, then probes five entry names
// in each archive that opens. An archive that fails to open is an allowed outcome; one that opens
// must answer lookups, extract with known result codes only and close with ZipOk.
TEST(BadInput, MutatedArchives) {
    const std::vector<std::string> seeds = {
        ReadFileBytes(Fixture(L"deflated.zip")),
        ReadFileBytes(Fixture(L"pipe.zip")),
        ReadFileBytes(Fixture(L"python.zip")),
        ReadFileBytes(Fixture(L"stub.zip")),
    };
    std::vector<std::vector<size_t>> hotSpots;
    for (const auto& seed : seeds) {
        ASSERT_FALSE(seed.empty());
        std::vector<size_t> spots = FindAll(seed, "PK");
        hotSpots.push_back(spots);
    }
    const wchar_t* names[] = {L"main_frame.xml", L"skin1/bg.png", L"close_normal.png", L"skin1/",
                              L"empty.txt"};
    const DWORD known[] = {ZipOk,         ZipNotFound,    ZipMore,         ZipCorrupt,
                           ZipReadFailed, ZipBadArgument, ZipInflateFailed};
    std::mt19937 rng(0x5EED0002u);
    const auto start = Clock::now();
    int runs = 0, opened = 0, extracted = 0;
    // One buffer is reused for every extraction, and request sizes are clamped to its 256 KiB.
    std::vector<char> buffer(256 * 1024);
    for (; runs < 6000 && Clock::now() - start < kTimeBudget; ++runs) {
        size_t which = static_cast<size_t>(runs) % seeds.size();
        std::string bytes = Mutate(seeds[which], rng, hotSpots[which]);
        GuardedBytes guarded(bytes);
        HZIPUI zip = ZipOpen(guarded.Data(), static_cast<DWORD>(bytes.size()), ZipSourceMemory);
        if (zip == nullptr) {
            continue;
        }
        ++opened;
        for (const wchar_t* name : names) {
            int index = -1;
            TZipEntryUI entry;
            DWORD found = ZipFind(zip, name, true, &index, &entry);
            // A lookup in a corrupted archive may only hit or miss, and a miss must leave the
            // index at -1.
            ASSERT_TRUE(found == ZipOk || found == ZipNotFound) << "run " << runs;
            if (found != ZipOk) {
                ASSERT_EQ(-1, index);
                continue;
            }
            // A corrupted header may claim any size, e.g. 0xFFFFFFFF, so the request is capped at
            // the buffer length.
            DWORD size = entry.uncompressedSize < buffer.size() ? entry.uncompressedSize
                                                                : static_cast<DWORD>(buffer.size());
            DWORD result = ZipMore;
            int calls = 0;
            // ZipMore means data remains; the loop ends on any other code or after 64 calls, so a
            // result stuck at ZipMore cannot hang the test. A zero-size request cannot make
            // progress, so it stops after one call.
            for (; result == ZipMore && calls < 64; ++calls) {
                result = ZipExtract(zip, index, buffer.data(), size);
                bool isKnown = false;
                for (DWORD k : known) {
                    isKnown = isKnown || k == result;
                }
                ASSERT_TRUE(isKnown) << "run " << runs << ": result " << result;
                if (size == 0) {
                    break;
                }
            }
            if (result == ZipOk) {
                ++extracted;
            }
        }
        // Every archive that opened must close with ZipOk, however its extractions ended.
        ASSERT_EQ(static_cast<DWORD>(ZipOk), ZipClose(zip));
    }
    std::printf("%d archives, %d opened, %d entries extracted\n", runs, opened, extracted);
    EXPECT_GT(runs, 1000);
    EXPECT_GT(opened, 0);
    EXPECT_GT(extracted, 0);
}

} // namespace
