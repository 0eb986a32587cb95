/*
 * Brings plug-in modules into the process and drives them through start-up and quit, over one
 * process-wide record. Load takes the entry point and the resource text out of a shared library,
 * Add gets both from its caller, and the two meet in Attach, which runs PlugInMain and the
 * handshake and lists the plug-in only when both succeed. StartUp runs three stages, each over the
 * whole list before the next begins, and Quit unloads in reverse the plug-ins that reached
 * Started. Calls into plug-ins pass through Guarded, which turns an exception into a recorded
 * failure, so the loops go on.
 */
#include "UI/UI_PluginHost.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <exception>

#include "GLIB/GLIB_OsText.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_Kernel.h"
#include "UI/UI_ADM.h"
#include "UI/UI_App.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Transcript.h"
#include "UI/iUI_State.h"
#include "WIN32/WIN32_Resources.h"

namespace {

// Adds to the public Info what stays inside the host: the dlopen handle, null for a plug-in given
// to Add, and the callbacks the handshake fills in.
struct Plugin : UI_PluginHost::Info {
    void* library = nullptr;
    UI_HandshakeDataV2 data{};
};

struct HostState {
    std::vector<Plugin> plugins;
    std::vector<std::string> failures;
    bool started = false;
    bool quit = false;
    std::vector<std::string> quitNotes;  // shown while told that the application will quit
};

HostState& TheHost() {
    static HostState state;
    return state;
}

std::string HostErrorText(ASErrorCode code) {
    char number[32];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(code));
    return HOST_Errors::GetText(code) + " (host error " + number + ")";
}

// Puts the message both in the list GetFailures returns and in the transcript. An empty who drops
// the prefix, as for steps that belong to no single plug-in.
void Fail(const std::string& who, const std::string& message) {
    std::string text = who.empty() ? message : who + ": " + message;
    TheHost().failures.push_back(text);
    iUI_Record("plugin", text, "failed");
}

// Runs a procedure of a plug-in; false (and a failure recorded) when it
// throws anything. The procedure's own answer goes to result.
template <class Call>
bool Guarded(const std::string& who, const std::string& stage, Call call) {
    try {
        call();
        return true;
    } catch (const HOST_Exception& e) {
        Fail(who, stage + " failed: " + HostErrorText(e.GetCode()));
    } catch (const std::exception& e) {
        Fail(who, stage + " failed: " + e.what());
    } catch (...) {
        Fail(who, stage + " failed with an exception of unknown type");
    }
    return false;
}

// The resources are registered first because PlugInMain already receives the module handle. When
// the start fails, that registration is taken back and the plug-in never enters the list.
bool Attach(const std::string& path, const std::string& fileName, UI_PlugInMainProc plugInMain,
            const std::string& resources, void* library, std::string& error) {
    UI_App::Initialize();
    std::string why;
    HMODULE module = WIN32_RegisterModule(GLIB_OsTextToWide(path), resources, &why);
    if (!module) {
        error = "the resources of " + fileName + " cannot be read: " + why;
        return false;
    }
    Plugin p;
    p.path = path;
    p.fileName = fileName;
    p.module = module;
    p.library = library;
    p.extension = HOST_Kernel::NewExtension(fileName);
    UI_ADM::SetPluginModule(p.extension, module);
    HOST_HandshakeRec rec = HOST_Kernel::MakeHandshakeRec(p.extension);
    UI_WindowsData windows{sizeof(UI_WindowsData), module, UI_App::GetMainWindow()};
    ASBool ok = 0;
    // Remembered so that a failure Guarded records during the next calls can be told from older
    // ones and handed back as the error.
    size_t failuresBefore = TheHost().failures.size();
    bool ran = Guarded(fileName, "PlugInMain", [&] { ok = plugInMain(0x20000, &rec, &windows); });
    // Read only after PlugInMain has run, since that is where the plug-in writes its handshake
    // procedure into the record.
    auto handshake = reinterpret_cast<UI_HandshakeProc>(HOST_Kernel::GetCallbackProc(rec.handshakeCallback));
    if (ran && ok && handshake) {
        p.data.size = sizeof(UI_HandshakeDataV2);
        ran = Guarded(fileName, "the handshake", [&] { ok = handshake(0x20000, &p.data); });
        if (ran && !ok) error = fileName + " refused the handshake";
    } else if (ran) {
        error = fileName + (ok ? " registered no handshake procedure" : " refused to start (PlugInMain)");
        ok = 0;
    }
    // A refusal has set error above and is not in the failure list. An exception left error empty
    // but lengthened the list, so its last entry, such as "x.api: PlugInMain failed: ...", becomes
    // the error.
    if (!ran || !ok) {
        if (error.empty() && TheHost().failures.size() > failuresBefore) error = TheHost().failures.back();
        if (error.empty()) error = fileName + " failed at the handshake";
        WIN32_UnregisterModule(module);
        return false;
    }
    const char* name = p.data.extensionName == ASAtomNull ? nullptr : HOST_Core::ASAtomGetString(p.data.extensionName);
    p.name = name ? name : "";
    iUI_Record("plugin", p.fileName, "loaded as " + p.name);
    TheHost().plugins.push_back(std::move(p));
    return true;
}

