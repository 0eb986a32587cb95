#include <gtest/gtest.h>

#include <vector>

#include "FILT/FILT_FilterBuffer.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_DocProgressMonitor.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamReadOperation.h"
#include "GNRC/GNRC_Clock.h"
#include "GLOB_TestUtil.h"

namespace {

int64_t g_now = 1000000;
int64_t FakeNow() { return g_now; }

struct FakeClock {
    FakeClock() : old(GNRC_Clock::SetSource(&FakeNow)) {}
    ~FakeClock() { GNRC_Clock::SetSource(old); }
    GNRC_Clock::Source old;
};

class Outer : public GNRC_CancelCallback {
public:
    bool OnProgress(double v) override {
        values.push_back(v);
        return cancel;
    }
    std::vector<double> values;
    bool cancel = false;
};

class Reader : public GLOB_StreamReadOperation {
public:
    Reader(GNRC_CancelCallback* outer, double interval) : GLOB_StreamReadOperation(L"read", L"Reading", outer, interval) {}
    bool Run(void*) override { return true; }
};

GLOB_Object StreamOf(GLOB_Doc& doc, size_t n) {
    return doc.NewStream(GLOB_StreamData(std::string(n, 'x')), GLOB_Object());
}

TEST(GLOB_DocProgressMonitor, ProgressFromAnnouncedStreams) {
    GLOB_ObjectFactory factory;
    FakeClock clock;
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object a = StreamOf(doc, 1000), b = StreamOf(doc, 3000), other = StreamOf(doc, 500);
    Outer outer;
    Reader op(&outer, 0.5);
    op.RestartProgress(0.2, 0.6);
    GLOB_Object contents = doc.NewArray(2);
    contents.PutAt(0, a);
    contents.PutAt(1, b);
    op.AddStreams(contents);
    GLOB_DocProgressMonitor& m = op.GetMonitor();
    EXPECT_DOUBLE_EQ(m.GetProgress(), 0.2);

    GLOB_ReadStreamRaw(a, -1, true);
    EXPECT_DOUBLE_EQ(m.GetProgress(), 0.2 + 1000.0 / 4000 * 0.4);
    GLOB_ReadStreamRaw(b, 1500, false);
    EXPECT_DOUBLE_EQ(m.GetProgress(), 0.45);
    // An unannounced stream leaves the value unchanged.
    GLOB_ReadStreamRaw(other, -1, true);
    EXPECT_DOUBLE_EQ(m.GetProgress(), 0.45);
    // All reports came within one interval: none reached the outer callback.
    EXPECT_TRUE(outer.values.empty());
    g_now += 600;
    GLOB_ReadStreamRaw(b, -1, true);  // the last close of the phase is forwarded at once anyway
    EXPECT_DOUBLE_EQ(m.GetProgress(), 0.6);
    ASSERT_FALSE(outer.values.empty());
    EXPECT_DOUBLE_EQ(outer.values.back(), 0.6);
    size_t reports = outer.values.size();
    op.ReportProgress(0.6);
    EXPECT_EQ(outer.values.size(), reports + 1);
    EXPECT_DOUBLE_EQ(op.GetMonitor().GetInterval(), 0.5);
}

TEST(GLOB_DocProgressMonitor, CancelAndNoStreams) {
    GLOB_ObjectFactory factory;
    FakeClock clock;
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object s = StreamOf(doc, 100), unannounced = StreamOf(doc, 10);
    Outer outer;
    Reader op(&outer, 0);
    op.RestartProgress(0.1, 0.9);
    op.WatchDocument(doc);
    // With nothing announced every update reports the start.
    GLOB_ReadStreamRaw(unannounced, -1, true);
    EXPECT_DOUBLE_EQ(op.GetMonitor().GetProgress(), 0.1);
    // A cancel request gets through while an unannounced stream is read.
    outer.cancel = true;
    try {
        GLOB_ReadStreamRaw(unannounced, -1, true);
        ADD_FAILURE() << "no cancel";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1206003);
    }
    // A new phase starts clean, with its callbacks gone from the document.
    outer.cancel = false;
    op.RestartProgress(0, 1);
    op.AddStreams(s);
    GLOB_ReadStreamRaw(s, 50, false);
    EXPECT_DOUBLE_EQ(op.GetMonitor().GetProgress(), 0.5);
    GLOB_ReadStreamRaw(s, 10, false);  // a lower position does not lower the value
    EXPECT_DOUBLE_EQ(op.GetMonitor().GetProgress(), 0.5);
    GLOB_ReadStreamRaw(s, 10, true);  // closing the stream counts it as read
    EXPECT_DOUBLE_EQ(op.GetMonitor().GetProgress(), 1.0);
}

// Streams are closed from destructors, which swallow exceptions: a cancel that
// arrives with a close must not be thrown there, or it is lost and the
// operation runs on. The next read throws it.
TEST(GLOB_DocProgressMonitor, CancelSeenAtACloseIsThrownByTheNextRead) {
    GLOB_ObjectFactory factory;
    FakeClock clock;
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object a = StreamOf(doc, 100), b = StreamOf(doc, 100), other = StreamOf(doc, 10);
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced stream" : "other stream");
        Outer outer;
        Reader op(&outer, 0);
        op.RestartProgress(0, 1);
        GLOB_Object first = announced ? a : other;
        if (announced) {
            GLOB_Object contents = doc.NewArray(2);
            contents.PutAt(0, a);
            contents.PutAt(1, b);
            op.AddStreams(contents);
        } else {
            op.WatchDocument(doc);
        }
        GLOB_StreamData data = first.GetStreamData();
        GLOB_StreamReadState read = data.OpenRead(1);
        data.Read(read).Consume(5);
        outer.cancel = true;
        EXPECT_NO_THROW(data.CloseRead(read));
        try {
            GLOB_ReadStreamRaw(b, -1, true);
            ADD_FAILURE() << "the cancel was lost";
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1206003);
        }
    }
}

}  // namespace
