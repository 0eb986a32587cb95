#include "DMRG/DMRG_MergeDialog.h"

#include <algorithm>
#include <cctype>

#include "ADMC/ADMC_Utils.h"
#include "DMRG/DMRG_Text.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Trace.h"
#include "TPDF/TPDF_HdagTools.h"
#include "XCHG/XCHG_Paths.h"

namespace {

const char kPdfExtension[] = ".pdf";
// A chosen path may be as long as the file system allows.
constexpr ASInt32 kPathBufferSize = 4096;

}  // namespace

bool DMRG_HasHeidelbergTraps(const CPDF_Doc& document) {
    const unsigned count = document.GetPageCount();
    for (unsigned i = 0; i < count; ++i)
        if (TPDF_HdagTools(document.GetPage(i)).HasTraps()) return true;
    return false;
}

std::string DMRG_FixPdfExtension(const std::string& path) {
    std::string fixed = path;
    const std::string doubled = std::string(".") + kPdfExtension;
    if (fixed.size() >= doubled.size() && fixed.compare(fixed.size() - doubled.size(), doubled.size(), doubled) == 0)
        fixed.erase(fixed.size() - doubled.size());
    std::string upper = fixed;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.find(".PDF") == std::string::npos) fixed += kPdfExtension;
    return fixed;
}

namespace {

// The host's file chooser (open or save) over PDF files, the chosen name's
// extension fixed up; a file-system error is said and the chooser comes
// again. A null spec when the user cancels or the file does not serve.
GFIL_FileSpec ChooseFile(bool save, int titleId) {
    const std::string title = ADMC_LoadString(titleId);
    const std::string filter = std::string("PDF Files (*") + kPdfExtension + ")";
    const std::string name = std::string("*") + kPdfExtension;
    auto chooser = save ? sADMBasic->ChooseFileToSave : sADMBasic->ChooseFileToOpen;
    for (;;) {
        std::vector<char> path(static_cast<size_t>(kPathBufferSize), '\0');
        if (!chooser(title.c_str(), filter.c_str(), nullptr, name.c_str(), path.data(), kPathBufferSize))
            return GFIL_FileSpec();
        std::string chosen = DMRG_FixPdfExtension(path.data());
        try {
            GFIL_FileSpec spec = GFIL_CopyFileSpec(GLIB_OsTextToWide(chosen));
            // A file to write need not exist yet; one to read must.
            if (GFIL_HasPath(spec) && (save || spec->Exists())) return spec;
            return GFIL_FileSpec();
        } catch (const GFIL_Exception& e) {
            if (e.GetCode() == 1158001)
                ADMC_AlertErrorId(10029);
            else
                ADMC_AlertError(e.GetDeveloperMessageNarrow());
        }
    }
}

}  // namespace

GFIL_FileSpec DMRG_ChooseInputFile() { return ChooseFile(false, 10071); }
GFIL_FileSpec DMRG_ChooseOutputFile() { return ChooseFile(true, 10084); }

DMRG_MergeDialog::DMRG_MergeDialog(XCHG_PluginPreferences* preferences)
    : ADMC_ModalDialogBase(kADMModalDialogStyle, preferences) {}

DMRG_MergeDialog::~DMRG_MergeDialog() = default;

int DMRG_MergeDialog::Run(const std::vector<AVDoc>& openDocs, const DMRG_DocHolder& target, DMRG_DocHolder& source,
                          std::vector<MNTF_PagePair>& pairs, MNTF_LayerNameSet& names) {
    m_openDocs = openDocs;
    m_target = target;
    if (ADMC_ModalDialogBase::Run("VORN:MergeDialog", kDialogId, NotifyFlag, 0) != kMerge) return 1;
    source = m_source;
    pairs = m_pairs;
    names = m_names;
    return 0;
}

ADMErr DMRG_MergeDialog::Initialize() {
    sADMDialog->SetDefaultItemID(GetDialogRef(), kMerge);
    sADMDialog->SetCancelItemID(GetDialogRef(), kCancel);
    SetItemTextAndRedraw(kTargetName, m_target.GetName());
    DMRG_FillDocumentList(GetItem(kSourceList), 10080, m_openDocs);
    SelectListEntry(kSourceList, m_openDocs.size() == 1 ? 1 : 0);
    EnableItem(kMerge, CanMerge(), true);
    return kADMNoErr;
}

