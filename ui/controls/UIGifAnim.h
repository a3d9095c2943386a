#pragma once
// An animated picture, normally a GIF, shown frame by frame; each frame stays for the delay stored with it.

#include "ui/controls/UIControl.h"
#include "ui/core/UIGdiHandles.h"

#include <memory>

namespace Gdiplus {
class GpImage;
}

namespace Tamsk {

// How long a frame stays, in milliseconds, for its stored delay in hundredths of a second. A delay of 0
// (common in the wild, where viewers treat it as "fast") stays for 100 ms.
UINT GifFrameElapse(UINT delayCentiseconds) noexcept;

class CGifAnimUI : public CControlUI {
public:
    // The control timer that advances the frames.
    static constexpr UINT FrameTimerId = 100;

    CGifAnimUI();
    ~CGifAnimUI() override;

    LPCWSTR ClassName() const override;
    void* InterfaceFor(LPCWSTR name) override;
    void SetVisible(bool visible) override;
    void OnInitialize() override;
    void HandleEvent(TControlEventUI& event) override;
    void ApplyAttribute(LPCWSTR name, LPCWSTR value) override;
    static const TAttrTableUI<CControlUI>& AttributeTable() noexcept;
    void Paint(HDC hdc, const RECT& dirty) override;

    // The skin file name of the picture; a new name stops the animation and drops the decoded picture.
    void SetPicture(LPCWSTR name);
    CUIString GetPicture() const { return m_strPicture; }
    void Play();
    void Stop();

    bool IsAutoPlay() const noexcept { return m_bAutoPlay; }
    void SetAutoPlay(bool autoPlay) noexcept { m_bAutoPlay = autoPlay; }
    bool IsAutoSize() const noexcept { return m_bAutoSize; }
    void SetAutoSize(bool autoSize) noexcept { m_bAutoSize = autoSize; }
    bool IsPlaying() const noexcept { return m_bPlaying; }
    bool HasPicture() const noexcept { return static_cast<bool>(m_pImage); }
    UINT GetFrameCount() const noexcept { return m_nFrameCount; }
    UINT GetCurrentFrame() const noexcept { return m_nFramePosition; }
    // The stored delay of a frame in hundredths of a second; 0 for frames without one.
    UINT GetFrameDelay(UINT frame) const noexcept;

private:
    struct TImageDisposer {
        void operator()(Gdiplus::GpImage* image) const noexcept;
    };

    void LoadPicture();
    void ReleasePicture();
    void NextFrame(UINT_PTR timerId);
    void DrawFrame(HDC hdc);
    // Starts the frame timer for the current frame; false when the manager could not start it.
    bool StartFrameTimer();

    CUniqueHandleUI<Gdiplus::GpImage*, TImageDisposer> m_pImage;
    UINT m_nFrameCount = 0;
    UINT m_nFramePosition = 0;
    std::unique_ptr<UINT[]> m_pFrameDelays;
    CUIString m_strPicture;
    bool m_bAutoPlay = true;
    bool m_bAutoSize = false;
    bool m_bPlaying = false;
};

} // namespace Tamsk
