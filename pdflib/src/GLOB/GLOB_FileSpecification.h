#pragma once
// A PDF file specification: a string, or a dictionary with the entries Type,
// FS, F, DOS, Mac, Unix, ID and V. Reads, validates and writes such objects
// and converts their path strings to and from files.
//
// Path strings are "/"-separated components (an optional FE FF or FF FE mark
// selects UTF-16 components; a leading "/" makes the path absolute; "\/"
// inside a component is a "/" byte). The DOS form is the one produced.
//
// A path read from a document is confined to that document's folder: the
// conversion to a file refuses anything outside it unless the caller asks for
// it explicitly.
#include <ostream>
#include <string>
#include <vector>

#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_Object.h"

class GLOB_Doc;

class GLOB_FileSpecification : public GLOB_Object {
public:
    // A new empty indirect string in the document (or the scratch document).
    explicit GLOB_FileSpecification(GLOB_Doc* document = nullptr);
    // A new direct string naming `file`, absolute or relative to the document.
    GLOB_FileSpecification(const GFIL_FileSpec& file, bool absolute, GLOB_Doc* document = nullptr);
    // A handle on an existing object.
    explicit GLOB_FileSpecification(const GLOB_Object& object) : GLOB_Object(object) {}
    GLOB_FileSpecification(const GLOB_FileSpecification&) = default;
    GLOB_FileSpecification& operator=(const GLOB_FileSpecification&) = default;

    // Reading.
    GLOB_Object Get(const std::string& key) const;
    std::string GetString() const;
    bool IsAbsolute() const;
    std::wstring GetFileName() const;
    // The file named by GetString, resolved against the folder of the
    // object's document. Unless allowOutsideDocumentFolder is true, a result
    // outside that folder (an absolute path, ".." above it, or no document
    // folder to resolve against) is refused with code 1151044.
    GFIL_FileSpec ToFileSpec(bool allowOutsideDocumentFolder = false) const;
    // The DOS path text (drive letter or network root) of GetString, resolved
    // as ToFileSpec resolves it, with no confinement.
    std::wstring ToDOSPath() const;
    bool GetFileSystem(std::string* name) const;
    bool IsVolatile() const;
    bool GetFileID(std::string* first, std::string* second) const;
    static bool Validate(const GLOB_Object& object, std::string* report);

    // Writing.
    void Put(const std::string& key, const GLOB_Object& value);
    void SetPath(const std::string& key, const GFIL_FileSpec& file, const GFIL_FileSpec& base);
    void SetF(const GFIL_FileSpec& file, const GFIL_FileSpec& base) { SetPath("F", file, base); }
    void SetMac(const GFIL_FileSpec& file, const GFIL_FileSpec& base) { SetPath("Mac", file, base); }
    void SetDOS(const GFIL_FileSpec& file, const GFIL_FileSpec& base) { SetPath("DOS", file, base); }
    void SetUnix(const GFIL_FileSpec& file, const GFIL_FileSpec& base) { SetPath("Unix", file, base); }
    void SetFileSystem(const std::string& name);
    void SetVolatile(bool value);
    void SetFileID(const std::string& first, const std::string& second);

    // Path-string helpers.
    static std::vector<std::wstring> SplitPath(const std::string& text, bool* absolute);
    static std::string EncodePath(const std::vector<std::wstring>& components, bool absolute);
    // The platform components of a file: the names from the root to the file.
    static std::vector<std::wstring> FileComponents(const GFIL_FileSpec& file);

private:
    std::vector<std::wstring> Resolve(const std::string& text, std::vector<std::wstring>* folder) const;
};

std::ostream& operator<<(std::ostream& os, const GLOB_FileSpecification& spec);
