#pragma once
// The host's tables as the start-up imported them, with the version of each
// (0 for an optional table the host does not offer, whose pointer is then
// null), and what the start-up keeps of the host's handshake: the plug-in's
// extension, its module instance handle and the host's main window.
#include "HOST/HOST_Table.h"
#include "UI/UI_Types.h"

class XCHG_HostTables {
public:
    static const HOST_Table* s_acroView;
    static const HOST_Table* s_win;
    static const HOST_Table* s_sweetPea;

    enum Index {
        AcroSupport,
        Core,
        Cos,
        PDModel,
        PDFEditWrite,
        PDFEditRead,
        PDSysFont,
        PagePDEContent,
        AcroView,
        PDSWrite,
        PDSRead,
        Win,
        ASExtra,
        AcroViewSweetPea,
        PDMetadata,
        Count
    };
    // The imported table and its version by index.
    static const HOST_Table* Get(Index index);
    static ASUns32 GetVersion(Index index);
    static void Set(Index index, const HOST_Table* table, ASUns32 version);
    // Forgets every table (for tests of the start-up).
    static void Clear();
};

ASExtension XCHG_GetExtensionID();
void XCHG_SetExtensionID(ASExtension extension);
// The module instance handle: the plug-in module, or the localisation
// module that the plug-in object makes its instance handle.
HINSTANCE XCHG_GetModuleInstance();
void XCHG_SetModuleInstance(HINSTANCE instance);
HWND XCHG_GetMainWindow();
void XCHG_SetMainWindow(HWND window);
