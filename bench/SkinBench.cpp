#include "bench/SkinBench.h"

#include "app/MainFrame.h"
#include "bench/BaselineImage.h"
#include "ui/controls/UIControl.h"
#include "ui/core/UIMarkup.h"
#include "ui/core/UIResource.h"

#include <objbase.h>
#include <psapi.h>

namespace nudge::bench {

namespace {

// The popup's window without its reports and actions: the same skin source, the same variant rows
// (Benefit), the same style. Every sample builds a new one, so pictures are decoded anew each time.
class BenchFrame : public Tamsk::WindowImplBase {
public:
    LPCWSTR WindowClassName() const override { return L"NudgeBenchFrame"; }
    Tamsk::CUIString SkinFolder() override { return Tamsk::CUIString(L""); }
    Tamsk::CUIString SkinFile() override { return Tamsk::CUIString(L"main_frame.xml"); }
    int SkinSourceKind() const override { return Tamsk::SkinFromZipResource; }
    LPCWSTR SkinResourceName() const override { return L"SKINDATA"; }
    void OnTreeReady() override {
        const PopupSkinRow* row = PopupSkinRowFor(PopupVariant::Benefit);
        if (Tamsk::CControlUI* main = m_pm.FindControlByName(L"vec_main"))
            main->ApplyAttribute(L"bkimage", row->szBkImage);
        if (Tamsk::CControlUI* buy = m_pm.FindControlByName(L"btn_buyvip")) {
            buy->ApplyAttribute(L"pos", row->szBuyPos);
            buy->ApplyAttribute(L"width", row->szBuyWidth);
            buy->ApplyAttribute(L"height", row->szBuyHeight);
            buy->ApplyAttribute(L"normalimage", row->szBuyNormalImage);
            buy->ApplyAttribute(L"hotimage", row->szBuyHotImage);
            buy->ApplyAttribute(L"pushedimage", row->szBuyPushedImage);
        }
    }
};

// The popup's style without the visible bit, so that creation and the first paint are timed apart.
constexpr DWORD kFrameStyle = 0x96C80000 & ~WS_VISIBLE;

struct FrameSample {
    double create = 0; // WM_CREATE: the archive, parse, build, attach, the variant's attributes
    double first = 0;  // show and the first paint: first layout, picture decoding, compose, present
    double show = 0;   // of which the show: the frame composed and presented before the window maps
    double repaint = 0;
    double workingSetMb = 0; // the process's working set with the popup shown
    bool ok = false;
};

double WorkingSetMb() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof pmc))
        return 0;
    return static_cast<double>(pmc.WorkingSetSize) / (1024.0 * 1024.0);
}

// With a DPI other than the display's, the window gets the WM_DPICHANGED of a move to such a display
// right after its creation, and that is timed with the creation: fonts made again, the pictures read
// again ("@2x") and resampled, the window resized.
FrameSample OneFrame(int repaints, UINT dpi = 0) {
    FrameSample s;
    auto* frame = new BenchFrame;
    const double t0 = NowMicros();
    HWND hwnd = frame->CreateNative(nullptr, nullptr, kFrameStyle, WS_EX_TOOLWINDOW, 0, 0, 350, 250, nullptr);
    if (hwnd && dpi != 0) {
        const Tamsk::CDpiScaleUI scale(dpi);
        RECT suggested = {0, 0, scale.Edge(350), scale.Edge(250)};
        ::SendMessageW(hwnd, Tamsk::kMsgDpiChanged, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
    }
    const double t1 = NowMicros();
    if (hwnd) {
        ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        const double shown = NowMicros();
        ::UpdateWindow(hwnd);
        const double t2 = NowMicros();
        s.create = t1 - t0;
        s.first = t2 - t1;
        s.show = shown - t1;
        s.ok = (::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        s.workingSetMb = WorkingSetMb();
        std::vector<double> r;
        for (int i = 0; i < repaints; ++i) {
            const double a = NowMicros();
            ::InvalidateRect(hwnd, nullptr, FALSE);
            ::UpdateWindow(hwnd);
            r.push_back(NowMicros() - a);
        }
        s.repaint = Median(r);
        ::DestroyWindow(hwnd);
    }
    delete frame;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    return s;
}

// The shown popup left alone: every message its thread receives for a while, and how many of them were
// timer messages. A waiting popup should get none; a timer left running would wake it for ever.
int IdleTimerMessages(DWORD milliseconds) {
    auto* frame = new BenchFrame;
    HWND hwnd = frame->CreateNative(nullptr, nullptr, kFrameStyle, WS_EX_TOOLWINDOW, 0, 0, 350, 250, nullptr);
    int timers = -1;
    if (hwnd) {
        ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(hwnd);
        timers = 0;
        const ULONGLONG end = ::GetTickCount64() + milliseconds;
        for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_TIMER)
                    ++timers;
                ::DispatchMessageW(&msg);
            }
        }
        ::DestroyWindow(hwnd);
    }
    delete frame;
    return timers;
}

} // namespace

