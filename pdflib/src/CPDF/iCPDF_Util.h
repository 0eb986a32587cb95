#pragma once
// Small helpers shared by the document, page and resource views: object dumps
// as text, object identity for visited sets, and the test for two handles on
// the very same object.
#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "GLOB/GLOB_Object.h"

class GLOB_Impl;

// The object's readable one-line form, as the error texts use it.
std::string iCPDF_DumpText(const GLOB_Object& obj);

// Same document and equal by the back end's object equality.
bool iCPDF_IsSameObject(const GLOB_Object& a, const GLOB_Object& b);

// Identity of an object within its back end: the object number and generation
// for an indirect object, the handle's words for a direct one (direct
// containers of a memory document may be shared, and so can form cycles).
struct iCPDF_ObjectKey {
    const GLOB_Impl* impl = nullptr;
    bool indirect = false;
    uint32_t a = 0, b = 0, c = 0;
    explicit iCPDF_ObjectKey(const GLOB_Object& obj);
    friend bool operator<(const iCPDF_ObjectKey& x, const iCPDF_ObjectKey& y) {
        return std::tie(x.impl, x.indirect, x.a, x.b, x.c) < std::tie(y.impl, y.indirect, y.a, y.b, y.c);
    }
};

// A set of objects already met on a walk.
class iCPDF_VisitedObjects {
public:
    // False when the object was met before; otherwise records it.
    bool Insert(const GLOB_Object& obj) { return m_keys.insert(iCPDF_ObjectKey(obj)).second; }
    bool Contains(const GLOB_Object& obj) const { return m_keys.count(iCPDF_ObjectKey(obj)) != 0; }
    void Erase(const GLOB_Object& obj) { m_keys.erase(iCPDF_ObjectKey(obj)); }
    size_t Size() const { return m_keys.size(); }
    // A counter for walks that bound their total work.
    long& Steps() { return m_steps; }

private:
    std::set<iCPDF_ObjectKey> m_keys;
    long m_steps = 0;
};

// The longest chain of "Parent" links, nested resource dictionaries or tree
// levels that the views follow; real files stay far below it.
constexpr int iCPDF_MaxDepth = 256;

// The dictionary's value for the key, looked up on the dictionary and then on
// its "Parent" chain while the key is missing and the parent is a dictionary.
// False when no dictionary on the chain has the key; a chain that comes back
// to a dictionary already seen ends the lookup.
bool iCPDF_LookupInherited(const GLOB_Object& dict, const std::string& key, GLOB_Object& out);
