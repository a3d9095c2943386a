/*
 * Parses a small XML dialect in place: the text is copied into one owned buffer, and the parser
 * writes NULs and spaces into it so that tag names, attribute names, values and element data
 * become NUL-terminated strings at fixed offsets. CXmlMarkup keeps a flat table of element records
 * that hold those offsets and the parent, first-child and next-sibling indices. Index 0 is a
 * placeholder meaning none, and the root is index 1. CXmlNode is a handle of owner and index that
 * reads this table and, on the first attribute query, rescans its start tag into a fixed-size
 * attribute table.
 */
#include "ui/core/UIMarkup.h"

#include "ui/core/UIResource.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace Tamsk {

namespace {

// Every control character and the space count as white space; NUL never does, so skipping always
// stops at the end of the text.
bool IsSpace(wchar_t ch) noexcept {
    return ch > 0 && ch <= 32;
}

void SkipSpace(wchar_t*& p) noexcept {
    while (IsSpace(*p)) {
        ++p;
    }
}

// "-" and "." end a name: the skin vocabulary has no such names. Names are almost always ASCII, which is
// decided here without a call into the run-time's character tables.
bool IsNameChar(wchar_t ch) noexcept {
    if (ch < 0x80) {
        return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') ||
               ch == L'_' || ch == L':';
    }
    // Beyond ASCII the C library decides, so the current locale affects which letters count as
    // name characters.
    return std::iswalnum(ch) != 0;
}

// Copies at most capacity - 1 units and always terminates, so capacity must be at least 1; a null
// source gives an empty string.
void CopyTruncated(wchar_t* dest, std::size_t capacity, const wchar_t* src) noexcept {
    std::size_t i = 0;
    if (src != nullptr) {
        for (; i + 1 < capacity && src[i] != L'\0'; ++i) {
            dest[i] = src[i];
        }
    }
    dest[i] = L'\0';
}

bool StartsWith(const wchar_t* p, const wchar_t* prefix) noexcept {
    return std::wcsncmp(p, prefix, std::wcslen(prefix)) == 0;
}

struct TEntity {
    const wchar_t* name; // after the "&"
    wchar_t ch;
};

// Only the five predefined XML entities are known; numeric references such as "&#65;" are not
// decoded.
const TEntity kEntities[] = {
    {L"amp;", L'&'}, {L"lt;", L'<'}, {L"gt;", L'>'}, {L"quot;", L'"'}, {L"apos;", L'\''},
};

} // namespace

