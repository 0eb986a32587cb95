/*
 * Reads and stores layer names by kind; a kind out of range reads as empty and is not stored.
 */
#include "MNTF/MNTF_LayerNameSet.h"

const std::string& MNTF_LayerNameSet::GetName(int kind) const {
    static const std::string empty;
    return kind >= 0 && kind < MNTF_kLayerKinds ? names[static_cast<std::size_t>(kind)] : empty;
}

void MNTF_LayerNameSet::SetName(int kind, const std::string& name) {
    if (kind >= 0 && kind < MNTF_kLayerKinds) names[static_cast<std::size_t>(kind)] = name;
}
