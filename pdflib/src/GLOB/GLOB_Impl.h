#pragma once
// The abstract document back end behind every GLOB_Doc and GLOB_Object. It
// owns the objects of one document and answers every object operation from
// the three identity words of a handle. The base class keeps the state common
// to all back ends and supplies copying between documents.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_ObjectID.h"
#include "GLOB/iGLOB_FileSpec.h"
#include "GLIB/GLIB_Observable.h"

class GLOB_Doc;
class GLOB_StreamData;

// Objects already copied, by the source's object number and generation.
using GLOB_ObjectMap = std::map<GLOB_ObjectID, GLOB_Object>;

// Back-end kinds.
enum GLOB_ImplType {
    GLOB_ImplVornHalden = 0,
    GLOB_ImplPDFL_100 = 1,
    GLOB_ImplPDFL_400 = 2,
    GLOB_ImplPDFL_500 = 3,
    GLOB_ImplPDFL_600 = 4,
    GLOB_ImplPDFL_610 = 5,
    GLOB_ImplAcrobat_400 = 7,
    GLOB_ImplAcrobat_500 = 8,
    GLOB_ImplAcrobat_600 = 9,
    GLOB_ImplAcrobat_700 = 10,
    GLOB_ImplMemory = 11,
    GLOB_ImplNone = 13,
};

class GLOB_Impl : public GLIB_Observable {
public:
    GLOB_Impl();
    GLOB_Impl(const GLOB_Impl&) = delete;
    GLOB_Impl& operator=(const GLOB_Impl&) = delete;

    // Virtual operations, in slot order.
    virtual ~GLOB_Impl();
    virtual void AttachObject(const GLOB_Object& handle);
    virtual void DetachObject(const GLOB_Object& handle);
    virtual void Close() = 0;
    virtual GLOB_Object Copy(const GLOB_Object& source, const GLOB_ObjectMap& seed, int deep);
    virtual GLOB_Object Copy(const GLOB_Object& source, int deep);
    virtual void Create(const GFIL_FileSpec& spec, const std::string& header, int flags) = 0;
    virtual bool Create(const std::string& header, int flags) = 0;
    virtual int GetPermissions() = 0;
    virtual int GetImplType() = 0;
    virtual GLOB_Object GetInfoDict() = 0;
    virtual void SetInfo(const std::string& key, const std::string& text) = 0;
    virtual void SetTrapped(const std::string& text) = 0;
    virtual GLOB_ObjectID GetObjectID(const GLOB_Object& obj) = 0;
    virtual void Open(const GFIL_FileSpec& spec, int flags, const std::string& password) = 0;
    virtual GLOB_Object GetRoot() = 0;
    virtual void Save(int version, bool fullSave) = 0;
    virtual void SaveAs(const GFIL_FileSpec& spec, int version) = 0;
    virtual void SetDocSecurity(const std::string& userPassword, const std::string& ownerPassword,
                                int permissions, const std::string& currentOwnerPassword) = 0;
    virtual GLOB_Object NewNull() = 0;
    virtual GLOB_Object NewMark();
    virtual GLOB_Object NewInteger(int32_t value, bool indirect) = 0;
    virtual GLOB_Object NewBoolean(bool value, bool indirect) = 0;
    virtual GLOB_Object NewReal(double value, bool indirect) = 0;
    virtual GLOB_Object NewName(const std::string& name, bool indirect) = 0;
    virtual GLOB_Object NewString(const std::string& bytes, bool indirect) = 0;
    virtual GLOB_Object NewArray(int size, bool indirect) = 0;
    virtual GLOB_Object NewDict(int size, bool indirect) = 0;
    virtual GLOB_Object NewStream(const GLOB_StreamData& data, const GLOB_Object& dict) = 0;
    virtual bool IsIndirect(const GLOB_Object& obj) = 0;
    virtual int GetType(const GLOB_Object& obj) = 0;
    virtual int32_t GetInteger(const GLOB_Object& obj) = 0;
    virtual bool GetBoolean(const GLOB_Object& obj) = 0;
    virtual double GetReal(const GLOB_Object& obj) = 0;
    virtual std::string GetName(const GLOB_Object& obj) = 0;
    virtual std::string GetString(const GLOB_Object& obj) = 0;
    virtual GLOB_Object DictGet(const GLOB_Object& dict, const std::string& key) = 0;
    virtual GLOB_Object ArrayGet(const GLOB_Object& array, int index) = 0;
    virtual void ArrayInsert(const GLOB_Object& array, int index, const GLOB_Object& value) = 0;
    virtual int ArrayLength(const GLOB_Object& array) = 0;
    virtual void DictPut(const GLOB_Object& dict, const std::string& key, const GLOB_Object& value) = 0;
    virtual void ArrayPut(const GLOB_Object& array, int index, const GLOB_Object& value) = 0;
    virtual void DictRemove(const GLOB_Object& dict, const std::string& key) = 0;
    virtual void ArrayRemove(const GLOB_Object& array, int index) = 0;
    virtual bool DictLookup(const GLOB_Object& dict, const std::string& key, GLOB_Object& out) = 0;
    virtual bool DictKnown(const GLOB_Object& dict, const std::string& key) = 0;
    virtual int CountKeys(const GLOB_Object& dict) = 0;
    virtual void GetKeys(const GLOB_Object& dict, GLOB_KeyList& out, bool unsorted) = 0;
    virtual void GetKeyValues(const GLOB_Object& dict, GLOB_KeyValueList& out, bool unsorted) = 0;
    virtual void GetValues(const GLOB_Object& dict, GLOB_ObjectList& out) = 0;
    virtual GLOB_StreamData GetStreamData(const GLOB_Object& stream) = 0;
    virtual GLOB_Object GetStreamDict(const GLOB_Object& stream) = 0;
    virtual int GetStreamPos(const GLOB_Object& stream) = 0;
    virtual int GetStreamLength(const GLOB_Object& stream) = 0;
    virtual bool HasObjectHook();
    virtual void ObjectHook(const GLOB_ObjectID& id, int value);
    virtual void DocumentHook(int value);
    virtual bool IsEqual(const GLOB_Object& a, const GLOB_Object& b);
    // What the back end noticed while reading the document's file (objects
    // it recovered, a cross-reference table it rebuilt), in the order
    // noticed; the list grows as objects are read. None by default.
    virtual std::vector<std::string> GetWarnings();

