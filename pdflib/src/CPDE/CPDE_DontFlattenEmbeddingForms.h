#pragma once
// The form predicate of parsers that must not open forms embedding other
// data: raster images stored as forms, CEPS data, bypass proxies,
// transparency groups and OPI proxies of low resolution stay whole; other
// forms are flattened.
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_PredicateBase.h"

class CPDE_DontFlattenEmbeddingForms : public CPDE_PredicateBase<CPDE_Element> {
public:
    CPDE_DontFlattenEmbeddingForms(bool allOPIForms, double threshold)
        : m_threshold(threshold), m_allOPIForms(allOPIForms) {}
    bool Test(const CPDE_Element& element) const override;
    CPDE_PredicateBase<CPDE_Element>* Clone() const override { return new CPDE_DontFlattenEmbeddingForms(*this); }

private:
    double m_threshold;
    bool m_allOPIForms;
};
