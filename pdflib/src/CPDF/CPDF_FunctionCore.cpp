/*
 * Implements the part of a PDF function that does not depend on its kind: reading Domain and Range
 * from the sub-core, evaluating with clipping, writing changed intervals back to the PDF object
 * and checking the common dictionary entries. A call with const inputs copies them and goes on to
 * the in-place overload, which clips to the Domain, runs the kind's EvaluatePoints and clips the
 * results. Since copies share the sub-core, SetDomain and SetRange on one copy show in the others
 * too.
 */
#include "CPDF/CPDF_FunctionCore.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectType.h"

int CPDF_FunctionCore::GetInputCount() const { return GetSubCore()->m_domain.GetCount(); }

std::vector<MATH_Interval> CPDF_FunctionCore::GetDomain() const {
    const CPDF_IntervalSet& d = GetSubCore()->m_domain;
    std::vector<MATH_Interval> out;
    for (int i = 0; i < d.GetCount(); ++i) out.emplace_back(d.GetMin(i), d.GetMax(i));
    return out;
}

int CPDF_FunctionCore::GetOutputCount() const { return GetSubCore()->m_range.GetCount(); }

std::vector<MATH_Interval> CPDF_FunctionCore::GetRange() const {
    // Goes through the virtual GetRangeSet, so a kind that overrides it changes the intervals
    // reported here, while GetOutputCount counts the stored m_range.
    CPDF_IntervalSet r = GetRangeSet();
    std::vector<MATH_Interval> out;
    for (int i = 0; i < r.GetCount(); ++i) out.emplace_back(r.GetMin(i), r.GetMax(i));
    return out;
}

void CPDF_FunctionCore::Evaluate(const double* in, double* out, int count) const {
    if (count <= 0) return;
    std::vector<double> copy(in, in + static_cast<size_t>(count) * static_cast<size_t>(GetInputCount()));
    // copy.data() is a non-const pointer, so this picks the in-place overload and just the copy
    // gets clipped; 3 points of 2 inputs copy 6 numbers.
    Evaluate(copy.data(), out, count);
}

void CPDF_FunctionCore::Evaluate(double* in, double* out, int count) const {
    if (count <= 0) return;
    GetSubCore()->m_domain.Clip(in, count);
    EvaluatePoints(in, out, count);
    if (HasRange()) GetRangeSet().Clip(out, count);
}

CPDF_IntervalSet CPDF_FunctionCore::GetRangeSet() const { return GetSubCore()->m_range; }

CPDF_IntervalSet CPDF_FunctionCore::GetDomainSet() const { return GetSubCore()->m_domain; }

void CPDF_FunctionCore::WriteSet(const std::string& key, const CPDF_IntervalSet& set) {
    // Without a PDF object the new set lives in the sub-core alone.
    if (m_object.IsNullHandle()) return;
    GLOB_Doc doc = m_object.GetDoc();
    // A stream keeps its entries in its own dictionary, while a dictionary function is itself the
    // place to write.
    GLOB_Object dict = m_object.GetType() == GLOB_TypeStream ? m_object.GetStreamDict() : m_object;
    dict.PutKey(key, set.ToObject(&doc));
}

void CPDF_FunctionCore::SetDomain(const CPDF_IntervalSet& set) {
    GetSubCore()->m_domain = set;
    WriteSet("Domain", set);
}

void CPDF_FunctionCore::SetRange(const CPDF_IntervalSet& set) {
    GetSubCore()->m_range = set;
    WriteSet("Range", set);
}

bool CPDF_FunctionCore::ValidateCommonEntries(const GLOB_Object& obj, int expectedFunctionType,
                                              int expectedObjectType, bool rangeOptional, CPDF_IntervalSet& domain,
                                              CPDF_IntervalSet& range, std::string& message) {
    CPDF_ValidationStream vs(&message);
    int type = obj.GetType();
    if (type != expectedObjectType) {
        if (expectedObjectType == GLOB_TypeDict) vs << "Expected type Dictionary, found " << GLOB_Object::TypeName(type);
        else if (expectedObjectType == GLOB_TypeStream) vs << "Expected type Stream, found " << GLOB_Object::TypeName(type);
        else vs << "Function has invalid object type (must be Stream or Dict): " << GLOB_Object::TypeName(type);
        // A wrong object type ends the check, as the look-ups below need a dictionary or stream.
        // After it a fault does not stop the checks, so one message can list several.
        return false;
    }
    GLOB_Object ft;
    if (!obj.Lookup("FunctionType", ft)) {
        vs << "Function missing FunctionType entry";
    } else if (ft.GetType() != GLOB_TypeInteger) {
        vs << "FunctionType must be an Integer, found: " << GLOB_Object::TypeName(ft.GetType());
    } else if (ft.GetInteger() != expectedFunctionType) {
        vs << "Expected FunctionType entry to be " << expectedFunctionType << ", found: " << ft.GetInteger();
    }
    GLOB_Object value;
    if (obj.Lookup("Domain", value)) {
        try {
            domain = CPDF_IntervalSet(value);
        } catch (const CPDF_Exception& e) {
            // This code reports a malformed interval array and becomes part of the message; other
            // errors pass on to the caller.
            if (e.GetCode() != 1128006) throw;
            vs << "Domain is invalid: " << e;
        }
    } else {
        vs << "Function missing domain entry";
    }
    if (obj.Lookup("Range", value)) {
        try {
            range = CPDF_IntervalSet(value);
        } catch (const CPDF_Exception& e) {
            if (e.GetCode() != 1128006) throw;
            vs << "Range is invalid: " << e;
        }
    } else if (!rangeOptional) {
        vs << "Function is missing Range entry";
    }
    return vs.IsEmpty();
}
