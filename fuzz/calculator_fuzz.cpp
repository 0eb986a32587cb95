// Compiles arbitrary program text as a PostScript-calculator function and
// evaluates it on arbitrary inputs, directly and as a type-4 function: every
// run ends with results or an error exception.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_PSCalculator.h"
#include "CPDF/CPDF_PSCalculatorStack.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"
#include "FUZZ_Support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    if (size < 2) return 0;
    const int m = data[0] % 5;        // inputs
    const int n = data[1] % 4 + 1;    // outputs of the type-4 function
    size_t pos = 2;
    std::vector<double> inputs(static_cast<size_t>(m), 0.0);
    for (int i = 0; i < m && pos + 8 <= size; ++i, pos += 8) std::memcpy(&inputs[static_cast<size_t>(i)], data + pos, 8);
    std::string program(reinterpret_cast<const char*>(data + pos), size - pos);

    // The calculator on its own.
    try {
        CPDF_PSCalculator calc;
        if (calc.Compile(program)) {
            CPDF_PSCalculatorStack stack;
            for (double x : inputs) stack.Push(CPDF_PSCode::Fixed(x));
            calc.Run(stack);
            for (int d = 0; d < stack.Count(); ++d)
                if (stack.At(d).IsNumeric()) (void)CPDF_PSCalculatorStack::GetNumber(stack.At(d));
        }
    } catch (const GLIB_Exception&) {
    }

    // The same program as a type-4 function.
    try {
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        GLOB_Object dict = doc.NewDict(4);
        dict.PutInteger("FunctionType", 4);
        GLOB_Object domain = doc.NewArray(2 * m);
        for (int i = 0; i < m; ++i) {
            domain.PutAt(2 * i, doc.NewReal(-1e6));
            domain.PutAt(2 * i + 1, doc.NewReal(1e6));
        }
        dict.PutKey("Domain", domain);
        GLOB_Object range = doc.NewArray(2 * n);
        for (int i = 0; i < n; ++i) {
            range.PutAt(2 * i, doc.NewReal(-1e9));
            range.PutAt(2 * i + 1, doc.NewReal(1e9));
        }
        dict.PutKey("Range", range);
        CPDF_Function f(doc.NewStream(GLOB_StreamData(program), dict));
        std::vector<double> in = inputs, out(static_cast<size_t>(n) * 2);
        in.resize(static_cast<size_t>(m) * 2, 0.5);
        f.Evaluate(in.data(), out.data(), m > 0 ? 2 : 1);
    } catch (const GLIB_Exception&) {
    }
    return 0;
}
