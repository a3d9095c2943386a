// Shared pieces of the control tests: a control that records what reaches it, a notification recorder,
// and a plain window whose update region shows what the controls invalidated.
#pragma once

#include <windows.h>

#include "ui/controls/UIContainer.h"
#include "ui/controls/UIControl.h"
#include "ui/core/UIManager.h"

#include <string>
#include <vector>

namespace ctltest {

inline std::string Utf8(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; p != nullptr && *p != L'\0'; ++p) {
        out += *p < 0x80 ? static_cast<char>(*p) : '?';
    }
    return out;
}

inline std::string RectText(const RECT& rc) {
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) +
           "," + std::to_string(rc.bottom) + ")";
}

inline bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An event type by its name, so that a failing log reads as what happened.
inline std::string EventName(int type) {
    switch (type) {
    case Tamsk::EventKeyDown:
        return "EventKeyDown";
    case Tamsk::EventKeyUp:
        return "EventKeyUp";
    case Tamsk::EventChar:
        return "EventChar";
    case Tamsk::EventSysKey:
        return "EventSysKey";
    case Tamsk::EventMouseMove:
        return "EventMouseMove";
    case Tamsk::EventMouseLeave:
        return "EventMouseLeave";
    case Tamsk::EventMouseEnter:
        return "EventMouseEnter";
    case Tamsk::EventMouseHover:
        return "EventMouseHover";
    case Tamsk::EventButtonDown:
        return "EventButtonDown";
    case Tamsk::EventButtonUp:
        return "EventButtonUp";
    case Tamsk::EventRightButtonDown:
        return "EventRightButtonDown";
    case Tamsk::EventDoubleClick:
        return "EventDoubleClick";
    case Tamsk::EventContextMenu:
        return "EventContextMenu";
    case Tamsk::EventScrollWheel:
        return "EventScrollWheel";
    case Tamsk::EventKillFocus:
        return "EventKillFocus";
    case Tamsk::EventSetFocus:
        return "EventSetFocus";
    case Tamsk::EventWindowSize:
        return "EventWindowSize";
    case Tamsk::EventSetCursor:
        return "EventSetCursor";
    case Tamsk::EventTimer:
        return "EventTimer";
    default:
        return std::to_string(type);
    }
}

// Every event that reaches HandleEvent, as "name:EventName", into a log shared by a tree.
class CRecordingControlUI : public Tamsk::CControlUI {
public:
    explicit CRecordingControlUI(std::vector<std::string>* log = nullptr, UINT flags = 0)
        : m_pLog(log), m_uFlags(flags) {}
    UINT ControlFlags() const override { return m_uFlags; }
    void SetControlFlags(UINT flags) { m_uFlags = flags; }
    void HandleEvent(Tamsk::TControlEventUI& event) override {
        if (m_pLog != nullptr) {
            m_pLog->push_back(Utf8(GetName().Text()) + ":" + EventName(event.Type));
        }
        last = event;
        ++events;
        if (passOn) {
            CControlUI::HandleEvent(event);
        }
    }
    void OnInitialize() override { ++initialised; }

    bool passOn = true;
    int events = 0;
    int initialised = 0;
    Tamsk::TControlEventUI last;

private:
    std::vector<std::string>* m_pLog;
    UINT m_uFlags;
};

// Notifications as "type:sender name" (sender "-" when null).
class CNotifyRecorder : public Tamsk::INotifyUI {
public:
    void OnNotify(Tamsk::TNotifyMsgUI& msg) override {
        seen.push_back(Utf8(msg.strType.Text()) + ":" +
                       (msg.pSender != nullptr ? Utf8(msg.pSender->GetName().Text()) : std::string("-")));
        last = msg;
    }
    std::vector<std::string> seen;
    Tamsk::TNotifyMsgUI last;
};

// A plain top-level window, shown without activation well off the visible screen so it never covers
// what other tests put there. Its update region is what the manager invalidated.
class CPlainWindow {
public:
    CPlainWindow(int width = 400, int height = 300) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TamskControlTestWindow";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP, 3000,
                                   3000, width, height, nullptr, nullptr, wc.hInstance, nullptr);
        if (m_hWnd != nullptr) {
            ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
            ::ValidateRect(m_hWnd, nullptr);
        }
    }
    ~CPlainWindow() {
        if (m_hWnd != nullptr) {
            ::DestroyWindow(m_hWnd);
        }
    }
    CPlainWindow(const CPlainWindow&) = delete;
    CPlainWindow& operator=(const CPlainWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    void Validate() const { ::ValidateRect(m_hWnd, nullptr); }
    // The bounding box of the update region; empty when nothing is invalid.
    RECT Dirty() const {
        RECT rc = {0, 0, 0, 0};
        if (!::GetUpdateRect(m_hWnd, &rc, FALSE)) {
            return RECT{0, 0, 0, 0};
        }
        return rc;
    }

private:
    HWND m_hWnd = nullptr;
};

// A small tree attached to a manager that is bound to a plain window.
struct TBoundManager {
    CPlainWindow window;
    Tamsk::CWindowManagerUI manager;
    TBoundManager() { manager.BindWindow(window.Handle()); }
};

} // namespace ctltest
