#pragma once
// Resolving an outline item's destination to a checked destination array:
// its /Dest, or the /D of the first GoTo action reached through /A (action
// arrays and /Next chains included); names and strings through the
// document's named destinations. Malformed destinations are warnings in the
// trace, and the item is skipped.
#include "GLOB/GLOB_Object.h"

class CPDF_Doc;

class CPDF_Outline {
public:
    static bool ResolveDestination(GLOB_Object& dest, const CPDF_Doc& doc, const GLOB_Object& item);
    static bool FindGoToDestination(GLOB_Object& dest, const GLOB_Object& action);
};
