/*
 * Offers a font scaler interface on top of FreeType. A tsiMemObject owns the FreeType library and
 * the blocks allocated through it, an InputStream points at the font's bytes, an sfntClass holds
 * the face opened over them, and a T2K holds a transformation and the last glyph made. They are
 * created in that order and must be deleted in reverse, since each uses the ones before it.
 * T2K_RenderGlyph turns a code into a glyph, takes its unscaled outline from the font's cache or
 * the face, and scales it. Errors go to errCode, which may be null.
 */
#include "FKIT/FKIT_Kit.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

#include "FKIT/iFKIT_Cff.h"

struct tsiMemObject {
    FT_Library library = nullptr;
    // The blocks handed out and not yet freed. Membership decides whether tsi_DeAllocMem may free
    // a pointer.
    std::set<void*> blocks;
};

// A view of the bytes, not a copy: they must stay in place while a font opened on the stream
// exists.
struct InputStream {
    tsiMemObject* mem = nullptr;
    unsigned char* data = nullptr;
    std::uint32_t length = 0;
};

// A glyph as the program gives it, in font units before any transformation:
// what T2K_RenderGlyph keeps so that a glyph shown again is not read from the
// program again (for Type 1 and CFF programs that reading is the costly part).
struct iFKIT_UnscaledGlyph {
    std::vector<FT_Vector> points;
    std::vector<std::uint8_t> onCurve;
    std::vector<std::int32_t> contourEnds;
    FT_Pos horiAdvance = 0;
    FT_Pos vertAdvance = 0;

    // Counts elements in use, not reserved capacity, so a copy gives the same number as its
    // source. The cache depends on this, as it adds the size of the source and later subtracts
    // that of its copy.
    std::size_t Bytes() const {
        return sizeof(*this) + points.size() * sizeof(FT_Vector) + onCurve.size() +
               contourEnds.size() * sizeof(std::int32_t);
    }
};

// The unscaled glyphs of one font program, the most recently used first;
// the least recently used are dropped to stay within the limit.
struct iFKIT_OutlineCache {
    using Order = std::list<std::uint32_t>;
    // The list iterator lets a glyph be moved or removed without a search. It stays valid while
    // other list entries come and go.
    struct Entry {
        iFKIT_UnscaledGlyph glyph;
        Order::iterator position;
    };
    std::size_t limit = FF_kOutlineCacheLimit;
    // The sum of Bytes() over the entries. Order and entries hold the same glyph numbers, so Add
    // and Drop change all three together.
    std::size_t bytes = 0;
    Order order;
    std::unordered_map<std::uint32_t, Entry> entries;

    // Marks the glyph as the most recent; splice moves the list node, so the stored iterator
    // remains good. The returned pointer is valid until the entry is dropped, which a later Add or
    // SetLimit may do.
    const iFKIT_UnscaledGlyph* Find(std::uint32_t glyph) {
        auto it = entries.find(glyph);
        if (it == entries.end()) return nullptr;
        order.splice(order.begin(), order, it->second.position);
        return &it->second.glyph;
    }
    void Add(std::uint32_t glyph, const iFKIT_UnscaledGlyph& outline) {
        const std::size_t size = outline.Bytes();
        // A glyph larger than the whole limit is refused before the loop; otherwise it would empty
        // the cache and still not fit. With a limit of 1000, 900 bytes held and a new glyph of
        // 300, the oldest go until at most 700 remain.
        if (size > limit || entries.count(glyph)) return;
        while (bytes + size > limit && !order.empty()) Drop(order.back());
        order.push_front(glyph);
        entries.emplace(glyph, Entry{outline, order.begin()});
        bytes += size;
    }
    // The glyph must be in the cache, as the lookup is not checked. It is passed by value because
    // callers give order.back(), which is erased here. The map entry goes last, since the size and
    // the list position are read from it.
    void Drop(std::uint32_t glyph) {
        auto it = entries.find(glyph);
        bytes -= it->second.glyph.Bytes();
        order.erase(it->second.position);
        entries.erase(it);
    }
    // Takes effect at once. A limit of 0 empties the cache and keeps it empty, as every glyph has
    // a size above 0.
    void SetLimit(std::size_t newLimit) {
        limit = newLimit;
        while (bytes > limit && !order.empty()) Drop(order.back());
    }
};

