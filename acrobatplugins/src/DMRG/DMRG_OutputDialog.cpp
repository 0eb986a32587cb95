/*
 * Holds the two dialogs around a merge output run: one asks for the destination and the trap
 * handling, the other lists the messages of the run. In the first, Initialize sets up the items,
 * Notify follows the user's changes, and Validate opens the destination when OK is hit, so Run
 * hands back a holder that is already open. The second copies the messages before it is shown,
 * turns them into one text and lays its items out again whenever its size changes. Both Run
 * methods must store their input first, because Initialize reads it.
 */
#include "DMRG/DMRG_OutputDialog.h"

#include <cstdlib>

#include "ADMC/ADMC_CallbackGuard.h"
#include "ADMC/ADMC_Utils.h"
#include "DMRG/DMRG_MergeDialog.h"
#include "DMRG/DMRG_Text.h"
#include "GLIB/GLIB_Trace.h"
#include "MNTF/MNTF_CreateMergeOutputOp.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "XCHG/XCHG_Paths.h"

// Stops at the first page with trap information; a document without pages gives false.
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

// Returns 0 only when the dialog was left with OK, and 1 otherwise. In that second case
// destination and retrap keep the caller's values.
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
    // When the entry is missing, m_retrap keeps the value it had.
    if (dict.Known("Retrap")) m_retrap = dict.GetBoolean("Retrap", m_retrap);
    ADMC_ModalDialogBase::LoadPrefs(dict);
}

ADMErr DMRG_OutputDialog::Initialize() {
    sADMDialog->SetDefaultItemID(GetDialogRef(), kOK);
    sADMDialog->SetCancelItemID(GetDialogRef(), kCancel);
    DMRG_FillDocumentList(GetItem(kDocumentList), 10089, m_openDocs);
    // Entry 0 stands for no open document, and entry n for m_openDocs[n - 1]. A single open
    // document is preselected; with none or several the user has to choose.
    SelectListEntry(kDocumentList, m_openDocs.size() == 1 ? 1 : 0);
    // Without trap information both choices are disabled and neither is marked.
    EnableItem(kAsShown, m_hasTrapInfo, true);
    EnableItem(kRetrap, m_hasTrapInfo, true);
    SetItemBoolean(kAsShown, m_hasTrapInfo && !m_retrap);
    SetItemBoolean(kRetrap, m_hasTrapInfo && m_retrap);
    // Comes after the list selection, which CanOutput reads.
    EnableItem(kOK, CanOutput(), true);
    return kADMNoErr;
}

// Either source is enough: an entry for an open document or a browsed file. Validate prefers the
// entry when both are present.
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
    // A notifier without an item gives ID 0 and ends in the default case.
    switch (item ? sADMItem->GetID(item) : 0) {
        case kDocumentList: EnableItem(kOK, CanOutput(), true); break;
        case kBrowse:
            // Leaving the file chooser without a file changes nothing, so an earlier choice stays.
            if (GFIL_FileSpec chosen = DMRG_ChooseOutputFile()) {
                DMRG_ShowChosenFile(GetItem(kDocumentList), chosen);
                // Entry 0 is what makes Validate use m_browsed. The file is remembered even if the
                // user then picks an open document, and counts again once entry 0 is selected.
                SelectListEntry(kDocumentList, 0);
                m_browsed = chosen;
                EnableItem(kOK, CanOutput(), true);
            }
            break;
        // The two buttons describe one flag from opposite sides, hence the negation here and none
        // in the next case.
        case kAsShown: m_retrap = !sADMItem->GetBooleanValue(GetItem(kAsShown)); break;
        case kRetrap: m_retrap = sADMItem->GetBooleanValue(GetItem(kRetrap)) != 0; break;
        case kOK:
            // If Validate refuses, the dialog stays open for another choice.
            if (Validate()) EndDialog(kOK, false);
            break;
        case kCancel: EndDialog(kCancel, true); break;
        default: break;
    }
}

// Opens the chosen destination into m_destination and returns true if the dialog may close. The
// inner try offers to replace a file that cannot be opened; the outer one turns the remaining
// GLIB_Exception failures into an alert and a refusal.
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
                // With no path or no existing file there is nothing to replace, so the error goes
                // on to the outer handler.
                if (!GFIL_HasPath(m_browsed) || !m_browsed->Exists()) throw;
                // Answering No returns to the dialog without a further alert.
                if (!ADMC_AskYesNo(ADMC_FormatString(10161, GLIB_OsText(m_browsed.GetName())))) return false;
                // An exception from this second attempt also reaches the outer handler, because it
                // is thrown inside the inner catch.
                m_destination = DMRG_DocHolder(m_browsed, false, true);
            }
        }
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "The destination cannot be made: " << e.GetDeveloperMessageNarrow());
        ADMC_AlertNoteId(10051);
        return false;
    }
    // Name and path must both match, so a file of the same name in another folder is accepted.
    if (m_destination.GetName() == m_merged.GetName() && m_destination.GetPath() == m_merged.GetPath()) {
        // Refused: the file opened for writing is closed unsaved (the last
        // holder of a file document would save it), so nothing is written.
        m_destination.Discard();
        m_destination = DMRG_DocHolder();
        // OK stays disabled until a new list entry or a browsed file makes Notify check CanOutput
        // again.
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
    // Severity 0 counts as an error, 1 as a warning and 2 as information; Summary mentions only
    // the first two.
    m_errors = messages.Count(0);
    m_warnings = messages.Count(1);
    m_infos = messages.Count(2);
    m_messages = messages.Messages();
    ADMC_ModalDialogBase::Run("VORN:OutputErrorDialog", kDialogId, NotifyFlag, 0);
}

