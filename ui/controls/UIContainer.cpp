/*
 * Implements a control holding an ordered list of child controls plus up to two scroll bars that
 * it creates and deletes itself. SetBounds gives each visible non-floating child the inset rect
 * and places floating ones by offset and relative rule; UpdateScrollBars shows, hides and sizes
 * the vertical bar and re-runs SetBounds when the room changes. Painting clips to the container,
 * then to the inner rect for children, with floating children and bars under the outer clip.
 * Scrolling sets bar positions and shifts non-floating children by the change, and m_bOwnsChildren
 * with m_bDefersDeletion decides how removed children are deleted.
 */
#include "ui/controls/UIContainer.h"

#include <cwchar>
#include <iterator>
#include <cstdlib>

#include "ui/core/UIAttrValue.h"
#include "ui/controls/UIScrollBar.h"
#include "ui/core/UIManager.h"
#include "ui/render/UIRender.h"

namespace Tamsk {

namespace {

// Overlap test: IntersectRect reports FALSE for an empty intersection, so rectangles that only
// share an edge, such as 0..10 and 10..20, do not meet.
bool Meets(const RECT& a, const RECT& b) noexcept {
    RECT tmp;
    return ::IntersectRect(&tmp, &a, &b) != FALSE;
}

// Event codes 9 through 18 count as mouse events; both bounds are exclusive, so 8 and 19 do not.
bool IsMouseEvent(int type) noexcept {
    return type > 8 && type < 19;
}

} // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // The manager may already be going away; children die with the container.
    m_bDefersDeletion = false;
    // Owned children are deleted directly; with ownership off they outlive the container and only
    // the list is emptied.
    if (m_bOwnsChildren) {
        for (int i = 0; i < m_aChildren.Count(); ++i) {
            delete static_cast<CControlUI*>(m_aChildren[i]);
        }
    }
    m_aChildren.Clear();
    // The bars are always the container's own, made with new in EnableScrollBars; deleting a null
    // one does nothing.
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

LPCWSTR CContainerUI::ClassName() const {
    return L"ContainerUI";
}

void* CContainerUI::InterfaceFor(LPCWSTR name) {
    // Only these two names resolve here; a null name skips both comparisons and goes to the base
    // like any other name.
    if (name && wcscmp(name, L"IContainer") == 0) {
        return static_cast<IContainerUI*>(this);
    }
    if (name && wcscmp(name, L"Container") == 0) {
        return static_cast<CContainerUI*>(this);
    }
    return CControlUI::InterfaceFor(name);
}

// RemoveChildAt treats a null result as no child at that index.
CControlUI* CContainerUI::ChildAt(int index) const {
    return static_cast<CControlUI*>(m_aChildren.At(index));
}

int CContainerUI::IndexOfChild(CControlUI* control) const {
    return control ? m_aChildren.IndexOf(control) : -1;
}

bool CContainerUI::MoveChild(CControlUI* control, int index) {
    // The target index counts positions after the child is taken out: with A, B, C, moving A to 2
    // gives B, C, A.
    const int from = IndexOfChild(control);
    // A bad target index would drop the child from the list after taking it out: refuse it first.
    if (from < 0 || index < 0 || index >= m_aChildren.Count()) {
        return false;
    }
    RequestLayout();
    if (!m_aChildren.RemoveAt(from)) {
        return false;
    }
    return m_aChildren.Insert(index, control);
}

int CContainerUI::ChildCount() const {
    return m_aChildren.Count();
}

bool CContainerUI::AddChild(CControlUI* control) {
    return InsertChild(control, m_aChildren.Count());
}

bool CContainerUI::InsertChild(CControlUI* control, int index) {
    // Index may equal Count, which appends and is how AddChild calls this; a null control or an
    // index outside 0..Count returns false and the control is not listed.
    if (!control || index < 0 || index > m_aChildren.Count()) {
        return false;
    }
    // The manager initialises the child's tree against this container before the child is in the
    // list.
    if (m_pManager) {
        m_pManager->InitControlTree(control, this);
    }
    // A hidden container needs no layout; the child is instead marked hidden by inheritance so it
    // matches its parent.
    if (IsVisible()) {
        RequestLayout();
    } else {
        control->SetInheritedVisible(false);
    }
    return m_aChildren.Insert(index, control);
}

void CContainerUI::DisposeChild(CControlUI* control) {
    // Deletion goes to the manager only when deferral is on and a manager is attached; otherwise
    // the child is deleted at once.
    if (m_bDefersDeletion && m_pManager) {
        m_pManager->DeferDelete(control);
    } else {
        delete control;
    }
}

bool CContainerUI::RemoveChild(CControlUI* control) {
    const int index = IndexOfChild(control);
    if (index < 0) {
        return false;
    }
    RequestLayout();
    // Out of the list before it can be deleted: deletion may reach back into this container.
    if (!m_aChildren.RemoveAt(index)) {
        return false;
    }
    // With ownership off the caller keeps the control, which is only unlisted.
    if (m_bOwnsChildren) {
        DisposeChild(control);
    }
    return true;
}

bool CContainerUI::RemoveChildAt(int index) {
    CControlUI* control = ChildAt(index);
    return control ? RemoveChild(control) : false;
}

void CContainerUI::RemoveAllChildren() {
    // The list is copied and emptied before any deletion, so a child whose deletion reaches back
    // into this container finds it already empty.
    CPtrArrayUI children(m_aChildren);
    m_aChildren.Clear();
    if (m_bOwnsChildren) {
        for (int i = 0; i < children.Count(); ++i) {
            DisposeChild(static_cast<CControlUI*>(children[i]));
        }
    }
    RequestLayout();
}

void CContainerUI::AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool initialise) {
    // Children and both bars are attached with this container as their parent before the base
    // attaches the container itself with its own parent.
    for (int i = 0; i < m_aChildren.Count(); ++i) {
        static_cast<CControlUI*>(m_aChildren[i])->AttachManager(manager, this, initialise);
    }
    if (m_pVerticalScrollBar) {
        m_pVerticalScrollBar->AttachManager(manager, this, initialise);
    }
    if (m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar->AttachManager(manager, this, initialise);
    }
    CControlUI::AttachManager(manager, parent, initialise);
}

