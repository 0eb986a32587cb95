/*
 * Turns a PDF font dictionary into a usable font handle. The subtype name is read and mapped to a
 * type number, and the factory picks the core class from that number. The handle's constructor
 * asks the cache first and calls the factory only on a miss, then stores the new font. Other
 * operations go through Core(), which refuses an empty handle. Rebuild swaps the core inside the
 * shared block, so references to the old core must not outlive it.
 */
#include "CPDF/CPDF_Font.h"

#include <algorithm>

#include "CPDF/CPDF_BaseFont.h"
#include "CPDF/CPDF_CIDBaseFont.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_Type0Font.h"
#include "CPDF/CPDF_Type3Font.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"

// An empty result covers a non-dictionary, a /Type other than Font and a /Subtype that is not a
// name. The factory uses this to choose between its two error messages.
std::string CPDF_GetFontSubtype(const GLOB_Object& fontDict) {
    if (fontDict.GetType() != GLOB_TypeDict || !fontDict.IsType("Font")) return std::string();
    GLOB_Object subtype = fontDict.Get("Subtype");
    return subtype.GetType() == GLOB_TypeName ? subtype.GetName() : std::string();
}

int CPDF_FontTypeFromName(const std::string& name) {
    if (name == "Type1") return CPDF_FontType_Type1;
    if (name == "TrueType") return CPDF_FontType_TrueType;
    if (name == "Type0") return CPDF_FontType_Type0;
    if (name == "CIDFontType0") return CPDF_FontType_CIDFontType0;
    if (name == "CIDFontType2") return CPDF_FontType_CIDFontType2;
    if (name == "Type3") return CPDF_FontType_Type3;
    if (name == "MMType1") return CPDF_FontType_MMType1;
    return CPDF_FontType_Unknown;
}

// CPDF_FontType_Unknown gives the text "null", while a number outside the known types is traced
// and gives an empty string.
std::string CPDF_FontTypeName(int type) {
    switch (type) {
        case CPDF_FontType_Type1: return "Type1";
        case CPDF_FontType_TrueType: return "TrueType";
        case CPDF_FontType_MMType1: return "MMType1";
        case CPDF_FontType_Type3: return "Type3";
        case CPDF_FontType_Type0: return "Type0";
        case CPDF_FontType_CIDFontType0: return "CIDFontType0";
        case CPDF_FontType_CIDFontType2: return "CIDFontType2";
        case CPDF_FontType_Unknown: return "null";
        default:
            GLIB_TRACE(GLIB_TRACE_WARNING, "Unexpected font type: " << type);
            return std::string();
    }
}

std::string CPDF_GetBaseFontName(const GLOB_Object& fontDict) {
    if (fontDict.GetType() != GLOB_TypeDict) return std::string();
    GLOB_Object base = fontDict.Get("BaseFont");
    return base.GetType() == GLOB_TypeName ? base.GetName() : std::string();
}

// The caller owns the returned core. Unknown subtypes leave the switch and end in one of the two
// throws, so null is never returned.
CPDF_FontCore* CPDF_CreateFontCore(const GLOB_Object& fontDict, const FONT_ResourceContext* context) {
    const std::string name = CPDF_GetFontSubtype(fontDict);
    switch (CPDF_FontTypeFromName(name)) {
        case CPDF_FontType_Type1: return GLIB_NEW CPDF_Type1Font(fontDict, context);
        case CPDF_FontType_TrueType: return GLIB_NEW CPDF_TrueTypeFont(fontDict, context);
        case CPDF_FontType_MMType1: return GLIB_NEW CPDF_MMType1Font(fontDict, context);
        case CPDF_FontType_Type3: return GLIB_NEW CPDF_Type3Font(fontDict, context);
        case CPDF_FontType_Type0: return GLIB_NEW CPDF_Type0Font(fontDict, context);
        case CPDF_FontType_CIDFontType0: return GLIB_NEW CPDF_CIDType0Font(fontDict, context);
        case CPDF_FontType_CIDFontType2: return GLIB_NEW CPDF_CIDType2Font(fontDict, context);
        default: break;
    }
    if (!name.empty())
        GLIB_THROW(CPDF_Exception, 1128007,
                   "The font dictionary has an unsupport " << "CPDF_PdfKeySubtype value: " << name);
    // Get is called only on a dictionary; for anything else an empty object is dumped in its
    // place.
    GLIB_THROW(CPDF_Exception, 1128007,
               "The font dictionary has an incorrect " << "Type" << " value: "
                                                        << CPDF_DumpText(fontDict.GetType() == GLOB_TypeDict
                                                                             ? fontDict.Get("Type")
                                                                             : GLOB_Object()));
}

// On a cache hit the new handle shares the cached block, and a given context is set on that shared
// core, so it affects every handle on the font. If the factory throws on a miss, nothing has been
// added to the cache.
CPDF_Font::CPDF_Font(const GLOB_Object& fontDict, CPDF_FontCache* cache, const FONT_ResourceContext* context) {
    if (cache) {
        CPDF_Font found = cache->Find(fontDict);
        if (!found.IsEmpty()) {
            m_block = found.m_block;
            if (context) m_block->core->SetResourceContext(*context);
            return;
        }
    }
    m_block = std::make_shared<Block>();
    m_block->core.reset(CPDF_CreateFontCore(fontDict, context));
    // The core must be in place before this call, because CPDF_FontCache::Find dereferences the
    // core of each entry it compares.
    if (cache) cache->Add(*this);
}

