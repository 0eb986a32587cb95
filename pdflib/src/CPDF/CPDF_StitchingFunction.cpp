/*
 * Evaluates and edits a function made of sub-functions laid end to end over one input interval.
 * The parts live in Core, which evaluation reads, and in the dictionary m_object, which mirrors
 * them for output. The boundary list in Core includes both ends of the Domain, while the
 * dictionary's Bounds array holds the inner ones alone, so code that moves values between the two
 * has to add or drop the ends. A function comes either from ready parts, taken without comparing
 * their counts, or from a dictionary, which is checked in full before it is kept.
 */
#include "CPDF/CPDF_StitchingFunction.h"

#include "CPDF/CPDF_FunctionPairs.h"
#include "CPDF/CPDF_Utils.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_Tolerance.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

// The counts are taken as given: k sub-functions go with k + 1 boundaries and k Encode pairs, so 3
// functions need 4 boundaries and 3 pairs. Where fewer are present, EvaluatePoints uses the
// smallest count and IsIdentity answers false.
CPDF_StitchingFunction::CPDF_StitchingFunction(GLOB_Doc& doc, const std::vector<CPDF_Function>& functions,
                                               const std::vector<double>& boundaries, const CPDF_IntervalSet& encode) {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    Core& core = Sub();
    core.m_functions = functions;
    core.m_boundaries = boundaries;
    core.m_encode = encode;
    core.m_hasRange = false;
    CPDF_IntervalSet domain(1);
    // front() and back() may not be called on an empty vector; without boundaries the domain stays
    // the one interval it was created with.
    if (!boundaries.empty()) domain.SetInterval(0, boundaries.front(), boundaries.back());
    core.m_domain = domain;

    GLOB_Object dict = doc.NewDict(6, true);
    dict.PutInteger("FunctionType", 3);
    dict.PutKey("Domain", domain.ToObject(&doc));
    dict.PutKey("Encode", encode.ToObject(&doc));
    // Boundaries {0, 0.5, 1} give Bounds [0.5], and {0, 1} gives an empty array. The test comes
    // before the subtraction because size() is unsigned: 1 - 2 would wrap to a huge length.
    GLOB_Object bounds = doc.NewArray(boundaries.size() > 2 ? static_cast<int>(boundaries.size() - 2) : 0, false);
    // Written as i + 1 < size() so that an empty list ends the loop at once; size() - 1 would
    // wrap.
    for (size_t i = 1; i + 1 < boundaries.size(); ++i)
        bounds.PutAt(static_cast<int>(i - 1), doc.NewReal(boundaries[i], false));
    dict.PutKey("Bounds", bounds);
    GLOB_Object list = doc.NewArray(static_cast<int>(functions.size()), false);
    for (size_t i = 0; i < functions.size(); ++i) list.PutAt(static_cast<int>(i), functions[i].GetObject());
    dict.PutKey("Functions", list);
    m_object = dict;
}

