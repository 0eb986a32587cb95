/*
 * Turns the bytes of a simple font's strings into glyphs, advances and outlines, and can embed the
 * font's program. Advances come from /Widths when the font has them, otherwise from a metrics file
 * beside the program or from the face itself. Faces are opened late: LoadFace fills the code
 * table, GetGlyphForCode resolves its entries one at a time, and DecodeCodes can hand out glyphs
 * whose index ResolveGlyph supplies afterwards. Many methods that look like queries therefore load
 * a face or fill a cache, and the caches have to be dropped or refilled together with the face
 * they were read from.
 */
#include "CPDF/CPDF_BaseFont.h"

#include <cmath>
#include <limits>

#include "CPDF/CPDF_FontDescriptor.h"
#include "CPDF/CPDF_FontEncoding.h"
#include "CPDF/CPDF_FontFile.h"
#include "CPDF/CPDF_StandardFontMetrics.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "FONT/FONT_FontFusionFace.h"
#include "FONT/FONT_MetricsFace.h"
#include "FONT/FONT_StubFace.h"
#include "FONT/FONT_Utils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

// Word spacing belongs to the single-byte code 32, whatever glyph the encoding gives that code.
const FONT_CMap::Code kSpaceCode(static_cast<unsigned char>(32));
// The value DecodeCodes gives a glyph whose advance comes from its code
// through the metrics face (its glyph index waits for ResolveGlyph).
constexpr std::int32_t kAdvanceByCode = -1;

// The face's encoding type of a base encoding.
int FaceEncodingType(int baseEncoding) {
    // CPDF_BaseEncodingNone has no face type and would end in the fatal default, so FillCodes
    // handles it before calling this.
    switch (baseEncoding) {
        case CPDF_BaseEncodingMacRoman: return 2;
        case CPDF_BaseEncodingMacExpert: return 3;
        case CPDF_BaseEncodingWinAnsi: return 4;
        default: GLIB_FATAL("Unsupported font encoding enumeration: " << baseEncoding);
    }
}

}  // namespace

CPDF_BaseFont::CPDF_BaseFont(const GLOB_Object& dict, const FONT_ResourceContext* context)
    : CPDF_FontCore(dict, context) {
    // NaN marks a code not yet asked for; zero cannot, because it is a valid advance.
    m_codeAdvances.fill(std::numeric_limits<double>::quiet_NaN());
}

CPDF_BaseFont::CPDF_BaseFont(const std::string& subtype, const std::string& baseFont, const GLOB_Doc* doc)
    : CPDF_FontCore(subtype, doc) {
    m_codeAdvances.fill(std::numeric_limits<double>::quiet_NaN());
    SetBaseFont(baseFont);
}

CPDF_BaseFont::~CPDF_BaseFont() { ReleaseFace(); }

// The advances are indexed by the glyphs of this face, so they go with it. m_codes may stay:
// GetGlyphForCode loads a face first when there is none, and LoadFace refills the table. The
// metrics face and the advances by code are kept.
void CPDF_BaseFont::ReleaseFace() {
    m_face.reset();
    m_faceAdvances.clear();
}

// Needs a loaded m_face. The table gets its size on the first call, and an index beyond it is
// passed to the face without being cached.
double CPDF_BaseFont::FaceAdvance(std::uint32_t glyph) {
    if (m_faceAdvances.empty())
        m_faceAdvances.assign(m_face->GetGlyphCount(), std::numeric_limits<double>::quiet_NaN());
    if (glyph >= m_faceAdvances.size()) return m_face->GetGlyphAdvance(glyph).first;
    double& advance = m_faceAdvances[glyph];
    if (std::isnan(advance)) advance = m_face->GetGlyphAdvance(glyph).first;
    return advance;
}

// A /FontDescriptor that is not a dictionary (a damaged font) is no descriptor:
// the font is then read from its other entries.
bool CPDF_BaseFont::HasFontDescriptor() { return GetDictionary().Get("FontDescriptor").GetType() == GLOB_TypeDict; }

GLOB_Object CPDF_BaseFont::GetFontDescriptor() { return GetDictionary().Get("FontDescriptor"); }

// The type is tested first so that the descriptor wrapper is only built on a dictionary.
bool CPDF_BaseFont::IsEmbedded() {
    return HasFontDescriptor() && CPDF_FontDescriptor(GetFontDescriptor()).HasEmbeddedFontFile();
}

