#pragma once
// Documents in windows and their page views, as a user works with them.
//
// A document window shows one page at a time in its page view. The view's
// device space has its origin at the view's top-left corner, one pixel per
// point at zoom 1; the page (the intersection of its crop and media boxes,
// turned by its /Rotate) stands with its top-left corner at (-xOrigin,
// -yOrigin), the scroll offsets. The view draws into a 32-bit surface the
// size of its aperture.
#include <string>
#include <vector>

#include "UI/UI_Types.h"

class UI_Docs {
public:
    // Opens a PDF file and shows it; 0 and a message when it cannot be opened.
    static AVDoc Open(const std::string& path, std::string& error);
    // The same for an encrypted file, with its user or owner password (used
    // for this open only; never shown, written or kept).
    static AVDoc Open(const std::string& path, const std::string& password, std::string& error);
    // The same, with what the host warned about while it opened the file (a
    // cross-reference repaired or rebuilt, a page tree mended), each text
    // once, in the order noticed.
    static AVDoc Open(const std::string& path, const std::string& password, std::string& error,
                      std::vector<std::string>& warnings);
    // Sends "document will close", then closes the window and the document.
    static bool Close(AVDoc doc);
    static void CloseAll();

    static AVDoc GetActive();
    static std::vector<AVDoc> List();
    // Brings the document to the front ("front document did change").
    static void Activate(AVDoc doc);
    static PDDoc GetPDDoc(AVDoc doc);
    static AVPageView GetPageView(AVDoc doc);
    static std::string GetTitle(AVDoc doc);
    // The open document of that title (its file name), the front one of
    // several; "TITLE#N" the N-th of them from the front. 0 when none.
    static AVDoc FindByTitle(const std::string& title);
    // The document's file (empty for one that has none).
    static std::string GetPath(AVDoc doc);

    // Writes the whole document to another file, which the document then
    // is; refuses (false with the reason) to replace the file that an open
    // document was opened from or is now.
    static bool SaveAs(AVDoc doc, const std::string& path, std::string& error);
    // Writes what the document's page view shows, drawing procedures
    // included, as a PNG image (drawing first what waits to be drawn); the
    // same refusal as SaveAs.
    static bool Snapshot(AVDoc doc, const std::string& path, std::string& error);
    // Writes page pageNum (from 0) of the document, as its page view draws
    // it at that resolution, as a PNG image the size of the page; the view
    // shows what it showed before afterwards. Refuses a page that would
    // take more than 40 million pixels, and what Snapshot refuses.
    static bool SnapshotPage(AVDoc doc, ASInt32 pageNum, double dpi, const std::string& path, std::string& error);

    // The document's optional-content groups (layers) in its order, with
    // their names and whether they are shown now.
    struct Layer {
        std::string name;
        bool on = false;
    };
    static std::vector<Layer> GetLayers(AVDoc doc);
    // Shows or hides a layer as a user does: the layer of that name (with
    // "#N" after the name, the N-th of several of one name), then, when its
    // state changed, the views of the document are drawn again and
    // PDDocOCChangedNSEL goes out (not for the whole document).
    static bool SetLayer(AVDoc doc, const std::string& name, bool on, std::string& error);
    // For each layer of GetLayers, in its order: whether the content of
    // some page is marked with it (the page's resources, or those of a form
    // it draws, name the layer or a membership of it as a property).
    static std::vector<bool> GetLayersInUse(AVDoc doc);
    // A PDF text string (UTF-16 after its mark FE FF, else PDFDocEncoding)
    // as UTF-8, as the layers' names are read.
    static std::string TextToUtf8(const std::string& pdfText);

    // Changing what a view shows sends "page view did change".
    static bool GoToPage(AVPageView view, ASInt32 pageNum);
    // The page the view shows (0-based); -1 for no view.
    static ASInt32 GetPageNum(AVPageView view);
    static void SetZoom(AVPageView view, double zoom);
    static void SetScroll(AVPageView view, AVDevCoord xOrigin, AVDevCoord yOrigin);
    static void SetViewSize(AVPageView view, AVDevCoord width, AVDevCoord height);
    // The size new page views get.
    static void SetDefaultViewSize(AVDevCoord width, AVDevCoord height);

    // The page-to-device matrix (a, b, c, d, e, f; x' = a x + c y + e,
    // y' = b x + d y + f) and its use.
    static bool GetPageToDevice(AVPageView view, double matrix[6]);
    static bool PageToDevice(AVPageView view, double x, double y, double& dx, double& dy);
    static bool DeviceToPage(AVPageView view, double dx, double dy, double& x, double& y);

    // What AVPageViewDrawNow does: draws what is invalid now (while nobody
    // watches, only the plug-ins' drawing procedures; see below).
    static void DrawNow(AVPageView view);
    // Draws every page view that waits to be drawn (the host does after each
    // of the user's commands, as a screen would show it).
    static void DrawInvalid();
    // For a host whose page views nobody watches: DrawInvalid then draws
    // nothing, and a view that waits is drawn only when something looks at
    // it (a snapshot, GetPixel). A plug-in that asks (AVPageViewDrawNow) has
    // its drawing procedures called over the area that waits, which goes on
    // waiting for a look. Off by default; a reset turns it off.
    static void SetDrawOnlyWhenLooked(bool on);
    static void Invalidate(AVPageView view);
    static bool IsInvalid(AVPageView view);
    static int GetDrawCount(AVPageView view);
    // A pixel of the view's surface as 0x00RRGGBB; false outside it.
    static bool GetPixel(AVPageView view, int x, int y, DWORD& rgb);
    static void SetMousePosition(AVPageView view, AVDevCoord x, AVDevCoord y);
    static int GetMachinePortsAcquired(AVPageView view);
};
