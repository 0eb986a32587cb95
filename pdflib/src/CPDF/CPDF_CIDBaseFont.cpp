/*
 * Supplies widths, vertical metrics, displacements and outlines for fonts addressed by CID. A
 * width request goes first to the cache of found widths, then to the ranges parsed from /W, then
 * to /DW and last to 1000. Vertical metrics walk /W2 on each call and fall back on half the
 * horizontal width and /DW2. The glyph calls create the face on first use, and outlines pick their
 * glyph through the virtual GetGlyphIndex, which the Type 2 font answers from its CIDToGIDMap.
 * Dictionary metrics are in thousandths; the displacement, path, box and stem methods scale them
 * by 0.001.
 */
#include "CPDF/CPDF_CIDBaseFont.h"

#include "CPDF/CPDF_CIDSystemInfo.h"
#include "CPDF/CPDF_FontDescriptor.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_DecodedPrefix.h"
#include "FONT/FONT_FontFusionFace.h"
#include "FONT/FONT_StubFace.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

bool IsNumber(const GLOB_Object& o) { return o.GetType() == GLOB_TypeInteger || o.GetType() == GLOB_TypeReal; }

double NumberOf(const GLOB_Object& o) { return o.GetType() == GLOB_TypeInteger ? o.GetInteger() : o.GetReal(); }

}  // namespace

CPDF_CIDBaseFont::CPDF_CIDBaseFont(const std::string& subtype, const std::string& baseFont,
                                   const GLOB_Object& cidSystemInfo, const GLOB_Object& descriptor,
                                   const GLOB_Doc* doc)
    : CPDF_FontCore(subtype, doc) {
    GLOB_Object dict = GetDictionary();
    dict.PutName("BaseFont", baseFont);
    PutKey("CIDSystemInfo", cidSystemInfo);
    SetFontDescriptor(descriptor);
}

CPDF_CIDBaseFont::~CPDF_CIDBaseFont() { ReleaseFace(); }

void CPDF_CIDBaseFont::ThrowLookup(const std::string& tail) {
    GLIB_THROW(CPDF_Exception, 1128007, "CID font " << GetFontName() << tail);
}

bool CPDF_CIDBaseFont::IsEmbedded() {
    return HasFontDescriptor() && CPDF_FontDescriptor(GetFontDescriptor()).HasEmbeddedFontFile();
}

// Replaces any face already held. A font without an embedded file does not fail here: it gets a
// stub face, with a warning in the trace.
void CPDF_CIDBaseFont::CreateFace() {
    const std::string name = GetFontName();
    if (IsEmbedded()) {
        m_face.reset(CreateEmbeddedFace(name));
        return;
    }
    GLIB_TRACE(GLIB_TRACE_WARNING, "Failed to located non-embedded font " << name
                                                                          << ", trying to continue with stub font face");
    m_face.reset(FONT_CreateStubFace(name));
}

double CPDF_CIDBaseFont::GetCIDWidth(const FONT_CMap::CIDValue& cidValue) {
    const std::int64_t c = cidValue.GetInteger();
    auto known = m_widths.find(c);
    if (known != m_widths.end()) return known->second;
    // Only widths found are kept: a damaged /W fails each lookup that reaches
    // the damage, as it did the first time.
    const double width = LookUpCIDWidth(c);
    m_widths.emplace(c, width);
    return width;
}

