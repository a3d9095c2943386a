// The window manager's message side: binding, the tree, messages to control events, painting, focus,
// keys, timers, notifications, caret and tooltips.
#include "ui/core/UIManager.h"

#include <windowsx.h>

#include <cwchar>

#include "ui/controls/UIControl.h"
#include "ui/core/UIResource.h"
#include "ui/render/UIRender.h"

namespace Tamsk {

namespace {

// Offset added to a message number when WM_NOTIFY, WM_COMMAND, WM_CTLCOLOREDIT or
// WM_CTLCOLORSTATIC is sent back to the child window that raised it, so the child receives
// kReflectBase plus the original number and can tell the reflected copy from messages addressed to
// it directly.
constexpr UINT kReflectBase = 0x2000;
// Modulus of the platform timer id counter: NextPlatformTimerId hands out 1 to 239, so one window
// runs at most 239 control timers at a time.
constexpr UINT kPlatformTimerIds = 240;

// GET_X_LPARAM and GET_Y_LPARAM sign-extend each 16-bit half, so a point left of or above the
// client area, which a captured mouse reports, comes out negative; an lParam of -1 gives (-1, -1).
POINT PointFromLParam(LPARAM lParam) noexcept {
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return pt;
}

// The platform's MK_ state of the buttons and modifiers, for messages that do not carry it.
WORD KeyStateFromKeyboard() noexcept {
    // GetKeyState returns a negative value while a key is down, so each test reads that bit; it
    // gives the state as of the message being processed, not the live hardware state.
    WORD state = 0;
    if (::GetKeyState(VK_LBUTTON) < 0) {
        state |= MK_LBUTTON;
    }
    if (::GetKeyState(VK_RBUTTON) < 0) {
        state |= MK_RBUTTON;
    }
    if (::GetKeyState(VK_SHIFT) < 0) {
        state |= MK_SHIFT;
    }
    if (::GetKeyState(VK_CONTROL) < 0) {
        state |= MK_CONTROL;
    }
    if (::GetKeyState(VK_MENU) < 0) {
        state |= 0x20;
    }
    return state;
}

// The record of a mouse event; what the message does not give stays zero.
TControlEventUI MouseEvent(int type, CControlUI* sender, POINT pt, WORD keyState, WPARAM wParam = 0,
                           LPARAM lParam = 0) noexcept {
    // dwTimestamp stays 0 here, so DispatchTo stamps the event when it is sent unless the caller
    // sets a time first.
    TControlEventUI event;
    event.Type = type;
    event.pSender = sender;
    event.ptMouse = pt;
    event.wKeyState = keyState;
    event.wParam = wParam;
    event.lParam = lParam;
    return event;
}

// Case-sensitive substring test: any class name that merely contains part matches, and a null text
// never does.
bool Contains(LPCWSTR text, LPCWSTR part) noexcept {
    return text != nullptr && std::wcsstr(text, part) != nullptr;
}

// CharUpperW, given a pointer value whose high word is zero, converts the single character in the
// low word and returns it the same way; going through unsigned short keeps the high word zero for
// every wchar_t.
wchar_t UpperChar(wchar_t ch) noexcept {
    return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(
        ::CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(static_cast<unsigned short>(ch))))));
}

// Walk tests. A non-null result ends the walk.
CControlUI* HitTestProc(CControlUI* control, void* data) {
    // A plain rectangle test on the control's bounds; when bounds overlap, the walk order the
    // caller asks for decides which control is found.
    const POINT& pt = *static_cast<const POINT*>(data);
    const RECT rc = control->GetBounds();
    return ::PtInRect(&rc, pt) ? control : nullptr;
}

// Finds one control that still waits for layout; LayoutIfNeeded lays it out and walks again from
// the root.
CControlUI* LayoutPendingProc(CControlUI* control, void*) {
    return control->LayoutPending() ? control : nullptr;
}

// State of one tab walk: pFocus is the control to move from (null: take the first tab stop), pLast
// the last tab stop seen so far, and bNextIsIt turns on once a forward walk has passed pFocus.
struct TTabSearch {
    CControlUI* pFocus;
    CControlUI* pLast;
    bool bForward;
    bool bNextIsIt;
};

// The focus is recognised before the tab-stop test, so it need not be a tab stop itself. With tab
// stops A, B and C in walk order and B focused, a forward walk returns C and a backward walk
// returns pLast, A. Focused on A, the backward walk gets a null pLast, goes on to the end and
// returns null; MoveTabFocus then takes info.pLast, C, which wraps round.
CControlUI* TabStopProc(CControlUI* control, void* data) {
    auto* info = static_cast<TTabSearch*>(data);
    if (control == info->pFocus) {
        if (info->bForward) {
            info->bNextIsIt = true;
            return nullptr;
        }
        return info->pLast;
    }
    if ((control->ControlFlags() & FlagTabStop) == 0) {
        return nullptr;
    }
    info->pLast = control;
    if (info->bNextIsIt || info->pFocus == nullptr) {
        return control;
    }
    return nullptr;
}

// ch is the upper-cased key; bPickNext turns on at the first visible control whose shortcut
// matches and stays on for the rest of the walk.
struct TShortcutSearch {
    wchar_t ch;
    bool bPickNext;
};

