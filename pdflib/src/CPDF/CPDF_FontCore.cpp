/*
 * Implements what the font classes share: access to the font dictionary, character widths, naming,
 * validation and glyph content. The constructor reads the width range and the missing width from
 * the dictionary, and GetWidth then fills a cache one code at a time. Setters write to the
 * dictionary and refresh the values cached from it, so changes should go through them. Validation
 * methods append messages to a stream and return false on a fault. Glyph content is built from the
 * outline that AppendGlyphPath supplies.
 */
#include "CPDF/CPDF_FontCore.h"

#include <limits>
#include <string>

#include "CPDF/CPDF_FontDescriptor.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "FONT/FONT_FaceBase.h"
#include "FONT/FONT_FontFusionFace.h"
#include "FONT/FONT_Utils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Impl.h"
#include "GLOB/GLOB_ObjectID.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_ObjectWriter.h"
#include "GNRC/GNRC_Crc16.h"

namespace {

// Marks a cache slot whose width has not been read yet. Zero would not do, since it is a legal
// width.
constexpr double kUnset = std::numeric_limits<double>::max();

}  // namespace

std::string CPDF_DumpText(const GLOB_Object& object) {
    GLIB_OStringStream os;
    object.Dump(os);
    return os.str();
}

// Starts a new font with only /Type and /Subtype. Without a document the dictionary is made in the
// scratch document.
CPDF_FontCore::CPDF_FontCore(const std::string& subtype, const GLOB_Doc* doc) {
    GLOB_Doc target = doc ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    m_dict = target.NewDict(3, true);
    m_dict.PutName("Type", "Font");
    m_dict.PutName("Subtype", subtype);
}

// An object that is not a dictionary is kept without an error here; ValidateCore reports it later.
// The context is copied, so the caller's need not outlive the constructor.
CPDF_FontCore::CPDF_FontCore(const GLOB_Object& dict, const FONT_ResourceContext* context) : m_dict(dict) {
    if (context) m_context = *context;
    if (m_dict.GetType() != GLOB_TypeDict) return;
    ReadWidthsRange();
    GLOB_Object descriptor = m_dict.Get("FontDescriptor");
    if (descriptor.GetType() == GLOB_TypeDict) {
        GLOB_Object missing = descriptor.Get("MissingWidth");
        if (iCPDF_IsNumber(missing)) m_missingWidth = missing.GetReal();
    }
}

CPDF_FontCore::~CPDF_FontCore() = default;

// The defaults of 1 and 0 form an empty range, so a missing or non-integer bound usually leaves no
// cached codes. FirstChar 32 and LastChar 126 with 95 widths give 95 slots; with an array of only
// 10 elements there are 10, for codes 32 to 41.
void CPDF_FontCore::ReadWidthsRange() {
    m_widths = m_dict.Get("Widths");
    GLOB_Object first = m_dict.Get("FirstChar"), last = m_dict.Get("LastChar");
    m_firstCode = first.GetType() == GLOB_TypeInteger ? first.GetInteger() : 1;
    m_lastCode = last.GetType() == GLOB_TypeInteger ? last.GetInteger() : 0;
    m_widthCache.clear();
    // The cache covers the codes /Widths can hold (a damaged range never makes
    // it larger than the array).
    if (m_widths.GetType() == GLOB_TypeArray && m_lastCode >= m_firstCode) {
        // Computed in 64 bits, since the difference of two extreme 32-bit bounds would overflow.
        std::int64_t n = static_cast<std::int64_t>(m_lastCode) - m_firstCode + 1;
        n = std::min<std::int64_t>(n, m_widths.Length());
        m_widthCache.assign(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), kUnset);
    } else {
        m_firstCode = 1;
        m_lastCode = 0;
    }
}

std::string CPDF_FontCore::GetSubtype() const { return m_dict.GetName(std::string("Subtype")); }

// Codes outside the cache get the missing width. With a first code of 32, code 65 is looked up at
// index 33. An element is read from /Widths on first use and answered from its slot afterwards.
double CPDF_FontCore::GetWidth(std::int32_t code) {
    std::int64_t index = static_cast<std::int64_t>(code) - m_firstCode;
    if (index < 0 || index >= static_cast<std::int64_t>(m_widthCache.size())) return m_missingWidth;
    double& entry = m_widthCache[static_cast<std::size_t>(index)];
    // An exact comparison is right here, because kUnset is only ever assigned, never the result of
    // arithmetic.
    if (entry != kUnset) return entry;
    GLOB_Object w = m_widths.GetAt(static_cast<int>(index));
    if (w.GetType() == GLOB_TypeInteger)
        entry = w.GetInteger();
    else if (w.GetType() == GLOB_TypeReal)
        entry = w.GetReal();
    else
        entry = m_missingWidth;  // an element of another type
    return entry;
}

