/*
 * Declares the base control that every visual element derives from, along with the listener
 * machinery its events run through. A listener is a CDelegateBase subclass that carries an object
 * pointer and a function identity. CEventSourceUI keeps such listeners as heap copies, which only
 * Copy can make because the base is abstract. CControlUI keeps its settings in protected fields
 * that derived classes read and write directly, links into the tree through m_pManager and
 * m_pParent, and hands out five listener lists by reference. Derived controls override the
 * numbered virtual operations and extend attribute parsing by chaining a table of their own to
 * AttributeTable, as CGifAnimUI does.
 */
#pragma once
// The base of every visual element: settings from skin attributes, placement, paint layers, events.

#include <windows.h>

#include <cstring>

#include "ui/core/UIAttrValue.h"
#include "ui/core/UIBase.h"
#include "ui/core/UIDpi.h"
#include "ui/core/UIEvents.h"

namespace Tamsk {

// Only pointers to these are used in this header, so forward declarations are enough.
class CWindowManagerUI;
class CControlUI;

// Tree-walk flags, shared with the window manager.
constexpr UINT FindVisible = 0x00000001;
constexpr UINT FindEnabled = 0x00000002;
constexpr UINT FindHitTest = 0x00000004;
constexpr UINT FindTopFirst = 0x00000008;
// The Find values are single bits to be combined with | into the flags argument of WalkControls;
// FindSelfFirst takes the top bit, well apart from the low ones.
constexpr UINT FindSelfFirst = 0x80000000;

// Control flags (result of ControlFlags).
constexpr UINT FlagTabStop = 0x00000001;
// ControlFlags answers a combination of these bits, and being separate bits, both can be reported
// at once.
constexpr UINT FlagSetCursor = 0x00000002;

// The walk's test. For FindHitTest walks, data points to a POINT in client coordinates.
using FindControlProcUI = CControlUI* (*)(CControlUI* control, void* data);

// A listener: a target object and a function to call on it. Two listeners are equal when both match.
class CDelegateBase {
public:
    // The two pointers are the listener's whole identity for Equals: the static listener passes
    // nullptr as the object, and the member listener passes its target and a key from FnKey.
    CDelegateBase(void* object, void* function) noexcept : m_pObject(object), m_pFunction(function) {}
    CDelegateBase(const CDelegateBase&) = default;
    // Assignment is deleted so a listener's identity stays fixed once built; the copy constructor
    // stays because each Copy override is written with it.
    CDelegateBase& operator=(const CDelegateBase&) = delete;
    virtual ~CDelegateBase() = default;
    // Returns a new heap object of the same dynamic type, owned by the caller; since the base is
    // abstract, this is the only way to duplicate a listener held by base reference.
    virtual CDelegateBase* Copy() const = 0;
    // The answer feeds CEventSourceUI::Run. Both listeners below answer true when they have
    // nothing to call, so an empty listener never ends a run.
    virtual bool Invoke(void* param) = 0;

