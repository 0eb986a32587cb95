#pragma once
// The font engine kit: memory handlers, input streams over font data, font
// classes (Type 1, CFF and TrueType/OpenType programs), scalers that render
// one glyph outline at a time under a transformation, and the raw naming data
// (Type 1 glyph names, CFF strings and charsets, TrueType tables) from which
// the font layer builds its glyph-name tables. Built over FreeType.
//
// Every call that can fail reports through an error out-parameter, 0 meaning
// success. Units: a scaler's outline points are 1/64 pixel at the resolution
// given to T2K_NewTransformation under its 16.16 transform; its advances are
// 16.16 pixel values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct tsiMemObject;
struct InputStream;
struct sfntClass;

// Font types as the kit tells them from the data.
enum : int {
    FONT_TYPE_1 = 1,    // Type 1 ("%!" within the first 15 bytes)
    FONT_TYPE_2 = 2,    // TrueType or OpenType
    FONT_TYPE_22 = 22,  // bare CFF
};

// Errors of the kit's own (FreeType's errors are passed on as they come).
enum : int {
    T2K_ERR_MEM = 0x7F01,             // no memory
    T2K_ERR_BAD_ARGUMENT = 0x7F02,    // a null object or a bad value
    T2K_ERR_UNKNOWN_FORMAT = 0x7F03,  // data of no type the kit reads
    T2K_ERR_BAD_GLYPH = 0x7F04,       // a glyph index the font does not hold
    T2K_ERR_NO_TRANSFORM = 0x7F05,    // render before any transformation
};

// Render command bits.
enum : std::uint16_t {
    T2K_GRID_FIT = 0x01,
    T2K_SCAN_CONVERT = 0x02,
    T2K_CODE_IS_GINDEX = 0x08,
    T2K_RETURN_OUTLINES = 0x20,
    T2K_SKIP_SCAN_BM = 0x80,
};

struct T2K_TRANS_MATRIX {
    std::int32_t t00, t01, t10, t11;  // 16.16: x' = t00 x + t01 y, y' = t10 x + t11 y
};

// The outline of the glyph rendered last.
struct T2K_Outline {
    int curveType = 0;  // 2 quadratic, 3 cubic
    std::int32_t contourCount = 0;
    std::vector<std::int32_t> startPoint, endPoint;
    std::vector<std::int32_t> x, y;  // 1/64 pixel
    std::vector<std::uint8_t> onCurve;
};

struct T2K {
    tsiMemObject* mem = nullptr;
    sfntClass* font = nullptr;
    bool haveTransform = false;
    std::int32_t xRes = 0, yRes = 0;
    T2K_TRANS_MATRIX trans{};
    // Results of T2K_RenderGlyph.
    T2K_Outline glyph;
    std::int32_t xAdvanceWidth16Dot16 = 0, yAdvanceWidth16Dot16 = 0;
    std::int32_t vert_xAdvanceWidth16Dot16 = 0, vert_yAdvanceWidth16Dot16 = 0;
    bool horizontalMetricsAreValid = false;
    bool verticalMetricsAreValid = false;
    bool holdsGlyph = false;
};

// Memory handlers own every block taken from them; deleting one frees what
// is still held.
tsiMemObject* tsi_NewMemhandler(int* errCode);
void tsi_DeleteMemhandler(tsiMemObject* mem);
void* tsi_AllocMem(tsiMemObject* mem, std::size_t size);
void tsi_DeAllocMem(tsiMemObject* mem, void* block);
// Number of blocks a handler holds (for tests).
std::size_t tsi_CountBlocks(const tsiMemObject* mem);

// A stream reading font data from memory; the data block (taken from the
// handler) belongs to the stream from here on and is freed with it.
InputStream* New_InputStream(tsiMemObject* mem, unsigned char* data, std::uint32_t length, int* errCode);
void Delete_InputStream(InputStream* in, int* errCode);
// 2 TrueType or OpenType, 22 CFF, 1 Type 1, -1 none.
int FF_FontTypeFromStream(InputStream* in);

