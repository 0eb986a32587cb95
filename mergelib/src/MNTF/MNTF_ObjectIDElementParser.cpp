/*
 * Reads one input page, writes it with numbered objects into a target page and hands its elements
 * on to the merge. The constructor settles pattern flattening and text grouping from the trap
 * settings of the page and its partner, and Begin turns them into a chain of processors. Filter
 * gathers the paths of a blend, CloseBlend makes one form of them, and Drain delivers a blend that
 * is still open. End depends on the chain position stored by Begin, because it takes the result of
 * the verify pass from there to relabel the traps.
 */
#include "MNTF/MNTF_ObjectIDElementParser.h"

#include <vector>

#include "CPDE/CPDE_BlendDetectorProcessor.h"
#include "CPDE/CPDE_DeleteInvisibleProcessor.h"
#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_OptContentVisibility.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_PagePredicates.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "MERG/MERG_ObjectIDProcessor.h"
#include "MERG/MERG_RemoveMarksProcessor.h"
#include "MNTF/MNTF_Utils.h"
#include "TPDF/TPDF_FlattenProcessor.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_ObjectIDMarker.h"
#include "TPDF/TPDF_RepairTrapsProcessor.h"
#include "TPDF/TPDF_VerifyObjectsProcessor.h"

namespace {

void Warn(int code, const std::string& pageText) {
    GLIB_SendUserMessage(__FILE__, __LINE__, GLIB_USER_MESSAGE_WARNING, code, {GLIB_ToWide(pageText)});
}

}  // namespace

MNTF_ObjectIDElementParser::MNTF_ObjectIDElementParser(const CPDF_Page& page, const std::string& pageText,
                                                       const FONT_ResourceContext& context,
                                                       const CPDF_Page& otherPage, const GLOB_Object& filter,
                                                       const GLOB_Object& filterParms, const GLOB_Object& streamDict,
                                                       const CPDF_Page& target)
    : MERG_ElementParserBase(page, context),
      m_page(page),
      m_target(target),
      m_filter(filter),
      m_filterParms(filterParms),
      m_streamDict(streamDict) {
    bool flatten = false;
    std::int32_t level = 2;
    MNTF_GetPageTrapSettings(page, m_hasTraps, flatten, level);
    m_flattenPatterns = flatten;
    // Without a partner page the page's own level and flattening stand, even if it has no traps.
    if (otherPage.IsNull()) {
        m_textGrouping = level;
        return;
    }
    bool otherTraps = false, otherFlatten = false;
    std::int32_t otherLevel = 2;
    MNTF_GetPageTrapSettings(otherPage, otherTraps, otherFlatten, otherLevel);
    // Patterns are flattened as soon as either page asks for it. The warning is kept for a page
    // that was not set to flatten itself and has both traps and tiling patterns.
    if (otherFlatten && !flatten) {
        m_flattenPatterns = true;
        if (m_hasTraps && CPDF_PageHasTilingPatterns(page.GetObject())) Warn(1566021, pageText);
    }
    // An untrapped page follows a trapped partner: with a partner level of 3 it gets 3, whatever
    // its own level. When neither page has traps the level is 2.
    if (!m_hasTraps) {
        m_textGrouping = otherTraps ? otherLevel : 2;
        return;
    }
    m_textGrouping = level;
    // The fonts that matter: those of the page itself, and those inside
    // tiling patterns when patterns are flattened, else inside forms and
    // Type 3 glyph procedures.
    if (otherTraps && otherLevel < level && CPDF_PageHasFonts(page.GetObject(), m_flattenPatterns ? 4 : 11))
        Warn(1566022, pageText);
}

MNTF_ObjectIDElementParser::~MNTF_ObjectIDElementParser() = default;

void MNTF_ObjectIDElementParser::Begin(CPDE_ElementParser& parser) {
    // What a reader of the input does not show (layers off when it opens)
    // takes no part in the merge: no layer of the merged page shows it and
    // no output prints it.
    parser.SetVisibility(CPDF_OptContentVisibility(m_page.GetObject().GetDoc()));
    parser.SetPredicate1(CPDE_ElementParser::FlattenAll());
    parser.SetFlattenPredicate(CPDE_DontFlattenEmbeddingForms(false, 0));
    if (m_flattenPatterns)
        parser.SetPredicate3(CPDE_ElementParser::FlattenAll());
    else
        parser.SetPredicate3(CPDE_ElementParser::FlattenNone());
    parser.AddProcessor(MERG_RemoveMarksProcessor("HDAG"));
    parser.AddProcessor(CPDE_BlendDetectorProcessor(2));
    // A level of -1 leaves the pass out altogether; other values, 0 included, are handed to it.
    if (m_textGrouping != -1) parser.AddProcessor(TPDF_FlattenProcessor(m_textGrouping));
    // Visibility is judged against the media box of the target page, not that of the input page.
    parser.AddProcessor(CPDE_DeleteInvisibleProcessor(m_target.GetMediaBox(), 7));
    // Both write the identified content into the target page; on a trapped
    // page the verify pass also keeps the old-to-new identifier map that the
    // traps are relabelled with at the end.
    if (m_hasTraps)
        m_verifyIndex =
            parser.AddProcessor(TPDF_VerifyObjectsProcessor(m_streamDict, m_filter, m_filterParms, m_target));
    else
        parser.AddProcessor(TPDF_ObjectIDMarker(m_streamDict, m_filter, m_filterParms, m_target));
    parser.AddProcessor(MERG_ObjectIDProcessor());
}

