/*
 * Checks a skin document, the XML markup the framework builds a window from, and reports each
 * problem as a finding with file, line, column, severity and code. CheckSkin makes a fresh
 * CChecker, whose Run loads the top document and walks its root attributes, its Font, Image and
 * Default elements and its control tree. Include sources and Document-format attribute values lead
 * into further documents, each loaded and checked once while m_open guards against loops. Names,
 * defaults, used tags, font references, pictures and control prototypes are shared across all
 * documents, so checks that span documents are settled in Finish once the walk ends. The findings
 * are then sorted by load order and offset, and FormatFinding, FormatFindingsJson and ExitCodeFor
 * turn them into text, JSON or a process exit code.
 */
#include "tools/skinview/SkinCheck.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <set>

#include "ui/core/UIAttrValue.h"
#include "ui/controls/UIControl.h"
#include "ui/core/UIDlgBuilder.h"
#include "ui/core/UIMarkup.h"
#include "ui/core/UIResource.h"
#include "ui/core/UIGdiHandles.h"
#include "ui/render/UIRender.h"

namespace SkinCheck {

namespace {

using Tamsk::CControlUI;
using Tamsk::CXmlMarkup;
using Tamsk::CXmlNode;

// Wraps text in double quotes for finding messages; quotes already inside the text are left as
// they are.
std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// A null text never matches, so an absent tag or attribute name reads as false instead of being
// passed to wcscmp.
bool Is(const wchar_t* text, const wchar_t* wanted) {
    return text != nullptr && std::wcscmp(text, wanted) == 0;
}

// One document as written and as the framework parsed it. Positions are offsets into the text as
// written, which the parse leaves where they were (see CXmlMarkup::TextOffset).
struct TDocument {
    // The name the document was asked for; it is the file of its findings and its key in
    // m_checked.
    std::wstring name;
    // Load order counted from 1, the first sort key of findings; 0 is kept for findings that have
    // no document.
    std::size_t order = 0;
    // The decoded text; IndexLines and ValueOffset walk it up to its terminating L'\0'.
    Tamsk::MarkupTextPtr source;
    // Offset of the first code unit of each line, ascending, always starting with 0.
    std::vector<unsigned> lineStarts;
    CXmlMarkup markup;
    // Filled by CheckControl, duplicates included, and read by Follow when the document is built
    // more than once.
    std::vector<std::wstring> names; // of the controls it builds itself

    // Example: the text "ab\ncd" gives {0, 3}, one start per line, the second one just past the
    // newline.
    void IndexLines() {
        lineStarts.assign(1, 0);
        for (unsigned i = 0; source.get()[i] != L'\0'; ++i) {
            if (source.get()[i] == L'\n') {
                lineStarts.push_back(i + 1);
            }
        }
    }
    void Where(unsigned offset, int& line, int& column) const {
        const auto next = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        const auto index = static_cast<std::size_t>(next - lineStarts.begin()) - 1;
        line = static_cast<int>(index) + 1;
        column = static_cast<int>(offset - lineStarts[index]) + 1;
    }

    // The offset in the text as written of the code unit at decoded position index of a value that starts
    // at valueOffset: each named entity decodes to one unit, everything else stays one for one.
    unsigned ValueOffset(unsigned valueOffset, std::size_t index) const {
        // Example: a value at offset 10 reading "a&amp;b", asked for decoded index 2, steps 1 unit
        // for 'a' and then the entity's length, 5 if that is what MarkupEntityLength gives, ending
        // at 16. An index past the end of the text stops at the terminator.
        const wchar_t* p = source.get() + valueOffset;
        for (std::size_t i = 0; i < index && *p != L'\0'; ++i) {
            p += std::max<std::size_t>(Tamsk::MarkupEntityLength(p), 1);
        }
        return static_cast<unsigned>(p - source.get());
    }
};

// A place in a document.
struct TPlace {
    // Null means the finding belongs to no document.
    const TDocument* document = nullptr;
    // kNoOffset means the finding is about the whole document, with no line or column.
    unsigned offset = CXmlMarkup::kNoOffset;
};

// One key='value' pair of an image descriptor and the offset of its key in the descriptor.
struct TDescriptorPair {
    std::wstring key;
    std::wstring value;
    std::size_t offset;
};

// Holds all state of one check; CheckSkin makes a new one for each call, so nothing carries over
// between runs.
class CChecker {
public:
    // Loads and checks the named document and everything it reaches, then returns the findings
    // sorted by document and position.
    std::vector<TFinding> Run(const std::wstring& name);

private:
    // Reports and returns null when the document cannot be read, decoded or parsed; from is where
    // a failure is reported for an included document.
    TDocument* Load(const std::wstring& name, const TPlace& from);
    void CheckDocument(TDocument& doc, bool topLevel, bool hasParent);
    void CheckWindowElements(TDocument& doc, const CXmlNode& root);
    void CheckChildren(TDocument& doc, const CXmlNode& node, bool hasParent);
    void CheckControl(TDocument& doc, const CXmlNode& node);
    void CheckBuilderElement(TDocument& doc, const CXmlNode& node);
    void CheckInclude(TDocument& doc, const CXmlNode& node, bool hasParent);
    // Checks an included or child document once, however often the window builds it.
    void Follow(const std::wstring& name, const TPlace& from, bool hasParent, int repeat);
    void CheckAttributeCount(TDocument& doc, const CXmlNode& node);
    void CheckValue(const TPlace& place, const wchar_t* element, const wchar_t* name, const wchar_t* value,
                    EValueFormat format);
    void CheckNumbers(const TPlace& place, const wchar_t* name, const wchar_t* value, int wanted,
                      bool shortIsFine);
    void CheckColour(const TPlace& place, const wchar_t* name, const wchar_t* value, bool fill);
    void CheckDescriptor(const TPlace& place, const wchar_t* name, const wchar_t* value);
    void CheckPicture(const TPlace& place, const std::wstring& picture, SIZE* size);
    void CheckAttributeList(const TPlace& place, const wchar_t* name, const wchar_t* value,
                            const wchar_t* targetTag);
    void Finish();

    // p must point into doc's parsed markup; TextOffset maps it back to an offset in the text as
    // written.
    TPlace PlaceOf(const TDocument& doc, const wchar_t* p) const {
        return TPlace{&doc, doc.markup.TextOffset(p)};
    }
    // A value without a known place stays as it is, so a finding inside it still falls back to the
    // whole value.
    TPlace Inside(const TPlace& value, std::size_t index) const {
        if (value.document == nullptr || value.offset == CXmlMarkup::kNoOffset) {
            return value;
        }
        return TPlace{value.document, value.document->ValueOffset(value.offset, index)};
    }
    // Records a finding with its line and column worked out now, and keeps order and offset for
    // the final sort.
    void Report(const TPlace& place, ESeverity severity, const wchar_t* code, const std::wstring& message);
    // Gives the framework's control for a tag, created once and cached; null means the framework
    // cannot create that tag.
    CControlUI* Prototype(const std::wstring& tag);