RECT CContainerUI::InnerRect() const {
    // Paint and WalkControls compare this rect with dirty rects and hit points.
    return Scale().Edges(InnerLayoutRect());
}

RECT CContainerUI::InnerLayoutRect() const {
    // Example: layout 0,0,200,100, inset 5 on every side and a visible vertical bar 10 wide give
    // 5,5,185,95; a hidden or absent bar takes no room.
    RECT rc = m_rcLayout;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    }
    return rc;
}

void CContainerUI::SetBounds(RECT rc) {
    CControlUI::SetBounds(rc);
    if (m_aChildren.IsEmpty()) {
        return;
    }
    // Unlike InnerLayoutRect, this rect leaves the scroll bars out, so every non-floating child
    // gets the full inset area; hidden children are skipped and keep their old bounds.
    const RECT inner = {m_rcLayout.left + m_rcInset.left, m_rcLayout.top + m_rcInset.top,
                        m_rcLayout.right - m_rcInset.right, m_rcLayout.bottom - m_rcInset.bottom};
    for (int i = 0; i < m_aChildren.Count(); ++i) {
        auto* child = static_cast<CControlUI*>(m_aChildren[i]);
        if (!child->IsVisible()) {
            continue;
        }
        if (child->IsFloating()) {
            PlaceFloatingChild(i);
        } else {
            child->SetBounds(inner);
        }
    }
}

void CContainerUI::SetVisible(bool visible) {
    // Children's inherited visibility is only pushed on a real change, and each child gets the
    // resulting IsVisible() rather than the raw argument.
    if (m_bVisible == visible) {
        return;
    }
    CControlUI::SetVisible(visible);
    for (int i = 0; i < m_aChildren.Count(); ++i) {
        static_cast<CControlUI*>(m_aChildren[i])->SetInheritedVisible(IsVisible());
    }
}

void CContainerUI::SetInheritedVisible(bool visible) {
    // No early return here, so the value always reaches every child.
    CControlUI::SetInheritedVisible(visible);
    for (int i = 0; i < m_aChildren.Count(); ++i) {
        static_cast<CControlUI*>(m_aChildren[i])->SetInheritedVisible(IsVisible());
    }
}

void CContainerUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) {
        return;
    }
    CControlUI::SetEnabled(enabled);
    // Every child gets the same value, overwriting any child's own enabled setting.
    for (int i = 0; i < m_aChildren.Count(); ++i) {
        static_cast<CControlUI*>(m_aChildren[i])->SetEnabled(enabled);
    }
    Invalidate();
}

void CContainerUI::SetAcceptsMouse(bool accepts) {
    // The bars follow the container's mouse acceptance; children are not touched.
    if (m_pVerticalScrollBar) {
        m_pVerticalScrollBar->SetAcceptsMouse(accepts);
    }
    if (m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar->SetAcceptsMouse(accepts);
    }
    CControlUI::SetAcceptsMouse(accepts);
}

CControlUI* CContainerUI::WalkControls(FindControlProcUI proc, void* data, UINT flags) {
    // A failing filter ends the search for the whole subtree, children included.
    if ((flags & FindVisible) && !IsVisible()) {
        return nullptr;
    }
    if ((flags & FindEnabled) && !IsEnabled()) {
        return nullptr;
    }
    const bool hitTest = (flags & FindHitTest) != 0;
    if (hitTest) {
        // Hit tests need data to be a POINT inside m_rcItem; null data finds nothing.
        if (!data || !::PtInRect(&m_rcItem, *static_cast<const POINT*>(data))) {
            return nullptr;
        }
        // Children closed to the mouse leave only the bars and the container itself as candidates.
        if (!m_bMouseChildEnabled) {
            CControlUI* result = nullptr;
            if (m_pVerticalScrollBar) {
                result = m_pVerticalScrollBar->WalkControls(proc, data, flags);
            }
            if (!result && m_pHorizontalScrollBar) {
                result = m_pHorizontalScrollBar->WalkControls(proc, data, flags);
            }
            if (!result) {
                result = CControlUI::WalkControls(proc, data, flags);
            }
            return result;
        }
    }
    // Bars are searched before any child, so a bar wins over a child lying under it.
    if (m_pVerticalScrollBar) {
        if (CControlUI* r = m_pVerticalScrollBar->WalkControls(proc, data, flags)) {
            return r;
        }
    }
    if (m_pHorizontalScrollBar) {
        if (CControlUI* r = m_pHorizontalScrollBar->WalkControls(proc, data, flags)) {
            return r;
        }
    }
    // FindSelfFirst tests the container before its children; without it the container is tested
    // last, below.
    if (flags & FindSelfFirst) {
        if (CControlUI* r = CControlUI::WalkControls(proc, data, flags)) {
            return r;
        }
    }
    const RECT inner = InnerRect();
    const int count = m_aChildren.Count();
    const bool topFirst = (flags & FindTopFirst) != 0;
    for (int n = 0; n < count; ++n) {
        // Top-first walks the list backwards, last added first: with 3 children it visits 2, 1, 0.
        const int i = topFirst ? count - 1 - n : n;
        auto* child = static_cast<CControlUI*>(m_aChildren.At(i));
        if (!child) {
            continue;
        }
        CControlUI* r = child->WalkControls(proc, data, flags);
        if (!r) {
            continue;
        }
        // A non-floating child's hit outside the inner rect, for example in the inset or over a
        // bar, is dropped and the next child is tried; floating children may hit anywhere in
        // m_rcItem.
        if (hitTest && !r->IsFloating() && !::PtInRect(&inner, *static_cast<const POINT*>(data))) {
            continue;
        }
        return r;
    }
    if (!(flags & FindSelfFirst)) {
        return CControlUI::WalkControls(proc, data, flags);
    }
    return nullptr;
}