// Writes the three keys and then resets every slot, so that no width of the former array survives.
// A direct array is accepted with a warning.
void CPDF_FontCore::SetWidths(std::int32_t first, std::int32_t last, const GLOB_Object& widths) {
    if (!widths.IsIndirect())
        GLIB_TRACE(GLIB_TRACE_WARNING, "Creating a direct " << "Widths"
                                                           << "array in a font dictionary -- PDF specification "
                                                              "indicates that indirect references are preferred");
    m_dict.PutInteger("FirstChar", first);
    m_dict.PutInteger("LastChar", last);
    PutKey("Widths", widths);
    m_firstCode = first;
    m_lastCode = last;
    m_widths = m_dict.Get("Widths");
    std::int64_t n = static_cast<std::int64_t>(last) - first + 1;
    // A last code below the first gives a count of zero or less, which is clamped to an empty
    // cache.
    m_widthCache.assign(static_cast<std::size_t>(std::max<std::int64_t>(0, n)), kUnset);
}

void CPDF_FontCore::PutKey(const std::string& key, const GLOB_Object& value) { m_dict.PutKey(key, value); }

std::string CPDF_FontCore::GetBaseFont() { return m_dict.GetName(std::string("BaseFont")); }

void CPDF_FontCore::SetBaseFont(const std::string& name) {
    m_dict.PutName("BaseFont", name);
    // A negative value makes the next GetBaseFontKey compute the checksum again from the new name.
    m_baseFontKey = -1;
}

// The descriptor's name takes precedence, and /BaseFont serves when there is no descriptor or its
// name is empty. Either way the subset prefix is removed.
std::string CPDF_FontCore::GetFontName() {
    if (HasFontDescriptor()) {
        std::string name = CPDF_FontDescriptor(GetFontDescriptor()).GetFontName();
        if (!name.empty()) return FONT_Utils::StripSubsetPrefix(name);
    }
    return FONT_Utils::StripSubsetPrefix(GetBaseFont());
}

// Also brings the values derived from the descriptor into line: the missing width, which falls
// back to 0 when the key is not a number, and /BaseFont, which is overwritten with the
// descriptor's name without its subset prefix.
void CPDF_FontCore::SetFontDescriptorShared(const GLOB_Object& descriptor) {
    PutKey("FontDescriptor", descriptor);
    GLOB_Object stored = m_dict.Get("FontDescriptor");
    GLOB_Object missing = stored.Get("MissingWidth");
    m_missingWidth = iCPDF_IsNumber(missing) ? missing.GetReal() : 0.0;
    SetBaseFont(FONT_Utils::StripSubsetPrefix(CPDF_FontDescriptor(stored).GetFontName()));
}

// A failure is remembered and thrown again on later calls, so a damaged font program is not
// decoded over and over. The name is used for the face and for the error text.
FONT_FaceBase* CPDF_FontCore::CreateEmbeddedFace(const std::string& name) {
    if (m_embeddedFaceError) std::rethrow_exception(m_embeddedFaceError);
    try {
        return CPDF_FontDescriptor(GetFontDescriptor()).CreateEmbeddedFace(name);
    } catch (GLIB_Exception& e) {
        // Said with the font and the object of its program, which the
        // message of a stream that does not decode does not name.
        constexpr int kCancelCode = 1206003;
        // A cancellation says nothing about the font, so it passes on unchanged and is not
        // remembered; a later call can try again.
        if (e.GetCode() == kCancelCode) throw;
        std::string program = "the program of font " + name;
        try {
            const GLOB_Object descriptor = GetFontDescriptor();
            for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
                const GLOB_Object stream = descriptor.Get(key);
                // Only an indirect stream has an object number to report, so other values are
                // passed over and the next key is tried.
                if (stream.GetType() != GLOB_TypeStream || !stream.IsIndirect()) continue;
                const GLOB_ObjectID id = stream.GetObjectID();
                program += " (object " + std::to_string(id.GetNumber()) + " " + std::to_string(id.GetGeneration()) + ")";
                break;
            }
        } catch (const GLIB_Exception&) {
            // The font alone is named.
        }
        // The exception is caught by reference and changed before it is stored, so the stored one
        // and the one thrown now both carry the longer message.
        e.SetDeveloperMessage((program + ": " + e.GetDeveloperMessageNarrow()).c_str());
        m_embeddedFaceError = std::current_exception();
        throw;
    }
}

bool CPDF_FontCore::HasToUnicode() const { return m_dict.Get("ToUnicode").GetType() == GLOB_TypeStream; }

