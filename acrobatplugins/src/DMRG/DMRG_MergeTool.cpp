#include "DMRG/DMRG_MergeTool.h"

#include "DMRG/DMRG_Plugin.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"

DMRG_MergeTool::DMRG_MergeTool() : m_plugin(nullptr) {}

DMRG_MergeTool::~DMRG_MergeTool() { m_plugin = nullptr; }

void DMRG_MergeTool::Activate(ASBool) {
    if (m_plugin) m_plugin->DoMerge();
}

ASBool DMRG_MergeTool::ComputeEnabled() { return XCHG_AVAppGetActiveDoc() ? 1 : 0; }

void DMRG_MergeTool::Deactivate() {
    if (!m_plugin) return;
    m_plugin->EndMergeState();
    GLIB_MessageDispatcher::Unregister(m_plugin);
}

ASAtom DMRG_MergeTool::GetType() { return PDFL_ASAtomFromString("VORN:DMRG_Merge"); }