// Faults are gathered in one message and thrown together, so a caller sees all that the checks
// found. m_object is set last, once the dictionary has passed.
CPDF_StitchingFunction::CPDF_StitchingFunction(const GLOB_Object& obj) {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    Core& core = Sub();
    std::string message;
    // This fills m_domain and m_range, which the checks below read, so a failure here ends the
    // constructor at once.
    if (!ValidateCommonEntries(obj, 3, GLOB_TypeDict, true, core.m_domain, core.m_range, message))
        throw CPDF_Exception(1128008, message.c_str(), __FILE__, __LINE__);
    {
        // The stream works on message and lives only to the end of this block; message is tested
        // after that.
        CPDF_ValidationStream vs(&message);
        // Domain.
        double d0 = 0.0, d1 = 0.0;
        // Cleared when the Domain itself is reversed: its ends frame the boundary list, so the
        // order check on Bounds would report the same fault again.
        bool checkOrder = true;
        if (core.m_domain.GetCount() == 1) {
            d0 = core.m_domain.GetMin(0);
            d1 = core.m_domain.GetMax(0);
            if (d0 > d1) {
                vs << "The domain paramters must be increasing, found " << d0 << " " << d1;
                checkOrder = false;
            }
        } else {
            vs << "Stitching function must have a Domain of dimension 1, found :" << core.m_domain.GetCount();
        }
        // Bounds.
        bool boundsBad = false;
        int boundsCount = 0;
        GLOB_Object value;
        if (!obj.Lookup("Bounds", value)) {
            vs << "Stitching function is missing Bounds entry";
            boundsBad = true;
        } else {
            std::string inner;
            if (!CPDF_ReadNumberArray(value, -1, inner)) {
                vs << "Stitching function has invalid Bounds entry: " << inner;
                boundsBad = true;
            } else {
                boundsCount = value.Length();
                core.m_boundaries.clear();
                // The Domain's ends frame the inner values: Domain [0 1] with Bounds [0.25 0.5]
                // becomes {0, 0.25, 0.5, 1}, which is three subintervals.
                core.m_boundaries.push_back(d0);
                for (int i = 0; i < boundsCount; ++i) {
                    GLOB_Object e = value.GetAt(i);
                    core.m_boundaries.push_back(e.GetType() == GLOB_TypeInteger ? e.GetInteger() : e.GetReal());
                }
                core.m_boundaries.push_back(d1);
                if (checkOrder) {
                    // Since the ends are in the list, this also catches inner values outside the
                    // Domain: Bounds [1.5] with Domain [0 1] fails at the pair 1.5, 1. Equal
                    // neighbours pass, and the first bad pair ends the search.
                    for (size_t i = 1; i < core.m_boundaries.size(); ++i)
                        if (core.m_boundaries[i] < core.m_boundaries[i - 1]) {
                            vs << "Stitching function has invalid Bounds array: "
                               << "The bounds array must be an increasing set of numbers, found entries: "
                               << core.m_boundaries[i - 1] << " " << core.m_boundaries[i];
                            boundsBad = true;
                            break;
                        }
                }
            }
        }
        // Encode.
        bool encodeBad = false;
        if (!obj.Lookup("Encode", value)) {
            vs << "Stitching function is missing Encode entry.";
            encodeBad = true;
        } else {
            try {
                core.m_encode = CPDF_ReadPairArray(value);
            } catch (const CPDF_Exception& e) {
                // Only this code becomes part of the message; other exceptions go on to the
                // caller. The pairs are reset to an empty set, and encodeBad keeps the count check
                // below from reporting the same entry twice.
                if (e.GetCode() != 1128006) throw;
                core.m_encode = CPDF_IntervalSet(0);
                vs << "Stitching function has invalid Encode entry: " << e;
                encodeBad = true;
            }
        }
        // Functions.
        int k = 0;
        // Output count of the first sub-function that could be read, -1 until there is one. Later
        // ones are compared with it and do not change it.
        int common = -1;
        if (!obj.Lookup("Functions", value)) {
            vs << "Stitching function is missing Functions entry.";
        } else if (value.GetType() != GLOB_TypeArray) {
            vs << "Stitching function Functions entry should be an array, found: "
               << GLOB_Object::TypeName(value.GetType());
        } else if (value.Length() == 0) {
            vs << "Stitching function 'Functions' entry has length 0.";
        } else {
            k = value.Length();
            // The list gets its full length first, so a sub-function that fails to load leaves an
            // empty handle in its slot and the others keep their index.
            core.m_functions.assign(static_cast<size_t>(k), CPDF_Function());
            for (int i = 0; i < k; ++i) {
                try {
                    core.m_functions[static_cast<size_t>(i)] = CPDF_Function(value.GetAt(i));
                } catch (const CPDF_Exception& e) {
                    // 1128008 is also the code this constructor throws. Such a fault is added to
                    // the message with its index and the loop goes on to the next sub-function.
                    if (e.GetCode() != 1128008) throw;
                    vs << "Stitching function subfunction " << i << " is invalid: " << e;
                    continue;
                }
                int outputs = core.m_functions[static_cast<size_t>(i)].GetNumOutputs();
                if (common < 0) common = outputs;
                else if (outputs != common)
                    vs << "Stitching function has subfuctions with disagreeing Range dimensions: " << common << " "
                       << outputs;
            }
        }
        // Consistency.
        if (k > 0 && !boundsBad && !encodeBad) {
            // Counts are compared only when both entries could be read. Three sub-functions need
            // three Encode pairs and four boundaries, that is, a Bounds array of length 2.
            if (k != core.m_encode.GetCount())
                vs << "Stitching function 'Functions' and 'Encode' lengths must agree, found: " << k << ", "
                   << core.m_encode.GetCount();
            if (static_cast<int>(core.m_boundaries.size()) != k + 1)
                vs << "Stitching function with " << k << " sub-functions must have a 'Bounds' entry of length " << k - 1
                   << ", found: " << boundsCount;
        }
        // Range.
        if (common > 0 && obj.Known("Range") && core.m_range.GetCount() != common)
            vs << "Stitching function 'Range' dimension " << core.m_range.GetCount()
               << " doesn't agree with subfuction Range" << common;
    }
    if (!message.empty()) throw CPDF_Exception(1128008, message.c_str(), __FILE__, __LINE__);
    // Presence of the key decides, not the content of m_range. Without a Range, the outputs are
    // derived from the sub-functions.
    core.m_hasRange = obj.Known("Range");
    m_object = obj;
}

