#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_DocWarnings.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_Draw.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"
#include "HOST_DrawTestPdf.h"
#include "HOST_PageTree.h"
#include "HOST_TestFiles.h"
#include <qpdf/QPDFPageDocumentHelper.hh>
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"

namespace {

// Pages (object numbers):
//   0: 100 x 100, red 10,10 20x30, green 50,60 30x20, blue in layer L1
//      (70,10 20x20), a square annotation with a black appearance
//   1: 100 x 200 with /Rotate 90, the same red rectangle
//   2: media 200 x 200, crop box 50,50 - 150,150, yellow 60,60 20x30
//   3: 100 x 100, half-transparent black over everything
std::string TestDocument() {
    std::string page0 =
        "1 0 0 rg 10 10 20 30 re f 0 1 0 rg 50 60 30 20 re f "
        "/OC /L1 BDC 0 0 1 rg 70 10 20 20 re f EMC";
    std::string ap = "0 0 0 rg 0 0 10 10 re f";
    return HOST_MakePdf({
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [12 0 R] /D << /Order [12 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R 9 0 R] /Count 4 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Annots [13 0 R]"
        " /Resources << /Properties << /L1 12 0 R >> >> >>",
        HOST_Stream(page0),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /Rotate 90 /Contents 6 0 R >>",
        HOST_Stream("1 0 0 rg 10 10 20 30 re f"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /CropBox [50 50 150 150] /Contents 8 0 R >>",
        HOST_Stream("1 1 0 rg 60 60 20 30 re f 0 0 0 rg 0 0 40 40 re f"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 10 0 R"
        " /Resources << /ExtGState << /H 11 0 R >> >> >>",
        HOST_Stream("/H gs 0 0 0 rg 0 0 100 100 re f"),
        "<< /Type /ExtGState /ca 0.5 >>",
        "<< /Type /OCG /Name (L1) >>",
        "<< /Type /Annot /Subtype /Square /Rect [0 80 10 90] /AP << /N 14 0 R >> >>",
        HOST_Stream(ap, " /Type /XObject /Subtype /Form /BBox [0 0 10 10]"),
    });
}

class HostDraw : public ::testing::Test {
protected:
    void SetUp() override {
        WIN32_ResetModel();
        m_bytes = TestDocument();
        m_qpdf = std::make_unique<QPDF>();
        m_qpdf->processMemoryFile("test", m_bytes.data(), m_bytes.size());
        HOST_Draw::SetAntialiasing(false);
        HOST_Draw::Forget(1);
        m_source.docKey = 1;
        m_source.changeCount = 1;
        m_source.qpdf = m_qpdf.get();
    }
    void TearDown() override {
        HOST_Draw::Forget(1);
        HOST_Draw::SetAntialiasing(true);
        if (m_dc) {
            SelectObject(m_dc, m_old);
            DeleteDC(m_dc);
        }
        WIN32_ResetModel();
    }

    // A w x h top-down 32-bit bitmap selected into a context, filled with fill.
    void MakeBitmap(int w, int h, std::uint32_t fill = 0xFFFFFFFF) { MakeBitmapOfDepth(w, h, 32, fill); }
    // The same with 8 bits (fill's lowest byte) or another depth (left as made).
    void MakeBitmapOfDepth(int w, int h, int depth, std::uint32_t fill = 0xFFFFFFFF) {
        if (m_dc) {
            SelectObject(m_dc, m_old);
            DeleteDC(m_dc);
            m_dc = 0;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(depth);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
        ASSERT_NE(m_bitmap, 0u);
        m_w = w;
        m_h = h;
        WIN32_PixelAccess px;
        ASSERT_TRUE(WIN32_GetBitmapPixels(m_bitmap, px));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (depth == 32) reinterpret_cast<std::uint32_t*>(px.Row(y))[x] = fill;
                if (depth == 8) px.Row(y)[x] = static_cast<BYTE>(fill & 0xFF);
            }
        m_dc = CreateCompatibleDC(0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    // The grey level of a pixel of an 8-bit bitmap.
    int GreyAt(int x, int y) {
        WIN32_PixelAccess px;
        WIN32_GetBitmapPixels(m_bitmap, px);
        return px.Row(y)[x];
    }
    std::uint32_t At(int x, int y) {
        WIN32_PixelAccess px;
        WIN32_GetBitmapPixels(m_bitmap, px);
        return reinterpret_cast<const std::uint32_t*>(px.Row(y))[x] & 0x00FFFFFF;
    }
    PDDrawParamsRec Params(double a, double b, double c, double d, double e, double f, double x0 = -1e4,
                           double y0 = -1e4, double x1 = 1e4, double y1 = 1e4) {
        PDDrawParamsRec r{};
        r.size = sizeof r;
        r.displayContext = m_dc;
        const double m[6] = {a, b, c, d, e, f};
        for (int i = 0; i < 6; ++i) r.matrix[i] = static_cast<ASFixed>(std::lround(m[i] * 65536));
        r.updateRect = {static_cast<ASFixed>(x0 * 65536), static_cast<ASFixed>(y1 * 65536),
                        static_cast<ASFixed>(x1 * 65536), static_cast<ASFixed>(y0 * 65536)};
        return r;
    }
    // Expected colour of a pixel centre (px + 0.5, py + 0.5) from rectangles
    // given in pixel space; later ones paint over earlier ones.
    struct Box {
        int x0, y0, x1, y1;
        std::uint32_t rgb;
    };
    void ExpectPixels(const std::vector<Box>& boxes, std::uint32_t background = 0xFFFFFF) {
        int bad = 0;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                std::uint32_t want = background;
                for (const Box& b : boxes)
                    if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) want = b.rgb;
                if (At(x, y) != want && ++bad < 10)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << At(x, y) << " not " << want;
            }
        EXPECT_EQ(bad, 0);
    }

    std::string m_bytes;
    std::unique_ptr<QPDF> m_qpdf;
    HOST_DrawSource m_source;
    HBITMAP m_bitmap = 0;
    HDC m_dc = 0;
    HGDIOBJ m_old = 0;
    int m_w = 0, m_h = 0;
};

const std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

TEST_F(HostDraw, RectanglesLandOnExactPixelsWithoutAnnotations) {
    MakeBitmap(100, 100);
    HOST_Draw::DrawPage(m_source, 0, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels({{10, 60, 30, 90, kRed}, {50, 20, 80, 40, kGreen}, {70, 70, 90, 90, kBlue}});
}

TEST_F(HostDraw, ScaledMatrixAndSecondBitmapLayout) {
    // Twice the size, shifted by (5, 7) pixels.
    MakeBitmap(220, 210);
    HOST_Draw::DrawPage(m_source, 0, Params(2, 0, 0, -2, 5, 207));
    ExpectPixels({{25, 127, 65, 187, kRed}, {105, 47, 165, 87, kGreen}, {145, 147, 185, 187, kBlue}});
}

TEST_F(HostDraw, PageRotationIsNotAdded) {
    MakeBitmap(100, 200);
    HOST_Draw::DrawPage(m_source, 1, Params(1, 0, 0, -1, 0, 200));
    ExpectPixels({{10, 160, 30, 190, kRed}});
    // The caller's own quarter turn: page (x, y) -> pixel (y, x).
    MakeBitmap(200, 100);
    HOST_Draw::DrawPage(m_source, 1, Params(0, 1, 1, 0, 0, 0));
    ExpectPixels({{10, 10, 40, 30, kRed}});
}

TEST_F(HostDraw, AnUpdateRectangleAtTheEndOfFixedPointReachesBeyondIt) {
    // A page 40000 points wide: fixed point ends at 32767, so a bound at the
    // largest (or smallest) fixed value stands for any coordinate past it.
    const std::string bytes = HOST_MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40000 100] /Contents 4 0 R >>",
        HOST_Stream("0 1 0 rg 100 10 100 50 re f 1 0 0 rg 38000 10 100 50 re f"),
    });
    QPDF wide;
    wide.processMemoryFile("wide", bytes.data(), bytes.size());
    HOST_DrawSource source;
    source.docKey = 2;
    source.changeCount = 1;
    source.qpdf = &wide;
    struct Case {
        ASFixed left, right;
        bool farDrawn;
    } cases[] = {
        {0, ASFixedMax, true},
        {ASFixedMin, ASFixedMax, true},
        {0, 32000 << 16, false},
    };
    for (const Case& c : cases) {
        MakeBitmap(400, 1);
        PDDrawParamsRec params = Params(0.01, 0, 0, -0.01, 0, 1);
        params.updateRect = {c.left, 100 << 16, c.right, 0};
        HOST_Draw::DrawPage(source, 0, params);
        EXPECT_EQ(At(1, 0), kGreen);
        EXPECT_EQ(At(380, 0), c.farDrawn ? kRed : 0xFFFFFFu) << c.right;
    }
    HOST_Draw::Forget(2);
}

TEST_F(HostDraw, CropBoxOffsetIsNotAddedButClips) {
    MakeBitmap(100, 100);
    // The caller maps the crop box (50, 50)-(150, 150) onto the bitmap.
    HOST_Draw::DrawPage(m_source, 2, Params(1, 0, 0, -1, -50, 150));
    // Yellow at (60, 60)-(80, 90); the black square (0, 0)-(40, 40) lies outside the crop box.
    ExpectPixels({{10, 60, 30, 90, kYellow}});
    MakeBitmap(200, 200);
    HOST_Draw::DrawPage(m_source, 2, Params(1, 0, 0, -1, 0, 200));
    ExpectPixels({{60, 110, 80, 140, kYellow}});
}

TEST_F(HostDraw, LayersSwitchedOffAreNotDrawnAndTheCopyIsReusedUntilAChange) {
    MakeBitmap(100, 100);
    std::size_t copies = HOST_Draw::CountCopiesMade();
    m_source.ocgOff = {QPDFObjGen(12, 0)};
    HOST_Draw::DrawPage(m_source, 0, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels({{10, 60, 30, 90, kRed}, {50, 20, 80, 40, kGreen}});
    HOST_Draw::DrawPage(m_source, 2, Params(1, 0, 0, -1, -50, 150));
    EXPECT_EQ(HOST_Draw::CountCopiesMade(), copies + 1);

    // Other layer states are shown without making the copy again.
    MakeBitmap(100, 100);
    m_source.ocgOff.clear();
    HOST_Draw::DrawPage(m_source, 0, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels({{10, 60, 30, 90, kRed}, {50, 20, 80, 40, kGreen}, {70, 70, 90, 90, kBlue}});
    EXPECT_EQ(HOST_Draw::CountCopiesMade(), copies + 1);
    m_source.changeCount = 2;
    HOST_Draw::DrawPage(m_source, 0, Params(1, 0, 0, -1, 0, 100));
    EXPECT_EQ(HOST_Draw::CountCopiesMade(), copies + 2);
}

TEST_F(HostDraw, UpdateRectangleClipsAndOtherPixelsStay) {
    MakeBitmap(100, 100, 0xFF808080);
    // Only the page's left half: x 0..20 of the red rectangle's 10..30.
    HOST_Draw::DrawPage(m_source, 0, Params(1, 0, 0, -1, 0, 100, 0, 0, 20, 100));
    // Where the page paints nothing the bitmap keeps its pixels.
    ExpectPixels({{10, 60, 20, 90, kRed}}, 0x808080);
    // A rotated matrix clips by the rectangle's outline as well.
    MakeBitmap(100, 100, 0xFF808080);
    HOST_Draw::DrawPage(m_source, 1, Params(0, 1, 1, 0, 0, 0, 0, 0, 100, 20));
    ExpectPixels({{10, 10, 20, 30, kRed}}, 0x808080);
}

TEST_F(HostDraw, TranslucentPaintIsLaidOverTheExistingPixels) {
    MakeBitmap(10, 10, 0xFF2080C0);
    HOST_Draw::DrawPage(m_source, 3, Params(1, 0, 0, -1, 0, 100));
    // Half black over (0x20, 0x80, 0xC0).
    std::uint32_t got = At(5, 5);
    EXPECT_NEAR(static_cast<int>((got >> 16) & 0xFF), 0x10, 1);
    EXPECT_NEAR(static_cast<int>((got >> 8) & 0xFF), 0x40, 1);
    EXPECT_NEAR(static_cast<int>(got & 0xFF), 0x60, 1);
}

// Over a bitmap white above and coloured below, the white rows take the
// drawing as it is and the coloured ones have it laid over them.
TEST_F(HostDraw, TranslucentPaintOverPartlyWhitePixels) {
    MakeBitmap(10, 10);
    WIN32_PixelAccess px;
    ASSERT_TRUE(WIN32_GetBitmapPixels(m_bitmap, px));
    for (int y = 6; y < 10; ++y)
        for (int x = 0; x < 10; ++x) reinterpret_cast<std::uint32_t*>(px.Row(y))[x] = 0xFF2080C0;
    HOST_Draw::DrawPage(m_source, 3, Params(1, 0, 0, -1, 0, 100));
    for (int y = 0; y < 10; ++y) {
        std::uint32_t got = At(3, y);
        const int want[3] = {y < 6 ? 0x80 : 0x10, y < 6 ? 0x80 : 0x40, y < 6 ? 0x80 : 0x60};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(static_cast<int>((got >> (16 - 8 * c)) & 0xFF), want[c], 1) << "row " << y << " channel " << c;
    }
}

// An 8-bit bitmap gets the grey levels of the drawing: for grey paint the
// level of each channel of the colour drawing, laid over what the bitmap
// holds as in colour; only 8 and 32 bits are drawn into.
TEST_F(HostDraw, GreyBitmapsGetTheLevelsOfEachChannel) {
    HOST_Draw::SetAntialiasing(true);
    // Half-transparent black over white, then over a grey (0x40) lower part.
    MakeBitmapOfDepth(10, 10, 8);
    HOST_Draw::DrawPage(m_source, 3, Params(1, 0, 0, -1, 0, 100));
    MakeBitmap(10, 10);
    HOST_Draw::DrawPage(m_source, 3, Params(1, 0, 0, -1, 0, 100));
    const int half = static_cast<int>(At(3, 3) & 0xFF);
    MakeBitmapOfDepth(10, 10, 8);
    WIN32_PixelAccess px;
    ASSERT_TRUE(WIN32_GetBitmapPixels(m_bitmap, px));
    for (int y = 6; y < 10; ++y) std::memset(px.Row(y), 0x40, 10);
    HOST_Draw::DrawPage(m_source, 3, Params(1, 0, 0, -1, 0, 100));
    for (int y = 0; y < 10; ++y) EXPECT_NEAR(GreyAt(3, y), y < 6 ? half : 0x20, 1) << "row " << y;

    // A grey page with slanted, antialiased edges: the same levels as the
    // blue channel of a colour drawing, pixel for pixel.
    const std::string bytes = HOST_MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
        HOST_Stream("0.3 g 10 10 m 90 20 l 40 90 l f 0.8 g 5 50 m 95 55 l 95 60 l f"),
    });
    QPDF grey;
    grey.processMemoryFile("grey", bytes.data(), bytes.size());
    HOST_DrawSource source;
    source.docKey = 2;
    source.changeCount = 1;
    source.qpdf = &grey;
    MakeBitmap(100, 100);
    HOST_Draw::DrawPage(source, 0, Params(1, 0, 0, -1, 0, 100));
    std::vector<int> blue;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) blue.push_back(static_cast<int>(At(x, y) & 0xFF));
    MakeBitmapOfDepth(100, 100, 8);
    HOST_Draw::DrawPage(source, 0, Params(1, 0, 0, -1, 0, 100));
    int differing = 0, mixed = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            differing += GreyAt(x, y) != blue[static_cast<std::size_t>(y * 100 + x)];
            mixed += GreyAt(x, y) != 255 && GreyAt(x, y) != 0x4C && GreyAt(x, y) != 0xCC;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(mixed, 0) << "the edges are antialiased";
    HOST_Draw::Forget(2);

