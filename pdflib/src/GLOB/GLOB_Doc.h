#pragma once
// The handle through which the system holds a PDF document: one counted
// reference on a document back end. It makes objects in the document, copies
// objects into it from any document, creates, opens, saves and closes it, and
// turns PDF-syntax text into objects.
#include <cstdint>
#include <string>
#include <vector>

#include "GLOB/GLOB_Impl.h"
#include "GLOB/GLOB_Object.h"

class GLOB_StreamData;
class GLIB_CallbackBase;
class GLIB_MessageTarget;

class GLOB_Doc {
public:
    GLOB_Doc() : m_impl(nullptr) {}
    explicit GLOB_Doc(GLOB_Impl* impl);
    GLOB_Doc(const GLOB_Doc& other);
    GLOB_Doc& operator=(const GLOB_Doc& other);

    // Virtual operations, in slot order.
    virtual ~GLOB_Doc();
    virtual bool IsValid() const { return m_impl != nullptr; }
    virtual void OnOpen() {}
    virtual void OnClose() {}

    void Create(const std::string& header, int flags);
    void Create(const GFIL_FileSpec& spec, const std::string& header, int flags);
    void Open(const GFIL_FileSpec& spec, int flags, const std::string& password);
    void Close();
    void Save(int version, bool fullSave);
    void SaveAs(const GFIL_FileSpec& spec, int version);
    void SetDocSecurity(const std::string& userPassword, const std::string& ownerPassword, int permissions,
                        const std::string& currentOwnerPassword);
    int GetPermissions() const;
    int GetImplType() const;
    std::string GetImplTypeName() const;
    GLOB_Impl* GetImpl() const { return m_impl; }
    GLOB_Object GetRoot() const;
    GLOB_Object GetInfoDict() const;
    void SetInfo(const std::string& key, const std::string& text);
    void SetTrapped(const std::string& text);
    std::string GetHeader() const;
    static bool HasValidHeader(const std::string& text) { return GLOB_Impl::HasValidHeader(text); }
    bool IsOpen() const;
    bool IsReadOnly() const;
    bool IsSaved() const;
    GFIL_FileSpec GetFileSpec() const;
    bool HasFile() const;
    void AddObserver(GLIB_CallbackBase* callback);
    void RemoveObserver(GLIB_MessageTarget* target);
    void RemoveAllObservers();
    void CallDocumentHook(int value);
    // What the back end noticed while reading the document's file: objects
    // it recovered (a stream with a wrong /Length), a cross-reference table
    // it rebuilt, a page count it repaired. Read when it matters (after
    // walking or before saving): the list grows as objects are read.
    std::vector<std::string> GetWarnings() const;

    // Making objects in this document.
    GLOB_Object NewNull();
    GLOB_Object NewMark();
    GLOB_Object NewBoolean(bool value, bool indirect = false);
    GLOB_Object NewInteger(int32_t value, bool indirect = false);
    GLOB_Object NewReal(double value, bool indirect = false);
    GLOB_Object NewName(const std::string& name, bool indirect = false);
    GLOB_Object NewString(const std::string& bytes, bool indirect = false);
    GLOB_Object NewArray(int size, bool indirect = false);
    GLOB_Object NewDict(int size, bool indirect = false);
    GLOB_Object NewStream(const GLOB_StreamData& data, const GLOB_Object& dict);

    // Other names of NewStream.
    GLOB_Object NewStreamWithEntries(const GLOB_StreamData& data, const GLOB_Object& dict) {
        return NewStream(data, dict);
    }
    GLOB_Object CopyDictEntries(const GLOB_StreamData& data, const GLOB_Object& dict) { return NewStream(data, dict); }
    void CopyDictEntries(GLOB_Object& out, const GLOB_StreamData& data, const GLOB_Object& dict) {
        out = NewStream(data, dict);
    }

    // A stream whose data lives in an external file: F names the file
    // (absolute when `absolute`, else relative to this document), FFilter and
    // FDecodeParms say how the file is encoded, and the stream's own data is
    // empty.
    GLOB_Object NewExternalStream(const GFIL_FileSpec& file, bool absolute, const GLOB_Object& fileFilter,
                                  const GLOB_Object& fileDecodeParms, const GLOB_Object& dict);
    GLOB_Object Copy(const GLOB_Object& obj, int deep);
    GLOB_Object Copy(const GLOB_Object& obj, const GLOB_ObjectMap& seed, int deep);

    // Rebuilds an object of any document in this one by its type, without an
    // object map: shared objects are rebuilt each time they are met. `flags`
    // are the parser's indirect flags (1 this dictionary, 2 every nested
    // dictionary, 16 this array, 32 every nested array). A container met again
    // while it is still being rebuilt (a cycle) gets the container being
    // built, so the rebuilt structure has the same cycle and the walk ends.
    GLOB_Object MakeCosObj(const GLOB_Object& obj, int flags = 0);

    // Exactly one object from PDF syntax; `flags` are the parser's indirect flags.
    GLOB_Object ParseObject(const std::string& text, int flags = 0);

private:
    GLOB_Impl& Impl() const;
    // Puts a value into a container of this document, copying it first when it
    // belongs to another document.
    void PutOwned(const GLOB_Object& dict, const std::string& key, const GLOB_Object& value);
    // A new direct dictionary for a stream: the entries of `dict` (when it is
    // one), copied, less those that describe where the body is and how it is
    // coded; the caller puts its own.
    GLOB_Object NewStreamDict(int capacity, const GLOB_Object& dict);
    struct MakeCosPathEntry;
    GLOB_Object MakeCosObjOn(const GLOB_Object& obj, int flags, std::vector<MakeCosPathEntry>& path);

    GLOB_Impl* m_impl;
};
