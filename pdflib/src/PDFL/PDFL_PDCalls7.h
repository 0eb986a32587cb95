/*
 * Declares the functions through which the system reaches the host's documents, pages, optional
 * content and drawing. Callers get handles from the open, create and acquire calls and pass them
 * to the others; no wrapper object owns a handle, so closing and releasing are separate calls that
 * the caller makes. PDFL_HostTables must have its PDModel pointer before any of them runs. Host
 * errors are converted only while a raiser is installed.
 */
#pragma once
// Call wrappers of the host's "PDModel" table, one per selector that the
// system calls, in selector order. Each takes the host call's arguments and
// returns its result; a host error inside the call leaves it as an exception
// (see iPDFL_Call).
#include "HOST/HOST_PDModel.h"

PDDoc PDFL_PDDocOpen(ASPathName path, ASFileSys fileSys, PDAuthProc authProc, ASBool repair);
PDDoc PDFL_PDDocCreate();
// Nothing closes a document automatically, so a caller that leaves by an exception must still make
// this call for a document it opened or created.
void PDFL_PDDocClose(PDDoc doc);
ASInt32 PDFL_PDDocGetFlags(PDDoc doc);
void PDFL_PDDocSetFlags(PDDoc doc, ASInt32 flags);
CosDoc PDFL_PDDocGetCosDoc(PDDoc doc);
ASFile PDFL_PDDocGetFile(PDDoc doc);
void PDFL_PDDocGetVersion(PDDoc doc, ASInt16* major, ASInt16* minor);
ASInt32 PDFL_PDDocGetNumPages(PDDoc doc);
// The acquired page is given back with PDFL_PDPageRelease, also when a later call throws.
PDPage PDFL_PDDocAcquirePage(PDDoc doc, ASInt32 index);
PDPage PDFL_PDDocCreatePage(PDDoc doc, ASInt32 afterIndex, ASFixedRect mediaBox);
void PDFL_PDDocDeletePages(PDDoc doc, ASInt32 first, ASInt32 last, void* progress, void* progressData);
void PDFL_PDDocMovePage(PDDoc doc, ASInt32 afterIndex, ASInt32 index);
void PDFL_PDDocSetInfo(PDDoc doc, const char* key, const char* value, ASInt32 count);
ASInt32 PDFL_PDDocAuthorize(PDDoc doc, ASInt32 wanted, void* password);
void* PDFL_PDDocNewSecurityData(PDDoc doc);
void PDFL_PDDocSetNewSecurityData(PDDoc doc, void* data);
void PDFL_PDDocSetNewCryptHandler(PDDoc doc, ASAtom handler);
ASInt32 PDFL_PDDocGetPermissions(PDDoc doc);
void PDFL_PDPageContentsChanged(PDPage page);
void PDFL_PDPageRelease(PDPage page);
PDDoc PDFL_PDPageGetDoc(PDPage page);
CosObj PDFL_PDPageGetCosObj(PDPage page);
ASInt32 PDFL_PDPageNumFromCosObj(CosObj page);
ASInt16 PDFL_PDPageGetRotate(PDPage page);
// Calls the host's PDPageGetMediaBox.
void PDFL_PDPageGetFirstBox(PDPage page, ASFixedRect* box);
// Calls the host's PDPageGetCropBox.
void PDFL_PDPageGetSecondBox(PDPage page, ASFixedRect* box);
void PDFL_PDPageContentsChangedEx(PDPage page, ASBool invalidateViews);
// clientData is an untyped pointer that goes to the host along with authProc, so what it points to
// must live at least as long as the call.
PDDoc PDFL_PDDocOpenEx(ASPathName path, ASFileSys fileSys, PDAuthProcEx authProc, void* clientData, ASBool repair);
void PDFL_PDDocSaveWithParams(PDDoc doc, const PDDocSaveParamsRec* params);
PDDoc PDFL_PDDocOfCosDoc(CosDoc doc);
void PDFL_PDPageLayersChanged(PDPage page, ASBool redraw);
ASBool PDFL_PDOCGGetCurrentState(PDOCG ocg, PDOCContext context);
void PDFL_PDOCGSetCurrentState(PDOCG ocg, PDOCContext context, ASBool state);
void PDFL_PDDocEnumOCGs(PDDoc doc, PDOCGEnumProc proc, void* clientData);
PDOCContext PDFL_PDDocGetOCContext(PDDoc doc);
PDOCConfig PDFL_PDDocGetOCConfig(PDDoc doc);
void PDFL_PDOCConfigSetOCGOrder(PDOCConfig config, CosObj order);
ASBool PDFL_PDOCConfigGetOCGOrder(PDOCConfig config, CosObj* order);
void PDFL_PDPageDrawContentsWithParams(PDPage page, const PDDrawParamsRec* params);
void PDFL_PDDrawCosObjWithParams(CosObj obj, const PDDrawParamsRec* params);
void PDFL_PDDocSetTrapped(PDDoc doc, ASUns32 trapped);
