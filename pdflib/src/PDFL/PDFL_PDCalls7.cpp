/*
 * Forwards each function's arguments to one entry of the host's PDModel table. PDFL_CALL builds
 * the procedure type and the selector from the name it is given, and iPDFL_Call fetches the entry,
 * then calls it inside a host exception frame if a raiser is installed, or plainly if not. The
 * functions keep no state and test no argument. The macro expands here, so the file and line that
 * the raiser receives are those of the wrapper, not of its caller.
 */
#include "PDFL/PDFL_PDCalls7.h"

#include "PDFL/iPDFL_Call.h"

// If authProc throws an exception of the system while the host runs it and a raiser is installed,
// the frame is popped and the exception reaches the caller of this wrapper unchanged.
PDDoc PDFL_PDDocOpen(ASPathName path, ASFileSys fileSys, PDAuthProc authProc, ASBool repair) {
    return PDFL_CALL(s_pdModel, PDDocOpen, path, fileSys, authProc, repair);
}

// With no arguments after the name, the ## before __VA_ARGS__ in PDFL_CALL removes the comma that
// would otherwise be left dangling.
PDDoc PDFL_PDDocCreate() {
    return PDFL_CALL(s_pdModel, PDDocCreate);
}

// Returning a void expression is legal in C++, so void wrappers can share the form of the others;
// iPDFL_Call picks its branch without a result variable for them.
void PDFL_PDDocClose(PDDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocClose, doc);
}

ASInt32 PDFL_PDDocGetFlags(PDDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocGetFlags, doc);
}

void PDFL_PDDocSetFlags(PDDoc doc, ASInt32 flags) {
    return PDFL_CALL(s_pdModel, PDDocSetFlags, doc, flags);
}

CosDoc PDFL_PDDocGetCosDoc(PDDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocGetCosDoc, doc);
}

ASFile PDFL_PDDocGetFile(PDDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocGetFile, doc);
}

// The version comes back through the two pointers, which are passed on untested. When the call
// throws, the wrapper has set neither of them.
void PDFL_PDDocGetVersion(PDDoc doc, ASInt16* major, ASInt16* minor) {
    return PDFL_CALL(s_pdModel, PDDocGetVersion, doc, major, minor);
}

ASInt32 PDFL_PDDocGetNumPages(PDDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocGetNumPages, doc);
}

PDPage PDFL_PDDocAcquirePage(PDDoc doc, ASInt32 index) {
    return PDFL_CALL(s_pdModel, PDDocAcquirePage, doc, index);
}

// The rectangle travels by value through iPDFL_Call, so the host procedure gets a copy and the
// caller's rectangle cannot change.
PDPage PDFL_PDDocCreatePage(PDDoc doc, ASInt32 afterIndex, ASFixedRect mediaBox) {
    return PDFL_CALL(s_pdModel, PDDocCreatePage, doc, afterIndex, mediaBox);
}

void PDFL_PDDocDeletePages(PDDoc doc, ASInt32 first, ASInt32 last, void* progress, void* progressData) {
    return PDFL_CALL(s_pdModel, PDDocDeletePages, doc, first, last, progress, progressData);
}

void PDFL_PDDocMovePage(PDDoc doc, ASInt32 afterIndex, ASInt32 index) {
    return PDFL_CALL(s_pdModel, PDDocMovePage, doc, afterIndex, index);
}

void PDFL_PDDocSetInfo(PDDoc doc, const char* key, const char* value, ASInt32 count) {
    return PDFL_CALL(s_pdModel, PDDocSetInfo, doc, key, value, count);
}

ASInt32 PDFL_PDDocAuthorize(PDDoc doc, ASInt32 wanted, void* password) {
    return PDFL_CALL(s_pdModel, PDDocAuthorize, doc, wanted, password);
}

void* PDFL_PDDocNewSecurityData(PDDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocNewSecurityData, doc);
}

void PDFL_PDDocSetNewSecurityData(PDDoc doc, void* data) {
    return PDFL_CALL(s_pdModel, PDDocSetNewSecurityData, doc, data);
}

void PDFL_PDDocSetNewCryptHandler(PDDoc doc, ASAtom handler) {
    return PDFL_CALL(s_pdModel, PDDocSetNewCryptHandler, doc, handler);
}

ASInt32 PDFL_PDDocGetPermissions(PDDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocGetPermissions, doc);
}

void PDFL_PDPageContentsChanged(PDPage page) {
    return PDFL_CALL(s_pdModel, PDPageContentsChanged, page);
}