// Turns /W into ranges without throwing for damage: the message is stored and LookUpCIDWidth
// raises it. For [10 [500 600] 20 30 700] the first pass takes two elements and stores CIDs 10 to
// 11, the second takes three and stores CIDs 20 to 30 with width 700.
void CPDF_CIDBaseFont::ReadWidthRanges() {
    m_widthRanges = WidthRanges();
    // Set before the early returns, so a missing or damaged /W is not parsed again on the next
    // lookup.
    m_widthRanges.read = true;
    GLOB_Object w;
    if (!GetDictionary().Lookup("W", w)) return;
    std::string& error = m_widthRanges.error;
    if (w.GetType() != GLOB_TypeArray) {
        error = " contains an invalid W width array: " + CPDF_DumpText(w);
        return;
    }
    // The ranges in their order up to the first damaged entry, whose error
    // stands for every lookup that finds no range before it.
    const int n = w.Length();
    int i = 0;
    // A pass needs two elements, so an empty array or a single element left at the end is ignored.
    while (i < n - 1) {
        GLOB_Object first = w.GetAt(i), second = w.GetAt(i + 1);
        if (first.GetType() != GLOB_TypeInteger) {
            error = " contains an invalid width array value W[" + std::to_string(i) + "] = " + CPDF_DumpText(first);
            return;
        }
        const std::int64_t start = first.GetInteger();
        if (second.GetType() == GLOB_TypeInteger) {
            if (i + 2 >= n) {
                error = " contains an invalid W width array length: " + std::to_string(n);
                return;
            }
            GLOB_Object width = w.GetAt(i + 2);
            if (!IsNumber(width)) {
                error = " contains an invalid width array value W[" + std::to_string(i + 2) + "] = " +
                        CPDF_DumpText(width);
                return;
            }
            m_widthRanges.ranges.push_back({start, second.GetInteger(), NumberOf(width), i + 1, GLOB_Object()});
            i += 3;
        } else if (second.GetType() == GLOB_TypeArray) {
            // The elements are not checked here. An empty inner array gives last = start - 1, a
            // range that no CID falls in.
            m_widthRanges.ranges.push_back({start, start + second.Length() - 1, 0, i + 1, second});
            i += 2;
        } else {
            error = " contains an invalid width array value W[" + std::to_string(i + 1) + "] = " +
                    CPDF_DumpText(second);
            return;
        }
    }
}

double CPDF_CIDBaseFont::LookUpCIDWidth(std::int64_t c) {
    // /W is read once into its ranges; the first range holding the CID gives
    // its width, as a walk of the array from its start would.
    if (!m_widthRanges.read) ReadWidthRanges();
    // With /W as [10 [500 600] 20 30 700], CID 11 reads element 1 of the inner array and gets 600,
    // CID 25 gets 700, and CID 15 falls through to the defaults.
    for (const WidthRange& r : m_widthRanges.ranges) {
        if (c < r.first || c > r.last) continue;
        if (r.widths.IsNullHandle()) return r.width;
        GLOB_Object width = r.widths.GetAt(static_cast<int>(c - r.first));
        // Only the element asked for is checked, so a bad neighbour in the same array does not
        // fail this CID.
        if (!IsNumber(width))
            ThrowLookup(" contains an invalid width array value W[" + std::to_string(r.index) + "] = " +
                        CPDF_DumpText(r.widths));
        return NumberOf(width);
    }
    // Comes before /DW: a CID not found ahead of the damage may belong to the unread part, so no
    // default is given.
    if (!m_widthRanges.error.empty()) ThrowLookup(m_widthRanges.error);
    GLOB_Object dw;
    if (GetDictionary().Lookup("DW", dw)) {
        if (!IsNumber(dw)) ThrowLookup(" contains an invalid DW default width " + CPDF_DumpText(dw));
        return NumberOf(dw);
    }
    return 1000;
}

