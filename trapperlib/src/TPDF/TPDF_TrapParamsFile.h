#pragma once
// Trap-parameter files: a trapping parameter set ("VORN_Preferences") or a
// trapping-details object ("VORN_TrappingDetails") kept under the root of a
// small file in PDF object syntax whose header is "%VornTrapParams-1.0",
// read and written through the host's Cos layer. What is read is copied into
// the scratch document. Failures the caller can act on (a missing or
// unreadable file, a value this module cannot use) give false and, when an
// error text is given, a message naming the file; the error text is left
// alone otherwise.
#include <string>

#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_TrappingParameters.h"

extern const char* const TPDF_TrapParamsHeader;

bool TPDF_ReadTrapParamsFile(const GFIL_FileSpec& file, TPDF_TrappingParameters& out, std::string* error = nullptr);
bool TPDF_WriteTrapParamsFile(const GFIL_FileSpec& file, const TPDF_TrappingParameters& parameters,
                              std::string* error = nullptr);
bool TPDF_ReadTrapDetailsFile(const GFIL_FileSpec& file, GLOB_Object& out, std::string* error = nullptr);
bool TPDF_WriteTrapDetailsFile(const GFIL_FileSpec& file, const GLOB_Object& details, std::string* error = nullptr);
