// The popup on a display above 96 DPI, in process with the program's own skin resource. run-dpi.sh runs
// it in a Wine prefix of its own whose LogPixels it sets to 120, 144 and 192 (with a new wineserver each
// time) and passes the DPI in NUDGE_EXPECT_DPI. Checked: the DPI the platform reports, the window's size
// and place, the "@2x" picture drawn (pixels the plain picture enlarged does not have), the fonts'
// height, the buttons found at their scaled places, and a WM_DPICHANGED sent to the shown window.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/MainFrame.h"
#include "ui/controls/UIControl.h"
#include "ui/core/UIBase.h"
#include "ui/core/UIDpi.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"
#include "ui/render/UIRender.h"

using namespace Tamsk;

namespace {

UINT ExpectedDpi() {
    const char* text = std::getenv("NUDGE_EXPECT_DPI");
    return text != nullptr ? static_cast<UINT>(std::atoi(text)) : DpiForSystem();
}

// A skin picture from the program's archive as the framework loads it at a DPI: decoded, then resampled
// from the DPI it was made for.
struct TPicture {
    std::unique_ptr<TImageDataUI> image;
    const std::uint32_t* bits = nullptr;
    std::uint32_t At(int x, int y) const { return bits[y * image->nWidth + x]; }
};

bool LoadPicture(const wchar_t* name, UINT madeFor, const CDpiScaleUI& scale, TPicture& out) {
    CByteBufferUI bytes;
    if (!CRendererUI::ReadSkinPicture(name, bytes)) {
        return false;
    }
    out.image.reset(CRendererUI::DecodeSkinImage(bytes.Data(), bytes.Size(), 0));
    if (!out.image) {
        return false;
    }
    (void)CRendererUI::ResampleImage(*out.image, madeFor, scale);
    DIBSECTION dib{};
    if (::GetObjectW(out.image->hBitmap.Get(), sizeof dib, &dib) != sizeof dib) {
        return false;
    }
    out.bits = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    return out.bits != nullptr;
}

int Channel(std::uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

int Distance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
    }
    return most;
}

std::string Name(const CControlUI* control) {
    if (control == nullptr) {
        return "(none)";
    }
    std::string text;
    for (const wchar_t* p = control->GetName().Text(); *p != L'\0'; ++p) {
        text += static_cast<char>(*p);
    }
    return text;
}

