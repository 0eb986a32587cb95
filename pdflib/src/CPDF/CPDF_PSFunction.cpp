/*
 * Builds type-4 functions from program text or from an existing stream, and evaluates them point
 * by point. A constructor makes the Core first, since Sub() reaches it through m_subCore, and then
 * has it compile the program once. Evaluation runs the byte code on the one operand stack held by
 * the Core and resets that stack before a point. The evaluating methods are const yet change this
 * shared stack, so two evaluations on one Core must not overlap.
 */
#include "CPDF/CPDF_PSFunction.h"

#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

GLOB_Object CPDF_PSFunction::Core::Create(GLOB_Doc& doc, const GLOB_StreamData& program,
                                          const CPDF_IntervalSet& domain, const CPDF_IntervalSet& range) {
    GLOB_Object stream = doc.NewStream(program, GLOB_Object());
    // A program that does not compile throws here, before the sets are taken and the dictionary
    // entries are written.
    Compile(stream.GetStreamData());
    m_domain = domain;
    m_range = range;
    GLOB_Object dict = stream.GetStreamDict();
    dict.PutKey("Range", range.ToObject(&doc));
    dict.PutKey("Domain", domain.ToObject(&doc));
    dict.PutInteger("FunctionType", 4);
    return stream;
}

// The calculator appends to its byte code, so this must run once per Core; a second call would add
// another program behind the first.
void CPDF_PSFunction::Core::Compile(const GLOB_StreamData& program) {
    if (!m_calculator.Compile(program)) {
        std::string text = "Error parsing PS function: " + m_calculator.GetError();
        throw CPDF_Exception(1128008, text.c_str(), __FILE__, __LINE__);
    }
}

CPDF_PSFunction::CPDF_PSFunction() {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    m_object = Sub().Create(scratch, GLOB_StreamData(std::string("{ }")), CPDF_IntervalSet(), CPDF_IntervalSet());
}

CPDF_PSFunction::CPDF_PSFunction(GLOB_Doc& doc, const GLOB_StreamData& program, const CPDF_IntervalSet& domain,
                                 const CPDF_IntervalSet& range) {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    m_object = Sub().Create(doc, program, domain, range);
}

CPDF_PSFunction::CPDF_PSFunction(GLOB_Doc& doc, const char* program, const CPDF_IntervalSet& domain,
                                 const CPDF_IntervalSet& range) {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    m_object = Sub().Create(doc, GLOB_StreamData(std::string(program ? program : "")), domain, range);
}

CPDF_PSFunction::CPDF_PSFunction(const GLOB_Object& obj) {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    Core& core = Sub();
    std::string message;
    // Checked before compiling, so a stream with bad common entries is reported with its own
    // message and not as a parse error.
    if (!ValidateCommonEntries(obj, 4, GLOB_TypeStream, true, core.m_domain, core.m_range, message))
        throw CPDF_Exception(1128008, message.c_str(), __FILE__, __LINE__);
    m_object = obj;
    core.Compile(obj.GetStreamData());
}

void CPDF_PSFunction::EvaluatePoints(const double* in, double* out, int count) const {
    Core& core = Sub();
    const int m = GetInputCount();
    const int n = GetOutputCount();
    CPDF_PSCalculatorStack& stack = core.m_stack;
    for (int k = 0; k < count; ++k) {
        stack.Reset();
        // Inputs are pushed in order, which leaves the last one on top; point k starts at k * m.
        for (int i = 0; i < m; ++i) stack.Push(CPDF_PSCode::Fixed(in[static_cast<ptrdiff_t>(k) * m + i]));
        core.m_calculator.Run(stack);
        const int d = stack.Count();
        const int f = n < d ? n : d;
        // The results are the topmost entries, written from the deepest up. With n = 2 and a stack
        // of 7 8 9, f is 2 and out gets 8, then 9; the 7 is ignored.
        for (int i = 0; i < f; ++i)
            out[static_cast<ptrdiff_t>(k) * n + i] = CPDF_PSCalculatorStack::GetNumber(stack.At(f - 1 - i));
        // Tested after the copy, so the values that were found are already in out when this
        // throws.
        if (d < n)
            GLIB_THROW(CPDF_Exception, 1128018,
                       "Insufficient number of return values from PSCalcualator function.  Expected "
                           << n << ", found " << d);
    }
}

int CPDF_PSFunction::CountResults(const double* in) const {
    Core& core = Sub();
    CPDF_PSCalculatorStack& stack = core.m_stack;
    stack.Reset();
    for (int i = 0, m = GetInputCount(); i < m; ++i) stack.Push(CPDF_PSCode::Fixed(in[i]));
    core.m_calculator.Run(stack);
    return stack.Count();
}

bool CPDF_PSFunction::IsEqual(const CPDF_PSFunction& other) const {
    return Sub().m_calculator.IsEqual(other.Sub().m_calculator) && Sub().m_domain == other.Sub().m_domain &&
           GetRangeSet() == other.GetRangeSet();
}

std::ostream& CPDF_PSFunction::Dump(std::ostream& os) const {
    os << GetName() << " Function\n";
    os << "Domain: " << Sub().m_domain << "\n";
    os << "Range: " << GetRangeSet() << "\n";
    return os;
}