// Parses the font program of a stream as the given type (font number 0).
// Type 42 and other PostScript wrappers are not Type 1 programs and are
// refused.
sfntClass* New_sfntClass(tsiMemObject* mem, int fontType, int fontNum, InputStream* in, InputStream* in2,
                         void* params, int* errCode);
void Delete_sfntClass(sfntClass* font, int* errCode);
// The character map the font prefers when it loads its maps (TrueType).
void Set_PlatformID(sfntClass* font, std::uint16_t platformID);
void Set_PlatformSpecificID(sfntClass* font, std::uint16_t platformSpecificID);

T2K* NewT2K(tsiMemObject* mem, sfntClass* font, int* errCode);
void DeleteT2K(T2K* t, int* errCode);
void T2K_NewTransformation(T2K* t, int doSetUpNow, std::int32_t xRes, std::int32_t yRes,
                           const T2K_TRANS_MATRIX* trans, int enableSbits, int* errCode);
// Renders a glyph: with T2K_CODE_IS_GINDEX in cmd the code is a glyph index,
// else a character code through the font's character map. The outline is
// made only with T2K_RETURN_OUTLINES; the advances always.
void T2K_RenderGlyph(T2K* t, std::int32_t code, std::int8_t xFracPenDelta, std::int8_t yFracPenDelta,
                     std::uint8_t greyScaleLevel, std::uint16_t cmd, int* errCode);
void T2K_PurgeMemory(T2K* t, int level, int* errCode);
// The horizontal advance T2K_RenderGlyph gives (16.16 pixels) for an
// advance of the given font units, under a transform whose first element is
// t00 (16.16), at the resolution xRes, in a font of unitsPerEm units.
std::int32_t T2K_ScaleAdvance(std::int32_t t00, std::int32_t xRes, double unitsPerEm, double units);

// Outlines a font class keeps: T2K_RenderGlyph reads a glyph from the
// program once and keeps it in font units, so that the glyph under any
// transformation later is made from what was kept. Each font class keeps at
// most the limit's bytes of them (the least recently used are dropped
// first); a limit of 0 keeps none.
constexpr std::size_t FF_kOutlineCacheLimit = 1u << 20;
void FF_SetOutlineCacheLimit(sfntClass* font, std::size_t bytes);
std::size_t FF_GetOutlineCacheBytes(const sfntClass* font);
std::size_t FF_GetOutlineCacheGlyphs(const sfntClass* font);

// Font facts and mappings.
int FF_GetType(const sfntClass* font);  // 1, 2 or 22 as parsed
bool FF_IsCIDKeyed(const sfntClass* font);
// Whether the program is CFF data (bare, or inside OpenType).
bool FF_IsCFF(const sfntClass* font);
// Whether its outlines are quadratic (TrueType).
bool FF_IsQuadratic(const sfntClass* font);
std::int32_t FF_GetGlyphCount(const sfntClass* font);
// The glyph of a character code (or of a CID in a CID-keyed font) through the
// font's selected character map or built-in encoding; 0 when none.
std::uint16_t FF_CharToGlyph(sfntClass* font, std::uint32_t code);
// The platform and encoding of the TrueType character map in use; false
// when the font has none.
bool FF_GetCmapPlatform(const sfntClass* font, std::uint16_t& platformID, std::uint16_t& encodingID);

// Naming data.
// Type 1: the name of a glyph (its first 63 bytes).
bool T1_GetGlyphName(sfntClass* font, std::int32_t glyph, std::string& name);
// CFF (bare or inside OpenType): the String INDEX, and the SID the charset
// gives a glyph (-1 when the charset names none, as in CID-keyed fonts).
const std::vector<std::string>& CFF_GetStrings(const sfntClass* font);
std::int32_t CFF_GetGlyphSID(const sfntClass* font, std::int32_t glyph);
// TrueType: a table's bytes by its tag ('post' and the like); false when
// the font has no such table.
bool TT_GetTable(sfntClass* font, std::uint32_t tag, std::vector<std::uint8_t>& bytes);

constexpr std::uint32_t FKIT_Tag(char a, char b, char c, char d) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}
