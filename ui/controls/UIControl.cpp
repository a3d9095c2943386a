/*
 * Implements the base control and its listener lists. A control keeps its bounds twice: m_rcLayout
 * in layout units and m_rcItem in window pixels, converted through the manager's scale.
 * Visibility, enabled state and focus are per-control flags. Changes reach the screen through
 * Invalidate, RequestLayout and RequestParentLayout, which tell the manager what to repaint or lay
 * out again. Events first pass the control's listeners, then HandleEvent, and anything HandleEvent
 * does not handle goes up to the parent. Painting runs fixed phases clipped to the dirty
 * rectangle, and attributes are applied by name through a static table.
 */
#include "ui/controls/UIControl.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <iterator>

#include "ui/core/UIAttrValue.h"
#include "ui/core/UIManager.h"
#include "ui/render/UIRender.h"

namespace Tamsk {

namespace {

// Narrows area to its overlap with other. With no overlap, area becomes an all-zero rectangle and
// the result is false, which lets callers stop walking the ancestors. Example: area {0,0,100,100}
// and other {50,50,200,200} give {50,50,100,100} and true.
bool IntersectInto(RECT& area, const RECT& other) noexcept {
    RECT out;
    if (!::IntersectRect(&out, &area, &other)) {
        area = RECT{0, 0, 0, 0};
        return false;
    }
    area = out;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Listeners

CEventSourceUI::~CEventSourceUI() {
    // Every entry was stored by Add as a heap copy from Copy(), so the source deletes each one
    // here.
    for (int i = 0; i < m_aDelegates.Count(); ++i) {
        delete static_cast<CDelegateBase*>(m_aDelegates[i]);
    }
}

bool CEventSourceUI::Add(const CDelegateBase& listener) {
    // Add refuses a listener that Equals an existing one and returns false, so adding the same
    // listener twice leaves a single entry.
    for (int i = 0; i < m_aDelegates.Count(); ++i) {
        auto* present = static_cast<CDelegateBase*>(m_aDelegates[i]);
        if (present && present->Equals(listener)) {
            return false;
        }
    }
    // The source stores its own copy, not the caller's object. If the push fails, the copy is
    // deleted and false is returned, so nothing is left allocated.
    CDelegateBase* copy = listener.Copy();
    if (!m_aDelegates.Push(copy)) {
        delete copy;
        return false;
    }
    return true;
}

bool CEventSourceUI::Remove(const CDelegateBase& listener) {
    for (int i = 0; i < m_aDelegates.Count(); ++i) {
        auto* present = static_cast<CDelegateBase*>(m_aDelegates[i]);
        if (present && present->Equals(listener)) {
            // The delegate is deleted before its slot is removed. Only the first matching entry is
            // removed, and the result reports whether RemoveAt succeeded.
            delete present;
            return m_aDelegates.RemoveAt(i);
        }
    }
    return false;
}

bool CEventSourceUI::Run(void* param) {
    // Listeners run in the order they were added. The first one that returns false stops the rest,
    // and Run returns false. An empty list returns true, and null entries are skipped.
    for (int i = 0; i < m_aDelegates.Count(); ++i) {
        auto* listener = static_cast<CDelegateBase*>(m_aDelegates[i]);
        if (listener && !listener->Invoke(param)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Control

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // The destroy listeners receive this pointer before the manager is told through ForgetControl.
    if (m_evDestroy.Count() > 0) {
        m_evDestroy.Run(this);
    }
    if (m_pManager) {
        m_pManager->ForgetControl(this);
    }
}

CUIString CControlUI::GetName() const {
    return m_strName;
}

void CControlUI::SetName(LPCWSTR name) {
    m_strName = name;
}

LPCWSTR CControlUI::ClassName() const {
    return L"ControlUI";
}

void* CControlUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"Control") == 0) {
        return this;
    }
    return nullptr;
}

UINT CControlUI::ControlFlags() const {
    return 0;
}

bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

CWindowManagerUI* CControlUI::GetManager() const {
    return m_pManager;
}

void CControlUI::AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool initialise) {
    m_pManager = manager;
    m_pParent = parent;
    // Initialize runs only when the flag is set and a parent is given, so attaching a root with
    // initialise true does not initialise it here.
    if (initialise && m_pParent) {
        Initialize();
    }
}

CControlUI* CControlUI::GetParent() const {
    return m_pParent;
}

CUIString CControlUI::GetText() const {
    return m_strText;
}

void CControlUI::SetText(LPCWSTR text) {
    // Setting the same text again does not repaint.
    if (m_strText == text) {
        return;
    }
    m_strText = text;
    Invalidate();
}

RECT CControlUI::GetBounds() const {
    return m_rcItem;
}

CDpiScaleUI CControlUI::Scale() const noexcept {
    // Without a manager, a default-constructed scale is used.
    return m_pManager ? m_pManager->Scale() : CDpiScaleUI();
}

RECT CControlUI::InsetPixels(const RECT& inset) const noexcept {
    // The inset is subtracted in layout units before the conversion, so it scales together with
    // the bounds. Example: layout {0,0,100,40} with inset {4,2,4,2} gives {4,2,96,38}, which is
    // then converted by Edges.
    const RECT inner = {m_rcLayout.left + inset.left, m_rcLayout.top + inset.top,
                        m_rcLayout.right - inset.right, m_rcLayout.bottom - inset.bottom};
    return Scale().Edges(inner);
}

void CControlUI::SetBounds(RECT rc) {
    // An inverted rectangle is collapsed to zero width or height. This keeps the fixed sizes
    // derived below from going negative.
    if (rc.right < rc.left) {
        rc.right = rc.left;
    }
    if (rc.bottom < rc.top) {
        rc.bottom = rc.top;
    }
    const RECT pixels = Scale().Edges(rc);
    // The repaint area starts from the old pixel rectangle, or from the new one if the control had
    // no bounds yet. Both the old and the new position are repainted.
    RECT area = IsEmptyRect(m_rcItem) ? pixels : m_rcItem;
    m_rcLayout = rc;
    m_rcItem = pixels;
    // Without a manager, the rectangles are stored but no listeners, float bookkeeping or repaint
    // follow.
    if (!m_pManager) {
        return;
    }
    // Guards against re-entry. If a size listener calls SetBounds again, the listeners are not run
    // a second time.
    if (!m_bInSizeNotify) {
        m_bInSizeNotify = true;
        if (m_evSize.Count() > 0) {
            m_evSize.Run(this);
        }
        m_bInSizeNotify = false;
    }
    if (m_bFloat && m_pParent) {
        const RECT p = m_pParent->GetLayoutBounds();
        // The float offset is measured again from the new rectangle and keeps its anchor side. A
        // non-negative offset counts from the parent's left or top edge, a negative one from its
        // right or bottom edge. Example: parent {0,0,300,200}, rc {250,10,290,40}, old offset
        // (-10,5) give an offset of (290-300, 10-0) = (-10,10) and a fixed size of 40x30.
        m_szFloatOffset.cx = m_szFloatOffset.cx >= 0 ? rc.left - p.left : rc.right - p.right;
        m_szFloatOffset.cy = m_szFloatOffset.cy >= 0 ? rc.top - p.top : rc.bottom - p.bottom;
        m_nFixedWidth = rc.right - rc.left;
        m_nFixedHeight = rc.bottom - rc.top;
    }
    m_bLayoutPending = false;
    // The area becomes the union of the old and new pixel rectangles, so moving a control repaints
    // both where it was and where it is.
    area.left = (std::min)(area.left, pixels.left);
    area.top = (std::min)(area.top, pixels.top);
    area.right = (std::max)(area.right, pixels.right);
    area.bottom = (std::max)(area.bottom, pixels.bottom);
    // The union is clipped against the pixel bounds of every ancestor. If any clip leaves nothing,
    // no repaint is requested.
    for (CControlUI* p = m_pParent; p; p = p->GetParent()) {
        if (!IntersectInto(area, p->GetBounds())) {
            return;
        }
    }
    m_pManager->InvalidateArea(area);
}

int CControlUI::GetWidth() const {
    return m_rcItem.right - m_rcItem.left;
}

int CControlUI::GetHeight() const {
    return m_rcItem.bottom - m_rcItem.top;
}

int CControlUI::GetLeft() const {
    return m_rcItem.left;
}

int CControlUI::GetTop() const {
    return m_rcItem.top;
}

RECT CControlUI::GetPadding() const {
    return m_rcPadding;
}

void CControlUI::SetPadding(RECT rc) {
    m_rcPadding = rc;
    RequestParentLayout();
}

SIZE CControlUI::GetFloatOffset() const {
    return m_szFloatOffset;
}

void CControlUI::SetFloatOffset(int cx, int cy) {
    m_szFloatOffset.cx = cx;
    m_szFloatOffset.cy = cy;
    // A floating control asks for its own layout, and an in-flow control asks its parent. The same
    // split is used by the size setters below.
    if (m_bFloat) {
        RequestLayout();
    } else {
        RequestParentLayout();
    }
}

int CControlUI::GetFixedWidth() const {
    return m_nFixedWidth;
}

void CControlUI::SetFixedWidth(int cx) {
    // A negative width is ignored and the previous value kept. The "pos" attribute relies on this
    // when it passes -1.
    if (cx < 0) {
        return;
    }
    m_nFixedWidth = cx;
    if (m_bFloat) {
        RequestLayout();
    } else {
        RequestParentLayout();
    }
}

int CControlUI::GetFixedHeight() const {
    return m_nFixedHeight;
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) {
        return;
    }
    m_nFixedHeight = cy;
    if (m_bFloat) {
        RequestLayout();
    } else {
        RequestParentLayout();
    }
}

