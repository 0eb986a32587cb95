/*
 * Keeps a PDF exponential interpolation function (FunctionType 2) in two forms: numbers in the
 * core reached through Sub(), and a dictionary in m_object. Building from values fills the core
 * first and then writes the dictionary through ToObject; building from an object goes the other
 * way and checks the entries first. The setters for colours and N change both forms, because
 * evaluation, comparison and dumping read just the core. An output range is either explicit,
 * marked by m_hasRange, or worked out from the colours and the domain.
 */
#include "CPDF/CPDF_ExpInterpFunction.h"

#include <cmath>

#include "CPDF/CPDF_Utils.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_Tolerance.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {
// Sizes must match exactly while components may differ within the tolerance, so {0} and {0, 0} are
// different colours.
bool ColoursEqual(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!iCPDF_Near(a[i], b[i])) return false;
    return true;
}

// Stands for an absent C0 key in both directions: reading fills it in, and ToObject and SetC0
// leave the key out when the colour equals it.
const std::vector<double>& DefaultC0() {
    static const std::vector<double> c0{0.0};
    return c0;
}
const std::vector<double>& DefaultC1() {
    static const std::vector<double> c1{1.0};
    return c1;
}

// The array must already have passed CPDF_ReadNumberArray, since every element that is not an
// integer is read as a real without a look at its type.
std::vector<double> ReadNumbers(const GLOB_Object& array) {
    std::vector<double> v;
    for (int i = 0; i < array.Length(); ++i) {
        GLOB_Object e = array.GetAt(i);
        v.push_back(e.GetType() == GLOB_TypeInteger ? static_cast<double>(e.GetInteger()) : e.GetReal());
    }
    return v;
}

void DumpColour(std::ostream& os, const std::vector<double>& c) {
    os << "Color: ";
    for (size_t i = 0; i < c.size(); ++i) os << (i ? " " : "") << c[i];
}
}  // namespace

CPDF_ExpInterpFunction::CPDF_ExpInterpFunction() {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    Sub().m_c0 = DefaultC0();
    Sub().m_c1 = DefaultC1();
    // The dictionary has to belong to some document, and the caller has given none here.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    ToObject(scratch);
}

CPDF_ExpInterpFunction::CPDF_ExpInterpFunction(GLOB_Doc& doc, const std::vector<double>& c0,
                                               const std::vector<double>& c1, double n,
                                               const CPDF_IntervalSet& domain) {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    Sub().m_c0 = c0;
    Sub().m_c1 = c1;
    Sub().m_n = n;
    Sub().m_domain = domain;
    ToObject(doc);
}

CPDF_ExpInterpFunction::CPDF_ExpInterpFunction(const GLOB_Object& obj) {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    Core& core = Sub();
    std::string message;
    if (!ValidateCommonEntries(obj, 2, GLOB_TypeDict, true, core.m_domain, core.m_range, message))
        throw CPDF_Exception(1128008, message.c_str(), __FILE__, __LINE__);
    bool hasRange = obj.Known("Range");
    {
        // Problems are collected in message and thrown together after this block, which also ends
        // the stream's life before message is tested.
        CPDF_ValidationStream vs(&message);
        GLOB_Object value;
        if (!obj.Lookup("N", value)) {
            vs << "ExpInterp Function is missing 'N' (gamma) entry";
        } else if (value.GetType() == GLOB_TypeInteger) {
            core.m_n = value.GetInteger();
        } else if (value.GetType() == GLOB_TypeReal) {
            core.m_n = value.GetReal();
        } else {
            vs << "ExpInterp Function 'N' entry must be numeric, found " << GLOB_Object::TypeName(value.GetType());
        }
        // A malformed array leaves its colour unread, so these flags keep it from causing a
        // second, misleading complaint about sizes.
        bool c0Valid = true, c1Valid = true;
        if (obj.Lookup("C0", value)) {
            std::string inner;
            if (CPDF_ReadNumberArray(value, -1, inner)) core.m_c0 = ReadNumbers(value);
            else {
                vs << "ExpInterp Function 'C0' entry must be a numeric array: " << inner;
                c0Valid = false;
            }
        } else {
            core.m_c0 = DefaultC0();
        }
        if (obj.Lookup("C1", value)) {
            std::string inner;
            if (CPDF_ReadNumberArray(value, -1, inner)) core.m_c1 = ReadNumbers(value);
            else {
                vs << "ExpInterp Function 'C1' entry must be a numeric array: " << inner;
                c1Valid = false;
            }
        } else {
            core.m_c1 = DefaultC1();
        }
        // Defaults take part in this check: a C0 of [0 0 0] without a C1 is rejected as 3 against
        // 1, because the default C1 has a single component.
        if (c0Valid && c1Valid && core.m_c0.size() != core.m_c1.size())
            vs << "ExpInterp Function 'C0' and 'C1' dimensions must agree.  Found: " << core.m_c0.size() << " and "
               << core.m_c1.size();
        if (hasRange) {
            size_t r = static_cast<size_t>(core.m_range.GetCount());
            if (c0Valid && core.m_c0.size() != r)
                vs << "ExpInterp Function 'C0' size must agree with range dimension (" << r
                   << "), found: " << core.m_c0.size();
            else if (c1Valid && core.m_c1.size() != r)
                vs << "ExpInterp Function 'C1' size must agree with range dimension (" << r
                   << "), found: " << core.m_c1.size();
        }
    }
    if (!message.empty()) throw CPDF_Exception(1128008, message.c_str(), __FILE__, __LINE__);
    core.m_hasRange = hasRange;
    // The given object itself is kept, not a rewritten dictionary, so later setters work on it.
    m_object = obj;
}

