// The controls in a real window with its manager: the slider driven by mouse messages, tab selection by
// bound buttons, the progress bar's and the slider's pictures read back as pixels, and the animated
// picture's frames followed through its timer.
#include "tests/ui/controls/extras/ExtrasHost.h"
#include "tests/ui/controls/extras/ExtrasRect.h"
#include "tests/ui/render/RenderCanvas.h"

#include "ui/controls/UIButton.h"
#include "ui/controls/UIContainer.h"
#include "ui/controls/UIGifAnim.h"
#include "ui/controls/UILabel.h"
#include "ui/controls/UIProgress.h"
#include "ui/controls/UISlider.h"
#include "ui/controls/UITabLayout.h"
#include "ui/core/UIResource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

using namespace Tamsk;
using extrastest::Host;
using rendertest::Canvas;
using rendertest::Hex;

namespace {

// Drives the slider, progress bar, tab layout and animated picture inside a real host window or on
// an off-screen canvas, and checks values, notifications and painted pixels. ExtrasWindow points
// resource lookup at the test data folder and resets the skin archive after each test, because one
// test switches to skin.zip. Each fixture builds its controls in SetUp and attaches them to a
// Host, whose Send, Click and Wheel deliver mouse messages and whose notes record the
// notifications raised. Painted results are read back from a Canvas filled with kBack first, so a
// pixel still equal to kBack was not drawn.
constexpr std::uint32_t kBack = 0xFF102030;

// Pixel (x, y) of ramp.png: red x, green y, blue 0x40.
std::uint32_t RampPixel(int x, int y) {
    // Example: RampPixel(60, 10) is 0x3C0A40. There is no alpha byte, so canvas pixels are masked
    // to 24 bits before they are compared with it.
    return (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) | 0x40u;
}
// Red and Green pull single channels out for the stretched-picture checks, which allow a few
// levels of error from scaling.
int Red(std::uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
int Green(std::uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}

} // namespace

class ExtrasWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SetSkinArchive(L"", false);
        SetResourceFolder(nudge::test::SourcePath(L"tests\\ui\\controls\\extras\\data").c_str());
    }
    // Clears the archive that ClicksAreDroppedAndArchivesRead sets, so later tests load from the
    // data folder again.
    void TearDown() override { SetSkinArchive(L"", false); }
};

// ---------------------------------------------------------------------------------------------------------
// Slider

class SliderWindow : public ExtrasWindow {
protected:
    void SetUp() override {
        ExtrasWindow::SetUp();
        ASSERT_TRUE(host.Ok());
        slider = new CSliderUI;
        // Value 50 centres the thumb at x 150. sendmove makes a drag raise movevaluechanged, and
        // step 5 is the amount one wheel notch moves.
        slider->ApplyAttributeString(L"value=\"50\" sendmove=\"true\" step=\"5\"");
        host.Attach(slider, RECT{kLeft, 40, kRight, 60});
    }

    static constexpr int kLeft = 50;
    static constexpr int kRight = 250;
    // The track spans x 50 to 250 and y 40 to 60, and kMid is its middle row. With a 10-pixel
    // thumb, a press at x gives (x - kLeft - 5) x 100 / 190, truncated and held to 0..100.
    static constexpr int kMid = 50;
    Host host{300, 100};
    CSliderUI* slider = nullptr;
};

TEST_F(SliderWindow, PressesSetTheValueAtTheirEnds) {
    // At x 53 the formula gives (53 - 55) x 100 / 190, below zero, so the value is held at 0.
    host.Send(WM_LBUTTONDOWN, kLeft + 3, kMid, MK_LBUTTON);
    EXPECT_EQ(slider->GetValue(), 0) << "within half a thumb of the left end";
    EXPECT_EQ(slider->GetSliderState() & CSliderUI::StateCaptured, CSliderUI::StateCaptured);
    EXPECT_EQ(host.Count(L"valuechanged"), 0) << "the press itself reports nothing";
    host.Send(WM_LBUTTONUP, kLeft + 3, kMid);
    EXPECT_EQ(slider->GetSliderState() & CSliderUI::StateCaptured, 0u);
    EXPECT_EQ(host.Count(L"valuechanged"), 1);
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back().type, L"valuechanged");
    EXPECT_EQ(host.notes.back().sender, slider);
    EXPECT_EQ(host.notes.back().wParam, 0u);
    EXPECT_EQ(host.notes.back().lParam, 0);

    // At x 248 the formula gives 193 x 100 / 190, about 101, which is held at 100.
    host.Click(kRight - 2, kMid);
    EXPECT_EQ(slider->GetValue(), 100);
    host.Click(150, kMid);
    EXPECT_EQ(slider->GetValue(), 50); // (150 - 50 - 5) x 100 / 190
    EXPECT_EQ(host.Count(L"valuechanged"), 3) << "a release reports also an unchanged value";
    EXPECT_EQ(host.Count(L"movevaluechanged"), 0);
}

