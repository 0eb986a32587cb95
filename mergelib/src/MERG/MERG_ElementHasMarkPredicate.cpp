#include "MERG/MERG_ElementHasMarkPredicate.h"

bool MERG_ElementHasMarkPredicate::Test(const CPDE_Element& element) const {
    if (element.IsEmpty()) return false;
    const CPDF_MarksList& own = element.Marks();
    for (unsigned i = 0; i < m_marks.Count(); ++i)
        if (own.Find(m_marks.At(i)) >= 0) return true;
    return false;
}
