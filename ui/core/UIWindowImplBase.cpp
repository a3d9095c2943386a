/*
 * Implements the skinned window base class. ProcessMessage sends each listed message to an
 * overridable handler. A message that is declined there goes to OnOtherMessage, then to the window
 * manager, and finally to CWindowWnd's default processing. WM_CREATE does the setup in a fixed
 * order: strip the caption, bind the manager and add the pre-filter, settle the resource folder
 * and skin source, build and attach the control tree, register for notifications, then call
 * OnTreeReady. The frame handlers make the client area the whole window and cut it to a rounded
 * region. OnWindowGone undoes the registrations and keeps the released tree in m_pGoneRoot until
 * the object is destroyed.
 */
#include "ui/core/UIWindowImplBase.h"

#include <windowsx.h>

#include <cwchar>
#include <cwctype>
#include <iterator>

#include "ui/controls/UIControl.h"
#include "ui/core/UIHitTest.h"
#include "ui/core/UIResource.h"

namespace Tamsk {

// "Failed to load the resource file".
const wchar_t kSkinLoadFailedText[] = L"\u52a0\u8f7d\u8d44\u6e90\u6587\u4ef6\u5931\u8d25";
const wchar_t kSkinLoadFailedCaption[] = L"Tamsk";

namespace {

// Controls that take their own clicks even inside the caption area.
constexpr const wchar_t* kTakeOwnClicks[] = {L"ButtonUI", L"OptionUI", L"TextUI", L"SliderUI", L"CheckBoxUI"};

// The nearest monitor's work area, relative to the monitor's origin.
RECT RelativeWorkArea(HWND hWnd) noexcept {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    RECT rc = {0, 0, 0, 0};
    // If the monitor query fails, the primary work area from SystemParametersInfo is returned as
    // it is, without the monitor offset below.
    if (!::GetMonitorInfoW(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &info)) {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0);
        return rc;
    }
    rc = info.rcWork;
    ::OffsetRect(&rc, -info.rcMonitor.left, -info.rcMonitor.top);
    return rc;
}

// A window without its skin is of no use: say so and end the process.
[[noreturn]] void EndForUnloadableSkin() noexcept {
    ::MessageBoxW(nullptr, kSkinLoadFailedText, kSkinLoadFailedCaption, MB_OK | MB_ICONERROR);
    ::ExitProcess(1);
}

// Base-10 parse for MAKEINTRESOURCE. Text that does not start with digits yields 0, and the long
// result is narrowed to int.
int DecimalResourceNumber(const CUIString& text) noexcept {
    return static_cast<int>(std::wcstol(text.Text(), nullptr, 10));
}

} // namespace

// Maps the "click" notification type, with an empty name, to OnClick; OnNotify reaches this table
// through RouteNotification.
TAMSK_BEGIN_NOTIFY_ROUTES(WindowImplBase, CNotifyPump)
TAMSK_NOTIFY_ROUTE(L"click", L"", &WindowImplBase::OnClick)
TAMSK_END_NOTIFY_ROUTES()

WindowImplBase::~WindowImplBase() {
    // m_pGoneRoot is set only in OnWindowGone, so this deletes the tree released when the window
    // went, or nothing if it never did.
    CControlUI* root = m_pGoneRoot;
    m_pGoneRoot = nullptr;
    delete root;
}

LPCWSTR WindowImplBase::SuperclassName() const {
    return nullptr;
}

UINT WindowImplBase::ClassStyle() const {
    return CS_DBLCLKS;
}

// Undoes what OnCreateMessage registered with the manager. The results are discarded, so a
// creation that ended early is treated the same way.
void WindowImplBase::OnWindowGone(HWND /*hWnd*/) {
    (void)m_pm.RemovePreFilter(this);
    (void)m_pm.RemoveNotifyListener(this);
    CControlUI* root = m_pm.GetRoot();
    if (root != nullptr) {
        m_pm.ForgetControl(root);
        // Forgetting the root makes the manager let go of the tree; it must still be deleted once.
        if (m_pm.GetRoot() == nullptr) {
            // A window created again from this object and gone again leaves its first tree here too.
            delete m_pGoneRoot;
            m_pGoneRoot = root;
        }
    }
}