struct sfntClass {
    tsiMemObject* mem = nullptr;
    // Borrowed: Delete_sfntClass leaves the stream to Delete_InputStream.
    InputStream* in = nullptr;
    FT_Face face = nullptr;
    int type = 0;
    bool cidKeyed = false;
    bool quadratic = false;  // TrueType outlines
    // 0xFFFF means that the caller has named no platform, so ChooseCharMap goes straight to its
    // own order of preference.
    std::uint16_t platformID = 0xFFFF;
    std::uint16_t platformSpecificID = 0xFFFF;
    // The map is chosen at the first lookup and kept. Both Set_Platform functions reset this so
    // that the next lookup chooses again.
    bool cmapChosen = false;
    bool cmapIsSymbol = false;  // a (3, 0) map: codes may sit at U+F000
    iFKIT_CffNames cff;
    iFKIT_OutlineCache outlines;
};

namespace {

void SetError(int* errCode, int value) {
    if (errCode) *errCode = value;
}

// The length is compared first, so a short stream is not read past its end.
bool StartsWith(const unsigned char* d, std::uint32_t n, const char* s) {
    std::size_t k = std::strlen(s);
    return n >= k && std::memcmp(d, s, k) == 0;
}

// Chooses the character map through which character codes reach glyphs.
void ChooseCharMap(sfntClass* font) {
    if (font->cmapChosen) return;
    // Set before the search, so a font without a suitable map is not searched again at every
    // character.
    font->cmapChosen = true;
    FT_Face face = font->face;
    if (FT_IS_SFNT(face) && face->num_charmaps > 0) {
        FT_CharMap chosen = nullptr;
        auto find = [&](FT_UShort p, FT_UShort e) -> FT_CharMap {
            for (int i = 0; i < face->num_charmaps; ++i)
                if (face->charmaps[i]->platform_id == p && face->charmaps[i]->encoding_id == e) return face->charmaps[i];
            return nullptr;
        };
        // Each step runs only if the ones before it found nothing: the caller's pair, then (3, 1),
        // (3, 0), (1, 0), and finally the first map. As there is at least one map, chosen is not
        // null afterwards.
        if (font->platformID != 0xFFFF) chosen = find(font->platformID, font->platformSpecificID);
        if (!chosen) chosen = find(3, 1);
        if (!chosen) chosen = find(3, 0);
        if (!chosen) chosen = find(1, 0);
        if (!chosen) chosen = face->charmaps[0];
        FT_Set_Charmap(face, chosen);
        font->cmapIsSymbol = chosen->platform_id == 3 && chosen->encoding_id == 0;
        return;
    }
    // Type 1 and CFF: the program's built-in encoding.
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_Encoding e = face->charmaps[i]->encoding;
        if (e == FT_ENCODING_ADOBE_CUSTOM || e == FT_ENCODING_ADOBE_STANDARD || e == FT_ENCODING_ADOBE_EXPERT ||
            e == FT_ENCODING_ADOBE_LATIN_1) {
            FT_Set_Charmap(face, face->charmaps[i]);
            return;
        }
    }
}

std::int32_t ToKit(double value) {
    // Written as a negated comparison so that a value that is not a number is caught too; it
    // becomes 2000000000. The limit lies below 2147483647, so the conversion below cannot
    // overflow.
    if (!(std::fabs(value) < 2.0e9)) return value < 0 ? -2000000000 : 2000000000;
    return static_cast<std::int32_t>(std::lround(value));
}

// Returns the T2K to holding no glyph. T2K_RenderGlyph calls it before anything can fail in the
// glyph itself, so an error never leaves the previous glyph looking current. The transformation is
// kept.
void ClearGlyph(T2K* t) {
    // The vectors keep their blocks for the next glyph.
    T2K_Outline& g = t->glyph;
    g.curveType = 0;
    g.contourCount = 0;
    g.startPoint.clear();
    g.endPoint.clear();
    g.x.clear();
    g.y.clear();
    g.onCurve.clear();
    t->xAdvanceWidth16Dot16 = t->yAdvanceWidth16Dot16 = 0;
    t->vert_xAdvanceWidth16Dot16 = t->vert_yAdvanceWidth16Dot16 = 0;
    t->horizontalMetricsAreValid = t->verticalMetricsAreValid = false;
    t->holdsGlyph = false;
}

