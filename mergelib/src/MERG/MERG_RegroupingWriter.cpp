/*
 * Holds text strings back in m_run and hands them to the element writer as one text object. An
 * element that cannot join the run is written directly, but only after the run before it has gone
 * out, which keeps the painting order. Write decides who joins, Flush turns the run into an
 * object, and Close flushes before it finishes the stream. Destroying the object without Close
 * drops a run still held.
 */
#include "MERG/MERG_RegroupingWriter.h"

#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_MarksList.h"

MERG_RegroupingWriter::MERG_RegroupingWriter(const CPDF_Page& page, bool append, const GLOB_Object& filter,
                                             const GLOB_Object& filterParms, const GLOB_Object& streamDict,
                                             int32_t resourceFlags)
    : m_writer(std::make_unique<CPDE_ElementWriter>(page, append ? 2 : 0, streamDict, filter, filterParms,
                                                    resourceFlags)) {}

MERG_RegroupingWriter::MERG_RegroupingWriter(const GLOB_StreamData& stream, const GLOB_Object& resources,
                                             int32_t resourceFlags)
    : m_writer(std::make_unique<CPDE_ElementWriter>(stream, resources, resourceFlags)) {}

MERG_RegroupingWriter::~MERG_RegroupingWriter() = default;

int MERG_RegroupingWriter::InsertProcessor(const CPDE_ElementProcessorBase& processor) {
    return CPDE_InsertWriterProcessor(*m_writer, processor);
}

void MERG_RegroupingWriter::Write(const CPDE_Element& element) {
    if (element.Type() == CPDE_TextStringType) {
        const CPDF_GraphicsState& gs = element.GraphicsState();
        if (!m_run.empty()) {
            // In render modes 4 to 7 the glyphs also add to the clipping path, which PDF applies
            // at the end of the text object, so here a string must also share the run's text state
            // record to join.
            bool clipMode = m_runTextState.GetRenderMode() >= 4 && m_runTextState.GetRenderMode() <= 7;
            if (gs.GetCTM() != m_runState.GetCTM() || gs.GetClipPathList() != m_runState.GetClipPathList() ||
                (clipMode && !gs.TextState().SharesRecordWith(m_runTextState)))
                Flush();
        }
        m_run.push_back(element);
        m_runState = gs;
        m_runTextState = gs.TextState();
        return;
    }
    // A mark point between strings would split the run, so a clone that takes on the last
    // element's CTM, clip path and render mode is held with it.
    if (element.Type() == CPDE_MarkPointType && !m_run.empty()) {
        const CPDE_Element& last = m_run.back();
        CPDF_GraphicsState state = element.GraphicsState();
        state.SetCTM(last.GraphicsState().GetCTM());
        state.SetClipPathList(last.GraphicsState().GetClipPathList());
        state.TextState().SetRenderMode(last.GraphicsState().TextState().GetRenderMode());
        CPDE_Element point = element.Clone();
        point.SetGraphicsState(state);
        m_run.push_back(point);
        return;
    }
    Flush();
    m_writer->Write(element);
}

void MERG_RegroupingWriter::Flush() {
    if (m_run.empty()) return;
    // Whatever the run does not fix itself, beyond CTM and clip path, is taken from the writer's
    // current state.
    CPDF_GraphicsState state = m_writer->CurrentGraphicsState();
    state.SetCTM(m_run.front().GraphicsState().GetCTM());
    state.SetClipPathList(m_run.front().GraphicsState().GetClipPathList());
    CPDE_Element object = CPDE_Element::MakeTextObject(m_run, state, CPDF_MarksList(), m_run.front().Resources());
    m_run.clear();
    m_writer->Write(object);
}

void MERG_RegroupingWriter::Close() {
    if (m_writer->IsClosed()) return;
    Flush();
    m_writer->Close();
}
