/*
 * Runs the two stages of a page's display list as cancellable operations. The first parses the
 * page through a chain of processors and enters its objects in a list; the second takes such a
 * list and arranges it or makes its waiting outlines. Both report progress from 0 to 1 and turn a
 * cancel into a false return, while other exceptions pass to the caller.
 */
#include "MNTF/MNTF_CreateDisplayListOp.h"

#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "GLIB/GLIB_Exception.h"
#include "MERG/MERG_BlendIDProcessor.h"
#include "MERG/MERG_ColorTransformProcessor.h"
#include "MNTF/MNTF_ElementPropertyCollector.h"
#include "TPDF/TPDF_ColorantDetails.h"

MNTF_CreateDisplayListOp::MNTF_CreateDisplayListOp(const std::wstring& title, const std::wstring& cancelLabel,
                                                   const MNTF_Encoding& encoding, const FONT_ResourceContext& context,
                                                   const CPDF_Page& page, const CPDF_Doc& document,
                                                   MNTF_DisplayList* result, bool lazyOutlines)
    : GLOB_StreamReadOperation(title, cancelLabel, nullptr, 0.5),
      m_encoding(encoding),
      m_context(context),
      m_page(page),
      m_document(document),
      m_result(result),
      m_lazyOutlines(lazyOutlines) {}

bool MNTF_CreateDisplayListOp::Run(void*) {
    const GRPH_Rect crop = m_page.GetCropBox();
    const double box[4] = {crop.x0, crop.y0, crop.x1, crop.y1};
    // The engine sees the page repainted in tints of one ink, one tint per
    // object, so that touching objects of one colour stay apart.
    TPDF_ColorantDetails details;
    MERG_ColorTransformProcessor::MakeColorantDetails(details);
    MNTF_DisplayList list(box, details.GetObject());
    // The caller's list is assigned before anything is parsed, so a cancelled run still leaves it
    // the partial result. This relies on copies of the list sharing one state, since the objects
    // are entered through the local copy.
    if (m_result) *m_result = list;
    try {
        RestartProgress(0.0, 1.0);
        const GLOB_Object contents = m_page.GetContents();
        // A page without contents has no streams to add, but it is still parsed and gives a built
        // list.
        if (!contents.IsNullHandle()) AddStreams(contents);
        CPDE_ElementParser parser(m_page, CPDF_ContentParser::kAll, &m_context);
        parser.AddProcessor(MERG_BlendIDProcessor());
        // The collector records object colours, so it is added before the transform that replaces
        // them with tints.
        parser.AddProcessor(MNTF_ElementPropertyCollector(m_page, m_document, list));
        parser.AddProcessor(MERG_ColorTransformProcessor(crop));
        list.BuildObjects(parser, &GetMonitor(), m_lazyOutlines);
        return true;
    } catch (const GLIB_Exception& e) {
        if (e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode) return false;
        throw;
    }
}

MNTF_ArrangeDisplayListOp::MNTF_ArrangeDisplayListOp(const std::wstring& title, const std::wstring& cancelLabel,
                                                     const MNTF_DisplayList& list, bool outlinesOnly)
    : GLOB_StreamReadOperation(title, cancelLabel, nullptr, 0.5), m_list(list), m_outlinesOnly(outlinesOnly) {}

bool MNTF_ArrangeDisplayListOp::Run(void*) {
    // An empty or unbuilt list counts as done, so true does not prove that an arrangement exists.
    if (m_list.IsEmpty() || !m_list.IsBuilt()) return true;
    try {
        RestartProgress(0.0, 1.0);
        if (m_outlinesOnly)
            m_list.MakeOutlines(&GetMonitor());
        else
            m_list.Arrange(&GetMonitor());
        return true;
    } catch (const GLIB_Exception& e) {
        if (e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode) return false;
        throw;
    }
}
