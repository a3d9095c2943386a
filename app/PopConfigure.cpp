/*
 * Decides which popup, if any, a run shows, from the host's shared record and the click stamps
 * kept in the Vip section of Config\UseVestige.ini under the configuration root. InitPopConfigure
 * must come first, because LoadPopHistory sets the ini path used by the stamp reads,
 * TakeFirstPopFlag and StampClick. Days are whole multiples of 86400 seconds, and day differences
 * are taken modulo 2^32.
 */
#include "app/PopConfigure.h"

#include "app/HostWindow.h"
#include "services/DiagnosticLog.h"

#include <ctime>
#include <cwchar>

namespace {

constexpr wchar_t kVipSection[] = L"Vip";
constexpr wchar_t kFirstPopKey[] = L"IsFristPopNudgebox";
constexpr int64_t kSecondsPerDay = 86400;
constexpr int32_t kBenefitDays = 3;
constexpr int32_t kUpgradeDays = 7;

// The host may rewrite the record at any moment: each field is read once, when it is needed.
template <typename T> T ReadField(const volatile T& field) noexcept {
    return field;
}

} // namespace

int32_t ParseDecimalInt32(const wchar_t* text) noexcept {
    // Null, and text with no leading digits, give 0; "12abc" gives 12.
    if (!text)
        return 0;
    // The run-time's own rules: its notion of white space (U+00A0 and U+3000 included), a sign, and
    // saturation at the limits of long, which is 32 bits on Windows.
    static_assert(sizeof(long) == sizeof(int32_t), "long must be 32 bits, as on Windows");
    return static_cast<int32_t>(std::wcstol(text, nullptr, 10));
}

int32_t StampDayNumber(const std::wstring& stamp) noexcept {
    // The stamp's 32 bits are taken as unsigned seconds: a negative stamp lies far in the future.
    const uint32_t seconds = static_cast<uint32_t>(ParseDecimalInt32(stamp.c_str()));
    // Example: stamp "864000" is day 10; with now 1000000 (day 11), DayDifference gives 1, under
    // the three days Benefit needs. An absent key reads as "0", day 0, so the popup is due.
    return static_cast<int32_t>(seconds / kSecondsPerDay);
}

int32_t DayNumberOf(int64_t seconds) noexcept {
    return static_cast<int32_t>(seconds / kSecondsPerDay);
}

int32_t DayDifference(int32_t later, int32_t earlier) noexcept {
    // Subtracting as unsigned wraps instead of overflowing, and the cast back turns a stamp later
    // than today into a negative difference, which is below both thresholds.
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

int64_t CurrentTimeSeconds() noexcept {
    return static_cast<int64_t>(std::time(nullptr));
}

void CPopConfigure::LoadPopHistory() {
    m_strVestigeIniPath = m_strCfgRootPath + L"Config\\UseVestige.ini";
    m_strRenewClickTime = ReadVipStamp(L"xf");
    m_strUpgradeClickTime = ReadVipStamp(L"cz");
    m_strBenefitClickTime = ReadVipStamp(L"lfl");
}

std::wstring CPopConfigure::ReadVipStamp(const wchar_t* key) const {
    wchar_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(kVipSection, key, L"0", value, MAX_PATH, m_strVestigeIniPath.c_str());
    return value;
}

int32_t CPopConfigure::TakeFirstPopFlag() noexcept {
    wchar_t value[MAX_PATH] = {};
    // An absent key reads as "1", so the first call on a fresh ini returns 1; "0" is written back
    // on every call.
    GetPrivateProfileStringW(kVipSection, kFirstPopKey, L"1", value, MAX_PATH, m_strVestigeIniPath.c_str());
    const int32_t flag = ParseDecimalInt32(value);
    WritePrivateProfileStringW(kVipSection, kFirstPopKey, L"0", m_strVestigeIniPath.c_str());
    return flag;
}

bool CPopConfigure::IsBenefitDue() const noexcept {
    return IsBenefitDue(CurrentTimeSeconds());
}

bool CPopConfigure::IsBenefitDue(int64_t now) const noexcept {
    return DayDifference(DayNumberOf(now), StampDayNumber(m_strBenefitClickTime)) >= kBenefitDays;
}

bool CPopConfigure::IsUpgradeDue() const noexcept {
    return IsUpgradeDue(CurrentTimeSeconds());
}

bool CPopConfigure::IsUpgradeDue(int64_t now) const noexcept {
    const int32_t today = DayNumberOf(now);
    // Upgrade is due when either the upgrade stamp or the renewal stamp is seven or more days old.
    return DayDifference(today, StampDayNumber(m_strUpgradeClickTime)) >= kUpgradeDays ||
           DayDifference(today, StampDayNumber(m_strRenewClickTime)) >= kUpgradeDays;
}

void CPopConfigure::StampClick(const wchar_t* key) noexcept {
    StampClick(key, CurrentTimeSeconds());
}

void CPopConfigure::StampClick(const wchar_t* key, int64_t now) noexcept {
    // The low 32 bits as a signed number, as "%ld" of a 32-bit long prints them.
    const int32_t stamp = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(now)));
    const std::wstring text = std::to_wstring(stamp);
    WritePrivateProfileStringW(kVipSection, key, text.c_str(), m_strVestigeIniPath.c_str());
}