    // The update rectangle clips; the other pixels stay.
    MakeBitmapOfDepth(100, 100, 8, 0x80);
    HOST_Draw::DrawPage(m_source, 0, Params(1, 0, 0, -1, 0, 100, 0, 0, 20, 100));
    EXPECT_NE(GreyAt(15, 75), 0x80) << "red, drawn";
    EXPECT_EQ(GreyAt(25, 75), 0x80) << "red, outside the rectangle";
    EXPECT_EQ(GreyAt(60, 30), 0x80) << "green, outside the rectangle";

    MakeBitmapOfDepth(10, 10, 24);
    EXPECT_THROW(HOST_Draw::DrawPage(m_source, 3, Params(1, 0, 0, -1, 0, 100)), HOST_Exception);
}

TEST_F(HostDraw, AntialiasingCanBeSwitched) {
    // Slanted edges: with antialiasing some pixels mix the colours.
    auto mixed = [&] {
        int n = 0;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                std::uint32_t v = At(x, y);
                n += v != 0xFFFFFF && v != kRed && v != kGreen && v != kBlue;
            }
        return n;
    };
    auto painted = [&] {
        int n = 0;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) n += At(x, y) != 0xFFFFFF;
        return n;
    };
    const PDDrawParamsRec slanted = Params(0.866, 0.5, 0.5, -0.866, 20, 80);
    MakeBitmap(110, 110);
    PDDrawParamsRec p = slanted;
    p.displayContext = m_dc;
    HOST_Draw::DrawPage(m_source, 0, p);
    EXPECT_EQ(mixed(), 0);
    EXPECT_GT(painted(), 0);
    HOST_Draw::SetAntialiasing(true);
    MakeBitmap(110, 110);
    p.displayContext = m_dc;
    HOST_Draw::DrawPage(m_source, 0, p);
    EXPECT_GT(mixed(), 0);
}