// The name decides first, then the descriptor's flags. A font with neither a descriptor nor a
// standard name counts as symbolic, so FindProgramFile seeks no substitute by style for it and
// FillCodes does not assume the standard encoding.
bool CPDF_BaseFont::IsSymbolic() {
    std::string name = GetFontName();
    if (name == "Symbol" || name == "ZapfDingbats") return true;
    if (HasFontDescriptor()) {
        // A descriptor without usable Flags has no Nonsymbolic bit.
        GLOB_Object flags = GetFontDescriptor().Get("Flags");
        if (flags.GetType() != GLOB_TypeInteger) return true;
        return (flags.GetInteger() & CPDF_FontDescriptor::kNonsymbolic) == 0;
    }
    return !IsStandardFont();
}

// Flags, angle and weight stay zero when there is no descriptor, and the name alone then guides
// the choice.
std::string CPDF_BaseFont::StandardSubstitute() {
    std::int32_t flags = 0;
    double italicAngle = 0, weight = 0;
    if (HasFontDescriptor()) {
        GLOB_Object descriptor = GetFontDescriptor();
        GLOB_Object value = descriptor.Get("Flags");
        if (value.GetType() == GLOB_TypeInteger) flags = value.GetInteger();
        // Values of the wrong type count as absent: they only choose a style.
        auto number = [&descriptor](const char* key) {
            GLOB_Object v = descriptor.Get(key);
            if (v.GetType() == GLOB_TypeInteger) return static_cast<double>(v.GetInteger());
            return v.GetType() == GLOB_TypeReal ? v.GetReal() : 0.0;
        };
        italicAngle = number("ItalicAngle");
        weight = number("FontWeight");
    }
    return FONT_Utils::GetStandardSubstituteName(GetFontName(), flags, italicAngle, weight);
}

// Tries the font's own name, then the substitute name of a standard font, then for a nonsymbolic
// font the standard font closest in style. A null result is remembered as well, so a missing file
// is not searched for at every call.
GFIL_FileSpec CPDF_BaseFont::FindProgramFile() {
    // Looked for again when the font has been given another context.
    const FONT_ResourceContext& context = GetResourceContext();
    if (m_programSearched && context.SharesRecord(m_programContext)) return m_programFile;
    m_programSearched = true;
    m_programContext = context;
    const std::string name = GetFontName();
    GFIL_FileSpec spec = context.FindFontFile(name);
    if (spec.IsNull() && IsStandardFont()) spec = context.FindFontFile(FONT_Utils::GetSubstituteFontName(name));
    // Symbolic fonts are left out because their codes stand for their own glyphs, which a text
    // font would replace with unrelated characters.
    if (spec.IsNull() && !IsStandardFont() && !IsSymbolic()) {
        // A text font that is not to be had (Arial, Courier New, ...)
        // is shown in the standard font of its kind, as readers draw
        // it: its glyphs then have outlines and places like any other.
        const std::string standard = StandardSubstitute();
        spec = context.FindFontFile(standard);
        if (spec.IsNull()) spec = context.FindFontFile(FONT_Utils::GetSubstituteFontName(standard));
        if (!spec.IsNull())
            GLIB_TRACE(GLIB_TRACE_INFO, "Non-embedded font " << name << " not found, shown with " << standard);
    }
    m_programFile = spec;
    return spec;
}

// The search runs once. The flag is set before the work, so a metrics file that fails to load is
// not tried again. Fonts with /Widths or an embedded program never get a metrics face.
bool CPDF_BaseFont::HasMetricsFace() {
    if (!m_metricsSearched) {
        m_metricsSearched = true;
        if (!HasWidths() && !IsEmbedded()) {
            GFIL_FileSpec program = FindProgramFile();
            GFIL_FileSpec metrics =
                program.IsNull() ? GFIL_FileSpec() : FONT_ResourceContext::FindFontMetricsFile(program);
            if (!metrics.IsNull()) {
                try {
                    // Remembered so that LoadFace can tell whether the program it is about to open
                    // is the one these metrics belong to.
                    m_metricsProgram = program;
                    m_metricsFace.reset(FONT_CreateMetricsFace(metrics, program, GetFontName()));
                    // Embedded is false here because the condition above has ruled it out. The
                    // codes go into a table of their own, since m_codes belongs to m_face.
                    FillCodes(*m_metricsFace, false, m_metricCodes);
                } catch (const GLIB_Exception& e) {
                    // The program itself then gives the advances.
                    m_metricsFace.reset();
                    GLIB_TRACE(GLIB_TRACE_INFO, "The metrics file '" << GLIB_ToNarrow(GFIL_GetPath(metrics))
                                                                     << "' is not used: "
                                                                     << e.GetDeveloperMessageNarrow());
                }
            }
        }
    }
    return m_metricsFace != nullptr;
}