TEST_F(SliderWindow, DragsReportEveryMoveAndOneRelease) {
    // The press at x 150 gives value 50, so the drag starts from the value already set.
    host.Send(WM_LBUTTONDOWN, 150, kMid, MK_LBUTTON);
    const struct {
        int x;
        int value;
    } moves[] = {{100, 23}, {200, 76}, {20, 0}, {290, 100}, {200, 76}};
    int expectedMoves = 0;
    for (const auto& m : moves) {
        host.Send(WM_MOUSEMOVE, m.x, kMid, MK_LBUTTON);
        ++expectedMoves;
        EXPECT_EQ(slider->GetValue(), m.value) << "dragged to " << m.x;
        EXPECT_EQ(host.Count(L"movevaluechanged"), expectedMoves) << "dragged to " << m.x;
    }
    // Made while the button is still down and the slider captured.
    slider->SetValue(10);
    EXPECT_EQ(slider->GetValue(), 76) << "the application cannot move a thumb the user holds";
    EXPECT_EQ(host.Count(L"valuechanged"), 0);
    host.Send(WM_LBUTTONUP, 200, kMid);
    EXPECT_EQ(host.Count(L"valuechanged"), 1);
    EXPECT_EQ(host.Count(L"movevaluechanged"), expectedMoves);
    slider->SetValue(10);
    EXPECT_EQ(slider->GetValue(), 10) << "released, it can";

    // Without "sendmove" a drag reports only its release.
    slider->SetSendMoveValue(false);
    // The press moves the value back from 10 to 50 and the drag takes it to 23, yet no
    // movevaluechanged is added.
    host.Send(WM_LBUTTONDOWN, 150, kMid, MK_LBUTTON);
    host.Send(WM_MOUSEMOVE, 100, kMid, MK_LBUTTON);
    host.Send(WM_LBUTTONUP, 100, kMid);
    EXPECT_EQ(host.Count(L"movevaluechanged"), expectedMoves);
    EXPECT_EQ(host.Count(L"valuechanged"), 2);
}

TEST_F(SliderWindow, WheelNotchesStepAndAlwaysReport) {
    struct Notch {
        int delta;
        int value;
    } notches[] = {{120, 55}, {-120, 50}, {-120, 45}, {120, 50}};
    int reports = 0;
    for (const Notch& n : notches) {
        host.Wheel(100, kMid, n.delta);
        EXPECT_EQ(slider->GetValue(), n.value) << "delta " << n.delta;
        EXPECT_EQ(host.Count(L"valuechanged"), ++reports);
    }
    // At the maximum the next notch away is refused but still reported.
    slider->SetValue(100);
    host.Wheel(100, kMid, 120);
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(host.Count(L"valuechanged"), ++reports);
    // With step 1 a single notch moves only 1, so 100 becomes 99.
    slider->SetChangeStep(1);
    host.Wheel(100, kMid, -120);
    EXPECT_EQ(slider->GetValue(), 99);
}