std::atomic<int> g_polls{0};
ASBool CancelAt(void* data) {
    ++g_polls;
    return g_polls >= *static_cast<int*>(data) ? 1 : 0;
}

TEST_F(HostDraw, CancelProcedureIsPolledAndStopsTheDrawing) {
    MakeBitmap(100, 100);
    PDDrawParamsRec p = Params(1, 0, 0, -1, 0, 100);
    int stopAt = 1;
    p.cancelProc = &CancelAt;
    p.cancelProcClientData = &stopAt;
    g_polls = 0;
    HOST_Draw::DrawPage(m_source, 0, p);  // returns normally
    EXPECT_GE(g_polls.load(), 1);
    ExpectPixels({});  // nothing drawn

    stopAt = 1000000;
    g_polls = 0;
    HOST_Draw::DrawPage(m_source, 0, p);
    EXPECT_GE(g_polls.load(), 1);
    ExpectPixels({{10, 60, 30, 90, kRed}, {50, 20, 80, 40, kGreen}, {70, 70, 90, 90, kBlue}});
}

// A bitmap whose white fill is deferred (a page image just cleared) is taken
// by the drawing as it is: the fill is not written before the drawing starts
// (the drawing writes each pixel once), and afterwards every pixel is drawn
// or filled, outside the update rectangle as well.
struct FirstPoll {
    const std::uint32_t* pixel = nullptr;
    std::uint32_t seen = 0;
    bool polled = false;
};
ASBool RecordFirstPoll(void* data) {
    auto* f = static_cast<FirstPoll*>(data);
    if (!f->polled) {
        f->polled = true;
        f->seen = *f->pixel;
    }
    return 0;
}

