/*
 * Plays an animated picture from the skin inside a control. LoadPicture reads the named picture,
 * copies its bytes into a stream, loads it with GDI+, and keeps the image, the frame count and one
 * delay per frame. Play starts a manager timer timed by the current frame's delay. Each EventTimer
 * reaching HandleEvent advances the frame, repaints, and restarts the timer with the new frame's
 * delay, so every frame keeps its own duration. Paint loads the picture on demand when no image is
 * held and draws the current frame over m_rcItem, while m_bPlaying records whether a timer was
 * started.
 */
#include "ui/controls/UIGifAnim.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <cwchar>
#include <iterator>
#include <new>

#include "ui/core/UIAttrValue.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"
#include "ui/render/UIRender.h"

namespace Tamsk {

namespace gp = Gdiplus::DllExports;

namespace {

// Deleters for CUniqueHandleUI, each undoing one acquisition below: a COM reference, a global
// memory block, or a GDI+ graphics object.
struct TStreamRelease {
    void operator()(IStream* stream) const noexcept { stream->Release(); }
};
struct TGlobalFree {
    void operator()(HGLOBAL block) const noexcept { ::GlobalFree(block); }
};
struct TGraphicsDelete {
    void operator()(Gdiplus::GpGraphics* graphics) const noexcept { gp::GdipDeleteGraphics(graphics); }
};

// A stream over a copy of the bytes: GDI+ may read the picture again whenever another frame is selected,
// so it must not depend on the caller's buffer.
CUniqueHandleUI<IStream*, TStreamRelease> StreamOverCopy(const BYTE* data, DWORD size) noexcept {
    // CreateStreamOnHGlobal expects a movable block; until the stream takes the block over, this
    // handle frees it on every early return.
    CUniqueHandleUI<HGLOBAL, TGlobalFree> block(::GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) {
        return {};
    }
    void* target = ::GlobalLock(block.Get());
    if (target == nullptr) {
        return {};
    }
    memcpy(target, data, size);
    ::GlobalUnlock(block.Get());
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block.Get(), TRUE, &stream)) || stream == nullptr) {
        return {};
    }
    // The stream frees the block when it is released.
    (void)block.Detach();
    return CUniqueHandleUI<IStream*, TStreamRelease>(stream);
}

// The frame-delay property: one 32-bit delay per frame. Frames beyond what the property holds, or all of
// them when the picture has no such property, get 0.
std::unique_ptr<UINT[]> ReadFrameDelays(Gdiplus::GpImage* image, UINT frames) noexcept {
    // The () zero-fills the array, which is where the 0 delays come from. With nothrow, an
    // allocation failure gives a null result, which LoadPicture treats as a failed load.
    std::unique_ptr<UINT[]> delays(new (std::nothrow) UINT[frames]());
    if (!delays) {
        return delays;
    }
    UINT size = 0;
    // A size below the PropertyItem header cannot include any value bytes.
    if (gp::GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size) != Gdiplus::Ok ||
        size < sizeof(Gdiplus::PropertyItem)) {
        return delays;
    }
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
    if (!buffer) {
        return delays;
    }
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.get());
    // Only 32-bit integer values are accepted, matching the UINT array filled below.
    if (gp::GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item) != Gdiplus::Ok ||
        item->value == nullptr || item->type != PropertyTagTypeLong) {
        return delays;
    }
    const BYTE* valueStart = static_cast<const BYTE*>(item->value);
    const BYTE* bufferEnd = buffer.get() + size;
    // The value must lie inside the block GDI+ filled, whatever the length field claims.
    if (valueStart < buffer.get() || valueStart > bufferEnd) {
        return delays;
    }
    // The copy is bounded by the length field, the bytes left after value, and frames. For
    // example, a 3-frame picture with a 12-byte property copies three delays; with 5 frames, the
    // last two stay 0.
    UINT count = item->length / sizeof(UINT);
    const auto room = static_cast<UINT>((bufferEnd - valueStart) / sizeof(UINT));
    if (count > room) {
        count = room;
    }
    if (count > frames) {
        count = frames;
    }
    memcpy(delays.get(), valueStart, count * sizeof(UINT));
    return delays;
}

} // namespace

