/*
 * Implements the GLOB_Impl operations on MemObj words, which hold either a complete scalar or a
 * pointer to a record. GLOB_Object handles carry the same words, and FromHandle and ToHandle
 * convert between the two forms. The typed lookups check a handle before its record is used, and
 * ValueFor prepares a value for storage in a container. AttachObject and DetachObject move the
 * counts that decide when a record is freed, while the document itself keeps the root and info
 * dictionaries alive until it is destroyed.
 */
#pragma once
// The document back end that keeps a whole PDF object graph in memory, with
// no file behind it. Objects are reference-counted records shared by the
// handles and containers that hold them; indirect objects take numbers from a
// counter of the document. The document cannot be saved.
#include <cstdint>
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Impl.h"

struct iGLOB_MemRecord;

// A record pointer means something only in the document that made it. The lookups for
// dictionaries, arrays, names, strings and streams therefore compare the handle's back end with
// this one before following it.
class GLOB_Memory_Impl : public GLOB_Impl {
public:
    // The identity words of a memory object.
    struct MemObj {
        uint64_t value = 0;  // scalar value or pointer to the record
        uint16_t type = 0;
        // Combines the bits below: 0 for a direct scalar, 2 for a direct object with a record,
        // such as a name, and 3 for an indirect object.
        uint16_t flags = 0;
    };
    enum { kFlagIndirect = 1, kFlagRecord = 2 };

    GLOB_Memory_Impl();
    ~GLOB_Memory_Impl() override;

    // A new memory document, opened on ".\MemoryDocument.pdf" without reading a file.
    static GLOB_Doc NewDoc();

    void AttachObject(const GLOB_Object& handle) override;
    void DetachObject(const GLOB_Object& handle) override;
    void Close() override;
    void Create(const GFIL_FileSpec& spec, const std::string& header, int flags) override;
    bool Create(const std::string& header, int flags) override;
    int GetPermissions() override { return 0; }
    int GetImplType() override { return GLOB_ImplMemory; }
    GLOB_Object GetInfoDict() override;
    void SetInfo(const std::string& key, const std::string& text) override;
    void SetTrapped(const std::string& text) override;
    GLOB_ObjectID GetObjectID(const GLOB_Object& obj) override;
    void Open(const GFIL_FileSpec& spec, int flags, const std::string& password) override;
    GLOB_Object GetRoot() override;
    void Save(int version, bool fullSave) override;
    void SaveAs(const GFIL_FileSpec& spec, int version) override;
    void SetDocSecurity(const std::string& userPassword, const std::string& ownerPassword, int permissions,
                        const std::string& currentOwnerPassword) override;
    GLOB_Object NewNull() override;
    GLOB_Object NewMark() override;
    GLOB_Object NewInteger(int32_t value, bool indirect) override;
    GLOB_Object NewBoolean(bool value, bool indirect) override;
    GLOB_Object NewReal(double value, bool indirect) override;
    GLOB_Object NewName(const std::string& name, bool indirect) override;
    GLOB_Object NewString(const std::string& bytes, bool indirect) override;
    GLOB_Object NewArray(int size, bool indirect) override;
    GLOB_Object NewDict(int size, bool indirect) override;
    // Has no indirect parameter because PDF streams must be indirect objects; each one takes an
    // object number.
    GLOB_Object NewStream(const GLOB_StreamData& data, const GLOB_Object& dict) override;
    bool IsIndirect(const GLOB_Object& obj) override;
    int GetType(const GLOB_Object& obj) override;
    int32_t GetInteger(const GLOB_Object& obj) override;
    bool GetBoolean(const GLOB_Object& obj) override;
    double GetReal(const GLOB_Object& obj) override;
    std::string GetName(const GLOB_Object& obj) override;
    std::string GetString(const GLOB_Object& obj) override;
    GLOB_Object DictGet(const GLOB_Object& dict, const std::string& key) override;
    GLOB_Object ArrayGet(const GLOB_Object& array, int index) override;
    void ArrayInsert(const GLOB_Object& array, int index, const GLOB_Object& value) override;
    int ArrayLength(const GLOB_Object& array) override;
    void DictPut(const GLOB_Object& dict, const std::string& key, const GLOB_Object& value) override;
    void ArrayPut(const GLOB_Object& array, int index, const GLOB_Object& value) override;
    void DictRemove(const GLOB_Object& dict, const std::string& key) override;
    void ArrayRemove(const GLOB_Object& array, int index) override;
    bool DictLookup(const GLOB_Object& dict, const std::string& key, GLOB_Object& out) override;
    bool DictKnown(const GLOB_Object& dict, const std::string& key) override;
    int CountKeys(const GLOB_Object& dict) override;
    void GetKeys(const GLOB_Object& dict, GLOB_KeyList& out, bool unsorted) override;
    void GetKeyValues(const GLOB_Object& dict, GLOB_KeyValueList& out, bool unsorted) override;
    void GetValues(const GLOB_Object& dict, GLOB_ObjectList& out) override;
    GLOB_StreamData GetStreamData(const GLOB_Object& stream) override;
    GLOB_Object GetStreamDict(const GLOB_Object& stream) override;
    // There is no file in which a stream could have a position, so the answer is 0 for any
    // argument.
    int GetStreamPos(const GLOB_Object& stream) override { return 0; }
    int GetStreamLength(const GLOB_Object& stream) override;
    bool IsEqual(const GLOB_Object& a, const GLOB_Object& b) override;

    // Number of records alive (for leak checks).
    int CountRecords() const { return m_recordCount; }

private:
    MemObj FromHandle(const GLOB_Object& obj) const;
    GLOB_Object ToHandle(const MemObj& obj);
    iGLOB_MemRecord* NewRecord(uint16_t type, bool indirect, MemObj& out);
    void Retain(const MemObj& obj);
    void ReleaseObj(const MemObj& obj);
    void FreeRecords(iGLOB_MemRecord* first);
    iGLOB_MemRecord* RecordOf(const MemObj& obj) const;
    iGLOB_MemRecord* DictRecord(const GLOB_Object& obj);
    iGLOB_MemRecord* ArrayRecord(const GLOB_Object& obj);
    iGLOB_MemRecord* TypedRecord(const GLOB_Object& obj, int type);
    // The result carries a count that the caller has to place in a container or give back with
    // ReleaseObj.
    MemObj ValueFor(const GLOB_Object& value);

    // The last object number given out, not the next one; NewRecord raises it before use.
    GLOB_ObjectID m_counter;
    // The document holds one count on the root and one on the info dictionary, so both stay valid
    // when no handle refers to them.
    MemObj m_root;
    MemObj m_info;
    // Doubly linked, with new records placed at the head, so FreeRecords can take one out without
    // a search.
    iGLOB_MemRecord* m_records;  // every live record of the document
    // Raised in NewRecord and lowered wherever a record is deleted. A new document counts 2, for
    // root and info.
    int m_recordCount;
};
