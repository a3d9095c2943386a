#include "app/MainFrame.h"

#include <windowsx.h>

#include <cwchar>
#include <iterator>

#include "app/ClickReport.h"
#include "app/HostWindow.h"
#include "app/PayPage.h"
#include "ui/controls/UIControl.h"
#include "ui/core/UIHitTest.h"
#include "ui/core/UIManager.h"

namespace {

using Tamsk::CControlUI;
using Tamsk::CUIString;

// The time the last report gets before the quit message; the process does not wait for it otherwise.
constexpr DWORD kReportGraceMs = 1500;

// How long the Benefit buy waits for the host to take its message; a hung host must not hold the run.
constexpr UINT kHostReplyTimeoutMs = 5000;

constexpr wchar_t kCloseButton[] = L"btn_close";
constexpr wchar_t kBuyButton[] = L"btn_buyvip";

// Controls under the drag area that keep the mouse for themselves instead of moving the window.
constexpr const wchar_t* kKeepMouseInDragArea[] = {L"ButtonUI", L"OptionUI", L"SliderUI", L"EditUI",
                                                   L"RichEditUI"};

} // namespace

const PopupSkinRow* PopupSkinRowFor(PopupVariant variant) noexcept {
    const auto index = static_cast<int32_t>(variant);
    if (index < 0 || index >= static_cast<int32_t>(sizeof kPopupSkinTable / sizeof kPopupSkinTable[0]))
        return nullptr;
    return &kPopupSkinTable[index];
}

LRESULT PopupHitTest(POINT pt, const RECT& client, bool zoomed, const RECT& sizeBox, const RECT& caption,
                     const std::function<LPCWSTR(POINT)>& classAt) {
    return Tamsk::NonClientHitTest(pt, client, zoomed, sizeBox, caption, kKeepMouseInDragArea,
                                   static_cast<int>(std::size(kKeepMouseInDragArea)), classAt);
}

CMainFrame::CMainFrame(PopupVariant variant) noexcept : m_nVariant(variant) {}

CMainFrame::~CMainFrame() = default;

LPCWSTR CMainFrame::WindowClassName() const {
    return L"Nudgebox";
}

CUIString CMainFrame::SkinFolder() {
    return CUIString(L"NudgeboSkin");
}

CUIString CMainFrame::SkinFile() {
    return CUIString(L"main_frame.xml");
}

int CMainFrame::SkinSourceKind() const {
    return Tamsk::SkinFromZipResource;
}

LPCWSTR CMainFrame::SkinResourceName() const {
    return L"SKINDATA";
}

void CMainFrame::OnTreeReady() {
    ApplySkinRow();
    PlaceWindow();
    ReportPopupShown(m_nVariant);
}

void CMainFrame::ApplySkinRow() noexcept {
    const PopupSkinRow* row = PopupSkinRowFor(m_nVariant);
    if (!row)
        return;
    m_strBkImage = row->szBkImage;
    m_strBuyPos = row->szBuyPos;
    m_strBuyWidth = row->szBuyWidth;
    m_strBuyHeight = row->szBuyHeight;
    m_strBuyNormalImage = row->szBuyNormalImage;
    m_strBuyHotImage = row->szBuyHotImage;
    m_strBuyPushedImage = row->szBuyPushedImage;

    Tamsk::CWindowManagerUI& manager = m_pm;
    if (CControlUI* main = manager.FindControlByName(L"vec_main"))
        main->ApplyAttribute(L"bkimage", m_strBkImage.Text());
    if (CControlUI* buy = manager.FindControlByName(kBuyButton)) {
        // A floating control's "pos" with two numbers is its offset in the parent; the size follows.
        buy->ApplyAttribute(L"pos", m_strBuyPos.Text());
        buy->ApplyAttribute(L"width", m_strBuyWidth.Text());
        buy->ApplyAttribute(L"height", m_strBuyHeight.Text());
        buy->ApplyAttribute(L"normalimage", m_strBuyNormalImage.Text());
        buy->ApplyAttribute(L"hotimage", m_strBuyHotImage.Text());
        buy->ApplyAttribute(L"pushedimage", m_strBuyPushedImage.Text());
    }
}

