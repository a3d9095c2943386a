// A real, never shown window with a window manager, for tests that send it mouse messages and pump its
// timers, and that record the notifications its controls raise.
#pragma once

#include <windows.h>

#include "ui/controls/UIControl.h"
#include "ui/core/UIManager.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace extrastest {

struct Note {
    std::wstring type;
    Tamsk::CControlUI* sender;
    WPARAM wParam;
    LPARAM lParam;
};

class Host : public Tamsk::INotifyUI {
public:
    Host(int width, int height) {
        static const wchar_t* const kClass = L"NudgeExtrasTestHost";
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Host::Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = kClass;
            registered = ::RegisterClassW(&wc) != 0;
        }
        // Hidden and at the origin, so client and screen coordinates agree and nothing shows on the display.
        m_hWnd = ::CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        manager.BindWindow(m_hWnd);
        manager.AddNotifyListener(this);
    }
    ~Host() {
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hWnd);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HWND Window() const { return m_hWnd; }
    bool Ok() const { return m_hWnd != nullptr; }

    // The manager owns the root from here on.
    void Attach(Tamsk::CControlUI* root, RECT bounds) {
        manager.AttachRoot(root);
        root->SetBounds(bounds);
    }

    void OnNotify(Tamsk::TNotifyMsgUI& msg) override {
        notes.push_back(Note{msg.strType.Text(), msg.pSender, msg.wParam, msg.lParam});
    }
    // The notes of the given types, in order; the manager's own focus notes are left out that way.
    std::vector<Note> Only(std::initializer_list<const wchar_t*> types) const {
        std::vector<Note> picked;
        for (const Note& note : notes) {
            for (const wchar_t* type : types) {
                if (note.type == type) {
                    picked.push_back(note);
                }
            }
        }
        return picked;
    }
    int Count(const wchar_t* type) const {
        int n = 0;
        for (const Note& note : notes) {
            n += note.type == type ? 1 : 0;
        }
        return n;
    }

    LRESULT Send(UINT msg, int x, int y, WPARAM wParam = 0) {
        return ::SendMessageW(m_hWnd, msg, wParam, MAKELPARAM(x, y));
    }
    void Click(int x, int y) {
        Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Send(WM_LBUTTONUP, x, y);
    }
    // One notch: positive delta is away from the user. The point is in screen coordinates, as the system
    // sends it.
    void Wheel(int x, int y, int delta) {
        ::SendMessageW(m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                       MAKELPARAM(x, y));
    }

    // Dispatches this thread's messages until done() holds, calling seen() after each one. The limit only
    // keeps a broken test from hanging; nothing is measured with it.
    bool PumpUntil(const std::function<bool()>& done, DWORD limitMs,
                   const std::function<void(const MSG&)>& seen = nullptr) {
        const DWORD start = ::GetTickCount();
        while (!done()) {
            if (::GetTickCount() - start > limitMs) {
                return false;
            }
            MSG msg;
            if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
                if (seen) {
                    seen(msg);
                }
            } else {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            }
        }
        return true;
    }

    Tamsk::CWindowManagerUI manager;
    std::vector<Note> notes;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Host*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        LRESULT result = 0;
        if (self != nullptr && self->manager.HandleWindowMessage(msg, wParam, lParam, result)) {
            return result;
        }
        return ::DefWindowProcW(hWnd, msg, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
};

} // namespace extrastest
