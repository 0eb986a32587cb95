#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/host/tests/HOST/HOST_DrawTestPdf.h"
#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GLIB/GLIB_Exception.h"
#include "COSF/COSF_PDFL_Library.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_Draw.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "PRND/PRND_CancelCallbackBase.h"
#include "PRND/PRND_Utils.h"
#include "PRND_TestSupport.h"
#include "WIN32/WIN32_Model.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace PRND_RenderHostTest_cases {

namespace {

class PrndRenderHost : public ::testing::Test {
protected:
    void SetUp() override {
        WIN32_ResetModel();
        const char* t = std::getenv("TMPDIR");
        m_path = std::string(t && *t ? t : "/tmp") + "/prnd_render_" + std::to_string(::getpid()) + ".pdf";
        std::ofstream(m_path, std::ios::binary) << HOST_MakePdf({
            "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R] /D << >> >> >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Rotate 180 /Contents 4 0 R"
            " /Resources << /Properties << /L 6 0 R >> /XObject << /Fm 5 0 R >> >> >>",
            HOST_Stream("1 0 0 rg 10 10 20 30 re f /OC /L BDC 0 0 1 rg 70 10 20 20 re f EMC"),
            // A form the page does not paint: green and, in the layer, blue
            // squares of 10, the blue one cut by the box at 15, painted twice
            // as large from (5, 5).
            HOST_Stream("0 1 0 rg 0 0 10 10 re f /OC /L BDC 0 0 1 rg 10 0 10 10 re f EMC",
                        " /Type /XObject /Subtype /Form /BBox [0 0 15 10] /Matrix [2 0 0 2 5 5]"
                        " /Resources << /Properties << /L 6 0 R >> >>"),
            "<< /Type /OCG /Name (L) >>",
        });
        HOST_Draw::InstallDrawEntry();
        HOST_Draw::SetAntialiasing(false);
        ASPathName path = HOST_FileTables::NewPath(m_path);
        m_doc = HOST_PDModel::PDDocOpenEx(path, 0, nullptr, nullptr, 1);
        HOST_AcroSupport::ASFileSysReleasePath(0, path);
        m_image.Create(100, 100, 32);
        m_params.SetMatrix(GRPH_Matrix(1, 0, 0, -1, 0, 100));
        m_params.SetUpdateRect(GRPH_Rect(0, 0, 100, 100));
    }
    void TearDown() override {
        HOST_PDModel::PDDocClose(m_doc);
        HOST_Draw::SetAntialiasing(true);
        std::remove(m_path.c_str());
        WIN32_ResetModel();
    }
    std::uint32_t At(int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, m_image.LockBits() + static_cast<std::size_t>(y) * m_image.GetStride() + 4 * static_cast<std::size_t>(x), 4);
        return v & 0x00FFFFFF;
    }
    int Count(std::uint32_t rgb) {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) n += At(x, y) == rgb;
        return n;
    }

    PRND_HostTables m_tables;
    std::string m_path;
    PDDoc m_doc = 0;
    PRND_Image m_image;
    PRND_PDDrawParams m_params;
};

TEST_F(PrndRenderHost, PageDrawnExactlyThroughTheHost) {
    PRND_Utils::RenderPage(m_doc, 0, m_params, m_image, false);
    EXPECT_EQ(At(10, 60), 0xFF0000u);
    EXPECT_EQ(At(29, 89), 0xFF0000u);
    EXPECT_EQ(At(30, 89), 0xFFFFFFu);
    EXPECT_EQ(At(9, 60), 0xFFFFFFu);
    EXPECT_EQ(Count(0xFF0000), 20 * 30);
    EXPECT_EQ(Count(0x0000FF), 20 * 20);
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);
}

TEST_F(PrndRenderHost, PageOfADocumentIsNamedByItsHostDocumentAndIndex) {
    COSF_UseSubstituteHost();
    CPDF_Doc doc;
    CPDF_PDFL_WrapPDDoc(doc, m_doc);
    PRND_Utils::RenderPage(doc.GetPage(0), m_params, m_image, false);
    EXPECT_EQ(Count(0xFF0000), 20 * 30);
    EXPECT_EQ(Count(0x0000FF), 20 * 20);
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);
    // A page that is no longer in the host's page tree: the host refuses it,
    // the image stays white and nothing stays acquired.
    CPDF_Page lost = doc.GetPage(0);
    doc.DeletePages(0, 0);
    // A host error arrives translated, as an exception of the system.
    EXPECT_THROW(PRND_Utils::RenderPage(lost, m_params, m_image, false), GLIB_Exception);
    EXPECT_EQ(Count(0xFFFFFF), 100 * 100);
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);
}