void CControlUI::SetSizeLimit(int& limit, int value) {
    // A value equal to the current one, or a negative value, is ignored and no layout is
    // requested. Only the four min/max setters use this helper.
    if (value == limit || value < 0) {
        return;
    }
    limit = value;
    if (m_bFloat) {
        RequestLayout();
    } else {
        RequestParentLayout();
    }
}

void CControlUI::SetMinWidth(int cx) {
    SetSizeLimit(m_nMinWidth, cx);
}

void CControlUI::SetMaxWidth(int cx) {
    SetSizeLimit(m_nMaxWidth, cx);
}

void CControlUI::SetMinHeight(int cy) {
    SetSizeLimit(m_nMinHeight, cy);
}

void CControlUI::SetMaxHeight(int cy) {
    SetSizeLimit(m_nMaxHeight, cy);
}

int CControlUI::GetMinWidth() const {
    return m_nMinWidth;
}

int CControlUI::GetMaxWidth() const {
    return m_nMaxWidth;
}

int CControlUI::GetMinHeight() const {
    return m_nMinHeight;
}

int CControlUI::GetMaxHeight() const {
    return m_nMaxHeight;
}

void CControlUI::SetRelativeRule(int moveX, int moveY, int zoomX, int zoomY) {
    // This always turns relative mode on. The base size is set separately through SetRelativeBase.
    m_tRelativeRule.bRelative = true;
    m_tRelativeRule.nMoveXPercent = moveX;
    m_tRelativeRule.nMoveYPercent = moveY;
    m_tRelativeRule.nZoomXPercent = zoomX;
    m_tRelativeRule.nZoomYPercent = zoomY;
}