// Computes a CRC-16 of the /BaseFont name once and keeps it. A checksum lies between 0 and 65535,
// so a negative m_baseFontKey can stand for "not computed". A name written straight into the
// dictionary, not through SetBaseFont, goes unnoticed once the key is cached.
std::uint16_t CPDF_FontCore::GetBaseFontKey() {
    if (m_baseFontKey < 0) {
        GLOB_Object name = m_dict.Get("BaseFont");
        std::string text = name.GetType() == GLOB_TypeName ? name.GetName() : std::string();
        m_baseFontKey = GNRC_Crc16(0, text.data(), text.size());
    }
    return static_cast<std::uint16_t>(m_baseFontKey & 0xFFFF);
}

// This is the test by which the font cache recognises a dictionary. Objects with different
// implementations are never the same, two without one are, and otherwise the implementation
// decides.
bool CPDF_FontCore::IsSameDictionary(const GLOB_Object& object) const {
    if (m_dict.GetImpl() != object.GetImpl()) return false;
    if (!m_dict.GetImpl()) return true;
    return m_dict.GetImpl()->IsEqual(m_dict, object);
}

// Leaves the comparison to GLOB_Object::IsEqual, except that a font without an implementation
// equals only a null object.
bool CPDF_FontCore::IsEqualDictionary(const GLOB_Object& object) const {
    if (!m_dict.GetImpl()) return object.GetType() == GLOB_TypeNull;
    return GLOB_Object::IsEqual(m_dict, object);
}

// Both spacings are handed on for each glyph, so they count once per glyph and not once per
// string. An empty list gives (0, 0).
CPDF_Displacement CPDF_FontCore::GetGlyphsDisplacement(const CPDF_GlyphList& glyphs, double charSpacing,
                                                       double wordSpacing) {
    CPDF_Displacement sum(0, 0);
    for (const CPDF_Glyph& g : glyphs) {
        CPDF_Displacement d = GetGlyphDisplacement(g, charSpacing, wordSpacing);
        sum.x += d.x;
        sum.y += d.y;
    }
    return sum;
}

// Checks presence, then type, then value, and reports only the first fault. A null expected
// accepts any name.
bool CPDF_FontCore::ValidateNameKey(const GLOB_Object& dict, const std::string& key, const char* expected,
                                    CPDF_ValidationStream& vs) {
    GLOB_Object v;
    if (!dict.Lookup(key, v)) {
        vs << "The dictionary is missing the required " + key + " key";
        return false;
    }
    if (v.GetType() != GLOB_TypeName) {
        vs << "The dictionary's " + key + " value is not a name: " + CPDF_DumpText(v) + " of type " +
                  GLOB_Object::TypeName(v.GetType());
        return false;
    }
    if (expected && v.GetName() != expected) {
        vs << "The dictionary has an invalid " + key + " name value: " + CPDF_DumpText(v);
        return false;
    }
    return true;
}

bool CPDF_FontCore::ValidateCore(CPDF_ValidationStream& vs) {
    if (m_dict.GetType() != GLOB_TypeDict) {
        vs << std::string("The font object must be a dictionary, found: ") + GLOB_Object::TypeName(m_dict.GetType());
        return false;
    }
    bool ok = ValidateNameKey(m_dict, "Type", "Font", vs);
    // The call stands to the left of && so that it runs even after /Type has failed, and both
    // faults are reported.
    ok = ValidateNameKey(m_dict, "Subtype", nullptr, vs) && ok;
    return ok;
}

bool CPDF_FontCore::Validate(std::string* messages) {
    std::string local;
    // The stream needs a string to write to, so a caller that passes null has the messages
    // collected in a local and discarded.
    CPDF_ValidationStream vs(messages ? messages : &local);
    return ValidateCore(vs);
}

