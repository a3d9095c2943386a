// Resolution of the host's configuration tree from real INI files, the real registry key and real
// folders in the Wine prefix; only where the shell's special folders point is handed in.
#include "services/BaseConfigure.h"
#include "tests/app/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace nudge::configtest;

namespace {

// Marks a case whose program-folder INI is not written at all, as opposed to written empty; it is
// the same text that ReadIniValue returns by default for a missing key.
const std::string kAbsent = "<absent>";

// Builds the folder lookup handed to InitSoftCfgRootPath: both program-files folders point into
// the sandbox, application data is the case's folder, and any other CSIDL yields an empty string.
// The application-data pattern is expanded once and captured by value, so the lambda does not
// depend on the argument; an empty pattern expands to empty, which the last case uses for a
// profile with no application-data folder.
SpecialFolderSource SandboxFolders(const std::wstring& appData) {
    const std::wstring expanded = Expand(appData);
    return [expanded](int csidl) -> std::wstring {
        switch (csidl) {
        case CSIDL_PROGRAM_FILES_COMMON:
            return Expand(L"{S}common");
        case CSIDL_PROGRAM_FILES:
            return Expand(L"{S}programs");
        case CSIDL_APPDATA:
            return expanded;
        default:
            return std::wstring();
        }
    };
}

// Expands each pattern in order, so expected log lines and paths written with "{S}" compare
// directly against real ones.
std::vector<std::wstring> Expanded(const std::vector<std::wstring>& patterns) {
    std::vector<std::wstring> out;
    for (const std::wstring& p : patterns)
        out.push_back(Expand(p));
    return out;
}

// Lowercases character by character with towlower, to match the process name the test expects from
// CBaseConfigure.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// Builders for the exact log lines the cases expect; logs are compared line by line and in order,
// so any change to the logged text must be made here too.
const std::wstring kBegin = L"ure::Init....";
const std::wstring kInstallStart = L"Init install path start";
std::wstring CommonInstall(const std::wstring& v) {
    return L"get program files common szInstallRootPath:" + v;
}
const std::wstring kNotFind = L"CBaseConfigure::InitSoftCfgRootPath().....not find error";
std::wstring RootLine(const std::wstring& root) {
    return L"CBaseConfigure::InitSoftCfgRootPath().....m_strCfgRootPath:" + root;
}

// The guards are members, so gtest builds them before SetUp runs: they record the registry key and
// the program-folder INI as they were before the test wipes them, and put both back at teardown,
// while m_log keeps the diagnostic log on for the whole test.
class ConfigPathsTest : public ::testing::Test {
protected:
    // Each test starts with no sandbox, no registry key and no program-folder INI, so the only
    // sources are the ones it creates.
    void SetUp() override {
        RemoveTree(kSandbox);
        RegistryGuard::RemoveKey();
        DeleteFileW(m_strExeIni.c_str());
    }
    void TearDown() override { RemoveTree(kSandbox); }

