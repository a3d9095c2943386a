#pragma once
// Two small containers: a tab layout that shows one selected child at a time, and a child layout whose
// content is another skin document, built when the control is initialised.

#include "ui/controls/UIContainer.h"

namespace Tamsk {

class CTabLayoutUI : public CContainerUI {
public:
    LPCWSTR ClassName() const override;
    void* InterfaceFor(LPCWSTR name) override;
    void SetBounds(RECT rc) override;
    void ApplyAttribute(LPCWSTR name, LPCWSTR value) override;
    static const TAttrTableUI<CControlUI>& AttributeTable() noexcept;

    bool AddChild(CControlUI* control) override;
    bool InsertChild(CControlUI* control, int index) override;
    bool RemoveChild(CControlUI* control) override;
    void RemoveAllChildren() override;

    // New virtual operations, in fixed order after the container's.
    virtual bool SelectChild(CControlUI* control);
    virtual bool SelectIndex(int index);

    int CurrentSelection() const noexcept { return m_nCurSel; }

private:
    int m_nCurSel = -1;
};

class CChildLayoutUI : public CContainerUI {
public:
    LPCWSTR ClassName() const override;
    // Answers only for itself and the control base: a child layout is not a container to the builder.
    void* InterfaceFor(LPCWSTR name) override;
    void Initialize() override;
    void ApplyAttribute(LPCWSTR name, LPCWSTR value) override;
    static const TAttrTableUI<CControlUI>& AttributeTable() noexcept;

    CUIString GetChildSkin() const { return m_strXmlFile; }
    void SetChildSkin(LPCWSTR skin) { m_strXmlFile = skin; }

private:
    CUIString m_strXmlFile;
};

} // namespace Tamsk
