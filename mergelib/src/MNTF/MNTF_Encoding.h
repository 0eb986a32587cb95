#pragma once
// The three encoding objects of the content the model's operations write:
// the filter (FlateDecode by default), its parameters and further stream
// dictionary entries.
#include "GLOB/GLOB_Object.h"

struct MNTF_Encoding {
    GLOB_Object filter;
    GLOB_Object filterParms;
    GLOB_Object streamDict;
};

// The objects as the operation factories keep them: copies in the
// process-wide scratch document, so that they outlive the documents they came
// from. A null filter object (a null handle or the null object) gives the
// name FlateDecode; a null parameter or dictionary object stays a null handle.
MNTF_Encoding MNTF_MakeEncoding(const GLOB_Object& filter, const GLOB_Object& filterParms,
                                const GLOB_Object& streamDict);
