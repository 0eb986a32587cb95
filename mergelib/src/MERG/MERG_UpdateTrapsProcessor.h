#pragma once
// Brings the trap elements of a merged page back to the output's ink order
// and collects their trap records for re-trapping: records of adjusted traps
// are grouped with their elements by boundary, others kept once per boundary.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "TPDF/TPDF_TrapRecord.h"

// The ink entry given to an output ink that the trap's input lacks.
extern const TPDF_TrapInk MERG_DefaultInkEntry;

class MERG_UpdateTrapsProcessor : public CPDE_ElementProcessorBase {
public:
    // The three lists belong to the caller; they are emptied here and shared
    // by every clone.
    MERG_UpdateTrapsProcessor(const std::string& tagA, const std::string& tagB, const std::vector<std::int32_t>& inkMapA,
                              const std::vector<std::int32_t>& inkMapB, std::vector<TPDF_TrapRecord>* plainRecords,
                              std::vector<TPDF_TrapRecord>* groupedRecords,
                              std::vector<std::vector<CPDE_Element>>* groupElements);
    ~MERG_UpdateTrapsProcessor() override = default;

    void ProcessElement(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override { return new MERG_UpdateTrapsProcessor(*this); }
    // map[j] = the position in the input inks of output ink j, -1 when the
    // input lacks it; empty when the two lists are the same.
    static void MakeInkMap(const std::vector<std::string>& inputInks, const std::vector<std::string>& outputInks,
                           std::vector<std::int32_t>& map);

private:
    std::string m_tagA, m_tagB;
    std::vector<std::int32_t> m_mapA, m_mapB;
    std::vector<TPDF_TrapRecord>* m_plain;
    std::vector<TPDF_TrapRecord>* m_grouped;
    std::vector<std::vector<CPDE_Element>>* m_groupElements;
};
