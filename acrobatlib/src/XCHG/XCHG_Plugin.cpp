/*
 * Connects the host's plug-in life cycle to one registered XCHG_Plugin object. The handshake hands
 * over four procedures; the import stage registers two more for the notifications of finished
 * start-up and coming quit. Each procedure enters through XCHG_Guard, finds the object with
 * WithPlugin and runs a Private stage or virtual operation on it. The Private stages do the
 * framework's own work around the plug-in's overrides, and PrivateUnload takes back what the
 * import stage registered.
 */
#include "XCHG/XCHG_Plugin.h"

#include <cctype>
#include <cstring>

#include "GLIB/GLIB_String.h"
#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "UI/UI_Types.h"
#include "WIN32/WIN32_Resources.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_Report.h"
#include "XCHG/XCHG_StartUp.h"
#include "XCHG/XCHG_TraceLog.h"

namespace {

// A function-local static, so the slot exists even when a plug-in object is constructed during
// static initialisation.
XCHG_Plugin*& Registered() {
    static XCHG_Plugin* plugin = nullptr;
    return plugin;
}

void StartUpAlert(const char* text) { XCHG_AVAlert(ALERT_WARNING, text, "OK", nullptr, nullptr, 1); }

bool EndsWithApi(const char* name, size_t length) {
    // A name that is only ".api" is refused, so stripping the ending never leaves an empty name.
    if (length <= 4) return false;
    const char* tail = name + length - 4;
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'a' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'p' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 'i';
}

}  // namespace

XCHG_Plugin::XCHG_Plugin()
    : m_didInitializeRegistered(0),
      m_willQuitRegistered(0),
      m_initialized(0),
      m_didInitializeCallback(0),
      m_willQuitCallback(0) {
    // The first object stays registered; a further one only raises the alert and gets no
    // life-cycle calls.
    if (Registered()) {
        StartUpAlert("You must only define one object derived from XCHG_Plugin");
        return;
    }
    Registered() = this;
}

XCHG_Plugin::~XCHG_Plugin() {
    // An object that was never registered must not clear the slot of the one that is.
    if (Registered() == this) Registered() = nullptr;
}

ASBool XCHG_Plugin::ExportHFTs() { return 1; }
ASInt32 XCHG_Plugin::GetRequiredAcrobatVersion() { return 0; }
ASBool XCHG_Plugin::PreInitialize() { return 1; }
ASBool XCHG_Plugin::ImportReplaceAndRegister() { return 1; }
ASBool XCHG_Plugin::Initialize() { return 1; }
void XCHG_Plugin::InitializeFinished() {}
void XCHG_Plugin::AppWillQuit() {}
ASBool XCHG_Plugin::Unload() { return 1; }

ASBool XCHG_Plugin::Handshake(ASUns32 handshakeVersion, void* handshakeData) {
    if (handshakeVersion != 0x20000 || !handshakeData) {
        StartUpAlert("XCHG_Plugin::Handshake: Unexpected handshake version");
        return 0;
    }
    auto* data = static_cast<UI_HandshakeDataV2*>(handshakeData);
    ASExtension extension = XCHG_GetExtensionID();
    // The name comes from the concrete class. The two notification callbacks are not made here but
    // in PrivateImportReplaceAndRegister.
    data->extensionName = PDFL_ASAtomFromString(GetName());
    data->exportHFTsCallback = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_ExportHFTsProc));
    data->importReplaceAndRegisterCallback =
        PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_ImportReplaceAndRegisterProc));
    data->initCallback = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_InitProc));
    data->unloadCallback = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_UnloadProc));
    return 1;
}

ASInt32 XCHG_Plugin::GetAcrobatVersion() {
    AVTVersionNumPart major = 0, minor = 0;
    XCHG_AVAppGetVersion(&major, &minor);
    // Major goes into the high half and minor into the low half: 7 and 5 give 7 * 65536 + 5 =
    // 458757. The 16-bit unsigned casts keep a sign extension of minor from spilling into the
    // major half.
    return static_cast<ASInt32>((static_cast<ASUns32>(static_cast<ASUns16>(major)) << 16) |
                                static_cast<ASUns16>(minor));
}