// GIF delays are in hundredths of a second and the result is milliseconds: 0 gives 100 ms and 7
// gives 70 ms. The 64-bit product keeps a huge delay from wrapping before the clamp.
UINT GifFrameElapse(UINT delayCentiseconds) noexcept {
    if (delayCentiseconds == 0) {
        return 100;
    }
    const unsigned long long elapse = static_cast<unsigned long long>(delayCentiseconds) * 10;
    return elapse > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM : static_cast<UINT>(elapse);
}

void CGifAnimUI::TImageDisposer::operator()(Gdiplus::GpImage* image) const noexcept {
    gp::GdipDisposeImage(image);
}

CGifAnimUI::CGifAnimUI() = default;

// The frame timer is stopped whatever m_bPlaying says, though only when a manager is attached.
CGifAnimUI::~CGifAnimUI() {
    ReleasePicture();
    if (m_pManager) {
        m_pManager->StopControlTimer(this, FrameTimerId);
    }
}

LPCWSTR CGifAnimUI::ClassName() const {
    return L"GifAnimUI";
}

void* CGifAnimUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"GifAnim") == 0) {
        return static_cast<CGifAnimUI*>(this);
    }
    return CControlUI::InterfaceFor(name);
}

// Before loading, or for an out-of-range frame, this answers 0, which GifFrameElapse turns into
// 100 ms.
UINT CGifAnimUI::GetFrameDelay(UINT frame) const noexcept {
    return (m_pFrameDelays && frame < m_nFrameCount) ? m_pFrameDelays[frame] : 0;
}

// Hiding stops and rewinds to frame 0. Showing calls Play, which starts only when a picture is
// loaded and does so whether or not autoplay is set.
void CGifAnimUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    if (visible) {
        Play();
    } else {
        Stop();
    }
}

void CGifAnimUI::OnInitialize() {
    LoadPicture();
}

void CGifAnimUI::HandleEvent(TControlEventUI& event) {
    // Only the frame timer means anything here; clicks and keys are not passed on either.
    if (event.Type == EventTimer) {
        NextFrame(event.wParam);
    }
}

void CGifAnimUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    if (!AttributeTable().Apply(*this, name, value)) {
        CControlUI::ApplyAttribute(name, value);
    }
}

