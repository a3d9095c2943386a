// What other processes and the machine can do to the files and keys Nudgebox reads and writes: a pop
// history in UTF-16 or read-only, a missing Config folder, registry values of oversize length or the
// wrong type, the diagnostic log locked by another process or read-only. Each ends in the documented
// fallback, and the run goes on.
#include "app/PopConfigure.h"
#include "services/DiagnosticLog.h"
#include "tests/common/TestEnv.h"
#include "tests/app/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

using namespace nudge::configtest;

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kNow = 1765400000; // a fixed day in 2025

std::string Utf16File(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

class FileFaults : public ::testing::Test {
protected:
    void SetUp() override { RemoveTree(kSandbox); }
    void TearDown() override {
        SetFileAttributesW(History().c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesW((Root() + L"Config").c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveTree(kSandbox);
    }
    static std::wstring Root() { return Expand(L"{S}root\\"); }
    static std::wstring History() { return Root() + L"Config\\UseVestige.ini"; }
    static CPopConfigure Loaded() {
        CPopConfigure config;
        config.m_strCfgRootPath = Root();
        config.LoadPopHistory();
        return config;
    }
};

TEST_F(FileFaults, Utf16PopHistoryIsReadAndWritten) {
    const std::wstring yesterday = std::to_wstring(kNow - kDay);
    MakePath(Root() + L"Config\\");
    ASSERT_TRUE(nudge::test::WriteFileBytes(
        History(), Utf16File(L"[Vip]\r\nlfl=" + yesterday + L"\r\nIsFristPopNudgebox=0\r\n")));
    CPopConfigure config = Loaded();
    EXPECT_EQ(config.m_strBenefitClickTime, yesterday);
    EXPECT_FALSE(config.IsBenefitDue(kNow));
    EXPECT_EQ(config.TakeFirstPopFlag(), 0);
    config.StampClick(L"cz", kNow);
    EXPECT_EQ(ReadIniValue(History(), L"Vip", L"cz"), std::to_wstring(kNow));
    EXPECT_EQ(ReadIniValue(History(), L"Vip", L"lfl"), yesterday);
}

TEST_F(FileFaults, ReadOnlyHistoryAndMissingFolderKeepTheirFallbacks) {
    // No Config folder: every key reads its default and every write is lost, so the flag stays 1.
    {
        CPopConfigure config = Loaded();
        EXPECT_EQ(config.m_strRenewClickTime, L"0");
        EXPECT_EQ(config.TakeFirstPopFlag(), 1);
        EXPECT_EQ(config.TakeFirstPopFlag(), 1);
        config.StampClick(L"lfl", kNow);
        EXPECT_FALSE(PathExists(History()));
    }
    // A read-only file: its values are read; what the writes do is the system's affair, the run goes on.
    MakePath(Root() + L"Config\\");
    ASSERT_TRUE(nudge::test::WriteFileBytes(History(), "[Vip]\r\ncz=12345\r\nIsFristPopNudgebox=7\r\n"));
    ASSERT_TRUE(SetFileAttributesW(History().c_str(), FILE_ATTRIBUTE_READONLY));
    CPopConfigure config = Loaded();
    EXPECT_EQ(config.m_strUpgradeClickTime, L"12345");
    EXPECT_EQ(config.TakeFirstPopFlag(), 7);
    const std::wstring after = ReadIniValue(History(), L"Vip", L"IsFristPopNudgebox");
    EXPECT_TRUE(after == L"7" || after == L"0") << "the flag reads " << Narrow(after);
    config.StampClick(L"xf", kNow);
    EXPECT_EQ(ReadIniValue(History(), L"Vip", L"cz"), L"12345");
}

// A Config folder marked read-only. Windows does not stop files being created in a read-only folder, and
// Wine (running the tests as root) neither keeps the attribute on a folder nor enforces a deny ACL on one:
// the writes land there. What the run reads back must then follow what the file holds. A history that
// really cannot be written is a folder standing where the file belongs: every write fails unnoticed and
// every read gives the default.
TEST_F(FileFaults, ReadOnlyConfigFolderAndUnwritableHistory) {
    const std::wstring folder = Root() + L"Config";
    MakePath(folder + L"\\");
    ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
    {
        CPopConfigure config = Loaded();
        EXPECT_EQ(config.m_strUpgradeClickTime, L"0");
        EXPECT_EQ(config.TakeFirstPopFlag(), 1);
        const bool written = PathExists(History());
        EXPECT_EQ(config.TakeFirstPopFlag(), written ? 0 : 1);
        config.StampClick(L"cz", kNow);
        EXPECT_EQ(Loaded().m_strUpgradeClickTime, written ? std::to_wstring(kNow) : std::wstring(L"0"));
    }
    ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL));
    DeleteFileW(History().c_str());

    ASSERT_TRUE(CreateDirectoryW(History().c_str(), nullptr));
    CPopConfigure config = Loaded();
    EXPECT_EQ(config.m_strRenewClickTime, L"0");
    EXPECT_EQ(config.m_strUpgradeClickTime, L"0");
    EXPECT_EQ(config.m_strBenefitClickTime, L"0");
    EXPECT_TRUE(config.IsBenefitDue(kNow));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(config.TakeFirstPopFlag(), 1) << "the flag is never consumed";
    config.StampClick(L"lfl", kNow);
    config.StampClick(L"xf", kNow);
    EXPECT_EQ(Loaded().m_strBenefitClickTime, L"0");
    EXPECT_EQ(Loaded().m_strRenewClickTime, L"0");
    EXPECT_TRUE(GetFileAttributesW(History().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileFaults, OversizeAndMistypedInstallPathFallBack) {
    RegistryGuard registry;
    LogCapture log;
    MakePath(Expand(L"{S}programs\\Zorvex\\Config.exe"), "MZ");
    MakePath(Expand(L"{S}profile\\Roaming\\"));
    const auto folders = [](int csidl) -> std::wstring {
        switch (csidl) {
        case CSIDL_PROGRAM_FILES:
            return Expand(L"{S}programs");
        case CSIDL_APPDATA:
            return Expand(L"{S}profile\\Roaming");
        default:
            return std::wstring();
        }
    };
    // Longer than any path buffer, naming an existing folder in its first 260 characters.
    const std::wstring longPath = Expand(L"{S}programs\\Zorvex\\") + std::wstring(40000, L'a');
    RegistryGuard::SetInstallPath(longPath);
    {
        CBaseConfigure config;
        EXPECT_TRUE(config.InitSoftCfgRootPath(folders));
        EXPECT_EQ(config.m_strInstallPath, Expand(L"{S}programs\\Zorvex\\"));
        EXPECT_LT(config.m_strCfgRootPath.size(), static_cast<size_t>(MAX_PATH));
    }
    // Binary bytes without any terminator under the same name.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Zorvex", 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    std::string junk(3000, '\xA5');
    RegSetValueExW(key, L"InstallPath", 0, REG_BINARY, reinterpret_cast<const BYTE*>(junk.data()),
                   static_cast<DWORD>(junk.size()));
    RegCloseKey(key);
    CBaseConfigure config;
    EXPECT_TRUE(config.InitSoftCfgRootPath(folders));
    EXPECT_EQ(config.m_strInstallPath, Expand(L"{S}programs\\Zorvex\\"));
}

// tests/fakes/nudge_file_holder.exe holding a file open without sharing until it is told to let go.
class OtherProcessHolding {
public:
    explicit OtherProcessHolding(const std::wstring& file) {
        const std::wstring tag = std::to_wstring(GetCurrentProcessId());
        const std::wstring readyName = L"nudge-file-holder-ready-" + tag;
        const std::wstring quitName = L"nudge-file-holder-quit-" + tag;
        m_ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
        m_quit = CreateEventW(nullptr, TRUE, FALSE, quitName.c_str());
        if (!m_ready || !m_quit)
            return;
        std::wstring line = L"\"" + nudge::test::BinaryPath(L"tests\\fakes\\nudge_file_holder.exe") +
                            L"\" \"" + file + L"\" " + readyName + L" " + quitName;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi))
            return;
        // Bounded only so that a holder that never starts fails the test instead of hanging it.
        const HANDLE either[2] = {m_ready, m_pi.hProcess};
        m_bHolding = WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
    }
    ~OtherProcessHolding() {
        Release();
        if (m_pi.hProcess) {
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
        }
        if (m_ready)
            CloseHandle(m_ready);
        if (m_quit)
            CloseHandle(m_quit);
    }
    OtherProcessHolding(const OtherProcessHolding&) = delete;
    OtherProcessHolding& operator=(const OtherProcessHolding&) = delete;

    bool Holding() const { return m_bHolding; }
    // Tells the holder to close the file and waits for it to end; returns its exit code.
    DWORD Release() {
        if (!m_pi.hProcess || m_bReleased)
            return m_exitCode;
        m_bReleased = true;
        SetEvent(m_quit);
        if (WaitForSingleObject(m_pi.hProcess, 30000) != WAIT_OBJECT_0)
            TerminateProcess(m_pi.hProcess, 99);
        GetExitCodeProcess(m_pi.hProcess, &m_exitCode);
        return m_exitCode;
    }

private:
    HANDLE m_ready = nullptr;
    HANDLE m_quit = nullptr;
    PROCESS_INFORMATION m_pi{};
    bool m_bHolding = false;
    bool m_bReleased = false;
    DWORD m_exitCode = 98;
};

TEST_F(FileFaults, LogHeldByAnotherProcessDropsLinesUntilReleased) {
    LogCapture log;
    WriteDiagnosticLog(L"before %d", 1);
    const std::wstring file = std::wstring(L"C:\\log\\") + ProgramFileName() + L".txt";
    {
        OtherProcessHolding holder(file);
        ASSERT_TRUE(holder.Holding());
        // The lock is real: an opener that shares everything is still refused.
        HANDLE probe =
            CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(probe, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (probe != INVALID_HANDLE_VALUE)
            CloseHandle(probe);
        for (int i = 0; i < 20; ++i)
            WriteDiagnosticLog(L"held elsewhere %d", i);
        EXPECT_EQ(holder.Release(), 0u) << "the holder kept the file until it was told to let go";
    }
    WriteDiagnosticLog(L"after %d", 2);
    EXPECT_EQ(log.Lines(), (std::vector<std::wstring>{L"before 1", L"after 2"}));
    const std::string bytes = log.Bytes();
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos) << "one byte-order mark, at the start";
}

TEST_F(FileFaults, LockedOrReadOnlyLogDropsLinesAndGoesOn) {
    LogCapture log;
    WriteDiagnosticLog(L"before %d", 1);
    const std::wstring file = std::wstring(L"C:\\log\\") + ProgramFileName() + L".txt";
    // Another process holding the file without sharing: the same as a handle of ours without sharing.
    HANDLE locked =
        CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    for (int i = 0; i < 50; ++i)
        WriteDiagnosticLog(L"while locked %d", i);
    CloseHandle(locked);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    WriteDiagnosticLog(L"while read-only");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    WriteDiagnosticLog(L"after %d", 2);
    const std::vector<std::wstring> lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), L"before 1");
    EXPECT_EQ(lines.back(), L"after 2");
    for (const std::wstring& line : lines)
        EXPECT_EQ(line.find(L"while locked"), std::wstring::npos);
}

} // namespace
