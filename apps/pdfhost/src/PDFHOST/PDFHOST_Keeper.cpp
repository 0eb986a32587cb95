// What goes to Output before output writes a merged document.
#include "PDFHOST/PDFHOST_Keeper.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "HOST/HOST_PDModel.h"
#include "PDFHOST/PDFHOST_PlugInDialogs.h"
#include "UI/UI_Menus.h"

namespace pdfhost {

// Settles what goes to Output by feeding commands to the session, as a user would click them. With
// "all-shown" nothing is touched, a value other than a or b runs the user's script, and a or b
// walks the pages with two passes of Move on each, kept version first. Show turns wanted layer
// states into the fewest layer commands by comparing them with m_shown, so the commands it returns
// have to be run before it is asked again. A session run that fails ends the work with false.
bool Keeper::Run() {
    if (m_job.keep == "all-shown") return true;
    if (m_job.keep != "a" && m_job.keep != "b") return RunScript();
    AVDoc doc = UI_Docs::GetActive();
    std::vector<UI_Docs::Layer> layers = UI_Docs::GetLayers(doc);
    std::vector<std::string> versions;
    // The version is what follows the six characters of "Input ", so "Input OLD" gives "OLD".
    // Layer order decides the letters: the first such layer is a, the second b.
    for (const auto& layer : layers)
        if (layer.name.rfind("Input ", 0) == 0) versions.push_back(layer.name.substr(6));
    if (versions.size() != 2) {
        std::fprintf(stderr, "pdfhost: error: %s is not a merged document: it has no layers \"Input OLD\" and "
                             "\"Input NEW\"\n", m_job.inputs[0].c_str());
        return false;
    }
    const std::string& kept = versions[m_job.keep == "a" ? 0 : 1];
    const std::string& other = versions[m_job.keep == "a" ? 1 : 0];
    const ASInt32 pages = HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(doc));
    std::vector<Command> show = {MakeCommand("tool", kMergeTool)};
    if (!m_session.Run(show, m_showSteps)) return false;
    const std::string label = "Keeping " + m_job.keep;
    for (ASInt32 page = 1; page <= pages; ++page) {
        if (m_progress) m_progress->ShowPage(label, page, pages);
        if (!Move(page, layers, kept, "VORN_Merge:VORN:DMRG_MergeAddMenu") ||
            !Move(page, layers, other, "VORN_Merge:VORN:DMRG_MergeDiscardMenu")) {
            if (m_progress) m_progress->EndPages();
            return false;
        }
    }
    if (m_progress) m_progress->EndPages();
    std::vector<bool> before;
    for (const auto& layer : layers) before.push_back(layer.on);
    // The layer list was read before the first command, so its on flags are the states to return
    // to. Show compares them with what the last Move left and names only the layers that differ.
    std::vector<Command> restore = Show(layers, before);
    restore.push_back(MakeCommand("page", "1"));
    return m_session.Run(restore, m_showSteps);
}

bool Keeper::RunScript() {
    std::vector<Command> commands = {MakeCommand("tool", kMergeTool)};
    commands.insert(commands.end(), m_job.keepCommands.begin(), m_job.keepCommands.end());
    const std::string label = "Keeping " + std::filesystem::path(m_job.keep).filename().string();
    auto show = [this, &label] {
        AVDoc doc = UI_Docs::GetActive();
        if (!doc) return;
        const ASInt32 page = UI_Docs::GetPageNum(UI_Docs::GetPageView(doc));
        const ASInt32 pages = HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(doc));
        // GetPageNum counts from 0 while the progress line counts from 1, hence the + 1.
        if (page >= 0 && page < pages) m_progress->ShowPage(label, page + 1, pages);
    };
    if (m_progress) {
        show();
        m_session.SetAfterCommand(show);
    }
    const bool ok = m_session.Run(commands, m_showSteps);
    // The callback refers to the local label, so it must be taken off the session before this
    // method returns, whether the run succeeded or not.
    m_session.SetAfterCommand(nullptr);
    if (m_progress) m_progress->EndPages();
    return ok;
}

std::string Keeper::LayerName(const std::vector<UI_Docs::Layer>& layers, size_t k) {
    // For layers A, B, A the third gives n = 2 and all = 2, so "A#2"; B is alone and stays "B".
    size_t n = 1;
    for (size_t j = 0; j < k; ++j) n += layers[j].name == layers[k].name;
    size_t all = 0;
    for (const auto& l : layers) all += l.name == layers[k].name;
    return all > 1 ? layers[k].name + "#" + std::to_string(n) : layers[k].name;
}

std::vector<Command> Keeper::Show(const std::vector<UI_Docs::Layer>& layers, const std::vector<bool>& wanted) {
    if (m_shown.empty())
        for (const auto& layer : layers) m_shown.push_back(layer.on);
    std::vector<Command> commands;
    for (size_t k = 0; k < layers.size() && k < wanted.size(); ++k) {
        if (m_shown[k] == wanted[k]) continue;
        commands.push_back(MakeCommand("layer", LayerName(layers, k) + (wanted[k] ? "=on" : "=off")));
        // The new state is noted when the command is built, not when it has run.
        m_shown[k] = wanted[k];
    }
    return commands;
}

bool Keeper::Move(ASInt32 page, const std::vector<UI_Docs::Layer>& layers, const std::string& version,
                  const std::string& menu) {
    std::vector<bool> wanted;
    for (const auto& layer : layers) {
        const std::string& name = layer.name;
        wanted.push_back(name == "Output" || name == "Discarded" || name == "Output from " + version ||
                         name == "Discarded from " + version);
    }
    std::vector<Command> select = Show(layers, wanted);
    // The page command goes in front of the layer commands, so that the box drawn at the end falls
    // on the right page.
    select.insert(select.begin(), MakeCommand("page", std::to_string(page)));
    select.push_back(MakeCommand("drag-page", "-100000,-100000,100000,100000"));
    if (!m_session.Run(select, m_showSteps)) return false;
    // Nothing of that version on the page: nothing to move.
    if (!UI_Menus::IsEnabled(menu)) return true;
    std::vector<Command> move = {MakeCommand("menu", menu)};
    return m_session.Run(move, m_showSteps);
}

}  // namespace pdfhost