TEST_F(SliderWindow, HotThumbAndDisabledSlider) {
    // Value 50 puts the thumb at (145, 45, 155, 55).
    host.Send(WM_MOUSEMOVE, 150, kMid);
    EXPECT_EQ(slider->GetSliderState(), CSliderUI::StateHot);
    host.Send(WM_MOUSEMOVE, 60, kMid);
    EXPECT_EQ(slider->GetSliderState(), 0u) << "off the thumb";
    host.Send(WM_MOUSEMOVE, 150, kMid);
    // A mouse-leave sent straight to the slider clears the hot state the move before it set.
    TControlEventUI leave;
    leave.Type = EventMouseLeave;
    slider->DispatchEvent(leave);
    EXPECT_EQ(slider->GetSliderState(), 0u);

    TControlEventUI cursor;
    cursor.Type = EventSetCursor;
    slider->DispatchEvent(cursor);
    // Over an enabled slider the set-cursor event shows the hand.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));

    host.Send(WM_MOUSEMOVE, 150, kMid);
    // Disabling clears the hot state the move just set.
    slider->SetEnabled(false);
    EXPECT_EQ(slider->GetSliderState(), 0u);
    slider->DispatchEvent(cursor);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
    // Were the slider enabled, the click at x 53 would set 0 and the notch 55.
    host.Click(kLeft + 3, kMid);
    host.Wheel(100, kMid, 120);
    host.Send(WM_MOUSEMOVE, 150, kMid);
    EXPECT_EQ(slider->GetValue(), 50) << "neither the press, its release nor the wheel moves it";
    EXPECT_EQ(slider->GetSliderState(), 0u);
    EXPECT_EQ(host.Count(L"valuechanged"), 0);

    // Disabled in the middle of a drag: the release sets nothing.
    slider->SetEnabled(true);
    // The press captures the thumb at value 50 before the slider is disabled.
    host.Send(WM_LBUTTONDOWN, 150, kMid, MK_LBUTTON);
    slider->SetEnabled(false);
    // Enabled, a release at x 200 would set 76.
    host.Send(WM_LBUTTONUP, 200, kMid);
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(host.Count(L"valuechanged"), 0);
}

TEST_F(SliderWindow, ThumbPicturesFollowTheState) {
    // The three pictures paint in distinct colours: normal yellow, hot magenta, pushed cyan.
    slider->ApplyAttributeString(L"thumbimage=\"thumb.png\" thumbhotimage=\"thumb-hot.png\" "
                                 L"thumbpushedimage=\"thumb-pushed.png\"");
    Canvas canvas(300, 100);
    ASSERT_TRUE(canvas.Ok());
    // Refills the canvas and paints the whole slider before each read, so no earlier paint shows
    // through, and masks off the alpha byte.
    auto paintedAt = [&](int x, int y) {
        canvas.Fill(kBack);
        slider->Paint(canvas.Dc(), RECT{0, 0, 300, 100});
        return canvas.At(x, y) & 0xFFFFFFu;
    };
    EXPECT_EQ(paintedAt(150, 50), 0xFFFF00u) << "normal thumb at (145, 45, 155, 55)";
    // The pixels just left of and just above the thumb rectangle stay background, which pins the
    // thumb's edges.
    EXPECT_EQ(paintedAt(144, 50), kBack & 0xFFFFFFu);
    EXPECT_EQ(paintedAt(150, 44), kBack & 0xFFFFFFu);
    host.Send(WM_MOUSEMOVE, 150, kMid);
    EXPECT_EQ(paintedAt(150, 50), 0xFF00FFu) << "hot";
    // x 246 gives 191 x 100 / 190, about 100.5, so value 100, which centres the thumb at x 245.
    host.Send(WM_LBUTTONDOWN, 246, kMid, MK_LBUTTON);
    EXPECT_EQ(paintedAt(245, 50), 0x00FFFFu) << "pushed, moved to value 100: (240, 45, 250, 55)";
    // The thumb has left its old place rather than being drawn twice.
    EXPECT_EQ(paintedAt(150, 50), kBack & 0xFFFFFFu);
    host.Send(WM_LBUTTONUP, 246, kMid);
    // Without a hot picture a hot thumb shows the normal one.
    slider->SetThumbHotImage(L"");
    // Moves onto the thumb at value 100 so that it turns hot.
    host.Send(WM_MOUSEMOVE, 245, kMid);
    EXPECT_EQ(slider->GetSliderState(), CSliderUI::StateHot);
    EXPECT_EQ(paintedAt(245, 50), 0xFFFF00u);
}

// ---------------------------------------------------------------------------------------------------------
// Progress bar pictures

