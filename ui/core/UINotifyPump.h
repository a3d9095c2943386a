// Routing of notifications to member handlers by notification type and control name, through one static
// route table per class (chained to the base class's table) and optional virtual windows: other pumps
// that receive the notifications of controls carrying their name.
#pragma once

#include <windows.h>

#include "ui/core/UIBase.h"
#include "ui/core/UIEvents.h"

namespace Tamsk {

class CNotifyPump;

// Handler signatures of a route entry.
enum : UINT {
    NotifyRouteEnd = 0,
    NotifyRouteWParamLParam = 1, // void (WPARAM, LPARAM)
    NotifyRouteMessage = 2,      // void (TNotifyMsgUI&)
};

using NotifyWLHandlerUI = void (CNotifyPump::*)(WPARAM, LPARAM);
using NotifyMsgHandlerUI = void (CNotifyPump::*)(TNotifyMsgUI&);

struct TNotifyRouteEntryUI {
    CUIString strType;
    CUIString strControl; // empty: any control
    UINT nSignature = NotifyRouteEnd;
    NotifyWLHandlerUI pfnWL = nullptr;
    NotifyMsgHandlerUI pfnMsg = nullptr;
};

struct TNotifyRouteTableUI {
    // The base class's table; null for CNotifyPump itself.
    const TNotifyRouteTableUI* (*pfnBase)();
    const TNotifyRouteEntryUI* pEntries;
};

class CNotifyPump {
public:
    CNotifyPump() noexcept = default;
    CNotifyPump(const CNotifyPump&) = delete;
    CNotifyPump& operator=(const CNotifyPump&) = delete;

    virtual const TNotifyRouteTableUI* NotifyRoutes() const;
    virtual ~CNotifyPump() = default;

    static const TNotifyRouteTableUI* RouteTable();

    // Virtual windows: a pump that receives the notifications whose virtual-window name equals name
    // (ignoring case). Not owned. Adding a name twice fails.
    bool AddVirtualWnd(LPCWSTR name, CNotifyPump* pump) noexcept;
    bool RemoveVirtualWnd(LPCWSTR name) noexcept;

    // The virtual windows first, then this object's own routes.
    void RouteNotification(TNotifyMsgUI& msg);
    // True when a route of this object's class (or a base class) took the notification.
    bool DispatchByRoutes(TNotifyMsgUI& msg);

private:
    CStrPtrMapUI m_VirtualWndMap{83};
};

// The entry of a handler taking the whole notification; handler is a member of the deriving class.
template <class T>
TNotifyRouteEntryUI NotifyRouteMsg(LPCWSTR type, LPCWSTR control, void (T::*handler)(TNotifyMsgUI&)) {
    TNotifyRouteEntryUI entry;
    entry.strType = type;
    entry.strControl = control;
    entry.nSignature = NotifyRouteMessage;
    entry.pfnMsg = static_cast<NotifyMsgHandlerUI>(handler);
    return entry;
}

// The entry of a handler taking the notification's wParam and lParam.
template <class T>
TNotifyRouteEntryUI NotifyRouteWL(LPCWSTR type, LPCWSTR control, void (T::*handler)(WPARAM, LPARAM)) {
    TNotifyRouteEntryUI entry;
    entry.strType = type;
    entry.strControl = control;
    entry.nSignature = NotifyRouteWParamLParam;
    entry.pfnWL = static_cast<NotifyWLHandlerUI>(handler);
    return entry;
}

} // namespace Tamsk

// Route tables. In the class:            TAMSK_DECLARE_NOTIFY_ROUTES()
// In one .cpp file:                      TAMSK_BEGIN_NOTIFY_ROUTES(CMyWindow, WindowImplBase)
//                                            TAMSK_NOTIFY_ROUTE(L"click", L"btn_ok", &CMyWindow::OnOk)
//                                            TAMSK_NOTIFY_ROUTE_WL(L"link", L"", &CMyWindow::OnLink)
//                                        TAMSK_END_NOTIFY_ROUTES()
// The entries are built on first use (they hold strings), so a table is safe from static start-up order.
#define TAMSK_DECLARE_NOTIFY_ROUTES()                                                                        \
public:                                                                                                      \
    static const ::Tamsk::TNotifyRouteTableUI* RouteTable();                                                 \
    const ::Tamsk::TNotifyRouteTableUI* NotifyRoutes() const override;

#define TAMSK_BEGIN_NOTIFY_ROUTES(Class, Base)                                                               \
    const ::Tamsk::TNotifyRouteTableUI* Class::NotifyRoutes() const {                                        \
        return Class::RouteTable();                                                                          \
    }                                                                                                        \
    const ::Tamsk::TNotifyRouteTableUI* Class::RouteTable() {                                                \
        using ThisClass = Class;                                                                             \
        using BaseClass = Base;                                                                              \
        static const ::Tamsk::TNotifyRouteEntryUI entries[] = {

#define TAMSK_NOTIFY_ROUTE(type, control, handler) ::Tamsk::NotifyRouteMsg<ThisClass>(type, control, handler),
#define TAMSK_NOTIFY_ROUTE_WL(type, control, handler)                                                        \
    ::Tamsk::NotifyRouteWL<ThisClass>(type, control, handler),

#define TAMSK_END_NOTIFY_ROUTES()                                                                            \
    ::Tamsk::TNotifyRouteEntryUI()                                                                           \
    }                                                                                                        \
    ;                                                                                                        \
    static const ::Tamsk::TNotifyRouteTableUI table = {&BaseClass::RouteTable, entries};                     \
    return &table;                                                                                           \
    }