// The cache holds the answer from whichever source gave it, so LoadFace has to clear it when it
// drops the metrics face. The mask keeps the index within the 256 entries.
double CPDF_BaseFont::CodeAdvance(unsigned code) {
    double& advance = m_codeAdvances[code & 0xFF];
    if (!std::isnan(advance)) return advance;
    if (m_metricsFace) {
        FONT_FaceBase& face = *m_metricsFace;
        // The entry is a name id, or 0xFFFF for a code without one, which is looked up by the code
        // itself. This is the same rule as in GetGlyphForCode, so both sources pick glyphs alike.
        const std::uint16_t entry = m_metricCodes[static_cast<int>(code & 0xFF)];
        std::uint16_t g = entry == 0xFFFF ? face.GetGlyphIndexByCID(code & 0xFF) : face.GetGlyphIndex(entry);
        // An index the face does not have falls back to glyph 0, as in the other places that ask
        // for an advance.
        if (g >= face.GetGlyphCount()) g = 0;
        advance = face.GetGlyphAdvance(g).first;
    } else {
        if (!m_face) LoadFace();
        std::uint16_t g = GetGlyphForCode(code & 0xFF);
        if (g >= m_face->GetGlyphCount()) g = 0;
        advance = FaceAdvance(g);
    }
    return advance;
}

// On return m_face is set, m_codes holds fresh entries and every code is marked unresolved. An
// exception from an embedded program goes on to the caller; one from a file on the search path
// does not.
void CPDF_BaseFont::LoadFace() {
    const std::string name = GetFontName();
    const bool embedded = IsEmbedded();
    if (embedded) {
        m_face.reset(CreateEmbeddedFace(name));
    } else {
        GFIL_FileSpec spec = FindProgramFile();
        // m_metricsSearched stays true, so the metrics are not looked for again. Glyphs already
        // decoded with kAdvanceByCode are then measured through the face.
        if (m_metricsFace && !GFIL_IsSameSpec(spec, m_metricsProgram)) {
            // Another context found another program: its own advances count.
            m_metricsFace.reset();
            m_codeAdvances.fill(std::numeric_limits<double>::quiet_NaN());
        }
        if (!spec.IsNull()) {
            try {
                m_face.reset(FONT_CreateFaceFromFile(spec, name));
            } catch (const GLIB_Exception& e) {
                // A damaged file on the search path: go on as if none was found.
                GLIB_TRACE(GLIB_TRACE_WARNING, "The font file '" << GLIB_ToNarrow(GFIL_GetPath(spec)) << "' of font "
                                                                 << name << " cannot be used: "
                                                                 << e.GetDeveloperMessageNarrow());
            }
        }
        // The stub guarantees a face, so the callers can use m_face after LoadFace without testing
        // it.
        if (!m_face) {
            GLIB_TRACE(GLIB_TRACE_WARNING, "Failed to located non-embedded font "
                                               << name << ", trying to continue with stub font face");
            m_face.reset(FONT_CreateStubFace(name));
        }
    }
    FillCodes(*m_face, embedded, m_codes);
    // GetGlyphIndex takes a name id: 0 is the missing glyph and 1 the space. IsSpaceGlyph compares
    // with the indices found here.
    m_notdefGlyph = m_face->GetGlyphIndex(0);
    m_spaceGlyph = m_face->GetGlyphIndex(1);
    // Goes with the refilled table: without it GetGlyphForCode would return a name id as if it
    // were a glyph index.
    m_unresolved.fill(1);
}

