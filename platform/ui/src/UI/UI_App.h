#pragma once
// The host application as a whole: its configuration (version, language),
// the cancel procedure it hands plug-ins, the wait cursor, modal state, the
// debug window, idle time, and a reset to a fresh state for tests.
#include <csignal>
#include <string>
#include <vector>

#include "UI/UI_Types.h"

class UI_App {
public:
    // Registers the user-interface tables with the host kernel and builds the
    // menu bar, toolbar and default tool; later calls do nothing.
    static void Initialize();
    // Closes every document and window, forgets every menu, toolbar, button,
    // tool, notification and answer, empties the transcript and builds the
    // initial user interface again (version 7.0, language "ENU").
    static void Reset();

    // The version AVAppGetVersion reports ("5.0", "6.0", "7.0" ...).
    static void SetVersion(AVTVersionNumPart major, AVTVersionNumPart minor);
    static bool SetVersionText(const std::string& text);
    static void GetVersion(AVTVersionNumPart& major, AVTVersionNumPart& minor);
    // The three-letter user-interface language (AVAppGetLanguage).
    static void SetLanguage(const std::string& code);
    static std::string GetLanguage();

    // The host's cancel procedure answers true once cancel was requested, or
    // after the given number of polls (negative: never by count).
    static void RequestCancel();
    static void SetCancelAfterPolls(int polls);
    static bool IsCancelRequested();
    static int GetCancelPolls();
    // A flag that a signal handler sets (and does nothing else): once it is
    // non-zero, cancel counts as requested wherever the host polls for it.
    // Null forgets the flag.
    static void SetCancelFlag(const volatile std::sig_atomic_t* flag);

    static int GetModalDepth();
    static bool IsWaitCursorOn();
    static AVCursor GetCursor();
    static void SetModifiers(AVFlagBits16 modifiers);
    static HWND GetMainWindow();

    // Offers the debug-window table ("ADBE:DebugWindow", version 1); what a
    // plug-in prints there goes to the transcript as "debug" lines.
    static void EnableDebugWindow(bool on);
    static std::vector<std::string> GetDebugLines();

    // Moves the virtual clock (and the tick count) on; timers that fall due
    // on the way fire in the order of their due times.
    static void AdvanceClock(unsigned milliseconds);

    // Calls every registered idle procedure once.
    static void RunIdleProcs();
    // Sends a notification that has no arguments (0 did initialise, 1 will quit).
    static void Notify(NSelector selector);
    static size_t CountNotifications(NSelector selector);
};