    // The same path that m_exeIni guards, kept as a string for the DeleteFileW and MakePath calls.
    const std::wstring m_strExeIni = ProgramFolder() + L"ZorvexInfo.ini";
    RegistryGuard m_registry;
    FileGuard m_exeIni{ProgramFolder() + L"ZorvexInfo.ini"};
    LogCapture m_log;
};

TEST_F(ConfigPathsTest, ResolutionCases) {
    // One resolution scenario: the files, registry value and program-folder INI to create, and
    // each field, log line and folder the resolution is expected to produce.
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, std::string>> files; // a trailing backslash makes a folder
        const wchar_t* registry;                                 // "InstallPath", or null: no key
        std::wstring appData;
        std::string exeIni;
        bool priorRun; // resolve once before, as a previous run of the program would
        // When true, the current folder is the sandbox's work folder during resolution, so
        // relative working folders can be checked to land there.
        bool inWorkFolder;
        std::wstring install, root, user;
        // Expected values of m_bCfgRootFound and m_bCfgUserFound.
        bool rootFound, userFound;
        // Every log line of the measured run, in order.
        std::vector<std::wstring> lines;
        // Folders that must exist afterwards; absent lists paths that must not.
        std::vector<std::wstring> created;
        std::vector<std::wstring> absent;
        std::wstring writeBack; // the install-folder INI that receives the paths; empty: none can
        // Expected m_szSpreader text; only the case whose install-folder INI carries an AppInfo
        // Spreader value expects anything other than "gf".
        const wchar_t* spreader;
    };
    // Creating Local, LocalLow and Roaming under the profile lets a case choose whether a LocalLow
    // sibling of application data exists; the second case leaves it out and expects the tree under
    // Roaming instead.
    const std::pair<std::wstring, std::string> local{L"{S}profile\\Local\\", ""};
    const std::pair<std::wstring, std::string> localLow{L"{S}profile\\LocalLow\\", ""};
    const std::pair<std::wstring, std::string> roaming{L"{S}profile\\Roaming\\", ""};
    const std::wstring appData = L"{S}profile\\Roaming";
    const std::wstring lowRoot = L"{S}profile\\LocalLow\\Zorvex\\";
    const std::wstring lowUser = L"{S}profile\\LocalLow\\Zorvex.users\\";
    const std::wstring programs = L"{S}programs\\Zorvex\\";
    // The log line for the program-files fallback, expected whenever no other install source is
    // accepted.
    const std::wstring installEnd = L"Init install path end install path:{S}programs\\Zorvex\\";

