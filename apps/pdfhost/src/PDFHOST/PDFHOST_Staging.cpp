// Where -o may be written, and copies across file systems.
#include "PDFHOST/PDFHOST_Staging.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace pdfhost {

// What is at the path -o names, when it is neither a regular file nor
// nothing: the sub-commands write only a regular file or a new path (a
// link, a device or a pipe would be replaced by a file).
std::string OddKind(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::string();
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISFIFO(info.st_mode)) return "a pipe";
    return "a special file";
}

std::string OutputRefusal(const std::string& path, const std::string& kind) {
    return "-o " + path + " is " + kind + ", not a regular file: name a regular file or a new path";
}


bool PlaceAll(const std::vector<std::pair<std::string, std::string>>& moves, std::string& error) {
    for (const auto& move : moves) {
        if (const std::string kind = OddKind(move.second); !kind.empty()) {
            error = "cannot write " + move.second + ": it is " + kind + ", not a regular file";
            return false;
        }
    }
    std::vector<std::string> hidden, placed;
    auto undo = [&](const std::string& target, const std::error_code& ec) {
        std::error_code ignored;
        for (const auto& path : hidden) std::filesystem::remove(path, ignored);
        for (const auto& path : placed) std::filesystem::remove(path, ignored);
        error = "cannot write " + target + ": " + ec.message();
        return false;
    };
    std::error_code ec;
    for (const auto& [from, to] : moves) {
        const std::filesystem::path target(to);
        const std::string temporary =
            (target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()))).string();
        std::filesystem::rename(from, temporary, ec);
        if (ec == std::errc::cross_device_link)
            std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return undo(to, ec);
        }
        hidden.push_back(temporary);
    }
    for (size_t k = 0; k < moves.size(); ++k) {
        std::filesystem::rename(hidden[k], moves[k].second, ec);
        if (ec) {
            hidden.erase(hidden.begin(), hidden.begin() + static_cast<std::ptrdiff_t>(k));
            return undo(moves[k].second, ec);
        }
        placed.push_back(moves[k].second);
    }
    return true;
}

namespace {

constexpr char kStagingStart[] = ".pdfhost-";
constexpr size_t kTemplateLetters = 6;  // what mkdtemp puts after the prefix

// This machine's name as it goes into a file name: letters, digits, dots
// and dashes (anything else becomes '_'), at most 64 of them.
std::string HostPart() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    std::string part;
    for (const char* c = name; *c && part.size() < 64; ++c)
        part += std::isalnum(static_cast<unsigned char>(*c)) || *c == '.' || *c == '-' ? *c : '_';
    return part;
}

// The process that made a staging folder of this machine, from its name
// (".pdfhost-HOST-PID-XXXXXX"); 0 when the name is not of that kind.
pid_t StagingOwner(const std::string& name, const std::string& host) {
    const std::string start = kStagingStart + host + "-";
    if (name.size() <= start.size() + kTemplateLetters + 1 || name.compare(0, start.size(), start) != 0) return 0;
    const size_t dash = name.size() - kTemplateLetters - 1;
    if (name[dash] != '-') return 0;
    const std::string digits = name.substr(start.size(), dash - start.size());
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    return static_cast<pid_t>(std::stol(digits));
}

}  // namespace

std::string StagingPrefix() { return kStagingStart + HostPart() + "-" + std::to_string(::getpid()) + "-"; }

int RemoveLeftStagingFolders(const std::string& folder) {
    const std::string host = HostPart();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) return 0;
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        const pid_t owner = StagingOwner(name, host);
        if (owner <= 0 || owner == ::getpid()) continue;
        // Still running (or another user's process): its folder is in use.
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        left.push_back(path);
    }
    int removed = 0;
    for (const auto& path : left) {
        std::error_code ec;
        if (std::filesystem::remove_all(path, ec) > 0 && !ec) ++removed;
    }
    return removed;
}

}  // namespace pdfhost