// Rendering's host calls go through the binding's wrappers: with no raiser
// installed a host error comes through unchanged, with one it arrives as the
// raiser's exception; the host calls run inside an exception frame then.
TEST_F(PrndRenderHost, HostErrorsLeaveThroughTheWrappers) {
    COSF_UseSubstituteHost();
    PDFL_Raiser saved = PDFL_ExceptionHandler::SetRaiser(nullptr);
    try {
        PRND_Utils::RenderPage(m_doc, 5, m_params, m_image, false);
        ADD_FAILURE() << "no error";
    } catch (const HOST_Exception& e) {
        EXPECT_EQ(e.GetCode(), HOST_Errors::Error(HOST_ErrSysPDDoc, HOST_ErrPDBadPage));
    }
    PDFL_ExceptionHandler::SetRaiser(saved);
    {
        COSF_PDFL_Library library;  // installs the binding's raiser
        ASSERT_NE(PDFL_ExceptionHandler::GetRaiser(), nullptr);
        try {
            PRND_Utils::RenderPage(m_doc, 5, m_params, m_image, false);
            ADD_FAILURE() << "no error";
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetParameter(0), std::to_wstring(HOST_Errors::Error(HOST_ErrSysPDDoc, HOST_ErrPDBadPage)));
        }
    }
    EXPECT_EQ(Count(0xFFFFFF), 100 * 100);
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);
    EXPECT_EQ(HOST_Core::GetFrameDepth(), 0);
}

TEST_F(PrndRenderHost, ObjectsAreDrawnAsFormsOrPagesThroughTheHost) {
    COSF_UseSubstituteHost();
    CPDF_Doc doc;
    CPDF_PDFL_WrapPDDoc(doc, m_doc);
    const GLOB_Object page = doc.GetPage(0).GetObject();
    const GLOB_Object form = page.Get("Resources").Get("XObject").Get("Fm");
    // The form in the space it is painted in: its matrix applies, its box cuts.
    PRND_Utils::RenderObject(form, m_params, m_image, false);
    EXPECT_EQ(Count(0x00FF00), 20 * 20);
    EXPECT_EQ(Count(0x0000FF), 10 * 20);
    EXPECT_EQ(At(5, 94), 0x00FF00u);
    EXPECT_EQ(At(34, 94), 0x0000FFu);
    EXPECT_EQ(At(35, 94), 0xFFFFFFu);
    EXPECT_EQ(Count(0xFF0000), 0);
    // A page: its contents, as the page is drawn.
    PRND_Utils::RenderObject(page, m_params, m_image, false);
    EXPECT_EQ(Count(0xFF0000), 20 * 30);
    EXPECT_EQ(Count(0x0000FF), 20 * 20);
    EXPECT_EQ(Count(0x00FF00), 0);
    // Anything else is refused by the host; the image stays white.
    EXPECT_THROW(PRND_Utils::RenderObject(page.Get("Resources"), m_params, m_image, false), GLIB_Exception);
    EXPECT_EQ(Count(0xFFFFFF), 100 * 100);
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);
}

ASBool SwitchOff(PDOCG ocg, void* context) {
    HOST_PDModel::PDOCGSetCurrentState(ocg, *static_cast<PDOCContext*>(context), 0);
    return 1;
}

TEST_F(PrndRenderHost, LayersSwitchedOffAreNotDrawn) {
    PDOCContext context = HOST_PDModel::PDDocGetOCContext(m_doc);
    HOST_PDModel::PDDocEnumOCGs(m_doc, &SwitchOff, &context);
    PRND_Utils::RenderPage(m_doc, 0, m_params, m_image, false);
    EXPECT_EQ(Count(0xFF0000), 20 * 30);
    EXPECT_EQ(Count(0x0000FF), 0);
    // A form drawn on its own shows the document's layer states too.
    COSF_UseSubstituteHost();
    CPDF_Doc doc;
    CPDF_PDFL_WrapPDDoc(doc, m_doc);
    PRND_Utils::RenderObject(doc.GetPage(0).GetObject().Get("Resources").Get("XObject").Get("Fm"), m_params, m_image,
                             false);
    EXPECT_EQ(Count(0x00FF00), 20 * 20);
    EXPECT_EQ(Count(0x0000FF), 0);
}

struct StopAtOnce : PRND_CancelCallbackBase {
    bool IsCancelRequested() override {
        ++calls;
        return true;
    }
    int calls = 0;
};

struct Throwing : PRND_CancelCallbackBase {
    bool IsCancelRequested() override { GLIB_THROW(PRND_Exception, 1603001, "stop here"); }
};

TEST_F(PrndRenderHost, CancelledDrawingReturnsAndExceptionsLeaveWhiteAndReleased) {
    StopAtOnce stop;
    m_params.SetCancelCallback(&stop);
    PRND_Utils::RenderPage(m_doc, 0, m_params, m_image, false);
    EXPECT_GE(stop.calls, 1);
    EXPECT_EQ(Count(0xFFFFFF), 100 * 100);

    PRND_TraceCapture traces;
    Throwing thrower;
    m_params.SetCancelCallback(&thrower);
    try {
        PRND_Utils::RenderPage(m_doc, 0, m_params, m_image, false);
        FAIL() << "no exception";
    } catch (const PRND_Exception& e) {
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "stop here");
    }
    EXPECT_EQ(Count(0xFFFFFF), 100 * 100);
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);
    ASSERT_EQ(traces.Lines().size(), 1u);
    EXPECT_EQ(traces.Lines()[0].text, L"GLIB_Exception while rendering page : stop here");
}

}  // namespace

}  // namespace PRND_RenderHostTest_cases