    // Worked example from the fourth case: the common INI gives CfgRootPath "{S}data" with no
    // trailing backslash, so the derived paths are plain concatenations and the folders
    // "{S}dataUseData\" and "{S}dataConfig\" appear while "{S}data\UseData\" does not.
    const std::vector<Case> cases = {
        {"no sources, profile with LocalLow",
         {local, localLow, roaming},
         nullptr,
         appData,
         kAbsent,
         false,
         false,
         programs,
         lowRoot,
         lowUser,
         false,
         false,
         {kBegin, kInstallStart, CommonInstall(L""), installEnd, kNotFind, RootLine(L""), kBegin},
         {lowRoot, lowUser, lowRoot + L"UseData\\", lowRoot + L"Config\\"},
         {programs, L"{S}profile\\Roaming\\Zorvex\\"},
         L"",
         L"gf"},
        {"no sources, profile without LocalLow",
         {local, roaming},
         nullptr,
         appData,
         kAbsent,
         false,
         false,
         programs,
         L"{S}profile\\Roaming\\Zorvex\\",
         L"{S}profile\\Roaming\\Zorvex.users\\",
         false,
         false,
         {kBegin, kInstallStart, CommonInstall(L""), installEnd, kNotFind, RootLine(L""),
          L"get user path  :{S}profile\\Roaming\\Zorvex.users\\", kBegin},
         {L"{S}profile\\Roaming\\Zorvex\\UseData\\", L"{S}profile\\Roaming\\Zorvex\\Config\\",
          L"{S}profile\\Roaming\\Zorvex.users\\"},
         {L"{S}profile\\LocalLow\\"},
         L"",
         L"gf"},
        {"second run finds the written-back root in the install folder",
         {local, localLow, roaming, {programs + L"Config.exe", "MZ"}},
         nullptr,
         appData,
         kAbsent,
         true,
         false,
         programs,
         lowRoot,
         lowUser,
         true,
         false,
         {kBegin, kInstallStart, CommonInstall(L""),
          L"checke CSIDL_PROGRAM_FILES  install path.....:{S}programs\\Zorvex\\", RootLine(lowRoot), kBegin},
         {lowRoot + L"UseData\\", lowRoot + L"Config\\", lowUser},
         {},
         programs + L"ZorvexInfo.ini",
         L"gf"},
        {"common INI root without trailing backslash: plain concatenation",
         {local,
          localLow,
          roaming,
          {L"{S}data\\", ""},
          {L"{S}common\\Zorvex\\Zorvex.ini",
           "[Globals]\r\nCfgRootPath=" + Narrow(Expand(L"{S}data")) + "\r\n"}},
         nullptr,
         appData,
         kAbsent,
         false,
         false,
         programs,
         L"{S}data",
         lowUser,
         true,
         false,
         {kBegin, kInstallStart, CommonInstall(L""), installEnd, RootLine(L"{S}data"), kBegin},
         {L"{S}dataUseData\\", L"{S}dataConfig\\", lowUser},
         {L"{S}data\\UseData\\", L"{S}data\\Config\\", lowRoot},
         L"",
         L"gf"},
        {"install path without backslash fails the Config.exe test, taken in the last INI chance",
         {local,
          localLow,
          roaming,
          {L"{S}install\\Config.exe", "MZ"},
          {L"{S}common\\Zorvex\\Zorvex.ini",
           "[Globals]\r\nInstallPath=" + Narrow(Expand(L"{S}install")) + "\r\n"}},
         nullptr,
         appData,
         kAbsent,
         false,
         false,
         L"{S}install",
         lowRoot,
         lowUser,
         false,
         false,
         {kBegin, kInstallStart, CommonInstall(L"{S}install"),
          L"checke CSIDL_PROGRAM_FILESt install install path:{S}install", kNotFind, RootLine(L""), kBegin},
         {lowRoot + L"UseData\\", lowRoot + L"Config\\"},
         {},
         L"{S}installZorvexInfo.ini",
         L"gf"},
        {"registry folder without Config.exe is rejected",
         {local, localLow, roaming, {L"{S}regdir\\", ""}},
         L"{S}regdir\\",
         appData,
         kAbsent,
         false,
         false,
         programs,
         lowRoot,
         lowUser,
         false,
         false,
         {kBegin, kInstallStart, CommonInstall(L""), installEnd, kNotFind, RootLine(L""), kBegin},
         {},
         {L"{S}regdir\\ZorvexInfo.ini"},
         L"",
         L"gf"},
        {"registry folder with Config.exe is taken",
         {local, localLow, roaming, {L"{S}regdir\\Config.exe", "MZ"}, {programs + L"Config.exe", "MZ"}},
         L"{S}regdir\\",
         appData,
         kAbsent,
         false,
         false,
         L"{S}regdir\\",
         lowRoot,
         lowUser,
         false,
         false,
         {kBegin, kInstallStart, CommonInstall(L""), L"checke regedit soft install install path:{S}regdir\\",
          kNotFind, RootLine(L""), kBegin},
         {},
         {programs + L"ZorvexInfo.ini"},
         L"{S}regdir\\ZorvexInfo.ini",
         L"gf"},
        {"common INI names install folder, root and user path",
         {local,
          localLow,
          roaming,
          {L"{S}install\\Config.exe", "MZ"},
          {L"{S}install\\ZorvexInfo.ini", "[AppInfo]\r\nSpreader=qd7\r\n"},
          {L"{S}root\\", ""},
          {L"{S}user\\", ""},
          {L"{S}regdir\\Config.exe", "MZ"},
          {L"{S}common\\Zorvex\\Zorvex.ini", "[Globals]\r\nInstallPath=" + Narrow(Expand(L"{S}install\\")) +
                                                 "\r\nCfgRootPath=" + Narrow(Expand(L"{S}root\\")) +
                                                 "\r\nCfgUserPath=" + Narrow(Expand(L"{S}user\\")) + "\r\n"}},
         L"{S}regdir\\",
         appData,
         kAbsent,
         false,
         false,
         L"{S}install\\",
         L"{S}root\\",
         L"{S}user\\",
         true,
         true,
         {kBegin, kInstallStart, CommonInstall(L"{S}install\\"),
          L"checke config exe name: install path:{S}install\\", RootLine(L"{S}root\\"), kBegin},
         {L"{S}root\\UseData\\", L"{S}root\\Config\\"},
         {lowRoot, lowUser},
         L"{S}install\\ZorvexInfo.ini",
         L"qd7"},
        {"missing folders rejected; root and user from the program-folder INI",
         {local,
          localLow,
          roaming,
          {L"{S}root2\\", ""},
          {L"{S}user2\\", ""},
          {L"{S}common\\Zorvex\\Zorvex.ini", "[Globals]\r\nCfgRootPath=" + Narrow(Expand(L"{S}missing\\")) +
                                                 "\r\nCfgUserPath=" + Narrow(Expand(L"{S}missing\\")) +
                                                 "\r\n"}},
         nullptr,
         appData,
         "[AppInfo]\r\nCfgRootPath=" + Narrow(Expand(L"{S}root2\\")) +
             "\r\nCfgUserPath=" + Narrow(Expand(L"{S}user2\\")) + "\r\n",
         false,
         false,
         programs,
         L"{S}root2\\",
         L"{S}user2\\",
         true,
         true,
         {kBegin, kInstallStart, CommonInstall(L""), installEnd, RootLine(L"{S}root2\\"), kBegin},
         {L"{S}root2\\UseData\\", L"{S}root2\\Config\\"},
         {L"{S}missing\\", lowRoot, lowUser},
         L"",
         L"gf"},
        {"install-folder INI gives the root; the user path has no third source",
         {local,
          localLow,
          roaming,
          {programs + L"Config.exe", "MZ"},
          {L"{S}root3\\", ""},
          {L"{S}user3\\", ""},
          {programs + L"ZorvexInfo.ini", "[AppInfo]\r\nCfgRootPath=" + Narrow(Expand(L"{S}root3\\")) +
                                             "\r\nCfgUserPath=" + Narrow(Expand(L"{S}user3\\")) + "\r\n"}},
         nullptr,
         appData,
         kAbsent,
         false,
         false,
         programs,
         L"{S}root3\\",
         lowUser,
         true,
         false,
         {kBegin, kInstallStart, CommonInstall(L""),
          L"checke CSIDL_PROGRAM_FILES  install path.....:{S}programs\\Zorvex\\", RootLine(L"{S}root3\\"),
          kBegin},
         {L"{S}root3\\UseData\\", lowUser},
         {lowRoot},
         programs + L"ZorvexInfo.ini",
         L"gf"},
        {"no application-data folder: working folders relative to the current folder",
         {{L"{S}work\\", ""}},
         nullptr,
         L"",
         kAbsent,
         false,
         true,
         programs,
         L"",
         L"",
         false,
         false,
         {kBegin, kInstallStart, CommonInstall(L""), installEnd, kNotFind, RootLine(L""), kBegin},
         {L"{S}work\\UseData\\", L"{S}work\\Config\\"},
         {},
         L"",
         L"gf"},
    };

