#pragma once
// Access to the process-wide scratch memory document, in which the objects
// that belong to no user document live. Each unit that uses it defines one
// static GLOB_ObjectFactory: constructing it acquires the scratch document,
// destroying it releases it; the document goes with the last release.
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class GLOB_StreamData;

class GLOB_ObjectFactory {
public:
    GLOB_ObjectFactory() { Acquire(); }
    ~GLOB_ObjectFactory() { Release(); }
    GLOB_ObjectFactory(const GLOB_ObjectFactory&) = delete;
    GLOB_ObjectFactory& operator=(const GLOB_ObjectFactory&) = delete;

    static void Acquire();
    static void Release();
    // Number of current users (0 before the first acquisition and after the last release).
    static int GetUserCount();

    static GLOB_Doc GetScratchDoc();
    static GLOB_Object NewArray(int size, bool indirect = false);
    static GLOB_Object NewDict(int size, bool indirect = false);
    static GLOB_Object NewMark();
    static GLOB_Object NewString(const std::string& bytes, bool indirect = false);
    static GLOB_Object NewStream(const GLOB_StreamData& data, const GLOB_Object& dict);
};