// Reads a glyph's outline and advances from the program in font units; 0 or
// the error.
int LoadUnscaledGlyph(FT_Face face, FT_UInt glyph, iFKIT_UnscaledGlyph& out) {
    FT_Error e = FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
    if (e) return e;
    FT_GlyphSlot slot = face->glyph;
    // Formats other than an outline have no points to transform.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return T2K_ERR_BAD_GLYPH;
    const FT_Outline& o = slot->outline;
    const std::size_t points = o.n_points > 0 ? static_cast<std::size_t>(o.n_points) : 0;
    // Copied because the slot belongs to the face and is overwritten by the next glyph loaded.
    out.points.assign(o.points, o.points + points);
    out.onCurve.resize(points);
    // Quadratic and cubic control points both become 0; the font's quadratic flag tells them apart
    // when the glyph is rendered.
    for (std::size_t i = 0; i < points; ++i) out.onCurve[i] = FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON ? 1 : 0;
    out.contourEnds.clear();
    // Each entry is the index of the contour's last point.
    for (int c = 0; c < o.n_contours; ++c) out.contourEnds.push_back(o.contours[c]);
    out.horiAdvance = slot->metrics.horiAdvance;
    out.vertAdvance = slot->metrics.vertAdvance;
    return 0;
}

}  // namespace

tsiMemObject* tsi_NewMemhandler(int* errCode) {
    tsiMemObject* mem = new (std::nothrow) tsiMemObject;
    if (!mem) {
        SetError(errCode, T2K_ERR_MEM);
        return nullptr;
    }
    FT_Error e = FT_Init_FreeType(&mem->library);
    if (e) {
        delete mem;
        SetError(errCode, e);
        return nullptr;
    }
    SetError(errCode, 0);
    return mem;
}

// Delete fonts and streams first. FT_Done_FreeType discards faces that are still open, which would
// leave an sfntClass with a dangling face, and Delete_InputStream still uses the handler.
void tsi_DeleteMemhandler(tsiMemObject* mem) {
    if (!mem) return;
    for (void* block : mem->blocks) std::free(block);
    if (mem->library) FT_Done_FreeType(mem->library);
    delete mem;
}

void* tsi_AllocMem(tsiMemObject* mem, std::size_t size) {
    if (!mem) return nullptr;
    // A size of 0 still allocates one byte, so a null result means failure.
    void* block = std::malloc(size ? size : 1);
    if (!block) return nullptr;
    try {
        mem->blocks.insert(block);
    } catch (...) {
        // Adding to the set can itself run out of memory. The block is then given back, since no
        // record of it would remain.
        std::free(block);
        return nullptr;
    }
    return block;
}

void tsi_DeAllocMem(tsiMemObject* mem, void* block) {
    if (!mem || !block) return;
    // A pointer that is not registered here is ignored, such as one that came from elsewhere.
    if (mem->blocks.erase(block)) std::free(block);
}

std::size_t tsi_CountBlocks(const tsiMemObject* mem) { return mem ? mem->blocks.size() : 0; }

InputStream* New_InputStream(tsiMemObject* mem, unsigned char* data, std::uint32_t length, int* errCode) {
    // Null data is accepted for an empty stream, but New_sfntClass will refuse to open a font on
    // it.
    if (!mem || (!data && length)) {
        SetError(errCode, T2K_ERR_BAD_ARGUMENT);
        return nullptr;
    }
    InputStream* in = new (std::nothrow) InputStream;
    if (!in) {
        SetError(errCode, T2K_ERR_MEM);
        return nullptr;
    }
    in->mem = mem;
    in->data = data;
    in->length = length;
    SetError(errCode, 0);
    return in;
}

void Delete_InputStream(InputStream* in, int* errCode) {
    SetError(errCode, 0);
    if (!in) return;
    // Frees the bytes only if they came from tsi_AllocMem of the same handler; otherwise they stay
    // with the caller.
    tsi_DeAllocMem(in->mem, in->data);
    delete in;
}