// Invisible controls are passed over whole, shortcut included. A matching control that is not a
// label is returned itself; a matching label makes the next visible control that is not a label
// the result, with no tab-stop test.
CControlUI* ShortcutProc(CControlUI* control, void* data) {
    auto* info = static_cast<TShortcutSearch*>(data);
    if (!control->IsVisible()) {
        return nullptr;
    }
    if (UpperChar(control->GetShortcut()) == info->ch) {
        info->bPickNext = true;
    }
    // A label names the control that follows it.
    if (info->bPickNext && !Contains(control->ClassName(), L"LabelUI")) {
        return control;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Process-wide

CPtrArrayUI& CWindowManagerUI::Managers() noexcept {
    // Function-local static, made on the first call. BindWindow adds each manager once and the
    // destructor removes it; the list does not own the managers.
    static CPtrArrayUI managers;
    return managers;
}

int CWindowManagerUI::ManagerCount() noexcept {
    return Managers().Count();
}

CWindowManagerUI* CWindowManagerUI::ManagerAt(int index) noexcept {
    return static_cast<CWindowManagerUI*>(Managers().At(index));
}

// The flag makes every call after the first return at once; each manager's constructor calls it.
void CWindowManagerUI::InitProcessOnce() noexcept {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // Kept for the life of the process: the renderer looks its blend functions up on first use.
    ::LoadLibraryW(L"msimg32.dll");
}

// ---------------------------------------------------------------------------------------------------------
// Construction and destruction

CWindowManagerUI::CWindowManagerUI() noexcept {
    InitProcessOnce();

    // The default font copies the stock GUI font with its charset set to DEFAULT_CHARSET. lfHeight
    // is negative for a character height, hence the minus in the size: -15 at a system DPI of 144
    // becomes MulDiv(15, 96, 144) = 10 units at 96 DPI, which a 144-DPI window scales back to 15
    // pixels.
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    m_DefaultFontInfo.hFont.Reset(::CreateFontIndirectW(&lf));
    m_DefaultFontInfo.strFaceName = lf.lfFaceName;
    // The platform's GUI font is made for the system DPI; the record keeps its size in 96-DPI units, like
    // every skin font, so that the window's own scale makes it again.
    m_DefaultFontInfo.nSize =
        ::MulDiv(-lf.lfHeight, static_cast<int>(kBaseDpi), static_cast<int>(DpiForSystem()));
    // Weights below FW_BOLD, such as a semibold 600, are recorded as not bold.
    m_DefaultFontInfo.bBold = lf.lfWeight >= FW_BOLD;
    m_DefaultFontInfo.bUnderline = lf.lfUnderline != 0;
    m_DefaultFontInfo.bItalic = lf.lfItalic != 0;
}

// Deferred deletions run first, and notifications still queued are freed without being delivered.
// The name map is emptied and m_pRoot cleared before the tree is deleted, so the manager holds no
// reference to the root while it is torn down; the remaining control pointers are cleared after
// it.
CWindowManagerUI::~CWindowManagerUI() {
    DeleteDeferred();
    for (int i = 0; i < m_aAsyncNotify.Count(); ++i) {
        delete static_cast<TNotifyMsgUI*>(m_aAsyncNotify[i]);
    }
    m_aAsyncNotify.Clear();
    m_mNameHash.Reset(0);
    CControlUI* root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
    m_pFocus = m_pHover = m_pClick = m_pKey = m_pCaretOwner = nullptr;
    m_aPostPaintControls.Clear();
    m_DefaultFontInfo.hFont.Reset();
    RemoveAllFonts();
    RemoveAllImages();
    RemoveAllDefaultAttributes();
    RemoveAllOptionGroups();
    StopAllTimers();
    // Destroying an owner window also destroys the popups it owns, so the tooltip may already be
    // gone; IsWindow guards a second destroy.
    if (m_hwndTooltip != nullptr && ::IsWindow(m_hwndTooltip)) {
        ::DestroyWindow(m_hwndTooltip);
    }
    m_hwndTooltip = nullptr;
    DiscardOffscreen();
    m_hDcPaint.Reset();
    CPtrArrayUI& managers = Managers();
    // A manager that was never bound was never added, so the index can be -1.
    const int index = managers.IndexOf(this);
    if (index >= 0) {
        (void)managers.RemoveAt(index);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Binding and tree

void CWindowManagerUI::BindWindow(HWND hWnd) noexcept {
    // The window DC and the off-screen image belong to the previous window, so both are released
    // before m_hWnd changes. Binding null leaves the manager with no DC and no scale change;
    // binding again adds it to the process list only once.
    m_hDcPaint.Reset();
    DiscardOffscreen();
    m_hWnd = hWnd;
    m_hDcPaint = CWindowDcUI(hWnd);
    if (m_bPerPixelAlpha && hWnd != nullptr) {
        EnsureLayeredStyle();
    }
    CPtrArrayUI& managers = Managers();
    if (managers.IndexOf(this) < 0) {
        (void)managers.Push(this);
    }
    if (hWnd != nullptr) {
        // SetDpi returns at once when the window's DPI equals the current scale, so rebinding at
        // the same DPI keeps fonts, images and layout.
        SetDpi(DpiForWindow(hWnd));
    }
}

// Fonts are remade, images rescaled and the off-screen image dropped, since all of them hold
// pixels at the old scale; the tree is marked for layout and the whole window invalidated so the
// next paint shows the new scale.
void CWindowManagerUI::SetDpi(UINT dpi) noexcept {
    const CDpiScaleUI scale(dpi);
    if (scale.Dpi() == m_Scale.Dpi()) {
        return;
    }
    m_Scale = scale;
    (void)RemakeFont(m_DefaultFontInfo, false);
    for (int i = 0; i < m_aCustomFonts.Count(); ++i) {
        (void)RemakeFont(*static_cast<TFontDataUI*>(m_aCustomFonts[i]), true);
    }
    RescaleImages();
    DiscardOffscreen();
    if (m_pRoot != nullptr) {
        // Every control's pixels follow from its layout units: laying the root out again re-scales them all.
        m_pRoot->RequestLayout();
        m_bUpdateNeeded = true;
    }
    if (m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

// Focus is cleared while the old tree is still attached, so its focused control gets its
// kill-focus event and notification. The old root is queued through DeferDelete rather than
// deleted here; attaching the same root again keeps it. The three flags make the next paint lay
// out, raise windowinit and place tab focus. The result is false only for a null root.
bool CWindowManagerUI::AttachRoot(CControlUI* root) noexcept {
    SetFocusControl(nullptr);
    m_pKey = m_pHover = m_pClick = nullptr;
    if (m_bMouseCapture) {
        ReleaseMouse();
    }
    if (m_pRoot != nullptr && m_pRoot != root) {
        m_aPostPaintControls.Clear();
        DeferDelete(m_pRoot);
    }
    m_pRoot = root;
    m_bUpdateNeeded = true;
    m_bFirstLayout = true;
    m_bFocusNeeded = true;
    m_Shadow.Create(this);
    return InitControlTree(root, nullptr);
}

// A null parent is taken from the control itself. Every control reached by the walk whose name is
// not blank is stored in the name map under that name; the procedure returns null so that the walk
// is never cut short.
bool CWindowManagerUI::InitControlTree(CControlUI* control, CControlUI* parent) noexcept {
    if (control == nullptr) {
        return false;
    }
    if (parent == nullptr) {
        parent = control->GetParent();
    }
    control->AttachManager(this, parent, true);
    struct TNameWalk {
        static CControlUI* Proc(CControlUI* c, void* data) {
            auto* names = static_cast<CStrPtrMapUI*>(data);
            const CUIString name = c->GetName();
            if (!name.IsBlank()) {
                names->Set(name.Text(), c);
            }
            return nullptr;
        }
    };
    control->WalkControls(&TNameWalk::Proc, &m_mNameHash, 0);
    return true;
}

// Drops every reference the manager holds to control, so later messages, painting and the caret do
// not reach it. Its timer records are freed, and its name entry is removed only when the map still
// holds this very control, so another control registered later under the same name keeps its
// entry. Queued notifications from it stay queued with a null sender.
void CWindowManagerUI::ForgetControl(CControlUI* control) noexcept {
    if (control == nullptr) {
        return;
    }
    if (m_pKey == control) {
        m_pKey = nullptr;
    }
    if (m_pHover == control) {
        m_pHover = nullptr;
    }
    if (m_pClick == control) {
        m_pClick = nullptr;
    }
    if (m_pFocus == control) {
        m_pFocus = nullptr;
    }
    // Painting and the caret would otherwise call into a destroyed control.
    if (m_pCaretOwner == control) {
        m_pCaretOwner = nullptr;
    }
    for (int i = m_aPostPaintControls.Count() - 1; i >= 0; --i) {
        if (m_aPostPaintControls[i] == control) {
            (void)m_aPostPaintControls.RemoveAt(i);
        }
    }
    if (m_pRoot == control) {
        m_pRoot = nullptr;
    }
    StopControlTimers(control);
    const CUIString name = control->GetName();
    if (!name.IsBlank() && m_mNameHash.Find(name.Text()) == control) {
        m_mNameHash.Remove(name.Text());
    }
    for (int i = 0; i < m_aAsyncNotify.Count(); ++i) {
        auto* msg = static_cast<TNotifyMsgUI*>(m_aAsyncNotify[i]);
        if (msg->pSender == control) {
            msg->pSender = nullptr;
        }
    }
}

// The control is detached from the manager first and deleted only after the current message: when
// kMsgDeferredDelete comes through RouteMessage, DeleteDeferred runs. Without a window the list
// waits for the destructor. Several deferrals post several messages; the first empties the list
// and the rest find nothing.
void CWindowManagerUI::DeferDelete(CControlUI* control) noexcept {
    if (control == nullptr) {
        return;
    }
    control->AttachManager(this, nullptr, false);
    (void)m_aDelayedCleanup.Push(control);
    if (m_hWnd != nullptr) {
        ::PostMessageW(m_hWnd, kMsgDeferredDelete, 0, 0);
    }
}

// Each entry is removed before it is deleted, so a destructor that defers more controls appends
// them and this loop deletes them too.
void CWindowManagerUI::DeleteDeferred() noexcept {
    while (!m_aDelayedCleanup.IsEmpty()) {
        auto* control = static_cast<CControlUI*>(m_aDelayedCleanup[0]);
        (void)m_aDelayedCleanup.RemoveAt(0);
        delete control;
    }
    m_aDelayedCleanup.Clear();
}

CControlUI* CWindowManagerUI::FindControlByName(LPCWSTR name) const noexcept {
    return name != nullptr ? static_cast<CControlUI*>(m_mNameHash.Find(name)) : nullptr;
}

// Null when no root is attached or no control's bounds contain the point.
CControlUI* CWindowManagerUI::FindControlAt(POINT pt) const noexcept {
    if (m_pRoot == nullptr) {
        return nullptr;
    }
    return m_pRoot->WalkControls(&HitTestProc, &pt, FindVisible | FindHitTest | FindTopFirst);
}

// A control reported under the point but owned by another manager counts as foreign: OnMouseMove
// ignores the message and presses go nowhere.
bool CWindowManagerUI::BelongsHere(CControlUI* control) const noexcept {
    return control != nullptr && control->GetManager() == this;
}

// A null control is ignored; an event without a time gets the current tick count, so events built
// in one message can share one stamp by setting it first.
void CWindowManagerUI::DispatchTo(CControlUI* control, TControlEventUI& event) noexcept {
    if (control != nullptr) {
        if (event.dwTimestamp == 0) {
            event.dwTimestamp = ::GetTickCount();
        }
        control->DispatchEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Focus

void CWindowManagerUI::KillFocusOf(CControlUI* newFocus) noexcept {
    // The losing control learns the winner through pSender. m_pFocus is cleared in every case,
    // even when the handler moved focus elsewhere meanwhile.
    CControlUI* old = m_pFocus;
    if (old == nullptr) {
        return;
    }
    TControlEventUI event;
    event.Type = EventKillFocus;
    event.pSender = newFocus;
    DispatchTo(old, event);
    // The handler may have destroyed the old focus; ForgetControl then cleared the reference.
    if (m_pFocus == old) {
        RaiseNotification(old, L"killfocus");
    }
    m_pFocus = nullptr;
}

// The window takes keyboard focus first, so key messages come here. The old focus is always
// released, even when the new control is then rejected for being null, foreign, hidden or
// disabled, which leaves no control focused. The setfocus notification is raised only if the
// control's own handler left focus where it was.
void CWindowManagerUI::SetFocusControl(CControlUI* control) noexcept {
    if (m_hWnd != nullptr && ::GetFocus() != m_hWnd && control != m_pFocus) {
        ::SetFocus(m_hWnd);
    }
    if (control == m_pFocus) {
        return;
    }
    KillFocusOf(control);
    if (control == nullptr || !BelongsHere(control) || !control->IsVisible() || !control->IsEnabled()) {
        return;
    }
    m_pFocus = control;
    TControlEventUI event;
    event.Type = EventSetFocus;
    event.pSender = control;
    DispatchTo(control, event);
    if (m_pFocus == control) {
        RaiseNotification(control, L"setfocus");
    }
}

// While a layout is pending, a forward move is postponed: the flag and the invalidation make
// OnPaint call this again after LayoutIfNeeded has cleared m_bUpdateNeeded, so the walk sees the
// laid-out tree. A backward move is never postponed. The result is false only without a root.
bool CWindowManagerUI::MoveTabFocus(bool forward) noexcept {
    if (m_bUpdateNeeded && forward) {
        m_bFocusNeeded = true;
        if (m_hWnd != nullptr) {
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return true;
    }
    if (m_pRoot == nullptr) {
        m_bFocusNeeded = false;
        return false;
    }
    const UINT flags = FindVisible | FindEnabled | FindSelfFirst;
    TTabSearch info = {m_pFocus, nullptr, forward, false};
    CControlUI* next = m_pRoot->WalkControls(&TabStopProc, &info, flags);
    // Nothing after the focus: a forward move starts a second walk with no focus, which returns
    // the first tab stop; a backward move takes the last tab stop the first walk saw, wrapping to
    // the end.
    if (next == nullptr) {
        if (forward) {
            info = TTabSearch{nullptr, nullptr, true, false};
            next = m_pRoot->WalkControls(&TabStopProc, &info, flags);
        } else {
            next = info.pLast;
        }
    }
    if (next != nullptr) {
        SetFocusControl(next);
    }
    m_bFocusNeeded = false;
    return true;
}

// m_pFocus is set without any event to the tab stop just before control, found by a backward walk.
// The next paint, seeing m_bFocusNeeded, calls MoveTabFocus(true), which steps forward from there
// onto control when it is a tab stop, with the usual events. If control is the first tab stop,
// m_pFocus becomes null and that forward step takes the first tab stop, again control.
void CWindowManagerUI::FocusAfterLayout(CControlUI* control) noexcept {
    if (m_hWnd != nullptr) {
        ::SetFocus(m_hWnd);
    }
    if (control == nullptr) {
        return;
    }
    KillFocusOf(nullptr);
    if (m_pRoot != nullptr) {
        TTabSearch info = {control, nullptr, false, false};
        m_pFocus = m_pRoot->WalkControls(&TabStopProc, &info, FindVisible | FindEnabled | FindSelfFirst);
        m_bFocusNeeded = true;
        m_pRoot->RequestLayout();
    }
}

// m_bMouseCapture mirrors the capture for OnSetCursor, AttachRoot and OnButtonUp.
void CWindowManagerUI::CaptureMouse() noexcept {
    ::SetCapture(m_hWnd);
    m_bMouseCapture = true;
}

void CWindowManagerUI::ReleaseMouse() noexcept {
    m_bMouseCapture = false;
    ::ReleaseCapture();
}

// ---------------------------------------------------------------------------------------------------------
// Timers

bool CWindowManagerUI::PlatformTimerIdInUse(UINT id) const noexcept {
    // Only records of the bound window count, and a stopped record still holds its id.
    for (int i = 0; i < m_aTimers.Count(); ++i) {
        const auto* timer = static_cast<const TTimerRecordUI*>(m_aTimers[i]);
        if (timer->hWnd == m_hWnd && timer->uWinTimer == id) {
            return true;
        }
    }
    return false;
}

// Ids repeat after 240 creations; an id that a record of this window still holds (running, or stopped
// and waiting to be restarted with it) is skipped, otherwise two timers would share one platform timer.
// When every id is held, a stopped record gives its id up (its control gets a fresh record on restart).
// 0 is skipped as well: it cannot be told from the failure result of SetTimer.
bool CWindowManagerUI::NextPlatformTimerId(UINT& id) noexcept {
    // 240 tries visit every counter value once. From 239 the next value is (239 + 1) % 240 = 0,
    // which is skipped, so 1 is tried next.
    for (UINT tries = 0; tries < kPlatformTimerIds; ++tries) {
        m_uTimerID = (m_uTimerID + 1) % kPlatformTimerIds;
        if (m_uTimerID != 0 && !PlatformTimerIdInUse(m_uTimerID)) {
            id = m_uTimerID;
            return true;
        }
    }
    for (int i = 0; i < m_aTimers.Count(); ++i) {
        auto* timer = static_cast<TTimerRecordUI*>(m_aTimers[i]);
        if (timer->hWnd == m_hWnd && timer->bKilled && timer->uWinTimer != 0) {
            id = timer->uWinTimer;
            (void)m_aTimers.RemoveAt(i);
            delete timer;
            return true;
        }
    }
    return false;
}

// A timer is keyed by control, window and local id. A running duplicate is refused without
// changing its interval; a stopped one is restarted on its own platform id with the new interval,
// and stays stopped if SetTimer fails. A new one gets a free platform id, and its platform timer
// is killed again if the record cannot be stored. Without a bound window nothing starts.
bool CWindowManagerUI::StartControlTimer(CControlUI* control, UINT id, UINT elapse) noexcept {
    if (m_hWnd == nullptr) {
        return false;
    }
    for (int i = 0; i < m_aTimers.Count(); ++i) {
        auto* timer = static_cast<TTimerRecordUI*>(m_aTimers[i]);
        if (timer->pSender == control && timer->hWnd == m_hWnd && timer->nLocalId == id) {
            if (!timer->bKilled) {
                return false;
            }
            if (::SetTimer(m_hWnd, timer->uWinTimer, elapse, nullptr) == 0) {
                return false;
            }
            timer->bKilled = false;
            return true;
        }
    }
    UINT platformId = 0;
    if (!NextPlatformTimerId(platformId)) {
        return false;
    }
    if (::SetTimer(m_hWnd, platformId, elapse, nullptr) == 0) {
        return false;
    }
    auto* timer = new TTimerRecordUI;
    timer->pSender = control;
    timer->nLocalId = id;
    timer->hWnd = m_hWnd;
    timer->uWinTimer = platformId;
    timer->bKilled = false;
    if (!m_aTimers.Push(timer)) {
        ::KillTimer(m_hWnd, platformId);
        delete timer;
        return false;
    }
    return true;
}

// The record is kept and marked stopped so that a restart reuses its platform id. KillTimer is
// skipped once the window is gone, since its timers went with it. False when no running timer
// matches.
bool CWindowManagerUI::StopControlTimer(CControlUI* control, UINT id) noexcept {
    for (int i = 0; i < m_aTimers.Count(); ++i) {
        auto* timer = static_cast<TTimerRecordUI*>(m_aTimers[i]);
        if (timer->pSender == control && timer->hWnd == m_hWnd && timer->nLocalId == id && !timer->bKilled) {
            if (::IsWindow(m_hWnd)) {
                ::KillTimer(timer->hWnd, timer->uWinTimer);
            }
            timer->bKilled = true;
            return true;
        }
    }
    return false;
}

// Backwards, because RemoveAt shifts the entries after i; records are deleted whether running or
// stopped.
void CWindowManagerUI::StopControlTimers(CControlUI* control) noexcept {
    for (int i = m_aTimers.Count() - 1; i >= 0; --i) {
        auto* timer = static_cast<TTimerRecordUI*>(m_aTimers[i]);
        if (timer->pSender == control && timer->hWnd == m_hWnd) {
            if (!timer->bKilled && ::IsWindow(m_hWnd)) {
                ::KillTimer(timer->hWnd, timer->uWinTimer);
            }
            (void)m_aTimers.RemoveAt(i);
            delete timer;
        }
    }
}

// Covers the records of every window the manager has been bound to, not only the current one,
// killing each running timer whose window still exists.
void CWindowManagerUI::StopAllTimers() noexcept {
    for (int i = 0; i < m_aTimers.Count(); ++i) {
        auto* timer = static_cast<TTimerRecordUI*>(m_aTimers[i]);
        if (!timer->bKilled && timer->hWnd != nullptr && ::IsWindow(timer->hWnd)) {
            ::KillTimer(timer->hWnd, timer->uWinTimer);
        }
        delete timer;
    }
    m_aTimers.Clear();
}

// ---------------------------------------------------------------------------------------------------------
// Notifications and listener lists

void CWindowManagerUI::RaiseNotification(CControlUI* control, LPCWSTR type, WPARAM wParam, LPARAM lParam,
                                         bool posted) noexcept {
    TNotifyMsgUI msg;
    msg.pSender = control;
    msg.strType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    RaiseNotification(msg, posted);
}

// Point and time are those at raising, not at delivery. A posted notification is copied into
// m_aAsyncNotify and delivered during a later HandleWindowMessage; if the copy cannot be stored it
// is dropped without a word. strVirtualWnd is filled only when virtual windows are in use and
// there is a sender.
void CWindowManagerUI::RaiseNotification(TNotifyMsgUI& msg, bool posted) noexcept {
    msg.ptMouse = m_ptLastMouse;
    msg.dwTimestamp = ::GetTickCount();
    if (m_bUseVirtualWnd && msg.pSender != nullptr) {
        msg.strVirtualWnd = msg.pSender->GetVirtualWindow();
    }
    if (posted) {
        auto* copy = new TNotifyMsgUI(msg);
        if (!m_aAsyncNotify.Push(copy)) {
            delete copy;
        }
        return;
    }
    DeliverNotification(msg);
}

// The sender's own listeners run first, then the manager's listeners in the order they were added.
// A sender cleared by ForgetControl skips the first step.
void CWindowManagerUI::DeliverNotification(TNotifyMsgUI& msg) noexcept {
    if (msg.pSender != nullptr && msg.pSender->NotifyListeners().Count() > 0) {
        msg.pSender->NotifyListeners().Run(&msg);
    }
    for (int i = 0; i < m_aNotifiers.Count(); ++i) {
        static_cast<INotifyUI*>(m_aNotifiers[i])->OnNotify(msg);
    }
}

// Entries leave the head before delivery, so a listener that posts again appends to the tail and
// is served in this same loop, first in first out.
void CWindowManagerUI::DeliverPostedNotifications() noexcept {
    while (!m_aAsyncNotify.IsEmpty()) {
        auto* msg = static_cast<TNotifyMsgUI*>(m_aAsyncNotify[0]);
        (void)m_aAsyncNotify.RemoveAt(0);
        DeliverNotification(*msg);
        delete msg;
    }
}

namespace {
// Only the first occurrence goes; the Add methods do not check for duplicates, so an entry added
// twice is called twice and must be removed twice.
bool RemoveFirst(CPtrArrayUI& list, const void* p) noexcept {
    const int index = list.IndexOf(p);
    return index >= 0 && list.RemoveAt(index);
}
} // namespace

bool CWindowManagerUI::AddNotifyListener(INotifyUI* listener) noexcept {
    return m_aNotifiers.Push(listener);
}
bool CWindowManagerUI::RemoveNotifyListener(INotifyUI* listener) noexcept {
    return RemoveFirst(m_aNotifiers, listener);
}
bool CWindowManagerUI::AddPreFilter(IMessageFilterUI* filter) noexcept {
    return m_aPreMessageFilters.Push(filter);
}
bool CWindowManagerUI::RemovePreFilter(IMessageFilterUI* filter) noexcept {
    return RemoveFirst(m_aPreMessageFilters, filter);
}
bool CWindowManagerUI::AddMessageHook(IMessageFilterUI* filter) noexcept {
    return m_aMessageFilters.Push(filter);
}
bool CWindowManagerUI::RemoveMessageHook(IMessageFilterUI* filter) noexcept {
    return RemoveFirst(m_aMessageFilters, filter);
}
bool CWindowManagerUI::AddAfterPaint(CControlUI* control) noexcept {
    return m_aPostPaintControls.Push(control);
}
bool CWindowManagerUI::RemoveAfterPaint(CControlUI* control) noexcept {
    return RemoveFirst(m_aPostPaintControls, control);
}
bool CWindowManagerUI::AddKeyTranslator(ITranslateAccelerator* translator) noexcept {
    return m_aTranslateAccelerator.Push(translator);
}
bool CWindowManagerUI::RemoveKeyTranslator(ITranslateAccelerator* translator) noexcept {
    return RemoveFirst(m_aTranslateAccelerator, translator);
}

// ---------------------------------------------------------------------------------------------------------
// Pre-translation for the message loop

bool CWindowManagerUI::TranslateKeyMessage(MSG* pMsg) noexcept {
    // Translators run in the order added; the first to return 0 consumes the message and the rest
    // do not see it.
    for (int i = 0; i < m_aTranslateAccelerator.Count(); ++i) {
        if (static_cast<ITranslateAccelerator*>(m_aTranslateAccelerator[i])->TranslateKey(pMsg) == 0) {
            return true;
        }
    }
    return false;
}

// Pre-filters come first and the first that sets handled decides the result. Returning true means
// the message was consumed here; WM_SYSKEYDOWN reaches the focus but is never consumed.
bool CWindowManagerUI::PreHandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) noexcept {
    for (int i = 0; i < m_aPreMessageFilters.Count(); ++i) {
        bool handled = false;
        const LRESULT r = static_cast<IMessageFilterUI*>(m_aPreMessageFilters[i])
                              ->FilterMessage(uMsg, wParam, lParam, handled);
        if (handled) {
            lResult = r;
            return true;
        }
    }
    switch (uMsg) {
    case WM_KEYDOWN:
        if (wParam == VK_TAB) {
            // The rich edit control of the further framework types its own tabs.
            if (m_pFocus != nullptr && m_pFocus->IsVisible() && m_pFocus->IsEnabled() &&
                Contains(m_pFocus->ClassName(), L"RichEditUI")) {
                return false;
            }
            // A non-negative state means Shift is up: Tab moves forward, Shift+Tab backward. Tab
            // is consumed either way, even when no control takes focus.
            MoveTabFocus(::GetKeyState(VK_SHIFT) >= 0);
            return true;
        }
        break;
    case WM_SYSKEYDOWN:
        if (m_pFocus != nullptr) {
            TControlEventUI event = KeyEvent(EventSysKey, wParam);
            DispatchTo(m_pFocus, event);
        }
        break;
    case WM_SYSCHAR: {
        if (m_pRoot == nullptr) {
            break;
        }
        // Both the key and each control's shortcut are upper-cased, so Alt+a and Alt+A pick the
        // same control.
        TShortcutSearch info = {UpperChar(static_cast<wchar_t>(wParam)), false};
        // Document order: a label's mnemonic picks the control that follows it in the skin. A top-first
        // walk would visit the children backwards and pick the one before the label (or none).
        CControlUI* control = m_pRoot->WalkControls(&ShortcutProc, &info, FindEnabled | FindSelfFirst);
        // The key is consumed only when some control matches; otherwise it goes on to the window's
        // default handling.
        if (control != nullptr) {
            control->TakeFocus();
            control->Activate();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Message handling

void CWindowManagerUI::OnMouseMove(LPARAM lParam) noexcept {
    // Tracking is asked for once; WM_MOUSEHOVER and WM_MOUSELEAVE end it and clear the flag, so a
    // later move asks again. The hover delay follows the tooltip's initial delay, or 400 ms before
    // any tooltip exists.
    if (!m_bMouseTracking) {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        tme.dwHoverTime =
            m_hwndTooltip != nullptr
                ? static_cast<DWORD>(::SendMessageW(m_hwndTooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0))
                : 400;
        ::TrackMouseEvent(&tme);
        m_bMouseTracking = true;
    }
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMouse = pt;
    CControlUI* newHover = FindControlAt(pt);
    // A foreign control under the point makes the whole message a no-op: hover, leave and move
    // events all stay as they were.
    if (newHover != nullptr && !BelongsHere(newHover)) {
        return;
    }
    // One time stamp for the leave, enter and move that this message makes.
    TControlEventUI event = MouseEvent(EventMouseMove, nullptr, pt, 0);
    event.dwTimestamp = ::GetTickCount();
    // Leave comes before enter and also hides the tooltip. m_pHover is cleared before the enter,
    // so a null newHover leaves no hovered control.
    if (m_pHover != nullptr && m_pHover != newHover) {
        CControlUI* old = m_pHover;
        event.Type = EventMouseLeave;
        event.pSender = old;
        DispatchTo(old, event);
        m_pHover = nullptr;
        if (m_hwndTooltip != nullptr) {
            ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_ToolTip));
        }
    }
    if (newHover != nullptr && newHover != m_pHover) {
        event.Type = EventMouseEnter;
        event.pSender = newHover;
        DispatchTo(newHover, event);
        m_pHover = newHover;
    }
    // While a button is held, moves go to the pressed control even outside its bounds, which the
    // capture makes possible; otherwise to the control under the pointer.
    CControlUI* target = m_pClick != nullptr ? m_pClick : newHover;
    if (target != nullptr) {
        event.Type = EventMouseMove;
        event.pSender = target;
        DispatchTo(target, event);
    }
}

bool CWindowManagerUI::OnMouseHover(LPARAM lParam) noexcept {
    // The hover notice ends the tracking, so the next move re-arms it.
    m_bMouseTracking = false;
    const POINT pt = PointFromLParam(lParam);
    CControlUI* control = FindControlAt(pt);
    if (control == nullptr) {
        return false;
    }
    // The hover event goes to the control that had the enter, while the tooltip comes from the
    // control found under the point now.
    if (m_pHover != nullptr) {
        TControlEventUI event = MouseEvent(EventMouseHover, m_pHover, pt, 0);
        DispatchTo(m_pHover, event);
    }
    // Held in a member because lpszText below points into its buffer, which the tooltip reads
    // after this call returns. A control with no tooltip text ends the call here.
    m_strToolTip = control->GetToolTip();
    if (m_strToolTip.IsBlank()) {
        return true;
    }
    m_ToolTip = TOOLINFOW{};
    m_ToolTip.cbSize = sizeof(TOOLINFOW);
    m_ToolTip.uFlags = TTF_IDISHWND;
    m_ToolTip.hwnd = m_hWnd;
    // With TTF_IDISHWND, uId holds the window handle that identifies the tool; one tool serves
    // every control of the window, its text and rect replaced on each hover.
    m_ToolTip.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    m_ToolTip.hinst = AppInstance();
    m_ToolTip.lpszText = const_cast<LPWSTR>(m_strToolTip.Text());
    m_ToolTip.rect = control->GetBounds();
    if (m_hwndTooltip == nullptr) {
        // The common controls are loaded and registered for the first tooltip, not for every window:
        // most windows never show one, and the library's load would delay each first frame.
        // Looked up rather than imported, so that the program does not load the library at start.
        static const bool commonControls = [] {
            using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
            // LOAD_LIBRARY_SEARCH_SYSTEM32 restricts the search to the system directory. The
            // static runs once per process; its result is not checked, and creation below is tried
            // either way.
            HMODULE module = ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            FARPROC proc = module != nullptr ? ::GetProcAddress(module, "InitCommonControlsEx") : nullptr;
            if (proc == nullptr) {
                return false;
            }
            INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
            return reinterpret_cast<InitFn>(reinterpret_cast<void (*)()>(proc))(&icc) != FALSE;
        }();
        (void)commonControls;
        // Owned by the skinned window, so it goes with it. TTS_NOPREFIX shows ampersands as they
        // are, and TTS_ALWAYSTIP shows tips while the window is inactive. On failure m_hwndTooltip
        // stays null and the next hover tries again.
        m_hwndTooltip = ::CreateWindowExW(
            0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, AppInstance(), nullptr);
        if (m_hwndTooltip == nullptr) {
            return true;
        }
        ::SendMessageW(m_hwndTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
    }
    ::SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
    ::SendMessageW(m_hwndTooltip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
    ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_ToolTip));
    return true;
}

// An unbound manager handles nothing. Posted notifications are delivered before hooks and routing;
// when a hook or the route handles the message, anything posted during it waits for the start of
// the next message.
bool CWindowManagerUI::HandleWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam,
                                           LRESULT& lResult) noexcept {
    if (m_hWnd == nullptr) {
        return false;
    }
    DeliverPostedNotifications();
    if (RunMessageHooks(uMsg, wParam, lParam, lResult) || RouteMessage(uMsg, wParam, lParam, lResult)) {
        return true;
    }
    // Notifications posted while the message was handled arrive before it returns.
    DeliverPostedNotifications();
    return false;
}

// The first hook that sets handled decides the result; later hooks do not see the message.
bool CWindowManagerUI::RunMessageHooks(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) noexcept {
    for (int i = 0; i < m_aMessageFilters.Count(); ++i) {
        bool handled = false;
        const LRESULT r = static_cast<IMessageFilterUI*>(m_aMessageFilters[i])
                              ->FilterMessage(uMsg, wParam, lParam, handled);
        if (handled) {
            lResult = r;
            return true;
        }
    }
    return false;
}

// True: handled, the caller returns lResult. False: passed on to the window's default handling.
bool CWindowManagerUI::RouteMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) noexcept {
    // Many cases act and still return false so that the default handling runs as well: WM_CLOSE
    // still closes the window, and the WM_GETMINMAXINFO limits set here stand for it.
    switch (uMsg) {
    case WM_SIZE:
        OnSize();
        return true;
    case WM_PAINT:
        OnPaint();
        return true;
    case WM_WINDOWPOSCHANGING:
        PresentBeforeShow(reinterpret_cast<const WINDOWPOS*>(lParam));
        return false;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(reinterpret_cast<const WINDOWPOS*>(lParam));
        return false;
    case WM_CLOSE:
        OnClose();
        return false;
    case WM_ERASEBKGND:
        // Returning 1 reports the background as erased, leaving it to the paint, which copies the
        // update rectangle from the off-screen image instead of a separate erase.
        lResult = 1;
        return true;
    case WM_SETCURSOR:
        return OnSetCursor(wParam, lParam);
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return false;
    case kMsgDpiChanged:
        OnDpiChanged(wParam, lParam);
        return true;
    case WM_NOTIFY:
        return ReflectNotify(wParam, lParam, lResult);
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        return ReflectToChild(uMsg, wParam, lParam, lResult);
    case WM_CONTEXTMENU:
        OnContextMenu(wParam, lParam);
        return false;
    case WM_KEYDOWN:
    case WM_CHAR:
        OnKeyDownOrChar(uMsg, wParam);
        return false;
    case WM_KEYUP:
        OnKeyUp(wParam);
        return false;
    case WM_SYSCOMMAND:
        OnSysCommand(wParam);
        return true;
    case WM_TIMER:
        OnTimer(wParam);
        return false;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OnButtonDown(uMsg, wParam, lParam);
        return false;
    case WM_LBUTTONUP:
        OnButtonUp(wParam, lParam);
        return false;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(wParam, lParam);
        return false;
    case WM_MOUSEWHEEL:
        OnMouseWheel(wParam, lParam);
        return false;
    case WM_MOUSEHOVER:
        return OnMouseHover(lParam);
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return false;
    // Posted by DeferDelete: the queued controls are deleted only now, after the message that
    // deferred them has returned.
    case kMsgDeferredDelete:
        DeleteDeferred();
        return false;
    default:
        return false;
    }
}

CControlUI* CWindowManagerUI::OwnControlAt(POINT pt) const noexcept {
    CControlUI* control = FindControlAt(pt);
    return BelongsHere(control) ? control : nullptr;
}

// chKey is wParam cut to 16 bits: the virtual-key code for key messages, the character for
// WM_CHAR.
TControlEventUI CWindowManagerUI::KeyEvent(int type, WPARAM wParam) const noexcept {
    TControlEventUI event;
    event.Type = type;
    event.chKey = static_cast<wchar_t>(wParam);
    event.ptMouse = m_ptLastMouse;
    event.wKeyState = KeyStateFromKeyboard();
    return event;
}

// The focused control hears of the resize first; then the root is asked for a new layout.
void CWindowManagerUI::OnSize() noexcept {
    if (m_pFocus != nullptr) {
        TControlEventUI event;
        event.Type = EventWindowSize;
        event.pSender = m_pFocus;
        DispatchTo(m_pFocus, event);
    }
    if (m_pRoot != nullptr) {
        m_pRoot->RequestLayout();
    }
}

// Ends any hover and press as if the pointer had left, clears the focus with its events, and
// returns keyboard focus to the owner window, if any. RouteMessage returns false after it, so the
// default close handling still runs.
void CWindowManagerUI::OnClose() noexcept {
    TControlEventUI event = MouseEvent(EventMouseLeave, m_pHover, m_ptLastMouse, 0);
    if (m_pHover != nullptr) {
        DispatchTo(m_pHover, event);
    }
    if (m_pClick != nullptr) {
        event.Type = EventButtonUp;
        event.pSender = m_pClick;
        DispatchTo(m_pClick, event);
    }
    SetFocusControl(nullptr);
    if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) {
        ::SetFocus(owner);
    }
}

// Non-client areas keep the default cursor. During a capture true is returned without a cursor
// change, so the default handling does not reset the cursor during a drag. Only a control flagged
// FlagSetCursor sets its own; elsewhere the default handling applies. The point comes from the
// cursor position, since lParam carries the hit-test code.
bool CWindowManagerUI::OnSetCursor(WPARAM wParam, LPARAM lParam) noexcept {
    if (LOWORD(lParam) != HTCLIENT) {
        return false;
    }
    if (m_bMouseCapture) {
        return true;
    }
    POINT pt = {0, 0};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    CControlUI* control = OwnControlAt(pt);
    if (control == nullptr || (control->ControlFlags() & FlagSetCursor) == 0) {
        return false;
    }
    TControlEventUI event = MouseEvent(EventSetCursor, control, pt, KeyStateFromKeyboard(), wParam, lParam);
    DispatchTo(control, event);
    return true;
}

// The limits are kept in layout units and scaled at each query, so they follow DPI changes; a
// value of 0 or less leaves the system's own limit.
void CWindowManagerUI::OnGetMinMaxInfo(MINMAXINFO* info) const noexcept {
    if (info == nullptr) {
        return;
    }
    const SIZE minimum = m_Scale.Lengths(m_szMinWindow);
    const SIZE maximum = m_Scale.Lengths(m_szMaxWindow);
    if (minimum.cx > 0) {
        info->ptMinTrackSize.x = minimum.cx;
    }
    if (minimum.cy > 0) {
        info->ptMinTrackSize.y = minimum.cy;
    }
    if (maximum.cx > 0) {
        info->ptMaxTrackSize.x = maximum.cx;
    }
    if (maximum.cy > 0) {
        info->ptMaxTrackSize.y = maximum.cy;
    }
}

// LOWORD(wParam) is taken as the new DPI and lParam as the suggested window rectangle; a null
// lParam skips the move.
void CWindowManagerUI::OnDpiChanged(WPARAM wParam, LPARAM lParam) noexcept {
    // The tree first, so that the size change the move brings lays out at the new scale.
    SetDpi(LOWORD(wParam));
    if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
        ::SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// A notification without its record is answered here all the same; there is nobody to reflect it to.
bool CWindowManagerUI::ReflectNotify(WPARAM wParam, LPARAM lParam, LRESULT& lResult) noexcept {
    // WM_NOTIFY is reflected to the child named by hwndFrom in its header; a null lParam leaves
    // lResult as it was yet still reports the message handled.
    if (const auto* header = reinterpret_cast<const NMHDR*>(lParam)) {
        lResult = ::SendMessageW(header->hwndFrom, kReflectBase + WM_NOTIFY, wParam, lParam);
    }
    return true;
}

// For these messages lParam is the child control's handle; WM_COMMAND from a menu or accelerator
// carries 0 and goes to the default handling.
bool CWindowManagerUI::ReflectToChild(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) noexcept {
    if (lParam == 0) {
        return false;
    }
    lResult = ::SendMessageW(reinterpret_cast<HWND>(lParam), kReflectBase + uMsg, wParam, lParam);
    return true;
}

// The default handling of a right-button release raises WM_CONTEXTMENU; since WM_RBUTTONUP is not
// routed, this is where a right press ends: the capture taken in OnButtonDown is released and the
// pressed control gets EventContextMenu with itself in lParam. Without a press in progress the
// message only updates the last mouse point, converted from screen coordinates.
void CWindowManagerUI::OnContextMenu(WPARAM wParam, LPARAM lParam) noexcept {
    POINT pt = PointFromLParam(lParam);
    ::ScreenToClient(m_hWnd, &pt);
    m_ptLastMouse = pt;
    if (m_pClick == nullptr) {
        return;
    }
    CControlUI* click = m_pClick;
    ReleaseMouse();
    TControlEventUI event =
        MouseEvent(EventContextMenu, click, pt, LOWORD(wParam), 0, reinterpret_cast<LPARAM>(click));
    DispatchTo(click, event);
    m_pClick = nullptr;
}

// Key down and character go to the current focus; with no focus both are dropped.
void CWindowManagerUI::OnKeyDownOrChar(UINT uMsg, WPARAM wParam) noexcept {
    if (m_pFocus == nullptr) {
        return;
    }
    TControlEventUI event = KeyEvent(uMsg == WM_KEYDOWN ? EventKeyDown : EventChar, wParam);
    DispatchTo(m_pFocus, event);
    if (uMsg == WM_KEYDOWN) {
        // Read after the handler: a destroyed focus control has been forgotten by then.
        m_pKey = m_pFocus;
    }
}

// The key up goes to the control recorded at key down, not to the current focus, and only once:
// m_pKey is cleared afterwards, so a second key up with no key down between goes nowhere.
void CWindowManagerUI::OnKeyUp(WPARAM wParam) noexcept {
    if (m_pKey == nullptr) {
        return;
    }
    TControlEventUI event = KeyEvent(EventKeyUp, wParam);
    DispatchTo(m_pKey, event);
    m_pKey = nullptr;
}

// The low four bits of a system command are used by the system, so the mask compares the command
// alone; a restore makes the next per-pixel-alpha paint cover the whole client area.
void CWindowManagerUI::OnSysCommand(WPARAM wParam) noexcept {
    if ((wParam & 0xFFF0) == SC_RESTORE) {
        m_bFullRepaint = true;
    }
}

void CWindowManagerUI::OnTimer(WPARAM wParam) noexcept {
    // The caret blink timer toggles visibility and repaints the caret rectangle; PaintCaret draws
    // it or not on that paint.
    if (wParam == kCaretTimerId) {
        InvalidateArea(m_rcCaret);
        m_bCaretShown = !m_bCaretShown;
        return;
    }
    // A platform id maps back to its running record; the control receives its own local id in
    // wParam. A message for a stopped or unknown id is ignored.
    for (int i = 0; i < m_aTimers.Count(); ++i) {
        auto* timer = static_cast<TTimerRecordUI*>(m_aTimers[i]);
        if (timer->hWnd == m_hWnd && timer->uWinTimer == wParam && !timer->bKilled) {
            TControlEventUI event;
            event.Type = EventTimer;
            event.pSender = timer->pSender;
            event.wParam = timer->nLocalId;
            DispatchTo(timer->pSender, event);
            return;
        }
    }
}

// A press takes the window's focus and goes to the control under the point (null: none of this window).
CControlUI* CWindowManagerUI::PressTarget(LPARAM lParam, POINT& pt) noexcept {
    ::SetFocus(m_hWnd);
    pt = PointFromLParam(lParam);
    m_ptLastMouse = pt;
    return OwnControlAt(pt);
}

// The control takes focus before its press event, and the mouse is captured so the release reaches
// this window even outside it. A left press sets m_pClick before dispatch, a right press after it;
// LOWORD(wParam) carries the MK_ button and modifier state.
void CWindowManagerUI::OnButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept {
    POINT pt = {0, 0};
    CControlUI* control = PressTarget(lParam, pt);
    if (control == nullptr) {
        return;
    }
    const bool left = uMsg == WM_LBUTTONDOWN;
    if (left) {
        m_pClick = control;
    }
    control->TakeFocus();
    CaptureMouse();
    TControlEventUI event = MouseEvent(left ? EventButtonDown : EventRightButtonDown, control, pt,
                                       LOWORD(wParam), wParam, lParam);
    DispatchTo(control, event);
    if (!left) {
        m_pClick = control;
    }
}

// Only the left button's release is routed here; a right press ends in OnContextMenu. The capture
// is released before EventButtonUp is dispatched.
void CWindowManagerUI::OnButtonUp(WPARAM wParam, LPARAM lParam) noexcept {
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMouse = pt;
    if (m_pClick == nullptr) {
        // The pressed control was destroyed meanwhile: the press still ends here, or the window would
        // keep every mouse message of the screen.
        if (m_bMouseCapture) {
            ReleaseMouse();
        }
        return;
    }
    CControlUI* click = m_pClick;
    ReleaseMouse();
    TControlEventUI event = MouseEvent(EventButtonUp, click, pt, LOWORD(wParam), wParam, lParam);
    DispatchTo(click, event);
    m_pClick = nullptr;
}

// With a window class that asks for double clicks, the second press arrives as WM_LBUTTONDBLCLK
// instead of WM_LBUTTONDOWN; the control gets EventDoubleClick in its place without a focus
// change, and m_pClick is set so the following release ends the press in OnButtonUp.
void CWindowManagerUI::OnDoubleClick(WPARAM wParam, LPARAM lParam) noexcept {
    POINT pt = {0, 0};
    CControlUI* control = PressTarget(lParam, pt);
    if (control == nullptr) {
        return;
    }
    CaptureMouse();
    TControlEventUI event = MouseEvent(EventDoubleClick, control, pt, LOWORD(wParam));
    DispatchTo(control, event);
    m_pClick = control;
}

// The wheel reports screen coordinates, hence the conversion. Only the direction is passed: a
// delta of -120 (toward the user) gives wParam 1, +120 gives 0.
void CWindowManagerUI::OnMouseWheel(WPARAM wParam, LPARAM lParam) noexcept {
    POINT pt = PointFromLParam(lParam);
    ::ScreenToClient(m_hWnd, &pt);
    m_ptLastMouse = pt;
    CControlUI* control = OwnControlAt(pt);
    if (control == nullptr) {
        return;
    }
    const WPARAM down = static_cast<short>(HIWORD(wParam)) < 0 ? 1 : 0;
    TControlEventUI event = MouseEvent(EventScrollWheel, control, pt, KeyStateFromKeyboard(), down, lParam);
    DispatchTo(control, event);
    // Hover follows the content that moved under the pointer.
    ::SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(m_ptLastMouse.x, m_ptLastMouse.y));
}

void CWindowManagerUI::OnMouseLeave() noexcept {
    if (m_hwndTooltip != nullptr) {
        ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_ToolTip));
    }
    if (m_bMouseTracking) {
        // A point outside every control: the hovered control gets its leave.
        ::SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, static_cast<LPARAM>(-1));
    }
    // The flag is cleared only after the synthetic move, so that move does not ask for tracking
    // again while the pointer is outside.
    m_bMouseTracking = false;
}

// ---------------------------------------------------------------------------------------------------------
// Painting

void CWindowManagerUI::InvalidateArea(const RECT& rc) noexcept {
    // Only the latest rectangle is kept in m_rcLastInvalidate; PaintPerPixelAlpha unions it with
    // the update rectangle of the next paint, and earlier ones are replaced.
    if (m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, &rc, FALSE);
    }
    m_rcLastInvalidate = rc;
}

void CWindowManagerUI::DiscardOffscreen() noexcept {
    m_hDcOffscreen.Reset();
    m_hbmpOffscreen.Reset();
    m_pOffscreenBits = nullptr;
    m_szOffscreen = SIZE{0, 0};
}

void CWindowManagerUI::DiscardOffscreenUnlessSized(int width, int height) noexcept {
    // A resize normally lays the root out again, which drops the image; a hidden root is not laid out,
    // and an image kept from a smaller client area would be written past its end.
    if (m_hbmpOffscreen && (m_szOffscreen.cx != width || m_szOffscreen.cy != height)) {
        DiscardOffscreen();
    }
}

void CWindowManagerUI::LayoutIfNeeded() noexcept {
    // The flag is cleared before the layout, so a layout requested during it or during windowinit
    // sets it again and OnPaint asks for another paint. An empty client area skips the layout and
    // windowinit though the flag is already cleared. Callers make sure a root is attached.
    if (!m_bUpdateNeeded) {
        return;
    }
    m_bUpdateNeeded = false;
    RECT rcClient = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &rcClient);
    if (::IsRectEmpty(&rcClient)) {
        return;
    }
    // A pending root means a full layout of the client area, after which the off-screen image is
    // dropped; otherwise each pending visible control is laid out alone at its layout bounds, the
    // walk starting again from the root each time.
    if (m_pRoot->LayoutPending()) {
        if (!::IsIconic(m_hWnd)) {
            // A client size the manager made from layout units comes back to the same units.
            m_pRoot->SetBounds(
                RECT{0, 0, m_Scale.NearestUnits(rcClient.right), m_Scale.NearestUnits(rcClient.bottom)});
        }
        DiscardOffscreen();
    } else {
        CControlUI* control = nullptr;
        while ((control = m_pRoot->WalkControls(&LayoutPendingProc, nullptr, FindVisible | FindSelfFirst)) !=
               nullptr) {
            control->SetBounds(control->GetLayoutBounds());
            // A control that stays pending (one without a manager never clears the flag) would make
            // this loop spin forever.
            if (control->LayoutPending()) {
                break;
            }
        }
    }
    if (m_bFirstLayout) {
        m_bFirstLayout = false;
        RaiseNotification(m_pRoot, L"windowinit");
    }
}

void CWindowManagerUI::PaintCaret(HDC hdc, const RECT& rcPaint) noexcept {
    // The caret is drawn into the off-screen image by the manager. When its owner lost focus, or
    // the window lost keyboard focus, blinking stops until ShowCaretBlink turns it on again.
    if (m_pCaretOwner == nullptr) {
        return;
    }
    if (!m_pCaretOwner->HasFocus() || ::GetFocus() != m_hWnd) {
        ::KillTimer(m_hWnd, kCaretTimerId);
        m_bCaretActive = false;
        m_bCaretShown = false;
        return;
    }
    RECT rc = {0, 0, 0, 0};
    // Only the part of the caret inside the paint rectangle is filled, in the owner's text colour
    // or, for 0 or no ITextColor, the default text colour.
    if (!m_bCaretShown || !m_bCaretActive || !::IntersectRect(&rc, &rcPaint, &m_rcCaret)) {
        return;
    }
    DWORD color = 0;
    if (const auto* owner = static_cast<const ITextColorUI*>(m_pCaretOwner->InterfaceFor(L"ITextColor"))) {
        color = owner->GetTextColor();
    }
    if (color == 0) {
        color = DefaultTextColor();
    }
    CRendererUI::FillColor(hdc, rc, color);
}

void CWindowManagerUI::SetPerPixelAlpha(bool on) noexcept {
    m_bPerPixelAlpha = on;
    if (on && m_hWnd != nullptr) {
        EnsureLayeredStyle();
    }
}

// Adds WS_EX_LAYERED when missing; the style is never taken away here.
void CWindowManagerUI::EnsureLayeredStyle() noexcept {
    const LONG exStyle = ::GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    if ((exStyle & WS_EX_LAYERED) == 0) {
        ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    }
}

void CWindowManagerUI::PresentBeforeShow(const WINDOWPOS* pos) noexcept {
    // A window shown before it is layered, or layered but without a frame, shows an opaque unpainted
    // rectangle on Windows until its first WM_PAINT: compose and present while it is still hidden.
    if (!m_bPerPixelAlpha || m_pRoot == nullptr || pos == nullptr || (pos->flags & SWP_SHOWWINDOW) == 0 ||
        ::IsWindowVisible(m_hWnd)) {
        return;
    }
    EnsureLayeredStyle();
    // windowinit from the first layout may be raised here, before the window is ever shown.
    LayoutIfNeeded();
    // A "windowinit" listener may have detached the tree.
    if (m_pRoot != nullptr) {
        m_bFullRepaint = true;
        PaintPerPixelAlpha(RECT{0, 0, 0, 0});
    }
}

void CWindowManagerUI::OnWindowPosChanged(const WINDOWPOS* pos) noexcept {
    // The frame shown was composed before the show; the first paint still lays focus and state.
    if (m_bPerPixelAlpha && pos != nullptr && (pos->flags & SWP_SHOWWINDOW) != 0) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

// The image is kept between paints while the client size stays. The per-pixel-alpha path writes the
// image's bits, so an image without them (made by the other path) is replaced.
bool CWindowManagerUI::EnsureOffscreen(int width, int height, bool withBits) noexcept {
    // With an 800 by 600 image, a paint at 800 by 600 reuses it; 801 by 600 discards and rebuilds
    // it. An opaque-path bitmap serves the opaque path again but is replaced for per-pixel alpha.
    // On any failure nothing is kept and false makes the caller skip the frame.
    DiscardOffscreenUnlessSized(width, height);
    if (m_hbmpOffscreen && (!withBits || m_pOffscreenBits != nullptr)) {
        return true;
    }
    DiscardOffscreen();
    HDC paintDc = m_hDcPaint.Get();
    m_hDcOffscreen.Reset(::CreateCompatibleDC(paintDc));
    void* bits = nullptr;
    m_hbmpOffscreen.Reset(withBits ? CRendererUI::CreateTopDownDib(paintDc, width, height, &bits)
                                   : ::CreateCompatibleBitmap(paintDc, width, height));
    m_pOffscreenBits = static_cast<DWORD*>(bits);
    if (!m_hDcOffscreen || !m_hbmpOffscreen || (withBits && m_pOffscreenBits == nullptr)) {
        DiscardOffscreen();
        return false;
    }
    m_szOffscreen = SIZE{width, height};
    return true;
}

// The compose step of both paint paths; the off-screen bitmap is selected by the caller.
void CWindowManagerUI::ComposeOffscreen(const RECT& rcPaint) noexcept {
    // SaveDC and RestoreDC undo whatever selections, clipping and modes the painting left in the
    // DC. The caret goes over the tree, and the after-paint controls over both, in the order they
    // were added.
    HDC hdc = m_hDcOffscreen.Get();
    const int saved = ::SaveDC(hdc);
    m_pRoot->Paint(hdc, rcPaint);
    PaintCaret(hdc, rcPaint);
    for (int i = 0; i < m_aPostPaintControls.Count(); ++i) {
        static_cast<CControlUI*>(m_aPostPaintControls[i])->PaintAfterChildren(hdc, rcPaint);
    }
    ::RestoreDC(hdc, saved);
}

void CWindowManagerUI::PaintPerPixelAlpha(const RECT& rcUpdate) noexcept {
    // The window must be layered for UpdateLayeredWindow.
    EnsureLayeredStyle();
    RECT rcClient = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &rcClient);
    RECT rcPaint = rcClient;
    // A full repaint clears the flag and covers the whole client. Otherwise the update and the
    // last invalidated rectangle are joined: {10,10,50,50} and {40,40,90,90} give {10,10,90,90},
    // and the last is emptied.
    if (m_bFullRepaint) {
        m_bFullRepaint = false;
    } else {
        ::UnionRect(&rcPaint, &rcUpdate, &m_rcLastInvalidate);
        ::SetRectEmpty(&m_rcLastInvalidate);
        // The clear and the repair below write into the image: never outside it.
        ::IntersectRect(&rcPaint, &rcPaint, &rcClient);
    }
    const int width = rcClient.right - rcClient.left;
    const int height = rcClient.bottom - rcClient.top;
    if (width <= 0 || height <= 0 || !EnsureOffscreen(width, height, true)) {
        return;
    }
    HDC hdc = m_hDcOffscreen.Get();
    CSelectObjectUI selectBitmap(hdc, m_hbmpOffscreen.Get());
    // 4. compose on a transparent rectangle.
    CRendererUI::ClearBitmapRect(m_pOffscreenBits, width, rcPaint);
    ComposeOffscreen(rcPaint);
    // 5. alpha repair (plain GDI output carries alpha 0), then present.
    ::GdiFlush();
    // GdiFlush above makes GDI's batched drawing reach the bits before they are read directly
    // here.
    CRendererUI::RestoreOpaqueAlpha(m_pOffscreenBits, width, rcPaint);
    RECT rcWindow = {0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &rcWindow);
    POINT ptDest = {rcWindow.left, rcWindow.top};
    SIZE size = {rcWindow.right - rcWindow.left, rcWindow.bottom - rcWindow.top};
    POINT ptSrc = {0, 0};
    // Source constant alpha 255 with AC_SRC_ALPHA: each pixel's own alpha decides its opacity.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, m_hDcPaint.Get(), &ptDest, &size, hdc, &ptSrc, 0, &blend, ULW_ALPHA);
}

// Only ps.rcPaint is composed and copied; the rest of the kept image is left as it was.
void CWindowManagerUI::PaintOpaque(const PAINTSTRUCT& ps) noexcept {
    RECT rcClient = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &rcClient);
    const int width = rcClient.right - rcClient.left;
    const int height = rcClient.bottom - rcClient.top;
    if (width <= 0 || height <= 0 || !EnsureOffscreen(width, height, false)) {
        return;
    }
    HDC hdc = m_hDcOffscreen.Get();
    CSelectObjectUI selectBitmap(hdc, m_hbmpOffscreen.Get());
    // 4. compose.
    ComposeOffscreen(ps.rcPaint);
    // 5. copy the painted rectangle to the window.
    ::BitBlt(ps.hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, hdc, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
}

// The frame, in phases (4 and 5 in the two paint paths):
//   1. the update rectangle (none: nothing to paint), begin paint;
//   2. layout when needed, and "windowinit" after the first;
//   3. the pending tab focus;
//   4. compose off screen (ComposeOffscreen);
//   5. per-pixel alpha: alpha repair and present as a layered window; otherwise copy to the window;
//   6. end paint; a layout requested meanwhile asks for the next paint.
void CWindowManagerUI::OnPaint() noexcept {
    // 1.
    RECT rcUpdate = {0, 0, 0, 0};
    // Without an update region there is nothing to validate, so BeginPaint is not called. Without
    // a root, BeginPaint and EndPaint still validate the region so WM_PAINT does not repeat.
    if (!::GetUpdateRect(m_hWnd, &rcUpdate, FALSE)) {
        return;
    }
    PAINTSTRUCT ps = {};
    ::BeginPaint(m_hWnd, &ps);
    if (m_pRoot == nullptr) {
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    // 2. and 3.
    LayoutIfNeeded();
    if (m_bFocusNeeded) {
        MoveTabFocus(true);
    }
    // 4. and 5. A "windowinit" or focus listener may have detached the tree.
    if (m_pRoot != nullptr) {
        if (m_bPerPixelAlpha) {
            PaintPerPixelAlpha(rcUpdate);
        } else {
            PaintOpaque(ps);
        }
    }
    // 6.
    ::EndPaint(m_hWnd, &ps);
    // m_bUpdateNeeded set again during the paint invalidates the whole window for another pass.
    if (m_bUpdateNeeded) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Caret

bool CWindowManagerUI::CreateCaretShape(HBITMAP hBmp, int width, int height) noexcept {
    // m_rcCaret takes the new size at its current top-left even when CreateCaret fails; MoveCaret
    // sets the position.
    const bool ok = ::CreateCaret(m_hWnd, hBmp, width, height) != FALSE;
    m_rcCaret.right = m_rcCaret.left + width;
    m_rcCaret.bottom = m_rcCaret.top + height;
    return ok;
}

// Asking for the current state does nothing. Showing starts the blink timer at the system blink
// rate with the caret visible; hiding stops it and repaints the caret away if it was shown.
bool CWindowManagerUI::ShowCaretBlink(bool show) noexcept {
    if (m_bCaretActive == show) {
        return true;
    }
    m_bCaretActive = show;
    if (show) {
        ::SetTimer(m_hWnd, kCaretTimerId, ::GetCaretBlinkTime(), nullptr);
        m_bCaretShown = true;
        InvalidateArea(m_rcCaret);
    } else {
        ::KillTimer(m_hWnd, kCaretTimerId);
        if (m_bCaretShown) {
            m_bCaretShown = false;
            InvalidateArea(m_rcCaret);
        }
    }
    return true;
}

// If SetCaretPos fails, neither owner nor rectangle changes. Otherwise the old rectangle is
// invalidated before the move and the new one after, so the caret is erased at its old place and
// drawn at the new.
bool CWindowManagerUI::MoveCaret(CControlUI* owner, int x, int y) noexcept {
    if (!::SetCaretPos(x, y)) {
        return false;
    }
    m_pCaretOwner = owner;
    InvalidateArea(m_rcCaret);
    ::OffsetRect(&m_rcCaret, x - m_rcCaret.left, y - m_rcCaret.top);
    InvalidateArea(m_rcCaret);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Window settings

void CWindowManagerUI::SetStartSize(int cx, int cy) noexcept {
    // Sizes are in layout units. The window is resized at once only while no root is attached;
    // later the stored size is only kept.
    m_szInitWindowSize.cx = cx;
    m_szInitWindowSize.cy = cy;
    if (m_pRoot == nullptr && m_hWnd != nullptr) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_Scale.Length(cx), m_Scale.Length(cy),
                       SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

// Only stored; nothing here applies it to the window.
void CWindowManagerUI::SetCornerEllipse(int cx, int cy) noexcept {
    m_szRoundCorner.cx = cx;
    m_szRoundCorner.cy = cy;
}

// Read by OnGetMinMaxInfo, in layout units; 0 keeps the system limit.
void CWindowManagerUI::SetMinTrackSize(int cx, int cy) noexcept {
    m_szMinWindow.cx = cx;
    m_szMinWindow.cy = cy;
}

void CWindowManagerUI::SetMaxTrackSize(int cx, int cy) noexcept {
    m_szMaxWindow.cx = cx;
    m_szMaxWindow.cy = cy;
}

// The stored opacity is clamped: 300 becomes 255 and -5 becomes 0. SetLayeredWindowAttributes is
// looked up in user32 at run time; without it only the stored value changes.
void CWindowManagerUI::SetWindowOpacity(int opacity) noexcept {
    m_nOpacity = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
    if (m_hWnd == nullptr) {
        return;
    }
    using SetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
    const auto setLayered = FindLoadedProc<SetLayeredFn>(L"user32.dll", "SetLayeredWindowAttributes");
    if (setLayered == nullptr) {
        return;
    }
    const LONG exStyle = ::GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    if (opacity < 0 || opacity > 255) {
        ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
    } else {
        ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    }
    // Alpha 0 makes the window fully transparent, 255 opaque.
    setLayered(m_hWnd, 0, static_cast<BYTE>(m_nOpacity), LWA_ALPHA);
}

} // namespace Tamsk
