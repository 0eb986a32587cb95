/*
 * Gives typed access to the /OCGs and /P entries of the dictionary held in the inherited m_obj.
 * The class adds no fields, so getters read the dictionary anew and setters write straight to it.
 * Validate is static and works on a bare object, so it can run before a view is made.
 */
#pragma once
// View of an optional-content membership dictionary (/Type /OCMD): a list
// of groups and the policy that combines their states.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_OptContentBase.h"
#include "CPDF/CPDF_OptContentGroup.h"

// The values index the name table in the .cpp file, so both must change together. 0 is the result
// for a name that matches no policy.
enum CPDF_OptContentVisibilityPolicy { CPDF_OCPolicyInvalid = 0, CPDF_OCPolicyAllOn = 1, CPDF_OCPolicyAnyOn = 2,
                                       CPDF_OCPolicyAnyOff = 3, CPDF_OCPolicyAllOff = 4 };

std::string CPDF_VisibilityPolicyName(int policy);
CPDF_OptContentVisibilityPolicy CPDF_VisibilityPolicyFromName(const std::string& name);

class CPDF_OptContentMembership : public CPDF_OptContentBase {
public:
    explicit CPDF_OptContentMembership(const GLOB_Doc& doc);
    explicit CPDF_OptContentMembership(const GLOB_Object& obj) : CPDF_OptContentBase(obj) {}
    CPDF_OptContentMembership(const CPDF_OptContentMembership&) = default;
    CPDF_OptContentMembership& operator=(const CPDF_OptContentMembership&) = default;
    ~CPDF_OptContentMembership() = default;

    bool HasOCGs() const { return m_obj.Known("OCGs"); }
    void RemoveOCGs() { m_obj.Remove("OCGs"); }
    CPDF_OptContentGroupList GetOCGs() const;
    void SetOCGs(const CPDF_OptContentGroupList& groups);
    void SetOCGObjects(const std::vector<GLOB_Object>& groups);

    bool HasVisibilityPolicy() const { return m_obj.Known("P"); }
    // Afterwards GetVisibilityPolicy reports AnyOn, the default.
    void RemoveVisibilityPolicy() { m_obj.Remove("P"); }
    CPDF_OptContentVisibilityPolicy GetVisibilityPolicy() const;
    void SetVisibilityPolicy(int policy) { m_obj.PutName("P", CPDF_VisibilityPolicyName(policy)); }

    GLOB_Object GetKey(const std::string& key) const;
    // A null value removes the key.
    void SetKey(const std::string& key, const GLOB_Object& value);

    static bool Validate(const GLOB_Object& obj, std::string& message);
    std::ostream& Dump(std::ostream& os) const override;
};