// Judges by the first bytes alone, so a damaged font can still get a type here and fail later in
// New_sfntClass.
int FF_FontTypeFromStream(InputStream* in) {
    if (!in || !in->data) return -1;
    const unsigned char* d = in->data;
    std::uint32_t n = in->length;
    if (n >= 4 && (StartsWith(d, n, "true") || StartsWith(d, n, "ttcf") || StartsWith(d, n, "OTTO") ||
                   (d[0] == 0 && d[1] == 1 && d[2] == 0 && d[3] == 0) ||
                   (d[0] == 0 && d[1] == 2 && d[2] == 0 && d[3] == 0)))
        return FONT_TYPE_2;
    // A bare CFF program starts with its major version, 1. The sfnt signatures tested above start
    // with 0 or a letter, so the two do not collide.
    if (n >= 1 && d[0] == 1) return FONT_TYPE_22;
    // The "%!" may start at any of the bytes 0 to 13, which leaves room for the six-byte segment
    // header that precedes it in a PFB file.
    for (std::uint32_t i = 0; i + 1 < n && i + 1 < 15; ++i)
        if (d[i] == '%' && d[i + 1] == '!') return FONT_TYPE_1;
    return -1;
}

sfntClass* New_sfntClass(tsiMemObject* mem, int fontType, int fontNum, InputStream* in, InputStream* in2,
                         void* params, int* errCode) {
    (void)in2;
    (void)params;
    if (!mem || !in || !in->data) {
        SetError(errCode, T2K_ERR_BAD_ARGUMENT);
        return nullptr;
    }
    const char* driverName = nullptr;
    const unsigned char* d = in->data;
    switch (fontType) {
        case FONT_TYPE_1:
            driverName = "type1";
            break;
        case FONT_TYPE_2:
            // Both kinds share the sfnt container, so the signature decides which driver reads the
            // outlines.
            driverName = StartsWith(d, in->length, "OTTO") ? "cff" : "truetype";
            break;
        case FONT_TYPE_22:
            driverName = "cff";
            break;
        default:
            SetError(errCode, T2K_ERR_UNKNOWN_FORMAT);
            return nullptr;
    }
    FT_Module driver = FT_Get_Module(mem->library, driverName);
    if (!driver) {
        SetError(errCode, T2K_ERR_UNKNOWN_FORMAT);
        return nullptr;
    }
    FT_Open_Args args{};
    // With FT_OPEN_DRIVER FreeType tries just the named driver and does not probe others, so bytes
    // that do not match fontType make the call fail.
    args.flags = FT_OPEN_MEMORY | FT_OPEN_DRIVER;
    args.memory_base = in->data;
    args.memory_size = static_cast<FT_Long>(in->length);
    args.driver = driver;
    FT_Face face = nullptr;
    FT_Error e = FT_Open_Face(mem->library, &args, fontNum, &face);
    if (e) {
        SetError(errCode, e);
        return nullptr;
    }
    sfntClass* font = new (std::nothrow) sfntClass;
    if (!font) {
        FT_Done_Face(face);
        SetError(errCode, T2K_ERR_MEM);
        return nullptr;
    }
    font->mem = mem;
    font->in = in;
    font->face = face;
    font->type = fontType;
    font->quadratic = std::strcmp(driverName, "truetype") == 0;
    if (std::strcmp(driverName, "cff") == 0) {
        // A bare CFF program is the stream itself, while in an OpenType font it is a table. The
        // first call, without a buffer, asks for the table's length and the second fetches it. If
        // either fails, the font still opens, without the CFF names.
        if (fontType == FONT_TYPE_22) {
            font->cff.Read(in->data, in->length);
        } else {
            FT_ULong size = 0;
            if (FT_Load_Sfnt_Table(face, TTAG_CFF, 0, nullptr, &size) == 0 && size > 0) {
                std::vector<unsigned char> table(size);
                if (FT_Load_Sfnt_Table(face, TTAG_CFF, 0, table.data(), &size) == 0)
                    font->cff.Read(table.data(), table.size());
            }
        }
        // Decides whether FF_CharToGlyph takes codes as CIDs or goes through a character map.
        font->cidKeyed = font->cff.cidKeyed;
    }
    SetError(errCode, 0);
    return font;
}

void Delete_sfntClass(sfntClass* font, int* errCode) {
    SetError(errCode, 0);
    if (!font) return;
    if (font->face) {
        // An error from closing the face is reported, but the font object is deleted all the same.
        FT_Error e = FT_Done_Face(font->face);
        if (e) SetError(errCode, e);
    }
    delete font;
}

