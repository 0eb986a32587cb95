#pragma once
// Runs the operations of a compare in order until the first that does not
// succeed. This stand-in shows no progress and offers no cancel; the shared
// progress dialog of the plug-ins takes its place.
#include <vector>

#include "GNRC/GNRC_AtomDict.h"
#include "GNRC/GNRC_Operation.h"
#include "UI/UI_Types.h"

class DCMP_ProgressMonitorDialog {
public:
    static constexpr ASInt32 kCompareSuccess = 1559001;

    void Create() {}
    void DestroyDialog() {}
    // The success code when every operation succeeded, else the number of
    // operations that had succeeded before.
    ASInt32 Run(const std::vector<GNRC_Operation>& operations, GNRC_AtomDict& results, bool& cancelled) {
        cancelled = false;
        ASInt32 done = 0;
        for (GNRC_Operation operation : operations) {
            operation.Prepare(nullptr, 0.5);
            if (!operation.Run(&results)) return done;
            ++done;
        }
        return kCompareSuccess;
    }
};