TEST_F(HostDraw, DeferredFillIsTakenByTheDrawingNotWrittenBeforeIt) {
    MakeBitmap(100, 100, 0x01020304);
    WIN32_PixelAccess px;
    ASSERT_TRUE(WIN32_GetBitmapPixels(m_bitmap, px));
    FirstPoll poll;
    poll.pixel = reinterpret_cast<const std::uint32_t*>(px.Row(99)) + 99;  // read as stored, not through the model
    ASSERT_TRUE(WIN32_DeferBitmapFill(m_bitmap, 0xFFFFFFFFu));
    PDDrawParamsRec p = Params(1, 0, 0, -1, 0, 100, 0, 0, 50, 100);  // the page's left half
    p.cancelProc = &RecordFirstPoll;
    p.cancelProcClientData = &poll;
    HOST_Draw::DrawPage(m_source, 0, p);
    ASSERT_TRUE(poll.polled);
    EXPECT_EQ(poll.seen, 0x01020304u);
    ExpectPixels({{10, 60, 30, 90, kRed}});
    std::uint32_t pixel = 0;
    EXPECT_FALSE(WIN32_TakeDeferredFill(m_bitmap, pixel));

    // Cancelled before anything is drawn: the fill is still written whole,
    // through pixels that are still there when it is.
    MakeBitmap(100, 100, 0x01020304);
    ASSERT_TRUE(WIN32_DeferBitmapFill(m_bitmap, 0xFFFFFFFFu));
    int stopAt = 1;
    g_polls = 0;
    p = Params(1, 0, 0, -1, 0, 100);
    p.cancelProc = &CancelAt;
    p.cancelProcClientData = &stopAt;
    HOST_Draw::DrawPage(m_source, 0, p);
    ExpectPixels({});
    EXPECT_FALSE(WIN32_TakeDeferredFill(m_bitmap, pixel));
}

TEST_F(HostDraw, BadPagesContextsAndDocumentsRaiseHostErrors) {
    MakeBitmap(10, 10);
    EXPECT_THROW(HOST_Draw::DrawPage(m_source, 4, Params(1, 0, 0, -1, 0, 10)), HOST_Exception);
    EXPECT_THROW(HOST_Draw::DrawPage(m_source, -1, Params(1, 0, 0, -1, 0, 10)), HOST_Exception);
    PDDrawParamsRec p = Params(1, 0, 0, -1, 0, 10);
    p.displayContext = 12345;
    EXPECT_THROW(HOST_Draw::DrawPage(m_source, 0, p), HOST_Exception);
    HOST_DrawSource none;
    EXPECT_THROW(HOST_Draw::DrawPage(none, 0, Params(1, 0, 0, -1, 0, 10)), HOST_Exception);
}

// The pages as pdftoppm renders them (without antialiasing) agree with ours
// drawn with the matrix that pdftoppm uses for each page, except for pixels
// next to an edge.
TEST_F(HostDraw, AgreesWithPdftoppm) {
    if (std::system("pdftoppm -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
    const char* t = std::getenv("TMPDIR");
    std::string dir = std::string(t && *t ? t : "/tmp");
    std::string pdf = dir + "/host_draw_" + std::to_string(::getpid()) + ".pdf";
    {
        std::ofstream f(pdf, std::ios::binary);
        f << m_bytes;
    }
    struct Case {
        int page, w, h;
        double m[6];
    } cases[] = {{0, 100, 100, {1, 0, 0, -1, 0, 100}},
                 {1, 200, 100, {0, 1, 1, 0, 0, 0}},
                 {2, 100, 100, {1, 0, 0, -1, -50, 150}}};
    for (const Case& c : cases) {
        std::string out = pdf + "_" + std::to_string(c.page);
        std::string cmd = "pdftoppm -r 72 -aa no -aaVector no -cropbox -f " + std::to_string(c.page + 1) + " -l " +
                          std::to_string(c.page + 1) + " -singlefile " + pdf + " " + out;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(out + ".ppm", std::ios::binary);
        std::string magic;
        int w, h, maxv;
        in >> magic >> w >> h >> maxv;
        in.get();
        ASSERT_EQ(magic, "P6");
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        std::vector<unsigned char> ref(static_cast<std::size_t>(w * h * 3));
        in.read(reinterpret_cast<char*>(ref.data()), static_cast<std::streamsize>(ref.size()));
        std::remove((out + ".ppm").c_str());

        MakeBitmap(w, h);
        HOST_Draw::DrawPage(m_source, c.page, Params(c.m[0], c.m[1], c.m[2], c.m[3], c.m[4], c.m[5]));
        auto refAt = [&](int x, int y) {
            const unsigned char* p = &ref[static_cast<std::size_t>((y * w + x) * 3)];
            return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        };
        int far = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (At(x, y) == refAt(x, y)) continue;
                // Page 0's annotation, which pdftoppm draws and we do not.
                if (c.page == 0 && x < 10 && y >= 10 && y < 20) {
                    EXPECT_EQ(refAt(x, y), 0u);
                    EXPECT_EQ(At(x, y), 0xFFFFFFu);
                    continue;
                }
                // A difference must have a neighbour within one pixel that matches.
                bool nearEdge = false;
                for (int dy = -1; dy <= 1 && !nearEdge; ++dy)
                    for (int dx = -1; dx <= 1 && !nearEdge; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h && At(x, y) == refAt(nx, ny)) nearEdge = true;
                    }
                if (!nearEdge) ++far;
            }
        EXPECT_EQ(far, 0) << "page " << c.page;
    }
    std::remove(pdf.c_str());
}

}  // namespace

namespace {

// One 100 x 100 page with the given contents and resources, and the given
// extra objects numbered from 5 on.
std::string OnePage(const std::string& contents, const std::string& resources, const std::vector<std::string>& extra) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources " + resources + " >>",
        HOST_Stream(contents),
    };
    objects.insert(objects.end(), extra.begin(), extra.end());
    return HOST_MakePdf(objects);
}

