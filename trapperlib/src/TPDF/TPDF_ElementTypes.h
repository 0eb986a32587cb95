#pragma once
// The trapping classes of page elements, their engine kinds and coarse
// groups, the tests for the special forms of the prepress workflow, and the
// screen of an element (its halftone and its screening mark).
//
// Class codes: 0 filled path, 1 stroked path, 2 text string, 3 image, 4 image
// mask, 5 shading, 6 raster image form, 7 CEPS data form, 8 (mapped like an
// image), 9 bypass proxy form, 10 OPI bypass proxy form, -1 none of these.
#include <cstdint>
#include <string>
#include <vector>

#include "TPDF/TPDF_Halftone.h"
#include "TPDF/TPDF_ScreenIdentity.h"

class CPDE_Element;

std::int32_t TPDF_ElementClassOf(const CPDE_Element& element);
// The engine kind of a class code; -1 for other codes.
std::int32_t TPDF_ElementKindOf(std::int32_t elementClass);
// The coarse group of a class code; any other code raises a FATAL trace.
std::int32_t TPDF_ElementGroupOf(std::int32_t elementClass);

bool TPDF_IsCepsDataFormElement(const CPDE_Element& element);
bool TPDF_IsRasterImageFormElement(const CPDE_Element& element);
bool TPDF_IsOPIBypassProxyElement(const CPDE_Element& element);
bool TPDF_IsPlainBypassProxyElement(const CPDE_Element& element);
// A form with an "OPI" entry and empty content.
bool TPDF_IsOPIFormElement(const CPDE_Element& element);

bool TPDF_HasElementScreenMark(const CPDE_Element& element);
// The element's state takes the screen's halftone; with markIt the element
// gets a screening mark naming the screen, otherwise its screening marks go.
void TPDF_SetElementScreen(CPDE_Element& element, const TPDF_Halftone& screen, bool markIt);
TPDF_ScreenIdentity TPDF_GetElementScreenIdentity(const CPDE_Element& element,
                                                  const std::vector<std::string>& colorants, bool markedOnly);