// Counts the "&" and the name through ";": "&amp;x" gives 5 and "&lt;" gives 4, while no "&", a
// null pointer or an unknown entity gives 0.
std::size_t MarkupEntityLength(const wchar_t* text) noexcept {
    if (text == nullptr || *text != L'&') {
        return 0;
    }
    for (const TEntity& entity : kEntities) {
        if (StartsWith(text + 1, entity.name)) {
            return 1 + std::wcslen(entity.name);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// CXmlNode

CXmlNode::CXmlNode() noexcept : m_nElement(0), m_nAttributes(0), m_aAttributes(), m_pOwner(nullptr) {}

// Index 0 is the parser's placeholder record and never an element, so it also gives an invalid
// node.
CXmlNode::CXmlNode(CXmlMarkup* owner, unsigned element) noexcept
    : m_nElement(element), m_nAttributes(0), m_aAttributes(), m_pOwner(nullptr) {
    // A stale index (the document was reloaded meanwhile) gives an invalid node rather than a wild read.
    if (owner != nullptr && owner->m_pText != nullptr && element > 0 && element < owner->m_nElements) {
        m_pOwner = owner;
    }
}

const wchar_t* CXmlNode::TagName() const noexcept {
    if (m_pOwner == nullptr) {
        return nullptr;
    }
    return m_pOwner->m_pText + m_pOwner->m_pElements[m_nElement].nameStart;
}

CXmlNode CXmlNode::FirstChild() const noexcept {
    // A link of 0 means none, because index 0 never holds an element.
    if (m_pOwner == nullptr || m_pOwner->m_pElements[m_nElement].firstChild == 0) {
        return CXmlNode();
    }
    return CXmlNode(m_pOwner, m_pOwner->m_pElements[m_nElement].firstChild);
}

CXmlNode CXmlNode::NextSibling() const noexcept {
    if (m_pOwner == nullptr || m_pOwner->m_pElements[m_nElement].nextSibling == 0) {
        return CXmlNode();
    }
    return CXmlNode(m_pOwner, m_pOwner->m_pElements[m_nElement].nextSibling);
}

bool CXmlNode::HasChildNodes() const noexcept {
    return m_pOwner != nullptr && m_pOwner->m_pElements[m_nElement].firstChild != 0;
}

namespace {

// Steps over one attribute of a start tag, from just after the element name's NUL or the previous value's
// NUL; end is the element's data start. The walk stays inside the start tag: a name ends at its NUL, a
// value at its NUL, and anything that is not an attribute name (the ">" of the tag, for one) ends it.
bool NextAttribute(const wchar_t* text, wchar_t*& p, const wchar_t* end, unsigned& nameOffset,
                   unsigned& valueOffset) noexcept {
    SkipSpace(p);
    if (p >= end || !IsNameChar(*p)) {
        return false;
    }
    nameOffset = static_cast<unsigned>(p - text);
    while (p < end && *p != L'\0') {
        ++p;
    }
    if (p >= end) {
        return false;
    }
    // Past the name's NUL come the space the parser wrote over "=" and then the opening quote it
    // left in place.
    ++p;
    SkipSpace(p);
    if (p >= end || *p != L'"') {
        return false;
    }
    ++p;
    valueOffset = static_cast<unsigned>(p - text);
    while (p < end && *p != L'\0') {
        ++p;
    }
    // Past the value's NUL; a closing quote or decoding gap that was turned into spaces is skipped
    // by the next call's SkipSpace.
    ++p;
    return true;
}

} // namespace

// Keeps at most kMaxAttributes pairs of name and value offsets and leaves the rest to
// UnseenAttrCount. AttrCount rebuilds whenever the count is 0, so an element without attributes is
// rescanned on each query.
void CXmlNode::BuildAttributeTable() const noexcept {
    m_nAttributes = 0;
    if (m_pOwner == nullptr) {
        return;
    }
    const wchar_t* text = m_pOwner->m_pText;
    const wchar_t* end = text + m_pOwner->m_pElements[m_nElement].dataStart;
    wchar_t* p = m_pOwner->m_pText + m_pOwner->m_pElements[m_nElement].nameStart;
    // For "<a>" this lands exactly on dataStart, since the name's NUL replaced the ">", and the
    // loop does nothing.
    p += std::wcslen(p) + 1;
    unsigned name = 0;
    unsigned value = 0;
    while (p < end && m_nAttributes < kMaxAttributes && NextAttribute(text, p, end, name, value)) {
        m_aAttributes[m_nAttributes][0] = name;
        m_aAttributes[m_nAttributes][1] = value;
        ++m_nAttributes;
    }
}

// Counts the attributes beyond a full table by resuming the scan after the last kept value, and
// points *firstName at the first one; when the table is not full it returns 0 and *firstName stays
// null.
int CXmlNode::UnseenAttrCount(const wchar_t** firstName) const noexcept {
    if (firstName != nullptr) {
        *firstName = nullptr;
    }
    if (m_pOwner == nullptr || AttrCount() < kMaxAttributes) {
        return 0;
    }
    const wchar_t* text = m_pOwner->m_pText;
    const wchar_t* end = text + m_pOwner->m_pElements[m_nElement].dataStart;
    // The walk goes on from the last visible value's terminator.
    wchar_t* p = m_pOwner->m_pText + m_aAttributes[kMaxAttributes - 1][1];
    p += std::wcslen(p) + 1;
    unsigned name = 0;
    unsigned value = 0;
    int count = 0;
    while (p < end && NextAttribute(text, p, end, name, value)) {
        if (count == 0 && firstName != nullptr) {
            *firstName = text + name;
        }
        ++count;
    }
    return count;
}

int CXmlNode::AttrCount() const noexcept {
    if (m_pOwner == nullptr) {
        return 0;
    }
    if (m_nAttributes == 0) {
        BuildAttributeTable();
    }
    return m_nAttributes;
}

const wchar_t* CXmlNode::AttrNameAt(int index) const noexcept {
    if (m_pOwner == nullptr) {
        return nullptr;
    }
    // On a valid node an index out of range gives an empty string, while an invalid node gives
    // null.
    if (index < 0 || index >= AttrCount()) {
        return L"";
    }
    return m_pOwner->m_pText + m_aAttributes[index][0];
}

const wchar_t* CXmlNode::AttrValueAt(int index) const noexcept {
    if (m_pOwner == nullptr) {
        return nullptr;
    }
    if (index < 0 || index >= AttrCount()) {
        return L"";
    }
    return m_pOwner->m_pText + m_aAttributes[index][1];
}

// Matches names exactly and case-sensitively among the kept attributes only; with max <= 0 nothing
// is copied, but a found name still gives true.
bool CXmlNode::CopyAttrValue(const wchar_t* name, wchar_t* buffer, int max) const noexcept {
    if (m_pOwner == nullptr || name == nullptr || buffer == nullptr) {
        return false;
    }
    int count = AttrCount();
    for (int i = 0; i < count; ++i) {
        if (std::wcscmp(m_pOwner->m_pText + m_aAttributes[i][0], name) == 0) {
            if (max > 0) {
                std::wcsncpy(buffer, m_pOwner->m_pText + m_aAttributes[i][1], static_cast<std::size_t>(max));
            }
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// CXmlMarkup

CXmlMarkup::CXmlMarkup(const wchar_t* text) noexcept
    : m_pText(nullptr), m_pElements(nullptr), m_nElements(0), m_nElementsAllocated(0), m_szErrorMsg(),
      m_szErrorXml(), m_nErrorOffset(kNoOffset), m_bPreserveWhitespace(true) {
    if (text != nullptr) {
        (void)LoadFromText(text);
    }
}

CXmlMarkup::~CXmlMarkup() {
    Release();
}

// Zeroed counts make RootNode and nodes built later invalid; the error fields are left alone, so a
// failed load can still be reported.
void CXmlMarkup::Release() noexcept {
    std::free(m_pText);
    std::free(m_pElements);
    m_pText = nullptr;
    m_pElements = nullptr;
    m_nElements = 0;
    m_nElementsAllocated = 0;
}

CXmlNode CXmlMarkup::RootNode() noexcept {
    // Fewer than two records means only the placeholder exists: an empty or comment-only document
    // parses but has no root.
    if (m_nElements < 2) {
        return CXmlNode();
    }
    return CXmlNode(this, 1);
}

void CXmlMarkup::SetLoadError(const wchar_t* message) noexcept {
    CopyTruncated(m_szErrorMsg, 100, message);
    m_szErrorXml[0] = L'\0';
    m_nErrorOffset = kNoOffset;
}

// The text is copied because parsing rewrites it; on a parse failure the copy is freed, but the
// message, excerpt and offset from Fail remain.
bool CXmlMarkup::LoadFromText(const wchar_t* text) noexcept {
    Release();
    SetLoadError(L"");
    if (text == nullptr) {
        text = L"";
    }
    std::size_t length = std::wcslen(text);
    // Offsets are 32-bit.
    if (length >= UINT_MAX / sizeof(wchar_t)) {
        return false;
    }
    m_pText = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (m_pText == nullptr) {
        return false;
    }
    std::memcpy(m_pText, text, (length + 1) * sizeof(wchar_t));
    if (!Parse()) {
        Release();
        return false;
    }
    return true;
}

// Turns file bytes into a malloc'd, NUL-terminated UTF-16 buffer. UTF-8 (with its byte-order mark
// dropped) and ANSI go through MultiByteToWideChar, and any other encoding value is read as UTF-16
// that must start with a byte-order mark.
MarkupTextPtr DecodeMarkupBytes(const void* bytes, DWORD size, int encoding) noexcept {
    if ((bytes == nullptr && size != 0) || size > static_cast<DWORD>(INT_MAX)) {
        return nullptr;
    }
    const auto* data = static_cast<const BYTE*>(bytes);
    if (encoding == XmlEncodingUtf8 || encoding == XmlEncodingAnsi) {
        UINT codePage = CP_ACP;
        if (encoding == XmlEncodingUtf8) {
            codePage = CP_UTF8;
            // A file holding only the three mark bytes becomes empty text.
            if (size > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
                data += 3;
                size -= 3;
            }
        }
        // No byte of UTF-8 or of an ANSI code page gives more than one UTF-16 unit, so the text fits in
        // as many units as there are bytes and one conversion pass does (no measuring pass first).
        MarkupTextPtr text(
            static_cast<wchar_t*>(std::malloc((static_cast<std::size_t>(size) + 1) * sizeof(wchar_t))));
        if (!text) {
            return nullptr;
        }
        int n = 0;
        if (size > 0) {
            n = ::MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(data),
                                      static_cast<int>(size), text.get(), static_cast<int>(size));
            // Zero from a non-empty conversion means failure; empty input skips the call and
            // yields an empty string.
            if (n <= 0) {
                return nullptr;
            }
        }
        text.get()[n] = L'\0';
        return text;
    }
    // UTF-16 needs at least its two-byte mark; FE FF means big-endian, FF FE little-endian, and
    // anything else is rejected.
    if (size <= 1) {
        return nullptr;
    }
    bool bigEndian = data[0] == 0xFE && data[1] == 0xFF;
    bool littleEndian = data[0] == 0xFF && data[1] == 0xFE;
    if (!bigEndian && !littleEndian) {
        return nullptr;
    }
    // The mark takes one unit and an odd trailing byte is dropped: 7 bytes give 7 / 2 - 1 = 2
    // units.
    std::size_t units = size / 2 - 1;
    MarkupTextPtr text(static_cast<wchar_t*>(std::malloc((units + 1) * sizeof(wchar_t))));
    if (!text) {
        return nullptr;
    }
    for (std::size_t i = 0; i < units; ++i) {
        BYTE first = data[2 + 2 * i];
        BYTE second = data[3 + 2 * i];
        text.get()[i] = bigEndian ? static_cast<wchar_t>((first << 8) | second)
                                  : static_cast<wchar_t>((second << 8) | first);
    }
    text.get()[units] = L'\0';
    return text;
}

bool CXmlMarkup::LoadFromBytes(const void* bytes, DWORD size, int encoding) noexcept {
    Release();
    SetLoadError(L"");
    m_pText = DecodeMarkupBytes(bytes, size, encoding).release();
    if (m_pText == nullptr) {
        return false;
    }
    if (!Parse()) {
        Release();
        return false;
    }
    return true;
}

bool CXmlMarkup::LoadFromSkinFile(const wchar_t* name, int encoding) noexcept {
    Release();
    SetLoadError(L"");
    CByteBufferUI bytes;
    const wchar_t* message = ReadSkinFile(name, bytes);
    if (message != nullptr) {
        SetLoadError(message);
        return false;
    }
    return LoadFromBytes(bytes.Data(), bytes.Size(), encoding);
}

// Appends a zeroed record, growing the table by half its capacity plus 500, so capacity goes 500,
// 1250, 2375. Returns null and keeps the old table when the byte size would pass UINT_MAX or
// realloc fails.
CXmlMarkup::TElement* CXmlMarkup::ReserveElement() noexcept {
    if (m_nElements == 0) {
        m_nElementsAllocated = 0;
    }
    if (m_nElements >= m_nElementsAllocated) {
        unsigned grow = m_nElementsAllocated / 2 + 500;
        if (m_nElementsAllocated > (UINT_MAX / sizeof(TElement)) - grow) {
            return nullptr;
        }
        unsigned allocated = m_nElementsAllocated + grow;
        auto* table = static_cast<TElement*>(
            std::realloc(m_pElements, static_cast<std::size_t>(allocated) * sizeof(TElement)));
        if (table == nullptr) {
            return nullptr;
        }
        m_pElements = table;
        m_nElementsAllocated = allocated;
    }
    TElement* element = &m_pElements[m_nElements++];
    std::memset(element, 0, sizeof(*element));
    return element;
}

// Stores the message, up to 49 units of text from the failure point, and its offset, then returns
// false so that a parse step can return it directly.
bool CXmlMarkup::Fail(const wchar_t* message, const wchar_t* location) noexcept {
    CopyTruncated(m_szErrorMsg, 100, message);
    CopyTruncated(m_szErrorXml, 50, location);
    m_nErrorOffset = TextOffset(location);
    return false;
}

bool CXmlMarkup::Parse() noexcept {
    m_nElements = 0;
    // Slot 0 is reserved so that 0 can mean none in every link; the first element parsed becomes
    // index 1.
    if (ReserveElement() == nullptr) {
        return Fail(L"Out of memory", nullptr);
    }
    m_szErrorMsg[0] = L'\0';
    m_szErrorXml[0] = L'\0';
    m_nErrorOffset = kNoOffset;
    wchar_t* p = m_pText;
    return ParseLevel(p, 0, 0);
}

// Parses the elements under parent in order, linking each to the previous one or as the parent's
// first child, and recursing for children. It returns at the parent's end tag without consuming
// it, leaving the caller to match the name.
bool CXmlMarkup::ParseLevel(wchar_t*& p, unsigned parent, unsigned depth) noexcept {
    // Each level is a stack frame: a hostile document of nothing but start tags must fail, not overflow.
    if (depth > kMaxDepth) {
        return Fail(L"Elements nested too deeply", p);
    }
    unsigned previous = 0;
    for (;;) {
        SkipSpace(p);
        // The end of the text stands in for the closing tags of the root and its children only.
        if (*p == L'\0' && parent < 2) {
            return true;
        }
        if (*p != L'<') {
            return Fail(L"Expected start tag", p);
        }
        // An end tag belongs to the caller's element and is left for the caller to match.
        if (p[1] == L'/') {
            return true;
        }
        *p++ = L'\0';
        // The "<" just overwritten with NUL terminates the preceding data text in place.
        SkipSpace(p);
        // "<!" runs to the next "->" and "<?" to "?>", and an unterminated one runs to the end of
        // the text; no record is made, so the sibling chain is unbroken.
        if (*p == L'!' || *p == L'?') {
            const wchar_t* close = *p == L'!' ? L"->" : L"?>";
            while (*p != L'\0' && !(p[0] == close[0] && p[1] == close[1])) {
                ++p;
            }
            if (*p != L'\0') {
                p += 2;
            }
            continue;
        }
        TElement* created = ReserveElement();
        if (created == nullptr) {
            return Fail(L"Out of memory", p);
        }
        unsigned index = m_nElements - 1;
        created->nameStart = static_cast<unsigned>(p - m_pText);
        created->parent = parent;
        // At top level (parent 0), a second element becomes the root's next sibling, since no link
        // is written into slot 0.
        if (previous != 0) {
            m_pElements[previous].nextSibling = index;
        } else if (parent != 0) {
            m_pElements[parent].firstChild = index;
        }
        wchar_t* name = p;
        while (IsNameChar(*p)) {
            ++p;
        }
        std::size_t nameLength = static_cast<std::size_t>(p - name);
        if (*p == L'\0') {
            return Fail(L"Error parsing element name", p);
        }
        if (!ParseAttributes(p)) {
            return false;
        }
        SkipSpace(p);
        // For "<a/>", dataStart points at the "/", which becomes NUL, so the element's data is
        // empty and the attribute walk stops there.
        if (p[0] == L'/' && p[1] == L'>') {
            m_pElements[index].dataStart = static_cast<unsigned>(p - m_pText);
            *p = L'\0';
            p += 2;
        } else {
            if (*p != L'>') {
                return Fail(L"Expected start-tag closing", p);
            }
            ++p;
            m_pElements[index].dataStart = static_cast<unsigned>(p - m_pText);
            wchar_t* dest = p;
            if (!ParseData(p, dest, L'<')) {
                return false;
            }
            if (*p == L'\0' && parent < 2) {
                return true;
            }
            if (*p != L'<') {
                return Fail(L"Expected end-tag start", p);
            }
            // A start tag here begins the children; the recursive call returns on this element's
            // end tag and rejects any text between children as not being a tag.
            if (p[1] != L'/') {
                if (!ParseLevel(p, index, depth + 1)) {
                    return false;
                }
            }
            // The stored name is compared and then ">" must follow after optional white space, so
            // "</ab>" does not close "a".
            if (p[0] == L'<' && p[1] == L'/') {
                *dest = L'\0';
                *p = L'\0';
                p += 2;
                SkipSpace(p);
                if (std::wcsncmp(p, name, nameLength) != 0) {
                    return Fail(L"Unmatched closing tag", p);
                }
                p += nameLength;
                SkipSpace(p);
                if (*p != L'>') {
                    return Fail(L"Unmatched closing tag", p);
                }
                ++p;
            }
        }
        // The name is terminated only now because this position may hold the ">" or "/" that the
        // closing checks above had to read.
        name[nameLength] = L'\0';
        previous = index;
    }
}

// Reads name="value" pairs: each name gets a NUL after it, "=" becomes a space, and each value is
// decoded and NUL-terminated. p is left on the ">" or "/" ending the tag, and only double quotes
// delimit a value.
bool CXmlMarkup::ParseAttributes(wchar_t*& p) noexcept {
    // "<name/>" must stay an empty element: the "/" is left for the caller to see.
    if (*p == L'>' || (p[0] == L'/' && p[1] == L'>')) {
        return true;
    }
    *p = L'\0';
    // The white space after the element name has just become that name's NUL; each pass steps past
    // the previous NUL or space.
    for (;;) {
        ++p;
        SkipSpace(p);
        // A "/" among the attributes ends them; the caller then requires "/>" or fails.
        if (*p == L'\0' || *p == L'>' || *p == L'/') {
            return true;
        }
        while (IsNameChar(*p)) {
            ++p;
        }
        wchar_t* nameEnd = p;
        SkipSpace(p);
        if (*p != L'=') {
            return Fail(L"Error while parsing attributes", p);
        }
        *p++ = L' ';
        *nameEnd = L'\0';
        SkipSpace(p);
        if (*p != L'"') {
            return Fail(L"Expected attribute value", p);
        }
        ++p;
        wchar_t* dest = p;
        if (!ParseData(p, dest, L'"')) {
            return false;
        }
        if (*p == L'\0') {
            return Fail(L"Error while parsing attribute string", p);
        }
        *dest = L'\0';
        // If decoding shortened the value, the closing quote becomes a space; otherwise the NUL
        // just written already took its place.
        if (dest != p) {
            *p = L' ';
        }
    }
}

// Decodes text up to terminator or the end, writing through dest, which never passes p: each
// entity shrinks to one character and, if white space is not preserved, each run to one space. On
// return p is on the terminator or NUL, and "a &amp; b" leaves "a & b" followed by four spaces.
bool CXmlMarkup::ParseData(wchar_t*& p, wchar_t*& dest, wchar_t terminator) noexcept {
    for (;;) {
        // Ordinary characters stay where they are until the first entity or run of white space has
        // shortened the text; from then on they move down behind it.
        if (dest == p) {
            while (*p > 32 && *p != terminator && *p != L'&') {
                ++p;
            }
            dest = p;
        } else {
            while (*p > 32 && *p != terminator && *p != L'&') {
                *dest++ = *p++;
            }
        }
        if (*p == L'\0' || *p == terminator) {
            break;
        }
        if (*p == L'&') {
            // An unknown entity keeps its "&" and the rest is copied as text, so "&x;" stays as it
            // is.
            while (*p == L'&') {
                ++p;
                wchar_t decoded = L'&';
                for (const auto& entity : kEntities) {
                    if (StartsWith(p, entity.name)) {
                        decoded = entity.ch;
                        p += std::wcslen(entity.name);
                        break;
                    }
                }
                *dest++ = decoded;
            }
            continue;
        }
        // White space (1 to 32): one space for a whole run, unless it is kept as it stands.
        if (!m_bPreserveWhitespace) {
            *dest++ = L' ';
            // The first unit of the run has become one space and SkipSpace drops the rest, so a
            // tab and two newlines become a single space.
            ++p;
            SkipSpace(p);
            continue;
        }
        *dest++ = *p++;
    }
    // The gap between the decoded end and p is filled with spaces, which the attribute walk later
    // steps over.
    for (wchar_t* gap = dest; gap < p; ++gap) {
        *gap = L' ';
    }
    return true;
}

} // namespace Tamsk