    // Dynamic types are not compared, only the two pointers. Two CDelegateStaticUI on the same
    // function are equal because both objects are nullptr, and two CDelegateUI on one object and
    // one member function are equal.
    bool Equals(const CDelegateBase& other) const noexcept {
        return m_pObject == other.m_pObject && m_pFunction == other.m_pFunction;
    }
    void* GetObject() const noexcept { return m_pObject; }
    void* GetFunction() const noexcept { return m_pFunction; }

private:
    void* m_pObject;
    void* m_pFunction;
};

// A listener calling a free function bool f(void*).
class CDelegateStaticUI : public CDelegateBase {
public:
    using Fn = bool (*)(void*);
    // The object part is nullptr, so equality for this listener comes down to the function alone.
    explicit CDelegateStaticUI(Fn fn) noexcept
        : CDelegateBase(nullptr, reinterpret_cast<void*>(fn)), m_fn(fn) {}
    CDelegateBase* Copy() const override { return new CDelegateStaticUI(*this); }
    // A null function counts as success.
    bool Invoke(void* param) override { return m_fn ? m_fn(param) : true; }

private:
    Fn m_fn;
};

// A listener calling a member function bool (T::*)(void*) on an object.
template <class T> class CDelegateUI : public CDelegateBase {
public:
    using Fn = bool (T::*)(void*);
    // m_pTarget keeps the base's object pointer with its real type, so Invoke can call through it
    // without a cast.
    CDelegateUI(T* object, Fn fn) noexcept : CDelegateBase(object, FnKey(fn)), m_pTarget(object), m_fn(fn) {}
    CDelegateBase* Copy() const override { return new CDelegateUI(*this); }
    // A null object or member pointer answers true, as the static listener does.
    bool Invoke(void* param) override { return (m_pTarget && m_fn) ? (m_pTarget->*m_fn)(param) : true; }

private:
    // Member pointers do not convert to void*; the first pointer-sized word identifies the function well
    // enough for the equality rule.
    static void* FnKey(Fn fn) noexcept {
        void* key = nullptr;
        // The memcpy below reads sizeof(void*) bytes out of fn; this assertion makes sure fn has
        // at least that many.
        static_assert(sizeof(fn) >= sizeof(key), "member function pointer smaller than a pointer");
        memcpy(&key, &fn, sizeof(key));
        return key;
    }
    T* m_pTarget;
    Fn m_fn;
};

// Holds the listeners of one event kind for a control. Copying is deleted because the stored
// pointers would then be shared by two lists.
class CEventSourceUI {
public:
    CEventSourceUI() = default;
    CEventSourceUI(const CEventSourceUI&) = delete;
    CEventSourceUI& operator=(const CEventSourceUI&) = delete;
    ~CEventSourceUI();

    // Stores a copy unless an equal listener is present already.
    bool Add(const CDelegateBase& listener);
    bool Remove(const CDelegateBase& listener);
    // Because Add skips a listener equal to a stored one, adding the same listener twice leaves
    // the count at one.
    int Count() const noexcept { return m_aDelegates.Count(); }
    // Calls every listener in order; false as soon as one returns false.
    bool Run(void* param);

private:
    // Pointers to the stored listener copies, in the order Run visits them.
    CPtrArrayUI m_aDelegates;
};

// A plain value bundle whose defaults are bRelative false, a zero base and zero percentages.
// GetRelativeRule hands it out by value, so editing the result changes nothing in the control.
struct TRelativeRuleUI {
    bool bRelative = false;
    SIZE szBase = {0, 0};
    int nMoveXPercent = 0;
    int nMoveYPercent = 0;
    int nZoomXPercent = 0;
    int nZoomYPercent = 0;
};

// The fields are protected so that derived controls such as CGifAnimUI use m_pManager, m_rcItem
// and m_rcPaint directly rather than through the getters.
class CControlUI {
public:
    CControlUI();
    CControlUI(const CControlUI&) = delete;
    // Not copyable: a control is linked by pointer to its parent and manager, and its five
    // CEventSourceUI members cannot be copied themselves.
    CControlUI& operator=(const CControlUI&) = delete;

