#pragma once
// The dictionaries of a list of groups, with a membership test by object
// identity within one back end.
#include <vector>

#include "CPDF/CPDF_OptContentGroup.h"

class CPDF_OptContentGroupSet : public std::vector<GLOB_Object> {
public:
    CPDF_OptContentGroupSet() = default;
    explicit CPDF_OptContentGroupSet(const CPDF_OptContentGroupList& groups);
    bool Contains(const GLOB_Object& obj) const;
    bool Contains(const CPDF_OptContentGroup& group) const { return Contains(group.GetObject()); }
};
