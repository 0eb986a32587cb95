#pragma once
// Passes on only the elements that carry an object mark; a text object keeps
// only its sub-elements that carry one.
#include "CPDE/CPDE_ElementProcessorBase.h"

class MERG_ObjectIDProcessor : public CPDE_ElementProcessorBase {
public:
    MERG_ObjectIDProcessor() = default;
    void ProcessElement(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override { return new MERG_ObjectIDProcessor(*this); }
};
