// The popup decision against a real host stand-in (window and section in this process), real
// pop-history INI files and the real diagnostic log.
#include "app/HostWindow.h"
#include "app/PopConfigure.h"
#include "app/SharedSection.h"
#include "tests/app/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nudge::configtest;

// Readable failure messages for the decision's result.
void PrintTo(PopupVariant variant, std::ostream* out) {
    // The table is indexed by the variant's value plus one, so -1 prints as None and 0 to 2 as the
    // three popups; any other value prints as a question mark, followed in every case by the raw
    // number in brackets.
    static const char* const names[] = {"None", "Benefit", "Renewal", "Upgrade"};
    const int index = static_cast<int>(variant) + 1;
    *out << (index >= 0 && index < 4 ? names[index] : "?") << " (" << static_cast<int>(variant) << ")";
}

namespace {

// Seconds per day: a day number is a second count divided by this, and the decision compares day
// numbers, not raw seconds.
constexpr int64_t kDay = 86400;
// The reference day number that every time in these tests is built from.
constexpr int64_t kToday = 20000; // 2024-10-04 UTC
// 20000 × 86400 + 43200 = 1728043200, the value the round-trip test expects a buy press at noon to
// write.
constexpr int64_t kNoon = kToday * kDay + 43200;
// 1728000000, the first second of day 20000; runs at this ±60 s fall on days 19999 and 20000.
constexpr int64_t kMidnight = kToday * kDay;

// Stamps are stored in the pop history as decimal text of a second count.
std::string At(int64_t seconds) {
    return std::to_string(seconds);
}
// A stamp `days` day numbers before kToday, 100 seconds into that day by default; DaysAgo(2) is
// 19998 × 86400 + 100 = 1727827300.
std::string DaysAgo(int64_t days, int64_t secondsIntoDay = 100) {
    return At((kToday - days) * kDay + secondsIntoDay);
}

// The exact lines the decision writes to the diagnostic log, spellings included; each row compares
// the whole captured log with a list of these, in order.
const std::wstring kNotFound = L"not found zorvex.";
const std::wstring kObjectError = L"ZorvexUserInfoMemory object error! .";
const std::wstring kValid = L"ZorvexUserInfoMemory vaild.";
const std::wstring kFuli = L"fuli .";
const std::wstring kFuliPoped = L"fuli poped .";
const std::wstring kNotVip = L"not vip .";
const std::wstring kTimerOut = L"vip timer out .";
const std::wstring kSevenDays = L"7 days have been pop windows.";
// The line that reports the current day number, the expiry day number and sub = current − expiry,
// so DayLine(20000, 20001, -1) is the expiry-tomorrow line.
std::wstring DayLine(int current, int expiry, int sub) {
    return L"currtimer = " + std::to_wstring(current) + L", vipexptimer =" + std::to_wstring(expiry) +
           L",sub= " + std::to_wstring(sub);
}

enum class Section { Host, Absent, Blocked };

// In Case.history this writes no file at all; an empty string instead writes a file that holds
// only the [Vip] header.
const std::string kNoFile = "<no file>";
// Paths are written with a {S} prefix and passed through Expand before use.
const std::wstring kRoot = L"{S}root\\";
// The pop history under kRoot; the round-trip test checks that LoadPopHistory derives exactly this
// path from the root.
const std::wstring kHistory = L"{S}root\\Config\\UseVestige.ini";

// Runs the decision once on a fresh configuration object over the given root.
PopupVariant Decide(int64_t now, const std::wstring& root = kRoot) {
    // A fresh object on each call, so every run rereads the file and sees what an earlier run
    // wrote to it.
    CPopConfigure config;
    // The root must be set before LoadPopHistory, which derives the history path from it.
    config.m_strCfgRootPath = Expand(root);
    config.LoadPopHistory();
    return DecidePopupVariant(config, now);
}

// Leaves no section of this name in the process, neither the stand-in's nor the program's holder.
void DropAllSections(HostStandIn& host) {
    host.WithdrawSection();
    // The holder is null when nothing has opened the section yet.
    if (SharedSection* held = GetUserInfoHolder())
        held->CloseSection();
}

class DecisionTest : public ::testing::Test {
protected:
    // Clearing the sandbox on both sides keeps one test's history files from steering another.
    void SetUp() override { RemoveTree(kSandbox); }
    void TearDown() override { RemoveTree(kSandbox); }
    // Prepends the [Vip] header, so callers pass only CRLF-ended key=value lines.
    void WriteHistory(const std::string& vipLines, const std::wstring& file = kHistory) {
        MakePath(Expand(file), "[Vip]\r\n" + vipLines);
    }