// Needs m_object to be set, as the array is created in that object's document.
void CPDF_ExpInterpFunction::WriteColour(const std::string& key, const std::vector<double>& colour) {
    GLOB_Doc doc = m_object.GetDoc();
    GLOB_Object array = doc.NewArray(static_cast<int>(colour.size()), false);
    for (size_t i = 0; i < colour.size(); ++i) array.PutAt(static_cast<int>(i), doc.NewReal(colour[i], false));
    m_object.PutKey(key, array);
}

void CPDF_ExpInterpFunction::SetC0(const std::vector<double>& c0) {
    Sub().m_c0 = c0;
    if (ColoursEqual(c0, DefaultC0())) m_object.Remove("C0");
    else WriteColour("C0", c0);
}

void CPDF_ExpInterpFunction::SetC1(const std::vector<double>& c1) {
    Sub().m_c1 = c1;
    if (ColoursEqual(c1, DefaultC1())) m_object.Remove("C1");
    else WriteColour("C1", c1);
}

// Both keys are written even when the colours equal the defaults, unlike in SetC0 and SetC1.
void CPDF_ExpInterpFunction::SetC0C1(const std::vector<double>& c0, const std::vector<double>& c1) {
    Sub().m_c0 = c0;
    Sub().m_c1 = c1;
    WriteColour("C0", c0);
    WriteColour("C1", c1);
}

void CPDF_ExpInterpFunction::SetN(double n) {
    Sub().m_n = n;
    m_object.PutReal("N", n);
}

// From here on the output count comes from C0 and GetRangeSet computes its intervals; the old
// m_range stays in the core but is read only under the flag.
void CPDF_ExpInterpFunction::RemoveRange() {
    Sub().m_hasRange = false;
    m_object.Remove("Range");
}

int CPDF_ExpInterpFunction::GetOutputCount() const {
    return Sub().m_hasRange ? Sub().m_range.GetCount() : static_cast<int>(Sub().m_c0.size());
}

// With C0 = 0, C1 = 1 and N = 1 the formula reduces to 0 + x * (1 - 0) = x. An explicit Range
// rules this out, whatever its intervals.
bool CPDF_ExpInterpFunction::IsIdentity() const {
    const Core& c = Sub();
    if (!iCPDF_Near(c.m_n, 1.0) || GetOutputCount() != GetInputCount() || c.m_hasRange) return false;
    for (double v : c.m_c0)
        if (!iCPDF_Near(v, 0.0)) return false;
    for (double v : c.m_c1)
        if (!iCPDF_Near(v, 1.0)) return false;
    return true;
}