void DMRG_FillDocumentList(ADMItemRef item, int placeholderId, const std::vector<AVDoc>& docs) {
    sADMItem->Enable(item, 1);
    ADMListRef list = sADMItem->GetList(item);
    ADMEntryRef placeholder = sADMList->InsertEntry(list, 0);
    sADMEntry->SetText(placeholder, ADMC_LoadString(placeholderId).c_str());
    sADMEntry->Enable(placeholder, 0);
    for (size_t i = 0; i < docs.size(); ++i) {
        ADMEntryRef entry = sADMList->InsertEntry(list, static_cast<ASInt32>(i + 1));
        sADMEntry->SetText(entry, XCHG_GetDocFileName(docs[i]).c_str());
    }
}

void DMRG_ShowChosenFile(ADMItemRef item, const GFIL_FileSpec& file) {
    ADMEntryRef first = sADMList->IndexEntry(sADMItem->GetList(item), 0);
    sADMEntry->SetText(first, GLIB_OsText(file.GetName()).c_str());
    sADMEntry->Enable(first, 1);
}

bool DMRG_MergeDialog::CanMerge() const {
    if (GetSelectedListEntry(kSourceList) > 0) return true;
    return GFIL_HasPath(m_browsed) && m_browsed->Exists();
}

void DMRG_MergeDialog::Notify(ADMNotifierRef notifier) {
    if (sADMNotifier->IsNotifierType(notifier, kADMCloseHitNotifier)) {
        EndDialog(kCancel, true);
        return;
    }
    if (!sADMNotifier->IsNotifierType(notifier, kADMUserChangedNotifier)) return;
    ADMItemRef item = sADMNotifier->GetItem(notifier);
    switch (item ? sADMItem->GetID(item) : 0) {
        case kSourceList: EnableItem(kMerge, CanMerge(), true); break;
        case kBrowse:
            if (GFIL_FileSpec chosen = Browse()) {
                m_browsed = chosen;
                EnableItem(kMerge, CanMerge(), true);
            }
            break;
        case kMerge:
            if (Validate()) EndDialog(kMerge, false);
            break;
        case kCancel: EndDialog(kCancel, true); break;
        default: break;
    }
}

GFIL_FileSpec DMRG_MergeDialog::Browse() {
    GFIL_FileSpec spec = DMRG_ChooseInputFile();
    if (!GFIL_HasPath(spec) || !spec->Exists()) return GFIL_FileSpec();
    DMRG_ShowChosenFile(GetItem(kSourceList), spec);
    SelectListEntry(kSourceList, 0);
    return spec;
}

void DMRG_MergeDialog::TakeSource() {
    const ASInt32 index = GetSelectedListEntry(kSourceList);
    if (index > 0 && static_cast<size_t>(index) <= m_openDocs.size())
        m_source = DMRG_DocHolder(m_openDocs[static_cast<size_t>(index - 1)]);
    else
        m_source = DMRG_DocHolder(m_browsed, true, false);
}

bool DMRG_MergeDialog::Validate() {
    try {
        TakeSource();
    } catch (const GLIB_Exception& e) {
        // A browsed file that cannot be opened: said here, as the callback
        // guard of a dialog inside a command reports nothing itself.
        GLIB_TRACE(GLIB_TRACE_ERROR, "The chosen file cannot be opened: " << e.GetDeveloperMessageNarrow());
        ADMC_AlertErrorId(10029);
        return false;
    }
    if (m_source.GetName() == m_target.GetName() && m_source.GetPath() == m_target.GetPath()) {
        EnableItem(kMerge, false, true);
        ADMC_AlertNoteId(10030);
        return false;
    }
    try {
        MNTF_MatchPages(m_source.GetDoc(), m_target.GetDoc(), m_pairs);
    } catch (const GLIB_Exception& e) {
        ADMC_AlertErrorId(e.GetCode() == 1566501 ? 10034 : e.GetCode() == 1566502 ? 10035 : 10026);
        return false;
    }
    const bool inSource = DMRG_HasHeidelbergTraps(m_source.GetDoc());
    const bool inTarget = DMRG_HasHeidelbergTraps(m_target.GetDoc());
    if (!inSource && !inTarget) {
        GLIB_TRACE(GLIB_TRACE_INFO, "No Heidelberg traps in an input document.");
        return true;
    }
    GLIB_TRACE(GLIB_TRACE_INFO, "Found Heidelberg traps in an input document.");
    std::string question = inSource && inTarget
                               ? ADMC_LoadString(10053)
                               : ADMC_FormatString(10052, (inSource ? m_source : m_target).GetName());
    return ADMC_AskYesNo(question);
}
