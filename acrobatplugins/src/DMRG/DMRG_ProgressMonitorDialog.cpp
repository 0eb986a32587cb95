/*
 * Runs operations one after another on the calling thread while a modeless dialog reports on them.
 * Run sets up the hooks, turns neighbouring operations of one title into a group, lays out a
 * column per group and starts the operations; each gets the dialog as its callback, so its
 * progress reports arrive in OnProgress, which moves the bar and decides whether to show the
 * window. Notify sets the cancel flag that OnProgress answers with. The hook state is one static
 * object shared by the process, and the dialog must have been created before Run for anything to
 * be drawn.
 */
#include "DMRG/DMRG_ProgressMonitorDialog.h"

#include <cmath>

#include "ADMC/ADMC_Utils.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GNRC/GNRC_Clock.h"
#include "UI/UI_WinUser.h"
#include "WIN32/WIN32_System.h"

namespace {

// One run exists at a time: the hooks and the windows they let through are
// process-wide. The hooks swallow input only while a run blocks it, so that a
// hook that could not be removed passes everything on once the run is over.
struct ProgressHooks {
    HHOOK mouse = 0;
    HHOOK keyboard = 0;
    HWND dialog = 0;
    HWND cancel = 0;
    bool ctrlDown = false;
    bool blocking = false;
};

ProgressHooks& Hooks() {
    static ProgressHooks hooks;
    return hooks;
}

// A non-zero result keeps the mouse message from its target window. Only the dialog and its Cancel
// button get through during a run; a negative code must be passed on untouched, as Windows demands
// of a hook.
LRESULT ProgressMouseHook(int code, WPARAM wParam, LPARAM lParam) {
    ProgressHooks& h = Hooks();
    if (code >= 0 && h.mouse && h.blocking) {
        const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        HWND target = mouse ? mouse->hwnd : 0;
        if (target != h.dialog && target != h.cancel) return 1;
    }
    return CallNextHookEx(h.mouse, code, wParam, lParam);
}

LRESULT ProgressKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    ProgressHooks& h = Hooks();
    if (code >= 0 && h.keyboard) {
        // Bit 31 of lParam is set when the key goes up and clear when it goes down.
        const bool released = (static_cast<std::uint64_t>(lParam) & 0x80000000u) != 0;
        // The Ctrl state is followed even while nothing is blocked, and the Ctrl key itself is
        // passed on; only a Tab that comes while Ctrl is held is swallowed.
        if (wParam == static_cast<WPARAM>(VK_CONTROL))
            h.ctrlDown = !released;
        else if (wParam == static_cast<WPARAM>(VK_TAB) && h.ctrlDown && h.blocking)
            return 1;
    }
    return CallNextHookEx(h.keyboard, code, wParam, lParam);
}

bool SameTitle(const GNRC_Operation& a, const GNRC_Operation& b) { return a.GetName() == b.GetName(); }

}  // namespace

DMRG_ProgressMonitorDialog::DMRG_ProgressMonitorDialog()
    : DMRG_ProgressMonitorDialog("DMRG_ProgressMonitorDialog", kMergeSuccess) {}

// A null class name becomes an empty text, since building a std::string from a null pointer is
// undefined.
DMRG_ProgressMonitorDialog::DMRG_ProgressMonitorDialog(const char* className, ASInt32 successCode)
    : ADMC_ModelessDialogBase(kADMNoCloseFloatingDialogStyle),
      m_className(className ? className : ""),
      m_successCode(successCode) {}

DMRG_ProgressMonitorDialog::~DMRG_ProgressMonitorDialog() {
    // A run that left by an exception has cleaned up already; this covers an
    // object destroyed while its run blocks input (it never is).
    if (m_resultDictionary) RemoveHooks();
    if (m_icon) {
        // The frame handles are copied out first, because the item that holds the list goes before
        // the icons do; that way no item is left drawing a destroyed icon.
        std::vector<ADMIconRef> frames = m_icon->GetFrames();
        m_icon.reset();
        for (ADMIconRef icon : frames)
            if (icon) sADMIcon->Destroy(icon);
    }
}

void DMRG_ProgressMonitorDialog::Create() {
    ADMC_ModelessDialogBase::Create(kDialogName, kDialogId, NotifyFlag, 0);
}

bool DMRG_ProgressMonitorDialog::IsShown() const {
    return GetDialogRef() && sADMDialog->IsVisible(GetDialogRef()) != 0;
}

