/*
 * Holds the host's function tables and makes the few exception calls that go to the host directly.
 * ImportFrom asks the Core table it receives for newer tables by name and passes them to
 * SetTables, which fills the static pointers that the call wrappers read. Raise and the frame
 * functions use s_core without a null test, so the tables must be set first.
 */
#include "PDFL/PDFL_HostTables.h"

#include <cstdlib>
#include <initializer_list>

#include "HOST/HOST_Core.h"

const HOST_Table* PDFL_HostTables::s_core = nullptr;
const HOST_Table* PDFL_HostTables::s_acroSupport = nullptr;
const HOST_Table* PDFL_HostTables::s_cos = nullptr;
const HOST_Table* PDFL_HostTables::s_pdModel = nullptr;
const HOST_Table* PDFL_HostTables::s_asExtra = nullptr;
const HOST_Table* PDFL_HostTables::s_docWarnings = nullptr;
ASRestoreProc PDFL_HostTables::s_restore = nullptr;

void PDFL_HostTables::SetTables(const HOST_Table* core, const HOST_Table* acroSupport, const HOST_Table* cos,
                                const HOST_Table* pdModel, const HOST_Table* asExtra) {
    s_core = core;
    s_acroSupport = acroSupport;
    s_cos = cos;
    s_pdModel = pdModel;
    s_asExtra = asExtra;
}

namespace {

// The first table the host yields wins, so the order of the list sets the preference: with
// 0x70000, 0x60000, 0x50000 and a host that has only the last, the third try succeeds. Null means
// that no version matched or that Core lacks one of the two lookup procedures.
const HOST_Table* Lookup(const HOST_Table* core, const char* name, std::initializer_list<ASUns32> versions) {
    auto atomOf = core->GetAs<HOST_PROC_ASAtomFromString>(HOST_SEL_ASAtomFromString);
    auto getHFT = core->GetAs<HOST_PROC_ASExtensionMgrGetHFT>(HOST_SEL_ASExtensionMgrGetHFT);
    if (!atomOf || !getHFT) return nullptr;
    ASAtom atom = atomOf(name);
    for (ASUns32 v : versions)
        if (const HOST_Table* t = getHFT(atom, v)) return t;
    return nullptr;
}

}  // namespace

bool PDFL_HostTables::ImportFrom(const HOST_Table* core) {
    if (!core) return false;
    const HOST_Table* acroSupport = Lookup(core, "AcroSupport", {0x70000, 0x60000, 0x50000, 0x40000, 0x20002});
    const HOST_Table* newCore = Lookup(core, "Core", {0x50000, 0x40000, 0x20000});
    const HOST_Table* cos = Lookup(core, "Cos", {0x70000, 0x60000, 0x50000, 0x40000, 0x20002});
    const HOST_Table* pdModel = Lookup(core, "PDModel", {0x70000, 0x60000, 0x50000, 0x40000, 0x20002});
    const HOST_Table* asExtra = Lookup(core, "ASExtra", {0x70000, 0x60000, 0x50000});
    // The lookups above fill only locals, so a failure here leaves the static pointers untouched.
    // asExtra is not tested and may be stored as null.
    if (!acroSupport || !newCore || !cos || !pdModel) return false;
    SetTables(newCore, acroSupport, cos, pdModel, asExtra);
    ImportDocWarnings(newCore);
    return true;
}

void PDFL_HostTables::ImportDocWarnings(const HOST_Table* core) {
    s_docWarnings = core ? Lookup(core, "DocWarnings", {0x10000}) : nullptr;
}

void PDFL_HostTables::Raise(ASErrorCode code) {
    s_core->GetAs<HOST_PROC_ASRaise>(HOST_SEL_ASRaise)(code);
    std::abort();  // the host's raise does not return
}

// Each push needs one matching PopFrame; iPDFL_InFrame pops on the normal path and in both of its
// handlers.
void PDFL_HostTables::PushFrame(void* environment) {
    s_core->GetAs<HOST_PROC_ASPushExceptionFrame>(HOST_SEL_ASPushExceptionFrame)(environment, s_restore);
}

void PDFL_HostTables::PopFrame() { s_core->GetAs<HOST_PROC_ASPopExceptionFrame>(HOST_SEL_ASPopExceptionFrame)(); }

ASErrorCode PDFL_HostTables::GetExceptionErrorCode() {
    return s_core->GetAs<HOST_PROC_ASGetExceptionErrorCode>(HOST_SEL_ASGetExceptionErrorCode)();
}

#include "PDFL/iPDFL_Call.h"

// The throw keeps a wrapper from handing back its value-initialised result as if the host call had
// succeeded.
void iPDFL_RaiserReturned(const char* file, int line) {
    throw GLIB_Exception(1127011, "The error raiser returned instead of throwing", file, line);
}
