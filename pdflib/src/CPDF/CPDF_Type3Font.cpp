/*
 * Represents a font whose glyphs are content streams rather than outlines. A shown string is cut
 * into single bytes; each byte is a code that the Encoding's Differences turn into a glyph name,
 * and the name selects a stream in CharProcs. Widths and the bounding box are in glyph space and
 * go through FontMatrix before callers use them. Because a glyph's stream can show text in the
 * same font again, CPDF_Type3GlyphScope keeps a shared stack of running fonts and limits the
 * nesting; a caller holds one while it runs a glyph's stream.
 */
#include "CPDF/CPDF_Type3Font.h"

#include <sstream>
#include <vector>

#include "CPDF/CPDF_FontEncoding.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_GeometryArrays.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

// The unsigned char makes this a one-byte code, the only kind DecodeString produces.
const FONT_CMap::Code kType3SpaceCode(static_cast<unsigned char>(32));

// A code longer than four bytes does not fit in 32 bits and counts as code 0, so it gets the width
// of code 0.
std::uint32_t CodeValue(const FONT_CMap::Code& code) { return code.GetLength() <= 4 ? code.ToDWord() : 0; }

// The four checks of a number array of the given length.
bool ValidateNumberArray(const GLOB_Object& dict, const char* key, int length, const char* reals,
                         CPDF_ValidationStream& vs) {
    // The checks run from presence to type to length to elements, each relying on the one before;
    // the first failure is reported and ends the run. The reals argument is the middle part of the
    // message about a wrong element, which differs between the callers.
    GLOB_Object v;
    if (!dict.Lookup(key, v)) {
        vs << std::string("The dictionary is missing the required ") + key + " key";
        return false;
    }
    if (v.GetType() != GLOB_TypeArray) {
        vs << std::string("The dictionary's ") + key + " value is not an array: " + CPDF_DumpText(v) + " of type " +
                  GLOB_Object::TypeName(v.GetType());
        return false;
    }
    if (v.Length() != length) {
        vs << std::string("The dictionary's ") + key + " value is not " + std::to_string(length) +
                  " coordinate array, found " + std::to_string(v.Length()) + " coordinates: " + CPDF_DumpText(v);
        return false;
    }
    for (int i = 0; i < length; ++i) {
        GLOB_Object e = v.GetAt(i);
        if (!iCPDF_IsNumber(e)) {
            vs << std::string("The dictionary's ") + key + reals + CPDF_DumpText(e) + " of type " +
                      GLOB_Object::TypeName(e.GetType()) + " at index " + std::to_string(i);
            return false;
        }
    }
    return true;
}

}  // namespace

// The base constructor sets up the dictionary, and the setters then write into it, so the
// arguments end up as dictionary entries. No check is made here; Validate does that on request.
CPDF_Type3Font::CPDF_Type3Font(std::int32_t first, std::int32_t last, const GLOB_Object& widths,
                               const GLOB_Object& charProcs, const GRPH_Rect& bbox, const GRPH_Matrix& fontMatrix,
                               const GLOB_Object& encoding, const GLOB_Doc* doc)
    : CPDF_FontCore("Type3", doc) {
    SetWidths(first, last, widths);
    SetCharProcs(charProcs);
    SetFontBBox(bbox);
    SetFontMatrix(fontMatrix);
    SetEncoding(encoding);
}

CPDF_Type3Font::~CPDF_Type3Font() { m_glyphNames.clear(); }

// A missing or malformed BaseFont gives an empty string rather than an error, which lets the
// nesting message in CPDF_Type3GlyphScope name the font without failing itself.
std::string CPDF_Type3Font::GetBaseFont() {
    GLOB_Object base = GetDictionary().Get("BaseFont");
    return base.GetType() == GLOB_TypeName ? base.GetName() : std::string();
}

GLOB_Object CPDF_Type3Font::GetFontDescriptor() {
    GLIB_THROW(CPDF_Exception, 1128031, "Font descriptors are not available for type 3 fonts");
}

void CPDF_Type3Font::SetFontDescriptor(const GLOB_Object&) {
    GLIB_THROW(CPDF_Exception, 1128031, "Font descriptors are not defined for type 3 fonts");
}

