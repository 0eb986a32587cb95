#pragma once
// What goes to Output of an open merged document before output writes it
// (output --keep).
#include <string>
#include <vector>

#include "PDFHOST/PDFHOST_Jobs.h"
#include "PDFHOST/PDFHOST_Options.h"
#include "PDFHOST/PDFHOST_Progress.h"
#include "PDFHOST/PDFHOST_Session.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Types.h"

namespace pdfhost {

// The commands that choose what goes to Output (--keep) on an open merged
// document: for a or b, on every page, the kept version's own objects are
// selected with a box over the whole page while only its layers show and
// moved to Output, then the other version's to Discarded; the layers show
// as before afterwards.
class Keeper {
public:
    Keeper(Session& session, const Job& job, bool showSteps, ProgressLine* progress)
        : m_session(session), m_job(job), m_showSteps(showSteps), m_progress(progress) {}

    bool Run();

private:
    // The user's selection script, with the page it is on shown as it goes.
    // The merge tool is selected first, as for a and b: the clicks and drags
    // of the script select with it.
    bool RunScript();
    // A layer as the layer command names it: "NAME#N" for the N-th of several of one name.
    static std::string LayerName(const std::vector<UI_Docs::Layer>& layers, size_t k);
    // The layer commands that show the layers as wanted: only for those
    // that are not shown so now (each change draws the page again).
    std::vector<Command> Show(const std::vector<UI_Docs::Layer>& layers, const std::vector<bool>& wanted);
    // Selects the objects of one version on a page (only its own layers
    // under Output and Discarded show) and moves them with the menu item.
    bool Move(ASInt32 page, const std::vector<UI_Docs::Layer>& layers, const std::string& version,
              const std::string& menu);

    Session& m_session;
    const Job& m_job;
    bool m_showSteps;
    ProgressLine* m_progress;  // null: quiet
    std::vector<bool> m_shown;  // the layers' states as the commands left them
};

}  // namespace pdfhost
