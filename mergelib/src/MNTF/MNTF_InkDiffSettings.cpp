/*
 * Sets the defaults of an ink comparison and builds layer names in wide text, encoding them as PDF
 * text only at the end.
 */
#include "MNTF/MNTF_InkDiffSettings.h"

#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_TextString.h"
#include "MNTF/MNTF_CompareSettings.h"

MNTF_InkDiffSettings::MNTF_InkDiffSettings()
    : m_layerName("Ink Differences"),
      m_layerNameFormat("%ink   (\xB1%diff%)"),
      m_tolerance(MNTF_MatchOptions::kDefaultTintTolerance),
      m_resolution(150.0),
      m_highlightColor(MNTF_DefaultHighlightColor()) {}

namespace {

// Leaves the text as it is when the placeholder does not occur.
void ReplaceFirst(std::wstring& text, const std::wstring& placeholder, const std::wstring& value) {
    std::size_t at = text.find(placeholder);
    if (at != std::wstring::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

// With the default format, ink "Cyan" and difference "5" give "Cyan   (±5%)"; the plus-minus sign
// is not ASCII, so that name comes out as UTF-16BE.
std::string MNTF_InkDiffSettings::FormatLayerName(const std::string& ink, const std::string& difference) const {
    std::wstring name = GLOB_TextString(m_layerNameFormat).ToWide();
    ReplaceFirst(name, L"%ink", ink.empty() ? std::wstring(L"?") : GLIB_ToWide(ink));
    ReplaceFirst(name, L"%diff", difference.empty() ? std::wstring(L"0") : GLIB_ToWide(difference));
    return MNTF_ToPdfText(name);
}

std::string MNTF_ToPdfText(const std::wstring& text) {
    return GLIB_HasNonAscii(text) ? GLOB_EncodeTextString(text) : GLIB_ToNarrow(text);
}
