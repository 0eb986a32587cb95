#pragma once
// A plug-in's preferences store: an in-memory PDF-syntax document filled
// from the plug-in's preferences file ("<name>.pref" in the application-data
// folder, header "%VornPrefs-1.0") when the plug-in initialises, changed
// while the host runs, and written back whole when the host quits. The
// file's root holds "VORN_Preferences": one dictionary per plug-in, keyed by
// the plug-in's registered name; this store works on its own plug-in's one.
//
// Keys are plain keys of that dictionary, or paths that start with "/" or
// "[" ("/User/HighlightColor").
#include <string>

#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_PreferencesDoc.h"

class XCHG_PluginPreferences : public GLOB_Doc {
public:
    XCHG_PluginPreferences();

    // Fills the store from the file of that name (null or empty: the module
    // name). A missing or unreadable file gives an empty store; a file whose
    // "VORN_Preferences" or whose entry for this plug-in is not a dictionary
    // shows the corrupt-file alert (20023) and gives an empty entry for this
    // plug-in, keeping the other plug-ins' entries when there are any.
    void Load(const char* defaults, const char* name);
    // Writes the store's "VORN_Preferences" to the file (a new file whose
    // root holds only that key), whole or not at all, and only as a regular
    // file: one at the path or named by a link there, or a new one where
    // nothing is. What cannot be saved, or anything else at the path (left
    // alone), is told once with an alert.
    void Save();
    void Close();

    GLOB_Object Get(const char* keyOrPath, const GLOB_Object& byDefault);
    GLOB_Object GetObject(const char* keyOrPath);
    void Put(const char* keyOrPath, const GLOB_Object& value);
    void PutBoolean(const char* keyOrPath, bool value);
    void PutInteger(const char* keyOrPath, int32_t value);
    void PutReal(const char* keyOrPath, double value);
    void PutName(const char* keyOrPath, const std::string& value);
    void PutString(const char* keyOrPath, const std::string& value);
    void ApplyDefaults(const char* defaults);

    // The preferences file; creates nothing but the application-data folder.
    // 1155002 when that folder cannot be found or used.
    static GFIL_FileSpec GetFilePath(const std::string& name);

    GLOB_PreferencesDoc& GetPreferencesDoc() { return m_preferences; }
    const std::string& GetPreferencesName() const { return m_name; }

private:
    void Attach(const char* defaults, const std::string& path);
    // GetFilePath; reported tells whether it showed the folder's alert.
    static GFIL_FileSpec Locate(const std::string& name, bool& reported);

    GLOB_PreferencesDoc m_preferences;
    std::string m_name;
};

// Shows string id formatted with the plug-in module's file name and the text.
void XCHG_ReportPreferencesProblem(unsigned id, const char* text);
