// In-process figures: the markup parser against pugixml on the same bytes, the ZIP reader against
// zlib's raw inflate of the same streams, and the alpha repair pass against a memcpy of the same image.
//   nudge_bench [--reps N | --quick] --zip ARCHIVE
#include "bench/BaselineImage.h"
#include "bench/BenchCommon.h"
#include "bench/SkinBench.h"

#include "ui/core/UIMarkup.h"
#include "ui/core/UIZip.h"
#include "ui/render/UIRender.h"

#include <zlib.h>

#ifdef NUDGE_BENCH_PUGIXML
#include <pugixml.hpp>
#endif

#include <cstring>
#include <string>

using namespace nudge::bench;
using namespace Tamsk;

namespace {

std::string ReadWholeFile(const wchar_t* path) {
    std::string bytes;
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) && size.QuadPart < (256 << 20)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
            got != bytes.size())
            bytes.clear();
    }
    ::CloseHandle(file);
    return bytes;
}

// ---------------------------------------------------------------------------------------------------------
// Markup

// A skin of about the given size made of the popup's own vocabulary: nested layouts, buttons with image
// descriptors, entities, Chinese text and comments, so that every path of the parser is exercised.
std::string GenerateSkin(size_t target) {
    std::string s =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Window size=\"350,250\" caption=\"0,0,0,0\" bktrans=\"true\">\n"
        "\t<Font name=\"\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91\" size=\"14\" default=\"true\" />\n"
        "\t<VerticalLayout name=\"vec_main\" bkimage=\"file='skin1/bg.png' corner='4,4,4,4'\">\n";
    for (int n = 0; s.size() < target; ++n) {
        const std::string id = std::to_string(n);
        s += "\t\t<!-- row " + id +
             " -->\n"
             "\t\t<HorizontalLayout name=\"row_" +
             id +
             "\" height=\"24\" padding=\"2,2,2,2\" inset=\"4,0,4,0\">\n"
             "\t\t\t<Label name=\"lbl_" +
             id + "\" text=\"\xE4\xBC\x9A\xE5\x91\x98 &amp; benefit " + id +
             "\" textcolor=\"#FF336699\" font=\"0\" align=\"left\" />\n"
             "\t\t\t<Button name=\"btn_" +
             id + "\" float=\"true\" pos=\"" + std::to_string(n % 300) +
             ",0,80,24\" normalimage=\"file='skin1/btn_normal.png' source='0,0,80,24'\" "
             "hotimage=\"file='skin1/btn_hor.png'\" pushedimage=\"file='skin1/btn_down.png' fade='200'\" "
             "tooltip=\"&lt;buy&gt; &quot;now&quot;\" />\n"
             "\t\t\t<Control width=\"1\" bkcolor=\"#80FFFFFF\"/>\n"
             "\t\t</HorizontalLayout>\n";
    }
    s += "\t</VerticalLayout>\n</Window>\n";
    return s;
}

void BenchMarkup(const Options& o) {
    const std::string skin = GenerateSkin(1 << 20);
    Put("markup_bytes", static_cast<double>(skin.size()));
    {
        CXmlMarkup check;
        if (!check.LoadFromBytes(skin.data(), static_cast<DWORD>(skin.size()), XmlEncodingUtf8)) {
            PutText("markup_error", "the generated skin does not parse");
            return;
        }
        Put("markup_elements", check.ElementCount() - 1);
    }
    auto ours = [&] {
        CXmlMarkup xml;
        if (!xml.LoadFromBytes(skin.data(), static_cast<DWORD>(skin.size()), XmlEncodingUtf8))
            std::abort();
    };
    // The profile: the skin's text is UTF-16 once loaded, and this conversion is part of every load.
    std::vector<wchar_t> wide(skin.size() + 1);
    Put("markup_convert_us", MedianMicros(o.reps, 1, [&] {
            if (::MultiByteToWideChar(CP_UTF8, 0, skin.data(), static_cast<int>(skin.size()), wide.data(),
                                      static_cast<int>(wide.size())) <= 0)
                std::abort();
        }));
#ifdef NUDGE_BENCH_PUGIXML
    auto reference = [&] {
        pugi::xml_document doc;
        if (!doc.load_buffer(skin.data(), skin.size(), pugi::parse_default, pugi::encoding_utf8))
            std::abort();
    };
    const PairedFigures f = MedianMicrosPaired(o.reps, 1, ours, reference);
    Put("markup_ours_us", f.ours);
    Put("markup_pugixml_us", f.base);
    Put("markup_ratio", f.ratio);
    PutText("markup_pugixml_version", std::to_string(PUGIXML_VERSION).c_str());
#else
    Put("markup_ours_us", MedianMicros(o.reps, 1, ours));
    PutText("markup_pugixml_version", "none");
#endif
}

