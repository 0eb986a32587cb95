/*
 * Runs a font program through the font kit and hands back glyph outlines, advances and
 * name-to-glyph mappings in the caller's units. Construction reads the program into kit memory,
 * builds the stream, font class and scaler on top of it, then derives the glyph name ids that the
 * lookups use. Loading a glyph sets the kit's transformation and the current glyph, which the
 * outline and metric calls read afterwards, so a load must come first. Outlines are first reduced
 * to recipes in kit units and stored per glyph and transformation, which lets a repeated glyph
 * skip the kit until its metrics are needed.
 */
#include "FONT/FONT_FontFusionFace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "CPDF/iCPDF_DecodedPrefix.h"
#include "FONT/FONT_Utils.h"
#include "FONT/iFONT_OpenFile.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_StreamData.h"

namespace {

constexpr std::uint16_t kRenderCommand = 172;  // outlines, glyph index, no bitmap
// The same without the outline: the advances only.
constexpr std::uint16_t kAdvanceCommand = kRenderCommand & ~T2K_RETURN_OUTLINES;

// A point of the kit's outline in kit units, with its on-curve flag.
struct KitPoint {
    // Equality compares position and leaves out the on flag, because it serves to detect segments
    // of zero length.
    std::int32_t x, y;
    bool on;
    bool operator==(const KitPoint& o) const { return x == o.x && y == o.y; }
};

// Reads a big-endian value, so bytes 01 02 give 258. There is no bounds check: the caller must
// know that pos + 1 lies inside the vector.
std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t pos) {
    return static_cast<std::uint16_t>((b[pos] << 8) | b[pos + 1]);
}

}  // namespace

FONT_FontFusionFace::FONT_FontFusionFace(const GLOB_Object& fontFileStream, const std::string& fontName)
    : FONT_FaceBase(fontName) {
    Build(fontName, [&] { ReadStream(fontFileStream); });
}

FONT_FontFusionFace::FONT_FontFusionFace(const std::string& program, const std::string& fontName)
    : FONT_FaceBase(fontName) {
    Build(fontName, [&] { TakeProgram(program); });
}

FONT_FontFusionFace::FONT_FontFusionFace(const GFIL_FileSpec& file, const std::string& fontName)
    : FONT_FaceBase(fontName) {
    Build(fontName, [&] { ReadFile(file); });
}

// The program is passed as a callback because it can be read only once the memory handler exists:
// the buffer is allocated from that handler.
void FONT_FontFusionFace::Build(const std::string& fontName, const std::function<void()>& readProgram) {
    Initialise();
    try {
        int err = 0;
        m_pMemHandler = tsi_NewMemhandler(&err);
        if (!m_pMemHandler || err)
            GLIB_THROW(FONT_Exception, 1170001, "tsi_NewMemhandler() failed for font '" << fontName << "': " << err);
        readProgram();
        CreateKitObjects();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so whatever was
        // created up to the failure has to be released here before the exception goes on.
        ReleaseKitObjects();
        GLIB_TRACE(GLIB_TRACE_ERROR, "Initialization error for font: " << fontName);
        throw;
    }
}

FONT_FontFusionFace::~FONT_FontFusionFace() { ReleaseKitObjects(); }

// Sets the values that mean "nothing yet": glyph -1 for no glyph loaded, and a zero matrix for no
// transformation given to the kit.
void FONT_FontFusionFace::Initialise() {
    m_resolution = 2400;
    m_unitScale = 1.0;
    m_kitTransform = T2K_TRANS_MATRIX{0, 0, 0, 0};
    m_currentGlyph = -1;
    m_originX = m_originY = 0.0;
}

// Asking for one byte more than the limit lets TakeProgram see that a program is too long and
// reject it, instead of accepting one cut off at the limit.
void FONT_FontFusionFace::ReadStream(const GLOB_Object& stream) {
    // The decoded program is read whole, never past the largest program the
    // face accepts; the dictionary's /Length1-3 are not trusted for sizing.
    TakeProgram(iCPDF_ReadDecodedPrefix(stream.GetStreamData(), std::size_t{kMaxProgramSize} + 1));
}

void FONT_FontFusionFace::TakeProgram(const std::string& data) {
    if (data.size() > kMaxProgramSize)
        GLIB_THROW(FONT_Exception, 1170004,
                   "The font program of font '" << GetName() << "' is larger than " << kMaxProgramSize << " bytes");
    // The extra byte keeps the request above zero for an empty program. The bytes are stored as
    // they come; joining of PFB segments happens in ReadFile alone.
    m_fontBuffer = static_cast<unsigned char*>(tsi_AllocMem(m_pMemHandler, data.size() + 1));
    if (!m_fontBuffer) throw GLIB_BadAllocException(static_cast<unsigned>(data.size() + 1), __FILE__, __LINE__);
    if (!data.empty()) std::memcpy(m_fontBuffer, data.data(), data.size());
    m_fontDataSize = static_cast<std::uint32_t>(data.size());
}

