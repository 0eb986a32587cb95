#pragma once
// Texts of the merge plug-in. Names and paths of documents are narrow texts
// in UTF-8, as the host and the file system give them (converted with the
// base library's GLIB_OsText and GLIB_OsTextToWide); the operations and
// reports take wide texts; the names of layers are PDF text strings.
#include <string>

#include "GLIB/GLIB_OsText.h"

// The bytes of a PDF text string for a UTF-8 text: the text itself when it is
// plain ASCII, else its UTF-16 form.
std::string DMRG_PDFText(const std::string& text);