// Counts subintervals from the boundaries, not the stored sub-functions: {0, 0.5, 1} gives 2 even
// if a function built from parts holds fewer.
int CPDF_StitchingFunction::GetNumFunctions() const { return static_cast<int>(Sub().m_boundaries.size()) - 1; }

// The index must name an existing slot. at() throws for any other, negative ones included since
// they turn into huge unsigned values, and it does so before the dictionary is touched.
void CPDF_StitchingFunction::SetFunction(int index, const CPDF_Function& function) {
    Core& core = Sub();
    core.m_functions.at(static_cast<size_t>(index)) = function;
    GLOB_Object list = m_object.Get("Functions");
    if (list.GetType() == GLOB_TypeArray) list.PutAt(index, function.GetObject());
}

// Builds a new array from m_boundaries and replaces the old one, so no entries of a longer list
// stay behind. m_boundaries must be up to date before the call.
void CPDF_StitchingFunction::WriteBounds() {
    const Core& core = Sub();
    GLOB_Doc doc = m_object.GetDoc();
    GLOB_Object bounds = doc.NewArray(0, false);
    for (size_t i = 1; i + 1 < core.m_boundaries.size(); ++i)
        bounds.PutAt(static_cast<int>(i - 1), doc.NewReal(core.m_boundaries[i], false));
    m_object.PutKey("Bounds", bounds);
}

// Domain and Bounds both follow from the new list: {0, 0.5, 1} gives Domain [0 1] and Bounds
// [0.5]. The base class's SetDomain is called by name because the override here would only write
// the two ends back into m_boundaries. Sub-functions and Encode pairs are left alone, so a caller
// that changes the number of subintervals must adjust them too.
void CPDF_StitchingFunction::SetBoundaries(const std::vector<double>& boundaries) {
    Core& core = Sub();
    core.m_boundaries = boundaries;
    CPDF_IntervalSet domain(1);
    if (!boundaries.empty()) domain.SetInterval(0, boundaries.front(), boundaries.back());
    CPDF_FunctionCore::SetDomain(domain);
    WriteBounds();
}

void CPDF_StitchingFunction::SetEncode(const CPDF_IntervalSet& encode) {
    Sub().m_encode = encode;
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("Encode", encode.ToObject(&doc));
}

