#include "PRND/iPRND_HostCalls.h"

#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"

namespace {
template <class Proc>
Proc Entry(ASUns32 selector) {
    const HOST_Table* table = HOST_Kernel::FindTable("PDModel", HOST_PDMODEL_VERSION);
    Proc proc = table ? table->GetAs<Proc>(selector) : nullptr;
    if (!proc) GLIB_THROW(PRND_Exception, 1603001, "Host call missing: PDModel selector " << selector);
    return proc;
}
}  // namespace

PDPage iPRND_HostCalls::AcquirePage(PDDoc doc, ASInt32 index) {
    return Entry<HOST_PROC_PDDocAcquirePage>(HOST_SEL_PDDocAcquirePage)(doc, index);
}

void iPRND_HostCalls::ReleasePage(PDPage page) { Entry<HOST_PROC_PDPageRelease>(HOST_SEL_PDPageRelease)(page); }

void iPRND_HostCalls::DrawContents(PDPage page, const PDDrawParamsRec* params) {
    Entry<HOST_PROC_PDPageDrawContentsWithParams>(HOST_SEL_PDPageDrawContentsWithParams)(page, params);
}

void iPRND_HostCalls::DrawCosObj(CosObj object, const PDDrawParamsRec* params) {
    Entry<HOST_PROC_PDDrawCosObjWithParams>(HOST_SEL_PDDrawCosObjWithParams)(object, params);
}
