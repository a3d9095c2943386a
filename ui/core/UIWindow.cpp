// The window wrapper and the framework's message loop.
#include "ui/core/UIWindow.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"

namespace Tamsk {

namespace {

// Classes and windows belong to the application instance; before one is set they belong to the process's
// own module, so registration and creation always agree.
HINSTANCE OwningInstance() noexcept {
    HINSTANCE instance = AppInstance();
    return instance != nullptr ? instance : ::GetModuleHandleW(nullptr);
}

} // namespace

// A null name makes CreateNative register an own class instead of a superclass.
LPCWSTR CWindowWnd::SuperclassName() const {
    return nullptr;
}

UINT CWindowWnd::ClassStyle() const {
    return 0;
}

// The default hands the message to m_pfnPrevProc, which for a superclass is the extended class's
// procedure.
LRESULT CWindowWnd::ProcessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(m_pfnPrevProc, m_hWnd, uMsg, wParam, lParam);
}

// Called last in WM_NCDESTROY, after the object has been unlinked from the window.
void CWindowWnd::OnWindowGone(HWND) {}

// An already registered class counts as success, so every window of the class can call this.
bool CWindowWnd::RegisterOwnClass() noexcept {
    WNDCLASSW wc = {};
    wc.style = ClassStyle();
    wc.lpfnWndProc = &CWindowWnd::ClassWndProc;
    wc.hInstance = OwningInstance();
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.lpszClassName = WindowClassName();
    return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Looks for the class among the system classes first, then in the owning instance. It copies that
// class's definition, keeps its procedure in m_pfnPrevProc for Route, and registers the copy under
// WindowClassName with SuperclassWndProc.
bool CWindowWnd::RegisterSuperclass() noexcept {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    const HINSTANCE instance = OwningInstance();
    if (!::GetClassInfoExW(nullptr, SuperclassName(), &wc) &&
        !::GetClassInfoExW(instance, SuperclassName(), &wc)) {
        return false;
    }
    // Set on every call, even when the class already exists, so each object knows the procedure to
    // forward to before its window is created.
    m_pfnPrevProc = wc.lpfnWndProc;
    wc.lpfnWndProc = &CWindowWnd::SuperclassWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = WindowClassName();
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::CreateNative(HWND hwndParent, LPCWSTR title, DWORD style, DWORD exStyle, int x, int y,
                              int cx, int cy, HMENU hMenu) noexcept {
    const bool registered = SuperclassName() != nullptr ? RegisterSuperclass() : RegisterOwnClass();
    if (!registered) {
        return nullptr;
    }
    // this becomes the creation parameter, which Route stores at WM_NCCREATE. m_hWnd is set there
    // during creation and then replaced by the result, which is null on failure.
    m_hWnd = ::CreateWindowExW(exStyle, WindowClassName(), title, style, x, y, cx, cy, hwndParent, hMenu,
                               OwningInstance(), this);
    return m_hWnd;
}

HWND CWindowWnd::CreateNative(HWND hwndParent, LPCWSTR title, DWORD style, DWORD exStyle, const RECT& rc,
                              HMENU hMenu) noexcept {
    // Converts the rectangle to a position and a width and height.
    return CreateNative(hwndParent, title, style, exStyle, rc.left, rc.top, rc.right - rc.left,
                        rc.bottom - rc.top, hMenu);
}

// takeFocus picks SW_SHOWNORMAL, which activates the window, over SW_SHOWNOACTIVATE.
void CWindowWnd::Show(bool show, bool takeFocus) noexcept {
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) {
        return;
    }
    ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

// Posted, so the window closes only once the loop reaches the message; the result travels in
// WM_CLOSE's wParam.
void CWindowWnd::PostClose(UINT result) noexcept {
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) {
        return;
    }
    ::PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(result), 0);
}

