#pragma once
// Keeps of a merged page only what lies on the Output layers, and strips the
// merge's layer marks from it.
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_MarksList.h"

class MERG_MergeOutputProcessor : public CPDE_ElementProcessorBase {
public:
    // The page's marks that refer to the Output folder, and those that refer
    // to any merge group.
    MERG_MergeOutputProcessor(const CPDF_MarksList& outputMarks, const CPDF_MarksList& mergeMarks)
        : m_outputMarks(outputMarks), m_mergeMarks(mergeMarks) {}
    ~MERG_MergeOutputProcessor() override = default;

    void MarkPoint(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    void ProcessElement(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override { return new MERG_MergeOutputProcessor(*this); }
    // Drops the output and merge marks from the element's marks; true when
    // one of them was an output mark.
    bool FilterMarks(CPDE_Element& element) const;

private:
    CPDF_MarksList m_outputMarks;
    CPDF_MarksList m_mergeMarks;
};
