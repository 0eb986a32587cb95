#pragma once
// Turns the Filter and DecodeParms entries of a PDF stream into a chain of
// byte filters that decodes (direction 1) or encodes (direction 0) the
// stream's bytes, and checks such pairs for well-formedness.
#include <string>

#include "GLOB/GLOB_Object.h"

class FILT_Filter;

class GLOB_Filter {
public:
    // The chain (owned by the caller), or null when the Filter value is null.
    // The caller's DecodeParms object is never changed: missing or null
    // parameter entries are supplied in a scratch copy.
    static FILT_Filter* BuildChain(const GLOB_Object& filter, const GLOB_Object& decodeParms, int direction);
    // One filter (two for Flate with a predictor) joined after `chain`.
    static FILT_Filter* AddFilter(FILT_Filter* chain, const std::string& name, const GLOB_Object& parms,
                                  int direction);
    static bool IsValid(const GLOB_Object& filter, const GLOB_Object& decodeParms);
    static bool IsValidFilter(const std::string& name, const GLOB_Object& parms);
};