void CControlUI::SetRelativeBase(int cx, int cy) {
    m_tRelativeRule.szBase.cx = cx;
    m_tRelativeRule.szBase.cy = cy;
}

TRelativeRuleUI CControlUI::GetRelativeRule() const {
    return m_tRelativeRule;
}

bool CControlUI::HasRelativeRule() const {
    return m_tRelativeRule.bRelative;
}

CUIString CControlUI::GetToolTip() const {
    return m_strToolTip;
}

void CControlUI::SetToolTip(LPCWSTR text) {
    CUIString tip(text);
    // Every "<n>" becomes a CRLF. Example: "Open<n>file" gives a two-line tooltip.
    tip.ReplaceAll(L"<n>", L"\r\n");
    m_strToolTip = tip;
}

void CControlUI::SetToolTipWidth(int width) {
    m_nToolTipWidth = width;
}

int CControlUI::GetToolTipWidth() const {
    return m_nToolTipWidth;
}

wchar_t CControlUI::GetShortcut() const {
    return m_chShortcut;
}

void CControlUI::SetShortcut(wchar_t ch) {
    m_chShortcut = ch;
}

bool CControlUI::WantsContextMenu() const {
    return m_bMenuUsed;
}

void CControlUI::SetWantsContextMenu(bool wants) {
    m_bMenuUsed = wants;
}

CUIString CControlUI::GetUserData() const {
    return m_strUserData;
}

void CControlUI::SetUserData(LPCWSTR text) {
    m_strUserData = text;
}

UINT_PTR CControlUI::GetTag() const {
    return m_uTag;
}

void CControlUI::SetTag(UINT_PTR tag) {
    m_uTag = tag;
}

bool CControlUI::IsVisible() const {
    // A control counts as visible only when both its own flag and the flag inherited from its
    // container are set.
    return m_bVisible && m_bInheritedVisible;
}

