#pragma once
// The host's plug-ins and their life cycle.
//
// Loading a plug-in module: its code is loaded (dlopen) and its resources,
// exported as text, are registered with the Windows model; the host makes an
// extension for it, calls its PlugInMain with the handshake record and then
// the handshake procedure the module registered there, which hands over the
// module's name and its four life-cycle callbacks.
// Start-up: for every plug-in in load order, export tables; then for every
// plug-in, import, replace and register; then for every plug-in,
// initialisation. A plug-in whose initialisation answers false (or fails) is
// unloaded at once and takes no further part. Then the notification that the
// application has finished initialising.
// Quit: the notification that the application will quit, then the documents
// are closed (the plug-ins hear of it), then every running plug-in is
// unloaded (in reverse load order).
// An exception that leaves a plug-in's procedure is reported (text of the
// host error and its code) and counts as that stage failing.
#include <string>
#include <vector>

#include "UI/UI_Types.h"

class UI_PluginHost {
public:
    enum class State { Loaded, Started, Failed, Unloaded };

    struct Info {
        std::string path;
        std::string fileName;
        std::string name;   // the name the plug-in gave at the handshake
        ASExtension extension = 0;
        HINSTANCE module = 0;
        State state = State::Loaded;
        std::string failure;
    };

    // Loads a plug-in module file and runs its handshake. False with a
    // message when the module cannot be loaded or refuses the handshake.
    static bool Load(const std::string& path, std::string& error);
    // The same for a plug-in linked into the running program, with its
    // resource text and a file name of its own.
    static bool Add(const std::string& fileName, UI_PlugInMainProc plugInMain, const std::string& resources,
                    std::string& error);

    // The start-up and quit sequences; each runs once.
    static void StartUp();
    static void Quit();
    static bool IsStarted();

    static std::vector<Info> List();
    // The messages of failed stages, in order.
    static std::vector<std::string> GetFailures();
    // What the plug-ins showed (the texts of notes and alerts) while they were
    // told that the application will quit, when they save what they keep
    // (a preferences file that could not be saved ...).
    static std::vector<std::string> GetQuitNotes();
    // Forgets every plug-in (their modules stay loaded); for tests.
    static void Reset();
};