class ProgressPixels : public ExtrasWindow {
protected:
    // Paints a bar of the given size with the ramp as fore image and returns the canvas.
    void PaintBar(CProgressUI& bar, int width, int height) {
        // Sets the ramp every time, replacing whatever fore image the bar had, and gives it a
        // manager before painting, since a bar without one clears its fore image when painted.
        bar.SetForeImage(L"ramp.png");
        bar.AttachManager(&manager, nullptr, false);
        bar.SetBounds(RECT{0, 0, width, height});
        canvas.Fill(kBack);
        bar.Paint(canvas.Dc(), RECT{0, 0, 300, 120});
    }
    // Stops at the first pixel that is not background and reports it, so a spoiled area adds one
    // failure rather than thousands.
    bool Untouched(const RECT& r) {
        for (LONG y = r.top; y < r.bottom; ++y) {
            for (LONG x = r.left; x < r.right; ++x) {
                if (canvas.At(x, y) != kBack) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << Hex(canvas.At(x, y));
                    return false;
                }
            }
        }
        return true;
    }

    // A manager the bars can resolve their pictures through; these tests make no Host.
    CWindowManagerUI manager;
    Canvas canvas{300, 120};
};

TEST_F(ProgressPixels, HorizontalCutAndStretched) {
    CProgressUI cut;
    // Value 50 fills 100 of the 200 columns, and with stretching off those columns show the ramp
    // pixels at the same coordinates.
    cut.ApplyAttributeString(L"value=\"50\" isstretchfore=\"false\"");
    cut.SetFixedWidth(200);
    PaintBar(cut, 200, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(canvas.At(x, y) & 0xFFFFFFu, RampPixel(x, y)) << "cut, pixel " << x << "," << y;
        }
    }
    EXPECT_TRUE(Untouched(RECT{100, 0, 300, 120}));
    // The rows below the 12-pixel bar stay background as well.
    EXPECT_TRUE(Untouched(RECT{0, 12, 100, 120}));

    CProgressUI stretched;
    // No isstretchfore attribute here, so the whole picture is scaled into the filled part.
    stretched.SetValue(50);
    PaintBar(stretched, 200, 12);
    // The whole 200 x 100 picture squeezed into (0, 0, 100, 12).
    for (int x : {0, 25, 50, 99}) {
        const std::uint32_t p = canvas.At(x, 6);
        // Worked: column 50 shows about ramp column 100, so red is near 100, and row 6 of 12 shows
        // about ramp row 50 of 100, so green is near 50.
        EXPECT_LE(std::abs(Red(p) - 2 * x), 2) << "stretched, column " << x << ": " << Hex(p);
        EXPECT_LE(std::abs(Green(p) - 50), 5) << "stretched, column " << x << ": " << Hex(p);
    }
    EXPECT_TRUE(Untouched(RECT{100, 0, 300, 120}));
}

TEST_F(ProgressPixels, VerticalCutAndStretched) {
    CProgressUI cut;
    // A vertical bar fills from the bottom: value 25 of a 100-pixel height covers rows 75 to 99.
    cut.ApplyAttributeString(L"hor=\"false\" isstretchfore=\"false\" value=\"25\"");
    PaintBar(cut, 20, 100);
    for (int y = 75; y < 100; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(canvas.At(x, y) & 0xFFFFFFu, RampPixel(x, y)) << "cut, pixel " << x << "," << y;
        }
    }
    EXPECT_TRUE(Untouched(RECT{0, 0, 20, 75}));
    EXPECT_TRUE(Untouched(RECT{20, 0, 300, 120}));

    CProgressUI stretched;
    stretched.ApplyAttributeString(L"hor=\"false\" value=\"25\"");
    PaintBar(stretched, 20, 100);
    // Worked: the 200 by 100 picture is squeezed into 20 by 25, so column 10 shows about ramp
    // column 100 (red near 100), and row 87 shows about ramp row 48 (green near 4 x 12).
    for (int y : {76, 87, 99}) {
        const std::uint32_t p = canvas.At(10, y);
        EXPECT_LE(std::abs(Red(p) - 100), 10) << "stretched, row " << y << ": " << Hex(p);
        EXPECT_LE(std::abs(Green(p) - 4 * (y - 75)), 4) << "stretched, row " << y << ": " << Hex(p);
    }
    EXPECT_TRUE(Untouched(RECT{0, 0, 20, 75}));
}

