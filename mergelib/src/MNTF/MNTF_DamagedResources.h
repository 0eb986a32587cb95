#pragma once
// What a page holds that the comparison reads otherwise than a viewer draws
// it: colour spaces that are not valid (a viewer refuses them and paints
// with what it had before, while the comparison may take what it can of
// them), simple fonts whose first character code lies outside 0 to 255
// (a viewer then takes their widths from code 0), fonts whose program is no
// stream (a viewer draws their text in another font) and images without a
// size (a viewer draws nothing of them). The page's resources are
// searched with those of its forms, patterns and Type 3 fonts; each object
// is looked at once, so cycles end.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "CPDF/CPDF_Page.h"

// One text for each damaged resource found ("colour space CS0: ..."), at
// most `limit` of them.
std::vector<std::string> MNTF_DamagedResources(const CPDF_Page& page, std::size_t limit = 3);

// The problems of one input's page as one text for the report: "; " between
// them, the first few only ("and 3 more" after them), each once.
std::string MNTF_ProblemsText(const std::vector<std::string>& problems, std::size_t shown = 5);

// Why the tint transform of a Separation or DeviceN colour space cannot
// serve: it is no function ("its tint transform cannot be read: ..."), or
// it gives another number of values than its alternate space has
// components ("its tint transform gives 3 values for DeviceCMYK"); empty
// when it serves or the space is of another family.
std::string MNTF_TintTransformProblem(const GLOB_Object& space);

// The inks of a page's Separation and DeviceN colour spaces whose tint
// transform cannot serve (searched as MNTF_DamagedResources searches), each
// with MNTF_TintTransformProblem's reason, in the order found.
std::vector<std::pair<std::string, std::string>> MNTF_InksWithoutTintTransform(const CPDF_Page& page);