void CContainerUI::HandleEvent(TControlEventUI& event) {
    // With the mouse off, mouse events go to the parent, or to the base handler when there is no
    // parent, and nothing here acts on them.
    if (!m_bMouseEnabled && IsMouseEvent(event.Type)) {
        if (m_pParent) {
            m_pParent->HandleEvent(event);
        } else {
            CControlUI::HandleEvent(event);
        }
        return;
    }
    // Focus changes only set m_bFocused and never reach the base handler.
    if (event.Type == EventSetFocus) {
        m_bFocused = true;
        return;
    }
    if (event.Type == EventKillFocus) {
        m_bFocused = false;
        return;
    }
    const bool vertical =
        m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled();
    const bool horizontal =
        m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() && m_pHorizontalScrollBar->IsEnabled();
    // Keys and wheel scroll only while a visible, enabled bar exists; when both bars qualify, the
    // vertical one is used.
    if (vertical || horizontal) {
        if (event.Type == EventKeyDown) {
            switch (event.chKey) {
            case VK_PRIOR:
                vertical ? ScrollPageUp() : ScrollPageLeft();
                return;
            case VK_NEXT:
                vertical ? ScrollPageDown() : ScrollPageRight();
                return;
            case VK_END:
                vertical ? ScrollToBottom() : ScrollToRightEnd();
                return;
            case VK_HOME:
                vertical ? ScrollToTop() : ScrollToLeftEnd();
                return;
            case VK_UP:
                vertical ? ScrollLineUp() : ScrollLineLeft();
                return;
            case VK_DOWN:
                vertical ? ScrollLineDown() : ScrollLineRight();
                return;
            default:
                break;
            }
        } else if (event.Type == EventScrollWheel) {
            // Low word 0 scrolls back one line, 1 forward one line; other values fall through to
            // the base handler.
            switch (LOWORD(event.wParam)) {
            case 0:
                vertical ? ScrollLineUp() : ScrollLineLeft();
                return;
            case 1:
                vertical ? ScrollLineDown() : ScrollLineRight();
                return;
            default:
                break;
            }
        }
    }
    CControlUI::HandleEvent(event);
}

void CContainerUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    // This class's table is tried first; names it does not know go to the base.
    if (!AttributeTable().Apply(*this, name, value)) {
        CControlUI::ApplyAttribute(name, value);
    }
}

