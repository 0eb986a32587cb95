/*
 * Paints a shading once and takes two kinds of result from it: samples for an image, and the
 * outline of the painted area. Both functions set up a graphics with a size or bitmap and a
 * transform, pass it to SSHD_RenderShading and read back what it gathered. For an image the order
 * counts: the buffer is cleared, painted, bled where a mask exists, and only then handed over as
 * stream data.
 */
#include "SSHD/SSHD_ShadingAsImage.h"

#include <cstring>

#include "CPDF/CPDF_ImageParams.h"
#include "GLOB/GLOB_StreamData.h"
#include "REND/REND_BitmapClipPathGraphics.h"
#include "REND/REND_CarbonCopyBitmap.h"
#include "SSHD/SSHD_BleedImage.h"
#include "SSHD/SSHD_RenderShading.h"

CPDF_Image SSHD_ShadingAsImage(GLOB_Doc& doc, REND_Bitmap& bitmap, const CPDF_Shading& shading,
                               const GRPH_Matrix& matrix, CPDF_Path* outline, bool fullRange) {
    CPDF_ColorSpace cs = shading.GetColorSpace();
    int n = cs.NumComponents();
    if (bitmap.Buffer() && bitmap.BufferSize()) std::memset(bitmap.Buffer(), 255, bitmap.BufferSize());
    CPDF_DecodeArray decode;
    // The clip path graphics paints the bitmap like the plain one and gathers the outline as well,
    // so it is used just when the caller asks for one.
    if (outline) {
        REND_BitmapClipPathGraphics graphics;
        graphics.SetBitmap(&bitmap);
        graphics.SetTransform(matrix);
        decode = SSHD_RenderShading(graphics, shading, fullRange);
        *outline = graphics.ClipPath();
    } else {
        REND_BitmapGraphics graphics;
        graphics.SetBitmap(&bitmap);
        graphics.SetTransform(matrix);
        decode = SSHD_RenderShading(graphics, shading, fullRange);
    }
    int width = bitmap.Width(), height = bitmap.Height();
    // Bleeding reads n bytes per pixel: only for a bitmap that holds them.
    if (auto* carbon = dynamic_cast<REND_CarbonCopyBitmap*>(&bitmap)) {
        REND_OneBitBitmap mask = carbon->Mask();
        std::size_t expected = static_cast<std::size_t>(n) * static_cast<std::size_t>(width) *
                               static_cast<std::size_t>(height);
        // Sizes that do not fit leave the samples unbled rather than have the buffers overrun: 3
        // components at 100 x 50 pixels need 15000 bytes, and the mask needs its row bytes times
        // 50.
        if (n > 0 && bitmap.BufferSize() == expected && bitmap.Buffer() && mask.Buffer() &&
            mask.BufferSize() == mask.RowBytes() * static_cast<std::size_t>(height))
            SSHD_BleedImage(bitmap.Buffer(), mask.Buffer(), n, width, height, 16);
    }
    GLOB_StreamData data(bitmap.Buffer(), static_cast<std::int64_t>(bitmap.BufferSize()),
                         GLOB_StreamSourceMode_Recompress, GLOB_Object(), GLOB_Object(), 4096);
    CPDF_ImageParams params(width, height, 8, cs);
    // Full-range bytes already stand for 0..1 in each component, so the array is left out;
    // otherwise it is what turns the stretched bytes back into colour values.
    if (!fullRange) params.SetDecode(decode);
    return CPDF_Image(doc, data, params, false);
}

CPDF_Path SSHD_ShadingCoveragePath(int width, int height, const CPDF_Shading& shading, const GRPH_Matrix& matrix) {
    REND_BitmapClipPathGraphics graphics;
    graphics.SetSize(width, height);
    graphics.SetTransform(matrix);
    SSHD_RenderShading(graphics, shading, true);
    return graphics.ClipPath();
}