    // The order of these virtual operations is fixed: derived classes and other modules rely on it.
    virtual ~CControlUI();                                                                      // 0
    virtual CUIString GetName() const;                                                          // 1
    virtual void SetName(LPCWSTR name);                                                         // 2
    virtual LPCWSTR ClassName() const;                                                          // 3
    // Derived classes answer their own interface name and pass other names to the base. CGifAnimUI
    // answers GifAnim with itself as a CGifAnimUI*, so the caller casts the void* back to that
    // type.
    virtual void* InterfaceFor(LPCWSTR name);                                                   // 4
    virtual UINT ControlFlags() const;                                                          // 5
    virtual bool Activate();                                                                    // 6
    virtual CWindowManagerUI* GetManager() const;                                               // 7
    virtual void AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool initialise); // 8
    virtual CControlUI* GetParent() const;                                                      // 9
    virtual CUIString GetText() const;                                                          // 10
    virtual void SetText(LPCWSTR text);                                                         // 11
    virtual RECT GetBounds() const;                                                             // 12
    virtual void SetBounds(RECT rc);                                                            // 13
    virtual int GetWidth() const;                                                               // 14
    virtual int GetHeight() const;                                                              // 15
    virtual int GetLeft() const;                                                                // 16
    virtual int GetTop() const;                                                                 // 17
    virtual RECT GetPadding() const;                                                            // 18
    virtual void SetPadding(RECT rc);                                                           // 19
    virtual SIZE GetFloatOffset() const;                                                        // 20
    virtual void SetFloatOffset(int cx, int cy);                                                // 21
    virtual int GetFixedWidth() const;                                                          // 22
    virtual void SetFixedWidth(int cx);                                                         // 23
    virtual int GetFixedHeight() const;                                                         // 24
    virtual void SetFixedHeight(int cy);                                                        // 25
    virtual int GetMinWidth() const;                                                            // 26
    virtual void SetMinWidth(int cx);                                                           // 27
    virtual int GetMaxWidth() const;                                                            // 28
    virtual void SetMaxWidth(int cx);                                                           // 29
    virtual int GetMinHeight() const;                                                           // 30
    virtual void SetMinHeight(int cy);                                                          // 31
    virtual int GetMaxHeight() const;                                                           // 32
    virtual void SetMaxHeight(int cy);                                                          // 33
    virtual void SetRelativeRule(int moveX, int moveY, int zoomX, int zoomY);                   // 34
    virtual void SetRelativeBase(int cx, int cy);                                               // 35
    virtual TRelativeRuleUI GetRelativeRule() const;                                            // 36
    virtual bool HasRelativeRule() const;                                                       // 37
    virtual CUIString GetToolTip() const;                                                       // 38
    virtual void SetToolTip(LPCWSTR text);                                                      // 39
    virtual void SetToolTipWidth(int width);                                                    // 40
    virtual int GetToolTipWidth() const;                                                        // 41
    virtual wchar_t GetShortcut() const;                                                        // 42
    virtual void SetShortcut(wchar_t ch);                                                       // 43
    virtual bool WantsContextMenu() const;                                                      // 44
    virtual void SetWantsContextMenu(bool wants);                                               // 45
    virtual CUIString GetUserData() const;                                                      // 46
    virtual void SetUserData(LPCWSTR text);                                                     // 47
    virtual UINT_PTR GetTag() const;                                                            // 48
    virtual void SetTag(UINT_PTR tag);                                                          // 49
    virtual bool IsVisible() const;                                                             // 50
    virtual void SetVisible(bool visible);                                                      // 51
    virtual void SetInheritedVisible(bool visible);                                             // 52
    virtual bool IsEnabled() const;                                                             // 53
    virtual void SetEnabled(bool enabled);                                                      // 54
    virtual bool AcceptsMouse() const;                                                          // 55
    virtual void SetAcceptsMouse(bool accepts);                                                 // 56
    virtual bool AcceptsKeyboard() const;                                                       // 57
    virtual void SetAcceptsKeyboard(bool accepts);                                              // 58
    virtual bool HasFocus() const;                                                              // 59
    virtual void TakeFocus();                                                                   // 60
    virtual bool IsFloating() const;                                                            // 61
    virtual void SetFloating(bool floating);                                                    // 62
    // proc is the test applied during the walk, and flags combines the Find bits declared at the
    // top of this header.
    virtual CControlUI* WalkControls(FindControlProcUI proc, void* data, UINT flags);           // 63
    virtual void Initialize();                                                                  // 64
    // CGifAnimUI overrides this to load its picture, which also starts playback when autoplay is
    // set.
    virtual void OnInitialize();                                                                // 65
    virtual void DispatchEvent(TControlEventUI& event);                                         // 66
    // An override decides what reaches the base: CGifAnimUI's acts only on EventTimer and never
    // calls this one.
    virtual void HandleEvent(TControlEventUI& event);                                           // 67
    // Derived classes try their own table first and call the base's ApplyAttribute only when that
    // table does not take the name, as CGifAnimUI does.
    virtual void ApplyAttribute(LPCWSTR name, LPCWSTR value);                                   // 68
    virtual SIZE MeasureSize(SIZE available);                                                   // 69
    // CGifAnimUI's override stores the overlap of dirty and m_rcItem in m_rcPaint and draws
    // nothing when the two do not overlap.
    virtual void Paint(HDC hdc, const RECT& dirty);                                             // 70
    virtual void PaintBackColor(HDC hdc);                                                       // 71
    virtual void PaintBackImage(HDC hdc);                                                       // 72
    virtual void PaintStateImage(HDC hdc);                                                      // 73
    virtual void PaintCaption(HDC hdc);                                                         // 74
    virtual void PaintOutline(HDC hdc);                                                         // 75
    virtual void PaintAfterChildren(HDC hdc, const RECT& dirty);                                // 76

