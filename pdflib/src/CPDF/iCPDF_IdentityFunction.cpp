#include "CPDF/iCPDF_IdentityFunction.h"

#include <mutex>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {

GLOB_Object MakeIdentityFunction(GLOB_Doc doc) {
    GLOB_Object f = doc.NewDict(5, true);
    f.PutInteger("FunctionType", 2);
    GLOB_Object domain = doc.NewArray(2, false);
    domain.PutAt(0, doc.NewInteger(0));
    domain.PutAt(1, doc.NewInteger(1));
    f.PutKey("Domain", domain);
    GLOB_Object c0 = doc.NewArray(1, false), c1 = doc.NewArray(1, false);
    c0.PutAt(0, doc.NewInteger(0));
    c1.PutAt(0, doc.NewInteger(1));
    f.PutKey("C0", c0);
    f.PutKey("C1", c1);
    f.PutInteger("N", 1);
    return f;
}

}  // namespace

GLOB_Object iCPDF_SharedIdentityFunction() {
    static std::mutex lock;
    static GLOB_Object shared;
    std::lock_guard<std::mutex> guard(lock);
    // The scratch document is made again after its last user has gone; the
    // function then belongs to the new one.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    if (shared.IsNullHandle() || shared.GetImpl() != scratch.GetImpl()) shared = MakeIdentityFunction(scratch);
    return shared;
}
