#pragma once
// Screen descriptions: a registered screen is written into PDF as a type 5
// halftone whose halftone names describe it ("CS", a version digit, then
// fields each written as its byte length, a blank, the bytes and a blank),
// and such a halftone is recognised again by parsing those names and
// matching them against the screen registry. Nothing here throws for a bad
// description: parsing and recognition answer false (or the identity -1,
// -1) and building gives an empty halftone. Texts of any length are handled;
// indexes taken from identities and descriptions are checked.
#include <cstdint>
#include <string>
#include <vector>

#include "GLOB/GLOB_Doc.h"
#include "TPDF/TPDF_Halftone.h"
#include "TPDF/TPDF_ScreenIdentity.h"
#include "TPDF/TPDF_ScreenRegistry.h"

bool TPDF_IsScreenDescription(const std::string& text);
bool TPDF_ParseScreenDescription(const std::string& text, std::vector<std::string>& fields);
// The description of the definition's colorant screened with the given
// screen-system colorant (empty when it is the colorant itself).
std::string TPDF_BuildScreenDescription(const TPDF_ScreenDefinition& definition, const std::string& mappedColorant);
std::string TPDF_BuildScreenSetName(const std::string& screenSystem, const std::string& variant);
bool TPDF_MatchScreenDescription(const std::vector<std::string>& setFields, const std::string& screenName,
                                 const std::vector<std::string>& fields, std::int32_t& registryIndex,
                                 std::int32_t& calibrationIndex);
bool TPDF_RecogniseScreenHalftone(const TPDF_Halftone& halftone, const std::vector<std::string>& colorants,
                                  std::int32_t& registryIndex, std::int32_t& calibrationIndex,
                                  std::vector<std::int32_t>& colorantScreens);
TPDF_ScreenIdentity TPDF_IdentifyHalftoneScreen(const TPDF_Halftone& halftone,
                                                const std::vector<std::string>& colorants);
TPDF_Halftone TPDF_BuildScreenHalftone(const TPDF_ScreenIdentity& identity, const std::vector<std::string>& colorants,
                                       GLOB_Doc& doc);
// The "HalftoneName" of a type 1 or type 5 halftone, else empty.
std::string TPDF_HalftoneNameOf(const CPDF_Halftone& halftone);