std::string XCHG_Plugin::GetModuleName() {
    char name[260] = {};
    PDFL_ASExtensionGetFileName(XCHG_GetExtensionID(), name, sizeof name);
    size_t length = std::strlen(name);
    // The name is cut in place: "Merge.API" becomes "Merge".
    if (EndsWithApi(name, length)) name[length - 4] = '\0';
    return name;
}

std::string XCHG_Plugin::GetModuleFolder() {
    char fileName[256] = {};
    PDFL_ASExtensionGetFileName(XCHG_GetExtensionID(), fileName, sizeof fileName);
    char path[260] = {};
    HMODULE module = GetModuleHandleA(fileName);
    // Without a loaded module of that name or a path for it, the folder is empty.
    if (!module || GetModuleFileNameA(module, path, sizeof path) == 0) return std::string();
    ASFileSys fileSys = PDFL_ASGetDefaultFileSys();
    ASPathName pathName =
        PDFL_ASFileSysCreatePathName(fileSys, PDFL_ASAtomFromString("Cstring"), path, nullptr);
    std::string text;
    try {
        char* diPath = PDFL_ASFileSysDIPathFromPath(fileSys, pathName, 0);
        if (diPath) {
            text = diPath;
            PDFL_ASfree(diPath);
        }
    } catch (...) {
        PDFL_ASFileSysReleasePath(fileSys, pathName);
        throw;
    }
    PDFL_ASFileSysReleasePath(fileSys, pathName);
    size_t cut = std::strlen(fileName);
    // The folder is what remains after cutting the file name's length from the end:
    // "/Plugins/Merge.api" less 9 characters leaves "/Plugins/". A text no longer than the name
    // becomes empty.
    text.resize(text.size() > cut ? text.size() - cut : 0);
    return text;
}

ASBool XCHG_Plugin::PrivateImportReplaceAndRegister() {
    XCHG_DebugWindowHFT = PDFL_ASExtensionMgrGetHFT(PDFL_ASAtomFromString("ADBE_DebuggerWindow"), 1);
    // The second name is tried only when the first gives no table; the pointer stays null if
    // neither does.
    if (!XCHG_DebugWindowHFT)
        XCHG_DebugWindowHFT = PDFL_ASExtensionMgrGetHFT(PDFL_ASAtomFromString("ADBE:DebugWindow"), 1);
    ASExtension extension = XCHG_GetExtensionID();
    // The callback is kept in a member because unregistering needs the same one again.
    m_didInitializeCallback =
        PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_InitializeFinishedProc));
    XCHG_AVAppRegisterNotification(AVAppDidInitializeNSEL, extension, m_didInitializeCallback, nullptr);
    m_didInitializeRegistered = 1;
    m_willQuitCallback = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_AppWillQuitProc));
    XCHG_AVAppRegisterNotification(AVAppWillQuitNSEL, extension, m_willQuitCallback, nullptr);
    m_willQuitRegistered = 1;
    // The plug-in's own stage comes last, with both notifications already registered whatever it
    // answers.
    return ImportReplaceAndRegister();
}

ASBool XCHG_Plugin::PrivateInitialize() {
    XCHG_InstallReportHooks();
    // The framework's report hooks and resource modules are set up before the version check and
    // the plug-in's own code.
    XCHG_GetLocaleModule().Reset();
    ASInt32 required = GetRequiredAcrobatVersion();
    ASInt32 current = GetAcrobatVersion();
    // Packed versions compare as plain integers because major fills the high half: 7.0 is 458752
    // and 6.5 is 393221. The default requirement of 0 lets the host pass.
    if (required > current) {
        char fileName[260] = {};
        PDFL_ASExtensionGetFileName(XCHG_GetExtensionID(), fileName, sizeof fileName);
        char text[512];
        // Minor is printed with two digits, so a packed 7 and 5 reads "7.05".
        GLIB_snprintf(text, sizeof text, "The plug-in %s requires pdfhost version %d.%02d or newer.", fileName,
                      static_cast<int>(static_cast<ASUns32>(required) >> 16),
                      static_cast<int>(static_cast<ASUns32>(required) & 0xFFFF));
        StartUpAlert(text);
        return 0;
    }
    ASBool ok = PreInitialize();
    // A zero from PreInitialize ends the stage, and Initialize is not run.
    if (!ok) return ok;
    return Initialize();
}

