#pragma once
// Texts of the merge plug-in. Names and paths of documents are narrow texts
// in UTF-8, as the host and the file system give them; the operations and
// reports take wide texts; the names of layers are PDF text strings.
#include <string>

// UTF-8 to wide; a text that is not UTF-8 is read in the ANSI code page.
std::wstring DMRG_Widen(const std::string& text);
// Wide to UTF-8.
std::string DMRG_Narrow(const std::wstring& text);
// The bytes of a PDF text string for a UTF-8 text: the text itself when it is
// plain ASCII, else its UTF-16 form.
std::string DMRG_PDFText(const std::string& text);
