#pragma once
// The skinned window's answer to WM_NCHITTEST, apart from any window so that it can be tested alone.

#include <windows.h>

#include <functional>

namespace Tamsk {

// pt and client are in client coordinates. Outside a maximised window the size borders come first
// (corners before edges); then a point in the drag area moves the window unless the control under it
// keeps the mouse: classAt names the class of that control (null when there is none) and is asked only
// for points in the drag area; keepMouse lists the classes that keep it, compared ignoring case.
[[nodiscard]] LRESULT NonClientHitTest(POINT pt, const RECT& client, bool zoomed, const RECT& sizeBox,
                                       const RECT& caption, const wchar_t* const* keepMouse,
                                       int keepMouseCount, const std::function<LPCWSTR(POINT)>& classAt);

} // namespace Tamsk
