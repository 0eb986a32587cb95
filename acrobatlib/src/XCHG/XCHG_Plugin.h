#pragma once
// The one plug-in object of a plug-in module: it answers the host's
// handshake, hands the host its four life-cycle callbacks, registers for the
// notifications that the application has finished initialising and will
// quit, checks the host's version, and forwards each stage of the plug-in's
// life to a virtual operation of the concrete plug-in class.
#include <string>

#include "HOST/HOST_Types.h"

class XCHG_Plugin {
public:
    XCHG_Plugin();
    XCHG_Plugin(const XCHG_Plugin&) = delete;
    XCHG_Plugin& operator=(const XCHG_Plugin&) = delete;

    // Virtual operations, in slot order.
    virtual ~XCHG_Plugin();
    virtual ASBool ExportHFTs();
    // The plug-in's registered extension name ("VORN_Merge").
    virtual const char* GetName() = 0;
    // Packed version major * 65536 + minor; 0 accepts any host.
    virtual ASInt32 GetRequiredAcrobatVersion();
    virtual ASBool PreInitialize();
    virtual ASBool Handshake(ASUns32 handshakeVersion, void* handshakeData);
    virtual ASBool ImportReplaceAndRegister();
    virtual ASBool Initialize();
    virtual void InitializeFinished();
    virtual void AppWillQuit();
    virtual ASBool Unload();

    // The host's packed version (major * 65536 + minor).
    static ASInt32 GetAcrobatVersion();
    // The module's file name without ".api" (any case), and the module's
    // folder as a device-independent path ending with "/".
    static std::string GetModuleName();
    static std::string GetModuleFolder();

    // The private stages that the framework's callbacks run.
    ASBool PrivateImportReplaceAndRegister();
    ASBool PrivateInitialize();
    void PrivateInitializeFinished();
    void PrivateAppWillQuit();
    ASBool PrivateUnload();

    bool IsDidInitializeRegistered() const { return m_didInitializeRegistered != 0; }
    bool IsWillQuitRegistered() const { return m_willQuitRegistered != 0; }
    bool IsInitialized() const { return m_initialized != 0; }

private:
    ASBool m_didInitializeRegistered;
    ASBool m_willQuitRegistered;
    ASBool m_initialized;
    // The notification procedures as the host holds them.
    ASCallback m_didInitializeCallback;
    ASCallback m_willQuitCallback;
};

// The registered plug-in object, or null.
XCHG_Plugin* XCHG_GetPlugin();

// The host's handshake procedure (without the callback guard).
ASBool XCHG_HandshakeCallback(ASUns32 handshakeVersion, void* handshakeData);
// The six procedures the host calls, each under the callback guard.
ASBool XCHG_ExportHFTsProc();
ASBool XCHG_ImportReplaceAndRegisterProc();
ASBool XCHG_InitProc();
ASBool XCHG_UnloadProc();
void XCHG_InitializeFinishedProc(void* clientData);
void XCHG_AppWillQuitProc(void* clientData);
