/*
 * Gives the fixed answers of a halftone kept unread: a constant description and an unconditional
 * pass.
 */
#include "CPDF/CPDF_UnknownHalftone.h"

std::ostream& CPDF_UnknownHalftone::Dump(std::ostream& os) const { return os << "Unknown Halftone (Type 6, 10 or 16)"; }

bool CPDF_UnknownHalftone::Validate(const GLOB_Object&, std::string&) const { return true; }