void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible) {
        return;
    }
    // Layout is requested only when the effective visibility changes. Hiding a control whose
    // container already hides it sets the flag without a relayout.
    const bool wasVisible = IsVisible();
    m_bVisible = visible;
    // Any change of the own flag drops the focus flag. The manager's focus is cleared only when
    // hiding the control that holds it.
    m_bFocused = false;
    if (!visible && m_pManager && m_pManager->GetFocusControl() == this) {
        m_pManager->SetFocusControl(nullptr);
    }
    if (IsVisible() != wasVisible) {
        RequestParentLayout();
    }
}

void CControlUI::SetInheritedVisible(bool visible) {
    // Unlike SetVisible, this has no equality check and never requests a layout.
    m_bInheritedVisible = visible;
    if (!visible && m_pManager && m_pManager->GetFocusControl() == this) {
        m_pManager->SetFocusControl(nullptr);
    }
}

bool CControlUI::IsEnabled() const {
    return m_bEnabled;
}

void CControlUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) {
        return;
    }
    m_bEnabled = enabled;
    Invalidate();
}

bool CControlUI::AcceptsMouse() const {
    return m_bMouseEnabled;
}

void CControlUI::SetAcceptsMouse(bool accepts) {
    m_bMouseEnabled = accepts;
}

bool CControlUI::AcceptsKeyboard() const {
    return m_bKeyboardEnabled;
}

void CControlUI::SetAcceptsKeyboard(bool accepts) {
    m_bKeyboardEnabled = accepts;
}

bool CControlUI::HasFocus() const {
    return m_bFocused;
}

void CControlUI::TakeFocus() {
    if (m_pManager) {
        m_pManager->SetFocusControl(this);
    }
}

bool CControlUI::IsFloating() const {
    return m_bFloat;
}

void CControlUI::SetFloating(bool floating) {
    if (m_bFloat == floating) {
        return;
    }
    m_bFloat = floating;
    RequestParentLayout();
}

CControlUI* CControlUI::WalkControls(FindControlProcUI proc, void* data, UINT flags) {
    // The filters apply in order: visibility, enabled state, then hit-testing. A hit test needs
    // data to point at a POINT in window pixels and the control to accept the mouse. The result is
    // whatever proc returns, or null if there is no proc.
    if ((flags & FindVisible) && !IsVisible()) {
        return nullptr;
    }
    if ((flags & FindEnabled) && !IsEnabled()) {
        return nullptr;
    }
    if (flags & FindHitTest) {
        if (!m_bMouseEnabled || !data || !::PtInRect(&m_rcItem, *static_cast<const POINT*>(data))) {
            return nullptr;
        }
    }
    return proc ? proc(this, data) : nullptr;
}

void CControlUI::Initialize() {
    // The OnInitialize hook runs before the init listeners.
    OnInitialize();
    if (m_evInit.Count() > 0) {
        m_evInit.Run(this);
    }
}

void CControlUI::OnInitialize() {}

void CControlUI::DispatchEvent(TControlEventUI& event) {
    // A listener returning false vetoes the event, and HandleEvent is then skipped.
    if (m_evEvent.Run(&event)) {
        HandleEvent(event);
    }
}

void CControlUI::HandleEvent(TControlEventUI& event) {
    // Handled cases return at once. Everything else goes to the parent's HandleEvent, including a
    // context menu on a control that does not want menus, so events bubble up to the root.
    switch (event.Type) {
    case EventSetCursor:
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return;
    case EventSetFocus:
        m_bFocused = true;
        Invalidate();
        return;
    case EventKillFocus:
        m_bFocused = false;
        Invalidate();
        return;
    case EventTimer:
        if (m_pManager) {
            m_pManager->RaiseNotification(this, L"timer", event.wParam, event.lParam);
        }
        return;
    case EventContextMenu:
        if (m_bMenuUsed) {
            if (m_pManager) {
                m_pManager->RaiseNotification(this, L"menu", event.wParam, event.lParam);
            }
            return;
        }
        break;
    default:
        break;
    }
    if (m_pParent) {
        m_pParent->HandleEvent(event);
    }
}

void CControlUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    (void)AttributeTable().Apply(*this, name, value);
}