// Returns the first /W2 entry that covers the CID, else the defaults. Nothing is cached, so a
// change to /W2 or /DW2 shows at the next call. Damage throws only when the walk reaches it, so
// CIDs matched earlier still get their metrics.
CPDF_VerticalMetrics CPDF_CIDBaseFont::GetCIDVerticalMetrics(const FONT_CMap::CIDValue& cidValue) {
    const std::int64_t c = cidValue.GetInteger();
    const GLOB_Object& dict = GetDictionary();
    GLOB_Object w2;
    if (dict.Lookup("W2", w2)) {
        if (w2.GetType() != GLOB_TypeArray) ThrowLookup(" contains an invalid W2 width array: " + CPDF_DumpText(w2));
        const int n = w2.Length();
        int i = 0;
        while (i < n - 1) {
            GLOB_Object first = w2.GetAt(i), second = w2.GetAt(i + 1);
            if (first.GetType() != GLOB_TypeInteger)
                ThrowLookup(" contains an invalid width array value W2[" + std::to_string(i) + "] = " +
                            CPDF_DumpText(first));
            const std::int64_t start = first.GetInteger();
            if (second.GetType() == GLOB_TypeInteger) {
                // This form takes five elements: first CID, last CID and three numbers. With n = 5
                // and i = 0 the last index used is 4, which just fits.
                if (i + 4 >= n) ThrowLookup(" contains an invalid W2 width array length: " + std::to_string(n));
                double v[3];
                for (int k = 0; k < 3; ++k) {
                    GLOB_Object e = w2.GetAt(i + 2 + k);
                    if (!IsNumber(e))
                        ThrowLookup(" contains an invalid width array value W2[" + std::to_string(i + 2 + k) + "] = " +
                                    CPDF_DumpText(e));
                    v[k] = NumberOf(e);
                }
                if (start <= c && c <= second.GetInteger()) return {v[0], v[1], v[2]};
                i += 5;
            } else if (second.GetType() == GLOB_TypeArray) {
                const int length = second.Length();
                if (length % 3 != 0)
                    ThrowLookup(" contains an invalid width array value W2[" + std::to_string(i + 1) + "] = " +
                                CPDF_DumpText(second));
                // With start 5 and six elements the entry covers CIDs 5 and 6, and CID 6 has k = 1
                // and reads elements 3 to 5. An empty array covers none.
                if (start <= c && c <= start + length / 3 - 1) {
                    const int k = static_cast<int>(c - start);
                    double v[3];
                    for (int j = 0; j < 3; ++j) {
                        GLOB_Object e = second.GetAt(3 * k + j);
                        if (!IsNumber(e))
                            ThrowLookup(" contains an invalid width array value W2[" + std::to_string(i + 1) + "] = " +
                                        CPDF_DumpText(second));
                        v[j] = NumberOf(e);
                    }
                    return {v[0], v[1], v[2]};
                }
                i += 2;
            } else {
                ThrowLookup(" contains an invalid width array value W2[" + std::to_string(i + 1) + "] = " +
                            CPDF_DumpText(second));
            }
        }
    }
    // The default vx is half the horizontal width, 300 for a width of 600, so damage in /W can
    // fail a vertical lookup too. /DW2 replaces vy and w1y but leaves vx.
    const double w0 = GetCIDWidth(cidValue);
    CPDF_VerticalMetrics m{-1000, w0 / 2, 880};
    GLOB_Object dw2;
    if (dict.Lookup("DW2", dw2)) {
        if (dw2.GetType() != GLOB_TypeArray || dw2.Length() != 2 || !IsNumber(dw2.GetAt(0)) || !IsNumber(dw2.GetAt(1)))
            ThrowLookup(" contains an invalid DW2 default metrics " + CPDF_DumpText(dw2));
        m.vy = NumberOf(dw2.GetAt(0));
        m.w1y = NumberOf(dw2.GetAt(1));
    }
    return m;
}

GRPH_Point CPDF_CIDBaseFont::GetCIDWidthVector(const FONT_CMap::CIDValue& cid) {
    if (m_horizontal) return GRPH_Point(GetCIDWidth(cid), 0);
    return GRPH_Point(0, GetCIDVerticalMetrics(cid).w1y);
}

// Offset from the horizontal to the vertical glyph origin, in thousandths; horizontal writing
// needs none and does not read /W2 here.
GRPH_Point CPDF_CIDBaseFont::GetCIDPositionVector(const FONT_CMap::CIDValue& cid) {
    if (m_horizontal) return GRPH_Point(0, 0);
    CPDF_VerticalMetrics m = GetCIDVerticalMetrics(cid);
    return GRPH_Point(m.vx, m.vy);
}

CPDF_Displacement CPDF_CIDBaseFont::GetCIDDisplacement(const FONT_CMap::CIDValue& cid, double charSpacing,
                                                       double wordSpacing) {
    GRPH_Point v = GetCIDWidthVector(cid);
    // Only the width is scaled: charSpacing is added as given. A width of 500 with a spacing of
    // 0.1 gives x = 0.6, and vertically a w1y of -1000 gives y = -0.9.
    CPDF_Displacement d(v.x * 0.001, v.y * 0.001);
    if (m_horizontal)
        d.x += charSpacing;
    else
        d.y += charSpacing;
    return d;
}

CPDF_Displacement CPDF_CIDBaseFont::GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing,
                                                         double wordSpacing) {
    return GetCIDDisplacement(glyph.GetCID(), charSpacing, wordSpacing);
}

// A CID font has no character encoding of its own; in PDF the CMap of the parent Type 0 font turns
// string bytes into CIDs. This and GetStringDisplacement therefore throw whatever they are given.
void CPDF_CIDBaseFont::DecodeString(const std::string&, CPDF_GlyphList&) {
    GLIB_THROW(CPDF_Exception, 1128031, "CID Base Font objects have no encoding");
}

