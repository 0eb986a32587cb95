/*
 * Answers questions about names and encodings from the face's own name table and the standard
 * encodings, and turns requests that need the missing font's program into exception 1170005.
 * Unknown names and ids fall back to .notdef with a warning, so decoding can go on.
 */
#include "FONT/FONT_StubFace.h"

#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

FONT_StubFace::FONT_StubFace(const std::string& name)
    : FONT_FaceBase(name), m_names(std::make_unique<FONT_GlyphNameTable>()) {}

FONT_StubFace::~FONT_StubFace() = default;

void FONT_StubFace::ThrowMissing() const {
    std::vector<std::string> parameters{GetName()};
    GLIB_OStringStream os;
    os << "Missing font: " << GetName();
    throw FONT_Exception(1170005, parameters, os.str().c_str(), __FILE__, __LINE__);
}

void FONT_StubFace::FillEncoding(int encodingType, FONT_WordTable& table) {
    // Type 0 raises the missing-font error before the table is touched; other types go to the
    // standard encodings.
    if (encodingType == 0) ThrowMissing();
    FONT_FillStandardEncoding(encodingType, table);
}

std::uint16_t FONT_StubFace::GetNameID(const std::string& glyphName) {
    std::uint16_t id = m_names->Find(glyphName);
    // Callers get 0, not the table's kNoName marker.
    if (id == FONT_GlyphNameTable::kNoName) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "Unknown glyph name: " << glyphName << ", returning .notdef");
        return 0;
    }
    return id;
}

std::string FONT_StubFace::GetGlyphName(std::uint16_t nameID) {
    const char* name = m_names->GetName(nameID);
    // Tested first because a std::string cannot be made from a null pointer.
    if (!name) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "Unknown string identifier " << nameID << ", returning .notdef");
        return ".notdef";
    }
    return name;
}

void FONT_StubFace::GetGlyphOutline(GRPH_Path& path) { ThrowMissing(); }

std::pair<double, double> FONT_StubFace::GetGlyphMetrics() { ThrowMissing(); }