GRPH_Matrix CPDF_Type3Font::GetFontMatrix() const {
    GRPH_Matrix m;
    GLOB_GetMatrix(GetDictionary().Get("FontMatrix"), m);
    return m;
}

void CPDF_Type3Font::SetFontMatrix(const GRPH_Matrix& matrix) {
    GLOB_Doc doc = GetDictionary().GetDoc();
    PutKey("FontMatrix", GLOB_MakeMatrixArray(matrix, &doc));
}

void CPDF_Type3Font::SetFontBBox(const GRPH_Rect& box) {
    GLOB_Doc doc = GetDictionary().GetDoc();
    PutKey("FontBBox", GLOB_MakeRectArray(box, &doc));
}

GRPH_Rect CPDF_Type3Font::GetFontBBoxInGlyphSpace() const {
    GRPH_Rect box(0, 0, 0, 0);
    GLOB_GetRect(GetDictionary().Get("FontBBox"), box);
    return box;
}

// The stored box is in glyph space. With a FontMatrix of 0.001 0 0 0.001 0 0, a box of 0 0 1000
// 800 becomes 0 0 1 0.8.
GRPH_Rect CPDF_Type3Font::GetFontBBox() {
    GRPH_Rect box = GetFontBBoxInGlyphSpace();
    box.TransformCorners(GetFontMatrix());
    return box;
}

// Expects a glyph name, not a code; GetGlyphContent first maps the code with GetGlyphName.
GLOB_StreamData CPDF_Type3Font::GlyphAsStream(const std::string& glyphName) const {
    GLOB_Object proc = GetCharProcs().Get(glyphName);
    if (proc.GetType() != GLOB_TypeStream)
        GLIB_THROW(CPDF_Exception, 1128032,
                   "The type 3 font's glyph procedure " << glyphName << " is not a stream: " << CPDF_DumpText(proc));
    return proc.GetStreamData();
}

CPDF_ResourcesDict CPDF_Type3Font::GetResources() const { return CPDF_ResourcesDict(GetDictionary().Get("Resources")); }

void CPDF_Type3Font::BuildGlyphNameMap() {
    // Without an Encoding the map stays empty, and every code is then nameless.
    if (!HasEncoding()) return;
    CPDF_FontEncoding encoding(GetEncoding());
    CPDF_FontEncoding::DifferencesIterator it(encoding);
    std::uint16_t code = 0;
    std::string name;
    // Assigning by code means that a code listed twice in Differences keeps its last name. Steps
    // for which Next returns false add nothing.
    while (it.HasNext())
        if (it.Next(code, name)) m_glyphNames[code] = name;
}

// The map is built on the first request and then answers without reading the Encoding again. While
// it is empty, each call tries to build it anew. An unmapped code gives an empty string, which
// GetGlyphContent treats as an error and IsSpaceGlyph as not a space.
std::string CPDF_Type3Font::GetGlyphName(std::uint32_t code) {
    if (m_glyphNames.empty()) BuildGlyphNameMap();
    auto found = m_glyphNames.find(code);
    return found == m_glyphNames.end() ? std::string() : found->second;
}

void CPDF_Type3Font::DecodeString(const std::string& bytes, CPDF_GlyphList& glyphs) {
    glyphs.MakeUnique();
    glyphs.Clear();
    glyphs.Reserve(bytes.size());
    for (char c : bytes) {
        // char may be signed, so byte 0xE9 could arrive as -23; the cast makes it code 233. The
        // same number serves as code and as CID value, since no CMap is involved.
        unsigned char b = static_cast<unsigned char>(c);
        glyphs.Append(CPDF_Glyph(FONT_CMap::Code(b), FONT_CMap::CIDValue(b)));
    }
}

