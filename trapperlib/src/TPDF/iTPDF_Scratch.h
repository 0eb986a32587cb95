#pragma once
// The scratch document of the trap information classes: one user of the
// object factory holds it for the library's lifetime, and objects made
// without a document of their own go there.
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"

inline GLOB_ObjectFactory iTPDF_scratchUser;

// The document new objects go to: the caller's, else the scratch document.
inline GLOB_Doc iTPDF_TargetDoc(GLOB_Doc* doc) { return doc ? *doc : GLOB_ObjectFactory::GetScratchDoc(); }
