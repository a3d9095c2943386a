// The one place where the checker learns which attributes an element takes and how their values read.
#include <cwchar>
#include <memory>

#include "tools/skinview/SkinCheck.h"
#include "ui/controls/UIControl.h"
#include "ui/core/UIDlgBuilder.h"

namespace SkinCheck {

namespace {

using F = EValueFormat;

struct TRule {
    const wchar_t* name;
    EValueFormat format;
};

// Provisional: the controls' own attribute tables replace these lists.
const TRule kControl[] = {
    {L"pos", F::Position},
    {L"relativepos", F::IntQuad},
    {L"padding", F::IntQuad},
    {L"bkcolor", F::FillColour},
    {L"bkcolor1", F::FillColour},
    {L"bkcolor2", F::FillColour},
    {L"bkcolor3", F::FillColour},
    {L"bordercolor", F::Colour},
    {L"focusbordercolor", F::Colour},
    {L"colorhsl", F::Bool},
    {L"bordersize", F::BorderSize},
    {L"leftbordersize", F::Int},
    {L"topbordersize", F::Int},
    {L"rightbordersize", F::Int},
    {L"bottombordersize", F::Int},
    {L"borderstyle", F::Int},
    {L"borderround", F::IntPair},
    {L"bkimage", F::ImageDescriptor},
    {L"width", F::Int},
    {L"height", F::Int},
    {L"minwidth", F::Int},
    {L"minheight", F::Int},
    {L"maxwidth", F::Int},
    {L"maxheight", F::Int},
    {L"name", F::Text},
    {L"text", F::Text},
    {L"tooltip", F::Text},
    {L"userdata", F::Text},
    {L"enabled", F::Bool},
    {L"mouse", F::Bool},
    {L"keyboard", F::Bool},
    {L"visible", F::Bool},
    {L"float", F::Bool},
    {L"shortcut", F::Char},
    {L"menu", F::Bool},
    {L"virtualwnd", F::Text},
};
const TRule kLabel[] = {
    {L"align", F::Text},
    {L"valign", F::Text},
    {L"endellipsis", F::Bool},
    {L"font", F::FontIndex},
    {L"textcolor", F::Colour},
    {L"disabledtextcolor", F::Colour},
    {L"textpadding", F::IntQuad},
    {L"showhtml", F::Bool},
    {L"autocalcwidth", F::Bool},
    {L"enabledeffect", F::Bool},
    {L"transshadow", F::Int},
    {L"transtext", F::Int},
    {L"transshadow1", F::Int},
    {L"transtext1", F::Int},
    {L"gradientangle", F::Int},
    {L"transstroke", F::Int},
    {L"gradientlength", F::Int},
    {L"enabledstroke", F::Bool},
    {L"enabledshadow", F::Bool},
    {L"shadowoffset", F::Ignored},
    {L"textcolor1", F::Colour},
    {L"textshadowcolora", F::Colour},
    {L"textshadowcolorb", F::Colour},
    {L"strokecolor", F::Colour},
};
const TRule kButton[] = {
    {L"normalimage", F::ImageDescriptor},   {L"hotimage", F::ImageDescriptor},
    {L"pushedimage", F::ImageDescriptor},   {L"focusedimage", F::ImageDescriptor},
    {L"disabledimage", F::ImageDescriptor}, {L"foreimage", F::ImageDescriptor},
    {L"hotforeimage", F::ImageDescriptor},  {L"bindtabindex", F::Int},
    {L"bindtablayoutname", F::Text},        {L"hotbkcolor", F::FillColour},
    {L"hottextcolor", F::Colour},           {L"pushedtextcolor", F::Colour},
    {L"focusedtextcolor", F::Colour},       {L"multiline", F::Bool},
};
const TRule kOption[] = {
    {L"group", F::Text},
    {L"selected", F::Bool},
    {L"selectedimage", F::ImageDescriptor},
    {L"selectedhotimage", F::ImageDescriptor},
    {L"selectedpushedimage", F::ImageDescriptor},
    {L"selectedforeimage", F::ImageDescriptor},
    {L"selectedbkcolor", F::FillColour},
    {L"selectedtextcolor", F::Colour},
};
const TRule kContainer[] = {
    {L"inset", F::IntQuad},    {L"mousechild", F::Bool},
    {L"vscrollbar", F::Bool},  {L"vscrollbarstyle", F::AttributeList},
    {L"hscrollbar", F::Bool},  {L"hscrollbarstyle", F::AttributeList},
    {L"childpadding", F::Int}, {L"scrollstepsize", F::Int},
};
const TRule kVertical[] = {{L"sepheight", F::Int}, {L"sepimm", F::Bool}};
const TRule kHorizontal[] = {{L"sepwidth", F::Int}, {L"sepimm", F::Bool}};
const TRule kProgress[] = {
    {L"foreimage", F::ImageDescriptor},
    {L"hor", F::Bool},
    {L"min", F::Int},
    {L"max", F::Int},
    {L"value", F::Int},
    {L"isstretchfore", F::Bool},
};
const TRule kSlider[] = {
    {L"thumbimage", F::ImageDescriptor},
    {L"thumbhotimage", F::ImageDescriptor},
    {L"thumbpushedimage", F::ImageDescriptor},
    {L"thumbsize", F::IntPair},
    {L"step", F::Int},
    {L"sendmove", F::Bool},
};
const TRule kScrollBar[] = {
    {L"button1normalimage", F::ImageDescriptor},
    {L"button1hotimage", F::ImageDescriptor},
    {L"button1pushedimage", F::ImageDescriptor},
    {L"button1disabledimage", F::ImageDescriptor},
    {L"button2normalimage", F::ImageDescriptor},
    {L"button2hotimage", F::ImageDescriptor},
    {L"button2pushedimage", F::ImageDescriptor},
    {L"button2disabledimage", F::ImageDescriptor},
    {L"thumbnormalimage", F::ImageDescriptor},
    {L"thumbhotimage", F::ImageDescriptor},
    {L"thumbpushedimage", F::ImageDescriptor},
    {L"thumbdisabledimage", F::ImageDescriptor},
    {L"railnormalimage", F::ImageDescriptor},
    {L"railhotimage", F::ImageDescriptor},
    {L"railpushedimage", F::ImageDescriptor},
    {L"raildisabledimage", F::ImageDescriptor},
    {L"bknormalimage", F::ImageDescriptor},
    {L"bkhotimage", F::ImageDescriptor},
    {L"bkpushedimage", F::ImageDescriptor},
    {L"bkdisabledimage", F::ImageDescriptor},
    {L"hor", F::Bool},
    {L"linesize", F::Int},
    {L"range", F::Int},
    {L"value", F::Int},
    {L"showbutton1", F::Bool},
    {L"showbutton2", F::Bool},
};
const TRule kTab[] = {{L"selectedid", F::Int}};
const TRule kChild[] = {{L"xmlfile", F::Document}};
const TRule kTile[] = {{L"itemsize", F::IntPair}, {L"columns", F::Int}};
const TRule kGif[] = {{L"bkimage", F::Picture}, {L"autoplay", F::Bool}, {L"autosize", F::Bool}};
const TRule kWindow[] = {
    {L"size", F::IntPair},
    {L"sizebox", F::IntQuad},
    {L"caption", F::IntQuad},
    {L"roundcorner", F::IntPair},
    {L"mininfo", F::IntPair},
    {L"maxinfo", F::IntPair},
    {L"alpha", F::Int},
    {L"bktrans", F::Bool},
    {L"disabledfontcolor", F::Colour},
    {L"defaultfontcolor", F::Colour},
    {L"linkfontcolor", F::Colour},
    {L"linkhoverfontcolor", F::Colour},
    {L"selectedcolor", F::Colour},
    {L"shadowsize", F::Int},
    {L"shadowsharpness", F::Int},
    {L"shadowdarkness", F::Int},
    {L"shadowposition", F::IntPair},
    {L"shadowcolor", F::Colour},
    {L"shadowcorner", F::IntQuad},
    {L"shadowimage", F::Picture},
    {L"showshadow", F::Bool},
    {L"gdiplustext", F::Bool},
};

struct TClass {
    const wchar_t* className;
    const wchar_t* base;
    const TRule* rules;
    std::size_t count;
};

template <std::size_t N>
constexpr TClass Class(const wchar_t* name, const wchar_t* base, const TRule (&r)[N]) {
    return TClass{name, base, r, N};
}

const TClass kClasses[] = {
    Class(L"ControlUI", nullptr, kControl),
    Class(L"LabelUI", L"ControlUI", kLabel),
    Class(L"TextUI", L"LabelUI", kLabel),
    Class(L"ButtonUI", L"LabelUI", kButton),
    Class(L"OptionUI", L"ButtonUI", kOption),
    Class(L"CheckBoxUI", L"OptionUI", kOption),
    Class(L"ContainerUI", L"ControlUI", kContainer),
    Class(L"VerticalLayoutUI", L"ContainerUI", kVertical),
    Class(L"HorizontalLayoutUI", L"ContainerUI", kHorizontal),
    Class(L"ProgressUI", L"LabelUI", kProgress),
    Class(L"SliderUI", L"ProgressUI", kSlider),
    Class(L"ScrollBarUI", L"ControlUI", kScrollBar),
    Class(L"TabLayoutUI", L"ContainerUI", kTab),
    Class(L"ChildLayoutUI", L"ContainerUI", kChild),
    Class(L"TileLayoutUI", L"ContainerUI", kTile),
    Class(L"GifAnimUI", L"ControlUI", kGif),
};

bool Find(const TRule* rules, std::size_t count, const wchar_t* name, EValueFormat& format) {
    for (std::size_t i = 0; i < count; ++i) {
        if (std::wcscmp(rules[i].name, name) == 0) {
            format = rules[i].format;
            return true;
        }
    }
    return false;
}

} // namespace

bool LookupAttribute(const wchar_t* tag, const wchar_t* name, EValueFormat& format) {
    if (name == nullptr) {
        return false;
    }
    if (tag == nullptr) {
        return Find(kWindow, std::size(kWindow), name, format);
    }
    const std::unique_ptr<Tamsk::CControlUI> control(Tamsk::CDialogBuilder::CreateControlByTag(tag));
    const wchar_t* className = control ? control->ClassName() : nullptr;
    while (className != nullptr) {
        const TClass* found = nullptr;
        for (const TClass& c : kClasses) {
            if (std::wcscmp(c.className, className) == 0) {
                found = &c;
            }
        }
        if (found == nullptr) {
            return false;
        }
        if (Find(found->rules, found->count, name, format)) {
            return true;
        }
        className = found->base;
    }
    return false;
}

} // namespace SkinCheck
