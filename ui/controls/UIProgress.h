#pragma once
// A label that shows a value between a minimum and a maximum as a fore image over part of its rectangle.

#include "ui/controls/UILabel.h"

namespace Tamsk {

// Where the fore image goes, relative to the bar's top-left corner: (0, top, filled width, height).
// A horizontal bar fills from the left edge, a vertical one from the bottom. The caller keeps minimum below
// maximum and the value between them; the products are taken in 64 bits so wide ranges cannot overflow.
RECT ProgressForeRect(bool horizontal, int width, int height, int minimum, int maximum, int value) noexcept;

// The draw modifier for that rectangle: stretched, or cut from the image's own pixels one to one.
CUIString ProgressForeModifier(const RECT& fore, bool stretch);

class CProgressUI : public CLabelUI {
public:
    CProgressUI();

    LPCWSTR ClassName() const override;
    void* InterfaceFor(LPCWSTR name) override;
    void ApplyAttribute(LPCWSTR name, LPCWSTR value) override;
    static const TAttrTableUI<CControlUI>& AttributeTable() noexcept;
    void PaintStateImage(HDC hdc) override;

    bool IsHorizontal() const noexcept { return m_bHorizontal; }
    void SetHorizontal(bool horizontal);
    int GetMinimum() const noexcept { return m_nMin; }
    void SetMinimum(int minimum);
    int GetMaximum() const noexcept { return m_nMax; }
    void SetMaximum(int maximum);
    int GetValue() const noexcept { return m_nValue; }
    // Refused (nothing changes) outside minimum..maximum.
    void SetValue(int value);
    CUIString GetForeImage() const { return m_strBarImage; }
    void SetForeImage(LPCWSTR descriptor);
    bool IsStretchForeImage() const noexcept { return m_bStretchForeImage; }
    void SetStretchForeImage(bool stretch);

protected:
    // The paint's repair of an empty or inverted range: maximum = minimum + 1.
    void RepairRange() noexcept;

    bool m_bHorizontal = true;
    bool m_bStretchForeImage = true;
    int m_nMax = 100;
    int m_nMin = 0;
    int m_nValue = 0;
    // The bar's own fore image; the control base's one (drawn by buttons) is not used by a bar.
    CUIString m_strBarImage;
    CUIString m_strBarImageModify;
};

} // namespace Tamsk