const TAttrTableUI<CControlUI>& CContainerUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    // Built once on first call as function-local statics; the table also holds a pointer to
    // CControlUI's table.
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"inset", F::Rect,
         [](CControlUI& c, LPCWSTR v) { static_cast<CContainerUI&>(c).SetInset(ReadAttrRect(v)); }},
        {L"mousechild", F::Bool,
         [](CControlUI& c, LPCWSTR v) {
             static_cast<CContainerUI&>(c).SetChildrenAcceptMouse(ReadAttrBool(v));
         }},
        {L"vscrollbar", F::Bool,
         [](CControlUI& c, LPCWSTR v) {
             CContainerUI& self = static_cast<CContainerUI&>(c);
             // Passes whether a horizontal bar exists now, so that bar is kept as it is.
             self.EnableScrollBars(ReadAttrBool(v), self.m_pHorizontalScrollBar != nullptr);
         }},
        {L"vscrollbarstyle", F::AttrList,
         [](CControlUI& c, LPCWSTR v) {
             CContainerUI& self = static_cast<CContainerUI&>(c);
             // A style forces the bar on before the attribute list is applied to it.
             self.EnableScrollBars(true, self.m_pHorizontalScrollBar != nullptr);
             if (self.m_pVerticalScrollBar) {
                 self.m_pVerticalScrollBar->ApplyAttributeString(v);
             }
         }},
        {L"hscrollbar", F::Bool,
         [](CControlUI& c, LPCWSTR v) {
             CContainerUI& self = static_cast<CContainerUI&>(c);
             self.EnableScrollBars(self.m_pVerticalScrollBar != nullptr, ReadAttrBool(v));
         }},
        {L"hscrollbarstyle", F::AttrList,
         [](CControlUI& c, LPCWSTR v) {
             CContainerUI& self = static_cast<CContainerUI&>(c);
             self.EnableScrollBars(self.m_pVerticalScrollBar != nullptr, true);
             if (self.m_pHorizontalScrollBar) {
                 self.m_pHorizontalScrollBar->ApplyAttributeString(v);
             }
         }},
        {L"childpadding", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CContainerUI&>(c).SetChildPadding(ReadAttrInt(v)); }},
        {L"scrollstepsize", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CContainerUI&>(c).SetScrollStep(ReadAttrInt(v)); }},
    };
    static const TAttrTableUI<CControlUI> kTable = {L"ContainerUI", &CControlUI::AttributeTable(), kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

void CContainerUI::Paint(HDC hdc, const RECT& dirty) {
    RECT visible;
    // Nothing is drawn when the dirty rect misses the item rect.
    if (!::IntersectRect(&visible, &dirty, &m_rcItem)) {
        return;
    }
    CClipRegionUI outer;
    outer.Begin(hdc, visible);
    CControlUI::Paint(hdc, dirty);

    if (!m_aChildren.IsEmpty()) {
        const RECT inner = InnerRect();
        RECT innerDirty;
        // Children are drawn under the inner clip, only where the dirty rect meets the inner rect.
        if (::IntersectRect(&innerDirty, &dirty, &inner)) {
            CClipRegionUI clip;
            clip.Begin(hdc, innerDirty);
            for (int i = 0; i < m_aChildren.Count(); ++i) {
                auto* child = static_cast<CControlUI*>(m_aChildren[i]);
                if (!child->IsVisible()) {
                    continue;
                }
                const RECT bounds = child->GetBounds();
                if (!Meets(dirty, bounds)) {
                    continue;
                }
                // Floating children may sit outside the inner rect, so they draw under the outer
                // clip, and the inner clip is restored after each one.
                if (child->IsFloating()) {
                    if (!Meets(m_rcItem, bounds)) {
                        continue;
                    }
                    clip.UseOuterClip();
                    child->Paint(hdc, dirty);
                    clip.UseInnerClip();
                } else {
                    if (!Meets(inner, bounds)) {
                        continue;
                    }
                    child->Paint(hdc, dirty);
                }
            }
            clip.End();
        } else {
            for (int i = 0; i < m_aChildren.Count(); ++i) {
                auto* child = static_cast<CControlUI*>(m_aChildren[i]);
                if (!child->IsVisible() || !child->IsFloating()) {
                    continue;
                }
                const RECT bounds = child->GetBounds();
                if (Meets(dirty, bounds) && Meets(m_rcItem, bounds)) {
                    child->Paint(hdc, dirty);
                }
            }
        }
    }
    // Bars are drawn last, over the children, under the outer clip only.
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() &&
        Meets(dirty, m_pVerticalScrollBar->GetBounds())) {
        m_pVerticalScrollBar->Paint(hdc, dirty);
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() &&
        Meets(dirty, m_pHorizontalScrollBar->GetBounds())) {
        m_pHorizontalScrollBar->Paint(hdc, dirty);
    }
    outer.End();
}

RECT CContainerUI::GetInset() const {
    return m_rcInset;
}

void CContainerUI::SetInset(RECT inset) {
    // Inset and padding changes request layout; the ownership and mouse flag setters below only
    // store their value.
    m_rcInset = inset;
    RequestLayout();
}

int CContainerUI::GetChildPadding() const {
    return m_nChildPadding;
}

void CContainerUI::SetChildPadding(int padding) {
    m_nChildPadding = padding;
    RequestLayout();
}

bool CContainerUI::OwnsChildren() const {
    return m_bOwnsChildren;
}

void CContainerUI::SetOwnsChildren(bool owns) {
    m_bOwnsChildren = owns;
}

bool CContainerUI::DefersChildDeletion() const {
    return m_bDefersDeletion;
}

void CContainerUI::SetDefersChildDeletion(bool defers) {
    m_bDefersDeletion = defers;
}

bool CContainerUI::ChildrenAcceptMouse() const {
    return m_bMouseChildEnabled;
}

void CContainerUI::SetChildrenAcceptMouse(bool accepts) {
    m_bMouseChildEnabled = accepts;
}

int CContainerUI::FindSelectableChild(int index, bool forward) const {
    // The index is clamped into 0..count-1 first, so -5 starts at 0 and 99 at the last child.
    const int count = m_aChildren.Count();
    if (count == 0) {
        return -1;
    }
    if (index < 0) {
        index = 0;
    }
    if (index > count - 1) {
        index = count - 1;
    }
    auto selectable = [this](int i) {
        auto* child = static_cast<CControlUI*>(m_aChildren[i]);
        // Selectable means exposing the ListItem interface, visible and enabled.
        return child->InterfaceFor(L"ListItem") != nullptr && child->IsVisible() && child->IsEnabled();
    };
    if (forward) {
        for (int i = index; i < count; ++i) {
            if (selectable(i)) {
                return i;
            }
        }
        return -1;
    }
    for (int i = index; i >= 0; --i) {
        if (selectable(i)) {
            return i;
        }
    }
    // A backward search that finds nothing falls back to a forward search from 0: with 5 children
    // and only child 4 selectable, a search back from 3 returns 4.
    return FindSelectableChild(0, true);
}

