// Whole random views of the host's user-info record, published in the real section beside a real host
// window: the decision follows its rules on every field value, and the sign is read up to its terminator
// or the end of the 1024-byte view, never beyond, whatever its bytes are.
#include "app/HostWindow.h"
#include "app/PopConfigure.h"
#include "tests/app/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

using namespace nudge::configtest;

namespace {

constexpr int64_t kDay = 86400;
constexpr size_t kSignOffset = 20;
constexpr size_t kSignCapacity = kUserInfoViewSize - kSignOffset;
// The section as the host makes it: bigger than the view, and beyond the view filled with bytes that a
// reader running past its end would turn into text.
constexpr DWORD kSectionSize = 65536;
constexpr unsigned char kBeyondView = 0x41;

// The host's side of the section, with the whole mapping writable.
class HostSection {
public:
    HostSection() {
        m_hSection = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSectionSize,
                                        kUserInfoSectionName);
        if (m_hSection)
            m_pView = static_cast<unsigned char*>(MapViewOfFile(m_hSection, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (m_pView)
            std::memset(m_pView + kUserInfoViewSize, kBeyondView, kSectionSize - kUserInfoViewSize);
    }
    ~HostSection() {
        if (m_pView)
            UnmapViewOfFile(m_pView);
        if (m_hSection)
            CloseHandle(m_hSection);
    }
    HostSection(const HostSection&) = delete;
    HostSection& operator=(const HostSection&) = delete;
    unsigned char* View() const { return m_pView; }

private:
    HANDLE m_hSection = nullptr;
    unsigned char* m_pView = nullptr;
};

// Text that code page 936 can hold, as the host would write it.
std::string Gbk(const std::wstring& text) {
    const int n = WideCharToMultiByte(936, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(936, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr,
                            nullptr);
    return out;
}

enum class SignKind { Empty, Valid, Unterminated, Invalid, Random };

struct View {
    unsigned char bytes[kUserInfoViewSize];
    SignKind kind;
    std::wstring validText; // the text of a Valid sign
};

void Put32(unsigned char* at, uint32_t v) {
    std::memcpy(at, &v, 4);
}

View MakeView(std::mt19937& rng, int64_t now) {
    View v{};
    for (auto& b : v.bytes)
        b = static_cast<unsigned char>(rng());
    static const int32_t kFlags[] = {0, 1, -1, 2, INT32_MIN, INT32_MAX};
    if (rng() % 4 != 0) {
        Put32(v.bytes + 4, static_cast<uint32_t>(kFlags[rng() % 6]));
        Put32(v.bytes + 16, static_cast<uint32_t>(rng() % 2 ? 0 : kFlags[rng() % 6]));
        const uint32_t expiries[] = {0u,
                                     0xFFFFFFFFu,
                                     static_cast<uint32_t>(now),
                                     static_cast<uint32_t>(now - kDay),
                                     static_cast<uint32_t>(now + kDay),
                                     static_cast<uint32_t>(now + (int64_t(rng() % 41) - 20) * kDay),
                                     rng()};
        Put32(v.bytes + 8, expiries[rng() % 7]);
    }
    char* sign = reinterpret_cast<char*>(v.bytes + kSignOffset);
    v.kind = static_cast<SignKind>(rng() % 5);
    switch (v.kind) {
    case SignKind::Empty:
        sign[0] = 0;
        break;
    case SignKind::Valid: {
        static const wchar_t kPieces[] = L"测试会员签名令牌abcXYZ0129+/=-_中文汉字";
        const size_t length = 1 + rng() % 300;
        for (size_t i = 0; i < length; ++i)
            v.validText += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0] - 1)];
        std::string bytes = Gbk(v.validText);
        if (bytes.size() >= kSignCapacity) {
            v.validText.clear();
            bytes.clear();
        }
        std::memcpy(sign, bytes.data(), bytes.size());
        sign[bytes.size()] = 0;
        break;
    }
    case SignKind::Unterminated:
        // Every byte of the sign's extent in use and none of them zero.
        for (size_t i = 0; i < kSignCapacity; ++i)
            if (sign[i] == 0)
                sign[i] = static_cast<char>(1 + rng() % 255);
        break;
    case SignKind::Invalid: {
        // Lead bytes of code page 936 followed by what cannot trail them, and a lone lead byte at the end.
        static const unsigned char kBadTrails[] = {0x0A, 0x20, 0x3F, 0x7F, 0xFF};
        size_t at = 0;
        for (; at + 3 < kSignCapacity && rng() % 64 != 0; at += 2) {
            sign[at] = static_cast<char>(0x81 + rng() % 0x7E);
            sign[at + 1] = static_cast<char>(rng() % 3 ? kBadTrails[rng() % 5] : 0x40 + rng() % 0xBF);
        }
        sign[at] = static_cast<char>(0x81 + rng() % 0x7E);
        if (rng() % 2)
            sign[at + 1] = 0;
        else
            for (size_t i = at + 1; i < kSignCapacity; ++i)
                sign[i] = static_cast<char>(0x81 + rng() % 0x7E); // lead bytes to the very end
        break;
    }
    case SignKind::Random:
        break;
    }
    return v;
}

