#include "ui/core/UIDlgBuilder.h"

#include <cwchar>
#include <new>
#include <string_view>

#include "ui/controls/UIAttrValue.h"
#include "ui/controls/UIButton.h"
#include "ui/controls/UIContainer.h"
#include "ui/controls/UIControl.h"
#include "ui/controls/UIGifAnim.h"
#include "ui/controls/UILabel.h"
#include "ui/controls/UILinearLayout.h"
#include "ui/controls/UIProgress.h"
#include "ui/controls/UIScrollBar.h"
#include "ui/controls/UISlider.h"
#include "ui/controls/UITabLayout.h"
#include "ui/controls/UITileLayout.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIResource.h"
#include "ui/core/UIShadow.h"

namespace Tamsk {

namespace {

template <class T> CControlUI* Make() {
    return new (std::nothrow) T;
}

struct TTagEntry {
    std::wstring_view tag;
    CControlUI* (*create)(); // null: a tag of a control that this build does not have
};

// One line per tag. A tag whose class is not here yet is offered to the callback like an unknown one.
constexpr TTagEntry kTagTable[] = {
    {L"Control", &Make<CControlUI>},
    {L"Container", &Make<CContainerUI>},
    {L"VerticalLayout", &Make<CVerticalLayoutUI>},
    {L"HorizontalLayout", &Make<CHorizontalLayoutUI>},
    {L"Label", &Make<CLabelUI>},
    {L"Text", &Make<CTextUI>},
    {L"Button", &Make<CButtonUI>},
    {L"Option", &Make<COptionUI>},
    {L"CheckBox", &Make<CCheckBoxUI>},
    {L"ScrollBar", &Make<CScrollBarUI>},
    {L"Edit", nullptr},
    {L"RichEdit", nullptr},
    {L"List", nullptr},
    {L"ListHeader", nullptr},
    {L"ListHeaderItem", nullptr},
    {L"ListTextElement", nullptr},
    {L"ListLabelElement", nullptr},
    {L"ListContainerElement", nullptr},
    {L"Combo", nullptr},
    {L"ComboBox", nullptr},
    {L"Slider", &Make<CSliderUI>},
    {L"Progress", &Make<CProgressUI>},
    {L"DateTime", nullptr},
    {L"TreeView", nullptr},
    {L"TabLayout", &Make<CTabLayoutUI>},
    {L"TileLayout", &Make<CTileLayoutUI>},
    {L"ChildLayout", &Make<CChildLayoutUI>},
    {L"WebBrowser", nullptr},
    {L"ActiveX", nullptr},
    {L"Flash", nullptr},
    {L"GifAnim", &Make<CGifAnimUI>},
    {L"TreeNode", nullptr},
};

// The first attribute called name, or null. The text lives as long as the document.
const wchar_t* AttrValue(const CXmlNode& node, const wchar_t* name) noexcept {
    const int count = node.AttrCount();
    for (int i = 0; i < count; ++i) {
        if (std::wcscmp(node.AttrNameAt(i), name) == 0) {
            return node.AttrValueAt(i);
        }
    }
    return nullptr;
}

bool IsTag(const CXmlNode& node, const wchar_t* tag) noexcept {
    const wchar_t* name = node.TagName();
    return name != nullptr && std::wcscmp(name, tag) == 0;
}

void AddSkinImage(const CXmlNode& node, CWindowManagerUI& manager) noexcept {
    const wchar_t* name = AttrValue(node, L"name");
    if (name == nullptr) {
        return;
    }
    const wchar_t* mask = AttrValue(node, L"mask");
    manager.AddImage(name, AttrValue(node, L"restype"), mask != nullptr ? ReadAttrColor(mask, false) : 0);
}

void AddSkinFont(const CXmlNode& node, CWindowManagerUI& manager) noexcept {
    const wchar_t* name = AttrValue(node, L"name");
    if (name == nullptr) {
        return;
    }
    const wchar_t* size = AttrValue(node, L"size");
    const int points = size != nullptr ? ReadAttrInt(size) : 12;
    const bool bold = ReadAttrBool(AttrValue(node, L"bold"));
    const bool underline = ReadAttrBool(AttrValue(node, L"underline"));
    const bool italic = ReadAttrBool(AttrValue(node, L"italic"));
    manager.AddFont(name, points, bold, underline, italic);
    if (ReadAttrBool(AttrValue(node, L"default"))) {
        manager.SetDefaultFont(name, points, bold, underline, italic);
    }
}

// The drop-shadow settings of the "Window" element; the shadow refuses values outside its ranges.
void ApplyShadowAttribute(CShadowUI& shadow, LPCWSTR name, LPCWSTR value) noexcept {
    if (std::wcscmp(name, L"shadowsize") == 0) {
        shadow.SetSize(ReadAttrInt(value));
    } else if (std::wcscmp(name, L"shadowsharpness") == 0) {
        // A negative number wraps to a value the range check refuses.
        shadow.SetSharpness(static_cast<unsigned>(ReadAttrInt(value)));
    } else if (std::wcscmp(name, L"shadowdarkness") == 0) {
        shadow.SetDarkness(static_cast<unsigned>(ReadAttrInt(value)));
    } else if (std::wcscmp(name, L"shadowposition") == 0) {
        const SIZE offset = ReadAttrSize(value);
        shadow.SetPosition(offset.cx, offset.cy);
    } else if (std::wcscmp(name, L"shadowcolor") == 0) {
        shadow.SetColor(ReadAttrColor(value, false));
    } else if (std::wcscmp(name, L"shadowcorner") == 0) {
        shadow.SetShadowCorner(ReadAttrRect(value));
    } else if (std::wcscmp(name, L"shadowimage") == 0) {
        shadow.SetImage(value);
    } else if (std::wcscmp(name, L"showshadow") == 0) {
        shadow.SetShowShadow(ReadAttrBool(value));
    }
}

void ApplyWindowAttribute(CWindowManagerUI& manager, LPCWSTR name, LPCWSTR value) noexcept {
    if (std::wcscmp(name, L"size") == 0) {
        const SIZE size = ReadAttrSize(value);
        manager.SetStartSize(size.cx, size.cy);
    } else if (std::wcscmp(name, L"sizebox") == 0) {
        manager.SetSizeBorders(ReadAttrRect(value));
    } else if (std::wcscmp(name, L"caption") == 0) {
        manager.SetDragArea(ReadAttrRect(value));
    } else if (std::wcscmp(name, L"roundcorner") == 0) {
        const SIZE size = ReadAttrSize(value);
        manager.SetCornerEllipse(size.cx, size.cy);
    } else if (std::wcscmp(name, L"mininfo") == 0) {
        const SIZE size = ReadAttrSize(value);
        manager.SetMinTrackSize(size.cx, size.cy);
    } else if (std::wcscmp(name, L"maxinfo") == 0) {
        const SIZE size = ReadAttrSize(value);
        manager.SetMaxTrackSize(size.cx, size.cy);
    } else if (std::wcscmp(name, L"alpha") == 0) {
        manager.SetWindowOpacity(ReadAttrInt(value));
    } else if (std::wcscmp(name, L"bktrans") == 0) {
        manager.SetPerPixelAlpha(ReadAttrBool(value));
    } else if (std::wcscmp(name, L"disabledfontcolor") == 0) {
        manager.SetDefaultDisabledColor(ReadAttrColor(value, false));
    } else if (std::wcscmp(name, L"defaultfontcolor") == 0) {
        manager.SetDefaultTextColor(ReadAttrColor(value, false));
    } else if (std::wcscmp(name, L"linkfontcolor") == 0) {
        manager.SetDefaultLinkColor(ReadAttrColor(value, false));
    } else if (std::wcscmp(name, L"linkhoverfontcolor") == 0) {
        manager.SetDefaultLinkHoverColor(ReadAttrColor(value, false));
    } else if (std::wcscmp(name, L"selectedcolor") == 0) {
        manager.SetDefaultSelectedColor(ReadAttrColor(value, false));
    } else if (std::wcscmp(name, L"gdiplustext") == 0) {
        manager.SetGdiPlusText(ReadAttrBool(value));
    } else if (CShadowUI* shadow = manager.WindowShadow()) {
        ApplyShadowAttribute(*shadow, name, value);
    }
}

// Deletes a control that no container took. Its manager is attached again first: attributes such as an
// option's group registered it with the manager while it was attached, and only an attached control
// unregisters itself when it dies.
void DiscardControl(CControlUI* control, CWindowManagerUI* manager) noexcept {
    if (manager != nullptr) {
        control->AttachManager(manager, nullptr, false);
    }
    delete control;
}

} // namespace

CDialogBuilder::CDialogBuilder() noexcept = default;

CDialogBuilder::CDialogBuilder(int includeDepth, int controlDepth, int* includeLoadsLeft) noexcept
    : m_nIncludeDepth(includeDepth), m_nBaseDepth(controlDepth), m_pIncludeLoadsLeft(includeLoadsLeft) {}

CDialogBuilder::~CDialogBuilder() = default;

namespace {

const TTagEntry* FindTag(LPCWSTR tag) noexcept {
    if (tag == nullptr) {
        return nullptr;
    }
    const std::wstring_view wanted(tag);
    for (const TTagEntry& entry : kTagTable) {
        if (entry.tag.size() == wanted.size() && entry.tag == wanted) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

CControlUI* CDialogBuilder::CreateControlByTag(LPCWSTR tag) noexcept {
    const TTagEntry* entry = FindTag(tag);
    return entry != nullptr && entry->create != nullptr ? entry->create() : nullptr;
}

bool CDialogBuilder::IsTagInTable(LPCWSTR tag) noexcept {
    return FindTag(tag) != nullptr;
}

bool CDialogBuilder::Load(LPCWSTR skin, LPCWSTR resourceType) noexcept {
    m_pResourceType = nullptr;
    if (skin == nullptr) {
        m_xml.Release();
        return false;
    }
    if (IS_INTRESOURCE(skin)) {
        m_xml.Release();
        CByteBufferUI bytes;
        if (resourceType == nullptr || !ReadModuleResource(skin, resourceType, bytes)) {
            return false;
        }
        m_pResourceType = resourceType;
        return m_xml.LoadFromBytes(bytes.Data(), bytes.Size(), XmlEncodingUtf8);
    }
    if (skin[0] == L'<') {
        return m_xml.LoadFromText(skin);
    }
    return m_xml.LoadFromSkinFile(skin, XmlEncodingUtf8);
}

CControlUI* CDialogBuilder::Build(LPCWSTR skin, LPCWSTR resourceType, IDialogBuilderCallback* callback,
                                  CWindowManagerUI* manager, CControlUI* parent) noexcept {
    if (!Load(skin, resourceType)) {
        return nullptr;
    }
    return BuildLoaded(callback, manager, parent);
}

CControlUI* CDialogBuilder::BuildLoaded(IDialogBuilderCallback* callback, CWindowManagerUI* manager,
                                        CControlUI* parent) noexcept {
    m_pCallback = callback;
    const CXmlNode root = m_xml.RootNode();
    if (!root.Exists()) {
        return nullptr;
    }
    if (manager != nullptr) {
        ApplyWindowElements(root, *manager);
    }
    return ParseChildren(root, parent, manager, m_nBaseDepth + 1);
}

void CDialogBuilder::ApplyWindowElements(const CXmlNode& root, CWindowManagerUI& manager) noexcept {
    for (CXmlNode node = root.FirstChild(); node.Exists(); node = node.NextSibling()) {
        if (IsTag(node, L"Image")) {
            AddSkinImage(node, manager);
        } else if (IsTag(node, L"Font")) {
            AddSkinFont(node, manager);
        } else if (IsTag(node, L"Default")) {
            const wchar_t* name = AttrValue(node, L"name");
            if (name != nullptr) {
                manager.AddDefaultAttributes(name, AttrValue(node, L"value"));
            }
        }
    }
    if (!IsTag(root, L"Window") || manager.GetWindow() == nullptr) {
        return;
    }
    const int count = root.AttrCount();
    for (int i = 0; i < count; ++i) {
        ApplyWindowAttribute(manager, root.AttrNameAt(i), root.AttrValueAt(i));
    }
}

void CDialogBuilder::BuildInclude(const CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager,
                                  int depth) noexcept {
    if (!node.HasAttrs()) {
        return;
    }
    wchar_t countText[501] = {};
    int count = 1;
    if (node.CopyAttrValue(L"count", countText, 500)) {
        count = ReadAttrInt(countText);
    }
    const wchar_t* source = AttrValue(node, L"source");
    if (source == nullptr || m_nIncludeDepth >= kMaxIncludeDepth) {
        return;
    }
    LPCWSTR skin = source;
    if (m_pResourceType != nullptr) {
        const int number = ReadAttrInt(source);
        if (number <= 0 || number > 0xFFFF) {
            return;
        }
        skin = MAKEINTRESOURCEW(number);
    }
    int& loadsLeft = *m_pIncludeLoadsLeft;
    for (int i = 0; i < count && loadsLeft > 0; ++i) {
        --loadsLeft;
        CDialogBuilder included(m_nIncludeDepth + 1, depth - 1, m_pIncludeLoadsLeft);
        CControlUI* root = included.Build(skin, m_pResourceType, m_pCallback, manager, parent);
        // Without a parent nothing holds the included tree.
        if (parent == nullptr && root != nullptr) {
            DiscardControl(root, manager);
        }
    }
}

CControlUI* CDialogBuilder::ParseChildren(const CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager,
                                          int depth) noexcept {
    CControlUI* result = nullptr;
    IContainerUI* container = nullptr;
    bool containerLooked = false;
    for (CXmlNode child = node.FirstChild(); child.Exists(); child = child.NextSibling()) {
        const wchar_t* tag = child.TagName();
        if (IsTag(child, L"Image") || IsTag(child, L"Font") || IsTag(child, L"Default")) {
            continue;
        }
        if (IsTag(child, L"Include")) {
            BuildInclude(child, parent, manager, depth);
            continue;
        }
        // Deeper trees would exhaust the stack here or in the controls' own recursion; without a parent
        // only the first control of a level is kept, so later ones are not built at all.
        if (depth > kMaxControlDepth || (parent == nullptr && result != nullptr)) {
            continue;
        }
        CControlUI* control = CreateControlByTag(tag);
        if (control == nullptr && m_pCallback != nullptr) {
            control = m_pCallback->CreateCustomControl(tag);
        }
        if (control == nullptr) {
            continue;
        }
        if (child.HasChildNodes()) {
            ParseChildren(child, control, manager, depth + 1);
        }
        // A parent inside a live tree attaches the control as it takes it: keep that attachment.
        CWindowManagerUI* attachedManager = nullptr;
        CControlUI* attachedParent = nullptr;
        if (parent != nullptr) {
            if (!containerLooked) {
                container = static_cast<IContainerUI*>(parent->InterfaceFor(L"IContainer"));
                containerLooked = true;
            }
            if (container == nullptr) {
                DiscardControl(control, manager);
                return nullptr;
            }
            if (!container->AddChild(control)) {
                DiscardControl(control, manager);
                continue;
            }
            attachedManager = control->GetManager();
            attachedParent = attachedManager != nullptr ? control->GetParent() : nullptr;
        }
        if (manager != nullptr) {
            control->AttachManager(manager, attachedParent, false);
            if (LPCWSTR defaults = manager->GetDefaultAttributes(tag)) {
                control->ApplyAttributeString(defaults);
            }
        }
        const int count = child.AttrCount();
        for (int i = 0; i < count; ++i) {
            control->ApplyAttribute(child.AttrNameAt(i), child.AttrValueAt(i));
        }
        if (manager != nullptr) {
            control->AttachManager(attachedManager, attachedParent, false);
        }
        if (result == nullptr) {
            result = control;
        }
    }
    return result;
}

} // namespace Tamsk
