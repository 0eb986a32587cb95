#pragma once
// A host function table: a name, a version and entry points by selector.
// Entry N is selector N; selectors start at 1 and entries[0] is unused. An
// entry that the host does not provide is null. A caller casts an entry to
// the procedure type of its selector (the HOST_PROC_... types of the table's
// header) and calls it.
#include "HOST/HOST_Types.h"

typedef void (*HOST_Entry)();

struct HOST_Table {
    const char* name;
    ASUns32 version;
    ASUns32 count;               // number of entries, including entries[0]
    const HOST_Entry* entries;

    HOST_Entry Get(ASUns32 selector) const { return selector < count ? entries[selector] : nullptr; }
    template <class Proc>
    Proc GetAs(ASUns32 selector) const { return reinterpret_cast<Proc>(Get(selector)); }
};

template <class F>
inline HOST_Entry HOST_ToEntry(F* f) { return reinterpret_cast<HOST_Entry>(f); }