CPDF_Displacement CPDF_CIDBaseFont::GetStringDisplacement(const std::string&, double, double) {
    GLIB_THROW(CPDF_Exception, 1128031, "CID Base Font objects have no encoding");
}

std::uint16_t CPDF_CIDBaseFont::GetGlyphIndex(const FONT_CMap::CIDValue& cid) {
    if (!m_face) CreateFace();
    return m_face->GetGlyphIndexByCID(static_cast<std::uint32_t>(cid.GetInteger()));
}

bool CPDF_CIDBaseFont::IsSpaceGlyph(const CPDF_Glyph& glyph) {
    if (!m_face) CreateFace();
    return GetGlyphIndex(glyph.GetCID()) == 0;
}

bool CPDF_CIDBaseFont::HasGlyphOutlines() {
    if (!m_face) CreateFace();
    return m_face->HasOutlines();
}

void CPDF_CIDBaseFont::AppendGlyphPath(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) {
    if (!m_face) CreateFace();
    GRPH_Matrix m = matrix;
    GRPH_Point v = GetCIDPositionVector(glyph.GetCID());
    m.Translate(-v.x * 0.001, -v.y * 0.001);
    std::uint16_t g = GetGlyphIndex(glyph.GetCID());
    // An index past the end of the font becomes glyph 0 instead of an error.
    if (g >= m_face->GetGlyphCount()) g = 0;
    // LoadGlyph must run first, since GetGlyphOutline gets no glyph index and works on the one
    // loaded.
    m_face->LoadGlyph(g, m);
    m_face->GetGlyphOutline(path);
}

CPDF_StemWidths CPDF_CIDBaseFont::GetStemWidths() {
    // A negative m_stemV means not read yet. Both are set to 0 before the descriptor is looked at,
    // so a font without one yields zeros and does not look again.
    if (m_stemV < 0) {
        m_stemV = m_stemH = 0;
        if (HasFontDescriptor()) {
            GLOB_Object d = GetFontDescriptor();
            m_stemV = d.GetReal(std::string("StemV"), 0.0) * 0.001;
            m_stemH = d.GetReal(std::string("StemH"), 0.0) * 0.001;
        }
    }
    return {m_stemV, m_stemH};
}

GRPH_Rect CPDF_CIDBaseFont::GetFontBBox() {
    if (!m_bboxRead) {
        GRPH_Rect box = CPDF_FontDescriptor(GetFontDescriptor()).GetFontBBox();
        m_bbox = GRPH_Rect(box.x0 * 0.001, box.y0 * 0.001, box.x1 * 0.001, box.y1 * 0.001);
        // Set last, so if reading the descriptor throws, the next call tries again.
        m_bboxRead = true;
    }
    return m_bbox;
}

void CPDF_CIDBaseFont::SetDW(double dw) {
    GLOB_Object dict = GetDictionary();
    dict.PutReal("DW", dw);
    // Cached widths may have come from the old /DW. The parsed ranges depend on /W alone and stay.
    m_widths.clear();
}

void CPDF_CIDBaseFont::SetDW2(double vy, double w1y) {
    GLOB_Doc doc = GetDictionary().GetDoc();
    // The order is the one GetCIDVerticalMetrics reads back, as in [880 -1000]; that method keeps
    // no cache that would need clearing.
    GLOB_Object a = doc.NewArray(2, false);
    a.PutAt(0, doc.NewReal(vy));
    a.PutAt(1, doc.NewReal(w1y));
    PutKey("DW2", a);
}

// Stops at once if ValidateCore fails, else goes on through the keys and collects their problems.
// /W and /W2 are checked here only for being arrays, so a font can pass and still throw on a
// damaged entry at lookup.
bool CPDF_CIDBaseFont::Validate(std::string* messages) {
    std::string local;
    CPDF_ValidationStream vs(messages ? messages : &local);
    if (!ValidateCore(vs)) return false;
    const GLOB_Object& dict = GetDictionary();
    ValidateNameKey(dict, "BaseFont", nullptr, vs);
    GLOB_Object v;
    if (!dict.Lookup("CIDSystemInfo", v)) {
        vs << "The Font dictionary is missing the required CIDSystemInfo key";
    } else {
        std::string text;
        if (!CPDF_CIDSystemInfo::Validate(v, &text)) vs << text;
    }
    ValidateFontDescriptor(vs);
    // Reports on v, captured by reference, so it has to be called straight after the Lookup that
    // filled v.
    auto typed = [&](const char* key, const char* tail) {
        vs << std::string("The Font dictionary's ") + key + tail + CPDF_DumpText(v) + " of type " +
                  GLOB_Object::TypeName(v.GetType());
    };
    if (dict.Lookup("DW", v) && !IsNumber(v)) typed("DW", " key value must specify an integer, found ");
    if (dict.Lookup("W", v) && v.GetType() != GLOB_TypeArray) typed("W", " key value must specify an array, found ");
    if (dict.Lookup("DW2", v) && (v.GetType() != GLOB_TypeArray || v.Length() != 2))
        typed("DW2", " key value must specify a 2 number array, found ");
    if (dict.Lookup("W2", v) && v.GetType() != GLOB_TypeArray) typed("W2", " key value must specify an array, found ");
    return vs.IsEmpty();
}