// The platform and the specific ID may be set in either order, as both just request a new choice
// at the next lookup.
void Set_PlatformID(sfntClass* font, std::uint16_t platformID) {
    if (font) {
        font->platformID = platformID;
        font->cmapChosen = false;
    }
}

void Set_PlatformSpecificID(sfntClass* font, std::uint16_t platformSpecificID) {
    if (font) {
        font->platformSpecificID = platformSpecificID;
        font->cmapChosen = false;
    }
}

// The T2K borrows the handler and the font; DeleteT2K frees neither.
T2K* NewT2K(tsiMemObject* mem, sfntClass* font, int* errCode) {
    if (!mem || !font) {
        SetError(errCode, T2K_ERR_BAD_ARGUMENT);
        return nullptr;
    }
    T2K* t = new (std::nothrow) T2K;
    if (!t) {
        SetError(errCode, T2K_ERR_MEM);
        return nullptr;
    }
    t->mem = mem;
    t->font = font;
    SetError(errCode, 0);
    return t;
}

void DeleteT2K(T2K* t, int* errCode) {
    SetError(errCode, 0);
    delete t;
}

void T2K_NewTransformation(T2K* t, int doSetUpNow, std::int32_t xRes, std::int32_t yRes,
                           const T2K_TRANS_MATRIX* trans, int enableSbits, int* errCode) {
    (void)doSetUpNow;
    (void)enableSbits;
    if (!t || !trans || xRes <= 0 || yRes <= 0) {
        SetError(errCode, T2K_ERR_BAD_ARGUMENT);
        return;
    }
    // A transform that maps everything to a point or a line has no outline.
    double det = static_cast<double>(trans->t00) * trans->t11 - static_cast<double>(trans->t01) * trans->t10;
    // The determinant is computed in double because 1.0 is stored as 65536, and 65536 * 65536 no
    // longer fits in 32 bits. On this or any other error the previous transformation stays in
    // force.
    if (det == 0.0) {
        SetError(errCode, T2K_ERR_BAD_ARGUMENT);
        return;
    }
    t->xRes = xRes;
    t->yRes = yRes;
    t->trans = *trans;
    t->haveTransform = true;
    SetError(errCode, 0);
}