CPopConfigure& GetPopConfigure() {
    static CPopConfigure config;
    return config;
}

void InitPopConfigure(CPopConfigure& config) {
    config.InitSoftCfgRootPath();
    config.LoadPopHistory();
}

void InitPopConfigure(CPopConfigure& config, const SpecialFolderSource& folders) {
    config.InitSoftCfgRootPath(folders);
    config.LoadPopHistory();
}

PopupVariant DecidePopupVariant() {
    return DecidePopupVariant(GetPopConfigure(), CurrentTimeSeconds());
}

PopupVariant DecidePopupVariant(CPopConfigure& config, int64_t now) {
    // Without the host window the shared section is never opened.
    if (!FindHostWindow()) {
        WriteDiagnosticLog(L"not found zorvex.");
        return PopupVariant::None;
    }
    OpenUserInfoMemory();
    const ZorvexUserInfoRecord* record = GetUserInfoRecord();
    if (!record) {
        WriteDiagnosticLog(L"ZorvexUserInfoMemory object error! .");
        return PopupVariant::None;
    }
    WriteDiagnosticLog(L"ZorvexUserInfoMemory vaild.");

    // A zero LoggedIn leads to the Benefit check alone; the VIP fields are not read then.
    if (ReadField(record->LoggedIn) == 0) {
        WriteDiagnosticLog(L"fuli .");
        if (config.IsBenefitDue(now))
            return PopupVariant::Benefit;
        WriteDiagnosticLog(L"fuli poped .");
        return PopupVariant::None;
    }
    if (ReadField(record->VipActive) != 0)
        return PopupVariant::None;
    WriteDiagnosticLog(L"not vip .");

    const int32_t today = DayNumberOf(now);
    const int32_t expiryDay = static_cast<int32_t>(ReadField(record->VipExpiry) / kSecondsPerDay);
    const int32_t sub = DayDifference(today, expiryDay);
    WriteDiagnosticLog(L"currtimer = %d, vipexptimer =%d,sub= %d", today, expiryDay, sub);
    // Example: today day 100 and expiry day 98 give sub 2 and go on; an expiry of today or later
    // gives sub 0 or less and no popup.
    if (sub <= 0)
        return PopupVariant::None;
    WriteDiagnosticLog(L"vip timer out .");

    // Consumed here whether or not a popup then appears: the Renewal notice is offered once.
    if (config.TakeFirstPopFlag() != 0)
        return PopupVariant::Renewal;
    if (config.IsUpgradeDue(now)) {
        WriteDiagnosticLog(L"7 days have been pop windows.");
        return PopupVariant::Upgrade;
    }
    return PopupVariant::None;
}
