#pragma once
// The value through which the system uses a PDF font: a counted handle on a
// shared block that holds one font core. Copies share the block; Rebuild
// replaces the core inside it, so every copy sees the rebuilt font.
// Constructing a handle from a font dictionary looks it up in a font cache
// first and otherwise builds the core with the factory (by /Subtype).
#include <memory>
#include <string>

#include "CPDF/CPDF_FontCore.h"
#include "FONT/FONT_ResourceContext.h"

class CPDF_FontCache;
class CPDF_Type1Font;
class CPDF_TrueTypeFont;
class CPDF_MMType1Font;
class CPDF_Type3Font;
class CPDF_Type0Font;
class CPDF_CIDType0Font;
class CPDF_CIDType2Font;

std::string CPDF_GetFontSubtype(const GLOB_Object& fontDict);
int CPDF_FontTypeFromName(const std::string& name);
std::string CPDF_FontTypeName(int type);
std::string CPDF_GetBaseFontName(const GLOB_Object& fontDict);
// The factory: a new core of the class /Subtype names (1128007 otherwise).
CPDF_FontCore* CPDF_CreateFontCore(const GLOB_Object& fontDict, const FONT_ResourceContext* context);

class CPDF_Font {
public:
    CPDF_Font() = default;
    // From a font dictionary, through the cache when one is given.
    explicit CPDF_Font(const GLOB_Object& fontDict, CPDF_FontCache* cache = nullptr,
                       const FONT_ResourceContext* context = nullptr);
    // A handle on a core made elsewhere (the handle owns it).
    explicit CPDF_Font(CPDF_FontCore* core);

    bool IsEmpty() const { return !m_block || !m_block->core; }
    explicit operator bool() const { return !IsEmpty(); }
    CPDF_FontCore* GetCore() const { return m_block ? m_block->core.get() : nullptr; }
    // Whether two handles share one block.
    bool IsSameFont(const CPDF_Font& other) const { return m_block == other.m_block; }
    long UseCount() const { return m_block.use_count(); }

    // Forwarding operations (the handle must not be empty).
    const GLOB_Object& GetDictionary() const { return Core().GetDictionary(); }
    int GetFontType() const { return Core().GetFontType(); }
    std::string GetFontName() const { return Core().GetFontName(); }
    std::string GetBaseFont() const { return Core().GetBaseFont(); }
    std::uint16_t GetBaseFontKey() const { return Core().GetBaseFontKey(); }
    bool Validate(std::string* messages) const { return Core().Validate(messages); }
    bool IsStandardFont() const { return Core().IsStandardFont(); }
    bool IsEmbedded() const { return Core().IsEmbedded(); }
    bool IsHorizontal() const { return Core().IsHorizontal(); }
    bool HasGlyphOutlines() const { return Core().HasGlyphOutlines(); }
    CPDF_StemWidths GetStemWidths() const { return Core().GetStemWidths(); }
    GRPH_Rect GetFontBBox() const { return Core().GetFontBBox(); }
    GRPH_Rect GetTransformedFontBBox(const GRPH_Matrix& matrix) const;
    bool HasFontDescriptor() const { return Core().HasFontDescriptor(); }
    GLOB_Object GetFontDescriptor() const { return Core().GetFontDescriptor(); }
    void SetFontDescriptor(const GLOB_Object& descriptor) const { Core().SetFontDescriptor(descriptor); }
    GLOB_Object GetEncoding() const { return Core().GetEncoding(); }
    bool HasToUnicode() const { return Core().HasToUnicode(); }
    GLOB_Object GetToUnicode() const { return Core().GetToUnicode(); }
    void DecodeString(const std::string& bytes, CPDF_GlyphList& glyphs) const { Core().DecodeString(bytes, glyphs); }
    bool DecodeCodes(const std::string& bytes, CPDF_GlyphList& glyphs) const { return Core().DecodeCodes(bytes, glyphs); }
    CPDF_Glyph ResolveGlyph(const CPDF_Glyph& glyph) const { return Core().ResolveGlyph(glyph); }
    CPDF_Displacement GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing, double wordSpacing) const {
        return Core().GetGlyphDisplacement(glyph, charSpacing, wordSpacing);
    }
    CPDF_Displacement GetGlyphsDisplacement(const CPDF_GlyphList& glyphs, double charSpacing,
                                            double wordSpacing) const {
        return Core().GetGlyphsDisplacement(glyphs, charSpacing, wordSpacing);
    }
    CPDF_Displacement GetStringDisplacement(const std::string& bytes, double charSpacing, double wordSpacing) const {
        return Core().GetStringDisplacement(bytes, charSpacing, wordSpacing);
    }
    bool IsSpaceGlyph(const CPDF_Glyph& glyph) const { return Core().IsSpaceGlyph(glyph); }
    void AppendGlyphPath(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) const {
        Core().AppendGlyphPath(glyph, matrix, path);
    }
    // The glyph as content for the content parser (see CPDF_GlyphContent).
    CPDF_GlyphContent GetGlyphContent(const CPDF_Glyph& glyph, const GRPH_Matrix& textMatrix, int renderMode,
                                      const GLOB_Object& resources) const {
        return Core().GetGlyphContent(glyph, textMatrix, renderMode, resources);
    }
    void Dump(std::ostream& os) const { Core().Dump(os); }

    // The names other parts of the system call these operations by.
    void DecodeToGlyphs(const std::string& bytes, CPDF_GlyphList& glyphs) const { DecodeString(bytes, glyphs); }
    CPDF_Displacement GlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing, double wordSpacing) const {
        return GetGlyphDisplacement(glyph, charSpacing, wordSpacing);
    }
    CPDF_Displacement GetDisplacement(const std::string& bytes, double charSpacing, double wordSpacing) const {
        return GetStringDisplacement(bytes, charSpacing, wordSpacing);
    }
    void AppendGlyphOutline(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) const {
        AppendGlyphPath(glyph, matrix, path);
    }
    // The box with its corners mapped by the matrix, re-bounded (the rectangle
    // spanning all four mapped corners).
    GRPH_Rect MappedFontBBox(const GRPH_Matrix& matrix) const;
    // Glyph space to text space: a Type 3 font's /FontMatrix, else
    // [0.001 0 0 0.001 0 0].
    GRPH_Matrix GetFontMatrix() const;

    // Typed copies: a new font object of the class over the same dictionary
    // and resource context (the core must be of that class).
    CPDF_Type1Font AsType1Font() const;
    CPDF_TrueTypeFont AsTrueTypeFont() const;
    CPDF_MMType1Font AsMMType1Font() const;
    CPDF_Type3Font AsType3Font() const;
    CPDF_Type0Font AsType0Font() const;
    CPDF_CIDType0Font AsCIDType0Font() const;
    CPDF_CIDType2Font AsCIDType2Font() const;

    // Embeds a font that is not embedded yet and replaces the core of every
    // sharing handle by one read from the embedded program.
    bool Rebuild();

private:
    struct Block {
        std::unique_ptr<CPDF_FontCore> core;
    };
    CPDF_FontCore& Core() const;

    std::shared_ptr<Block> m_block;
};
