#pragma once
// Type 3 fonts: glyphs are content streams (glyph procedures) in /CharProcs,
// selected through the /Differences of /Encoding; widths in glyph space,
// mapped to text space by /FontMatrix. Glyph procedures are run by the
// content parser (see GetGlyphContent and CPDF_Type3GlyphScope).
#include <map>

#include "CPDF/CPDF_FontCore.h"
#include "CPDF/CPDF_ResourcesDict.h"

class CPDF_Type3Font : public CPDF_FontCore {
public:
    // How deep glyph procedures of one font may run inside each other (a
    // procedure that shows text in its own font).
    static constexpr int kMaxGlyphNesting = 4;

    CPDF_Type3Font(const GLOB_Object& dict, const FONT_ResourceContext* context) : CPDF_FontCore(dict, context) {}
    CPDF_Type3Font(const CPDF_Type3Font& other) : CPDF_FontCore(other.GetDictionary(), &other.GetResourceContext()) {}
    CPDF_Type3Font(std::int32_t first, std::int32_t last, const GLOB_Object& widths, const GLOB_Object& charProcs,
                   const GRPH_Rect& bbox, const GRPH_Matrix& fontMatrix, const GLOB_Object& encoding,
                   const GLOB_Doc* doc);
    ~CPDF_Type3Font() override;

    bool Validate(std::string* messages) override;
    std::string GetBaseFont() override;
    std::string GetFontName() override { return GetBaseFont(); }
    int GetFontType() const override { return CPDF_FontType_Type3; }
    bool IsStandardFont() override { return false; }
    bool IsEmbedded() override { return Validate(nullptr); }
    bool Embed() override { return IsEmbedded(); }
    bool IsHorizontal() override { return true; }
    bool HasFontDescriptor() override { return false; }
    GLOB_Object GetFontDescriptor() override;
    void SetFontDescriptor(const GLOB_Object& descriptor) override;
    CPDF_StemWidths GetStemWidths() override { return {0, 0}; }
    GRPH_Rect GetFontBBox() override;
    void DecodeString(const std::string& bytes, CPDF_GlyphList& glyphs) override;
    CPDF_Displacement GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing, double wordSpacing) override;
    CPDF_Displacement GetStringDisplacement(const std::string& bytes, double charSpacing, double wordSpacing) override;
    bool IsSpaceGlyph(const CPDF_Glyph& glyph) override;
    bool HasGlyphOutlines() override { return false; }
    void AppendGlyphPath(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) override;
    // The glyph procedure (1128032 when the code has no glyph name), its
    // resources (the font's /Resources, else the caller's) and the font
    // matrix. The render mode plays no part.
    CPDF_GlyphContent GetGlyphContent(const CPDF_Glyph& glyph, const GRPH_Matrix& textMatrix, int renderMode,
                                      const GLOB_Object& resources) override;

    GRPH_Matrix GetFontMatrix() const;
    void SetFontMatrix(const GRPH_Matrix& matrix);
    void SetFontBBox(const GRPH_Rect& box);
    GRPH_Rect GetFontBBoxInGlyphSpace() const;
    GLOB_Object GetCharProcs() const { return GetDictionary().Get("CharProcs"); }
    void SetCharProcs(const GLOB_Object& charProcs) { PutKey("CharProcs", charProcs); }
    GLOB_StreamData GlyphAsStream(const std::string& glyphName) const;
    bool HasResources() const { return GetDictionary().Known("Resources"); }
    CPDF_ResourcesDict GetResources() const;
    void SetResources(const GLOB_Object& resources) { PutKey("Resources", resources); }
    // The glyph name of a code, empty when the encoding names none.
    std::string GetGlyphName(std::uint32_t code);

    bool ValidateFontBBox(CPDF_ValidationStream& vs);
    bool ValidateFontMatrix(CPDF_ValidationStream& vs);
    bool ValidateCharProcsAndEncoding(CPDF_ValidationStream& vs);
    void BuildGlyphNameMap();

    // Glyph procedures of this font dictionary (through any font object made
    // from it) running inside each other right now.
    int GetGlyphNesting() const;

private:
    std::map<std::uint32_t, std::string> m_glyphNames;
};

// Held by the content parser while it runs a glyph procedure of the font:
// a procedure that uses its own font (the same dictionary, whichever font
// object reads it) deeper than kMaxGlyphNesting levels ends with 1128032
// instead of recursing without end.
class CPDF_Type3GlyphScope {
public:
    explicit CPDF_Type3GlyphScope(CPDF_Type3Font& font);
    ~CPDF_Type3GlyphScope();
    CPDF_Type3GlyphScope(const CPDF_Type3GlyphScope&) = delete;
    CPDF_Type3GlyphScope& operator=(const CPDF_Type3GlyphScope&) = delete;

private:
    GLOB_Object m_dict;
};