// Stops at the first fault, because each later check relies on the values accepted before it.
bool CPDF_FontCore::ValidateWidths(CPDF_ValidationStream& vs) {
    GLOB_Object first, last, widths;
    if (!m_dict.Lookup("FirstChar", first)) {
        vs << "The dictionary does not contain the required FirstChar key";
        return false;
    }
    // The type is tested first, so GetInteger is only called on an integer.
    if (first.GetType() != GLOB_TypeInteger || first.GetInteger() < 0 || first.GetInteger() > 255) {
        vs << std::string("The dictionary's FirstChar key specifies an illegal ") + GLOB_Object::TypeName(first.GetType()) +
                  " value '" + CPDF_DumpText(first) + "' -- must be an integer value between 0 and 255";
        return false;
    }
    const int firstChar = first.GetInteger();
    if (!m_dict.Lookup("LastChar", last)) {
        vs << "The dictionary does not contain the required LastChar key";
        return false;
    }
    if (last.GetType() != GLOB_TypeInteger || last.GetInteger() < firstChar || last.GetInteger() > 255) {
        vs << std::string("The dictionary's LastChar key specifies an illegal ") + GLOB_Object::TypeName(last.GetType()) +
                  " value '" + CPDF_DumpText(last) + "' -- must be an integer value between " +
                  std::to_string(firstChar + 1) + " and 255";
        return false;
    }
    if (!m_dict.Lookup("Widths", widths)) {
        vs << "The dictionary does not contain the required Widths key";
        return false;
    }
    if (widths.GetType() != GLOB_TypeArray) {
        vs << "The dictionary's Widths key must contain an indirect array";
        return false;
    }
    // Both bounds lie within 0 to 255 and are in order by now, so this is between 1 and 256. For
    // codes 32 to 126 it is 126 - 32 + 1 = 95.
    const int expected = last.GetInteger() - firstChar + 1;
    if (widths.Length() != expected) {
        vs << "The dictionary's Widths length of " + std::to_string(widths.Length()) +
                  " is inconsistent with the expected length of (LastChar - FirstChar + 1) = " +
                  std::to_string(expected);
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        GLOB_Object w = widths.GetAt(i);
        if (!iCPDF_IsNumber(w)) {
            vs << std::string("The dictionary's Widths array contains an illegal ") + GLOB_Object::TypeName(w.GetType()) +
                      " value '" + CPDF_DumpText(w) + "' at index " + std::to_string(i);
            return false;
        }
    }
    return true;
}

bool CPDF_FontCore::ValidateFontDescriptor(CPDF_ValidationStream& vs) {
    // A descriptor of the wrong type is named, and reported as such.
    const bool has = HasFontDescriptor() || GetFontDescriptor().GetType() != GLOB_TypeNull;
    // A standard font may do without a descriptor, but one that is present is still checked below.
    if (IsStandardFont() && !has) return true;
    bool ok = true;
    if (!has) {
        vs << "The dictionary does not contain the required FontDescriptor key";
        ok = false;
    }
    std::string text;
    if (!CPDF_FontDescriptor::Validate(has ? GetFontDescriptor() : GLOB_Object(), &text)) {
        vs << text;
        ok = false;
    }
    return ok;
}

// Writes the glyph's outline as a small content stream, followed by the operators of the text
// render mode. Modes 0 to 3 fill, stroke, do both or paint nothing; modes 4 to 7 do the same and
// also add the outline to the clip. Mode 6, for example, writes W and then B.
CPDF_GlyphContent CPDF_FontCore::GetGlyphContent(const CPDF_Glyph& glyph, const GRPH_Matrix& textMatrix,
                                                 int renderMode, const GLOB_Object& resources) {
    // W comes before the painting operator, because PDF applies a clip path when the operator that
    // ends the path is executed.
    static const char* const kPaint[8][2] = {{"f", nullptr}, {"S", nullptr}, {"B", nullptr}, {"n", nullptr},
                                             {"W", "f"},     {"W", "S"},     {"W", "B"},     {"W", "n"}};
    // Must precede the table lookup, as the mode is used directly as an index.
    if (renderMode < 0 || renderMode > 7) GLIB_FATAL("Unexpected Text Render Mode: " << renderMode);
    GRPH_Path path;
    AppendGlyphPath(glyph, textMatrix, path);
    // A glyph without an outline, such as a space, still gets a path operator, so the stream does
    // not start with a bare painting operator.
    if (path.IsEmpty()) path.AddOperator(0);
    CPDF_GlyphContent content;
    GLOB_ObjectWriter writer(content.stream);
    CPDF_Path(path).Write(writer, true);
    for (const char* op : kPaint[renderMode])
        if (op) writer.WriteOperator(op);
    // The writer is finished before its stream is taken, and the stream is then stored back into
    // the content.
    writer.Finish();
    content.stream = writer.GetStream();
    content.resources = resources;
    return content;
}

// Runs the full validation each time, so the output shows the dictionary's present state along
// with any messages.
void CPDF_FontCore::Dump(std::ostream& os) {
    os << "\n" << "Font Dictionary:\n" << "Subtype" << ": " << GetSubtype() << "\n"
       << "BaseFont" << ": " << GetBaseFont() << "\n";
    std::string messages;
    if (Validate(&messages))
        os << "Font dictionary is valid\n";
    else
        os << "Font dictionary is not valid: " << messages << "\n";
    os << (IsEmbedded() ? "Font stream is embedded\n" : "Font stream is not embedded\n");
}

void CPDF_FontCore::DumpToTrace() {
    GLIB_OStringStream os;
    Dump(os);
    // The trace entry carries the position of this call, not that of the caller.
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), __FILE__, __LINE__);
}
