/*
 * Gives objects a text form and an identity, and uses that identity to stop the walk up a Parent
 * chain that loops.
 */
#include "CPDF/iCPDF_Util.h"

#include <sstream>

#include "CPDF/CPDF_NameConstants.h"
#include "GLOB/GLOB_Impl.h"

std::string iCPDF_DumpText(const GLOB_Object& obj) {
    std::ostringstream os;
    obj.Dump(os);
    return os.str();
}

bool iCPDF_IsSameObject(const GLOB_Object& a, const GLOB_Object& b) {
    // One handle is one object; only other handles need the back end.
    return a.IsSameHandle(b) || a == b;
}

iCPDF_ObjectKey::iCPDF_ObjectKey(const GLOB_Object& obj) : impl(obj.GetImpl()) {
    // All null handles share this one default key, so a visited set holds them as a single object.
    if (!impl) return;
    if (obj.IsIndirect()) {
        GLOB_ObjectID id = obj.GetObjectID();
        indirect = true;
        a = static_cast<uint32_t>(id.GetNumber());
        b = static_cast<uint32_t>(id.GetGeneration());
    } else {
        a = obj.GetWord(0);
        b = obj.GetWord(1);
        c = obj.GetWord(2);
    }
}

bool iCPDF_LookupInherited(const GLOB_Object& dict, const std::string& key, GLOB_Object& out) {
    GLOB_Object node = dict;
    iCPDF_VisitedObjects seen;
    // The limit allows the starting dictionary and up to 256 parents; the visited set usually ends
    // a loop much sooner.
    for (int depth = 0; depth <= iCPDF_MaxDepth; ++depth) {
        if (node.GetType() != GLOB_TypeDict) return false;
        if (node.Lookup(key, out)) return true;
        if (!seen.Insert(node)) return false;
        node = node.Get(CPDF_NameConstants::Page::Parent);
    }
    return false;
}
