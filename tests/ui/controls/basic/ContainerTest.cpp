// Containers: owning and disposing of children, propagation of visibility and enabling, the tree walk
// with its flags (the window manager's hit testing and searches go through it), and events.
#include "tests/ui/controls/basic/ControlsTestSupport.h"

#include "ui/controls/UILinearLayout.h"
#include "ui/controls/UIScrollBar.h"

#include <gtest/gtest.h>

using namespace Tamsk;
using ctltest::CRecordingControlUI;
using ctltest::RectText;
using ctltest::TBoundManager;
using ctltest::Utf8;

namespace {

// Counts destructions through its destroy listener.
struct TDeaths {
    std::vector<std::string> names;
    bool Call(void* param) {
        names.push_back(Utf8(static_cast<CControlUI*>(param)->GetName().Text()));
        return true;
    }
};

CControlUI* Named(const wchar_t* name, TDeaths* deaths = nullptr) {
    auto* c = new CControlUI;
    c->SetName(name);
    if (deaths != nullptr) {
        c->DestroyListeners().Add(CDelegateUI<TDeaths>(deaths, &TDeaths::Call));
    }
    return c;
}

std::string Names(const CContainerUI& c) {
    std::string s;
    for (int i = 0; i < c.ChildCount(); ++i) {
        s += (i ? "," : "") + Utf8(c.ChildAt(i)->GetName().Text());
    }
    return s;
}

// Walk tests: one that visits everything, one that accepts the first control it is offered.
struct TVisit {
    std::string order;
};
CControlUI* VisitAll(CControlUI* control, void* data) {
    auto* v = static_cast<TVisit*>(data);
    v->order += (v->order.empty() ? "" : ",") + Utf8(control->GetName().Text());
    return nullptr;
}
CControlUI* AcceptFirst(CControlUI* control, void*) {
    return control;
}

class ListItem : public CControlUI {
public:
    void* InterfaceFor(LPCWSTR name) override {
        if (name != nullptr && wcscmp(name, L"ListItem") == 0) {
            return this;
        }
        return CControlUI::InterfaceFor(name);
    }
};

} // namespace

TEST(Container, ChildManagementRefusals) {
    TDeaths deaths;
    CContainerUI c;
    c.SetDefersChildDeletion(false);
    CControlUI* a = Named(L"a", &deaths);
    CControlUI* b = Named(L"b", &deaths);
    CControlUI* d = Named(L"d", &deaths);
    EXPECT_FALSE(c.AddChild(nullptr));
    EXPECT_TRUE(c.AddChild(a));
    EXPECT_FALSE(c.InsertChild(b, 2));
    EXPECT_FALSE(c.InsertChild(b, -1));
    EXPECT_TRUE(c.InsertChild(b, 0));
    EXPECT_TRUE(c.InsertChild(d, 2));
    EXPECT_EQ(Names(c), "b,a,d");
    EXPECT_EQ(c.IndexOfChild(d), 2);
    EXPECT_EQ(c.IndexOfChild(nullptr), -1);
    EXPECT_EQ(c.ChildAt(3), nullptr);
    EXPECT_EQ(c.ChildAt(-1), nullptr);

    // Moving: a bad index or a stranger is refused and nothing changes.
    CControlUI stranger;
    EXPECT_FALSE(c.MoveChild(&stranger, 0));
    EXPECT_FALSE(c.MoveChild(d, 3));
    EXPECT_FALSE(c.MoveChild(d, -1));
    EXPECT_EQ(Names(c), "b,a,d");
    EXPECT_TRUE(c.MoveChild(d, 0));
    EXPECT_EQ(Names(c), "d,b,a");
    EXPECT_TRUE(c.MoveChild(d, 2));
    EXPECT_EQ(Names(c), "b,a,d");

    EXPECT_FALSE(c.RemoveChild(&stranger));
    EXPECT_FALSE(c.RemoveChildAt(5));
    EXPECT_TRUE(deaths.names.empty());
    // Owned and not deferred: deleted at once.
    EXPECT_TRUE(c.RemoveChildAt(1));
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"a"}));
    EXPECT_EQ(Names(c), "b,d");

    // Not owned: removed but alive.
    c.SetOwnsChildren(false);
    EXPECT_TRUE(c.RemoveChild(b));
    EXPECT_EQ(deaths.names.size(), 1u);
    delete b;
    c.SetOwnsChildren(true);
    c.RemoveAllChildren();
    EXPECT_EQ(c.ChildCount(), 0);
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"a", "b", "d"}));
}

