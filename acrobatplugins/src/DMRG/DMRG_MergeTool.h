#pragma once
// The tool with which the user works on a merged document. Choosing it runs
// the merge command (a merge into the front document, or the merge state of
// a merged front document); leaving it ends the work on the merged document.
// A click selects the first object under the pointer (Shift extends the
// selection), a dragged rectangle the objects inside it, and the page's
// context menu offers the objects under the pointer, the layer moves and
// Deselect All. Each becomes a message that goes through the tool's
// dispatcher to the plug-in object.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GLIB/GLIB_MessageDispatcher.h"
#include "XCHG/XCHG_AVToolObj.h"

class DMRG_Plugin;

class DMRG_MergeTool : public XCHG_AVToolObj, public GLIB_MessageDispatcher {
public:
    // A gesture no larger than this in both directions (device units) is a click.
    static constexpr int kClickSize = 9;

    DMRG_MergeTool();
    ~DMRG_MergeTool() override;

    void Activate(ASBool persistent) override;
    // True when the host has an active document.
    ASBool ComputeEnabled() override;
    void Deactivate() override;
    ASBool DoClick(AVPageView view, AVDevCoord x, AVDevCoord y, AVFlagBits16 flags, ASInt16 clickCount) override;
    ASAtom GetType() override;
    ASBool IsPersistent() override { return 0; }

    void SetPlugin(DMRG_Plugin* plugin) { m_plugin = plugin; }
    DMRG_Plugin* GetPlugin() const { return m_plugin; }

    // Fills the host's page context menu (only while this tool is active).
    void AddContextMenuItems(AVMenu menu);
    // Sends the message of a context-menu choice: 0 selects the candidate
    // of that index, 1 and 2 move the selection, 3 deselects all.
    void DispatchAction(int action, int index);

    const std::vector<int>& GetCandidates() const { return m_candidates; }

    // What a context-menu item of the tool does.
    struct ItemRecord;

private:
    void AddMenuItem(AVMenu menu, const std::string& text, const char* name, HBITMAP icon, int action, int index);
    void DeleteItemRecords();

    DMRG_Plugin* m_plugin;
    std::vector<std::unique_ptr<ItemRecord>> m_items;
    std::vector<int> m_candidates;
    ASCallback m_contextMenuProc = 0;
};
