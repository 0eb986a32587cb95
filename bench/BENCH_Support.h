#pragma once
// Small helpers shared by the benchmark programs.
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VORN_BENCH_CALLGRIND 1
#endif

// Under callgrind the timed part's instructions are a part of their own
// (valgrind --tool=callgrind: the counts are zeroed where it starts and
// dumped where it ends); elsewhere these do nothing.
#ifdef VORN_BENCH_CALLGRIND
inline void BENCH_TimedPartStarts() { CALLGRIND_ZERO_STATS; }
inline void BENCH_TimedPartEnds() { CALLGRIND_DUMP_STATS_AT("the timed part"); }
#else
inline void BENCH_TimedPartStarts() {}
inline void BENCH_TimedPartEnds() {}
#endif

// The machine's load as /proc/loadavg gives it, printed beside every figure.
inline std::string BENCH_LoadAvg() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

// CPU time of this process so far, in seconds: on a shared machine the wall
// time of a run mostly measures its wait for a processor.
inline double BENCH_CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// This program's own path, for starting its sides as fresh processes.
inline std::string BENCH_SelfPath() {
    std::string self = "/proc/self/exe";
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) self.assign(exe, static_cast<std::size_t>(n));
    return self;
}

// Whether two paths name the same file (the same device and inode).
inline bool BENCH_SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Pins this process to one processor (none when core < 0); the processes it
// starts inherit the processor set.
inline void BENCH_PinToProcessor(int core) {
    if (core < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        std::perror("sched_setaffinity");
    else
        std::printf("pinned to processor %d\n", core);
}

// Writes the PostScript program to base.ps and has Ghostscript turn it into
// base.pdf (the page a benchmark works on); the program ends with 2 when
// Ghostscript fails.
inline std::string BENCH_PsToPdf(const std::string& base, const std::string& ps) {
    const std::string pdf = base + ".pdf";
    std::ofstream(base + ".ps") << ps;
    const std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/prepress -sOutputFile='" +
                            pdf + "' '" + base + ".ps'";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "gs failed for %s\n", pdf.c_str());
        std::exit(2);
    }
    return pdf;
}

// What one program run in a fresh process took: wall time, processor time
// (user and system), peak resident set, and whether it ended with status 0.
struct BENCH_Run {
    double ms = 0;
    double cpuMs = 0;
    long peakKb = 0;
    bool ok = false;
};

inline double BENCH_NowMilliseconds() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the program with its arguments in a fresh process, its standard
// output written to the file named (discarded by default), its standard
// error there too when errorsToo is set. The figures cover the program and
// the processes it waited for.
inline BENCH_Run BENCH_Spawn(const std::vector<std::string>& args, const std::string& output = "/dev/null",
                             bool errorsToo = false) {
    BENCH_Run r;
    // Written lines leave the buffer first, so that the child does not write them again.
    std::fflush(nullptr);
    const double start = BENCH_NowMilliseconds();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!freopen(output.c_str(), "w", stdout)) _exit(127);
        if (errorsToo && dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return r;
    r.ms = BENCH_NowMilliseconds() - start;
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    r.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    r.peakKb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}
