// Reads fuzz input as the preferences files of the two plug-ins and the
// host's configuration file, through the real readers: the merge plug-in
// (Tarvik) and the compare plug-in (Selmor) are loaded and started in a host
// of this program as pdfhost starts them, so each fills its preferences store
// from its file (XCHG_PluginPreferences::Load, the corrupt-file alert
// included) and the merge plug-in reads its highlight colour
// (DMRG_Plugin::ReadHighlightColor). Then the dialogs that keep settings and
// a placement there open and are closed: the compare dialog
// (DCMP_CompareDialog::LoadPrefs with its colour, IgnoreTraps and
// GenerateInkDifferences), the output dialog (Retrap) and the merge dialog,
// each placed by ADMC_DialogBase::RestorePlacement/LoadPrefs. At the quit
// the plug-ins write their files back. The host's configuration file
// (named by VORN_HOST_CONFIG) is read by the registry as the font look-up
// reads it, and walked whole.
//
// Input: the preferences file (both plug-ins get the same bytes as their
// MergePrefs.pref and ComparePrefs.pref; each reads its own entry), then
// optionally a line "=== host-config" and the configuration file after it.
// The files live in a temporary folder of this target (XDG_CONFIG_HOME
// points there while it runs), removed at the end; nothing else is written.
// Every run ends with answers or an error alert, never a crash, a hang or a
// fatal trace.
//
// Seeds: fuzz/seeds/plugin_prefs_fuzz/ (written by
// fuzz/seeds/make_plugin_seeds.py).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DCMP/DCMP_CompareDialog.h"
#include "DCMP/DCMP_Plugin.h"
#include "DMRG/DMRG_MergeDialog.h"
#include "DMRG/DMRG_OutputDialog.h"
#include "DMRG/DMRG_Plugin.h"
#include "FONT/FONT_AcrobatContextWin32.h"
#include "FUZZ_Support.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "HOST/HOST_Exception.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "UI/UI_App.h"
#include "UI/UI_PluginHost.h"
#include "UI/UI_Script.h"
#include "UI/UI_Transcript.h"
#include "WIN32/WIN32_Registry.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_MainToolBar.h"
#include "XCHG/XCHG_Report.h"
#include "XCHG/XCHG_StartUp.h"
#include "XCHG/XCHG_TraceLog.h"

namespace plugin_prefs_fuzz {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The resource text of a deliverable: the framework's strings and the
// plug-in's own resources.
std::string ReadResources(const char* plugin, std::initializer_list<const char*> names) {
    std::string text = ReadText(std::string(VORN_FUZZ_FRAMEWORK_RES) + "/XCHG_Strings.vres");
    for (const char* name : names)
        text += "\n" + ReadText(std::string(VORN_FUZZ_PLUGIN_RES) + "/" + plugin + "/" + name + ".vres");
    return text;
}

const std::string& MergeResources() {
    static const std::string text =
        ReadResources("Tarvik", {"Strings", "Images", "Dialog1100", "Dialog1200", "Dialog1300", "Dialog2000"});
    return text;
}
const std::string& CompareResources() {
    static const std::string text = ReadResources("Selmor", {"Strings", "Images", "Dialog1100", "Dialog2000"});
    return text;
}

// The target's own folder: config/ takes the preferences files, the host's
// configuration file lies beside it. Removed when the program ends.
struct Folder {
    std::string path;
    Folder() {
        const char* tmp = std::getenv("TMPDIR");
        path = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/plugin_prefs_fuzz.XXXXXX";
        if (!::mkdtemp(path.data())) std::abort();
        fs::create_directory(path + "/config");
        ::setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const Folder& GetFolder() {
    static Folder folder;
    return folder;
}

// The plug-in objects the host's handshakes ask for, one per run.
std::unique_ptr<DMRG_Plugin>& MergePlugin() {
    static std::unique_ptr<DMRG_Plugin> plugin;
    return plugin;
}
std::unique_ptr<DCMP_Plugin>& ComparePlugin() {
    static std::unique_ptr<DCMP_Plugin> plugin;
    return plugin;
}
XCHG_Plugin* GetMerge() {
    if (!MergePlugin()) {
        MergePlugin() = std::make_unique<DMRG_Plugin>();
        DMRG_SetPluginForTests(MergePlugin().get());
    }
    return MergePlugin().get();
}
XCHG_Plugin* GetCompare() {
    if (!ComparePlugin()) {
        ComparePlugin() = std::make_unique<DCMP_Plugin>();
        DCMP_SetPluginForTests(ComparePlugin().get());
    }
    return ComparePlugin().get();
}
ASBool MergeMain(ASUns32 version, HOST_HandshakeRec* handshake, const UI_WindowsData* windows) {
    return XCHG_PlugInMain(version, handshake, windows, &GetMerge);
}
ASBool CompareMain(ASUns32 version, HOST_HandshakeRec* handshake, const UI_WindowsData* windows) {
    return XCHG_PlugInMain(version, handshake, windows, &GetCompare);
}

// A fresh framework, as at the start of pdfhost.
void ResetFramework() {
    XCHG_HostTables::Clear();
    XCHG_ResetTraceLog();
    XCHG_DebugWindowHFT = nullptr;
    XCHG_SetReportHook(nullptr);
    XCHG_GetLocaleModule().ResetForTests();
    XCHG_MainToolBar::ResetForTests();
    GLIB_SetTraceHandler(&FUZZ_QuietTrace);
    GLIB_SetAssertHandler(nullptr);
    PDFL_ExceptionHandler::SetExceptionReporter(&PDFL_ExceptionHandler::DefaultExceptionReporter);
    PDFL_ExceptionHandler::SetOutOfMemoryReporter(&PDFL_ExceptionHandler::DefaultOutOfMemoryReporter);
    PDFL_ExceptionHandler::SetSystemExceptionReporter(&PDFL_ExceptionHandler::DefaultSystemExceptionReporter);
    PDFL_ExceptionHandler::SetDepth(0);
    UI_Transcript::SetEcho(nullptr);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The registry under a key, walked whole (bounded), every default value read.
void Walk(HKEY key, int depth, int& budget) {
    char value[300];
    DWORD size = sizeof value;
    DWORD type = 0;
    RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    for (DWORD index = 0; depth < 16 && --budget > 0; ++index) {
        char name[261];
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != 0) break;
        HKEY sub = 0;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != 0) continue;
        Walk(sub, depth + 1, budget);
        RegCloseKey(sub);
    }
}

void ReadHostConfig() {
    FUZZ_Ask([] {
        FONT_GetAcrobatInstallFolders();
        FONT_GetAcrobatFontFolders();
        FONT_GetAcrobatCMapFolders();
    });
    int budget = 2000;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS}) Walk(root, 0, budget);
}

