// The records and call-back interfaces between the window manager and the controls: input events
// delivered to a control, notifications delivered to listeners, and the manager's message filters and
// key translators.
#pragma once

#include <windows.h>

#include "ui/core/UIBase.h"

namespace Tamsk {

class CControlUI;

// Event types of TControlEventUI. Key events lie strictly between 2 and 7, mouse events strictly between
// 8 and 19; controls test those ranges.
enum : int {
    EventKeyDown = 3,
    EventKeyUp = 4,
    EventChar = 5,
    EventSysKey = 6,
    EventMouseMove = 9,
    EventMouseLeave = 10,
    EventMouseEnter = 11,
    EventMouseHover = 12,
    EventButtonDown = 13,
    EventButtonUp = 14,
    EventRightButtonDown = 15,
    EventDoubleClick = 16,
    EventContextMenu = 17,
    EventScrollWheel = 18,
    EventKillFocus = 20,
    EventSetFocus = 21,
    EventWindowSize = 22,
    EventSetCursor = 23,
    EventTimer = 24,
};

// Input event record passed to a control's DispatchEvent.
struct TControlEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {0, 0};
    wchar_t chKey = 0;
    WORD wKeyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Notification record delivered to INotifyUI listeners.
struct TNotifyMsgUI {
    CUIString strType;
    CUIString strVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual void OnNotify(TNotifyMsgUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

class IMessageFilterUI {
public:
    virtual LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

class ITranslateAccelerator {
public:
    // 0 when the message was consumed.
    virtual LRESULT TranslateKey(MSG* pMsg) = 0;

protected:
    ~ITranslateAccelerator() = default;
};

// The text colour of a control that can own the caret; the manager paints the caret with it (0: the
// window's default text colour). A control offers it as InterfaceFor ("ITextColor"), the way a container
// offers "IContainer", so the manager needs no control's class.
class ITextColorUI {
public:
    virtual DWORD GetTextColor() const noexcept = 0;

protected:
    // Never deleted through the interface: the control part owns the object.
    ~ITextColorUI() = default;
};

} // namespace Tamsk
