// Whether the user is busy with something a popup must not interrupt: a full-screen game, video or
// presentation. Notifications on Windows stay away then, and so does the popup.
#pragma once

#include <windows.h>

// The window, other than the desktop and shell windows, covers the whole of its monitor and has neither
// caption bit (a maximised window with a caption is not full-screen).
[[nodiscard]] bool IsFullScreenWindow(HWND window) noexcept;

// The shell reports busy, a full-screen Direct3D program or presentation mode, or the foreground window
// is full-screen.
[[nodiscard]] bool IsUserBusy() noexcept;