SIZE CContainerUI::GetScrollOffset() const {
    // A hidden or absent bar contributes 0.
    SIZE sz = {0, 0};
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        sz.cx = m_pHorizontalScrollBar->GetScrollPos();
    }
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        sz.cy = m_pVerticalScrollBar->GetScrollPos();
    }
    return sz;
}

SIZE CContainerUI::GetScrollRange() const {
    SIZE sz = {0, 0};
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        sz.cx = m_pHorizontalScrollBar->GetScrollRange();
    }
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        sz.cy = m_pVerticalScrollBar->GetScrollRange();
    }
    return sz;
}

void CContainerUI::SetScrollOffset(SIZE offset) {
    int dx = 0;
    int dy = 0;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        const int old = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(offset.cy);
        // The change is measured from the bar after SetScrollPos, so if the bar stores a different
        // value than asked, children move by what it stored.
        dy = m_pVerticalScrollBar->GetScrollPos() - old;
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        const int old = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(offset.cx);
        dx = m_pHorizontalScrollBar->GetScrollPos() - old;
    }
    if (dx == 0 && dy == 0) {
        return;
    }
    for (int i = 0; i < m_aChildren.Count(); ++i) {
        auto* child = static_cast<CControlUI*>(m_aChildren[i]);
        // Hidden and floating children stay put.
        if (!child->IsVisible() || child->IsFloating()) {
            continue;
        }
        // Moving the offset down by 20 shifts each child up by 20 from its layout bounds.
        RECT rc = child->GetLayoutBounds();
        ::OffsetRect(&rc, -dx, -dy);
        child->SetBounds(rc);
    }
    Invalidate();
}

void CContainerUI::SetScrollStep(int step) {
    // Zero or negative steps are ignored and the old step is kept.
    if (step > 0) {
        m_nScrollStep = step;
    }
}

int CContainerUI::GetScrollStep() const {
    return m_nScrollStep;
}

namespace {

int VerticalLine(const CContainerUI& c, CWindowManagerUI* manager) {
    // An explicit step wins; otherwise a line is 8 plus the default font height in units, e.g. 24
    // when ToUnits gives 16, and just 8 when there is no manager or font.
    if (c.GetScrollStep() > 0) {
        return c.GetScrollStep();
    }
    if (!manager) {
        return 8;
    }
    const TFontDataUI* font = manager->DefaultFontInfo();
    return 8 + (font ? manager->Scale().ToUnits(static_cast<int>(font->tm.tmHeight)) : 0);
}

} // namespace

void CContainerUI::ScrollLineUp() {
    SIZE sz = GetScrollOffset();
    sz.cy -= VerticalLine(*this, m_pManager);
    SetScrollOffset(sz);
}

void CContainerUI::ScrollLineDown() {
    SIZE sz = GetScrollOffset();
    sz.cy += VerticalLine(*this, m_pManager);
    SetScrollOffset(sz);
}

namespace {

int VerticalPage(const CContainerUI& c) {
    // Page height is the layout height minus the vertical insets and a visible horizontal bar: 300
    // high with insets 10 and 10 and a bar 12 high gives 268.
    const RECT rc = c.GetLayoutBounds();
    const RECT inset = c.GetInset();
    int page = rc.bottom - rc.top - inset.top - inset.bottom;
    const CScrollBarUI* bar = c.GetHorizontalScrollBar();
    if (bar && bar->IsVisible()) {
        page -= bar->GetFixedHeight();
    }
    return page;
}

int HorizontalPage(const CContainerUI& c) {
    const RECT rc = c.GetLayoutBounds();
    const RECT inset = c.GetInset();
    int page = rc.right - rc.left - inset.left - inset.right;
    const CScrollBarUI* bar = c.GetVerticalScrollBar();
    if (bar && bar->IsVisible()) {
        page -= bar->GetFixedWidth();
    }
    return page;
}

} // namespace