    // Saved because a case may move the current folder into the sandbox; it is put back right
    // after resolution so later cases and RemoveTree do not work inside a folder about to be
    // deleted, since Windows will not remove a process's current folder.
    wchar_t savedFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, savedFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the reset that SetUp does is repeated for each case.
        RemoveTree(kSandbox);
        RegistryGuard::RemoveKey();
        DeleteFileW(m_strExeIni.c_str());
        // kSandbox ends with a backslash, so MakePath only creates the folder and writes no file.
        MakePath(kSandbox);
        // An entry ending in a backslash becomes a folder; any other becomes a file holding the
        // paired text, its parent folders created first.
        for (const auto& file : c.files)
            MakePath(Expand(file.first), file.second);
        if (c.registry)
            RegistryGuard::SetInstallPath(Expand(c.registry));
        if (c.exeIni != kAbsent)
            MakePath(m_strExeIni, c.exeIni);
        if (c.inWorkFolder)
            SetCurrentDirectoryW(Expand(L"{S}work").c_str());
        const SpecialFolderSource folders = SandboxFolders(c.appData);
        // A first resolution leaves what it writes back on disk, so the measured run sees the
        // state a previous program run would have left; that object is destroyed before the
        // measured one is built.
        if (c.priorRun) {
            CBaseConfigure previous;
            EXPECT_TRUE(previous.InitSoftCfgRootPath(folders));
        }
        // Drops the earlier run's lines so only the measured run's log is compared.
        m_log.Clear();

