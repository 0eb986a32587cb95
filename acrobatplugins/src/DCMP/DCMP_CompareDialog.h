#pragma once
// The compare dialog (resource 1100, "VORN:CompareDialog"): the user picks
// the document to compare ("Compare Document", A) and the one to compare it
// to ("To Document", B), each among the open documents or a file chosen with
// Browse, whether traps are ignored, whether ink differences are made, and
// the highlight colour, in a swatch that opens the host's colour picker.
// When Compare is pressed the dialog opens both inputs, pairs their pages,
// makes their display names distinct and hands everything back. Its options
// are kept in the "Compare" section of the plug-in's preferences.
#include <memory>
#include <string>
#include <vector>

#include "ADMC/ADMC_DialogBase.h"
#include "ADMC/ADMC_SwatchButton.h"
#include "CPDF/CPDF_Doc.h"
#include "GFIL/GFIL_FileSpec.h"
#include "MNTF/MNTF_CompareSettings.h"
#include "MNTF/MNTF_InkDiffSettings.h"
#include "MNTF/MNTF_PagePair.h"

class DCMP_CompareDialog : public ADMC_ModalDialogBase {
public:
    // Item ids of the dialog.
    enum Item : ASInt32 {
        kListA = 1101,
        kBrowseA = 1102,
        kListB = 1104,
        kBrowseB = 1105,
        kIgnoreTraps = 1107,
        kInkDifferences = 1108,
        kObjectDifferences = 1109,
        kSwatch = 1111,
        kOptionsGroup = 1113,
        kCompare = 1114,
        kCancel = 1115,
    };
    static constexpr ASInt32 kDialogId = 1100;
    static constexpr const char* kDialogName = "VORN:CompareDialog";

    explicit DCMP_CompareDialog(XCHG_PluginPreferences* preferences);
    ~DCMP_CompareDialog() override;

    // Runs the dialog over the open documents. Answers 0 when the user
    // pressed Compare (the outputs are then set), 1 otherwise (the outputs
    // are untouched).
    int Run(const std::vector<AVDoc>& openDocuments, CPDF_Doc& documentA, CPDF_Doc& documentB, std::string& nameA,
            std::string& nameB, std::vector<MNTF_PagePair>& pairs, MNTF_CompareSettings& settings,
            MNTF_InkDiffSettings& inkSettings);
    // Whether the dialog opened input A (B) from a file itself, rather than
    // taking a document the host holds open: only those the command closes.
    bool OpenedDocumentA() const { return m_openedA; }
    bool OpenedDocumentB() const { return m_openedB; }

    ADMErr Initialize() override;
    void Notify(ADMNotifierRef notifier) override;
    std::string GetPrefsKey() override { return "Compare"; }
    void SavePrefs(GLOB_Object& section) override;
    void LoadPrefs(const GLOB_Object& section) override;

    ASInt32 GetSelectedIndex(ASInt32 listId) const;
    // The file name of the open document chosen, else the full path of the
    // browsed file.
    std::string GetDocumentName(ASInt32 listId, const GFIL_FileSpec& browsed) const;
    std::string GetDocumentPath(ASInt32 listId, const GFIL_FileSpec& browsed) const;
    bool CanCompare() const;
    bool OnCompare();
    // The name of the chosen document whose pages cannot be read: A when
    // its page tree cannot be walked, else B.
    std::string DamagedDocumentName() const;
    bool BrowseForFile(ASInt32 listId, GFIL_FileSpec& browsed);
    GFIL_FileSpec ChooseFile();
    bool OpenChosenFile(ASInt32 listId, const GFIL_FileSpec& browsed, CPDF_Doc& document, bool& opened);
    void FillDocumentList(ASInt32 listId, const std::vector<std::string>& names);

    const MNTF_CompareSettings& GetCompareSettings() const { return m_settings; }
    const MNTF_InkDiffSettings& GetInkSettings() const { return m_inkSettings; }
    const ADMC_SwatchButton* GetSwatch() const { return m_swatch.get(); }

private:
    void UpdateCompareButton();
    void PickColor();
    // Closes the inputs this dialog opened itself (after a failed check).
    void CloseOpenedInputs();

    GFIL_FileSpec m_browsedA;
    GFIL_FileSpec m_browsedB;
    std::vector<AVDoc> m_openDocuments;
    CPDF_Doc m_documentA, m_documentB;
    bool m_openedA = false, m_openedB = false;
    // Set when Run handed the inputs to its caller, who closes them then.
    bool m_handedOver = false;
    std::string m_nameA, m_nameB;
    std::vector<MNTF_PagePair> m_pairs;
    MNTF_CompareSettings m_settings;
    MNTF_InkDiffSettings m_inkSettings;
    std::unique_ptr<ADMC_SwatchButton> m_swatch;
};

// A path chosen in the file chooser as the dialog takes it: a name that ends
// in "..pdf" loses one dot, and ".pdf" is appended when the path holds no
// ".pdf" in any case.
std::string DCMP_FixChosenPath(const std::string& path);
