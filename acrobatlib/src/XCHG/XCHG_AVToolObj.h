#pragma once
// A tool: owns the record by which the host knows it, registers it, and
// turns each of the host's tool callbacks into a virtual operation (each
// entered through the callback guard with the class name "XCHG_AVToolObj").
// The object must not move while registered; the owner calls Unregister
// before it dies (the host keeps the registration, whose callbacks are gone).
#include "UI/UI_Types.h"

class XCHG_AVToolObj {
public:
    XCHG_AVToolObj();
    XCHG_AVToolObj(const XCHG_AVToolObj&) = delete;
    XCHG_AVToolObj& operator=(const XCHG_AVToolObj&) = delete;
    virtual ~XCHG_AVToolObj();
    virtual void Activate(ASBool persistent);
    virtual ASBool AdjustCursor(AVPageView view, AVDevCoord x, AVDevCoord y);
    virtual ASBool ComputeEnabled();
    virtual void Deactivate();
    virtual void WillUnregister();
    virtual ASBool DoClick(AVPageView view, AVDevCoord x, AVDevCoord y, AVFlagBits16 flags, ASInt16 clickCount);
    virtual ASBool DoKeyDown(ASUns16 key, AVFlagBits16 flags);
    virtual ASAtom GetType() = 0;
    virtual void DidRegister();
    virtual ASBool IsPersistent();

    void Register();
    void Unregister();
    // While active, the persistence it was activated with; otherwise IsPersistent.
    ASBool IsPersistentNow();

    AVTool GetTool() const { return m_tool; }
    const AVToolRec& GetRecord() const { return m_record; }
    bool IsActive() const { return m_active != 0; }

    // The object whose tool the host names (null for another tool).
    static XCHG_AVToolObj* FromTool(AVTool tool);

private:
    friend struct iXCHG_ToolProcs;
    AVToolRec m_record;
    ASBool m_active;
    ASBool m_persistent;
    AVTool m_tool;
};