    // The attributes ApplyAttribute reads, chained to the base class's table; each class that reads
    // attributes of its own has one, and its ApplyAttribute reads nothing else.
    static const TAttrTableUI<CControlUI>& AttributeTable() noexcept;

    void Invalidate();
    void RequestLayout();
    void RequestParentLayout();
    // m_bLayoutPending starts true, so a new control answers true before any layout has run.
    bool LayoutPending() const noexcept { return m_bLayoutPending; }
    DWORD AdjustedColor(DWORD color) const;
    // False only without a device context or a manager.
    bool DrawImageDescriptor(HDC hdc, LPCWSTR descriptor, LPCWSTR modifier = nullptr);
    void ApplyAttributeString(LPCWSTR text);
    CUIString GetVirtualWindow() const;
    void SetVirtualWindow(LPCWSTR name);

    DWORD GetBkColor() const noexcept { return m_dwBackColor; }
    void SetBkColor(DWORD color);
    DWORD GetBkColor2() const noexcept { return m_dwBackColor2; }
    void SetBkColor2(DWORD color);
    DWORD GetBkColor3() const noexcept { return m_dwBackColor3; }
    void SetBkColor3(DWORD color);
    CUIString GetBkImage() const { return m_strBkImage; }
    void SetBkImage(LPCWSTR descriptor);
    CUIString GetForeImage() const { return m_strForeImage; }
    void SetForeImage(LPCWSTR descriptor);
    DWORD GetBorderColor() const noexcept { return m_dwBorderColor; }
    void SetBorderColor(DWORD color);
    DWORD GetFocusBorderColor() const noexcept { return m_dwFocusBorderColor; }
    void SetFocusBorderColor(DWORD color);
    bool IsColorHsl() const noexcept { return m_bColorHsl; }
    void SetColorHsl(bool adjust);
    int GetBorderSize() const noexcept { return m_nBorderSize; }
    void SetBorderSize(int size);
    RECT GetBorderSides() const noexcept { return m_rcBorderSides; }
    void SetBorderSides(RECT sides);
    void SetLeftBorderSize(int size);
    void SetTopBorderSize(int size);
    void SetRightBorderSize(int size);
    void SetBottomBorderSize(int size);
    int GetBorderStyle() const noexcept { return m_nBorderStyle; }
    void SetBorderStyle(int style);
    SIZE GetBorderRound() const noexcept { return m_szBorderRound; }
    void SetBorderRound(SIZE round);
    // Returns m_rcPaint as the last Paint left it; for CGifAnimUI, that is the part of m_rcItem
    // inside the last dirty rectangle.
    RECT GetPaintRect() const noexcept { return m_rcPaint; }
    // SetBounds takes the rectangle in layout units (the skin's 96-DPI units), and layouts compute in
    // them; GetBounds answers the same rectangle in the window's pixels, each edge scaled by the window's
    // rule (UIDpi.h). At 96 DPI the two are the same.
    RECT GetLayoutBounds() const noexcept { return m_rcLayout; }
    // The window's scale; 96 DPI for a control without a manager.
    CDpiScaleUI Scale() const noexcept;

