/*
 * Maps skin element tags to control factories and attribute tables, and walks a loaded document to
 * build a control tree. Build loads the document through Load, then BuildLoaded hands the root's
 * window-level elements to ApplyWindowElements and everything else to ParseChildren. ParseChildren
 * recurses per element and creates each control through the tag table or the callback. Include
 * elements start a nested builder that shares the top-level builder's counter of remaining include
 * loads through a pointer, so the limit holds across the whole chain. Each control is attached to
 * the build's manager while its default and own attributes are applied, then given back the
 * attachment its container gave it.
 */
#include "ui/core/UIDlgBuilder.h"

#include <cwchar>
#include <iterator>
#include <string_view>

#include "ui/core/UIAttrValue.h"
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

// Factory stored in the tag table; whoever calls create owns the new control.
template <class T> CControlUI* Make() noexcept {
    return new T;
}

// Adapts each class's static AttributeTable to the one function-pointer type TTagEntry stores.
template <class T> const TAttrTableUI<CControlUI>& TableOf() noexcept {
    return T::AttributeTable();
}

// One row of kTagTable: the exact tag text plus, for tags with a class here, its factory and
// attribute-table getter; in every row both pointers are either set or null together.
struct TTagEntry {
    std::wstring_view tag;
    CControlUI* (*create)(); // null: a tag of a control that this build does not have
    const TAttrTableUI<CControlUI>& (*attributes)() noexcept;
};

// One line per tag. A tag whose class is not here yet is offered to the callback like an unknown one.
constexpr TTagEntry kTagTable[] = {
    {L"Control", &Make<CControlUI>, &TableOf<CControlUI>},
    {L"Container", &Make<CContainerUI>, &TableOf<CContainerUI>},
    {L"VerticalLayout", &Make<CVerticalLayoutUI>, &TableOf<CVerticalLayoutUI>},
    {L"HorizontalLayout", &Make<CHorizontalLayoutUI>, &TableOf<CHorizontalLayoutUI>},
    {L"Label", &Make<CLabelUI>, &TableOf<CLabelUI>},
    {L"Text", &Make<CTextUI>, &TableOf<CTextUI>},
    {L"Button", &Make<CButtonUI>, &TableOf<CButtonUI>},
    {L"Option", &Make<COptionUI>, &TableOf<COptionUI>},
    {L"CheckBox", &Make<CCheckBoxUI>, &TableOf<CCheckBoxUI>},
    {L"ScrollBar", &Make<CScrollBarUI>, &TableOf<CScrollBarUI>},
    {L"Edit", nullptr, nullptr},
    {L"RichEdit", nullptr, nullptr},
    {L"List", nullptr, nullptr},
    {L"ListHeader", nullptr, nullptr},
    {L"ListHeaderItem", nullptr, nullptr},
    {L"ListTextElement", nullptr, nullptr},
    {L"ListLabelElement", nullptr, nullptr},
    {L"ListContainerElement", nullptr, nullptr},
    {L"Combo", nullptr, nullptr},
    {L"ComboBox", nullptr, nullptr},
    {L"Slider", &Make<CSliderUI>, &TableOf<CSliderUI>},
    {L"Progress", &Make<CProgressUI>, &TableOf<CProgressUI>},
    {L"DateTime", nullptr, nullptr},
    {L"TreeView", nullptr, nullptr},
    {L"TabLayout", &Make<CTabLayoutUI>, &TableOf<CTabLayoutUI>},
    {L"TileLayout", &Make<CTileLayoutUI>, &TableOf<CTileLayoutUI>},
    {L"ChildLayout", &Make<CChildLayoutUI>, &TableOf<CChildLayoutUI>},
    {L"WebBrowser", nullptr, nullptr},
    {L"ActiveX", nullptr, nullptr},
    {L"Flash", nullptr, nullptr},
    {L"GifAnim", &Make<CGifAnimUI>, &TableOf<CGifAnimUI>},
    {L"TreeNode", nullptr, nullptr},
};

// The first attribute called name, or null. The text lives as long as the document.
const wchar_t* AttrValue(const CXmlNode& node, const wchar_t* name) noexcept {
    const int count = node.AttrCount();
    for (int i = 0; i < count; ++i) {
        // wcscmp makes the match exact and case-sensitive.
        if (std::wcscmp(node.AttrNameAt(i), name) == 0) {
            return node.AttrValueAt(i);
        }
    }
    return nullptr;
}

