// Small plug-ins that misbehave on purpose, built from one source:
// - VornTestCrash (VORN_TEST_CRASH): a real fault of the processor (a write
//   to a page that may only be read) or an abort, in a menu command ("Segv",
//   "Abort") or, when the environment variable VORN_TEST_CRASH is "start-up",
//   in its initialisation; and a menu command ("Interrupt") that interrupts
//   the host as Ctrl-C does;
// - VornTestStray (VORN_TEST_STRAY): registers a tool at initialisation and
//   leaves it registered when it is unloaded, as a careless plug-in does.
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVToolObj.h"
#include "XCHG/XCHG_MenuItem.h"
#include "XCHG/XCHG_Plugin.h"
#include "XCHG/XCHG_StartUp.h"

namespace {

// Writes to a page of memory that may only be read: the processor faults.
void WriteToReadOnlyMemory() {
    long size = ::sysconf(_SC_PAGESIZE);
    void* page = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) std::abort();
    *static_cast<volatile char*>(page) = 1;
    ::munmap(page, static_cast<size_t>(size));
}

#ifdef VORN_TEST_CRASH
class CrashPlugin : public XCHG_Plugin {
public:
    const char* GetName() override { return "VORN_TestCrash"; }
    ASInt32 GetRequiredAcrobatVersion() override { return 0x60000; }
    ASBool Initialize() override {
        const char* when = std::getenv("VORN_TEST_CRASH");
        if (when && std::strcmp(when, "start-up") == 0) WriteToReadOnlyMemory();
        return 1;
    }
    void InitializeFinished() override {
        m_segv.Create(10040, "Segv", 0, 0, 0);
        m_abort.Create(10041, "Abort", 0, 0, 0);
        m_interrupt.Create(10042, "Interrupt", 0, 0, 0);
        AVMenu tools = XCHG_AVMenubarAcquireMenuByName(XCHG_AVAppGetMenubar(), "Tools");
        for (XCHG_AVMenuItemObj* item : {&m_segv, &m_abort, &m_interrupt})
            XCHG_AVMenuAddMenuItem(tools, item->GetItem(), APPEND_MENUITEM);
        XCHG_AVMenuRelease(tools);
    }
    ASBool Unload() override {
        m_segv.Remove();
        m_abort.Remove();
        m_interrupt.Remove();
        return 1;
    }
    void Segv() { WriteToReadOnlyMemory(); }
    void Abort() { std::abort(); }
    void Interrupt() { std::raise(SIGINT); }

private:
    XCHG_MenuItem<CrashPlugin> m_segv{this, &CrashPlugin::Segv};
    XCHG_MenuItem<CrashPlugin> m_abort{this, &CrashPlugin::Abort};
    XCHG_MenuItem<CrashPlugin> m_interrupt{this, &CrashPlugin::Interrupt};
};

XCHG_Plugin* GetFaultsPlugin() {
    static CrashPlugin plugin;
    return &plugin;
}
#endif

#ifdef VORN_TEST_STRAY
class StrayTool : public XCHG_AVToolObj {
public:
    ASAtom GetType() override { return PDFL_ASAtomFromString("VORN:StrayTool"); }
};

class StrayPlugin : public XCHG_Plugin {
public:
    const char* GetName() override { return "VORN_TestStray"; }
    ASInt32 GetRequiredAcrobatVersion() override { return 0x60000; }
    ASBool Initialize() override {
        m_tool.Register();
        return 1;
    }
    // The tool stays registered: its object goes only when the process ends.
    ASBool Unload() override { return 1; }

private:
    StrayTool m_tool;
};

XCHG_Plugin* GetFaultsPlugin() {
    static StrayPlugin plugin;
    return &plugin;
}
#endif

}  // namespace

XCHG_PLUGIN_MODULE(GetFaultsPlugin)
