/*
 * Keeps a plug-in's preferences in memory while the host runs and moves them between that store
 * and a ".pref" file. Load must come first: it makes a fresh in-memory document, copies the file's
 * preferences entry into it and attaches m_preferences, through which the getters and setters
 * reach the plug-in's own dictionary. Save finds the path again from the name that Load kept and
 * writes the entry into a new document. Problems with the folder, a damaged entry or a failed save
 * are shown as alerts; codes that are not handled here go on to the caller.
 */
#include "XCHG/XCHG_PluginPreferences.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "COSF/COSF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "WIN32/WIN32_Shell.h"
#include "WIN32/WIN32_System.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_Plugin.h"
#include "XCHG/XCHG_Report.h"
#include "XCHG/XCHG_Resources.h"

namespace {
const char kHeader[] = "%VornPrefs-1.0";
const char kRootKey[] = "VORN_Preferences";

std::string PathText(const GFIL_FileSpec& location) {
    GLIB_OStringStream os;
    os << location;
    return os.str();
}
}  // namespace

// The file name fills the format's first conversion and the text its second; a null text becomes
// an empty one. The message is cut to 511 bytes.
void XCHG_ReportPreferencesProblem(unsigned id, const char* text) {
    char format[256];
    XCHG_LoadString(id, format, sizeof format);
    char fileName[256] = {};
    PDFL_ASExtensionGetFileName(XCHG_GetExtensionID(), fileName, sizeof fileName);
    std::string message = XCHG_FormatText(format, {fileName, text ? text : ""}, 512);
    XCHG_AVAlertNote(message.c_str());
}

XCHG_PluginPreferences::XCHG_PluginPreferences() = default;

GFIL_FileSpec XCHG_PluginPreferences::GetFilePath(const std::string& name) {
    bool reported = false;
    return Locate(name, reported);
}

// An empty name falls back to the module name, so "Foo" gives "Foo.pref" in the application-data
// folder. Failures to find or make that folder are thrown with code 1155002, which Load and Save
// catch by number; changing it here means changing it there.
GFIL_FileSpec XCHG_PluginPreferences::Locate(const std::string& name, bool& reported) {
    std::string file = (name.empty() ? XCHG_Plugin::GetModuleName() : name) + ".pref";
    LPITEMIDLIST item = nullptr;
    if (SHGetSpecialFolderLocation(XCHG_GetMainWindow(), CSIDL_APPDATA, &item) != S_OK || !item)
        GLIB_THROW(GLIB_Exception, 1155002, "SHGetSpecialFolderLocation() failed.");
    char folder[MAX_PATH] = {};
    BOOL ok = SHGetPathFromIDListA(item, folder);
    // The item list belongs to the caller, so it is freed before the result is tested; otherwise
    // the throw below would leak it.
    CoTaskMemFree(item);
    if (!ok) GLIB_THROW(GLIB_Exception, 1155002, "SHGetPathFromIDListA() failed.");
    // The call is made each time, and a folder that already exists counts as success.
    if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        XCHG_ReportPreferencesProblem(20022, folder);
        // Set before the throw, so that Save, which gets the flag by reference, still sees it in
        // its handler and does not show a second alert.
        reported = true;
        GLIB_THROW(GLIB_Exception, 1155002, "Attempt to use the directory \"" << folder << "\" failed.");
    }
    char path[MAX_PATH] = {};
    GLIB_strncpy(path, folder, sizeof path);
    GLIB_strncat(path, "/", sizeof path);
    GLIB_strncat(path, file.c_str(), sizeof path);
    return GFIL_CreateFileSpec(path);
}

// Attaches the plug-in's dictionary and repairs damage once. After the repair the attach is tried
// a second time outside the try block, so a second failure reaches the caller instead of looping.
void XCHG_PluginPreferences::Attach(const char* defaults, const std::string& path) {
    const std::string owner = XCHG_GetPlugin() ? XCHG_GetPlugin()->GetName() : XCHG_Plugin::GetModuleName();
    try {
        m_preferences.Attach(*this, owner, defaults, 0);
        return;
    } catch (const GLIB_Exception& e) {
        // 1151016 means that this plug-in's entry is damaged and 1151015 that the whole
        // preferences dictionary is. Only these two are repaired.
        if (e.GetCode() != 1151015 && e.GetCode() != 1151016) throw;
        XCHG_ReportPreferencesProblem(20023, path.c_str());
        GLOB_Object root = GetRoot();
        if (e.GetCode() == 1151016) {
            // Only this plug-in's entry is damaged: the other plug-ins keep theirs.
            root.Get(kRootKey).PutKey(owner, NewDict(0, false));
        } else {
            root.PutKey(kRootKey, NewDict(0, false));
        }
    }
    m_preferences.Attach(*this, owner, defaults, 0);
}

