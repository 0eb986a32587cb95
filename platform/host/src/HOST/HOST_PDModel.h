#pragma once
// The "PDModel" table: PDF documents over Cos documents, pages, security,
// optional content.
//
// Saving: PDDocSaveWithParams with PDSaveFull (or the document's
// PDDocRequiresFullSave flag, another version, or new security) writes the
// whole file; otherwise the changed objects are appended to the document's
// own file as an update when that file allows it (not encrypted, not repaired,
// a cross-reference table), else the whole file is written. Every save goes
// through a temporary file in the target's folder renamed over the target.
// Security: the standard handler writes AES-256; an empty owner password is
// replaced by a random one. The draw entries (489, 490) exist but refuse with
// HOST_ErrUnsupported: an entry this host does not carry out (drawing single objects).
#include <string>
#include <vector>

#include "HOST/HOST_Table.h"

enum : ASUns32 {
    HOST_SEL_PDDocOpen = 66,
    HOST_SEL_PDDocCreate = 69,
    HOST_SEL_PDDocClose = 71,
    HOST_SEL_PDDocGetFlags = 74,
    HOST_SEL_PDDocSetFlags = 75,
    HOST_SEL_PDDocGetCosDoc = 78,
    HOST_SEL_PDDocGetFile = 79,
    HOST_SEL_PDDocGetVersion = 81,
    HOST_SEL_PDDocGetNumPages = 83,
    HOST_SEL_PDDocAcquirePage = 84,
    HOST_SEL_PDDocCreatePage = 85,
    HOST_SEL_PDDocDeletePages = 86,
    HOST_SEL_PDDocMovePage = 87,
    HOST_SEL_PDDocSetInfo = 105,
    HOST_SEL_PDDocAuthorize = 108,
    HOST_SEL_PDDocNewSecurityData = 109,
    HOST_SEL_PDDocSetNewSecurityData = 110,
    HOST_SEL_PDDocSetNewCryptHandler = 111,
    HOST_SEL_PDDocGetPermissions = 114,
    HOST_SEL_PDPageContentsChanged = 136,
    HOST_SEL_PDPageRelease = 138,
    HOST_SEL_PDPageGetDoc = 139,
    HOST_SEL_PDPageGetCosObj = 140,
    HOST_SEL_PDPageNumFromCosObj = 141,
    HOST_SEL_PDPageGetRotate = 142,
    HOST_SEL_PDPageGetMediaBox = 144,   // the first of the two boxes
    HOST_SEL_PDPageGetCropBox = 146,    // the second
    HOST_SEL_PDPageContentsChangedEx = 262,
    HOST_SEL_PDDocOpenEx = 291,
    HOST_SEL_PDDocSaveWithParams = 297,
    HOST_SEL_PDDocOfCosDoc = 310,
    HOST_SEL_PDPageLayersChanged = 323,  // (page, redraw): after the page's layers changed
    HOST_SEL_PDOCGGetCurrentState = 416,
    HOST_SEL_PDOCGSetCurrentState = 417,
    HOST_SEL_PDDocEnumOCGs = 421,
    HOST_SEL_PDDocGetOCContext = 439,
    HOST_SEL_PDDocGetOCConfig = 463,
    HOST_SEL_PDOCConfigSetOCGOrder = 466,
    HOST_SEL_PDOCConfigGetOCGOrder = 467,
    HOST_SEL_PDPageDrawContentsWithParams = 489,
    HOST_SEL_PDDrawCosObjWithParams = 490,
    HOST_SEL_PDDocSetTrapped = 513,
    HOST_PDMODEL_COUNT = 533
};

constexpr ASUns32 HOST_PDMODEL_VERSION = 0x70000;