// Joins the two counts, with the connecting text only when both are present. One error and three
// warnings give string 10094 with 1, then 10103, then 10097 with 3. With neither, the result is
// empty.
std::string DMRG_OutputErrorDialog::Summary(int errors, int warnings) {
    std::string text;
    if (errors > 0) text = ADMC_FormatString(errors == 1 ? 10094 : 10095, errors);
    if (errors > 0 && warnings > 0) text += ADMC_LoadString(10103);
    if (warnings > 0) text += ADMC_FormatString(warnings == 1 ? 10096 : 10097, warnings);
    return text;
}

std::string DMRG_OutputErrorDialog::FormatMessage(const MNTF_UserMessage& message) {
    // Pages are counted from 0 in the message and from 1 in the text.
    std::string line = ADMC_FormatString(10101, message.page + 1);
    struct Counted {
        int code, one, other;
    };
    // Each row holds a message code, the string for a count of one and the string for other
    // counts. Code 1566031 with "1" uses 10108, with "4" it uses 10109. A new counted message
    // needs only a row here.
    static const Counted kCounted[] = {{1566030, 10106, 10107}, {1566031, 10108, 10109}, {1566032, 10110, 10111},
                                       {1566033, 10112, 10113}, {1566034, 10114, 10115}, {1566036, 10116, 10117},
                                       {MNTF_kTrapsNotRebuilt, 10162, 10163}};
    // Messages with fewer than two parameters get an empty text here, which strtol below reads as
    // 0 and so takes the plural string.
    const std::string second = message.parameters.size() > 1 ? GLIB_OsText(message.parameters[1]) : std::string();
    for (const Counted& c : kCounted) {
        if (c.code != message.code) continue;
        const int count = static_cast<int>(std::strtol(second.c_str(), nullptr, 10));
        return line + ADMC_FormatString(count == 1 ? c.one : c.other, count);
    }
    // A text from the document is shown, nothing more.
    if (message.code == 1566035) return line + ADMC_FormatString(10118, second);
    if (message.code == MNTF_kNewBordersNotTrapped) return line + ADMC_LoadString(10164);
    if (message.code == MNTF_kPageNotTrapped) return line + ADMC_FormatString(10165, second);
    // A code that nothing above handles is still listed, by its number.
    return line + ADMC_FormatString(10105, message.code);
}

std::string DMRG_OutputErrorDialog::MessageList(const std::vector<MNTF_UserMessage>& messages) {
    std::string text;
    for (const MNTF_UserMessage& m : messages) {
        // The severity is added to a string number below: 0 to 2 give 10098 to 10100, and 10101 is
        // already the page text. A message outside that range is traced and skipped, and the rest
        // are still listed.
        if (m.severity < 0 || m.severity > 2) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "DMRG_OutputErrorDialog : unexpected error severity " << m.severity);
            continue;
        }
        text += ADMC_LoadString(10098 + m.severity) + FormatMessage(m) + ADMC_LoadString(10104);
    }
    return text;
}

namespace {

// The tracking of the message list: text typed into it is swallowed, so
// that the list stays as the run wrote it; the mouse selects and scrolls as
// usual.
ASBool ReadOnlyTrack(ADMItemRef item, ADMTrackerRef tracker) {
    return ADMC_Guard<ASBool>("DMRG_OutputErrorDialog", "Track", 0, [&]() -> ASBool {
        if (sADMTracker->GetAction(tracker) == kADMTextTypedAction) {
            sADMTracker->Abort(tracker);
            return 0;
        }
        return sADMItem->DefaultTrack(item, tracker);
    });
}

ASInt32 Width(const ADMRect& r) { return r.right - r.left; }
ASInt32 Height(const ADMRect& r) { return r.bottom - r.top; }

}  // namespace

// The gravest kind decides: one error outranks any number of warnings, and information is left
// when both counts are zero.
ASInt32 DMRG_OutputErrorDialog::IconFor(int errors, int warnings) {
    if (errors > 0) return kErrorIcon;
    return warnings > 0 ? kWarningIcon : kInformationIcon;
}

