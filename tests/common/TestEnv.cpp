/*
 * Implements the test environment helpers: build and source paths read from environment variables
 * and mapped to drive Z:, whole-file reads and writes, process launch with or without waiting, and
 * counting processes by image name. HandleCloser ties each handle to a scope so every early return
 * closes it. Launch is shared by both launch helpers.
 */
#include "tests/common/TestEnv.h"

#include <tlhelp32.h>

#include <cstdlib>
#include <vector>

namespace nudge::test {

namespace {
// An unset variable gives an empty base, so a relative part yields a path starting with a
// backslash. For example, NUDGE_SOURCE_DIR=/src/n with a\b gives Z:\src\n\a\b.
std::wstring FromEnv(const char* name, const std::wstring& relative) {
    const char* value = std::getenv(name);
    std::wstring base = value ? UnixToWindowsPath(value) : std::wstring();
    if (relative.empty())
        return base;
    return base + L"\\" + relative;
}

// Closes only non-null handles, which is why callers check for INVALID_HANDLE_VALUE before
// building one.
struct HandleCloser {
    HANDLE h;
    ~HandleCloser() {
        if (h)
            CloseHandle(h);
    }
};
} // namespace

std::wstring UnixToWindowsPath(const std::string& unixPath) {
    std::wstring out = L"Z:";
    for (char c : unixPath)
        out += (c == '/') ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    while (out.size() > 3 && out.back() == L'\\')
        out.pop_back();
    return out;
}

std::wstring SourcePath(const std::wstring& relative) {
    return FromEnv("NUDGE_SOURCE_DIR", relative);
}
std::wstring BinaryPath(const std::wstring& relative) {
    return FromEnv("NUDGE_BINARY_DIR", relative);
}

std::string ReadFileBytes(const std::wstring& path) {
    // The wide share flags let a file still open elsewhere, for writing or deleting, be read.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    HandleCloser closer{h};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    // Ends at a zero-byte read or a failure, keeping whatever was read so far.
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    HandleCloser closer{h};
    DWORD put = 0;
    return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
}

namespace {
// CreateProcessW may write into the command line: it gets a copy of its own.
bool Launch(const std::wstring& commandLine, PROCESS_INFORMATION& pi) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) !=
           FALSE;
}
} // namespace

ProcessResult RunProcess(const std::wstring& commandLine, DWORD timeoutMs) {
    ProcessResult result;
    PROCESS_INFORMATION pi{};
    if (!Launch(commandLine, pi))
        return result;
    HandleCloser process{pi.hProcess};
    HandleCloser thread{pi.hThread};
    result.started = true;
    // On timeout the process is killed and given up to 5 s to end before its exit code is read.
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        result.timedOut = true;
        TerminateProcess(pi.hProcess, 259);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    return result;
}

bool StartUnixProgram(const std::wstring& commandLine) {
    PROCESS_INFORMATION pi{};
    if (!Launch(commandLine, pi))
        return false;
    // A real process after all (a Windows program of that name): its handles are ours to close.
    if (pi.hProcess) {
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return true;
}

int CountProcessesNamed(const wchar_t* exeName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // A failed snapshot reads as zero, the same as no match.
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += lstrcmpiW(entry.szExeFile, exeName) == 0 ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

} // namespace nudge::test
