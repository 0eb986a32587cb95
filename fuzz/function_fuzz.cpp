// Reads an arbitrary PDF-syntax object (a dictionary, an array, or a
// dictionary followed by "stream" and data) as a PDF function and evaluates
// it at a few points: every run ends with results or an error exception.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../pdflib/tests/CPDF/CPDF_TestObjects.h"
#include "CPDF/CPDF_Function.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "FUZZ_Support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        GLOB_Object obj;
        std::string::size_type cut = text.find("stream");
        if (cut != std::string::npos)
            obj = cpdf_test::Stream(doc, text.substr(0, cut), text.substr(cut + 6));
        else
            obj = cpdf_test::Obj(doc, text);
        CPDF_Function f(obj);
        const int m = f.GetNumInputs(), n = f.GetNumOutputs();
        if (m > 64 || n > 64) return 0;
        const double probes[] = {-1, 0, 0.25, 0.5, 1, 2, 1e9};
        std::vector<double> in(static_cast<size_t>(m > 0 ? m : 1)), out(static_cast<size_t>(n > 0 ? n : 1));
        for (double p : probes) {
            for (double& x : in) x = p;
            f.Evaluate(in.data(), out.data(), 1);
        }
        std::string dump;
        {
            std::ostringstream os;
            f.Dump(os);
            dump = os.str();
        }
        (void)(f == CPDF_Function(obj));
    } catch (const GLIB_Exception&) {
    }
    return 0;
}
