/*
 * Checks the clamping of values to intervals, the evaluation of functions on numbers and on bytes,
 * and the shared ownership of a function's core. A pass-through core stands behind most cases and
 * records the inputs it receives. A case can therefore tell what the base class passed in from
 * what it did to the result afterwards. The same core counts its destructions, which shows when
 * the last owner lets go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "MATH/MATH_Function.h"
#include "MATH/MATH_FunctionCore.h"
#include "MATH/MATH_Interval.h"

namespace {
// out = in (per component) with a configurable Domain and Range; records the
// inputs it was evaluated at and counts destructions.
class PassThroughCore : public MATH_FunctionCore {
public:
    // The counter is optional and not owned; it must outlive the core, because the destructor
    // writes to it.
    PassThroughCore(std::vector<MATH_Interval> domain, std::vector<MATH_Interval> range, int* deaths = nullptr)
        : m_domain(std::move(domain)), m_range(std::move(range)), m_deaths(deaths) {}
    ~PassThroughCore() override {
        if (m_deaths) ++*m_deaths;
    }
    std::vector<MATH_Interval> GetDomain() const override { return m_domain; }
    std::vector<MATH_Interval> GetRange() const override { return m_range; }
    bool IsIdentity() const override { return true; }
    void Evaluate(const double* in, double* out, int count) const override {
        std::size_t m = m_domain.size(), k = m_range.size();
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            for (std::size_t j = 0; j < m; ++j) seen.push_back(in[i * m + j]);
            // With more outputs than inputs, the index wraps round and the inputs are repeated.
            for (std::size_t j = 0; j < k; ++j) out[i * k + j] = override_ ? *override_ : in[i * m + (j % m)];
        }
    }
    // Evaluate is const but has to record, hence mutable. Values are added point by point and pile
    // up over several calls.
    mutable std::vector<double> seen;
    // When set, every output takes this value instead of an input. The pointer is borrowed and
    // must stay valid during evaluation.
    const double* override_ = nullptr;

private:
    std::vector<MATH_Interval> m_domain, m_range;
    int* m_deaths;
};
}  // namespace

TEST(MATH_Interval, ClipOrdersBoundsAndCatchesNaN) {
    // The bounds are put in order first, so (1, 0) clips like (0, 1). NaN becomes the lower bound.
    MATH_Interval reversed(1, 0);
    double v[4] = {-1, 0.5, 2, std::numeric_limits<double>::quiet_NaN()};
    reversed.Clip(v, 4);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0.5);
    EXPECT_EQ(v[2], 1);
    EXPECT_EQ(v[3], 0);

    // The intervals repeat for each point: in both pairs the first value is clipped to 0..1 and
    // the second to 10..20.
    std::vector<MATH_Interval> iv{{0, 1}, {10, 20}};
    double pts[4] = {5, 5, -5, 25};
    MATH_ClipToIntervals(iv, pts, 2);
    EXPECT_EQ(pts[0], 1);
    EXPECT_EQ(pts[1], 10);
    EXPECT_EQ(pts[2], 0);
    EXPECT_EQ(pts[3], 20);
}

TEST(MATH_FunctionCore, EvaluateClippedClampsCallerInputAndOutput) {
    PassThroughCore core({{0, 1}}, {{0, 0.5}});
    EXPECT_EQ(core.GetInputCount(), 1);
    EXPECT_EQ(core.GetOutputCount(), 1);
    double in[2] = {-3, 0.8};
    double out[2] = {9, 9};
    core.EvaluateClipped(in, out, 2);
    EXPECT_EQ(in[0], 0);  // the caller's array holds the clamped value
    EXPECT_EQ(core.seen[0], 0);
    EXPECT_EQ(out[0], 0);
    // The input 0.8 lies within the domain, so only the range cuts the result to 0.5.
    EXPECT_EQ(out[1], 0.5);
}

TEST(MATH_FunctionCore, EvaluateBytesMapsThroughDomainAndRange) {
    // Bytes follow the domain in its written order: 0 maps to the first bound, 1, and 255 to the
    // second, 0.
    PassThroughCore reversed({{1, 0}}, {{0, 1}});
    unsigned char in[2] = {0, 255};
    unsigned char out[2] = {};
    reversed.EvaluateBytes(in, out, 2);
    EXPECT_NEAR(reversed.seen[0], 1, 1e-12);
    EXPECT_NEAR(reversed.seen[1], 0, 1e-12);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);

    // The byte is the position of y within the range times 255, rounded. 0.5 gives 127.5 and so
    // 128; 0.25 in (1, 0) lies at 0.75, giving 191.25 and so 191.
    struct Case {
        double y;
        MATH_Interval range;
        int byte;
    } cases[] = {
        {1.0, {0, 1}, 255},
        {0.5, {0, 1}, 128},
        {0.0, {0, 1}, 0},
        {1.5, {0, 1}, 255},   // saturates instead of wrapping to 127
        {-0.5, {0, 1}, 0},    // saturates instead of wrapping
        {1e300, {0, 1}, 255},
        {0.25, {1, 0}, 191},  // a reversed Range maps in its written order
        {0.7, {0.7, 0.7}, 0}, // an empty Range interval does not divide by zero
        {std::numeric_limits<double>::quiet_NaN(), {0, 1}, 0},
        {std::numeric_limits<double>::infinity(), {0, 1}, 255},
    };
    for (const Case& c : cases) {
        PassThroughCore core({{0, 1}}, {c.range});
        core.override_ = &c.y;
        unsigned char b = 0;
        // The input byte does not matter, since the core returns the fixed value.
        unsigned char x = 17;
        core.EvaluateBytes(&x, &b, 1);
        EXPECT_EQ(b, c.byte) << c.y << " in (" << c.range.first << ", " << c.range.second << ")";
    }
}

TEST(MATH_FunctionCore, EvaluateBytesLargeBatchesAndPlanarOrder) {
    // Five points of one input use an allocated buffer; results match the
    // stack-buffer path.
    PassThroughCore core({{0, 1}}, {{0, 1}});
    unsigned char in[5] = {0, 1, 127, 200, 255};
    unsigned char out[5] = {};
    core.EvaluateBytes(in, out, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], in[i]);

    // Domain and range of 0 to 255 let bytes pass unscaled, so only the order is tested. Planar
    // data holds all first components, then all second ones, for the input and the result alike.
    PassThroughCore two({{0, 255}, {0, 255}}, {{0, 255}, {0, 255}});
    unsigned char planar[4] = {10, 20, 30, 40};
    unsigned char result[4] = {};
    two.EvaluateBytesPlanar(planar, result, 2);
    ASSERT_EQ(two.seen.size(), 4u);
    EXPECT_NEAR(two.seen[0], 10, 1e-9);  // point 0 = (10, 30)
    EXPECT_NEAR(two.seen[1], 30, 1e-9);
    EXPECT_NEAR(two.seen[2], 20, 1e-9);  // point 1 = (20, 40)
    EXPECT_NEAR(two.seen[3], 40, 1e-9);
    EXPECT_EQ(result[0], 10);
    EXPECT_EQ(result[1], 20);
    EXPECT_EQ(result[2], 30);
    EXPECT_EQ(result[3], 40);
}

TEST(MATH_Function, SharingAndSetCore) {
    int deaths = 0;
    {
        // The function takes over the bare pointer; the core lives until the last function sharing
        // it lets go.
        MATH_Function f(new PassThroughCore({{0, 1}}, {{0, 1}}, &deaths));
        MATH_Function g(f);
        EXPECT_EQ(f.GetCore().Get(), g.GetCore().Get());
        EXPECT_EQ(f.GetCore().GetRefCount(), 3u);  // f, g and the returned reference
        g.SetCore(nullptr);
        EXPECT_TRUE(g.IsEmpty());
        EXPECT_EQ(deaths, 0);  // f still holds the core
        EXPECT_EQ(f.GetDomain().size(), 1u);
        // f was the last owner of the first core, so replacing it destroys that core at once.
        f.SetCore(new PassThroughCore({{0, 1}, {0, 1}}, {{0, 1}}, &deaths));
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(f.GetDomain().size(), 2u);
        EXPECT_EQ(f.GetRange().size(), 1u);
    }
    // Leaving the block destroyed f and with it the second core.
    EXPECT_EQ(deaths, 2);
    MATH_Function empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetCore().Get(), nullptr);
    EXPECT_TRUE(MATH_Function(nullptr).IsEmpty());
    // The empty handler keeps the expected fatal error out of the trace output; the old one is put
    // back afterwards for the tests that follow.
    GLIB_TraceHandler old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    EXPECT_THROW(empty.GetDomain(), GLIB_FatalException);
    GLIB_SetTraceHandler(old);
}
