/*
 * Carries optional-content references from one document to another. A group is looked up by deep
 * equality among the groups the target lists; failing that, the source's optional-content
 * properties may be brought over whole and the lookup repeated, with a plain copy as the last
 * resort. Membership dictionaries are copied and their groups sent through the same steps. Two
 * recursive walks over resource dictionaries share the search for nested resources: one replaces
 * references in place, the other stops at the first it finds.
 */
#include "CPDF/CPDF_OptContentCopy.h"

#include "CPDF/CPDF_OptContentMembership.h"
#include "CPDF/CPDF_OptContentProperties.h"
#include "CPDF/iCPDF_OCUtil.h"
#include "CPDF/iCPDF_Util.h"
#include "GLOB/GLOB_VisitedSet.h"

namespace {

// /Properties also holds ordinary marked-content property lists; the type test keeps those out of
// the rewriting.
bool IsOC(const GLOB_Object& v) { return iCPDF_IsDict(v) && (v.IsType("OCG") || v.IsType("OCMD")); }

// The nested resource dictionaries of a resource dictionary: those of its
// form XObjects and of its tiling patterns.
std::vector<GLOB_Object> NestedResources(const GLOB_Object& res) {
    std::vector<GLOB_Object> out;
    GLOB_KeyValueList entries;
    GLOB_Object xobjects = iCPDF_Get(res, "XObject");
    if (iCPDF_IsDict(xobjects)) {
        xobjects.GetKeyValues(entries, true);
        for (const auto& e : entries) {
            // Image XObjects have no resources of their own, so just the forms are followed.
            if (e.second.GetType() != GLOB_TypeStream || !e.second.IsSubtype("Form")) continue;
            GLOB_Object r;
            if (e.second.GetStreamDict().Lookup("Resources", r)) out.push_back(r);
        }
    }
    GLOB_Object patterns = iCPDF_Get(res, "Pattern");
    if (iCPDF_IsDict(patterns)) {
        patterns.GetKeyValues(entries, true);
        for (const auto& e : entries) {
            int t = e.second.GetType();
            if (t != GLOB_TypeStream && t != GLOB_TypeDict) continue;
            // A tiling pattern is a stream and a shading pattern may be a plain dictionary, so the
            // dictionary is taken out first and the type test below works on both.
            GLOB_Object dict = t == GLOB_TypeStream ? e.second.GetStreamDict() : e.second;
            GLOB_Object type = iCPDF_Get(dict, "PatternType");
            if (type.GetType() != GLOB_TypeInteger || type.GetInteger() != 1) continue;
            GLOB_Object r;
            if (dict.Lookup("Resources", r)) out.push_back(r);
        }
    }
    return out;
}

// res is passed by value but is a handle, so the changes reach the resource dictionary in the
// document. The walk starts at depth 0 and still handles a dictionary at iCPDF_MaxDepth, but none
// below it.
void CopyIn(const GLOB_Doc& source, GLOB_Object res, const GLOB_Doc& target, iCPDF_VisitedObjects& seen, int depth) {
    // A resource dictionary reached again through its own forms or patterns
    // is rewritten once.
    if (!iCPDF_IsDict(res) || depth > iCPDF_MaxDepth || !seen.Insert(res)) return;
    GLOB_Object props = iCPDF_Get(res, "Properties");
    if (iCPDF_IsDict(props)) {
        GLOB_KeyValueList entries;
        // The entries are collected before the loop, so replacing values in props does not disturb
        // the iteration.
        props.GetKeyValues(entries, true);
        for (const auto& e : entries)
            if (IsOC(e.second)) props.PutKey(e.first, CPDF_CopyOCReference(source, e.second, target));
        res.PutKey("Properties", props);
    }
    for (const GLOB_Object& nested : NestedResources(res)) CopyIn(source, nested, target, seen, depth + 1);
}

bool UsesIn(const GLOB_Object& res, iCPDF_VisitedObjects& seen, int depth) {
    // Answering false for a dictionary already seen is sound, as its own /Properties were tested
    // on the first visit.
    if (!iCPDF_IsDict(res) || depth > iCPDF_MaxDepth || !seen.Insert(res)) return false;
    GLOB_Object props = iCPDF_Get(res, "Properties");
    if (iCPDF_IsDict(props)) {
        GLOB_KeyValueList entries;
        props.GetKeyValues(entries, true);
        for (const auto& e : entries)
            if (IsOC(e.second)) return true;
    }
    for (const GLOB_Object& nested : NestedResources(res))
        if (UsesIn(nested, seen, depth + 1)) return true;
    return false;
}

GLOB_Object CopyInto(const GLOB_Doc& target, const GLOB_Object& obj) { return GLOB_Doc(target).Copy(obj, 1); }

}  // namespace