// Sorts paths by blend code: 0 is an ordinary path, a positive code opens or continues a blend, a
// negative one ends it. Returning false holds the element back. Codes 1, 1, -1 therefore give
// false, false, true, and the third element has by then been replaced by the form holding all
// three paths.
bool MNTF_ObjectIDElementParser::Filter(CPDE_Element& element) {
    if (element.Type() != CPDE_PathType) return true;
    int code = element.AsPath()->RawBlendCode();
    if (code == 0) return true;
    if (code > 0) {
        // A non-null writer is the sign that a blend is open. The first path sets the starting box
        // and the identifier, which the finished form takes over.
        if (!m_blendWriter) {
            GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
            GLOB_StreamData stream(scratch.NewName("FlateDecode"), GLOB_Object(), 1);
            GLOB_Object resources = scratch.NewDict(4, true);
            m_blendWriter = std::make_unique<CPDE_ElementWriter>(stream, resources, CPDE_ElementWriter::kIndexAll);
            m_blendBox = element.BoundingBox(true);
            m_blendFirst = element;
            m_blendId = TPDF_GetObjectID(element);
        }
        m_blendWriter->Write(element);
        // Kept for Drain, which has no closing path to hand to CloseBlend when the page ends
        // inside a blend.
        m_blendLast = element;
        return false;
    }
    // An end code with no open blend is delivered as a plain path.
    if (!m_blendWriter) return true;
    m_blendWriter->Write(element);
    element = CloseBlend(element);
    return true;
}

// Ends the open blend and returns it as one form element that carries the marks of the last path
// and the blend's identifier. It needs an open writer, so both callers test for one first.
CPDE_Element MNTF_ObjectIDElementParser::CloseBlend(const CPDE_Element& last) {
    m_blendWriter->Close();
    GRPH_Rect lastBox = last.BoundingBox(true);
    GRPH_Rect box = m_blendBox;
    box.x0 = std::min(box.x0, lastBox.x0);
    box.y0 = std::min(box.y0, lastBox.y0);
    box.x1 = std::max(box.x1, lastBox.x1);
    box.y1 = std::max(box.y1, lastBox.y1);
    CPDF_ResourcesDict resources = m_blendWriter->GetElementContext();
    // The stream is made in the document that owns the writer's resources, so that form and
    // resources belong together.
    GLOB_Doc doc = resources.GetObject().GetDoc();
    GLOB_Object stream = doc.NewStream(m_blendWriter->GetStreamData(), GLOB_Object());
    CPDF_Form form(box, GRPH_Matrix(), stream);
    form.SetResources(resources);
    m_blendWriter.reset();
    CPDE_Element e =
        CPDE_Element::MakeFormXObject("", stream, CPDF_GraphicsState(), last.Marks(), CPDF_ResourcesDict());
    // The identifier of the first path wins; if that was 0, the last path's is used.
    std::int32_t id = m_blendId ? m_blendId : TPDF_GetObjectID(last);
    TPDF_SetObjectMark(TPDF_MakeObjectMarkName(id, 0), e);
    m_blendFirst = CPDE_Element();
    // When Drain calls, the parameter refers to this very member, so it may be cleared only after
    // its box, marks and identifier have been read.
    m_blendLast = CPDE_Element();
    m_blendId = 0;
    return e;
}

void MNTF_ObjectIDElementParser::Drain(std::deque<CPDE_Element>& out) {
    // A blend the page ends inside keeps its paths: they are delivered as
    // the one object they were numbered as.
    if (m_blendWriter) out.push_back(CloseBlend(m_blendLast));
}

// Relabels the traps by reading the target page a second time. It does nothing for an untrapped
// page, where no verify pass was added and the index is still -1.
void MNTF_ObjectIDElementParser::End(CPDE_ElementParser& parser) {
    if (!m_hasTraps) return;
    // The traps of the identified page name the new identifiers.
    TPDF_RepairTrapsProcessor repair(m_streamDict, m_filter, m_filterParms, m_target);
    parser.Chain().GetResult(&repair, m_verifyIndex);
    if (!repair.NeedsRepair()) return;
    CPDE_ElementParser reread(m_target, CPDF_ContentParser::kAll, &ResourceContext(), &FontCache());
    reread.AddProcessor(repair);
    bool parsed = false;
    try {
        // A reported failure and a thrown one both leave the flag false and end in the one
        // relabeling error below. Only a cancel request keeps its own exception, so that it is not
        // taken for a damaged page.
        parsed = reread.ParseAll() && !reread.HasFailed();
    } catch (const GLIB_Exception& e) {
        if (e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode) throw;
    }
    if (!parsed) throw MNTF_Exception(1566504, "Error relabeling page traps\n", __FILE__, __LINE__);
}
