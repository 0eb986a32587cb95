// Interrupts and fatal signals.
#include "PDFHOST/PDFHOST_Signals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "UI/UI_App.h"

namespace pdfhost {

// Set by Ctrl-C (SIGINT), SIGTERM or SIGHUP (the terminal or the remote
// session closed) and nothing else happens in the handler: the host's cancel procedure and the progress dialogs read the
// flag (UI_App::SetCancelFlag), and the host stops after the running command.
volatile std::sig_atomic_t g_interrupted = 0;
namespace {
volatile std::sig_atomic_t g_toldInterrupted = 0;

// The folder of a sub-command's files in the making (empty when there is
// none): a second interrupt removes it before the program ends.
char g_stagingFolder[4096] = "";
}  // namespace

bool SetStagingFolder(const std::string& path) {
    if (path.size() >= sizeof g_stagingFolder) return false;
    std::memcpy(g_stagingFolder, path.c_str(), path.size() + 1);
    return true;
}

void PutError(const char* text) {
    for (size_t size = std::strlen(text); size > 0;) {
        ssize_t n = ::write(STDERR_FILENO, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

// Says once that the run was interrupted (async-signal-safe).
void TellInterrupted() {
    if (g_toldInterrupted) return;
    g_toldInterrupted = 1;
    PutError("pdfhost: interrupted\n");
}

// Removes what a folder holds, folders in it too (a few levels deep), with
// calls that are safe in a signal handler.
void RemoveContents(int folder, int depth) {
    alignas(8) char buffer[4096];
    for (;;) {
        long n = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
        if (n <= 0) return;
        bool removed = false;
        for (long at = 0; at < n;) {
            struct Entry {
                unsigned long long inode;
                long long offset;
                unsigned short length;
                unsigned char type;
                char name[1];
            };
            const Entry* entry = reinterpret_cast<const Entry*>(buffer + at);
            at += entry->length;
            const char* name = entry->name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            if (::unlinkat(folder, name, 0) == 0) {
                removed = true;
                continue;
            }
            if (depth <= 0) continue;
            int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) continue;
            RemoveContents(inner, depth - 1);
            ::close(inner);
            removed = ::unlinkat(folder, name, AT_REMOVEDIR) == 0 || removed;
        }
        // Entries removed while read: read again from the start.
        if (removed) ::lseek(folder, 0, SEEK_SET);
        else return;
    }
}

void OnInterrupt(int) {
    if (!g_interrupted) {
        g_interrupted = 1;
        return;
    }
    // A second interrupt ends the program at once, and leaves nothing.
    TellInterrupted();
    if (g_stagingFolder[0]) {
        int folder = ::open(g_stagingFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            RemoveContents(folder, 4);
            ::close(folder);
        }
        ::rmdir(g_stagingFolder);
    }
    ::_exit(130);
}

void InstallInterruptHandler() {
    UI_App::SetCancelFlag(&g_interrupted);
    struct sigaction action {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

// What the host is doing, for the report of a fatal signal: two texts, one
// written while the handler may read the other; g_doingNow names the one to read.
char g_doing[2][600] = {"starting", ""};
volatile std::sig_atomic_t g_doingNow = 0;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[NSIG];

void SetDoing(const std::string& text) {
    int next = 1 - g_doingNow;
    size_t n = std::min(text.size(), sizeof g_doing[0] - 1);
    std::memcpy(g_doing[next], text.c_str(), n);
    g_doing[next][n] = '\0';
    g_doingNow = next;
}

// Async-signal-safe: writes "pdfhost: fatal signal N during <doing>", then
// gives the signal to what handled it before (the sanitizers' report, or
// the default action). A fault of the processor comes again when the
// handler returns; a signal that a call sent (abort, kill) is sent again.
void OnFatalSignal(int signal, siginfo_t* info, void*) {
    char number[16];
    int len = 0;
    char digits[16];
    int v = signal;
    do {
        digits[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && len < 15);
    for (int i = 0; i < len; ++i) number[i] = digits[len - 1 - i];
    auto put = [](const char* text, size_t size) {
        while (size > 0) {
            ssize_t n = ::write(STDERR_FILENO, text, size);
            if (n <= 0) return;
            text += n;
            size -= static_cast<size_t>(n);
        }
    };
    const char head[] = "pdfhost: fatal signal ";
    const char during[] = " during ";
    put(head, sizeof head - 1);
    put(number, static_cast<size_t>(len));
    put(during, sizeof during - 1);
    const char* doing = g_doing[g_doingNow];
    put(doing, std::strlen(doing));
    put("\n", 1);
    ::sigaction(signal, &g_previous[signal], nullptr);
    if (info && info->si_code > 0 && signal != SIGABRT) return;
    ::raise(signal);
}

void InstallFatalSignalReport() {
    // An alternate stack, so that even an overflow of the stack is reported
    // (kept when one is set up already, as the sanitizers do).
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        static char stack[64 * 1024];
        stack_t ours{};
        ours.ss_sp = stack;
        ours.ss_size = sizeof stack;
        ::sigaltstack(&ours, nullptr);
    }
    for (int signal : kFatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &g_previous[signal]);
    }
}

}  // namespace pdfhost