const TAttrTableUI<CControlUI>& CControlUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"pos", F::Rect,
         [](CControlUI& c, LPCWSTR v) {
             // The offset takes left when it is non-negative, otherwise right; top and bottom are
             // chosen the same way. Example: "10,20,110,50" gives an offset of (10,20), a width of
             // 100 and a height of 30.
             const RECT rc = ReadAttrRect(v);
             c.SetFloatOffset(rc.left >= 0 ? rc.left : rc.right, rc.top >= 0 ? rc.top : rc.bottom);
             // The differences are taken in 64 bits: saturated coordinates must not overflow into a size.
             const long long w = static_cast<long long>(rc.right) - rc.left;
             const long long h = static_cast<long long>(rc.bottom) - rc.top;
             // A difference above INT_MAX is capped. One below INT_MIN becomes -1, which the
             // fixed-size setters ignore.
             c.SetFixedWidth(w > INT_MAX ? INT_MAX : static_cast<int>(w < INT_MIN ? -1 : w));
             c.SetFixedHeight(h > INT_MAX ? INT_MAX : static_cast<int>(h < INT_MIN ? -1 : h));
         }},
        {L"relativepos", F::IntList,
         [](CControlUI& c, LPCWSTR v) {
             int n[4];
             ReadAttrIntList(v, n, 4);
             c.SetRelativeRule(n[0], n[1], n[2], n[3]);
         }},
        {L"padding", F::Rect, [](CControlUI& c, LPCWSTR v) { c.SetPadding(ReadAttrRect(v)); }},
        {L"bkcolor", F::BackColor, [](CControlUI& c, LPCWSTR v) { c.SetBkColor(ReadAttrColor(v, true)); }},
        {L"bkcolor1", F::BackColor, [](CControlUI& c, LPCWSTR v) { c.SetBkColor(ReadAttrColor(v, true)); }},
        {L"bkcolor2", F::BackColor, [](CControlUI& c, LPCWSTR v) { c.SetBkColor2(ReadAttrColor(v, true)); }},
        {L"bkcolor3", F::BackColor, [](CControlUI& c, LPCWSTR v) { c.SetBkColor3(ReadAttrColor(v, true)); }},
        {L"bordercolor", F::Color,
         [](CControlUI& c, LPCWSTR v) { c.SetBorderColor(ReadAttrColor(v, false)); }},
        {L"focusbordercolor", F::Color,
         [](CControlUI& c, LPCWSTR v) { c.SetFocusBorderColor(ReadAttrColor(v, false)); }},
        {L"colorhsl", F::Bool, [](CControlUI& c, LPCWSTR v) { c.SetColorHsl(ReadAttrBool(v)); }},
        {L"bordersize", F::IntOrRect,
         [](CControlUI& c, LPCWSTR v) {
             // Without a comma, a single size applies and the per-side sizes are cleared, as in
             // "2". With a comma, as in "1,0,1,0", only the per-side sizes are set and the single
             // size is left alone.
             if (wcschr(v, L',') == nullptr) {
                 c.SetBorderSize(ReadAttrInt(v));
                 c.SetBorderSides(RECT{0, 0, 0, 0});
             } else {
                 c.SetBorderSides(ReadAttrRect(v));
             }
         }},
        {L"leftbordersize", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetLeftBorderSize(ReadAttrInt(v)); }},
        {L"topbordersize", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetTopBorderSize(ReadAttrInt(v)); }},
        {L"rightbordersize", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetRightBorderSize(ReadAttrInt(v)); }},
        {L"bottombordersize", F::Int,
         [](CControlUI& c, LPCWSTR v) { c.SetBottomBorderSize(ReadAttrInt(v)); }},
        {L"borderstyle", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetBorderStyle(ReadAttrInt(v)); }},
        {L"borderround", F::Size, [](CControlUI& c, LPCWSTR v) { c.SetBorderRound(ReadAttrSize(v)); }},
        {L"bkimage", F::Image, [](CControlUI& c, LPCWSTR v) { c.SetBkImage(v); }},
        {L"width", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetFixedWidth(ReadAttrInt(v)); }},
        {L"height", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetFixedHeight(ReadAttrInt(v)); }},
        {L"minwidth", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetMinWidth(ReadAttrInt(v)); }},
        {L"minheight", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetMinHeight(ReadAttrInt(v)); }},
        {L"maxwidth", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetMaxWidth(ReadAttrInt(v)); }},
        {L"maxheight", F::Int, [](CControlUI& c, LPCWSTR v) { c.SetMaxHeight(ReadAttrInt(v)); }},
        {L"name", F::Text, [](CControlUI& c, LPCWSTR v) { c.SetName(v); }},
        {L"text", F::Text, [](CControlUI& c, LPCWSTR v) { c.SetText(v); }},
        {L"tooltip", F::Text, [](CControlUI& c, LPCWSTR v) { c.SetToolTip(v); }},
        {L"userdata", F::Text, [](CControlUI& c, LPCWSTR v) { c.SetUserData(v); }},
        {L"enabled", F::Bool, [](CControlUI& c, LPCWSTR v) { c.SetEnabled(ReadAttrBool(v)); }},
        {L"mouse", F::Bool, [](CControlUI& c, LPCWSTR v) { c.SetAcceptsMouse(ReadAttrBool(v)); }},
        {L"keyboard", F::Bool, [](CControlUI& c, LPCWSTR v) { c.SetAcceptsKeyboard(ReadAttrBool(v)); }},
        {L"visible", F::Bool, [](CControlUI& c, LPCWSTR v) { c.SetVisible(ReadAttrBool(v)); }},
        {L"float", F::Bool, [](CControlUI& c, LPCWSTR v) { c.SetFloating(ReadAttrBool(v)); }},
        {L"shortcut", F::Char, [](CControlUI& c, LPCWSTR v) { c.SetShortcut(v[0]); }},
        {L"menu", F::Bool, [](CControlUI& c, LPCWSTR v) { c.SetWantsContextMenu(ReadAttrBool(v)); }},
        {L"virtualwnd", F::Text, [](CControlUI& c, LPCWSTR v) { c.SetVirtualWindow(v); }},
    };
    // The entries and the table are function-local statics, built once on the first call and
    // shared by every control.
    static const TAttrTableUI<CControlUI> kTable = {L"ControlUI", nullptr, kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

SIZE CControlUI::MeasureSize(SIZE /*available*/) {
    // The default measurement ignores the available size and returns the fixed width and height.
    return SIZE{m_nFixedWidth, m_nFixedHeight};
}

void CControlUI::Paint(HDC hdc, const RECT& dirty) {
    // m_rcPaint becomes the overlap of the dirty area and the bounds. Later phases and
    // DrawImageDescriptor use it, and with no overlap nothing is painted.
    if (!::IntersectRect(&m_rcPaint, &dirty, &m_rcItem)) {
        return;
    }
    // Phases, in this order: back colour, back image, state image, caption, outline.
    if (m_szBorderRound.cx > 0 || m_szBorderRound.cy > 0) {
        const SIZE round = Scale().Lengths(m_szBorderRound);
        CClipRegionUI clip;
        clip.Begin(hdc, m_rcPaint, m_rcItem, round.cx, round.cy);
        PaintBackColor(hdc);
        PaintBackImage(hdc);
        PaintStateImage(hdc);
        PaintCaption(hdc);
        PaintOutline(hdc);
        clip.End();
    } else {
        PaintBackColor(hdc);
        PaintBackImage(hdc);
        PaintStateImage(hdc);
        PaintCaption(hdc);
        PaintOutline(hdc);
    }
}

void CControlUI::PaintBackColor(HDC hdc) {
    // A zero first colour means no background. One colour fills, two colours draw one gradient
    // over the whole item, and three colours split the item into two gradients.
    if (m_dwBackColor == 0) {
        return;
    }
    if (m_dwBackColor2 == 0) {
        const DWORD color = AdjustedColor(m_dwBackColor);
        // An opaque colour covers whatever lies below, so only the dirty part needs it.
        CRendererUI::FillColor(hdc, (m_dwBackColor >= 0xFF000000) ? m_rcPaint : m_rcItem, color);
        return;
    }
    if (m_dwBackColor3 == 0) {
        CRendererUI::FillGradient(hdc, m_rcItem, AdjustedColor(m_dwBackColor), AdjustedColor(m_dwBackColor2),
                                  true, 16);
        return;
    }
    RECT upper = m_rcItem;
    // The split falls at the midpoint. Example: top 0 and bottom 101 give an upper half of 0..50
    // and a lower half of 50..101.
    upper.bottom = (m_rcItem.top + m_rcItem.bottom) / 2;
    RECT lower = m_rcItem;
    lower.top = upper.bottom;
    CRendererUI::FillGradient(hdc, upper, AdjustedColor(m_dwBackColor), AdjustedColor(m_dwBackColor2), true,
                              8);
    CRendererUI::FillGradient(hdc, lower, AdjustedColor(m_dwBackColor2), AdjustedColor(m_dwBackColor3), true,
                              8);
}

void CControlUI::PaintBackImage(HDC hdc) {
    if (m_strBkImage.IsBlank()) {
        return;
    }
    // A descriptor that fails to draw is cleared, so later paints do not try it again.
    if (!DrawImageDescriptor(hdc, m_strBkImage.Text())) {
        m_strBkImage.Clear();
    }
}

void CControlUI::PaintStateImage(HDC /*hdc*/) {}

void CControlUI::PaintCaption(HDC /*hdc*/) {}

void CControlUI::PaintOutline(HDC hdc) {
    // Nothing is drawn when both border colours are zero.
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0) {
        return;
    }
    const bool round = m_szBorderRound.cx > 0 || m_szBorderRound.cy > 0;
    const CDpiScaleUI scale = Scale();
    const int size = scale.Length(m_nBorderSize);
    // Rounded corners take precedence. Next comes the focus colour on a focused control, then the
    // per-side sizes whenever any of them is positive, and last the plain single-size rectangle.
    if (m_nBorderSize > 0 && round) {
        const DWORD color =
            (m_bFocused && m_dwFocusBorderColor != 0) ? m_dwFocusBorderColor : m_dwBorderColor;
        const SIZE ellipse = scale.Lengths(m_szBorderRound);
        CRendererUI::StrokeRoundRect(hdc, m_rcItem, size, ellipse.cx, ellipse.cy, AdjustedColor(color));
        return;
    }
    if (m_bFocused && m_dwFocusBorderColor != 0 && m_nBorderSize > 0) {
        CRendererUI::StrokeRect(hdc, m_rcItem, size, AdjustedColor(m_dwFocusBorderColor));
        return;
    }
    const RECT s = scale.Lengths(m_rcBorderSides);
    if (s.left > 0 || s.top > 0 || s.right > 0 || s.bottom > 0) {
        const DWORD color = AdjustedColor(m_dwBorderColor);
        const RECT& b = m_rcItem;
        if (s.left > 0) {
            CRendererUI::StrokeLine(hdc, RECT{b.left, b.top, b.left, b.bottom}, s.left, color,
                                    m_nBorderStyle);
        }
        if (s.top > 0) {
            CRendererUI::StrokeLine(hdc, RECT{b.left, b.top, b.right, b.top}, s.top, color, m_nBorderStyle);
        }
        if (s.right > 0) {
            CRendererUI::StrokeLine(hdc, RECT{b.right, b.top, b.right, b.bottom}, s.right, color,
                                    m_nBorderStyle);
        }
        if (s.bottom > 0) {
            CRendererUI::StrokeLine(hdc, RECT{b.left, b.bottom, b.right, b.bottom}, s.bottom, color,
                                    m_nBorderStyle);
        }
        return;
    }
    if (m_nBorderSize > 0) {
        CRendererUI::StrokeRect(hdc, m_rcItem, size, AdjustedColor(m_dwBorderColor));
    }
}