// Loads the file into kit memory and, for a PFB, strips the segment headers in place so that the
// kit sees one continuous program. An empty file leaves the buffer null and the size 0.
void FONT_FontFusionFace::ReadFile(const GFIL_FileSpec& file) {
    iFONT_OpenFile open(file);
    GFIL_File& f = open.File();
    std::uint64_t size = f.GetFileSystem()->GetSize();
    std::uint32_t n = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
    // Both values are tested because n holds just the low 32 bits: a file of 4 GiB + 10 bytes
    // gives n = 10 and would pass on n alone.
    if (n > kMaxProgramSize || size > kMaxProgramSize)
        GLIB_THROW(FONT_Exception, 1170004,
                   "The font file '" << GLIB_ToNarrow(GFIL_GetPath(file)) << "' is larger than " << kMaxProgramSize
                                     << " bytes");
    if (n != 0) {
        m_fontBuffer = static_cast<unsigned char*>(tsi_AllocMem(m_pMemHandler, std::size_t{n} + 1));
        if (!m_fontBuffer) throw GLIB_BadAllocException(n + 1, __FILE__, __LINE__);
        // One byte more than the expected size is requested, so a file that turns out longer than
        // reported fails the comparison below just as a shorter one does.
        std::uint32_t count = n + 1;
        f.Read(m_fontBuffer, count);
        if (count != n)
            GLIB_THROW(FONT_Exception, 1170004,
                       "Read only " << count << " bytes from file '" << GLIB_ToNarrow(GFIL_GetPath(file))
                                    << "', expected " << n << " bytes ");
    }
    m_fontDataSize = n;
    FONT_FontFileType type{};
    if (m_fontBuffer && FONT_Utils::SniffFontData(m_fontBuffer, n, type) && type == FONT_FontFileType::PFB) {
        // Join the segment bodies at the start of the buffer.
        std::uint32_t in = 0, out = 0;
        // A segment starts with 0x80, a type byte and a four-byte little-endian length; type 3
        // marks the end. For example 80 01 00 10 00 00 announces 4096 bytes. The size limit on n
        // keeps in + 6 from wrapping.
        while (in + 6 <= n && m_fontBuffer[in] == 0x80 && m_fontBuffer[in + 1] != 3) {
            std::uint32_t length = static_cast<std::uint32_t>(m_fontBuffer[in + 2]) |
                                   (static_cast<std::uint32_t>(m_fontBuffer[in + 3]) << 8) |
                                   (static_cast<std::uint32_t>(m_fontBuffer[in + 4]) << 16) |
                                   (static_cast<std::uint32_t>(m_fontBuffer[in + 5]) << 24);
            in += 6;
            // A length that runs past the end of the file is cut to the bytes that remain, which
            // also keeps the additions to in and out within n.
            length = std::min(length, n - in);
            // Source and target may overlap, hence memmove. The write position trails the read
            // position by six bytes for each header passed, so unread data is not overwritten.
            std::memmove(m_fontBuffer + out, m_fontBuffer + in, length);
            in += length;
            out += length;
        }
        m_fontDataSize = out;
    }
}

// The order is fixed: the stream wraps the buffer, the font class needs the stream and its type,
// and the scaler needs the class. A failure at any step throws, and Build releases what was made
// so far.
void FONT_FontFusionFace::CreateKitObjects() {
    const std::string& name = GetName();
    int err = 0;
    m_pInputStream = New_InputStream(m_pMemHandler, m_fontBuffer, m_fontDataSize, &err);
    if (!m_pInputStream || err)
        GLIB_THROW(FONT_Exception, 1170001, "New_InputStream() failed for font '" << name << "':" << err);
    m_fontType = FF_FontTypeFromStream(m_pInputStream);
    m_pFontClass = New_sfntClass(m_pMemHandler, m_fontType, 0, m_pInputStream, nullptr, nullptr, &err);
    if (!m_pFontClass || err)
        GLIB_THROW(FONT_Exception, 1170001, "New_sfntClass() failed for font'" << name << "': " << err);
    m_pScalar = NewT2K(m_pMemHandler, m_pFontClass, &err);
    if (!m_pScalar || err) GLIB_THROW(FONT_Exception, 1170001, "NewT2K() failed for font '" << name << "':" << err);
    if (m_fontType == FONT_TYPE_2) {
        // Platform 3 with encoding 1 is the Windows Unicode cmap, so character lookups on this
        // type of font are given Unicode values.
        Set_PlatformID(m_pFontClass, 3);
        Set_PlatformSpecificID(m_pFontClass, 1);
    }
    BuildGlyphNames();
}