// Builds the table in layers: every code starts at 0xFFFF, the base encoding overwrites the codes
// it covers, and Differences come last because they take precedence over the base.
void CPDF_BaseFont::FillCodes(FONT_FaceBase& face, bool embedded, FONT_WordTable& codes) {
    codes = FONT_WordTable(256, 0xFFFF);
    // The standard encoding is assumed only for a nonsymbolic font that is not embedded. Otherwise
    // the codes without an entry remain at 0xFFFF and go through the program's built-in encoding.
    const bool fillStandard = !embedded && !IsSymbolic();
    if (HasEncoding()) {
        CPDF_FontEncoding encoding(GetEncoding());
        int base = encoding.GetBaseEncoding();
        if (base == CPDF_BaseEncodingNone) {
            if (fillStandard) face.FillEncoding(1, codes);
        } else {
            face.FillEncoding(FaceEncodingType(base), codes);
        }
        if (encoding.HasDifferences()) {
            const std::string notdef = face.GetGlyphName(0);
            CPDF_FontEncoding::DifferencesIterator it(encoding);
            std::uint16_t code = 0;
            std::string glyphName;
            while (it.HasNext()) {
                // The iterator can yield codes above 255, which a one-byte font cannot use and the
                // table has no room for.
                if (!it.Next(code, glyphName) || code >= 256) continue;
                std::uint16_t id = face.GetNameID(glyphName);
                // Id 0 is kept only when the name really is that of glyph 0. For another name it
                // means the face does not know it, and the code then goes through the built-in
                // encoding instead of showing the missing glyph.
                if (id == 0 && glyphName != notdef) id = 0xFFFF;
                codes.Set(code, id);
            }
        }
    } else if (fillStandard) {
        face.FillEncoding(1, codes);
    }
}

// The table changes meaning entry by entry: a name id until first use, a glyph index afterwards,
// with m_unresolved telling which. If code 65 holds id 34 and the face puts that name at glyph 36,
// the first call stores 36 and clears the flag, and later calls return 36 directly. Codes from 256
// up give glyph 0.
std::uint16_t CPDF_BaseFont::GetGlyphForCode(unsigned code) {
    if (code >= 256) return 0;
    if (!m_face) LoadFace();
    if (m_unresolved[code]) {
        std::uint16_t entry = m_codes[static_cast<int>(code)];
        std::uint16_t glyph = entry == 0xFFFF ? m_face->GetGlyphIndexByCID(code) : m_face->GetGlyphIndex(entry);
        m_codes.Set(code, glyph);
        m_unresolved[code] = 0;
    }
    return m_codes[static_cast<int>(code)];
}

void CPDF_BaseFont::DecodeString(const std::string& bytes, CPDF_GlyphList& glyphs) {
    if (!m_face) LoadFace();
    glyphs.MakeUnique();
    glyphs.Clear();
    glyphs.Reserve(bytes.size());
    for (char c : bytes) {
        // Plain char may be signed, so byte 0xE9 could arrive as -23; the cast makes it code 233.
        unsigned char byte = static_cast<unsigned char>(c);
        glyphs.Append(CPDF_Glyph(FONT_CMap::Code(byte), FONT_CMap::CIDValue(GetGlyphForCode(byte))));
    }
}

bool CPDF_BaseFont::DecodeCodes(const std::string& bytes, CPDF_GlyphList& glyphs) {
    // With /Widths the advances come from the codes, and without them from
    // the codes through the metrics file when the program has one: the glyph
    // indices, which need the program's face, wait until a glyph is asked
    // for.
    FONT_CMap::CIDValue value;
    // A false return comes before the list is touched and tells the caller that these codes need
    // their glyphs, as DecodeString gives them. With the face already loaded there is nothing to
    // gain by waiting.
    if (!HasWidths()) {
        if (m_face || !HasMetricsFace()) return false;
        value = FONT_CMap::CIDValue(kAdvanceByCode);
    }
    glyphs.MakeUnique();
    glyphs.Clear();
    glyphs.Reserve(bytes.size());
    for (char c : bytes) glyphs.Append(CPDF_Glyph(FONT_CMap::Code(static_cast<unsigned char>(c)), value));
    return true;
}

// Replaces whatever value the glyph carried with the real index, loading the face if needed.
// Simple fonts have one-byte codes, so a glyph with a code of another length is returned
// unchanged.
CPDF_Glyph CPDF_BaseFont::ResolveGlyph(const CPDF_Glyph& glyph) {
    const FONT_CMap::Code& code = glyph.GetCode();
    if (code.GetLength() != 1) return glyph;
    return CPDF_Glyph(code, FONT_CMap::CIDValue(GetGlyphForCode(static_cast<unsigned>(code.ToDWord()))));
}