const char* const kFillWithPattern = "/Pattern cs /P scn 0 0 100 100 re f";

// A coloured tiling pattern whose cell paints its lower-left quarter red.
std::string TilingPattern(const std::string& bbox, const std::string& xstep, const std::string& ystep) {
    return HOST_Stream("1 0 0 rg 0 0 5 5 re f", " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox " +
                                                    bbox + " /XStep " + xstep + " /YStep " + ystep +
                                                    " /Resources << >>");
}

std::string GrayImage(const std::string& width, const std::string& height, const std::string& more = "") {
    return HOST_Stream("\x80", " /Type /XObject /Subtype /Image /Width " + width + " /Height " + height +
                                   " /ColorSpace /DeviceGray /BitsPerComponent 8" + more);
}

class HostDrawDamaged : public HostDraw {
protected:
    void Load(const std::string& bytes) {
        HOST_Draw::Forget(1);
        m_bytes = bytes;
        m_qpdf = std::make_unique<QPDF>();
        m_qpdf->setSuppressWarnings(true);
        m_qpdf->processMemoryFile("damaged", m_bytes.data(), m_bytes.size());
        m_source.qpdf = m_qpdf.get();
        ++m_source.changeCount;
    }
};

// Tiling steps that are tiny against the cell and images with an absurd
// number of samples would keep the renderer busy (nearly) forever: the draw
// ends with a damaged-file error before the renderer starts, and leaves the
// bitmap alone. The cancel procedure is asked once before anything is
// drawn and then while the renderer runs: a second question means the
// renderer was started, and its answer stops it.
TEST_F(HostDrawDamaged, RunawayPatternsAndImagesAreRefusedPromptly) {
    const std::string pattern = "<< /Pattern << /P 5 0 R >> >>";
    const std::string image = "<< /XObject << /Im 5 0 R >> >>";
    const std::string drawImage = "q 100 0 0 100 0 0 cm /Im Do Q";
    struct Case {
        const char* what;
        std::string pdf;
    } cases[] = {
        {"negative tiny YStep", OnePage(kFillWithPattern, pattern, {TilingPattern("[0 0 10 10]", "10", "-0.0001")})},
        {"tiny XStep", OnePage(kFillWithPattern, pattern, {TilingPattern("[0 0 10 10]", "0.00001", "10")})},
        {"zero YStep", OnePage(kFillWithPattern, pattern, {TilingPattern("[0 0 10 10]", "10", "0")})},
        {"step under a thousandth of the cell", OnePage(kFillWithPattern, pattern, {TilingPattern("[0 0 10 10]", "10", "0.0099")})},
        {"flat cell", OnePage(kFillWithPattern, pattern, {TilingPattern("[0 0 10 0]", "10", "10")})},
        {"missing step", OnePage(kFillWithPattern, pattern, {TilingPattern("[0 0 10 10]", "10", "/None")})},
        {"huge height", OnePage(drawImage, image, {GrayImage("1", "2147483647")})},
        {"huge area", OnePage(drawImage, image, {GrayImage("70000", "70000")})},
        {"zero width", OnePage(drawImage, image, {GrayImage("0", "10")})},
        {"negative height", OnePage(drawImage, image, {GrayImage("10", "-10")})},
        {"huge soft mask", OnePage(drawImage, image, {GrayImage("1", "1", " /SMask 6 0 R"), GrayImage("65536", "65536")})},
        // A form that uses itself, and the pattern it uses in turn holds the image.
        {"inside forms and patterns",
         OnePage("/F Do", "<< /XObject << /F 5 0 R >> >>",
                 {HOST_Stream("/F Do", " /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject"
                                       " << /F 5 0 R >> /Pattern << /P 6 0 R >> >>"),
                  HOST_Stream("/Im Do", " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10]"
                                        " /XStep 10 /YStep 10 /Resources << /XObject << /Im 7 0 R >> >>"),
                  GrayImage("1", "2147483647")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.pdf);
        MakeBitmap(100, 100, 0xFF123456);
        PDDrawParamsRec p = Params(1, 0, 0, -1, 0, 100);
        int stopAt = 2;
        p.cancelProc = &CancelAt;
        p.cancelProcClientData = &stopAt;
        g_polls = 0;
        try {
            HOST_Draw::DrawPage(m_source, 0, p);
            ADD_FAILURE() << "drawn";
        } catch (const HOST_Exception& e) {
            EXPECT_EQ(e.GetCode(), HOST_Errors::Error(HOST_ErrSysCos, HOST_ErrCosDamaged)) << e.GetDetail();
        }
        EXPECT_EQ(g_polls.load(), 1) << "the renderer was started";
        ExpectPixels({}, 0x123456);
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        m_dc = 0;
    }
}

// A sound tiling pattern and a sound image still draw.
TEST_F(HostDrawDamaged, SoundPatternsAndImagesStillDraw) {
    Load(OnePage(kFillWithPattern, "<< /Pattern << /P 5 0 R >> >>", {TilingPattern("[0 0 10 10]", "10", "10")}));
    MakeBitmap(100, 100);
    HOST_Draw::DrawPage(m_source, 0, Params(1, 0, 0, -1, 0, 100));
    // A quarter of every 10 x 10 cell is red, and the cells repeat. Where the
    // renderer puts the cell grid is its own affair.
    int red = 0, white = 0, repeats = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            red += At(x, y) == kRed;
            white += At(x, y) == 0xFFFFFF;
            if (x < 90 && y < 90) repeats += At(x, y) == At(x + 10, y) && At(x, y) == At(x, y + 10);
        }
    EXPECT_GT(red, 1500);
    EXPECT_LT(red, 3500);
    EXPECT_GT(white, 6000);
    EXPECT_GT(repeats, 90 * 90 * 9 / 10);
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    m_dc = 0;

    Load(OnePage("q 100 0 0 100 0 0 cm /Im Do Q", "<< /XObject << /Im 5 0 R >> >>", {GrayImage("1", "1")}));
    MakeBitmap(100, 100);
    HOST_Draw::DrawPage(m_source, 0, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels({{0, 0, 100, 100, 0x808080}});
}

// A page whose size is not a whole number of pixels: the last row and column
// are cut by the page's edge, and the renderer paints the part of the page
// they hold (an image fills them whole), as it does on its own pages. Edges
// of the update rectangle inside the page keep to the pixel centres.
TEST_F(HostDrawDamaged, PixelsCutByThePageEdgeAreDrawn) {
    const std::string image = "<< /XObject << /Im 5 0 R >> >>";
    Load(HOST_MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40.25 30.25] /Contents 4 0 R /Resources " + image + " >>",
        HOST_Stream("q 40.25 0 0 30.25 0 0 cm /Im Do Q"),
        GrayImage("1", "1"),
    }));
    struct Case {
        double x0, y0, x1, y1;       // update rectangle (page space)
        std::vector<Box> drawn;      // pixels of the image; the rest stays grey
    } cases[] = {
        {0, 0, 40.25, 30.25, {{0, 0, 41, 31, 0x808080}}},
        {-100, -100, 100, 100, {{0, 0, 41, 31, 0x808080}}},
        // The upper half: rows down to page y 15 (pixel 15.25), and the cut column.
        {0, 15, 40.25, 30.25, {{0, 0, 41, 15, 0x808080}}},
        // The left part: columns up to page x 20, all rows with the cut one.
        {0, 0, 20, 30.25, {{0, 0, 20, 31, 0x808080}}},
    };
    for (const Case& c : cases) {
        MakeBitmap(41, 31, 0xFF404040);
        HOST_Draw::DrawPage(m_source, 0, Params(1, 0, 0, -1, 0, 30.25, c.x0, c.y0, c.x1, c.y1));
        ExpectPixels(c.drawn, 0x404040);
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        m_dc = 0;
    }
}

}  // namespace

