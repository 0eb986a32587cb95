/*
 * Tells whether an element carries one of the listed marks, repeating the previous answer when
 * consecutive elements share the same marks record.
 */
#include "MERG/MERG_ElementHasMarkPredicate.h"

bool MERG_ElementHasMarkPredicate::Test(const CPDE_Element& element) const {
    if (element.IsEmpty()) return false;
    const CPDF_MarksList& own = element.Marks();
    if (m_tested && own.SharesRecordWith(m_lastTested)) return m_lastAnswer;
    bool found = false;
    for (unsigned i = 0; i < m_marks.Count() && !found; ++i) found = own.Find(m_marks.At(i)) >= 0;
    m_lastTested = own;
    m_lastAnswer = found;
    m_tested = true;
    return found;
}
