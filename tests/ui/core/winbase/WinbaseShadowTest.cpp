// The drop shadow: the alpha rule of the computed shadow, the shadow window following its skinned window
// in both modes, the setters' ranges, and the window procedure given back when a shadow goes first.
#include "tests/ui/core/winbase/WinbaseSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/core/UIShadow.h"

using namespace Tamsk;
using namespace winbasetest;

namespace {

// Builds a side x side shape whose every row spans columns 0 to side-1, places it `margin` pixels
// in from the top-left of a square buffer, and returns the alpha that ComputeShadowAlpha writes.
// The buffer width goes out through `width`. For example, size 6 and side 10 give margin 6 and
// width 22, with the shape on columns and rows 6..15.
std::vector<BYTE> SquareShadow(int size, int sharpness, int darkness, int side, int& width) {
    TShadowParamsUI params;
    params.nSize = size;
    params.nSharpness = sharpness;
    params.nDarkness = darkness;
    // A negative size gives no margin, so the buffer is never narrower than the shape itself.
    const int margin = size > 0 ? size : 0;
    width = side + 2 * margin;
    // Every row starts at column 0 and ends at side-1 (rights below), which gives a solid square
    // with no holes.
    std::vector<int> lefts(static_cast<size_t>(side), 0);
    std::vector<int> rights(static_cast<size_t>(side), side - 1);
    std::vector<BYTE> alpha;
    ComputeShadowAlpha(params, lefts, rights, margin, margin, width, width, alpha);
    return alpha;
}

// Worked through row 11, where the shape's left edge is at x 6. x 3 is distance 3, so the alpha is
// (1 - 1/5) x 200 = 160. x 1 is distance 5, giving (1 - 3/5) x 200 = 80. x 0 is distance 6, giving
// 40. x 5 is distance 1, which is still inside the solid band of 2 and stays at 200.
TEST(ShadowAlpha, SolidCoreThenALinearFallOverTheSharpness) {
    // size 6 > sharpness 4: radius 6, solid up to distance 2, then (1 - (d - 2) / 5) x darkness.
    int w = 0;
    const std::vector<BYTE> a = SquareShadow(6, 4, 200, 10, w);
    ASSERT_EQ(w, 22);
    auto at = [&](int x, int y) { return static_cast<int>(a[static_cast<size_t>(y) * w + x]); };
    // Margin 6 plus half of side 10.
    const int row = 6 + 5; // through the middle of the shape
    EXPECT_EQ(at(11, 11), 200) << "inside";
    EXPECT_EQ(at(6, row), 200) << "edge";
    EXPECT_EQ(at(5, row), 200) << "distance 1";
    EXPECT_EQ(at(3, row), 160) << "distance 3";
    EXPECT_EQ(at(1, row), 80) << "distance 5";
    EXPECT_EQ(at(0, row), 40) << "distance 6";
    // The corner falls off by true distance: sqrt(18) from the shape's corner.
    EXPECT_EQ(at(3, 3), std::lround((1.0 - (std::sqrt(18.0) - 2.0) / 5.0) * 200));
    // Symmetric on the other side.
    EXPECT_EQ(at(21 - 3, row), 160);
}

// Size 0 means margin 0, so the buffer is only the 20-wide shape. After erosion by 5 the edge sits
// at x 5. x 2 is 3 steps out, giving (1 - 3/6) x 120 = 60. x 0 is 5 steps out, giving (1 - 5/6) x
// 120 = 20.
TEST(ShadowAlpha, SharpnessBeyondSizeShrinksTheShapeFirst) {
    // size 0, sharpness 5: the shape is eroded by 5, the fall runs over 6 steps from the eroded edge.
    int w = 0;
    const std::vector<BYTE> a = SquareShadow(0, 5, 120, 20, w);
    ASSERT_EQ(w, 20);
    auto at = [&](int x, int y) { return static_cast<int>(a[static_cast<size_t>(y) * w + x]); };
    EXPECT_EQ(at(10, 10), 120);
    EXPECT_EQ(at(5, 10), 120) << "eroded edge";
    EXPECT_EQ(at(2, 10), std::lround((1.0 - 3.0 / 6.0) * 120));
    EXPECT_EQ(at(0, 10), std::lround((1.0 - 5.0 / 6.0) * 120));
}

// Each setter reports a refusal by returning false and keeps the last accepted value. SetSize(21)
// is refused, so GetSize still reads 20. The position accepts -20..20 on each axis and rejects
// -21. A corner with a negative side is refused. A fresh shadow uses no image and is not shown.
TEST(ShadowSettings, SettersRefuseValuesOutsideTheirRanges) {
    CShadowUI shadow;
    EXPECT_TRUE(shadow.SetSize(-20));
    EXPECT_TRUE(shadow.SetSize(20));
    EXPECT_FALSE(shadow.SetSize(21));
    EXPECT_EQ(shadow.GetSize(), 20);
    EXPECT_TRUE(shadow.SetSharpness(20));
    EXPECT_FALSE(shadow.SetSharpness(21));
    EXPECT_TRUE(shadow.SetDarkness(255));
    EXPECT_FALSE(shadow.SetDarkness(256));
    EXPECT_TRUE(shadow.SetPosition(-20, 20));
    EXPECT_FALSE(shadow.SetPosition(0, -21));
    EXPECT_EQ(shadow.GetPosition().x, -20);
    EXPECT_FALSE(shadow.SetShadowCorner(RECT{0, -1, 0, 0}));
    EXPECT_TRUE(shadow.SetShadowCorner(RECT{1, 2, 3, 4}));
    EXPECT_FALSE(shadow.UsesImage());
    EXPECT_TRUE(shadow.SetImage(L"shade.png"));
    EXPECT_TRUE(shadow.UsesImage());
    EXPECT_FALSE(shadow.IsShowShadow());
}

// Gives each test a real skinned window. SetUp points the process-wide resource settings at the
// fixture folder, and TearDown destroys the window before putting those settings back to folder
// mode with an empty folder.
class ShadowWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppInstance(::GetModuleHandleW(nullptr));
        UseFolder(Fixture(L"folder"));
    }
    void TearDown() override {
        window.Destroy();
        UseFolder(L"");
    }
    // The shadow belongs to the window's manager, so it exists even before the window is created.
    CShadowUI* Shadow() { return window.Manager().WindowShadow(); }
    RECT ParentRect() {
        RECT rc;
        ::GetWindowRect(window, &rc);
        return rc;
    }
    // Zero-initialised, so a missing shadow window yields an empty rectangle rather than garbage.
    RECT ShadowRect() {
        RECT rc = {0, 0, 0, 0};
        ::GetWindowRect(Shadow()->GetShadowWindow(), &rc);
        return rc;
    }
    TestWindow window;
};