bool DMRG_ProgressMonitorDialog::IsBlockingInput() { return Hooks().blocking; }

void DMRG_ProgressMonitorDialog::Show(bool show) {
    if (GetDialogRef()) sADMDialog->Show(GetDialogRef(), show ? 1 : 0);
}

// The two placeholder items serve only to mark positions in the resource: their bounds are kept
// for LayOut and the items destroyed, since the number of columns is not known until a run starts.
ADMErr DMRG_ProgressMonitorDialog::Initialize() {
    Show(false);
    ADMItemRef progressBar = GetItem(kBarPlaceholder);
    if (!progressBar) GLIB_Assert(L"( ADMItemRef ) progressBar != 0", __FILE__, __LINE__);
    sADMItem->GetBoundsRect(progressBar, &m_barPlaceholder);
    sADMDialog->DestroyItem(GetDialogRef(), progressBar);
    ADMItemRef staticText = GetItem(kLabelPlaceholder);
    if (!staticText) GLIB_Assert(L"( ADMItemRef ) staticText != 0", __FILE__, __LINE__);
    sADMItem->GetBoundsRect(staticText, &m_labelPlaceholder);
    sADMDialog->DestroyItem(GetDialogRef(), staticText);

    sADMDialog->SetDefaultItemID(GetDialogRef(), 0);
    sADMDialog->SetCancelItemID(GetDialogRef(), kCancelItem);

    std::vector<ADMIconRef> frames;
    // Eight frames come from the resources 2010 to 2017. They belong to this dialog, whose
    // destructor destroys them.
    for (int i = 0; i < kIconFrames; ++i) frames.push_back(sADMIcon->GetFromResource(sADMPluginRef, kFirstIconId + i, 0));
    m_icon = std::make_unique<ADMC_AnimatedIconItem>();
    m_icon->CreateUserItem(GetDialogRef(), ADMRect{0, 0, 16, 16});
    m_icon->SetFrames(frames);
    return kADMNoErr;
}

// Reacts only to the Cancel item's user-changed notification. The running operation is not stopped
// here: it learns of the cancel from the result of its next OnProgress call.
void DMRG_ProgressMonitorDialog::Notify(ADMNotifierRef notifier) {
    if (!sADMNotifier->IsNotifierType(notifier, kADMUserChangedNotifier)) return;
    ADMItemRef item = sADMNotifier->GetItem(notifier);
    if (!item || sADMItem->GetID(item) != kCancelItem) return;
    SetCancelled(true);
    // Input is released and the window hidden at once, although the operation may still work for a
    // while. The clean-up of Run repeats both calls without harm.
    RemoveHooks();
    Show(false);
}

void DMRG_ProgressMonitorDialog::OnLockDialogs(ADMC_LockDialogsMsg* message) {
    if (message) SetLocked(message->IsLocked());
}

// A hook that cannot be installed is only traced, and the run goes on without it. Both are bound
// to the current thread, so input of other threads is not affected.
void DMRG_ProgressMonitorDialog::InstallHooks() {
    ProgressHooks& h = Hooks();
    h.mouse = SetWindowsHookExA(WH_MOUSE, &ProgressMouseHook, 0, GetCurrentThreadId());
    if (!h.mouse)
        GLIB_TRACE(GLIB_TRACE_WARNING, m_className << ": Windows mouse hook cannot be installed.");
    h.keyboard = SetWindowsHookExA(WH_KEYBOARD, &ProgressKeyboardHook, 0, GetCurrentThreadId());
    if (!h.keyboard)
        GLIB_TRACE(GLIB_TRACE_WARNING, m_className << ": Windows key hook cannot be installed.");
    h.blocking = true;
}

// May be called repeatedly: a removed hook has its handle set to 0 and is skipped next time, while
// a hook that could not be removed keeps its handle, so that a later call tries again.
void DMRG_ProgressMonitorDialog::RemoveHooks() {
    ProgressHooks& h = Hooks();
    // Whatever the unhooking answers, the run no longer holds input back.
    h.blocking = false;
    if (h.mouse) {
        if (UnhookWindowsHookEx(h.mouse))
            h.mouse = 0;
        else
            GLIB_TRACE(GLIB_TRACE_ERROR, "Cannot unhook windows mouse hook! Error: " << GetLastError());
    }
    if (h.keyboard) {
        if (UnhookWindowsHookEx(h.keyboard))
            h.keyboard = 0;
        else
            GLIB_TRACE(GLIB_TRACE_ERROR, "Cannot unhook windows keyboard hook! Error: " << GetLastError());
    }
}

