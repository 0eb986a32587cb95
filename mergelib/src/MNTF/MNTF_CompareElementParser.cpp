/*
 * Decides how far one page's content is expanded and filtered before its elements are compared or
 * copied. The constructor turns the trap settings of the page and its partner into flags, and
 * Begin later translates those flags into flatten predicates and processors on the element parser.
 * MNTF_CompareOp builds one parser per page with the two pages swapped, so the choices must fit
 * together from both sides.
 */
#include "MNTF/MNTF_CompareElementParser.h"

#include <algorithm>

#include "CPDE/CPDE_BlendDetectorProcessor.h"
#include "CPDE/CPDE_DeleteInvisibleProcessor.h"
#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_ElementParser.h"
#include "MNTF/MNTF_Utils.h"
#include "TPDF/TPDF_DeleteTrapsProcessor.h"
#include "TPDF/TPDF_FlattenProcessor.h"

namespace {

struct TrapSettings {
    bool hasTraps = false;
    bool tilingPatterns = false;
    std::int32_t textGrouping = 0;
};

TrapSettings ReadTrapSettings(const CPDF_Page& page) {
    TrapSettings s;
    MNTF_GetPageTrapSettings(page, s.hasTraps, s.tilingPatterns, s.textGrouping);
    return s;
}

}  // namespace

MNTF_CompareElementParser::MNTF_CompareElementParser(const CPDF_Page& page, const FONT_ResourceContext& context,
                                                     const CPDF_Page& otherPage, const MNTF_CompareSettings& settings,
                                                     const CPDF_FontCache* fonts)
    : MERG_ElementParserBase(page, context, fonts),
      m_mediaBox(page.GetMediaBox()),
      m_visibility(page.GetObject().GetDoc()) {
    const TrapSettings own = ReadTrapSettings(page);
    // Depends on this page's own traps only, so one parser of a pair may drop traps while the
    // other does not.
    m_deleteTraps = settings.GetIgnoreTraps() && own.hasTraps;
    if (!otherPage.IsNull()) {
        const TrapSettings other = ReadTrapSettings(otherPage);
        // Only the page whose partner was trapped with tiling patterns, and
        // which itself was not, gets its tiling fills expanded.
        m_flattenTilingFills = other.tilingPatterns && !own.tilingPatterns;
        m_flattenForms = true;
        m_flattenType3Text = true;
        m_detectBlends = true;
        const std::int32_t grouping = std::max(own.textGrouping, other.textGrouping);
        // The larger grouping wins and 2 is the floor: 0 and 1 give 2, 1 and 3 give 3. The maximum
        // is symmetric, so both parsers of a pair group text alike.
        m_textGrouping = grouping > 2 ? grouping : 2;
    } else {
        // The expansion flags keep their false defaults here, and -1 keeps Begin from adding the
        // flatten processor.
        m_detectBlends = settings.GetObjectsOnly();
        m_textGrouping = -1;
    }
}

void MNTF_CompareElementParser::Begin(CPDE_ElementParser& parser) {
    parser.SetVisibility(m_visibility);
    if (m_flattenType3Text)
        parser.SetPredicate1(CPDE_ElementParser::FlattenAll());
    else
        parser.SetPredicate1(CPDE_ElementParser::FlattenNone());
    if (m_flattenForms)
        parser.SetFlattenPredicate(CPDE_DontFlattenEmbeddingForms(false, 0));
    else
        parser.SetFlattenPredicate(CPDE_ElementParser::FlattenNone());
    if (m_flattenTilingFills)
        parser.SetPredicate3(CPDE_ElementParser::FlattenAll());
    else
        parser.SetPredicate3(CPDE_ElementParser::FlattenNone());
    if (m_deleteTraps) parser.AddProcessor(TPDF_DeleteTrapsProcessor(true));
    if (m_detectBlends) parser.AddProcessor(CPDE_BlendDetectorProcessor(2));
    if (m_textGrouping != -1) parser.AddProcessor(TPDF_FlattenProcessor(m_textGrouping));
    // Added without a condition, so invisible elements are dropped from a page without a partner
    // too. Stripping marks loses nothing the result needs, because MNTF_CompareOp sets the layer
    // marks on each element before writing it.
    parser.AddProcessor(CPDE_DeleteInvisibleProcessor(
        m_mediaBox, CPDE_DeleteInvisibleProcessor::kDropMarkPoints | CPDE_DeleteInvisibleProcessor::kDropRaw |
                        CPDE_DeleteInvisibleProcessor::kDropPSXObjects | CPDE_DeleteInvisibleProcessor::kStripMarks));
}