void PDFL_PDPageRelease(PDPage page) {
    return PDFL_CALL(s_pdModel, PDPageRelease, page);
}

PDDoc PDFL_PDPageGetDoc(PDPage page) {
    return PDFL_CALL(s_pdModel, PDPageGetDoc, page);
}

CosObj PDFL_PDPageGetCosObj(PDPage page) {
    return PDFL_CALL(s_pdModel, PDPageGetCosObj, page);
}

// Takes the page's Cos object rather than a PDPage, so a caller that holds a PDPage goes through
// PDFL_PDPageGetCosObj first.
ASInt32 PDFL_PDPageNumFromCosObj(CosObj page) {
    return PDFL_CALL(s_pdModel, PDPageNumFromCosObj, page);
}

ASInt16 PDFL_PDPageGetRotate(PDPage page) {
    return PDFL_CALL(s_pdModel, PDPageGetRotate, page);
}

// The wrapper's name differs from the host's here: the first box is the media box, written through
// box.
void PDFL_PDPageGetFirstBox(PDPage page, ASFixedRect* box) {
    return PDFL_CALL(s_pdModel, PDPageGetMediaBox, page, box);
}

// The second box is the crop box; swapping the two selectors would still compile, since both
// wrappers have the same signature.
void PDFL_PDPageGetSecondBox(PDPage page, ASFixedRect* box) {
    return PDFL_CALL(s_pdModel, PDPageGetCropBox, page, box);
}

void PDFL_PDPageContentsChangedEx(PDPage page, ASBool invalidateViews) {
    return PDFL_CALL(s_pdModel, PDPageContentsChangedEx, page, invalidateViews);
}

PDDoc PDFL_PDDocOpenEx(ASPathName path, ASFileSys fileSys, PDAuthProcEx authProc, void* clientData, ASBool repair) {
    return PDFL_CALL(s_pdModel, PDDocOpenEx, path, fileSys, authProc, clientData, repair);
}

// Only the pointer is passed on, so the record must stay valid until the call returns.
void PDFL_PDDocSaveWithParams(PDDoc doc, const PDDocSaveParamsRec* params) {
    return PDFL_CALL(s_pdModel, PDDocSaveWithParams, doc, params);
}

PDDoc PDFL_PDDocOfCosDoc(CosDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocOfCosDoc, doc);
}

void PDFL_PDPageLayersChanged(PDPage page, ASBool redraw) {
    return PDFL_CALL(s_pdModel, PDPageLayersChanged, page, redraw);
}

ASBool PDFL_PDOCGGetCurrentState(PDOCG ocg, PDOCContext context) {
    return PDFL_CALL(s_pdModel, PDOCGGetCurrentState, ocg, context);
}

void PDFL_PDOCGSetCurrentState(PDOCG ocg, PDOCContext context, ASBool state) {
    return PDFL_CALL(s_pdModel, PDOCGSetCurrentState, ocg, context, state);
}

// An exception of the system thrown by proc ends the enumeration and passes through this wrapper
// once the frame is popped, if a raiser is installed.
void PDFL_PDDocEnumOCGs(PDDoc doc, PDOCGEnumProc proc, void* clientData) {
    return PDFL_CALL(s_pdModel, PDDocEnumOCGs, doc, proc, clientData);
}

PDOCContext PDFL_PDDocGetOCContext(PDDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocGetOCContext, doc);
}

PDOCConfig PDFL_PDDocGetOCConfig(PDDoc doc) {
    return PDFL_CALL(s_pdModel, PDDocGetOCConfig, doc);
}

void PDFL_PDOCConfigSetOCGOrder(PDOCConfig config, CosObj order) {
    return PDFL_CALL(s_pdModel, PDOCConfigSetOCGOrder, config, order);
}

// The answer has two parts: the returned ASBool and the object written through order.
ASBool PDFL_PDOCConfigGetOCGOrder(PDOCConfig config, CosObj* order) {
    return PDFL_CALL(s_pdModel, PDOCConfigGetOCGOrder, config, order);
}

void PDFL_PDPageDrawContentsWithParams(PDPage page, const PDDrawParamsRec* params) {
    return PDFL_CALL(s_pdModel, PDPageDrawContentsWithParams, page, params);
}

void PDFL_PDDrawCosObjWithParams(CosObj obj, const PDDrawParamsRec* params) {
    return PDFL_CALL(s_pdModel, PDDrawCosObjWithParams, obj, params);
}

void PDFL_PDDocSetTrapped(PDDoc doc, ASUns32 trapped) {
    return PDFL_CALL(s_pdModel, PDDocSetTrapped, doc, trapped);
}
