#pragma once
// Drawing page contents into a device context of the Windows model, over
// poppler. The page is drawn with the caller's exact page-to-pixel matrix
// (the page's /Rotate and box offsets are not added), contents only (no
// annotations), clipped to the page's crop box and to the update rectangle,
// over the pixels already in the bitmap, with the document's current
// optional-content states, polling the cancel procedure. A cancelled drawing
// returns normally.
//
// Poppler is given a rewritten copy of the document: every page's contents
// become a form XObject, and each drawing appends a small update that places
// that form on a page the size of the bitmap under the caller's matrix. The
// copy is made again only when the host document changed (or its layer
// states did) since the last drawing.
#include <cstddef>
#include <memory>
#include <vector>

#include "HOST/HOST_QPDF.h"
#include "HOST/HOST_Types.h"

// What a drawing needs of the host's document.
struct HOST_DrawSource {
    ASUns32 docKey = 0;       // identifies the document in the cache (its handle)
    ASUns32 changeCount = 0;  // changes when the document's contents change
    QPDF* qpdf = nullptr;     // the document
    std::weak_ptr<QPDF> owner;  // when given, a cached copy lives no longer than it
    // Optional-content groups whose current state is off (objects of qpdf).
    std::vector<QPDFObjGen> ocgOff;
};

class HOST_Draw {
public:
    // Draws page pageIndex (0-based) of the source into params->displayContext.
    // Raises host errors for a bad page, context or document.
    static void DrawPage(const HOST_DrawSource& source, int pageIndex, const PDDrawParamsRec& params);

    // The PDModel entry PDPageDrawContentsWithParams over DrawPage: the page's
    // document, index, change count and current layer states come from the
    // host's document tables.
    static void DrawPageContents(PDPage page, const PDDrawParamsRec* params);
    // Registers a "PDModel" table whose page-drawing entry is DrawPageContents
    // (the other entries are the host's own).
    static void InstallDrawEntry();

    // Antialiasing of shapes and text (on by default).
    static void SetAntialiasing(bool on);
    static bool GetAntialiasing();

    // Drops the cached copy of a document (when it closes).
    static void Forget(ASUns32 docKey);
    // How many times a rewritten copy has been made (for tests of the cache).
    static std::size_t CountCopiesMade();
};