class PopupAtDpi : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppInstance(::GetModuleHandleW(nullptr));
        frame = std::make_unique<CMainFrame>(PopupVariant::Upgrade);
        ASSERT_NE(frame->CreateNative(nullptr, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr),
                  nullptr);
        ::ShowWindow(frame->Handle(), SW_SHOWNOACTIVATE);
        ::UpdateWindow(frame->Handle());
    }
    void TearDown() override {
        if (frame && frame->Handle() != nullptr) {
            ::DestroyWindow(frame->Handle());
        }
    }

    CWindowManagerUI& Manager() { return frame->Manager(); }

    // The Upgrade background as drawn: every pixel of a band clear of the buttons against the "@2x"
    // picture and the plain one, both at the window's scale.
    void ExpectDrawnFromTheDoublePicture(const CDpiScaleUI& scale) {
        TPicture doubled;
        TPicture plain;
        ASSERT_TRUE(LoadPicture(L"skin3\\bg@2x.png", 2 * kBaseDpi, scale, doubled));
        ASSERT_TRUE(LoadPicture(L"skin3\\bg.png", kBaseDpi, scale, plain));
        ASSERT_EQ(doubled.image->nWidth, scale.Edge(335));
        ASSERT_EQ(doubled.image->nHeight, scale.Edge(228));
        const DWORD* drawn = Manager().GetOffscreenBits();
        ASSERT_NE(drawn, nullptr);
        RECT client{};
        ::GetClientRect(frame->Handle(), &client);
        int telling = 0;
        for (int y = scale.Edge(20); y < scale.Edge(180); ++y) {
            for (int x = scale.Edge(10); x < scale.Edge(290); ++x) {
                const std::uint32_t got = drawn[y * client.right + x];
                ASSERT_LE(Distance(got, doubled.At(x, y)), 1) << "at " << x << "," << y;
                if (Distance(plain.At(x, y), doubled.At(x, y)) > 32) {
                    ++telling;
                }
            }
        }
        // The text of the plain picture, enlarged, is visibly not the text drawn at the larger size.
        EXPECT_GT(telling, 100);
    }

    void ExpectScaledFor(UINT dpi) {
        const CDpiScaleUI scale(dpi);
        EXPECT_EQ(Manager().GetDpi(), dpi);
        EXPECT_DOUBLE_EQ(Manager().ScaleFactor(), dpi / 96.0);
        RECT window{};
        ::GetWindowRect(frame->Handle(), &window);
        EXPECT_EQ(window.right - window.left, scale.Edge(350));
        EXPECT_EQ(window.bottom - window.top, scale.Edge(250));
        for (int index : {0, 1, 2}) {
            LOGFONTW lf{};
            ASSERT_EQ(::GetObjectW(Manager().GetFont(index), sizeof lf, &lf), static_cast<int>(sizeof lf));
            const int sizes[] = {14, 16, 22};
            EXPECT_EQ(lf.lfHeight, -scale.Edge(sizes[index])) << "font " << index;
            EXPECT_GE(Manager().GetFontInfo(index)->tm.tmHeight, scale.Edge(sizes[index]) - 1)
                << "font " << index;
        }
        // The buttons where the skin puts them, in the display's pixels.
        CControlUI* buy = Manager().FindControlByName(L"btn_buyvip");
        CControlUI* close = Manager().FindControlByName(L"btn_close");
        ASSERT_NE(buy, nullptr);
        ASSERT_NE(close, nullptr);
        const RECT buyAt = scale.Edges(RECT{115, 190, 235, 230});
        const RECT closeAt = scale.Edges(RECT{300, 0, 317, 17});
        EXPECT_EQ(buy->GetBounds().left, buyAt.left);
        EXPECT_EQ(buy->GetBounds().bottom, buyAt.bottom);
        EXPECT_EQ(close->GetBounds().right, closeAt.right);
        const POINT buyCentre = {(buyAt.left + buyAt.right) / 2, (buyAt.top + buyAt.bottom) / 2};
        const POINT closeCentre = {(closeAt.left + closeAt.right) / 2, (closeAt.top + closeAt.bottom) / 2};
        EXPECT_EQ(Manager().FindControlAt(buyCentre), buy);
        EXPECT_EQ(Manager().FindControlAt(closeCentre), close);
        // Where the close button stands at 96 DPI there is only background now.
        EXPECT_NE(Manager().FindControlAt(POINT{310, 5}), close)
            << Name(Manager().FindControlAt(POINT{310, 5}));
        POINT screen = buyCentre;
        ::ClientToScreen(frame->Handle(), &screen);
        EXPECT_EQ(::SendMessageW(frame->Handle(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTCLIENT);
        // The mouse on the buy button makes it the hovered control, as a user's mouse would.
        ::SendMessageW(frame->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(buyCentre.x, buyCentre.y));
        EXPECT_EQ(Manager().GetHoverControl(), buy) << Name(Manager().GetHoverControl());
        ::InvalidateRect(frame->Handle(), nullptr, FALSE);
        ::UpdateWindow(frame->Handle());
        ExpectDrawnFromTheDoublePicture(scale);
    }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(PopupAtDpi, ScaledCrispPlacedAndUsable) {
    const UINT dpi = ExpectedDpi();
    ASSERT_GT(dpi, kBaseDpi) << "run through run-dpi.sh, which sets the prefix's DPI";
    EXPECT_EQ(DpiForSystem(), dpi);
    EXPECT_EQ(DpiForWindow(frame->Handle()), dpi);
    ExpectScaledFor(dpi);
    // The rule of placement, in the pixels this per-monitor-aware program sees.
    RECT window{};
    ::GetWindowRect(frame->Handle(), &window);
    EXPECT_EQ(window.right, ::GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_EQ(window.bottom, ::GetSystemMetrics(SM_CYFULLSCREEN));
    EXPECT_NE(::GetWindowLongW(frame->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(PopupAtDpi, MovedToAnotherDisplayScale) {
    const UINT next = ExpectedDpi() == 192 ? 120 : 192;
    const CDpiScaleUI scale(next);
    RECT window{};
    ::GetWindowRect(frame->Handle(), &window);
    // What the system suggests: the same corner, the size for the new scale.
    RECT suggested = {window.left, window.top, window.left + scale.Edge(350), window.top + scale.Edge(250)};
    ::SendMessageW(frame->Handle(), kMsgDpiChanged, MAKEWPARAM(next, next),
                   reinterpret_cast<LPARAM>(&suggested));
    ::UpdateWindow(frame->Handle());
    RECT moved{};
    ::GetWindowRect(frame->Handle(), &moved);
    EXPECT_EQ(moved.left, suggested.left);
    EXPECT_EQ(moved.top, suggested.top);
    ExpectScaledFor(next);
}

} // namespace
