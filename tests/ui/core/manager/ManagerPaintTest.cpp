// Painting both ways on real windows: WM_PAINT through the off-screen image copied to the window, and
// per-pixel alpha ("bktrans") presented with UpdateLayeredWindow, read back from the off-screen image and
// from a screenshot of the Xvfb display; the alpha repair rule, partial and full repaints, and the caret.
#include "tests/ui/core/manager/ManagerTestSupport.h"

#include "ui/controls/UILabel.h"
#include "ui/render/UIRender.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tamsk;
using namespace mgrtest;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;
constexpr int kLeft = 100;
constexpr int kTop = 100;

// Paints its bounds with plain GDI (no alpha written) or GDI+ (alpha written), in a colour that can change
// without asking for a repaint: what a later paint shows tells which parts were composed again.
class CSwatchUI : public CControlUI {
public:
    CSwatchUI(DWORD argb, bool gdi) : colour(argb), plainGdi(gdi) {}
    void PaintBackColor(HDC hdc) override {
        if (plainGdi) {
            HBRUSH brush =
                ::CreateSolidBrush(RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
            ::FillRect(hdc, &m_rcItem, brush);
            ::DeleteObject(brush);
        } else {
            CRendererUI::FillColor(hdc, m_rcItem, colour);
        }
    }
    DWORD colour;
    bool plainGdi;
};

class ManagerPaint : public ::testing::Test {
protected:
    void SetUp() override { root = new CContainerUI; }
    CSwatchUI* Add(const wchar_t* pos, DWORD colour, bool gdi) {
        auto* c = new CSwatchUI(colour, gdi);
        c->ApplyAttribute(L"float", L"true");
        c->ApplyAttribute(L"pos", pos);
        EXPECT_TRUE(root->AddChild(c));
        return c;
    }
    bool Open(bool perPixelAlpha, bool activate = false) {
        if (!frame.Open(kLeft, kTop, kWidth, kHeight, 0, activate)) {
            return false;
        }
        frame.manager.SetPerPixelAlpha(perPixelAlpha);
        frame.manager.AttachRoot(root);
        ::InvalidateRect(frame.Handle(), nullptr, FALSE);
        ::UpdateWindow(frame.Handle());
        // The first layout runs inside the paint and invalidates what it places: one more paint clears that.
        ::UpdateWindow(frame.Handle());
        return true;
    }
    std::uint32_t Bits(int x, int y) const {
        ::GdiFlush();
        const DWORD* bits = frame.manager.GetOffscreenBits();
        return bits != nullptr ? bits[y * kWidth + x] : 0xDEADBEEFu;
    }
    std::uint32_t Offscreen(int x, int y) const {
        return ReadBitmap(frame.manager.GetOffscreenBitmap(), kWidth, kHeight)[y * kWidth + x];
    }
    // The window's own pixels, copied out of its device context.
    std::uint32_t Window(int x, int y) const {
        HDC wdc = ::GetDC(frame.Handle());
        const COLORREF c = ::GetPixel(wdc, x, y);
        ::ReleaseDC(frame.Handle(), wdc);
        return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
               (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    }

    CTestFrame frame;
    CContainerUI* root = nullptr;
};

// A screenshot of the whole display by ImageMagick, decoded by the renderer's own loader.
struct TShot {
    std::vector<std::uint32_t> px;
    int width = 0;
    int height = 0;
    std::uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};

bool Screenshot(TShot& shot) {
    const std::string unixPath =
        "/tmp/tamsk-manager-shot-" + std::to_string(::GetCurrentProcessId()) + ".png";
    const std::wstring winPath = nudge::test::UnixToWindowsPath(unixPath);
    ::DeleteFileW(winPath.c_str());
    if (!RunUnix("/usr/bin/import -window root " + unixPath)) {
        ADD_FAILURE() << "import did not run";
        return false;
    }
    const std::string png = nudge::test::ReadFileBytes(winPath);
    ::DeleteFileW(winPath.c_str());
    bool alpha = false;
    HBITMAP bmp =
        CRendererUI::CreatePremultipliedBitmap(png.data(), png.size(), 0, shot.width, shot.height, alpha);
    if (bmp == nullptr) {
        ADD_FAILURE() << "the screenshot (" << png.size() << " bytes) did not decode";
        return false;
    }
    shot.px = ReadBitmap(bmp, shot.width, shot.height);
    ::DeleteObject(bmp);
    return true;
}

} // namespace

TEST_F(ManagerPaint, WmPaintThroughTheOffscreenImage) {
    root->ApplyAttribute(L"bkcolor", L"#FFFF0000");
    CSwatchUI* green = Add(L"10,10,60,60", 0xFF00FF00, false);
    CSwatchUI* blue = Add(L"100,10,150,60", 0xFF0000FF, true);
    ASSERT_TRUE(Open(false));
    ASSERT_NE(frame.manager.GetOffscreenBitmap(), nullptr);
    EXPECT_EQ(frame.manager.GetOffscreenBits(), nullptr) << "a compatible bitmap, not a DIB";
    EXPECT_EQ(Offscreen(5, 5) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(Offscreen(20, 20) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(Offscreen(120, 20) & 0xFFFFFFu, 0x0000FFu);
    // Copied to the window.
    EXPECT_EQ(Window(5, 5), 0xFF0000u);
    EXPECT_EQ(Window(20, 20), 0x00FF00u);
    EXPECT_EQ(Window(120, 20), 0x0000FFu);
    EXPECT_EQ(::GetWindowLongW(frame.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);

    // Only the dirty rectangle is painted again; the image is kept between paints.
    const HBITMAP image = frame.manager.GetOffscreenBitmap();
    green->colour = 0xFFFFFFFF;
    blue->colour = 0xFFFFFF00;
    RECT part = {10, 10, 30, 60};
    ::InvalidateRect(frame.Handle(), &part, FALSE);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(frame.manager.GetOffscreenBitmap(), image);
    EXPECT_EQ(Offscreen(15, 20) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(Offscreen(40, 20) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(Window(15, 20), 0xFFFFFFu);
    EXPECT_EQ(Window(40, 20), 0x00FF00u);
    EXPECT_EQ(Window(120, 20), 0x0000FFu);

    // A new layout of the root rebuilds the image at the new size.
    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, kWidth + 20, kHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(RectText(root->GetBounds()), "(0,0,320,200)");
    EXPECT_EQ(Window(310, 100), 0xFF0000u);
    EXPECT_EQ(Window(120, 20), 0xFFFF00u);
}

TEST_F(ManagerPaint, PerPixelAlphaAndTheAlphaRepair) {
    Add(L"10,10,50,50", 0xFFFF0000, false);  // GDI+ opaque red
    Add(L"60,10,100,50", 0x80FF0000, false); // GDI+ half-transparent red
    Add(L"110,10,150,50", 0xFF000000, true); // plain GDI pure black
    Add(L"160,10,200,50", 0xFF0000FF, true); // plain GDI blue
    Add(L"210,10,250,50", 0xFF010000, true); // plain GDI almost black
    ASSERT_TRUE(Open(true));
    EXPECT_NE(::GetWindowLongW(frame.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    ASSERT_NE(frame.manager.GetOffscreenBits(), nullptr);
    EXPECT_EQ(Hex(Bits(250, 150)), Hex(0x00000000)) << "nothing drawn: transparent";
    EXPECT_EQ(Hex(Bits(20, 20)), Hex(0xFFFF0000));
    EXPECT_EQ(Bits(70, 20) >> 24, 0x80u) << Hex(Bits(70, 20));
    EXPECT_NEAR(static_cast<int>((Bits(70, 20) >> 16) & 0xFF), 0x80, 1) << "premultiplied";
    EXPECT_EQ(Hex(Bits(120, 20)), Hex(0x00000000)) << "GDI black stays transparent";
    EXPECT_EQ(Hex(Bits(170, 20)), Hex(0xFF0000FF)) << "GDI colour made opaque";
    EXPECT_EQ(Hex(Bits(220, 20)), Hex(0xFF010000));

    // The screen shows it, over whatever lies below (nothing composites under Xvfb).
    TShot shot;
    ASSERT_TRUE(Screenshot(shot));
    ASSERT_GT(shot.width, kLeft + kWidth);
    EXPECT_EQ(Hex(shot.At(kLeft + 20, kTop + 20)), Hex(0xFF0000));
    EXPECT_EQ(Hex(shot.At(kLeft + 170, kTop + 20)), Hex(0x0000FF));
    EXPECT_EQ(shot.At(kLeft + 120, kTop + 20), shot.At(kLeft + 250, kTop + 150));
    EXPECT_EQ(shot.At(kLeft + 250, kTop + 150), shot.At(kLeft - 5, kTop - 5))
        << "transparent shows the desktop";
}

TEST_F(ManagerPaint, PartialRepaintsAndTheFullRepaintAfterRestore) {
    CSwatchUI* left = Add(L"10,10,50,50", 0xFFFF0000, false);
    CSwatchUI* right = Add(L"200,10,240,50", 0xFFFF0000, false);
    ASSERT_TRUE(Open(true));
    RECT pending = {};
    ASSERT_EQ(Hex(Bits(20, 20)), Hex(0xFFFF0000));
    left->colour = 0xFF00FF00;
    right->colour = 0xFF00FF00;
    // The control's own invalidation: only its part is composed again.
    left->Invalidate();
    EXPECT_TRUE(::GetUpdateRect(frame.Handle(), &pending, FALSE));
    EXPECT_EQ(RectText(pending), "(10,10,50,50)");
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(Hex(Bits(20, 20)), Hex(0xFF00FF00));
    EXPECT_EQ(Hex(Bits(210, 20)), Hex(0xFFFF0000));
    // Hiding a control lays its parent out again: the whole image is composed anew, and the hidden
    // control's place is transparent.
    left->SetVisible(false);
    ::UpdateWindow(frame.Handle());
    // Let the window settle: what the layout invalidated inside the paint, and any expose from the X server.
    PumpFor(300);
    EXPECT_EQ(Hex(Bits(20, 20)), Hex(0x00000000));
    EXPECT_EQ(Hex(Bits(210, 20)), Hex(0xFF00FF00));
    // A small invalid corner composes only the corner.
    right->colour = 0xFF0000FF;
    RECT corner = {0, 0, 2, 2};
    ::InvalidateRect(frame.Handle(), &corner, FALSE);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(Hex(Bits(210, 20)), Hex(0xFF00FF00));
    // After a restore the next paint composes the whole client area, whatever was invalidated.
    ::SendMessageW(frame.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    ::InvalidateRect(frame.Handle(), &corner, FALSE);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(Hex(Bits(210, 20)), Hex(0xFF0000FF));
    // And only the next one.
    right->colour = 0xFFFF0000;
    ::InvalidateRect(frame.Handle(), &corner, FALSE);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(Hex(Bits(210, 20)), Hex(0xFF0000FF));
}

namespace {

// The framework calls UpdateLayeredWindow through this program's import table (it is linked in): a
// counting stand-in there sees every frame presented, in order with the window's own messages.
using UpdateLayeredFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
UpdateLayeredFn g_realUpdateLayered = nullptr;
int g_framesPresented = 0;

BOOL WINAPI CountingUpdateLayered(HWND hWnd, HDC dst, POINT* ptDst, SIZE* size, HDC src, POINT* ptSrc,
                                  COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    ++g_framesPresented;
    return g_realUpdateLayered(hWnd, dst, ptDst, size, src, ptSrc, key, blend, flags);
}

void** ImportSlot(const char* dll, const char* function) {
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         desc->Name != 0; ++desc) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), dll) != 0) {
            continue;
        }
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}

class CShowWatchFrame : public CTestFrame {
public:
    LRESULT ProcessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if ((uMsg == WM_WINDOWPOSCHANGING || uMsg == WM_WINDOWPOSCHANGED) &&
            (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) != 0) {
            // Asked before the manager sees the message: what holds when the show begins and ends.
            const bool layered = (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
            (uMsg == WM_WINDOWPOSCHANGING ? layeredWhenShowing : layeredWhenShown).push_back(layered);
            if (uMsg == WM_WINDOWPOSCHANGED) {
                framesWhenShown.push_back(g_framesPresented);
            }
        }
        return CTestFrame::ProcessMessage(uMsg, wParam, lParam);
    }
    std::vector<bool> layeredWhenShowing, layeredWhenShown;
    std::vector<int> framesWhenShown;
};

} // namespace

// A per-pixel-alpha window is never seen without its layered style or before its first frame: on Windows
// either shows an opaque, unpainted rectangle for a moment. Every way of showing it.
TEST(ManagerPaintShow, PerPixelAlphaWindowIsLayeredAndPresentedBeforeItIsVisible) {
    void** slot = ImportSlot("user32.dll", "UpdateLayeredWindow");
    ASSERT_NE(slot, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old));
    g_realUpdateLayered = reinterpret_cast<UpdateLayeredFn>(*slot);
    *slot = reinterpret_cast<void*>(&CountingUpdateLayered);

    // clang-format off
    const struct {
        const char* name;
        std::function<void(HWND)> show;
    } ways[] = {
        {"ShowWindow without activation", [](HWND h) { ::ShowWindow(h, SW_SHOWNOACTIVATE); }},
        {"ShowWindow activated", [](HWND h) { ::ShowWindow(h, SW_SHOWNORMAL); }},
        {"SetWindowPos with SWP_SHOWWINDOW", [](HWND h) {::SetWindowPos(h, HWND_TOPMOST, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);}},
    };
    // clang-format on
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        CShowWatchFrame frame;
        ASSERT_NE(
            frame.CreateNative(nullptr, L"test", WS_POPUP, WS_EX_TOOLWINDOW, kLeft, kTop, kWidth, kHeight),
            nullptr);
        auto* root = new CContainerUI;
        root->ApplyAttribute(L"bkcolor", L"#FF00FF00");
        frame.manager.SetPerPixelAlpha(true);
        frame.manager.AttachRoot(root);
        const int before = g_framesPresented;
        way.show(frame.Handle());
        ASSERT_TRUE(::IsWindowVisible(frame.Handle()));
        EXPECT_EQ(frame.layeredWhenShowing, std::vector<bool>{true});
        EXPECT_EQ(frame.layeredWhenShown, std::vector<bool>{true});
        ASSERT_EQ(frame.framesWhenShown.size(), 1u);
        EXPECT_GT(frame.framesWhenShown[0], before) << "no frame was presented by the time it was shown";
        EXPECT_EQ(Hex(frame.manager.GetOffscreenBits()[0]), Hex(0xFF00FF00)) << "the frame is the tree's";
        // Hidden and shown again: the frame comes again before the window does.
        ::ShowWindow(frame.Handle(), SW_HIDE);
        way.show(frame.Handle());
        ASSERT_EQ(frame.framesWhenShown.size(), 2u);
        EXPECT_GT(frame.framesWhenShown[1], frame.framesWhenShown[0]);
        // The first WM_PAINT still follows the show, as it always did.
        PumpFor(200);
        EXPECT_GE(frame.Count(WM_PAINT), 1u);
    }
    *slot = reinterpret_cast<void*>(g_realUpdateLayered);
    ::VirtualProtect(slot, sizeof *slot, old, &old);
}

// A hidden root is not laid out again when the window grows, so nothing else drops the image: painting the
// larger client area into the smaller image would write past its end.
TEST(ManagerPaintResize, ImageFollowsTheClientSizeWhileTheRootIsHidden) {
    for (const bool perPixelAlpha : {true, false}) {
        SCOPED_TRACE(perPixelAlpha ? "per-pixel alpha" : "opaque");
        CTestFrame frame;
        ASSERT_TRUE(frame.Open(kLeft, kTop, kWidth, kHeight));
        frame.manager.SetPerPixelAlpha(perPixelAlpha);
        auto* root = new CContainerUI;
        frame.manager.AttachRoot(root);
        ::InvalidateRect(frame.Handle(), nullptr, FALSE);
        ::UpdateWindow(frame.Handle());
        ASSERT_NE(frame.manager.GetOffscreenBitmap(), nullptr);
        root->SetVisible(false);
        ::UpdateWindow(frame.Handle());
        ASSERT_TRUE(::SetWindowPos(frame.Handle(), nullptr, 0, 0, kWidth * 2, kHeight * 2,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        ::InvalidateRect(frame.Handle(), nullptr, FALSE);
        ::UpdateWindow(frame.Handle());
        RECT client = {};
        ::GetClientRect(frame.Handle(), &client);
        BITMAP image = {};
        ASSERT_EQ(::GetObjectW(frame.manager.GetOffscreenBitmap(), sizeof image, &image),
                  static_cast<int>(sizeof image));
        EXPECT_EQ(image.bmWidth, client.right);
        EXPECT_EQ(image.bmHeight, client.bottom);
    }
}

TEST_F(ManagerPaint, Caret) {
    root->ApplyAttribute(L"bkcolor", L"#FFFFFFFF"); // the opaque image keeps what nothing paints over
    auto* owner = new CLabelUI;
    owner->ApplyAttributeString(L"float=\"true\" pos=\"0,0,100,100\" textcolor=\"#FF00FF00\"");
    ASSERT_TRUE(root->AddChild(owner));
    auto* plain = new CLabelUI;
    plain->ApplyAttributeString(L"float=\"true\" pos=\"100,0,200,100\"");
    ASSERT_TRUE(root->AddChild(plain));
    auto* box = new CControlUI; // draws no text: it offers no text colour
    box->ApplyAttributeString(L"float=\"true\" pos=\"200,0,300,100\"");
    ASSERT_TRUE(root->AddChild(box));
    ASSERT_TRUE(Open(false, true));
    ::SetForegroundWindow(frame.Handle());
    ::SetFocus(frame.Handle());
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == frame.Handle(); }, 2000));
    frame.manager.SetFocusControl(owner);
    ASSERT_TRUE(owner->HasFocus());

    EXPECT_TRUE(frame.manager.CreateCaretShape(nullptr, 2, 20));
    EXPECT_TRUE(frame.manager.MoveCaret(owner, 30, 40));
    EXPECT_EQ(RectText(frame.manager.CaretRect()), "(30,40,32,60)");
    EXPECT_EQ(frame.manager.CaretOwner(), owner);
    EXPECT_TRUE(frame.manager.ShowCaretBlink(true));
    EXPECT_TRUE(frame.manager.IsCaretShown());
    ::UpdateWindow(frame.Handle());
    // Drawn in the owner's text colour.
    EXPECT_EQ(Window(30, 45), 0x00FF00u);
    EXPECT_EQ(Window(31, 59), 0x00FF00u);
    EXPECT_NE(Window(32, 45), 0x00FF00u);
    // The blink timer toggles it.
    ::SendMessageW(frame.Handle(), WM_TIMER, kCaretTimerId, 0);
    EXPECT_FALSE(frame.manager.IsCaretShown());
    ::UpdateWindow(frame.Handle());
    EXPECT_NE(Window(30, 45), 0x00FF00u);
    ::SendMessageW(frame.Handle(), WM_TIMER, kCaretTimerId, 0);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(Window(30, 45), 0x00FF00u);

    // An owner without a text colour uses the default text colour (FF000001).
    EXPECT_TRUE(frame.manager.MoveCaret(plain, 130, 40));
    frame.manager.SetFocusControl(plain);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(Window(130, 45), 0x000001u);
    EXPECT_NE(Window(30, 45), 0x00FF00u) << "the old place was repainted";
    EXPECT_TRUE(frame.manager.MoveCaret(box, 230, 40));
    frame.manager.SetFocusControl(box);
    ::UpdateWindow(frame.Handle());
    EXPECT_EQ(Window(230, 45), 0x000001u);

    // An owner that loses the focus stops the caret.
    frame.manager.SetFocusControl(owner);
    ::InvalidateRect(frame.Handle(), nullptr, FALSE);
    ::UpdateWindow(frame.Handle());
    EXPECT_FALSE(frame.manager.IsCaretEnabled());
    EXPECT_NE(Window(230, 45), 0x000001u);
    EXPECT_TRUE(frame.manager.ShowCaretBlink(false));
    ::DestroyCaret();
}
