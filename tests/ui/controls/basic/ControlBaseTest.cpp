// The control base: placement (plain and floating), invalidation read back from a real window's update
// region, visibility and focus, the default reactions to events, and the listener lists.
#include "tests/ui/controls/basic/ControlsTestSupport.h"

#include <gtest/gtest.h>

using namespace Tamsk;
using ctltest::CNotifyRecorder;
using ctltest::CRecordingControlUI;
using ctltest::RectText;
using ctltest::TBoundManager;

namespace {

class ControlBase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(bound.window.Handle(), nullptr); }
    RECT Dirty() const { return bound.window.Dirty(); }
    void Validate() const { bound.window.Validate(); }

    TBoundManager bound;
};

struct TCounter {
    int calls = 0;
    void* lastParam = nullptr;
    bool answer = true;
    bool Call(void* param) {
        ++calls;
        lastParam = param;
        return answer;
    }
};

std::vector<std::string>* g_order = nullptr;
bool RecordA(void*) {
    g_order->push_back("a");
    return true;
}
bool RecordB(void*) {
    g_order->push_back("b");
    return false;
}
bool RecordC(void*) {
    g_order->push_back("c");
    return true;
}

} // namespace

TEST_F(ControlBase, BoundsCollapseAndLayoutPending) {
    CControlUI loose;
    loose.SetBounds(RECT{50, 40, 10, 20});
    EXPECT_EQ(RectText(loose.GetBounds()), "(50,40,50,40)");
    // Without a manager the control is only moved: the layout stays pending.
    EXPECT_TRUE(loose.LayoutPending());
    EXPECT_EQ(loose.GetWidth(), 0);

    CControlUI attached;
    attached.AttachManager(&bound.manager, nullptr, false);
    attached.SetBounds(RECT{10, 20, 110, 70});
    EXPECT_FALSE(attached.LayoutPending());
    EXPECT_EQ(attached.GetLeft(), 10);
    EXPECT_EQ(attached.GetTop(), 20);
    EXPECT_EQ(attached.GetWidth(), 100);
    EXPECT_EQ(attached.GetHeight(), 50);
    attached.RequestLayout();
    EXPECT_TRUE(attached.LayoutPending());
    EXPECT_TRUE(bound.manager.IsLayoutNeeded());
}

TEST_F(ControlBase, FloatingOffsetFollowsPlacement) {
    struct {
        SIZE stored;
        RECT placed;
        const char* want;
    } rows[] = {
        {{0, 0}, {310, 20, 330, 40}, "off=300,10 size=20x20"},
        {{-1, -1}, {310, 20, 330, 40}, "off=-30,-220 size=20x20"},
        {{5, -1}, {20, 200, 60, 250}, "off=10,-10 size=40x50"},
    };
    for (const auto& row : rows) {
        CControlUI parent;
        CControlUI child;
        parent.AttachManager(&bound.manager, nullptr, false);
        parent.SetBounds(RECT{10, 10, 360, 260});
        child.AttachManager(&bound.manager, &parent, false);
        child.SetFloating(true);
        child.SetFloatOffset(row.stored.cx, row.stored.cy);
        child.SetBounds(row.placed);
        const std::string got = "off=" + std::to_string(child.GetFloatOffset().cx) + "," +
                                std::to_string(child.GetFloatOffset().cy) +
                                " size=" + std::to_string(child.GetFixedWidth()) + "x" +
                                std::to_string(child.GetFixedHeight());
        EXPECT_EQ(got, row.want) << RectText(row.placed);
    }
    // A control that does not float keeps its offset and sizes.
    CControlUI parent;
    CControlUI child;
    parent.AttachManager(&bound.manager, nullptr, false);
    parent.SetBounds(RECT{10, 10, 360, 260});
    child.AttachManager(&bound.manager, &parent, false);
    child.SetFloatOffset(3, 4);
    child.SetBounds(RECT{310, 20, 330, 40});
    EXPECT_EQ(child.GetFloatOffset().cx, 3);
    EXPECT_EQ(child.GetFixedWidth(), 0);
}

