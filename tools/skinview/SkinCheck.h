// The skin checker: reads a skin document the way the dialog builder does, following "Include" elements
// and child-layout documents, and reports what the framework will refuse, ignore or misread, each with
// its file, line and column in the document as written.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Tamsk {
class CControlUI;
}

namespace SkinCheck {

enum class ESeverity { Error, Warning, Note };

struct TFinding {
    std::wstring file;
    int line = 0;   // 1-based; 0 when the finding is about the file as a whole
    int column = 0; // 1-based, in UTF-16 code units
    ESeverity severity = ESeverity::Warning;
    std::wstring code;
    std::wstring message;
};

// Checks the named document of the skin source that the process-wide resource settings name (folder or
// archive, as for a preview). Findings come in document order, the documents in the order they are read.
std::vector<TFinding> CheckSkin(const std::wstring& document);

// "file:line:col: severity: message [code]", the compiler convention editors understand.
std::wstring FormatFinding(const TFinding& finding);
// A JSON array of objects with file, line, column, severity, code and message.
std::string FormatFindingsJson(const std::vector<TFinding>& findings);
// 1 when any finding is an error or a warning, else 0.
int ExitCodeFor(const std::vector<TFinding>& findings);

// How an attribute's value is read.
enum class EValueFormat {
    Text,            // taken whole
    Int,             // one integer
    IntPair,         // two integers (a size)
    IntQuad,         // four integers (a rectangle, "relativepos")
    Colour,          // hexadecimal AARRGGBB, optional '#', no leading white space
    FillColour,      // as Colour with leading white space skipped; alpha 0 paints nothing
    Bool,            // "true" or anything else
    ImageDescriptor, // a picture name or key='value' pairs
    Picture,         // a picture file name
    AttributeList,   // name="value" pairs for a scroll bar
    FontIndex,       // an index into the skin's "Font" elements
    Document,        // a skin document name
    BorderSize,      // one integer, or four with commas
    Position,        // "pos": four integers, the last two may be left to "width" and "height"
};

// What the framework knows of one attribute: false when the element ignores it. control is the element's
// control (its class with its base classes decides); null asks about the "Window" element.
bool LookupAttribute(Tamsk::CControlUI* control, const wchar_t* name, EValueFormat& format);

} // namespace SkinCheck
