#pragma once
// Flattens the forms whose resources name fonts.
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_PredicateBase.h"

class CPDE_FlattenFormsWithFonts : public CPDE_PredicateBase<CPDE_Element> {
public:
    bool Test(const CPDE_Element& element) const override;
    CPDE_PredicateBase<CPDE_Element>* Clone() const override { return new CPDE_FlattenFormsWithFonts; }
};
