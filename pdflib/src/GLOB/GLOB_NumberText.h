#pragma once
// Number texts of the object layer: the integer and real forms that the
// object writer and the dump produce, and two small number parsers.
#include <string>

// Writes the decimal text of `value` into `out` (room for 11 bytes, no
// terminating zero) and returns its length.
int GLOB_IntegerFormatter(int value, char* out);

// Writes the PDF text of `value` into `out` (room for 17 bytes, no
// terminating zero) and returns its length: at most five fraction digits, the
// sixth rounded half up, no trailing zeros, no point for whole values.
// Magnitudes of 2^31 and more are written as whole numbers (limited to 15
// digits), infinities as the largest such number, NaN as 0, so that the text
// is always a valid PDF number.
int GLOB_RealFormatter(double value, char* out);
std::string GLOB_FormatReal(double value);
std::string GLOB_FormatInteger(int value);

// An optional sign, then decimal digits up to the first other character.
// Values beyond the 32-bit range are limited to it.
int GLOB_ParseInteger(const char* text);
// An optional sign, decimal digits, and up to six fraction digits after a
// point, the sixth rounded by the seventh.
double GLOB_ParseReal(const char* text);