// Ownership passes to the block. A null core gives a handle that IsEmpty() reports as empty.
CPDF_Font::CPDF_Font(CPDF_FontCore* core) : m_block(std::make_shared<Block>()) { m_block->core.reset(core); }

CPDF_FontCore& CPDF_Font::Core() const {
    if (IsEmpty()) GLIB_FATAL("CPDF_Font: the font handle is empty");
    return *m_block->core;
}

GRPH_Rect CPDF_Font::GetTransformedFontBBox(const GRPH_Matrix& matrix) const {
    GRPH_Rect box = Core().GetFontBBox();
    box.TransformCorners(matrix);
    return box;
}

// Maps all four corners because a rotation or skew can make any of them the extreme one. The box 0
// 0 100 50 under the quarter turn [0 1 -1 0 0 0] maps to (0,0), (0,100), (-50,0) and (-50,100), so
// the result is -50 0 0 100.
GRPH_Rect CPDF_Font::MappedFontBBox(const GRPH_Matrix& matrix) const {
    GRPH_Rect box = Core().GetFontBBox();
    double xs[4] = {box.x0, box.x1, box.x0, box.x1}, ys[4] = {box.y0, box.y0, box.y1, box.y1};
    GRPH_Rect out;
    for (int i = 0; i < 4; ++i) {
        matrix.TransformPoint(xs[i], ys[i]);
        if (i == 0) {
            // The first corner seeds the bounds, so the default value of out never takes part in
            // the minimum and maximum.
            out = GRPH_Rect(xs[0], ys[0], xs[0], ys[0]);
        } else {
            out.x0 = std::min(out.x0, xs[i]);
            out.y0 = std::min(out.y0, ys[i]);
            out.x1 = std::max(out.x1, xs[i]);
            out.y1 = std::max(out.y1, ys[i]);
        }
    }
    return out;
}

GRPH_Matrix CPDF_Font::GetFontMatrix() const {
    if (Core().GetFontType() == CPDF_FontType_Type3) return static_cast<CPDF_Type3Font&>(Core()).GetFontMatrix();
    // Glyph space here has 1000 units to one text unit, so a width of 500 becomes 0.5.
    return GRPH_Matrix(0.001, 0, 0, 0.001, 0, 0);
}

namespace {

template <class T>
T TypedCopy(CPDF_FontCore& core, int type) {
    // The static_cast below has no runtime check, so the type number must be compared first and
    // must be the one that belongs to T.
    if (core.GetFontType() != type)
        GLIB_FATAL("CPDF_Font: the font is a " << CPDF_FontTypeName(core.GetFontType()) << " font, not a "
                                               << CPDF_FontTypeName(type) << " font");
    return T(static_cast<T&>(core));
}

}  // namespace

CPDF_Type1Font CPDF_Font::AsType1Font() const { return TypedCopy<CPDF_Type1Font>(Core(), CPDF_FontType_Type1); }
CPDF_TrueTypeFont CPDF_Font::AsTrueTypeFont() const {
    return TypedCopy<CPDF_TrueTypeFont>(Core(), CPDF_FontType_TrueType);
}
CPDF_MMType1Font CPDF_Font::AsMMType1Font() const { return TypedCopy<CPDF_MMType1Font>(Core(), CPDF_FontType_MMType1); }
CPDF_Type3Font CPDF_Font::AsType3Font() const { return TypedCopy<CPDF_Type3Font>(Core(), CPDF_FontType_Type3); }
CPDF_Type0Font CPDF_Font::AsType0Font() const { return TypedCopy<CPDF_Type0Font>(Core(), CPDF_FontType_Type0); }
CPDF_CIDType0Font CPDF_Font::AsCIDType0Font() const {
    return TypedCopy<CPDF_CIDType0Font>(Core(), CPDF_FontType_CIDFontType0);
}
CPDF_CIDType2Font CPDF_Font::AsCIDType2Font() const {
    return TypedCopy<CPDF_CIDType2Font>(Core(), CPDF_FontType_CIDFontType2);
}

// An embedded font counts as success and keeps its core. If Embed fails, the core also stays in
// place and the result is false.
bool CPDF_Font::Rebuild() {
    CPDF_FontCore& core = Core();
    if (core.IsEmbedded()) return true;
    if (!core.Embed()) return false;
    FONT_ResourceContext context = core.GetResourceContext();
    // The new core is built completely before the old one is replaced, so a throw from the factory
    // leaves the handles with the core they had. The context is copied first and handed on to the
    // new core.
    std::unique_ptr<CPDF_FontCore> rebuilt(CPDF_CreateFontCore(core.GetDictionary(), &context));
    if (!m_block) m_block = std::make_shared<Block>();
    // Destroys the old core, after which the local reference core is dangling and must not be
    // used.
    m_block->core = std::move(rebuilt);
    return true;
}
