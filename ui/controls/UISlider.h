#pragma once
// A progress bar with a thumb the user presses, drags or moves with the wheel.

#include "ui/controls/UIProgress.h"

namespace Tamsk {

// The thumb's rectangle in the coordinates of bounds. An empty range (maximum equal to minimum) is taken
// as a range of 1.
RECT SliderThumbRect(const RECT& bounds, SIZE thumb, bool horizontal, int minimum, int maximum,
                     int value) noexcept;

// The value a press or drag at pt stands for: the ends within half a thumb of the track's ends, in
// between in proportion to the position along the track.
int SliderValueAt(const RECT& bounds, SIZE thumb, bool horizontal, int minimum, int maximum,
                  POINT pt) noexcept;

class CSliderUI : public CProgressUI {
public:
    static constexpr UINT StateHot = 0x08;
    static constexpr UINT StateCaptured = 0x40;

    CSliderUI();

    LPCWSTR ClassName() const override;
    void* InterfaceFor(LPCWSTR name) override;
    UINT ControlFlags() const override;
    void SetEnabled(bool enabled) override;
    void HandleEvent(TControlEventUI& event) override;
    void ApplyAttribute(LPCWSTR name, LPCWSTR value) override;
    static const TAttrTableUI<CControlUI>& AttributeTable() noexcept;
    void PaintStateImage(HDC hdc) override;

    // Ignored while the thumb is being dragged: the user's hand wins over the application.
    void SetValue(int value);
    UINT GetSliderState() const noexcept { return m_uButtonState; }
    SIZE GetThumbSize() const noexcept { return SIZE{m_nThumbWidth, m_nThumbHeight}; }
    void SetThumbSize(SIZE size) noexcept;
    int GetChangeStep() const noexcept { return m_nStep; }
    void SetChangeStep(int step) noexcept { m_nStep = step; }
    bool SendsMoveValue() const noexcept { return m_bSendMove; }
    void SetSendMoveValue(bool send) noexcept { m_bSendMove = send; }
    void SetThumbImage(LPCWSTR descriptor);
    void SetThumbHotImage(LPCWSTR descriptor);
    void SetThumbPushedImage(LPCWSTR descriptor);
    RECT GetThumbRect() const noexcept;

private:
    int ValueAt(POINT pt) const noexcept;
    bool InRange(int value) const noexcept { return value >= m_nMin && value <= m_nMax; }
    // Draws a thumb image with the thumb modifier; a failed draw clears the image.
    bool DrawThumbImage(HDC hdc, CUIString& image);

    int m_nThumbWidth = 10;
    int m_nThumbHeight = 10;
    UINT m_uButtonState = 0;
    int m_nStep = 1;
    CUIString m_strThumbImage;
    CUIString m_strThumbHotImage;
    CUIString m_strThumbPushedImage;
    CUIString m_strThumbImageModify;
    bool m_bSendMove = false;
};

} // namespace Tamsk
