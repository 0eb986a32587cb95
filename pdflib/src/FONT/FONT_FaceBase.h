#pragma once
// The font program's side of a PDF font: glyph names and character codes to
// glyphs, one glyph loaded at a time under a transformation, its outline and
// its advance. Name ids are those of FONT_GlyphNameTable; glyph indices are
// the face's own. Faces are made by the three factories below and owned by
// the font that made them.
#include <cstdint>
#include <string>
#include <utility>

#include "FONT/FONT_WordTable.h"
#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"

class FONT_StubFace;
class FONT_FontFusionFace;

class FONT_FaceBase {
public:
    explicit FONT_FaceBase(const std::string& name) : m_name(name) {}
    FONT_FaceBase(const FONT_FaceBase&) = delete;
    FONT_FaceBase& operator=(const FONT_FaceBase&) = delete;
    virtual ~FONT_FaceBase() = default;

    virtual std::uint32_t GetResolution() const = 0;
    virtual void SetResolution(std::uint32_t dpi) = 0;
    virtual const char* GetEngineName() const = 0;
    virtual bool HasHorizontalMetrics() = 0;
    // Encoding types: 0 the program's own, 1 Standard, 2 MacRoman,
    // 3 MacExpert, 4 WinAnsi.
    virtual void FillEncoding(int encodingType, FONT_WordTable& table) = 0;
    virtual std::uint16_t GetNameID(const std::string& glyphName) = 0;
    virtual std::string GetGlyphName(std::uint16_t nameID) = 0;
    virtual void MapCodes(FONT_WordTable& table) = 0;
    virtual std::uint16_t GetGlyphIndex(std::uint16_t nameID) = 0;
    virtual std::uint16_t GetBuiltinNameID(std::uint32_t code) = 0;
    virtual std::uint16_t GetGlyphIndexByCID(std::uint32_t cid) = 0;
    virtual std::uint16_t GetGlyphCount() = 0;
    virtual void LoadGlyph(std::uint32_t glyphIndex, const GRPH_Matrix& matrix) = 0;
    virtual void LoadGlyphByCID(std::uint32_t cid, const GRPH_Matrix& matrix) = 0;
    virtual bool HasOutlines() const = 0;
    virtual void GetGlyphOutline(GRPH_Path& path) = 0;
    virtual std::pair<double, double> GetGlyphMetrics() = 0;
    // The advance of one glyph under the identity: what LoadGlyph (glyph,
    // identity) and then GetGlyphMetrics give. A face may make it without
    // the outline; the glyph loaded before is then no longer loaded.
    virtual std::pair<double, double> GetGlyphAdvance(std::uint32_t glyphIndex) {
        LoadGlyph(glyphIndex, GRPH_Matrix());
        return GetGlyphMetrics();
    }

    std::string GetName() const { return m_name; }

private:
    std::string m_name;
};

// Fills the table with one of the standard encodings' name ids by encoding
// type (1 Standard, 2 MacRoman, 3 MacExpert, 4 WinAnsi); false, leaving the
// table as it was, for any other type.
bool FONT_FillStandardEncoding(int encodingType, FONT_WordTable& table);

// A face that knows glyph names and the standard encodings only: no
// outlines, no metrics.
FONT_StubFace* FONT_CreateStubFace(const std::string& fontName);
// An engine face over the decoded data of an embedded font stream.
FONT_FontFusionFace* FONT_CreateFaceFromStream(const GLOB_Object& fontFileStream, const std::string& fontName);
// A face over a font program already decoded.
FONT_FontFusionFace* FONT_CreateFaceFromProgram(const std::string& program, const std::string& fontName);
// An engine face over a font program file.
FONT_FontFusionFace* FONT_CreateFaceFromFile(const GFIL_FileSpec& file, const std::string& fontName);
