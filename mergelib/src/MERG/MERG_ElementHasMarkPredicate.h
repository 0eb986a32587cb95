#pragma once
// Accepts the elements that carry at least one of a list of marks (the
// unique-to-A or unique-to-B layer tags of a compare). Clones share the list.
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_PredicateBase.h"
#include "CPDF/CPDF_MarksList.h"

class MERG_ElementHasMarkPredicate : public CPDE_PredicateBase<CPDE_Element> {
public:
    explicit MERG_ElementHasMarkPredicate(const CPDF_MarksList& marks) : m_marks(marks) {}

    bool Test(const CPDE_Element& element) const override;
    CPDE_PredicateBase<CPDE_Element>* Clone() const override { return new MERG_ElementHasMarkPredicate(*this); }

private:
    CPDF_MarksList m_marks;
    // The answer for the last list tested: the elements of a page mostly
    // share a few lists. The kept handle holds that list's record, which
    // copy-on-write keeps unchanged while it is held.
    mutable CPDF_MarksList m_lastTested;
    mutable bool m_lastAnswer = false;
    mutable bool m_tested = false;
};
