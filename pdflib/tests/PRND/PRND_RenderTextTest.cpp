// Text in a standard font that the file does not embed: the page renderer
// finds a substitute through the system's font configuration and draws the
// glyphs; the test program ends without a leak report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "../../../platform/host/tests/HOST/HOST_DrawTestPdf.h"
#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Draw.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_PDModel.h"
#include "PRND/PRND_Utils.h"

// Renders one line of Helvetica text from a file that names the font but holds no font program,
// then counts dark pixels instead of comparing shapes, since the substitute can differ between
// systems.
TEST(PrndRenderText, UnembeddedStandardFontIsDrawn) {
    COSF_UseSubstituteHost();
    COSF_TempFolder folder;
    std::string path = folder.File("text.pdf");
    std::ofstream(path, std::ios::binary) << HOST_MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 50] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> >>",
        HOST_Stream("BT /F1 36 Tf 5 10 Td (Wide MW) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    });
    HOST_Draw::InstallDrawEntry();
    ASPathName name = HOST_FileTables::NewPath(path);
    PDDoc pd = HOST_PDModel::PDDocOpenEx(name, 0, nullptr, nullptr, 0);
    HOST_AcroSupport::ASFileSysReleasePath(0, name);
    PRND_Image image;
    image.Create(200, 50, 32);
    PRND_PDDrawParams params;
    // PDF y grows upwards and image rows run downwards, so y becomes 50 - y: the text baseline at
    // 10 falls on row 40.
    params.SetMatrix(GRPH_Matrix(1, 0, 0, -1, 0, 50));
    params.SetUpdateRect(GRPH_Rect(0, 0, 200, 50));
    {
        // The inner scope destroys the wrapper before the host document it refers to is closed
        // below.
        CPDF_Doc doc;
        CPDF_PDFL_WrapPDDoc(doc, pd);
        PRND_Utils::RenderPage(doc.GetPage(0), params, image, false);
    }
    HOST_PDModel::PDDocClose(pd);
    int dark = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x) {
            std::uint32_t v;
            std::memcpy(&v, image.LockBits() + static_cast<std::size_t>(y) * image.GetStride() + 4 * static_cast<std::size_t>(x), 4);
            // The low byte is blue; black text on white brings it below 0x80 where a glyph covers
            // the pixel.
            dark += (v & 0xFF) < 0x80;
        }
    // A blank page would give 0 of the 10000 pixels.
    EXPECT_GT(dark, 200);
}
