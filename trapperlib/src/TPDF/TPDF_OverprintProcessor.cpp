/*
 * Decides for black paths, text strings and image masks whether they should overprint, and
 * switches the overprint flags in their graphics state. Each handler runs the cheap tests on
 * element kind and overprint state first, then the colour, width or size tests, whose results are
 * cached in the processor because neighbouring elements often share a state. A changed state is
 * handed back to the element and recorded, and the element then goes to the next processor whether
 * it changed or not. TPDF_OverprintApplier is the simpler counterpart: it takes ready lists of
 * object IDs and sets or clears overprint without looking at colour.
 */
#include "TPDF/TPDF_OverprintProcessor.h"

#include <algorithm>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_ColorantTint.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Utils.h"
#include "GLIB/GLIB_Exception.h"
#include "MATH/MATH_Utils.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_TrapUtils.h"
#include "TPDF/iTPDF_ColorConversion.h"

namespace {

// The colour errors of a colour that the page's inks cannot paint.
constexpr std::int32_t kUnknownColorant = 1128002;
constexpr std::int32_t kNoColorantConversion = 1128003;

// The list must be sorted in ascending order, since a binary search misses entries in an unsorted
// one. A null list contains nothing.
bool Listed(const std::shared_ptr<const std::vector<std::int32_t>>& list, std::int32_t id) {
    return list && std::binary_search(list->begin(), list->end(), id);
}

}  // namespace

TPDF_OverprintProcessor::TPDF_OverprintProcessor(const TENG_TrapParams& params, bool collect)
    : TPDF_OverprintProcessor(params, collect, FilterList()) {}

TPDF_OverprintProcessor::TPDF_OverprintProcessor(const TENG_TrapParams& params, bool collect,
                                                 const FilterList& filter)
    : m_colorants(params.colorantNames),
      m_blackColorLimit(params.blackColorLimit),
      m_fontSizeLimit(params.blackFontSizeOverprintLimit),
      m_strokeWidthLimit(params.blackStrokeWidthOverprintLimit),
      m_blackFill(params.blackFillOverprint),
      m_blackBitmap(params.blackBitmapOverprint),
      m_filter(filter),
      m_collect(collect) {
    // Runs parallel to m_colorants. A colorant without a settings entry is recorded as not black,
    // so both vectors keep the same length and share one index.
    for (std::size_t i = 0; i < m_colorants.size(); ++i)
        m_treatAsBlack.push_back(i < params.colorantSettings.size() && params.colorantSettings[i].treatAsBlack);
    // m_ids stays null when nothing is collected, so m_collect has to be tested before the list is
    // used.
    if (m_collect) m_ids = std::make_shared<std::vector<std::int32_t>>();
}

TPDF_OverprintProcessor::~TPDF_OverprintProcessor() = default;

// The member copy takes over the count and the cached colours and sizes, so a clone counts on from
// the current total. The filter is shared, which works because it is read-only.
CPDE_ElementProcessorBase* TPDF_OverprintProcessor::Clone() const {
    auto* copy = new TPDF_OverprintProcessor(*this);
    // The clone keeps its own list of changed objects.
    if (m_collect) copy->m_ids = std::make_shared<std::vector<std::int32_t>>(*m_ids);
    return copy;
}

// A result object of another type is left untouched. The count is a snapshot, but ids shares the
// live list, so objects recorded later show up there as well; it is null when collecting is off.
void TPDF_OverprintProcessor::GetResult(ResultBase* result) {
    auto* query = dynamic_cast<QueryOverprinted*>(result);
    if (!query) return;
    query->count = m_count;
    query->ids = m_ids;
}