    // The copy algorithm with this back end as the target; `map` collects the
    // indirect source objects copied so far.
    GLOB_Object CopyWithMap(const GLOB_Object& source, GLOB_ObjectMap& map, int deep);

    void SetHeader(const std::string& text);
    static bool HasValidHeader(const std::string& text);
    GFIL_FileSpec GetFileSpec() const { return m_fileSpec; }
    GLOB_Doc GetDoc();

    // Name of a back-end kind, null for a kind without a row.
    static const char* ImplTypeName(int kind);

    // Reference counting by GLOB_Doc and GLOB_Object handles.
    void AddRef() { ++m_refCount; }
    // Drops one reference; deletes the back end at zero and returns true then.
    bool Release() {
        if (--m_refCount == 0) {
            delete this;
            return true;
        }
        return false;
    }
    int32_t GetRefCount() const { return m_refCount; }

    const std::string& GetHeader() const { return m_header; }
    bool IsOpen() const { return m_open; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsSaved() const { return m_saved; }
    bool OwnsTempFile() const { return m_ownsTempFile; }
    void SetOpen(bool v) { m_open = v; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    void SetSaved(bool v) { m_saved = v; }
    void SetOwnsTempFile(bool v) { m_ownsTempFile = v; }
    void SetFileSpec(const GFIL_FileSpec& spec) { m_fileSpec = spec; }

protected:
    int32_t m_refCount;
    GFIL_FileSpec m_fileSpec;
    std::string m_header;
    bool m_open;
    bool m_readOnly;
    bool m_saved;
    bool m_ownsTempFile;

private:
    struct CopyState;
    GLOB_Object CopyStep(const GLOB_Object& source, CopyState& state);
    void PutCopied(const GLOB_Object& container, const std::string* key, int index, const GLOB_Object& value);
};