// Points lie one after another: m inputs each in `in`, n outputs each in `out`, which must have
// room for count * n values. Only the first input of a point is used, and nothing is clipped to
// Domain or Range here. For C0 = 0.2, C1 = 1, N = 2 and x = 0.5, t is 0.25 and the output 0.2 +
// 0.25 * 0.8 = 0.4.
void CPDF_ExpInterpFunction::EvaluatePoints(const double* in, double* out, int count) const {
    const Core& c = Sub();
    const int n = GetOutputCount();
    const int m = GetInputCount();
    for (int k = 0; k < count; ++k) {
        // A Domain without intervals gives points without inputs: x is 0.
        double x = m > 0 ? in[static_cast<ptrdiff_t>(k) * m] : 0.0;
        double t = c.m_n == 1.0 ? x : std::pow(x, c.m_n);
        for (int i = 0; i < n; ++i) {
            // A colour shorter than the number of outputs (set by a caller)
            // counts its missing components as 0.
            double c0 = static_cast<size_t>(i) < c.m_c0.size() ? c.m_c0[static_cast<size_t>(i)] : 0.0;
            double c1 = static_cast<size_t>(i) < c.m_c1.size() ? c.m_c1[static_cast<size_t>(i)] : 0.0;
            out[static_cast<ptrdiff_t>(k) * n + i] = c0 + t * (c1 - c0);
        }
    }
}

// Without an explicit Range, evaluates the two ends of the domain and takes the results as limits.
// This relies on x^N running in one direction between them, as it does for x >= 0.
CPDF_IntervalSet CPDF_ExpInterpFunction::GetRangeSet() const {
    const Core& c = Sub();
    if (c.m_hasRange) return c.m_range;
    const int n = static_cast<int>(c.m_c0.size());
    // At least one slot per point keeps in[0] and in[m] valid even for an empty domain, where both
    // points evaluate at x = 0.
    const int m = GetInputCount() > 0 ? GetInputCount() : 1;
    std::vector<double> in(2 * static_cast<size_t>(m), 0.0), out(2 * static_cast<size_t>(n), 0.0);
    if (c.m_domain.GetCount() > 0) {
        in[0] = c.m_domain.GetMin(0);
        in[static_cast<size_t>(m)] = c.m_domain.GetMax(0);
    }
    EvaluatePoints(in.data(), out.data(), 2);
    CPDF_IntervalSet range(n);
    for (int i = 0; i < n; ++i) {
        double a = out[static_cast<size_t>(i)], b = out[static_cast<size_t>(n + i)];
        // A falling component is turned round: C0 = 1 and C1 = 0 over the domain 0 to 1 give a =
        // 1, b = 0 and the interval 0 to 1.
        range.SetInterval(i, a < b ? a : b, a < b ? b : a);
    }
    return range;
}

void CPDF_ExpInterpFunction::SetRange(const CPDF_IntervalSet& set) {
    CPDF_FunctionCore::SetRange(set);
    Sub().m_hasRange = true;
}

// Compares effective ranges, so a function with an explicit Range equals one without it if the
// computed intervals are the same.
bool CPDF_ExpInterpFunction::IsEqual(const CPDF_ExpInterpFunction& other) const {
    const Core& a = Sub();
    const Core& b = other.Sub();
    return ColoursEqual(a.m_c0, b.m_c0) && ColoursEqual(a.m_c1, b.m_c1) && iCPDF_Near(a.m_n, b.m_n) &&
           a.m_domain == b.m_domain && GetRangeSet() == other.GetRangeSet();
}

void CPDF_ExpInterpFunction::ToObject(GLOB_Doc& doc) {
    const Core& c = Sub();
    GLOB_Object dict = doc.NewDict(4, true);
    dict.PutInteger("FunctionType", 2);
    // Must come before the WriteColour calls, which write into m_object; the later puts through
    // dict rely on both naming the same dictionary.
    m_object = dict;
    if (!ColoursEqual(c.m_c0, DefaultC0())) WriteColour("C0", c.m_c0);
    if (!ColoursEqual(c.m_c1, DefaultC1())) WriteColour("C1", c.m_c1);
    dict.PutReal("N", c.m_n);
    dict.PutKey("Domain", c.m_domain.ToObject(&doc));
    if (c.m_hasRange) dict.PutKey("Range", c.m_range.ToObject(&doc));
}

std::ostream& CPDF_ExpInterpFunction::Dump(std::ostream& os) const {
    const Core& c = Sub();
    os << GetName() << " Function\n";
    os << "C0:     ";
    DumpColour(os, c.m_c0);
    os << "\nC1:     ";
    DumpColour(os, c.m_c1);
    os << "\nN:      " << c.m_n << "\n";
    os << "Domain: " << c.m_domain << "\n";
    // A computed range is not printed, so a missing line means that no explicit Range is set.
    if (c.m_hasRange) os << "Range:  " << c.m_range << "\n";
    return os;
}
