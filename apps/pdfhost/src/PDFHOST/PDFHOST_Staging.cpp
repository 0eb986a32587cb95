// Where -o may be written, and copies across file systems.
#include "PDFHOST/PDFHOST_Staging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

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


bool CopyInto(const std::string& from, const std::string& to, std::error_code& ec) {
    const std::filesystem::path target(to);
    const std::filesystem::path temporary =
        target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()));
    std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return !ec;
}

}  // namespace pdfhost
