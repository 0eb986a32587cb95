#pragma once
// What a page holds that the comparison reads otherwise than a viewer draws
// it: colour spaces that are not valid (a viewer refuses them and paints
// with what it had before, while the comparison may take what it can of
// them) and simple fonts whose first character code lies outside 0 to 255
// (a viewer then takes their widths from code 0). The page's resources are
// searched with those of its forms, patterns and Type 3 fonts; each object
// is looked at once, so cycles end.
#include <cstddef>
#include <string>
#include <vector>

#include "CPDF/CPDF_Page.h"

// One text for each damaged resource found ("colour space CS0: ..."), at
// most `limit` of them.
std::vector<std::string> MNTF_DamagedResources(const CPDF_Page& page, std::size_t limit = 3);