void CControlUI::PaintAfterChildren(HDC /*hdc*/, const RECT& /*dirty*/) {}

bool CControlUI::VisibleArea(RECT& area) const {
    // Starts from the pixel bounds and clips them by each ancestor. Any empty overlap, or an empty
    // final area, returns false.
    area = m_rcItem;
    for (CControlUI* p = m_pParent; p; p = p->GetParent()) {
        if (!IntersectInto(area, p->GetBounds())) {
            return false;
        }
    }
    return !IsEmptyRect(area);
}

void CControlUI::Invalidate() {
    // A hidden control, or one clipped away by its ancestors, requests no repaint.
    if (!IsVisible()) {
        return;
    }
    RECT area;
    if (VisibleArea(area) && m_pManager) {
        m_pManager->InvalidateArea(area);
    }
}

void CControlUI::RequestLayout() {
    // A hidden control neither marks a pending layout nor tells the manager.
    if (!IsVisible()) {
        return;
    }
    m_bLayoutPending = true;
    Invalidate();
    if (m_pManager) {
        m_pManager->MarkLayoutNeeded();
    }
}

void CControlUI::RequestParentLayout() {
    // The parent is marked for layout and repainted, while a root marks itself. The manager is
    // told in both cases.
    if (m_pParent) {
        m_pParent->RequestLayout();
        m_pParent->Invalidate();
    } else {
        RequestLayout();
    }
    if (m_pManager) {
        m_pManager->MarkLayoutNeeded();
    }
}