// True also when the flag is set but has no useful effect. Under PDF overprint mode 0 a DeviceCMYK
// colour replaces all four process inks, zero tints included, so cyan below a 0 0 0 1 black is
// still knocked out; with mode 1 and the flag set the answer is false.
bool TPDF_OverprintProcessor::OverprintIsOff(const CPDF_GraphicsState& state, bool stroke) {
    const bool flag = stroke ? state.GetStrokeOverprint() : state.GetFillOverprint();
    const CPDF_ColorSpaceType type = (stroke ? state.GetStrokeColorSpace() : state.GetFillColorSpace()).GetType();
    return !flag || type == CPDF_CST_DeviceGray || (type == CPDF_CST_DeviceCMYK && state.GetOverprintMode() == 0);
}

// Black means that an ink treated as black is painted at or above the limit while at least one
// page colorant stays unpainted. With inks C, M, Y, K, K treated as black and a limit of 0.95, 0 0
// 0 1 qualifies and 0 0 0 0.9 does not. 1 1 1 1 fails too, because it paints each ink and leaves
// nothing below to show through. For the same reason a page with a single colorant never yields
// black.
bool TPDF_OverprintProcessor::IsBlackPaint(const CPDF_GraphicsState& state, bool stroke) {
    const CPDF_ColorSpace& space = stroke ? state.GetStrokeColorSpace() : state.GetFillColorSpace();
    const CPDF_Color& color = stroke ? state.GetStrokeColor() : state.GetFillColor();
    // A pattern has no single colour to map to tints.
    if (space.GetType() == CPDF_CST_Pattern) return false;
    BlackCache& mine = stroke ? m_strokeCache : m_fillCache;
    const BlackCache& other = stroke ? m_fillCache : m_strokeCache;
    // The fill and stroke caches each hold one colour, and either can answer for the other, which
    // helps when an object is filled and stroked alike.
    if (mine.valid && iTPDF_SameColor(mine.space, mine.color, space, color)) return mine.black;
    if (other.valid && iTPDF_SameColor(other.space, other.color, space, color)) return other.black;

    std::vector<CPDF_ColorantTint> tints;
    try {
        CPDF_ColorUtils::MapColorToColorants(tints, m_colorants, space, color, state.GetTransfer(),
                                             stroke ? state.GetStrokeOverprint() : state.GetFillOverprint(),
                                             state.GetOverprintMode(), 0);
    } catch (const CPDF_Exception& e) {
        // A colour that is no mix of the page's inks (RGB, ICC-based, Lab,
        // an unknown colorant) paints no black ink; what else to make of it
        // is for the trap engine to say.
        if (e.GetCode() != kNoColorantConversion && e.GetCode() != kUnknownColorant) throw;
        // Entries added before the exception must not be judged. With an empty list the result
        // below is false, and it is cached like a normal answer.
        tints.clear();
    }
    bool anyBlack = false, allPainted = !tints.empty();
    for (std::size_t i = 0; i < tints.size(); ++i) {
        const bool painted = (tints[i].flags & CPDF_ColorantTint::kSets) != 0;
        if (painted && i < m_treatAsBlack.size() && m_treatAsBlack[i] && tints[i].tint >= m_blackColorLimit)
            anyBlack = true;
        if (!(painted && tints[i].tint > 0.0)) allPainted = false;
    }
    // Reached only after a successful mapping or one of the two tolerated errors; a rethrown
    // exception leaves the previous cache entry intact.
    mine.valid = true;
    mine.space = space;
    mine.color = color;
    mine.black = anyBlack && !allPainted;
    return mine.black;
}

double TPDF_OverprintProcessor::StrokeWidth(const CPDF_GraphicsState& state) {
    const double w = state.GetLineWidth();
    const GRPH_Matrix& ctm = state.GetCTM();
    // m_widthValid is needed because a first call with width 0 would otherwise match the initial
    // m_lineWidth.
    if (!m_widthValid || w != m_lineWidth || !ctm.EqualLinearPart(m_widthCTM)) {
        const std::pair<double, double> s = MATH_GetScale(ctm, {w, w});
        m_strokeWidth = std::min(s.first, s.second);
        m_lineWidth = w;
        m_widthCTM = ctm;
        m_widthValid = true;
    }
    return m_strokeWidth;
}