void XCHG_PluginPreferences::Load(const char* defaults, const char* name) {
    // Loading again starts from a new document and a new preferences object, so nothing from an
    // earlier load is mixed in.
    GLOB_Doc::operator=(GLOB_Memory_Impl::NewDoc());
    m_preferences = GLOB_PreferencesDoc();
    // Kept as given, even when empty, because Save passes it to Locate again to reach the same
    // file.
    m_name = name ? name : "";
    GFIL_FileSpec location;
    try {
        location = GetFilePath(m_name);
    } catch (const GLIB_Exception& e) {
        // Without a usable folder the store still works, in memory and with the defaults.
        if (e.GetCode() != 1155002) throw;
        Attach(defaults, std::string());
        return;
    }
    std::string path = PathText(location);
    GLOB_Doc fileDoc = COSF_PDFL_Impl::NewDoc();
    try {
        fileDoc.Open(location, 0, "");
        GLOB_Object stored;
        // The entry is copied into this document while the file's document is still open, so the
        // store does not depend on the file after the close below.
        if (fileDoc.GetRoot().Lookup(kRootKey, stored)) GetRoot().PutKey(kRootKey, Copy(stored, 1));
        fileDoc.Close();
    } catch (const GLIB_Exception& e) {
        if (fileDoc.IsOpen()) {
            // A failure to close is swallowed here so that the first exception decides what
            // happens next.
            try {
                fileDoc.Close();
            } catch (...) {
            }
        }
        // These two codes count as having no file to read, and loading goes on quietly. With any
        // other code the store is attached first, so it is usable even though the caller gets the
        // exception; the bare throw passes on the one caught here.
        if (e.GetCode() != 1127002 && e.GetCode() != 1127005) {
            Attach(defaults, path);
            throw;
        }
    }
    Attach(defaults, path);
}

// A missing folder, an unsuitable path or a failed save ends in an alert and a normal return, so
// the caller is not told by an exception. Exceptions that are not GLIB_Exception still pass
// through, as does a Locate failure with another code.
void XCHG_PluginPreferences::Save() {
    GFIL_FileSpec location;
    bool reported = false;
    try {
        location = Locate(m_name, reported);
    } catch (const GLIB_Exception& e) {
        if (e.GetCode() != 1155002) throw;
        // One word about it: the folder's own alert when it was shown.
        if (!reported) XCHG_ReportPreferencesProblem(20020, nullptr);
        return;
    }
    const std::string path = PathText(location);
    // Only a regular file is replaced (one a symbolic link names included),
    // or a new one made where nothing is: a device, a pipe, a folder or a
    // link to nothing at that path is left alone.
    struct stat entry {}, target {};
    // Only ENOENT from lstat counts as absent. A link to nothing passes lstat but fails stat, so
    // it is refused rather than written through; any other lstat error is not taken as an empty
    // place either.
    const bool absent = ::lstat(path.c_str(), &entry) != 0 && errno == ENOENT;
    if (!absent && (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode))) {
        XCHG_ReportPreferencesProblem(20021, path.c_str());
        return;
    }
    // Made in memory and saved as the file at once: the file is replaced
    // whole or not at all (a failed save leaves it as it was, and makes
    // none where there was none).
    GLOB_Doc fileDoc = COSF_PDFL_Impl::NewDoc();
    try {
        fileDoc.Create(kHeader, 0);
        GLOB_Object stored;
        if (GetRoot().Lookup(kRootKey, stored)) fileDoc.GetRoot().PutKey(kRootKey, fileDoc.Copy(stored, 1));
        fileDoc.SaveAs(location, 4);
    } catch (const GLIB_Exception&) {
        try {
            fileDoc.Close();
        } catch (...) {
        }
        XCHG_ReportPreferencesProblem(20021, path.c_str());
        return;
    } catch (...) {
        // The document is closed on this path too, and an error from closing must not replace the
        // exception being passed on.
        try {
            fileDoc.Close();
        } catch (...) {
        }
        throw;
    }
    fileDoc.Close();
}

void XCHG_PluginPreferences::Close() {
    // Guarded so that closing a store that was never loaded, or closing twice, does nothing.
    if (IsValid() && IsOpen()) GLOB_Doc::Close();
}

// Can be called before Load: without an attached dictionary the default is the answer. The default
// is returned as a copy made by this document and is not put in the store, so changing the result
// does not set the preference.
GLOB_Object XCHG_PluginPreferences::Get(const char* keyOrPath, const GLOB_Object& byDefault) {
    GLOB_Object found;
    if (m_preferences.IsAttached() && m_preferences.GetPrivateDict().FindByPath(keyOrPath, &found)) return found;
    if (byDefault.IsNullHandle()) return byDefault;
    return Copy(byDefault, 1);
}

// Unlike Get, this neither tests for attachment nor takes a default, so it is for keys that are
// expected to exist after Load.
GLOB_Object XCHG_PluginPreferences::GetObject(const char* keyOrPath) {
    return m_preferences.GetPrivateDict().GetByPath(keyOrPath);
}

void XCHG_PluginPreferences::Put(const char* keyOrPath, const GLOB_Object& value) {
    GLOB_Object dict = m_preferences.GetPrivateDict();
    dict.PutByPath(keyOrPath, value);
}

// The typed setters create the value in this document and hand it to Put, so they share its need
// for an attached dictionary.
void XCHG_PluginPreferences::PutBoolean(const char* keyOrPath, bool value) { Put(keyOrPath, NewBoolean(value, false)); }
void XCHG_PluginPreferences::PutInteger(const char* keyOrPath, int32_t value) { Put(keyOrPath, NewInteger(value, false)); }
void XCHG_PluginPreferences::PutReal(const char* keyOrPath, double value) { Put(keyOrPath, NewReal(value, false)); }
void XCHG_PluginPreferences::PutName(const char* keyOrPath, const std::string& value) {
    Put(keyOrPath, NewName(value, false));
}
void XCHG_PluginPreferences::PutString(const char* keyOrPath, const std::string& value) {
    Put(keyOrPath, NewString(value, false));
}

void XCHG_PluginPreferences::ApplyDefaults(const char* defaults) { m_preferences.SetFromText(defaults, 0); }