// Only the outer boundaries move, so Bounds needs no rewriting: {0, 0.5, 1} with a new Domain [0
// 2] becomes {0, 0.5, 2}. The inner values are not checked again; the caller has to pass a Domain
// that still encloses them.
void CPDF_StitchingFunction::SetDomain(const CPDF_IntervalSet& set) {
    CPDF_FunctionCore::SetDomain(set);
    Core& core = Sub();
    if (set.GetCount() > 0 && core.m_boundaries.size() >= 2) {
        core.m_boundaries.front() = set.GetMin(0);
        core.m_boundaries.back() = set.GetMax(0);
    }
}

void CPDF_StitchingFunction::SetRange(const CPDF_IntervalSet& set) {
    CPDF_FunctionCore::SetRange(set);
    Sub().m_hasRange = true;
}

// m_range keeps its old content, but with the flag cleared GetOutputCount, GetRangeSet and Dump
// pass over it.
void CPDF_StitchingFunction::RemoveRange() {
    Sub().m_hasRange = false;
    m_object.Remove("Range");
}

// An explicit Range decides; otherwise the first sub-function speaks for the rest, as the reading
// constructor makes sure their counts agree. Without a usable first one the answer is 0.
int CPDF_StitchingFunction::GetOutputCount() const {
    const Core& core = Sub();
    if (core.m_hasRange) return core.m_range.GetCount();
    if (core.m_functions.empty() || !core.m_functions[0].GetFunctionCore()) return 0;
    return core.m_functions[0].GetNumOutputs();
}

CPDF_IntervalSet CPDF_StitchingFunction::GetRangeSet() const {
    const Core& core = Sub();
    if (core.m_hasRange) return core.m_range;
    CPDF_IntervalSet range(0);
    bool first = true;
    for (const CPDF_Function& f : core.m_functions) {
        if (!f.GetFunctionCore()) continue;
        // The first range is copied, since the set starts with no dimensions and could not supply
        // them to a union. Empty handles are skipped.
        if (first) range = f.GetRangeSet();
        else range.Union(f.GetRangeSet());
        first = false;
    }
    return range;
}

// The whole is an identity when the sub-functions are and Encode maps each subinterval onto
// itself. Boundaries {0, 0.5, 1} need Encode [0 0.5 0.5 1]; with [0 1 0 1] the inputs are
// stretched and the answer is false. The size test comes first because the loop indexes both
// lists.
bool CPDF_StitchingFunction::IsIdentity() const {
    const Core& core = Sub();
    size_t k = core.m_functions.size();
    if (core.m_boundaries.size() < k + 1 || static_cast<size_t>(core.m_encode.GetCount()) < k) return false;
    for (size_t i = 0; i < k; ++i) {
        const CPDF_Function& f = core.m_functions[i];
        if (!f.GetFunctionCore() || !f.GetFunctionCore()->IsIdentity()) return false;
        if (!iCPDF_Near(core.m_encode.GetMin(static_cast<int>(i)), core.m_boundaries[i]) ||
            !iCPDF_Near(core.m_encode.GetMax(static_cast<int>(i)), core.m_boundaries[i + 1]))
            return false;
    }
    return true;
}

