/*
 * Connects the compare tool to the host and carries out the compare command. Initialize sets up
 * preferences, menu items, toolbar button and progress texts, and InitializeFinished moves the
 * command to its final menu. RunCompareCommand gathers the open documents, runs the dialog and
 * passes its choices to RunCompare, which builds a temporary result document, runs the operations
 * on it and opens it in the host. m_busy is set for the length of the command and drives the marks
 * on button and menu item. Cleanup rests on scope objects, so their order of declaration matters.
 */
#include "DCMP/DCMP_Plugin.h"

#include "ADMC/ADMC_Suites.h"
#include "ADMC/ADMC_Utils.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "DCMP/DCMP_AnnotReport.h"
#include "DCMP/DCMP_CompareDialog.h"
#include "DCMP/DCMP_ProgressMonitorDialog.h"
#include "GLIB/GLIB_OsText.h"
#include "GFIL/GFIL_FileUtils.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GNRC/GNRC_AtomDict.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_MainToolBar.h"
#include "XCHG/XCHG_TemporaryResult.h"

namespace {

const char* const kPreferencesName = "ComparePrefs";
const char* const kHelpFile = "OstreviantHelp.pdf";
const char* const kMenuItemName = "VORN:DCMP_CompareToolMenu";
const char* const kButtonName = "VORN:DCMP_CompareToolButton";
const char* const kReportTitle = "Ostreviant";
const char* const kReportAuthor = "VORN Ostrevo";
constexpr unsigned kIconId = 1010;
constexpr unsigned kAboutBitmapId = 20015;

// The progress texts per kind of operation: title and cancel strings.
constexpr int kCompareProgressTexts[][3] = {
    {MNTF_CompareOpFactory::kObjectDifferences, 10057, 10058},
    {MNTF_CompareOpFactory::kInkDifferences, 10059, 10060},
};

// Returns a reference so that DCMP_SetPluginForTests can assign through it; null means that the
// real plug-in object is used.
DCMP_Plugin*& ComparePluginOverride() {
    static DCMP_Plugin* plugin = nullptr;
    return plugin;
}

// A name of the user's as the text of a layer name (PDF text).
std::string UserLayerName(int formatId, const std::string& name) {
    return MNTF_ToPdfText(GLIB_OsTextToWide(ADMC_FormatString(formatId, name)));
}

// The result document: closed (without saving) when the run leaves it open.
class ResultDocument {
public:
    explicit ResultDocument(CPDF_Doc& doc) : m_doc(doc) {}
    ResultDocument(const ResultDocument&) = delete;
    ResultDocument& operator=(const ResultDocument&) = delete;
    ~ResultDocument() {
        try {
            if (m_doc.IsOpen()) m_doc.Close();
        } catch (...) {
            // A destructor does not throw; the host reports a failed close.
        }
    }

private:
    // Only a reference is held, so the document has to be declared before this object and outlive
    // it.
    CPDF_Doc& m_doc;
};

}  // namespace

void DCMP_SetPluginForTests(DCMP_Plugin* plugin) { ComparePluginOverride() = plugin; }

DCMP_Plugin* DCMP_GetPlugin() {
    // The override is looked at first, so while one is set this call does not construct the real
    // plug-in object.
    if (DCMP_Plugin* plugin = ComparePluginOverride()) return plugin;
    static DCMP_Plugin plugin;
    return &plugin;
}

XCHG_Plugin* DCMP_GetPluginObject() { return DCMP_GetPlugin(); }

// ---- life cycle ------------------------------------------------------------------

DCMP_Plugin::DCMP_Plugin() : m_factory(GLOB_Object(), GLOB_Object(), GLOB_Object(), FONT_ResourceContext()) {
    if (HMODULE module = XCHG_GetLocaleModule().GetInstance()) XCHG_SetModuleInstance(module);
    ADMC_AcquireSuites();
}

DCMP_Plugin::~DCMP_Plugin() {
    // Released by hand because members are otherwise destroyed after this body, when the locale
    // module would already be freed.
    m_compareItem.reset();
    XCHG_GetLocaleModule().Free();
}

