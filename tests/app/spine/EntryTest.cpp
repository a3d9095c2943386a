#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "tests/common/TestEnv.h"
#include "tests/app/config/ConfigTestSupport.h"

namespace {

using namespace nudge::configtest;
using nudge::test::BinaryPath;
using nudge::test::RunProcess;

const std::wstring kMarker = L"C:\\log\\ldrx.log";
const std::wstring kLog = L"C:\\log\\Nudgebox.exe.txt";

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The log switched on, so that a run that gets past the gate would leave a trace.
class Entry : public testing::Test {
protected:
    void SetUp() override {
        m_folderExisted = Exists(L"C:\\log");
        CreateDirectoryW(L"C:\\log", nullptr);
        m_markerExisted = Exists(kMarker);
        if (!m_markerExisted) {
            ASSERT_TRUE(nudge::test::WriteFileBytes(kMarker, ""));
        }
        DeleteFileW(kLog.c_str());
    }
    void TearDown() override {
        DeleteFileW(kLog.c_str());
        if (!m_markerExisted)
            DeleteFileW(kMarker.c_str());
        if (!m_folderExisted)
            RemoveDirectoryW(L"C:\\log");
    }
    const std::wstring m_exe = L"\"" + BinaryPath(L"app\\Nudgebox.exe") + L"\"";
    bool m_folderExisted = false;
    bool m_markerExisted = false;
};

std::wstring CommonFolder() {
    const std::wstring common = ShellFolder(CSIDL_PROGRAM_FILES_COMMON);
    return common.empty() ? common : common + L"\\Zorvex";
}

// The host's configuration as a run with the switch finds it: the common INI names an install folder with
// Config.exe and a root and user folder that exist, the root without its working folders yet. Such a run
// creates UseData\ and Config\ under the root and writes both paths into the install folder's
// ZorvexInfo.ini.
class EntryWithHostTree : public Entry {
protected:
    void SetUp() override {
        Entry::SetUp();
        ASSERT_FALSE(CommonFolder().empty());
        RemoveTree(kSandbox);
        m_bMadeCommonFolder = !PathExists(CommonFolder());
        DeleteFileW(m_exeIni.c_str());
        InstallSandboxHostTree(m_commonIni);
    }
    void TearDown() override {
        DeleteFileW(m_commonIni.c_str());
        if (m_bMadeCommonFolder)
            RemoveDirectoryW(CommonFolder().c_str());
        RemoveTree(kSandbox);
        Entry::TearDown();
    }
    // Everything a configured run leaves in the tree, as one text, so that a failure shows all of it.
    static std::string Traces() {
        std::string found;
        for (const wchar_t* folder : {L"{S}root\\UseData", L"{S}root\\Config"}) {
            if (PathExists(Expand(folder)))
                found += Narrow(Expand(folder)) + " exists; ";
        }
        const std::wstring infoIni = Expand(L"{S}install\\ZorvexInfo.ini");
        if (PathExists(infoIni))
            found +=
                "ZorvexInfo.ini: CfgRootPath=" + Narrow(ReadIniValue(infoIni, L"AppInfo", L"CfgRootPath")) +
                " CfgUserPath=" + Narrow(ReadIniValue(infoIni, L"AppInfo", L"CfgUserPath")) + "; ";
        return found;
    }

    const std::wstring m_commonIni = CommonFolder() + L"\\Zorvex.ini";
    const std::wstring m_exeIni = BinaryPath(L"app\\ZorvexInfo.ini");
    FileGuard m_commonIniGuard{CommonFolder() + L"\\Zorvex.ini"};
    FileGuard m_exeIniGuard{BinaryPath(L"app\\ZorvexInfo.ini")};
    bool m_bMadeCommonFolder = false;
};

TEST_F(EntryWithHostTree, WithoutTheSwitchExitsAtOnceLeavingNoTrace) {
    const wchar_t* argumentLists[] = {L"",         L" start",       L" -start",   L" /started", L" --start",
                                      L" /star t", L" \"/start \"", L" /start=1", L" \\start",  L" x/start"};
    for (const wchar_t* arguments : argumentLists) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        const auto run = RunProcess(m_exe + arguments);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_FALSE(Exists(kLog));
        EXPECT_EQ(Traces(), "");
        EXPECT_FALSE(PathExists(m_exeIni));
    }
    // The same tree with the switch: the run configures it, so the runs above had every chance to.
    const auto run = RunProcess(m_exe + L" /start");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(Exists(kLog));
    EXPECT_EQ(Traces(), Narrow(Expand(L"{S}root\\UseData")) + " exists; " +
                            Narrow(Expand(L"{S}root\\Config")) +
                            " exists; ZorvexInfo.ini: CfgRootPath=" + Narrow(Expand(L"{S}root\\")) +
                            " CfgUserPath=" + Narrow(Expand(L"{S}user\\")) + "; ");
}

TEST_F(Entry, WithTheSwitchAndNoHostExitsZero) {
    const wchar_t* argumentLists[] = {L" /start", L" x /START y"};
    for (const wchar_t* arguments : argumentLists) {
        const auto run = RunProcess(m_exe + arguments);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0u) << testing::PrintToString(std::wstring(arguments));
        // Past the gate the run is traced, and without a host it ends after the lookup.
        const std::string log = nudge::test::ReadFileBytes(kLog);
        const std::string notFound("n\0o\0t\0 \0f\0o\0u\0n\0d\0 \0z\0o\0r\0v\0e\0x\0.\0\r\0\n\0", 38);
        EXPECT_NE(log.find(notFound), std::string::npos);
        EXPECT_EQ(log.size() - log.find(notFound), notFound.size()) << "nothing follows the lookup";
        DeleteFileW(kLog.c_str());
    }
}

} // namespace
