// Reads fuzz input as what a user hands pdfhost by hand: its command line
// (or a sub-command's), the scripts it reads (--script, the selection script
// of output --keep) and password files, then lets the host's questions take
// the answers the options queued (--answer, "answer" lines of a script).
//
// Input: text. The lines before the first "=== NAME" line are the program's
// arguments, one a line (the program's name comes first on its own); each
// "=== NAME" line starts a file of that name holding the lines after it, up
// to the next such line. Scripts and password files are read from these
// files only (through the options' sources): a name no file was given for
// cannot be read, and nothing else is opened. A password typed on standard
// input is a fixed line. The arguments go to ParseArguments, or to ParseJob
// when the first names a sub-command, and then to the checks pdfhost's main
// makes; a usage error is one of the answers.
//
// The queued answers are then taken as the host takes them: the dialog
// steps by the plug-ins' own dialogs (their resource templates, run as
// dialogs of the dialog manager and as Windows dialogs, each with its default
// handling), the message boxes', the colour choosers', the file choosers'
// and the alerts' answers by those questions. Every run ends with answers or
// a usage error, never a crash, a hang or a fatal trace.
//
// Seeds: fuzz/seeds/pdfhost_options_fuzz/ (written by
// fuzz/seeds/make_options_seeds.py from the scripts and option lines of the
// host's tests and README).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FUZZ_Support.h"
#include "HOST/HOST_Exception.h"
#include "PDFHOST/PDFHOST_Jobs.h"
#include "PDFHOST/PDFHOST_Options.h"
#include "UI/UI_ADM.h"
#include "UI/UI_AcroView.h"
#include "UI/UI_App.h"
#include "UI/UI_PluginHost.h"
#include "UI/UI_Script.h"
#include "UI/UI_Transcript.h"
#include "UI/UI_WinUser.h"
#include "WIN32/WIN32_Resources.h"

namespace pdfhost_options_fuzz {

// The named files of one input; nothing else can be read.
class InputSources : public pdfhost::OptionSources {
public:
    std::map<std::string, std::string> files;

    std::unique_ptr<std::istream> Open(const std::string& path, std::string& reason) override {
        auto it = files.find(path);
        if (it == files.end()) {
            reason = "No such file or directory";
            return nullptr;
        }
        return std::make_unique<std::istringstream>(it->second);
    }
    std::string TypedLine() override { return "typed secret\r"; }
};

// Splits the input into the arguments and the named files.
void Split(const std::string& text, std::vector<std::string>& arguments, std::map<std::string, std::string>& files) {
    std::string* file = nullptr;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind("=== ", 0) == 0) {
            file = &files[line.substr(4)];
            file->clear();
        } else if (file) {
            *file += line;
            if (end < text.size()) *file += '\n';
        } else if (end < text.size() || !line.empty()) {
            arguments.push_back(line);
        }
        at = end + 1;
    }
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The plug-ins' dialogs, as their modules hold them and the plug-ins run
// them: the merge plug-in's (merge, output, the resizable output messages)
// and the compare plug-in's.
struct Dialog {
    ASExtension extension;
    const char* name;
    ASInt32 id;
    ADMDialogStyle style;
};
const Dialog kDialogs[] = {{1, "VORN:MergeDialog", 1100, kADMModalDialogStyle},
                           {1, "VORN:OutputDialog", 1200, kADMModalDialogStyle},
                           {1, "VORN:OutputErrorDialog", 1300, kADMResizingModalDialogStyle},
                           {2, "VORN:CompareDialog", 1100, kADMModalDialogStyle}};

struct Modules {
    HMODULE merge = 0, compare = 0;
    Modules() {
        const std::string res = VORN_FUZZ_PLUGIN_RES;
        std::string tarvik, selmor;
        for (const char* name : {"Dialog1100", "Dialog1200", "Dialog1300"})
            tarvik += ReadText(res + "/Tarvik/" + name + ".vres") + "\n";
        selmor = ReadText(res + "/Selmor/Dialog1100.vres");
        merge = WIN32_RegisterModule(L"/nonexistent/fuzz/Tarvik.api", tarvik);
        compare = WIN32_RegisterModule(L"/nonexistent/fuzz/Selmor.api", selmor);
    }
};

const Modules& GetModules() {
    static Modules modules;
    return modules;
}