    // Listener lists; the window manager runs NotifyListeners before its own listeners.
    CEventSourceUI& InitListeners() noexcept { return m_evInit; }
    // Each accessor returns the list itself rather than a copy, so Add and Remove on the result
    // change what this control runs.
    CEventSourceUI& DestroyListeners() noexcept { return m_evDestroy; }
    CEventSourceUI& SizeListeners() noexcept { return m_evSize; }
    CEventSourceUI& EventListeners() noexcept { return m_evEvent; }
    CEventSourceUI& NotifyListeners() noexcept { return m_evNotify; }

protected:
    // The bounds clipped by every ancestor; false when nothing of it is visible.
    bool VisibleArea(RECT& area) const;
    // Stores a minimum or maximum size unless unchanged or negative, then asks for a layout.
    void SetSizeLimit(int& limit, int value);
    // The layout bounds narrowed by an inset in layout units, in the window's pixels.
    RECT InsetPixels(const RECT& inset) const noexcept;
    // Stores a paint setting and repaints when it changed.
    template <class T> void ChangeAndInvalidate(T& field, T value);

    // Because these lists are declared first, they are destroyed after every later member,
    // following the language's reverse order of destruction.
    CEventSourceUI m_evInit;
    CEventSourceUI m_evDestroy;
    CEventSourceUI m_evSize;
    CEventSourceUI m_evEvent;
    CEventSourceUI m_evNotify;
    // Null until a manager is attached, and code that uses it checks first; CGifAnimUI, for
    // example, checks before starting or stopping its timer.
    CWindowManagerUI* m_pManager = nullptr;
    // Null for a control without a parent; VisibleArea reaches each ancestor through this link.
    CControlUI* m_pParent = nullptr;
    CUIString m_strVirtualWnd;
    CUIString m_strName;
    bool m_bLayoutPending = true;
    bool m_bMenuUsed = false;
    // The rectangle that drawing uses: CGifAnimUI stretches each frame over it and clips painting
    // to it.
    RECT m_rcItem = {0, 0, 0, 0};
    // The layout-unit rectangle that GetLayoutBounds returns and that InsetPixels narrows before
    // converting to pixels.
    RECT m_rcLayout = {0, 0, 0, 0};
    RECT m_rcPadding = {0, 0, 0, 0};
    SIZE m_szFloatOffset = {0, 0};
    // When autosize is set, CGifAnimUI writes the picture's size here through SetFixedWidth and
    // SetFixedHeight.
    int m_nFixedWidth = 0;
    int m_nFixedHeight = 0;
    int m_nMinWidth = 0;
    int m_nMinHeight = 0;
    int m_nMaxWidth = 9999;
    int m_nMaxHeight = 9999;
    bool m_bVisible = true;
    bool m_bInheritedVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bFocused = false;
    bool m_bFloat = false;
    bool m_bInSizeNotify = false;
    TRelativeRuleUI m_tRelativeRule;
    CUIString m_strText;
    CUIString m_strToolTip;
    wchar_t m_chShortcut = 0;
    CUIString m_strUserData;
    // Declared as UINT_PTR so the tag can hold a pointer-sized value.
    UINT_PTR m_uTag = 0;
    DWORD m_dwBackColor = 0;
    DWORD m_dwBackColor2 = 0;
    DWORD m_dwBackColor3 = 0;
    CUIString m_strBkImage;
    CUIString m_strForeImage;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwFocusBorderColor = 0;
    bool m_bColorHsl = false;
    int m_nBorderSize = 0;
    int m_nBorderStyle = 0;
    int m_nToolTipWidth = 300;
    SIZE m_szBorderRound = {0, 0};
    // Written by Paint overrides and read back by GetPaintRect.
    RECT m_rcPaint = {0, 0, 0, 0};
    RECT m_rcBorderSides = {0, 0, 0, 0};
};

} // namespace Tamsk