// Fills the name table and the name id of each glyph, by a different route for Type 1, CFF and
// TrueType. When no reliable ids can be had, m_hasGlyphIDs stays false; FindGlyphOfName then goes
// through the cmap for TrueType and finds nothing for the other kinds.
void FONT_FontFusionFace::BuildGlyphNames() {
    const std::int32_t n = FF_GetGlyphCount(m_pFontClass);
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (FF_GetType(m_pFontClass) == FONT_TYPE_1) {
        m_namesKind = kType1Names;
        m_names = std::make_unique<FONT_GlyphNameTable>();
        // Glyphs without a name keep id 0, the id that the lookups also fall back to.
        m_glyphIDs.assign(count, 0);
        std::string glyphName;
        for (std::size_t i = 0; i < count; ++i) {
            if (!T1_GetGlyphName(m_pFontClass, static_cast<std::int32_t>(i), glyphName)) continue;
            // Looking the name up before adding it gives glyphs with the same name one shared id.
            std::uint16_t id = m_names->Find(glyphName);
            if (id == FONT_GlyphNameTable::kNoName) id = m_names->Add(glyphName);
            m_glyphIDs[i] = id;
        }
        m_hasGlyphIDs = true;
        return;
    }
    if (FF_IsCFF(m_pFontClass)) {
        m_namesKind = kCffNames;
        m_names = std::make_unique<FONT_GlyphNameTable>();
        // The strings go in by order and without a prior Find, since the string ids read below are
        // stored unchanged as name ids and depend on each string's position.
        for (const std::string& s : CFF_GetStrings(m_pFontClass)) m_names->Add(s);
        // Glyphs of a CID-keyed font are chosen by CID and have no names, so no ids are recorded.
        if (FF_IsCIDKeyed(m_pFontClass)) return;
        // Starts from kNoName rather than 0, so that a glyph whose name could not be found is not
        // mistaken for a holder of id 0.
        m_glyphIDs.assign(count, FONT_GlyphNameTable::kNoName);
        std::string glyphName;
        for (std::size_t i = 0; i < count; ++i) {
            std::int32_t sid = CFF_GetGlyphSID(m_pFontClass, static_cast<std::int32_t>(i));
            if (sid >= 0 && sid < 0xFFFF) {
                m_glyphIDs[i] = static_cast<std::uint16_t>(sid);
            } else if (T1_GetGlyphName(m_pFontClass, static_cast<std::int32_t>(i), glyphName)) {
                // A predefined expert charset: the engine's names give the ids.
                m_glyphIDs[i] = m_names->Find(glyphName);
            }
        }
        m_hasGlyphIDs = true;
        return;
    }
    m_namesKind = kTrueTypeNames;
    std::vector<std::uint8_t> post;
    // The fixed header of the post table is 32 bytes. Without it, a font of exactly 258 glyphs is
    // taken to follow the standard Macintosh glyph order, which has that many entries.
    if (!TT_GetTable(m_pFontClass, FKIT_Tag('p', 'o', 's', 't'), post) || post.size() < 32) {
        if (count == 258) {
            m_glyphIDs.resize(258);
            for (int i = 0; i < 258; ++i) m_glyphIDs[static_cast<std::size_t>(i)] = FONT_GetMacGlyphNameID(i);
            m_hasGlyphIDs = true;
        }
        return;
    }
    m_names = std::make_unique<FONT_GlyphNameTable>();
    // The version is a 16.16 number: 0x00010000 is 1.0, 0x00020000 is 2.0 and 0x00028000 is 2.5.
    std::uint32_t version = (static_cast<std::uint32_t>(Get16(post, 0)) << 16) | Get16(post, 2);
    if (version == 0x00010000) {
        m_glyphIDs.resize(count);
        for (std::size_t i = 0; i < count; ++i) m_glyphIDs[i] = FONT_GetMacGlyphNameID(static_cast<int>(i));
        m_hasGlyphIDs = true;
    } else if (version == 0x00020000) {
        // The glyph count sits at byte 32 and the two-byte indices start at 34, so with 3 glyphs
        // the names begin at byte 40. A count that disagrees with the font, or a table too short
        // for its indices, leaves the glyphs without ids.
        if (post.size() < 34 || Get16(post, 32) != count || post.size() < 34 + 2 * count) return;
        // The length-prefixed strings of the names area.
        std::vector<std::string> strings;
        for (std::size_t p = 34 + 2 * count; p < post.size();) {
            std::size_t length = post[p];
            // A string that would run past the table ends the walk; the ones before it stay
            // usable.
            if (p + 1 + length > post.size()) break;
            strings.emplace_back(reinterpret_cast<const char*>(post.data() + p + 1), length);
            p += 1 + length;
        }
        m_glyphIDs.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint16_t index = Get16(post, 34 + 2 * i);
            // Indices 0 to 257 refer to the Macintosh order and higher ones to the strings of this
            // table, so 260 means strings[2]. An index without a string, or one from 32768 up,
            // leaves id 0.
            if (index <= 257) {
                m_glyphIDs[i] = FONT_GetMacGlyphNameID(index);
            } else if (index < 32768) {
                std::size_t k = index - 258u;
                if (k >= strings.size()) continue;
                std::uint16_t id = m_names->Find(strings[k]);
                if (id == FONT_GlyphNameTable::kNoName) id = m_names->Add(strings[k]);
                m_glyphIDs[i] = id;
            }
        }
        m_hasGlyphIDs = true;
    } else if (version == 0x00028000) {
        if (post.size() < 34) return;
        std::size_t glyphs = Get16(post, 32);
        m_glyphIDs.assign(count, 0);
        for (std::size_t i = 0; i < count && i < glyphs && 34 + i < post.size(); ++i) {
            // The byte is a signed distance from the glyph's own index: 0xFF is -1, so glyph 5
            // takes Macintosh name 4. Glyphs beyond the count declared in the table keep id 0.
            int offset = static_cast<std::int8_t>(post[34 + i]);
            m_glyphIDs[i] = FONT_GetMacGlyphNameID(static_cast<int>(i) + offset);
        }
        m_hasGlyphIDs = true;
    } else if (count == 258) {
        // The remaining versions give no names that are read here, so the glyph count alone
        // decides, as it does for a missing table.
        m_glyphIDs.resize(258);
        for (int i = 0; i < 258; ++i) m_glyphIDs[static_cast<std::size_t>(i)] = FONT_GetMacGlyphNameID(i);
        m_hasGlyphIDs = true;
    }
}

