#pragma once
// Display lists of real pages for the engine tests.
#include <string>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Rect.h"
#include "TENG/TENG_DisplayList.h"
#include "TPDF/TPDF_ColorantDetails.h"

// The display list of every element of a page over its media box, with the
// page's colorants, bitmap mode 1 and a 30-second bitmap time limit.
inline TENG_DisplayList TENG_BuildPageList(const CPDF_Page& page) {
    const GRPH_Rect r = page.GetMediaBox();
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    TENG_DisplayList dl(box, TPDF_ColorantDetails(page).GetObject(), 1, 30.0);
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    dl.Build(parser, nullptr);
    return dl;
}

// The first page of a test file, with its media box and colorant details.
struct TENG_TestPage {
    CPDF_Doc doc;
    CPDF_Page page;
    double box[4] = {0, 0, 0, 0};
    GLOB_Object details;
    explicit TENG_TestPage(const std::string& file) : doc(TPDF_OpenPDF(TPDF_TestData(file))), page(doc.GetPage(0)) {
        const GRPH_Rect r = page.GetMediaBox();
        box[0] = r.x0;
        box[1] = r.y0;
        box[2] = r.x1;
        box[3] = r.y1;
        details = TPDF_ColorantDetails(page).GetObject();
    }
};
