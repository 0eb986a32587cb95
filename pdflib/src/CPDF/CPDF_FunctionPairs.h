#pragma once
// Encode and Decode pairs of sampled and stitching functions, held as
// interval sets (one pair per interval): reading and validating them from a
// PDF array, printing them, and mapping values onto packed sample integers.
#include <cstdint>
#include <ostream>
#include <string>

#include "CPDF/CPDF_IntervalSet.h"
#include "GLOB/GLOB_Object.h"

// Reads a flat array of an even number of numbers; throws 1128006 with
// the reasons when the array is malformed.
CPDF_IntervalSet CPDF_ReadPairArray(const GLOB_Object& obj);
// "Decode: [ ( min max )( min max ) ]".
std::ostream& CPDF_DumpPairs(std::ostream& os, const CPDF_IntervalSet& pairs);
// Maps count points of pairs.GetCount() values onto 0 .. 2^bits - 1 through
// the pairs (the inverse of the decode mapping): nearest integer, halves up,
// limited to the integer range; a value that is not a number gives 0.
void CPDF_EncodeInts(const CPDF_IntervalSet& pairs, const double* values, uint32_t* samples, int bits, int count);