// The result is for a font size of 1. The spacings are added to the advance as they are, so they
// must be given in that same unit.
CPDF_Displacement CPDF_BaseFont::GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing, double wordSpacing) {
    double w = 0;
    if (!HasWidths()) {
        std::int32_t g = glyph.GetInteger();
        // A code decoded for its metrics keeps its advance by code, even when
        // the metrics have been dropped since (CodeAdvance then asks the face).
        if (g == kAdvanceByCode && m_metricsSearched && glyph.GetCode().GetLength() == 1) {
            w = CodeAdvance(static_cast<unsigned>(glyph.GetCode().ToDWord()));
        } else {
            if (!m_face) LoadFace();
            // Also catches negative values, including kAdvanceByCode when it was not handled
            // above.
            if (g < 0 || g >= m_face->GetGlyphCount()) g = 0;
            w = FaceAdvance(static_cast<std::uint32_t>(g));
        }
    } else {
        // Widths are in thousandths, so 500 becomes 0.5. A code longer than four bytes does not
        // fit the 32-bit value and is looked up as 0.
        w = GetWidth(static_cast<std::int32_t>(glyph.GetCode().GetLength() <= 4 ? glyph.GetCode().ToDWord() : 0)) *
            0.001;
    }
    double x = w + charSpacing;
    if (glyph.GetCode() == kSpaceCode) x += wordSpacing;
    return CPDF_Displacement(x, 0);
}

// Sums in thousandths and scales once at the end, which is why the face's advances are divided by
// 0.001 first. Two bytes, one of them a space, with widths 722 and 250, character spacing 0.1 and
// word spacing 0.2 give 2 * 0.1 + 1 * 0.2 + 972 * 0.001 = 1.372.
CPDF_Displacement CPDF_BaseFont::GetStringDisplacement(const std::string& bytes, double charSpacing,
                                                       double wordSpacing) {
    // The widths of the font dictionary need no face: it is loaded only when
    // they are missing (the glyphs' own advances then count).
    double sum = 0;
    std::size_t spaces = 0;
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 32) ++spaces;
        if (!HasWidths()) {
            // Through the metrics when the program has them and is not
            // loaded; the same advances as its glyphs'.
            if (m_face || !HasMetricsFace()) {
                if (!m_face) LoadFace();
                std::uint16_t g = GetGlyphForCode(byte);
                if (g >= m_face->GetGlyphCount()) g = 0;
                sum += FaceAdvance(g) / 0.001;
            } else {
                sum += CodeAdvance(byte) / 0.001;
            }
        } else {
            sum += GetWidth(byte);
        }
    }
    return CPDF_Displacement(static_cast<double>(bytes.size()) * charSpacing + static_cast<double>(spaces) * wordSpacing +
                                 sum * 0.001,
                             0);
}

// Compares glyph indices, so a glyph from DecodeCodes has to pass through ResolveGlyph first. The
// missing glyph counts as a space too.
bool CPDF_BaseFont::IsSpaceGlyph(const CPDF_Glyph& glyph) {
    if (!m_face) LoadFace();
    std::int32_t v = glyph.GetInteger();
    return v == m_notdefGlyph || v == m_spaceGlyph;
}

bool CPDF_BaseFont::HasGlyphOutlines() {
    if (!m_face) LoadFace();
    return m_face->HasOutlines();
}

// LoadGlyph has to come first, as GetGlyphOutline takes no glyph and appends the one loaded last.
// An index outside the face draws glyph 0.
void CPDF_BaseFont::AppendGlyphPath(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) {
    if (!m_face) LoadFace();
    std::int32_t g = glyph.GetInteger();
    if (g < 0 || g >= m_face->GetGlyphCount()) g = 0;
    m_face->LoadGlyph(static_cast<std::uint32_t>(g), matrix);
    m_face->GetGlyphOutline(path);
}