namespace {

// Documents opened through the host from files and drawn through its
// page-drawing entry, as page rendering does.
class HostDrawDocs : public HostDraw {
protected:
    void TearDown() override {
        for (PDDoc d : m_docs) HOST_PDModel::PDDocClose(d);
        HostDraw::TearDown();
    }
    PDDoc Open(const std::string& name, const std::string& bytes, bool repair = false) {
        std::string path = m_folder.File(name);
        HOST_WriteBytes(path, bytes);
        ASPathName p = HOST_FileTables::NewPath(path);
        PDDoc d = HOST_PDModel::PDDocOpenEx(p, 0, nullptr, nullptr, repair);
        HOST_AcroSupport::ASFileSysReleasePath(0, p);
        m_docs.push_back(d);
        return d;
    }
    void Close(PDDoc doc) {
        m_docs.erase(std::find(m_docs.begin(), m_docs.end(), doc));
        HOST_PDModel::PDDocClose(doc);
    }
    static void Draw(PDDoc doc, int index, const PDDrawParamsRec& params) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(doc, index);
        HOST_Draw::DrawPageContents(page, &params);
        HOST_PDModel::PDPageRelease(page);
    }
    static CosObj Page(PDDoc doc, int index) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(doc, index);
        CosObj o = HOST_PDModel::PDPageGetCosObj(page);
        HOST_PDModel::PDPageRelease(page);
        return o;
    }
    static ASAtom Key(const char* name) { return HOST_Core::ASAtomFromString(name); }
    static void SetLayer(PDDoc doc, bool on) {
        std::vector<PDOCG> groups;
        HOST_PDModel::PDDocEnumOCGs(
            doc, [](PDOCG g, void* data) -> ASBool {
                static_cast<std::vector<PDOCG>*>(data)->push_back(g);
                return 1;
            },
            &groups);
        ASSERT_EQ(groups.size(), 1u);
        HOST_PDModel::PDOCGSetCurrentState(groups[0], HOST_PDModel::PDDocGetOCContext(doc), on);
    }

    HOST_TestFolder m_folder;
    std::vector<PDDoc> m_docs;
};

