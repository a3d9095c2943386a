// The resource settings are process-wide: the tests of this program run in order and each sets what it
// relies on.
#include "ui/core/UIResource.h"

#include "ui/core/UIMarkup.h"

#include "tests/common/TestEnv.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tamsk;
using nudge::test::BinaryPath;
using nudge::test::ReadFileBytes;
using nudge::test::SourcePath;
using nudge::test::WriteFileBytes;

namespace {

// The path ends in a backslash, so callers append file names directly; the tests also pass it to
// SetResourceFolder.
std::wstring FixtureFolder() {
    return SourcePath(L"tests\\ui\\core\\base\\fixtures\\");
}

// The loose copy of a fixture, against which bytes read from folders and archives are compared.
std::string TreeFile(const std::wstring& name) {
    return ReadFileBytes(FixtureFolder() + L"tree\\" + name);
}

// Reads through the skin resources; "" on success, else the message.
std::wstring Read(const wchar_t* name, std::string* bytes = nullptr) {
    CByteBufferUI buffer;
    // A null return means success; any other return is the message text, which Read returns as it
    // is.
    const wchar_t* message = ReadSkinFile(name, buffer);
    if (message != nullptr) {
        // A failed read must leave the buffer empty.
        EXPECT_EQ(0u, buffer.Size());
        return message;
    }
    if (bytes != nullptr) {
        bytes->assign(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
    }
    return L"";
}

// Returns "ok:" plus the root tag when the parse yields a root, and plain "ok" when loading
// succeeds without one; limit.xml holds only spaces, so it gives "ok". On failure the error text
// is returned, and the expectation checks that these file-level errors carry no location.
std::wstring LoadMessage(const wchar_t* name) {
    CXmlMarkup xml;
    if (xml.LoadFromSkinFile(name, XmlEncodingUtf8)) {
        return xml.RootNode().Exists() ? std::wstring(L"ok:") + xml.RootNode().TagName() : L"ok";
    }
    EXPECT_STREQ(L"", xml.LastErrorLocation());
    return xml.LastError();
}

// Expects the process-wide settings untouched, so this test must run before the others.
// InstanceFolder is the module path cut after its last backslash: for example, "C:\bin\app.exe"
// gives "C:\bin\".
TEST(SkinResources, InstanceAndFolderSettings) {
    EXPECT_EQ(nullptr, AppInstance());
    EXPECT_TRUE(InstanceFolder().IsBlank());
    HINSTANCE self = GetModuleHandleW(nullptr);
    SetAppInstance(self);
    EXPECT_EQ(self, AppInstance());
    EXPECT_EQ(self, ResourceModule()) << "the resource module falls back to the instance";
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring exe = path;
    EXPECT_EQ(exe.substr(0, exe.rfind(L'\\') + 1), InstanceFolder().Text());
    HINSTANCE kernel = GetModuleHandleW(L"kernel32.dll");
    SetResourceModule(kernel);
    EXPECT_EQ(kernel, ResourceModule());
    // A null resource module brings back the fallback to the instance for the tests that follow.
    SetResourceModule(nullptr);

    // A missing trailing backslash is added; a trailing forward slash is kept as it is, and an
    // empty folder stays empty.
    SetResourceFolder(L"C:\\skins");
    EXPECT_STREQ(L"C:\\skins\\", ResourceFolder().Text());
    SetResourceFolder(L"C:/skins/");
    EXPECT_STREQ(L"C:/skins/", ResourceFolder().Text());
    SetResourceFolder(L"");
    EXPECT_STREQ(L"", ResourceFolder().Text());
    EXPECT_TRUE(SkinArchiveName().IsBlank());
    EXPECT_FALSE(IsArchiveKeptOpen());

    CByteBufferUI bytes;
    // The test executable carries no such resource, so the read fails.
    EXPECT_FALSE(ReadModuleResource(L"SKINDATA", L"ZIPRES", bytes));
}

TEST(SkinResources, FolderMode) {
    std::wstring folder = BinaryPath(L"tests\\ui\\core\\base\\folder-mode");
    // CreateDirectoryW makes no intermediate folders, so the parent is created first; an error for
    // a folder that already exists is ignored.
    CreateDirectoryW(BinaryPath(L"tests\\ui\\core\\base").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(folder + L"\\empty.xml", ""));
    // 4194304 is 4 × 1024 × 1024. limit.xml sits exactly at the size limit and big.xml is one byte
    // over, which shows that the limit is inclusive.
    ASSERT_TRUE(WriteFileBytes(folder + L"\\limit.xml", std::string(4194304, ' ')));
    ASSERT_TRUE(WriteFileBytes(folder + L"\\big.xml", std::string(4194305, ' ')));
    // An empty archive name selects folder mode, so reads come from the resource folder.
    SetSkinArchive(L"", false);

    SetResourceFolder((FixtureFolder() + L"tree").c_str());
    std::string xml;
    EXPECT_EQ(L"", Read(L"main_frame.xml", &xml));
    EXPECT_EQ(TreeFile(L"main_frame.xml"), xml);
    EXPECT_EQ(L"ok:Window", LoadMessage(L"main_frame.xml"));
    EXPECT_EQ(L"", Read(L"skin1\\bg.png"));

    SetResourceFolder(folder.c_str());
    struct Case {
        const wchar_t* name;
        const wchar_t* message;
    } cases[] = {
        {L"missing.xml", L"Error opening file"},
        {L"empty.xml", L"File is empty"},
        {L"big.xml", L"File too large"},
        {L"limit.xml", L"ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.message, LoadMessage(c.name)) << testing::PrintToString(std::wstring(c.name));
    }
    // An integer resource id passed as a name does not fall back to a module resource in folder
    // mode.
    EXPECT_EQ(L"Error opening file", Read(MAKEINTRESOURCEW(101))) << "a resource number is not a file name";
}

TEST(SkinResources, ArchiveModeOpenedPerRead) {
    SetResourceFolder(FixtureFolder().c_str());
    // The archive name is resolved against the resource folder. Passing false opens the archive
    // for each read and holds no handle.
    SetSkinArchive(L"upper.zip", false);
    EXPECT_STREQ(L"upper.zip", SkinArchiveName().Text());
    EXPECT_FALSE(IsArchiveKeptOpen());
    EXPECT_EQ(nullptr, KeptArchive());
    std::string xml;
    // upper.zip stores its names in upper case, so this read passes only because the lookup
    // ignores case.
    EXPECT_EQ(L"", Read(L"main_frame.xml", &xml)) << "main_frame.xml finds MAIN_FRAME.XML";
    EXPECT_EQ(TreeFile(L"main_frame.xml"), xml);
    EXPECT_EQ(L"ok:Window", LoadMessage(L"main_frame.xml"));
    std::string bg;
    EXPECT_EQ(L"", Read(L"skin1\\bg.png", &bg));
    EXPECT_TRUE(bg == TreeFile(L"skin1\\bg.png"));

    // "skin1/" is a folder entry of size 0, so it gives "File is empty". tree\main_frame.xml
    // exists but is no zip file, so opening it fails like a missing archive.
    struct Case {
        const wchar_t* archive;
        const wchar_t* name;
        const wchar_t* message;
    } cases[] = {
        {L"upper.zip", L"absent.xml", L"Could not find ziped file"},
        {L"python.zip", L"empty.txt", L"File is empty"},
        {L"python.zip", L"skin1/", L"File is empty"},
        {L"limits.zip", L"big.xml", L"File too large"},
        {L"limits.zip", L"limit.xml", L"ok"},
        {L"missing.zip", L"main_frame.xml", L"Error opening zip file"},
        {L"tree\\main_frame.xml", L"main_frame.xml", L"Error opening zip file"},
        {L"pipe.zip", L"main_frame.xml", L"ok:Window"},
        {L"stored.zip", L"main_frame.xml", L"ok:Window"},
    };
    for (const auto& c : cases) {
        SetSkinArchive(c.archive, false);
        EXPECT_EQ(c.message, LoadMessage(c.name)) << testing::PrintToString(std::wstring(c.archive)) << " "
                                                  << testing::PrintToString(std::wstring(c.name));
    }
}

// With true, one handle is held open, and the same setting again keeps that handle instead of
// reopening the archive.
TEST(SkinResources, ArchiveModeKeptOpen) {
    SetResourceFolder(FixtureFolder().c_str());
    SetSkinArchive(L"deflated.zip", true);
    EXPECT_TRUE(IsArchiveKeptOpen());
    HZIPUI kept = KeptArchive();
    ASSERT_NE(nullptr, kept);
    SetSkinArchive(L"deflated.zip", true);
    EXPECT_EQ(kept, KeptArchive()) << "the same setting changes nothing";
    // Reads of a kept archive follow one another without disturbing each other.
    for (int round = 0; round < 3; ++round) {
        std::string bg;
        EXPECT_EQ(L"", Read(L"skin1/bg.png", &bg)) << round;
        EXPECT_TRUE(bg == TreeFile(L"skin1\\bg.png")) << round;
        EXPECT_EQ(L"ok:Window", LoadMessage(L"MAIN_FRAME.xml")) << round;
    }
    EXPECT_EQ(L"Could not find ziped file", LoadMessage(L"absent.xml"));
    EXPECT_EQ(kept, KeptArchive());

    // Keeping a missing archive open leaves no handle, and later reads report the open failure.
    SetSkinArchive(L"missing.zip", true);
    EXPECT_EQ(nullptr, KeptArchive());
    EXPECT_EQ(L"Error opening zip file", LoadMessage(L"main_frame.xml"));
}

TEST(SkinResources, MemoryArchive) {
    static const std::string stub = ReadFileBytes(FixtureFolder() + L"stub.zip");
    static const std::string other = ReadFileBytes(FixtureFolder() + L"python.zip");
    std::string damaged = ReadFileBytes(FixtureFolder() + L"deflated.zip");
    ASSERT_FALSE(stub.empty());
    // A folder that does not exist, so a read can succeed only through the memory archive.
    SetResourceFolder(L"Z:\\nowhere");
    SetSkinArchiveMemory(stub.data(), static_cast<DWORD>(stub.size()));
    EXPECT_STREQ(kMemoryArchiveName, SkinArchiveName().Text());
    EXPECT_STREQ(L"membuffer", SkinArchiveName().Text());
    EXPECT_TRUE(IsArchiveKeptOpen());
    HZIPUI kept = KeptArchive();
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(L"ok:Window", LoadMessage(L"main_frame.xml")) << "an archive behind a 1,000-byte stub reads";
    EXPECT_EQ(L"", Read(L"close_normal.png"));

    // While a memory archive is kept open, a second one is ignored.
    SetSkinArchiveMemory(other.data(), static_cast<DWORD>(other.size()));
    EXPECT_EQ(kept, KeptArchive()) << "the first memory archive stays in force";
    EXPECT_EQ(L"", Read(L"close_normal.png")) << "python.zip has no close_normal.png; stub.zip does";

    // A damaged member of a memory archive fails the read with its message.
    size_t name = damaged.find("skin1/bg.png");
    ASSERT_NE(std::string::npos, name);
    // The data starts after the 12-byte name and the extra field. The extra field's length is read
    // from its low byte, two bytes before the name in the local header. For example, an extra
    // length of 28 puts the data at name + 40.
    size_t data = name + 12 + static_cast<unsigned char>(damaged[name - 2]);
    // Inverting 250 bytes inside the deflate stream.
    for (size_t i = data + 50; i < data + 300; ++i) {
        damaged[i] = static_cast<char>(~damaged[i]);
    }
    // Clearing first is needed: a second memory archive is ignored while one is kept (see above).
    SetSkinArchive(L"", false);
    EXPECT_EQ(nullptr, KeptArchive());
    SetSkinArchiveMemory(damaged.data(), static_cast<DWORD>(damaged.size()));
    EXPECT_EQ(L"Could not unzip file", Read(L"skin1/bg.png"));
    EXPECT_EQ(L"ok:Window", LoadMessage(L"main_frame.xml")) << "the archive stays usable";

    // A stored member has no inflate step to notice damage: the checksum must.
    std::string stored = ReadFileBytes(FixtureFolder() + L"stored.zip");
    name = stored.find("skin1/bg.png");
    ASSERT_NE(std::string::npos, name);
    data = name + 12 + static_cast<unsigned char>(stored[name - 2]);
    // Flips one bit 1,000 bytes into stored data; bg.png is larger than 16 KiB, so this byte is
    // inside the member.
    stored[data + 1000] = static_cast<char>(stored[data + 1000] ^ 1);
    SetSkinArchive(L"", false);
    SetSkinArchiveMemory(stored.data(), static_cast<DWORD>(stored.size()));
    EXPECT_EQ(L"Could not unzip file", Read(L"skin1/bg.png"));
    // Damage in one member leaves the other members readable.
    EXPECT_EQ(L"", Read(L"close_normal.png"));
    // Leaves folder mode with no kept archive for the tests that follow.
    SetSkinArchive(L"", false);
}

} // namespace
