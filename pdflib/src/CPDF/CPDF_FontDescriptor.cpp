/*
 * Reads and writes a font descriptor directly in its dictionary, with no copy of any value kept,
 * so a setter's change is seen by the next getter. The static Validate judges a raw object before
 * anyone wraps it; the getters do not call it and fall back to defaults where they can. Finding
 * the embedded program is the one lookup that can throw: it tries the font file keys in a fixed
 * order and lets CPDF_FontFile decide whether a stream is usable. CreateEmbeddedFace builds on
 * that lookup, and Write and Trace print what the getters return.
 */
#include "CPDF/CPDF_FontDescriptor.h"

#include <vector>

#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "FONT/FONT_FontFusionFace.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_GeometryArrays.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GRPH/GRPH_Point.h"

namespace {

// The order matters: both GetFontFile overloads try the keys from left to right and return the
// first stream that validates.
const char* const kFontFileKeys[3] = {"FontFile", "FontFile2", "FontFile3"};

}  // namespace

CPDF_FontDescriptor::CPDF_FontDescriptor(double ascent, double capHeight, double descent, std::int32_t flags,
                                         const GRPH_Rect& bbox, const std::string& fontName, double italicAngle,
                                         double stemV, const GLOB_Doc* doc) {
    GLOB_Doc target = doc ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    // The size 9 matches the nine keys put below, counting those written by SetFontBBox and
    // SetStemV. Those two setters work on m_object, so it must be assigned before they are called.
    m_object = target.NewDict(9, true);
    m_object.PutName("Type", "FontDescriptor");
    m_object.PutReal("Ascent", ascent);
    m_object.PutReal("CapHeight", capHeight);
    m_object.PutReal("Descent", descent);
    m_object.PutInteger("Flags", flags);
    SetFontBBox(bbox);
    m_object.PutName("FontName", fontName);
    m_object.PutReal("ItalicAngle", italicAngle);
    SetStemV(stemV);
}

// Collects every bad key before reporting, so one message names them all. The message is written
// only on failure; on success the caller's string keeps its old content.
bool CPDF_FontDescriptor::Validate(const GLOB_Object& object, std::string* message) {
    if (object.GetType() != GLOB_TypeDict) {
        if (message) *message = "The font descriptor object is not a dictionary";
        return false;
    }
    std::vector<std::string> bad;
    // An absent key passes; only a value that is present and not a number is listed.
    auto optionalNumber = [&](const char* key) {
        GLOB_Object v;
        if (object.Lookup(key, v) && !iCPDF_IsNumber(v)) bad.push_back(key);
    };
    // The default equals the expected name, so a descriptor without /Type passes.
    if (object.GetName(std::string("Type"), std::string("FontDescriptor")) != "FontDescriptor") bad.push_back("Type");
    optionalNumber("Ascent");
    optionalNumber("CapHeight");
    optionalNumber("Descent");
    GLOB_Object v;
    if (!object.Lookup("Flags", v) || v.GetType() != GLOB_TypeInteger) bad.push_back("Flags");
    // boxOk guards the loop as well as the result: elements are read only from an array of exactly
    // four, and the first that is not a number ends the loop. For [0 -200 1000 /x] it turns false
    // at i = 3, and the key is listed once.
    bool boxOk = object.Lookup("FontBBox", v) && v.GetType() == GLOB_TypeArray && v.Length() == 4;
    for (int i = 0; boxOk && i < 4; ++i) boxOk = iCPDF_IsNumber(v.GetAt(i));
    if (!boxOk) bad.push_back("FontBBox");
    if (!object.Lookup("FontName", v) || v.GetType() != GLOB_TypeName) bad.push_back("FontName");
    optionalNumber("ItalicAngle");
    optionalNumber("StemV");
    optionalNumber("AvgWidth");
    int streams = 0;
    for (const char* key : kFontFileKeys) {
        if (!object.Lookup(key, v)) continue;
        if (v.GetType() == GLOB_TypeStream)
            ++streams;
        else
            bad.push_back(key);
    }
    // At most one key may hold a stream. With streams under FontFile and FontFile3 the count is 2
    // and both are listed, since neither can be called the right one. Keys of another type were
    // listed in the loop above and are not added twice.
    if (streams > 1)
        for (const char* key : kFontFileKeys)
            if (object.Get(key).GetType() == GLOB_TypeStream) bad.push_back(key);
    for (const char* key : {"Leading", "MaxWidth", "MissingWidth", "StemH", "XHeight"}) optionalNumber(key);
    if (object.Lookup("CharSet", v) && v.GetType() != GLOB_TypeString) bad.push_back("CharSet");
    if (bad.empty()) return true;
    if (message) {
        std::string text = "The following required FontDescriptor dictionary keys are missing or invalid: ";
        for (std::size_t i = 0; i < bad.size(); ++i) text += (i ? ", " : "") + bad[i];
        *message = text;
    }
    return false;
}

GRPH_Rect CPDF_FontDescriptor::GetFontBBox() const {
    // The zero box is the result whenever GLOB_GetRect leaves it untouched.
    GRPH_Rect box(0, 0, 0, 0);
    GLOB_GetRect(m_object.Get("FontBBox"), box);
    return box;
}

void CPDF_FontDescriptor::SetFontBBox(const GRPH_Rect& box) {
    // The array is made in the document of the descriptor itself, so the dictionary does not refer
    // to an object of another document.
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("FontBBox", GLOB_MakeRectArray(box, &doc));
}

std::string CPDF_FontDescriptor::GetFontName() const { return m_object.GetName(std::string("FontName")); }

