/*
 * Implements the small-buffer wide string, a growable array of untyped pointers, a string-keyed
 * hash map with doubly linked chains, and rectangle arithmetic. CUIString keeps m_pText pointing
 * either at its inline buffer or at a malloc block. Assign, Reserve and Clear are the only places
 * that switch between the two, and the aliasing checks let a string be set from, or appended with,
 * part of itself. The map stores its keys as CUIString copies, and Find moves each hit to the head
 * of its chain. CPtrArrayUI grows by doubling from 11 slots.
 */
#include "ui/core/UIBase.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace Tamsk {

namespace {

// Substituted for a null text so that every copy, compare and lookup always has a valid terminated
// source.
const wchar_t kEmpty[] = L"";

// Whether p points into [begin, begin + count]; used to keep self-assignment working across reallocation.
bool PointsInto(const wchar_t* p, const wchar_t* begin, int count) noexcept {
    // Compared as integers, since ordering pointers into unrelated arrays is unspecified. The
    // inclusive upper bound also counts the terminator position.
    auto v = reinterpret_cast<std::uintptr_t>(p);
    auto b = reinterpret_cast<std::uintptr_t>(begin);
    return v >= b && v <= b + static_cast<std::uintptr_t>(count) * sizeof(wchar_t);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// CUIString

CUIString::CUIString() noexcept : m_pText(m_szInline) {
    m_szInline[0] = L'\0';
}

CUIString::CUIString(wchar_t ch) noexcept : m_pText(m_szInline) {
    m_szInline[0] = ch;
    m_szInline[1] = L'\0';
}

// A length of -1, the default, makes SetText measure the text with wcslen.
CUIString::CUIString(const wchar_t* text, int length) noexcept : m_pText(m_szInline) {
    m_szInline[0] = L'\0';
    SetText(text, length);
}

CUIString::CUIString(const CUIString& other) noexcept : m_pText(m_szInline) {
    m_szInline[0] = L'\0';
    SetText(other.m_pText, -1);
}

// The inline buffer is part of the object, so only a heap block is freed.
CUIString::~CUIString() {
    if (!IsInline()) {
        std::free(m_pText);
    }
}

CUIString& CUIString::operator=(const CUIString& other) noexcept {
    if (this != &other) {
        SetText(other.m_pText, -1);
    }
    return *this;
}

CUIString& CUIString::operator=(const wchar_t* text) noexcept {
    SetText(text);
    return *this;
}

CUIString& CUIString::operator=(wchar_t ch) noexcept {
    SetText(&ch, 1);
    return *this;
}

CUIString& CUIString::operator+=(const CUIString& other) noexcept {
    AppendText(other.m_pText);
    return *this;
}

CUIString& CUIString::operator+=(const wchar_t* text) noexcept {
    AppendText(text);
    return *this;
}

CUIString& CUIString::operator+=(wchar_t ch) noexcept {
    AppendChar(ch);
    return *this;
}

CUIString CUIString::operator+(const CUIString& other) const noexcept {
    CUIString result(*this);
    result.AppendText(other.m_pText);
    return result;
}

CUIString CUIString::operator+(const wchar_t* text) const noexcept {
    CUIString result(*this);
    result.AppendText(text);
    return result;
}

// A non-negative length is taken as given: text must hold that many code units and need not be
// terminated there. A measured length is clamped to INT_MAX - 1 so that length + 1 still fits in
// an int.
void CUIString::SetText(const wchar_t* text, int length) noexcept {
    if (text == nullptr) {
        text = kEmpty;
    }
    if (length < 0) {
        std::size_t n = std::wcslen(text);
        length = n > static_cast<std::size_t>(INT_MAX - 1) ? INT_MAX - 1 : static_cast<int>(n);
    }
    Assign(text, length);
}

void CUIString::SetText(const wchar_t* text) noexcept {
    if (text == nullptr) {
        Clear();
        return;
    }
    SetText(text, -1);
}

void CUIString::SetText(const CUIString& other) noexcept {
    if (this != &other) {
        SetText(other.m_pText, -1);
    }
}

// Texts of up to 62 units always go inline, even when a heap block is held, so assigning a short
// value releases the block.
void CUIString::Assign(const wchar_t* text, int length) noexcept {
    if (length <= kInlineMaxLength) {
        // The source may be our own heap block: copy before freeing it.
        std::memmove(m_szInline, text, static_cast<std::size_t>(length) * sizeof(wchar_t));
        m_szInline[length] = L'\0';
        if (!IsInline()) {
            std::free(m_pText);
            m_pText = m_szInline;
        }
        return;
    }
    // current comes from wcslen. A heap block is kept without reallocating when the new text is no
    // longer than the old: assigning 80 units over 100 reuses the block. Only growth, or leaving
    // inline storage, calls Reserve. Nothing needs to be kept, because the whole content is
    // overwritten.
    int current = Length();
    if (IsInline() || length > current) {
        bool aliased = PointsInto(text, m_pText, current);
        std::ptrdiff_t offset = text - m_pText;
        if (!Reserve(length, 0)) {
            return;
        }
        if (aliased) {
            text = m_pText + offset;
        }
    }
    // memmove, because the source may lie inside this very block, as when a string is set to its
    // own tail.
    std::memmove(m_pText, text, static_cast<std::size_t>(length) * sizeof(wchar_t));
    m_pText[length] = L'\0';
}

// Makes the text a heap block of length + 1 code units whose first keep units are preserved.
// On allocation failure the string is left as it was.
bool CUIString::Reserve(int length, int keep) noexcept {
    // realloc itself preserves the old contents up to the new size, so keep matters only when
    // moving from inline storage to the first heap block.
    std::size_t bytes = (static_cast<std::size_t>(length) + 1) * sizeof(wchar_t);
    if (IsInline()) {
        auto* block = static_cast<wchar_t*>(std::malloc(bytes));
        if (block == nullptr) {
            return false;
        }
        std::memcpy(block, m_szInline, static_cast<std::size_t>(keep) * sizeof(wchar_t));
        m_pText = block;
        return true;
    }
    auto* block = static_cast<wchar_t*>(std::realloc(m_pText, bytes));
    if (block == nullptr) {
        return false;
    }
    m_pText = block;
    return true;
}

// Returns without change on a null text or when the sum would pass INT_MAX - 1, keeping newLength
// + 1 within an int.
void CUIString::AppendText(const wchar_t* text) noexcept {
    if (text == nullptr) {
        return;
    }
    int oldLength = Length();
    std::size_t add = std::wcslen(text);
    if (add > static_cast<std::size_t>(INT_MAX - 1 - oldLength)) {
        return;
    }
    int newLength = oldLength + static_cast<int>(add);
    // A heap string is reallocated on every append, to exactly the new length. An aliased text
    // always ends at this string's own terminator, so it lies within the oldLength units that
    // Reserve keeps. For example, a 40-unit inline string appending itself reads its source from
    // the new block's first 40 units.
    if (newLength > kInlineMaxLength || !IsInline()) {
        bool aliased = PointsInto(text, m_pText, oldLength);
        std::ptrdiff_t offset = text - m_pText;
        if (!Reserve(newLength, oldLength)) {
            return;
        }
        if (aliased) {
            text = m_pText + offset;
        }
    }
    std::memmove(m_pText + oldLength, text, add * sizeof(wchar_t));
    m_pText[newLength] = L'\0';
}

void CUIString::AppendText(const CUIString& other) noexcept {
    AppendText(other.m_pText);
}

void CUIString::AppendChar(wchar_t ch) noexcept {
    wchar_t text[2] = {ch, L'\0'};
    AppendText(text);
}

// Measured with wcslen on every call; no length is stored. Text set with an explicit length that
// contains an embedded NUL therefore reads shorter afterwards.
int CUIString::Length() const noexcept {
    return static_cast<int>(std::wcslen(m_pText));
}

void CUIString::Clear() noexcept {
    if (!IsInline()) {
        std::free(m_pText);
        m_pText = m_szInline;
    }
    m_szInline[0] = L'\0';
}

// Ordinal wcscmp of code units, so "B" sorts before "a".
int CUIString::CompareTo(const wchar_t* text) const noexcept {
    return std::wcscmp(m_pText, text != nullptr ? text : kEmpty);
}

void CUIString::ToLowerInPlace() noexcept {
    for (wchar_t* p = m_pText; *p != L'\0'; ++p) {
        if (*p >= L'A' && *p <= L'Z') {
            *p = static_cast<wchar_t>(*p + (L'a' - L'A'));
        }
    }
}

int CUIString::IndexOfChar(wchar_t ch, int start) const noexcept {
    int length = Length();
    if (start != 0 && (start < 0 || start >= length)) {
        return -1;
    }
    for (int i = start; i < length; ++i) {
        if (m_pText[i] == ch) {
            return i;
        }
    }
    return -1;
}

int CUIString::IndexOf(const wchar_t* text, int start) const noexcept {
    if (text == nullptr) {
        return -1;
    }
    int length = Length();
    // start may equal the length, so an empty needle is found at the end: "abc".IndexOf("", 3)
    // returns 3.
    if (start != 0 && (start < 0 || start > length)) {
        return -1;
    }
    // Written out rather than wcsstr: run-times disagree about an empty needle in an empty tail.
    int needle = static_cast<int>(std::wcslen(text));
    // With an empty needle the first comparison matches, so start itself is returned.
    for (int i = start; i + needle <= length; ++i) {
        if (std::wmemcmp(m_pText + i, text, static_cast<std::size_t>(needle)) == 0) {
            return i;
        }
    }
    return -1;
}

int CUIString::LastIndexOfChar(wchar_t ch) const noexcept {
    for (int i = Length() - 1; i >= 0; --i) {
        if (m_pText[i] == ch) {
            return i;
        }
    }
    return -1;
}

CUIString CUIString::Prefix(int n) const noexcept {
    int length = Length();
    if (n < 0) {
        n = 0;
    }
    if (n > length) {
        n = length;
    }
    return CUIString(m_pText, n);
}

CUIString CUIString::Substring(int pos, int n) const noexcept {
    int length = Length();
    // A negative position would read in front of the text.
    if (pos < 0) {
        // Negative positions clamp to 0. "hello".Substring(1, 3) gives "ell"; "hello".Substring(3,
        // 10) gives "lo".
        pos = 0;
    }
    if (pos >= length) {
        return CUIString();
    }
    if (n < 0 || n > length - pos) {
        n = length - pos;
    }
    if (n <= 0) {
        return CUIString();
    }
    return CUIString(m_pText + pos, n);
}

int CUIString::ReplaceAll(const wchar_t* from, const wchar_t* to) noexcept {
    // An empty needle would be found again at every step and never end.
    if (from == nullptr || from[0] == L'\0') {
        return 0;
    }
    if (to == nullptr) {
        to = kEmpty;
    }
    // from or to may point into this string, which is rewritten below.
    CUIString needle(from);
    CUIString replacement(to);
    int fromLength = needle.Length();
    int toLength = replacement.Length();
    int count = 0;
    // Each replacement rebuilds the whole string, so the cost grows with length times count.
    // Replacing "a" with "aa" in "aaa" matches at 0, 2 and 4, ends as "aaaaaa" and returns 3.
    int pos = IndexOf(needle.Text(), 0);
    while (pos >= 0) {
        CUIString rebuilt = Prefix(pos);
        rebuilt.AppendText(replacement);
        // The tail after the match is read from the current text before SetText replaces it.
        rebuilt.AppendText(m_pText + pos + fromLength);
        SetText(rebuilt);
        ++count;
        // Resuming after the inserted replacement is what keeps the replacement from being scanned
        // again.
        pos = IndexOf(needle.Text(), pos + toLength);
    }
    return count;
}

int CUIString::Printf(const wchar_t* format, ...) noexcept {
    if (format == nullptr) {
        Clear();
        return -1;
    }
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // Measures with a copy of the argument list, because a va_list may be consumed only once and
    // the original is still needed for the real formatting.
    int n = _vscwprintf(format, measure);
    va_end(measure);
    if (n < 0) {
        va_end(args);
        Clear();
        return n;
    }
    auto* buffer = static_cast<wchar_t*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(wchar_t)));
    if (buffer == nullptr) {
        va_end(args);
        Clear();
        return -1;
    }
    // The buffer holds exactly n + 1 units, so the formatted text and its terminator fit.
    _vsnwprintf(buffer, static_cast<std::size_t>(n) + 1, format, args);
    va_end(args);
    // The buffer is terminated explicitly before it is copied into the string and freed.
    buffer[n] = L'\0';
    SetText(buffer, n);
    std::free(buffer);
    return n;
}

