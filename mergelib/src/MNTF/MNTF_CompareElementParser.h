#pragma once
// Reads the elements of one input page for the object comparison. The two
// pages of a pair are reduced to comparable elements: the traps of a trapped
// page can be dropped, Type 3 text, forms and (for the page whose partner was
// trapped with tiling patterns and which itself was not) tiling-pattern
// fills are expanded, blends are found, filled-and-stroked elements split
// and text regrouped the way the trapper sees them, and invisible elements
// dropped, among them the content of layers that are off when the document
// opens (a reader does not show it). A page without a partner is read with as little expansion as
// possible, since its elements are only copied; its blends are found only
// when outlines are drawn.
#include <cstdint>

#include "CPDF/CPDF_OptContentVisibility.h"
#include "GRPH/GRPH_Rect.h"
#include "MERG/MERG_ElementParserBase.h"
#include "MNTF/MNTF_CompareSettings.h"

class MNTF_CompareElementParser : public MERG_ElementParserBase {
public:
    // The other page is a null page when the page has no partner; fonts, when
    // given, are shared with the parsers of the document's other pages.
    MNTF_CompareElementParser(const CPDF_Page& page, const FONT_ResourceContext& context, const CPDF_Page& otherPage,
                              const MNTF_CompareSettings& settings, const CPDF_FontCache* fonts = nullptr);

    bool FlattenTilingFills() const { return m_flattenTilingFills; }
    bool FlattenForms() const { return m_flattenForms; }
    bool FlattenType3Text() const { return m_flattenType3Text; }
    bool DetectBlends() const { return m_detectBlends; }
    bool DeleteTraps() const { return m_deleteTraps; }
    // The trapper's text grouping; -1: no flatten processor.
    std::int32_t TextGrouping() const { return m_textGrouping; }

protected:
    // Sets the flatten predicates and appends the processors, once, before
    // the first element is read.
    void Begin(CPDE_ElementParser& parser) override;
    void End(CPDE_ElementParser&) override {}

private:
    bool m_flattenTilingFills = false;
    bool m_flattenForms = false;
    bool m_flattenType3Text = false;
    bool m_detectBlends = false;
    bool m_deleteTraps = false;
    std::int32_t m_textGrouping = -1;
    GRPH_Rect m_mediaBox;
    CPDF_OptContentVisibility m_visibility;
};
