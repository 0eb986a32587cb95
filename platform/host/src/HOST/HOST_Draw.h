#pragma once
// Drawing page contents into a device context of the Windows model, over
// poppler. The page is drawn with the caller's exact page-to-pixel matrix
// (the page's /Rotate and box offsets are not added), contents only (no
// annotations), clipped to the page's crop box and to the update rectangle,
// over the pixels already in the bitmap, with the document's current
// optional-content states, polling the cancel procedure. A cancelled drawing
// returns normally. A 32-bit bitmap gets the drawing in colour; an 8-bit one
// gets its grey levels, drawn in grey (for grey content, the levels of each
// channel of a colour drawing, at a fraction of its cost).
//
// Poppler is given a copy of the document: the document's own file while the
// host's objects are still those of the file (else the document written out
// once into memory), with an update appended that turns each page drawn into
// a page whose contents draw the page's own contents, as a form, under the
// caller's matrix, and whose catalog shows the current layer states. Pages
// are added to the update when first drawn; the loaded renderer document is
// kept between drawings, and only the few bytes holding the matrix change.
// The copy is made again only when the host document changed.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "HOST/HOST_QPDF.h"
#include "HOST/HOST_Types.h"

// What a drawing needs of the host's document.
struct HOST_DrawSource {
    ASUns32 docKey = 0;       // identifies the document in the cache (its handle)
    ASUns32 changeCount = 0;  // changes when the document's contents change
    QPDF* qpdf = nullptr;     // the document
    std::weak_ptr<QPDF> owner;  // when given, a cached copy lives no longer than it
    // The file whose objects qpdf holds unchanged, with their numbers; empty
    // when the document changed since it was read or saved (or has no file).
    std::string file;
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
    // The PDModel entry PDDrawCosObjWithParams: a form XObject of a host
    // document, drawn in the space it is painted in (its own /Matrix applies,
    // clipped to its box), or a page of the document, drawn as
    // DrawPageContents draws it. Anything else raises a host error.
    static void DrawCosObj(CosObj object, const PDDrawParamsRec* params);
    // Registers a "PDModel" table whose page-drawing entry is DrawPageContents
    // (the other entries are the host's own).
    static void InstallDrawEntry();

    // Antialiasing of shapes and text (on by default).
    static void SetAntialiasing(bool on);
    static bool GetAntialiasing();

    // Drops the cached copy of a document (when it closes); a drawing still
    // running keeps what it uses until it ends.
    static void Forget(ASUns32 docKey);
    // How many times a copy has been made (for tests of the cache): a change
    // of layer states or preparing more pages makes none.
    static std::size_t CountCopiesMade();
    // How many pages have been prepared for drawing, and how many documents
    // have a copy held (for tests of the cache).
    static std::size_t CountPagesPrepared();
    static std::size_t CountCopiesHeld();
    // Copies whose update lists the base's cross-reference as a binary
    // stream (bases whose sections are all text tables).
    static std::size_t CountBinaryTables();
};
