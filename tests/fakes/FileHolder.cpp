// Another process holding a file: "nudge_file_holder <file> <ready event> <quit event>" opens an existing
// file for reading and writing with no sharing at all, signals the ready event and keeps the file open
// until the quit event is signalled. Both events are created by the caller. It never waits longer than a
// minute, so a test that dies before it says quit leaves nothing behind for long.
// Exit codes: 0 released normally, 2 bad arguments, 3 the file did not open, 4 an event did not open,
// 5 the wait ran out.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4)
        return 2;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (ready == nullptr || quit == nullptr)
        return 4;
    SetEvent(ready);
    const DWORD waited = WaitForSingleObject(quit, 60000);
    CloseHandle(file);
    CloseHandle(ready);
    CloseHandle(quit);
    return waited == WAIT_OBJECT_0 ? 0 : 5;
}