// Drops the current glyph and lets the kit free the memory it used. Failures are traced and not
// thrown, because this also runs during destruction and while another exception is being handled.
void FONT_FontFusionFace::Purge() {
    if (m_currentGlyph == -1) return;
    m_currentGlyph = -1;
    if (!m_pScalar) return;
    int err = 0;
    T2K_PurgeMemory(m_pScalar, 1, &err);
    if (err)
        GLIB_TRACE(GLIB_TRACE_ERROR, "Failed to purge m_pScalar for font '" << GetName()
                                                                            << "', T2K_PurgeMemory() returned: " << err);
}

// Takes the kit objects down in the reverse of their creation order. It also serves a half-built
// face, so each pointer is tested first and cleared afterwards, and kit errors are traced instead
// of thrown.
void FONT_FontFusionFace::ReleaseKitObjects() {
    Purge();
    int err = 0;
    if (m_pScalar) {
        DeleteT2K(m_pScalar, &err);
        if (err) GLIB_TRACE(GLIB_TRACE_ERROR, "Failed to free m_pScalar, " << "DeleteT2K() returned: " << err);
        m_pScalar = nullptr;
    }
    if (m_pFontClass) {
        err = 0;
        Delete_sfntClass(m_pFontClass, &err);
        if (err)
            GLIB_TRACE(GLIB_TRACE_ERROR, "Failed to free m_pFontClass for font '"
                                             << GetName() << "', Delete_sfntClass() returned: " << err);
        m_pFontClass = nullptr;
    }
    if (m_pInputStream) {
        err = 0;
        Delete_InputStream(m_pInputStream, &err);
        if (err)
            GLIB_TRACE(GLIB_TRACE_ERROR, "Failed to free m_pInputStream for font '"
                                             << GetName() << "', Delete_InputStream() returned: " << err);
        m_pInputStream = nullptr;
        // With a stream present the buffer is merely forgotten here, not deallocated separately.
        // The branch below frees it when construction failed before the stream was made.
        m_fontBuffer = nullptr;
    } else if (m_fontBuffer) {
        tsi_DeAllocMem(m_pMemHandler, m_fontBuffer);
        m_fontBuffer = nullptr;
    }
    // The handler goes last, because the objects above were allocated from it.
    if (m_pMemHandler) {
        tsi_DeleteMemhandler(m_pMemHandler);
        m_pMemHandler = nullptr;
    }
}

void FONT_FontFusionFace::SetResolution(std::uint32_t dpi) {
    if (dpi == m_resolution) return;
    m_resolution = dpi;
    m_currentGlyph = -1;
    // Render compares matrices but not resolutions. Resetting the matrix makes the next load
    // differ from it, so the kit is given the new resolution even if the caller's matrix is
    // unchanged.
    m_kitTransform = T2K_TRANS_MATRIX{0, 0, 0, 0};
    // The kept outlines were rendered at the other resolution.
    m_recipes.clear();
    m_recipeValues = 0;
}

// The flag belongs to the glyph the kit holds. With none loaded, glyph 0 is loaded and remains the
// current glyph afterwards.
bool FONT_FontFusionFace::HasHorizontalMetrics() {
    if (m_currentGlyph == -1) LoadGlyph(0, GRPH_Matrix());
    EnsureRendered();
    return m_pScalar->horizontalMetricsAreValid;
}

// Encodings that the helper does not know are filled from the program's own character mapping,
// code by code.
void FONT_FontFusionFace::FillEncoding(int encodingType, FONT_WordTable& table) {
    if (FONT_FillStandardEncoding(encodingType, table)) return;
    for (unsigned code = 0; code < table.GetCount(); ++code) table.Set(code, GetBuiltinNameID(code));
}

// Returns 0 both for an unknown name and for a face that has no name table.
std::uint16_t FONT_FontFusionFace::GetNameID(const std::string& glyphName) {
    if (!m_names) return 0;
    std::uint16_t id = m_names->Find(glyphName);
    return id == FONT_GlyphNameTable::kNoName ? 0 : id;
}

std::string FONT_FontFusionFace::GetGlyphName(std::uint16_t nameID) {
    const char* name = m_names ? m_names->GetName(nameID) : nullptr;
    if (!name) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "Unknown string identifier " << nameID << " in font '" << GetName()
                                                                    << "', returning .notdef");
        return ".notdef";
    }
    return name;
}

// Works in place: the table comes in holding name ids and leaves holding glyph indices, so a
// second pass over the same table would read indices as ids.
void FONT_FontFusionFace::MapCodes(FONT_WordTable& table) {
    for (unsigned i = 0; i < table.GetCount(); ++i) table.Set(i, GetGlyphIndex(table[static_cast<int>(i)]));
}

