#pragma once
// The files of a sub-command in the making: a hidden folder beside -o,
// whose result takes the place of -o only when the whole run succeeded.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "PDFHOST/PDFHOST_Signals.h"

namespace pdfhost {

// What is at the path -o names, when it is neither a regular file nor
// nothing (empty otherwise): "a symbolic link", "a folder", "a device" ...
std::string OddKind(const std::string& path);
// The message that refuses such a path.
std::string OutputRefusal(const std::string& path, const std::string& kind);

// Copies a file into a folder on another file system: written beside its
// place under a hidden name, then renamed into it.
bool CopyInto(const std::string& from, const std::string& to, std::error_code& ec);

// The staging folder beside the file to write: the result goes there first
// and takes the file's place only when the whole run succeeded. The
// plug-ins' temporary files go there too, so that nothing is left when the
// folder goes.
class Staging {
public:
    bool Make(const std::string& output, std::string& error) {
        if (const std::string kind = OddKind(output); !kind.empty()) {
            error = OutputRefusal(output, kind);
            return false;
        }
        std::filesystem::path target(output);
        std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
        std::string pattern = (folder / ".pdfhost-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error = "cannot write -o " + output + ": its folder " + folder.string() + " " +
                    (errno == ENOENT ? "does not exist" : std::string("cannot be written: ") + std::strerror(errno));
            return false;
        }
        m_folder = pattern;
        m_target = output;
        std::error_code ec;
        const std::string absolute = std::filesystem::absolute(m_folder, ec).lexically_normal().string();
        if (SetStagingFolder(absolute)) ::setenv("TMPDIR", absolute.c_str(), 1);
        return true;
    }
    ~Staging() { Remove(); }
    std::string Folder() const { return m_folder; }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    std::string Result() const { return Path(std::filesystem::path(m_target).filename().string()); }
    // Moves the staged files into place: the result to the target, then
    // the others into their folder (copied where a rename cannot go, on
    // another file system). Nothing else moves when the result cannot.
    bool Commit(const std::string& othersFolder, const std::vector<std::pair<std::string, std::string>>& others,
                std::string& error) {
        if (const std::string kind = OddKind(m_target); !kind.empty()) {
            error = OutputRefusal(m_target, kind);
            return false;
        }
        std::error_code ec;
        std::filesystem::rename(Result(), m_target, ec);
        if (ec) {
            error = "cannot write -o " + m_target + ": " + ec.message();
            return false;
        }
        if (others.empty()) return true;
        std::filesystem::create_directories(othersFolder, ec);
        if (ec) {
            error = "cannot make the folder " + othersFolder + ": " + ec.message();
            return false;
        }
        for (const auto& [from, to] : others) {
            std::filesystem::rename(Path(from), to, ec);
            if (ec == std::errc::cross_device_link) CopyInto(Path(from), to, ec);
            if (ec) {
                error = "cannot write " + to + ": " + ec.message();
                return false;
            }
        }
        return true;
    }
    void Remove() {
        if (m_folder.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        SetStagingFolder(std::string());
        m_folder.clear();
    }

private:
    std::string m_folder;
    std::string m_target;
};

}  // namespace pdfhost