ADMErr DMRG_OutputErrorDialog::Initialize() {
    // Close is both the default and the cancel item, so confirming and cancelling do the same.
    sADMDialog->SetDefaultItemID(GetDialogRef(), kClose);
    sADMDialog->SetCancelItemID(GetDialogRef(), kClose);
    if (ADMItemRef icon = GetItem(kIcon)) sADMItem->SetPictureID(icon, IconFor(m_errors, m_warnings));
    SetItemTextAndRedraw(kSummary, Summary(m_errors, m_warnings));
    if (ADMItemRef list = GetItem(kList)) {
        sADMItem->SetItemType(list, kADMTextEditMultiLineReadOnlyType);
        sADMItem->SetTrackProc(list, &ReadOnlyTrack);
        sADMItem->SetMask(list, ADMActionMask(kADMTextTypedAction));
    }
    SetItemTextAndRedraw(kList, MessageList(m_messages));
    // 700 x 300 in the middle of the main screen; it may be made smaller
    // down to 250 x 200.
    ADMRect screen{0, 0, 0, 0};
    sADMBasic->GetScreenDimensions(nullptr, &screen);
    // Half the screen minus half the dialog. On a 1920 x 1080 screen, 700 x 300 starts at 610, 390
    // and ends at 1310, 690.
    const ASInt32 left = screen.right / 2 - kWidth / 2, top = screen.bottom / 2 - kHeight / 2;
    const ADMRect bounds{left, top, left + kWidth, top + kHeight};
    sADMDialog->SetMinWidth(GetDialogRef(), kMinWidth);
    sADMDialog->SetMinHeight(GetDialogRef(), kMinHeight);
    sADMDialog->SetBoundsRect(GetDialogRef(), &bounds);
    // Places the items for the size just set, before the user sees or resizes the dialog.
    Layout();
    return kADMNoErr;
}

// Derives positions from the current dialog size and the items' own sizes, so it can run any
// number of times. The order matters: the summary needs the icon's size, and the list fills what
// the icon and the button leave. A missing icon or button counts as height 0.
void DMRG_OutputErrorDialog::Layout() {
    ADMRect local{0, 0, 0, 0};
    sADMDialog->GetLocalRect(GetDialogRef(), &local);
    const ASInt32 width = Width(local), height = Height(local);
    auto place = [](ADMItemRef item, ASInt32 left, ASInt32 top, ASInt32 right, ASInt32 bottom) {
        const ADMRect r{left, top, right, bottom};
        sADMItem->SetBoundsRect(item, &r);
    };
    auto bounds = [](ADMItemRef item) {
        ADMRect r{0, 0, 0, 0};
        sADMItem->GetBoundsRect(item, &r);
        return r;
    };
    ASInt32 iconWidth = 0, iconHeight = 0;
    if (ADMItemRef icon = GetItem(kIcon)) {
        const ADMRect r = bounds(icon);
        iconWidth = Width(r);
        iconHeight = Height(r);
        place(icon, 5, 5, 5 + iconWidth, 5 + iconHeight);
    }
    if (ADMItemRef summary = GetItem(kSummary)) {
        const ASInt32 h = Height(bounds(summary));
        // Centres the summary on the icon, whose top is at 5. With an icon 32 high and a text 16
        // high, top is 16 - 8 + 5 = 13; both centres are then at 21.
        const ASInt32 top = iconHeight / 2 - h / 2 + 5;
        place(summary, iconWidth + 10, top, width - 5, top + h);
    }
    ASInt32 closeHeight = 0;
    if (ADMItemRef close = GetItem(kClose)) {
        const ADMRect r = bounds(close);
        closeHeight = Height(r);
        // The button keeps its size, is centred across the width and ends 5 above the lower edge.
        const ASInt32 left = (width - Width(r)) / 2;
        place(close, left, height - 5 - closeHeight, left + Width(r), height - 5);
    }
    // Leaves 5 units to the icon above and the button below. With height 300, an icon of 32 and a
    // button of 20, the list runs from 42 to 270 and the button from 275 to 295.
    if (ADMItemRef list = GetItem(kList)) place(list, 5, iconHeight + 10, width - 5, height - closeHeight - 10);
    // The grip sits in the lower right corner without a margin.
    if (ADMItemRef grip = GetItem(kADMSizeGripItemID)) {
        const ADMRect r = bounds(grip);
        place(grip, width - Width(r), height - Height(r), width, height);
    }
}

void DMRG_OutputErrorDialog::Notify(ADMNotifierRef notifier) {
    if (sADMNotifier->IsNotifierType(notifier, kADMCloseHitNotifier)) {
        EndDialog(kClose, true);
        return;
    }
    if (sADMNotifier->IsNotifierType(notifier, kADMBoundsChangedNotifier)) {
        ADMItemRef item = sADMNotifier->GetItem(notifier);
        // Only a change of the dialog itself leads to a new layout. Layout sets the bounds of
        // single items, and reacting to those as well could make it call itself again.
        if (!item || sADMItem->GetID(item) == 0) Layout();
        return;
    }
    if (!sADMNotifier->IsNotifierType(notifier, kADMUserChangedNotifier)) return;
    ADMItemRef item = sADMNotifier->GetItem(notifier);
    if (item && sADMItem->GetID(item) == kClose) EndDialog(kClose, false);
}
