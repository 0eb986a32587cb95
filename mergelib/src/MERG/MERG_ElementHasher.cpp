/*
 * Turns a page element into a list of 32-bit values used to look up possible equals, which a full
 * comparison then confirms. Hash starts the list with a single zero and Visit passes it to the
 * method for the element's type, which adds table constants for properties such as size, colour or
 * text and then mixes in a reference point. Each coordinate near a cell boundary doubles the list.
 * Missing a shared value for equal elements would be an error, while sharing one between different
 * elements costs only a comparison. Colour results, scratch tints and the positions flag are
 * mutable members, so one hasher must not serve two threads at once.
 */
#include "MERG/MERG_ElementHasher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_MarkPointElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_RawElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_TextString.h"
#include "GLIB/GLIB_Exception.h"
#include "GRPH/GRPH_Utils.h"
#include "REND/REND_PathBuilders.h"

namespace {

// These tags go through MERG_HashMixAll, so a hash receives the sum of the four table entries
// picked by the tag's bytes, not the number itself.
constexpr std::int32_t kFormConstant = 1795113516;
constexpr std::int32_t kImageConstant = 543588133;
constexpr std::int32_t kMarkPointConstant = 1217725807;
constexpr std::int32_t kPathConstant = 370882633;
constexpr std::int32_t kPostScriptConstant = 370882633;
constexpr std::int32_t kRawConstant = 1555716528;
constexpr std::int32_t kShadingConstant = 952176281;
constexpr std::int32_t kTextObjectConstant = 2054713569;
constexpr std::int32_t kTextStringConstant = 997996896;
constexpr std::int32_t kStrokedConstant = 487860714;
constexpr std::int32_t kFilledConstant = 1551698411;

// The first eight constants are fixed; the others come from the 15-bit
// generator x = x * 214013 + 2531011 (seeded with 1558), two results making
// one value, skipping any value already in the table. Only the spread over
// the buckets depends on them: hash values are never stored.
constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> t{};
    const std::uint32_t fixed[8] = {1704723652u, 1815568455u, 1497968994u, 1471033648u,
                                    1994737864u, 1561291160u, 1917742570u, 399272505u};
    std::size_t n = 0;
    for (std::uint32_t v : fixed) t[n++] = v;
    std::uint32_t x = 1558;
    auto next15 = [&x]() {
        x = x * 214013u + 2531011u;
        // The state wraps modulo 2^32, and the result is its bits 16 to 30.
        return (x >> 16) & 0x7FFFu;
    };
    while (n < t.size()) {
        std::uint32_t hi = next15();
        std::uint32_t lo = next15();
        // With hi = 1 and lo = 2 this gives 65538; bit 15 lies between the two halves and stays
        // clear.
        std::uint32_t v = (hi << 16) | lo;
        bool seen = false;
        for (std::size_t i = 0; i < n; ++i)
            if (t[i] == v) seen = true;
        // A repeated value uses up two generator results but no table place, so the loop runs on
        // until 256 distinct values are stored.
        if (!seen) t[n++] = v;
    }
    return t;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

const std::uint32_t* MERG_HashTable() { return kTable.data(); }

void MERG_HashMixByte(std::uint32_t& h, unsigned byte) { h += kTable[byte % 256u]; }

// The sum ignores the order of the bytes: "ab" and "ba" mix in the same amount.
void MERG_HashMixBytes(std::uint32_t& h, const std::string& bytes) {
    for (char c : bytes) MERG_HashMixByte(h, static_cast<unsigned char>(c));
}

void MERG_HashMixInt(std::uint32_t& h, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    h += kTable[u & 0xFFu] + kTable[(u >> 8) & 0xFFu] + kTable[(u >> 16) & 0xFFu] + kTable[u >> 24];
}

// Mixing adds table constants, so a value's step is worked out once and
// added to every value of the list.
void MERG_HashMixAll(MERG_HashList& list, std::int32_t v) {
    // Starting from zero leaves the bare sum of the table entries in step. This works only while
    // mixing is plain addition; MERG_HashMixCell depends on the current value and has to run on
    // each entry.
    std::uint32_t step = 0;
    MERG_HashMixInt(step, v);
    for (std::uint32_t& h : list) h += step;
}

void MERG_HashMixByteAll(MERG_HashList& list, unsigned byte) {
    const std::uint32_t step = kTable[byte % 256u];
    for (std::uint32_t& h : list) h += step;
}

void MERG_HashMixBytesAll(MERG_HashList& list, const std::string& bytes) {
    std::uint32_t step = 0;
    MERG_HashMixBytes(step, bytes);
    for (std::uint32_t& h : list) h += step;
}

void MERG_HashMixCell(std::uint32_t& h, std::int32_t cell) {
    // The multiplier is odd, so neither this step nor the shift below merges two different values
    // given the same cell. Because the result depends on what was mixed before, equal elements
    // must mix their properties and coordinates in the same order.
    h = (h ^ static_cast<std::uint32_t>(cell)) * 0x9E3779B1u;
    h ^= h >> 15;
}

// An empty table gives bucket 0 instead of a division by zero.
std::uint32_t MERG_HashBucket(std::uint32_t h, std::uint32_t n) { return n ? h % n : 0; }

std::int32_t MERG_TruncateToInt32(double v) {
    if (std::isnan(v)) return 0;
    // The range is tested before the cast, since converting an out-of-range double to an integer
    // is undefined behaviour.
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

void MERG_HashCoordinate(double v, double t, double c, MERG_HashList& list) {
    // With t = 1 and c = 8, v = 7.5 gives 6.5 / 8 and 8.5 / 8, hence cells 0 and 1, and the list
    // doubles. A coordinate of 3 gives cell 0 twice and the list keeps its length. Truncation
    // makes cell 0 reach from -c to c, which is wider but still consistent.
    std::int32_t d = MERG_TruncateToInt32((v - t) / c);
    std::int32_t e = MERG_TruncateToInt32((v + t) / c);
    const std::size_t n = list.size();
    if (d != e) {
        list.resize(2 * n);
        // The copy is made before any mixing, so both halves continue from the same earlier
        // values: the first takes cell d, the second cell e.
        std::copy(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n), list.begin() + static_cast<std::ptrdiff_t>(n));
    }
    for (std::size_t i = 0; i < n; ++i) MERG_HashMixCell(list[i], d);
    if (d != e)
        for (std::size_t i = n; i < 2 * n; ++i) MERG_HashMixCell(list[i], e);
}

// A cell of eight tolerances is four times as wide as the interval of two tolerances around a
// coordinate, so an interval never touches more than two cells and most coordinates need only one.
MERG_ElementHasher::MERG_ElementHasher(const std::vector<std::string>& colorants,
                                       const MERG_ComparatorSettings& settings)
    : m_colorants(colorants), m_settings(settings), m_cell(8.0 * settings.positionTolerance) {}

void MERG_ElementHasher::Hash(const CPDE_Element& element, MERG_HashList& list) const {
    list.assign(1, 0u);
    // Set anew for each element, because an exception inside a text object skips the line that
    // restores the flag.
    m_positions = true;
    Visit(element, list);
}

void MERG_ElementHasher::Visit(const CPDE_Element& element, MERG_HashList& list) const {
    switch (element.Type()) {
        case CPDE_FormXObjectType: HashFormXObject(element, list); break;
        case CPDE_ImageXObjectType:
        case CPDE_InlineImageType: HashImage(element, list); break;
        case CPDE_MarkPointType: HashMarkPoint(element, list); break;
        case CPDE_PathType: HashPath(element, list); break;
        case CPDE_PSXObjectType: HashPostScript(element, list); break;
        case CPDE_RawType: HashRaw(element, list); break;
        case CPDE_ShadingType: HashShading(element, list); break;
        case CPDE_TextObjectType: HashTextObject(element, list); break;
        case CPDE_TextStringType: HashTextString(element, list); break;
        // A type without a case adds nothing; at the top level such an element keeps the single
        // value 0.
        default: break;
    }
}

void MERG_ElementHasher::HashPoint(double x, double y, MERG_HashList& list) const {
    if (!m_positions) return;
    // The negated test also catches a NaN cell, so the division in MERG_HashCoordinate is reached
    // only with a positive size.
    if (!(m_cell > 0.0)) {
        // A zero tolerance: every coordinate is its own cell of one point.
        for (std::uint32_t& h : list) {
            MERG_HashMixCell(h, MERG_TruncateToInt32(x));
            MERG_HashMixCell(h, MERG_TruncateToInt32(y));
        }
        return;
    }
    MERG_HashCoordinate(x, m_settings.positionTolerance, m_cell, list);
    // The y step works on the list as x left it, so a point near a boundary in both directions
    // turns one value into four, one for each pair of cells.
    MERG_HashCoordinate(y, m_settings.positionTolerance, m_cell, list);
}

std::vector<unsigned> MERG_ElementHasher::ColorBytesOf(const CPDF_GraphicsState& state, bool stroke) const {
    const CPDF_ColorSpace& space = stroke ? state.GetStrokeColorSpace() : state.GetFillColorSpace();
    const CPDF_Color& color = stroke ? state.GetStrokeColor() : state.GetFillColor();
    std::vector<CPDF_ColorantTint>& tints = m_tints;
    std::vector<unsigned> bytes;
    try {
        CPDF_ColorUtils::MapColorToColorants(tints, m_colorants, space, color, state.GetTransfer(), true, 1, 0);
    } catch (const GLIB_Exception&) {
        // The colour space type stands in for the colorants, so a colour that cannot be mapped
        // still gets a repeatable value.
        bytes.push_back(static_cast<unsigned>(space.GetType()));
        return bytes;
    }
    // Only the index of a painted colorant is kept, not its amount: tints of 0.3 and 0.5 in the
    // same colorant give the same bytes, and the comparison tells them apart. Tints up to 1/65535
    // count as unpainted.
    for (std::size_t i = 0; i < tints.size(); ++i)
        if ((tints[i].flags & CPDF_ColorantTint::kSets) && tints[i].tint > 1.0 / 65535.0)
            bytes.push_back(static_cast<unsigned>(i));
    return bytes;
}

void MERG_ElementHasher::HashColor(const CPDF_GraphicsState& state, bool stroke, MERG_HashList& list) const {
    auto mix = [&list](const std::vector<unsigned>& bytes) {
        for (unsigned byte : bytes) MERG_HashMixByteAll(list, byte);
    };
    // Elements of one colour mostly share their state record: a kept colour
    // of the very same record is looked for before values are compared. Any
    // kept colour with the same paint holds the same bytes.
    for (const ColorBytes& known : m_colors) {
        // Stroke and fill are kept apart because one state record holds a colour for each.
        if (known.stroke == stroke && &known.state.Core() == &state.Core()) {
            mix(known.bytes);
            return;
        }
    }
    for (const ColorBytes& known : m_colors) {
        if (known.stroke == stroke && known.state.HasSameDevicePaint(state, stroke)) {
            mix(known.bytes);
            return;
        }
    }
    std::vector<unsigned> bytes = ColorBytesOf(state, stroke);
    mix(bytes);
    // Only device colours are ever found again (HasSameDevicePaint).
    const CPDF_ColorSpaceType type = (stroke ? state.GetStrokeColorSpace() : state.GetFillColorSpace()).GetType();
    if (!CPDF_ColorSpace::IsDeviceFamily(type)) return;
    ColorBytes* slot = nullptr;
    if (m_colors.size() < kKeptColors) {
        slot = &m_colors.emplace_back();
    } else {
        // Once the eight slots are filled they are reused in turn: the ninth colour replaces slot
        // 0, the tenth slot 1.
        slot = &m_colors[m_nextColor];
        m_nextColor = (m_nextColor + 1) % kKeptColors;
    }
    slot->state = state;  // the core only: the slot keeps a text state of its own
    slot->stroke = stroke;
    // The bytes were already mixed in above, so they can be moved into the slot.
    slot->bytes = std::move(bytes);
}

void MERG_ElementHasher::HashFormXObject(const CPDE_Element& element, MERG_HashList& list) const {
    MERG_HashMixAll(list, kFormConstant);
    GRPH_Point c = element.Center(true);
    HashPoint(c.x, c.y, list);
}

void MERG_ElementHasher::HashImage(const CPDE_Element& element, MERG_HashList& list) const {
    MERG_HashMixAll(list, kImageConstant);
    const CPDE_ImageElementBase* image = element.AsImage();
    CPDF_ImageParams params = image->GetParams();
    // An image mask counts as one bit per component whatever its parameters say.
    int bpc = image->IsImageMask() ? 1 : params.GetBitsPerComponent();
    MERG_HashMixByteAll(list, static_cast<unsigned>(bpc) & 0xFFu);
    MERG_HashMixAll(list, static_cast<std::int32_t>(params.GetWidth()));
    MERG_HashMixAll(list, static_cast<std::int32_t>(params.GetHeight()));
    GRPH_Point c = element.Center(true);
    HashPoint(c.x, c.y, list);
}

void MERG_ElementHasher::HashMarkPoint(const CPDE_Element& element, MERG_HashList& list) const {
    MERG_HashMixAll(list, kMarkPointConstant);
    // No position is mixed in, so marks with the same tag share a value wherever they stand.
    MERG_HashMixBytesAll(list, element.AsMarkPoint()->GetTag());
}

void MERG_ElementHasher::HashPath(const CPDE_Element& element, MERG_HashList& list) const {
    MERG_HashMixAll(list, kPathConstant);
    const CPDF_GraphicsState& gs = element.GraphicsState();
    // Stroke and fill parts are sums, so a path stroked in colour A and filled in B shares its
    // value with one stroked in B and filled in A; the comparison separates them.
    if (element.IsStroked()) {
        MERG_HashMixAll(list, kStrokedConstant);
        HashColor(gs, true, list);
    }
    if (element.IsFilled()) {
        MERG_HashMixAll(list, kFilledConstant);
        HashColor(gs, false, list);
    }
    const CPDF_Path& path = element.AsPath()->GetPath();
    int count = path.GetPointCount();
    if (count > 0) {
        MERG_HashMixAll(list, count);
        // Only the first point stands for the path's place, since each further point could
        // multiply the list by four. It is taken through the CTM so that paths drawn under
        // different matrices are hashed by where they land.
        GRPH_Point p = REND_Through(gs.GetCTM(), path.GetPoint(0));
        HashPoint(p.x, p.y, list);
    }
}

void MERG_ElementHasher::HashPostScript(const CPDE_Element&, MERG_HashList& list) const {
    MERG_HashMixAll(list, kPostScriptConstant);
}

void MERG_ElementHasher::HashRaw(const CPDE_Element& element, MERG_HashList& list) const {
    MERG_HashMixAll(list, kRawConstant);
    MERG_HashMixByteAll(list, static_cast<unsigned>(element.AsRaw()->Operator().Code()) & 0xFFu);
}

void MERG_ElementHasher::HashShading(const CPDE_Element& element, MERG_HashList& list) const {
    MERG_HashMixAll(list, kShadingConstant);
    CPDF_Shading shading = element.AsShading()->GetShading();
    // A null shading uses 0 for both type and colour space family, and its methods are not called.
    int type = shading.IsNull() ? 0 : shading.GetShadingType();
    MERG_HashMixByteAll(list, static_cast<unsigned>(type) & 0xFFu);
    unsigned family = shading.IsNull() ? 0u : static_cast<unsigned>(shading.GetColorSpace().GetType());
    MERG_HashMixByteAll(list, family & 0xFFu);

    const CPDF_GraphicsState& gs = element.GraphicsState();
    GRPH_Point ref;
    if (type == CPDF_SHT_Axial) {
        CPDF_AxialShading axial = shading.GetAxialShading();
        GRPH_Point s = REND_Through(gs.GetCTM(), axial.GetStartPoint());
        GRPH_Point e = REND_Through(gs.GetCTM(), axial.GetEndPoint());
        // The midpoint is the same when the two ends are swapped, and it moves by no more than the
        // tolerance when both ends do.
        ref = GRPH_Point((s.x + e.x) / 2, (s.y + e.y) / 2);
    } else if (type == CPDF_SHT_Radial) {
        CPDF_RadialShading radial = shading.GetRadialShading();
        GRPH_Point s = REND_Through(gs.GetCTM(), radial.GetStartCenter());
        GRPH_Point e = REND_Through(gs.GetCTM(), radial.GetEndCenter());
        ref = GRPH_Point((s.x + e.x) / 2, (s.y + e.y) / 2);
    } else {
        ref = element.Center(true);
    }
    const CPDF_PathList& clip = gs.GetClipPathList();
    if (!clip.IsEmpty()) {
        GRPH_Rect clipBox;
        bool any = false;
        for (unsigned i = 0; i < clip.Count(); ++i) {
            GRPH_Rect b = GRPH_GetBounds(clip.At(i));
            if (!any) {
                clipBox = b;
                any = true;
            } else {
                // The old box is passed as a copy because the result is written into clipBox
                // itself.
                clipBox.Intersection(GRPH_Rect(clipBox), b);
            }
        }
        GRPH_Rect cut;
        cut.Intersection(element.BoundingBox(true), clipBox);
        GRPH_Point cc((cut.x0 + cut.x1) / 2, (cut.y0 + cut.y1) / 2);
        // The reference point is averaged with the centre of the part left by the clip: 100 and 60
        // give 80. Shadings with the same axis but different clips thus tend to fall in different
        // cells.
        ref = GRPH_Point((ref.x + cc.x) / 2, (ref.y + cc.y) / 2);
    }
    HashPoint(ref.x, ref.y, list);
}

void MERG_ElementHasher::HashTextObject(const CPDE_Element& element, MERG_HashList& list) const {
    // A text object kept whole (clipping text) mixes in the positions of its
    // first few sub-elements only: every position near a cell boundary
    // doubles the list, and a list doubled for each of many strings would
    // grow without bound. Equal text objects still share a value; the
    // positions left out only let more elements be compared.
    MERG_HashMixAll(list, kTextObjectConstant);
    const bool positions = m_positions;
    std::size_t n = 0;
    for (const CPDE_Element& sub : element.AsTextObject()->SubElements()) {
        // Two text strings near boundaries in both directions give at most 4 * 4 = 16 values,
        // however many strings follow. The saved flag is tested first, so a text object nested in
        // one whose positions are off stays off too.
        m_positions = positions && n++ < kPositionedSubElements;
        Visit(sub, list);
    }
    m_positions = positions;
}

void MERG_ElementHasher::HashTextString(const CPDE_Element& element, MERG_HashList& list) const {
    MERG_HashMixAll(list, kTextStringConstant);
    const CPDF_TextString& text = element.AsTextString()->TextString();
    const CPDF_GraphicsState& gs = text.State();
    if (text.IsStroked()) {
        MERG_HashMixAll(list, kStrokedConstant);
        HashColor(gs, true, list);
    }
    if (text.IsFilled()) {
        MERG_HashMixAll(list, kFilledConstant);
        HashColor(gs, false, list);
    }
    const CPDF_TextState& ts = gs.TextState();
    // Without a font no name is mixed in, and the rest of the string is still hashed.
    if (!ts.GetFont().IsEmpty()) MERG_HashMixBytesAll(list, ts.GetFont().GetBaseFont());
    std::string shown;
    try {
        shown = text.ShownBytes();
    } catch (const GLIB_Exception&) {
        // Operands that do not fit the operator show nothing.
    }
    MERG_HashMixBytesAll(list, shown);
    GRPH_Matrix m(ts.GetFontSize() * ts.GetHorizontalScaling() / 100.0, 0, 0, ts.GetFontSize(), 0, ts.GetRise());
    m = m.Multiply(ts.GetTextMatrix()).Multiply(gs.GetCTM());
    // Only the translation is used, which is where the text origin lands. With a rise of 3, a text
    // matrix that moves by (100, 200) and an identity CTM this is (100, 203); font size and
    // horizontal scaling do not affect it.
    HashPoint(m.e, m.f, list);
}
