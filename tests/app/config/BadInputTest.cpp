// Seeded mutated inputs for what the host and other processes can leave in the INI files and the
// user-info record: no crash, no hang, and the documented fallbacks.
#include "app/PopConfigure.h"
#include "tests/app/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <chrono>
#include <cwchar>
#include <random>
#include <string>

using namespace nudge::configtest;

namespace {

// Seconds in a day; stamps become day numbers by dividing by it.
constexpr int64_t kDay = 86400;
const std::wstring kHistory = L"{S}root\\Config\\UseVestige.ini";

// A few seconds at most, whatever the machine.
class Budget {
public:
    // The deadline is fixed on the steady clock, so wall-clock changes cannot stretch or cut the
    // loops; each loop stops at its count or the deadline, whichever comes first.
    explicit Budget(int seconds) : m_end(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {}
    bool Left() const { return std::chrono::steady_clock::now() < m_end; }

private:
    std::chrono::steady_clock::time_point m_end;
};

// Texts that look like stamps, paths or INI syntax, mutated: signs, spaces, digits far beyond 32 bits,
// separators, control bytes and lines longer than the 260-character buffers.
std::string MutatedValue(std::mt19937& rng, bool pathSafe) {
    // The pick bounds of sizeof - 2 keep each array's terminating zero out of the draws.
    static const char digitsAndSigns[] = "0123456789+- \t";
    static const char junk[] = "0123456789+-xX \t=[];#abcZ\x01\x7f\xa0\xe9";
    std::uniform_int_distribution<int> kind(0, 5);
    std::string value;
    // Six kinds, about equally likely: empty, short digits and signs, 200 to 3000 digits with an
    // optional minus, short junk, a number up to 4294967295 either side of zero, and a 250 to 1200
    // character run of one letter.
    switch (kind(rng)) {
    case 0:
        break; // empty
    case 1: {
        std::uniform_int_distribution<int> length(1, 12);
        std::uniform_int_distribution<size_t> pick(0, sizeof digitsAndSigns - 2);
        for (int i = length(rng); i > 0; --i)
            value += digitsAndSigns[pick(rng)];
        break;
    }
    case 2: {
        std::uniform_int_distribution<int> length(200, 3000);
        std::uniform_int_distribution<int> digit('0', '9');
        value = (rng() & 1) ? "-" : "";
        for (int i = length(rng); i > 0; --i)
            value += static_cast<char>(digit(rng));
        break;
    }
    case 3: {
        std::uniform_int_distribution<int> length(1, 40);
        std::uniform_int_distribution<size_t> pick(0, sizeof junk - 2);
        for (int i = length(rng); i > 0; --i)
            value += junk[pick(rng)];
        break;
    }
    case 4:
        value = std::to_string(static_cast<int64_t>(rng()) * ((rng() & 1) ? 1 : -1));
        break;
    default: {
        std::uniform_int_distribution<int> length(250, 1200);
        value.assign(static_cast<size_t>(length(rng)), static_cast<char>('a' + rng() % 26));
        break;
    }
    }
    if (pathSafe) {
        // Nothing that could name a folder outside the sandbox.
        for (char& c : value)
            if (c == '\\' || c == '/' || c == ':' || c == '.')
                c = '_';
    }
    return value;
}

// Zero to eight lines, each a header for the expected section, a garbage header, a bare value, or
// a key from keys with either spacing around '='. A UTF-8 BOM appears in about one file in eight,
// and endings mix LF and CRLF. Half the time the expected header is also put first so that keys
// land in that section.
std::string MutatedIni(std::mt19937& rng, const char* section, const char* const* keys, size_t keyCount,
                       bool pathSafe) {
    std::string text;
    if (rng() % 8 == 0)
        text += "\xEF\xBB\xBF";
    std::uniform_int_distribution<int> lines(0, 8);
    for (int i = lines(rng); i > 0; --i) {
        switch (rng() % 6) {
        case 0:
            text += std::string("[") + section + "]";
            break;
        case 1:
            // Garbage headers always take path-safe text, whatever pathSafe says.
            text += "[" + MutatedValue(rng, true) + "]";
            break;
        case 2:
            text += MutatedValue(rng, pathSafe);
            break;
        default:
            text += std::string(keys[rng() % keyCount]) + ((rng() & 1) ? "=" : " = ") +
                    MutatedValue(rng, pathSafe);
            break;
        }
        text += (rng() % 5 == 0) ? "\n" : "\r\n";
    }
    if (rng() & 1)
        text = std::string("[") + section + "]\r\n" + text;
    return text;
}

// The decision's rules restated in 64-bit arithmetic, independent of the program's helpers.
int64_t ReferenceParse(const std::wstring& text) {
    long value = std::wcstol(text.c_str(), nullptr, 10); // a 32-bit long on Windows: saturates
    return value;
}
// Reads the parsed value as unsigned 32-bit before dividing, so "-1" becomes 4294967295 and day
// 49710.
int64_t ReferenceDay(const std::wstring& stamp) {
    return static_cast<int64_t>(static_cast<uint32_t>(ReferenceParse(stamp))) / kDay;
}

// The sandbox is wiped before and after each test so that no test sees another's files.
class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveTree(kSandbox); }
    void TearDown() override { RemoveTree(kSandbox); }
};