TEST(Container, DeferredDeletionWaitsForTheManager) {
    TBoundManager bound;
    TDeaths deaths;
    auto* root = new CContainerUI;
    root->SetName(L"root");
    ASSERT_TRUE(root->AddChild(Named(L"x", &deaths)));
    ASSERT_TRUE(root->AddChild(Named(L"y", &deaths)));
    bound.manager.AttachRoot(root);
    EXPECT_EQ(bound.manager.FindControlByName(L"x"), root->ChildAt(0));

    CControlUI* x = root->ChildAt(0);
    EXPECT_TRUE(root->RemoveChild(x));
    EXPECT_TRUE(deaths.names.empty()) << "deleted before the manager's clean-up";
    // The clean-up message was posted to the window; the manager deletes when it handles it.
    MSG msg;
    ASSERT_TRUE(
        ::PeekMessageW(&msg, bound.window.Handle(), kMsgDeferredDelete, kMsgDeferredDelete, PM_REMOVE));
    LRESULT result = 0;
    bound.manager.HandleWindowMessage(msg.message, msg.wParam, msg.lParam, result);
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"x"}));
    EXPECT_EQ(bound.manager.FindControlByName(L"x"), nullptr);

    root->RemoveAllChildren();
    EXPECT_EQ(deaths.names.size(), 1u);
    while (::PeekMessageW(&msg, bound.window.Handle(), kMsgDeferredDelete, kMsgDeferredDelete, PM_REMOVE)) {
        bound.manager.HandleWindowMessage(msg.message, msg.wParam, msg.lParam, result);
    }
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"x", "y"}));
    // The container's destruction deletes its children at once, deferral or not.
    auto* other = new CContainerUI;
    ASSERT_TRUE(other->AddChild(Named(L"z", &deaths)));
    other->AttachManager(&bound.manager, nullptr, false);
    delete other;
    EXPECT_EQ(deaths.names.back(), "z");
}

TEST(Container, AddingAttachesAndInitialises) {
    TBoundManager bound;
    auto* root = new CVerticalLayoutUI;
    bound.manager.AttachRoot(root);
    auto* child = new CRecordingControlUI;
    child->SetName(L"late");
    auto* grandchild = new CControlUI;
    grandchild->SetName(L"deep");
    auto* box = new CContainerUI;
    ASSERT_TRUE(box->AddChild(grandchild));
    ASSERT_TRUE(root->AddChild(child));
    ASSERT_TRUE(root->AddChild(box));
    EXPECT_EQ(child->GetManager(), &bound.manager);
    EXPECT_EQ(child->GetParent(), root);
    EXPECT_EQ(child->initialised, 1);
    EXPECT_EQ(grandchild->GetManager(), &bound.manager);
    EXPECT_EQ(grandchild->GetParent(), box);
    EXPECT_EQ(bound.manager.FindControlByName(L"late"), child);
    EXPECT_EQ(bound.manager.FindControlByName(L"deep"), grandchild);
    EXPECT_TRUE(root->LayoutPending());

    EXPECT_EQ(root->InterfaceFor(L"VerticalLayout"), root);
    EXPECT_EQ(root->InterfaceFor(L"Container"), static_cast<CContainerUI*>(root));
    EXPECT_EQ(root->InterfaceFor(L"IContainer"), static_cast<IContainerUI*>(root));
    EXPECT_EQ(root->InterfaceFor(L"Control"), static_cast<CControlUI*>(root));
    EXPECT_EQ(root->InterfaceFor(L"HorizontalLayout"), nullptr);
    EXPECT_EQ(std::wstring(root->ClassName()), L"VerticalLayoutUI");
    EXPECT_EQ(std::wstring(box->ClassName()), L"ContainerUI");
}