// Searches the recorded ids if there are any, otherwise a TrueType cmap. The found flag is needed
// because glyph 0 can be a genuine match and is also what a miss returns.
std::uint16_t FONT_FontFusionFace::FindGlyphOfName(std::uint16_t nameID, bool& found) {
    found = false;
    if (m_hasGlyphIDs) {
        if (!m_glyphOfIDBuilt) {
            // The reverse map is built on the first lookup. emplace leaves an existing entry
            // alone, so when several glyphs share an id the lowest glyph index wins.
            for (std::size_t g = 0; g < m_glyphIDs.size(); ++g)
                m_glyphOfID.emplace(m_glyphIDs[g], static_cast<std::uint16_t>(g));
            m_glyphOfIDBuilt = true;
        }
        auto it = m_glyphOfID.find(nameID);
        if (it == m_glyphOfID.end()) return 0;
        found = true;
        return it->second;
    }
    if (m_namesKind != kTrueTypeNames) return 0;
    std::uint16_t platform = 0, encoding = 0;
    if (!FF_GetCmapPlatform(m_pFontClass, platform, encoding)) return 0;
    // A Windows Unicode cmap is reached by turning the name into its Unicode value first.
    if (platform == 3 && encoding == 1) {
        std::uint32_t unicode = FONT_NameIDToUnicode(nameID);
        if (unicode == 0) return 0;
        std::uint16_t g = FF_CharToGlyph(m_pFontClass, unicode);
        found = g != 0;
        return g;
    }
    // A Macintosh Roman cmap takes Macintosh codes, so the encoding table is searched backwards
    // from name to code. The first code that carries the name decides, even if the cmap has no
    // glyph for it.
    if (platform == 1 && encoding == 0) {
        const std::uint16_t* mac = FONT_GetStandardEncoding(2);
        for (std::uint32_t code = 0; code < 256; ++code) {
            if (mac[code] == nameID) {
                std::uint16_t g = FF_CharToGlyph(m_pFontClass, code);
                found = g != 0;
                return g;
            }
        }
    }
    return 0;
}

// A name that is not found gets the glyph of id 0, or glyph 0 if that is missing too. The test for
// id 0 avoids repeating the search that has just failed.
std::uint16_t FONT_FontFusionFace::GetGlyphIndex(std::uint16_t nameID) {
    bool found = false;
    std::uint16_t g = FindGlyphOfName(nameID, found);
    if (found) return g;
    if (nameID == 0) return 0;
    return FindGlyphOfName(0, found);
}

// Goes from code to glyph to name id. Without recorded ids, a TrueType code is read as a Unicode
// value, provided the cmap has a glyph for it.
std::uint16_t FONT_FontFusionFace::GetBuiltinNameID(std::uint32_t code) {
    std::uint16_t g = FF_CharToGlyph(m_pFontClass, code);
    if (g >= GetGlyphCount()) return 0;
    if (m_hasGlyphIDs) {
        std::uint16_t id = g < m_glyphIDs.size() ? m_glyphIDs[g] : 0;
        return id == FONT_GlyphNameTable::kNoName ? 0 : id;
    }
    if (m_namesKind == kTrueTypeNames) return g != 0 ? FONT_UnicodeToNameID(code) : 0;
    return 0;
}

std::uint16_t FONT_FontFusionFace::GetGlyphIndexByCID(std::uint32_t cid) { return FF_CharToGlyph(m_pFontClass, cid); }

std::uint16_t FONT_FontFusionFace::GetGlyphCount() {
    std::int32_t n = FF_GetGlyphCount(m_pFontClass);
    // Clamping comes before the narrowing cast, which would otherwise turn 65536 glyphs into 0.
    return static_cast<std::uint16_t>(std::clamp(n, 0, 0xFFFF));
}

void FONT_FontFusionFace::LoadGlyph(std::uint32_t glyphIndex, const GRPH_Matrix& matrix) {
    Render(glyphIndex, matrix, kRenderCommand, true);
}

// Makes the kit catch up with a glyph that was loaded from a recipe. Render has already given the
// kit the transformation, so just the glyph itself is missing. If rendering fails, the glyph no
// longer counts as loaded.
void FONT_FontFusionFace::EnsureRendered() {
    if (m_currentGlyph == -1 || m_kitHoldsCurrent || !m_pScalar) return;
    m_kitHoldsCurrent = true;
    int err = 0;
    T2K_RenderGlyph(m_pScalar, m_currentGlyph, 0, 0, 0, kRenderCommand, &err);
    if (err) {
        Purge();
        GLIB_THROW(FONT_Exception, 1170001,
                   "T2K_RenderGlyph() failed for font '" << GetName() << "': " << err);
    }
}

// Measures under the identity matrix and leaves no glyph loaded, so a caller that still needs its
// earlier glyph must load it again.
std::pair<double, double> FONT_FontFusionFace::GetGlyphAdvance(std::uint32_t glyphIndex) {
    Render(glyphIndex, GRPH_Matrix(), kAdvanceCommand);
    std::pair<double, double> advance = GetGlyphMetrics();
    // No outline was made: nothing counts as loaded.
    Purge();
    return advance;
}

