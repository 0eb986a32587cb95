#pragma once
// Free functions over PDF functions: a test for the constant 1, the
// complement 1 - f of a function of any kind (with the complements of
// colours and interval lists it needs), and sampling any function into a
// new type-0 function.
#include <cstdint>
#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_IntervalSet.h"
#include "GLOB/GLOB_Doc.h"
#include "MATH/MATH_Function.h"

// True when the function is constant over its Domain and its first output is
// 1; v[0] is the sampling step and v receives the outputs.
bool CPDF_IsFunctionConstant(const CPDF_Function& function, double* v);
// Every component c becomes 1 - c; 1128040 for more than 4 components,
// 1128041 for a component outside 0..1.
void CPDF_InvertColor(std::vector<double>& colour);
// Every interval from first on becomes (1 - min, 1 - max), put in ascending
// order when sorted; 1128040 / 1128041 for bad indices and values.
void CPDF_InvertIntervals(CPDF_IntervalSet& set, bool sorted, int first);
// Turns the function into 1 - f, writing the change into its PDF objects.
void CPDF_InvertFunction(CPDF_Function& function, bool nested = false);
// Samples the function into a new type-0 function made in doc.
void CPDF_MakeSampledFunction(CPDF_Function& result, const MATH_Function& function, GLOB_Doc& doc,
                              int samplesPerInput, unsigned bitsPerSample, const std::vector<int32_t>* size,
                              int batch);
