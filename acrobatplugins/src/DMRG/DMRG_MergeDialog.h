#pragma once
// The merge dialog (resource 1100, "VORN:MergeDialog"): which document is to
// be merged into the front document. The source is another document open in
// the host, picked from a list, or a PDF file chosen with Browse. Before the
// dialog closes with Merge it checks that the two are different documents,
// pairs their pages and asks whether to go on when an input carries
// Heidelberg traps; a failed check keeps the dialog open.
#include <string>
#include <vector>

#include "ADMC/ADMC_DialogBase.h"
#include "DMRG/DMRG_DocHolder.h"
#include "GFIL/GFIL_FileSpec.h"
#include "MNTF/MNTF_LayerNameSet.h"
#include "MNTF/MNTF_PagePair.h"

class DMRG_MergeDialog : public ADMC_ModalDialogBase {
public:
    static constexpr ASInt32 kDialogId = 1100;
    static constexpr ASInt32 kSourceList = 1101;
    static constexpr ASInt32 kBrowse = 1102;
    static constexpr ASInt32 kTargetName = 1104;
    static constexpr ASInt32 kMerge = 1106;
    static constexpr ASInt32 kCancel = 1107;

    explicit DMRG_MergeDialog(XCHG_PluginPreferences* preferences);
    ~DMRG_MergeDialog() override;

    // 0 when the dialog ended with Merge (the outputs are filled), else 1.
    int Run(const std::vector<AVDoc>& openDocs, const DMRG_DocHolder& target, DMRG_DocHolder& source,
            std::vector<MNTF_PagePair>& pairs, MNTF_LayerNameSet& names);

    ADMErr Initialize() override;
    void Notify(ADMNotifierRef notifier) override;
    std::string GetPrefsKey() override { return "Merge"; }

private:
    bool CanMerge() const;
    GFIL_FileSpec Browse();
    bool Validate();
    void TakeSource();

    std::vector<AVDoc> m_openDocs;
    DMRG_DocHolder m_target;
    DMRG_DocHolder m_source;
    std::vector<MNTF_PagePair> m_pairs;
    MNTF_LayerNameSet m_names;
    GFIL_FileSpec m_browsed;
};

// A list of documents: entry 0 the disabled placeholder text, then the
// documents' file names.
void DMRG_FillDocumentList(ADMItemRef item, int placeholderId, const std::vector<AVDoc>& docs);
// Entry 0 of the list shows the chosen file's name and can be selected.
void DMRG_ShowChosenFile(ADMItemRef item, const GFIL_FileSpec& file);
// True when a page of the document carries Heidelberg traps.
bool DMRG_HasHeidelbergTraps(const CPDF_Doc& document);
// The open-file step of Browse: a PDF file that exists, or a null spec.
GFIL_FileSpec DMRG_ChooseInputFile();
// The extension fixed up: a name ending in "..pdf" loses its doubled dot, a
// path without ".pdf" (in any case) gets it.
std::string DMRG_FixPdfExtension(const std::string& path);