bool CPDF_FontDescriptor::TestFlags(std::int32_t mask) const {
    // True only when all bits of the mask are set. With Flags 32, a mask of 96 (kNonsymbolic and
    // kItalic) gives 32, not 96, and so false.
    return (m_object.GetInteger(std::string("Flags")) & mask) == mask;
}

// Changes the bits of the mask and keeps the rest: Flags 34 with kSerif switched off becomes 32.
// Setting kSymbolic does not clear kNonsymbolic; a caller that swaps them makes two calls.
void CPDF_FontDescriptor::SetFlag(std::int32_t mask, bool on) {
    std::int32_t flags = m_object.GetInteger(std::string("Flags"));
    SetFlags(on ? (flags | mask) : (flags & ~mask));
}

void CPDF_FontDescriptor::SetFlags(std::int32_t flags) { m_object.PutInteger("Flags", flags); }

void CPDF_FontDescriptor::SetStemV(double stemV) { m_object.PutReal("StemV", stemV); }

// Looks at the object types only and decodes nothing, so true does not promise that GetFontFile
// will accept the stream.
bool CPDF_FontDescriptor::HasEmbeddedFontFile() const {
    for (const char* key : kFontFileKeys)
        if (m_object.Get(key).GetType() == GLOB_TypeStream) return true;
    return false;
}

CPDF_FontFile CPDF_FontDescriptor::GetFontFile() const {
    for (const char* key : kFontFileKeys) {
        GLOB_Object stream = m_object.Get(key);
        if (stream.GetType() != GLOB_TypeStream) continue;
        int type = 0;
        // The type comes from the program's bytes and the stream dictionary, not from the key it
        // was found under. A stream that fails is skipped and the next key is tried.
        if (CPDF_FontFile::Validate(stream, &type, nullptr)) return CPDF_FontFile(type, stream);
    }
    GLIB_THROW(CPDF_Exception, 1128005, "The font descriptor does not contain a valid embedded font");
}

FONT_FontFusionFace* CPDF_FontDescriptor::CreateEmbeddedFace(const std::string& fontName) const {
    std::string program;
    // Called for the program bytes and for its exception; the returned file is not needed. The
    // extra byte lets a program over the maximum arrive longer than the maximum instead of being
    // cut to a size that looks allowed.
    GetFontFile(program, std::size_t{FONT_FontFusionFace::kMaxProgramSize} + 1);
    return FONT_CreateFaceFromProgram(program, fontName);
}

CPDF_FontFile CPDF_FontDescriptor::GetFontFile(std::string& program, std::size_t limit) const {
    for (const char* key : kFontFileKeys) {
        GLOB_Object stream = m_object.Get(key);
        if (stream.GetType() != GLOB_TypeStream) continue;
        int type = 0;
        if (CPDF_FontFile::Validate(stream, &type, nullptr, program, limit)) return CPDF_FontFile(type, stream);
    }
    // The last rejected stream may have left its bytes here; the caller must not find them after
    // the exception.
    program.clear();
    GLIB_THROW(CPDF_Exception, 1128005, "The font descriptor does not contain a valid embedded font");
}

// The two named types have their own keys and every other type goes to FontFile3. Only the chosen
// key is written, while Validate accepts a stream under just one of the three.
void CPDF_FontDescriptor::SetFontFile(const CPDF_FontFile& file) {
    const char* key = file.GetType() == CPDF_FontFile::kType1      ? "FontFile"
                      : file.GetType() == CPDF_FontFile::kTrueType ? "FontFile2"
                                                                    : "FontFile3";
    m_object.PutKey(key, file.GetStream());
}

CPDF_CharSet CPDF_FontDescriptor::GetCharSet() const {
    return CPDF_CharSet(m_object.GetString(std::string("CharSet"), std::string()));
}

std::ostream& CPDF_FontDescriptor::Write(std::ostream& os) const {
    auto number = [&](const char* key, const char* separator) {
        // An absent key prints as 0, the same as a stored zero.
        os << key << separator << m_object.GetReal(std::string(key), 0.0) << "\n";
    };
    os << "***Font Descriptor***\n";
    number("Ascent", "\t\t: ");
    number("CapHeight", "\t: ");
    number("Descent", "\t\t: ");
    os << "Flags" << "\t\t: " << m_object.GetInteger(std::string("Flags")) << "\n";
    GRPH_Rect box = GetFontBBox();
    os << "FontBBox" << "\t: ";
    os << GRPH_Point(box.x0, box.y0) << "-" << GRPH_Point(box.x1, box.y1);
    os << "\n";
    os << "FontName" << "\t: " << GetFontName() << "\n";
    number("ItalicAngle", "\t: ");
    number("StemV", "\t\t: ");
    number("AvgWidth", "\t: ");
    bool embedded = HasEmbeddedFontFile();
    os << "Font File is " << (embedded ? "" : "not ") << "Embedded\n";
    // Asked for only when a stream exists, because GetFontFile throws when there is none.
    if (embedded) os << GetFontFile() << "\n";
    number("Leading", "\t\t: ");
    number("MaxWidth", "\t: ");
    number("MissingWidth", "\t: ");
    number("StemH", "\t\t: ");
    number("XHeight", "\t\t: ");
    GetCharSet().Write(os);
    return os;
}

void CPDF_FontDescriptor::Trace() const {
    // The text is gathered first so that it goes out as a single trace message.
    GLIB_OStringStream os;
    os << "\n";
    Write(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), __FILE__, __LINE__);
}