// With offset (2, 3) and size 6, the shadow window is the parent rectangle moved by (2, 3) and
// grown by 6 on every side. Moving the parent to (70, 50) puts the shadow's left at 70 + 2 - 6 =
// 66 and its top at 50 + 3 - 6 = 47.
TEST_F(ShadowWindow, ComputedShadowFollowsTheWindowAndLeavesTheWindowsOwnAreaClear) {
    window.file = L"shadow.xml";
    ASSERT_NE(window.Create(), nullptr);
    ASSERT_TRUE(Shadow()->IsShowShadow()) << "the builder applies \"showshadow\"";
    EXPECT_EQ(Shadow()->GetSize(), 6);
    EXPECT_EQ(Shadow()->GetSharpness(), 4u);
    EXPECT_EQ(Shadow()->GetDarkness(), 200u);
    const HWND shadowWnd = Shadow()->GetShadowWindow();
    ASSERT_NE(shadowWnd, nullptr);
    wchar_t cls[64] = {};
    ::GetClassNameW(shadowWnd, cls, 64);
    EXPECT_STREQ(cls, L"TamskShadowWnd");
    EXPECT_EQ(::GetWindow(shadowWnd, GW_OWNER), window.Handle());
    const LONG exStyle = ::GetWindowLongW(shadowWnd, GWL_EXSTYLE);
    // The shadow window must be both layered and click-through, so both bits are masked and
    // compared together.
    EXPECT_EQ(exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
    // Created while its window was hidden: enabled only, not shown.
    EXPECT_EQ(Shadow()->Status(), CShadowUI::StatusEnabled);
    EXPECT_FALSE(::IsWindowVisible(shadowWnd));

    window.ShowAndPaint();
    Pump(50);
    EXPECT_TRUE(::IsWindowVisible(shadowWnd));
    EXPECT_EQ(Shadow()->Status(),
              CShadowUI::StatusEnabled | CShadowUI::StatusVisible | CShadowUI::StatusParentVisible);
    RECT expected = ParentRect();
    ::OffsetRect(&expected, 2, 3);
    ::InflateRect(&expected, 6, 6);
    const RECT shadowRect = ShadowRect();
    EXPECT_TRUE(::EqualRect(&expected, &shadowRect)) << shadowRect.left << "," << shadowRect.top;

    ::SetWindowPos(window, nullptr, 70, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(20);
    EXPECT_EQ(ShadowRect().left, 70 + 2 - 6);
    EXPECT_EQ(ShadowRect().top, 50 + 3 - 6);

    // The rendered bitmap is the window width plus twice the size: 100 + 2 x 6 = 112. The window's
    // own area inside it starts at (6 - 2, 6 - 3) = (4, 3).
    std::vector<std::uint32_t> pixels;
    RECT rc;
    ASSERT_TRUE(Shadow()->RenderPixels(pixels, rc));
    const int w = rc.right - rc.left;
    ASSERT_EQ(w, 100 + 12);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; };
    // The window covers (4, 3)..(104, 83) of its shadow: clear there.
    EXPECT_EQ(at(50, 40), 0u);
    // Right of the window and below it the shadow shows, in its colour scaled by alpha.
    const std::uint32_t right = at(106, 40);
    // x 106 is distance 1 from the shape edge at 105, which is inside the solid band of 2, so the
    // alpha is the full darkness of 200. Each colour channel is premultiplied with integer
    // division, for example 0x20 x 200 / 255.
    EXPECT_EQ(right >> 24, 200u) << "distance 1 from the shape's edge at x 105";
    EXPECT_EQ(right & 0x00FFFFFF,
              ((0x20u * 200 / 255) << 16) | ((0x40u * 200 / 255) << 8) | (0x60u * 200 / 255));
    // y 86 lies below the window's bottom edge at 83 in shadow coordinates.
    EXPECT_GT(at(50, 86) >> 24, 0u);

    // Hidden with its window.
    ::ShowWindow(window, SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(shadowWnd));
    EXPECT_EQ(Shadow()->Status(), CShadowUI::StatusEnabled);
    // Gone with its window.
    window.Destroy();
    EXPECT_FALSE(::IsWindow(shadowWnd));
}

// The image shadow is the parent grown by the corner sizes: 8 left and right, 6 on top, 10 below.
// That gives 100 + 16 by 80 + 16 pixels. The first, middle and last pixels all carry alpha about
// 128 and blue about 128 with no red or green, as expected from a stretched half-transparent
// image.
TEST_F(ShadowWindow, ImageShadowCoversTheWindowEnlargedByTheCorners) {
    window.file = L"shadow_image.xml";
    ASSERT_NE(window.Create(), nullptr);
    ASSERT_TRUE(Shadow()->UsesImage());
    window.ShowAndPaint();
    Pump(50);
    RECT expected = ParentRect();
    expected.left -= 8;
    expected.top -= 6;
    expected.right += 8;
    expected.bottom += 10;
    const RECT actual = ShadowRect();
    EXPECT_TRUE(::EqualRect(&expected, &actual))
        << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom;
    std::vector<std::uint32_t> pixels;
    RECT rc;
    ASSERT_TRUE(Shadow()->RenderPixels(pixels, rc));
    ASSERT_EQ(pixels.size(), static_cast<size_t>((100 + 16) * (80 + 16)));
    // Half-transparent blue, premultiplied, everywhere: stretched, not computed.
    for (const std::uint32_t p : {pixels[0], pixels[pixels.size() / 2], pixels.back()}) {
        EXPECT_NEAR(static_cast<int>(p >> 24), 128, 2);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 2);
        EXPECT_EQ(p & 0x00FFFF00, 0u);
    }
}