DWORD CControlUI::AdjustedColor(DWORD color) const {
    // Colours pass through unchanged unless HSL adjustment is on. When it is on, h, s and l start
    // at 180, 100 and 100, go through the manager's ColorAdjustValues, and are then applied by the
    // renderer.
    if (!m_bColorHsl) {
        return color;
    }
    short h = 180;
    short s = 100;
    short l = 100;
    CWindowManagerUI::ColorAdjustValues(h, s, l);
    return CRendererUI::AdjustColorHsl(color, h, s, l);
}

bool CControlUI::DrawImageDescriptor(HDC hdc, LPCWSTR descriptor, LPCWSTR modifier) {
    // The image is drawn within the item and clipped to m_rcPaint, which holds the value left by
    // the most recent Paint.
    return CRendererUI::DrawImageDescriptor(hdc, m_pManager, m_rcItem, m_rcPaint, descriptor, modifier);
}

void CControlUI::ApplyAttributeString(LPCWSTR text) {
    (void)WalkAttributeList(
        text,
        [](const wchar_t* name, const wchar_t* value, std::size_t, void* self) {
            // Each name and value pair goes through the virtual ApplyAttribute, so a derived
            // class's override receives it.
            static_cast<CControlUI*>(self)->ApplyAttribute(name, value);
        },
        this);
}