int CUIString::ShortPrintf(const wchar_t* format, ...) noexcept {
    wchar_t buffer[kInlineSize] = {};
    if (format == nullptr) {
        Clear();
        return -1;
    }
    va_list args;
    va_start(args, format);
    int result = _vsnwprintf(buffer, kInlineSize - 1, format, args);
    va_end(args);
    // The zeroed buffer and the terminator at index 63 keep the text terminated even when the
    // formatter fills all 63 units without writing one. A 63-unit result exceeds the inline limit
    // and moves to the heap.
    buffer[kInlineSize - 1] = L'\0';
    SetText(buffer);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// CPtrArrayUI

CPtrArrayUI::CPtrArrayUI(int initialCapacity) noexcept : m_pItems(nullptr), m_nCount(0), m_nAllocated(0) {
    // The size check keeps capacity times pointer size from overflowing. On a refused or failed
    // allocation the array starts empty with capacity 0.
    if (initialCapacity > 0 && static_cast<std::size_t>(initialCapacity) <= SIZE_MAX / sizeof(void*)) {
        m_pItems =
            static_cast<void**>(std::malloc(static_cast<std::size_t>(initialCapacity) * sizeof(void*)));
        if (m_pItems != nullptr) {
            m_nAllocated = initialCapacity;
        }
    }
}

CPtrArrayUI::CPtrArrayUI(const CPtrArrayUI& other) noexcept
    : m_pItems(nullptr), m_nCount(0), m_nAllocated(0) {
    // Copies by pushing each pointer in turn, so a failed allocation ends the copy early with only
    // the first items.
    for (int i = 0; i < other.m_nCount; ++i) {
        if (!Push(other.m_pItems[i])) {
            break;
        }
    }
}

CPtrArrayUI& CPtrArrayUI::operator=(const CPtrArrayUI& other) noexcept {
    if (this != &other) {
        // The old contents are dropped first, so a failed push leaves only part of other.
        Clear();
        for (int i = 0; i < other.m_nCount; ++i) {
            if (!Push(other.m_pItems[i])) {
                break;
            }
        }
    }
    return *this;
}

CPtrArrayUI::~CPtrArrayUI() {
    std::free(m_pItems);
}

void CPtrArrayUI::Clear() noexcept {
    std::free(m_pItems);
    m_pItems = nullptr;
    m_nCount = 0;
    m_nAllocated = 0;
}

bool CPtrArrayUI::ResizeZeroed(int n) noexcept {
    Clear();
    // A count of 0 succeeds with an empty array; a negative count fails and also leaves it empty.
    if (n <= 0) {
        return n == 0;
    }
    m_pItems = static_cast<void**>(std::calloc(static_cast<std::size_t>(n), sizeof(void*)));
    if (m_pItems == nullptr) {
        return false;
    }
    m_nCount = n;
    m_nAllocated = n;
    return true;
}

// Called after the count was raised; keeps at least one slot free past the used ones.
bool CPtrArrayUI::Grow() noexcept {
    if (m_nCount < m_nAllocated) {
        return true;
    }
    if (m_nAllocated > INT_MAX / 2) {
        return false;
    }
    // Capacity runs 0, 11, 22, 44, and so on. Doubling is refused once it would pass INT_MAX.
    int allocated = m_nAllocated == 0 ? 11 : m_nAllocated * 2;
    if (static_cast<std::size_t>(allocated) > SIZE_MAX / sizeof(void*)) {
        return false;
    }
    auto* items =
        static_cast<void**>(std::realloc(m_pItems, static_cast<std::size_t>(allocated) * sizeof(void*)));
    if (items == nullptr) {
        return false;
    }
    m_pItems = items;
    m_nAllocated = allocated;
    return true;
}

bool CPtrArrayUI::Push(void* p) noexcept {
    if (m_nCount == INT_MAX) {
        return false;
    }
    // The count is raised first so that Grow sees the slot that is needed, and it is lowered again
    // if growing fails.
    ++m_nCount;
    if (!Grow()) {
        --m_nCount;
        return false;
    }
    m_pItems[m_nCount - 1] = p;
    return true;
}

bool CPtrArrayUI::Insert(int index, void* p) noexcept {
    // Appending goes through Push, so index == count is accepted even though it names no existing
    // slot.
    if (index == m_nCount) {
        return Push(p);
    }
    if (index < 0 || index > m_nCount || m_nCount == INT_MAX) {
        return false;
    }
    ++m_nCount;
    if (!Grow()) {
        --m_nCount;
        return false;
    }
    // Shifts the items from index onwards right by one. Inserting x at 1 into [a, b, c] moves b
    // and c and gives [a, x, b, c].
    std::memmove(m_pItems + index + 1, m_pItems + index,
                 static_cast<std::size_t>(m_nCount - 1 - index) * sizeof(void*));
    m_pItems[index] = p;
    return true;
}

bool CPtrArrayUI::RemoveAt(int index) noexcept {
    if (index < 0 || index >= m_nCount) {
        return false;
    }
    // The capacity never shrinks on removal; only Clear or ResizeZeroed frees it.
    --m_nCount;
    std::memmove(m_pItems + index, m_pItems + index + 1,
                 static_cast<std::size_t>(m_nCount - index) * sizeof(void*));
    return true;
}

int CPtrArrayUI::IndexOf(const void* p) const noexcept {
    for (int i = 0; i < m_nCount; ++i) {
        // Compares pointer identity and returns the first match.
        if (m_pItems[i] == p) {
            return i;
        }
    }
    return -1;
}

void* CPtrArrayUI::At(int index) const noexcept {
    if (index < 0 || index >= m_nCount) {
        return nullptr;
    }
    return m_pItems[index];
}

// ---------------------------------------------------------------------------------------------------------
// CStrPtrMapUI

struct CStrPtrMapUI::TItem {
    CUIString key;
    void* data;
    // prev is null for the head of a chain; the bucket slot points to that head.
    TItem* prev;
    TItem* next;
};

CStrPtrMapUI::CStrPtrMapUI(int bucketCount) noexcept : m_pBuckets(nullptr), m_nBuckets(0), m_nCount(0) {
    // The constructor enforces kMinBuckets, but Reset does not. If calloc fails, the map has 0
    // buckets, and Find, Insert, Set and Remove then change nothing.
    Reset(bucketCount < kMinBuckets ? static_cast<int>(kMinBuckets) : bucketCount);
}

CStrPtrMapUI::~CStrPtrMapUI() {
    FreeAll();
}

unsigned CStrPtrMapUI::HashKey(const wchar_t* key) noexcept {
    if (key == nullptr) {
        return 0;
    }
    unsigned hash = 0;
    // Walks the key from its last unit to its first, computing hash times 33 plus the unit, with
    // unsigned wrap-around. For L"ab": 98, then 98 * 33 + 97 = 3331, which falls in bucket 3331 %
    // 83 = 11.
    for (std::size_t i = std::wcslen(key); i > 0; --i) {
        hash = hash * 33u + static_cast<unsigned>(static_cast<std::uint16_t>(key[i - 1]));
    }
    return hash;
}

void CStrPtrMapUI::FreeAll() noexcept {
    if (m_pBuckets != nullptr) {
        for (unsigned b = 0; b < m_nBuckets; ++b) {
            TItem* item = m_pBuckets[b];
            while (item != nullptr) {
                TItem* next = item->next;
                // Deleting an item destroys its key copy. The data pointers are never freed.
                delete item;
                item = next;
            }
        }
        std::free(m_pBuckets);
    }
    m_pBuckets = nullptr;
    m_nBuckets = 0;
    m_nCount = 0;
}

void CStrPtrMapUI::Reset(int bucketCount) noexcept {
    FreeAll();
    if (bucketCount <= 0) {
        return;
    }
    m_pBuckets = static_cast<TItem**>(std::calloc(static_cast<std::size_t>(bucketCount), sizeof(TItem*)));
    if (m_pBuckets != nullptr) {
        m_nBuckets = static_cast<unsigned>(bucketCount);
    }
}

void CStrPtrMapUI::RemoveAllItems() noexcept {
    // Keeps the current bucket count. When the buckets were never allocated, it stays at 0.
    Reset(static_cast<int>(m_nBuckets));
}

void* CStrPtrMapUI::Find(const wchar_t* key, bool moveToFront) const noexcept {
    if (m_nBuckets == 0 || m_nCount == 0) {
        return nullptr;
    }
    if (key == nullptr) {
        // A null key is looked up as "", the same key Insert and Set store for null.
        key = kEmpty;
    }
    unsigned bucket = HashKey(key) % m_nBuckets;
    for (TItem* item = m_pBuckets[bucket]; item != nullptr; item = item->next) {
        if (!item->key.Equals(key)) {
            continue;
        }
        if (moveToFront && item->prev != nullptr) {
            // Unlinks the hit and pushes it onto the head. The head is non-null here because the
            // hit had a predecessor. Repeated lookups of one key thus get shorter, though the
            // chain order changes even in this const call.
            item->prev->next = item->next;
            if (item->next != nullptr) {
                item->next->prev = item->prev;
            }
            item->prev = nullptr;
            item->next = m_pBuckets[bucket];
            m_pBuckets[bucket]->prev = item;
            m_pBuckets[bucket] = item;
        }
        // Null data cannot be told apart from a missing key by this return value.
        return item->data;
    }
    return nullptr;
}

bool CStrPtrMapUI::Insert(const wchar_t* key, void* data) noexcept {
    if (m_nBuckets == 0 || m_nCount == INT_MAX) {
        return false;
    }
    if (key == nullptr) {
        key = kEmpty;
    }
    unsigned bucket = HashKey(key) % m_nBuckets;
    // Find reports a present key with null data as absent, so presence is checked on the chain itself.
    Find(key);
    for (TItem* item = m_pBuckets[bucket]; item != nullptr; item = item->next) {
        if (item->key.Equals(key)) {
            return false;
        }
    }
    // New items go to the head of their chain. The key is copied, so the caller's string need not
    // outlive the map.
    auto* item = new TItem{CUIString(key), data, nullptr, m_pBuckets[bucket]};
    if (m_pBuckets[bucket] != nullptr) {
        m_pBuckets[bucket]->prev = item;
    }
    m_pBuckets[bucket] = item;
    ++m_nCount;
    return true;
}

void* CStrPtrMapUI::Set(const wchar_t* key, void* data) noexcept {
    if (m_nBuckets == 0) {
        return data;
    }
    if (key == nullptr) {
        key = kEmpty;
    }
    unsigned bucket = HashKey(key) % m_nBuckets;
    // Looks in the chain directly, so a present key whose data is null is still replaced rather
    // than inserted twice.
    for (TItem* item = m_pBuckets[bucket]; item != nullptr; item = item->next) {
        if (item->key.Equals(key)) {
            void* old = item->data;
            item->data = data;
            return old;
        }
    }
    (void)Insert(key, data);
    return nullptr;
}

bool CStrPtrMapUI::Remove(const wchar_t* key) noexcept {
    if (m_nBuckets == 0 || m_nCount == 0) {
        return false;
    }
    if (key == nullptr) {
        key = kEmpty;
    }
    unsigned bucket = HashKey(key) % m_nBuckets;
    for (TItem* item = m_pBuckets[bucket]; item != nullptr; item = item->next) {
        if (!item->key.Equals(key)) {
            continue;
        }
        // The item is unlinked from both neighbours, or from the bucket slot when it is the head.
        if (item->prev != nullptr) {
            item->prev->next = item->next;
        } else {
            m_pBuckets[bucket] = item->next;
        }
        if (item->next != nullptr) {
            item->next->prev = item->prev;
        }
        delete item;
        --m_nCount;
        return true;
    }
    return false;
}

const wchar_t* CStrPtrMapUI::KeyAt(int index) const noexcept {
    if (index < 0 || index >= m_nCount) {
        return nullptr;
    }
    // Each call walks from the last bucket, so reading every key through KeyAt takes quadratic
    // time. A Find between two calls can move an item to the front of its chain and shift the
    // indices.
    int seen = 0;
    for (unsigned b = m_nBuckets; b > 0; --b) {
        for (TItem* item = m_pBuckets[b - 1]; item != nullptr; item = item->next) {
            if (seen == index) {
                return item->key.Text();
            }
            ++seen;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// CRectUI

void CRectUI::Join(const RECT& other) noexcept {
    // Emptiness is not checked: (0,0,0,0) joined with (10,10,20,20) gives (0,0,20,20), which
    // includes the origin.
    if (other.left < left) {
        left = other.left;
    }
    if (other.top < top) {
        top = other.top;
    }
    if (other.right > right) {
        right = other.right;
    }
    if (other.bottom > bottom) {
        bottom = other.bottom;
    }
}

void CRectUI::Offset(int dx, int dy) noexcept {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void CRectUI::Shrink(int dx, int dy) noexcept {
    // Negative amounts grow the rectangle. (0,0,100,50).Shrink(10,5) gives (10,5,90,45).
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
}

} // namespace Tamsk
