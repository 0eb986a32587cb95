#pragma once
// The compare plug-in (Selmor): puts the compare command into the host's
// menus and onto the maker's shared toolbar, adds its help and About items,
// keeps its preferences ("ComparePrefs") and owns the factory of the compare
// operations. The compare command offers the open documents in the compare
// dialog, runs the object comparison under the progress dialog into a new
// result document kept in a temporary file, adds the report annotations and
// has the host open the result, which the user then saves where wanted.
#include <memory>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "DCMP/DCMP_CompareButtonObj.h"
#include "DCMP/DCMP_ProgressMonitorDialog.h"
#include "GNRC/GNRC_Operation.h"
#include "MNTF/MNTF_CompareOpFactory.h"
#include "MNTF/MNTF_CompareSettings.h"
#include "MNTF/MNTF_InkDiffSettings.h"
#include "MNTF/MNTF_PagePair.h"
#include "XCHG/XCHG_AboutMenuItem.h"
#include "XCHG/XCHG_FreebieAboutDialog.h"
#include "XCHG/XCHG_HelpMenuItem.h"
#include "XCHG/XCHG_MenuItem.h"
#include "XCHG/XCHG_Plugin.h"
#include "XCHG/XCHG_PluginPreferences.h"

class DCMP_Plugin : public XCHG_Plugin {
public:

    DCMP_Plugin();
    ~DCMP_Plugin() override;

    const char* GetName() override { return "VORN_Compare"; }
    ASInt32 GetRequiredAcrobatVersion() override { return 0x60000; }
    ASBool ImportReplaceAndRegister() override { return 1; }
    ASBool Initialize() override;
    void InitializeFinished() override;
    void AppWillQuit() override;
    ASBool Unload() override;

    // The compare command of the menu item and the button.
    void RunCompareCommand();
    // The host's enumeration of open documents calls this for each one.
    static ASBool CollectOpenDocument(AVDoc document, void* plugin);
    void AddOpenDocument(AVDoc document);
    // Makes the result document, runs the operations, writes the report,
    // saves the result and has the host open it.
    void RunCompare(const CPDF_Doc& documentA, const CPDF_Doc& documentB, const std::string& nameA,
                    const std::string& nameB, const std::vector<MNTF_PagePair>& pairs,
                    const MNTF_CompareSettings& settings, const MNTF_InkDiffSettings& inkSettings);
    // Runs the list under the progress dialog; 1559001 when every operation succeeded.
    virtual ASInt32 RunOperations(const std::vector<GNRC_Operation>& operations);
    void SavePreferences();

    ASBool IsAlwaysEnabled() { return 1; }
    ASBool IsBusy() { return m_busy ? 1 : 0; }
    bool Busy() const { return m_busy; }
    const std::vector<AVDoc>& OpenDocuments() const { return m_openDocuments; }
    XCHG_PluginPreferences& Preferences() { return m_preferences; }
    MNTF_CompareOpFactory& Factory() { return m_factory; }
    XCHG_MenuItem<DCMP_Plugin>* CompareMenuItem() const { return m_compareItem.get(); }
    DCMP_CompareButtonObj& CompareButton() { return m_compareButton; }

private:
    std::vector<AVDoc> m_openDocuments;
    DCMP_CompareButtonObj m_compareButton;
    XCHG_AboutMenuItem m_aboutItem;
    XCHG_PluginPreferences m_preferences;
    MNTF_CompareOpFactory m_factory;
    bool m_busy = false;
    XCHG_FreebieAboutDialog m_aboutBox;
    XCHG_HelpMenuItem m_helpItem;
    std::unique_ptr<XCHG_MenuItem<DCMP_Plugin>> m_compareItem;
};

// The one plug-in object (a test may put its own in its place).
DCMP_Plugin* DCMP_GetPlugin();
XCHG_Plugin* DCMP_GetPluginObject();
void DCMP_SetPluginForTests(DCMP_Plugin* plugin);