// Returns 0 without sending when there is no window.
LRESULT CWindowWnd::Send(UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept {
    if (m_hWnd == nullptr) {
        return 0;
    }
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

BOOL CWindowWnd::Post(UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept {
    // Without a window the platform would post a thread message and report success: nothing to post to.
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

// Where a window keeps its object: windows of an own class in their user data; superclassed windows in
// the "WndX" property, since the class they extend may use the user data itself.
struct CWindowWnd::TObjectSlot {
    CWindowWnd* (*get)(HWND hWnd);
    // A null object forgets it.
    void (*set)(HWND hWnd, CWindowWnd* self);
};

// Messages that arrive before the object is stored, and those for windows without an object, go to
// DefWindowProc.
LRESULT CWindowWnd::Route(const TObjectSlot& slot, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    if (uMsg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = cs != nullptr ? static_cast<CWindowWnd*>(cs->lpCreateParams) : nullptr;
        if (self != nullptr) {
            self->m_hWnd = hWnd;
            slot.set(hWnd, self);
        }
    } else {
        self = slot.get(hWnd);
        if (uMsg == WM_NCDESTROY && self != nullptr) {
            // The previous procedure handles the last message while the object is still linked;
            // only then is the slot cleared.
            const LRESULT result = ::CallWindowProcW(self->m_pfnPrevProc, hWnd, uMsg, wParam, lParam);
            slot.set(hWnd, nullptr);
            // When the object is marked subclassed, the window's procedure is given back to
            // m_pfnPrevProc.
            if (self->m_bSubclassed) {
                ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->m_pfnPrevProc));
            }
            self->m_hWnd = nullptr;
            // May delete the object: nothing of it is touched afterwards.
            self->OnWindowGone(hWnd);
            return result;
        }
    }
    if (self != nullptr) {
        return self->ProcessMessage(uMsg, wParam, lParam);
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::ClassWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept {
    // Captureless lambdas convert to the slot's plain function pointers, so the table is a
    // compile-time constant.
    static constexpr TObjectSlot kUserData = {
        [](HWND h) { return reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(h, GWLP_USERDATA)); },
        [](HWND h, CWindowWnd* self) {
            ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        },
    };
    return Route(kUserData, hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::SuperclassWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept {
    static constexpr TObjectSlot kProperty = {
        [](HWND h) { return static_cast<CWindowWnd*>(::GetPropW(h, kSuperclassProp)); },
        [](HWND h, CWindowWnd* self) {
            if (self != nullptr) {
                ::SetPropW(h, kSuperclassProp, self);
            } else {
                ::RemovePropW(h, kSuperclassProp);
            }
        },
    };
    return Route(kProperty, hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::RunMessageLoop() noexcept {
    MSG msg = {};
    for (;;) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
        if (got == 0 || got == -1) {
            break;
        }
        // A message the managers consume is neither translated nor dispatched.
        if (!PretranslateForManagers(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Returns true only when a manager consumed the message.
bool CWindowWnd::PretranslateForManagers(MSG* pMsg) noexcept {
    if (pMsg == nullptr || pMsg->hwnd == nullptr) {
        return false;
    }
    const HWND target = pMsg->hwnd;
    const LONG_PTR style = ::GetWindowLongPtrW(target, GWL_STYLE);
    // For a child window, every manager whose window is the target or one of its ancestors sees
    // the message. The message is then still dispatched, whatever PreHandleMessage returns.
    if ((style & WS_CHILD) != 0) {
        for (int i = 0; i < CWindowManagerUI::ManagerCount(); ++i) {
            CWindowManagerUI* manager = CWindowManagerUI::ManagerAt(i);
            if (manager == nullptr) {
                continue;
            }
            const HWND bound = manager->GetWindow();
            for (HWND ancestor = ::GetParent(target); ancestor != nullptr; ancestor = ::GetParent(ancestor)) {
                if (target != bound && ancestor != bound) {
                    continue;
                }
                if (manager->TranslateKeyMessage(pMsg)) {
                    return true;
                }
                // The child (a native edit box, say) still receives the message.
                LRESULT ignored = 0;
                (void)manager->PreHandleMessage(pMsg->message, pMsg->wParam, pMsg->lParam, ignored);
                // Once per manager: a second ancestor match would move the focus twice.
                break;
            }
        }
        return false;
    }
    // For a top-level window, only the first manager bound to it is asked, and its
    // PreHandleMessage result decides whether the message is consumed.
    for (int i = 0; i < CWindowManagerUI::ManagerCount(); ++i) {
        CWindowManagerUI* manager = CWindowManagerUI::ManagerAt(i);
        if (manager == nullptr || manager->GetWindow() != target) {
            continue;
        }
        if (manager->TranslateKeyMessage(pMsg)) {
            return true;
        }
        LRESULT result = 0;
        return manager->PreHandleMessage(pMsg->message, pMsg->wParam, pMsg->lParam, result);
    }
    return false;
}

} // namespace Tamsk
