#pragma once
// One snapshot of a page of a merged document, taken after an undoable run:
// the run's result, the display list's records, and the page's content and
// the resource dictionaries that the layer changes rewrite.
#include "GLOB/GLOB_Object.h"
#include "GNRC/GNRC_AtomDict.h"
#include "MNTF/MNTF_DisplayList.h"

struct DMRG_UndoRecord {
    GNRC_AtomDict result;
    MNTF_EntryTablePtr objectTable;
    GLOB_Object contents;
    GLOB_Object properties;
    GLOB_Object graphicsStates;
};