    // A finding with its sort keys: the document's load order and its offset in that document.
    struct TRanked {
        std::size_t order;
        unsigned offset;
        TFinding finding;
    };
    std::vector<TRanked> m_findings;
    // Owns every loaded document, including ones that failed to decode or parse, so the TDocument
    // pointers held by TPlace and m_checked stay valid while the vector grows until Run returns.
    std::vector<std::unique_ptr<TDocument>> m_documents;
    std::vector<std::wstring> m_open; // documents being read, to stop a document that includes itself
    std::map<std::wstring, TDocument*> m_checked; // null: could not be read
    // Caches null results too, so CreateControlByTag runs once per tag, however often it appears.
    std::map<std::wstring, std::unique_ptr<CControlUI>> m_prototypes;
    std::map<std::wstring, bool> m_pictures; // name -> found, with its size in m_pictureSizes
    std::map<std::wstring, SIZE> m_pictureSizes;
    // Place of the first control seen with each name, across all documents.
    std::map<std::wstring, TPlace> m_names;
    // Place of the first <Default> for each tag; later ones are reported as duplicates.
    std::map<std::wstring, TPlace> m_defaults;
    // Tags of controls that were built; Finish compares them with m_defaults.
    std::set<std::wstring> m_usedTags;
    // Each font index used, with its place; checked in Finish because a font defined in any
    // document counts, even one read later.
    std::vector<std::pair<int, TPlace>> m_fontReferences;
    // Named <Font> elements in every document read, so valid indices run from 0 to m_nFonts - 1.
    int m_nFonts = 0;
    // Set by CheckChildren once any control is built in any document.
    bool m_bWindowHasControl = false;
    SIZE m_fixedSize{}; // of the control being checked, from its attributes; 0 where it has none
};

// Line and column are filled only when both the document and the offset are known.
void CChecker::Report(const TPlace& place, ESeverity severity, const wchar_t* code,
                      const std::wstring& message) {
    TRanked ranked;
    ranked.order = place.document != nullptr ? place.document->order : 0;
    ranked.offset = place.offset;
    ranked.finding.severity = severity;
    ranked.finding.code = code;
    ranked.finding.message = message;
    if (place.document != nullptr) {
        ranked.finding.file = place.document->name;
        if (place.offset != CXmlMarkup::kNoOffset) {
            place.document->Where(place.offset, ranked.finding.line, ranked.finding.column);
        }
    }
    m_findings.push_back(std::move(ranked));
}

// The cache is looked up first so each tag is created at most once.
CControlUI* CChecker::Prototype(const std::wstring& tag) {
    auto found = m_prototypes.find(tag);
    if (found != m_prototypes.end()) {
        return found->second.get();
    }
    // The unique_ptr takes ownership of the created control, or holds null when the tag cannot be
    // created.
    std::unique_ptr<CControlUI> control(Tamsk::CDialogBuilder::CreateControlByTag(tag.c_str()));
    CControlUI* result = control.get();
    m_prototypes.emplace(tag, std::move(control));
    return result;
}

// A document that fails to read reports at from; if it is the top document it is kept so the
// finding still names its file.
TDocument* CChecker::Load(const std::wstring& name, const TPlace& from) {
    auto doc = std::make_unique<TDocument>();
    doc->name = name;
    // Equal to its index in m_documents plus one, since it is pushed right after.
    doc->order = m_documents.size() + 1;
    Tamsk::CByteBufferUI bytes;
    // ReadSkinFile gives null on success and an error message otherwise.
    if (const wchar_t* message = Tamsk::ReadSkinFile(name.c_str(), bytes)) {
        TPlace place = from;
        // An included document that cannot be read is not stored; the finding goes at the Include
        // or attribute that named it.
        if (place.document == nullptr) {
            // The top document itself: the finding is about the file as a whole.
            m_documents.push_back(std::move(doc));
            place.document = m_documents.back().get();
        }
        Report(place, ESeverity::Error, L"missing-document",
               L"cannot read the document " + Quoted(name) + L": " + message);
        return nullptr;
    }
    // A null source means the bytes are not UTF-8 text the decoder accepts.
    doc->source = Tamsk::DecodeMarkupBytes(bytes.Data(), bytes.Size(), Tamsk::XmlEncodingUtf8);
    // Pushed before further checks so parse errors can point into it and it keeps its load order.
    m_documents.push_back(std::move(doc));
    TDocument& d = *m_documents.back();
    if (!d.source) {
        Report(TPlace{&d, CXmlMarkup::kNoOffset}, ESeverity::Error, L"parse-error",
               L"the document is not UTF-8 text the framework can read");
        return nullptr;
    }
    // Lines are indexed before parsing so a parse error offset can be turned into a line and
    // column.
    d.IndexLines();
    // On failure LastErrorOffset gives where the parser stopped, which becomes the finding's
    // place.
    if (!d.markup.LoadFromText(d.source.get())) {
        Report(TPlace{&d, d.markup.LastErrorOffset()}, ESeverity::Error, L"parse-error",
               std::wstring(d.markup.LastError()) + L": the framework loads nothing of this document");
        return nullptr;
    }
    return &d;
}

// The top name goes on m_open first so an Include that leads back to it is reported as a loop.
std::vector<TFinding> CChecker::Run(const std::wstring& name) {
    m_open.push_back(name);
    TDocument* doc = Load(name, TPlace{});
    // Recorded even when null, so a later Include of the same name does not try to load it again.
    m_checked.emplace(name, doc);
    if (doc != nullptr) {
        CheckDocument(*doc, true, false);
        // Checked only after the whole tree, because a control built by an included document also
        // counts.
        if (!m_bWindowHasControl) {
            const CXmlNode root = doc->markup.RootNode();
            // Points at the root's tag when there is one, else at the document as a whole.
            Report(root.Exists() ? PlaceOf(*doc, root.TagName()) : TPlace{doc, CXmlMarkup::kNoOffset},
                   ESeverity::Error, L"no-control",
                   L"the window has no control: the framework builds nothing");
        }
        // Finish runs only when the top document loaded, since its checks rely on the tree walked
        // above.
        Finish();
    }
    // Sorts by load order, then by offset; the sort is stable so findings at the same place keep
    // the order they were reported in.
    std::stable_sort(m_findings.begin(), m_findings.end(), [](const TRanked& a, const TRanked& b) {
        if (a.order != b.order) {
            return a.order < b.order;
        }
        // kNoOffset maps to 0 and every real offset is shifted up by one, so whole-document
        // findings come first. Example: kNoOffset gives 0, offset 0 gives 1, offset 7 gives 8.
        const unsigned ao = a.offset == CXmlMarkup::kNoOffset ? 0 : a.offset + 1;
        const unsigned bo = b.offset == CXmlMarkup::kNoOffset ? 0 : b.offset + 1;
        return ao < bo;
    });
    std::vector<TFinding> result;
    for (TRanked& ranked : m_findings) {
        result.push_back(std::move(ranked.finding));
    }
    return result;
}

// topLevel is true only for the document Run starts with, whose root carries the window
// attributes; hasParent says whether a control holds what this document builds.
void CChecker::CheckDocument(TDocument& doc, bool topLevel, bool hasParent) {
    const CXmlNode root = doc.markup.RootNode();
    if (!root.Exists()) {
        return;
    }
    // Siblings after the root are only reported; their contents are not checked.
    for (CXmlNode extra = root.NextSibling(); extra.Exists(); extra = extra.NextSibling()) {
        Report(PlaceOf(doc, extra.TagName()), ESeverity::Warning, L"second-root",
               L"<" + std::wstring(extra.TagName()) +
                   L"> follows the document's first element: only the first element is read");
    }
    // Font, Image and Default elements are read from the root of every document, not only the top
    // one.
    CheckWindowElements(doc, root);
    // Window attributes apply only on the top document, so included documents skip this check.
    if (topLevel) {
        CheckAttributeCount(doc, root);
        const int count = root.AttrCount();
        // Every attribute of a root other than <Window> is reported as ignored.
        const bool window = Is(root.TagName(), L"Window");
        for (int i = 0; i < count; ++i) {
            const wchar_t* attr = root.AttrNameAt(i);
            EValueFormat format = EValueFormat::Text;
            if (!window) {
                Report(PlaceOf(doc, attr), ESeverity::Warning, L"unknown-window-attribute",
                       Quoted(attr) + L" is ignored: only a <Window> root applies window attributes");
            } else if (!LookupAttribute(nullptr, attr, format)) {
                // LookupAttribute with a null tag is the lookup for window attributes; it also
                // gives the value's format for CheckValue.
                Report(PlaceOf(doc, attr), ESeverity::Warning, L"unknown-window-attribute",
                       L"<Window> has no attribute " + Quoted(attr) + L": it is ignored");
            } else {
                CheckValue(PlaceOf(doc, root.AttrValueAt(i)), L"Window", attr, root.AttrValueAt(i), format);
            }
        }
    }
    // The root's own children are checked last, with the parent state passed in by the caller.
    CheckChildren(doc, root, hasParent);
}

void CChecker::CheckWindowElements(TDocument& doc, const CXmlNode& root) {
    // Only direct children of the root are read as builder elements; deeper ones are reported by
    // CheckChildren.
    for (CXmlNode node = root.FirstChild(); node.Exists(); node = node.NextSibling()) {
        const wchar_t* tag = node.TagName();
        if (Is(tag, L"Font") || Is(tag, L"Image") || Is(tag, L"Default")) {
            CheckBuilderElement(doc, node);
        }
    }
}

// The builder's own elements take a few attributes each, read by the builder itself.
void CChecker::CheckBuilderElement(TDocument& doc, const CXmlNode& node) {
    struct TBuilderAttr {
        const wchar_t* tag;
        const wchar_t* name;
        EValueFormat format;
    };
    // Include is listed here as well because CheckInclude checks its attributes through this
    // method.
    static const TBuilderAttr kAttrs[] = {
        {L"Font", L"name", EValueFormat::Text},     {L"Font", L"size", EValueFormat::Int},
        {L"Font", L"bold", EValueFormat::Bool},     {L"Font", L"underline", EValueFormat::Bool},
        {L"Font", L"italic", EValueFormat::Bool},   {L"Font", L"default", EValueFormat::Bool},
        {L"Image", L"name", EValueFormat::Text},    {L"Image", L"restype", EValueFormat::Text},
        {L"Image", L"mask", EValueFormat::Colour},  {L"Default", L"name", EValueFormat::Text},
        {L"Default", L"value", EValueFormat::Text}, {L"Include", L"source", EValueFormat::Text},
        {L"Include", L"count", EValueFormat::Int},
    };
    const wchar_t* tag = node.TagName();
    CheckAttributeCount(doc, node);
    const wchar_t* name = nullptr;
    const wchar_t* value = nullptr;
    const wchar_t* restype = nullptr;
    const int count = node.AttrCount();
    // Attributes not in kAttrs for this tag are reported and skipped; known ones are
    // value-checked.
    for (int i = 0; i < count; ++i) {
        const wchar_t* attr = node.AttrNameAt(i);
        const TBuilderAttr* known = nullptr;
        // The whole table is scanned; no tag and name pair appears twice, so at most one entry
        // matches.
        for (const TBuilderAttr& a : kAttrs) {
            if (Is(tag, a.tag) && Is(attr, a.name)) {
                known = &a;
            }
        }
        if (known == nullptr) {
            Report(PlaceOf(doc, attr), ESeverity::Warning, L"unknown-attribute",
                   L"<" + std::wstring(tag) + L"> has no attribute " + Quoted(attr) + L": it is ignored");
            continue;
        }
        // The raw value is used both as the place to report and as the text to check.
        const wchar_t* v = node.AttrValueAt(i);
        // The builder reads the first occurrence of each of these.
        if (Is(attr, L"name") && name == nullptr) {
            name = v;
        } else if (Is(attr, L"value") && value == nullptr) {
            value = v;
        } else if (Is(attr, L"restype") && restype == nullptr) {
            restype = v;
        }
        // Every known attribute is value-checked, including repeats the builder never reads.
        CheckValue(PlaceOf(doc, v), tag, attr, v, known->format);
    }
    // An Include needs no name; its source and count are handled by CheckInclude.
    if (Is(tag, L"Include")) {
        return;
    }
    const TPlace here = PlaceOf(doc, tag);
    // Font, Image and Default elements without a name are ignored, so none of the checks below
    // apply.
    if (name == nullptr) {
        Report(here, ESeverity::Warning, L"missing-name",
               L"<" + std::wstring(tag) + L"> without \"name\" is ignored");
        return;
    }
    // Only named fonts are counted, so an unnamed <Font> takes no index.
    if (Is(tag, L"Font")) {
        ++m_nFonts;
    } else if (Is(tag, L"Image")) {
        // Only images without a restype are looked up as skin pictures.
        if (restype == nullptr) {
            CheckPicture(PlaceOf(doc, name), name, nullptr);
        }
    } else {
        // The Default's name is a tag; the prototype is fetched so unknown tags can be told apart.
        CControlUI* control = Prototype(name);
        // Duplicates are found before checking the tag, so a second <Default> for an unknown tag
        // is still reported as a duplicate.
        if (m_defaults.count(name) != 0) {
            Report(here, ESeverity::Warning, L"duplicate-default",
                   L"a second <Default> for " + Quoted(name) + L" is ignored: the first one wins");
            return;
        }
        m_defaults.emplace(name, here);
        // The Default is still recorded, and Finish skips it because its prototype is null.
        if (control == nullptr) {
            Report(PlaceOf(doc, name), ESeverity::Warning, L"unknown-tag",
                   L"<Default> for " + Quoted(name) + L", which is no control the framework can create");
        } else if (value != nullptr) {
            // The value is an attribute list for the named tag, checked as if written on that
            // element.
            CheckAttributeList(PlaceOf(doc, value), L"value", value, name);
        }
    }
}

void CChecker::CheckAttributeCount(TDocument& doc, const CXmlNode& node) {
    const wchar_t* first = nullptr;
    // UnseenAttrCount gives how many attributes were not read and sets first to the name of the
    // first of them. Example: 66 attributes give "x and 1 more are ignored".
    const int unseen = node.UnseenAttrCount(&first);
    if (unseen > 0) {
        Report(
            PlaceOf(doc, first), ESeverity::Warning, L"too-many-attributes",
            L"only the first 64 attributes of an element are read: " + Quoted(first) +
                (unseen > 1 ? L" and " + std::to_wstring(unseen - 1) + L" more are" : std::wstring(L" is")) +
                L" ignored");
    }
}

void CChecker::CheckChildren(TDocument& doc, const CXmlNode& node, bool hasParent) {
    // Counts whether this element has already produced a control, for the one-control rule at a
    // document's top level.
    bool built = false;
    for (CXmlNode child = node.FirstChild(); child.Exists(); child = child.NextSibling()) {
        const wchar_t* tag = child.TagName();
        const TPlace here = PlaceOf(doc, tag);
        if (Is(tag, L"Font") || Is(tag, L"Image") || Is(tag, L"Default")) {
            // Builder elements are read only under the root, so elsewhere they are reported; under
            // the root CheckWindowElements has already checked them.
            if (node.ElementIndex() != 1) {
                Report(here, ESeverity::Warning, L"misplaced-element",
                       L"<" + std::wstring(tag) +
                           L"> is read only as a direct child of the document's root element: it is ignored");
            }
            continue;
        }
        if (Is(tag, L"Include")) {
            CheckInclude(doc, child, hasParent);
            continue;
        }
        // A null prototype means nothing is built for the element or anything inside it, so its
        // children are not walked.
        CControlUI* control = Prototype(tag);
        if (control == nullptr) {
            // Tags the builder's table lists but cannot create are told apart from tags it does
            // not know at all.
            if (Tamsk::CDialogBuilder::IsTagInTable(tag)) {
                Report(here, ESeverity::Warning, L"unsupported-tag",
                       L"<" + std::wstring(tag) +
                           L"> has no class in this framework: it is dropped with everything inside it");
            } else {
                Report(here, ESeverity::Warning, L"unknown-tag",
                       L"<" + std::wstring(tag) +
                           L"> is not a tag of the framework: it is dropped with everything "
                           L"inside it");
            }
            continue;
        }
        // Without a parent, only the first control of this level is built; the later ones are
        // reported and not checked.
        if (!hasParent && built) {
            Report(here, ESeverity::Warning, L"second-control",
                   L"<" + std::wstring(tag) +
                       L"> is not built: a document's top level yields one control, the first");
            continue;
        }
        built = true;
        // Marks the window as having a control, for the no-control check at the end of Run.
        m_bWindowHasControl = true;
        m_usedTags.insert(tag);
        // Children are checked only when the control is a container; otherwise they are reported
        // as dropped and not walked.
        if (child.HasChildNodes()) {
            if (control->InterfaceFor(L"IContainer") == nullptr) {
                Report(here, ESeverity::Warning, L"children-dropped",
                       L"<" + std::wstring(tag) + L"> holds no children: the elements inside it are dropped");
            } else {
                // Children are checked before the control's own attributes, so a nested control's
                // name is recorded first and becomes the first place in duplicate-name messages.
                CheckChildren(doc, child, true);
            }
        }
        // The control's own attributes, name and placement are checked after its children.
        CheckControl(doc, child);
    }
}

void CChecker::CheckInclude(TDocument& doc, const CXmlNode& node, bool hasParent) {
    CheckBuilderElement(doc, node);
    const TPlace here = PlaceOf(doc, node.TagName());
    const int count = node.AttrCount();
    const wchar_t* source = nullptr;
    // The first source attribute is used; later ones do not replace it.
    for (int i = 0; i < count && source == nullptr; ++i) {
        if (Is(node.AttrNameAt(i), L"source")) {
            source = node.AttrValueAt(i);
        }
    }
    if (source == nullptr) {
        Report(here, ESeverity::Warning, L"missing-source", L"<Include> without \"source\" includes nothing");
        return;
    }
    // Reported, but the source is still followed so its own contents are checked.
    if (!hasParent) {
        Report(here, ESeverity::Warning, L"include-without-parent",
               L"<Include> at a document's top level: nothing holds the included controls, they are dropped");
    }
    // The first count attribute sets how often the source is built; without one it is built once.
    int repeat = 1;
    for (int i = 0; i < count; ++i) {
        if (Is(node.AttrNameAt(i), L"count")) {
            repeat = Tamsk::ReadAttrInt(node.AttrValueAt(i));
            break;
        }
    }
    // The finding for a missing or looping source points at the source value.
    Follow(source, PlaceOf(doc, source), hasParent, repeat);
}

void CChecker::Follow(const std::wstring& name, const TPlace& from, bool hasParent, int repeat) {
    // A name already on m_open is a loop; the depth cap stops chains that get too deep without
    // repeating, counting the top document.
    if (std::find(m_open.begin(), m_open.end(), name) != m_open.end() ||
        m_open.size() >= static_cast<std::size_t>(Tamsk::CDialogBuilder::kMaxIncludeDepth)) {
        Report(from, ESeverity::Warning, L"include-loop",
               Quoted(name) + L" is read inside itself: the framework stops after " +
                   std::to_wstring(Tamsk::CDialogBuilder::kMaxIncludeDepth) + L" levels");
        return;
    }
    TDocument* doc = nullptr;
    const auto checked = m_checked.find(name);
    // A document already checked is not checked again; repeat becomes 2 so its names are reported
    // as built twice. An unreadable one is still null, so nothing more is reported.
    if (checked != m_checked.end()) {
        // Each document is checked once; what it builds a second time is only its names.
        doc = checked->second;
        repeat = 2;
    } else if (m_documents.size() < static_cast<std::size_t>(Tamsk::CDialogBuilder::kMaxIncludeLoads)) {
        // Pushed before Load and popped after the check, so m_open always holds the current chain
        // of open documents.
        m_open.push_back(name);
        doc = Load(name, from);
        m_checked.emplace(name, doc);
        if (doc != nullptr) {
            CheckDocument(*doc, false, hasParent);
        }
        m_open.pop_back();
    }
    // Only names the document's own controls carry are reported, the first by name and the rest as
    // "others".
    if (doc != nullptr && repeat > 1 && !doc->names.empty()) {
        Report(from, ESeverity::Warning, L"duplicate-name",
               Quoted(name) + L" is built more than once: its controls named " + Quoted(doc->names.front()) +
                   (doc->names.size() > 1 ? L" and others" : L"") +
                   L" exist twice, a lookup by name finds one");
    }
}

// Two passes: the first gathers name, float and the fixed size the framework gets from pos, width
// and height in attribute order; the second checks each attribute with that size set.
void CChecker::CheckControl(TDocument& doc, const CXmlNode& node) {
    const wchar_t* tag = node.TagName();
    CheckAttributeCount(doc, node);
    const int count = node.AttrCount();
    const wchar_t* name = nullptr;
    bool floating = false;
    int posIndex = -1;
    SIZE fixed{0, 0};
    bool widthAfterPos = false;
    bool heightAfterPos = false;
    // Later attributes override earlier ones, so the last name or float wins.
    for (int i = 0; i < count; ++i) {
        const wchar_t* attr = node.AttrNameAt(i);
        const wchar_t* value = node.AttrValueAt(i);
        if (Is(attr, L"name")) {
            name = value;
        } else if (Is(attr, L"float")) {
            floating = Tamsk::ReadAttrBool(value);
        } else if (Is(attr, L"pos")) {
            // Only the last pos counts, and width or height seen before it no longer follow it.
            posIndex = i;
            widthAfterPos = heightAfterPos = false;
            // A negative size is refused and leaves the one before.
            const RECT rc = Tamsk::ReadAttrRect(value);
            // Computed in long long so extreme coordinates cannot overflow. Example:
            // pos="0,0,100,30" gives 100 by 30, and a later width="80" makes it 80 by 30.
            const long long w = static_cast<long long>(rc.right) - rc.left;
            const long long h = static_cast<long long>(rc.bottom) - rc.top;
            fixed.cx = w >= 0 && w <= INT_MAX ? static_cast<LONG>(w) : fixed.cx;
            fixed.cy = h >= 0 && h <= INT_MAX ? static_cast<LONG>(h) : fixed.cy;
        } else if (Is(attr, L"width")) {
            widthAfterPos = true;
            // A negative width or height is taken as 0.
            fixed.cx = std::max(Tamsk::ReadAttrInt(value), 0);
        } else if (Is(attr, L"height")) {
            heightAfterPos = true;
            fixed.cy = std::max(Tamsk::ReadAttrInt(value), 0);
        }
    }
    for (int i = 0; i < count; ++i) {
        const wchar_t* attr = node.AttrNameAt(i);
        const wchar_t* value = node.AttrValueAt(i);
        EValueFormat format = EValueFormat::Text;
        // Set for each attribute: a child document read on the way checks controls of its own.
        m_fixedSize = fixed;
        if (!LookupAttribute(tag, attr, format)) {
            Report(PlaceOf(doc, attr), ESeverity::Warning, L"unknown-attribute",
                   L"<" + std::wstring(tag) + L"> has no attribute " + Quoted(attr) + L": it is ignored");
            continue;
        }
        // shortIsFine holds only for the last pos with both width and height after it. Example:
        // pos="10,10" width="50" height="20" gives no finding.
        if (format == EValueFormat::Position) {
            // "pos" with two numbers places a control whose "width" and "height" follow it.
            CheckNumbers(PlaceOf(doc, value), attr, value, 4,
                         i == posIndex && widthAfterPos && heightAfterPos);
            continue;
        }
        // The index is also recorded for Finish, which checks it against the fonts of all
        // documents.
        if (format == EValueFormat::FontIndex) {
            CheckNumbers(PlaceOf(doc, value), attr, value, 1, false);
            m_fontReferences.emplace_back(Tamsk::ReadAttrInt(value), PlaceOf(doc, value));
            continue;
        }
        // The document is followed with no parent, so its top level builds only one control.
        if (format == EValueFormat::Document) {
            CheckValue(PlaceOf(doc, value), tag, attr, value, format);
            if (*value != L'\0') {
                // An empty value has already been reported by CheckValue and is not followed.
                Follow(value, PlaceOf(doc, value), false, 1);
            }
            continue;
        }
        CheckValue(PlaceOf(doc, value), tag, attr, value, format);
    }
    // An empty name takes no part in the duplicate check.
    if (name != nullptr && *name != L'\0') {
        const auto first = m_names.find(name);
        if (first != m_names.end()) {
            int line = 0;
            int column = 0;
            // The first place is turned into a line and column for the message.
            first->second.document->Where(first->second.offset, line, column);
            Report(PlaceOf(doc, name), ESeverity::Warning, L"duplicate-name",
                   L"a second control named " + Quoted(name) + L" (the first is at " +
                       first->second.document->name + L":" + std::to_wstring(line) + L":" +
                       std::to_wstring(column) + L"): a lookup by name finds only one of them");
        } else {
            m_names.emplace(name, PlaceOf(doc, name));
        }
        // Pushed even for duplicates, so Follow can report the document's names when it is built
        // again.
        doc.names.push_back(name);
    }
    // A named control can be placed by its program at run time; an unnamed one stays where it is.
    if (floating && posIndex < 0 && (name == nullptr || *name == L'\0')) {
        Report(PlaceOf(doc, tag), ESeverity::Note, L"float-without-pos",
               L"a floating <" + std::wstring(tag) +
                   L"> without \"pos\" sits at its parent's top-left corner");
    }
}

// Dispatches on the format LookupAttribute gave; Text values are never checked.
void CChecker::CheckValue(const TPlace& place, const wchar_t* element, const wchar_t* name,
                          const wchar_t* value, EValueFormat format) {
    switch (format) {
    case EValueFormat::Text:
        return;
    case EValueFormat::Char:
        // Only the first character is used; a single character or an empty value gives no finding.
        if (value[0] != L'\0' && value[1] != L'\0') {
            Report(place, ESeverity::Warning, L"bad-value",
                   Quoted(name) + L" value " + Quoted(value) + L" is more than one character: only " +
                       Quoted(std::wstring(1, value[0])) + L" counts");
        }
        return;
    case EValueFormat::Ignored:
        // Listed as accepted but without effect, so only a note is given.
        Report(place, ESeverity::Note, L"ignored-attribute",
               L"<" + std::wstring(element) + L"> accepts " + Quoted(name) + L" but it changes nothing");
        return;
    case EValueFormat::Int:
    case EValueFormat::FontIndex:
        CheckNumbers(place, name, value, 1, false);
        return;
    case EValueFormat::IntPair:
        CheckNumbers(place, name, value, 2, false);
        return;
    case EValueFormat::IntQuad:
    case EValueFormat::Position:
        CheckNumbers(place, name, value, 4, false);
        return;
    case EValueFormat::BorderSize:
        // A comma means four numbers, else one. Example: "2" is one value, "1,2,1,2" is four.
        CheckNumbers(place, name, value, std::wcschr(value, L',') != nullptr ? 4 : 1, false);
        return;
    case EValueFormat::Colour:
        CheckColour(place, name, value, false);
        return;
    case EValueFormat::FillColour:
        CheckColour(place, name, value, true);
        return;
    case EValueFormat::Bool:
        // Only exactly "true" or "false" pass; any other spelling is reported.
        if (!Is(value, L"true") && !Is(value, L"false")) {
            Report(place, ESeverity::Warning, L"bad-value",
                   Quoted(name) + L" value " + Quoted(value) +
                       L" is neither \"true\" nor \"false\": the framework reads false");
        }
        return;
    case EValueFormat::ImageDescriptor:
        CheckDescriptor(place, name, value);
        return;
    case EValueFormat::Picture:
        // An empty picture means none and is not looked up.
        if (*value != L'\0') {
            CheckPicture(place, value, nullptr);
        }
        return;
    case EValueFormat::AttributeList:
        // Attribute lists checked here are always read against <ScrollBar> attributes.
        CheckAttributeList(place, name, value, L"ScrollBar");
        return;
    case EValueFormat::Document:
        // Only emptiness is checked here; CheckControl follows a nonempty document.
        if (*value == L'\0') {
            Report(place, ESeverity::Warning, L"bad-value",
                   L"<" + std::wstring(element) + L"> " + Quoted(name) + L" is empty: no document is read");
        }
        return;
    }
}

// Reads up to wanted integers with ReadAttrInt, skipping one character of any kind after each,
// then decides between fine, short-value and bad-value. shortIsFine accepts fewer numbers when
// they are well formed.
void CChecker::CheckNumbers(const TPlace& place, const wchar_t* name, const wchar_t* value, int wanted,
                            bool shortIsFine) {
    int given = 0;
    bool wellFormed = true;
    const wchar_t* p = value;
    // Trace "1,2" with wanted 4: 1 is read, ',' skipped, 2 is read, then the terminator stops the
    // loop with given 2, well formed, so short-value follows.
    for (int i = 0; i < wanted; ++i) {
        const wchar_t* end = p;
        (void)Tamsk::ReadAttrInt(p, &end);
        if (end == p) {
            // A number that fails at the end of the text after at least one was read is a short
            // value. Failing anywhere else, or on the first number, is bad. Example: "1,x" and ""
            // are both bad.
            wellFormed = *p == L'\0' && i > 0;
            break;
        }
        ++given;
        p = end;
        // The separator is skipped only between numbers, so text after the last wanted number
        // stays at p.
        if (i + 1 < wanted) {
            if (*p == L'\0') {
                break;
            }
            ++p;
        }
    }
    // All numbers were read but text is left over. Example: "5px" with wanted 1 is bad.
    if (given == wanted && *p != L'\0') {
        wellFormed = false;
    }
    // A well-formed value gives no finding when complete, or when short and shortIsFine is set.
    if (wellFormed && (given == wanted || shortIsFine)) {
        return;
    }
    // What the framework reads: its own list reader, so the figures are what it will use.
    int framework[4] = {};
    // The framework's own list reader fills up to wanted slots; every caller asks for at most 4.
    Tamsk::ReadAttrIntList(value, framework, wanted);
    std::wstring reads;
    for (int i = 0; i < wanted; ++i) {
        reads += (i > 0 ? L"," : L"") + std::to_wstring(framework[i]);
    }
    const std::wstring what = wanted == 1 ? L"an integer" : std::to_wstring(wanted) + L" integers";
    // A well-formed but short value is a short-value; anything else is a bad-value.
    if (wellFormed) {
        Report(place, ESeverity::Warning, L"short-value",
               Quoted(name) + L" value " + Quoted(value) + L" gives " + std::to_wstring(given) + L" of " +
                   what + L": the missing ones read as 0, the framework reads " + reads);
        return;
    }
    Report(place, ESeverity::Warning, L"bad-value",
           Quoted(name) + L" value " + Quoted(value) + L" is not " + what + L": the framework reads " +
               reads);
}

// fill is passed through to ReadAttrColor and also turns on the transparent-fill check below.
void CChecker::CheckColour(const TPlace& place, const wchar_t* name, const wchar_t* value, bool fill) {
    const wchar_t* end = value;
    const DWORD colour = Tamsk::ReadAttrColor(value, fill, &end);
    // The digits the framework read end at end; counted back, they tell #RRGGBB from #AARRGGBB.
    int digits = 0;
    while (end - digits > value && end[-digits - 1] < 0x80 && std::iswxdigit(end[-digits - 1]) != 0) {
        ++digits;
    }
    wchar_t reads[16] = {};
    std::swprintf(reads, 16, L"#%08X", static_cast<unsigned>(colour));
    // Bad when nothing was read, text follows the digits, or more than 8 hex digits were given.
    if (end == value || *end != L'\0' || digits > 8) {
        Report(place, ESeverity::Warning, L"bad-value",
               Quoted(name) + L" value " + Quoted(value) +
                   L" is not a colour #AARRGGBB: the framework reads " + reads);
        return;
    }
    // Six digits in a fill colour give alpha 0. The suggestion puts FF before the same six digits.
    // Example: "#336699" suggests "#FF336699".
    if (fill && digits == 6) {
        Report(place, ESeverity::Warning, L"transparent-fill",
               Quoted(name) + L" value " + Quoted(value) +
                   L" has alpha 0: the fill paints nothing (write #FF" + std::wstring(end - 6, 6) + L")");
    }
}

// Each picture name is read and decoded once; later uses get the cached result, and a missing
// picture is reported only at its first use.
void CChecker::CheckPicture(const TPlace& place, const std::wstring& picture, SIZE* size) {
    auto found = m_pictures.find(picture);
    // On a miss the picture is read and decoded now, and the result is cached.
    if (found == m_pictures.end()) {
        Tamsk::CByteBufferUI bytes;
        bool ok = false;
        // Decoding is done only to learn whether the picture decodes and how large it is.
        if (Tamsk::CRendererUI::ReadSkinPicture(picture.c_str(), bytes)) {
            int width = 0;
            int height = 0;
            bool alpha = false;
            Tamsk::CUniqueBitmapUI bitmap(Tamsk::CRendererUI::CreatePremultipliedBitmap(
                bytes.Data(), bytes.Size(), 0, width, height, alpha));
            ok = static_cast<bool>(bitmap);
            // Recorded whenever the picture could be read; it is used only when the decode
            // succeeded.
            m_pictureSizes[picture] = SIZE{width, height};
        }
        // A failed picture is cached as false, so later uses are not reported again.
        found = m_pictures.emplace(picture, ok).first;
        if (!ok) {
            Report(place, ESeverity::Error, L"missing-picture",
                   L"the picture " + Quoted(picture) +
                       L" is not in the skin or cannot be decoded: nothing is drawn");
        }
    }
    // A failed picture gives a size of -1 by -1, which callers use to skip size checks.
    if (size != nullptr) {
        *size = found->second ? m_pictureSizes[picture] : SIZE{-1, -1};
    }
}

// Reads the descriptor twice: WalkImageDescriptor gives its raw key and value pairs and where
// walking stopped, and ParseImageDescriptor gives the framework's draw parameters. Pictures and
// rectangles are then checked against the decoded sizes.
void CChecker::CheckDescriptor(const TPlace& place, const wchar_t* name, const wchar_t* value) {
    if (*value == L'\0') {
        return;
    }
    std::vector<TDescriptorPair> pairs;
    // stop is the index in value where the walk ended; the pairs keep their keys' indices for
    // placing findings.
    const std::size_t stop = Tamsk::WalkImageDescriptor(
        value,
        [](const std::wstring& key, const std::wstring& v, std::size_t offset, void* context) {
            static_cast<std::vector<TDescriptorPair>*>(context)->push_back(TDescriptorPair{key, v, offset});
        },
        &pairs);
    if (pairs.empty()) {
        // A bare picture name: the whole text.
        CheckPicture(place, value, nullptr);
        return;
    }
    const std::size_t length = std::wcslen(value);
    // Text left after the last pair the walker accepted is ignored by the framework.
    if (stop < length) {
        Report(Inside(place, stop), ESeverity::Warning, L"descriptor-stops",
               Quoted(name) + L" image descriptor stops here: " + Quoted(std::wstring(value + stop)) +
                   L" is ignored (pairs are key='value' separated by one space)");
    }
    // The framework's own reading, one record per image drawn.
    std::vector<Tamsk::TImageDrawParamsUI> draws;
    Tamsk::TImageDrawParamsUI params;
    // The item rectangle spans 0 to 0x7FFFFFFF on both axes and is used for both the reset and the
    // parse.
    const RECT item{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    // params starts from the reset state for this value and item before the parse fills it in.
    Tamsk::ResetImageDrawParams(params, value, item);
    Tamsk::ParseImageDescriptor(
        value, item, params,
        [](const Tamsk::TImageDrawParamsUI& p, void* context) {
            static_cast<std::vector<Tamsk::TImageDrawParamsUI>*>(context)->push_back(p);
        },
        &draws);
    // The params left after the parse are added as one more record and checked like the others.
    draws.push_back(params);
    // Gives the place of the last pair with this key, or the start of the value if there is none.
    auto lastPair = [&](const wchar_t* key) -> TPlace {
        std::size_t offset = 0;
        for (const TDescriptorPair& pair : pairs) {
            if (pair.key == key) {
                offset = pair.offset;
            }
        }
        return Inside(place, offset);
    };
    // Unknown keys are reported and nothing more is checked for them.
    for (const TDescriptorPair& pair : pairs) {
        if (!Tamsk::IsImageDescriptorKey(pair.key)) {
            Report(Inside(place, pair.offset), ESeverity::Warning, L"unknown-descriptor-key",
                   Quoted(name) + L" image descriptor key " + Quoted(pair.key) +
                       L" is not known: it is ignored");
        }
    }
    for (const Tamsk::TImageDrawParamsUI& draw : draws) {
        // Resource images and records without a picture name are not looked up as skin pictures.
        if (!draw.strResType.empty() || draw.strName.empty()) {
            continue;
        }
        // Points at the first file or res pair naming this picture, or at the value's start if
        // none does.
        std::size_t fileOffset = 0;
        for (const TDescriptorPair& pair : pairs) {
            if ((pair.key == L"file" || pair.key == L"res") && pair.value == draw.strName) {
                fileOffset = pair.offset;
                break;
            }
        }
        // Filled by CheckPicture with the picture's size, or with -1 by -1 when it failed.
        SIZE size{};
        CheckPicture(Inside(place, fileOffset), draw.strName, &size);
        // A missing picture has already been reported and has no size to check against.
        if (size.cx < 0) {
            continue;
        }
        const RECT& s = draw.rcSource;
        // An all-zero source means the whole picture.
        const bool wholePicture = s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0;
        // Example: a 32x32 picture with source 0,0,40,32 has right 40 > 32 and is reported.
        if (!wholePicture && (s.left < 0 || s.top < 0 || s.right > size.cx || s.bottom > size.cy)) {
            Report(lastPair(L"source"), ESeverity::Warning, L"source-outside-picture",
                   Quoted(name) + L" \"source\" " + std::to_wstring(s.left) + L"," + std::to_wstring(s.top) +
                       L"," + std::to_wstring(s.right) + L"," + std::to_wstring(s.bottom) +
                       L" lies outside the picture " + Quoted(draw.strName) + L" of " +
                       std::to_wstring(size.cx) + L"x" + std::to_wstring(size.cy) +
                       L": it is cut to the picture");
        }
        const RECT& c = draw.rcCorner;
        // The source cut to the picture. Example: source 0,0,40,32 on 32x32 gives 32 wide, and
        // corner 20,0,20,0 then needs 40 > 32, so it is reported.
        const long sourceWidth = wholePicture ? size.cx : std::min<long>(s.right, size.cx) - s.left;
        const long sourceHeight = wholePicture ? size.cy : std::min<long>(s.bottom, size.cy) - s.top;
        // Sums are taken in long long so large corner values cannot overflow.
        if (static_cast<long long>(c.left) + c.right > sourceWidth ||
            static_cast<long long>(c.top) + c.bottom > sourceHeight) {
            Report(lastPair(L"corner"), ESeverity::Warning, L"corner-too-wide",
                   Quoted(name) + L" \"corner\" " + std::to_wstring(c.left) + L"," + std::to_wstring(c.top) +
                       L"," + std::to_wstring(c.right) + L"," + std::to_wstring(c.bottom) +
                       L" is wider or taller than the picture " + Quoted(draw.strName) + L" (" +
                       std::to_wstring(sourceWidth) + L"x" + std::to_wstring(sourceHeight) +
                       L"): the nine-grid pieces overlap");
        }
        const RECT& d = draw.rcDest;
        // Only an explicit nonempty dest is compared with the control's size.
        const bool hasDest = std::any_of(pairs.begin(), pairs.end(), [](const TDescriptorPair& pair) {
            return pair.key == L"dest" && !pair.value.empty();
        });
        // m_fixedSize comes from CheckControl; 0 on an axis means no fixed size there, so that
        // axis is not checked. Example: width 80 with dest 0,0,100,20 reaches past.
        const bool pastWidth = m_fixedSize.cx > 0 && d.right > m_fixedSize.cx;
        const bool pastHeight = m_fixedSize.cy > 0 && d.bottom > m_fixedSize.cy;
        if (hasDest && (pastWidth || pastHeight)) {
            Report(lastPair(L"dest"), ESeverity::Warning, L"dest-outside-control",
                   Quoted(name) + L" \"dest\" " + std::to_wstring(d.left) + L"," + std::to_wstring(d.top) +
                       L"," + std::to_wstring(d.right) + L"," + std::to_wstring(d.bottom) +
                       L" reaches past the control's " + std::to_wstring(m_fixedSize.cx) + L"x" +
                       std::to_wstring(m_fixedSize.cy) + L": it is cut to the control");
        }
    }
}

// value holds name="value" pairs meant for targetTag, each checked as that element's attribute.
// stop marks where the walker gave up, and anything after it apart from spaces is reported.
void CChecker::CheckAttributeList(const TPlace& place, const wchar_t* name, const wchar_t* value,
                                  const wchar_t* targetTag) {
    struct TPair {
        std::wstring name;
        std::wstring value;
        std::size_t offset;
    };
    std::vector<TPair> pairs;
    // The listed attributes belong to another element, whose size is not known here.
    m_fixedSize = SIZE{0, 0};
    // The walker's stop index is where its accepted text ends.
    const std::size_t stop = Tamsk::WalkAttributeList(
        value,
        [](const wchar_t* n, const wchar_t* v, std::size_t offset, void* context) {
            static_cast<std::vector<TPair>*>(context)->push_back(TPair{n, v, offset});
        },
        &pairs);
    for (const TPair& pair : pairs) {
        // Each pair's value starts after its name, '=' and the quote.
        const TPlace valuePlace = Inside(place, pair.offset + pair.name.size() + 2);
        EValueFormat format = EValueFormat::Text;
        // Unknown names are reported at the pair's start and their values are not checked.
        if (!LookupAttribute(targetTag, pair.name.c_str(), format)) {
            Report(Inside(place, pair.offset), ESeverity::Warning, L"unknown-attribute",
                   L"<" + std::wstring(targetTag) + L"> has no attribute " + Quoted(pair.name) +
                       L": it is ignored");
            continue;
        }
        CheckValue(valuePlace, targetTag, pair.name.c_str(), pair.value.c_str(), format);
    }
    const std::size_t length = std::wcslen(value);
    // Spaces after stop are skipped so that only real leftover text is reported.
    std::size_t rest = stop;
    while (rest < length && value[rest] == L' ') {
        ++rest;
    }
    if (rest < length) {
        // True when the text stopped at two spaces in a row, which the message names.
        const bool doubleSpace = stop + 1 < length && value[stop] == L' ' && value[stop + 1] == L' ';
        Report(Inside(place, stop), ESeverity::Warning, L"list-stops",
               Quoted(name) + L" attribute list stops here" +
                   (doubleSpace ? std::wstring(L" at a double space") : std::wstring()) + L": " +
                   Quoted(std::wstring(value + rest)) +
                   L" is ignored (pairs are name=\"value\" separated by one "
                   L"space)");
    }
}

// Runs once after every document has been read, when the font count and the set of used tags are
// complete.
void CChecker::Finish() {
    for (const auto& reference : m_fontReferences) {
        // Each index is checked against the fonts of all documents. Example: with 2 fonts, indices
        // 0 and 1 pass and 2 or -1 are reported.
        if (reference.first < 0 || reference.first >= m_nFonts) {
            Report(reference.second, ESeverity::Warning, L"undefined-font",
                   L"font " + std::to_wstring(reference.first) + L" is not defined (the skin defines " +
                       std::to_wstring(m_nFonts) + L" fonts, from 0): the default font is used");
        }
    }
    for (const auto& entry : m_defaults) {
        // Defaults for tags the framework cannot create are skipped; they were already reported as
        // unknown-tag.
        if (m_usedTags.count(entry.first) == 0 && Prototype(entry.first) != nullptr) {
            Report(entry.second, ESeverity::Warning, L"unused-default",
                   L"<Default> for " + Quoted(entry.first) + L", which no element of the window uses");
        }
    }
}

} // namespace

// Every call runs on a fresh checker, so no state is shared between calls.
std::vector<TFinding> CheckSkin(const std::wstring& document) {
    CChecker checker;
    return checker.Run(document);
}

// Produces "file:line:column: severity: message [code]", leaving out line and column when line is
// not above 0.
std::wstring FormatFinding(const TFinding& finding) {
    static const wchar_t* const kSeverity[] = {L"error", L"warning", L"note"};
    std::wstring text = finding.file + L":";
    if (finding.line > 0) {
        text += std::to_wstring(finding.line) + L":" + std::to_wstring(finding.column) + L":";
    }
    text += L" ";
    // kSeverity is indexed by the severity's integer value.
    text += kSeverity[static_cast<int>(finding.severity)];
    text += L": " + finding.message + L" [" + finding.code + L"]";
    return text;
}

namespace {

// Converts in two calls, one to measure and one to write; an empty text or a failed measure gives
// an empty string.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    // The length is passed explicitly, so the result has no terminating null byte.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n,
                              nullptr, nullptr);
    }
    return bytes;
}

