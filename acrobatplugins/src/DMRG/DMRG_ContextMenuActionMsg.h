#pragma once
// The merge tool's message for a choice from the page's context menu: select
// the object of a candidate item (action 0, the flag is the Shift bit of the
// keys held at the choice), move the selection to the Output layers (1) or
// to the Discarded layers (2), both with the flag -1, or deselect all (3,
// flag 0). It is also the data attached to the menu item.
#include <cstdint>
#include <string>

#include "GLIB/GLIB_Message.h"
#include "XCHG/XCHG_ContextItemDataBase.h"

class DMRG_ContextMenuActionMsg : public GLIB_Message, public XCHG_ContextItemDataBase {
public:
    enum Action : std::int32_t { kSelectObject = 0, kToOutput = 1, kToDiscarded = 2, kDeselectAll = 3 };

    DMRG_ContextMenuActionMsg() = default;
    DMRG_ContextMenuActionMsg(std::int32_t action, std::int32_t flag, std::int32_t objectId)
        : action(action), flag(flag), objectId(objectId) {}

    std::string Describe() const override;
    XCHG_ContextItemDataBase* Clone() const override;

    std::int32_t action = kDeselectAll;
    std::int32_t flag = 0;
    std::int32_t objectId = 0;
};