double TPDF_OverprintProcessor::TextSize(const CPDF_GraphicsState& state) {
    const CPDF_TextState& text = state.TextState();
    const double size = text.GetFontSize();
    // Horizontal scaling is a percentage, hence the 0.01: size 10 at 80 percent gives a matrix
    // with 8 and 10 on its diagonal. The size limit is compared with the second scale value, taken
    // after the text matrix and CTM are applied.
    const GRPH_Matrix params(size * text.GetHorizontalScaling() * 0.01, 0, 0, size, 0, text.GetRise());
    const GRPH_Matrix rendering = params.Multiply(text.GetTextMatrix()).Multiply(state.GetCTM());
    if (!m_textValid || !rendering.EqualLinearPart(m_textMatrix)) {
        m_textSize = MATH_GetScale(rendering, {1.0, 1.0}).second;
        m_textMatrix = rendering;
        m_textValid = true;
    }
    return m_textSize;
}

// The count can exceed the length of the list, because an object without an ID is counted but not
// listed. IDs are appended in processing order and may repeat, so sort the list before giving it
// to TPDF_OverprintApplier.
void TPDF_OverprintProcessor::RecordOverprinted(const CPDE_Element& element) {
    ++m_count;
    if (!m_collect) return;
    std::int32_t id = TPDF_GetObjectID(element);
    if (id == 0) id = TPDF_GetSingleObjectId(TPDF_GetTrapBoundaryID(element));
    if (id != 0) m_ids->push_back(id);
}

// Without a filter everything is admitted. A filter must be sorted, and it is matched against the
// object ID alone, not the trap boundary ID that RecordOverprinted falls back on.
bool TPDF_OverprintProcessor::Admitted(const CPDE_Element& element) const {
    if (!m_filter) return true;
    return std::binary_search(m_filter->begin(), m_filter->end(), TPDF_GetObjectID(element));
}

void TPDF_OverprintProcessor::Path(CPDE_Element& element) {
    const CPDE_PathElement* path = element.AsPath();
    if (path->RawBlendCode() == 0 && !TPDF_IsTrapElement(element)) {
        CPDF_GraphicsState state = element.GraphicsState();
        const bool fills = path->IsFilled(), strokes = path->IsStroked();
        // A path that is filled, stroked or not, is decided by its fill. The stroke width limit
        // concerns only paths that are purely stroked, and a limit of 0 switches those off.
        const bool candidate = (strokes && !fills && OverprintIsOff(state, true) && m_strokeWidthLimit > 0.0) ||
                               (fills && OverprintIsOff(state, false) && m_blackFill);
        if (candidate && Admitted(element)) {
            if (!fills) {
                if (StrokeWidth(state) <= m_strokeWidthLimit && IsBlackPaint(state, true)) {
                    TPDF_ApplyStrokeOverprint(state);
                    element.SetGraphicsState(state);
                    RecordOverprinted(element);
                }
            } else if (IsBlackPaint(state, false)) {
                TPDF_ApplyStrokeOverprint(state);
                TPDF_ApplyFillOverprint(state);
                element.SetGraphicsState(state);
                RecordOverprinted(element);
            }
        }
    }
    PassToNext(element);
}

// An image mask is painted with the current fill colour, so the fill state decides. Trap elements
// are skipped unless they are object traps.
void TPDF_OverprintProcessor::Image(CPDE_Element& element) {
    if (m_blackBitmap && element.AsImage()->IsImageMask() &&
        (!TPDF_IsTrapElement(element) || TPDF_IsObjectTrap(element))) {
        CPDF_GraphicsState state = element.GraphicsState();
        if (OverprintIsOff(state, false) && IsBlackPaint(state, false)) {
            TPDF_ApplyFillOverprint(state);
            element.SetGraphicsState(state);
            RecordOverprinted(element);
        }
    }
    PassToNext(element);
}