ASBool DCMP_Plugin::Initialize() {
    ADMC_AutoResourceContextGuard guard;
    // The major version sits in the upper 16 bits: 0x00050000 >> 16 is 5 and is refused, while 6
    // is accepted. Returning 0 declines to load.
    if ((GetAcrobatVersion() >> 16) <= 5) return 0;
    if (!PDFL_ASGetConfiguration(PDFL_ASAtomFromString("CanEdit"))) {
        ADMC_AlertErrorId(1001);
        return 0;
    }
    try {
        m_preferences.Load(nullptr, kPreferencesName);
    } catch (const GLIB_Exception& e) {
        // Unreadable preferences are reported but do not stop the start.
        ADMC_AlertErrorFormat(10003, e.GetDeveloperMessageNarrow().c_str());
    }
    m_helpItem.Create(10000, kHelpFile);
    m_aboutBox.SetTitleId(10002);
    m_aboutBox.SetBitmapId(kAboutBitmapId);
    m_aboutItem.Create(10001, &m_aboutBox);

    m_compareButton.Create(kButtonName, kIconId, 10004);
    XCHG_MainToolBar& toolBar = XCHG_MainToolBar::Instance();
    if (toolBar.HasRoom(1, 1)) {
        // The maker's toolbar has no "endToolsGroup": the button goes first.
        toolBar.AddButton(m_compareButton, "endToolsGroup");
        XCHG_AVToolBarUpdateButtonStates(XCHG_AVAppGetToolBar());
    } else {
        // Without room for the button the start still succeeds, since the menu item made below
        // runs the same command.
        ADMC_AlertErrorId(10005);
    }

    m_compareItem = std::make_unique<XCHG_MenuItem<DCMP_Plugin>>(
        this, &DCMP_Plugin::RunCompareCommand, &DCMP_Plugin::IsAlwaysEnabled, &DCMP_Plugin::IsBusy);
    m_compareItem->Create(10001, kMenuItemName, 0, 0, 0);
    AVMenu tools = XCHG_AVMenubarAcquireMenuByName(XCHG_AVAppGetMenubar(), "Tools");
    if (tools) {
        XCHG_AVMenuAddMenuItem(tools, m_compareItem->GetItem(), 9999);
        // The menu was acquired by name, so this reference has to be given back once the item is
        // added.
        XCHG_AVMenuRelease(tools);
    }

    for (const auto& row : kCompareProgressTexts)
        m_factory.SetTitle(row[0], GLIB_ToWide(ADMC_LoadString(row[1])), GLIB_ToWide(ADMC_LoadString(row[2])));
    return 1;
}

void DCMP_Plugin::InitializeFinished() {
    ADMC_AutoResourceContextGuard guard;
    // There is no item when Initialize returned early.
    if (!m_compareItem) return;
    // From now on the command sits in the maker's tools submenu, with its icon.
    m_compareItem->Create(10004, kMenuItemName, 0, 0, kIconId);
    XCHG_MainToolBar::Instance().AddMenuItem(*m_compareItem);
}

void DCMP_Plugin::AppWillQuit() { m_preferences.Close(); }

ASBool DCMP_Plugin::Unload() {
    m_compareButton.Remove();
    m_helpItem.Remove();
    m_aboutItem.Remove();
    return 1;
}

// ---- the compare command ----------------------------------------------------------

ASBool DCMP_Plugin::CollectOpenDocument(AVDoc document, void* plugin) {
    // The host hands back the pointer that RunCompareCommand passed in, which is this plug-in
    // object. The callback answers 1 even for a document it skips, so that the enumeration goes
    // on.
    if (XCHG_AVDocCheck(document) == 1) static_cast<DCMP_Plugin*>(plugin)->AddOpenDocument(document);
    return 1;
}

void DCMP_Plugin::AddOpenDocument(AVDoc document) {
    // The active document is already first in the list when the enumeration meets it again. With
    // X, Y and Z open and Y active the list becomes Y, X, Z, and the dialog preselects Y as B and
    // X as A.
    for (AVDoc d : m_openDocuments)
        if (d == document) return;
    m_openDocuments.push_back(document);
}

