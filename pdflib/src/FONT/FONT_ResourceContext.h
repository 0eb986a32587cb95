#pragma once
// Where the font classes find what a document does not carry: font program
// files and CMap files, each looked for in an ordered list of folders, first
// as a file of the resource's very name and then through the folder's font
// list. The installed product's folders are appended on first use. Contexts
// are cheap copy-on-write handles on one shared record.
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FONT/FONT_CMap.h"
#include "GFIL/GFIL_FileSpec.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

// A font list's records that name a font and its file, in the list's order.
struct iFONT_FontListEntry {
    std::string fontName;
    std::string fileName;
};

struct iFONT_ResourceContextRecord {
    bool filled = false;
    std::vector<GFIL_FileSpec> fontFolders;
    std::vector<GFIL_FileSpec> cmapFolders;
    // The font lists of the font folders, each read once when first looked
    // through (none read yet when shorter than the folders).
    std::vector<std::shared_ptr<const std::vector<iFONT_FontListEntry>>> fontLists;
    // CMaps read by name through these folders, each read once.
    std::map<std::string, std::shared_ptr<const FONT_CMap>> namedCMaps;
};

class FONT_ResourceContext : public TMPL_RefCountPrivateBase<iFONT_ResourceContextRecord> {
public:
    FONT_ResourceContext() = default;

    // Put a folder at the front of its list (after detaching).
    void AddFontFolder(const GFIL_FileSpec& folder);
    void AddCMapFolder(const GFIL_FileSpec& folder);

    // The file of a PostScript font name / a CMap name; a null handle when
    // nothing is found. A name that is not a plain file name (empty, "." or
    // "..", or holding "/", "\" or NUL) is never taken as a file name: it
    // is only looked up in the font lists.
    GFIL_FileSpec FindFontFile(const std::string& name) const;
    GFIL_FileSpec FindCMapFile(const std::string& name) const;

    // "Font Search Path: " paths joined by ",", "\nCMap Search Path: " the
    // same, "\n".
    std::ostream& Dump(std::ostream& os) const;

    // Appends the installed product's folders once per record, in place (every
    // handle sharing the record sees them).
    void EnsureFilled() const;

    // A CMap already read by name through this context's folders (null when
    // none was), and keeping one read, in place like EnsureFilled: the fonts
    // of a document that share the context read a named CMap once.
    std::shared_ptr<const FONT_CMap> FindNamedCMap(const std::string& name) const;
    void KeepNamedCMap(const std::string& name, const FONT_CMap& map) const;

    // The record's folder lists (after EnsureFilled when asked through the
    // finds).
    const std::vector<GFIL_FileSpec>& GetFontFolders() const { return Read().fontFolders; }
    const std::vector<GFIL_FileSpec>& GetCMapFolders() const { return Read().cmapFolders; }
    bool IsFilled() const { return Read().filled; }
    bool SharesRecord(const FONT_ResourceContext& other) const { return SharesRecordWith(other); }
    void MakeUnique() { TMPL_RefCountPrivateBase::MakeUnique(); }

    // The metrics file (AFM) that stands beside a font program file: the
    // program's name with the extension ".afm" in the same folder; a null
    // handle when there is none.
    static GFIL_FileSpec FindFontMetricsFile(const GFIL_FileSpec& programFile);

    static GFIL_FileSpec FindResourceFile(const std::vector<GFIL_FileSpec>& folders, const char* listKey,
                                          const std::string& name);
};
