#pragma once
// The data a plug-in attaches to an item of the host's page context menu, so
// that the item's action can be told apart when it is chosen.
class XCHG_ContextItemDataBase {
public:
    virtual ~XCHG_ContextItemDataBase() = default;
    // A new copy of the data; the caller owns it.
    virtual XCHG_ContextItemDataBase* Clone() const = 0;
};