void DCMP_Plugin::RunCompareCommand() {
    ADMC_AutoResourceContextGuard guard;
    m_busy = true;
    try {
        m_openDocuments.clear();
        if (AVDoc active = XCHG_AVAppGetActiveDoc()) m_openDocuments.push_back(active);
        XCHG_AVAppEnumDocs(&DCMP_Plugin::CollectOpenDocument, this);

        DCMP_CompareDialog dialog(&m_preferences);
        CPDF_Doc documentA, documentB;
        std::string nameA, nameB;
        std::vector<MNTF_PagePair> pairs;
        MNTF_CompareSettings settings;
        MNTF_InkDiffSettings inkSettings;
        if (dialog.Run(m_openDocuments, documentA, documentB, nameA, nameB, pairs, settings, inkSettings) == 0) {
            // Only the inputs the dialog opened from files are closed again:
            // documents the user holds open in the host stay open.
            struct CloseOpened {
                // The two guards run at the end of this block, after RunCompare has returned or
                // thrown, so the inputs stay open for as long as the operations read them.
                CPDF_Doc& doc;
                bool opened;
                ~CloseOpened() {
                    try {
                        if (opened && doc.IsOpen()) doc.Close();
                    } catch (...) {
                        // A destructor does not throw.
                    }
                }
            } closeA{documentA, dialog.OpenedDocumentA()}, closeB{documentB, dialog.OpenedDocumentB()};
            // Both layer names come from one format and differ only by the document name, which is
            // why OnCompare adds file times to equal names.
            settings.SetUniqueALayerName(UserLayerName(10008, nameA));
            settings.SetUniqueBLayerName(UserLayerName(10008, nameB));
            settings.SetCommonLayerName(UserLayerName(10009, std::string()));
            settings.SetOutlineLayerName(UserLayerName(10010, std::string()));
            if (!settings.GetObjectsOnly()) {
                inkSettings.SetLayerName(UserLayerName(10011, std::string()));
                // The text is handed over unformatted, as a format to be filled in later.
                inkSettings.SetLayerNameFormat(ADMC_LoadString(10012));
            }
            RunCompare(documentA, documentB, nameA, nameB, pairs, settings, inkSettings);
        }
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "GLIB_Exception while performing compare : " << e.GetDeveloperMessageNarrow());
        ADMC_AlertError(ADMC_FormatString(10053, e.GetDeveloperMessageNarrow()));
    } catch (...) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Unknown exception while performing compare.");
        ADMC_AlertError(ADMC_LoadString(10054));
    }
    try {
        // Outside the first try block, so the options are saved after a cancelled or failed
        // compare too. A failed write is only traced.
        SavePreferences();
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Cannot write the preferences: " << e.GetDeveloperMessageNarrow());
    }
    m_busy = false;
}

void DCMP_Plugin::RunCompare(const CPDF_Doc& documentA, const CPDF_Doc& documentB, const std::string& nameA,
                             const std::string& nameB, const std::vector<MNTF_PagePair>& pairs,
                             const MNTF_CompareSettings& settings, const MNTF_InkDiffSettings& inkSettings) {
    // The file goes after the document is closed: both unless the host
    // took the result.
    XCHG_TemporaryResult temporary;
    CPDF_Doc result;
    // Scope objects go in reverse order: this guard closes the document first, then the handle
    // goes, and the temporary result comes last.
    ResultDocument closeResult(result);
    try {
        // Made and created in one exclusive step.
        temporary.Set(GFIL_GetTempDirectory());
        CPDF_PDFL_NewDoc(result);
        result.NewDocumentFrom(temporary.GetFile());
    } catch (const GLIB_Exception&) {
        const GFIL_FileSpec& file = temporary.GetFile();
        // The file is null when the failure came before one was made, and the message then has an
        // empty path. The converted text lives until the call has ended, so its pointer stays
        // valid.
        ADMC_AlertErrorFormat(10049, file.IsNull() ? "" : GLIB_OsText(GFIL_GetPath(file)).c_str());
        return;
    }

    // Has to exist before the operations run, because it collects only the messages sent during
    // its lifetime. The order of the names matches the indexes 0 and 1 that messages use.
    DCMP_AnnotReport report({GLIB_OsTextToWide(nameA), GLIB_OsTextToWide(nameB)});
    std::vector<GNRC_Operation> operations = m_factory.MakeCompareOps(documentA, documentB, pairs, settings, result);
    if (!settings.GetObjectsOnly()) {
        std::vector<GNRC_Operation> inks = m_factory.MakeInkDiffOps(documentA, documentB, pairs, inkSettings, result);
        operations.insert(operations.end(), inks.begin(), inks.end());
    }
    // After a cancel or failure nothing is saved, and the scope objects above discard the result.
    if (RunOperations(operations) != DCMP_ProgressMonitorDialog::kCompareSuccess) return;

    report.AddAnnotations(kReportTitle, kReportAuthor, result);
    // Optional content needs PDF 1.5; a result without it stays 1.3.
    result.Save(result.HasOCProperties() ? 5 : 4, true);
    // Closed here so that the host opens a finished file; closeResult then finds the document
    // closed and does nothing.
    result.Close();
    if (!temporary.OpenInHost()) ADMC_AlertErrorId(10046);
}

ASInt32 DCMP_Plugin::RunOperations(const std::vector<GNRC_Operation>& operations) {
    DCMP_ProgressMonitorDialog dialog;
    dialog.Create();
    GNRC_AtomDict results;
    bool cancelled = false;
    const ASInt32 answer = dialog.Run(operations, results, cancelled);
    // A cancel is the user's own choice and needs no message; only a real failure is reported.
    if (answer != DCMP_ProgressMonitorDialog::kCompareSuccess && !cancelled) {
        AVCursor cursor = XCHG_AVSysGetCursor();
        XCHG_AVSysSetWaitCursor(0, 0);
        ADMC_AlertError(ADMC_LoadString(10054));
        XCHG_AVSysSetCursor(cursor);
    }
    return answer;
}

void DCMP_Plugin::SavePreferences() { m_preferences.Save(); }