// Makes one glyph, or just its advances, in the current transformation. The code is a glyph number
// if T2K_CODE_IS_GINDEX is set in cmd, otherwise a character code. holdsGlyph is set at the very
// end, so it is true only after complete success.
void T2K_RenderGlyph(T2K* t, std::int32_t code, std::int8_t xFracPenDelta, std::int8_t yFracPenDelta,
                     std::uint8_t greyScaleLevel, std::uint16_t cmd, int* errCode) {
    (void)xFracPenDelta;
    (void)yFracPenDelta;
    (void)greyScaleLevel;
    if (!t || !t->font) {
        SetError(errCode, T2K_ERR_BAD_ARGUMENT);
        return;
    }
    ClearGlyph(t);
    if (!t->haveTransform) {
        SetError(errCode, T2K_ERR_NO_TRANSFORM);
        return;
    }
    sfntClass* font = t->font;
    FT_Face face = font->face;
    FT_UInt glyph = (cmd & T2K_CODE_IS_GINDEX) ? static_cast<FT_UInt>(code) : FF_CharToGlyph(font, static_cast<std::uint32_t>(code));
    // A negative code has already been converted to unsigned above, so it is rejected here by its
    // sign, whatever glyph came out. A character without a mapping yields glyph 0, which is
    // rendered like any other.
    if (code < 0 || glyph >= static_cast<FT_UInt>(face->num_glyphs)) {
        SetError(errCode, T2K_ERR_BAD_GLYPH);
        return;
    }
    iFKIT_UnscaledGlyph fresh;
    const iFKIT_UnscaledGlyph* unscaled = font->outlines.Find(glyph);
    if (!unscaled) {
        int e = LoadUnscaledGlyph(face, glyph, fresh);
        if (e) {
            SetError(errCode, e);
            return;
        }
        font->outlines.Add(glyph, fresh);
        // Points at the local copy, not at the cache, because Add may have refused a glyph that is
        // too large.
        unscaled = &fresh;
    }
    double upem = face->units_per_EM ? face->units_per_EM : 1000.0;
    const double t00 = t->trans.t00 / 65536.0, t01 = t->trans.t01 / 65536.0;
    const double t10 = t->trans.t10 / 65536.0, t11 = t->trans.t11 / 65536.0;
    // Pixels per font unit for a size of one point. With t00 = 12.0, 72 dpi and 1000 units per em,
    // x = 500 gives 12 * 500 / 1000 = 6 pixels.
    const double sx = t->xRes / 72.0 / upem, sy = t->yRes / 72.0 / upem;
    T2K_Outline& g = t->glyph;
    g.curveType = font->quadratic ? 2 : 3;
    // Without T2K_RETURN_OUTLINES only the advances are made: the outline
    // stays empty and no point is transformed.
    if (cmd & T2K_RETURN_OUTLINES) {
        g.contourCount = static_cast<std::int32_t>(unscaled->contourEnds.size());
        const std::size_t points = unscaled->points.size();
        g.x.resize(points);
        g.y.resize(points);
        g.onCurve.assign(unscaled->onCurve.begin(), unscaled->onCurve.end());
        for (std::size_t i = 0; i < points; ++i) {
            double x = static_cast<double>(unscaled->points[i].x), y = static_cast<double>(unscaled->points[i].y);
            // Coordinates are stored in 1/64 pixel, so 6 pixels become 384.
            g.x[i] = ToKit((t00 * x + t01 * y) * sx * 64.0);
            g.y[i] = ToKit((t10 * x + t11 * y) * sy * 64.0);
        }
        // Only the ends are cached, and each contour starts right after the one before it: ends 3
        // and 7 give starts 0 and 4.
        std::int32_t start = 0;
        for (std::int32_t end : unscaled->contourEnds) {
            g.startPoint.push_back(start);
            g.endPoint.push_back(end);
            start = end + 1;
        }
    }
    double advance = static_cast<double>(unscaled->horiAdvance);
    t->xAdvanceWidth16Dot16 = T2K_ScaleAdvance(t->trans.t00, t->xRes, upem, advance);
    // A horizontal advance gains a y part when the matrix rotates or slants the baseline; with t10
    // = 0 it is 0.
    t->yAdvanceWidth16Dot16 = ToKit(t10 * advance * sy * 65536.0);
    t->horizontalMetricsAreValid = true;
    if (FT_HAS_VERTICAL(face)) {
        // FreeType counts the vertical advance as positive downwards, while y grows upwards here,
        // hence the sign.
        double vadvance = -static_cast<double>(unscaled->vertAdvance);
        t->vert_xAdvanceWidth16Dot16 = ToKit(t01 * vadvance * sx * 65536.0);
        t->vert_yAdvanceWidth16Dot16 = ToKit(t11 * vadvance * sy * 65536.0);
        t->verticalMetricsAreValid = true;
    }
    t->holdsGlyph = true;
    SetError(errCode, 0);
}

// The x advance in 16.16 pixels, shared with T2K_RenderGlyph so that both give the same rounding.
// For t00 = 12.0, 72 dpi, 1000 units per em and 500 units it returns 6 * 65536 = 393216.
// unitsPerEm must not be 0; T2K_RenderGlyph puts 1000 in its place.
std::int32_t T2K_ScaleAdvance(std::int32_t t00, std::int32_t xRes, double unitsPerEm, double units) {
    const double t = t00 / 65536.0;
    const double sx = xRes / 72.0 / unitsPerEm;
    return ToKit(t * units * sx * 65536.0);
}

void T2K_PurgeMemory(T2K* t, int level, int* errCode) {
    (void)level;
    if (!t) {
        SetError(errCode, T2K_ERR_BAD_ARGUMENT);
        return;
    }
    // The transformation and the font's outline cache remain, so the next glyph can be rendered
    // without further setup.
    ClearGlyph(t);
    SetError(errCode, 0);
}

// The cache belongs to the font, so the limit applies to all T2K objects that use it together.
void FF_SetOutlineCacheLimit(sfntClass* font, std::size_t bytes) {
    if (font) font->outlines.SetLimit(bytes);
}

