#pragma once
// Drawing pages into images through the host, copying images to the
// clipboard, resolution limits, and recolouring rendered pixels by class.
#include <cstdint>
#include <vector>

#include "GRPH/GRPH_Rect.h"
#include "HOST/HOST_Types.h"
#include "PRND/PRND_Image.h"
#include "PRND/PRND_PDDrawParams.h"
#include "PRND/PRND_PixelPattern.h"
#include "CPDF/CPDF_Color.h"

class CPDF_Page;
class GLOB_Object;
class PRND_PixelToDrawTypeIndexBase;

class PRND_Utils {
public:
    // Draws page pageIndex (0-based) of the host document doc into the image,
    // which must have its size, with the parameters (their window and display
    // context are replaced by the image's own context). The image is white
    // before the page is drawn over it. A cancelled drawing returns normally.
    // On an exception the page is released, one ERROR trace is written, the
    // image is made white again and the exception passes on.
    static void RenderPage(PDDoc doc, ASInt32 pageIndex, const PRND_PDDrawParams& params, PRND_Image& image,
                           bool copyToClipboard);
    // The same for a page of a document over the host: the page is named to
    // the host by its document and index there.
    static void RenderPage(const CPDF_Page& page, const PRND_PDDrawParams& params, PRND_Image& image,
                           bool copyToClipboard);
    // The same for a Cos object drawn by the host's Cos-object draw call: a
    // form XObject, drawn in the space it is painted in, or a page.
    static void RenderObject(CosObj object, const PRND_PDDrawParams& params, PRND_Image& image,
                             bool copyToClipboard);
    // The same for an object of a document over the host.
    static void RenderObject(const GLOB_Object& object, const PRND_PDDrawParams& params, PRND_Image& image,
                             bool copyToClipboard);
    // Puts a copy of the image on the clipboard as a bitmap; false after
    // tracing a failure. Never leaves the copy behind when it fails.
    static bool CopyToClipboard(const PRND_Image& image);
    // 2359224 / the largest of |x0|, |y0|, |x1|, |y1| (infinite for all 0).
    static double MaxResolution(const GRPH_Rect& rect);
    static void GetScreenSize(int& width, int& height);

    // Replaces every pixel of the destination by the look that the pattern
    // table gives its class (see PRND_PixelPattern). Source and destination
    // are 32-bit images and may be the same image; entry 2 of the table gives
    // the background. A bad table, class index or pattern type is a FATAL trace.
    static void RecolourPixels(const PRND_Image& source, const PRND_Image& destination,
                               PRND_PixelToDrawTypeIndexBase& classifier, const std::vector<PRND_PixelPattern>& table,
                               int xOrigin, int yOrigin);
    static std::uint32_t ColorToPixel(const CPDF_Color& color);
    static CPDF_Color ContrastColor(const CPDF_Color& color);
    static CPDF_Color ColorFromRGB16(std::uint16_t red, std::uint16_t green, std::uint16_t blue);
};