CUIString CControlUI::GetVirtualWindow() const {
    // A blank name falls back to the nearest ancestor that has one, and to an empty string at the
    // root.
    if (!m_strVirtualWnd.IsBlank()) {
        return m_strVirtualWnd;
    }
    return m_pParent ? m_pParent->GetVirtualWindow() : CUIString();
}

void CControlUI::SetVirtualWindow(LPCWSTR name) {
    m_strVirtualWnd = name;
    // Giving any control a virtual window name turns virtual windows on in its manager.
    if (m_pManager) {
        m_pManager->UseVirtualWindows(true);
    }
}

template <class T> void CControlUI::ChangeAndInvalidate(T& field, T value) {
    // Setting a field to its current value does nothing and triggers no repaint.
    if (field == value) {
        return;
    }
    field = value;
    Invalidate();
}

void CControlUI::SetBkColor(DWORD color) {
    ChangeAndInvalidate(m_dwBackColor, color);
}

void CControlUI::SetBkColor2(DWORD color) {
    ChangeAndInvalidate(m_dwBackColor2, color);
}

void CControlUI::SetBkColor3(DWORD color) {
    ChangeAndInvalidate(m_dwBackColor3, color);
}

void CControlUI::SetBorderColor(DWORD color) {
    ChangeAndInvalidate(m_dwBorderColor, color);
}

void CControlUI::SetFocusBorderColor(DWORD color) {
    ChangeAndInvalidate(m_dwFocusBorderColor, color);
}

void CControlUI::SetColorHsl(bool adjust) {
    ChangeAndInvalidate(m_bColorHsl, adjust);
}

void CControlUI::SetBorderSize(int size) {
    ChangeAndInvalidate(m_nBorderSize, size);
}

void CControlUI::SetBkImage(LPCWSTR descriptor) {
    if (m_strBkImage == descriptor) {
        return;
    }
    m_strBkImage = descriptor;
    Invalidate();
}

void CControlUI::SetForeImage(LPCWSTR descriptor) {
    if (m_strForeImage == descriptor) {
        return;
    }
    m_strForeImage = descriptor;
    Invalidate();
}

void CControlUI::SetBorderSides(RECT sides) {
    // The border-side, style and round setters always repaint, even when the value has not
    // changed.
    m_rcBorderSides = sides;
    Invalidate();
}

void CControlUI::SetLeftBorderSize(int size) {
    m_rcBorderSides.left = size;
    Invalidate();
}

void CControlUI::SetTopBorderSize(int size) {
    m_rcBorderSides.top = size;
    Invalidate();
}

void CControlUI::SetRightBorderSize(int size) {
    m_rcBorderSides.right = size;
    Invalidate();
}

void CControlUI::SetBottomBorderSize(int size) {
    m_rcBorderSides.bottom = size;
    Invalidate();
}

void CControlUI::SetBorderStyle(int style) {
    m_nBorderStyle = style;
    Invalidate();
}

void CControlUI::SetBorderRound(SIZE round) {
    m_szBorderRound = round;
    Invalidate();
}

} // namespace Tamsk