// The columns of a finished run stay in the dialog until the next run calls this, which must
// happen before LayOut appends new ones.
void DMRG_ProgressMonitorDialog::ClearItems() {
    for (const Column& c : m_columns) {
        if (c.bar) sADMDialog->DestroyItem(GetDialogRef(), c.bar);
        if (c.label) sADMDialog->DestroyItem(GetDialogRef(), c.label);
    }
    m_columns.clear();
}

// Needs at least one group, as the width is divided by their number. Columns are 4 apart: a label
// placeholder from 10 to 310 and three groups give (300 - 8) / 3 = 97 for each width and offsets
// of 0, 101 and 202.
void DMRG_ProgressMonitorDialog::LayOut() {
    const ASInt32 n = static_cast<ASInt32>(m_groups.size());
    const ADMRect& L = m_labelPlaceholder;
    const ADMRect& B = m_barPlaceholder;
    const ASInt32 width = (L.right - L.left - 4 * (n - 1)) / n;
    for (ASInt32 k = 0; k < n; ++k) {
        Column column;
        const ASInt32 offset = k * (width + 4);
        const ASInt32 left = L.left + offset;
        ADMRect barBounds{B.left + offset, B.top, B.left + offset + width, B.bottom};
        column.bar = sADMDialog->CreateItem(GetDialogRef(), 0, kADMProgressBarType, &barBounds, nullptr, nullptr, 0);
        sADMItem->SetMinFloatValue(column.bar, 0.0f);
        sADMItem->SetMaxFloatValue(column.bar, 100.0f);
        sADMItem->Show(column.bar, 1);
        ADMRect labelBounds{left, L.top, left + width, L.bottom};
        column.label = sADMDialog->CreateItem(GetDialogRef(), 0, kADMTextStaticType, &labelBounds, nullptr, nullptr, 0);
        sADMItem->SetText(column.label, GLIB_ToNarrow(m_groups[static_cast<size_t>(k)].front().GetName()).c_str());
        sADMItem->Show(column.label, 1);
        // The label is created at full column width, then shrunk to its text and centred. With
        // left 10, width 97 and a text 41 wide it spans 38 to 79, and the icon goes to 83, 4 to
        // the right of the text.
        ADMPoint best{0, 0};
        sADMItem->GetBestSize(column.label, &best);
        const ASInt32 w = best.h;
        ADMRect centred{left + (width - w) / 2, L.top, left + (width - w) / 2 + w, L.bottom};
        sADMItem->SetBoundsRect(column.label, &centred);
        column.iconSpot = ADMPoint{left + (w + width) / 2 + 4, L.top + (L.bottom - L.top - 16) / 2};
        m_columns.push_back(column);
    }
}

// Does nothing for a group without a column, which is the case for every group when there is no
// dialog and LayOut was skipped.
void DMRG_ProgressMonitorDialog::SetBar(size_t group, ASInt32 percent) {
    if (group >= m_columns.size() || !m_columns[group].bar) return;
    ADMItemRef bar = m_columns[group].bar;
    sADMItem->SetIntValue(bar, percent);
    sADMItem->Invalidate(bar);
    sADMItem->Update(bar);
}