std::string JsonString(const std::wstring& text) {
    std::string out = "\"";
    for (const char ch : Utf8(text)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

} // namespace

// Writes a JSON array with one object per line holding file, line, column, severity, code and
// message.
std::string FormatFindingsJson(const std::vector<TFinding>& findings) {
    static const char* const kSeverity[] = {"error", "warning", "note"};
    std::string out = "[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const TFinding& f = findings[i];
        // Every object after the first is preceded by a comma and a newline.
        out += i == 0 ? "\n  {" : ",\n  {";
        out += "\"file\": " + JsonString(f.file);
        out += ", \"line\": " + std::to_string(f.line);
        out += ", \"column\": " + std::to_string(f.column);
        out += std::string(", \"severity\": \"") + kSeverity[static_cast<int>(f.severity)] + "\"";
        out += ", \"code\": " + JsonString(f.code);
        out += ", \"message\": " + JsonString(f.message) + "}";
    }
    // An empty list gives "[]" on one line; otherwise the bracket closes on its own line.
    out += findings.empty() ? "]\n" : "\n]\n";
    return out;
}

// Returns 1 as soon as an error or warning is found; notes alone, or no findings, give 0.
int ExitCodeFor(const std::vector<TFinding>& findings) {
    for (const TFinding& f : findings) {
        if (f.severity != ESeverity::Note) {
            return 1;
        }
    }
    return 0;
}

} // namespace SkinCheck
