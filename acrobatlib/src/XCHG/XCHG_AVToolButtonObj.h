#pragma once
// A toolbar button object: owns one host toolbar button and answers its three
// callbacks through virtual operations, each entered through the callback
// guard with the class name "XCHG_AVToolButtonObj". Creating a button does
// not put it on a toolbar. The destructor leaves the host's button alone: the
// owner calls Remove (the plug-ins do so when they unload).
#include "UI/UI_Types.h"

class XCHG_AVToolButtonObj {
public:
    XCHG_AVToolButtonObj();
    XCHG_AVToolButtonObj(const XCHG_AVToolButtonObj&) = delete;
    XCHG_AVToolButtonObj& operator=(const XCHG_AVToolButtonObj&) = delete;
    virtual ~XCHG_AVToolButtonObj();
    virtual ASBool ComputeEnabled();
    virtual ASBool ComputeMarked();
    // Shows "ToolButton: <name> Execute callback invoked".
    virtual void Execute();

    void Create(const char* name, unsigned iconId, unsigned tooltipId);
    void CreateSeparator(const char* name);
    void Remove();

    AVToolButton GetButton() const { return m_button; }
    HBITMAP GetIcon() const { return m_icon; }

private:
    AVToolButton m_button;
    HBITMAP m_icon;
    ASCallback m_computeEnabled;
    ASCallback m_computeMarked;
    ASCallback m_execute;
};

ASBool XCHG_ToolButtonComputeEnabledProc(void* clientData);
ASBool XCHG_ToolButtonComputeMarkedProc(void* clientData);
void XCHG_ToolButtonExecuteProc(void* clientData);