TEST_F(ControlBase, MovesInvalidateOldAndNewPlaceWithinAncestors) {
    CControlUI grand;
    CControlUI parent;
    CControlUI child;
    grand.AttachManager(&bound.manager, nullptr, false);
    parent.AttachManager(&bound.manager, &grand, false);
    child.AttachManager(&bound.manager, &parent, false);
    grand.SetBounds(RECT{0, 0, 300, 250});
    parent.SetBounds(RECT{0, 0, 200, 100});
    child.SetBounds(RECT{10, 10, 50, 50});

    Validate();
    child.SetBounds(RECT{150, 60, 250, 120});
    // The union of the old and new places, cut by every ancestor.
    EXPECT_EQ(RectText(Dirty()), "(10,10,200,100)");

    // A first placement (old bounds empty) entirely outside the parent asks for no repaint at all.
    CControlUI outside;
    outside.AttachManager(&bound.manager, &parent, false);
    Validate();
    outside.SetBounds(RECT{220, 10, 260, 40});
    EXPECT_EQ(RectText(Dirty()), "(0,0,0,0)");

    // Invalidate: the visible part only, nothing for a hidden control.
    Validate();
    child.Invalidate();
    EXPECT_EQ(RectText(Dirty()), "(150,60,200,100)");
    child.SetVisible(false);
    Validate();
    child.Invalidate();
    EXPECT_EQ(RectText(Dirty()), "(0,0,0,0)");
    child.SetVisible(true);

    // Setters that repaint only on change.
    Validate();
    child.SetBkColor(0);
    child.SetText(L"");
    EXPECT_EQ(RectText(Dirty()), "(0,0,0,0)");
    child.SetBkColor(0xFF00FF00);
    EXPECT_EQ(RectText(Dirty()), "(150,60,200,100)");
    Validate();
    child.SetBorderStyle(0); // the border style repaints every time
    EXPECT_EQ(RectText(Dirty()), "(150,60,200,100)");
}

TEST_F(ControlBase, VisibilityAndFocus) {
    CRecordingControlUI root;
    CRecordingControlUI child;
    root.AttachManager(&bound.manager, nullptr, false);
    child.AttachManager(&bound.manager, &root, false);
    root.SetBounds(RECT{0, 0, 100, 100});
    child.SetBounds(RECT{0, 0, 50, 50});

    bound.manager.SetFocusControl(&child);
    ASSERT_EQ(bound.manager.GetFocusControl(), &child);
    EXPECT_TRUE(child.HasFocus());
    // Hiding the focus takes the focus away; the parent is asked to lay out again.
    root.SetBounds(RECT{0, 0, 100, 100});
    ASSERT_FALSE(root.LayoutPending());
    child.SetVisible(false);
    EXPECT_EQ(bound.manager.GetFocusControl(), nullptr);
    EXPECT_FALSE(child.HasFocus());
    EXPECT_TRUE(root.LayoutPending());
    EXPECT_FALSE(child.IsVisible());

    // Visible is both flags together.
    child.SetVisible(true);
    child.SetInheritedVisible(false);
    EXPECT_FALSE(child.IsVisible());
    child.SetInheritedVisible(true);
    EXPECT_TRUE(child.IsVisible());

    // A focus request for a hidden or disabled control is ignored.
    child.SetEnabled(false);
    child.TakeFocus();
    EXPECT_EQ(bound.manager.GetFocusControl(), nullptr);
    child.SetEnabled(true);
    child.TakeFocus();
    EXPECT_EQ(bound.manager.GetFocusControl(), &child);
    child.SetInheritedVisible(false);
    EXPECT_EQ(bound.manager.GetFocusControl(), nullptr);
    child.SetInheritedVisible(true);

    // Activate answers for visible, enabled controls.
    EXPECT_TRUE(child.Activate());
    child.SetEnabled(false);
    EXPECT_FALSE(child.Activate());
}