// A missing callback counts as success. Otherwise one message is recorded for each failure: by
// Guarded for an exception, here for a false answer.
bool RunStage(Plugin& p, ASCallback callback, const char* stage) {
    auto proc = reinterpret_cast<UI_PluginStageProc>(HOST_Kernel::GetCallbackProc(callback));
    if (!proc) return true;  // a stage the plug-in does not have
    ASBool result = 0;
    if (!Guarded(p.fileName, stage, [&] { result = proc(); })) return false;
    if (!result) Fail(p.fileName, std::string(stage) + " answered false");
    return result != 0;
}

void Unload(Plugin& p) {
    RunStage(p, p.data.unloadCallback, "unload");
}

// The unload callback runs even though the plug-in never finished starting, and its answer does
// not change the Failed state.
void FailAndUnload(Plugin& p, const char* stage) {
    p.state = UI_PluginHost::State::Failed;
    p.failure = stage;
    Unload(p);
}

}  // namespace

bool UI_PluginHost::Load(const std::string& path, std::string& error) {
    char full[PATH_MAX];
    if (!realpath(path.c_str(), full)) {
        error = "cannot find the plug-in module " + path;
        return false;
    }
    // RTLD_NOW resolves the symbols here, so a missing function shows up as a load error and not
    // in the middle of a later stage. RTLD_LOCAL keeps the module's symbols out of the lookups of
    // modules loaded after it.
    void* library = dlopen(full, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = "cannot load the plug-in module " + path + ": " + (why ? why : "unknown reason");
        return false;
    }
    void* main = dlsym(library, "PlugInMain");
    if (!main) {
        error = path + " is no plug-in module: it does not export PlugInMain";
        dlclose(library);
        return false;
    }
    std::string resources;
    // The first symbol is itself a pointer to the text, hence the two levels. Both symbols are
    // optional, and without them the resource text stays empty.
    auto text = static_cast<const char* const*>(dlsym(library, "VornModuleResources"));
    auto size = static_cast<const unsigned long*>(dlsym(library, "VornModuleResourcesSize"));
    if (text && size && *text) resources.assign(*text, *size);
    // Taken from the resolved path, so a link a.api that points to /x/b.api is listed as b.api.
    std::string fileName = full;
    size_t slash = fileName.rfind('/');
    if (slash != std::string::npos) fileName = fileName.substr(slash + 1);
    // The module stays loaded for the life of the process (its objects live until exit).
    return Attach(full, fileName, reinterpret_cast<UI_PlugInMainProc>(main), resources, library, error);
}