TEST_F(ProgressPixels, NothingAtZeroAndMissingPictureDropped) {
    CProgressUI empty;
    // Value 0 is left at its default, so the fill has no area and nothing is drawn.
    PaintBar(empty, 200, 12);
    EXPECT_TRUE(Untouched(RECT{0, 0, 300, 120})) << "value 0 fills an empty rectangle";

    CProgressUI missing;
    missing.SetValue(50);
    PaintBar(missing, 200, 12);
    // Changed only after a paint with the ramp, so a ramp kept from that paint would show in the
    // next one.
    missing.SetForeImage(L"nosuch.png");
    canvas.Fill(kBack);
    missing.Paint(canvas.Dc(), RECT{0, 0, 300, 120});
    EXPECT_TRUE(Untouched(RECT{0, 0, 300, 120}));
    EXPECT_STREQ(missing.GetForeImage().Text(), L"nosuch.png") << "a picture that is not there stays set";

    // Without a manager nothing can be drawn and the fore image is cleared.
    CProgressUI unattached;
    unattached.SetForeImage(L"ramp.png");
    unattached.SetValue(50);
    unattached.SetBounds(RECT{0, 0, 200, 12});
    unattached.Paint(canvas.Dc(), RECT{0, 0, 300, 120});
    // The unattached bar's fore image is blank after its paint.
    EXPECT_TRUE(unattached.GetForeImage().IsBlank());
}

// ---------------------------------------------------------------------------------------------------------
// Tab layout in a window

class TabWindow : public ExtrasWindow {
protected:
    void SetUp() override {
        ExtrasWindow::SetUp();
        ASSERT_TRUE(host.Ok());
        // The root holds three bound buttons, a plain label named plain and the tab layout, each
        // floating at its own pos.
        auto* root = new CContainerUI;
        auto addButton = [&](const wchar_t* attributes) {
            auto* b = new CButtonUI;
            b->ApplyAttributeString(attributes);
            EXPECT_TRUE(root->AddChild(b));
            return b;
        };
        toThird =
            addButton(L"float=\"true\" pos=\"0,0,50,20\" bindtablayoutname=\"tabs\" bindtabindex=\"2\"");
        toNowhere =
            addButton(L"float=\"true\" pos=\"60,0,110,20\" bindtablayoutname=\"tabs\" bindtabindex=\"9\"");
        toLabel =
            addButton(L"float=\"true\" pos=\"120,0,170,20\" bindtablayoutname=\"plain\" bindtabindex=\"0\"");
        auto* plain = new CLabelUI;
        plain->ApplyAttributeString(L"float=\"true\" pos=\"180,0,190,10\" name=\"plain\"");
        EXPECT_TRUE(root->AddChild(plain));
        tabs = new CTabLayoutUI;
        tabs->ApplyAttributeString(
            L"float=\"true\" pos=\"0,30,300,200\" name=\"tabs\" inset=\"10,10,10,10\"");
        // Three empty pages; the first added is the one selected when the layout is attached.
        for (auto*& page : pages) {
            page = new CContainerUI;
            EXPECT_TRUE(tabs->AddChild(page));
        }
        EXPECT_TRUE(root->AddChild(tabs));
        host.Attach(root, RECT{0, 0, 300, 200});
    }

    Host host{300, 200};
    CButtonUI* toThird = nullptr;
    CButtonUI* toNowhere = nullptr;
    CButtonUI* toLabel = nullptr;
    CTabLayoutUI* tabs = nullptr;
    CContainerUI* pages[3] = {};
};

TEST_F(TabWindow, SelectionRaisesTabSelectOnce) {
    EXPECT_EQ(tabs->CurrentSelection(), 0);
    EXPECT_EQ(pages[0]->GetBounds(), (RECT{10, 40, 290, 190}));
    ASSERT_TRUE(tabs->SelectIndex(1));
    const auto notes = host.Only({L"tabselect"});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].sender, tabs);
    EXPECT_EQ(notes[0].wParam, 1u);
    // lParam carries the index left behind, 0.
    EXPECT_EQ(notes[0].lParam, 0);
    EXPECT_EQ(pages[1]->GetBounds(), (RECT{10, 40, 290, 190}));
    EXPECT_TRUE(pages[1]->IsVisible());
    EXPECT_FALSE(pages[0]->IsVisible());
    // Reselecting the current page returns true but raises nothing; index 3 is one past the last
    // page and returns false.
    EXPECT_TRUE(tabs->SelectIndex(1));
    EXPECT_FALSE(tabs->SelectIndex(3));
    EXPECT_EQ(host.Count(L"tabselect"), 1) << "selecting the selected child or a missing one raises nothing";
}

