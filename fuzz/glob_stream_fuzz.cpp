// Stream bodies through filter chains: the input's first line is a PDF
// dictionary giving Filter and DecodeParms, the rest is the raw body. The
// body is read decoded (and sought in), compared with itself and cloned;
// every run ends with the bytes or with a GLOB (1151xxx) or FILT (1130xxx)
// error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "FUZZ_Support.h"

namespace {

bool ExpectedStreamError(int code) { return code / 1000 == 1151 || code / 1000 == 1130; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t eol = input.find('\n');
    if (eol == std::string::npos) return 0;
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    try {
        GLOB_Object dict = doc.ParseObject(input.substr(0, eol));
        if (dict.GetType() != GLOB_TypeDict) return 0;
        GLOB_Object filter, parms;
        dict.Lookup("Filter", filter);
        dict.Lookup("DecodeParms", parms);
        GLOB_StreamData s(input.substr(eol + 1), filter, parms);
        GLOB_StreamReadState r = s.OpenRead(0);
        std::int64_t total = 0;
        try {
            for (int blocks = 0;; ++blocks) {
                if (blocks > 1000000) std::abort();
                FILT_FilterBuffer& b = s.Read(r);
                unsigned n = b.DataAvailable();
                if (n == 0) break;
                total += n;
                b.Consume(n);
                // Decoded output is bounded: stop reading bombs early.
                if (total > (std::int64_t(64) << 20)) break;
            }
            if (total < (std::int64_t(64) << 20)) s.Seek(r, total / 2);
        } catch (...) {
            s.CloseRead(r);
            throw;
        }
        s.CloseRead(r);
        if (total < (std::int64_t(1) << 20)) {
            if (!s.IsDataEqual(s.Clone(true))) std::abort();
        }
    } catch (const GLIB_Exception& e) {
        if (!ExpectedStreamError(e.GetCode())) std::abort();
    }
    return 0;
}