// ---------------------------------------------------------------------------------------------------------
// ZIP

std::uint32_t Get16(const BYTE* p) {
    return p[0] | (p[1] << 8);
}
std::uint32_t Get32(const BYTE* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Member {
    std::wstring name;
    std::uint32_t method = 0;
    const BYTE* data = nullptr;
    std::uint32_t packed = 0;
    std::uint32_t plain = 0;
};

// The members as the central directory lists them; the benchmark's own reading, outside any timing.
std::vector<Member> ListMembers(const std::string& zip) {
    std::vector<Member> members;
    const BYTE* z = reinterpret_cast<const BYTE*>(zip.data());
    size_t end = zip.size() >= 22 ? zip.size() - 22 : 0;
    while (end > 0 && Get32(z + end) != 0x06054B50)
        --end;
    if (zip.size() < 22 || Get32(z + end) != 0x06054B50)
        return members;
    size_t at = Get32(z + end + 16);
    for (std::uint32_t i = 0, n = Get16(z + end + 10); i < n && at + 46 <= zip.size(); ++i) {
        const BYTE* c = z + at;
        const std::uint32_t nameLength = Get16(c + 28);
        Member m;
        m.method = Get16(c + 10);
        m.packed = Get32(c + 20);
        m.plain = Get32(c + 24);
        const std::string name(reinterpret_cast<const char*>(c + 46), nameLength);
        m.name.assign(name.begin(), name.end());
        const BYTE* local = z + Get32(c + 42);
        m.data = local + 30 + Get16(local + 26) + Get16(local + 28);
        at += 46 + nameLength + Get16(c + 30) + Get16(c + 32);
        // What a window at 96 DPI reads: the pictures for 200 % displays stay out of the figure.
        if (!m.name.empty() && m.name.back() != L'/' && m.name.find(L"@2x") == std::wstring::npos)
            members.push_back(m);
    }
    return members;
}

void BenchZip(const Options& o, const std::string& zip) {
    const std::vector<Member> members = ListMembers(zip);
    if (members.empty()) {
        PutText("zip_error", "no archive");
        return;
    }
    size_t plainTotal = 0, largest = 0;
    for (const Member& m : members) {
        plainTotal += m.plain;
        largest = std::max<size_t>(largest, m.plain);
    }
    std::vector<BYTE> out(largest + 1);
    Put("zip_members", static_cast<double>(members.size()));
    Put("zip_bytes", static_cast<double>(plainTotal));

    // Opening, finding by name and extracting, as the skin resources do it for each picture.
    auto ours = [&] {
        HZIPUI archive = ZipOpen(zip.data(), static_cast<DWORD>(zip.size()), ZipSourceMemory);
        if (!archive)
            std::abort();
        for (const Member& m : members) {
            int index = -1;
            TZipEntryUI entry;
            if (ZipFind(archive, m.name.c_str(), true, &index, &entry) != ZipOk)
                std::abort();
            DWORD result = ZipMore;
            while (result == ZipMore)
                result = ZipExtract(archive, index, out.data(), entry.uncompressedSize);
            if (result != ZipOk)
                std::abort();
        }
        ZipClose(archive);
    };
    auto reference = [&] {
        for (const Member& m : members) {
            if (m.method == 0) {
                std::memcpy(out.data(), m.data, m.plain);
                continue;
            }
            z_stream s{};
            if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
                std::abort();
            s.next_in = const_cast<BYTE*>(m.data);
            s.avail_in = m.packed;
            s.next_out = out.data();
            s.avail_out = m.plain;
            if (inflate(&s, Z_FINISH) != Z_STREAM_END)
                std::abort();
            inflateEnd(&s);
        }
    };
    const PairedFigures f = MedianMicrosPaired(o.reps * 3, 5, ours, reference);
    Put("zip_ours_us", f.ours);
    Put("zip_zlib_us", f.base);
    Put("zip_ratio", f.ratio);
    // The profile of the difference: opening and finding alone.
    Put("zip_open_find_us", MedianMicros(o.reps * 3, 5, [&] {
            HZIPUI archive = ZipOpen(zip.data(), static_cast<DWORD>(zip.size()), ZipSourceMemory);
            for (const Member& m : members) {
                int index = -1;
                TZipEntryUI entry;
                (void)ZipFind(archive, m.name.c_str(), true, &index, &entry);
            }
            ZipClose(archive);
        }));
    // What the reader adds to the reference on purpose: each member's checksum.
    std::vector<BYTE> plain(plainTotal + 1);
    Put("zip_crc32_us", MedianMicros(o.reps * 3, 5, [&] {
            volatile uLong sum = crc32(0L, plain.data(), static_cast<uInt>(plainTotal));
            (void)sum;
        }));
}

// ---------------------------------------------------------------------------------------------------------
// Alpha repair

void BenchAlphaRepair(const Options& o, const BaselinePicture& picture) {
    // The composed popup as GDI leaves it: the picture, with text runs whose pixels have colour but alpha 0.
    std::vector<std::uint32_t> composed = picture.pixels;
    for (size_t i = 0; i < composed.size(); ++i) {
        const size_t x = i % static_cast<size_t>(picture.width), y = i / static_cast<size_t>(picture.width);
        if (y % 20 < 12 && x % 7 < 3 && (y / 20) % 3 == 1)
            composed[i] = 0x00203040u + static_cast<std::uint32_t>(x & 0x0F);
    }
    const size_t bytes = composed.size() * sizeof(std::uint32_t);
    std::vector<std::uint32_t> work(composed.size()), copy(composed.size());
    const RECT all{0, 0, picture.width, picture.height};
    std::vector<double> repair, memcopy, ratio;
    for (int r = 0; r < o.reps * 10; ++r) {
        std::memcpy(work.data(), composed.data(), bytes);
        double start = NowMicros();
        CRendererUI::RestoreOpaqueAlpha(work.data(), picture.width, all);
        repair.push_back(NowMicros() - start);
        start = NowMicros();
        std::memcpy(copy.data(), composed.data(), bytes);
        memcopy.push_back(NowMicros() - start);
        if (memcopy.back() > 0)
            ratio.push_back(repair.back() / memcopy.back());
        // Keep the copy from being optimised away.
        if (copy[static_cast<size_t>(r) % copy.size()] == 0x12345678u && work[0] == 1)
            std::puts("");
    }
    Put("alpha_pixels", static_cast<double>(composed.size()));
    Put("alpha_repair_us", Median(repair));
    Put("alpha_memcpy_us", Median(memcopy));
    Put("alpha_ratio", Median(ratio));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const Options o = ParseOptions(argc, argv);
    const wchar_t* zipPath = OptionValue(argc, argv, L"--zip");
    const std::string zip = zipPath ? ReadWholeFile(zipPath) : std::string();

    // The popup's window first, so that its share of the working set is measured in a fresh process.
    BenchSkin(o);
    BenchMarkup(o);
    BenchZip(o, zip);

    // The baseline program's picture, linked into this program as the same resource.
    DWORD size = 0;
    const BYTE* resource = FindZipResource(::GetModuleHandleW(nullptr), L"BASELINE", size);
    BaselinePicture picture;
    if (DecodeFirstMemberPng(resource, size, picture))
        BenchAlphaRepair(o, picture);
    else
        PutText("alpha_error", "no picture");
    return 0;
}
