#include "FONT/FONT_ResourceContext.h"

#include "FONT/FONT_AcrobatContextWin32.h"
#include "FONT/FONT_AdobeFntLstParser.h"
#include "FONT/FONT_Utils.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

// One question to the file system: there, and not a folder.
bool IsExistingFile(const GFIL_FileSpec& spec) { return !spec.IsNull() && spec->HasPath() && spec->IsFile(); }

void WritePaths(std::ostream& os, const std::vector<GFIL_FileSpec>& folders) {
    bool first = true;
    for (const GFIL_FileSpec& folder : folders) {
        if (!first) os << ",";
        first = false;
        os << GLIB_ToNarrow(GFIL_GetPath(folder));
    }
}

}  // namespace

void FONT_ResourceContext::AddFontFolder(const GFIL_FileSpec& folder) {
    iFONT_ResourceContextRecord& record = Write();
    record.fontFolders.insert(record.fontFolders.begin(), folder);
    record.fontLists.clear();
}

void FONT_ResourceContext::AddCMapFolder(const GFIL_FileSpec& folder) {
    iFONT_ResourceContextRecord& record = Write();
    record.cmapFolders.insert(record.cmapFolders.begin(), folder);
    record.namedCMaps.clear();  // a name may now find another file
}

std::shared_ptr<const FONT_CMap> FONT_ResourceContext::FindNamedCMap(const std::string& name) const {
    const auto& maps = Read().namedCMaps;
    auto it = maps.find(name);
    return it == maps.end() ? nullptr : it->second;
}

void FONT_ResourceContext::KeepNamedCMap(const std::string& name, const FONT_CMap& map) const {
    GetRecord()->namedCMaps[name] = std::make_shared<const FONT_CMap>(map);
}

void FONT_ResourceContext::EnsureFilled() const {
    iFONT_ResourceContextRecord& record = *GetRecord();
    if (record.filled) return;
    // The installations are looked up once for both kinds of folder.
    const FONT_FolderList installs = FONT_GetAcrobatInstallFolders();
    FONT_FolderList fonts = FONT_GetAcrobatResourceFolders(installs, "Font");
    FONT_FolderList cmaps = FONT_GetAcrobatResourceFolders(installs, "CMap");
    record.fontFolders.insert(record.fontFolders.end(), fonts.begin(), fonts.end());
    record.fontLists.clear();
    record.cmapFolders.insert(record.cmapFolders.end(), cmaps.begin(), cmaps.end());
    record.filled = true;
}

namespace {

using iFONT_FontList = std::shared_ptr<const std::vector<iFONT_FontListEntry>>;

// The records of a folder's resource list that name a resource (by the
// list's key for its kind) and its file; as many as could be read when the
// list is damaged, none when there is no list.
std::vector<iFONT_FontListEntry> ReadFontList(const GFIL_FileSpec& folder, const char* listKey) {
    std::vector<iFONT_FontListEntry> entries;
    try {
        GFIL_FileSpec list = folder->GetChild(GLIB_ToWide(FONT_AdobeFontListFileName()));
        if (!IsExistingFile(list)) return entries;
        FONT_AdobeFntLstParser parser(list);
        for (GLOB_Object record = parser.NextRecord(); !record.IsNullHandle(); record = parser.NextRecord()) {
            if (record.GetType() != GLOB_TypeDict) continue;
            GLOB_Object key = record.Get(listKey);
            if (key.GetType() != GLOB_TypeString) continue;
            GLOB_Object file = record.Get(FONT_AdobeFntLstParser::kOutlineFileName);
            if (file.GetType() != GLOB_TypeString) continue;
            std::string fileName = file.GetString();
            if (!fileName.empty() && fileName[0] == '\\') fileName.erase(0, 1);
            entries.push_back({key.GetString(), std::move(fileName)});
        }
    } catch (const GLIB_Exception&) {
        // The list cannot be read (further): the records read so far count.
    }
    return entries;
}

// The file of a resource in the first folder that has it: a file of its
// name, else the file its entry in the folder's list names. `lists` keeps
// each folder's list once read (one slot a folder); without it each list is
// read when needed.
GFIL_FileSpec FindListedFile(const std::vector<GFIL_FileSpec>& folders, const char* listKey, const std::string& name,
                             std::vector<iFONT_FontList>* lists) {
    const bool plainName = FONT_Utils::IsSafeResourceName(name);
    if (lists && lists->size() < folders.size()) lists->resize(folders.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const GFIL_FileSpec& folder = folders[i];
        if (plainName) {
            try {
                GFIL_FileSpec child = folder->GetChild(GLIB_ToWide(name));
                if (IsExistingFile(child)) return child;
            } catch (const GLIB_Exception&) {
                // A name the file system refuses: look in the list.
            }
        }
        iFONT_FontList entries = lists ? (*lists)[i] : nullptr;
        if (!entries) {
            entries = std::make_shared<const std::vector<iFONT_FontListEntry>>(ReadFontList(folder, listKey));
            if (lists) (*lists)[i] = entries;
        }
        for (const iFONT_FontListEntry& entry : *entries) {
            if (entry.fontName != name) continue;
            GFIL_FileSpec child;
            try {
                child = folder->GetChild(GLIB_ToWide(entry.fileName));
            } catch (const GLIB_Exception&) {
                continue;
            }
            if (IsExistingFile(child)) return child;
            GLIB_TRACE(GLIB_TRACE_WARNING,
                       "Unable to locate resource file '" << GLIB_ToNarrow(GFIL_GetPath(child)) << "'");
        }
    }
    return GFIL_FileSpec();
}

}  // namespace

GFIL_FileSpec FONT_ResourceContext::FindFontFile(const std::string& name) const {
    EnsureFilled();
    // Each folder's font list is read once for the context.
    iFONT_ResourceContextRecord& record = *GetRecord();
    return FindListedFile(record.fontFolders, FONT_AdobeFntLstParser::kFontName, name, &record.fontLists);
}

GFIL_FileSpec FONT_ResourceContext::FindCMapFile(const std::string& name) const {
    EnsureFilled();
    return FindResourceFile(Read().cmapFolders, FONT_AdobeFntLstParser::kCMapName, name);
}

std::ostream& FONT_ResourceContext::Dump(std::ostream& os) const {
    EnsureFilled();
    os << "Font Search Path: ";
    WritePaths(os, Read().fontFolders);
    os << "\nCMap Search Path: ";
    WritePaths(os, Read().cmapFolders);
    os << "\n";
    return os;
}

GFIL_FileSpec FONT_ResourceContext::FindFontMetricsFile(const GFIL_FileSpec& programFile) {
    if (programFile.IsNull() || !programFile->HasPath()) return GFIL_FileSpec();
    try {
        std::wstring name = programFile.GetName();
        const std::size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos && dot > 0) name.erase(dot);
        name += L".afm";
        GFIL_FileSpec parent = GFIL_GetParent(programFile);
        if (parent.IsNull()) return GFIL_FileSpec();
        GFIL_FileSpec metrics = parent->GetChild(name);
        if (IsExistingFile(metrics)) return metrics;
    } catch (const GLIB_Exception&) {
        // A name the file system refuses: no metrics file.
    }
    return GFIL_FileSpec();
}

GFIL_FileSpec FONT_ResourceContext::FindResourceFile(const std::vector<GFIL_FileSpec>& folders, const char* listKey,
                                                     const std::string& name) {
    return FindListedFile(folders, listKey, name, nullptr);
}
