/*
 * Forwards page acquiring, releasing and drawing to entries of the host's PDModel table. Each
 * wrapper looks its entry up through Entry on every call and runs it inside Translated, which
 * turns a host error into the binding's own exception. Nothing is cached between calls, and a page
 * obtained from AcquirePage stays the caller's to give back through ReleasePage.
 */
#include "PRND/iPRND_HostCalls.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"
#include "PDFL/PDFL_ExceptionHandler.h"

namespace {
template <class Proc>
Proc Entry(ASUns32 selector) {
    // A missing table and a missing entry both leave proc null, so they end in the same exception,
    // which names the selector.
    const HOST_Table* table = HOST_Kernel::FindTable("PDModel", HOST_PDMODEL_VERSION);
    Proc proc = table ? table->GetAs<Proc>(selector) : nullptr;
    if (!proc) GLIB_THROW(PRND_Exception, 1603001, "Host call missing: PDModel selector " << selector);
    return proc;
}

// A host error leaves these calls as the binding's exception (through the
// installed raiser), like every other host call, never as a raw host error.
template <class F>
auto Translated(F f, const char* file, int line) -> decltype(f()) {
    try {
        return f();
    } catch (const HOST_Exception& e) {
        // The installed raiser gets the first chance to throw. With none installed, or if it
        // returns, the throw below still ends the handler, with the host's code in its text.
        if (PDFL_Raiser raiser = PDFL_ExceptionHandler::GetRaiser()) raiser(e.GetCode(), file, line);
        GLIB_OStringStream os;
        os << "Host error " << e.GetCode() << " while rendering";
        throw PRND_Exception(1603001, os.str().c_str(), file, line);
    }
}
}  // namespace

PDPage iPRND_HostCalls::AcquirePage(PDDoc doc, ASInt32 index) {
    return Translated([&] { return Entry<HOST_PROC_PDDocAcquirePage>(HOST_SEL_PDDocAcquirePage)(doc, index); },
                      __FILE__, __LINE__);
}

void iPRND_HostCalls::ReleasePage(PDPage page) {
    Translated([&] { Entry<HOST_PROC_PDPageRelease>(HOST_SEL_PDPageRelease)(page); }, __FILE__, __LINE__);
}

void iPRND_HostCalls::DrawContents(PDPage page, const PDDrawParamsRec* params) {
    Translated([&] { Entry<HOST_PROC_PDPageDrawContentsWithParams>(HOST_SEL_PDPageDrawContentsWithParams)(page, params); },
               __FILE__, __LINE__);
}

void iPRND_HostCalls::DrawCosObj(CosObj object, const PDDrawParamsRec* params) {
    Translated([&] { Entry<HOST_PROC_PDDrawCosObjWithParams>(HOST_SEL_PDDrawCosObjWithParams)(object, params); },
               __FILE__, __LINE__);
}
