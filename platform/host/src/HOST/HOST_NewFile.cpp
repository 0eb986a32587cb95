#include "HOST/HOST_NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <string>

int HOST_NewFile::CreateUnique(std::string& path, mode_t mode) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr size_t kCount = sizeof kLetters - 1;
    const size_t n = path.size();
    if (n < 6 || path.compare(n - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    // The letters need only differ from run to run and from try to try: the
    // exclusive create refuses a name that exists, and another is tried.
    static thread_local std::minstd_rand source(static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ (static_cast<long long>(::getpid()) << 16)));
    std::uniform_int_distribution<size_t> pick(0, kCount - 1);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (size_t k = n - 6; k < n; ++k) path[k] = kLetters[pick(source)];
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

mode_t HOST_NewFile::DefaultMode() {
    // The kernel tells the mask among the process's status lines.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        try {
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
        } catch (...) {
            break;
        }
    }
    return 0600;
}
