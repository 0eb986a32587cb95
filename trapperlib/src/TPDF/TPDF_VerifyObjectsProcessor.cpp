/*
 * Each painted element gets its new number in LabelElement, while elements that paint nothing are
 * stripped of their marks; both then go through WriteAndPass to the page writer and the next
 * processor. Numbering rests on state carried from one element to the next, so elements must
 * arrive in paint order. Finish closes the writer and completes the map, and GetResult hands the
 * map over, so it belongs after Finish.
 */
#include "TPDF/TPDF_VerifyObjectsProcessor.h"

#include <algorithm>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "GLIB/GLIB_Exception.h"
#include "TPDF/TPDF_MarkUtils.h"

namespace {
}

// Only the sign of the code counts: 5 gives 1, -5 gives 2 and 0 gives 0.
int TPDF_PathObjectKind(const CPDE_Element& path) {
    const int code = path.AsPath()->RawBlendCode();
    return code > 0 ? 1 : (code < 0 ? 2 : 0);
}

TPDF_VerifyObjectsProcessor::TPDF_VerifyObjectsProcessor(const GLOB_Object& output1, const GLOB_Object& output2,
                                                         const GLOB_Object& output3, const CPDF_Page& page)
    : m_page(page), m_output1(output1), m_output2(output2), m_output3(output3) {}

TPDF_VerifyObjectsProcessor::~TPDF_VerifyObjectsProcessor() = default;

// The copy shares outputs and page but starts numbering at 1 with an empty map.
CPDE_ElementProcessorBase* TPDF_VerifyObjectsProcessor::Clone() const {
    return new TPDF_VerifyObjectsProcessor(m_output1, m_output2, m_output3, m_page);
}

// The writer is made when the pass first needs it, so that the copy given
// to a chain (which never runs) leaves the page alone.
CPDE_ElementWriter& TPDF_VerifyObjectsProcessor::Writer() {
    if (!m_writer)
        m_writer = std::make_unique<CPDE_ElementWriter>(m_page, 0, m_output1, m_output2, m_output3,
                                                        CPDE_ElementWriter::kIndexAll);
    return *m_writer;
}

void TPDF_VerifyObjectsProcessor::WriteAndPass(CPDE_Element& element) {
    Writer().Write(element);
    PassToNext(element);
}

void TPDF_VerifyObjectsProcessor::LabelElement(CPDE_Element& element, int kind) {
    // The steps of a blend share one number: with m_nextId 4, kinds 1, 1, 2 are all tagged 4, and
    // only the last moves the counter to 5.
    const bool advances = kind != 1;
    const std::int32_t old = TPDF_GetObjectID(element);
    const std::string tag = TPDF_MakeObjectMarkName(m_nextId, kind);
    // An identifier already mapped belongs to an earlier object, so this element gets a number of
    // its own and the first mapping stays. Later steps of a blend repeat their identifier
    // legitimately and are excluded.
    if (old == 0 || (!m_prevBlendPart && m_map.Lookup(old) != 0)) {
        if (TPDF_SetObjectMark(tag, element) && advances) ++m_nextId;
        else m_maxTrapId = std::max(m_maxTrapId, TPDF_MaxTrapObjectId(element));
    } else {
        if (!TPDF_SetObjectMark(tag, element)) {
            TPDF_RemoveObjectAndTrapMarks(element);
            if (!TPDF_SetObjectMark(tag, element))
                GLIB_THROW(TPDF_Exception, 1200006, "Unable to remove old trap and object labels");
        }
        // Must precede the increment, since the tag used the current number. The first step of a
        // blend has already mapped the identifier for the rest.
        if (!m_prevBlendPart) m_map.Add(old, m_nextId);
        if (advances) ++m_nextId;
    }
    m_prevBlendPart = kind == 1;
}

void TPDF_VerifyObjectsProcessor::Path(CPDE_Element& element) {
    if (element.AsPath()->PaintOperator() == CPDF_Op_n) TPDF_RemoveObjectAndTrapMarks(element);
    else LabelElement(element, TPDF_PathObjectKind(element));
    WriteAndPass(element);
}

void TPDF_VerifyObjectsProcessor::PSXObject(CPDE_Element& element) {
    TPDF_RemoveObjectAndTrapMarks(element);
    WriteAndPass(element);
}

void TPDF_VerifyObjectsProcessor::MarkPoint(CPDE_Element& element) {
    TPDF_RemoveObjectAndTrapMarks(element);
    WriteAndPass(element);
}

void TPDF_VerifyObjectsProcessor::Raw(CPDE_Element& element) {
    TPDF_RemoveObjectAndTrapMarks(element);
    WriteAndPass(element);
}

void TPDF_VerifyObjectsProcessor::ProcessElement(CPDE_Element& element) {
    LabelElement(element, 0);
    WriteAndPass(element);
}

void TPDF_VerifyObjectsProcessor::TextObject(CPDE_Element& element) {
    TPDF_RemoveObjectAndTrapMarks(element);
    std::vector<CPDE_Element> kept;
    for (CPDE_Element sub : element.AsTextObject()->SubElements()) {
        // Render mode 7 only adds text to the clipping path, so such a string takes no number.
        if (sub.Type() != CPDE_TextStringType || sub.GraphicsState().TextState().GetRenderMode() == 7)
            TPDF_RemoveObjectAndTrapMarks(sub);
        else LabelElement(sub, 0);
        kept.push_back(sub);
    }
    if (kept.empty()) return;
    CPDE_Element replacement =
        CPDE_Element::MakeTextObject(kept, element.GraphicsState(), element.Marks(), element.Resources());
    element = replacement;
    WriteAndPass(element);
}

void TPDF_VerifyObjectsProcessor::Finish() {
    // Makes the writer even when no element was written.
    CPDE_ElementWriter& writer = Writer();
    if (!writer.IsClosed()) writer.Close();
    // A chain may finish more than once; the map is completed once.
    if (m_completed) return;
    m_completed = true;
    // With highest trap identifier 12, last mapped 9 and next number 6, this adds 13 to 6.
    if (m_maxTrapId != 0 && m_maxTrapId > m_map.LastMappedId()) m_map.Add(m_maxTrapId + 1, m_nextId);
}

void TPDF_VerifyObjectsProcessor::GetResult(ResultBase* result) {
    auto* consumer = dynamic_cast<ObjectIDMapConsumerBase*>(result);
    // A result of another type is ignored, and an identity map is not delivered.
    if (consumer && !m_map.IsIdentity()) consumer->SetObjectIDMap(m_map);
}