void CMainFrame::PlaceWindow() noexcept {
    const int screenWidth = ::GetSystemMetrics(SM_CXFULLSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYFULLSCREEN);
    RECT rc = {};
    ::GetWindowRect(m_hWnd, &rc);
    // Placed without activation; the entry's show does not activate it either.
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, screenWidth - (rc.right - rc.left),
                   screenHeight - (rc.bottom - rc.top), 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CMainFrame::OnNcHitTestMessage(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM lParam, bool& /*bHandled*/) {
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hWnd, &pt);
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    const Tamsk::CWindowManagerUI& manager = m_pm;
    const Tamsk::CDpiScaleUI& scale = manager.Scale();
    return PopupHitTest(pt, client, ::IsZoomed(m_hWnd) != FALSE, scale.Edges(manager.SizeBorders()),
                        scale.Edges(manager.DragArea()), [&manager](POINT at) -> LPCWSTR {
                            const CControlUI* control = manager.FindControlAt(at);
                            return control ? control->ClassName() : nullptr;
                        });
}

LRESULT CMainFrame::OnLButtonDownMessage(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                         bool& bHandled) {
    // The press belongs to the window manager, which turns it into the buttons' events.
    bHandled = false;
    return 0;
}

LRESULT CMainFrame::OnCloseMessage(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& bHandled) {
    // Never destroyed by a close: a window gone without its action would leave the loop waiting.
    bHandled = true;
    OnCloseClicked();
    return 0;
}

LRESULT CMainFrame::OnDestroyMessage(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& bHandled) {
    bHandled = false;
    // Destroyed some other way before any action: nothing else would ever end the message loop.
    if (!m_bActionTaken) {
        m_bActionTaken = true;
        ::PostQuitMessage(0);
    }
    return 0;
}

bool CMainFrame::OnDefaultKey(WPARAM key) {
    if (key != VK_ESCAPE)
        return false;
    OnCloseClicked();
    return true;
}

void CMainFrame::OnNotify(Tamsk::TNotifyMsgUI& msg) {
    if (msg.strType == L"click") {
        const CUIString name = msg.pSender ? msg.pSender->GetName() : CUIString();
        if (name == kCloseButton) {
            OnCloseClicked();
            return;
        }
        if (name == kBuyButton) {
            OnBuyClicked();
            return;
        }
    }
    WindowImplBase::OnNotify(msg);
}

bool CMainFrame::BeginAction() noexcept {
    // Closes and clicks queued during the pause arrive after it: they find the action taken.
    if (m_bActionTaken)
        return false;
    m_bActionTaken = true;
    Show(false, true);
    return true;
}

void CMainFrame::EndAction() noexcept {
    // The UI thread gives the report in flight its time here; the window is already hidden.
    ::Sleep(kReportGraceMs);
    ::PostQuitMessage(0);
}

void CMainFrame::OnCloseClicked() noexcept {
    if (!BeginAction())
        return;
    ReportCloseClicked(m_nVariant);
    EndAction();
}

void CMainFrame::OnBuyClicked() noexcept {
    if (!BeginAction())
        return;
    ReportBuyClicked(m_nVariant);
    CPopConfigure& config = GetPopConfigure();
    switch (m_nVariant) {
    case PopupVariant::Benefit:
        if (HWND host = FindHostWindow()) {
            ::SetForegroundWindow(host);
            // Sent, not posted, but a host that does not answer in time is given up on: "lfl" is stamped
            // and the run ends all the same.
            DWORD_PTR reply = 0;
            (void)::SendMessageTimeoutW(host, kHostMessage, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                        kHostReplyTimeoutMs, &reply);
        }
        config.StampClick(L"lfl");
        break;
    case PopupVariant::Renewal:
        OpenPayPage();
        config.StampClick(L"xf");
        break;
    case PopupVariant::Upgrade:
        OpenPayPage();
        config.StampClick(L"cz");
        break;
    case PopupVariant::None:
        break;
    }
    EndAction();
}