LRESULT PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The host's questions take the queued answers, each kind by its own
// question, as long as answers of that kind are taken.
void TakeAnswers() {
    const Modules& modules = GetModules();
    UI_ADM::SetPluginModule(1, modules.merge);
    UI_ADM::SetPluginModule(2, modules.compare);
    const HOST_Table& sweetPea = UI_ADM::GetSweetPeaTable();
    auto pluginRef = sweetPea.GetAs<HOST_PROC_AVSweetPeaGetPluginRef>(HOST_SEL_AVSweetPeaGetPluginRef);
    const UI_SPBasicSuite* basic =
        sweetPea.GetAs<HOST_PROC_AVSweetPeaGetBasicSuite>(HOST_SEL_AVSweetPeaGetBasicSuite)();
    const void* suite = nullptr;
    const ADMDialogSuite7* dialogs =
        basic->AcquireSuite("ADM Dialog Suite", 7, &suite) == kADMNoErr ? static_cast<const ADMDialogSuite7*>(suite)
                                                                          : nullptr;
    const ADMBasicSuite7* admBasic = basic->AcquireSuite("ADM Basic Suite", 7, &suite) == kADMNoErr
                                         ? static_cast<const ADMBasicSuite7*>(suite)
                                         : nullptr;
    for (int round = 0; round < 8 && UI_Script::Pending("dialog") > 0; ++round) {
        const size_t before = UI_Script::Pending("dialog");
        for (const Dialog& d : kDialogs) {
            if (dialogs)
                FUZZ_Ask([&] {
                    dialogs->Modal(pluginRef(d.extension), d.name, d.id, d.style, nullptr, nullptr, 0);
                });
            HMODULE module = d.extension == 1 ? modules.merge : modules.compare;
            DialogBoxParamA(module, MAKEINTRESOURCEA(static_cast<unsigned>(d.id)), 0, &PlainDialogProc, 0);
        }
        if (UI_Script::Pending("dialog") == before) break;
    }
    for (int i = 0; i < 16 && UI_Script::Pending("box") > 0; ++i)
        MessageBoxA(0, "Go on?", "pdfhost", i % 2 ? MB_YESNOCANCEL : MB_ABORTRETRYIGNORE);
    for (int i = 0; i < 16 && UI_Script::Pending("color") > 0; ++i) {
        CHOOSECOLORA choose{};
        choose.lStructSize = sizeof choose;
        choose.rgbResult = RGB(1, 2, 3);
        ChooseColorA(&choose);
        if (admBasic) {
            ADMRGBColor in{0, 0, 0}, out{0, 0, 0};
            admBasic->ChooseColor(nullptr, &in, &out);
        }
    }
    auto alert = UI_AcroView::GetTable().GetAs<HOST_PROC_AVAlert>(HOST_SEL_AVAlert);
    for (int i = 0; i < 16 && UI_Script::Pending("alert") > 0; ++i)
        alert(2, "A question", "Yes", i % 2 ? "No" : nullptr, i % 3 ? "Cancel" : nullptr, 0);
    // The file choosers answer a path without opening it.
    for (int i = 0; admBasic && i < 16 && UI_Script::Pending("file") > 0; ++i) {
        char path[300];
        if (i % 2)
            admBasic->ChooseFileToSave("Save", "PDF Files (*.pdf)", "/nonexistent/fuzz", "*.pdf", path, sizeof path);
        else
            admBasic->ChooseFileToOpen("Open", "PDF Files (*.pdf)", nullptr, "*.pdf", path, sizeof path);
    }
}

int Run(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    UI_App::Reset();
    UI_Transcript::SetEcho(nullptr);
    std::vector<std::string> arguments;
    InputSources sources;
    Split(std::string(reinterpret_cast<const char*>(data), size), arguments, sources.files);
    if (arguments.size() > 256) return 0;
    pdfhost::OptionSources* before = pdfhost::SetOptionSources(&sources);
    // The arguments as main gets them: writable (a password is blotted out).
    std::vector<std::vector<char>> storage;
    std::vector<char*> argv;
    storage.push_back({'p', 'd', 'f', 'h', 'o', 's', 't', '\0'});
    for (const auto& a : arguments) storage.emplace_back(a.c_str(), a.c_str() + a.size() + 1);
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());
    pdfhost::Options options;
    pdfhost::Job job;
    const bool subcommand = argc > 1 && pdfhost::IsSubcommand(argv[1]);
    try {
        const int status = subcommand ? pdfhost::ParseJob(argc, argv.data(), job)
                                      : pdfhost::ParseArguments(argc, argv.data(), options);
        if (status < 0 && !subcommand) {
            if (!UI_App::SetVersionText(options.version))
                throw pdfhost::UsageError("a host version is written major.minor (5.0, 6.0, 7.0)");
            UI_App::SetLanguage(options.language);
        }
    } catch (const pdfhost::UsageError& e) {
        (void)e.What();
    }
    pdfhost::SetOptionSources(before);
    try {
        TakeAnswers();
    } catch (const HOST_Exception&) {
    }
    UI_Script::Clear();
    UI_Script::TakeIssues();
    UI_Transcript::Clear();
    return 0;
}

}  // namespace pdfhost_options_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pdfhost_options_fuzz::Run(data, size);
}