TEST_F(TabWindow, BoundButtonsSelectTheirTab) {
    // (10, 10) lies inside toThird, the button at 0,0,50,20.
    host.Click(10, 10);
    const auto notes = host.Only({L"click", L"tabselect"});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].type, L"click");
    EXPECT_EQ(notes[0].sender, toThird);
    EXPECT_EQ(notes[1].type, L"tabselect");
    EXPECT_EQ(notes[1].sender, tabs);
    EXPECT_EQ(notes[1].wParam, 2u);
    EXPECT_EQ(notes[1].lParam, 0);
    EXPECT_EQ(tabs->CurrentSelection(), 2);
    EXPECT_TRUE(pages[2]->IsVisible());

    host.Click(70, 10);  // index out of range
    host.Click(130, 10); // names a label, not a tab layout
    // All three clicks raise click, but only the first selects a tab.
    EXPECT_EQ(host.Count(L"click"), 3);
    EXPECT_EQ(host.Count(L"tabselect"), 1);
    EXPECT_EQ(tabs->CurrentSelection(), 2);
}

// ---------------------------------------------------------------------------------------------------------
// Animated picture

namespace {

// A container that counts the events its children pass up.
class CRecordingContainerUI : public CContainerUI {
public:
    // Counts every event that reaches the container, including those a child passes up.
    void HandleEvent(TControlEventUI& event) override {
        ++events;
        CContainerUI::HandleEvent(event);
    }
    int events = 0;
};

// The colour of each frame of three.gif, in frame order, as the tests read them back.
constexpr std::uint32_t kFrameColours[] = {0xFF0000, 0x00FF00, 0x0000FF};

} // namespace

class GifWindow : public ExtrasWindow {
protected:
    void SetUp() override {
        ExtrasWindow::SetUp();
        ASSERT_TRUE(host.Ok());
        ASSERT_TRUE(canvas.Ok());
        // The parent is attached only by AttachTree, so a test adds its pictures first and
        // attaches once.
        parent = new CRecordingContainerUI;
    }
    // Adds a picture with the given attributes at (x, 0, x + 40, 20) and attaches the tree.
    CGifAnimUI* AddGif(const wchar_t* attributes, int x) {
        auto* gif = new CGifAnimUI;
        gif->ApplyAttributeString(attributes);
        gif->SetFloating(true);
        gif->SetFloatOffset(x, 0);
        // The 40 by 20 default applies only when the attributes set no width.
        if (gif->GetFixedWidth() == 0) {
            gif->SetFixedWidth(40);
            gif->SetFixedHeight(20);
        }
        EXPECT_TRUE(parent->AddChild(gif));
        return gif;
    }
    void AttachTree() { host.Attach(parent, RECT{0, 0, 300, 100}); }
    // The colour at the middle of the picture after a paint of the whole canvas.
    std::uint32_t Shown(CGifAnimUI* gif) {
        canvas.Fill(kBack);
        // Paints the picture over a fresh background and reads the middle of its bounds, so a
        // picture that draws nothing reads as kBack.
        gif->Paint(canvas.Dc(), RECT{0, 0, 300, 100});
        const RECT b = gif->GetBounds();
        return canvas.At((b.left + b.right) / 2, (b.top + b.bottom) / 2) & 0xFFFFFFu;
    }
    // Any WM_TIMER for the host window counts as a frame tick, whichever control set it.
    bool IsFrameTimer(const MSG& msg) const { return msg.message == WM_TIMER && msg.hwnd == host.Window(); }

    Host host{300, 100};
    Canvas canvas{300, 100};
    CRecordingContainerUI* parent = nullptr;
};

