/*
 * Numbers the elements that paint, strips the marks from those that do not, then writes each one
 * kept and passes it on. The type-specific methods and ProcessElement share m_nextId, so
 * identifiers rise in the order the elements arrive. Finish has to be called to close the writer.
 */
#include "TPDF/TPDF_ObjectIDMarker.h"

#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_VerifyObjectsProcessor.h"

namespace {
}

TPDF_ObjectIDMarker::TPDF_ObjectIDMarker(const GLOB_Object& output1, const GLOB_Object& output2,
                                         const GLOB_Object& output3, const CPDF_Page& page)
    : m_page(page), m_output1(output1), m_output2(output2), m_output3(output3) {}

TPDF_ObjectIDMarker::TPDF_ObjectIDMarker(const CPDF_Page& page) : m_page(page) {}

TPDF_ObjectIDMarker::~TPDF_ObjectIDMarker() = default;

// The counter is carried over but the writer is not; the copy makes its own when it first writes.
CPDE_ElementProcessorBase* TPDF_ObjectIDMarker::Clone() const {
    auto* copy = new TPDF_ObjectIDMarker(m_output1, m_output2, m_output3, m_page);
    copy->m_nextId = m_nextId;
    copy->m_blendPending = m_blendPending;
    return copy;
}

// Made on first use, so that the copy given to a chain leaves the page alone.
CPDE_ElementWriter& TPDF_ObjectIDMarker::Writer() {
    if (!m_writer)
        m_writer = std::make_unique<CPDE_ElementWriter>(m_page, 0, m_output1, m_output2, m_output3,
                                                        CPDE_ElementWriter::kIndexAll | CPDE_ElementWriter::kNewResources);
    return *m_writer;
}

void TPDF_ObjectIDMarker::WriteAndPass(CPDE_Element& element) {
    Writer().Write(element);
    PassToNext(element);
}

void TPDF_ObjectIDMarker::StripAndPass(CPDE_Element& element) {
    TPDF_RemoveObjectAndTrapMarks(element);
    WriteAndPass(element);
}

void TPDF_ObjectIDMarker::Path(CPDE_Element& element) {
    // The operator n paints nothing, so such a path takes no identifier.
    if (element.AsPath()->PaintOperator() == CPDF_Op_n) {
        StripAndPass(element);
        return;
    }
    const int kind = TPDF_PathObjectKind(element);
    // A refused mark returns before the counter moves, so a dropped element leaves no gap in the
    // numbering.
    if (!TPDF_SetObjectMark(TPDF_MakeObjectMarkName(m_nextId, kind), element)) return;
    // Kind 1 keeps the number for the parts that follow: with m_nextId at 4, paths of kinds 1, 1
    // and 2 all carry 4 and the next object gets 5.
    if (kind == 1) {
        m_blendPending = true;
    } else {
        if (kind == 2) m_blendPending = false;
        ++m_nextId;
    }
    WriteAndPass(element);
}

void TPDF_ObjectIDMarker::PSXObject(CPDE_Element& element) { StripAndPass(element); }
void TPDF_ObjectIDMarker::MarkPoint(CPDE_Element& element) { StripAndPass(element); }
void TPDF_ObjectIDMarker::Raw(CPDE_Element& element) { StripAndPass(element); }

void TPDF_ObjectIDMarker::ProcessElement(CPDE_Element& element) {
    if (!TPDF_SetObjectMark(TPDF_MakeObjectMarkName(m_nextId, 0), element)) return;
    ++m_nextId;
    WriteAndPass(element);
}

void TPDF_ObjectIDMarker::TextObject(CPDE_Element& element) {
    // Identifiers belong on the strings, so marks on the text object as a whole are removed first.
    TPDF_RemoveObjectAndTrapMarks(element);
    std::vector<CPDE_Element> kept;
    for (CPDE_Element sub : element.AsTextObject()->SubElements()) {
        // Render mode 7 only adds the text to the clipping path, so these strings stay but take no
        // identifier. The loop works on copies, which is why the text object is rebuilt from them
        // below.
        if (sub.Type() != CPDE_TextStringType || sub.GraphicsState().TextState().GetRenderMode() == 7) {
            TPDF_RemoveObjectAndTrapMarks(sub);
            kept.push_back(sub);
        } else if (TPDF_SetObjectMark(TPDF_MakeObjectMarkName(m_nextId, 0), sub)) {
            ++m_nextId;
            kept.push_back(sub);
        }
    }
    // When every string was refused, nothing is written or passed on.
    if (kept.empty()) return;
    CPDE_Element replacement =
        CPDE_Element::MakeTextObject(kept, element.GraphicsState(), element.Marks(), element.Resources());
    element = replacement;
    WriteAndPass(element);
}

void TPDF_ObjectIDMarker::Finish() {
    // Fetching the writer here creates it even when no element was written, so an empty page also
    // gets its writer opened and closed.
    CPDE_ElementWriter& writer = Writer();
    if (!writer.IsClosed()) writer.Close();
}
