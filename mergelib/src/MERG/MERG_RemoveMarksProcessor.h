#pragma once
// Strips from every element the marks whose tag begins with a prefix.
#include <string>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_MarksList.h"

class MERG_RemoveMarksProcessor : public CPDE_ElementProcessorBase {
public:
    explicit MERG_RemoveMarksProcessor(const std::string& prefix) : m_prefix(prefix) {}
    ~MERG_RemoveMarksProcessor() override = default;

    void ProcessElement(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override { return new MERG_RemoveMarksProcessor(*this); }
    // A copy of the list without the marks whose tag begins with the prefix.
    CPDF_MarksList StripMarks(const CPDF_MarksList& marks) const;

private:
    std::string m_prefix;
};