// A negative m_stemV means not yet asked. Both values are set to zero before the lookup, so a font
// without a usable descriptor answers zero and is not examined again. Descriptor values are
// thousandths: a StemV of 80 gives 0.08.
CPDF_StemWidths CPDF_BaseFont::GetStemWidths() {
    if (m_stemV < 0) {
        m_stemV = m_stemH = 0;
        GLOB_Object descriptor;
        if (HasFontDescriptor())
            descriptor = GetFontDescriptor();
        else if (IsStandardFont())
            descriptor = CPDF_CreateStandardFontDescriptor(GetFontName()).GetObject();
        if (descriptor.GetType() == GLOB_TypeDict) {
            m_stemV = descriptor.GetReal(std::string("StemV"), 0.0) * 0.001;
            m_stemH = descriptor.GetReal(std::string("StemH"), 0.0) * 0.001;
        }
    }
    return {m_stemV, m_stemH};
}

// Unlike the stem widths, a missing descriptor is an error here unless the font is standard. The
// flag is set only after success, so a failed call throws again the next time.
GRPH_Rect CPDF_BaseFont::GetFontBBox() {
    if (!m_bboxComputed) {
        GRPH_Rect box;
        if (HasFontDescriptor())
            box = CPDF_FontDescriptor(GetFontDescriptor()).GetFontBBox();
        else if (IsStandardFont())
            box = CPDF_CreateStandardFontDescriptor(GetFontName()).GetFontBBox();
        else
            GLIB_THROW(CPDF_Exception, 1128032,
                       "FontBox not available - font dictionary does not contain a font descriptor");
        m_bbox = GRPH_Rect(box.x0 * 0.001, box.y0 * 0.001, box.x1 * 0.001, box.y1 * 0.001);
        m_bboxComputed = true;
    }
    return m_bbox;
}

// Messages may be null when only the verdict matters; the text then goes to a local string. A
// failure in the core entries stops the check, while later problems are gathered.
bool CPDF_BaseFont::Validate(std::string* messages) {
    std::string local;
    CPDF_ValidationStream vs(messages ? messages : &local);
    if (!ValidateCore(vs)) return false;
    ValidateNameKey(GetDictionary(), "BaseFont", nullptr, vs);
    // PDF lets the standard fonts omit their widths and descriptor, so these are required of the
    // other fonts only.
    if (!IsStandardFont()) {
        ValidateWidths(vs);
        ValidateFontDescriptor(vs);
    }
    if (HasEncoding()) {
        std::string text;
        if (!CPDF_FontEncoding::Validate(GetEncoding(), &text)) vs << text;
    }
    return vs.IsEmpty();
}