void XCHG_Plugin::PrivateInitializeFinished() {
    // Set before the override runs, so IsInitialized already answers true inside it.
    m_initialized = 1;
    InitializeFinished();
}

void XCHG_Plugin::PrivateAppWillQuit() {
    AppWillQuit();
    // Cleared after the override, which can still see the plug-in as initialised.
    m_initialized = 0;
}

ASBool XCHG_Plugin::PrivateUnload() {
    // The override runs first, with the notifications still in place. The clean-up follows
    // whatever it answers, and that answer is returned at the end.
    ASBool result = Unload();
    ASExtension extension = XCHG_GetExtensionID();
    if (m_didInitializeRegistered) {
        // Unregistering comes before the callback is destroyed, so the host does not keep a
        // registration for a dead callback. Clearing the flag lets a second unload skip this
        // block.
        XCHG_AVAppUnregisterNotification(AVAppDidInitializeNSEL, extension, m_didInitializeCallback, nullptr);
        PDFL_ASCallbackDestroy(m_didInitializeCallback);
        m_didInitializeCallback = 0;
        m_didInitializeRegistered = 0;
    }
    if (m_willQuitRegistered) {
        XCHG_AVAppUnregisterNotification(AVAppWillQuitNSEL, extension, m_willQuitCallback, nullptr);
        PDFL_ASCallbackDestroy(m_willQuitCallback);
        m_willQuitCallback = 0;
        m_willQuitRegistered = 0;
    }
    return result;
}

XCHG_Plugin* XCHG_GetPlugin() { return Registered(); }

ASBool XCHG_HandshakeCallback(ASUns32 handshakeVersion, void* handshakeData) {
    // This stage asks the getter for the object, while the later ones use the registered pointer.
    XCHG_PluginGetter getter = XCHG_GetPluginGetter();
    XCHG_Plugin* plugin = getter ? getter() : nullptr;
    if (!plugin) {
        StartUpAlert("You have to define an object derived from XCHG_Plugin");
        return 0;
    }
    return plugin->Handshake(handshakeVersion, handshakeData);
}

namespace {
// The registered object; a stage without one does nothing and answers false.
template <class Work>
auto WithPlugin(Work work) -> decltype(work(*XCHG_GetPlugin())) {
    XCHG_Plugin* plugin = XCHG_GetPlugin();
    // Gives a zero for a stage that returns ASBool and nothing for a void one. The null pointer is
    // not followed, since decltype does not evaluate its operand.
    if (!plugin) return decltype(work(*plugin))();
    return work(*plugin);
}
}  // namespace

ASBool XCHG_ExportHFTsProc() {
    return XCHG_Guard("XCHG_Plugin", "ExportHFTs",
                                        [] { return WithPlugin([](XCHG_Plugin& p) { return p.ExportHFTs(); }); });
}

ASBool XCHG_ImportReplaceAndRegisterProc() {
    // The two strings name the class and stage for the guard; the stage's answer goes back to the
    // host.
    return XCHG_Guard("XCHG_Plugin", "PrivateImportReplaceAndRegister", [] {
        return WithPlugin([](XCHG_Plugin& p) { return p.PrivateImportReplaceAndRegister(); });
    });
}

ASBool XCHG_InitProc() {
    return XCHG_Guard("XCHG_Plugin", "PrivateInitialize", [] {
        return WithPlugin([](XCHG_Plugin& p) { return p.PrivateInitialize(); });
    });
}

ASBool XCHG_UnloadProc() {
    return XCHG_Guard("XCHG_Plugin", "PrivateUnload", [] {
        return WithPlugin([](XCHG_Plugin& p) { return p.PrivateUnload(); });
    });
}

// The client data goes unused: registration passes null, and the object is found through
// WithPlugin instead.
void XCHG_InitializeFinishedProc(void*) {
    XCHG_Guard("XCHG_Plugin", "PrivateInitializeFinished", [] {
        WithPlugin([](XCHG_Plugin& p) { p.PrivateInitializeFinished(); });
    });
}

void XCHG_AppWillQuitProc(void*) {
    XCHG_Guard("XCHG_Plugin", "PrivateAppWillQuit", [] {
        WithPlugin([](XCHG_Plugin& p) { p.PrivateAppWillQuit(); });
    });
}
