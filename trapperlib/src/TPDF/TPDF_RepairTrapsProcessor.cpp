/*
 * Brings the trap marks of a page in line with renumbered object IDs. Each element's trap record
 * is run through the ID map, which leaves it alone, changes it or has the element dropped. In
 * write mode the remaining elements are written to the three outputs, and Finish must follow the
 * last one to close the writer and set the page's trap flag.
 */
#include "TPDF/TPDF_RepairTrapsProcessor.h"

#include "CPDE/CPDE_Element.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_PageTrapInfo.h"

TPDF_RepairTrapsProcessor::TPDF_RepairTrapsProcessor() = default;

TPDF_RepairTrapsProcessor::TPDF_RepairTrapsProcessor(const GLOB_Object& output1, const GLOB_Object& output2,
                                                     const GLOB_Object& output3, const CPDF_Page& page)
    : m_writeMode(true), m_page(page), m_output1(output1), m_output2(output2), m_output3(output3) {}

TPDF_RepairTrapsProcessor::~TPDF_RepairTrapsProcessor() = default;

void TPDF_RepairTrapsProcessor::SetObjectIDMap(const TPDF_ObjectIDMap& map) { m_map = map; }

// The clone gets the map and mode but not the writer or the trap flags, so it starts its own
// output.
CPDE_ElementProcessorBase* TPDF_RepairTrapsProcessor::Clone() const {
    auto* copy = m_writeMode ? new TPDF_RepairTrapsProcessor(m_output1, m_output2, m_output3, m_page)
                             : new TPDF_RepairTrapsProcessor();
    copy->m_map = m_map;
    return copy;
}

void TPDF_RepairTrapsProcessor::ProcessElement(CPDE_Element& element) {
    TPDF_TrapRecord record = TPDF_GetTrapRecord(element);
    const bool isTrap = !record.boundary.IsEmpty() || !record.inks.empty();
    if (isTrap) {
        TPDF_BoundaryID boundary = record.boundary;
        const int result = m_map.RemapBoundary(boundary);
        // A dropped trap is neither written nor passed to the next processor.
        if (result == 2) return;
        if (result == 1) {
            // paintAfter refers to an object ID as well, so it has to follow the same map as the
            // boundary.
            record.paintAfter = m_map.Lookup(record.paintAfter);
            record.boundary = boundary;
            TPDF_WriteTrapMark(record, element);
            m_trapsChanged = true;
        }
    }
    if (m_writeMode) {
        if (!m_writer)
            m_writer = std::make_unique<CPDE_ElementWriter>(m_page, 0, m_output1, m_output2, m_output3,
                                                            CPDE_ElementWriter::kIndexAll);
        // Written before it is passed on, so changes by later processors do not reach this output.
        m_writer->Write(element);
        if (isTrap || TPDF_IsTrapElement(element)) m_trapsKept = true;
    }
    PassToNext(element);
}

void TPDF_RepairTrapsProcessor::Finish() {
    // The writer is released below, so a second call does nothing.
    if (!m_writeMode || !m_writer) return;
    m_writer->Close();
    m_writer.reset();
    // The page's trap flag (and its marker) follow what the page now holds:
    // traps whose marks needed no change are still traps.
    TPDF_PageTrapInfo(m_page).SetTraps(m_trapsChanged || m_trapsKept);
}
