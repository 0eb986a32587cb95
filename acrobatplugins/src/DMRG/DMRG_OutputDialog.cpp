#include "DMRG/DMRG_OutputDialog.h"

#include <cstdlib>

#include "ADMC/ADMC_Utils.h"
#include "DMRG/DMRG_MergeDialog.h"
#include "DMRG/DMRG_Text.h"
#include "GLIB/GLIB_Trace.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "XCHG/XCHG_Paths.h"

bool DMRG_HasTrapInfo(const CPDF_Doc& document) {
    const unsigned count = document.GetPageCount();
    for (unsigned i = 0; i < count; ++i)
        if (TPDF_PageTrapInfo(document.GetPage(i)).HasTrapInfo()) return true;
    return false;
}

// ---- the output dialog -------------------------------------------------------------

DMRG_OutputDialog::DMRG_OutputDialog(XCHG_PluginPreferences* preferences)
    : ADMC_ModalDialogBase(kADMModalDialogStyle, preferences) {}

DMRG_OutputDialog::~DMRG_OutputDialog() = default;

int DMRG_OutputDialog::Run(const std::vector<AVDoc>& openDocs, const DMRG_DocHolder& merged, bool hasTrapInfo,
                           DMRG_DocHolder& destination, bool& retrap) {
    m_openDocs = openDocs;
    m_merged = merged;
    m_hasTrapInfo = hasTrapInfo;
    if (ADMC_ModalDialogBase::Run("VORN:OutputDialog", kDialogId, NotifyFlag, 0) != kOK) return 1;
    destination = m_destination;
    retrap = m_retrap;
    return 0;
}

void DMRG_OutputDialog::SavePrefs(GLOB_Object& dict) {
    dict.PutBoolean("Retrap", m_retrap);
    ADMC_ModalDialogBase::SavePrefs(dict);
}

void DMRG_OutputDialog::LoadPrefs(const GLOB_Object& dict) {
    if (dict.Known("Retrap")) m_retrap = dict.GetBoolean("Retrap", m_retrap);
    ADMC_ModalDialogBase::LoadPrefs(dict);
}

ADMErr DMRG_OutputDialog::Initialize() {
    sADMDialog->SetDefaultItemID(GetDialogRef(), kOK);
    sADMDialog->SetCancelItemID(GetDialogRef(), kCancel);
    DMRG_FillDocumentList(GetItem(kDocumentList), 10089, m_openDocs);
    SelectListEntry(kDocumentList, m_openDocs.size() == 1 ? 1 : 0);
    EnableItem(kAsShown, m_hasTrapInfo, true);
    EnableItem(kRetrap, m_hasTrapInfo, true);
    SetItemBoolean(kAsShown, m_hasTrapInfo && !m_retrap);
    SetItemBoolean(kRetrap, m_hasTrapInfo && m_retrap);
    EnableItem(kOK, CanOutput(), true);
    return kADMNoErr;
}

bool DMRG_OutputDialog::CanOutput() const {
    return GetSelectedListEntry(kDocumentList) > 0 || GFIL_HasPath(m_browsed);
}

void DMRG_OutputDialog::Notify(ADMNotifierRef notifier) {
    if (sADMNotifier->IsNotifierType(notifier, kADMCloseHitNotifier)) {
        EndDialog(kCancel, true);
        return;
    }
    if (!sADMNotifier->IsNotifierType(notifier, kADMUserChangedNotifier)) return;
    ADMItemRef item = sADMNotifier->GetItem(notifier);
    switch (item ? sADMItem->GetID(item) : 0) {
        case kDocumentList: EnableItem(kOK, CanOutput(), true); break;
        case kBrowse:
            if (GFIL_FileSpec chosen = DMRG_ChooseOutputFile()) {
                DMRG_ShowChosenFile(GetItem(kDocumentList), chosen);
                SelectListEntry(kDocumentList, 0);
                m_browsed = chosen;
                EnableItem(kOK, CanOutput(), true);
            }
            break;
        case kAsShown: m_retrap = !sADMItem->GetBooleanValue(GetItem(kAsShown)); break;
        case kRetrap: m_retrap = sADMItem->GetBooleanValue(GetItem(kRetrap)) != 0; break;
        case kOK:
            if (Validate()) EndDialog(kOK, false);
            break;
        case kCancel: EndDialog(kCancel, true); break;
        default: break;
    }
}

