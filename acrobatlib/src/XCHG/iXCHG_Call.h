#pragma once
// The framework's call wrappers use the binding's wrapper mechanism over the
// user-interface tables that the start-up imported.
#include "PDFL/iPDFL_Call.h"
#include "XCHG/XCHG_HostTables.h"

#define XCHG_CALL(TABLE, NAME, ...) \
    iPDFL_Call<HOST_PROC_##NAME>(XCHG_HostTables::TABLE, HOST_SEL_##NAME, __FILE__, __LINE__, ##__VA_ARGS__)
