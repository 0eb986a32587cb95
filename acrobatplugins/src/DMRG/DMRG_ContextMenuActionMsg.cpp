/*
 * Clone returns a new heap object with the same three fields, owned by the caller.
 */
#include "DMRG/DMRG_ContextMenuActionMsg.h"

std::string DMRG_ContextMenuActionMsg::Describe() const {
    return "DMRG_ContextMenuActionMsg action " + std::to_string(action);
}

XCHG_ContextItemDataBase* DMRG_ContextMenuActionMsg::Clone() const {
    return new DMRG_ContextMenuActionMsg(action, flag, objectId);
}