bool IsTag(const CXmlNode& node, const wchar_t* tag) noexcept {
    const wchar_t* name = node.TagName();
    // A node without a tag name never matches, so wcscmp is never handed a null.
    return name != nullptr && std::wcscmp(name, tag) == 0;
}

void AddSkinImage(const CXmlNode& node, CWindowManagerUI& manager) noexcept {
    const wchar_t* name = AttrValue(node, L"name");
    // An Image element without a name is ignored entirely.
    if (name == nullptr) {
        return;
    }
    const wchar_t* mask = AttrValue(node, L"mask");
    // restype may be null; a missing mask becomes color 0, a present one is parsed by
    // ReadAttrColor.
    manager.AddImage(name, AttrValue(node, L"restype"), mask != nullptr ? ReadAttrColor(mask, false) : 0);
}

void AddSkinFont(const CXmlNode& node, CWindowManagerUI& manager) noexcept {
    const wchar_t* name = AttrValue(node, L"name");
    if (name == nullptr) {
        return;
    }
    const wchar_t* size = AttrValue(node, L"size");
    // A Font without size gets 12 points; a present size is passed on as ReadAttrInt parses it.
    const int points = size != nullptr ? ReadAttrInt(size) : 12;
    // ReadAttrBool receives null when the attribute is absent.
    const bool bold = ReadAttrBool(AttrValue(node, L"bold"));
    const bool underline = ReadAttrBool(AttrValue(node, L"underline"));
    const bool italic = ReadAttrBool(AttrValue(node, L"italic"));
    manager.AddFont(name, points, bold, underline, italic);
    // default first adds the font, then also makes the same description the manager's default
    // font.
    if (ReadAttrBool(AttrValue(node, L"default"))) {
        manager.SetDefaultFont(name, points, bold, underline, italic);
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

const TTagEntry* FindTag(LPCWSTR tag) noexcept {
    // A null tag matches no row.
    if (tag == nullptr) {
        return nullptr;
    }
    const std::wstring_view wanted(tag);
    for (const TTagEntry& entry : kTagTable) {
        // string_view comparison is exact and case-sensitive; the size test only short-cuts it.
        if (entry.tag.size() == wanted.size() && entry.tag == wanted) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

CDialogBuilder::CDialogBuilder() noexcept = default;

// Used for nested include builders: includeLoadsLeft points at the top-level builder's counter, so
// every nested build draws from one budget.
CDialogBuilder::CDialogBuilder(int includeDepth, int controlDepth, int* includeLoadsLeft) noexcept
    : m_nIncludeDepth(includeDepth), m_nBaseDepth(controlDepth), m_pIncludeLoadsLeft(includeLoadsLeft) {}

CDialogBuilder::~CDialogBuilder() = default;

CControlUI* CDialogBuilder::CreateControlByTag(LPCWSTR tag) noexcept {
    const TTagEntry* entry = FindTag(tag);
    // Null both for tags missing from the table and for rows without a class; only IsTagInTable
    // tells these apart.
    return entry != nullptr && entry->create != nullptr ? entry->create() : nullptr;
}

const TAttrTableUI<CControlUI>* CDialogBuilder::AttributeTableForTag(LPCWSTR tag) noexcept {
    const TTagEntry* entry = FindTag(tag);
    return entry != nullptr && entry->attributes != nullptr ? &entry->attributes() : nullptr;
}

const TAttrTableUI<CWindowManagerUI>& CDialogBuilder::WindowAttributeTable() noexcept {
    using F = EAttrFormatUI;
    using M = CWindowManagerUI;
    // The drop-shadow settings go to the window's shadow, when it has one; the shadow refuses values
    // outside its ranges.
    static const TAttrEntryUI<M> kEntries[] = {
        {L"size", F::Size,
         [](M& m, LPCWSTR v) {
             // ReadAttrSize splits the value into cx and cy, which become the starting width and
             // height.
             const SIZE size = ReadAttrSize(v);
             m.SetStartSize(size.cx, size.cy);
         }},
        {L"sizebox", F::Rect, [](M& m, LPCWSTR v) { m.SetSizeBorders(ReadAttrRect(v)); }},
        {L"caption", F::Rect, [](M& m, LPCWSTR v) { m.SetDragArea(ReadAttrRect(v)); }},
        {L"roundcorner", F::Size,
         [](M& m, LPCWSTR v) {
             const SIZE size = ReadAttrSize(v);
             m.SetCornerEllipse(size.cx, size.cy);
         }},
        {L"mininfo", F::Size,
         [](M& m, LPCWSTR v) {
             const SIZE size = ReadAttrSize(v);
             m.SetMinTrackSize(size.cx, size.cy);
         }},
        {L"maxinfo", F::Size,
         [](M& m, LPCWSTR v) {
             const SIZE size = ReadAttrSize(v);
             m.SetMaxTrackSize(size.cx, size.cy);
         }},
        {L"alpha", F::Int, [](M& m, LPCWSTR v) { m.SetWindowOpacity(ReadAttrInt(v)); }},
        {L"bktrans", F::Bool, [](M& m, LPCWSTR v) { m.SetPerPixelAlpha(ReadAttrBool(v)); }},
        {L"disabledfontcolor", F::Color,
         [](M& m, LPCWSTR v) { m.SetDefaultDisabledColor(ReadAttrColor(v, false)); }},
        {L"defaultfontcolor", F::Color,
         [](M& m, LPCWSTR v) { m.SetDefaultTextColor(ReadAttrColor(v, false)); }},
        {L"linkfontcolor", F::Color, [](M& m, LPCWSTR v) { m.SetDefaultLinkColor(ReadAttrColor(v, false)); }},
        {L"linkhoverfontcolor", F::Color,
         [](M& m, LPCWSTR v) { m.SetDefaultLinkHoverColor(ReadAttrColor(v, false)); }},
        {L"selectedcolor", F::Color,
         [](M& m, LPCWSTR v) { m.SetDefaultSelectedColor(ReadAttrColor(v, false)); }},
        {L"gdiplustext", F::Bool, [](M& m, LPCWSTR v) { m.SetGdiPlusText(ReadAttrBool(v)); }},
        {L"shadowsize", F::Int,
         [](M& m, LPCWSTR v) {
             // Each shadow entry does nothing when the manager has no shadow object.
             if (CShadowUI* shadow = m.WindowShadow()) {
                 shadow->SetSize(ReadAttrInt(v));
             }
         }},
        {L"shadowsharpness", F::Int,
         [](M& m, LPCWSTR v) {
             // A negative number wraps to a value the range check refuses.
             if (CShadowUI* shadow = m.WindowShadow()) {
                 shadow->SetSharpness(static_cast<unsigned>(ReadAttrInt(v)));
             }
         }},
        {L"shadowdarkness", F::Int,
         [](M& m, LPCWSTR v) {
             if (CShadowUI* shadow = m.WindowShadow()) {
                 // Same unsigned conversion as sharpness: a negative darkness arrives as a large
                 // unsigned value.
                 shadow->SetDarkness(static_cast<unsigned>(ReadAttrInt(v)));
             }
         }},
        {L"shadowposition", F::Size,
         [](M& m, LPCWSTR v) {
             if (CShadowUI* shadow = m.WindowShadow()) {
                 const SIZE offset = ReadAttrSize(v);
                 shadow->SetPosition(offset.cx, offset.cy);
             }
         }},
        {L"shadowcolor", F::Color,
         [](M& m, LPCWSTR v) {
             if (CShadowUI* shadow = m.WindowShadow()) {
                 shadow->SetColor(ReadAttrColor(v, false));
             }
         }},
        {L"shadowcorner", F::Rect,
         [](M& m, LPCWSTR v) {
             if (CShadowUI* shadow = m.WindowShadow()) {
                 shadow->SetShadowCorner(ReadAttrRect(v));
             }
         }},
        {L"shadowimage", F::ImageName,
         [](M& m, LPCWSTR v) {
             if (CShadowUI* shadow = m.WindowShadow()) {
                 shadow->SetImage(v);
             }
         }},
        {L"showshadow", F::Bool,
         [](M& m, LPCWSTR v) {
             if (CShadowUI* shadow = m.WindowShadow()) {
                 shadow->SetShowShadow(ReadAttrBool(v));
             }
         }},
    };
    // No base table, and the entry count is taken from the array, so a new entry needs no other
    // change.
    static const TAttrTableUI<M> kTable = {L"Window", nullptr, kEntries,
                                           static_cast<int>(std::size(kEntries))};
    return kTable;
}

bool CDialogBuilder::IsTagInTable(LPCWSTR tag) noexcept {
    return FindTag(tag) != nullptr;
}

bool CDialogBuilder::Load(LPCWSTR skin, LPCWSTR resourceType) noexcept {
    // Cleared first so a build from a file or text never reads Include sources as resource numbers
    // left from an earlier load.
    m_pResourceType = nullptr;
    if (skin == nullptr) {
        // A null skin also drops any previously loaded document, so a later BuildLoaded finds no
        // root.
        m_xml.Release();
        return false;
    }
    // IS_INTRESOURCE is true when the pointer value is a resource number below 0x10000, not a
    // string address.
    if (IS_INTRESOURCE(skin)) {
        m_xml.Release();
        CByteBufferUI bytes;
        // A resource number needs a type; without one, or when the read fails, the document stays
        // released.
        if (resourceType == nullptr || !ReadModuleResource(skin, resourceType, bytes)) {
            return false;
        }
        // Remembered so this document's Include sources are read as resource numbers of the same
        // type.
        m_pResourceType = resourceType;
        return m_xml.LoadFromBytes(bytes.Data(), bytes.Size(), XmlEncodingUtf8);
    }
    // A leading '<' means the argument is the markup itself, e.g. L"<Window/>"; anything else is a
    // file name.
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
    // Stored for ParseChildren and BuildInclude, which hands it on to every nested builder.
    m_pCallback = callback;
    const CXmlNode root = m_xml.RootNode();
    if (!root.Exists()) {
        return nullptr;
    }
    if (manager != nullptr) {
        // Window-level elements need a manager to receive them.
        ApplyWindowElements(root, *manager);
    }
    // Depth starts one past the base: 1 for a top-level build, so kMaxControlDepth counts from the
    // root's children.
    return ParseChildren(root, parent, manager, m_nBaseDepth + 1);
}

void CDialogBuilder::ApplyWindowElements(const CXmlNode& root, CWindowManagerUI& manager) noexcept {
    // Only the root's direct children are checked; an Image, Font or Default nested deeper is
    // neither applied here nor built by ParseChildren.
    for (CXmlNode node = root.FirstChild(); node.Exists(); node = node.NextSibling()) {
        if (IsTag(node, L"Image")) {
            AddSkinImage(node, manager);
        } else if (IsTag(node, L"Font")) {
            AddSkinFont(node, manager);
        } else if (IsTag(node, L"Default")) {
            const wchar_t* name = AttrValue(node, L"name");
            if (name != nullptr) {
                // value may be null when the element has only a name.
                manager.AddDefaultAttributes(name, AttrValue(node, L"value"));
            }
        }
    }
    // Window attributes need a root named Window and a manager that already has a window.
    if (!IsTag(root, L"Window") || manager.GetWindow() == nullptr) {
        return;
    }
    const int count = root.AttrCount();
    // Attributes are applied in document order; names the table lacks and the result of Apply are
    // ignored.
    for (int i = 0; i < count; ++i) {
        (void)WindowAttributeTable().Apply(manager, root.AttrNameAt(i), root.AttrValueAt(i));
    }
}

void CDialogBuilder::BuildInclude(const CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager,
                                  int depth) noexcept {
    // An Include without attributes has no source and is skipped.
    if (!node.HasAttrs()) {
        return;
    }
    wchar_t countText[501] = {};
    int count = 1;
    // count is read from a copy of at most 500 characters; without it the source is built once,
    // and a count of 0 or less builds nothing.
    if (node.CopyAttrValue(L"count", countText, 500)) {
        count = ReadAttrInt(countText);
    }
    const wchar_t* source = AttrValue(node, L"source");
    // The top-level builder has include depth 0 and each nested one adds 1, so a chain of 16
    // nested includes is followed and the 17th is dropped.
    if (source == nullptr || m_nIncludeDepth >= kMaxIncludeDepth) {
        return;
    }
    LPCWSTR skin = source;
    // In a document read from a resource, source must be a number from 1 to 65535, the range
    // MAKEINTRESOURCEW carries; e.g. source="0" or "70000" is dropped.
    if (m_pResourceType != nullptr) {
        const int number = ReadAttrInt(source);
        if (number <= 0 || number > 0xFFFF) {
            return;
        }
        skin = MAKEINTRESOURCEW(number);
    }
    // The counter lives in the top-level builder; every nested builder points at the same int.
    int& loadsLeft = *m_pIncludeLoadsLeft;
    // The budget is spent before each build, also a failing one, so a count of 5000 stops once the
    // shared 1000 loads are used up.
    for (int i = 0; i < count && loadsLeft > 0; ++i) {
        --loadsLeft;
        // depth - 1 as base puts the included top-level elements at the Include element's own
        // depth, e.g. an Include at depth 3 builds its elements at depth 3.
        CDialogBuilder included(m_nIncludeDepth + 1, depth - 1, m_pIncludeLoadsLeft);
        // With a parent the included controls are added to it, beside the Include's siblings; the
        // included document's own Image, Font and Default elements also reach the manager.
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
    // The parent's container interface is looked up at most once per level, for the first control
    // that needs it.
    IContainerUI* container = nullptr;
    bool containerLooked = false;
    for (CXmlNode child = node.FirstChild(); child.Exists(); child = child.NextSibling()) {
        const wchar_t* tag = child.TagName();
        // Window-level elements are skipped at every level.
        if (IsTag(child, L"Image") || IsTag(child, L"Font") || IsTag(child, L"Default")) {
            continue;
        }
        if (IsTag(child, L"Include")) {
            // Include is handled before the depth and parentless checks; the nested builder
            // applies both limits to its own elements.
            BuildInclude(child, parent, manager, depth);
            continue;
        }
        // Deeper trees would exhaust the stack here or in the controls' own recursion; without a parent
        // only the first control of a level is kept, so later ones are not built at all.
        if (depth > kMaxControlDepth || (parent == nullptr && result != nullptr)) {
            continue;
        }
        // The framework table is asked first, so the callback cannot replace a built-in tag; it
        // only sees unknown tags and rows without a class.
        CControlUI* control = CreateControlByTag(tag);
        if (control == nullptr && m_pCallback != nullptr) {
            control = m_pCallback->CreateCustomControl(tag);
        }
        if (control == nullptr) {
            // An element nobody can create is skipped with its whole subtree.
            continue;
        }
        if (child.HasChildNodes()) {
            // Children are built and added before this control has a manager or joins its parent;
            // their returned first child is not needed.
            ParseChildren(child, control, manager, depth + 1);
        }
        // A parent inside a live tree attaches the control as it takes it: keep that attachment.
        CWindowManagerUI* attachedManager = nullptr;
        CControlUI* attachedParent = nullptr;
        if (parent != nullptr) {
            if (!containerLooked) {
                // The cast relies on InterfaceFor returning an IContainerUI for the name
                // IContainer.
                container = static_cast<IContainerUI*>(parent->InterfaceFor(L"IContainer"));
                containerLooked = true;
            }
            if (container == nullptr) {
                // A parent that is not a container takes nothing: the control is deleted and the
                // level returns null, leaving later siblings unbuilt.
                DiscardControl(control, manager);
                return nullptr;
            }
            if (!container->AddChild(control)) {
                // A refused child is deleted and the rest of the level continues.
                DiscardControl(control, manager);
                continue;
            }
            // A parent already in a live tree attaches the control in AddChild; that manager and
            // parent are remembered for restoring.
            attachedManager = control->GetManager();
            attachedParent = attachedManager != nullptr ? control->GetParent() : nullptr;
        }
        if (manager != nullptr) {
            // Attached to the build's manager during attribute parsing, so attributes that
            // register with the manager can reach it.
            control->AttachManager(manager, attachedParent, false);
            if (LPCWSTR defaults = manager->GetDefaultAttributes(tag)) {
                // Defaults registered by Default elements for this tag go first, so the element's
                // own attributes are applied after them.
                control->ApplyAttributeString(defaults);
            }
        }
        const int count = child.AttrCount();
        for (int i = 0; i < count; ++i) {
            control->ApplyAttribute(child.AttrNameAt(i), child.AttrValueAt(i));
        }
        if (manager != nullptr) {
            // Restores the attachment from AddChild, or detaches a control no live tree took, e.g.
            // one built without a parent.
            control->AttachManager(attachedManager, attachedParent, false);
        }
        if (result == nullptr) {
            // Only the first control of the level is returned; with a parent, later ones are still
            // built and added.
            result = control;
        }
    }
    return result;
}

} // namespace Tamsk