double FONT_FontFusionFace::IdentityAdvance(double units, double unitsPerEm, std::uint32_t resolution) {
    // Render under the identity: no reduction (k 1), the kit's transform 1.0
    // in 16.16; GetGlyphMetrics then scales by the unit scale.
    const double k = 1.0;
    // With k at 1 and a resolution of 2400 this is 0.03, the same scale that Render sets for the
    // identity matrix.
    const double unitScale = k * 72.0 / resolution;
    const std::int32_t t00 = static_cast<std::int32_t>(1.0 / k * 65536.0);
    const std::int32_t advance = T2K_ScaleAdvance(t00, static_cast<std::int32_t>(resolution), unitsPerEm, units);
    return advance * unitScale / 65536.0;
}

void FONT_FontFusionFace::Render(std::uint32_t glyphIndex, const GRPH_Matrix& matrix, std::uint16_t command,
                                 bool fromRecipe) {
    Purge();
    const double a = matrix.a, b = matrix.b, c = matrix.c, d = matrix.d;
    double length = std::sqrt(a * a + b * b);
    // Large matrices are reduced to a length of 100 and the factor moves to m_unitScale. With a =
    // 200 and b = 0, k is 2, the kit gets 100.0 in 16.16 (6553600), and at 2400 dpi the scale is 2
    // * 72 / 2400 = 0.06.
    double k = length >= 100.0 ? length / 100.0 : 1.0;
    m_unitScale = k * 72.0 / m_resolution;
    auto fixed = [k](double v) -> std::int32_t {
        double f = v / k * 65536.0;
        // The negated test also catches NaN, which becomes the maximum. Converting an out-of-range
        // double to an integer would be undefined, so such values are pinned to the ends of the
        // range.
        if (!(std::fabs(f) < 2147483647.0)) return f < 0 ? std::numeric_limits<std::int32_t>::min() + 1 : std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(f);  // truncated toward zero
    };
    T2K_TRANS_MATRIX candidate{fixed(a), fixed(c), fixed(b), fixed(d)};
    // Setting a transformation is skipped when the kit already has this one, as when successive
    // glyphs of a text share a matrix.
    if (candidate.t00 != m_kitTransform.t00 || candidate.t01 != m_kitTransform.t01 ||
        candidate.t10 != m_kitTransform.t10 || candidate.t11 != m_kitTransform.t11) {
        int err = 0;
        T2K_NewTransformation(m_pScalar, 1, static_cast<std::int32_t>(m_resolution),
                              static_cast<std::int32_t>(m_resolution), &candidate, 0, &err);
        if (err) {
            // A refused transform is not kept: the next glyph offers it again.
            m_kitTransform = T2K_TRANS_MATRIX{0, 0, 0, 0};
            GLIB_THROW(FONT_Exception, 1170001, "T2K_NewTransformation() failed: " << err);
        }
        m_kitTransform = candidate;
        ++m_transformations;
    }
    // The translation stays out of the kit and is added when the outline is emitted, so one recipe
    // serves a glyph at different positions.
    m_originX = matrix.e;
    m_originY = matrix.f;
    // Glyph indices are cut to 16 bits, so 65537 selects glyph 1. The mask also keeps the value
    // from ever being -1, the mark for no glyph.
    m_currentGlyph = static_cast<std::int32_t>(glyphIndex & 0xFFFF);
    // A glyph whose outline under this transformation is kept is rendered
    // by the kit only when the kit's state is asked for.
    m_kitHoldsCurrent = !(fromRecipe && m_recipes.count(CurrentRecipeKey()));
    // The recipe key leaves out m_unitScale on purpose. Uniform scales of 200 and 400 both reach
    // the kit as 100.0 and share a recipe; the scale set above tells them apart on output.
    if (!m_kitHoldsCurrent) {
        ++m_fromRecipes;
        return;
    }
    int err = 0;
    T2K_RenderGlyph(m_pScalar, m_currentGlyph, 0, 0, 0, command, &err);
    if (err) {
        Purge();
        GLIB_THROW(FONT_Exception, 1170001,
                   "T2K_RenderGlyph() failed for font '" << GetName() << "': " << err);
    }
}

void FONT_FontFusionFace::LoadGlyphByCID(std::uint32_t cid, const GRPH_Matrix& matrix) {
    LoadGlyph(GetGlyphIndexByCID(cid), matrix);
}

