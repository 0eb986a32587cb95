/*
 * Replaces the core of one handle, leaving its copies on the old one, and forwards interval
 * queries to a core that must exist.
 */
#include "MATH/MATH_Function.h"

#include "GLIB/GLIB_Trace.h"

void MATH_Function::SetCore(MATH_FunctionCore* core) {
    m_core.Release();
    if (core) m_core = CorePointer(core);
}

std::vector<MATH_Interval> MATH_Function::GetDomain() const {
    GLIB_ASSERT(m_core.Get() != nullptr);
    return m_core->GetDomain();
}

std::vector<MATH_Interval> MATH_Function::GetRange() const {
    GLIB_ASSERT(m_core.Get() != nullptr);
    return m_core->GetRange();
}
