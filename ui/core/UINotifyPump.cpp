/*
 * Sends a notification first to the virtual-window pumps whose registered name matches its
 * virtual-window name, then through this object's route tables. DispatchByRoutes starts at the
 * most-derived class's table and follows pfnBase to each base table. Within a table, FindRoute
 * picks an entry by notification type and sender name. The first table holding a match decides,
 * and its handler is called through the member pointer. CNotifyPump's own table holds only the end
 * entry and has no base, which ends the chain.
 */
#include "ui/core/UINotifyPump.h"

#include <cwchar>

#include "ui/controls/UIControl.h"

namespace Tamsk {

namespace {

// The exact route for the sender's name wins at once; otherwise the last route for any control.
const TNotifyRouteEntryUI* FindRoute(const TNotifyRouteEntryUI* entries, const TNotifyMsgUI& msg) {
    // A notification without a sender compares as an empty name, so the first blank-control entry
    // of its type matches at once through the equality test.
    const CUIString sender = msg.pSender != nullptr ? msg.pSender->GetName() : CUIString();
    const TNotifyRouteEntryUI* anyControl = nullptr;
    for (const TNotifyRouteEntryUI* entry = entries; entry->nSignature != NotifyRouteEnd; ++entry) {
        if (entry->strType != msg.strType) {
            continue;
        }
        if (entry->strControl == sender) {
            return entry;
        }
        if (entry->strControl.IsBlank()) {
            anyControl = entry;
        }
    }
    return anyControl;
}

} // namespace

const TNotifyRouteTableUI* CNotifyPump::RouteTable() {
    static const TNotifyRouteEntryUI entries[] = {TNotifyRouteEntryUI()};
    static const TNotifyRouteTableUI table = {nullptr, entries};
    return &table;
}

const TNotifyRouteTableUI* CNotifyPump::NotifyRoutes() const {
    return RouteTable();
}

bool CNotifyPump::AddVirtualWnd(LPCWSTR name, CNotifyPump* pump) noexcept {
    if (name == nullptr || pump == nullptr || m_VirtualWndMap.Find(name, false) != nullptr) {
        return false;
    }
    return m_VirtualWndMap.Insert(name, pump);
}

bool CNotifyPump::RemoveVirtualWnd(LPCWSTR name) noexcept {
    return name != nullptr && m_VirtualWndMap.Remove(name);
}

void CNotifyPump::RouteNotification(TNotifyMsgUI& msg) {
    if (!msg.strVirtualWnd.IsBlank()) {
        // Keys are scanned one by one so that names compare ignoring case. If a matching pump
        // handles nothing, the scan goes on to the other keys (several can match when they differ
        // only in case) and finally to this object's own routes.
        for (int i = 0; i < m_VirtualWndMap.Count(); ++i) {
            const wchar_t* key = m_VirtualWndMap.KeyAt(i);
            if (key == nullptr || _wcsicmp(key, msg.strVirtualWnd.Text()) != 0) {
                continue;
            }
            auto* pump = static_cast<CNotifyPump*>(m_VirtualWndMap.Find(key, false));
            if (pump != nullptr && pump->DispatchByRoutes(msg)) {
                return;
            }
        }
    }
    DispatchByRoutes(msg);
}

bool CNotifyPump::DispatchByRoutes(TNotifyMsgUI& msg) {
    for (const TNotifyRouteTableUI* table = NotifyRoutes(); table != nullptr;
         table = table->pfnBase != nullptr ? table->pfnBase() : nullptr) {
        const TNotifyRouteEntryUI* entry = FindRoute(table->pEntries, msg);
        if (entry == nullptr) {
            continue;
        }
        // A matched entry with an unknown signature ends the search with false instead of trying
        // the base tables.
        switch (entry->nSignature) {
        case NotifyRouteWParamLParam:
            (this->*(entry->pfnWL))(msg.wParam, msg.lParam);
            return true;
        case NotifyRouteMessage:
            (this->*(entry->pfnMsg))(msg);
            return true;
        default:
            return false;
        }
    }
    return false;
}

} // namespace Tamsk
