// The skin checker: reads a skin document the way the dialog builder does, following "Include" elements
// and child-layout documents, and reports what the framework will refuse, ignore or misread, each with
// its file, line and column in the document as written.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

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

// How an attribute's value is read, as far as a check tells the forms apart.
enum class EValueFormat {
    Text,       // taken whole (also texts searched for keywords)
    Char,       // only the first character counts
    Int,        // one integer
    IntPair,    // two integers (a size)
    IntQuad,    // four integers (a rectangle, "relativepos")
    Position,   // "pos": four integers, of which "width" and "height" after it may stand for the last two
    BorderSize, // one integer, or four when the text holds a comma
    Colour,     // hexadecimal AARRGGBB, optional '#', no leading white space
    FillColour, // a colour that fills an area: alpha 0 paints nothing
    Bool,       // "true" or anything else
    ImageDescriptor, // a picture name or key='value' pairs
    Picture,         // a picture file name
    AttributeList,   // name="value" pairs for the container's scroll bar
    FontIndex,       // an index into the skin's "Font" elements
    Document,        // a skin document name
    Ignored,         // accepted and ignored
};

// What the framework knows of one attribute of the element with this tag (a control's class with its base
// classes; a null tag stands for the "Window" element): false when the element ignores the attribute.
bool LookupAttribute(const wchar_t* tag, const wchar_t* name, EValueFormat& format);

} // namespace SkinCheck
