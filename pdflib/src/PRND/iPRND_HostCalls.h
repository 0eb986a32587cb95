#pragma once
// The host's PDModel calls that page rendering makes, looked up in the
// host's "PDModel" table by selector. A missing entry throws PRND 1603001.
#include "HOST/HOST_Types.h"

class iPRND_HostCalls {
public:
    static PDPage AcquirePage(PDDoc doc, ASInt32 index);
    static void ReleasePage(PDPage page);
    static void DrawContents(PDPage page, const PDDrawParamsRec* params);
    static void DrawCosObj(CosObj object, const PDDrawParamsRec* params);
};
