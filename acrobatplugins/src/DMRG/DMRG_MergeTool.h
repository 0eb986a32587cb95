#pragma once
// The tool with which the user works on a merged document. Choosing it runs
// the merge command (a merge into the front document, or the merge state of
// a merged front document); leaving it ends the work on the merged document.
// Its messages go through its dispatcher to the plug-in object.
#include "GLIB/GLIB_MessageDispatcher.h"
#include "XCHG/XCHG_AVToolObj.h"

class DMRG_Plugin;

class DMRG_MergeTool : public XCHG_AVToolObj, public GLIB_MessageDispatcher {
public:
    DMRG_MergeTool();
    ~DMRG_MergeTool() override;

    void Activate(ASBool persistent) override;
    // True when the host has an active document.
    ASBool ComputeEnabled() override;
    void Deactivate() override;
    ASAtom GetType() override;
    ASBool IsPersistent() override { return 0; }

    void SetPlugin(DMRG_Plugin* plugin) { m_plugin = plugin; }
    DMRG_Plugin* GetPlugin() const { return m_plugin; }

private:
    DMRG_Plugin* m_plugin;
};
