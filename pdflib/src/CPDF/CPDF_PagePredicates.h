#pragma once
// Predicates of the document model: the private form XObjects and
// marked-content tags of the prepress workflow, whole-page questions about
// the resources a page uses (forms, tiling patterns, Type 3 and other fonts),
// the removal of shading patterns' graphics states, and transfer-function
// names. Every walk is bounded: resource dictionaries that reach themselves
// again are entered once.
#include <string>
#include <vector>

#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_Object.h"

// Tests on form XObjects; each is false for a form that is not well formed
// and for any missing key.
bool CPDF_IsRasterImageForm(const CPDF_Form& form);
bool CPDF_IsCepsDataForm(const CPDF_Form& form);
bool CPDF_IsBypassProxy(const CPDF_Form& form);
bool CPDF_IsOPIBypassProxy(const CPDF_Form& form);

// Tests on marked content: a mark's tag with its properties object (null
// when the mark has none), and the tags of a list of marks.
bool CPDF_IsCepsDataTag(const std::string& tag, const GLOB_Object& properties);
bool CPDF_IsPageletContainer(const std::vector<std::string>& tags);

// Whole-page questions over the page's resources and everything nested in them.
bool CPDF_PageHasForms(const GLOB_Object& page, bool ordinaryOnly);
bool CPDF_PageHasTilingPatterns(const GLOB_Object& page);
bool CPDF_PageHasType3Fonts(const GLOB_Object& page);
bool CPDF_PageHasFonts(const GLOB_Object& page, int nesting);
int CPDF_RemoveShadingPatternExtGStates(const GLOB_Object& page);

// Nesting bits: 1 form XObjects, 4 tiling patterns, 8 Type 3 fonts (2 none).
bool CPDF_ResourcesHaveFonts(const CPDF_ResourcesDict& resources, int nesting, bool defaultAnswer);

// The object with /Identity and /Default replaced by the identity function;
// other names throw 1128008.
GLOB_Object CPDF_ResolveTransferFunction(const GLOB_Object& obj);