// Does not use FindProgramFile, which may answer with a font that merely looks similar. Only a
// program found under the font's own name is embedded or, for a standard font, one found under its
// substitute name.
bool CPDF_BaseFont::Embed() {
    if (IsEmbedded()) return true;
    FONT_ResourceContext context = GetResourceContext();
    const std::string name = GetFontName();
    GLOB_Object descriptor;
    GFIL_FileSpec file;
    if (IsStandardFont()) {
        descriptor = HasFontDescriptor() ? GetFontDescriptor() : CPDF_CreateStandardFontDescriptor(name).GetObject();
        file = context.FindFontFile(name);
        if (file.IsNull()) file = context.FindFontFile(FONT_Utils::GetSubstituteFontName(name));
    } else {
        if (!HasFontDescriptor()) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "Error embedding font " << name << " - required font descriptor is missing.");
            return false;
        }
        descriptor = GetFontDescriptor();
        file = context.FindFontFile(name);
    }
    if (file.IsNull()) {
        GLIB_OStringStream paths;
        context.Dump(paths);
        GLIB_TRACE(GLIB_TRACE_ERROR, "Error embedding font " << name << " - cannot locate font file on search path:\n"
                                                             << paths.str());
        return false;
    }
    GLOB_Doc doc = GetDictionary().GetDoc();
    // Everything is prepared aside and put into the font only when the
    // embedding has succeeded: a failed embedding leaves the font unchanged.
    GLOB_Object widths;
    // A font may have relied on the face for its advances, so they are written out as /Widths.
    // This uses the face and code table as they are before the font file is set.
    if (!HasWidths()) {
        if (!m_face) LoadFace();
        widths = doc.NewArray(256, true);
        for (unsigned code = 0; code < 256; ++code) {
            std::uint16_t g = GetGlyphForCode(code);
            if (g >= m_face->GetGlyphCount()) g = 0;
            double advance = FaceAdvance(g);
            // Adding 0.5 before the cast rounds to the nearest thousandth: an advance of 0.5564
            // becomes 556.4, then 556.9, and is stored as 556.
            widths.PutAt(static_cast<int>(code), doc.NewInteger(static_cast<std::int32_t>(advance / 0.001 + 0.5)));
        }
    }
    // PDF wants the descriptor to be an indirect object, so a direct one goes through MakeCosObj.
    // The target must wrap the result, because that is the object put into the font below.
    if (!descriptor.IsIndirect() || descriptor.GetImpl() != GetDictionary().GetImpl())
        descriptor = doc.MakeCosObj(descriptor, 1 | 2);
    CPDF_FontDescriptor target(descriptor);
    CPDF_FontFile fontFile;
    try {
        fontFile = CPDF_FontFile(file, &doc);
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Error embedding font " << name << ": " << e.GetDeveloperMessageNarrow());
        // Two error codes count as a file that cannot be embedded and give false; other errors go
        // on to the caller. In both cases the font file, subtype and widths have not been set yet.
        if (e.GetCode() == 1128034 || e.GetCode() == 1170004) return false;
        throw;
    }
    std::string subtype;
    // The type of the program decides the font's subtype, and an unsuitable type returns before
    // anything is set.
    switch (fontFile.GetType()) {
        case CPDF_FontFile::kType1:
        case CPDF_FontFile::kType1C: subtype = "Type1"; break;
        case CPDF_FontFile::kTrueType: subtype = "TrueType"; break;
        default:
            GLIB_TRACE(GLIB_TRACE_ERROR, "Located unembedded font is the incorrect type to embed: "
                                             << CPDF_FontFile::GetTypeName(fontFile.GetType()));
            return false;
    }
    target.SetFontFile(fontFile);
    const std::string oldSubtype = GetSubtype();
    // The Subtype in the dictionary must agree with the embedded program, so a TrueType font whose
    // file turns out to be Type1C becomes Type1, and so does an MMType1 font. This object keeps
    // its class, and GetFontType answers as before.
    if (subtype != oldSubtype) {
        GLIB_TRACE(GLIB_TRACE_INFO, "Changing font '" << GetBaseFont() << "' from " << oldSubtype << " to " << subtype
                                                      << " to embed font file: "
                                                      << GLIB_ToNarrow(GFIL_GetPath(file)));
        GLOB_Object dict = GetDictionary();
        dict.PutName("Subtype", subtype);
    }
    SetFontDescriptor(descriptor);
    // The handle is null when the font brought its own widths, which are then kept. Otherwise the
    // 256 numbers cover codes 0 to 255.
    if (!widths.IsNullHandle()) SetWidths(0, 255, widths);
    return true;
}

// Type 1 is the only class here that overrides this, so a TrueType font with a standard name is
// not treated as standard. A BaseFont that is not a name gives false.
bool CPDF_Type1Font::IsStandardFont() {
    GLOB_Object base = GetDictionary().Get("BaseFont");
    return base.GetType() == GLOB_TypeName && FONT_Utils::IsStandardFontName(base.GetName());
}

// The base constructor writes the subtype and name; this adds the widths for codes first to last
// and the descriptor. No face is opened until something asks for a glyph.
CPDF_Type1Font::CPDF_Type1Font(const std::string& baseFont, std::int32_t first, std::int32_t last,
                               const GLOB_Object& widths, const GLOB_Object& descriptor, const GLOB_Doc* doc)
    : CPDF_BaseFont("Type1", baseFont, doc) {
    SetWidths(first, last, widths);
    SetFontDescriptorShared(descriptor);
}

// The descriptor matters more here than for Type 1: there is no built-in one to fall back on, so
// GetFontBBox throws without it.
CPDF_TrueTypeFont::CPDF_TrueTypeFont(const std::string& baseFont, std::int32_t first, std::int32_t last,
                                     const GLOB_Object& widths, const GLOB_Object& descriptor, const GLOB_Doc* doc)
    : CPDF_BaseFont("TrueType", baseFont, doc) {
    SetWidths(first, last, widths);
    SetFontDescriptorShared(descriptor);
}

CPDF_MMType1Font::CPDF_MMType1Font(const std::string& baseFont, std::int32_t first, std::int32_t last,
                                   const GLOB_Object& widths, const GLOB_Object& descriptor, const GLOB_Doc* doc)
    : CPDF_BaseFont("MMType1", baseFont, doc) {
    SetWidths(first, last, widths);
    SetFontDescriptorShared(descriptor);
}
