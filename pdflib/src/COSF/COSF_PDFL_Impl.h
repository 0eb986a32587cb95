#pragma once
// The document back end over the host's Cos layer. A header that begins with
// "%PDF-" makes a PDF document (the host's PDDoc, whose Cos document carries
// the objects); any other valid header ("%VornPrefs-1.0",
// "%VornTrapParams-1.0") makes a bare Cos document. Every operation maps onto
// one or a few host calls.
//
// Object handles hold the host's Cos object as their first two words; the
// third is 0.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "COSF/COSF_PDFL_Library.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Impl.h"
#include "HOST/HOST_Types.h"

using PDFL_CosObj = CosObj;

class COSF_PDFL_Impl : public GLOB_Impl {
public:
    // Flags of Open.
    enum { kOpenRepair = 0x01, kOpenWritable = 0x02, kOpenAsCos = 0x08 };

    COSF_PDFL_Impl();
    explicit COSF_PDFL_Impl(CosDoc cosDoc);
    explicit COSF_PDFL_Impl(PDDoc pdDoc, int);  // over an open PDF document
    ~COSF_PDFL_Impl() override;

    static GLOB_Doc NewDoc();
    static GLOB_Doc WrapPDDoc(PDDoc pdDoc);
    static GLOB_Doc WrapCosDoc(CosDoc cosDoc);
    static CosDoc GetCosDoc(const GLOB_Doc& doc);
    static PDFL_CosObj GetCosObj(const GLOB_Object& obj);
    static GLOB_Object WrapCosObj(const GLOB_Doc& doc, PDFL_CosObj obj);
    GLOB_Object MakeObject(PDFL_CosObj obj) { return GLOB_Object(this, obj.a, obj.b, 0); }

    CosDoc GetCosDoc() const { return m_cosDoc; }
    PDDoc GetPDDoc() const { return m_pdDoc; }
    ASFile GetFile() const { return m_file; }
    bool OwnsDocument() const { return m_ownsDoc; }

    void Close() override;
    void Create(const GFIL_FileSpec& spec, const std::string& header, int flags) override;
    bool Create(const std::string& header, int flags) override;
    int GetPermissions() override;
    int GetImplType() override { return GLOB_ImplAcrobat_700; }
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
    GLOB_Object NewInteger(int32_t value, bool indirect) override;
    GLOB_Object NewBoolean(bool value, bool indirect) override;
    GLOB_Object NewReal(double value, bool indirect) override;
    GLOB_Object NewName(const std::string& name, bool indirect) override;
    GLOB_Object NewString(const std::string& bytes, bool indirect) override;
    GLOB_Object NewArray(int size, bool indirect) override;
    GLOB_Object NewDict(int size, bool indirect) override;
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
    int GetStreamPos(const GLOB_Object& stream) override;
    int GetStreamLength(const GLOB_Object& stream) override;
    bool IsEqual(const GLOB_Object& a, const GLOB_Object& b) override;
    // The host's warnings about the document's file, when the host offers them.
    std::vector<std::string> GetWarnings() override;

    // The procedures that the host calls back, each guarded.
    static ASBool CountKeysEnumProc(CosObj key, CosObj value, void* clientData);
    static ASBool GetKeysEnumProc(CosObj key, CosObj value, void* clientData);
    static ASBool GetKeyValuesEnumProc(CosObj key, CosObj value, void* clientData);
    static ASBool GetValuesEnumProc(CosObj key, CosObj value, void* clientData);
    static ASBool OpenAuthorizationProc(PDDoc doc, void* clientData);

    // Major and minor version, PDF header and Cos header that a save with
    // the version code writes (codes outside 0 to 5 trace a warning).
    static void VersionNumbers(int version, ASInt16& major, ASInt16& minor);
    static std::string PDFHeaderFor(int version);
    std::string CosHeaderFor(int version) const;

private:
    // The dictionary of a stream, the object itself otherwise.
    CosObj DictOf(const GLOB_Object& obj);
    // The text of a name object (nullptr if the host has none).
    const char* NameText(CosObj name);
    // The text of a key that an enumeration of this document handed out.
    const char* KeyText(CosObj key);

    // Key texts are kept only for the document this back end owns: a slot
    // keeps its object until the document closes, and a key never changes.
    bool KeepsKeysOf(CosObj o) const { return m_ownsDoc && o.a != 0 && o.a == m_cosDoc && o.b != 0; }
    void ForgetKeys() { m_keyTexts.fill(KeptKey{}); }
    void SavePDF(int version, bool fullSave);
    void SaveCos(int version);
    void CloseHeldFile();

    COSF_PDFL_Library m_library;
    CosDoc m_cosDoc = 0;
    PDDoc m_pdDoc = 0;
    ASFile m_file = 0;
    bool m_ownsDoc = true;
    // The PDF file has a header older than 1.3: the document counts as 1.3
    // and is written so by its next save. The file itself is not touched.
    bool m_headerRaised = false;
    // Texts of the atoms met so far, by atom (nullptr: not asked yet). The
    // host keeps an atom's text in place for the life of the process, so the
    // names and keys read again and again cost one host call instead of two.
    std::vector<const char*> m_atomTexts;
    // Texts of the keys enumerations handed out, by slot (a key's slot is
    // the same for every dictionary that has the key); a small table that
    // a slot replaces another in when they meet.
    struct KeptKey {
        uint32_t slot = 0;
        const char* text = nullptr;
    };
    std::array<KeptKey, 256> m_keyTexts{};
};
