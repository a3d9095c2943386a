// The one place where the checker learns which attributes an element takes and how their values read: the
// attribute tables that ApplyAttribute and the builder's "Window" element apply skins with.
#include <cwchar>

#include "tools/skinview/SkinCheck.h"
#include "ui/core/UIAttrValue.h"
#include "ui/core/UIDlgBuilder.h"

namespace SkinCheck {

namespace {

template <class Target>
const Tamsk::TAttrEntryUI<Target>* FindInChain(const Tamsk::TAttrTableUI<Target>* table,
                                               const wchar_t* name) {
    for (; table != nullptr; table = table->base) {
        if (const Tamsk::TAttrEntryUI<Target>* entry = table->Find(name)) {
            return entry;
        }
    }
    return nullptr;
}

bool EndsWith(const wchar_t* text, const wchar_t* tail) {
    const std::size_t n = std::wcslen(text);
    const std::size_t m = std::wcslen(tail);
    return n >= m && std::wcscmp(text + n - m, tail) == 0;
}

// The tables say how a value reads; three attributes mean more than their format, and a check needs it:
// "pos" leaves its size to a later "width" and "height", a child layout's "xmlfile" is a document to read,
// and the hot and selected background colours fill as "bkcolor" does, though read without its skip.
EValueFormat FormatOf(Tamsk::EAttrFormatUI format, const wchar_t* name) {
    using F = Tamsk::EAttrFormatUI;
    switch (format) {
    case F::Text:
        return std::wcscmp(name, L"xmlfile") == 0 ? EValueFormat::Document : EValueFormat::Text;
    case F::Char:
        return EValueFormat::Char;
    case F::Int:
        return EValueFormat::Int;
    case F::IntList:
        return EValueFormat::IntQuad;
    case F::Rect:
        return std::wcscmp(name, L"pos") == 0 ? EValueFormat::Position : EValueFormat::IntQuad;
    case F::Size:
        return EValueFormat::IntPair;
    case F::IntOrRect:
        return EValueFormat::BorderSize;
    case F::Color:
        return EndsWith(name, L"bkcolor") ? EValueFormat::FillColour : EValueFormat::Colour;
    case F::BackColor:
        return EValueFormat::FillColour;
    case F::Bool:
        return EValueFormat::Bool;
    case F::Keywords:
        return EValueFormat::Text;
    case F::Image:
        return EValueFormat::ImageDescriptor;
    case F::ImageName:
        return EValueFormat::Picture;
    case F::FontId:
        return EValueFormat::FontIndex;
    case F::AttrList:
        return EValueFormat::AttributeList;
    case F::Ignored:
        return EValueFormat::Ignored;
    }
    return EValueFormat::Text;
}

} // namespace

bool LookupAttribute(const wchar_t* tag, const wchar_t* name, EValueFormat& format) {
    if (name == nullptr) {
        return false;
    }
    if (tag == nullptr) {
        const auto* entry = FindInChain(&Tamsk::CDialogBuilder::WindowAttributeTable(), name);
        if (entry != nullptr) {
            format = FormatOf(entry->format, name);
        }
        return entry != nullptr;
    }
    const auto* entry = FindInChain(Tamsk::CDialogBuilder::AttributeTableForTag(tag), name);
    if (entry != nullptr) {
        format = FormatOf(entry->format, name);
    }
    return entry != nullptr;
}

} // namespace SkinCheck