TEST_F(GifWindow, FramesKeepTheirOwnDelays) {
    CGifAnimUI* gif = AddGif(L"bkimage=\"three.gif\"", 0);
    AttachTree();
    ASSERT_TRUE(gif->HasPicture()) << "loaded at initialisation";
    ASSERT_EQ(gif->GetFrameCount(), 3u);
    // Delays are in the picture's own units; GifFrameElapse turns them into the milliseconds armed
    // below.
    EXPECT_EQ(gif->GetFrameDelay(0), 10u);
    EXPECT_EQ(gif->GetFrameDelay(1), 0u);
    EXPECT_EQ(gif->GetFrameDelay(2), 50u);
    EXPECT_TRUE(gif->IsPlaying()) << "autoplay";
    EXPECT_EQ(gif->GetCurrentFrame(), 0u);
    EXPECT_EQ(Shown(gif), kFrameColours[0]);

    // Each timer tick moves one frame on and arms the timer with that frame's delay; the frame painted
    // after the tick is the one that stays for that delay.
    struct Tick {
        UINT frame;
        UINT armedMs;
    } expected[] = {{1, 100}, {2, 500}, {0, 100}, {1, 100}, {2, 500}, {0, 100}};
    struct Seen {
        UINT frame;
        UINT armedMs;
        std::uint32_t colour;
        DWORD at;
    };
    std::vector<Seen> seen;
    const DWORD start = ::GetTickCount();
    // The callback sees every pumped message; the expected rows show the frame already advanced
    // when it sees a tick. 20 seconds only bounds a hung pump.
    ASSERT_TRUE(host.PumpUntil([&] { return seen.size() == std::size(expected); }, 20000,
                               [&](const MSG& msg) {
                                   if (IsFrameTimer(msg)) {
                                       const UINT frame = gif->GetCurrentFrame();
                                       seen.push_back(Seen{frame, GifFrameElapse(gif->GetFrameDelay(frame)),
                                                           Shown(gif), ::GetTickCount()});
                                   }
                               }));
    DWORD last = start;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].frame, expected[i].frame) << "tick " << i;
        EXPECT_EQ(seen[i].armedMs, expected[i].armedMs) << "tick " << i;
        EXPECT_EQ(seen[i].colour, kFrameColours[expected[i].frame]) << "tick " << i;
        // For the reader only: the wall clock of a shared machine proves nothing.
        std::printf("tick %u: frame %u armed for %u ms, %lu ms after the previous tick\n",
                    static_cast<unsigned>(i), seen[i].frame, seen[i].armedMs,
                    static_cast<unsigned long>(seen[i].at - last));
        last = seen[i].at;
    }
    EXPECT_TRUE(gif->IsPlaying());
}

TEST_F(GifWindow, HidingStopsAndShowingRestarts) {
    CGifAnimUI* gif = AddGif(L"bkimage=\"three.gif\"", 0);
    AttachTree();
    int ticks = 0;
    auto countTicks = [&](const MSG& msg) { ticks += IsFrameTimer(msg) ? 1 : 0; };
    // Waits until frame 2, so the reset to frame 0 on hiding is visible.
    ASSERT_TRUE(host.PumpUntil([&] { return gif->GetCurrentFrame() == 2; }, 20000, countTicks));

    gif->SetVisible(false);
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_EQ(gif->GetCurrentFrame(), 0u) << "back to the first frame";
    ticks = 0;
    // Longer than any frame's delay: a timer still running would tick in this time.
    const DWORD until = ::GetTickCount() + 700;
    host.PumpUntil([&] { return ::GetTickCount() >= until; }, 5000, countTicks);
    EXPECT_EQ(ticks, 0) << "no frame timer while hidden";
    EXPECT_EQ(gif->GetCurrentFrame(), 0u);

    gif->SetVisible(true);
    EXPECT_TRUE(gif->IsPlaying());
    // The first tick after showing lands on frame 1, which shows the animation restarted from
    // frame 0.
    ASSERT_TRUE(host.PumpUntil([&] { return ticks == 1; }, 20000, countTicks));
    EXPECT_EQ(gif->GetCurrentFrame(), 1u);
    EXPECT_EQ(Shown(gif), kFrameColours[1]);

    // Play and Stop by hand; Play while playing changes nothing.
    gif->Play();
    EXPECT_TRUE(gif->IsPlaying());
    gif->Stop();
    EXPECT_FALSE(gif->IsPlaying());
    // Stopping also puts the first frame back on screen.
    EXPECT_EQ(Shown(gif), kFrameColours[0]);
}

