#pragma once
// Ctrl-C, SIGTERM and SIGHUP (the running operation is cancelled; a second one ends
// the program at once, its files in the making removed), and the report of a
// fatal signal with what the host was doing.
#include <csignal>
#include <string>

namespace pdfhost {

// Set by the first interrupt; the host's cancel procedure reads it.
extern volatile std::sig_atomic_t g_interrupted;

// Says once that the run was interrupted (safe in a signal handler).
void TellInterrupted();
// The folder a second interrupt removes (empty: none); false when the path is too long to keep.
bool SetStagingFolder(const std::string& path);
void InstallInterruptHandler();
// What the host does now, for the report of a fatal signal.
void SetDoing(const std::string& text);
void InstallFatalSignalReport();

}  // namespace pdfhost
