#include <gtest/gtest.h>

#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GNRC/GNRC_Clock.h"
#include "GNRC/GNRC_NullOperationCore.h"
#include "GNRC/GNRC_Operation.h"
#include "GNRC/GNRC_PreparedOperation.h"
#include "GNRC/GNRC_ProgressIntervalCallback.h"

namespace {
// A callback that records what it is told and cancels from a given report on.
class ProgressRecorder : public GNRC_CancelCallback {
public:
    bool OnProgress(double progress) override {
        seen.push_back(progress);
        return cancelAt >= 0 && static_cast<int>(seen.size()) > cancelAt;
    }
    std::vector<double> seen;
    int cancelAt = -1;  // number of reports to pass before cancelling
};

int64_t g_now = 100000;
int64_t FakeClock() { return g_now; }

class FakeClockScope {
public:
    FakeClockScope() : m_previous(GNRC_Clock::SetSource(&FakeClock)) {}
    ~FakeClockScope() { GNRC_Clock::SetSource(m_previous); }

private:
    GNRC_Clock::Source m_previous;
};

int CancelCode(GNRC_CancelCallback& cb, double x) {
    try {
        cb.ReportProgress(x);
    } catch (const GNRC_Exception& e) {
        EXPECT_STREQ(e.GetDeveloperMessage(), L"Cancel requested");
        return e.GetCode();
    }
    return 0;
}
}  // namespace

TEST(GNRC_CancelCallback, KeepsTheHighestProgress) {
    ProgressRecorder r;
    EXPECT_FALSE(r.ReportProgress(0.2));
    EXPECT_FALSE(r.ReportProgress(0.5));
    EXPECT_FALSE(r.ReportProgress(0.3));
    EXPECT_EQ(r.seen, (std::vector<double>{0.2, 0.5, 0.5}));
    EXPECT_DOUBLE_EQ(r.GetProgress(), 0.5);
    r.SetProgress(0.1);  // stored without a report
    EXPECT_EQ(r.seen.size(), 3u);
    r.Reset();
    EXPECT_DOUBLE_EQ(r.GetProgress(), 0.0);
}

TEST(GNRC_CancelCallback, CancelThrowsOnceUntilReset) {
    ProgressRecorder r;
    r.cancelAt = 1;
    EXPECT_FALSE(r.ReportProgress(0.1));
    EXPECT_EQ(CancelCode(r, 0.2), 1206003);
    EXPECT_TRUE(r.IsCancelled());
    EXPECT_TRUE(r.ReportProgress(0.3));  // already cancelled: no second throw
    r.Reset();
    EXPECT_FALSE(r.IsCancelled());
    r.cancelAt = -1;
    EXPECT_FALSE(r.ReportProgress(0.4));

    // A flag set beforehand makes the report return true without throwing.
    ProgressRecorder s;
    s.SetCancelled(true);
    EXPECT_TRUE(s.ReportProgress(0.5));

    // The cancel exception is a GNRC exception, caught as GLIB_Exception too.
    ProgressRecorder t;
    t.cancelAt = 0;
    EXPECT_THROW(t.ReportProgress(0.1), GLIB_Exception);
}

TEST(GNRC_ProgressIntervalCallback, MapsIntoTheRange) {
    struct Case {
        double start, end, x, expected;
    };
    const Case cases[] = {
        {0.25, 0.75, 0.5, 0.5}, {0.25, 0.75, 0.0, 0.25}, {0.25, 0.75, 1.0, 0.75},
        // A reversed range maps inside the range, never beyond it.
        {0.75, 0.25, 0.5, 0.5}, {0.75, 0.25, 0.0, 0.25}, {0.75, 0.25, 1.0, 0.75},
        // Values outside 0..1 stay inside the range.
        {0.25, 0.75, 1.5, 0.75}, {0.25, 0.75, -1.0, 0.25},
    };
    for (const Case& c : cases) {
        ProgressRecorder parent;
        GNRC_ProgressIntervalCallback cb({c.start, c.end}, &parent, 0.0);
        EXPECT_DOUBLE_EQ(parent.GetProgress(), std::min(c.start, c.end));  // set, not reported
        EXPECT_TRUE(parent.seen.empty());
        cb.ReportProgress(c.x);
        ASSERT_EQ(parent.seen.size(), 1u);
        EXPECT_DOUBLE_EQ(parent.seen[0], c.expected) << c.start << ".." << c.end << " x=" << c.x;
        EXPECT_DOUBLE_EQ(parent.GetProgress(), c.expected);
    }
}

TEST(GNRC_ProgressIntervalCallback, ThrottlesByInterval) {
    FakeClockScope clock;
    ProgressRecorder parent;
    GNRC_ProgressIntervalCallback cb({0.0, 1.0}, &parent, 1.0);
    EXPECT_FALSE(cb.ReportProgress(0.1));  // the first report passes at once
    g_now += 500;
    EXPECT_FALSE(cb.ReportProgress(0.2));
    g_now += 500;
    EXPECT_FALSE(cb.ReportProgress(0.3));  // exactly one interval later: still dropped
    EXPECT_EQ(parent.seen, (std::vector<double>{0.1}));
    g_now += 1;
    cb.ReportProgress(0.4);
    EXPECT_EQ(parent.seen, (std::vector<double>{0.1, 0.4}));
    // Dropped reports still answer with the parent's flag.
    parent.SetCancelled(true);
    EXPECT_TRUE(cb.IsCancelled());
    cb.Reset();  // resets the parent too, and lets the next report through
    EXPECT_FALSE(parent.IsCancelled());
    cb.ReportProgress(0.5);
    EXPECT_EQ(parent.seen.back(), 0.5);
}

