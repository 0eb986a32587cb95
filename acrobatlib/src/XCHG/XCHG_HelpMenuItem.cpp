/*
 * Adds a help item to a host menu and opens a localised document when it is chosen. Create must
 * come before the item can do anything; Remove clears the file name, which turns a later Execute
 * into a no-op.
 */
#include "XCHG/XCHG_HelpMenuItem.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_Paths.h"
#include "XCHG/XCHG_Plugin.h"

XCHG_HelpMenuItem::XCHG_HelpMenuItem() : m_helpFileName(nullptr) {}

XCHG_HelpMenuItem::~XCHG_HelpMenuItem() {
    // An exception leaving a destructor would end the process, so a failed removal is dropped.
    try {
        Remove();
    } catch (...) {
    }
}

void XCHG_HelpMenuItem::Create(unsigned titleId, const char* helpFileName) {
    XCHG_Plugin* plugin = XCHG_GetPlugin();
    char suffix[256];
    GLIB_strncpy(suffix, "ExtensionHelp", sizeof suffix);
    GLIB_strncat(suffix, plugin ? plugin->GetName() : "", sizeof suffix);
    XCHG_AVMenuItemObj::Create(titleId, suffix, 0, 0, 0);
    m_helpFileName = helpFileName;
    AVMenu menu = XCHG_AVMenubarAcquireMenuByName(XCHG_AVAppGetMenubar(), "UsingExtensions");
    XCHG_AVMenuAddMenuItem(menu, GetItem(), APPEND_MENUITEM);
    // Acquiring the menu took a reference, which is given back here.
    if (menu) XCHG_AVMenuRelease(menu);
}

void XCHG_HelpMenuItem::Remove() {
    XCHG_AVMenuItemObj::Remove();
    m_helpFileName = nullptr;
}

void XCHG_HelpMenuItem::Execute() {
    if (!m_helpFileName) return;
    // No separator is added after the module folder, so its text must already end with one.
    std::string path = XCHG_Plugin::GetModuleFolder() + "Help/" + XCHG_LocaleModule::GetLanguage() + "/" +
                       m_helpFileName;
    ASFileSys fileSys = PDFL_ASGetDefaultFileSys();
    ASPathName pathName = PDFL_ASFileSysPathFromDIPath(fileSys, path.c_str(), 0);
    if (pathName) {
        bool opened = false;
        try {
            PDDoc doc = PDFL_PDDocOpen(pathName, fileSys, nullptr, 0);
            try {
                XCHG_AVDocOpenFromPDDoc(doc, 0);
                opened = true;
            } catch (const GLIB_Exception&) {
                // The document was opened here but no window took it over, so it is closed here.
                // The outer handler also catches a GLIB_Exception from this close, so the path is
                // still released.
                PDFL_PDDocClose(doc);
            }
        } catch (const GLIB_Exception&) {
        }
        PDFL_ASFileSysReleasePath(fileSys, pathName);
        if (opened) return;
    }
    std::string text = "Unable to find the help file:\r\r" + XCHG_DIPathToPlatformPath(path);
    XCHG_AVAlertNote(text.c_str());
}
