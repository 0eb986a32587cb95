// PDF object syntax: a text either parses into one object or is refused with
// one of the parser's codes. A parsed object, written out, parses again, and
// writing that gives the same text; a copy into another document compares
// deeply equal to the original.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectWriter.h"
#include "GLOB/GLOB_StreamData.h"

namespace {

std::string Write(const GLOB_Object& o) {
    GLOB_StreamData out;
    GLOB_ObjectWriter w(out);
    w.WriteObject(o);
    w.Finish();
    return out.ReadRaw();
}

bool ExpectedObjectError(int code) {
    return code == 1151001 || code == 1151002 || code == 1151014 || code == 1151043;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    GLOB_Doc a = GLOB_Memory_Impl::NewDoc();
    GLOB_Object obj;
    try {
        obj = a.ParseObject(text, static_cast<int>(size % 4 == 0 ? 0 : 1 | 2 | 16 | 32));
    } catch (const GLIB_Exception& e) {
        if (!ExpectedObjectError(e.GetCode())) std::abort();
        return 0;
    }
    GLOB_Doc b = GLOB_Memory_Impl::NewDoc();
    GLOB_Object copy = b.Copy(obj, 0);
    if (!GLOB_Object::IsEqual(obj, copy)) std::abort();
    if (obj.GetType() == GLOB_TypeMark) return 0;  // marks have no written form
    std::string once = Write(obj);
    GLOB_Object again;
    try {
        again = b.ParseObject(once);
    } catch (const GLIB_Exception&) {
        std::abort();
    }
    if (Write(again) != once) std::abort();
    return 0;
}