TEST_F(GifWindow, AutoplayAutosizeAndMissingPictures) {
    CGifAnimUI* still = AddGif(L"bkimage=\"three.gif\" autoplay=\"false\"", 0);
    // autosize replaces the 90 by 90 size with the picture's 20 by 10, at float offset 50.
    CGifAnimUI* sized = AddGif(L"autosize=\"true\" bkimage=\"three.gif\" width=\"90\" height=\"90\"", 50);
    CGifAnimUI* missing = AddGif(L"bkimage=\"nosuch.gif\"", 150);
    // A file of the data folder that is not a picture fails to load, as a missing one does.
    CGifAnimUI* notAPicture = AddGif(L"bkimage=\"make-fixtures.sh\"", 200);
    AttachTree();

    EXPECT_FALSE(still->IsPlaying());
    EXPECT_EQ(Shown(still), kFrameColours[0]) << "the first frame is drawn";
    EXPECT_EQ(sized->GetFixedWidth(), 20);
    EXPECT_EQ(sized->GetFixedHeight(), 10);
    EXPECT_EQ(sized->GetBounds(), (RECT{50, 0, 70, 10}));
    EXPECT_FALSE(missing->HasPicture());
    EXPECT_FALSE(missing->IsPlaying());
    EXPECT_EQ(Shown(missing), kBack & 0xFFFFFFu) << "blank";
    EXPECT_FALSE(notAPicture->HasPicture());
    EXPECT_EQ(Shown(notAPicture), kBack & 0xFFFFFFu);

    // Nothing moves until Play.
    int stillTicks = 0;
    const DWORD until = ::GetTickCount() + 300;
    // sized plays on its own and sets timers too, so a tick counts only once still's frame has
    // left 0.
    host.PumpUntil([&] { return ::GetTickCount() >= until; }, 5000,
                   [&](const MSG& msg) {
                       if (IsFrameTimer(msg) && still->GetCurrentFrame() != 0) {
                           ++stillTicks;
                       }
                   });
    EXPECT_EQ(stillTicks, 0);
    still->Play();
    EXPECT_TRUE(still->IsPlaying());
    // Play starts the timer that the attribute left off.
    ASSERT_TRUE(host.PumpUntil([&] { return still->GetCurrentFrame() == 1; }, 20000));

    // A new picture name stops the animation and drops the picture; the next paint loads it again.
    still->SetPicture(L"three.gif");
    // A call with the same name keeps the picture and the playing state.
    EXPECT_TRUE(still->IsPlaying()) << "the same name changes nothing";
    still->SetPicture(L"nosuch.gif");
    EXPECT_FALSE(still->IsPlaying());
    EXPECT_FALSE(still->HasPicture());
    still->SetPicture(L"three.gif");
    EXPECT_EQ(Shown(still), kFrameColours[0]);
    EXPECT_TRUE(still->HasPicture());
    EXPECT_FALSE(still->IsPlaying()) << "reloaded without autoplay, it waits for Play again";
}

TEST_F(GifWindow, ClicksAreDroppedAndArchivesRead) {
    CGifAnimUI* gif = AddGif(L"bkimage=\"three.gif\" autoplay=\"false\"", 0);
    AttachTree();
    host.Click(10, 10);
    // A right press and a move also reach the picture, and none of them may reach the parent.
    host.Send(WM_RBUTTONDOWN, 10, 10);
    host.Send(WM_MOUSEMOVE, 12, 10);
    EXPECT_EQ(parent->events, 0) << "the parent sees no event";
    for (const auto& note : host.notes) {
        EXPECT_TRUE(note.type == L"setfocus" || note.type == L"killfocus")
            << "only the manager's focus notes, not " << std::string(note.type.begin(), note.type.end());
    }

    // From the skin archive, the member found whatever its case.
    SetSkinArchive(L"skin.zip", false);
    // A relative name is looked up inside skin.zip once the archive is set.
    gif->SetPicture(L"anim/three.gif");
    EXPECT_EQ(Shown(gif), kFrameColours[0]);
    EXPECT_EQ(gif->GetFrameCount(), 3u);
    // A name the archive lacks is tried as a path of its own.
    gif->SetPicture(nudge::test::SourcePath(L"tests\\ui\\controls\\extras\\data\\three.gif").c_str());
    EXPECT_EQ(Shown(gif), kFrameColours[0]);
    EXPECT_EQ(gif->GetFrameCount(), 3u);
}

TEST(GifArithmetic, FrameElapse) {
    struct Row {
        UINT delay, ms;
    } rows[] = {{10, 100}, {0, 100}, {50, 500}, {1, 10}, {65535, 655350}, {0xFFFFFFFFu, USER_TIMER_MAXIMUM}};
    for (const Row& r : rows) {
        EXPECT_EQ(GifFrameElapse(r.delay), r.ms) << r.delay;
    }
}
