#pragma once
// What a sub-command reads back from its documents to judge its result:
// whether the inputs' pages agree, and what the plug-in's report notes say
// it could not do.
#include <string>
#include <vector>

#include "UI/UI_Types.h"

namespace pdfhost {

// Whether the documents' pages agree in number, size and rotation.
bool SamePageShapes(AVDoc a, AVDoc b);

// What the report notes (of that /Name) say the plug-in could not do, page
// by page ("page 2: ..."): a page whose font could not be found, whose inks
// could not be separated or that holds damaged objects was compared (or
// merged) only in part.
std::vector<std::string> ReportProblems(AVDoc result, const char* noteName);

}  // namespace pdfhost
