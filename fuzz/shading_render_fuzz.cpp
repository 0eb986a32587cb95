// Shading rasterisation: byte 0 picks the bitmap size (bits 0-1 and 2-3),
// the transform from shading space to pixels (bits 4-6) and full range (bit
// 7); the rest is a shading as PDF object bytes, a dictionary or a dictionary
// followed by "stream" and the mesh data (as for shading_fuzz), with its
// functions. The shading is painted into a small bitmap of its component
// count, painted again through a carbon copy with the outline recorded, made
// into an image (plain and bled) and its coverage outline traced. Every run
// ends with pixels or an error exception, never a crash, a hang or a fatal
// trace.
//
// Seeds: fuzz/seeds/shading_render_fuzz/ (written by fuzz/seeds/make_seeds.py).
#include <cstdint>
#include <cstring>
#include <string>

#include "../pdflib/tests/CPDF/CPDF_TestObjects.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_Shading.h"
#include "FUZZ_Support.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "REND/REND_BitmapClipPathGraphics.h"
#include "REND/REND_BitmapGraphics.h"
#include "REND/REND_CarbonCopyBitmap.h"
#include "REND/REND_FullColorBitmap.h"
#include "SSHD/SSHD_RenderShading.h"
#include "SSHD/SSHD_ShadingAsImage.h"

// Named, not anonymous: the replay build compiles several targets in one file.
namespace shading_render_fuzz {

constexpr std::size_t kMaxInput = 8192;
const int kSizes[4] = {1, 7, 16, 33};
// Shading space to pixels: the seeds' shadings span about 0..100.
const GRPH_Matrix kTransforms[8] = {
    GRPH_Matrix(0.3, 0, 0, 0.3, 0, 0),   GRPH_Matrix(),
    GRPH_Matrix(0, 0.3, -0.3, 0, 30, 0), GRPH_Matrix(0.2, 0.1, 0.05, -0.3, 2, 33),
    GRPH_Matrix(40, 0, 0, 40, -500, -500), GRPH_Matrix(1e-4, 0, 0, 1e-4, 3, 3),
    GRPH_Matrix(1e6, 0, 0, -1e6, 0, 0),  GRPH_Matrix(0.3, 0, 0, 0, 0, 5)};


int Run(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    if (size < 1 || size > kMaxInput) return 0;
    const int width = kSizes[data[0] & 3], height = kSizes[(data[0] >> 2) & 3];
    const GRPH_Matrix& matrix = kTransforms[(data[0] >> 4) & 7];
    const bool fullRange = data[0] & 0x80;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        GLOB_Object obj;
        const std::string::size_type cut = text.find("stream");
        if (cut != std::string::npos)
            obj = cpdf_test::Stream(doc, text.substr(0, cut), text.substr(cut + 6));
        else
            obj = cpdf_test::Obj(doc, text);
        CPDF_Shading shading(obj);
        if (shading.IsNull()) return 0;
        const int type = shading.GetShadingType();
        if (type < 1 || type > 7) return 0;
        const int n = shading.GetColorSpace().NumComponents();
        if (n < 1 || n > 32) return 0;
        FUZZ_Ask([&] {
            REND_FullColorBitmap bitmap;
            bitmap.Allocate(width, height, n, 1, 0);
            REND_BitmapGraphics graphics;
            graphics.SetBitmap(&bitmap);
            graphics.SetTransform(matrix);
            SSHD_RenderShading(graphics, shading, fullRange);
        });
        FUZZ_Ask([&] {
            REND_FullColorBitmap target;
            target.Allocate(width, height, n, 1, 0);
            std::memset(target.Buffer(), 255, target.BufferSize());
            REND_CarbonCopyBitmap carbon;
            carbon.Attach(&target, 1);
            REND_BitmapClipPathGraphics graphics;
            graphics.SetBitmap(&carbon);
            graphics.SetTransform(matrix);
            SSHD_RenderShading(graphics, shading, fullRange);
            graphics.ClipPath().GetOperatorCount();
            carbon.Mask();
        });
        FUZZ_Ask([&] {
            REND_FullColorBitmap plain;
            plain.Allocate(width, height, n, 1, 0);
            SSHD_ShadingAsImage(doc, plain, shading, matrix, nullptr, fullRange);
        });
        FUZZ_Ask([&] {
            REND_FullColorBitmap target;
            target.Allocate(width, height, n, 1, 0);
            REND_CarbonCopyBitmap carbon;
            carbon.Attach(&target, 1);
            CPDF_Path outline;
            SSHD_ShadingAsImage(doc, carbon, shading, matrix, &outline, fullRange);
        });
        FUZZ_Ask([&] { SSHD_ShadingCoveragePath(width, height, shading, matrix); });
    } catch (const GLIB_Exception&) {
    }
    return 0;
}

}  // namespace shading_render_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return shading_render_fuzz::Run(data, size); }
