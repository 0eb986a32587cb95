/*
 * Finds and loads the resource module for the host's language, and supplies a fallback when there
 * is none. The first request through either getter starts the search, and the mode at that moment
 * decides which of two handles receives the module. Reset supplies the fallback, which is null
 * until then.
 */
#include "XCHG/XCHG_LocaleModule.h"

#include "GFIL/GFIL_FileSpec.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OsText.h"
#include "WIN32/WIN32_Resources.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_Paths.h"
#include "XCHG/XCHG_Plugin.h"

XCHG_LocaleModule::XCHG_LocaleModule()
    : m_lookupModule(0), m_resourceModule(0), m_fallbackModule(0), m_resourceMode(0), m_tried(0) {}

XCHG_LocaleModule& XCHG_GetLocaleModule() {
    // Lives until the process ends; the system frees what it loaded then.
    static XCHG_LocaleModule* module = new XCHG_LocaleModule();
    return *module;
}

HMODULE XCHG_LocaleModule::GetResourceModule() {
    if (!m_tried) Load();
    return m_lookupModule ? m_lookupModule : m_fallbackModule;
}

HMODULE XCHG_LocaleModule::GetInstance() {
    m_resourceMode = 1;
    if (!m_tried) Load();
    return m_resourceModule;
}

void XCHG_LocaleModule::Reset() {
    if (m_lookupModule) {
        FreeLibrary(m_lookupModule);
        m_lookupModule = 0;
    }
    // m_tried stays as it was, so after an earlier search GetResourceModule answers with this
    // fallback instead of searching again.
    m_fallbackModule = XCHG_GetModuleInstance();
}

void XCHG_LocaleModule::Free() {
    if (m_resourceModule) {
        FreeLibrary(m_resourceModule);
        m_resourceModule = 0;
    }
}

std::string XCHG_LocaleModule::GetLanguage() {
    // Room for a three-letter code and its terminator.
    char code[4] = {};
    XCHG_AVAppGetLanguage(code);
    code[3] = '\0';
    return code;
}

bool XCHG_LocaleModule::Load() {
    // Set before the search, so a failed or interrupted one is not repeated by the getters.
    m_tried = 1;
    if (m_lookupModule) {
        FreeLibrary(m_lookupModule);
        m_lookupModule = 0;
    }
    std::string folder = XCHG_Plugin::GetModuleFolder();
    std::string name = XCHG_Plugin::GetModuleName() + "." + GetLanguage();
    // The first hit ends the search. Module "Plug" with language "ENU" is looked for as "Plug.ENU"
    // beside the plug-in, then in Locale, then in Help.
    return TryLoad(folder + name) || TryLoad(folder + "Locale/" + name) || TryLoad(folder + "Help/" + name);
}

bool XCHG_LocaleModule::TryLoad(const std::string& diPath) {
    GFIL_FileSpec location;
    try {
        location = GFIL_CopyFileSpec(GLIB_OsTextToWide(XCHG_DIPathToPlatformPath(diPath)));
    } catch (const GLIB_Exception& e) {
        // This one code counts as not found, so the next folder is tried; other errors reach the
        // caller.
        if (e.GetCode() == 1158001) return false;
        throw;
    }
    if (GFIL_HasPath(location) && location->Exists() && !location->IsDirectory()) {
        std::wstring path;
        GFIL_CopyPath(location, path);
        HMODULE module = LoadLibraryW(path.c_str());
        if (module) {
            if (m_resourceMode)
                m_resourceModule = module;
            else
                m_lookupModule = module;
        }
    }
    return m_lookupModule != 0 || m_resourceModule != 0;
}

void XCHG_LocaleModule::ResetForTests() {
    Reset();
    Free();
    // Must follow Reset, which sets the fallback again.
    m_fallbackModule = 0;
    m_resourceMode = 0;
    m_tried = 0;
}
