#pragma once
// Call wrappers of the host's "DocWarnings" table (the host's warnings about
// a document's file), one per selector. The table is optional: callers test
// PDFL_HostTables::s_docWarnings before calling. A host error inside the call
// leaves it as an exception (see iPDFL_Call).
#include "HOST/HOST_DocWarnings.h"

ASInt32 PDFL_CosDocGetWarningCount(CosDoc doc);
ASInt32 PDFL_CosDocGetWarning(CosDoc doc, ASInt32 index, char* buffer, ASInt32 size);
