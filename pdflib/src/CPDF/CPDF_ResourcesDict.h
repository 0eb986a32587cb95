#pragma once
// Typed view of one resource dictionary: the "Resources" of a page, a form
// XObject, a tiling pattern or a Type 3 font. It looks resources up by
// category and name, reads and extends the procedure sets, and adds resources
// under generated names. A view made with cache flags keeps a name cache that
// finds a resource already present (the same object or an equal one) by its
// identity word, so that adding it again gives back its name. Copies of a view
// share the dictionary and the cache.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ResourceNameCache.h"
#include "GLOB/GLOB_Object.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class CPDF_Shading;
class iCPDF_VisitedObjects;

class CPDF_ResourcesDict {
public:
    // Category numbers.
    enum Category {
        kColorSpace = 0,
        kFont = 1,
        kExtGState = 2,
        kShading = 3,
        kPattern = 4,
        kProcSet = 5,
        kProperties = 6,
        kXObject = 7,
    };
    // Procedure-set flags.
    enum ProcSetFlag { kProcPDF = 0x01, kProcText = 0x02, kProcImageB = 0x04, kProcImageC = 0x08, kProcImageI = 0x10 };
    // Owner kinds; the same bits select the nested dictionaries a walk collects.
    enum OwnerKind { kOwnerOther = 0, kOwnerForm = 1, kOwnerPage = 2, kOwnerTilingPattern = 4, kOwnerType3Font = 8 };

    explicit CPDF_ResourcesDict(uint32_t flags = 0);
    // The object must be a dictionary (1128005 otherwise).
    explicit CPDF_ResourcesDict(const GLOB_Object& resources, uint32_t flags = 0);

    // The category key of a category number 0 to 7.
    static const std::string& CategoryKey(int category);

    void Reset(const GLOB_Object& resources);
    void SetObject(const GLOB_Object& resources);
    void SetFromOwner(const GLOB_Object& owner);
    void SetFromObject(const GLOB_Object& obj);
    int GetOwnerKind() const;
    void EnsureDict();

    GLOB_Object GetObject() const { return m_resources; }
    GLOB_Object GetOwner() const { return m_owner; }
    uint32_t GetFlags() const { return m_flags; }
    bool HasCache() const { return !m_cache.IsNull(); }
    CPDF_ResourceNameCache* GetCache() const { return m_cache.Get(); }

    // Categories.
    GLOB_Object GetCategory(const std::string& key) const;
    GLOB_Object GetColorSpaceDict() const;
    GLOB_Object GetExtGStateDict() const;
    GLOB_Object GetFontDict() const;
    GLOB_Object GetPatternDict() const;
    GLOB_Object GetShadingDict() const;
    GLOB_Object GetPropertiesDict() const;
    GLOB_Object GetXObjectDict() const;
    GLOB_Object GetProcSet() const;

    // Named resources.
    GLOB_Object Lookup(const std::string& categoryKey, const std::string& name) const;
    GLOB_Object GetColorSpaceObject(const std::string& name) const;
    // The colour space of the named "ColorSpace" entry; the null colour
    // space when there is none.
    CPDF_ColorSpace GetColorSpace(const std::string& name) const;
    GLOB_Object GetExtGState(const std::string& name) const;
    GLOB_Object GetFont(const std::string& name) const;
    GLOB_Object GetPattern(const std::string& name) const;
    GLOB_Object GetProperties(const std::string& name) const;
    GLOB_Object GetShading(const std::string& name) const;
    GLOB_Object GetXObject(const std::string& name) const;

    // Procedure sets.
    int GetProcSetFlags() const;
    void AddProcSet(const std::string& name);
    void AddProcSets(int flags);

    // Adding and finding resources.
    std::string AddResource(int category, const GLOB_Object& obj, const std::string& prefix, uint32_t word,
                            bool* existed = nullptr);
    void PutResource(const std::string& categoryKey, const std::string& name, const GLOB_Object& obj, uint32_t word);
    std::string FindEquivalent(const GLOB_Object& categoryDict, const GLOB_Object& obj, uint32_t word) const;
    // Records (word, name) in the cache; nothing without a cache or with word 0.
    void ReserveName(uint32_t word, const std::string& name);
    std::string AddColorSpaceObject(const GLOB_Object& obj, const std::string& prefix);
    // The name AddColorSpaceObject gives a copy of the space in this
    // dictionary's document; a space named here recently, from the same
    // object, with no colour space put since, gets that name again without a
    // copy.
    std::string AddColorSpace(const CPDF_ColorSpace& space, const std::string& prefix);
    std::string AddShadingObject(const GLOB_Object& obj, const std::string& prefix);
    // The name AddResource gives the font dictionary with its word; a
    // dictionary named here recently, the very same object, with nothing put
    // or recorded since, gets that name again without the look-up (which
    // compares the dictionary with every other one of its word, whole).
    std::string AddFontObject(const GLOB_Object& dict, const std::string& prefix);
    std::string AddXObject(const GLOB_Object& obj, const std::string& prefix);
    // The name of a properties object (of a marked-content sequence), added
    // when needed; the same name AddResource gives with the object's word.
    std::string AddPropertiesObject(const GLOB_Object& obj, const std::string& prefix);
    // The name AddResource recently gave a graphics state dictionary made
    // anew with these entries (a text the caller makes of them), as long as
    // no graphics state was put since; null when there is none (or no cache).
    const std::string* RecentStateName(const std::string& entries) const;
    void RememberStateName(const std::string& entries, const std::string& name);

    // A Separation (one name) or DeviceN colour space of the "ColorSpace"
    // category with exactly these colorants in this order; null when none.
    GLOB_Object FindColorSpaceByColorants(const std::vector<std::string>& names) const;
    // An entry of the "Shading" category equal to the shading object; null
    // when none. Its name goes to `name` when one is found.
    GLOB_Object FindShading(const GLOB_Object& shading, std::string* name = nullptr) const;
    GLOB_Object FindShading(const CPDF_Shading& shading, std::string* name = nullptr) const;

    // Nested resource dictionaries of form XObjects, tiling patterns and
    // Type 3 fonts, depth first; `kinds` selects which go into the list.
    void CollectNested(std::vector<CPDF_ResourcesDict>& list, int kinds) const;
    void ListNested(std::vector<CPDF_ResourcesDict>& list, int kinds) const;
    void GetNestedResources(std::vector<CPDF_ResourcesDict>& list, int kinds) const;

    // The colour spaces in use: of shadings, the "ColorSpace" category,
    // image XObjects and shading patterns, in that order.
    void CollectColorSpaces(std::vector<CPDF_ColorSpace>& out) const;
    void GetUsedColorSpaces(std::vector<CPDF_ColorSpace>& out, bool thisOnly, bool clear) const;
    void CollectColorantNames(std::vector<std::string>& names) const;
    void GetColorants(std::vector<std::string>& out, bool thisOnly, bool clear, bool includeProcess) const;

    static CPDF_ResourcesDict Duplicate(const CPDF_ResourcesDict& source, bool indirect);
    void Dump(std::ostream& os) const;

private:
    void MakeCache();
    void IndexCache();
    void CollectNestedAt(std::vector<CPDF_ResourcesDict>& list, int kinds, iCPDF_VisitedObjects& path) const;

    GLOB_Object m_resources;
    GLOB_Object m_owner;
    TMPL_ReferenceCountPointer<CPDF_ResourceNameCache> m_cache;
    uint32_t m_flags;
};
