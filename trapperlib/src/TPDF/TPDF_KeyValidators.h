#pragma once
// Validators of single dictionary keys, each writing at most one line
// through the caller's validation stream:
//   "Key " key " must specify a number between " lower " and " upper ", found: " value
//   "Key " key " must specify a number, found: " dump " of type " type
//   "Key " key " must specify a Name, found: " dump " of type " type
//   "Key " key " must specify a boolean, found: " dump " of type " type
//   "The required " key " key is missing"
// and the tolerance compare of the equality tests.
#include <string>

#include "CPDF/CPDF_ValidationStream.h"
#include "GLOB/GLOB_Object.h"

// Both bounds inclusive.
struct TPDF_Range {
    double lower;
    double upper;
};

void TPDF_ValidateNumberKey(const GLOB_Object& dict, const std::string& key, const TPDF_Range& range,
                            CPDF_ValidationStream& vs, bool required);
void TPDF_ValidateNameKey(const GLOB_Object& dict, const std::string& key, CPDF_ValidationStream& vs, bool required);
void TPDF_ValidateBooleanKey(const GLOB_Object& dict, const std::string& key, CPDF_ValidationStream& vs,
                             bool required);

// True when a - b lies within [-0.00001, 0.00001].
bool TPDF_IsEqualReal(double a, double b);

// The object layer's dump of an object followed by " of type " and its type
// name: the tail of every "found: " phrase.
std::string TPDF_DumpWithType(const GLOB_Object& object);
