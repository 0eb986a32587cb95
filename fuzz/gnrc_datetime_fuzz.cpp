// Date texts from documents: any byte string either parses or gives the
// parse error, and a parsed time prints and reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GLIB/GLIB_Exception.h"
#include "GNRC/GNRC_DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        GNRC_DateTime d(text);
        GNRC_DateTime back(d.FormatISO(0));
        if (back.Compare(d) != 0) std::abort();
        d.Format(GNRC_DateTimeLocal);
    } catch (const GNRC_Exception& e) {
        if (e.GetCode() != 1206002) std::abort();
    }
    return 0;
}