CPDF_CIDType2Font::~CPDF_CIDType2Font() = default;

void CPDF_CIDType2Font::SetCIDToGIDMap(const GLOB_Object& map) {
    PutKey("CIDToGIDMap", map);
    m_mapLoaded = false;
    m_mapBytes.clear();
    m_identity = true;
}

std::uint16_t CPDF_CIDType2Font::GetGlyphIndex(const FONT_CMap::CIDValue& cid) {
    if (!m_mapLoaded) {
        GLOB_Object map = GetDictionary().Get("CIDToGIDMap");
        if (map.GetType() == GLOB_TypeNull) {
            m_identity = true;
        } else if (map.GetType() == GLOB_TypeStream) {
            m_mapBytes = iCPDF_ReadDecodedPrefix(map.GetStreamData(), kMaxMapBytes);
            m_identity = false;
        } else if (map.GetType() == GLOB_TypeName && map.GetName() == "Identity") {
            m_identity = true;
        } else {
            GLIB_THROW(CPDF_Exception, 1128007,
                       "The " << GetBaseFont() << " font specifies an illegal CIDToGIDMap value " << CPDF_DumpText(map));
        }
        // Reached only when the map is legal, so an illegal one throws at each call.
        m_mapLoaded = true;
    }
    if (cid.GetKind() != FONT_CMap::CIDValue::kInteger) {
        GLIB_OStringStream os;
        cid.Write(os);
        GLIB_THROW(CPDF_Exception, 1128005,
                   "The " << GetBaseFont() << " font cannot translate the non integer CID " << os.str()
                          << " to a glyph index");
    }
    const std::int64_t c = cid.GetInteger();
    // The cast keeps the low 16 bits, so CID 65537 gives glyph 1.
    if (m_identity) return static_cast<std::uint16_t>(c);
    // Both bytes of the entry must exist: six bytes serve CIDs 0 to 2, and CID 3 would need index
    // 7. An empty stream serves none.
    if (c < 0 || 2 * c + 1 >= static_cast<std::int64_t>(m_mapBytes.size())) {
        GLIB_OStringStream os;
        cid.Write(os);
        GLIB_THROW(CPDF_Exception, 1128005,
                   "The " << GetBaseFont() << " font cannot translate the CID " << os.str()
                          << " to a glyph index using the defined CIDToGIDMap");
    }
    const std::size_t at = static_cast<std::size_t>(2 * c);
    // High byte first: 0x01 0x02 gives 258. Going through unsigned char keeps bytes above 0x7F
    // from being sign-extended.
    return static_cast<std::uint16_t>((static_cast<unsigned char>(m_mapBytes[at]) << 8) |
                                      static_cast<unsigned char>(m_mapBytes[at + 1]));
}

bool CPDF_CIDType2Font::Validate(std::string* messages) {
    std::string local;
    std::string* target = messages ? messages : &local;
    if (!CPDF_CIDBaseFont::Validate(target)) return false;
    CPDF_ValidationStream vs(target);
    GLOB_Object map;
    if (GetDictionary().Lookup("CIDToGIDMap", map)) {
        if (map.GetType() == GLOB_TypeName) {
            if (map.GetName() != "Identity")
                vs << "The Font dictionary's CIDToGIDMap key specifies an illegal name " + CPDF_DumpText(map);
        } else if (map.GetType() != GLOB_TypeStream) {
            vs << "The Font dictionary's CIDToGIDMap key must specify a stream of name, found " + CPDF_DumpText(map) +
                      " of type " + GLOB_Object::TypeName(map.GetType());
        }
    }
    return vs.IsEmpty();
}