ASInt32 DMRG_ProgressMonitorDialog::Run(const std::vector<GNRC_Operation>& operations, GNRC_AtomDict& resultDictionary,
                                        bool& cancelled) {
    m_resultDictionary = &resultDictionary;
    ProgressHooks& h = Hooks();
    // The windows the mouse hook lets through must be known before the hooks go in, or it would
    // swallow clicks on the Cancel button too.
    h.dialog = GetDialogRef() ? sADMDialog->GetWindowRef(GetDialogRef()) : 0;
    ADMItemRef cancelItem = GetDialogRef() ? GetItem(kCancelItem) : 0;
    h.cancel = cancelItem ? sADMItem->GetWindowRef(cancelItem) : 0;
    InstallHooks();

    // Runs on every way out, by return or by exception, and so stands right after the hooks are
    // installed. The columns are left alone, but the groups go.
    struct CleanUp {
        DMRG_ProgressMonitorDialog& dialog;
        ~CleanUp() {
            dialog.m_groups.clear();
            dialog.RemoveHooks();
            dialog.Show(false);
            dialog.m_resultDictionary = nullptr;
        }
    } cleanUp{*this};

    // A cancel left over from an earlier run would make the first OnProgress stop this one.
    SetCancelled(false);
    cancelled = false;
    m_total = static_cast<ASInt32>(operations.size());
    if (cancelItem) sADMItem->Show(cancelItem, m_showCancel ? 1 : 0);

    m_groups.clear();
    // Only neighbours are joined, so the order of the operations is kept: titles A, A, B, A give
    // three groups of 2, 1 and 1.
    for (const GNRC_Operation& op : operations) {
        if (m_groups.empty() || !SameTitle(m_groups.back().back(), op))
            m_groups.emplace_back();
        m_groups.back().push_back(op);
    }
    ClearItems();
    if (GetDialogRef()) LayOut();

    m_startTime = GNRC_Clock::NowMilliseconds();
    ASInt32 result = m_successCode;
    m_done = 0;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_icon && m_icon->GetItemRef() && i < m_columns.size())
            ADMC_MoveItem(m_icon->GetItemRef(), m_columns[i].iconSpot.h, m_columns[i].iconSpot.v);
        m_currentGroup = static_cast<ASInt32>(i);
        if (cancelItem) {
            sADMItem->SetText(cancelItem, GLIB_ToNarrow(m_groups[i].front().GetText()).c_str());
            sADMItem->Invalidate(cancelItem);
        }
        Reset();
        bool groupDone = true;
        for (size_t j = 0; j < m_groups[i].size(); ++j) {
            m_currentOperation = static_cast<ASInt32>(j);
            GNRC_Operation op = m_groups[i][j];
            op.Prepare(this, 0.5);
            // Detaches the dialog from the operation when the loop body is left, also by an
            // exception.
            struct Unprepare {
                GNRC_Operation& op;
                ~Unprepare() { op.Prepare(nullptr, 0.0); }
            } unprepare{op};
            // A failure counts as a cancel only if a cancel was requested. An operation that
            // succeeds despite the request counts as done, and the loop goes on to the next one.
            if (!op.Run(&resultDictionary)) {
                if (IsCancelled()) cancelled = true;
                // m_done counts across groups: with groups of 2 and 3, a failure of the second
                // operation in the second group returns 3.
                result = m_done;
                groupDone = false;
                break;
            }
            ++m_done;
        }
        if (!groupDone) break;
        // Fills the bar even if the last operation never reported a fraction of 1.
        SetBar(i, 100);
    }
    return result;
}

// Returns true to ask the operation to stop. The flag is read after the events are handled, so a
// Cancel press among them takes effect in this same call.
bool DMRG_ProgressMonitorDialog::OnProgress(double fraction) {
    ProcessEvents();
    if (IsCancelled()) return true;
    // A fraction of 0 is left out because the estimate divides by it; such a report does not open
    // the dialog, however much time has passed.
    if (!IsShown() && fraction > 0 && GetDialogRef()) {
        const int64_t elapsed = GNRC_Clock::NowMilliseconds() - m_startTime;
        // The estimate of the whole run in whole milliseconds (truncated).
        const double estimate = std::trunc(static_cast<double>(m_total - m_done) * static_cast<double>(elapsed) / fraction);
        // With 4 operations, none done, and a fraction of 0.2 after 600 ms, the estimate is 4 *
        // 600 / 0.2 = 12000, so the dialog appears long before the 3 seconds are over.
        if (estimate > static_cast<double>(kShowForEstimateMilliseconds) || elapsed > kShowAfterMilliseconds) {
            Show(true);
            sADMDialog->Update(GetDialogRef());
        }
    }
    if (IsShown() && static_cast<size_t>(m_currentGroup) < m_groups.size()) {
        const double m = static_cast<double>(m_groups[static_cast<size_t>(m_currentGroup)].size());
        // Each operation has an equal share of its group's bar: the second of four at a fraction
        // of 0.5 gives (1 + 0.5) / 4 * 100 = 37.5, shown as 37.
        const double percent = (m_currentOperation + fraction) / m * 100.0;
        SetBar(static_cast<size_t>(m_currentGroup), static_cast<ASInt32>(percent));
        if (m_icon) m_icon->NextFrame();
    }
    return false;
}