std::size_t FF_GetOutlineCacheBytes(const sfntClass* font) { return font ? font->outlines.bytes : 0; }

std::size_t FF_GetOutlineCacheGlyphs(const sfntClass* font) { return font ? font->outlines.entries.size() : 0; }

int FF_GetType(const sfntClass* font) { return font ? font->type : 0; }

bool FF_IsCIDKeyed(const sfntClass* font) { return font && font->cidKeyed; }

// Type 1 has to be excluded by name, as it is not quadratic either.
bool FF_IsCFF(const sfntClass* font) { return font && font->type != FONT_TYPE_1 && !font->quadratic; }

bool FF_IsQuadratic(const sfntClass* font) { return font && font->quadratic; }

std::int32_t FF_GetGlyphCount(const sfntClass* font) {
    return font && font->face ? static_cast<std::int32_t>(font->face->num_glyphs) : 0;
}

// Returns 0 both for a character without a glyph and for any failure, so callers cannot tell them
// apart.
std::uint16_t FF_CharToGlyph(sfntClass* font, std::uint32_t code) {
    if (!font || !font->face) return 0;
    if (font->cidKeyed) {
        // In a CID-keyed program the engine takes CIDs for glyph numbers.
        return code < static_cast<std::uint32_t>(font->face->num_glyphs) ? static_cast<std::uint16_t>(code) : 0;
    }
    ChooseCharMap(font);
    if (!font->face->charmap) return 0;
    FT_UInt g = FT_Get_Char_Index(font->face, code);
    // Symbol fonts often place their codes at U+F000 and above: 0x41 is looked up again as 0xF041.
    // This is tried only for single-byte codes that found nothing directly.
    if (g == 0 && font->cmapIsSymbol && code < 0x100) g = FT_Get_Char_Index(font->face, 0xF000 + code);
    return g <= 0xFFFF ? static_cast<std::uint16_t>(g) : 0;
}

bool FF_GetCmapPlatform(const sfntClass* font, std::uint16_t& platformID, std::uint16_t& encodingID) {
    if (!font || !font->face || font->type != FONT_TYPE_2) return false;
    // Although the font is const here, asking for the map may choose it, which changes the font
    // and its face. On a false return the two output values are left untouched.
    ChooseCharMap(const_cast<sfntClass*>(font));
    FT_CharMap map = font->face->charmap;
    if (!map) return false;
    platformID = map->platform_id;
    encodingID = map->encoding_id;
    return true;
}

bool T1_GetGlyphName(sfntClass* font, std::int32_t glyph, std::string& name) {
    name.clear();
    if (!font || !font->face || glyph < 0 || glyph >= font->face->num_glyphs || !FT_HAS_GLYPH_NAMES(font->face))
        return false;
    // Names longer than 63 characters are cut to fit, with room for the closing zero.
    char buffer[64];
    if (FT_Get_Glyph_Name(font->face, static_cast<FT_UInt>(glyph), buffer, sizeof(buffer))) return false;
    buffer[63] = '\0';
    name = buffer;
    return true;
}

const std::vector<std::string>& CFF_GetStrings(const sfntClass* font) {
    // Static, so that the reference returned for a null font stays valid. Any other reference
    // lasts only as long as the font.
    static const std::vector<std::string> none;
    return font ? font->cff.strings : none;
}

std::int32_t CFF_GetGlyphSID(const sfntClass* font, std::int32_t glyph) {
    // Returns -1 where the program gave no SID, as for fonts whose CFF names were not read.
    if (!font || glyph < 0 || static_cast<std::size_t>(glyph) >= font->cff.sids.size()) return -1;
    return font->cff.sids[static_cast<std::size_t>(glyph)];
}

bool TT_GetTable(sfntClass* font, std::uint32_t tag, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!font || !font->face || !FT_IS_SFNT(font->face)) return false;
    // With no buffer this call gives just the table's length. A table that exists but is empty
    // succeeds with no bytes, while a missing table returns false.
    FT_ULong size = 0;
    if (FT_Load_Sfnt_Table(font->face, tag, 0, nullptr, &size) != 0) return false;
    bytes.resize(size);
    if (size && FT_Load_Sfnt_Table(font->face, tag, 0, bytes.data(), &size) != 0) {
        bytes.clear();
        return false;
    }
    return true;
}