typedef PDDoc (*HOST_PROC_PDDocOpen)(ASPathName path, ASFileSys fileSys, PDAuthProc authProc, ASBool repair);
typedef PDDoc (*HOST_PROC_PDDocCreate)();
typedef void (*HOST_PROC_PDDocClose)(PDDoc doc);
typedef ASInt32 (*HOST_PROC_PDDocGetFlags)(PDDoc doc);
typedef void (*HOST_PROC_PDDocSetFlags)(PDDoc doc, ASInt32 flags);
typedef CosDoc (*HOST_PROC_PDDocGetCosDoc)(PDDoc doc);
typedef ASFile (*HOST_PROC_PDDocGetFile)(PDDoc doc);
typedef void (*HOST_PROC_PDDocGetVersion)(PDDoc doc, ASInt16* major, ASInt16* minor);
typedef ASInt32 (*HOST_PROC_PDDocGetNumPages)(PDDoc doc);
typedef PDPage (*HOST_PROC_PDDocAcquirePage)(PDDoc doc, ASInt32 index);
typedef PDPage (*HOST_PROC_PDDocCreatePage)(PDDoc doc, ASInt32 afterIndex, ASFixedRect mediaBox);
typedef void (*HOST_PROC_PDDocDeletePages)(PDDoc doc, ASInt32 first, ASInt32 last, void* progress, void* progressData);
typedef void (*HOST_PROC_PDDocMovePage)(PDDoc doc, ASInt32 afterIndex, ASInt32 index);
typedef void (*HOST_PROC_PDDocSetInfo)(PDDoc doc, const char* key, const char* value, ASInt32 count);
typedef ASInt32 (*HOST_PROC_PDDocAuthorize)(PDDoc doc, ASInt32 wanted, void* password);
typedef void* (*HOST_PROC_PDDocNewSecurityData)(PDDoc doc);
typedef void (*HOST_PROC_PDDocSetNewSecurityData)(PDDoc doc, void* data);
typedef void (*HOST_PROC_PDDocSetNewCryptHandler)(PDDoc doc, ASAtom handler);
typedef ASInt32 (*HOST_PROC_PDDocGetPermissions)(PDDoc doc);
typedef void (*HOST_PROC_PDPageContentsChanged)(PDPage page);
typedef void (*HOST_PROC_PDPageRelease)(PDPage page);
typedef PDDoc (*HOST_PROC_PDPageGetDoc)(PDPage page);
typedef CosObj (*HOST_PROC_PDPageGetCosObj)(PDPage page);
typedef ASInt32 (*HOST_PROC_PDPageNumFromCosObj)(CosObj page);
typedef ASInt16 (*HOST_PROC_PDPageGetRotate)(PDPage page);
typedef void (*HOST_PROC_PDPageGetMediaBox)(PDPage page, ASFixedRect* box);
typedef void (*HOST_PROC_PDPageGetCropBox)(PDPage page, ASFixedRect* box);
typedef void (*HOST_PROC_PDPageContentsChangedEx)(PDPage page, ASBool invalidateViews);
typedef PDDoc (*HOST_PROC_PDDocOpenEx)(ASPathName path, ASFileSys fileSys, PDAuthProcEx authProc, void* clientData,
                                       ASBool repair);
typedef void (*HOST_PROC_PDDocSaveWithParams)(PDDoc doc, const PDDocSaveParamsRec* params);
typedef PDDoc (*HOST_PROC_PDDocOfCosDoc)(CosDoc doc);
typedef void (*HOST_PROC_PDPageLayersChanged)(PDPage page, ASBool redraw);
typedef ASBool (*HOST_PROC_PDOCGGetCurrentState)(PDOCG ocg, PDOCContext context);
typedef void (*HOST_PROC_PDOCGSetCurrentState)(PDOCG ocg, PDOCContext context, ASBool state);
typedef void (*HOST_PROC_PDDocEnumOCGs)(PDDoc doc, PDOCGEnumProc proc, void* clientData);
typedef PDOCContext (*HOST_PROC_PDDocGetOCContext)(PDDoc doc);
typedef PDOCConfig (*HOST_PROC_PDDocGetOCConfig)(PDDoc doc);
typedef void (*HOST_PROC_PDOCConfigSetOCGOrder)(PDOCConfig config, CosObj order);
typedef ASBool (*HOST_PROC_PDOCConfigGetOCGOrder)(PDOCConfig config, CosObj* order);
typedef void (*HOST_PROC_PDPageDrawContentsWithParams)(PDPage page, const PDDrawParamsRec* params);
typedef void (*HOST_PROC_PDDrawCosObjWithParams)(CosObj obj, const PDDrawParamsRec* params);
typedef void (*HOST_PROC_PDDocSetTrapped)(PDDoc doc, ASUns32 trapped);

class HOST_PDModel {
public:
    static const HOST_Table& GetTable();