CPDF_Displacement CPDF_Type3Font::GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing,
                                                       double wordSpacing) {
    double w = GetWidth(static_cast<std::int32_t>(CodeValue(glyph.GetCode())));
    GRPH_Matrix m = GetFontMatrix();
    // A width is a distance along x, so only a and b of the matrix apply and its translation is
    // left out. A width of 500 with a = 0.001 and b = 0 moves by 0.5.
    double x = m.a * w, y = m.b * w;
    // Spacing is added after the matrix, as it is not in glyph space; charSpacing 0.2 makes the
    // 0.5 above 0.7. Adding it earlier would scale it down to almost nothing.
    x += charSpacing;
    // Word spacing depends on the code being 32, whatever glyph name the Encoding gives that code.
    if (glyph.GetCode() == kType3SpaceCode) x += wordSpacing;
    return CPDF_Displacement(x, y);
}

// Widths and spacing are summed apart, so the matrix is applied once to the total; as the mapping
// is linear, this equals adding the glyphs' displacements, apart from rounding. Widths 500 and 250
// for a letter and a space, a = 0.001, charSpacing 0.1 and wordSpacing 0.3 give 0.75 + 0.5 = 1.25.
CPDF_Displacement CPDF_Type3Font::GetStringDisplacement(const std::string& bytes, double charSpacing,
                                                        double wordSpacing) {
    double total = 0, spacing = 0;
    for (char c : bytes) {
        unsigned char b = static_cast<unsigned char>(c);
        total += GetWidth(b);
        spacing += charSpacing + (b == 32 ? wordSpacing : 0.0);
    }
    GRPH_Matrix m = GetFontMatrix();
    return CPDF_Displacement(m.a * total + spacing, m.b * total);
}

// Goes by the name in the Encoding, unlike the word spacing above: a code other than 32 named
// space counts here but gets no word spacing.
bool CPDF_Type3Font::IsSpaceGlyph(const CPDF_Glyph& glyph) {
    return GetGlyphName(static_cast<std::uint32_t>(glyph.GetInteger())) == "space";
}

void CPDF_Type3Font::AppendGlyphPath(const CPDF_Glyph&, const GRPH_Matrix&, GRPH_Path&) {
    GLIB_THROW(CPDF_Exception, 1128031,
               "Glyph outlines are not available for type 3 fonts " << "-  use the GlyphAsStream() method");
}

// Leads from glyph to name to stream and throws 1128032 if either step fails.
CPDF_GlyphContent CPDF_Type3Font::GetGlyphContent(const CPDF_Glyph& glyph, const GRPH_Matrix& textMatrix,
                                                  int renderMode, const GLOB_Object& resources) {
    std::string name = GetGlyphName(static_cast<std::uint32_t>(glyph.GetInteger()));
    if (name.empty()) {
        GLIB_OStringStream code;
        glyph.GetCode().WriteHex(code);
        GLIB_THROW(CPDF_Exception, 1128032,
                   "No glyph is defined for character code " << code.str() << " in the type 3 font's encoding dictionary");
    }
    CPDF_GlyphContent content;
    content.stream = GlyphAsStream(name);
    // The font's own Resources win; the caller's are a fallback for fonts that have none, so that
    // names used in the glyph's stream can still be found.
    content.resources = HasResources() ? GetDictionary().Get("Resources") : resources;
    content.isProcedure = true;
    content.fontMatrix = GetFontMatrix();
    return content;
}

bool CPDF_Type3Font::ValidateFontBBox(CPDF_ValidationStream& vs) {
    return ValidateNumberArray(GetDictionary(), "FontBBox", 4, " value is not an array of reals, found: ", vs);
}

bool CPDF_Type3Font::ValidateFontMatrix(CPDF_ValidationStream& vs) {
    return ValidateNumberArray(GetDictionary(), "FontMatrix", 6, " value is not an array or reals, found: ", vs);
}