bool UI_PluginHost::Add(const std::string& fileName, UI_PlugInMainProc plugInMain, const std::string& resources,
                        std::string& error) {
    if (!plugInMain) {
        error = "no PlugInMain";
        return false;
    }
    // A bare name gets a made-up folder: "x.api" becomes the path "/plug_ins/x.api" with the file
    // name "x.api". A name with a slash is kept as the path.
    std::string path = fileName.find('/') == std::string::npos ? "/plug_ins/" + fileName : fileName;
    std::string base = path.substr(path.rfind('/') + 1);
    return Attach(path, base, plugInMain, resources, nullptr, error);
}

void UI_PluginHost::StartUp() {
    HostState& h = TheHost();
    if (h.started) return;
    // Set before any callback runs, so a plug-in that causes a second call in the meantime finds
    // nothing to do.
    h.started = true;
    // This stage ends for the whole list before importing begins, so a plug-in can import a table
    // from one that was loaded after it.
    for (auto& p : h.plugins)
        if (p.state == State::Loaded && !RunStage(p, p.data.exportHFTsCallback, "exporting tables"))
            FailAndUnload(p, "exporting tables");
    for (auto& p : h.plugins)
        if (p.state == State::Loaded &&
            !RunStage(p, p.data.importReplaceAndRegisterCallback, "importing, replacing and registering"))
            FailAndUnload(p, "importing, replacing and registering");
    for (auto& p : h.plugins) {
        if (p.state != State::Loaded) continue;
        if (RunStage(p, p.data.initCallback, "initialisation")) {
            p.state = State::Started;
            iUI_Record("plugin", p.fileName, "initialised");
        } else {
            FailAndUnload(p, "initialisation");
        }
    }
    Guarded("", "the notification that the application did initialise",
            [] { UI_App::Notify(AVAppDidInitializeNSEL); });
}

void UI_PluginHost::Quit() {
    HostState& h = TheHost();
    if (h.quit) return;
    h.quit = true;
    // Marks the end of the transcript, so that only notes and alerts shown during the notification
    // are collected.
    const size_t shown = UI_Transcript::GetLineCount();
    Guarded("", "the notification that the application will quit", [] { UI_App::Notify(AVAppWillQuitNSEL); });
    for (const auto& line : UI_Transcript::GetLinesSince(shown))
        if (line.kind == "note" || line.kind == "alert") h.quitNotes.push_back(line.text);
    // The documents close while the plug-ins still run, so that what they
    // registered for closing documents reaches them.
    Guarded("", "closing the documents", [] { UI_Docs::CloseAll(); });
    // Going backwards keeps an earlier plug-in running while later ones, which may use its tables,
    // are unloaded. Failed ones had their unload callback at the time of failure.
    for (auto it = h.plugins.rbegin(); it != h.plugins.rend(); ++it) {
        if (it->state != State::Started) continue;
        Unload(*it);
        it->state = State::Unloaded;
        iUI_Record("plugin", it->fileName, "unloaded");
    }
}

bool UI_PluginHost::IsStarted() { return TheHost().started; }

std::vector<UI_PluginHost::Info> UI_PluginHost::List() {
    std::vector<Info> list;
    for (const auto& p : TheHost().plugins) list.push_back(p);
    return list;
}

std::vector<std::string> UI_PluginHost::GetFailures() { return TheHost().failures; }
std::vector<std::string> UI_PluginHost::GetQuitNotes() { return TheHost().quitNotes; }

// Calls no unload callback; it only takes back the resource registrations and clears the record,
// after which StartUp and Quit can run again.
void UI_PluginHost::Reset() {
    HostState& h = TheHost();
    for (auto& p : h.plugins) WIN32_UnregisterModule(p.module);
    h.plugins.clear();
    h.failures.clear();
    h.started = false;
    h.quit = false;
    h.quitNotes.clear();
}
