// The dialogs watched while they run.
#include "PDFHOST/PDFHOST_Progress.h"
#include "PDFHOST/PDFHOST_PlugInDialogs.h"

#include <cstdio>
#include <string>
#include <vector>

#include "UI/UI_ADM.h"

namespace pdfhost {

// Installs one watcher that turns dialog events into terminal output and state in the caller's
// struct. An ended dialog is read for its results, a hidden one finishes the progress line, and
// other events redraw that line from the dialog's bars.
void WatchDialogs(Watching& watching) {
    UI_ADM::SetWatcher([&watching](UI_ADM::Event event, ADMDialogRef dialog, ADMItemRef item) {
        if (event == UI_ADM::Event::Ended) {
            if (UI_ADM::GetDialogName(dialog) == kOutputDialog)
                watching.trapsAdjustable = UI_ADM::IsItemUsable(UI_ADM::FindItem(dialog, kTrapsAdjustedItem)) ? 1 : 0;
            if (!watching.outputMessages || UI_ADM::GetDialogName(dialog) != kOutputMessagesDialog) return;
            std::string text = UI_ADM::GetItemText(UI_ADM::FindItem(dialog, kOutputMessagesList));
            size_t start = 0;
            while (start < text.size()) {
                // Either line-end character splits, so "a\r\nb" gives "a", an empty piece that is
                // skipped, then "b".
                size_t end = text.find_first_of("\r\n", start);
                std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
                if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
                if (end == std::string::npos) break;
                start = end + 1;
            }
            std::fflush(stderr);
            return;
        }
        // Tested only after the Ended branch, so a quiet run still records the trap choice and
        // prints messages.
        if (!watching.progress) return;
        if (event == UI_ADM::Event::Hidden) {
            watching.progress->End();
            return;
        }
        std::vector<UI_ADM::ProgressBar> bars = UI_ADM::GetProgressBars(dialog);
        if (bars.empty()) return;
        // The bar that moved; when the dialog appears, the first one not full.
        const UI_ADM::ProgressBar* shown = &bars.back();
        for (const auto& bar : bars) {
            if (event == UI_ADM::Event::ValueSet ? bar.item == item : bar.percent < 100) {
                shown = &bar;
                break;
            }
        }
        // Without a match the fallback is a bar that did not move, so nothing is drawn.
        if (event == UI_ADM::Event::ValueSet && shown->item != item) return;
        watching.progress->Show(shown->label.empty() ? std::string("Working") : shown->label, shown->percent);
    });
}

}  // namespace pdfhost
