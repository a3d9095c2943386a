// The window manager's resource tables: fonts, the image cache, default attribute lists, default colours,
// the resource parent chain and option groups.
#include "ui/core/UIManager.h"

#include <climits>
#include <cwchar>
#include <utility>

#include "ui/render/UIRender.h"

namespace Tamsk {

namespace {

// The description every skin font starts from, so unset fields follow the platform's GUI font.
LOGFONTW DefaultGuiFontDescription() noexcept {
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    return lf;
}

// Builds the description that AddFont and SetDefaultFont create from: the GUI font's fields with
// face, character set, height and styles replaced. The size becomes a negative height, which GDI
// matches against character height, so size 12 gives lfHeight -12 and size -12 gives 12.
LOGFONTW DescribeFont(LPCWSTR name, int size, bool bold, bool underline, bool italic) noexcept {
    LOGFONTW lf = DefaultGuiFontDescription();
    // The face name field holds 32 code units including the terminator.
    std::wcsncpy(lf.lfFaceName, name != nullptr ? name : L"", LF_FACESIZE);
    // wcsncpy leaves no terminator when the name fills all LF_FACESIZE units, so the last unit is
    // forced to NUL.
    lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
    lf.lfCharSet = DEFAULT_CHARSET;
    // A skin's size may be any int: the one that has no negative counterpart is taken as the largest.
    lf.lfHeight = size == INT_MIN ? INT_MAX : -size;
    if (bold) {
        // The bold weight is added to whatever weight the GUI font description carried, not
        // assigned.
        lf.lfWeight += FW_BOLD;
    }
    if (underline) {
        lf.lfUnderline = TRUE;
    }
    if (italic) {
        lf.lfItalic = TRUE;
    }
    return lf;
}

// Compares the arguments AddFont recorded, so sizes compare in skin units and a null name matches
// like an empty one.
bool SameFont(const TFontDataUI& f, LPCWSTR name, int size, bool bold, bool underline, bool italic) noexcept {
    return f.strFaceName == (name != nullptr ? name : L"") && f.nSize == size && f.bBold == bold &&
           f.bUnderline == underline && f.bItalic == italic;
}

// Process-wide colour adjustment; nothing in the framework changes it.
constexpr short kHue = 180;
constexpr short kSaturation = 100;
constexpr short kLightness = 100;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Fonts

void CWindowManagerUI::MeasureFont(TFontDataUI& font) noexcept {
    // With no paint DC or font, tm keeps its value; a zero tmHeight is what DefaultFontInfo and
    // GetFontInfo treat as unmeasured and retry.
    if (!m_hDcPaint || !font.hFont) {
        return;
    }
    // GetTextMetricsW measures the DC's current font, so this font is selected for the call.
    CSelectObjectUI selectFont(m_hDcPaint.Get(), font.hFont.Get());
    ::GetTextMetricsW(m_hDcPaint.Get(), &font.tm);
}

// Records the arguments so that FindFont can match them, and appends the record to this manager's
// list, whose position is the index that GetFont and GetFontInfo take. Returns null when creation
// or the append fails.
HFONT CWindowManagerUI::AddFont(LPCWSTR name, int size, bool bold, bool underline, bool italic) noexcept {
    LOGFONTW lf = DescribeFont(name, size, bold, underline, italic);
    lf.lfQuality = CLEARTYPE_QUALITY;
    CUniqueFontUI hFont(::CreateFontIndirectW(&lf));
    if (!hFont) {
        return nullptr;
    }
    auto* font = new TFontDataUI;
    font->hFont = std::move(hFont);
    font->strFaceName = name;
    font->nSize = size;
    font->bBold = bold;
    font->bUnderline = underline;
    font->bItalic = italic;
    MeasureFont(*font);
    // A failed append deletes the record, which nothing else refers to yet.
    if (!m_aCustomFonts.Push(font)) {
        delete font;
        return nullptr;
    }
    return font->hFont.Get();
}

// Replaces this manager's default font, leaving the quality as the GUI font description has it
// instead of ClearType; a failed creation keeps the old one. Only the default at the top of the
// resource chain is read, through TopDefaultFont.
void CWindowManagerUI::SetDefaultFont(LPCWSTR name, int size, bool bold, bool underline,
                                      bool italic) noexcept {
    LOGFONTW lf = DescribeFont(name, size, bold, underline, italic);
    CUniqueFontUI hFont(::CreateFontIndirectW(&lf));
    if (!hFont) {
        return;
    }
    m_DefaultFontInfo.hFont = std::move(hFont);
    m_DefaultFontInfo.strFaceName = name;
    m_DefaultFontInfo.nSize = size;
    m_DefaultFontInfo.bBold = bold;
    m_DefaultFontInfo.bUnderline = underline;
    m_DefaultFontInfo.bItalic = italic;
    // Cleared so that, without a paint DC, the zero height marks the record for measuring later
    // rather than keeping the previous font's metrics.
    m_DefaultFontInfo.tm = TEXTMETRICW{};
    MeasureFont(m_DefaultFontInfo);
}

// SetResourceParent refuses cycles, so this walk to the chain's end stops.
TFontDataUI* CWindowManagerUI::TopDefaultFont() noexcept {
    CWindowManagerUI* top = this;
    while (top->m_pParentResourcePM != nullptr) {
        top = top->m_pParentResourcePM;
    }
    return &top->m_DefaultFontInfo;
}

TFontDataUI* CWindowManagerUI::DefaultFontInfo() noexcept {
    TFontDataUI* font = TopDefaultFont();
    if (font->tm.tmHeight == 0) {
        MeasureFont(*font);
    }
    return font;
}

// Indices cover only this manager's list, not its parents'; an index out of range, such as -1,
// gives the shared default font.
HFONT CWindowManagerUI::GetFont(int index) noexcept {
    if (index >= 0 && index < m_aCustomFonts.Count()) {
        return static_cast<TFontDataUI*>(m_aCustomFonts[index])->hFont.Get();
    }
    return DefaultFontInfo()->hFont.Get();
}

TFontDataUI* CWindowManagerUI::GetFontInfo(int index) noexcept {
    if (index >= 0 && index < m_aCustomFonts.Count()) {
        auto* font = static_cast<TFontDataUI*>(m_aCustomFonts[index]);
        if (font->tm.tmHeight == 0) {
            MeasureFont(*font);
        }
        return font;
    }
    return DefaultFontInfo();
}

// Searches this manager and then each resource parent, measuring through the manager that owns the
// record; an unknown handle gives the default font's record.
TFontDataUI* CWindowManagerUI::GetFontInfo(HFONT hFont) noexcept {
    for (CWindowManagerUI* pm = this; pm != nullptr; pm = pm->m_pParentResourcePM) {
        for (int i = 0; i < pm->m_aCustomFonts.Count(); ++i) {
            auto* font = static_cast<TFontDataUI*>(pm->m_aCustomFonts[i]);
            if (font->hFont.Get() == hFont) {
                if (font->tm.tmHeight == 0) {
                    pm->MeasureFont(*font);
                }
                return font;
            }
        }
    }
    return DefaultFontInfo();
}

// The first match walking upward wins, so a child's font hides an identical one in a parent; 12
// and -12 count as different sizes.
HFONT CWindowManagerUI::FindFont(LPCWSTR name, int size, bool bold, bool underline,
                                 bool italic) const noexcept {
    for (const CWindowManagerUI* pm = this; pm != nullptr; pm = pm->m_pParentResourcePM) {
        for (int i = 0; i < pm->m_aCustomFonts.Count(); ++i) {
            const auto* font = static_cast<const TFontDataUI*>(pm->m_aCustomFonts[i]);
            if (SameFont(*font, name, size, bold, underline, italic)) {
                return font->hFont.Get();
            }
        }
    }
    return nullptr;
}

// Only this manager's records are deleted; the parents' lists stay.
void CWindowManagerUI::RemoveAllFonts() noexcept {
    for (int i = 0; i < m_aCustomFonts.Count(); ++i) {
        delete static_cast<TFontDataUI*>(m_aCustomFonts[i]);
    }
    m_aCustomFonts.Clear();
}

// ---------------------------------------------------------------------------------------------------------
// Images

const TImageDataUI* CWindowManagerUI::AddImage(LPCWSTR name, LPCWSTR resourceType, DWORD mask) noexcept {
    // A null or empty name is refused before loading, so the cache never gets an empty key.
    if (name == nullptr || name[0] == L'\0') {
        return nullptr;
    }
    // A non-empty resource type means the name is a decimal resource number; otherwise it is a
    // file name.
    const bool fromResource = resourceType != nullptr && resourceType[0] != L'\0';
    TImageDataUI* image = nullptr;
    if (fromResource) {
        // Digits are read up to the first non-digit, so "12.png" with a resource type means
        // resource 12.
        if (name[0] < L'0' || name[0] > L'9') {
            return nullptr;
        }
        unsigned long number = 0;
        for (const wchar_t* p = name; *p >= L'0' && *p <= L'9'; ++p) {
            // Masking at each step keeps the number within the 16 bits that integer resource
            // identifiers have: "70000" gives 70000 & 0xFFFF = 4464.
            number = (number * 10u + static_cast<unsigned long>(*p - L'0')) & 0xFFFFu;
        }
        // "#n" names resource number n for the resource lookup and is harmless as a file name, unlike an
        // integer resource pointer that a loader might read as text on its fallback path.
        wchar_t resourceName[16];
        std::swprintf(resourceName, 16, L"#%lu", number);
        image = CRendererUI::LoadSkinImage(resourceName, resourceType, mask);
    } else {
        image = CRendererUI::LoadSkinImage(name, nullptr, mask);
    }
    if (image == nullptr) {
        return nullptr;
    }
    if (fromResource) {
        image->strResType = resourceType;
    }
    image->dwMask = mask;
    // The cache key is the caller's name, not "#n", so "12" and "012" are separate entries for the
    // same resource.
    if (!m_mImageHash.Insert(name, image)) {
        delete image;
        return nullptr;
    }
    return image;
}

// Only this manager's cache is searched, not its parents'.
const TImageDataUI* CWindowManagerUI::GetImage(LPCWSTR name) const noexcept {
    return name != nullptr ? static_cast<const TImageDataUI*>(m_mImageHash.Find(name)) : nullptr;
}

// A cached image is returned whatever type and mask are passed now; on a miss it is loaded, cached
// and read back from the cache.
const TImageDataUI* CWindowManagerUI::GetOrLoadImage(LPCWSTR name, LPCWSTR resourceType,
                                                     DWORD mask) noexcept {
    if (const TImageDataUI* cached = GetImage(name)) {
        return cached;
    }
    if (AddImage(name, resourceType, mask) == nullptr) {
        return nullptr;
    }
    return GetImage(name);
}

// The table holds untyped pointers, so each image is deleted by its key before the table is
// cleared; slots without a key are skipped.
void CWindowManagerUI::RemoveAllImages() noexcept {
    for (int i = 0; i < m_mImageHash.Count(); ++i) {
        const wchar_t* key = m_mImageHash.KeyAt(i);
        if (key != nullptr) {
            delete static_cast<TImageDataUI*>(m_mImageHash.Find(key, false));
        }
    }
    m_mImageHash.RemoveAllItems();
}

// ---------------------------------------------------------------------------------------------------------
// Default attribute lists

void CWindowManagerUI::AddDefaultAttributes(LPCWSTR tag, LPCWSTR list) noexcept {
    // The first list registered for a tag is kept; later ones for the same tag are ignored rather
    // than replacing it.
    if (tag == nullptr || m_DefaultAttrHash.Find(tag) != nullptr) {
        return;
    }
    auto* copy = new CUIString(list);
    if (!m_DefaultAttrHash.Insert(tag, copy)) {
        delete copy;
    }
}

// Looked up from this manager upward, so a child's list for a tag shadows its parent's; null if no
// manager in the chain has one.
LPCWSTR CWindowManagerUI::GetDefaultAttributes(LPCWSTR tag) const noexcept {
    if (tag == nullptr) {
        return nullptr;
    }
    for (const CWindowManagerUI* pm = this; pm != nullptr; pm = pm->m_pParentResourcePM) {
        if (const auto* list = static_cast<const CUIString*>(pm->m_DefaultAttrHash.Find(tag))) {
            return list->Text();
        }
    }
    return nullptr;
}

void CWindowManagerUI::RemoveAllDefaultAttributes() noexcept {
    for (int i = 0; i < m_DefaultAttrHash.Count(); ++i) {
        const wchar_t* key = m_DefaultAttrHash.KeyAt(i);
        if (key != nullptr) {
            delete static_cast<CUIString*>(m_DefaultAttrHash.Find(key));
        }
    }
    m_DefaultAttrHash.RemoveAllItems();
}

// ---------------------------------------------------------------------------------------------------------
// Colours and the parent chain

const CWindowManagerUI* CWindowManagerUI::TopResourceOwner() const noexcept {
    // Same walk as TopDefaultFont, bounded because SetResourceParent refuses cycles.
    const CWindowManagerUI* top = this;
    while (top->m_pParentResourcePM != nullptr) {
        top = top->m_pParentResourcePM;
    }
    return top;
}

// Every default colour comes from the top of the chain, so the values held by a manager that has a
// resource parent are not returned.
DWORD CWindowManagerUI::DefaultDisabledColor() const noexcept {
    return TopResourceOwner()->m_dwDefaultDisabledColor;
}
DWORD CWindowManagerUI::DefaultTextColor() const noexcept {
    return TopResourceOwner()->m_dwDefaultFontColor;
}
DWORD CWindowManagerUI::DefaultLinkColor() const noexcept {
    return TopResourceOwner()->m_dwDefaultLinkFontColor;
}
DWORD CWindowManagerUI::DefaultLinkHoverColor() const noexcept {
    return TopResourceOwner()->m_dwDefaultLinkHoverFontColor;
}
DWORD CWindowManagerUI::DefaultSelectedColor() const noexcept {
    return TopResourceOwner()->m_dwDefaultSelectedBkColor;
}

// Clearing always succeeds. Attaching walks up from the new parent and refuses if it meets this
// manager: when B's chain already reaches A, making B A's parent fails, and so does making A its
// own parent.
bool CWindowManagerUI::SetResourceParent(CWindowManagerUI* parent) noexcept {
    if (parent == nullptr) {
        m_pParentResourcePM = nullptr;
        return true;
    }
    for (const CWindowManagerUI* pm = parent; pm != nullptr; pm = pm->m_pParentResourcePM) {
        if (pm == this) {
            return false;
        }
    }
    m_pParentResourcePM = parent;
    return true;
}

// The caller's values are always overwritten with the fixed constants above.
void CWindowManagerUI::ColorAdjustValues(short& hue, short& saturation, short& lightness) noexcept {
    hue = kHue;
    saturation = kSaturation;
    lightness = kLightness;
}

// ---------------------------------------------------------------------------------------------------------
// Option groups

bool CWindowManagerUI::AddToOptionGroup(LPCWSTR group, CControlUI* control) noexcept {
    // A group is created on first use with room for six; a control already in the group gives
    // false instead of a second entry.
    if (group == nullptr) {
        return false;
    }
    if (auto* members = static_cast<CPtrArrayUI*>(m_mOptionGroup.Find(group))) {
        if (members->IndexOf(control) >= 0) {
            return false;
        }
        return members->Push(control);
    }
    auto* members = new CPtrArrayUI(6);
    // The map owns the array only after Insert succeeds; before that, any failure deletes it.
    if (!members->Push(control) || !m_mOptionGroup.Insert(group, members)) {
        delete members;
        return false;
    }
    return true;
}

// The array stays owned by the map and is deleted when its group empties, so it must not be kept
// across RemoveFromOptionGroup.
CPtrArrayUI* CWindowManagerUI::GetOptionGroup(LPCWSTR group) const noexcept {
    return group != nullptr ? static_cast<CPtrArrayUI*>(m_mOptionGroup.Find(group)) : nullptr;
}

void CWindowManagerUI::RemoveFromOptionGroup(LPCWSTR group, CControlUI* control) noexcept {
    auto* members = GetOptionGroup(group);
    if (members == nullptr) {
        return;
    }
    const int index = members->IndexOf(control);
    if (index >= 0) {
        (void)members->RemoveAt(index);
    }
    // A group exists only while it has members: removing the last one deletes the array and drops
    // the key.
    if (members->IsEmpty()) {
        delete members;
        m_mOptionGroup.Remove(group);
    }
}

// Deletes every member array by key before clearing the map; the controls themselves are not
// deleted.
void CWindowManagerUI::RemoveAllOptionGroups() noexcept {
    for (int i = 0; i < m_mOptionGroup.Count(); ++i) {
        const wchar_t* key = m_mOptionGroup.KeyAt(i);
        if (key != nullptr) {
            delete static_cast<CPtrArrayUI*>(m_mOptionGroup.Find(key));
        }
    }
    m_mOptionGroup.RemoveAllItems();
}

} // namespace Tamsk
