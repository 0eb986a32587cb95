#pragma once
// The dialog manager's (ADM) suites as the host offers them through its
// "AcroViewSweetPea" table, the plug-in's ADM reference, and the resource
// context: while a context lives, ADM loads resources from the plug-in's
// resource module and parents modal windows to the current document's window.
#include "UI/UI_ADM.h"
#include "UI/UI_Types.h"

extern SPPluginRef sADMPluginRef;
extern const ADMBasicSuite7* sADMBasic;
extern const ADMDialogSuite7* sADMDialog;
extern const ADMItemSuite6* sADMItem;
extern const ADMListSuite3* sADMList;
extern const ADMEntrySuite5* sADMEntry;
extern const ADMImageSuite2* sADMImage;
extern const ADMIconSuite2* sADMIcon;
extern const ADMDialogGroupSuite3* sADMDialogGroup;
extern const ADMDrawerSuite4* sADMDrawer;
extern const ADMNotifierSuite2* sADMNotifier;
extern const ADMTrackerSuite1* sADMTracker;
extern const ADMHierarchyListSuite3* sADMHierarchyList;
extern const ADMListEntrySuite4* sADMListEntry;
extern const ADMWinHostSuite4* sADMWinHost;

class StADMResourceContext {
public:
    // Both arguments may be empty: no document means the host's active
    // document, no module the plug-in's current resource module.
    explicit StADMResourceContext(AVDoc doc = 0, HMODULE module = 0);
    virtual ~StADMResourceContext();
    StADMResourceContext(const StADMResourceContext&) = delete;
    StADMResourceContext& operator=(const StADMResourceContext&) = delete;

    HMODULE GetResourceModule() const { return m_resourceModule; }
    SPAccessRef GetSavedAccess() const { return m_savedAccess; }
    HWND GetSavedParent() const { return m_savedParent; }

private:
    HMODULE m_resourceModule;
    SPAccessRef m_savedAccess;
    HWND m_savedParent;
};

// The form the rest of the system uses as a local guard.
class ADMC_AutoResourceContextGuard : public StADMResourceContext {
public:
    ADMC_AutoResourceContextGuard() : StADMResourceContext(0, 0) {}
};

// Fills the plug-in reference and the suite pointers and replaces the global
// resource context; returns the new context (null when it could not be made).
StADMResourceContext* ADMC_AcquireSuites();
// Deletes the global resource context and releases every suite.
void ADMC_ReleaseSuites();
// False when the host's "AcroViewSweetPea" table was not imported, else its entry 5.
bool ADMC_IsADMAvailable();
StADMResourceContext* ADMC_GetGlobalResourceContext();
