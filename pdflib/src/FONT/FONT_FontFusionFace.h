#pragma once
// The face that runs a real font program (Type 1, TrueType, CFF) through the
// font engine kit. The program is read into one block of the face's kit
// memory handler; glyphs are rendered one at a time under a transformation
// and their contours turned into lines and cubic curves in the caller's
// coordinates.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "FKIT/FKIT_Kit.h"
#include "FONT/FONT_FaceBase.h"
#include "FONT/FONT_GlyphNameTable.h"

class FONT_FontFusionFace : public FONT_FaceBase {
public:
    // Both throw on failure and leave nothing allocated.
    FONT_FontFusionFace(const GLOB_Object& fontFileStream, const std::string& fontName);
    FONT_FontFusionFace(const GFIL_FileSpec& file, const std::string& fontName);
    // A face over a program already decoded (more than kMaxProgramSize
    // bytes: 1170004).
    FONT_FontFusionFace(const std::string& program, const std::string& fontName);
    ~FONT_FontFusionFace() override;

    std::uint32_t GetResolution() const override { return m_resolution; }
    void SetResolution(std::uint32_t dpi) override;
    const char* GetEngineName() const override { return "Bitstream FontFusion v1.1"; }
    bool HasHorizontalMetrics() override;
    void FillEncoding(int encodingType, FONT_WordTable& table) override;
    std::uint16_t GetNameID(const std::string& glyphName) override;
    std::string GetGlyphName(std::uint16_t nameID) override;
    void MapCodes(FONT_WordTable& table) override;
    std::uint16_t GetGlyphIndex(std::uint16_t nameID) override;
    std::uint16_t GetBuiltinNameID(std::uint32_t code) override;
    std::uint16_t GetGlyphIndexByCID(std::uint32_t cid) override;
    std::uint16_t GetGlyphCount() override;
    void LoadGlyph(std::uint32_t glyphIndex, const GRPH_Matrix& matrix) override;
    void LoadGlyphByCID(std::uint32_t cid, const GRPH_Matrix& matrix) override;
    bool HasOutlines() const override { return true; }
    void GetGlyphOutline(GRPH_Path& path) override;
    std::pair<double, double> GetGlyphMetrics() override;
    std::pair<double, double> GetGlyphAdvance(std::uint32_t glyphIndex) override;
    // What GetGlyphAdvance gives at the resolution for a glyph whose advance
    // in the program is the given font units, in a program of unitsPerEm
    // units: the same arithmetic, without a program.
    static double IdentityAdvance(double units, double unitsPerEm, std::uint32_t resolution);

    // For tests: the kit's state.
    const T2K_TRANS_MATRIX& GetKitTransform() const { return m_kitTransform; }
    double GetUnitScale() const { return m_unitScale; }
    int GetTransformationCount() const { return m_transformations; }
    int GetKitFontType() const { return m_fontType; }
    std::uint32_t GetFontDataSize() const { return m_fontDataSize; }
    // The glyph outlines the kit keeps for this program (FF_kOutlineCacheLimit
    // bytes unless set), what they take and how many there are.
    void SetOutlineCacheLimit(std::size_t bytes) { FF_SetOutlineCacheLimit(m_pFontClass, bytes); }
    std::size_t GetOutlineCacheBytes() const { return FF_GetOutlineCacheBytes(m_pFontClass); }
    std::size_t GetOutlineCacheGlyphs() const { return FF_GetOutlineCacheGlyphs(m_pFontClass); }
    // The outlines the face keeps as the kit rendered them under a
    // transformation (kOutlineRecipeLimit values unless set), and how many
    // glyphs were loaded without the kit rendering them.
    void SetOutlineRecipeLimit(std::size_t values);
    std::size_t GetOutlinesFromRecipes() const { return m_fromRecipes; }
    static constexpr std::size_t kOutlineRecipeLimit = 1u << 18;

