// The class an application derives from to get a complete skinned window: it owns the window's manager,
// removes the platform frame, loads the skin from a folder, a ZIP file, a program resource or a ZIP
// archive inside a program resource, builds and attaches the control tree, routes notifications by type
// and control name, implements the system buttons and answers the platform's frame questions.
#pragma once

#include <windows.h>

#include "ui/core/UIDlgBuilder.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINotifyPump.h"
#include "ui/core/UIWindow.h"

namespace Tamsk {

class CControlUI;

// Where a window's skin comes from (SkinSourceKind).
enum : int {
    SkinFromFolder = 1,
    SkinFromZipFile = 2,
    SkinFromResource = 3,    // a resource of type "xml" whose number is the skin file name
    SkinFromZipResource = 4, // a ZIP archive in a resource of type "ZIPRES"
};

// The text of the message box shown when a skin cannot be loaded or built; the process then ends with 1.
extern const wchar_t kSkinLoadFailedText[];
extern const wchar_t kSkinLoadFailedCaption[]; // "Tamsk"

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
public:
    WindowImplBase() noexcept = default;

    // CWindowWnd's slots 0-5 first; the order of the ones below is fixed as well.
    LPCWSTR SuperclassName() const override;
    UINT ClassStyle() const override;
    LRESULT ProcessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnWindowGone(HWND hWnd) override;
    ~WindowImplBase() override;

    virtual void OnTreeReady();                                                                      // 6
    virtual void OnClick(TNotifyMsgUI& msg);                                                         // 7
    virtual CUIString SkinFolder() = 0;                                                              // 8
    virtual CUIString SkinFile() = 0;                                                                // 9
    virtual bool OnDefaultKey(WPARAM key);                                                           // 10
    virtual int SkinSourceKind() const;                                                              // 11
    virtual CUIString SkinZipName() const;                                                           // 12
    virtual LPCWSTR SkinResourceName() const;                                                        // 13
    virtual LRESULT OnCloseMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);         // 14
    virtual LRESULT OnDestroyMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);       // 15
    virtual LRESULT OnTimerMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);         // 16
    virtual LRESULT OnNcActivateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);    // 17
    virtual LRESULT OnActivateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);      // 18
    virtual LRESULT OnNcCalcSizeMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);    // 19
    virtual LRESULT OnNcPaintMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);       // 20
    virtual LRESULT OnNcHitTestMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);     // 21
    virtual LRESULT OnGetMinMaxInfoMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled); // 22
    virtual LRESULT OnMouseWheelMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);    // 23
    virtual LRESULT OnMouseHoverMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);    // 24
    virtual LRESULT OnSizeMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);          // 25
    virtual LRESULT OnCharMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);          // 26
    virtual LRESULT OnSysCommandMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);    // 27
    virtual LRESULT OnCreateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);        // 28
    virtual LRESULT OnKeyDownMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);       // 29
    virtual LRESULT OnKillFocusMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);     // 30
    virtual LRESULT OnSetFocusMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);      // 31
    virtual LRESULT OnLButtonDownMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);   // 32
    virtual LRESULT OnLButtonUpMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);     // 33
    virtual LRESULT OnMouseMoveMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);     // 34
    virtual LRESULT OnOtherMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);         // 35
    virtual LONG FrameStyle() const;                                                                 // 36

    // INotifyUI: routes through the pump.
    void OnNotify(TNotifyMsgUI& msg) override;
    // IMessageFilterUI: Enter and Escape go to OnDefaultKey.
    LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // IDialogBuilderCallback: no controls of its own.
    CControlUI* CreateCustomControl(LPCWSTR tagName) override;

    CWindowManagerUI& Manager() noexcept { return m_pm; }
    CControlUI* FindControlByName(LPCWSTR name) const noexcept { return m_pm.FindControlByName(name); }
    CControlUI* FindControlAt(POINT pt) const noexcept { return m_pm.FindControlAt(pt); }

    TAMSK_DECLARE_NOTIFY_ROUTES()

protected:
    CWindowManagerUI m_pm;

private:
    // Kind 4: the skin archive from the resource module. False when the resource is missing or empty.
    bool UseZipResource() noexcept;
    // The window region: the window's rectangle with the skin's rounded corners.
    void ApplyWindowRegion() noexcept;
    // The tree the manager let go of when the window went (see OnWindowGone); deleted with the object.
    CControlUI* m_pGoneRoot = nullptr;
};

} // namespace Tamsk