// Each drawing shows the document as it is now: after a layer is switched,
// after an object that a page uses changed, and after the page's contents
// changed; a change of layer states alone keeps the copy.
TEST_F(HostDrawDocs, DrawingAfterAChangeShowsTheChangedDocument) {
    PDDoc doc = Open("layers.pdf", TestDocument());
    const std::vector<Box> all = {{10, 60, 30, 90, kRed}, {50, 20, 80, 40, kGreen}, {70, 70, 90, 90, kBlue}};
    MakeBitmap(100, 100);
    std::size_t copies = HOST_Draw::CountCopiesMade();
    Draw(doc, 0, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels(all);

    SetLayer(doc, false);
    MakeBitmap(100, 100);
    Draw(doc, 0, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels({all[0], all[1]});
    EXPECT_EQ(HOST_Draw::CountCopiesMade(), copies + 1);

    // The graphics state that page 3 uses becomes opaque.
    MakeBitmap(100, 100);
    Draw(doc, 3, Params(1, 0, 0, -1, 0, 100));
    EXPECT_NE(At(50, 50), 0u);
    CosObj states = HOST_Cos::CosDictGet(HOST_Cos::CosDictGet(Page(doc, 3), Key("Resources")), Key("ExtGState"));
    CosObj gs = HOST_Cos::CosDictGet(states, Key("H"));
    HOST_Cos::CosDictPut(gs, Key("ca"), HOST_Cos::CosNewFixed(HOST_Cos::CosObjGetDoc(gs), 0, 65536));
    MakeBitmap(100, 100);
    Draw(doc, 3, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels({{0, 0, 100, 100, 0}});

    SetLayer(doc, true);
    MakeBitmap(100, 100);
    Draw(doc, 0, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels(all);

    // Page 0 takes page 1's contents (the red rectangle alone).
    CosObj contents = HOST_Cos::CosDictGet(Page(doc, 1), Key("Contents"));
    HOST_Cos::CosDictPut(Page(doc, 0), Key("Contents"), contents);
    MakeBitmap(100, 100);
    Draw(doc, 0, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels({all[0]});
}

// Two documents whose objects have the same numbers, drawn in turn: each
// drawing shows its own document's page.
TEST_F(HostDrawDocs, DocumentsDrawnInTurnEachGiveTheirOwnPixels) {
    PDDoc a = Open("a.pdf", TestDocument());
    PDDoc b = Open("b.pdf", OnePage("0 0 1 rg 0 0 50 50 re f", "<< >>", {}));
    for (int round = 0; round < 3; ++round) {
        MakeBitmap(100, 100);
        Draw(a, 0, Params(1, 0, 0, -1, 0, 100));
        ExpectPixels({{10, 60, 30, 90, kRed}, {50, 20, 80, 40, kGreen}, {70, 70, 90, 90, kBlue}});
        MakeBitmap(100, 100);
        Draw(b, 0, Params(1, 0, 0, -1, 0, 100));
        ExpectPixels({{0, 50, 50, 100, kBlue}});
    }
}

// The first drawing of a long document prepares a few pages, not the whole
// document; the copy goes when the document closes.
TEST_F(HostDrawDocs, LongDocumentsArePreparedPageByPageAndFreedOnClose) {
    std::string path = m_folder.File("long.pdf");
    HOST_MakePDF(path, 400);
    PDDoc doc = Open("long.pdf", HOST_ReadBytes(path));
    std::size_t held = HOST_Draw::CountCopiesHeld();
    std::size_t prepared = HOST_Draw::CountPagesPrepared();
    MakeBitmap(200, 300);
    Draw(doc, 200, Params(1, 0, 0, -1, 0, 300));
    EXPECT_LE(HOST_Draw::CountPagesPrepared() - prepared, 16u);
    EXPECT_EQ(HOST_Draw::CountCopiesHeld(), held + 1);
    // Drawing page after page prepares groups that grow: at most twice the
    // pages drawn.
    for (int i = 0; i < 32; ++i) Draw(doc, i, Params(1, 0, 0, -1, 0, 300));
    EXPECT_LE(HOST_Draw::CountPagesPrepared() - prepared, 16u + 2u * 32u);
    Draw(doc, 399, Params(1, 0, 0, -1, 0, 300));
    Close(doc);
    EXPECT_EQ(HOST_Draw::CountCopiesHeld(), held);
}

// A short document is prepared whole at its first drawing, so that no later
// page waits for the renderer to load its document again.
TEST_F(HostDrawDocs, ShortDocumentsArePreparedWholeAtTheFirstDrawing) {
    std::string path = m_folder.File("short.pdf");
    HOST_MakePDF(path, 40);
    PDDoc doc = Open("short.pdf", HOST_ReadBytes(path));
    std::size_t prepared = HOST_Draw::CountPagesPrepared();
    MakeBitmap(200, 300);
    Draw(doc, 20, Params(1, 0, 0, -1, 0, 300));
    EXPECT_EQ(HOST_Draw::CountPagesPrepared() - prepared, 40u);
    for (int i : {0, 17, 39}) Draw(doc, i, Params(1, 0, 0, -1, 0, 300));
    EXPECT_EQ(HOST_Draw::CountPagesPrepared() - prepared, 40u);
    Close(doc);
}

// Resources are found where the file's latest cross-reference puts them: a
// form that an incremental update replaced (its older body stays in the
// file), one added by the update under generation 1 and a number far from
// the others, and one whose number the update freed; under text tables
// (which the copy lists again as one binary stream) and under a
// cross-reference stream with pages kept in object streams (whose sections
// the renderer reads itself).
TEST_F(HostDrawDocs, ResourcesAreFoundThroughEveryCrossReferenceSection) {
    auto form = [](const std::string& colour) {
        std::string paint = colour + " rg 0 0 100 100 re f";
        return "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length " + std::to_string(paint.size()) +
               " >>\nstream\n" + paint + "\nendstream";
    };
    for (bool objectStreams : {false, true}) {
        SCOPED_TRACE(objectStreams ? "object streams" : "text tables");
        std::string path = m_folder.File("base.pdf");
        {
            QPDF q;
            q.emptyPDF();
            for (const char* colour : {"1 0 0", "0 1 0", "1 1 0"}) {
                QPDFObjectHandle x = q.newStream(std::string(colour) + " rg 0 0 100 100 re f");
                x.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
                x.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
                x.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 100]"));
                QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>");
                QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
                resources.getKey("/XObject").replaceKey("/X", x);
                page.replaceKey("/Resources", resources);
                page.replaceKey("/Contents", q.newStream("/X Do"));
                q.addPage(q.makeIndirectObject(page), false);
            }
            QPDFWriter w(q, path.c_str());
            w.setStaticID(true);
            w.setObjectStreamMode(objectStreams ? qpdf_o_generate : qpdf_o_disable);
            w.write();
        }
        std::string bytes = HOST_ReadBytes(path);
        QPDF base;
        base.processMemoryFile("base", bytes.data(), bytes.size());
        std::vector<QPDFObjectHandle> pages;
        for (auto& h : QPDFPageDocumentHelper(base).getAllPages()) pages.push_back(h.getObjectHandle());
        ASSERT_EQ(pages.size(), 3u);
        auto formOf = [](QPDFObjectHandle page) { return page.getKey("/Resources").getKey("/XObject").getKey("/X"); };
        const int size = static_cast<int>(base.getTrailer().getKey("/Size").getIntValue());
        const int fresh = size + 100;
        const long long prev = std::stoll(bytes.substr(bytes.rfind("startxref") + 10));
        std::vector<std::tuple<int, std::size_t, int>> listed{{0, 0, 65535}};
        auto add = [&](int number, int gen, const std::string& body) {
            listed.emplace_back(number, bytes.size() + 1, gen);
            bytes += "\n" + std::to_string(number) + " " + std::to_string(gen) + " obj\n" + body + "\nendobj\n";
        };
        // Page 1's form paints blue now; page 2 takes a new form (cyan);
        // page 3's form is gone.
        add(formOf(pages[0]).getObjectID(), 0, form("0 0 1"));
        add(fresh, 1, form("0 1 1"));
        add(pages[1].getObjectID(), 0,
            "<< /Type /Page /Parent " + pages[1].getKey("/Parent").unparse() +
                " /MediaBox [0 0 100 100] /Resources << /XObject << /X " + std::to_string(fresh) + " 1 R >> >> /Contents " +
                pages[1].getKey("/Contents").unparse() + " >>");
        listed.emplace_back(formOf(pages[2]).getObjectID(), 0, 1);
        std::sort(listed.begin(), listed.end());
        std::size_t xrefAt = bytes.size();
        bytes += "xref\n";
        char line[64];
        for (auto [number, offset, gen] : listed) {
            std::snprintf(line, sizeof line, "%d 1\n%010zu %05d %c\r\n", number, offset, gen, offset ? 'n' : 'f');
            bytes += line;
        }
        // A /Prev inside a string of the trailer is no link.
        bytes += "trailer\n<< /Size " + std::to_string(fresh + 1) + " /Root " +
                 base.getTrailer().getKey("/Root").unparse() + " /ID [<00> (a \\) >> /Prev 1 )] /Prev " +
                 std::to_string(prev) + " >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";

        std::size_t tables = HOST_Draw::CountBinaryTables();
        PDDoc doc = Open(objectStreams ? "streams.pdf" : "tables.pdf", bytes);
        const std::uint32_t want[3] = {kBlue, 0x00FFFF, 0xFFFFFF};
        for (int round = 0; round < 2; ++round)
            for (int i : {1, 0, 2}) {
                MakeBitmap(100, 100);
                Draw(doc, i, Params(1, 0, 0, -1, 0, 100));
                EXPECT_EQ(At(50, 50), want[i]) << "page " << i;
            }
        EXPECT_EQ(HOST_Draw::CountBinaryTables(), tables + (objectStreams ? 0u : 1u));
        Close(doc);
    }
}

// Pages of a long document drawn out of order show their own contents;
// when the walk to a page meets a page that qpdf has to mend, the copy is
// made again from the mended document, and later drawings still agree.
TEST_F(HostDrawDocs, PagesOfALongTreeAreDrawnFromTheirPlaces) {
    for (bool untyped : {false, true}) {
        HOST_PageTreeShape shape;
        shape.fanout = 7;
        shape.untypedLastPage = untyped;
        PDDoc doc = Open(untyped ? "untyped.pdf" : "tree.pdf", HOST_PageTreePdf(shape));
        for (int i : {600, 0, 1199, 1, 1198, 2}) {
            MakeBitmap(100, 100);
            Draw(doc, i, Params(1, 0, 0, -1, 0, 100));
            EXPECT_EQ(At(50, 50), HOST_PageTreeColour(i)) << i << (untyped ? " untyped" : "");
        }
        Close(doc);
    }
}

// A file that was read with recovery is not drawn from the file itself: its
// damaged cross-reference table and its trailer's /Size (here below the
// numbers of its objects, so that objects added for the drawing would take
// the numbers of the page tree) no longer say what the document holds. Its
// warnings have been read by then, which must not make the file look sound.
TEST_F(HostDrawDocs, AFileReadWithRecoveryIsDrawnFromWhatWasRecovered) {
    std::string bytes = HOST_MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
        HOST_Stream("1 0 0 rg 10 10 20 30 re f"),
    });
    bytes.replace(bytes.find("/Size 5"), 7, "/Size 2");
    size_t start = bytes.rfind("startxref\n") + 10;
    bytes.replace(start, bytes.find('\n', start) - start, "9");
    PDDoc doc = Open("broken.pdf", bytes, true);
    // The warnings of the rebuilt cross-reference table are read (and so
    // taken from qpdf) before the page is drawn.
    CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
    const HOST_Table* table = HOST_Kernel::FindTable("DocWarnings", HOST_DOCWARNINGS_VERSION);
    ASSERT_NE(table, nullptr);
    EXPECT_GT(table->GetAs<HOST_PROC_CosDocGetWarningCount>(HOST_SEL_CosDocGetWarningCount)(cos), 0);
    MakeBitmap(100, 100);
    Draw(doc, 0, Params(1, 0, 0, -1, 0, 100));
    ExpectPixels({{10, 60, 30, 90, kRed}});
}

// A page with a transparency group is drawn as a page, as pdftoppm draws it:
// the group is not moved onto a form holding the page's contents.
TEST_F(HostDrawDocs, PageWithATransparencyGroupAgreesWithPdftoppm) {
    if (std::system("pdftoppm -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
    // Overlapping discs and bands in blend modes, half transparent.
    std::string c;
    const char* modes[] = {"/Multiply", "/Screen", "/Difference", "/Overlay"};
    for (int i = 0; i < 12; ++i) {
        double x = 20 + (i % 4) * 45, y = 30 + (i / 4) * 50, r = 28;
        c += "/G" + std::to_string(i % 4) + " gs " + std::to_string((i * 37) % 100 / 100.0) + " " +
             std::to_string((i * 61) % 100 / 100.0) + " " + std::to_string((i * 83) % 100 / 100.0) + " rg ";
        double k = 0.5523 * r;
        auto p = [](double v) { return std::to_string(v); };
        c += p(x + r) + " " + p(y) + " m " + p(x + r) + " " + p(y + k) + " " + p(x + k) + " " + p(y + r) + " " +
             p(x) + " " + p(y + r) + " c " + p(x - k) + " " + p(y + r) + " " + p(x - r) + " " + p(y + k) + " " +
             p(x - r) + " " + p(y) + " c " + p(x - r) + " " + p(y - k) + " " + p(x - k) + " " + p(y - r) + " " +
             p(x) + " " + p(y - r) + " c " + p(x + k) + " " + p(y - r) + " " + p(x + r) + " " + p(y - k) + " " +
             p(x + r) + " " + p(y) + " c f\n";
    }
    c += "/G1 gs 0.2 0.6 0.9 rg 5 5 190 12.3 re f /G0 gs 0.9 0.3 0.1 rg 17.5 3 9.7 180 re f\n";
    std::string states = "<< /ExtGState <<";
    for (int i = 0; i < 4; ++i)
        states += " /G" + std::to_string(i) + " << /BM " + modes[i] + " /ca 0." + std::to_string(5 + i) + " >>";
    states += " >> >>";
    std::string pdf = HOST_MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources " + states +
            " /Group << /S /Transparency /CS /DeviceRGB /I true /K false >> >>",
        HOST_Stream(c),
    });
    PDDoc doc = Open("blend.pdf", pdf);
    std::string out = m_folder.File("blend");
    std::string cmd = "pdftoppm -r 72 -singlefile " + m_folder.File("blend.pdf") + " " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out + ".ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    in >> magic >> w >> h >> maxv;
    in.get();
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 200);
    std::vector<unsigned char> ref(static_cast<std::size_t>(w * h * 3));
    in.read(reinterpret_cast<char*>(ref.data()), static_cast<std::streamsize>(ref.size()));

    HOST_Draw::SetAntialiasing(true);
    MakeBitmap(w, h);
    Draw(doc, 0, Params(1, 0, 0, -1, 0, 200));
    int off = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &ref[static_cast<std::size_t>((y * w + x) * 3)];
            std::uint32_t ours = At(x, y);
            int d = std::max({std::abs(int(p[0]) - int((ours >> 16) & 0xFF)), std::abs(int(p[1]) - int((ours >> 8) & 0xFF)),
                              std::abs(int(p[2]) - int(ours & 0xFF))});
            if (d > 32) ++off;
        }
    EXPECT_EQ(off, 0) << "pixels off by more than 32";
}

}  // namespace