// Bytes before the first zero, at most the sign's extent.
size_t SignLength(const View& v) {
    const void* zero = std::memchr(v.bytes + kSignOffset, 0, kSignCapacity);
    return zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - (v.bytes + kSignOffset))
                : kSignCapacity;
}

int64_t ReferenceDay(const std::wstring& stamp) {
    return static_cast<int64_t>(static_cast<uint32_t>(std::wcstol(stamp.c_str(), nullptr, 10))) / kDay;
}

// The sign as the pay page would read it at a click: the record's bytes up to the terminator or the
// view's end. Code page 936 makes at most one UTF-16 unit of each byte, so a longer text could only come
// from bytes beyond the view.
void CheckSign(const View& v, int run) {
    const size_t length = SignLength(v);
    const std::string raw = ReadPaySignBytes();
    ASSERT_EQ(raw.size(), length) << "run " << run;
    ASSERT_EQ(0, std::memcmp(raw.data(), v.bytes + kSignOffset, length)) << "run " << run;
    const std::wstring sign = ReadPaySign();
    ASSERT_LE(sign.size(), length) << "run " << run;
    ASSERT_EQ(sign.empty(), length == 0) << "run " << run;
    if (v.kind == SignKind::Valid) {
        ASSERT_EQ(sign, v.validText) << "run " << run;
    }
}

TEST(HostRecordFaults, RandomViewsFollowTheRulesAndStayInsideTheView) {
    const std::wstring root = Expand(L"{S}faults\\");
    const std::wstring history = root + L"Config\\UseVestige.ini";
    RemoveTree(kSandbox);
    MakePath(root + L"Config\\");
    HostStandIn host;
    host.SetWindow(HostWindowState::Visible);
    HostSection section;
    ASSERT_NE(section.View(), nullptr);

    std::mt19937 rng(0x4E554447u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    int runs = 0, decided = 0, shown = 0;
    int kinds[5] = {};
    for (; runs < 3000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        const int64_t now = 1262304000 + static_cast<int64_t>(rng() % (25u * 365 * 86400));
        const View v = MakeView(rng, now);
        std::memcpy(section.View(), v.bytes, kUserInfoViewSize);
        ++kinds[static_cast<int>(v.kind)];
        if (runs == 0)
            OpenUserInfoMemory();
        CheckSign(v, runs);
        if (HasFatalFailure())
            return;
        // The profile functions are slow under Wine: the decision runs on every fourth view.
        if (runs % 4 != 0)
            continue;
        ++decided;
        if (rng() % 2)
            DeleteFileW(history.c_str()); // the Renewal notice not offered yet
        if (rng() % 3 == 0) {
            const std::wstring stamp =
                std::to_wstring(static_cast<int32_t>(now - int64_t(rng() % 10) * kDay));
            WritePrivateProfileStringW(L"Vip", (rng() % 2) ? L"cz" : L"lfl", stamp.c_str(), history.c_str());
        }

        CPopConfigure config;
        config.m_strCfgRootPath = root;
        config.LoadPopHistory();
        const std::wstring flag = ReadIniValue(history, L"Vip", L"IsFristPopNudgebox", L"1");

        int32_t loggedIn, vipActive;
        uint32_t expiry;
        std::memcpy(&loggedIn, v.bytes + 4, 4);
        std::memcpy(&expiry, v.bytes + 8, 4);
        std::memcpy(&vipActive, v.bytes + 16, 4);
        const int64_t today = now / kDay;
        PopupVariant expected = PopupVariant::None;
        if (loggedIn == 0) {
            if (today - ReferenceDay(config.m_strBenefitClickTime) >= 3)
                expected = PopupVariant::Benefit;
        } else if (vipActive == 0 && today - static_cast<int64_t>(expiry / kDay) > 0) {
            if (std::wcstol(flag.c_str(), nullptr, 10) != 0)
                expected = PopupVariant::Renewal;
            else if (today - ReferenceDay(config.m_strUpgradeClickTime) >= 7 ||
                     today - ReferenceDay(config.m_strRenewClickTime) >= 7)
                expected = PopupVariant::Upgrade;
        }
        ASSERT_EQ(static_cast<int>(DecidePopupVariant(config, now)), static_cast<int>(expected))
            << "run " << runs;
        shown += expected != PopupVariant::None;
    }
    std::printf("%d views (empty %d, valid %d, unterminated %d, invalid 936 %d, random %d), %d decided, %d "
                "popups due\n",
                runs, kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], decided, shown);
    EXPECT_GT(runs, 1000);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, runs);
    RemoveTree(kSandbox);
}

} // namespace
