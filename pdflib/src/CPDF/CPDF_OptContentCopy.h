#pragma once
// Moving optional-content references (groups and membership dictionaries)
// from one document into another without turning one layer into two groups:
// a group equal to one the target already lists is reused.
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

GLOB_Object CPDF_CopyOCReference(const GLOB_Doc& source, const GLOB_Object& reference, const GLOB_Doc& target);
bool CPDF_FindEqualOCGroup(const GLOB_Object& reference, const GLOB_Doc& doc, GLOB_Object& out);
bool CPDF_CopyOCPropertiesIfAbsent(const GLOB_Doc& source, const GLOB_Doc& target);
// Rewrites the optional-content references under /Properties of the resource
// dictionary and of the form XObjects and tiling patterns nested in it.
void CPDF_CopyResourcesOCReferences(const GLOB_Doc& source, const CPDF_ResourcesDict& resources);
bool CPDF_UsesOptionalContent(const CPDF_ResourcesDict& resources);
