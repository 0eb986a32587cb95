/*
 * Exercises the image buffer, the draw parameters and page rendering on top of a modelled Win32
 * layer, where handles, pixels and failures can be inspected. The image tests look at the bitmap
 * store directly. The render tests pass RenderPage a host table whose draw entry is a small fake
 * painter, which finds the bitmap through the display context in the record it is given. The
 * model's live object count doubles as a leak check. That model and the fake's counters are
 * global, so they must be reset between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"
#include "PRND/PRND_CancelCallbackBase.h"
#include "PRND/PRND_ImageLock.h"
#include "PRND/PRND_Utils.h"
#include "PRND_TestSupport.h"
#include "WIN32/WIN32_Clipboard.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/WIN32_System.h"

namespace {

// The live object counts expected below are absolute numbers, so a test has to start from an empty
// model, without handles or injected failures left by an earlier one.
class PrndImage : public ::testing::Test {
protected:
    void SetUp() override { WIN32_ResetModel(); }
    void TearDown() override { WIN32_ResetModel(); }
};

TEST_F(PrndImage, NewOneByOneImageIsWhite) {
    PRND_Image img;
    EXPECT_EQ(img.GetWidth(), 0u);
    EXPECT_EQ(img.GetDC(), 0u);
    img.Create(1, 1, 32);
    EXPECT_EQ(img.GetStride(), 4u);
    EXPECT_EQ(img.GetBufferSize(), 4u);
    std::uint32_t v;
    std::memcpy(&v, img.LockBits(), 4);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    PRND_Image shared = img;
    EXPECT_TRUE(shared.IsSameImage(img));
}

TEST_F(PrndImage, ShrinkKeepsStoreAndWhitensOnlyTheUsedPart) {
    PRND_Image img;
    img.Create(200, 100, 32);
    // The value is a bitmap handle, so finding the same one after the resize shows that the store
    // was kept.
    HBITMAP before = img.GetDC();
    // Blacken the store first; otherwise the white left by Create could not be told from white
    // written after the resize.
    std::memset(img.LockBits(), 0, img.GetBufferSize());
    img.Resize(100, 50, false);
    EXPECT_EQ(img.GetDC(), before);
    EXPECT_EQ(img.GetCapacityWidth(), 200u);
    EXPECT_EQ(img.GetCapacityHeight(), 100u);
    // The stride follows the capacity, not the width: 200 * 4 = 800, although a used row is now
    // 100 * 4 = 400 bytes long.
    EXPECT_EQ(img.GetStride(), 800u);
    img.BeginDraw();
    const std::uint8_t* bits = img.LockBits();
    // Bytes 399 and 400 lie on either side of the used row's end; rows 49 and 50 lie on either
    // side of the used height.
    EXPECT_EQ(bits[399], 0xFF);
    EXPECT_EQ(bits[400], 0x00);
    EXPECT_EQ(bits[49 * 800], 0xFF);
    EXPECT_EQ(bits[50 * 800], 0x00);

    img.Resize(300, 50, false);  // wider than the capacity: a new, exact store
    EXPECT_NE(img.GetDC(), 0u);
    EXPECT_EQ(img.GetCapacityWidth(), 300u);
    EXPECT_EQ(img.GetCapacityHeight(), 50u);
    EXPECT_EQ(img.GetBufferSize(), 300u * 50u * 4u);
    // There is no BeginDraw before this check: a new store is white throughout, here 60000 bytes.
    for (std::size_t i = 0; i < img.GetBufferSize(); ++i) ASSERT_EQ(img.LockBits()[i], 0xFF);
    EXPECT_EQ(WIN32_GetLiveObjectCount(), 1u);  // the old section is gone
}

TEST_F(PrndImage, FailedAllocationLeavesNoStoreToDrawInto) {
    PRND_Image img;
    img.Create(4, 4, 32);
    // 40 by 40 exceeds the 4 by 4 capacity, so the resize must create a new section and meets this
    // failure.
    WIN32_InjectFailure(WIN32_Call::CreateDIBSection);
    try {
        img.Resize(40, 40, false);
        FAIL();
    } catch (const PRND_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1603001);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Failed to create image bitmap on windows");
    }
    // The requested size is recorded even though the allocation failed, so a width above zero does
    // not prove that there is a store; the handle and the bits do.
    EXPECT_EQ(img.GetWidth(), 40u);
    EXPECT_EQ(img.GetDC(), 0u);
    EXPECT_EQ(img.LockBits(), nullptr);
    EXPECT_EQ(img.GetCapacityWidth(), 0u);
    img.BeginDraw();  // nothing to fill, no crash
    // Rendering into it fails cleanly instead of drawing into nothing.
    PRND_TraceCapture traces;
    EXPECT_THROW(PRND_Utils::RenderPage(1, 0, PRND_PDDrawParams(), img, false), PRND_Exception);
    // It can be resized again once memory is there.
    img.Resize(8, 8, false);
    // With the capacity at zero, 8 by 8 needs a new allocation, and the injected failure was used
    // up by the first one.
    EXPECT_NE(img.LockBits(), nullptr);
    PRND_ImageLock lock(img);
    EXPECT_EQ(lock.Lock(), img.LockBits());
    EXPECT_TRUE(lock.IsLocked());
}

// Lets the first "after" polls pass and asks to cancel from the next one on: with 3, polls 1 to 3
// return false and poll 4 true; with 0, the first already returns true.
class Cancel : public PRND_CancelCallbackBase {
public:
    bool IsCancelRequested() override { return ++calls > after; }
    int calls = 0;
    int after = 1000000;
};

TEST(PrndDrawParams, FixedPointCopyOnWriteAndEquality) {
    PRND_PDDrawParams p;
    EXPECT_EQ(p.GetRecord()->size, sizeof(PDDrawParamsRec));
    p.SetUpdateRect(GRPH_Rect(10, 20, 30, 40));
    EXPECT_EQ(p.GetRecord()->updateRect.left, 10 * 65536);
    // The second and fourth arguments, 20 and 40, arrive as bottom and top: the record's top is
    // the larger y. Values are 16.16 fixed point, so 1.0 is 65536.
    EXPECT_EQ(p.GetRecord()->updateRect.top, 40 * 65536);
    EXPECT_EQ(p.GetRecord()->updateRect.right, 30 * 65536);
    EXPECT_EQ(p.GetRecord()->updateRect.bottom, 20 * 65536);
    p.SetMatrix(GRPH_Matrix(1, 0, 0, -1, 0, 792));
    // Minus one is expected as -65535, not -65536. Adding one half and then truncating towards
    // zero gives this: -65536 + 0.5 = -65535.5. 792 * 65536 is 51904512.
    const ASFixed want[6] = {65536, 0, 0, -65535, 0, 51904512};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.GetRecord()->matrix[i], want[i]) << i;
    EXPECT_EQ(PRND_PDDrawParams::FloatToFixed(1e12), ASFixedMax);
    EXPECT_EQ(PRND_PDDrawParams::FloatToFixed(-1e12), ASFixedMin);
    // Past fixed point's range the rectangle still covers what was asked
    // for: a bound past the range on its own side saturates (the host reads
    // it as none), one on the other side is taken in to the range's end.
    PRND_PDDrawParams wide;
    // Left 38000 is too large for a left bound and is drawn in to 32767, while right 40000
    // saturates to the maximum. Likewise -50000 saturates to the minimum, and -33000 is drawn in
    // to -32767.
    wide.SetUpdateRect(GRPH_Rect(38000, -50000, 40000, -33000));
    EXPECT_EQ(wide.GetRecord()->updateRect.left, 32767 * 65536);
    EXPECT_EQ(wide.GetRecord()->updateRect.right, ASFixedMax);
    EXPECT_EQ(wide.GetRecord()->updateRect.bottom, ASFixedMin);
    EXPECT_EQ(wide.GetRecord()->updateRect.top, PRND_PDDrawParams::FloatToFixed(-32767));

    PRND_PDDrawParams copy = p;
    EXPECT_TRUE(copy == p);
    copy.SetFlags(256);
    // A copy may share its record until one side is changed; setting flags on the copy must not
    // reach the original.
    EXPECT_EQ(p.GetRecord()->flags, 0u);
    EXPECT_FALSE(copy == p);
    PDDrawParamsRec rec = *p.GetRecord();
    rec.reserved = 1;  // the last word counts too
    EXPECT_FALSE(PRND_PDDrawParams(rec) == p);
    rec.reserved = 0;
    EXPECT_TRUE(PRND_PDDrawParams(rec) == p);

    Cancel cancel;
    p.SetCancelCallback(&cancel);
    // The record stores the callback object's address, so that object must outlive any drawing
    // done with these parameters.
    EXPECT_EQ(p.GetRecord()->cancelProcClientData, &cancel);
    EXPECT_EQ(p.GetRecord()->cancelProc(p.GetRecord()->cancelProcClientData), 0);
    cancel.after = 0;
    EXPECT_EQ(p.GetRecord()->cancelProc(p.GetRecord()->cancelProcClientData), 1);
    // Both fields have to be cleared together, or the record would keep a pointer to an object
    // that may be gone.
    p.SetCancelCallback(nullptr);
    EXPECT_EQ(p.GetRecord()->cancelProc, nullptr);
    EXPECT_EQ(p.GetRecord()->cancelProcClientData, nullptr);
    EXPECT_EQ(PRND_CancelProc(nullptr), 0);
}

TEST(PrndUtils, ResolutionAndScreen) {
    // The expected value is 32767 * 72 divided by the largest absolute coordinate: 2359224 / 792 =
    // 2978.818. In the next case -1000 decides, not the width of 1612. An empty rectangle at the
    // origin divides by zero and yields infinity.
    EXPECT_NEAR(PRND_Utils::MaxResolution(GRPH_Rect(0, 0, 612, 792)), 2978.8181818, 1e-6);
    EXPECT_NEAR(PRND_Utils::MaxResolution(GRPH_Rect(-1000, 0, 612, 792)), 2359.224, 1e-9);
    EXPECT_TRUE(std::isinf(PRND_Utils::MaxResolution(GRPH_Rect(0, 0, 0, 0))));
    WIN32_ResetModel();
    WIN32_SetScreenSize(1280, 1024);
    int w = 0, h = 0;
    PRND_Utils::GetScreenSize(w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    WIN32_ResetModel();
}

// A PDModel table whose draw entry paints the whole bitmap in one colour row
// by row, asking the cancel procedure before each row.
struct FakeHost {
    // The table entries are plain functions without an object, so what they record has to be
    // static. "acquired" counts pages currently held and must be back at zero after a render.
    static inline int acquired = 0;
    static inline int drawnRows = 0;
    static inline PDDrawParamsRec lastRecord{};
    static PDPage Acquire(PDDoc doc, ASInt32 index) {
        // Deliberately not a PRND_Exception, so that the renderer's handling of foreign exceptions
        // can be tested.
        if (doc == 0) throw std::runtime_error("no document");
        ++acquired;
        // The handle carries its document: document 7, page 0 becomes 700, and Draw recovers 7 by
        // dividing by 100. This holds for page indexes below 100.
        return doc * 100 + static_cast<PDPage>(index);
    }
    static void Release(PDPage) { --acquired; }
    static void Draw(PDPage page, const PDDrawParamsRec* params) {
        lastRecord = *params;
        WIN32_PixelAccess px;
        // A failed ASSERT leaves just this function, not the test that started the render.
        ASSERT_TRUE(WIN32_GetBitmapPixels(WIN32_GetSelectedBitmap(params->displayContext), px));
        for (int y = 0; y < px.height; ++y) {
            if (params->cancelProc && params->cancelProc(params->cancelProcClientData)) return;
            // On a little-endian machine these four bytes read back as the word 0x00302010.
            for (int x = 0; x < px.width; ++x) std::memcpy(px.Row(y) + 4 * x, "\x10\x20\x30\x00", 4);
            ++drawnRows;
            // Document 7 fails after its second row, which leaves a partly painted image for the
            // caller to deal with.
            if (page / 100 == 7 && y == 1) GLIB_THROW(PRND_Exception, 1603001, "boom");
        }
    }
    static const HOST_Table& Table() {
        // Static, because the table keeps a pointer to this array; entries not assigned below stay
        // zero.
        static HOST_Entry entries[HOST_PDMODEL_COUNT] = {};
        entries[HOST_SEL_PDDocAcquirePage] = HOST_ToEntry(&Acquire);
        entries[HOST_SEL_PDPageRelease] = HOST_ToEntry(&Release);
        entries[HOST_SEL_PDPageDrawContentsWithParams] = HOST_ToEntry(&Draw);
        static HOST_Table table{"PDModel", HOST_PDMODEL_VERSION, HOST_PDMODEL_COUNT, entries};
        return table;
    }
};

class PrndRender : public ::testing::Test {
protected:
    void SetUp() override {
        WIN32_ResetModel();
        FakeHost::acquired = 0;
        FakeHost::drawnRows = 0;
    }
    void TearDown() override { WIN32_ResetModel(); }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole test.
    PRND_HostTables m_tables{&FakeHost::Table()};
    static std::uint32_t At(PRND_Image& img, int x, int y) {
        std::uint32_t v;
        // Rows are addressed by the stride, since a store with spare capacity has rows longer than
        // the width.
        std::memcpy(&v, img.LockBits() + static_cast<std::size_t>(y) * img.GetStride() + 4 * static_cast<std::size_t>(x), 4);
        return v;
    }
};

TEST_F(PrndRender, DrawsThroughAContextOfItsOwnAndCopiesToTheClipboard) {
    PRND_Image img;
    img.Create(3, 4, 32);
    PRND_PDDrawParams params;
    params.SetWindow(99);
    params.SetFlags(256);
    PRND_Utils::RenderPage(5, 2, params, img, true);
    EXPECT_EQ(FakeHost::acquired, 0);
    // RenderPage must work on its own copy of the parameters: window 99 is replaced by 0 and a
    // display context is filled in, while the caller's record keeps 99 and 0.
    EXPECT_EQ(FakeHost::lastRecord.window, 0u);
    EXPECT_NE(FakeHost::lastRecord.displayContext, 0u);
    EXPECT_EQ(FakeHost::lastRecord.flags, 256u);
    EXPECT_EQ(params.GetRecord()->window, 99u);  // the caller's parameters stay
    EXPECT_EQ(params.GetRecord()->displayContext, 0u);
    EXPECT_EQ(At(img, 2, 3), 0x00302010u);

    ASSERT_TRUE(OpenClipboard(0));
    HBITMAP clip = GetClipboardData(CF_BITMAP);
    ASSERT_NE(clip, 0u);
    std::vector<std::uint32_t> px(12);
    // 3 * 4 pixels of 4 bytes make 48. Index 11 is 3 * 3 + 2, the pixel at (2, 3).
    EXPECT_EQ(GetBitmapBits(clip, 48, px.data()), 48);
    EXPECT_EQ(px[11], 0x00302010u);
    CloseClipboard();
    // Only the image and the clipboard's bitmap are alive: no contexts left.
    EXPECT_EQ(WIN32_GetLiveObjectCount(), 2u);
}

TEST_F(PrndRender, CancelledDrawingReturnsNormally) {
    PRND_Image img;
    img.Create(2, 10, 32);
    PRND_PDDrawParams params;
    Cancel cancel;
    cancel.after = 3;
    params.SetCancelCallback(&cancel);
    PRND_Utils::RenderPage(5, 0, params, img, false);
    // The fake polls before painting a row, so the fourth poll stops it with rows 0 to 2 painted
    // and row 3 still white.
    EXPECT_EQ(FakeHost::drawnRows, 3);
    EXPECT_EQ(At(img, 0, 2), 0x00302010u);
    EXPECT_EQ(At(img, 0, 3), 0xFFFFFFFFu);
    EXPECT_EQ(FakeHost::acquired, 0);
}

TEST_F(PrndRender, ExceptionsLeaveTheImageWhiteAndThePageReleased) {
    PRND_TraceCapture traces;
    PRND_Image img;
    img.Create(2, 4, 32);
    EXPECT_THROW(PRND_Utils::RenderPage(7, 0, PRND_PDDrawParams(), img, false), PRND_Exception);
    EXPECT_EQ(FakeHost::drawnRows, 2);
    EXPECT_EQ(FakeHost::acquired, 0);
    // This pixel was painted before the exception, so finding it white shows that the image was
    // cleared afterwards.
    EXPECT_EQ(At(img, 0, 0), 0xFFFFFFFFu);
    ASSERT_EQ(traces.Lines().size(), 1u);
    EXPECT_EQ(traces.Lines()[0].level, GLIB_TRACE_ERROR);
    EXPECT_EQ(traces.Lines()[0].text, L"GLIB_Exception while rendering page : boom");

    traces.Lines().clear();
    // Document 0 fails while acquiring, so there is no page to release. The exception still
    // reaches the caller with its own type after one trace line.
    EXPECT_THROW(PRND_Utils::RenderPage(0, 0, PRND_PDDrawParams(), img, false), std::runtime_error);
    ASSERT_EQ(traces.Lines().size(), 1u);
    EXPECT_EQ(traces.Lines()[0].text, L"Unknow Exception while rendering page");
    EXPECT_EQ(WIN32_GetLiveObjectCount(), 1u);
}

TEST_F(PrndRender, ClipboardFailuresTraceAndLeakNothing) {
    PRND_TraceCapture traces;
    PRND_Image img;
    img.Create(2, 2, 32);
    struct Case {
        WIN32_Call call;
        const wchar_t* prefix;
    } cases[] = {{WIN32_Call::BitBlt, L"BitBlt error : "},
                 {WIN32_Call::OpenClipboard, L"OpenClipboard error : "},
                 {WIN32_Call::EmptyClipboard, L"EmptyClipboard error : "},
                 {WIN32_Call::SetClipboardData, L"SetClipboardData error : "},
                 {WIN32_Call::CreateBitmap, L"CreateBitmap error : "}};
    for (const Case& c : cases) {
        traces.Lines().clear();
        WIN32_InjectFailure(c.call, 0, ERROR_ACCESS_DENIED);
        EXPECT_FALSE(PRND_Utils::CopyToClipboard(img));
        ASSERT_EQ(traces.Lines().size(), 1u);
        EXPECT_EQ(traces.Lines()[0].text, std::wstring(c.prefix) + L"Access is denied.\r\n (code: 5)");
        // Whichever step failed, the contexts and the bitmap made for the copy must be gone,
        // leaving just the image's own section.
        EXPECT_EQ(WIN32_GetLiveObjectCount(), 1u) << traces.Lines()[0].text;
        // Opening succeeds here if the failed copy closed the clipboard behind itself.
        EXPECT_TRUE(OpenClipboard(0)) << "left open";
        CloseClipboard();
    }
    EXPECT_TRUE(PRND_Utils::CopyToClipboard(img));
    EXPECT_TRUE(PRND_Utils::CopyToClipboard(img));  // the previous copy is given back
    // Two copies still leave one clipboard bitmap beside the image.
    EXPECT_EQ(WIN32_GetLiveObjectCount(), 2u);
}

}  // namespace