        CBaseConfigure config;
        EXPECT_TRUE(config.InitSoftCfgRootPath(folders));
        SetCurrentDirectoryW(savedFolder);

        // Each derived path is expected to be the root plus a fixed suffix, so the empty root of
        // the last case gives relative paths such as "UseData\", which land in "{S}work\UseData\"
        // because the work folder was current.
        const std::wstring root = Expand(c.root);
        EXPECT_EQ(config.m_strInstallPath, Expand(c.install));
        EXPECT_EQ(config.m_strInstallRootPath, Expand(c.install));
        EXPECT_EQ(config.m_strCfgRootPath, root);
        EXPECT_EQ(config.m_strCfgUserPath, Expand(c.user));
        EXPECT_EQ(config.m_bCfgRootFound, c.rootFound);
        EXPECT_EQ(config.m_bCfgUserFound, c.userFound);
        EXPECT_EQ(config.m_strUseDataPath, root + L"UseData\\");
        EXPECT_EQ(config.m_strConfigIniPath, root + L"Config\\Config.ini");
        EXPECT_EQ(config.m_strRelatedIniPath, root + L"Config\\Related.ini");
        EXPECT_EQ(config.m_strUseVestigeIniPath, root + L"Config\\UseVestige.ini");
        EXPECT_EQ(config.m_strOperationDataIniPath, root + L"\\OperationData.ini");
        EXPECT_STREQ(config.m_szSpreader, c.spreader);
        EXPECT_EQ(m_log.Lines(), Expanded(c.lines));
        for (const std::wstring& folder : Expanded(c.created))
            EXPECT_TRUE(PathExists(folder)) << Narrow(folder);
        for (const std::wstring& path : Expanded(c.absent))
            EXPECT_FALSE(PathExists(path)) << Narrow(path);
        // Nothing of the tree lands in the install folder's INI unless it can be written.
        if (!c.writeBack.empty()) {
            // When a write-back INI is named, both resolved paths must be stored in its AppInfo
            // section, the user path expanded the same way as the expectation.
            EXPECT_EQ(ReadIniValue(Expand(c.writeBack), L"AppInfo", L"CfgRootPath"), root);
            EXPECT_EQ(ReadIniValue(Expand(c.writeBack), L"AppInfo", L"CfgUserPath"), Expand(c.user));
        }
        // Checked in every case: no folder may arise from joining the program-files folder and the
        // program's folder name without a separator.
        EXPECT_FALSE(PathExists(Expand(L"{S}programsZorvex\\")));
    }
}

// A fresh object starts with an empty process name, identifier and spreader; one resolution fills
// them in, along with screen and work-area sizes read from the system.
TEST_F(ConfigPathsTest, ProcessScreenAndIdentifier) {
    // Makes the application-data folder given below a real folder.
    MakePath(Expand(L"{S}profile\\Roaming\\"));
    CBaseConfigure fresh;
    EXPECT_TRUE(fresh.m_strProcessName.empty());
    EXPECT_EQ(fresh.m_szIdentifierText[0], '\0');
    EXPECT_EQ(fresh.m_szSpreader[0], L'\0');

    CBaseConfigure config;
    EXPECT_TRUE(config.InitSoftCfgRootPath(SandboxFolders(L"{S}profile\\Roaming")));
    // Expected to be the executable's file name in lower case, hence the comparison through Lower.
    EXPECT_EQ(config.m_strProcessName, Lower(ProgramFileName()));
    EXPECT_STREQ(config.m_szIdentifierText, "identifierBegin:abcdefghijklmnopqrstuvwxyz:identifierEnd");
    // The expected identifier text is 56 characters, so index 56 holds its terminator, which
    // EXPECT_STREQ already covers; this loop requires every byte from 57 to the end of the array
    // to be zero as well.
    for (size_t i = 57; i < sizeof config.m_szIdentifierText; ++i)
        ASSERT_EQ(config.m_szIdentifierText[i], '\0') << i;
    EXPECT_GT(config.m_nScreenWidth, 0);
    EXPECT_GT(config.m_nScreenHeight, 0);
    EXPECT_GT(config.m_nWorkAreaWidth, 0);
    EXPECT_GT(config.m_nWorkAreaHeight, 0);
    // The work area must fit inside the screen on both axes.
    EXPECT_LE(config.m_nWorkAreaLeft + config.m_nWorkAreaWidth, config.m_nScreenWidth);
    EXPECT_LE(config.m_nWorkAreaTop + config.m_nWorkAreaHeight, config.m_nScreenHeight);
}