// Adds the current glyph's outline to the path, from its stored recipe or from a newly made one.
// With no glyph loaded, no contours are added.
void FONT_FontFusionFace::GetGlyphOutline(GRPH_Path& path) {
    path.MakeUnique();
    path.SetFillRule(1);
    if (m_currentGlyph == -1 || !m_pScalar) return;
    const RecipeKey key = CurrentRecipeKey();
    auto kept = m_recipes.find(key);
    if (kept != m_recipes.end()) {
        EmitRecipe(kept->second, path);
        return;
    }
    // The recipe may have been cleared since the glyph was loaded, for instance by
    // SetOutlineRecipeLimit, in which case the kit has not rendered it yet.
    EnsureRendered();
    if (!m_pScalar->holdsGlyph) return;
    OutlineRecipe recipe;
    try {
        MakeRecipe(recipe);
    } catch (...) {
        // The contours made before the fault are in the outline, as they were
        // when the outline was made straight from the kit's points.
        EmitRecipe(recipe, path);
        throw;
    }
    EmitRecipe(recipe, path);
    // Size is counted in stored values. A plain square has 6 operators (move, four lines, close)
    // and 5 points of two coordinates, which makes 16. It is taken before the recipe is moved into
    // the map.
    const std::size_t values = recipe.ops.size() + recipe.coords.size();
    if (m_recipeLimit == 0 || values > m_recipeLimit) return;
    // When the new recipe does not fit, the whole store is emptied instead of picking single
    // entries to drop. An outline larger than the limit itself was emitted above and is not kept.
    if (m_recipeValues + values > m_recipeLimit) {
        m_recipes.clear();
        m_recipeValues = 0;
    }
    m_recipes.emplace(key, std::move(recipe));
    m_recipeValues += values;
}

// Walks each contour once around, gathering points in a small buffer until they form a line or a
// curve. A contour joins the recipe when it is complete, so a fault leaves just the finished ones.
void FONT_FontFusionFace::MakeRecipe(OutlineRecipe& recipe) const {
    const T2K_Outline& o = m_pScalar->glyph;
    const bool quadratic = o.curveType == 2;
    if (o.curveType != 2 && o.curveType != 3)
        GLIB_THROW(FONT_Exception, 1170006,
                   "Unsupported glyph curve type: " << o.curveType << " in font: " << GetName());
    const std::int32_t points = static_cast<std::int32_t>(o.x.size());
    // One contour's operators and points, added to the recipe when the
    // contour is kept.
    std::vector<std::int8_t> ops;
    std::vector<std::int32_t> coords;
    auto add = [&](std::int8_t op, std::initializer_list<KitPoint> at) {
        ops.push_back(op);
        for (const KitPoint& p : at) {
            coords.push_back(p.x);
            coords.push_back(p.y);
        }
    };
    std::vector<KitPoint> buffer;
    for (std::int32_t ci = 0; ci < o.contourCount && ci < static_cast<std::int32_t>(o.endPoint.size()); ++ci) {
        const std::int32_t first = o.startPoint[static_cast<std::size_t>(ci)];
        const std::int32_t last = o.endPoint[static_cast<std::size_t>(ci)];
        // Contours of fewer than two points, or with indices outside the point arrays, are passed
        // over.
        if (last <= first || first < 0 || last >= points) continue;
        auto at = [&](std::int32_t i) {
            std::size_t u = static_cast<std::size_t>(i);
            return KitPoint{o.x[u], o.y[u], o.onCurve[u] != 0};
        };
        ops.clear();
        coords.clear();
        buffer.clear();
        KitPoint p0 = at(first);
        std::int32_t minX = p0.x, maxX = p0.x, minY = p0.y, maxY = p0.y;
        std::int32_t start = first;
        if (!p0.on) {
            std::int32_t found = -1;
            // The walk should start on the curve. Searching back from the last point finds the
            // nearest on-curve point before the first: for off, on, on, off it is the third.
            for (std::int32_t i = last; i > first; --i)
                if (at(i).on) {
                    found = i;
                    break;
                }
            if (found >= 0) {
                start = found;
            } else if (!quadratic) {
                GLIB_THROW(FONT_Exception, 1170006,
                           "Type 1 glyph defines an invalid contour with no on-curve control points in font: "
                               << GetName());
            } else {
                KitPoint pl = at(last);
                // A quadratic contour may have no on-curve point at all. The midpoint between its
                // last and first points lies on the curve, so it becomes the start: (10, 4) and
                // (0, 0) give (5, 2).
                buffer.push_back(KitPoint{(p0.x + pl.x) / 2, (p0.y + pl.y) / 2, true});
            }
        }
        bool started = false;
        // The move is held back until there is a real segment, so a contour whose points all
        // coincide produces nothing.
        auto begin = [&](const KitPoint& from) {
            if (!started) {
                add(5, {from});
                started = true;
            }
        };
        const std::int32_t span = last - first + 1;
        // One step more than there are points brings the walk back to its start and closes the
        // shape. With points 10 to 13 and a start at 12 the order is 12, 13, 10, 11, 12.
        for (std::int32_t step = 0; step < span + 1; ++step) {
            KitPoint p = at(first + (start - first + step) % span);
            buffer.push_back(p);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            const std::size_t n = buffer.size();
            if (quadratic) {
                if (n >= 2 && buffer[n - 2].on && buffer[n - 1].on) {
                    if (!(buffer[n - 2] == buffer[n - 1])) {
                        begin(buffer[n - 2]);
                        add(4, {buffer[n - 1]});
                    }
                    KitPoint keep = buffer[n - 1];
                    buffer.assign(1, keep);
                } else if (n == 3) {
                    const KitPoint P0 = buffer[0], P1 = buffer[1], P2 = buffer[2];
                    if (!(P0 == P1 && P1 == P2)) {
                        // Between two off-curve points the curve passes through their midpoint.
                        // For (0, 0) on, (10, 10) off and (20, 10) off, the curve ends at (15,
                        // 10). The two off-curve points stay in the buffer, so the next curve
                        // computes the same midpoint as its start and no gap appears.
                        KitPoint S = P0.on ? P0 : KitPoint{(P0.x + P1.x) / 2, (P0.y + P1.y) / 2, true};
                        KitPoint E = P2.on ? P2 : KitPoint{(P1.x + P2.x) / 2, (P1.y + P2.y) / 2, true};
                        begin(S);
                        add(kQuadratic, {S, P1, E});
                    }
                    if (P2.on)
                        buffer.assign(1, P2);
                    else
                        buffer = {P1, P2};
                }
            } else {
                // Two on-curve points make a line. If the second is off the curve, the buffer
                // fills to four points: start, two controls and an end that must be on the curve.
                if (n == 2 && buffer[1].on) {
                    if (!(buffer[0] == buffer[1])) {
                        begin(buffer[0]);
                        add(4, {buffer[1]});
                    }
                    KitPoint keep = buffer[1];
                    buffer.assign(1, keep);
                } else if (n == 4) {
                    if (!buffer[3].on)
                        GLIB_THROW(FONT_Exception, 1170006,
                                   "Type 1 glyph defines an invalid cubic-Bezier curve with an off-curve end control "
                                   "point in font: "
                                       << GetName());
                    if (!(buffer[0] == buffer[1] && buffer[1] == buffer[2] && buffer[2] == buffer[3])) {
                        begin(buffer[0]);
                        add(1, {buffer[1], buffer[2], buffer[3]});
                    }
                    KitPoint keep = buffer[3];
                    buffer.assign(1, keep);
                }
            }
        }
        // A contour is kept if it extends more than 256 kit units in at least one direction.
        // EmitRecipe divides by 64, so at a unit scale of 0.03 the threshold is 256 / 64 * 0.03 =
        // 0.12 in the caller's units. The extent includes off-curve points.
        if (started && (maxX - minX > 256 || maxY - minY > 256)) {
            add(0, {});
            recipe.ops.insert(recipe.ops.end(), ops.begin(), ops.end());
            recipe.coords.insert(recipe.coords.end(), coords.begin(), coords.end());
        }
    }
}