// Equality is by content, since a group from another document cannot be the same object. The first
// equal group wins, and out is left untouched when the result is false.
bool CPDF_FindEqualOCGroup(const GLOB_Object& reference, const GLOB_Doc& doc, GLOB_Object& out) {
    if (!CPDF_OptContentProperties::IsPresent(doc)) return false;
    for (const CPDF_OptContentGroup& g : CPDF_OptContentProperties::Get(doc).GetOCGs()) {
        GLOB_Object listed = g.GetObject();
        bool match;
        // A null handle is matched here by hand, so the deep comparison is reached with two real
        // objects.
        if (listed.IsNullHandle()) {
            match = reference.IsNullHandle();
        } else {
            // A fresh set for each comparison, so objects met while comparing one group do not
            // count as visited for the next.
            GLOB_VisitedSet visited;
            match = !reference.IsNullHandle() && GLOB_Object::IsDeepEqual(listed, reference, visited);
        }
        if (match) {
            out = listed;
            return true;
        }
    }
    return false;
}

bool CPDF_CopyOCPropertiesIfAbsent(const GLOB_Doc& source, const GLOB_Doc& target) {
    // True means that properties were really copied. Within one document, or when the target has
    // properties of its own, nothing is changed, so existing layers are not overwritten.
    if (source.GetImpl() == target.GetImpl() || CPDF_OptContentProperties::IsPresent(target) ||
        !CPDF_OptContentProperties::IsPresent(source))
        return false;
    GLOB_Object copy = CopyInto(target, CPDF_OptContentProperties::Get(source).GetObject());
    CPDF_OptContentProperties::Store(CPDF_OptContentProperties(copy), target);
    return true;
}

GLOB_Object CPDF_CopyOCReference(const GLOB_Doc& source, const GLOB_Object& reference, const GLOB_Doc& target) {
    if (iCPDF_IsDict(reference) && reference.IsType("OCG")) {
        GLOB_Object found;
        if (CPDF_FindEqualOCGroup(reference, target, found)) return found;
        GLOB_Object listed;
        // The order matters: the source must list the group before its properties are copied, and
        // the copy must be stored before the target is searched again. For a target without
        // properties, the first group triggers the copy and resolves to its listed twin; a second
        // listed group is then found by the lookup at the top.
        if (CPDF_FindEqualOCGroup(reference, source, listed) && CPDF_CopyOCPropertiesIfAbsent(source, target) &&
            CPDF_FindEqualOCGroup(reference, target, found))
            return found;
        return CopyInto(target, reference);
    }
    if (iCPDF_IsDict(reference) && reference.IsType("OCMD")) {
        CPDF_OptContentGroupList groups = CPDF_OptContentMembership(reference).GetOCGs();
        CPDF_OptContentGroupList mapped;
        for (const auto& g : groups) {
            // A membership dictionary lists groups, never membership
            // dictionaries; anything else in /OCGs is copied plainly.
            GLOB_Object obj = g.GetObject();
            // Sending such an entry back through this function could recurse without end if a
            // membership dictionary listed itself.
            if (iCPDF_IsDict(obj) && obj.IsType("OCMD"))
                mapped.emplace_back(CopyInto(target, obj));
            else
                mapped.emplace_back(CPDF_CopyOCReference(source, obj, target));
        }
        CPDF_OptContentMembership copy(CopyInto(target, reference));
        // The plain copy brought its own duplicates of the groups; putting the mapped ones in
        // their place ties the membership to the layers the target lists.
        copy.SetOCGs(mapped);
        return copy.GetObject();
    }
    return CopyInto(target, reference);
}

void CPDF_CopyResourcesOCReferences(const GLOB_Doc& source, const CPDF_ResourcesDict& resources) {
    GLOB_Object res = resources.GetObject();
    // The resource dictionary must already belong to the target, as the target document is taken
    // from it; just the references inside it still come from the source.
    GLOB_Doc target = res.GetDoc();
    iCPDF_VisitedObjects seen;
    CopyIn(source, res, target, seen, 0);
}

bool CPDF_UsesOptionalContent(const CPDF_ResourcesDict& resources) {
    iCPDF_VisitedObjects seen;
    return UsesIn(resources.GetObject(), seen, 0);
}
