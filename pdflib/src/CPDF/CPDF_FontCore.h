#pragma once
// The base of every PDF font class. It owns a font dictionary and answers,
// through its virtual operations, everything the system asks of a font:
// names and type, embedding, descriptor, widths and stem widths, how a shown
// string splits into glyphs, how far each glyph advances, glyph outlines, and
// glyph content for the content parser. Users hold a CPDF_Font handle, which
// forwards here.
#include <cstdint>
#include <exception>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CPDF/CPDF_Glyph.h"
#include "CPDF/CPDF_GlyphContent.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"

class CPDF_ValidationStream;

// Font type codes.
enum CPDF_FontType {
    CPDF_FontType_Type1 = 0,
    CPDF_FontType_TrueType = 1,
    CPDF_FontType_MMType1 = 2,
    CPDF_FontType_Type3 = 3,
    CPDF_FontType_Type0 = 4,
    CPDF_FontType_CIDFontType0 = 5,
    CPDF_FontType_CIDFontType2 = 6,
    CPDF_FontType_Unknown = 7,
};

// A displacement in text space for a font size of 1.
using CPDF_Displacement = GRPH_Point;
// (stemV, stemH) in text space.
using CPDF_StemWidths = std::pair<double, double>;

class FONT_FaceBase;

class CPDF_FontCore {
public:
    virtual ~CPDF_FontCore();
    CPDF_FontCore& operator=(const CPDF_FontCore&) = delete;

    virtual bool Validate(std::string* messages);
    virtual std::string GetBaseFont();
    virtual void SetBaseFont(const std::string& name);
    virtual std::string GetFontName();
    virtual int GetFontType() const = 0;
    virtual bool IsStandardFont() = 0;
    virtual bool IsEmbedded() = 0;
    virtual bool Embed() = 0;
    virtual bool IsHorizontal() = 0;
    virtual bool HasFontDescriptor() = 0;
    virtual GLOB_Object GetFontDescriptor() = 0;
    virtual void SetFontDescriptor(const GLOB_Object& descriptor) = 0;
    virtual CPDF_StemWidths GetStemWidths() = 0;
    virtual GRPH_Rect GetFontBBox() = 0;
    virtual void DecodeString(const std::string& bytes, CPDF_GlyphList& glyphs) = 0;
    // The glyphs of a string with their codes only, their values left to
    // ResolveGlyph, when the font can tell their advances without them (a
    // simple font with /Widths: no face is loaded); false, and nothing
    // decoded, when it cannot.
    virtual bool DecodeCodes(const std::string& bytes, CPDF_GlyphList& glyphs) { return false; }
    // The glyph of a code decoded by DecodeCodes, as DecodeString gives it.
    virtual CPDF_Glyph ResolveGlyph(const CPDF_Glyph& glyph) { return glyph; }
    virtual CPDF_Displacement GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing, double wordSpacing) = 0;
    virtual CPDF_Displacement GetGlyphsDisplacement(const CPDF_GlyphList& glyphs, double charSpacing,
                                                    double wordSpacing);
    virtual CPDF_Displacement GetStringDisplacement(const std::string& bytes, double charSpacing,
                                                    double wordSpacing) = 0;
    virtual bool IsSpaceGlyph(const CPDF_Glyph& glyph) = 0;
    virtual bool HasGlyphOutlines() = 0;
    virtual void AppendGlyphPath(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) = 0;
    // The glyph as content (see CPDF_GlyphContent). textMatrix is the text
    // rendering matrix [Tfs*Tz/100 0 0 Tfs 0 Trise] x Tm; renderMode is Tr;
    // resources are the caller's. The base writes the outline and the
    // painting operators of the render mode; a mode outside 0 to 7 is a
    // fatal trace.
    virtual CPDF_GlyphContent GetGlyphContent(const CPDF_Glyph& glyph, const GRPH_Matrix& textMatrix, int renderMode,
                                              const GLOB_Object& resources);
    virtual void Dump(std::ostream& os);

    // Shared operations.
    const GLOB_Object& GetDictionary() const { return m_dict; }
    const FONT_ResourceContext& GetResourceContext() const { return m_context; }
    void SetResourceContext(const FONT_ResourceContext& context) { m_context = context; }
    std::string GetSubtype() const;
    double GetWidth(std::int32_t code);
    void SetWidths(std::int32_t first, std::int32_t last, const GLOB_Object& widths);
    bool HasWidths() const { return m_lastCode >= m_firstCode; }
    std::int32_t GetFirstCode() const { return m_firstCode; }
    std::int32_t GetLastCode() const { return m_lastCode; }
    double GetMissingWidth() const { return m_missingWidth; }
    bool HasEncoding() const { return m_dict.Known("Encoding"); }
    GLOB_Object GetEncoding() const { return m_dict.Get("Encoding"); }
    void SetEncoding(const GLOB_Object& encoding) { PutKey("Encoding", encoding); }
    bool HasToUnicode() const;
    GLOB_Object GetToUnicode() const { return m_dict.Get("ToUnicode"); }
    void SetToUnicode(const GLOB_Object& toUnicode) { PutKey("ToUnicode", toUnicode); }
    std::uint16_t GetBaseFontKey();
    bool IsSameDictionary(const GLOB_Object& object) const;
    bool IsEqualDictionary(const GLOB_Object& object) const;
    void DumpToTrace();

    // The names other parts of the system call these operations by.
    int FontType() const { return GetFontType(); }
    bool HasOutlines() { return HasGlyphOutlines(); }
    std::string BaseFontName() { return GetBaseFont(); }
    std::string FontName() { return GetFontName(); }
    std::uint16_t GlyphPathKey() { return GetBaseFontKey(); }

protected:
    // A new font dictionary of the subtype in the document (the scratch
    // document when none is given).
    CPDF_FontCore(const std::string& subtype, const GLOB_Doc* doc);
    // Over an existing dictionary; a fresh context when none is given.
    CPDF_FontCore(const GLOB_Object& dict, const FONT_ResourceContext* context);

    // The shared descriptor setter of the simple and CID fonts.
    void SetFontDescriptorShared(const GLOB_Object& descriptor);
    // A new face (the caller owns it) over the embedded program of the font
    // descriptor. A program that cannot be read fails every later call with
    // the same error without being read again: a string shown in a damaged
    // font would otherwise read the whole program once per glyph.
    FONT_FaceBase* CreateEmbeddedFace(const std::string& name);
    void PutKey(const std::string& key, const GLOB_Object& value);

    bool ValidateNameKey(const GLOB_Object& dict, const std::string& key, const char* expected,
                         CPDF_ValidationStream& vs);
    bool ValidateWidths(CPDF_ValidationStream& vs);
    bool ValidateFontDescriptor(CPDF_ValidationStream& vs);
    // Runs the base validation into the stream; true when it passed.
    bool ValidateCore(CPDF_ValidationStream& vs);

private:
    void ReadWidthsRange();

    GLOB_Object m_dict;
    FONT_ResourceContext m_context;
    std::int32_t m_baseFontKey = -1;
    std::int32_t m_firstCode = 1;
    std::int32_t m_lastCode = 0;
    GLOB_Object m_widths;
    std::vector<double> m_widthCache;
    double m_missingWidth = 0.0;
    std::exception_ptr m_embeddedFaceError;
};

std::string CPDF_DumpText(const GLOB_Object& object);
