/*
 * Provides two containers. CTabLayoutUI keeps a selected index, m_nCurSel, over its children: it
 * hides added children that are not selected, and shifts or resets the index as children are
 * inserted and removed. SelectIndex switches visibility and focus, then raises "tabselect".
 * SetBounds sizes only the selected child, plus any floating children, into the inset area.
 * CChildLayoutUI builds its single child from a skin file during Initialize; a counter shared by
 * every child layout refuses builds nested more than 16 deep.
 */
#include "ui/controls/UITabLayout.h"

#include <cwchar>
#include <iterator>

#include "ui/core/UIAttrValue.h"
#include "ui/core/UIDlgBuilder.h"
#include "ui/core/UIManager.h"

namespace Tamsk {

// ---------------------------------------------------------------------------------------------------------
// Tab layout

LPCWSTR CTabLayoutUI::ClassName() const {
    return L"TabLayoutUI";
}

void* CTabLayoutUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"TabLayout") == 0) {
        return static_cast<CTabLayoutUI*>(this);
    }
    return CContainerUI::InterfaceFor(name);
}

bool CTabLayoutUI::AddChild(CControlUI* control) {
    // The container's own add would come back through the virtual InsertChild below.
    if (!CContainerUI::InsertChild(control, ChildCount())) {
        return false;
    }
    // The first visible child added becomes the selection. Every later child, and any invisible
    // one while nothing is selected, is hidden.
    if (m_nCurSel == -1 && control->IsVisible()) {
        m_nCurSel = IndexOfChild(control);
    } else {
        control->SetVisible(false);
    }
    return true;
}

bool CTabLayoutUI::InsertChild(CControlUI* control, int index) {
    if (!CContainerUI::InsertChild(control, index)) {
        return false;
    }
    // With the selection at 2, inserting at 5 hides the new child, while inserting at 2 or before
    // moves the old selection to 3, which m_nCurSel follows.
    if (m_nCurSel == -1 && control->IsVisible()) {
        m_nCurSel = IndexOfChild(control);
    } else if (m_nCurSel == -1 || m_nCurSel < index) {
        control->SetVisible(false);
    } else {
        ++m_nCurSel;
    }
    return true;
}

