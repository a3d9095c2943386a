// Buttons and options in a real per-pixel-alpha window driven by the messages a mouse and a keyboard
// send: the state image drawn for each state (read back from the window's composed image), the moment
// "click" is raised, and options exclusive within a group with "selectchanged".
#include "tests/ui/core/winbase/WinbaseSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ui/controls/UIButton.h"

using namespace Tamsk;
using namespace winbasetest;

namespace {

constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kYellow = 0xFFFFFF00;
constexpr DWORD kGray = 0xFF808080;

std::string Hex(DWORD v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08lX", static_cast<unsigned long>(v));
    return buf;
}

class Buttons : public ShownSkin<TestWindow> {
protected:
    Buttons() : ShownSkin(L"buttons.xml") {}

    // The composed pixel at the centre of a control, after painting what is pending.
    DWORD PixelOf(const wchar_t* name) {
        window.Paint();
        ::GdiFlush();
        const POINT pt = Centre(window.Named(name));
        RECT rc;
        ::GetClientRect(window, &rc);
        return window.Manager().GetOffscreenBits()[pt.y * rc.right + pt.x];
    }
    CButtonUI* Button(const wchar_t* name) { return static_cast<CButtonUI*>(window.Named(name)); }
    COptionUI* Option(const wchar_t* name) { return static_cast<COptionUI*>(window.Named(name)); }
    void Move(POINT pt) { window.Send(WM_MOUSEMOVE, 0, At(pt)); }
    void Down(POINT pt) { window.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(pt)); }
    void Up(POINT pt) { window.Send(WM_LBUTTONUP, 0, At(pt)); }
    void Click(const wchar_t* name) {
        const POINT pt = Centre(window.Named(name));
        Move(pt);
        Down(pt);
        Up(pt);
    }
    static constexpr POINT kOutside = {10, 95};
};