// Opens a dialog that is then closed at once: the placement and settings
// come from the preferences when it is made.
void Answer(const std::string& text) {
    std::string error;
    UI_Script::PushText(text, error);
}

void OpenCompareDialog(DCMP_Plugin& compare) {
    FUZZ_Ask([&] {
        DCMP_CompareDialog dialog(&compare.Preferences());
        CPDF_Doc a, b;
        std::string nameA, nameB;
        std::vector<MNTF_PagePair> pairs;
        MNTF_CompareSettings settings;
        MNTF_InkDiffSettings ink;
        Answer(std::string("dialog=") + DCMP_CompareDialog::kDialogName + " close");
        dialog.Run({}, a, b, nameA, nameB, pairs, settings, ink);
    });
}

void OpenMergeDialogs(DMRG_Plugin& merge) {
    FUZZ_Ask([&] {
        DMRG_OutputDialog dialog(&merge.GetPreferences());
        DMRG_DocHolder merged, destination;
        bool retrap = false;
        Answer("dialog=VORN:OutputDialog close");
        dialog.Run({}, merged, true, destination, retrap);
    });
    FUZZ_Ask([&] {
        DMRG_MergeDialog dialog(&merge.GetPreferences());
        DMRG_DocHolder target, source;
        std::vector<MNTF_PagePair> pairs;
        MNTF_LayerNameSet names;
        Answer("dialog=VORN:MergeDialog close");
        dialog.Run({}, target, source, pairs, names);
    });
}

// Starts one plug-in in a fresh host (the framework serves one plug-in per
// module, so the two run one after the other), opens its dialogs and
// quits; true when it filled its store from its file.
template <class Plugin>
bool RunPlugin(const std::string& module, ASBool (*main)(ASUns32, HOST_HandshakeRec*, const UI_WindowsData*),
               const std::string& resources, std::unique_ptr<Plugin>& plugin, void (*setForTests)(Plugin*),
               XCHG_PluginPreferences& (*preferences)(Plugin&), void (*open)(Plugin&)) {
    UI_App::Reset();
    UI_PluginHost::Reset();
    ResetFramework();
    bool loaded = false;
    try {
        std::string error;
        UI_PluginHost::Add(GetFolder().path + "/plug_ins/" + module, main, resources, error);
        UI_PluginHost::StartUp();
        if (plugin && preferences(*plugin).IsValid()) {
            loaded = true;
            open(*plugin);
        }
        UI_Script::Clear();
        UI_PluginHost::Quit();
    } catch (const HOST_Exception&) {
    }
    // The plug-in object goes while the host tables it talks through are
    // still there, then the framework is reset.
    UI_App::Reset();
    UI_PluginHost::Reset();
    XCHG_MainToolBar::ResetForTests();
    setForTests(nullptr);
    plugin.reset();
    ResetFramework();
    return loaded;
}

XCHG_PluginPreferences& MergePreferences(DMRG_Plugin& p) { return p.GetPreferences(); }
XCHG_PluginPreferences& ComparePreferences(DCMP_Plugin& p) { return p.Preferences(); }

int Run(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    const Folder& folder = GetFolder();
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The configuration follows a line "=== host-config".
    const std::string marker = "=== host-config\n";
    std::string prefs = input, config;
    if (input.rfind(marker, 0) == 0) {
        prefs.clear();
        config = input.substr(marker.size());
    } else if (size_t at = input.find("\n" + marker); at != std::string::npos) {
        prefs = input.substr(0, at + 1);
        config = input.substr(at + 1 + marker.size());
    }
    const std::string configPath = folder.path + "/host-config.ini";
    WriteFile(folder.path + "/config/MergePrefs.pref", prefs);
    WriteFile(folder.path + "/config/ComparePrefs.pref", prefs);
    WriteFile(configPath, config);
    ::setenv("VORN_HOST_CONFIG", configPath.c_str(), 1);
    WIN32_SetRegistryFile(std::string());

    ReadHostConfig();
    const bool merge = RunPlugin<DMRG_Plugin>("Tarvik.api", &MergeMain, MergeResources(), MergePlugin(),
                                              &DMRG_SetPluginForTests, &MergePreferences, &OpenMergeDialogs);
    const bool compare = RunPlugin<DCMP_Plugin>("Selmor.api", &CompareMain, CompareResources(), ComparePlugin(),
                                                &DCMP_SetPluginForTests, &ComparePreferences, &OpenCompareDialog);
    // Both plug-ins started and filled their stores from the files.
    if (merge && compare) FUZZ_Reached();
    return 0;
}

}  // namespace plugin_prefs_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return plugin_prefs_fuzz::Run(data, size); }