void BenchSkin(const Options& o) {
    HINSTANCE self = ::GetModuleHandleW(nullptr);
    if (!::FindResourceW(self, L"SKINDATA", L"ZIPRES")) {
        PutText("skin_status", "n/a (popup not built)");
        return;
    }
    (void)::CoInitialize(nullptr);
    Tamsk::SetAppInstance(self);

    std::vector<double> create, first, show, repaint;
    // The first frame also carries class registration, GDI+ start-up and the fonts: what the popup's
    // window adds to the working set of a process that had none.
    const double before = WorkingSetMb();
    const FrameSample firstFrame = OneFrame(1);
    if (before > 0 && firstFrame.workingSetMb > 0)
        Put("ws_skin_first_mb", firstFrame.workingSetMb - before);
    for (int r = 0; r < o.reps; ++r) {
        const FrameSample s = OneFrame(5);
        if (!s.ok) {
            PutText("skin_status", "n/a (the popup's window did not become layered)");
            ::CoUninitialize();
            return;
        }
        create.push_back(s.create);
        first.push_back(s.first);
        show.push_back(s.show);
        repaint.push_back(s.repaint);
    }
    // The same popup moved to 150 % and 200 % displays.
    for (const UINT dpi : {144u, 192u}) {
        std::vector<double> total;
        for (int r = 0; r < o.reps; ++r) {
            const FrameSample s = OneFrame(0, dpi);
            total.push_back(s.create + s.first);
        }
        Put(dpi == 144u ? "skin_total_150_us" : "skin_total_200_us", Median(total));
    }
    // The parse alone, through the same skin resources (the archive in the program's resource).
    const double parse = MedianMicros(o.reps, 1, [] {
        Tamsk::CXmlMarkup xml;
        if (!xml.LoadFromSkinFile(L"main_frame.xml"))
            std::abort();
    });
    Put("skin_parse_us", parse);
    Put("skin_build_us", Median(create) - parse);
    Put("skin_first_paint_us", Median(first));
    Put("skin_show_us", Median(show));
    Put("skin_total_us", Median(create) + Median(first));
    Put("repaint_us", Median(repaint));
    const DWORD idleMs = o.quick ? 500 : 3000;
    Put("idle_timer_seconds", idleMs / 1000.0);
    Put("idle_timer_messages", IdleTimerMessages(idleMs));

    // The baseline: one picture out of a ZIP block, decoded and put on a layered window, and the present
    // alone of a kept image (the floor under any repaint).
    DWORD size = 0;
    const BYTE* zip = FindZipResource(self, L"BASELINE", size);
    BaselinePicture picture;
    if (DecodeFirstMemberPng(zip, size, picture)) {
        HWND window = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0,
                                        picture.width, picture.height, nullptr, nullptr, self, nullptr);
        Put("skin_base_us", MedianMicros(o.reps, 1, [&] {
                BaselinePicture p;
                if (!DecodeFirstMemberPng(zip, size, p) || !PresentLayered(window, p, POINT{0, 0}))
                    std::abort();
            }));
        LayeredPresenter presenter(picture);
        Put("repaint_base_us", MedianMicros(o.reps, 5, [&] { presenter.Present(window); }));
        ::DestroyWindow(window);
    }
    ::CoUninitialize();
}

} // namespace nudge::bench
