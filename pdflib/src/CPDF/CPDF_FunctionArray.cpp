/*
 * Presents a list of one-output functions as a single function with one output per member. Each
 * constructor creates the sub-core first, then passes its members to SetFunctions, which checks
 * their shape and derives the common domain and range. Evaluation runs the members one after
 * another and interleaves their results by point. The PDF array in m_object is set by the
 * constructors, while the member handles and intervals live in the sub-core.
 */
#include "CPDF/CPDF_FunctionArray.h"

#include "CPDF/CPDF_PSFunction.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {
const char* const kShapeMessage = "Function array must be n m-in, 1-out function objects.";
}  // namespace

// The member is read back from the array through the factory, so its handle is built on the
// element that the array holds.
CPDF_FunctionArray::CPDF_FunctionArray() {
    m_subCore = SubCorePointer(GLIB_NEW iCPDF_FunctionArrayCore);
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    CPDF_PSFunction member;
    GLOB_Object array = scratch.NewArray(1, true);
    array.PutAt(0, member.GetObject());
    m_object = array;
    SetFunctions({CPDF_Function(array.GetAt(0))});
}

CPDF_FunctionArray::CPDF_FunctionArray(GLOB_Doc& doc, const std::vector<CPDF_Function>& functions) {
    m_subCore = SubCorePointer(GLIB_NEW iCPDF_FunctionArrayCore);
    GLOB_Object array = doc.NewArray(static_cast<int>(functions.size()), true);
    // A null function contributes a null object here and is then refused by SetFunctions, so the
    // constructor throws.
    for (size_t i = 0; i < functions.size(); ++i) array.PutAt(static_cast<int>(i), functions[i].GetObject());
    m_object = array;
    SetFunctions(functions);
}

CPDF_FunctionArray::CPDF_FunctionArray(const GLOB_Object& obj) {
    m_subCore = SubCorePointer(GLIB_NEW iCPDF_FunctionArrayCore);
    if (obj.GetType() != GLOB_TypeArray) throw CPDF_Exception(1128008, kShapeMessage, __FILE__, __LINE__);
    std::vector<CPDF_Function> members;
    int length = obj.Length();
    // Elements go through the function factory, whose nesting limit ends the recursion when an
    // array contains itself.
    for (int i = 0; i < length; ++i) members.emplace_back(obj.GetAt(i));
    SetFunctions(members);
    // The object is taken over only once every member has been read and accepted.
    m_object = obj;
}

// Works on local intervals and stores all three results at the end, so a refused list leaves the
// earlier members, Domain and Range as they were. It does not write to m_object. An empty list is
// accepted and gives an empty Domain and Range.
void CPDF_FunctionArray::SetFunctions(const std::vector<CPDF_Function>& functions) {
    CPDF_IntervalSet domain;
    CPDF_IntervalSet range(static_cast<int>(functions.size()));
    for (size_t i = 0; i < functions.size(); ++i) {
        const CPDF_Function& f = functions[i];
        if (!f.GetFunctionCore()) throw CPDF_Exception(1128008, kShapeMessage, __FILE__, __LINE__);
        CPDF_IntervalSet memberDomain = f.GetDomainSet();
        // The first member's Domain stands for the whole array. Later members must match it in the
        // number of inputs but may have other bounds, which they apply themselves during
        // evaluation.
        if (i == 0) domain = memberDomain;
        else if (memberDomain.GetCount() != domain.GetCount())
            throw CPDF_Exception(1128008, kShapeMessage, __FILE__, __LINE__);
        CPDF_IntervalSet memberRange = f.GetRangeSet();
        if (memberRange.GetCount() != 1) throw CPDF_Exception(1128008, kShapeMessage, __FILE__, __LINE__);
        // Member i supplies interval i: members with ranges 0..1 and 0..0.5 give a Range of those
        // two intervals in that order.
        range.SetInterval(static_cast<int>(i), memberRange.GetMin(0), memberRange.GetMax(0));
    }
    iCPDF_FunctionArrayCore& core = Sub();
    core.m_functions = functions;
    core.m_domain = domain;
    core.m_range = range;
}

// With no members the loop finds nothing to object to and the result is true.
bool CPDF_FunctionArray::IsIdentity() const {
    for (const CPDF_Function& f : Sub().m_functions)
        if (!f.GetFunctionCore()->IsIdentity()) return false;
    return true;
}

void CPDF_FunctionArray::EvaluatePoints(const double* in, double* out, int count) const {
    const iCPDF_FunctionArrayCore& core = Sub();
    const size_t m = static_cast<size_t>(core.m_domain.GetCount());
    const size_t n = core.m_functions.size();
    // At least one element is kept, so data() points to real storage even without inputs.
    std::vector<double> point(m > 0 ? m : 1);
    std::vector<double> result;
    for (size_t i = 0; i < n; ++i) {
        const CPDF_Function& member = core.m_functions[i];
        int outputs = member.GetNumOutputs();
        result.assign(static_cast<size_t>(outputs > 0 ? outputs : 1), 0.0);
        for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
            // Each member clips its own copy: a later member must not see the
            // inputs as an earlier member's Domain clipped them.
            for (size_t j = 0; j < m; ++j) point[j] = in[k * m + j];
            member.Evaluate(point.data(), result.data(), 1);
            // Both buffers are grouped by point. With 2 inputs and 3 members, point 1 reads in[2]
            // and in[3], and its results go to out[3], out[4] and out[5].
            out[k * n + i] = result[0];
        }
    }
}

// Order counts: the same members in another order compare unequal.
bool CPDF_FunctionArray::IsEqual(const CPDF_FunctionArray& other) const {
    const auto& a = Sub().m_functions;
    const auto& b = other.Sub().m_functions;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

std::ostream& CPDF_FunctionArray::Dump(std::ostream& os) const {
    os << GetName() << " Function\n";
    os << "Domain: " << Sub().m_domain << "\n";
    os << "Range: " << Sub().m_range << "\n";
    return os;
}
