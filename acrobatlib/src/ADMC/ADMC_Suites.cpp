/*
 * Fetches the ADM suites through the host's basic suite into global pointers, and sets up the
 * resource module and modal parent that dialogs run under. Acquiring fills the pointers and then
 * replaces the single global context; releasing ends the context first and the suites after it.
 * Host procedures are looked up at each use, and a missing one is skipped.
 */
#include "ADMC/ADMC_Suites.h"

#include <new>

#include "UI/UI_AcroView.h"
#include "UI/UI_Win.h"
#include "XCHG/XCHG_HostTables.h"

SPPluginRef sADMPluginRef = 0;
// The suite pointers start null and are filled by ADMC_AcquireSuites through the table in Slots.
const ADMBasicSuite7* sADMBasic = nullptr;
const ADMDialogSuite7* sADMDialog = nullptr;
const ADMItemSuite6* sADMItem = nullptr;
const ADMListSuite3* sADMList = nullptr;
const ADMEntrySuite5* sADMEntry = nullptr;
const ADMImageSuite2* sADMImage = nullptr;
const ADMIconSuite2* sADMIcon = nullptr;
const ADMDialogGroupSuite3* sADMDialogGroup = nullptr;
const ADMDrawerSuite4* sADMDrawer = nullptr;
const ADMNotifierSuite2* sADMNotifier = nullptr;
const ADMTrackerSuite1* sADMTracker = nullptr;
const ADMHierarchyListSuite3* sADMHierarchyList = nullptr;
const ADMListEntrySuite4* sADMListEntry = nullptr;
const ADMWinHostSuite4* sADMWinHost = nullptr;

namespace {

StADMResourceContext* g_context = nullptr;

struct SuiteSlot {
    const char* name;
    ASInt32 version;
    const void** pointer;
};

// One table serves acquiring and releasing, so names and versions match. The loops stop at the
// null name, so a new suite goes before that last row.
const SuiteSlot* Slots() {
    static const SuiteSlot slots[] = {
        {"ADM Basic Suite", 7, reinterpret_cast<const void**>(&sADMBasic)},
        {"ADM Dialog Suite", 7, reinterpret_cast<const void**>(&sADMDialog)},
        {"ADM Item Suite", 6, reinterpret_cast<const void**>(&sADMItem)},
        {"ADM List Suite", 3, reinterpret_cast<const void**>(&sADMList)},
        {"ADM Entry Suite", 5, reinterpret_cast<const void**>(&sADMEntry)},
        {"ADM Image Suite", 2, reinterpret_cast<const void**>(&sADMImage)},
        {"ADM Icon Suite", 2, reinterpret_cast<const void**>(&sADMIcon)},
        {"ADM Dialog Group Suite", 3, reinterpret_cast<const void**>(&sADMDialogGroup)},
        {"ADM Drawer Suite", 4, reinterpret_cast<const void**>(&sADMDrawer)},
        {"ADM Notifier Suite", 2, reinterpret_cast<const void**>(&sADMNotifier)},
        {"ADM Tracker Suite", 1, reinterpret_cast<const void**>(&sADMTracker)},
        {"ADM Hierarchy List Suite", 3, reinterpret_cast<const void**>(&sADMHierarchyList)},
        {"ADM List Entry Suite", 4, reinterpret_cast<const void**>(&sADMListEntry)},
        {"ADM Win Host Suite", 4, reinterpret_cast<const void**>(&sADMWinHost)},
        {nullptr, 0, nullptr}};
    return slots;
}

// Null when the host table is missing; callers test the result before using it.
template <class Proc>
Proc SweetPea(ASUns32 selector) {
    const HOST_Table* table = XCHG_HostTables::s_sweetPea;
    return table ? table->GetAs<Proc>(selector) : nullptr;
}

const UI_SPBasicSuite* BasicSuite() {
    auto get = SweetPea<HOST_PROC_AVSweetPeaGetBasicSuite>(HOST_SEL_AVSweetPeaGetBasicSuite);
    return get ? get() : nullptr;
}

}  // namespace