// The program's parser must agree with wcstol on short strings of digits, signs, spaces, line
// breaks, letters and wide Unicode spaces.
TEST_F(BadInputTest, StampParsingMatchesTheRuntime) {
    std::mt19937 rng(20261211);
    Budget budget(3);
    static const wchar_t alphabet[] = L"0123456789+- \t\r\nxX\u00a0\u3000\u2003";
    for (int i = 0; i < 20000 && budget.Left(); ++i) {
        std::wstring text;
        for (int n = static_cast<int>(rng() % 24); n > 0; --n)
            text += alphabet[rng() % (sizeof alphabet / sizeof alphabet[0] - 1)];
        ASSERT_EQ(ParseDecimalInt32(text.c_str()), ReferenceParse(text)) << Narrow(text);
    }
}

// Each run writes a mutated history INI and publishes a random user record, then compares
// DecidePopupVariant with the rules restated below.
TEST_F(BadInputTest, PopHistoryAndRecordAgainstAReferenceModel) {
    std::mt19937 rng(7351);
    Budget budget(4);
    LogCapture log; // the decision's lines must stay writable whatever the inputs
    HostStandIn host;
    host.SetWindow(HostWindowState::Visible);
    static const char* const keys[] = {"xf", "cz", "lfl", "IsFristPopNudgebox"};
    MakePath(Expand(L"{S}root\\Config\\"));
    int runs = 0;
    for (; runs < 3000 && budget.Left(); ++runs) {
        const std::string ini = MutatedIni(rng, "Vip", keys, 4, false);
        MakePath(Expand(kHistory), ini);
        // About a third of runs are logged out, and independently about half have VIP inactive.
        const int32_t loggedIn = (rng() % 3 == 0) ? 0 : static_cast<int32_t>(rng());
        const int32_t vipActive = (rng() % 2 == 0) ? 0 : static_cast<int32_t>(rng());
        // now is a fixed base plus up to 40 years of seconds.
        const int64_t now = 946684800 + static_cast<int64_t>(rng() % (40u * 365 * 86400));
        // Half the expiries are fully random; the rest fall within ten days either side of now,
        // where the expiry check changes its answer.
        const uint32_t expiry = (rng() % 2) ? static_cast<uint32_t>(rng())
                                            : static_cast<uint32_t>(now + (int64_t(rng() % 21) - 10) * kDay);
        host.PublishRecord(loggedIn, expiry, vipActive);

        CPopConfigure config;
        config.m_strCfgRootPath = Expand(L"{S}root\\");
        config.LoadPopHistory();
        for (const std::wstring* stamp :
             {&config.m_strRenewClickTime, &config.m_strUpgradeClickTime, &config.m_strBenefitClickTime})
            ASSERT_LT(stamp->size(), static_cast<size_t>(MAX_PATH)) << ini;
        // Read before deciding, because the decision overwrites the flag; an absent key counts as
        // "1".
        const std::wstring flagText = ReadIniValue(Expand(kHistory), L"Vip", L"IsFristPopNudgebox", L"1");

        const int64_t today = now / kDay;
        PopupVariant expected = PopupVariant::None;
        bool reachesFlag = false;
        if (loggedIn == 0) {
            if (today - ReferenceDay(config.m_strBenefitClickTime) >= 3)
                expected = PopupVariant::Benefit;
        } else if (vipActive == 0 && today - static_cast<int64_t>(expiry / kDay) > 0) {
            reachesFlag = true;
            // Cut to MAX_PATH - 1 characters, the most a 260-character read buffer holds.
            if (ReferenceParse(flagText.substr(0, MAX_PATH - 1)) != 0)
                expected = PopupVariant::Renewal;
            else if (today - ReferenceDay(config.m_strUpgradeClickTime) >= 7 ||
                     today - ReferenceDay(config.m_strRenewClickTime) >= 7)
                expected = PopupVariant::Upgrade;
        }
        ASSERT_EQ(static_cast<int>(DecidePopupVariant(config, now)), static_cast<int>(expected))
            << "run " << runs << ", history:\n"
            << ini;
        // Any run that reaches the flag check must leave the flag at "0", whichever variant
        // resulted.
        if (reachesFlag) {
            ASSERT_EQ(ReadIniValue(Expand(kHistory), L"Vip", L"IsFristPopNudgebox"), L"0") << ini;
        }
        // Emptied each run so that the capture does not grow over thousands of runs.
        log.Clear();
    }
    // Guards against the budget ending the loop too early for the run to mean anything.
    EXPECT_GT(runs, 50);
}

