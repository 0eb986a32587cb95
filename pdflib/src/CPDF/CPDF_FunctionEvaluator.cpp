/*
 * Runs one function, or an array of single-output functions, as one function with m inputs and n
 * outputs. A single function is handed the whole request. For two or more, Evaluate works in
 * blocks, runs each member over the block and interleaves its results into the caller's points.
 * The list sits behind a counted pointer, so setting functions on one evaluator also changes its
 * copies.
 */
#include "CPDF/CPDF_FunctionEvaluator.h"

#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {
// Points per pass in the array form: 150 points run as 64, 64 and 22.
constexpr int kBlock = 64;

// Members of the array form must all take the inputs of the first and give
// one output each; functions is not empty.
void CheckDimensions(const std::vector<CPDF_Function>& functions) {
    int m = functions[0].GetNumInputs();
    for (const CPDF_Function& f : functions) {
        if (f.GetNumInputs() != m)
            GLIB_THROW(CPDF_Exception, 1128008,
                       "All functions in a function array must have the same domain dimension.  Found dimensions"
                           << m << "  and " << f.GetNumInputs());
        if (f.GetNumOutputs() != 1)
            GLIB_THROW(CPDF_Exception, 1128008,
                       "All functions in a function array must have range dimension 1.  Found dimension "
                           << f.GetNumOutputs());
    }
}

// A list given as such must hold functions; two or more are checked as
// members of the array form.
void CheckMembers(const std::vector<CPDF_Function>& functions) {
    for (const CPDF_Function& f : functions)
        if (!f.GetFunctionCore()) throw CPDF_Exception(1128008, "Null function in a function array", __FILE__, __LINE__);
    // A single function may have several outputs, so the array rules start at two members.
    if (functions.size() < 2) return;
    CheckDimensions(functions);
}
}  // namespace

CPDF_FunctionEvaluator::CPDF_FunctionEvaluator() : m_functions(GLIB_NEW std::vector<CPDF_Function>()) {}

CPDF_FunctionEvaluator::CPDF_FunctionEvaluator(const GLOB_Object& obj) : CPDF_FunctionEvaluator() {
    SetFunctionObject(obj);
}

CPDF_FunctionEvaluator::CPDF_FunctionEvaluator(const CPDF_Function& function) : CPDF_FunctionEvaluator() {
    SetFunction(function);
}

CPDF_FunctionEvaluator::CPDF_FunctionEvaluator(const std::vector<CPDF_Function>& functions)
    : m_functions(GLIB_NEW std::vector<CPDF_Function>(functions)) {
    CheckMembers(functions);
}

void CPDF_FunctionEvaluator::SetFunctionObject(const GLOB_Object& obj) {
    if (obj.GetType() != GLOB_TypeArray) {
        SetFunction(CPDF_Function(obj));
        return;
    }
    int length = obj.Length();
    if (length == 0) throw CPDF_Exception(1128008, "A function array must have non-zero length", __FILE__, __LINE__);
    std::vector<CPDF_Function> functions;
    for (int i = 0; i < length; ++i) functions.emplace_back(obj.GetAt(i));
    // Called directly, so even a one-element array must have exactly one output. The members are
    // still in a local list, so the old list stays in force when this throws.
    CheckDimensions(functions);
    *m_functions = functions;
}

void CPDF_FunctionEvaluator::SetFunction(const CPDF_Function& function) {
    std::vector<CPDF_Function>& list = *m_functions;
    // The argument may be the first member itself; dropping the rest is then enough.
    if (!list.empty() && &list[0] == &function) {
        list.resize(1);
        return;
    }
    // The argument may refer to a later member, which the resize would destroy, so a copy is taken
    // first.
    CPDF_Function keep = function;
    list.resize(1);
    list[0] = keep;
}

// at() throws std::out_of_range while the list is empty.
int CPDF_FunctionEvaluator::GetNumInputs() const { return (*m_functions).at(0).GetNumInputs(); }

CPDF_IntervalSet CPDF_FunctionEvaluator::GetDomain() const { return (*m_functions).at(0).GetDomainSet(); }

int CPDF_FunctionEvaluator::GetNumOutputs() const {
    const std::vector<CPDF_Function>& list = *m_functions;
    // Each member of the array form gives one output, so the number of members is the number of
    // outputs.
    if (list.size() >= 2) return static_cast<int>(list.size());
    return list.at(0).GetNumOutputs();
}

void CPDF_FunctionEvaluator::Evaluate(const double* in, double* out, int count) const {
    const std::vector<CPDF_Function>& list = *m_functions;
    if (count <= 0 || list.empty()) return;
    if (list.size() == 1) {
        list[0].GetFunctionCore()->Evaluate(in, out, count);
        return;
    }
    const size_t k = list.size();
    const size_t m = static_cast<size_t>(GetNumInputs());
    std::vector<double> outputs(kBlock * 4);
    std::vector<double> inputs(kBlock * (m > 0 ? m : 1));
    for (int done = 0; done < count; done += kBlock) {
        const size_t d = static_cast<size_t>(count - done < kBlock ? count - done : kBlock);
        const double* blockIn = in + static_cast<size_t>(done) * m;
        double* blockOut = out + static_cast<size_t>(done) * k;
        for (size_t i = 0; i < k; ++i) {
            // Each function clips its inputs in place, so each gets a fresh copy.
            std::copy(blockIn, blockIn + d * m, inputs.begin());
            const CPDF_Function& f = list[i];
            // f writes whole points of its own width, so the buffer must hold all of them before
            // the first value of each is picked.
            size_t width = static_cast<size_t>(f.GetNumOutputs());
            if (outputs.size() < d * width) outputs.resize(d * width);
            f.Evaluate(inputs.data(), outputs.data(), static_cast<int>(d));
            // With k = 3, the value of member 1 for point 2 of the block lands at blockOut[2 * 3 +
            // 1], which is blockOut[7].
            for (size_t p = 0; p < d; ++p) blockOut[p * k + i] = outputs[p * width];
        }
    }
}