// Saves the present resource access and modal parent, then sets its own. Since the destructor puts
// the saved values back, contexts must end in the reverse order of their creation.
StADMResourceContext::StADMResourceContext(AVDoc doc, HMODULE module)
    : m_resourceModule(0), m_savedAccess(0), m_savedParent(0) {
    if (auto get = SweetPea<HOST_PROC_AVSweetPeaGetResourceAccess>(HOST_SEL_AVSweetPeaGetResourceAccess))
        get(sADMPluginRef, &m_savedAccess);
    if (sADMWinHost) {
        m_savedParent = sADMWinHost->GetModalParent();
        // Without a given document the active one decides which window becomes the modal parent.
        if (!doc && XCHG_HostTables::s_acroView) {
            if (auto active = XCHG_HostTables::s_acroView->GetAs<HOST_PROC_AVAppGetActiveDoc>(HOST_SEL_AVAppGetActiveDoc))
                doc = active();
        }
        HWND parent = 0;
        if (XCHG_HostTables::s_win) {
            if (auto modalParent = XCHG_HostTables::s_win->GetAs<HOST_PROC_WinAppGetModalParent>(HOST_SEL_WinAppGetModalParent))
                parent = modalParent(doc);
        }
        sADMWinHost->SetModalParent(parent);
    }
    // A null module means this plug-in's own.
    m_resourceModule = module ? module : XCHG_GetModuleInstance();
    if (auto set = SweetPea<HOST_PROC_AVSweetPeaSetResourceAccess>(HOST_SEL_AVSweetPeaSetResourceAccess))
        set(sADMPluginRef, m_resourceModule);
}

StADMResourceContext::~StADMResourceContext() {
    if (auto set = SweetPea<HOST_PROC_AVSweetPeaSetResourceAccess>(HOST_SEL_AVSweetPeaSetResourceAccess))
        set(sADMPluginRef, m_savedAccess);
    if (sADMWinHost) sADMWinHost->SetModalParent(m_savedParent);
}

// The plug-in reference and the suites must come before the context, whose constructor uses both.
// Each call needs a matching ADMC_ReleaseSuites, as the dialog objects do.
StADMResourceContext* ADMC_AcquireSuites() {
    if (auto get = SweetPea<HOST_PROC_AVSweetPeaGetPluginRef>(HOST_SEL_AVSweetPeaGetPluginRef))
        sADMPluginRef = get(XCHG_GetExtensionID());
    for (const SuiteSlot* s = Slots(); s->name; ++s)
        if (const UI_SPBasicSuite* basic = BasicSuite()) basic->AcquireSuite(s->name, s->version, s->pointer);
    // The old context ends before the new one begins. Otherwise the new one would save the old
    // one's settings, and deleting the old one would then undo the new.
    if (g_context) {
        StADMResourceContext* old = g_context;
        g_context = nullptr;
        delete old;
    }
    // Without memory this gives null, and the suites stay acquired without a context.
    g_context = new (std::nothrow) StADMResourceContext(0, 0);
    return g_context;
}

void ADMC_ReleaseSuites() {
    // Comes before the suites are released, because the context's destructor still calls the
    // window host suite.
    if (g_context) {
        StADMResourceContext* old = g_context;
        g_context = nullptr;
        delete old;
    }
    for (const SuiteSlot* s = Slots(); s->name; ++s)
        if (const UI_SPBasicSuite* basic = BasicSuite()) basic->ReleaseSuite(s->name, s->version);
}

// Only the low 16 bits of the host's answer count, so 0x10000 would read as false. A missing host
// procedure also gives false.
bool ADMC_IsADMAvailable() {
    auto available = SweetPea<HOST_PROC_AVSweetPeaIsADMAvailable>(HOST_SEL_AVSweetPeaIsADMAvailable);
    return available && (static_cast<ASUns16>(available()) != 0);
}

// Null before the first acquisition and after a release; the caller does not own the result.
StADMResourceContext* ADMC_GetGlobalResourceContext() { return g_context; }