bool DMRG_OutputDialog::Validate() {
    const ASInt32 index = GetSelectedListEntry(kDocumentList);
    try {
        if (index > 0 && static_cast<size_t>(index) <= m_openDocs.size()) {
            m_destination = DMRG_DocHolder(m_openDocs[static_cast<size_t>(index - 1)]);
        } else {
            try {
                m_destination = DMRG_DocHolder(m_browsed, false, false);
            } catch (const GLIB_Exception& e) {
                // An existing file that is not a PDF document is replaced only
                // when the user says so.
                GLIB_TRACE(GLIB_TRACE_WARNING, "The destination cannot be opened: " << e.GetDeveloperMessageNarrow());
                if (!GFIL_HasPath(m_browsed) || !m_browsed->Exists()) throw;
                if (!ADMC_AskYesNo(ADMC_FormatString(10161, DMRG_Narrow(m_browsed.GetName())))) return false;
                m_destination = DMRG_DocHolder(m_browsed, false, true);
            }
        }
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "The destination cannot be made: " << e.GetDeveloperMessageNarrow());
        ADMC_AlertNoteId(10051);
        return false;
    }
    if (m_destination.GetName() == m_merged.GetName() && m_destination.GetPath() == m_merged.GetPath()) {
        m_destination = DMRG_DocHolder();
        EnableItem(kOK, false, true);
        ADMC_AlertNoteId(10040);
        return false;
    }
    return true;
}

// ---- the output messages dialog ------------------------------------------------------

DMRG_OutputErrorDialog::DMRG_OutputErrorDialog() : ADMC_ModalDialogBase(static_cast<ADMDialogStyle>(10), nullptr) {}

DMRG_OutputErrorDialog::~DMRG_OutputErrorDialog() = default;

void DMRG_OutputErrorDialog::Run(const MNTF_UserMessages& messages) {
    m_errors = messages.Count(0);
    m_warnings = messages.Count(1);
    m_infos = messages.Count(2);
    m_messages = messages.Messages();
    ADMC_ModalDialogBase::Run("VORN:OutputErrorDialog", kDialogId, NotifyFlag, 0);
}

std::string DMRG_OutputErrorDialog::Summary(int errors, int warnings) {
    std::string text;
    if (errors > 0) text = ADMC_FormatString(errors == 1 ? 10094 : 10095, errors);
    if (errors > 0 && warnings > 0) text += ADMC_LoadString(10103);
    if (warnings > 0) text += ADMC_FormatString(warnings == 1 ? 10096 : 10097, warnings);
    return text;
}

std::string DMRG_OutputErrorDialog::FormatMessage(const MNTF_UserMessage& message) {
    std::string line = ADMC_FormatString(10101, message.page + 1);
    struct Counted {
        int code, one, other;
    };
    static const Counted kCounted[] = {{1566030, 10106, 10107}, {1566031, 10108, 10109}, {1566032, 10110, 10111},
                                       {1566033, 10112, 10113}, {1566034, 10114, 10115}, {1566036, 10116, 10117}};
    const std::string second = message.parameters.size() > 1 ? DMRG_Narrow(message.parameters[1]) : std::string();
    for (const Counted& c : kCounted) {
        if (c.code != message.code) continue;
        const int count = static_cast<int>(std::strtol(second.c_str(), nullptr, 10));
        return line + ADMC_FormatString(count == 1 ? c.one : c.other, count);
    }
    // A text from the document is shown, nothing more.
    if (message.code == 1566035) return line + ADMC_FormatString(10118, second);
    return line + ADMC_FormatString(10105, message.code);
}

std::string DMRG_OutputErrorDialog::MessageList(const std::vector<MNTF_UserMessage>& messages) {
    std::string text;
    for (const MNTF_UserMessage& m : messages) {
        if (m.severity < 0 || m.severity > 2) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "DMRG_OutputErrorDialog : unexpected error severity " << m.severity);
            continue;
        }
        text += ADMC_LoadString(10098 + m.severity) + FormatMessage(m) + ADMC_LoadString(10104);
    }
    return text;
}

ADMErr DMRG_OutputErrorDialog::Initialize() {
    sADMDialog->SetDefaultItemID(GetDialogRef(), kClose);
    sADMDialog->SetCancelItemID(GetDialogRef(), kClose);
    SetItemTextAndRedraw(kSummary, Summary(m_errors, m_warnings));
    SetItemTextAndRedraw(kList, MessageList(m_messages));
    return kADMNoErr;
}

void DMRG_OutputErrorDialog::Notify(ADMNotifierRef notifier) {
    if (sADMNotifier->IsNotifierType(notifier, kADMCloseHitNotifier)) {
        EndDialog(kClose, true);
        return;
    }
    if (!sADMNotifier->IsNotifierType(notifier, kADMUserChangedNotifier)) return;
    ADMItemRef item = sADMNotifier->GetItem(notifier);
    if (item && sADMItem->GetID(item) == kClose) EndDialog(kClose, false);
}