// The registry value's type is not checked: a number is read as text and rejected for not existing.
TEST_F(ConfigPathsTest, RegistryValueOfAnotherType) {
    // A Config.exe in the program-files install folder gives the fallback something to accept once
    // the registry value is rejected.
    MakePath(Expand(L"{S}programs\\Zorvex\\Config.exe"), "MZ");
    MakePath(Expand(L"{S}profile\\Roaming\\"));
    RegistryGuard::SetInstallPathDword(0x00430043); // "CC" without a terminator
    CBaseConfigure config;
    EXPECT_TRUE(config.InitSoftCfgRootPath(SandboxFolders(L"{S}profile\\Roaming")));
    EXPECT_EQ(config.m_strInstallPath, Expand(L"{S}programs\\Zorvex\\"));
    const std::vector<std::wstring> lines = m_log.Lines();
    // Stops the test before indexing when fewer than four lines were logged.
    ASSERT_GE(lines.size(), 4u);
    // The fourth line shows that the program-files folder, not the registry value, supplied the
    // install path.
    EXPECT_EQ(lines[3], Expand(L"checke CSIDL_PROGRAM_FILES  install path.....:{S}programs\\Zorvex\\"));
}

// CreateDirectoryChain is static, so it is called without any resolution; each case lists folders
// expected afterwards and paths that must not exist.
TEST_F(ConfigPathsTest, CreateDirectoryChain) {
    struct Case {
        const char* name;
        std::wstring path;
        bool result;
        std::vector<std::wstring> created;
        std::vector<std::wstring> notCreated;
    };
    // A plain file placed where a later case needs a folder, so creating beneath it fails.
    MakePath(Expand(L"{S}file.txt"), "x");
    // clang-format off
    const Case cases[] = {
        {"last part without backslash is not a folder", L"{S}a\\b\\c", true, {L"{S}a\\", L"{S}a\\b\\"}, {L"{S}a\\b\\c"}},
        {"trailing backslash creates the last folder", L"{S}x\\y\\", true, {L"{S}x\\y\\"}, {}},
        {"existing folders are passed over", L"{S}a\\b\\d\\", true, {L"{S}a\\b\\d\\"}, {}},
        {"a file in the way stops the chain", L"{S}file.txt\\sub\\", false, {}, {L"{S}file.txt\\sub\\"}},
        {"no backslash: nothing to create", L"plain", true, {}, {L"plain"}},
        {"relative to the current folder", L"rel\\sub\\", true, {L"{S}rel\\sub\\"}, {}},
        {"relative to the current drive's root", L"\\nudgebox-config-test\\top\\", true, {L"{S}top\\"}, {}},
    };
    // clang-format on
    wchar_t savedFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, savedFolder);
    // Relative cases resolve against the sandbox as current folder: "rel\sub\" lands inside it,
    // and the drive-rooted path names the sandbox itself on drive C, so "top\" is created there.
    SetCurrentDirectoryW(kSandbox.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CBaseConfigure::CreateDirectoryChain(Expand(c.path)), c.result);
        for (const std::wstring& folder : c.created)
            EXPECT_TRUE(PathExists(Expand(folder))) << Narrow(Expand(folder));
        for (const std::wstring& folder : c.notCreated)
            EXPECT_FALSE(PathExists(Expand(folder))) << Narrow(Expand(folder));
    }
    // Restored so TearDown can remove the sandbox.
    SetCurrentDirectoryW(savedFolder);
}

} // namespace