// Collects all the problems it finds instead of stopping at the first, so one run can report on
// both CharProcs and Encoding.
bool CPDF_Type3Font::ValidateCharProcsAndEncoding(CPDF_ValidationStream& vs) {
    bool ok = true;
    const GLOB_Object& dict = GetDictionary();
    GLOB_Object procs;
    if (!dict.Lookup("CharProcs", procs)) {
        vs << "The dictionary is missing the required CharProcs key";
        ok = false;
    } else if (procs.GetType() != GLOB_TypeDict) {
        vs << "The Font's CharProcs value is not a dictionary: " + CPDF_DumpText(procs) + " of type " +
                  GLOB_Object::TypeName(procs.GetType());
        ok = false;
    }
    GLOB_Object encoding;
    if (dict.Lookup("Encoding", encoding)) {
        std::string text;
        if (!CPDF_FontEncoding::Validate(encoding, &text)) {
            vs << text;
            // Differences is required because BuildGlyphNameMap takes names from nowhere else;
            // without it no code would reach a glyph.
            ok = false;
        } else if (!CPDF_FontEncoding(encoding).HasDifferences()) {
            vs << "Font's Encoding dictionary is missing the required Differences array";
            ok = false;
        }
    } else {
        vs << "Font dictionary is missing the required Encoding dictionary";
        ok = false;
    }
    // The type is tested first, since procs may be absent or of another type at this point and its
    // keys can be counted only in a dictionary.
    if (procs.GetType() == GLOB_TypeDict && procs.CountKeys() == 0) {
        vs << "The CharProcs dictionary is empty.";
        ok = false;
    }
    return ok;
}

bool CPDF_Type3Font::Validate(std::string* messages) {
    std::string local;
    // The result is read from the stream, so a local text stands in when the caller wants no
    // messages.
    CPDF_ValidationStream vs(messages ? messages : &local);
    // A failure in the core checks ends validation. The later checks all run, and their return
    // values can be ignored because each failure leaves text in vs, which the last line tests.
    if (!ValidateCore(vs)) return false;
    const GLOB_Object& dict = GetDictionary();
    GLOB_Object base;
    if (dict.Lookup("BaseFont", base) && base.GetType() != GLOB_TypeName)
        vs << "Font dictionary has an invalid BaseFont key: " + CPDF_DumpText(base) + " of type " +
                  GLOB_Object::TypeName(base.GetType());
    ValidateWidths(vs);
    ValidateFontBBox(vs);
    ValidateFontMatrix(vs);
    ValidateCharProcsAndEncoding(vs);
    GLOB_Object resources;
    if (dict.Lookup("Resources", resources) && resources.GetType() != GLOB_TypeDict)
        vs << "Font dictionary has an invalid Resources dictionary: " + CPDF_DumpText(resources) + " of type " +
                  GLOB_Object::TypeName(resources.GetType());
    return vs.IsEmpty();
}

namespace {

// The Type 3 font dictionaries whose glyph procedures are running, innermost
// last (the host runs one thread).
std::vector<GLOB_Object>& RunningGlyphFonts() {
    static std::vector<GLOB_Object> running;
    return running;
}

}  // namespace

// Compares dictionaries rather than font objects, so separate objects over one dictionary count
// together. With fonts A, B, A running, the count for A is 2, even though B lies between.
int CPDF_Type3Font::GetGlyphNesting() const {
    int n = 0;
    for (const GLOB_Object& d : RunningGlyphFonts()) n += IsSameDictionary(d) ? 1 : 0;
    return n;
}

CPDF_Type3GlyphScope::CPDF_Type3GlyphScope(CPDF_Type3Font& font) : m_dict(font.GetDictionary()) {
    // The test must come before the push: when a constructor throws, its destructor does not run,
    // and an entry pushed earlier would stay on the stack. At the limit itself a further scope is
    // refused, so at most kMaxGlyphNesting scopes exist for one font.
    if (font.GetGlyphNesting() >= CPDF_Type3Font::kMaxGlyphNesting)
        GLIB_THROW(CPDF_Exception, 1128032,
                   "The type 3 font " << font.GetBaseFont() << " uses itself in its glyph procedures more than "
                                      << CPDF_Type3Font::kMaxGlyphNesting << " levels deep");
    RunningGlyphFonts().push_back(m_dict);
}

// Removes the innermost entry without comparing it with m_dict, so scopes must end in the reverse
// order of their creation, as local variables do, also when an exception unwinds them.
CPDF_Type3GlyphScope::~CPDF_Type3GlyphScope() {
    auto& running = RunningGlyphFonts();
    if (!running.empty()) running.pop_back();
}