void WindowImplBase::OnTreeReady() {}

void WindowImplBase::OnClick(TNotifyMsgUI& msg) {
    if (msg.pSender == nullptr) {
        return;
    }
    const CUIString name = msg.pSender->GetName();
    // The other three commands are sent synchronously, so OnSysCommandMessage has swapped the max
    // and restore buttons before this returns.
    if (name == L"closebtn") {
        PostClose(1);
    } else if (name == L"minbtn") {
        (void)Send(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"maxbtn") {
        (void)Send(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == L"restorebtn") {
        (void)Send(WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

// True only for Escape. FilterMessage calls this only for Enter and Escape, so by default Enter
// gets false.
bool WindowImplBase::OnDefaultKey(WPARAM key) {
    return key == VK_ESCAPE;
}

int WindowImplBase::SkinSourceKind() const {
    return SkinFromFolder;
}

// An empty name; OnCreateMessage reads it only when SkinSourceKind is SkinFromZipFile.
CUIString WindowImplBase::SkinZipName() const {
    return CUIString();
}

// Read only by UseZipResource, for SkinFromZipResource.
LPCWSTR WindowImplBase::SkinResourceName() const {
    return L"";
}

// Each default handler declines the message. bHandled false makes ProcessMessage try
// OnOtherMessage, then the manager, then default processing.
#define TAMSK_STUB_HANDLER(Name)                                                                             \
    LRESULT WindowImplBase::Name(UINT, WPARAM, LPARAM, bool& bHandled) {                                     \
        bHandled = false;                                                                                    \
        return 0;                                                                                            \
    }
TAMSK_STUB_HANDLER(OnCloseMessage)
TAMSK_STUB_HANDLER(OnDestroyMessage)
TAMSK_STUB_HANDLER(OnTimerMessage)
TAMSK_STUB_HANDLER(OnActivateMessage)
TAMSK_STUB_HANDLER(OnMouseWheelMessage)
TAMSK_STUB_HANDLER(OnMouseHoverMessage)
TAMSK_STUB_HANDLER(OnCharMessage)
TAMSK_STUB_HANDLER(OnKeyDownMessage)
TAMSK_STUB_HANDLER(OnKillFocusMessage)
TAMSK_STUB_HANDLER(OnSetFocusMessage)
TAMSK_STUB_HANDLER(OnLButtonDownMessage)
TAMSK_STUB_HANDLER(OnLButtonUpMessage)
TAMSK_STUB_HANDLER(OnMouseMoveMessage)
TAMSK_STUB_HANDLER(OnOtherMessage)
#undef TAMSK_STUB_HANDLER

LRESULT WindowImplBase::OnNcActivateMessage(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    // When the window is not minimized, the message is handled here and default processing never
    // draws an activation frame. Returning TRUE for wParam 0 lets deactivation proceed. A
    // minimized window falls through to default processing.
    if (::IsIconic(m_hWnd)) {
        bHandled = false;
    }
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSizeMessage(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    // Handling the message and returning 0 with the rectangle untouched makes the client area
    // equal the whole window, which removes the platform frame for a restored window.
    if (!::IsZoomed(m_hWnd) || lParam == 0) {
        return 0;
    }
    // The first rectangle of NCCALCSIZE_PARAMS, or the lone RECT when wParam is false.
    auto* rc = reinterpret_cast<RECT*>(lParam);
    const RECT work = RelativeWorkArea(m_hWnd);
    // When maximized, the client is replaced by a rectangle of the work area's size from 0,0. For
    // example, a work area of 0,0 to 1920,1040 gives 0,0,1920,1040.
    rc->left = 0;
    rc->top = 0;
    rc->right = work.right - work.left;
    rc->bottom = work.bottom - work.top;
    return WVR_REDRAW;
}

LRESULT WindowImplBase::OnNcPaintMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    // Handled with nothing drawn, so the platform paints no frame.
    bHandled = true;
    return 0;
}

LRESULT WindowImplBase::OnNcHitTestMessage(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    // The cursor arrives in screen coordinates. It is converted to client coordinates so it can be
    // compared with the client rectangle and with the skin's border and drag edges, both scaled by
    // the manager's DPI scale.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hWnd, &pt);
    RECT rcClient = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &rcClient);

    const CDpiScaleUI& scale = m_pm.Scale();
    return NonClientHitTest(pt, rcClient, ::IsZoomed(m_hWnd) != FALSE, scale.Edges(m_pm.SizeBorders()),
                            scale.Edges(m_pm.DragArea()), kTakeOwnClicks,
                            static_cast<int>(std::size(kTakeOwnClicks)), [this](POINT at) -> LPCWSTR {
                                // Lets NonClientHitTest ask which control class lies under a
                                // point, so it can compare it with kTakeOwnClicks; no control
                                // gives null.
                                const CControlUI* control = m_pm.FindControlAt(at);
                                return control != nullptr ? control->ClassName() : nullptr;
                            });
}

LRESULT WindowImplBase::OnGetMinMaxInfoMessage(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    // bHandled stays false, so the later stages of ProcessMessage still see the structure after
    // these edits.
    bHandled = false;
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (info == nullptr) {
        return 0;
    }
    const RECT work = RelativeWorkArea(m_hWnd);
    // ptMaxPosition is the work-area origin relative to the monitor, and ptMaxTrackSize is the
    // work-area size, which also caps manual resizing. Example: a 1920x1080 monitor with a
    // 40-pixel bar at the bottom gives 0,0 and 1920x1040.
    info->ptMaxPosition.x = work.left;
    info->ptMaxPosition.y = work.top;
    info->ptMaxTrackSize.x = work.right - work.left;
    info->ptMaxTrackSize.y = work.bottom - work.top;
    // The skin's minimum size is converted through the manager's scale before it is used.
    const SIZE minimum = m_pm.Scale().Lengths(m_pm.MinTrackSize());
    info->ptMinTrackSize.x = minimum.cx;
    info->ptMinTrackSize.y = minimum.cy;
    return 0;
}

LRESULT WindowImplBase::OnSizeMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    // The region is not rebuilt while the window is minimized; every other size change rebuilds it
    // for the new size.
    if (::IsIconic(m_hWnd)) {
        return 0;
    }
    ApplyWindowRegion();
    return 0;
}

void WindowImplBase::ApplyWindowRegion() noexcept {
    RECT rc = {0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &rc);
    ::OffsetRect(&rc, -rc.left, -rc.top);
    // CreateRoundRectRgn leaves out the right and bottom edges, so one is added to each. Example:
    // an 800x600 window gives 0,0,801,601, which covers all of its pixels.
    rc.right += 1;
    rc.bottom += 1;
    // A 0x0 corner ellipse gives square corners.
    const SIZE corner = m_pm.Scale().Lengths(m_pm.CornerEllipse());
    HRGN rgn = ::CreateRoundRectRgn(rc.left, rc.top, rc.right, rc.bottom, corner.cx, corner.cy);
    if (rgn != nullptr && ::SetWindowRgn(m_hWnd, rgn, TRUE) == 0) {
        // The window takes the region only on success.
        ::DeleteObject(rgn);
    }
}

LRESULT WindowImplBase::OnSysCommandMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // The platform uses the low four bits of wParam, so the command is masked before the
    // comparison. Example: 0xF032 becomes SC_MAXIMIZE, 0xF030.
    const WPARAM command = wParam & 0xFFF0;
    // SC_CLOSE becomes a sent WM_CLOSE, so it passes through OnCloseMessage and the later stages
    // like any other close.
    if (command == SC_CLOSE) {
        bHandled = true;
        (void)Send(WM_CLOSE);
        return 0;
    }
    const bool wasZoomed = ::IsZoomed(m_hWnd) != FALSE;
    // Default processing runs inside the handler so that the zoom state can be compared before and
    // after. The buttons are swapped only when the state actually changed.
    const LRESULT result = CWindowWnd::ProcessMessage(uMsg, wParam, lParam);
    if (m_hWnd != nullptr && (::IsZoomed(m_hWnd) != FALSE) != wasZoomed) {
        CControlUI* maxButton = m_pm.FindControlByName(L"maxbtn");
        CControlUI* restoreButton = m_pm.FindControlByName(L"restorebtn");
        if (maxButton != nullptr && restoreButton != nullptr) {
            // wasZoomed true means the window was just restored: maxbtn is shown and restorebtn
            // hidden. When it is false, the opposite happens. Both buttons must exist.
            maxButton->SetVisible(wasZoomed);
            restoreButton->SetVisible(!wasZoomed);
        }
    }
    // Only SC_RESTORE goes on to the later stages of ProcessMessage; every other command ends here
    // with the result above.
    if (command == SC_RESTORE) {
        bHandled = false;
    }
    return result;
}

bool WindowImplBase::UseZipResource() noexcept {
    const HINSTANCE module = ResourceModule();
    const HRSRC found = ::FindResourceW(module, SkinResourceName(), L"ZIPRES");
    if (found == nullptr) {
        return false;
    }
    const HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    // LockResource is tried only on a loaded handle. A zero-size resource counts as missing.
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) {
        return false;
    }
    // Resource bytes stay mapped for the life of the module: the archive reads them in place.
    SetSkinArchiveMemory(data, size);
    ::FreeResource(loaded);
    return true;
}

LRESULT WindowImplBase::OnCreateMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = true;
    // 1. no platform frame: the client area is the whole window.
    const LONG style = FrameStyle();
    ::SetWindowLongW(m_hWnd, GWL_STYLE, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RECT rcClient = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &rcClient);
    // Without SWP_NOACTIVATE Wine activates the window here, hidden as it is: the show that follows
    // decides whether it takes the keyboard.
    ::SetWindowPos(m_hWnd, nullptr, rcClient.left, rcClient.top, rcClient.right - rcClient.left,
                   rcClient.bottom - rcClient.top, SWP_FRAMECHANGED | SWP_NOACTIVATE);

    // 2. the manager.
    m_pm.BindWindow(m_hWnd);
    (void)m_pm.AddPreFilter(this);

    // 3. the resource folder.
    if (ResourceFolder().IsBlank()) {
        // A folder set earlier with SetResourceFolder takes precedence. Otherwise the folder is
        // the instance folder with SkinFolder's text appended as it is.
        CUIString folder = InstanceFolder();
        folder += SkinFolder();
        SetResourceFolder(folder.Text());
    }

    // 4. the source.
    const int kind = SkinSourceKind();
    // SkinFromFolder and SkinFromResource need no setup here; only the two archive kinds change
    // the source.
    if (kind == SkinFromZipFile) {
        SetSkinArchive(SkinZipName().Text(), true);
    } else if (kind == SkinFromZipResource && !UseZipResource()) {
        // A missing or empty archive is a skin that cannot be loaded like any other: an empty window
        // would wait for a click that can never come.
        EndForUnloadableSkin();
    }

    // 5. the tree.
    CDialogBuilder builder;
    CControlUI* root = nullptr;
    const CUIString skinFile = SkinFile();
    // For SkinFromResource, SkinFile is read as a decimal resource number of type "xml". Every
    // other kind passes SkinFile's text as a name.
    if (kind == SkinFromResource) {
        root = builder.Build(MAKEINTRESOURCEW(DecimalResourceNumber(skinFile)), L"xml", this, &m_pm, nullptr);
    } else {
        root = builder.Build(skinFile.Text(), nullptr, this, &m_pm, nullptr);
    }

    // 6. attached and ready.
    if (root != nullptr) {
        (void)m_pm.AttachRoot(root);
        (void)m_pm.AddNotifyListener(this);
        // The skin's "size" resized the window before its "roundcorner" was read; without this the
        // corners would wait for the next size change, which a fixed-size window never has.
        if (!::IsIconic(m_hWnd)) {
            ApplyWindowRegion();
        }
        // Called after the tree is attached and the listener is registered, so controls can
        // already be found by name.
        OnTreeReady();
        return 0;
    }

    // 7. a window without its skin is of no use.
    EndForUnloadableSkin();
}

