// Create Merge Output: the content chosen on the Output layers of the merged
// document in front goes into another open document or into a file, with the
// traps as shown or adjusted, and the messages of the run are listed.
#include "ADMC/ADMC_Utils.h"
#include "COSF/COSF_ASPath.h"
#include "DMRG/DMRG_DocHolder.h"
#include "DMRG/DMRG_OutputDialog.h"
#include "DMRG/DMRG_Plugin.h"
#include "GLIB/GLIB_Trace.h"
#include "MNTF/MNTF_UserMessages.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"

void DMRG_Plugin::CreateMergeOutput() {
    RunReported([&] {
        AVDoc active = XCHG_AVAppGetActiveDoc();
        if (!IsMergeDocument(active)) return;
        std::vector<AVDoc> openDocs = DMRG_ListOpenDocuments();
        DMRG_OutputDialog dialog(&m_preferences);
        DMRG_DocHolder merged(active);
        DMRG_DocHolder destination;
        const bool hasTraps = DMRG_HasTrapInfo(merged.GetDoc());
        bool retrap = false;
        if (dialog.Run(openDocs, merged, hasTraps, destination, retrap) != 0) return;

        MNTF_UserMessages messages;
        std::vector<GNRC_Operation> operations =
            m_factory.CreateMergeOutputOp(merged.GetDoc(), retrap, retrap, destination.GetDoc());
        if (retrap) ResetMergeState();
        bool done = false;
        try {
            done = RunOperations(operations, false) == kSuccess;
        } catch (...) {
            // A run that ends in an error leaves a destination file as it
            // was too: the last holder would otherwise save what was made.
            if (!destination.GetAVDoc()) destination.Discard();
            throw;
        }

        CPDF_Doc& output = destination.GetDoc();
        if (!done && !destination.GetAVDoc()) {
            // A failed or cancelled run leaves a destination file as it was:
            // it is neither saved nor opened.
            destination.Discard();
            ADMC_AlertNoteId(10160);
        } else {
            const unsigned count = output.GetPageCount();
            for (unsigned i = 0; i < count; ++i) {
                CPDF_Page page = output.GetPage(i);
                page.RemoveAnnotByName("Lumerant");
                page.RemoveAnnotByName("LumerantPopup");
            }
            if (AVDoc shown = destination.GetAVDoc()) {
                // An open document takes the output unsaved; after a failed
                // run the user is told that it holds a part of it.
                destination.RefreshPages();
                XCHG_AVWindowBringToFront(XCHG_AVDocGetAVWindow(shown));
                if (!done) ADMC_AlertNoteId(10160);
            } else {
                destination.Save();
                output.Close();
                COSF_ASPath path;
                path.Set(destination.GetFileSpec(), 0);
                PDDoc opened = PDFL_PDDocOpen(path.GetPath(), path.GetFileSys(), nullptr, 0);
                XCHG_AVDocOpenFromPDDoc(opened, 0);
            }
        }
        if (messages.Count(0) + messages.Count(1) + messages.Count(2) > 0) {
            DMRG_OutputErrorDialog errors;
            errors.Run(messages);
        }
    });
}
