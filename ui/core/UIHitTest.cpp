/*
 * Classifies a client point for WM_NCHITTEST from rectangles alone: outside a maximised window the
 * size borders win, corners first; a caption point drags the window unless no control lies under
 * it or its class is in the keep-mouse list; anything else is client.
 */
#include "ui/core/UIHitTest.h"

#include <cwchar>

namespace Tamsk {

namespace {

bool KeepsMouse(LPCWSTR className, const wchar_t* const* keepMouse, int keepMouseCount) noexcept {
    for (int i = 0; i < keepMouseCount; ++i) {
        if (_wcsicmp(className, keepMouse[i]) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

LRESULT NonClientHitTest(POINT pt, const RECT& client, bool zoomed, const RECT& sizeBox, const RECT& caption,
                         const wchar_t* const* keepMouse, int keepMouseCount,
                         const std::function<LPCWSTR(POINT)>& classAt) {
    if (!zoomed) {
        // The left and right of sizeBox and caption are insets from the client edges, while
        // caption's top and bottom are absolute y values: with client right 800 and sizeBox right
        // 4, x 797 is a right edge.
        const bool left = pt.x < client.left + sizeBox.left;
        const bool right = pt.x > client.right - sizeBox.right;
        if (pt.y < client.top + sizeBox.top) {
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        }
        if (pt.y > client.bottom - sizeBox.bottom) {
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        }
        if (left) {
            return HTLEFT;
        }
        if (right) {
            return HTRIGHT;
        }
    }
    const bool inDragArea = pt.x >= client.left + caption.left && pt.x < client.right - caption.right &&
                            pt.y >= caption.top && pt.y < caption.bottom;
    if (inDragArea && classAt) {
        const LPCWSTR className = classAt(pt);
        if (className != nullptr && !KeepsMouse(className, keepMouse, keepMouseCount)) {
            return HTCAPTION;
        }
    }
    return HTCLIENT;
}

} // namespace Tamsk
