#pragma once
// Shared free functions of the document model: painting-operator and
// text-render-mode mappings, a validating reader of number arrays, a linear
// range mapping and a coordinate clamp.
#include <string>

#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Point.h"

// Painting operators by their code in the page-content operator table.
bool CPDF_IsFillOperator(int op);
bool CPDF_IsStrokeOperator(int op);
int CPDF_FillOnlyOperator(int op);
int CPDF_StrokeOnlyOperator(int op);

// Text render modes 0..7.
bool CPDF_RenderModeFills(int mode);
bool CPDF_RenderModeStrokes(int mode);
bool CPDF_RenderModeClips(int mode);
int CPDF_RenderModeWithoutFill(int mode);
int CPDF_RenderModeWithoutStroke(int mode);
int CPDF_RenderModeWithoutClip(int mode);

// x becomes 32767 for dx > 0 and -32768 for dx < 0; y likewise from dy.
GRPH_Point CPDF_ClampExtend(double x, double y, double dx, double dy);

// True when obj is an array of numbers of the expected length (any length
// when expectedLength < 0); complaints are written into message.
bool CPDF_ReadNumberArray(const GLOB_Object& obj, int expectedLength, std::string& message);

// Maps count values, every stride-th from the first, from [a, b] to [c, d].
void CPDF_MapRange(double* values, double a, double b, double c, double d, int count, int stride);
