#pragma once
// The localisation module: a resource module named after the plug-in module,
// a point and the host's three-letter language code ("Tarvik.ENU"), looked
// for in the plug-in's folder, its "Locale/" and its "Help/" subfolders. It
// is read as resource data (the Windows model's LoadLibraryW), never run.
// Every resource lookup of the framework searches it first, then the
// fallback module (the plug-in's own module).
#include <string>

#include "WIN32/WIN32_Types.h"

class XCHG_LocaleModule {
public:
    XCHG_LocaleModule();

    // The lookup module (searched for on first use), else the fallback module.
    HMODULE GetResourceModule();
    HMODULE GetFallbackModule() const { return m_fallbackModule; }
    // Asks for the module as the plug-in's own resources: runs the search
    // (once per process) and returns the resource module, or none.
    HMODULE GetInstance();
    // Frees the lookup module; the fallback becomes the current module instance handle.
    void Reset();
    // Frees the resource module.
    void Free();
    // The host's language code ("ENU").
    static std::string GetLanguage();

    // The search, at most once per process.
    bool Load();
    // Loads the module at a device-independent path when it is a file.
    bool TryLoad(const std::string& diPath);

    HMODULE GetLookupModule() const { return m_lookupModule; }
    HMODULE GetLoadedResourceModule() const { return m_resourceModule; }
    bool WasTried() const { return m_tried != 0; }
    // Back to the state at start (for tests).
    void ResetForTests();

private:
    HMODULE m_lookupModule;
    HMODULE m_resourceModule;
    HMODULE m_fallbackModule;
    unsigned char m_resourceMode;
    unsigned char m_tried;
};

XCHG_LocaleModule& XCHG_GetLocaleModule();
