/*
 * Puts the inks of trap elements into the output's order and records the traps in lists the caller
 * owns. MakeInkMap prepares one map per input; ProcessElement picks the map by the input tag it
 * finds on the trap, removes that tag, rewrites the record and files it as plain or grouped.
 * Elements are passed on whether or not they are traps.
 */
#include "MERG/MERG_UpdateTrapsProcessor.h"

#include "TPDF/TPDF_MarkUtils.h"

const TPDF_TrapInk MERG_DefaultInkEntry = {0.0, 2u, 0};

// The list pointers must not be null and must outlive the processor and its clones. Clone uses the
// copy constructor, so cloning does not empty lists that are already being filled.
MERG_UpdateTrapsProcessor::MERG_UpdateTrapsProcessor(const std::string& tagA, const std::string& tagB,
                                                     const std::vector<std::int32_t>& inkMapA,
                                                     const std::vector<std::int32_t>& inkMapB,
                                                     std::vector<TPDF_TrapRecord>* plainRecords,
                                                     std::vector<TPDF_TrapRecord>* groupedRecords,
                                                     std::vector<std::vector<CPDE_Element>>* groupElements)
    : m_tagA(tagA), m_tagB(tagB), m_mapA(inkMapA), m_mapB(inkMapB), m_plain(plainRecords), m_grouped(groupedRecords),
      m_groupElements(groupElements) {
    m_plain->clear();
    m_grouped->clear();
    m_groupElements->clear();
}

void MERG_UpdateTrapsProcessor::MakeInkMap(const std::vector<std::string>& inputInks,
                                           const std::vector<std::string>& outputInks, std::vector<std::int32_t>& map) {
    // Input inks {C, M, Y} and output inks {M, C, K} give {1, 0, -1}: K has no source, and Y has
    // no place in the output and is dropped.
    map.assign(outputInks.size(), -1);
    bool same = inputInks.size() == outputInks.size();
    for (std::size_t i = 0; i < inputInks.size(); ++i) {
        bool found = false;
        for (std::size_t j = 0; j < outputInks.size(); ++j) {
            if (outputInks[j] != inputInks[i]) continue;
            map[j] = static_cast<std::int32_t>(i);
            if (j != i) same = false;
            found = true;
            break;
        }
        if (!found) same = false;
    }
    if (same) map.clear();
}

void MERG_UpdateTrapsProcessor::ProcessElement(CPDE_Element& element) {
    TPDF_TrapRecord record = TPDF_GetTrapRecord(element);
    if (!TPDF_IsTrapElement(element) || (record.boundary.IsEmpty() && record.inks.empty())) {
        PassToNext(element);
        return;
    }
    CPDF_MarksList marks = element.Marks();
    const std::vector<std::int32_t>* map = nullptr;
    // Tag A wins when both are present, and then a tag B mark stays on the element.
    int found = marks.FindByTag(m_tagA);
    if (found >= 0) {
        map = &m_mapA;
    } else {
        found = marks.FindByTag(m_tagB);
        if (found >= 0) map = &m_mapB;
    }
    if (found >= 0) {
        CPDF_MarksList rest;
        for (unsigned i = 0; i < marks.Count(); ++i)
            if (static_cast<int>(i) != found) rest.Append(marks.At(i));
        element.SetMarks(rest);
    }
    // A trap without either tag keeps its marks and its ink order.
    if (map && !map->empty()) {
        std::vector<TPDF_TrapInk> inks;
        // The record ends up with one entry per output ink. The map {1, 0, -1} turns the inks {a,
        // b, c} into {b, a, default}; a position past the end of the record's inks gives the
        // default too.
        for (std::int32_t source : *map) {
            if (source < 0 || static_cast<std::size_t>(source) >= record.inks.size())
                inks.push_back(MERG_DefaultInkEntry);
            else
                inks.push_back(record.inks[static_cast<std::size_t>(source)]);
        }
        record.inks = inks;
        TPDF_WriteTrapMark(record, element);
    }
    if (record.auxiliary != 0) {
        // Only the last record is compared, so the boundaries X, X, Y, X make three groups.
        // m_grouped and m_groupElements grow together, and the same index in both means the same
        // group.
        if (m_grouped->empty() || record.boundary != m_grouped->back().boundary) {
            m_grouped->push_back(record);
            m_groupElements->emplace_back();
        }
        m_groupElements->back().push_back(element);
    } else if (m_plain->empty() || record.boundary != m_plain->back().boundary) {
        m_plain->push_back(record);
    }
    PassToNext(element);
}
