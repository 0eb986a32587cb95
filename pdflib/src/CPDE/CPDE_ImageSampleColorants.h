#pragma once
// Which colorants the samples of an image (not an image mask) paint: read
// only as far as needed, and not at all where the answer is known without
// them.
#include <string>
#include <vector>

#include "CPDF/CPDF_Function.h"

class CPDE_Element;
class CPDF_ColorSpace;
class CPDF_GraphicsState;

// Appends the names the list does not hold yet.
void CPDE_AddImageSampleColorants(const CPDE_Element& image, std::vector<std::string>& result);
// The space, or its base when it is Indexed.
CPDF_ColorSpace CPDE_ImageBaseColorSpace(const CPDF_ColorSpace& space);
// The transfer of the state for DeviceGray and DeviceCMYK images: four
// functions and four identity flags.
void CPDE_GetTransferFunctions(const CPDF_ColorSpace& space, const CPDF_GraphicsState& gs, CPDF_Function functions[4],
                               bool identity[4]);
double CPDE_DecodeImageSample(double raw, int component, const CPDE_Element& image);
double CPDE_TransferImageValue(double value, int component, const CPDE_Element& image);
double CPDE_DecodeMaskBound(double raw, int component, const CPDE_Element& image);
bool CPDE_IsNoInkMaskBound(double raw, int component, const CPDE_Element& image);
