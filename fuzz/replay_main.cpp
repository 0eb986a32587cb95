// Replays fuzz inputs without libFuzzer, so that every seed and every past
// finding of a target runs through the target in the normal build: a target
// cannot stop compiling and a fixed finding cannot come back unnoticed.
//
//   fuzz_replay <target> <file or folder>...
//
// The inputs run one after another in a child process. When an input ends the
// child (a sanitizer report, an abort, a signal, the time limit), that input
// is named and a new child goes on with the inputs after it. The run fails
// when any input failed. VORN_FUZZ_TIMEOUT sets the seconds of processor
// time one input may take (default 60): processor time, not the clock, so
// that a busy machine does not fail an input; an input that waits without
// working is left to the test's own time limit. With VORN_FUZZ_REQUIRE_REACH
// set, an input of a target that counts its reach (FUZZ_Reached) fails when
// it does not get that far: seeds that stop short of the code under test
// fuzz nothing. Set to a folder, it holds for the inputs inside that folder
// only (the seeds, replayed in one run with the findings).
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FUZZ_Replay.h"
#include "FUZZ_Support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kAllInputsRan = 0xFFFFFFFFu;

std::vector<std::string> CollectInputs(int argc, char** argv) {
    std::vector<std::string> inputs;
    for (int i = 2; i < argc; ++i) {
        fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            std::vector<std::string> found;
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) found.push_back(e.path().string());
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(p)) {
            inputs.push_back(p.string());
        } else if (fs::exists(p)) {
            std::fprintf(stderr, "fuzz_replay: %s is neither a file nor a folder\n", argv[i]);
            std::exit(2);
        }
    }
    return inputs;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Whether the input must reach the code under test: every input for "1",
// the inputs inside the folder named, none for an empty setting.
bool MustReach(const std::string& setting, const std::string& input) {
    if (setting.empty()) return false;
    if (setting == "1") return true;
    const fs::path folder = fs::path(setting).lexically_normal();
    const fs::path path = fs::path(input).lexically_normal();
    auto f = folder.begin(), p = path.begin();
    for (; f != folder.end() && p != path.end(); ++f, ++p) {
        if (f->empty()) break;  // the end of a folder named with a trailing slash
        if (*f != *p) return false;
    }
    return f == folder.end() || f->empty();
}

// Ends the process with SIGPROF once it has used that many more seconds of
// processor time (0: no limit).
void SetTimeLimit(unsigned seconds) {
    itimerval limit{};
    limit.it_value.tv_sec = static_cast<time_t>(seconds);
    setitimer(ITIMER_PROF, &limit, nullptr);
}

// Child: runs the inputs from first on, writing each index to the pipe before
// it starts. Ends with exit() so that the leak checker looks at the end.
[[noreturn]] void RunInputs(const VornFuzzTarget& target, const std::vector<std::string>& inputs, std::size_t first,
                            int progress, unsigned timeout, const std::string& requireReach) {
    for (std::size_t i = first; i < inputs.size(); ++i) {
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        if (write(progress, &index, sizeof index) != static_cast<ssize_t>(sizeof index)) std::_Exit(3);
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(inputs[i], bytes)) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", inputs[i].c_str());
            std::_Exit(4);
        }
        std::fprintf(stderr, "fuzz_replay: %s %s (%zu bytes)\n", target.name, inputs[i].c_str(), bytes.size());
        SetTimeLimit(timeout);
        // A copy of the exact size, so that a read past the end is caught.
        std::uint8_t* data = new std::uint8_t[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        const long reachedBefore = FUZZ_ReachCount();
        target.run(data, bytes.size());
        delete[] data;
        SetTimeLimit(0);
        if (MustReach(requireReach, inputs[i]) && FUZZ_ReachCount() == reachedBefore) {
            std::fprintf(stderr, "fuzz_replay: %s does not reach the code under test\n", inputs[i].c_str());
            std::_Exit(5);
        }
    }
    // Past the last input: what fails now is the leak check at exit.
    const std::uint32_t done = kAllInputsRan;
    if (write(progress, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) std::_Exit(3);
    close(progress);
    std::exit(0);
}

std::string Describe(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGPROF) return "took longer than the time limit";
        return std::string("ended by signal ") + std::to_string(sig) + " (" + strsignal(sig) + ")";
    }
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\ntargets:");
        for (std::size_t i = 0; i < kVornFuzzTargetCount; ++i) std::fprintf(stderr, " %s", kVornFuzzTargets[i].name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const VornFuzzTarget* target = nullptr;
    for (std::size_t i = 0; i < kVornFuzzTargetCount; ++i)
        if (std::strcmp(kVornFuzzTargets[i].name, argv[1]) == 0) target = &kVornFuzzTargets[i];
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no target named %s\n", argv[1]);
        return 2;
    }
    const std::vector<std::string> inputs = CollectInputs(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz_replay: no inputs for %s\n", target->name);
        return 2;
    }
    unsigned timeout = 60;
    if (const char* t = std::getenv("VORN_FUZZ_TIMEOUT")) timeout = static_cast<unsigned>(std::strtoul(t, nullptr, 10));
    const char* reach = std::getenv("VORN_FUZZ_REQUIRE_REACH");
    const std::string requireReach = reach && std::strcmp(reach, "0") != 0 ? reach : "";

    std::vector<std::string> failures;
    std::size_t next = 0;
    while (next < inputs.size()) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("fuzz_replay: pipe");
            return 2;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fuzz_replay: fork");
            return 2;
        }
        if (child == 0) {
            close(fds[0]);
            RunInputs(*target, inputs, next, fds[1], timeout, requireReach);
        }
        close(fds[1]);
        // The input the child is at: the last index it wrote.
        std::size_t at = next;
        bool started = false;
        std::uint32_t index = 0;
        bool allRan = false;
        while (read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
            if (index == kAllInputsRan) {
                allRan = true;
            } else {
                at = index;
                started = true;
            }
        }
        close(fds[0]);
        int status = 0;
        if (waitpid(child, &status, 0) < 0) {
            std::perror("fuzz_replay: waitpid");
            return 2;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
        if (allRan) {
            failures.push_back("(the check at exit after " + inputs[next] + " and the inputs after it) " +
                               Describe(status));
            break;
        }
        if (!started) {
            failures.push_back("(before the first input) " + Describe(status));
            break;
        }
        failures.push_back(inputs[at] + " " + Describe(status));
        next = at + 1;
    }
    if (failures.empty()) {
        std::fprintf(stderr, "fuzz_replay: %s: %zu inputs ran clean\n", target->name, inputs.size());
        return 0;
    }
    std::fprintf(stderr, "fuzz_replay: %s: %zu of %zu inputs failed:\n", target->name, failures.size(), inputs.size());
    for (const std::string& f : failures) std::fprintf(stderr, "  %s\n", f.c_str());
    return 1;
}
