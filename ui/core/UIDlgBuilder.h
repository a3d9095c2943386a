// Turns a skin document into a control tree for one window: the window-level elements ("Window"
// attributes, "Font", "Image", "Default") go to the window's manager, every other element becomes a
// control chosen by its tag name. Tags the framework does not know are offered to a callback.
#pragma once

#include <windows.h>

#include "ui/core/UIAttrValue.h"
#include "ui/core/UIMarkup.h"

namespace Tamsk {

class CControlUI;
class CWindowManagerUI;

// How a window class adds controls of its own to the skin vocabulary.
class IDialogBuilderCallback {
public:
    // A new control for the tag, or null. The control passes to the builder's tree.
    virtual CControlUI* CreateCustomControl(LPCWSTR tagName) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

// Builds one document: create, build once, destroy. The built controls are not owned by the builder: the
// root belongs to whoever attaches it, every other control to its container.
class CDialogBuilder {
public:
    // "Include" chains deeper than this are not followed.
    static constexpr int kMaxIncludeDepth = 16;
    // Documents loaded through "Include" for one top-level build, counted over every repetition.
    static constexpr int kMaxIncludeLoads = 1000;
    // Elements nested deeper than this (counted across includes) are skipped with their subtree.
    static constexpr int kMaxControlDepth = 256;

    CDialogBuilder() noexcept;
    ~CDialogBuilder();
    CDialogBuilder(const CDialogBuilder&) = delete;
    CDialogBuilder& operator=(const CDialogBuilder&) = delete;

    // skin: a program resource number (MAKEINTRESOURCEW, of type resourceType, read as UTF-8), a text
    // starting with '<' (the document itself), or a skin file name. Returns the root control, or null when
    // the load fails or nothing was built. manager and parent may be null. Without a parent only the first
    // top-level control is built, as nothing would hold the others.
    CControlUI* Build(LPCWSTR skin, LPCWSTR resourceType = nullptr,
                      IDialogBuilderCallback* callback = nullptr, CWindowManagerUI* manager = nullptr,
                      CControlUI* parent = nullptr) noexcept;
    // Builds from the document already loaded into Markup().
    CControlUI* BuildLoaded(IDialogBuilderCallback* callback = nullptr, CWindowManagerUI* manager = nullptr,
                            CControlUI* parent = nullptr) noexcept;

    CXmlMarkup& Markup() noexcept { return m_xml; }
    // The load error of the last Build ("" when none).
    const wchar_t* LastError() const noexcept { return m_xml.LastError(); }

    // The framework's tag table: a new control for an exact, case-sensitive tag name, or null for tags
    // the framework cannot create.
    static CControlUI* CreateControlByTag(LPCWSTR tag) noexcept;
    // The attribute table (with its chain of base tables) of the class the tag table creates for tag;
    // null for tags the framework cannot create.
    static const TAttrTableUI<CControlUI>* AttributeTableForTag(LPCWSTR tag) noexcept;
    // The attributes of the root "Window" element, applied to the window's manager (and its shadow).
    static const TAttrTableUI<CWindowManagerUI>& WindowAttributeTable() noexcept;
    // Whether the tag is in the tag table, also when this framework has no class for it.
    static bool IsTagInTable(LPCWSTR tag) noexcept;

private:
    CDialogBuilder(int includeDepth, int controlDepth, int* includeLoadsLeft) noexcept;

    bool Load(LPCWSTR skin, LPCWSTR resourceType) noexcept;
    void ApplyWindowElements(const CXmlNode& root, CWindowManagerUI& manager) noexcept;
    CControlUI* ParseChildren(const CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager,
                              int depth) noexcept;
    void BuildInclude(const CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager,
                      int depth) noexcept;

    CXmlMarkup m_xml;
    IDialogBuilderCallback* m_pCallback = nullptr;
    LPCWSTR m_pResourceType = nullptr; // set when loaded from a program resource by number
    int m_nIncludeDepth = 0;
    int m_nBaseDepth = 0;
    int m_nIncludeLoads = kMaxIncludeLoads;
    int* m_pIncludeLoadsLeft = &m_nIncludeLoads;
};

} // namespace Tamsk
