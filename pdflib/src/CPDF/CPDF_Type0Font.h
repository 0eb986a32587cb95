#pragma once
// The composite font: /Encoding is a CMap (a predefined name or an embedded
// stream) that cuts shown strings into codes and maps them to CIDs; widths,
// glyphs and outlines come from the first of /DescendantFonts.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "CPDF/CPDF_CIDBaseFont.h"
#include "CPDF/CPDF_FontCore.h"
#include "FONT/FONT_CMap.h"

class CPDF_Type0Font : public CPDF_FontCore {
public:
    CPDF_Type0Font(const GLOB_Object& dict, const FONT_ResourceContext* context) : CPDF_FontCore(dict, context) {}
    CPDF_Type0Font(const CPDF_Type0Font& other) : CPDF_FontCore(other.GetDictionary(), &other.GetResourceContext()) {}
    CPDF_Type0Font(const std::string& baseFont, const GLOB_Doc* doc);
    ~CPDF_Type0Font() override;

    bool Validate(std::string* messages) override;
    int GetFontType() const override { return CPDF_FontType_Type0; }
    bool IsStandardFont() override { return false; }
    bool IsEmbedded() override;
    bool Embed() override { return IsEmbedded(); }
    bool IsHorizontal() override;
    bool HasFontDescriptor() override;
    GLOB_Object GetFontDescriptor() override;
    void SetFontDescriptor(const GLOB_Object& descriptor) override;
    CPDF_StemWidths GetStemWidths() override;
    GRPH_Rect GetFontBBox() override;
    void DecodeString(const std::string& bytes, CPDF_GlyphList& glyphs) override;
    CPDF_Displacement GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing, double wordSpacing) override;
    CPDF_Displacement GetStringDisplacement(const std::string& bytes, double charSpacing, double wordSpacing) override;
    bool IsSpaceGlyph(const CPDF_Glyph& glyph) override;
    bool HasGlyphOutlines() override;
    void AppendGlyphPath(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) override;

    GLOB_Object GetDescendantFontsArray() const { return GetDictionary().Get("DescendantFonts"); }
    int GetDescendantCount() const;
    GLOB_Object GetDescendantFontDict(int index) const;
    void LoadCMap();
    void LoadDescendants();
    void ClearDescendants();
    void PassOnWritingMode();
    // The first descendant (loaded on first use); 1128032 when there is none.
    CPDF_CIDBaseFont& GetDescendant();
    const FONT_CMap& GetCMap() {
        if (!m_cmap.HasCodeSpace()) LoadCMap();
        return m_cmap;
    }

private:
    // Cuts the string into codes; calls f(code) for each.
    template <class F>
    void SplitString(const std::string& bytes, F f);
    void EnsureDescendants() {
        if (!m_loaded) LoadDescendants();
    }

    FONT_CMap m_cmap;
    // What the CMap said of codes of one and two bytes, kept: whether each
    // is in the code space (0 not asked yet, 1 in, 2 out), and the values
    // of those looked up (by length << 16 | code). Cleared with the CMap.
    bool InCodeSpace(const FONT_CMap::Code& code);
    FONT_CMap::CIDValue LookUp(const FONT_CMap::Code& code);
    void ForgetCodes();
    std::array<std::uint8_t, 256> m_inSpace1{};
    std::vector<std::uint8_t> m_inSpace2;
    std::unordered_map<std::uint32_t, FONT_CMap::CIDValue> m_values;
    std::vector<std::unique_ptr<CPDF_CIDBaseFont>> m_descendants;
    bool m_loaded = false;
    bool m_writingModePassedOn = false;
};