void CContainerUI::ScrollPageUp() {
    SIZE sz = GetScrollOffset();
    sz.cy -= VerticalPage(*this);
    SetScrollOffset(sz);
}

void CContainerUI::ScrollPageDown() {
    SIZE sz = GetScrollOffset();
    sz.cy += VerticalPage(*this);
    SetScrollOffset(sz);
}

void CContainerUI::ScrollToTop() {
    SIZE sz = GetScrollOffset();
    sz.cy = 0;
    SetScrollOffset(sz);
}

void CContainerUI::ScrollToBottom() {
    SIZE sz = GetScrollOffset();
    // A hidden vertical bar gives range 0, and SetScrollOffset ignores a hidden bar anyway.
    sz.cy = GetScrollRange().cy;
    SetScrollOffset(sz);
}

void CContainerUI::ScrollLineLeft() {
    SIZE sz = GetScrollOffset();
    // Horizontal lines ignore the font: the step, or 8 when the step is not positive.
    sz.cx -= m_nScrollStep > 0 ? m_nScrollStep : 8;
    SetScrollOffset(sz);
}

void CContainerUI::ScrollLineRight() {
    SIZE sz = GetScrollOffset();
    sz.cx += m_nScrollStep > 0 ? m_nScrollStep : 8;
    SetScrollOffset(sz);
}

void CContainerUI::ScrollPageLeft() {
    SIZE sz = GetScrollOffset();
    sz.cx -= HorizontalPage(*this);
    SetScrollOffset(sz);
}

void CContainerUI::ScrollPageRight() {
    SIZE sz = GetScrollOffset();
    sz.cx += HorizontalPage(*this);
    SetScrollOffset(sz);
}

void CContainerUI::ScrollToLeftEnd() {
    SIZE sz = GetScrollOffset();
    sz.cx = 0;
    SetScrollOffset(sz);
}

void CContainerUI::ScrollToRightEnd() {
    SIZE sz = GetScrollOffset();
    sz.cx = GetScrollRange().cx;
    SetScrollOffset(sz);
}