TEST_F(ControlBase, EventDefaults) {
    CNotifyRecorder notes;
    bound.manager.AddNotifyListener(&notes);
    std::vector<std::string> log;
    CRecordingControlUI parent(&log);
    parent.SetName(L"parent");
    parent.passOn = false;
    CControlUI control;
    control.SetName(L"c");
    parent.AttachManager(&bound.manager, nullptr, false);
    control.AttachManager(&bound.manager, &parent, false);
    parent.SetBounds(RECT{0, 0, 100, 100});
    control.SetBounds(RECT{10, 10, 60, 60});

    // The arrow cursor.
    ::SetCursor(::LoadCursorW(nullptr, IDC_CROSS));
    TControlEventUI cursor;
    cursor.Type = EventSetCursor;
    control.DispatchEvent(cursor);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));

    // Focus changes set the flag and repaint.
    Validate();
    TControlEventUI focus;
    focus.Type = EventSetFocus;
    control.DispatchEvent(focus);
    EXPECT_TRUE(control.HasFocus());
    EXPECT_EQ(RectText(Dirty()), "(10,10,60,60)");
    focus.Type = EventKillFocus;
    control.DispatchEvent(focus);
    EXPECT_FALSE(control.HasFocus());

    // A timer becomes a "timer" notification with the event's parameters.
    TControlEventUI timer;
    timer.Type = EventTimer;
    timer.wParam = 7;
    timer.lParam = 9;
    control.DispatchEvent(timer);
    ASSERT_EQ(notes.seen.size(), 1u);
    EXPECT_EQ(notes.seen[0], "timer:c");
    EXPECT_EQ(notes.last.wParam, 7u);
    EXPECT_EQ(notes.last.lParam, 9);

    // A context menu goes to the parent unless the control wants menus.
    TControlEventUI menu;
    menu.Type = EventContextMenu;
    control.DispatchEvent(menu);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "parent:EventContextMenu");
    control.ApplyAttribute(L"menu", L"true");
    control.DispatchEvent(menu);
    EXPECT_EQ(log.size(), 1u);
    ASSERT_EQ(notes.seen.size(), 2u);
    EXPECT_EQ(notes.seen[1], "menu:c");

    // Anything else reaches the parent; without a parent it is dropped.
    TControlEventUI key;
    key.Type = EventKeyDown;
    control.DispatchEvent(key);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "parent:EventKeyDown");
    CControlUI orphan;
    orphan.DispatchEvent(key);
    EXPECT_EQ(log.size(), 2u);
    bound.manager.RemoveNotifyListener(&notes);
}

TEST(ControlListeners, EventSourceRules) {
    TCounter first;
    TCounter second;
    CEventSourceUI source;
    EXPECT_TRUE(source.Run(nullptr)); // empty: true
    EXPECT_TRUE(source.Add(CDelegateUI<TCounter>(&first, &TCounter::Call)));
    EXPECT_FALSE(source.Add(CDelegateUI<TCounter>(&first, &TCounter::Call))); // equal: ignored
    EXPECT_TRUE(source.Add(CDelegateUI<TCounter>(&second, &TCounter::Call)));
    EXPECT_EQ(source.Count(), 2);
    int marker = 0;
    EXPECT_TRUE(source.Run(&marker));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.lastParam, &marker);
    // The first false ends the run.
    first.answer = false;
    EXPECT_FALSE(source.Run(nullptr));
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(source.Remove(CDelegateUI<TCounter>(&first, &TCounter::Call)));
    EXPECT_FALSE(source.Remove(CDelegateUI<TCounter>(&first, &TCounter::Call)));
    EXPECT_TRUE(source.Run(nullptr));

    std::vector<std::string> order;
    g_order = &order;
    CEventSourceUI statics;
    EXPECT_TRUE(statics.Add(CDelegateStaticUI(&RecordA)));
    EXPECT_FALSE(statics.Add(CDelegateStaticUI(&RecordA)));
    EXPECT_TRUE(statics.Add(CDelegateStaticUI(&RecordB)));
    EXPECT_TRUE(statics.Add(CDelegateStaticUI(&RecordC)));
    EXPECT_FALSE(statics.Run(nullptr));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    g_order = nullptr;
}