// On a 150 % display the shadow's size and offset are 96-DPI units like the window's: size 6 and offset
// (2, 3) become 9 and (3, 5) pixels.
TEST_F(ShadowWindow, ComputedShadowScalesWithItsWindow) {
    window.file = L"shadow.xml";
    ASSERT_NE(window.Create(), nullptr);
    window.ShowAndPaint();
    Pump(50);
    RECT parent = ParentRect();
    // The suggested rectangle for the new DPI is 150 x 120, and the window takes it as its size.
    RECT suggested = {parent.left, parent.top, parent.left + 150, parent.top + 120};
    ::SendMessageW(window, kMsgDpiChanged, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    Pump(50);
    parent = ParentRect();
    ASSERT_EQ(parent.right - parent.left, 150);
    RECT expected = parent;
    ::OffsetRect(&expected, 3, 5);
    ::InflateRect(&expected, 9, 9);
    const RECT shadowRect = ShadowRect();
    EXPECT_TRUE(::EqualRect(&expected, &shadowRect))
        << shadowRect.left << "," << shadowRect.top << "," << shadowRect.right << "," << shadowRect.bottom;
    std::vector<std::uint32_t> pixels;
    RECT rc;
    ASSERT_TRUE(Shadow()->RenderPixels(pixels, rc));
    // The width is the scaled window of 150 plus twice the scaled size of 9.
    EXPECT_EQ(rc.right - rc.left, 150 + 18);
}

// Does nothing but default handling. It gives the window a known procedure of its own that the
// shadow must wrap and later hand back.
LRESULT CALLBACK PlainProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// The shadow replaces the procedure of a window it did not create. When the manager goes out of
// scope first, the original procedure must be restored and the shadow window destroyed. The window
// then has to keep working, which is checked by moving and destroying it afterwards.
TEST_F(ShadowWindow, AShadowThatGoesFirstGivesTheWindowItsProcedureBack) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &PlainProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"WinbaseShadowPlain";
    ::RegisterClassW(&wc);
    HWND plain = ::CreateWindowExW(0, L"WinbaseShadowPlain", L"", WS_POPUP, 10, 10, 50, 40, nullptr, nullptr,
                                   wc.hInstance, nullptr);
    ASSERT_NE(plain, nullptr);
    // Captured before binding, so it can be compared with the procedure that is restored later.
    const LONG_PTR original = ::GetWindowLongPtrW(plain, GWLP_WNDPROC);
    HWND shadowWnd = nullptr;
    {
        CWindowManagerUI manager;
        manager.BindWindow(plain);
        manager.WindowShadow()->SetShowShadow(true);
        ASSERT_TRUE(manager.AttachRoot(new CControlUI));
        // The shadow window exists once a root is attached to a manager whose shadow is switched
        // on.
        shadowWnd = manager.WindowShadow()->GetShadowWindow();
        ASSERT_NE(shadowWnd, nullptr);
        EXPECT_NE(::GetWindowLongPtrW(plain, GWLP_WNDPROC), original);
        // Messages still reach the window's own procedure through the shadow's.
        ::ShowWindow(plain, SW_SHOWNOACTIVATE);
        EXPECT_TRUE(::IsWindowVisible(shadowWnd));
    }
    // The manager has been destroyed at the closing brace just above.
    EXPECT_EQ(::GetWindowLongPtrW(plain, GWLP_WNDPROC), original);
    EXPECT_FALSE(::IsWindow(shadowWnd));
    // The window lives on without its shadow.
    ::SetWindowPos(plain, nullptr, 30, 30, 60, 50, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(::DestroyWindow(plain));
}

} // namespace