TEST(GNRC_ProgressIntervalCallback, NestedRangesAndCancel) {
    ProgressRecorder top;
    GNRC_ProgressIntervalCallback mid({0.5, 1.0}, &top, 0.0);
    GNRC_ProgressIntervalCallback leaf({0.0, 0.5}, &mid, 0.0);
    leaf.ReportProgress(0.5);  // 0.25 of mid, 0.625 of top
    EXPECT_EQ(top.seen, (std::vector<double>{0.625}));
    EXPECT_DOUBLE_EQ(mid.GetProgress(), 0.25);
    leaf.ReportProgress(1.0);
    EXPECT_DOUBLE_EQ(top.GetProgress(), 0.75);

    // The top cancels: the leaf throws, the parents are flagged but do not throw.
    top.cancelAt = static_cast<int>(top.seen.size());
    EXPECT_EQ(CancelCode(leaf, 1.0), 1206003);
    EXPECT_TRUE(top.IsCancelled());
    EXPECT_TRUE(mid.IsCancelled());
    EXPECT_TRUE(leaf.IsCancelled());
    EXPECT_TRUE(leaf.ReportProgress(1.0));  // no second throw

    // SetCancelled travels up to the top.
    ProgressRecorder top2;
    GNRC_ProgressIntervalCallback sub({0.0, 1.0}, &top2, 0.0);
    sub.SetCancelled(true);
    EXPECT_TRUE(top2.IsCancelled());
}

namespace {
class CountingCore : public GNRC_OperationCore {
public:
    explicit CountingCore(int* destroyed) : GNRC_OperationCore(L"Count", L"Counting", nullptr, 0.0), m_destroyed(destroyed) {}
    ~CountingCore() override { ++*m_destroyed; }
    bool Run(void* argument) override {
        // Reports 0.0, 0.1, ... 1.0; a cancel request ends the run early.
        try {
            for (int i = 0; i <= 10; ++i) ReportProgress(i / 10.0);
            CheckCancel();
        } catch (const GNRC_Exception& e) {
            if (e.GetCode() != GNRC_CancelCallback::kCancelRequestedCode) throw;
            return false;
        }
        if (argument) *static_cast<int*>(argument) = 42;
        return true;
    }

private:
    int* m_destroyed;
};
}  // namespace

TEST(GNRC_Operation, DefaultRunsAndSucceeds) {
    GNRC_Operation op;
    EXPECT_TRUE(op.Run(nullptr));
    EXPECT_EQ(op.GetName(), L"");
    GNRC_NullOperationCore named(L"n", L"t");
    EXPECT_DOUBLE_EQ(named.GetInterval(), 0.5);
    EXPECT_TRUE(GNRC_Operation(nullptr).IsEmpty());
    EXPECT_THROW(GNRC_Operation(nullptr).Run(nullptr), GLIB_FatalException);
}

TEST(GNRC_Operation, SharesAndDeletesTheCoreOnce) {
    int destroyed = 0;
    {
        GNRC_Operation a(new CountingCore(&destroyed));
        GNRC_Operation b(a);
        GNRC_Operation c;
        c = b;
        c = c;
        EXPECT_EQ(a.GetShareCount(), 3u);
        EXPECT_EQ(c.GetName(), L"Count");
        EXPECT_EQ(c.GetText(), L"Counting");
        int result = 0;
        EXPECT_TRUE(b.Run(&result));  // no cancel callback: progress is ignored
        EXPECT_EQ(result, 42);
        b = GNRC_Operation();
        EXPECT_EQ(a.GetShareCount(), 2u);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(GNRC_Operation, PreparedOperationRunsUnderACancelCallback) {
    int destroyed = 0;
    GNRC_Operation op(new CountingCore(&destroyed));
    ProgressRecorder dialog;
    {
        GNRC_PreparedOperation prepared(op, &dialog, 0.5);
        EXPECT_EQ(op.GetCancelCallback(), &dialog);
        EXPECT_DOUBLE_EQ(op.GetCore()->GetInterval(), 0.5);
        EXPECT_TRUE(op.Run(nullptr));
        EXPECT_EQ(dialog.seen.size(), 12u);  // eleven reports and the final check
        dialog.Reset();
        dialog.seen.clear();
        dialog.cancelAt = 3;
        EXPECT_FALSE(op.Run(nullptr));
        EXPECT_EQ(dialog.seen.size(), 4u);
        op.GetCore()->ResetCancel();
        EXPECT_FALSE(dialog.IsCancelled());
    }
    EXPECT_EQ(op.GetCancelCallback(), nullptr);
    EXPECT_DOUBLE_EQ(op.GetCore()->GetInterval(), 0.0);
}