TEST(Container, VisibilityAndEnablingReachTheChildren) {
    CContainerUI outer;
    auto* inner = new CContainerUI;
    auto* leaf = new CControlUI;
    ASSERT_TRUE(inner->AddChild(leaf));
    ASSERT_TRUE(outer.AddChild(inner));

    outer.SetVisible(false);
    EXPECT_FALSE(inner->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
    // A child added to a hidden container starts hidden.
    auto* late = new CControlUI;
    ASSERT_TRUE(outer.AddChild(late));
    EXPECT_FALSE(late->IsVisible());
    outer.SetVisible(true);
    EXPECT_TRUE(leaf->IsVisible());
    EXPECT_TRUE(late->IsVisible());
    // A child hidden on its own stays hidden when the container shows again.
    leaf->SetVisible(false);
    outer.SetVisible(false);
    outer.SetVisible(true);
    EXPECT_FALSE(leaf->IsVisible());
    EXPECT_TRUE(inner->IsVisible());

    outer.SetEnabled(false);
    EXPECT_FALSE(inner->IsEnabled());
    EXPECT_FALSE(leaf->IsEnabled());
    outer.SetEnabled(true);
    EXPECT_TRUE(leaf->IsEnabled());

    outer.EnableScrollBars(true, true);
    outer.SetAcceptsMouse(false);
    EXPECT_FALSE(outer.GetVerticalScrollBar()->AcceptsMouse());
    EXPECT_FALSE(outer.GetHorizontalScrollBar()->AcceptsMouse());
    EXPECT_TRUE(inner->AcceptsMouse());
}

TEST(Container, WalkOrderAndFlags) {
    CContainerUI root;
    root.SetName(L"root");
    CControlUI* a = Named(L"a");
    CControlUI* b = Named(L"b");
    CControlUI* c = Named(L"c");
    CControlUI* d = Named(L"d");
    auto* box = new CContainerUI;
    box->SetName(L"box");
    CControlUI* e = Named(L"e");
    ASSERT_TRUE(box->AddChild(e));
    ASSERT_TRUE(root.AddChild(a));
    ASSERT_TRUE(root.AddChild(b));
    ASSERT_TRUE(root.AddChild(c));
    ASSERT_TRUE(root.AddChild(d));
    ASSERT_TRUE(root.AddChild(box));
    c->SetVisible(false);
    d->SetEnabled(false);

    struct {
        UINT flags;
        const char* want;
    } rows[] = {
        {0, "a,b,c,d,e,box,root"},
        {FindSelfFirst, "root,a,b,c,d,box,e"},
        {FindTopFirst, "e,box,d,c,b,a,root"},
        {FindTopFirst | FindSelfFirst, "root,box,e,d,c,b,a"},
        {FindVisible, "a,b,d,e,box,root"},
        {FindEnabled, "a,b,c,e,box,root"},
        {FindVisible | FindEnabled | FindSelfFirst, "root,a,b,box,e"},
    };
    for (const auto& row : rows) {
        TVisit visit;
        EXPECT_EQ(root.WalkControls(&VisitAll, &visit, row.flags), nullptr);
        EXPECT_EQ(visit.order, row.want) << "flags " << std::hex << row.flags;
    }
    // A hidden container hides its subtree from a visible-only walk.
    box->SetVisible(false);
    TVisit visit;
    root.WalkControls(&VisitAll, &visit, FindVisible);
    EXPECT_EQ(visit.order, "a,b,d,root");
}

TEST(Container, HitTesting) {
    // Two overlapping floating buttons over a plain child, inside an inset.
    TBoundManager bound;
    auto* root = new CContainerUI;
    root->SetName(L"root");
    root->ApplyAttribute(L"inset", L"10,10,10,10");
    CControlUI* plain = Named(L"plain");
    CControlUI* first = Named(L"first");
    CControlUI* second = Named(L"second");
    CControlUI* corner = Named(L"corner");
    first->ApplyAttributeString(L"float=\"true\" pos=\"40,40,80,80\"");
    second->ApplyAttributeString(L"float=\"true\" pos=\"60,60,100,100\"");
    corner->ApplyAttributeString(L"float=\"true\" pos=\"0,0,8,8\"");
    ASSERT_TRUE(root->AddChild(plain));
    ASSERT_TRUE(root->AddChild(first));
    ASSERT_TRUE(root->AddChild(second));
    ASSERT_TRUE(root->AddChild(corner));
    bound.manager.AttachRoot(root);
    root->SetBounds(RECT{0, 0, 200, 200});
    // The plain child reaches past the inner rectangle, but only its inner part can be hit.
    plain->SetBounds(RECT{0, 0, 200, 200});

    // clang-format off
    struct {
        POINT pt;
        UINT flags;
        const char* want;
    } rows[] = {
        {{70, 70}, FindHitTest | FindTopFirst, "second"},
        {{70, 70}, FindHitTest, "plain"},
        {{50, 50}, FindHitTest | FindTopFirst, "first"},
        {{20, 20}, FindHitTest | FindTopFirst, "plain"},
        {{5, 100}, FindHitTest | FindTopFirst, "root"}, // in the inset: the plain child is not hit there
        {{4, 4}, FindHitTest | FindTopFirst, "corner"}, // floating children are hit in the inset
        {{250, 20}, FindHitTest | FindTopFirst, "-"},
        // outside the container
    };
    // clang-format on
    for (const auto& row : rows) {
        POINT pt = row.pt;
        CControlUI* hit = root->WalkControls(&AcceptFirst, &pt, row.flags | FindVisible);
        EXPECT_EQ(hit != nullptr ? Utf8(hit->GetName().Text()) : std::string("-"), row.want)
            << row.pt.x << "," << row.pt.y;
        // The manager's hit test is the top-first walk.
        if ((row.flags & FindTopFirst) != 0) {
            CControlUI* found = bound.manager.FindControlAt(row.pt);
            EXPECT_EQ(found != nullptr ? Utf8(found->GetName().Text()) : std::string("-"), row.want);
        }
    }

    // Controls that do not take the mouse are skipped; children that may not are skipped as a whole.
    second->SetAcceptsMouse(false);
    EXPECT_EQ(bound.manager.FindControlAt(POINT{70, 70}), first);
    second->SetVisible(false);
    EXPECT_EQ(bound.manager.FindControlAt(POINT{90, 90}), plain);
    root->SetChildrenAcceptMouse(false);
    EXPECT_EQ(bound.manager.FindControlAt(POINT{50, 50}), root);
    root->SetChildrenAcceptMouse(true);

    // A visible scroll bar is hit before the children.
    root->EnableScrollBars(true, false);
    CScrollBarUI* bar = root->GetVerticalScrollBar();
    bar->SetName(L"bar");
    bar->SetBounds(RECT{184, 0, 200, 200});
    EXPECT_EQ(bound.manager.FindControlAt(POINT{186, 100}), bar);
    bar->SetVisible(false);
    EXPECT_EQ(bound.manager.FindControlAt(POINT{186, 100}), plain);
}

TEST(Container, EventsAndSelectableChildren) {
    TBoundManager bound;
    std::vector<std::string> log;
    CRecordingControlUI parent(&log);
    parent.SetName(L"parent");
    parent.passOn = false;
    CContainerUI box;
    box.SetName(L"box");
    parent.AttachManager(&bound.manager, nullptr, false);
    box.AttachManager(&bound.manager, &parent, false);
    box.SetBounds(RECT{0, 0, 50, 50});

    // Focus events only set the flag: no repaint.
    bound.window.Validate();
    TControlEventUI event;
    event.Type = EventSetFocus;
    box.DispatchEvent(event);
    EXPECT_TRUE(box.HasFocus());
    EXPECT_EQ(RectText(bound.window.Dirty()), "(0,0,0,0)");
    event.Type = EventKillFocus;
    box.DispatchEvent(event);
    EXPECT_FALSE(box.HasFocus());

    // Mouse events of a container that takes no mouse go to its parent; keys without bars too.
    box.SetAcceptsMouse(false);
    event.Type = EventButtonDown;
    box.DispatchEvent(event);
    event.Type = EventKeyDown;
    event.chKey = VK_DOWN;
    box.DispatchEvent(event);
    EXPECT_EQ(log, (std::vector<std::string>{"parent:EventButtonDown", "parent:EventKeyDown"}));

    // Selectable children: list items that are visible and enabled.
    CContainerUI list;
    EXPECT_EQ(list.FindSelectableChild(0, true), -1);
    ASSERT_TRUE(list.AddChild(new CControlUI));
    ASSERT_TRUE(list.AddChild(new ListItem));
    ASSERT_TRUE(list.AddChild(new ListItem));
    ASSERT_TRUE(list.AddChild(new CControlUI));
    list.ChildAt(2)->SetEnabled(false);
    EXPECT_EQ(list.FindSelectableChild(0, true), 1);
    EXPECT_EQ(list.FindSelectableChild(-5, true), 1);
    EXPECT_EQ(list.FindSelectableChild(2, true), -1);
    EXPECT_EQ(list.FindSelectableChild(9, false), 1);
    // Backwards from before the first item: starts again forwards from 0.
    list.ChildAt(1)->SetVisible(false);
    list.ChildAt(2)->SetEnabled(true);
    EXPECT_EQ(list.FindSelectableChild(1, false), 2);
}
