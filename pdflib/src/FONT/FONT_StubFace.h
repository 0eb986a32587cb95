#pragma once
// The face of a font that is neither embedded nor found: glyph names and the
// standard encodings, so that text can still be decoded; a glyph index is a
// name id here. Outlines and metrics raise 1170005 "Missing font: ".
#include <memory>

#include "FONT/FONT_FaceBase.h"
#include "FONT/FONT_GlyphNameTable.h"

class FONT_StubFace : public FONT_FaceBase {
public:
    explicit FONT_StubFace(const std::string& name);
    ~FONT_StubFace() override;

    std::uint32_t GetResolution() const override { return m_resolution; }
    void SetResolution(std::uint32_t dpi) override { m_resolution = dpi; }
    const char* GetEngineName() const override { return "Font Library Stub"; }
    bool HasHorizontalMetrics() override { return true; }
    void FillEncoding(int encodingType, FONT_WordTable& table) override;
    std::uint16_t GetNameID(const std::string& glyphName) override;
    std::string GetGlyphName(std::uint16_t nameID) override;
    void MapCodes(FONT_WordTable& table) override {}
    std::uint16_t GetGlyphIndex(std::uint16_t nameID) override { return nameID; }
    std::uint16_t GetBuiltinNameID(std::uint32_t code) override { return static_cast<std::uint16_t>(code); }
    std::uint16_t GetGlyphIndexByCID(std::uint32_t cid) override { return static_cast<std::uint16_t>(cid); }
    std::uint16_t GetGlyphCount() override { return 256; }
    void LoadGlyph(std::uint32_t glyphIndex, const GRPH_Matrix& matrix) override {}
    void LoadGlyphByCID(std::uint32_t cid, const GRPH_Matrix& matrix) override {}
    bool HasOutlines() const override { return false; }
    void GetGlyphOutline(GRPH_Path& path) override;
    std::pair<double, double> GetGlyphMetrics() override;

private:
    [[noreturn]] void ThrowMissing() const;

    std::uint32_t m_resolution = 2400;
    std::unique_ptr<FONT_GlyphNameTable> m_names;
};
