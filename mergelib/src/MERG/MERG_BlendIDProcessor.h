#pragma once
// Gives paths back the blend code their object mark records: "VORN_obe"
// parts of a blend 1, the last part ("VORN_obl") -1, any other 0.
#include "CPDE/CPDE_ElementProcessorBase.h"

class MERG_BlendIDProcessor : public CPDE_ElementProcessorBase {
public:
    MERG_BlendIDProcessor() = default;
    void Path(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override { return new MERG_BlendIDProcessor(*this); }
};