// Points are packed: point p is read at in[p * m] and written to out[p * n] onwards, so out must
// hold count * n doubles.
void CPDF_StitchingFunction::EvaluatePoints(const double* in, double* out, int count) const {
    const Core& core = Sub();
    const size_t m = static_cast<size_t>(GetInputCount() > 0 ? GetInputCount() : 1);
    const size_t n = static_cast<size_t>(GetOutputCount());
    // A function built from parts may hold fewer sub-functions or Encode
    // pairs than subintervals; only the ones present are used.
    size_t k = core.m_boundaries.size() >= 2 ? core.m_boundaries.size() - 1 : 0;
    if (core.m_functions.size() < k) k = core.m_functions.size();
    if (static_cast<size_t>(core.m_encode.GetCount()) < k) k = static_cast<size_t>(core.m_encode.GetCount());
    std::vector<double> x, y;
    for (size_t p = 0; p < static_cast<size_t>(count); ++p) {
        double* result = out + p * n;
        // Zeros stand wherever nothing is written later: no subinterval, an empty sub-function, or
        // one with fewer outputs than n.
        for (size_t j = 0; j < n; ++j) result[j] = 0.0;
        if (k == 0) continue;
        double v = in[p * m];
        // Subintervals are closed below and open above: with {0, 0.5, 1}, 0.5 belongs to the
        // second. The search stops at k - 1, so 1 and anything larger fall to the last one, and
        // values below the first boundary to the first.
        size_t f = 0;
        while (f < k - 1 && !(v < core.m_boundaries[f + 1])) ++f;
        double b0 = core.m_boundaries[f], b1 = core.m_boundaries[f + 1];
        double e0 = core.m_encode.GetMin(static_cast<int>(f)), e1 = core.m_encode.GetMax(static_cast<int>(f));
        double mapped = v;
        // Input 0.6 in the subinterval [0.5 1] with Encode [0 1] becomes 0.2; with Encode [1 0] it
        // becomes 0.8, which runs the sub-function backwards.
        CPDF_MapRange(&mapped, b0, b1, e0, e1, 1, 1);
        const CPDF_Function& sub = core.m_functions[f];
        if (!sub.GetFunctionCore()) continue;
        // The sub-function gets buffers of its own shape.
        int subIn = sub.GetNumInputs(), subOut = sub.GetNumOutputs();
        // Sizes are at least 1, so the buffers have an element to point to. If the sub-function
        // takes several inputs, each gets the same mapped value; outputs beyond n are dropped
        // below.
        x.assign(static_cast<size_t>(subIn > 0 ? subIn : 1), mapped);
        y.assign(static_cast<size_t>(subOut > 0 ? subOut : 1), 0.0);
        sub.Evaluate(x.data(), y.data(), 1);
        for (size_t j = 0; j < n && j < static_cast<size_t>(subOut); ++j) result[j] = y[j];
    }
}

// Boundaries are compared within a tolerance, and only after their counts match. Ranges are
// compared as GetRangeSet reports them, so an explicit Range can equal one derived from the
// sub-functions.
bool CPDF_StitchingFunction::IsEqual(const CPDF_StitchingFunction& other) const {
    const Core& a = Sub();
    const Core& b = other.Sub();
    if (a.m_functions.size() != b.m_functions.size()) return false;
    for (size_t i = 0; i < a.m_functions.size(); ++i)
        if (!(a.m_functions[i] == b.m_functions[i])) return false;
    if (a.m_boundaries.size() != b.m_boundaries.size()) return false;
    for (size_t i = 0; i < a.m_boundaries.size(); ++i)
        if (!iCPDF_Near(a.m_boundaries[i], b.m_boundaries[i])) return false;
    if (!(a.m_encode == b.m_encode)) return false;
    if (!(a.m_domain == b.m_domain)) return false;
    return GetRangeSet() == other.GetRangeSet();
}

std::ostream& CPDF_StitchingFunction::Dump(std::ostream& os) const {
    const Core& core = Sub();
    os << GetName() << " Function\n";
    os << "Domain:       " << core.m_domain << "\n";
    if (core.m_hasRange) os << "Range:        " << core.m_range << "\n";
    int k = GetNumFunctions();
    os << "Subintervals: " << k << "\n";
    // Both counts limit the loop, since a function built from parts may have more subintervals
    // than sub-functions; a missing Encode pair leaves the brackets empty.
    for (int i = 0; i < k && static_cast<size_t>(i) < core.m_functions.size(); ++i) {
        os << "Subfunction " << i << " on subinterval [ " << core.m_boundaries[static_cast<size_t>(i)] << " "
           << core.m_boundaries[static_cast<size_t>(i) + 1] << " ] with encoding [ ";
        if (i < core.m_encode.GetCount()) os << core.m_encode.GetMin(i) << " " << core.m_encode.GetMax(i);
        os << "]";
        core.m_functions[static_cast<size_t>(i)].Dump(os);
    }
    return os;
}