// Each run rebuilds the sandbox with garbage in the common, program-folder and optional
// install-folder INIs, then checks that InitSoftCfgRootPath falls back to the sandbox's own
// folders.
TEST_F(BadInputTest, HostIniFilesWithGarbage) {
    std::mt19937 rng(99);
    Budget budget(4);
    LogCapture log;
    FileGuard exeIni(ProgramFolder() + L"ZorvexInfo.ini");
    static const char* const globals[] = {"InstallPath", "CfgRootPath", "CfgUserPath"};
    static const char* const appInfo[] = {"CfgRootPath", "CfgUserPath", "Spreader"};
    wchar_t savedFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, savedFolder);
    int runs = 0;
    for (; runs < 400 && budget.Left(); ++runs) {
        RemoveTree(kSandbox);
        MakePath(Expand(L"{S}work\\"));
        MakePath(Expand(L"{S}profile\\Roaming\\"));
        // Half the runs lack the Local and LocalLow profile folders.
        if (rng() & 1) {
            MakePath(Expand(L"{S}profile\\Local\\"));
            MakePath(Expand(L"{S}profile\\LocalLow\\"));
        }
        const bool installed = rng() & 1;
        // A stub executable marks the install folder as present.
        if (installed)
            MakePath(Expand(L"{S}programs\\Zorvex\\Config.exe"), "MZ");
        const std::string common = MutatedIni(rng, "Globals", globals, 3, true);
        const std::string program = MutatedIni(rng, "AppInfo", appInfo, 3, true);
        MakePath(Expand(L"{S}common\\Zorvex\\Zorvex.ini"), common);
        MakePath(ProgramFolder() + L"ZorvexInfo.ini", program);
        if (installed)
            MakePath(Expand(L"{S}programs\\Zorvex\\ZorvexInfo.ini"),
                     MutatedIni(rng, "AppInfo", appInfo, 3, true));
        // Relative garbage resolves against the sandbox, never against the test's own folder.
        SetCurrentDirectoryW(Expand(L"{S}work").c_str());

        CBaseConfigure config;
        // Maps the three folders the code asks for into the sandbox; any other CSIDL gets an empty
        // path.
        const bool result = config.InitSoftCfgRootPath([](int csidl) -> std::wstring {
            switch (csidl) {
            case CSIDL_PROGRAM_FILES_COMMON:
                return Expand(L"{S}common");
            case CSIDL_PROGRAM_FILES:
                return Expand(L"{S}programs");
            case CSIDL_APPDATA:
                return Expand(L"{S}profile\\Roaming");
            default:
                return std::wstring();
            }
        });
        // Restored before any assertion, because a failing ASSERT returns from the test and would
        // leave the process in the sandbox folder.
        SetCurrentDirectoryW(savedFolder);
        ASSERT_TRUE(result);
        const std::string context =
            "run " + std::to_string(runs) + "\ncommon:\n" + common + "\nprogram:\n" + program;
        // Garbage names nothing that exists, so every path comes from the sandbox's own fallbacks.
        ASSERT_FALSE(config.m_bCfgRootFound) << context;
        ASSERT_FALSE(config.m_bCfgUserFound) << context;
        ASSERT_EQ(config.m_strInstallPath, Expand(L"{S}programs\\Zorvex\\")) << context;
        ASSERT_TRUE(PathExists(config.m_strCfgRootPath + L"Config\\")) << context;
        // The spreader field must stay terminated within its buffer however long the INI text.
        ASSERT_LT(wcslen(config.m_szSpreader), static_cast<size_t>(MAX_PATH));
        // When installed, the chosen root must have been written back into the install folder's
        // INI.
        if (installed) {
            ASSERT_EQ(
                ReadIniValue(Expand(L"{S}programs\\Zorvex\\ZorvexInfo.ini"), L"AppInfo", L"CfgRootPath"),
                config.m_strCfgRootPath)
                << context;
        }
        log.Clear();
    }
    EXPECT_GT(runs, 20);
}

} // namespace
