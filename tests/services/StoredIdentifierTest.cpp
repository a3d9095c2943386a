// The stored identifiers that stand in for empty hardware texts: the INI file first, then the host's
// registry key, else four generated ones that are then stored in the INI file and the maker's key.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/MachineId.h"

namespace {

// The four value names in slot order: processor, disk, adapter, volume, the same order Slots()
// returns. Each is used both as an INI key under [Globals] and as a registry value name, so one
// index ties an INI entry, a registry value and a slot together.
const wchar_t* const kNames[4] = {L"OnlyIdentifier1", L"OnlyIdentifier2", L"OnlyIdentifier3",
                                  L"OnlyIdentifier4"};
// The three-character ending each generated identifier must carry, in the same slot order as
// kNames; ExpectGenerated compares characters 12 to 14 of each slot with these.
const wchar_t* const kSuffixes[4] = {L"_WC", L"_WD", L"_WM", L"_WV"};

// A registry value's raw type and bytes, kept so the value can be written back exactly as it was,
// whatever its type.
struct SavedValue {
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

// A registry key's four identifier values as they were, put back afterwards; the key itself is removed
// again when the test made it.
class SavedKey {
public:
    // Saves each of the four values the key holds, then clears them so the test starts with none.
    // Each query runs twice: first with a null buffer to learn the size, then into a buffer of
    // that size. If the key cannot be opened, m_existed is false, the loop is skipped and the null
    // handle is not closed.
    explicit SavedKey(const wchar_t* path) : m_path(path) {
        HKEY key = nullptr;
        m_existed = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS;
        for (int i = 0; m_existed && i < 4; ++i) {
            DWORD type = 0, size = 0;
            if (RegQueryValueExW(key, kNames[i], nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
                SavedValue v;
                v.type = type;
                v.bytes.resize(size);
                RegQueryValueExW(key, kNames[i], nullptr, &type, v.bytes.data(), &size);
                m_values[i] = v;
            }
        }
        if (key)
            RegCloseKey(key);
        // Clearing after the copy means a test never sees values left in the key from outside it.
        Clear();
    }
    // Deletes the whole key when it did not exist before the test. Otherwise the key is cleared
    // and only the values recorded at construction are written back, so a value that was absent
    // before stays absent.
    ~SavedKey() {
        if (!m_existed) {
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_path.c_str());
            return;
        }
        // Clearing first removes values the test wrote under names that had nothing saved for
        // them.
        Clear();
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        for (int i = 0; i < 4; ++i) {
            if (m_values[i])
                RegSetValueExW(key, kNames[i], 0, m_values[i]->type, m_values[i]->bytes.data(),
                               static_cast<DWORD>(m_values[i]->bytes.size()));
        }
        RegCloseKey(key);
    }
    // Deletes all four values; a missing key returns at once, and RegDeleteValueW failing for an
    // absent value is ignored.
    void Clear() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        for (const wchar_t* name : kNames)
            RegDeleteValueW(key, name);
        RegCloseKey(key);
    }
    // Creates the key if needed and writes values[i] as REG_SZ under kNames[i]. The size includes
    // the terminator: "REG1" is 5 units, so 10 bytes; an empty string writes only the 2-byte
    // terminator. Slots beyond values.size() keep whatever they held.
    void Set(const std::vector<std::wstring>& values) {
        HKEY key = nullptr;
        // ASSERT_EQ in a void helper returns only from Set, so the calling test continues unless
        // it checks for a fatal failure.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        for (size_t i = 0; i < values.size(); ++i)
            RegSetValueExW(key, kNames[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(values[i].c_str()),
                           static_cast<DWORD>((values[i].size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

private:
    std::wstring m_path;
    bool m_existed = false;
    // An empty optional marks a value that did not exist; the destructor skips it.
    std::optional<SavedValue> m_values[4];
};

// gtest constructs the fixture before SetUp and destroys it after TearDown. m_hostKey and
// m_makerKey are therefore cleared before any INI handling and restored after it.
class StoredIdentifierTest : public ::testing::Test {
protected:
    // Moves any existing INI file aside so each test starts without one. The folder is the INI
    // path with the file name's length cut off, so it keeps its trailing separator. This requires
    // the returned path to end with that exact name.
    void SetUp() override {
        m_ini = StoredIdentifierIniPath();
        ASSERT_FALSE(m_ini.empty());
        m_folder = m_ini.substr(0, m_ini.size() - std::wstring(L"mobrin.ini").size());
        m_folderExisted = GetFileAttributesW(m_folder.c_str()) != INVALID_FILE_ATTRIBUTES;
        m_iniBackup = m_ini + L".nudge-test-backup";
        // MoveFileExW fails when there is no INI file, which leaves m_iniExisted false, so
        // TearDown has nothing to restore.
        m_iniExisted = MoveFileExW(m_ini.c_str(), m_iniBackup.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    // Deletes whatever INI the test produced, then puts the saved one back. The folder is removed
    // only if SetUp did not find it, and RemoveDirectoryW succeeds only on an empty folder.
    void TearDown() override {
        DeleteFileW(m_ini.c_str());
        if (m_iniExisted)
            MoveFileExW(m_iniBackup.c_str(), m_ini.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (!m_folderExisted)
            RemoveDirectoryW(m_folder.c_str());
    }
    // Creates the folder first; CreateDirectoryW failing because it already exists is ignored. An
    // empty string is still written as an entry, which is how a test gives the INI file an empty
    // slot.
    void WriteIni(const std::vector<std::wstring>& values) {
        CreateDirectoryW(m_folder.c_str(), nullptr);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(WritePrivateProfileStringW(L"Globals", kNames[i], values[i].c_str(), m_ini.c_str()));
    }
    // A missing entry reads as "" through the default. The 300-character buffer is larger than a
    // slot.
    std::wstring ReadIni(int slot) {
        wchar_t buffer[300] = {};
        GetPrivateProfileStringW(L"Globals", kNames[slot], L"", buffer, 300, m_ini.c_str());
        return buffer;
    }
    // Runs the completion on parts whose hardware texts are all empty, so the stored identifiers
    // decide every slot.
    static MachineIdParts Completed() {
        MachineIdParts parts; // all four hardware texts empty
        CompleteMachineIdParts(parts);
        return parts;
    }
    static std::vector<std::wstring> Slots(const MachineIdParts& p) {
        return {p.m_szProcessor, p.m_szDisk, p.m_szAdapter, p.m_szVolume};
    }

    SavedKey m_hostKey{L"SOFTWARE\\Zorvex"};
    SavedKey m_makerKey{L"software\\Corvanta"};
    std::wstring m_ini, m_folder, m_iniBackup;
    bool m_folderExisted = false, m_iniExisted = false;
};

// Checks that each slot holds 15 characters: 12 from A to Z, "0" or "1", then that slot's suffix.
// The size ASSERT returns from the helper before substr(12) could run on a shorter string.
void ExpectGenerated(const std::vector<std::wstring>& slots) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(slots[i].size(), 15u);
        EXPECT_EQ(slots[i].substr(12), kSuffixes[i]);
        for (int j = 0; j < 12; ++j) {
            const wchar_t c = slots[i][j];
            EXPECT_TRUE((c >= L'A' && c <= L'Z') || c == L'0' || c == L'1') << "character " << int(c);
        }
    }
}

// Both stores are complete and the INI file wins. m_nAllEmpty is 1 because every hardware text was
// empty, and the stored texts are taken without change.
TEST_F(StoredIdentifierTest, IniFileComesFirstAndValuesAreUsedUnsubstituted) {
    WriteIni({L"INI1", L"INI2", L"INI3", L"INI4"});
    m_hostKey.Set({L"REG1", L"REG2", L"REG3", L"REG4"});
    const MachineIdParts parts = Completed();
    EXPECT_EQ(parts.m_nAllEmpty, 1);
    EXPECT_EQ(Slots(parts), (std::vector<std::wstring>{L"INI1", L"INI2", L"INI3", L"INI4"}));
}

// One empty INI entry makes the whole INI set unusable, so all four slots come from the host key
// rather than a mix of the two stores.
TEST_F(StoredIdentifierTest, HostRegistryKeyWhenTheIniFileLacksOne) {
    WriteIni({L"INI1", L"", L"INI3", L"INI4"});
    m_hostKey.Set({L"REG1", L"REG2", L"REG3", L"REG4"});
    EXPECT_EQ(Slots(Completed()), (std::vector<std::wstring>{L"REG1", L"REG2", L"REG3", L"REG4"}));
}

// The INI file lacks its fourth entry and the host key has an empty third, so neither set is
// complete and four identifiers are generated. They must then appear in the INI file and in the
// maker's key.
TEST_F(StoredIdentifierTest, GeneratedWhenNeitherStoreIsCompleteAndThenStored) {
    WriteIni({L"INI1", L"INI2", L"INI3"});
    m_hostKey.Set({L"REG1", L"REG2", L"", L"REG4"});
    const std::vector<std::wstring> slots = Slots(Completed());
    ExpectGenerated(slots);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadIni(i), slots[i]) << kNames[i];
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\Corvanta", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (int i = 0; i < 4; ++i) {
        DWORD type = 0, size = 0;
        // The 600-byte buffer is larger than the stored value, so the query cannot fail for lack
        // of room.
        BYTE bytes[600] = {};
        size = sizeof bytes;
        ASSERT_EQ(RegQueryValueExW(key, kNames[i], nullptr, &type, bytes, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // Each maker's value is stored as 260 bytes, whatever the text's length. For a
        // 15-character identifier, bytes 30 to 259 must all be zero, which covers the terminator
        // and the padding after it.
        EXPECT_EQ(size, 260u);
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes)), slots[i]);
        for (DWORD b = static_cast<DWORD>((slots[i].size()) * 2); b < size; ++b)
            ASSERT_EQ(bytes[b], 0) << "byte " << b;
    }
    RegCloseKey(key);
    // The host's key is only read, never written.
    m_hostKey.Clear();
    // Stored now: the next run reads them back from the INI file.
    EXPECT_EQ(Slots(Completed()), slots);
}

// RemoveDirectoryW removes only an empty folder, so the folder survives when it holds the INI
// backup. In both cases the test then requires the folder and the first INI entry to exist after
// generation.
TEST_F(StoredIdentifierTest, GeneratedWithoutAnyStoreCreatesTheFolder) {
    RemoveDirectoryW(m_folder.c_str());
    const std::vector<std::wstring> slots = Slots(Completed());
    ExpectGenerated(slots);
    EXPECT_NE(GetFileAttributesW(m_folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadIni(0), slots[0]);
}

// Returns the text's raw UTF-16 bytes, 2 per character on Windows, optionally followed by a 2-byte
// terminator. For example, "XYZ" gives 6 bytes, or 8 when terminated.
std::vector<BYTE> Utf16Bytes(const std::wstring& text, bool terminated) {
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.data()),
                            reinterpret_cast<const BYTE*>(text.data() + text.size()));
    if (terminated)
        bytes.insert(bytes.end(), sizeof(wchar_t), 0);
    return bytes;
}

// Whatever type and length the host's key holds, a value is read as text into its 260-character slot: a
// value that fits counts with its bytes as UTF-16 units, one that does not fit or reads empty leaves its
// slot empty, and then the four identifiers are generated.
TEST_F(StoredIdentifierTest, HostValuesOfAnyTypeAndLengthStayInTheirSlots) {
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> bytes;
        // The disk slot is used because kNames[1] is the value each case overwrites.
        const wchar_t* read; // the disk slot's text, or null: the four are generated
    };
    // 259 characters plus a terminator fill the 260-character slot exactly.
    const std::wstring q259(259, L'Q');
    // Worked cases: DWORD bytes 41 00 42 00 read as the units "A" and "B"; a zero DWORD reads
    // empty. The QWORD's fourth unit is zero and ends "CDE". Three bytes still give "XY". A
    // multi-string stops at its first terminator, giving "M1". 3000 bytes, 40000 characters and
    // 261 unterminated characters do not fit, so generation follows.
    const Case cases[] = {
        {"REG_DWORD read as two characters", REG_DWORD, {0x41, 0x00, 0x42, 0x00}, L"AB"},
        {"REG_DWORD zero", REG_DWORD, {0, 0, 0, 0}, nullptr},
        {"REG_QWORD", REG_QWORD, {0x43, 0, 0x44, 0, 0x45, 0, 0, 0}, L"CDE"},
        {"REG_BINARY text", REG_BINARY, Utf16Bytes(L"XYZ", false), L"XYZ"},
        {"REG_BINARY of odd length", REG_BINARY, {0x58, 0x00, 0x59}, L"XY"},
        {"REG_BINARY of 3000 bytes", REG_BINARY, std::vector<BYTE>(3000, 0xA5), nullptr},
        {"REG_MULTI_SZ", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"M1\0M2\0", 6), true), L"M1"},
        {"REG_SZ of 40000 characters", REG_SZ, Utf16Bytes(std::wstring(40000, L'L'), true), nullptr},
        {"REG_SZ without terminator", REG_SZ, Utf16Bytes(L"UNTERMINATED", false), L"UNTERMINATED"},
        {"REG_SZ of 259 characters", REG_SZ, Utf16Bytes(q259, true), q259.c_str()},
        // Exactly the read's capacity and no terminator: the slot keeps its last place for one.
        {"REG_SZ of 260 characters without terminator", REG_SZ, Utf16Bytes(q259 + L"R", false), q259.c_str()},
        {"REG_SZ of 261 characters without terminator", REG_SZ, Utf16Bytes(q259 + L"RS", false), nullptr},
        {"REG_EXPAND_SZ left unexpanded", REG_EXPAND_SZ, Utf16Bytes(L"%WINDIR%", true), L"%WINDIR%"},
        {"REG_SZ empty", REG_SZ, Utf16Bytes(L"", true), nullptr},
        {"no bytes at all", REG_SZ, {}, nullptr},
        {"REG_NONE no bytes", REG_NONE, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(m_ini.c_str()); // a generated set stored by the case before is not read back
        // The host key is made complete again for each case, and then only the disk value is
        // replaced.
        m_hostKey.Set({L"REG1", L"REG2", L"REG3", L"REG4"});
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Zorvex", 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        // An empty case passes a null buffer with size 0, so the value exists but holds no bytes.
        ASSERT_EQ(RegSetValueExW(key, kNames[1], 0, c.type, c.bytes.empty() ? nullptr : c.bytes.data(),
                                 static_cast<DWORD>(c.bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);

        // Canaries on both sides of the four slots.
        struct Guarded {
            wchar_t before[32];
            MachineIdParts parts;
            wchar_t after[32];
        } guarded;
        // Fills both neighbours with 0xCCCC. A completion that writes past the four slots would
        // change them, and the loop below would catch it.
        std::fill(std::begin(guarded.before), std::end(guarded.before), wchar_t(0xCCCC));
        std::fill(std::begin(guarded.after), std::end(guarded.after), wchar_t(0xCCCC));
        CompleteMachineIdParts(guarded.parts);
        for (int i = 0; i < 32; ++i) {
            ASSERT_EQ(guarded.before[i], wchar_t(0xCCCC));
            ASSERT_EQ(guarded.after[i], wchar_t(0xCCCC));
        }
        const MachineIdParts& parts = guarded.parts;
        // Each slot must hold a terminator within kMachineIdPartSize characters, whatever was read
        // into it.
        for (const wchar_t* slot : {parts.m_szProcessor, parts.m_szDisk, parts.m_szAdapter, parts.m_szVolume})
            ASSERT_LT(wcsnlen(slot, kMachineIdPartSize), kMachineIdPartSize)
                << "a slot without its terminator";
        // A null read means the disk value did not count, so the whole set must have been
        // generated.
        if (c.read) {
            EXPECT_EQ(Slots(parts), (std::vector<std::wstring>{L"REG1", c.read, L"REG3", L"REG4"}));
        } else {
            ExpectGenerated(Slots(parts));
        }
    }
}

// Generates 200 sets from seeds 0 to 199, each checked by ExpectGenerated, and collects the first
// 12 characters of every slot. ExpectGenerated already allows only the 28 characters A to Z, "0"
// and "1", so a set of 28 shows every one of them occurs. Seed 7 run twice must give the same
// result.
TEST(GenerateStoredIdentifiers, AlphabetIsTheFirst28CharactersAndSuffixesFollowTheSlots) {
    std::set<wchar_t> seen;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        MachineIdParts parts;
        GenerateStoredIdentifiers(parts, seed);
        const std::vector<std::wstring> slots = {parts.m_szProcessor, parts.m_szDisk, parts.m_szAdapter,
                                                 parts.m_szVolume};
        ExpectGenerated(slots);
        for (const std::wstring& s : slots)
            seen.insert(s.begin(), s.begin() + 12);
    }
    EXPECT_EQ(seen.size(), 28u); // every one of "A" to "Z", "0" and "1" turns up, nothing else
    MachineIdParts a, b;
    GenerateStoredIdentifiers(a, 7);
    GenerateStoredIdentifiers(b, 7);
    EXPECT_STREQ(a.m_szProcessor, b.m_szProcessor);
}

// A volume text is present, so m_nAllEmpty is 0. The volume comes back as the exact text expected,
// and the empty processor slot stays empty rather than being filled from a store.
TEST(CompleteMachineIdParts, AnyHardwareTextKeepsTheStoresOut) {
    MachineIdParts parts;
    wcscpy(parts.m_szVolume, L"1A2B3C4D");
    CompleteMachineIdParts(parts);
    EXPECT_EQ(parts.m_nAllEmpty, 0);
    EXPECT_STREQ(parts.m_szVolume, L"6N7O8P9Q");
    EXPECT_STREQ(parts.m_szProcessor, L"");
}

} // namespace
