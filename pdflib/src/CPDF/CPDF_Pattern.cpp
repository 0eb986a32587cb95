/*
 * Gives a PDF pattern object the view class that matches its PatternType. The constructor either
 * sets the core or throws, so only a default-constructed handle starts out null. The accessors
 * reach the core through Core(), which throws on a null handle.
 */
#include "CPDF/CPDF_Pattern.h"

#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/CPDF_TilingPattern.h"
#include "GLIB/GLIB_Exception.h"

CPDF_Pattern::CPDF_Pattern(const GLOB_Object& obj) {
    GLOB_Object t;
    int kind = obj.GetType();
    // The type test comes first so that Lookup runs only on a dictionary or stream.
    bool found = (kind == GLOB_TypeDict || kind == GLOB_TypeStream) && obj.Lookup("PatternType", t);
    if (!found || t.GetType() != GLOB_TypeInteger)
        GLIB_THROW(CPDF_Exception, 1128013, "Invalid or missing " << "PatternType" << " key");
    switch (t.GetInteger()) {
        case 1: m_core.Reset(GLIB_NEW CPDF_TilingPattern(obj)); break;
        case 2: m_core.Reset(GLIB_NEW CPDF_ShadingPattern(obj)); break;
        default: GLIB_THROW(CPDF_Exception, 1128013, "Unknown pattern type: " << t.GetInteger());
    }
}

CPDF_PatternBase& CPDF_Pattern::Core() const {
    if (m_core.IsNull()) GLIB_THROW(CPDF_Exception, 1128013, "The null pattern has no core");
    return *m_core;
}

bool CPDF_Pattern::IsEqual(const CPDF_Pattern& other) const {
    // Nulls are settled first because GetObject() goes through Core() and would throw.
    if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
    if (m_core == other.m_core) return true;
    return GLOB_Object::IsEqual(GetObject(), other.GetObject());
}

void CPDF_Pattern::Dump(std::ostream& os) const {
    if (m_core.IsNull()) os << "<null pattern>";
    else m_core->Dump(os);
}

// The reference cast throws std::bad_cast when the core is of the other pattern kind; check
// GetPatternType() first.
CPDF_TilingPattern CPDF_Pattern::GetTilingPattern() const { return dynamic_cast<const CPDF_TilingPattern&>(Core()); }
CPDF_ShadingPattern CPDF_Pattern::GetShadingPattern() const {
    return dynamic_cast<const CPDF_ShadingPattern&>(Core());
}

std::ostream& operator<<(std::ostream& os, const CPDF_Pattern& pattern) {
    pattern.Dump(os);
    return os;
}