    // Captures the real diagnostic log; it is cleared right before each decision, so only that
    // run's lines are compared.
    LogCapture m_log;
    HostStandIn m_host;
};

// The rows also pin the rules: lfl suppresses Benefit until it is 3 day numbers old, so 3 days
// back at 80000 s still counts as old at noon. The stamps are parsed with saturation, so a
// negative or huge lfl, xf or cz falls on a day number far in the future and blocks its popup.
TEST_F(DecisionTest, DecisionTable) {
    struct Case {
        const char* name;
        HostWindowState window;
        Section section;
        int32_t loggedIn;
        uint32_t vipExpiry;
        int32_t vipActive;
        std::string history; // the "Vip" lines of the pop history, or kNoFile
        int64_t now;
        PopupVariant expected;
        std::vector<std::wstring> lines;
        // The IsFristPopNudgebox value as ReadIniValue reports it after the run, or <absent> when
        // the key or the file is missing.
        const wchar_t* flagAfter;
    };
    // An expiry 10 days back, so the day line reads 20000, 19990, 10.
    const uint32_t lapsed = static_cast<uint32_t>((kToday - 10) * kDay);
    // Both stamps set 100 s into today; combined with a flag that has no digits, this shows the
    // flag being consumed while nothing is shown.
    const std::string recent = "xf=" + DaysAgo(0) + "\r\ncz=" + DaysAgo(0) + "\r\n";
    // clang-format off
    const std::vector<Case> cases = {
        {"no host window", HostWindowState::Missing, Section::Host, 0, 0, 0, kNoFile, kNoon, PopupVariant::None, {kNotFound}, L"<absent>"},
        {"host window hidden", HostWindowState::Hidden, Section::Host, 0, 0, 0, kNoFile, kNoon, PopupVariant::None, {kNotFound}, L"<absent>"},
        {"section name held by another kind of object", HostWindowState::Visible, Section::Blocked, 0, 0, 0, kNoFile, kNoon, PopupVariant::None, {kObjectError}, L"<absent>"},
        {"section absent: created here, reads as signed out", HostWindowState::Visible, Section::Absent, 1, 0, 1, kNoFile, kNoon, PopupVariant::Benefit, {kValid, kFuli}, L"<absent>"},
        {"signed out, lfl absent", HostWindowState::Visible, Section::Host, 0, 0, 0, "", kNoon, PopupVariant::Benefit, {kValid, kFuli}, L"<absent>"},
        {"signed out, lfl 2 days old", HostWindowState::Visible, Section::Host, 0, 0, 0, "lfl=" + DaysAgo(2) + "\r\n", kNoon, PopupVariant::None, {kValid, kFuli, kFuliPoped}, L"<absent>"},
        {"signed out, lfl 3 day numbers old (under 3x86400 s)", HostWindowState::Visible, Section::Host, 0, 0, 0, "lfl=" + DaysAgo(3, 80000) + "\r\n", kNoon, PopupVariant::Benefit, {kValid, kFuli}, L"<absent>"},
        {"signed out, negative lfl", HostWindowState::Visible, Section::Host, 0, 0, 0, "lfl=-5\r\n", kNoon, PopupVariant::None, {kValid, kFuli, kFuliPoped}, L"<absent>"},
        {"active member", HostWindowState::Visible, Section::Host, 1, lapsed, 1, "", kNoon, PopupVariant::None, {kValid}, L"<absent>"},
        {"expiry today", HostWindowState::Visible, Section::Host, 1, static_cast<uint32_t>(kToday * kDay + 100), 0, "", kNoon, PopupVariant::None, {kValid, kNotVip, DayLine(20000, 20000, 0)}, L"<absent>"},
        {"expiry tomorrow", HostWindowState::Visible, Section::Host, 1, static_cast<uint32_t>((kToday + 1) * kDay), 0, "", kNoon, PopupVariant::None, {kValid, kNotVip, DayLine(20000, 20001, -1)}, L"<absent>"},
        {"expiry yesterday, flag unset", HostWindowState::Visible, Section::Host, 1, static_cast<uint32_t>(kToday * kDay - 1), 0, "", kNoon, PopupVariant::Renewal, {kValid, kNotVip, DayLine(20000, 19999, 1), kTimerOut}, L"0"},
        {"expiry 0 (never a member), flag unset", HostWindowState::Visible, Section::Host, 1, 0, 0, "", kNoon, PopupVariant::Renewal, {kValid, kNotVip, DayLine(20000, 0, 20000), kTimerOut}, L"0"},
        {"flag 0, stamps absent", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=0\r\n", kNoon, PopupVariant::Upgrade, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut, kSevenDays}, L"0"},
        {"flag 2", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=2\r\n", kNoon, PopupVariant::Renewal, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut}, L"0"},
        {"flag -1", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=-1\r\n", kNoon, PopupVariant::Renewal, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut}, L"0"},
        {"flag without digits", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=yes\r\n", kNoon, PopupVariant::Upgrade, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut, kSevenDays}, L"0"},
        {"flag empty", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=\r\n", kNoon, PopupVariant::Upgrade, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut, kSevenDays}, L"0"},
        {"only xf, yesterday; cz absent", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=0\r\nxf=" + DaysAgo(1) + "\r\n", kNoon, PopupVariant::Upgrade, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut, kSevenDays}, L"0"},
        {"cz 2 days, xf 7 days", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=0\r\ncz=" + DaysAgo(2) + "\r\nxf=" + DaysAgo(7) + "\r\n", kNoon, PopupVariant::Upgrade, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut, kSevenDays}, L"0"},
        {"cz 7 days, xf today", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=0\r\ncz=" + DaysAgo(7) + "\r\nxf=" + DaysAgo(0) + "\r\n", kNoon, PopupVariant::Upgrade, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut, kSevenDays}, L"0"},
        {"cz 6 days, xf 1 day", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=0\r\ncz=" + DaysAgo(6) + "\r\nxf=" + DaysAgo(1) + "\r\n", kNoon, PopupVariant::None, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut}, L"0"},
        {"flag without digits, stamps recent: consumed, nothing shown", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=none\r\n" + recent, kNoon, PopupVariant::None, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut}, L"0"},
        {"negative cz and xf", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=0\r\ncz=-1\r\nxf=-86400\r\n", kNoon, PopupVariant::None, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut}, L"0"},
        {"cz and xf beyond 32 bits saturate", HostWindowState::Visible, Section::Host, 1, lapsed, 0, "IsFristPopNudgebox=0\r\ncz=99999999999\r\nxf=99999999999\r\n", kNoon, PopupVariant::None, {kValid, kNotVip, DayLine(20000, 19990, 10), kTimerOut}, L"0"},
        {"lfl 3 days back, one minute before 00:00 UTC", HostWindowState::Visible, Section::Host, 0, 0, 0, "lfl=" + DaysAgo(3, 30) + "\r\n", kMidnight - 60, PopupVariant::None, {kValid, kFuli, kFuliPoped}, L"<absent>"},
        {"lfl 3 days back, one minute after 00:00 UTC", HostWindowState::Visible, Section::Host, 0, 0, 0, "lfl=" + DaysAgo(3, 30) + "\r\n", kMidnight + 60, PopupVariant::Benefit, {kValid, kFuli}, L"<absent>"},
        {"expiry just before midnight, run one minute before", HostWindowState::Visible, Section::Host, 1, static_cast<uint32_t>(kMidnight - 30), 0, "", kMidnight - 60, PopupVariant::None, {kValid, kNotVip, DayLine(19999, 19999, 0)}, L"<absent>"},
        {"expiry just before midnight, run one minute after", HostWindowState::Visible, Section::Host, 1, static_cast<uint32_t>(kMidnight - 30), 0, "", kMidnight + 60, PopupVariant::Renewal, {kValid, kNotVip, DayLine(20000, 19999, 1), kTimerOut}, L"0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Names the row in every failure message inside the loop body.
        SCOPED_TRACE(c.name);
        // Each row starts from an empty sandbox. The Config folder is recreated so that a flag
        // write can land; without it the write is lost, as FirstPopFlagIsConsumedOnce shows.
        RemoveTree(kSandbox);
        MakePath(Expand(L"{S}root\\Config\\"));
        if (c.history != kNoFile)
            WriteHistory(c.history);

        // Stays null except in the Blocked row.
        HANDLE blocker = nullptr;
        if (c.section == Section::Host) {
            m_host.PublishRecord(c.loggedIn, c.vipExpiry, c.vipActive);
        } else {
            // Absent and Blocked need the name free, either so the decision creates the section
            // itself or so that it meets the event instead.
            DropAllSections(m_host);
            if (c.section == Section::Blocked) {
                // Events and file mappings share one kernel namespace, so while this event exists,
                // opening or creating a mapping of the same name fails and the decision logs
                // kObjectError.
                blocker = CreateEventW(nullptr, TRUE, FALSE, L"Local\\ZorvexUserInfo_MappingObject");
                // ASSERT_NE ends the whole test here, not just this row.
                ASSERT_NE(blocker, nullptr);
            }
        }
        // Set after the section, so the window state is what the decision's host lookup finds.
        m_host.SetWindow(c.window);
        // Drops anything logged while the row was being set up.
        m_log.Clear();

        EXPECT_EQ(Decide(c.now), c.expected);
        EXPECT_EQ(m_log.Lines(), c.lines);
        // Shows whether the run reached and consumed the first-pop flag.
        EXPECT_EQ(ReadIniValue(Expand(kHistory), L"Vip", L"IsFristPopNudgebox"), c.flagAfter);

        // Closed only after the checks, so the name stays blocked for the whole decision.
        if (blocker)
            CloseHandle(blocker);
        // Keeps a section that the decision created in this row from staying held into the next
        // row.
        if (c.section != Section::Host)
            DropAllSections(m_host);
    }
}

// The Renewal notice comes once per pop-history file: the first run that reaches the flag consumes it.
TEST_F(DecisionTest, FirstPopFlagIsConsumedOnce) {
    // Signed in, expired 10 days back and not active: a record that reaches the first-pop flag.
    m_host.PublishRecord(1, static_cast<uint32_t>((kToday - 10) * kDay), 0);
    m_host.SetWindow(HostWindowState::Visible);

    // Runs that stop before the flag leave it alone.
    WriteHistory("lfl=" + DaysAgo(0) + "\r\nxf=" + DaysAgo(1) + "\r\ncz=" + DaysAgo(1) + "\r\n");
    // Signed out: lfl from today suppresses Benefit, and the run stops before the flag.
    m_host.PublishRecord(0, 0, 0);
    EXPECT_EQ(Decide(kNoon), PopupVariant::None);
    // An active member stops even earlier.
    m_host.PublishRecord(1, 0, 1);
    EXPECT_EQ(Decide(kNoon), PopupVariant::None);
    // Neither early stop wrote the flag.
    EXPECT_EQ(ReadIniValue(Expand(kHistory), L"Vip", L"IsFristPopNudgebox"), L"<absent>");

    // The lapsed record again: this run reaches the flag, shows Renewal and writes 0.
    m_host.PublishRecord(1, static_cast<uint32_t>((kToday - 10) * kDay), 0);
    EXPECT_EQ(Decide(kNoon), PopupVariant::Renewal);
    EXPECT_EQ(ReadIniValue(Expand(kHistory), L"Vip", L"IsFristPopNudgebox"), L"0");
    // With the flag at 0, the same day falls through to the stamps, which are 1 day old, so
    // nothing is shown.
    EXPECT_EQ(Decide(kNoon), PopupVariant::None);
    // A week later the stamps are old enough for the repeated offer, never again for Renewal.
    EXPECT_EQ(Decide(kNoon + 6 * kDay), PopupVariant::Upgrade);
    EXPECT_EQ(Decide(kNoon + 6 * kDay), PopupVariant::Upgrade);

    // Without the "Config" folder the write is lost unnoticed and the notice returns every run.
    const std::wstring bare = L"{S}bare\\";
    // Only the bare root is created, with no Config folder beneath it.
    MakePath(Expand(bare));
    EXPECT_EQ(Decide(kNoon, bare), PopupVariant::Renewal);
    EXPECT_EQ(Decide(kNoon, bare), PopupVariant::Renewal);
    // The flag write left no file behind, which is why the flag is never seen as consumed.
    EXPECT_FALSE(PathExists(Expand(L"{S}bare\\Config\\UseVestige.ini")));
}

// What a buy press writes is what the next run reads back.
TEST_F(DecisionTest, StampClickRoundTrip) {
    struct Case {
        const char* name;
        int64_t now;
        const wchar_t* written;
    };
    // 2147483653 keeps its low 32 bits, read as signed: −2147483643. 4294967396 keeps only 100.
    const Case cases[] = {
        {"present day", kNoon, L"1728043200"},
        {"after 2038: the low 32 bits as a signed number", 2147483648LL + 5, L"-2147483643"},
        {"after 2106: only the low 32 bits", 4294967296LL + 100, L"100"},
    };
    // Created once, so every case writes into the same file and each overwrites cz.
    MakePath(Expand(L"{S}root\\Config\\"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case, loaded before stamping so that it knows the file's path.
        CPopConfigure config;
        config.m_strCfgRootPath = Expand(kRoot);
        config.LoadPopHistory();
        config.StampClick(L"cz", c.now);
        EXPECT_EQ(ReadIniValue(Expand(kHistory), L"Vip", L"cz"), c.written);
    }

    // All three stamps are written at kNoon through one object, then read back by a second one.
    CPopConfigure pressed;
    pressed.m_strCfgRootPath = Expand(kRoot);
    pressed.LoadPopHistory();
    pressed.StampClick(L"lfl", kNoon);
    pressed.StampClick(L"xf", kNoon);
    pressed.StampClick(L"cz", kNoon);
    CPopConfigure next;
    next.m_strCfgRootPath = Expand(kRoot);
    next.LoadPopHistory();
    EXPECT_EQ(next.m_strVestigeIniPath, Expand(kHistory));
    // The loaded text is the stamped noon value, not a reformatted number.
    EXPECT_EQ(next.m_strBenefitClickTime, L"1728043200");
    // Benefit falls due at 3 day numbers after the stamp and Upgrade at 7: each pair of checks
    // straddles its boundary.
    EXPECT_FALSE(next.IsBenefitDue(kNoon + 2 * kDay));
    EXPECT_TRUE(next.IsBenefitDue(kNoon + 3 * kDay));
    EXPECT_FALSE(next.IsUpgradeDue(kNoon + 6 * kDay));
    EXPECT_TRUE(next.IsUpgradeDue(kNoon + 7 * kDay));
}

// ParseDecimalInt32 skips leading whitespace, takes an optional sign and decimal digits up to the
// first non-digit, and saturates to the int32 range. StampDayNumber takes that value as unsigned
// 32 bits and divides by 86400: −1 becomes 4294967295 → 49710, −86400 becomes 49709, and both
// INT32_MIN and INT32_MAX give 24855.
TEST(DayArithmetic, StampParsing) {
    struct Case {
        const wchar_t* text;
        int32_t value;
        int32_t day;
    };
    const Case cases[] = {
        {L"", 0, 0},
        {L"abc", 0, 0},
        {L"-", 0, 0},
        {L"+", 0, 0},
        {L"  42", 42, 0},
        {L"\t\r\n\v\f 86400", 86400, 1},
        {L"+1728043200", 1728043200, 20000},
        {L"1728043200xyz", 1728043200, 20000},
        {L"17 28", 17, 0},
        {L"0x10", 0, 0},
        {L"2147483647", 2147483647, 24855},
        {L"2147483648", 2147483647, 24855},
        {L"99999999999999999999999999", 2147483647, 24855},
        {L"-1", -1, 49710},
        {L"-86400", -86400, 49709},
        {L"-2147483648", INT32_MIN, 24855},
        {L"-2147483649", INT32_MIN, 24855},
        {L"-99999999999999999999", INT32_MIN, 24855},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(L"[") + c.text + L"]"));
        EXPECT_EQ(ParseDecimalInt32(c.text), c.value);
        EXPECT_EQ(StampDayNumber(c.text), c.day);
    }
    // Null text parses as 0 rather than failing.
    EXPECT_EQ(ParseDecimalInt32(nullptr), 0);
    // Day numbers of times a minute either side of midnight.
    EXPECT_EQ(DayNumberOf(kMidnight - 60), 19999);
    EXPECT_EQ(DayNumberOf(kMidnight + 60), 20000);
    // The difference is current − other: 20000 − 49710.
    EXPECT_EQ(DayDifference(20000, 49710), -29710);
    // A difference that leaves the 32-bit range wraps: INT32_MIN − 1 comes out as INT32_MAX.
    EXPECT_EQ(DayDifference(INT32_MIN, 1), INT32_MAX);
}

} // namespace
