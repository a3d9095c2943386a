// A program that creates one skinned window from a skin chosen on its command line, for the failure path
// that shows a message box and ends the process: the test answers the box and reads the exit code.
#include "tests/ui/core/winbase/WinbaseSupport.h"

#include <shellapi.h>

#include <cwchar>

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    ::LocalFree(argv);

    winbasetest::UseFolder(winbasetest::Fixture(L"folder"));
    Tamsk::SetAppInstance(::GetModuleHandleW(nullptr));
    winbasetest::TestWindow window;
    if (mode == L"folder-missing") {
        window.file = L"missing.xml";
    } else if (mode == L"zip-member-missing") {
        window.kind = Tamsk::SkinFromZipResource;
        window.resource = L"SKINDATA";
        window.file = L"nothere.xml";
    } else if (mode == L"zip-resource-missing" || mode == L"zip-resource-empty") {
        window.kind = Tamsk::SkinFromZipResource;
        window.resource = mode == L"zip-resource-missing" ? L"NOSUCHSKIN" : L"EMPTYSKIN";
    } else if (mode == L"broken-markup") {
        window.file = L"<Window><VerticalLayout></Window>";
    } else if (mode != L"loads") {
        return 3;
    }
    if (window.Create() == nullptr) {
        return 4;
    }
    const bool built = window.Manager().GetRoot() != nullptr;
    window.Destroy();
    return built ? 0 : 5;
}