const TAttrTableUI<CControlUI>& CGifAnimUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    // Each lambda casts back to CGifAnimUI, which holds because ApplyAttribute applies this table
    // to *this.
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"bkimage", F::ImageName,
         [](CControlUI& c, LPCWSTR v) { static_cast<CGifAnimUI&>(c).SetPicture(v); }},
        {L"autoplay", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CGifAnimUI&>(c).SetAutoPlay(ReadAttrBool(v)); }},
        {L"autosize", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CGifAnimUI&>(c).SetAutoSize(ReadAttrBool(v)); }},
    };
    // The base pointer chains to CControlUI's table.
    static const TAttrTableUI<CControlUI> kTable = {L"GifAnimUI", &CControlUI::AttributeTable(), kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

// A null name or the current name changes nothing. Otherwise, playback stops, the old image is
// released, and the new picture is read at the next Paint.
void CGifAnimUI::SetPicture(LPCWSTR name) {
    if (name == nullptr || m_strPicture == name) {
        return;
    }
    m_strPicture = name;
    Stop();
    ReleasePicture();
    Invalidate();
}

void CGifAnimUI::LoadPicture() {
    // Releasing first means any failure below leaves no image, so each later Paint tries the load
    // again.
    ReleasePicture();
    CByteBufferUI bytes;
    if (m_strPicture.IsBlank() || !CRendererUI::ReadSkinPicture(m_strPicture.Text(), bytes)) {
        return;
    }
    auto stream = StreamOverCopy(bytes.Data(), bytes.Size());
    if (!stream || !CRendererUI::StartGdiPlus()) {
        return;
    }
    Gdiplus::GpImage* loaded = nullptr;
    if (gp::GdipLoadImageFromStream(stream.Get(), &loaded) != Gdiplus::Ok || loaded == nullptr) {
        return;
    }
    // The image holds its own reference to the stream for later frame reads.
    CUniqueHandleUI<Gdiplus::GpImage*, TImageDisposer> image(loaded);

    UINT dimensions = 0;
    if (gp::GdipImageGetFrameDimensionsCount(image.Get(), &dimensions) != Gdiplus::Ok || dimensions == 0) {
        return;
    }
    // Only the first dimension is used to count frames.
    std::unique_ptr<GUID[]> ids(new (std::nothrow) GUID[dimensions]);
    if (!ids || gp::GdipImageGetFrameDimensionsList(image.Get(), ids.get(), dimensions) != Gdiplus::Ok) {
        return;
    }
    UINT frames = 0;
    if (gp::GdipImageGetFrameCount(image.Get(), &ids[0], &frames) != Gdiplus::Ok || frames == 0) {
        return;
    }
    auto delays = ReadFrameDelays(image.Get(), frames);
    if (!delays) {
        return;
    }
    // The members change only after every step has succeeded, so a failed load leaves the released
    // state.
    m_pImage = std::move(image);
    m_nFrameCount = frames;
    m_nFramePosition = 0;
    m_pFrameDelays = std::move(delays);

    if (m_bAutoSize) {
        UINT width = 0;
        UINT height = 0;
        gp::GdipGetImageWidth(m_pImage.Get(), &width);
        gp::GdipGetImageHeight(m_pImage.Get(), &height);
        SetFixedWidth(static_cast<int>(width));
        SetFixedHeight(static_cast<int>(height));
    }
    if (m_bAutoPlay) {
        Play();
    }
}

// Neither m_bPlaying nor the timer is touched here; SetPicture calls Stop first for that.
void CGifAnimUI::ReleasePicture() {
    m_pImage.Reset();
    m_pFrameDelays.reset();
    m_nFrameCount = 0;
    m_nFramePosition = 0;
}

// Returns false without a manager or when the manager does not start the timer.
bool CGifAnimUI::StartFrameTimer() {
    return m_pManager &&
           m_pManager->StartControlTimer(this, FrameTimerId, GifFrameElapse(GetFrameDelay(m_nFramePosition)));
}

void CGifAnimUI::Play() {
    if (m_bPlaying || !m_pImage) {
        return;
    }
    // Without a running timer the animation is not playing, so a later Play can try again.
    m_bPlaying = StartFrameTimer();
}

void CGifAnimUI::Stop() {
    if (!m_bPlaying) {
        return;
    }
    // Rewinding and repainting shows the first frame while stopped, and the next Play starts from
    // it.
    if (m_pManager) {
        m_pManager->StopControlTimer(this, FrameTimerId);
    }
    m_nFramePosition = 0;
    Invalidate();
    m_bPlaying = false;
}

void CGifAnimUI::NextFrame(UINT_PTR timerId) {
    if (timerId != FrameTimerId) {
        return;
    }
    // The timer is stopped and started again so that the next period matches the next frame's
    // delay.
    if (m_pManager) {
        m_pManager->StopControlTimer(this, FrameTimerId);
    }
    Invalidate();
    // The picture can be gone while the timer still runs, since ReleasePicture leaves the timer
    // alone; playing ends here in that case.
    if (m_nFrameCount == 0) {
        m_bPlaying = false;
        return;
    }
    // Wraps to the first frame: with 4 frames, position 3 becomes 0.
    m_nFramePosition = (m_nFramePosition + 1) % m_nFrameCount;
    m_bPlaying = StartFrameTimer();
}

void CGifAnimUI::Paint(HDC hdc, const RECT& dirty) {
    // m_rcPaint receives the overlap, and nothing is drawn when the dirty area misses the control.
    if (!::IntersectRect(&m_rcPaint, &dirty, &m_rcItem)) {
        return;
    }
    if (!m_pImage) {
        LoadPicture();
    }
    DrawFrame(hdc);
}

void CGifAnimUI::DrawFrame(HDC hdc) {
    if (hdc == nullptr || !m_pImage) {
        return;
    }
    // The frame shown is the current one: selecting it only after the draw would show every frame during
    // the next frame's delay.
    gp::GdipImageSelectActiveFrame(m_pImage.Get(), &Gdiplus::FrameDimensionTime, m_nFramePosition);
    // A graphics object is made for each draw on the given DC and deleted when graphics leaves
    // scope.
    Gdiplus::GpGraphics* created = nullptr;
    if (gp::GdipCreateFromHDC(hdc, &created) != Gdiplus::Ok || created == nullptr) {
        return;
    }
    CUniqueHandleUI<Gdiplus::GpGraphics*, TGraphicsDelete> graphics(created);
    // The frame is stretched over the whole control rectangle, whatever the picture's own size.
    gp::GdipDrawImageRectI(graphics.Get(), m_pImage.Get(), m_rcItem.left, m_rcItem.top,
                           m_rcItem.right - m_rcItem.left, m_rcItem.bottom - m_rcItem.top);
}

} // namespace Tamsk