    static PDDoc PDDocOpen(ASPathName path, ASFileSys fileSys, PDAuthProc authProc, ASBool repair);
    static PDDoc PDDocCreate();
    static void PDDocClose(PDDoc doc);
    static ASInt32 PDDocGetFlags(PDDoc doc);
    static void PDDocSetFlags(PDDoc doc, ASInt32 flags);
    static CosDoc PDDocGetCosDoc(PDDoc doc);
    static ASFile PDDocGetFile(PDDoc doc);
    static void PDDocGetVersion(PDDoc doc, ASInt16* major, ASInt16* minor);
    static ASInt32 PDDocGetNumPages(PDDoc doc);
    static PDPage PDDocAcquirePage(PDDoc doc, ASInt32 index);
    static PDPage PDDocCreatePage(PDDoc doc, ASInt32 afterIndex, ASFixedRect mediaBox);
    static void PDDocDeletePages(PDDoc doc, ASInt32 first, ASInt32 last, void* progress, void* progressData);
    static void PDDocMovePage(PDDoc doc, ASInt32 afterIndex, ASInt32 index);
    static void PDDocSetInfo(PDDoc doc, const char* key, const char* value, ASInt32 count);
    static ASInt32 PDDocAuthorize(PDDoc doc, ASInt32 wanted, void* password);
    static void* PDDocNewSecurityData(PDDoc doc);
    static void PDDocSetNewSecurityData(PDDoc doc, void* data);
    static void PDDocSetNewCryptHandler(PDDoc doc, ASAtom handler);
    static ASInt32 PDDocGetPermissions(PDDoc doc);
    static void PDPageContentsChanged(PDPage page);
    static void PDPageRelease(PDPage page);
    static PDDoc PDPageGetDoc(PDPage page);
    static CosObj PDPageGetCosObj(PDPage page);
    static ASInt32 PDPageNumFromCosObj(CosObj page);
    static ASInt16 PDPageGetRotate(PDPage page);
    static void PDPageGetMediaBox(PDPage page, ASFixedRect* box);
    static void PDPageGetCropBox(PDPage page, ASFixedRect* box);
    // The substitute's own reading of the media box (crop false) or the crop
    // box, left, bottom, right, top, at full precision: fixed point cannot
    // hold a page past 32,767 points. Not an entry of the table.
    static void GetPageBox(PDPage page, bool crop, double box[4]);
    static void PDPageContentsChangedEx(PDPage page, ASBool invalidateViews);
    static PDDoc PDDocOpenEx(ASPathName path, ASFileSys fileSys, PDAuthProcEx authProc, void* clientData,
                             ASBool repair);
    static void PDDocSaveWithParams(PDDoc doc, const PDDocSaveParamsRec* params);
    static PDDoc PDDocOfCosDoc(CosDoc doc);
    // The page's document changed (its drawing is made anew); with redraw
    // set, the views that show the page are told to draw it again.
    static void PDPageLayersChanged(PDPage page, ASBool redraw);
    static ASBool PDOCGGetCurrentState(PDOCG ocg, PDOCContext context);
    static void PDOCGSetCurrentState(PDOCG ocg, PDOCContext context, ASBool state);
    static void PDDocEnumOCGs(PDDoc doc, PDOCGEnumProc proc, void* clientData);
    static PDOCContext PDDocGetOCContext(PDDoc doc);
    static PDOCConfig PDDocGetOCConfig(PDDoc doc);
    static void PDOCConfigSetOCGOrder(PDOCConfig config, CosObj order);
    static ASBool PDOCConfigGetOCGOrder(PDOCConfig config, CosObj* order);
    static void PDPageDrawContentsWithParams(PDPage page, const PDDrawParamsRec* params);
    static void PDDrawCosObjWithParams(CosObj obj, const PDDrawParamsRec* params);
    static void PDDocSetTrapped(PDDoc doc, ASUns32 trapped);

    // For the host's other parts (rendering, views).
    // Number of content changes of the document (PDPageContentsChanged and
    // every change of its objects); a renderer's cache is valid while it stays.
    static ASUns32 GetChangeCount(PDDoc doc);
    // Called with a page whose views are to be drawn again (PDPageLayersChanged
    // with redraw set); the user interface installs it. Null: none.
    using RedrawObserver = void (*)(PDPage page);
    static void SetRedrawObserver(RedrawObserver observer);
    // The application's cancel procedure, which a whole save asks while it
    // writes the document's objects: a save that is cancelled fails (the
    // target stays as it was). The user interface installs it; null: none.
    static void SetSaveCancelProc(ASCancelProc proc, void* clientData);
    // Number of pages acquired and not released; of PDF documents open.
    static size_t CountAcquiredPages();
    // How many times the pages of a document were read from its whole page
    // tree (all documents, since the start).
    static size_t CountPageTreeReads();
    static size_t CountOpenDocs();
    // The files that were opened as PDF documents since the start, the user's
    // and the plug-ins' (absolute paths, each once): the inputs of the
    // session, which a command of the user never writes over.
    static std::vector<std::string> GetFilesOpened();
};
