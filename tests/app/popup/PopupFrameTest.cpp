// The popup's hit-test rule on its own: size borders, the drag area and the controls that keep the
// mouse there. The popup's own skin has neither, which the end-to-end test checks on the real window.
// And the one ending that no other process can cause: the window destroyed in the process itself.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "app/MainFrame.h"
#include "ui/core/UIResource.h"

namespace {

TEST(PopupHitTest, SizeBordersDragAreaAndInteractiveControls) {
    const RECT client = {0, 0, 350, 250};
    const RECT none = {0, 0, 0, 0};
    const RECT border4 = {4, 4, 4, 4};
    const RECT captionTop30 = {0, 0, 0, 30};
    struct Case {
        const char* name;
        POINT pt;
        bool zoomed;
        RECT sizeBox;
        RECT caption;
        const wchar_t* classAt; // null: no control at the point
        LRESULT expected;
    } cases[] = {
        {"popup skin: top-left corner", {0, 0}, false, none, none, L"LabelUI", HTCLIENT},
        {"popup skin: bottom-right corner", {349, 249}, false, none, none, L"LabelUI", HTCLIENT},
        {"top-left size corner", {1, 2}, false, border4, none, nullptr, HTTOPLEFT},
        {"top-right size corner", {347, 1}, false, border4, none, nullptr, HTTOPRIGHT},
        {"top edge", {100, 1}, false, border4, none, nullptr, HTTOP},
        {"bottom-left size corner", {1, 248}, false, border4, none, nullptr, HTBOTTOMLEFT},
        {"bottom-right size corner", {348, 248}, false, border4, none, nullptr, HTBOTTOMRIGHT},
        {"bottom edge", {100, 247}, false, border4, none, nullptr, HTBOTTOM},
        {"left edge", {2, 100}, false, border4, none, nullptr, HTLEFT},
        {"right edge", {347, 100}, false, border4, none, nullptr, HTRIGHT},
        {"just inside the borders", {4, 4}, false, border4, none, nullptr, HTCLIENT},
        {"maximised: no size borders", {1, 1}, true, border4, none, nullptr, HTCLIENT},
        {"drag area over a label", {100, 10}, false, none, captionTop30, L"LabelUI", HTCAPTION},
        {"drag area over a text control", {100, 10}, false, none, captionTop30, L"TextUI", HTCAPTION},
        {"drag area over a button", {100, 10}, false, none, captionTop30, L"ButtonUI", HTCLIENT},
        {"class names compared ignoring case", {100, 10}, false, none, captionTop30, L"buttonui", HTCLIENT},
        {"drag area over an option", {100, 10}, false, none, captionTop30, L"OptionUI", HTCLIENT},
        {"drag area over a slider", {100, 10}, false, none, captionTop30, L"SliderUI", HTCLIENT},
        {"drag area over an edit", {100, 10}, false, none, captionTop30, L"EditUI", HTCLIENT},
        {"drag area over a rich edit", {100, 10}, false, none, captionTop30, L"RichEditUI", HTCLIENT},
        {"drag area with no control", {100, 10}, false, none, captionTop30, nullptr, HTCLIENT},
        {"below the drag area", {100, 30}, false, none, captionTop30, L"LabelUI", HTCLIENT},
        {"drag area beside the size border", {10, 10}, false, border4, captionTop30, L"LabelUI", HTCAPTION},
    };
    for (const Case& c : cases) {
        int asked = 0;
        const LRESULT got =
            PopupHitTest(c.pt, client, c.zoomed, c.sizeBox, c.caption, [&](POINT at) -> LPCWSTR {
                ++asked;
                EXPECT_EQ(at.x, c.pt.x) << c.name;
                EXPECT_EQ(at.y, c.pt.y) << c.name;
                return c.classAt;
            });
        EXPECT_EQ(got, c.expected) << c.name;
        if (c.caption.bottom == 0) {
            EXPECT_EQ(asked, 0) << c.name << ": no drag area, no control lookup";
        }
    }
}

TEST(PopupSkinRows, OneRowPerVariantAndNoneForOtherValues) {
    EXPECT_EQ(PopupSkinRowFor(PopupVariant::Benefit), &kPopupSkinTable[0]);
    EXPECT_EQ(PopupSkinRowFor(PopupVariant::Renewal), &kPopupSkinTable[1]);
    EXPECT_EQ(PopupSkinRowFor(PopupVariant::Upgrade), &kPopupSkinTable[2]);
    EXPECT_EQ(PopupSkinRowFor(PopupVariant::None), nullptr);
    EXPECT_EQ(PopupSkinRowFor(static_cast<PopupVariant>(3)), nullptr);
    // Each row names the pictures of its own folder.
    const wchar_t* folders[] = {L"skin1\\", L"skin2\\", L"skin3\\"};
    for (int i = 0; i < 3; ++i) {
        const PopupSkinRow& row = kPopupSkinTable[i];
        for (const wchar_t* image :
             {row.szBkImage, row.szBuyNormalImage, row.szBuyHotImage, row.szBuyPushedImage})
            EXPECT_NE(std::wcsstr(image, folders[i]), nullptr) << i;
    }
}

// Destroyed before any action ran (a close runs the close action instead): the quit message is posted,
// or the program's loop would wait for ever without a window.
TEST(PopupWindow, DestroyedBeforeAnyActionPostsTheQuitMessage) {
    Tamsk::SetAppInstance(::GetModuleHandleW(nullptr)); // this program carries the skin resource
    CMainFrame frame(PopupVariant::Benefit);
    ASSERT_NE(frame.CreateNative(nullptr, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 10, 10, nullptr),
              nullptr);
    ASSERT_NE(frame.Manager().GetRoot(), nullptr);
    MSG msg;
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    ::DestroyWindow(frame.Handle());
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

} // namespace