TEST_F(Buttons, EachStateShowsItsImageAndClickComesOnlyOnTheReleaseInside) {
    const POINT inside = Centre(window.Named(L"btn"));
    // The first paint gave the first tab stop the focus.
    EXPECT_EQ(window.Count(L"setfocus:btn"), 1);
    EXPECT_EQ(Hex(PixelOf(L"btn")), Hex(kYellow)) << "focused";
    Move(inside);
    EXPECT_EQ(Hex(PixelOf(L"btn")), Hex(kGreen)) << "hot";
    Down(inside);
    EXPECT_EQ(Hex(PixelOf(L"btn")), Hex(kBlue)) << "pushed";
    EXPECT_EQ(window.Count(L"click:btn"), 0) << "no click on the press";
    // Out while pressed: the mouse left, so neither pushed nor hot; the focus remains.
    Move(kOutside);
    EXPECT_EQ(Hex(PixelOf(L"btn")), Hex(kYellow)) << "pressed, mouse outside";
    Move(inside);
    EXPECT_EQ(Hex(PixelOf(L"btn")), Hex(kBlue)) << "pressed, back inside";
    Up(inside);
    EXPECT_EQ(window.Count(L"click:btn"), 1);
    EXPECT_EQ(Button(L"btn")->GetButtonState() & (CButtonUI::StatePushed | CButtonUI::StateCaptured), 0u);
    EXPECT_EQ(Hex(PixelOf(L"btn")), Hex(kGreen)) << "released, still hovered";

    // Pressed inside, released outside: no click, and the press is over.
    Down(inside);
    Move(kOutside);
    Up(kOutside);
    EXPECT_EQ(window.Count(L"click:btn"), 1);
    EXPECT_EQ(Button(L"btn")->GetButtonState() & ~CButtonUI::StateFocused, 0u);

    // Disabled: the disabled image, and neither release nor keys click.
    Button(L"btn")->SetEnabled(false);
    EXPECT_EQ(Hex(PixelOf(L"btn")), Hex(kGray)) << "disabled";
    Click(L"btn");
    window.Send(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(window.Count(L"click:btn"), 1);
    // Without a disabled image a disabled button shows its normal image.
    Button(L"btn")->SetDisabledImage(L"");
    EXPECT_EQ(Hex(PixelOf(L"btn")), Hex(kRed)) << "disabled without image";
}

TEST_F(Buttons, SpaceAndReturnOnTheFocusedButtonClick) {
    ASSERT_EQ(window.Manager().GetFocusControl(), window.Named(L"btn"));
    window.Send(WM_KEYDOWN, VK_SPACE, 0);
    window.Send(WM_KEYUP, VK_SPACE, 0);
    window.Send(WM_KEYDOWN, VK_RETURN, 0);
    window.Send(WM_KEYUP, VK_RETURN, 0);
    window.Send(WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(window.Count(L"click:btn"), 2);
}

TEST_F(Buttons, OnlyANormalImageServesEveryStateAndHotBackColourFills) {
    const POINT normalOnly = Centre(window.Named(L"only_normal"));
    EXPECT_EQ(Hex(PixelOf(L"only_normal")), Hex(kRed));
    Move(normalOnly);
    EXPECT_EQ(Hex(PixelOf(L"only_normal")), Hex(kRed)) << "hot";
    Down(normalOnly);
    EXPECT_EQ(Hex(PixelOf(L"only_normal")), Hex(kRed)) << "pushed";
    Up(normalOnly);
    EXPECT_EQ(window.Count(L"click:only_normal"), 1);

    EXPECT_EQ(Hex(PixelOf(L"hot_fill")), Hex(kRed));
    Move(Centre(window.Named(L"hot_fill")));
    EXPECT_EQ(Hex(PixelOf(L"hot_fill")), Hex(kGreen)) << "hot back colour instead of the normal image";
    Move(kOutside);
    EXPECT_EQ(Hex(PixelOf(L"hot_fill")), Hex(kRed));
}

TEST_F(Buttons, OptionsOfAGroupAreExclusiveAndReportEachSelection) {
    window.notes.clear();
    Click(L"opt2");
    EXPECT_TRUE(Option(L"opt2")->IsSelected());
    EXPECT_FALSE(Option(L"opt1")->IsSelected());
    EXPECT_FALSE(Option(L"opt3")->IsSelected());
    EXPECT_EQ(window.Count(L"click:opt2"), 1);
    EXPECT_EQ(window.Count(L"selectchanged:opt2"), 1);
    EXPECT_EQ(window.Count(L"selectchanged:opt1") + window.Count(L"selectchanged:opt3"), 0);
    EXPECT_EQ(Hex(PixelOf(L"opt2")), Hex(kBlue));
    EXPECT_EQ(Hex(PixelOf(L"opt1")), Hex(kRed));

    Click(L"opt3");
    EXPECT_FALSE(Option(L"opt2")->IsSelected());
    EXPECT_TRUE(Option(L"opt3")->IsSelected());
    EXPECT_EQ(Hex(PixelOf(L"opt2")), Hex(kRed));
    EXPECT_EQ(Hex(PixelOf(L"opt3")), Hex(kBlue));
    // Selecting the selected one again reports again.
    Click(L"opt3");
    EXPECT_TRUE(Option(L"opt3")->IsSelected());
    EXPECT_EQ(window.Count(L"click:opt3"), 2);
    EXPECT_EQ(window.Count(L"selectchanged:opt3"), 2);
    CPtrArrayUI* group = window.Manager().GetOptionGroup(L"g");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Count(), 3);
}

TEST_F(Buttons, ACheckBoxWithoutGroupTogglesAndReportsBothWays) {
    window.notes.clear();
    Click(L"check");
    EXPECT_TRUE(Option(L"check")->IsSelected());
    EXPECT_EQ(Hex(PixelOf(L"check")), Hex(kBlue));
    Click(L"check");
    EXPECT_FALSE(Option(L"check")->IsSelected());
    EXPECT_EQ(Hex(PixelOf(L"check")), Hex(kRed));
    EXPECT_EQ(window.Count(L"selectchanged:check"), 2);
    EXPECT_EQ(std::wstring(window.Named(L"check")->ClassName()), L"CheckBoxUI");
}

} // namespace