void FONT_FontFusionFace::EmitRecipe(const OutlineRecipe& recipe, GRPH_Path& path) const {
    const double s = m_unitScale;
    const std::int32_t* c = recipe.coords.data();
    // Kit points are in 64ths, so a coordinate of 6400 with scale 0.03 and origin 10 becomes 13.
    auto user = [&](std::size_t i) { return GRPH_Point(c[i] * s / 64.0 + m_originX, c[i + 1] * s / 64.0 + m_originY); };
    std::size_t i = 0;
    for (std::int8_t op : recipe.ops) {
        switch (op) {
            case 5:
            case 4:
                path.AddOperator(op, user(i));
                i += 2;
                break;
            case 1:
                path.AddOperator(1, user(i), user(i + 2), user(i + 4));
                i += 6;
                break;
            case kQuadratic: {
                // The quadratic curve as the cubic that draws it.
                const GRPH_Point us = user(i), uq = user(i + 2), ue = user(i + 4);
                // Each cubic control point lies two thirds of the way from an end point to the
                // quadratic control. Start (0, 0), control (3, 6) and end (6, 0) give controls (2,
                // 4) and (4, 4).
                path.AddOperator(1, GRPH_Point((us.x + 2 * uq.x) / 3, (us.y + 2 * uq.y) / 3),
                                 GRPH_Point((ue.x + 2 * uq.x) / 3, (ue.y + 2 * uq.y) / 3), ue);
                i += 6;
                break;
            }
            default:
                path.AddOperator(0);
                break;
        }
    }
}

// Changing the limit also discards the stored recipes, and 0 turns storing off. A glyph loaded
// from a recipe stays loaded and is rendered when next needed.
void FONT_FontFusionFace::SetOutlineRecipeLimit(std::size_t values) {
    m_recipeLimit = values;
    m_recipes.clear();
    m_recipeValues = 0;
}

// Returns the advance of the loaded glyph, preferring horizontal metrics, whose y part is 0, over
// vertical ones. Advances are 16.16 numbers: 6553600 is 100.0, and with scale 0.03 it yields 3.0.
// EnsureRendered comes first because recipes hold no metrics.
std::pair<double, double> FONT_FontFusionFace::GetGlyphMetrics() {
    EnsureRendered();
    const double s = m_unitScale;
    if (m_pScalar && m_pScalar->horizontalMetricsAreValid)
        return {m_pScalar->xAdvanceWidth16Dot16 * s / 65536.0, 0.0};
    if (m_pScalar && m_pScalar->verticalMetricsAreValid)
        return {m_pScalar->vert_xAdvanceWidth16Dot16 * s / 65536.0, m_pScalar->vert_yAdvanceWidth16Dot16 * s / 65536.0};
    GLIB_THROW(FONT_Exception, 1170002,
               "Font '" << GetName() << "' does not contain valid vertical or horizontal metrics");
}

