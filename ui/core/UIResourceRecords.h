// The window manager's resource records, read by the controls and the renderer: one font, one decoded
// image. Each record owns its handle.
#pragma once

#include <windows.h>

#include "ui/core/UIBase.h"
#include "ui/core/UIGdiHandles.h"

namespace Tamsk {

// One font of a manager; the record owns the font handle.
struct TFontDataUI {
    CUniqueFontUI hFont;
    CUIString strFaceName;
    int nSize = 0;
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    TEXTMETRICW tm = {};
};

// One decoded image of a manager's cache; the record owns the bitmap.
struct TImageDataUI {
    CUniqueBitmapUI hBitmap;
    int nWidth = 0;
    int nHeight = 0;
    bool bAlphaChannel = false;
    CUIString strResType;
    DWORD dwMask = 0;
};

} // namespace Tamsk