bool CTabLayoutUI::RemoveChild(CControlUI* control) {
    if (!control) {
        return false;
    }
    // The index must be read before removal, because the child can no longer be found afterwards.
    const int index = IndexOfChild(control);
    if (!CContainerUI::RemoveChild(control)) {
        return false;
    }
    // Removing the selected child selects and shows the first remaining one, or leaves nothing
    // selected when the container is now empty. Removing an earlier child shifts the selection
    // down by one.
    if (index == m_nCurSel) {
        if (ChildCount() == 0) {
            m_nCurSel = -1;
        } else {
            m_nCurSel = 0;
            ChildAt(0)->SetVisible(true);
        }
        RequestParentLayout();
    } else if (index < m_nCurSel) {
        --m_nCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAllChildren() {
    // The selection is reset before the base removes the children, so it never names a child that
    // is gone.
    m_nCurSel = -1;
    CContainerUI::RemoveAllChildren();
    RequestParentLayout();
}

bool CTabLayoutUI::SelectChild(CControlUI* control) {
    const int index = IndexOfChild(control);
    // A control that is not a child makes this return false without changing the selection.
    return index < 0 ? false : SelectIndex(index);
}

bool CTabLayoutUI::SelectIndex(int index) {
    if (index < 0 || index >= ChildCount()) {
        return false;
    }
    if (index == m_nCurSel) {
        // Reselecting the current child succeeds without relayout, focus change or notification.
        return true;
    }
    const int previous = m_nCurSel;
    m_nCurSel = index;
    for (int i = 0; i < ChildCount(); ++i) {
        CControlUI* child = ChildAt(i);
        if (i == index) {
            child->SetVisible(true);
            child->TakeFocus();
            // The container is laid out again as soon as the new child is shown, so the child gets
            // its bounds before the parent's layout runs.
            SetBounds(m_rcLayout);
        } else {
            child->SetVisible(false);
        }
    }
    RequestParentLayout();
    if (m_pManager) {
        m_pManager->MoveTabFocus(true);
        // The new index goes in WPARAM and the previous one in LPARAM; the previous one is -1 when
        // nothing was selected.
        m_pManager->RaiseNotification(this, L"tabselect", static_cast<WPARAM>(m_nCurSel),
                                      static_cast<LPARAM>(previous));
    }
    return true;
}

void CTabLayoutUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    if (!AttributeTable().Apply(*this, name, value)) {
        CContainerUI::ApplyAttribute(name, value);
    }
}

const TAttrTableUI<CControlUI>& CTabLayoutUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"selectedid", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CTabLayoutUI&>(c).SelectIndex(ReadAttrInt(v)); }},
    };
    static const TAttrTableUI<CControlUI> kTable = {L"TabLayoutUI", &CContainerUI::AttributeTable(), kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

void CTabLayoutUI::SetBounds(RECT rc) {
    CControlUI::SetBounds(rc);
    // This is the area inside the inset, taken from m_rcLayout after the base has set the bounds.
    const RECT inner = {m_rcLayout.left + m_rcInset.left, m_rcLayout.top + m_rcInset.top,
                        m_rcLayout.right - m_rcInset.right, m_rcLayout.bottom - m_rcInset.bottom};
    for (int i = 0; i < ChildCount(); ++i) {
        CControlUI* child = ChildAt(i);
        if (!child->IsVisible()) {
            continue;
        }
        if (child->IsFloating()) {
            PlaceFloatingChild(i);
            continue;
        }
        // Visible children other than the selection get no bounds here; only floating children and
        // the selection are placed.
        if (i != m_nCurSel) {
            continue;
        }
        const RECT p = child->GetPadding();
        const LONG left = inner.left + p.left;
        const LONG top = inner.top + p.top;
        const int width = (inner.right - p.right) - left;
        const int height = (inner.bottom - p.bottom) - top;
        // The child is measured against the space inside its padding. A zero answer means it fills
        // that space, and negative space counts as 0. With an inner width of 200 and padding of 10
        // on each side, a child that measures 0 wide gets 180 before clamping.
        SIZE sz = child->MeasureSize(SIZE{width, height});
        if (sz.cx == 0) {
            sz.cx = width < 0 ? 0 : width;
        }
        sz.cx = ClampChildSize(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
        if (sz.cy == 0) {
            sz.cy = height < 0 ? 0 : height;
        }
        sz.cy = ClampChildSize(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
        child->SetBounds(RECT{left, top, left + sz.cx, top + sz.cy});
    }
}

// ---------------------------------------------------------------------------------------------------------
// Child layout

namespace {

// A document that embeds itself, directly or through others, would build without end. The builds nest on
// the UI thread's stack (each one initialises the next while its tree is attached), and the parent chain is
// not complete at that moment, so the nesting is counted here instead.
constexpr int kMaxChildLayoutNesting = 16;

// This function-local static is one counter for every child layout, increased and decreased only
// through CNestedBuildScope.
int& ChildLayoutBuildsInProgress() noexcept {
    static int depth = 0;
    return depth;
}

// The scope pairs each increment with a decrement on every way out of Initialize.
class CNestedBuildScope {
public:
    CNestedBuildScope() noexcept { ++ChildLayoutBuildsInProgress(); }
    ~CNestedBuildScope() { --ChildLayoutBuildsInProgress(); }
    CNestedBuildScope(const CNestedBuildScope&) = delete;
    CNestedBuildScope& operator=(const CNestedBuildScope&) = delete;
};

} // namespace

LPCWSTR CChildLayoutUI::ClassName() const {
    return L"ChildLayoutUI";
}

void* CChildLayoutUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"ChildLayout") == 0) {
        return static_cast<CChildLayoutUI*>(this);
    }
    return CControlUI::InterfaceFor(name);
}

void CChildLayoutUI::Initialize() {
    // Without a skin path there is nothing to build, and the nesting count is not touched.
    if (m_strXmlFile.IsBlank()) {
        return;
    }
    if (ChildLayoutBuildsInProgress() >= kMaxChildLayoutNesting) {
        // At the nesting limit the control is emptied and nothing is built, which ends a document
        // that embeds itself.
        RemoveAllChildren();
        return;
    }
    CNestedBuildScope scope;
    CControlUI* root = nullptr;
    {
        // The builder lives only for the build; it is destroyed before the root is attached.
        CDialogBuilder builder;
        root = builder.Build(m_strXmlFile.Text(), nullptr, nullptr, m_pManager, nullptr);
    }
    // When the build yields nothing or the add is refused, the root is deleted (a no-op for
    // nullptr) and the container is emptied.
    if (root == nullptr || !AddChild(root)) {
        delete root;
        RemoveAllChildren();
    }
}

void CChildLayoutUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    if (!AttributeTable().Apply(*this, name, value)) {
        CContainerUI::ApplyAttribute(name, value);
    }
}

const TAttrTableUI<CControlUI>& CChildLayoutUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"xmlfile", F::Text,
         [](CControlUI& c, LPCWSTR v) { static_cast<CChildLayoutUI&>(c).SetChildSkin(v); }},
    };
    static const TAttrTableUI<CControlUI> kTable = {L"ChildLayoutUI", &CContainerUI::AttributeTable(),
                                                    kEntries, static_cast<int>(std::size(kEntries))};
    return kTable;
}

} // namespace Tamsk