void TPDF_OverprintProcessor::ImageXObject(CPDE_Element& element) { Image(element); }
void TPDF_OverprintProcessor::InlineImage(CPDE_Element& element) { Image(element); }

void TPDF_OverprintProcessor::TextObject(CPDE_Element& element) {
    for (CPDE_Element sub : element.AsTextObject()->SubElements()) {
        if (sub.Type() != CPDE_TextStringType) continue;
        // The first trap string ends the examination of this text object; the object is still
        // passed on below.
        if (TPDF_IsTrapElement(sub)) break;
        if (!Admitted(sub)) continue;
        CPDF_GraphicsState state = sub.GraphicsState();
        const int mode = state.TextState().GetRenderMode();
        const bool fills = CPDF_RenderModeFills(mode), strokes = CPDF_RenderModeStrokes(mode);
        bool changed = false;
        if (fills && OverprintIsOff(state, false) && IsBlackPaint(state, false) &&
            TextSize(state) <= m_fontSizeLimit) {
            TPDF_ApplyFillOverprint(state);
            if (OverprintIsOff(state, true) && strokes && IsBlackPaint(state, true)) TPDF_ApplyStrokeOverprint(state);
            changed = true;
        }
        if (strokes && OverprintIsOff(state, true) && IsBlackPaint(state, true)) {
            // Keeps a black fill and its stroke together. With a limit of 12, a black string of
            // size 24 that is filled and stroked, with its fill overprint flag off, fails the fill
            // test above, so its stroke is not set to overprint alone.
            if ((!fills || !IsBlackPaint(state, false) || state.GetFillOverprint()) &&
                StrokeWidth(state) <= m_strokeWidthLimit) {
                TPDF_ApplyStrokeOverprint(state);
                changed = true;
            }
        }
        if (changed) {
            sub.SetGraphicsState(state);
            RecordOverprinted(sub);
        }
    }
    PassToNext(element);
}

TPDF_OverprintApplier::TPDF_OverprintApplier(const IdList& setList, const IdList& clearList)
    : m_set(setList), m_clear(clearList) {}

TPDF_OverprintApplier::~TPDF_OverprintApplier() = default;

CPDE_ElementProcessorBase* TPDF_OverprintApplier::Clone() const { return new TPDF_OverprintApplier(m_set, m_clear); }

// An object trap is found through the object its boundary belongs to, not through its own ID.
bool TPDF_OverprintApplier::IsListedObjectTrap(const CPDE_Element& element) const {
    if (!TPDF_IsObjectTrap(element)) return false;
    const std::int32_t id = TPDF_GetSingleObjectId(TPDF_GetTrapBoundaryID(element));
    return Listed(m_set, id) || Listed(m_clear, id);
}

// Objects without an ID, or in neither list, keep their state.
void TPDF_OverprintApplier::Apply(CPDE_Element& element) const {
    const std::int32_t id = TPDF_GetObjectID(element);
    if (id == 0) return;
    CPDF_GraphicsState state = element.GraphicsState();
    if (Listed(m_set, id)) {
        TPDF_ApplyFillOverprint(state);
        TPDF_ApplyStrokeOverprint(state);
    } else if (Listed(m_clear, id)) {
        TPDF_ClearStrokeOverprint(state);
        TPDF_ClearFillOverprint(state);
    } else {
        return;
    }
    element.SetGraphicsState(state);
}

void TPDF_OverprintApplier::ProcessElement(CPDE_Element& element) {
    Apply(element);
    PassToNext(element);
}

void TPDF_OverprintApplier::TextObject(CPDE_Element& element) {
    // Overprint is applied to the single strings, as each carries its own object ID and graphics
    // state.
    for (CPDE_Element sub : element.AsTextObject()->SubElements())
        if (sub.Type() == CPDE_TextStringType) Apply(sub);
    PassToNext(element);
}