LONG WindowImplBase::FrameStyle() const {
    // Clears only the WS_CAPTION bits; every other style bit stays.
    return ::GetWindowLongW(m_hWnd, GWL_STYLE) & ~static_cast<LONG>(WS_CAPTION);
}

LRESULT WindowImplBase::ProcessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    bool handled = true;
    switch (uMsg) {
    case WM_CREATE:
        result = OnCreateMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_DESTROY:
        result = OnDestroyMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_SIZE:
        result = OnSizeMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_ACTIVATE:
        result = OnActivateMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_SETFOCUS:
        result = OnSetFocusMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_KILLFOCUS:
        result = OnKillFocusMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_CLOSE:
        result = OnCloseMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_GETMINMAXINFO:
        result = OnGetMinMaxInfoMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_NCCALCSIZE:
        result = OnNcCalcSizeMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_NCHITTEST:
        result = OnNcHitTestMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_NCPAINT:
        result = OnNcPaintMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_NCACTIVATE:
        result = OnNcActivateMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_KEYDOWN:
        result = OnKeyDownMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_CHAR:
        result = OnCharMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_SYSCOMMAND:
        result = OnSysCommandMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_TIMER:
        result = OnTimerMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_MOUSEMOVE:
        result = OnMouseMoveMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_LBUTTONDOWN:
        result = OnLButtonDownMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_LBUTTONUP:
        result = OnLButtonUpMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_MOUSEWHEEL:
        result = OnMouseWheelMessage(uMsg, wParam, lParam, handled);
        break;
    case WM_MOUSEHOVER:
        result = OnMouseHoverMessage(uMsg, wParam, lParam, handled);
        break;
    default:
        handled = false;
        break;
    }
    if (handled) {
        return result;
    }
    // Each stage starts with handled false, so OnOtherMessage also sees the messages that the
    // switch's handlers declined, not only the unlisted ones.
    handled = false;
    result = OnOtherMessage(uMsg, wParam, lParam, handled);
    if (handled) {
        return result;
    }
    LRESULT managerResult = 0;
    // The manager writes its answer into managerResult and returns true to end processing.
    // Otherwise CWindowWnd's default processing answers.
    if (m_pm.HandleWindowMessage(uMsg, wParam, lParam, managerResult)) {
        return managerResult;
    }
    return CWindowWnd::ProcessMessage(uMsg, wParam, lParam);
}

void WindowImplBase::OnNotify(TNotifyMsgUI& msg) {
    RouteNotification(msg);
}

LRESULT WindowImplBase::FilterMessage(UINT uMsg, WPARAM wParam, LPARAM, bool&) {
    // Only Enter and Escape key-downs get a nonzero result, which comes from OnDefaultKey
    // returning true. bHandled is left as the caller set it.
    if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        return OnDefaultKey(wParam) ? TRUE : FALSE;
    }
    return 0;
}

CControlUI* WindowImplBase::CreateCustomControl(LPCWSTR) {
    return nullptr;
}

} // namespace Tamsk