void CContainerUI::EnableScrollBars(bool vertical, bool horizontal) {
    // New bars belong to the container, know it as owner, attach to the manager with no parent,
    // and take the manager's VScrollBar or HScrollBar default attributes when any exist.
    auto create = [this](bool isHorizontal) {
        auto* bar = new CScrollBarUI;
        if (isHorizontal) {
            bar->SetHorizontal(true);
        }
        bar->SetOwner(this);
        bar->AttachManager(m_pManager, nullptr, false);
        if (m_pManager) {
            if (LPCWSTR defaults =
                    m_pManager->GetDefaultAttributes(isHorizontal ? L"HScrollBar" : L"VScrollBar")) {
                bar->ApplyAttributeString(defaults);
            }
        }
        return bar;
    };
    // Turning a bar off deletes it; asking for a bar that already exists, or is already absent,
    // changes nothing, but layout is requested either way.
    if (vertical && !m_pVerticalScrollBar) {
        m_pVerticalScrollBar = create(false);
    } else if (!vertical && m_pVerticalScrollBar) {
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    }
    if (horizontal && !m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar = create(true);
    } else if (!horizontal && m_pHorizontalScrollBar) {
        delete m_pHorizontalScrollBar;
        m_pHorizontalScrollBar = nullptr;
    }
    RequestLayout();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const {
    return m_pVerticalScrollBar;
}

CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const {
    return m_pHorizontalScrollBar;
}

void CContainerUI::PlaceFloatingChild(int index) {
    auto* child = static_cast<CControlUI*>(m_aChildren.At(index));
    if (!child || !child->IsVisible() || !child->IsFloating()) {
        return;
    }
    const RECT& b = m_rcLayout;
    const SIZE off = child->GetFloatOffset();
    const int w = child->GetFixedWidth();
    const int h = child->GetFixedHeight();
    RECT rc;
    // A negative offset anchors to the right or bottom edge: inside 0..200, an x offset of -10 and
    // width 50 give left 140 and right 190.
    if (off.cx < 0) {
        rc.left = b.right + off.cx - w;
        rc.right = b.right + off.cx;
    } else {
        rc.left = b.left + off.cx;
        rc.right = rc.left + w;
    }
    rc.top = off.cy < 0 ? b.bottom + off.cy - h : b.top + off.cy;
    rc.bottom = rc.top + h;
    const TRelativeRuleUI rule = child->GetRelativeRule();
    // Growth over the recorded base moves and stretches the child by percent, truncated: base
    // width 100 grown to 200 with move 50 and zoom 100 moves it 50 right and widens it by 100.
    if (rule.bRelative && rule.szBase.cx != 0) {
        const int W = b.right - b.left;
        const int H = b.bottom - b.top;
        const int dw = W - rule.szBase.cx;
        const int dh = H - rule.szBase.cy;
        rc.left += dw * rule.nMoveXPercent / 100;
        rc.top += dh * rule.nMoveYPercent / 100;
        rc.right = rc.left + w + dw * rule.nZoomXPercent / 100;
        rc.bottom = rc.top + h + dh * rule.nZoomYPercent / 100;
    }
    // The current size is stored as the new base whenever the rule is on, including calls where
    // the base width is still 0.
    if (rule.bRelative) {
        child->SetRelativeBase(b.right - b.left, b.bottom - b.top);
    }
    child->SetBounds(rc);
}

void CContainerUI::UpdateScrollBars(RECT rc, int /*neededWidth*/, int neededHeight) {
    // The horizontal bar goes just below rc at its fixed height; neededWidth plays no part.
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        m_pHorizontalScrollBar->SetBounds(
            RECT{rc.left, rc.bottom, rc.right, rc.bottom + m_pHorizontalScrollBar->GetFixedHeight()});
    }
    if (!m_pVerticalScrollBar) {
        return;
    }
    const int height = rc.bottom - rc.top;
    // Content taller than rc with the bar hidden, e.g. 450 needed in 300, shows the bar with range
    // 150 at position 0 and re-lays out; m_bInScrollUpdate is set around that SetBounds, and while
    // set the branch below does not hide the bar.
    if (neededHeight > height && !m_pVerticalScrollBar->IsVisible()) {
        m_pVerticalScrollBar->SetVisible(true);
        m_pVerticalScrollBar->SetScrollRange(neededHeight - height);
        m_pVerticalScrollBar->SetScrollPos(0);
        m_bInScrollUpdate = true;
        SetBounds(m_rcLayout);
        m_bInScrollUpdate = false;
        return;
    }
    if (!m_pVerticalScrollBar->IsVisible()) {
        return;
    }
    const int d = neededHeight - height;
    // Content that fits, outside such a nested pass, hides the bar, resets it and re-lays out with
    // the room it gave back.
    if (d <= 0 && !m_bInScrollUpdate) {
        m_pVerticalScrollBar->SetVisible(false);
        m_pVerticalScrollBar->SetScrollPos(0);
        m_pVerticalScrollBar->SetScrollRange(0);
        SetBounds(m_rcLayout);
        return;
    }
    m_pVerticalScrollBar->SetBounds(
        RECT{rc.right, rc.top, rc.right + m_pVerticalScrollBar->GetFixedWidth(), rc.bottom});
    // An unchanged range leaves position and layout alone.
    if (m_pVerticalScrollBar->GetScrollRange() == d) {
        return;
    }
    const int oldPos = m_pVerticalScrollBar->GetScrollPos();
    // Content that fits (d <= 0 during an update) has nothing to scroll: the range becomes 0 and the bar
    // goes away, rather than offering a range for content that does not exist.
    m_pVerticalScrollBar->SetScrollRange(d > 0 ? d : 0);
    if (m_pVerticalScrollBar->GetScrollRange() == 0) {
        m_pVerticalScrollBar->SetVisible(false);
        m_pVerticalScrollBar->SetScrollPos(0);
    }
    // If the position went down, through the hide above or the bar's own handling of the new
    // range, the children are laid out again to match.
    if (m_pVerticalScrollBar->GetScrollPos() < oldPos) {
        SetBounds(m_rcLayout);
    }
}

} // namespace Tamsk
