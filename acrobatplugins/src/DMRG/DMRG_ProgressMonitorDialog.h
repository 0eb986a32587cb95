#pragma once
// Runs a list of long operations to their end inside one host callback and
// shows their progress in a modeless status dialog (resource 2000,
// "VORN:ProgressDialog"). The dialog is at the same time the cancel callback
// of every operation of the list: it decides when the dialog appears (not
// before 3 seconds have passed unless the estimate of the whole run passes 10
// seconds), moves the bars, and turns a press of its Cancel button into a
// cancel request, which the running operation sees at its next progress
// report.
//
// Consecutive operations with the same title share a column: a label with
// the title and a bar. While a run lasts, mouse input to every other window
// of the thread and Ctrl+Tab are swallowed by thread hooks; the hooks stop
// swallowing when the run ends, even when one of them cannot be removed.
//
// The compare plug-in runs the same dialog under its own class name (the
// head of its trace texts) and its own success code: it derives a class that
// passes both to the protected constructor.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ADMC/ADMC_DialogBase.h"
#include "ADMC/ADMC_ItemBase.h"
#include "GNRC/GNRC_AtomDict.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GNRC/GNRC_Operation.h"

class DMRG_ProgressMonitorDialog : public ADMC_ModelessDialogBase, public GNRC_CancelCallback {
public:
    static constexpr ASInt32 kDialogId = 2000;
    static constexpr const char* kDialogName = "VORN:ProgressDialog";
    static constexpr ASInt32 kCancelItem = 2000;
    static constexpr ASInt32 kLabelPlaceholder = 2001;
    static constexpr ASInt32 kBarPlaceholder = 2002;
    static constexpr ASInt32 kFirstIconId = 2010;
    static constexpr int kIconFrames = 8;
    // The result of a run in which every operation succeeded.
    static constexpr ASInt32 kMergeSuccess = 1560001;
    // The show rule: the dialog appears once this much time has passed, or
    // as soon as the estimate of the whole run passes the second value.
    static constexpr int64_t kShowAfterMilliseconds = 3000;
    static constexpr int64_t kShowForEstimateMilliseconds = 10000;

    DMRG_ProgressMonitorDialog();
    ~DMRG_ProgressMonitorDialog() override;

    // The dialog part.
    ADMErr Initialize() override;
    void Notify(ADMNotifierRef notifier) override;
    std::string GetPrefsKey() override { return "Progress"; }
    void OnLockDialogs(ADMC_LockDialogsMsg* message) override;
    // A floating dialog without a close box.
    virtual ADMDialogStyle GetDialogStyle() const { return kADMNoCloseFloatingDialogStyle; }

    // Creates the dialog from its resource (hidden until the show rule fires).
    void Create();

    // Runs the operations (at least one) in order, each with resultDictionary.
    // Returns the success code when every operation succeeded, else the number
    // of operations that had finished before the one that failed; cancelled
    // tells a cancel from a failure. An exception of an operation leaves after
    // the clean-up.
    ASInt32 Run(const std::vector<GNRC_Operation>& operations, GNRC_AtomDict& resultDictionary, bool& cancelled);

    // The cancel callback's reaction to a progress report.
    bool OnProgress(double fraction) override;

    // What a run laid out and how it stands (read by tests).
    struct Column {
        ADMItemRef bar = 0;
        ADMItemRef label = 0;
        ADMPoint iconSpot{0, 0};
    };
    const std::vector<Column>& GetColumns() const { return m_columns; }
    const ADMRect& GetBarPlaceholder() const { return m_barPlaceholder; }
    const ADMRect& GetLabelPlaceholder() const { return m_labelPlaceholder; }
    const ADMC_AnimatedIconItem* GetAnimatedIcon() const { return m_icon.get(); }
    bool IsShown() const;
    ASInt32 GetSuccessCode() const { return m_successCode; }

    // Whether the thread hooks of a run swallow input now (process-wide).
    static bool IsBlockingInput();

protected:
    DMRG_ProgressMonitorDialog(const char* className, ASInt32 successCode);

private:
    void ClearItems();
    void RemoveHooks();
    void InstallHooks();
    void LayOut();
    void Show(bool show);
    void SetBar(size_t group, ASInt32 percent);

    std::string m_className;
    ASInt32 m_successCode;
    ADMRect m_barPlaceholder{0, 0, 0, 0};
    ADMRect m_labelPlaceholder{0, 0, 0, 0};
    std::vector<std::vector<GNRC_Operation>> m_groups;
    std::vector<Column> m_columns;
    std::unique_ptr<ADMC_AnimatedIconItem> m_icon;
    ASInt32 m_total = 0;
    ASInt32 m_done = 0;
    ASInt32 m_currentGroup = 0;
    ASInt32 m_currentOperation = 0;
    int64_t m_startTime = 0;
    bool m_showCancel = true;
    GNRC_AtomDict* m_resultDictionary = nullptr;
};
