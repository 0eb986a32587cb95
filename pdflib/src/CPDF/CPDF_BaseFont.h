#pragma once
// The simple fonts (Type 1, MMType1, TrueType): one byte per character code,
// each code mapped to a glyph of a font face through the font's encoding.
#include <array>
#include <memory>
#include <vector>

#include "CPDF/CPDF_FontCore.h"
#include "FONT/FONT_FaceBase.h"
#include "FONT/FONT_WordTable.h"

class CPDF_BaseFont : public CPDF_FontCore {
public:
    ~CPDF_BaseFont() override;

    bool Validate(std::string* messages) override;
    bool IsStandardFont() override { return false; }
    bool IsEmbedded() override;
    bool Embed() override;
    bool IsHorizontal() override { return true; }
    bool HasFontDescriptor() override;
    GLOB_Object GetFontDescriptor() override;
    void SetFontDescriptor(const GLOB_Object& descriptor) override { SetFontDescriptorShared(descriptor); }
    CPDF_StemWidths GetStemWidths() override;
    GRPH_Rect GetFontBBox() override;
    void DecodeString(const std::string& bytes, CPDF_GlyphList& glyphs) override;
    bool DecodeCodes(const std::string& bytes, CPDF_GlyphList& glyphs) override;
    CPDF_Glyph ResolveGlyph(const CPDF_Glyph& glyph) override;
    CPDF_Displacement GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing, double wordSpacing) override;
    CPDF_Displacement GetStringDisplacement(const std::string& bytes, double charSpacing, double wordSpacing) override;
    bool IsSpaceGlyph(const CPDF_Glyph& glyph) override;
    bool HasGlyphOutlines() override;
    void AppendGlyphPath(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) override;

    void LoadFace();
    std::uint16_t GetGlyphForCode(unsigned code);
    bool IsSymbolic();
    void ReleaseFace();
    // Whether the face has been loaded (it is, when first needed).
    bool IsFaceLoaded() const { return m_face != nullptr; }
    // The face (loaded on first use).
    FONT_FaceBase* GetFace() {
        if (!m_face) LoadFace();
        return m_face.get();
    }

protected:
    CPDF_BaseFont(const GLOB_Object& dict, const FONT_ResourceContext* context);
    CPDF_BaseFont(const std::string& subtype, const std::string& baseFont, const GLOB_Doc* doc);

private:
    // The standard font that shows this one when it is nowhere to be found.
    std::string StandardSubstitute();
    // The face's advance of a glyph (an index below its glyph count), asked
    // of the face once per glyph: without /Widths every shown glyph needs it.
    double FaceAdvance(std::uint32_t glyph);
    // The program file of a font that is not embedded (looked for once per
    // resource context; null when there is none).
    GFIL_FileSpec FindProgramFile();
    // The encoding's entry of every code through a face: a name id, or
    // 0xFFFF for a code taken through the program's built-in encoding.
    void FillCodes(FONT_FaceBase& face, bool embedded, FONT_WordTable& codes);
    // Whether the advances of the codes come from the metrics file beside
    // the program (a font without /Widths, not embedded, whose program has
    // one the metrics face takes): the program is then opened only when a
    // glyph itself is asked for.
    bool HasMetricsFace();
    // The advance of a code: FaceAdvance of its glyph, taken from the
    // metrics face when the font has one.
    double CodeAdvance(unsigned code);

    FONT_WordTable m_codes{256, 0xFFFF};
    std::array<std::uint8_t, 256> m_unresolved{};
    std::int32_t m_notdefGlyph = -1;
    std::int32_t m_spaceGlyph = -1;
    GRPH_Rect m_bbox{0, 0, 0, 0};
    bool m_bboxComputed = false;
    double m_stemV = -1.0;
    double m_stemH = -1.0;
    std::unique_ptr<FONT_FaceBase> m_face;
    // FaceAdvance's answers by glyph index, NaN until asked.
    std::vector<double> m_faceAdvances;
    GFIL_FileSpec m_programFile;
    bool m_programSearched = false;
    FONT_ResourceContext m_programContext;  // the context m_programFile was found through
    std::unique_ptr<FONT_FaceBase> m_metricsFace;
    GFIL_FileSpec m_metricsProgram;  // the program of the metrics face
    bool m_metricsSearched = false;
    FONT_WordTable m_metricCodes{256, 0xFFFF};
    // CodeAdvance's answers, NaN until asked.
    std::array<double, 256> m_codeAdvances;
};

class CPDF_Type1Font : public CPDF_BaseFont {
public:
    CPDF_Type1Font(const GLOB_Object& dict, const FONT_ResourceContext* context) : CPDF_BaseFont(dict, context) {}
    CPDF_Type1Font(const CPDF_Type1Font& other) : CPDF_BaseFont(other.GetDictionary(), &other.GetResourceContext()) {}
    CPDF_Type1Font(const std::string& baseFont, const GLOB_Doc* doc) : CPDF_BaseFont("Type1", baseFont, doc) {}
    CPDF_Type1Font(const std::string& baseFont, std::int32_t first, std::int32_t last, const GLOB_Object& widths,
                   const GLOB_Object& descriptor, const GLOB_Doc* doc);
    int GetFontType() const override { return CPDF_FontType_Type1; }
    bool IsStandardFont() override;
};

class CPDF_TrueTypeFont : public CPDF_BaseFont {
public:
    CPDF_TrueTypeFont(const GLOB_Object& dict, const FONT_ResourceContext* context) : CPDF_BaseFont(dict, context) {}
    CPDF_TrueTypeFont(const CPDF_TrueTypeFont& other)
        : CPDF_BaseFont(other.GetDictionary(), &other.GetResourceContext()) {}
    CPDF_TrueTypeFont(const std::string& baseFont, std::int32_t first, std::int32_t last, const GLOB_Object& widths,
                      const GLOB_Object& descriptor, const GLOB_Doc* doc);
    int GetFontType() const override { return CPDF_FontType_TrueType; }
};

class CPDF_MMType1Font : public CPDF_BaseFont {
public:
    CPDF_MMType1Font(const GLOB_Object& dict, const FONT_ResourceContext* context) : CPDF_BaseFont(dict, context) {}
    CPDF_MMType1Font(const CPDF_MMType1Font& other)
        : CPDF_BaseFont(other.GetDictionary(), &other.GetResourceContext()) {}
    CPDF_MMType1Font(const std::string& baseFont, std::int32_t first, std::int32_t last, const GLOB_Object& widths,
                     const GLOB_Object& descriptor, const GLOB_Doc* doc);
    int GetFontType() const override { return CPDF_FontType_MMType1; }
};
