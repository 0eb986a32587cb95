#pragma once
// The plug-ins' progress dialog as the compare plug-in runs it: the same
// dialog, with its own class name at the head of its trace texts and the
// compare's success code.
#include "DMRG/DMRG_ProgressMonitorDialog.h"

class DCMP_ProgressMonitorDialog : public DMRG_ProgressMonitorDialog {
public:
    // The result of a run in which every operation succeeded.
    static constexpr ASInt32 kCompareSuccess = 1559001;

    DCMP_ProgressMonitorDialog() : DMRG_ProgressMonitorDialog("DCMP_ProgressMonitorDialog", kCompareSuccess) {}
};
