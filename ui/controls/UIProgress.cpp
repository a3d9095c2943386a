/*
 * Computes how much of a progress bar is filled and draws the bar's fore image over that part. The
 * setters store the orientation, range, value and image and repaint; markup attributes reach the
 * same setters through a static table that falls back to the label's table. At paint time
 * PaintStateImage repairs the range, clamps the value into it, gets the filled rectangle from
 * ProgressForeRect, turns it into a draw modifier with ProgressForeModifier and draws the image.
 * If the draw fails, the descriptor is cleared so later paints skip it.
 */
#include "ui/controls/UIProgress.h"

#include <climits>
#include <cwchar>
#include <iterator>

#include "ui/core/UIAttrValue.h"

namespace Tamsk {

RECT ProgressForeRect(bool horizontal, int width, int height, int minimum, int maximum, int value) noexcept {
    const long long range = static_cast<long long>(maximum) - minimum;
    // An empty or inverted range yields a zero-width rectangle, so nothing is drawn.
    if (range <= 0) {
        return RECT{0, 0, 0, height};
    }
    if (horizontal) {
        // Example: width 200, range 0..100, value 25 gives 200*25/100 = 50, so the rectangle is
        // {0,0,50,h}.
        const long long filled =
            static_cast<long long>(width) * (static_cast<long long>(value) - minimum) / range;
        return RECT{0, 0, static_cast<LONG>(filled), height};
    }
    // Example: height 80, range 0..100, value 25 gives top = 80*75/100 = 60, so the bottom 20
    // pixels are filled.
    const long long top = static_cast<long long>(height) * (static_cast<long long>(maximum) - value) / range;
    return RECT{0, static_cast<LONG>(top), width, height};
}

CUIString ProgressForeModifier(const RECT& fore, bool stretch) {
    CUIString modifier;
    if (stretch) {
        // Stretched: only dest is given, so the whole image is scaled into the filled part.
        modifier.Printf(L"dest='%d,%d,%d,%d'", static_cast<int>(fore.left), static_cast<int>(fore.top),
                        static_cast<int>(fore.right), static_cast<int>(fore.bottom));
    } else {
        // The source matches dest, so a bar that is 50 wide shows only the image's first 50
        // columns.
        modifier.Printf(L"dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", static_cast<int>(fore.left),
                        static_cast<int>(fore.top), static_cast<int>(fore.right),
                        static_cast<int>(fore.bottom), static_cast<int>(fore.left),
                        static_cast<int>(fore.top), static_cast<int>(fore.right),
                        static_cast<int>(fore.bottom));
    }
    return modifier;
}

CProgressUI::CProgressUI() {
    // The text is drawn centred on one line over the bar, and the default height is 12 pixels.
    m_uTextStyle = DT_CENTER | DT_SINGLELINE;
    SetFixedHeight(12);
}

LPCWSTR CProgressUI::ClassName() const {
    return L"ProgressUI";
}

void* CProgressUI::InterfaceFor(LPCWSTR name) {
    if (name && wcscmp(name, L"Progress") == 0) {
        return static_cast<CProgressUI*>(this);
    }
    return CLabelUI::InterfaceFor(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
    if (m_bHorizontal == horizontal) {
        return;
    }
    m_bHorizontal = horizontal;
    Invalidate();
}

void CProgressUI::SetMinimum(int minimum) {
    // Neither minimum nor maximum clamps the stored value here; the next paint does that.
    m_nMin = minimum;
    Invalidate();
}

void CProgressUI::SetMaximum(int maximum) {
    m_nMax = maximum;
    Invalidate();
}

void CProgressUI::SetValue(int value) {
    // The check uses the range as it stands, so a value applied before the min or max it needs is
    // dropped.
    if (value == m_nValue || value < m_nMin || value > m_nMax) {
        return;
    }
    m_nValue = value;
    Invalidate();
}

void CProgressUI::SetForeImage(LPCWSTR descriptor) {
    if (m_strBarImage == descriptor) {
        return;
    }
    m_strBarImage = descriptor;
    Invalidate();
}

void CProgressUI::SetStretchForeImage(bool stretch) {
    if (m_bStretchForeImage == stretch) {
        return;
    }
    m_bStretchForeImage = stretch;
    Invalidate();
}

void CProgressUI::ApplyAttribute(LPCWSTR name, LPCWSTR value) {
    if (!AttributeTable().Apply(*this, name, value)) {
        CLabelUI::ApplyAttribute(name, value);
    }
}

const TAttrTableUI<CControlUI>& CProgressUI::AttributeTable() noexcept {
    using F = EAttrFormatUI;
    static const TAttrEntryUI<CControlUI> kEntries[] = {
        {L"foreimage", F::Image,
         [](CControlUI& c, LPCWSTR v) { static_cast<CProgressUI&>(c).SetForeImage(v); }},
        {L"hor", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CProgressUI&>(c).SetHorizontal(ReadAttrBool(v)); }},
        {L"min", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CProgressUI&>(c).SetMinimum(ReadAttrInt(v)); }},
        {L"max", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CProgressUI&>(c).SetMaximum(ReadAttrInt(v)); }},
        {L"value", F::Int,
         [](CControlUI& c, LPCWSTR v) { static_cast<CProgressUI&>(c).SetValue(ReadAttrInt(v)); }},
        {L"isstretchfore", F::Bool,
         [](CControlUI& c, LPCWSTR v) { static_cast<CProgressUI&>(c).SetStretchForeImage(ReadAttrBool(v)); }},
    };
    static const TAttrTableUI<CControlUI> kTable = {L"ProgressUI", &CLabelUI::AttributeTable(), kEntries,
                                                    static_cast<int>(std::size(kEntries))};
    return kTable;
}

void CProgressUI::RepairRange() noexcept {
    // Example: minimum 5 and maximum 5 become 5 and 6; minimum INT_MAX becomes INT_MAX-1 with
    // maximum INT_MAX.
    if (m_nMin < m_nMax) {
        return;
    }
    // minimum + 1 would overflow at the top of the range: the range moves down one instead.
    if (m_nMin == INT_MAX) {
        m_nMin = INT_MAX - 1;
    }
    m_nMax = m_nMin + 1;
}

void CProgressUI::PaintStateImage(HDC hdc) {
    // Painting changes state: the repaired range and the clamped value stay stored after this
    // call.
    RepairRange();
    if (m_nValue > m_nMax) {
        m_nValue = m_nMax;
    }
    if (m_nValue < m_nMin) {
        m_nValue = m_nMin;
    }
    // With no fore image, only the range and value repair above takes effect.
    if (m_strBarImage.IsBlank()) {
        return;
    }
    const RECT fore = ProgressForeRect(m_bHorizontal, GetWidth(), GetHeight(), m_nMin, m_nMax, m_nValue);
    m_strBarImageModify = ProgressForeModifier(fore, m_bStretchForeImage);
    if (!DrawImageDescriptor(hdc, m_strBarImage.Text(), m_strBarImageModify.Text())) {
        m_strBarImage.Clear();
    }
}

} // namespace Tamsk
