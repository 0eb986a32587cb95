#pragma once
// The value handle through which every PDF object of every document is read
// and changed. A handle names one object inside one document back end by
// three identity words that only the back end interprets, and holds one
// reference on that back end.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "GLOB/GLOB_ObjectID.h"
#include "GLOB/GLOB_ObjectType.h"

class GLOB_Impl;
class GLOB_Doc;
class GLOB_StreamData;
class GLOB_VisitedSet;
class GLOB_Object;

using GLOB_KeyList = std::vector<std::string>;
using GLOB_KeyValueList = std::vector<std::pair<std::string, GLOB_Object>>;
using GLOB_ObjectList = std::vector<GLOB_Object>;

class GLOB_Object {
public:
    GLOB_Object() : m_words{0, 0, 0}, m_impl(nullptr) {}
    GLOB_Object(GLOB_Impl* impl, uint32_t w0, uint32_t w1, uint32_t w2);
    GLOB_Object(const GLOB_Object& other);
    GLOB_Object& operator=(const GLOB_Object& other);
    ~GLOB_Object();

    // Back-end side.
    GLOB_Impl* GetImpl() const { return m_impl; }
    uint32_t GetWord(int i) const { return m_words[i]; }
    bool IsNullHandle() const { return m_impl == nullptr; }
    // The same handle, so the same object (no back-end call).
    bool IsSameHandle(const GLOB_Object& other) const {
        return m_impl == other.m_impl && m_words[0] == other.m_words[0] && m_words[1] == other.m_words[1] &&
               m_words[2] == other.m_words[2];
    }

    // Identity and type.
    int GetType() const;
    bool IsIndirect() const;
    GLOB_ObjectID GetObjectID() const;
    bool IsComposite() const;
    static const char* TypeName(int code);
    static const wchar_t* TypeNameW(int code);
    GLOB_Doc GetDoc() const;
    bool IsType(const char* name) const;
    bool IsSubtype(const char* name) const;
    bool IsTypeAndSubtype(const char* type, const char* subtype) const;

    // Value of the object itself.
    bool GetBoolean() const;
    int32_t GetInteger() const;
    double GetReal() const;
    std::string GetName() const;
    std::string GetString() const;

    // Dictionaries (and the dictionaries of streams).
    GLOB_Object Get(const std::string& key) const;
    bool Known(const std::string& key) const;
    bool Lookup(const std::string& key, GLOB_Object& out) const;
    void PutKey(const std::string& key, const GLOB_Object& value);
    void PutBoolean(const std::string& key, bool value, bool indirect = false);
    void PutInteger(const std::string& key, int32_t value, bool indirect = false);
    void PutReal(const std::string& key, double value, bool indirect = false);
    void PutName(const std::string& key, const std::string& name, bool indirect = false);
    void PutString(const std::string& key, const std::string& bytes, bool indirect = false);
    void Remove(const std::string& key);
    void GetKeys(GLOB_KeyList& out, bool unsorted = false) const;
    void GetKeyValues(GLOB_KeyValueList& out, bool unsorted = false) const;
    int CountKeys() const;

    // Arrays.
    GLOB_Object GetAt(int index) const;
    int Length() const;
    void PutAt(int index, const GLOB_Object& value);
    void Insert(int index, const GLOB_Object& value);
    void RemoveAt(int index);

    // Streams.
    GLOB_StreamData GetStreamData() const;
    GLOB_Object GetStreamDict() const;

    // Typed getters by key: a missing key raises 1151008, a wrong type 1151007.
    bool GetBoolean(const std::string& key) const;
    bool GetBoolean(const std::string& key, bool def) const;
    int32_t GetInteger(const std::string& key) const;
    int32_t GetInteger(const std::string& key, int32_t def) const;
    std::string GetName(const std::string& key) const;
    std::string GetName(const std::string& key, const std::string& def) const;
    double GetReal(const std::string& key) const;
    double GetReal(const std::string& key, double def) const;
    std::string GetString(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& def) const;

    // The same by path (a text starting with "/" or "[" is a path, any other
    // text one plain key).
    bool GetBoolean(const char* path) const;
    bool GetBoolean(const char* path, bool def) const;
    int32_t GetInteger(const char* path) const;
    int32_t GetInteger(const char* path, int32_t def) const;
    std::string GetName(const char* path) const;
    std::string GetName(const char* path, const std::string& def) const;
    double GetReal(const char* path) const;
    double GetReal(const char* path, double def) const;
    std::string GetString(const char* path) const;
    std::string GetString(const char* path, const std::string& def) const;

    GLOB_Object GetByPath(const char* path) const;
    bool FindByPath(const char* path, GLOB_Object* out) const;
    bool KnownByPath(const char* path) const;
    void PutByPath(const char* path, const GLOB_Object& value);
    void RemoveByPath(const char* path);

    // A readable one-line form of the object.
    std::ostream& Dump(std::ostream& os) const;

    GLOB_Object CopyToScratchDoc() const;
    static GLOB_Object Duplicate(const GLOB_Object& source, bool indirect);
    static void CopyKey(const std::string& key, const GLOB_Object& from, GLOB_Object& to);
    static GLOB_Object MakeArray(const GLOB_ObjectList& objects, const GLOB_Doc* doc, bool indirect);

    friend bool operator==(const GLOB_Object& a, const GLOB_Object& b);
    friend bool operator!=(const GLOB_Object& a, const GLOB_Object& b) { return !(a == b); }
    static bool IsEqual(const GLOB_Object& a, const GLOB_Object& b);
    static bool IsDeepEqual(const GLOB_Object& a, const GLOB_Object& b, GLOB_VisitedSet& visited);

    bool HasObjectHook() const;
    void CallObjectHook(int value) const;

private:
    enum TypedKind { kBoolean, kInteger, kName, kReal, kString };
    GLOB_Object RequireTyped(const std::string& key, int kind, bool withDefault, bool* found) const;
    GLOB_Object RequireTypedPath(const char* path, int kind, bool withDefault, bool* found) const;
    void DumpTo(std::ostream& os, std::vector<GLOB_Object>& path) const;

    uint32_t m_words[3];
    GLOB_Impl* m_impl;
};

// Whether a stream's body is empty: no stored bytes, or at most 16 stored
// bytes that decode to nothing.
bool GLOB_IsEmptyStream(const GLOB_StreamData& streamData);
inline bool GLOB_IsStreamEmpty(const GLOB_StreamData& streamData) { return GLOB_IsEmptyStream(streamData); }