TEST_F(ControlBase, ListenersOfTheControl) {
    TCounter init;
    TCounter size;
    TCounter events;
    TCounter destroyed;
    TCounter notified;
    CNotifyRecorder notes;
    bound.manager.AddNotifyListener(&notes);
    // Reads the record while it exists: the manager's record lives only for the delivery.
    struct TNotifySpy {
        const CNotifyRecorder* notes = nullptr;
        std::string type;
        size_t managerListenersBefore = 99;
        bool Call(void* param) {
            type = ctltest::Utf8(static_cast<TNotifyMsgUI*>(param)->strType.Text());
            managerListenersBefore = notes->seen.size();
            return true;
        }
    } spy;
    spy.notes = &notes;
    CRecordingControlUI parent;
    {
        CRecordingControlUI control;
        control.SetName(L"c");
        control.InitListeners().Add(CDelegateUI<TCounter>(&init, &TCounter::Call));
        control.SizeListeners().Add(CDelegateUI<TCounter>(&size, &TCounter::Call));
        control.EventListeners().Add(CDelegateUI<TCounter>(&events, &TCounter::Call));
        control.DestroyListeners().Add(CDelegateUI<TCounter>(&destroyed, &TCounter::Call));
        control.NotifyListeners().Add(CDelegateUI<TCounter>(&notified, &TCounter::Call));
        control.NotifyListeners().Add(CDelegateUI<TNotifySpy>(&spy, &TNotifySpy::Call));

        // Initialisation only with a parent, and after OnInitialize.
        control.AttachManager(&bound.manager, nullptr, true);
        EXPECT_EQ(control.initialised, 0);
        EXPECT_EQ(init.calls, 0);
        control.AttachManager(&bound.manager, &parent, true);
        EXPECT_EQ(control.initialised, 1);
        EXPECT_EQ(init.calls, 1);
        EXPECT_EQ(init.lastParam, &control);

        control.SetBounds(RECT{0, 0, 10, 10});
        EXPECT_EQ(size.calls, 1);
        EXPECT_EQ(size.lastParam, &control);

        // Event listeners run first; a false answer keeps the event from HandleEvent.
        TControlEventUI event;
        event.Type = EventMouseMove;
        control.DispatchEvent(event);
        EXPECT_EQ(events.calls, 1);
        EXPECT_EQ(events.lastParam, &event);
        EXPECT_EQ(control.events, 1);
        events.answer = false;
        control.DispatchEvent(event);
        EXPECT_EQ(events.calls, 2);
        EXPECT_EQ(control.events, 1);

        // The control's own notify listeners hear its notifications before the manager's listeners,
        // with the same record.
        bound.manager.RaiseNotification(&control, L"custom", 1, 2);
        EXPECT_EQ(notified.calls, 1);
        ASSERT_EQ(notes.seen.size(), 1u);
        EXPECT_EQ(spy.type, "custom");
        EXPECT_EQ(spy.managerListenersBefore, 0u);
        EXPECT_EQ(destroyed.calls, 0);
    }
    EXPECT_EQ(destroyed.calls, 1);
    bound.manager.RemoveNotifyListener(&notes);
}

TEST_F(ControlBase, SizeListenerMayMoveTheControlAgain) {
    struct TResizer {
        CControlUI* control = nullptr;
        int calls = 0;
        bool Call(void*) {
            ++calls;
            control->SetBounds(RECT{0, 0, 5, 5}); // must not run the listeners again
            return true;
        }
    } resizer;
    CControlUI control;
    resizer.control = &control;
    control.AttachManager(&bound.manager, nullptr, false);
    control.SizeListeners().Add(CDelegateUI<TResizer>(&resizer, &TResizer::Call));
    control.SetBounds(RECT{0, 0, 50, 50});
    EXPECT_EQ(resizer.calls, 1);
    // The bounds are stored before the listeners run, so the listener's placement stands.
    EXPECT_EQ(RectText(control.GetBounds()), "(0,0,5,5)");
}

TEST_F(ControlBase, VirtualWindowsAndInterfaces) {
    CControlUI parent;
    CControlUI child;
    parent.AttachManager(&bound.manager, nullptr, false);
    child.AttachManager(&bound.manager, &parent, false);
    EXPECT_FALSE(bound.manager.UsesVirtualWindows());
    EXPECT_TRUE(child.GetVirtualWindow().IsBlank());
    parent.SetVirtualWindow(L"page");
    EXPECT_TRUE(bound.manager.UsesVirtualWindows());
    EXPECT_EQ(child.GetVirtualWindow(), L"page");
    child.SetVirtualWindow(L"own");
    EXPECT_EQ(child.GetVirtualWindow(), L"own");

    // A notification carries the sender's virtual window once they are in use.
    CNotifyRecorder notes;
    bound.manager.AddNotifyListener(&notes);
    child.SetVirtualWindow(L"");
    bound.manager.RaiseNotification(&child, L"x");
    EXPECT_EQ(notes.last.strVirtualWnd, L"page");
    bound.manager.RemoveNotifyListener(&notes);

    EXPECT_EQ(child.InterfaceFor(L"Control"), &child);
    EXPECT_EQ(child.InterfaceFor(L"control"), nullptr);
    EXPECT_EQ(child.InterfaceFor(nullptr), nullptr);
    EXPECT_EQ(std::wstring(child.ClassName()), L"ControlUI");
    EXPECT_EQ(child.ControlFlags(), 0u);
    EXPECT_EQ(child.GetToolTipWidth(), 300);
    SIZE measured = child.MeasureSize(SIZE{500, 500});
    EXPECT_EQ(measured.cx, 0);
    child.SetFixedWidth(30);
    child.SetFixedHeight(40);
    measured = child.MeasureSize(SIZE{5, 5});
    EXPECT_EQ(measured.cx, 30);
    EXPECT_EQ(measured.cy, 40);
}
