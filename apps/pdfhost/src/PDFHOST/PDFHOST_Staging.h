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

// Moves files into their places whole or not at all: each first goes
// beside its place under a hidden name (renamed there, or copied where its
// place is on another file system), then all take their names. When one
// cannot, none is left (the message says why): a place that holds something
// other than a regular file is refused before anything moves.
bool PlaceAll(const std::vector<std::pair<std::string, std::string>>& moves, std::string& error);

// The name a staging folder of this process begins with:
// ".pdfhost-HOST-PID-" (mkdtemp's six letters follow).
std::string StagingPrefix();
// Removes the staging folders in a folder that runs on this machine left
// when they were killed (SIGKILL, a crash): the user's own folders named as
// StagingPrefix names them whose process is gone. The count removed.
int RemoveLeftStagingFolders(const std::string& folder);

// The staging folder beside the file to write: the result goes there first
// and takes the file's place only when the whole run succeeded. The
// plug-ins' temporary files go there too, so that nothing is left when the
// folder goes. Its name says which process on which machine made it, so
// that a later run can remove it when that process was killed.
class Staging {
public:
    bool Make(const std::string& output, std::string& error) {
        if (const std::string kind = OddKind(output); !kind.empty()) {
            error = OutputRefusal(output, kind);
            return false;
        }
        std::filesystem::path target(output);
        std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
        RemoveLeftStagingFolders(folder.string());
        std::string pattern = (folder / (StagingPrefix() + "XXXXXX")).string();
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
    // Moves the staged result to the target.
    bool Commit(std::string& error) {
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
        return true;
    }
    // Moves other staged files (by their names in the staging folder) into
    // a folder, made when missing: all of them or none.
    bool CommitOthers(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& others,
                      std::string& error) {
        if (others.empty()) return true;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = "cannot make the folder " + folder + ": " + ec.message();
            return false;
        }
        std::vector<std::pair<std::string, std::string>> moves;
        for (const auto& [from, to] : others) moves.emplace_back(Path(from), to);
        return PlaceAll(moves, error);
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