    // Largest font program the face reads (decoded bytes).
    static constexpr std::uint32_t kMaxProgramSize = 256u << 20;

private:
    void Initialise();
    void ReadStream(const GLOB_Object& stream);
    // Copies a decoded program into the engine's memory (1170004 when it is too long).
    void TakeProgram(const std::string& data);
    // The construction common to every source of the program: the engine's
    // memory, the program read, the kit objects; on failure all is released.
    void Build(const std::string& fontName, const std::function<void()>& readProgram);
    void ReadFile(const GFIL_FileSpec& file);
    void CreateKitObjects();
    void BuildGlyphNames();
    void Purge();
    // Renders the glyph under the matrix with the kit command given.
    // fromRecipe: a glyph whose outline is kept for the transformation is
    // not rendered by the kit until its state is asked for.
    void Render(std::uint32_t glyphIndex, const GRPH_Matrix& matrix, std::uint16_t command, bool fromRecipe = false);
    void ReleaseKitObjects();
    std::uint16_t FindGlyphOfName(std::uint16_t nameID, bool& found);
    // The glyph loaded last, rendered by the kit if it was taken from a
    // recipe (for callers that read the kit's state).
    void EnsureRendered();

    // A glyph's outline as GetGlyphOutline makes it from the kit's points,
    // still in the kit's units: the operators and the points they take, the
    // contours the outline leaves out already left out. The caller's
    // coordinates are made from it with the same arithmetic as from the kit's
    // points, so that an outline made from a recipe has the same bits.
    struct OutlineRecipe {
        // 5 move, 4 line, 1 cubic curve (three points), kQuadratic a
        // quadratic curve (start, control and end points), 0 close.
        std::vector<std::int8_t> ops;
        std::vector<std::int32_t> coords;  // x, y of the points in order
    };
    static constexpr std::int8_t kQuadratic = 2;
    struct RecipeKey {
        std::int32_t glyph, t00, t01, t10, t11;
        bool operator==(const RecipeKey& o) const {
            return glyph == o.glyph && t00 == o.t00 && t01 == o.t01 && t10 == o.t10 && t11 == o.t11;
        }
    };
    struct RecipeKeyHash {
        std::size_t operator()(const RecipeKey& k) const {
            std::size_t h = static_cast<std::uint32_t>(k.glyph);
            for (std::int32_t v : {k.t00, k.t01, k.t10, k.t11}) h = h * 1000003u ^ static_cast<std::uint32_t>(v);
            return h;
        }
    };
    RecipeKey CurrentRecipeKey() const {
        return RecipeKey{m_currentGlyph, m_kitTransform.t00, m_kitTransform.t01, m_kitTransform.t10,
                         m_kitTransform.t11};
    }
    // Makes the recipe of the glyph the kit holds; on a fault (thrown as
    // GetGlyphOutline throws it) the recipe holds the contours made before.
    void MakeRecipe(OutlineRecipe& recipe) const;
    void EmitRecipe(const OutlineRecipe& recipe, GRPH_Path& path) const;

    std::uint32_t m_resolution = 2400;
    double m_unitScale = 1.0;
    T2K_TRANS_MATRIX m_kitTransform{0, 0, 0, 0};
    tsiMemObject* m_pMemHandler = nullptr;
    unsigned char* m_fontBuffer = nullptr;
    std::uint32_t m_fontDataSize = 0;
    InputStream* m_pInputStream = nullptr;
    sfntClass* m_pFontClass = nullptr;
    T2K* m_pScalar = nullptr;
    std::int32_t m_currentGlyph = -1;
    double m_originX = 0.0, m_originY = 0.0;
    int m_fontType = -1;
    int m_transformations = 0;
    // False while the glyph loaded last was taken from its recipe and not
    // rendered by the kit.
    bool m_kitHoldsCurrent = true;
    std::unordered_map<RecipeKey, OutlineRecipe, RecipeKeyHash> m_recipes;
    std::size_t m_recipeValues = 0;
    std::size_t m_recipeLimit = kOutlineRecipeLimit;
    std::size_t m_fromRecipes = 0;

    // Glyph names of the program: its table and the name id of each glyph.
    enum NamesKind { kNoNames, kType1Names, kCffNames, kTrueTypeNames };
    NamesKind m_namesKind = kNoNames;
    std::unique_ptr<FONT_GlyphNameTable> m_names;
    std::vector<std::uint16_t> m_glyphIDs;  // per glyph; empty when none
    bool m_hasGlyphIDs = false;
    std::unordered_map<std::uint16_t, std::uint16_t> m_glyphOfID;  // first glyph per id
    bool m_glyphOfIDBuilt = false;
};
