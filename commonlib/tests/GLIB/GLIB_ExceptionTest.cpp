/*
 * Checks the exception types of the base library, the allocation helpers that report through an
 * out-of-memory handler, and the trace functions. Both handlers are shared by the whole process,
 * so a test that sets one saves the former handler and puts it back before it ends. Exceptions are
 * compared by their printed form, in narrow and wide streams.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

TEST(GLIB_Exception, DefaultPrint) {
    GLIB_Exception e;
    std::ostringstream os;
    os << e;
    // Parts that were not given, such as message, source file and line, are left out of the text.
    EXPECT_EQ(os.str(), "code = 0; localized Message = '( code = 0 )'");
}

TEST(GLIB_Exception, PrintAllParts) {
    GLIB_Exception e(1206003, "Cancel requested", "commonlib/src/GNRC/x.cpp", 12);
    std::wostringstream os;
    os << e;
    EXPECT_EQ(os.str(),
              L"code = 1206003; developer-speak message = 'Cancel requested'; source file = "
              L"commonlib/src/GNRC/x.cpp; line number = 12; localized Message = '( code = 1206003 )'");
    // An empty file name and a negative line count as not given, so neither is printed.
    GLIB_Exception neg(5, "m", "", -3);
    std::ostringstream on;
    on << neg;
    EXPECT_EQ(on.str(), "code = 5; developer-speak message = 'm'; localized Message = '( code = 5 )'");
}

TEST(GLIB_Exception, ParametersGrowAndDefaultText) {
    GLIB_Exception e(42, std::vector<std::string>{"a", "b"}, "msg", "f.cpp", 1);
    // Setting index 5 on a list of two grows it to six, and the gap from 2 to 4 is filled with
    // empty strings.
    e.SetParameter(5u, "x");
    EXPECT_EQ(e.GetParameterCount(), 6);
    EXPECT_EQ(e.GetParameter(1), L"b");
    EXPECT_EQ(e.GetParameter(4), L"");
    // Reading beyond the end gives an empty string instead of failing.
    EXPECT_EQ(e.GetParameter(9), L"");
    // Empty parameters are skipped, but the others keep their index, so "x" is shown as param[1].
    EXPECT_EQ(GLIB_DefaultLocalizedMessageHandler(42, {L"", L"x"}), L"( code = 42; param[1] = 'x' )");
}

TEST(GLIB_Exception, SetCodeRules) {
    GLIB_Exception e(7, "m", "f", 1);
    e.SetParameter(0u, "p");
    // Setting the code it already has changes nothing: message and parameters stay.
    e.SetCode(7);
    EXPECT_EQ(e.GetDeveloperMessageW(), L"m");
    EXPECT_EQ(e.GetParameterCount(), 1);
    e.SetCodeAndMessage(7, "n");
    EXPECT_EQ(e.GetDeveloperMessageW(), L"n");
    EXPECT_EQ(e.GetParameterCount(), 1);
    // A different code makes the old message and parameters meaningless, so both are cleared.
    e.SetCode(8);
    EXPECT_EQ(e.GetDeveloperMessageW(), L"");
    EXPECT_EQ(e.GetParameterCount(), 0);
}

TEST(GLIB_Exception, DerivedCaughtByBase) {
    try {
        throw GNRC_Exception(1206003, "Cancel requested", "f", 3);
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1206003);
    }
    bool caughtOther = false;
    try {
        try {
            // The inner handler is for a sibling type and must let the exception through; the
            // outer one catches it, so that it does not leave the test.
            throw GNRC_Exception(1, "x", "f", 3);
        } catch (const TENG_Exception&) {
            caughtOther = true;
        }
    } catch (const GNRC_Exception&) {
    }
    EXPECT_FALSE(caughtOther);
}

namespace {
// Returns instead of throwing, which makes a failed allocation come back to its caller as null.
void ReturningOomHandler(unsigned, const char*, int) {}
// Counts constructor runs, to show whether an object was really built.
struct Probe {
    static int constructed;
    Probe() { ++constructed; }
};
int Probe::constructed = 0;
}  // namespace

TEST(GLIB_Exception, TrackedAllocationWithReturningHandler) {
    GLIB_Globals* g = GLIB_Globals::Get();
    auto old = g->GetOutOfMemoryHandler();
    g->SetOutOfMemoryHandler(ReturningOomHandler);
    // A request that cannot be met: the handler returns, so no object is built.
    struct Huge { char b[1]; };
    Probe::constructed = 0;
    // Half of the size range is more than can be allocated, so the handler is certain to be
    // called.
    EXPECT_EQ(GLIB_TrackedAlloc(static_cast<std::size_t>(-1) / 2, __LINE__, __FILE__), nullptr);
    g->SetOutOfMemoryHandler(old);
    Probe* p = GLIB_NewOrNull<Probe>(__LINE__, __FILE__);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Probe::constructed, 1);
    delete p;
    // With the former handler back in place, the same request throws instead of giving null.
    EXPECT_THROW(GLIB_TrackedAlloc(static_cast<std::size_t>(-1) / 2, __LINE__, __FILE__), GLIB_BadAllocException);
}

TEST(GLIB_Trace, FatalThrowsAndLevelNames) {
    static std::wstring seen;
    auto old = GLIB_SetTraceHandler([](int, const wchar_t* t, const char*, int) { seen = t; });
    // Level 0 is fatal. The handler is called before the exception leaves, which is why seen
    // already holds the text.
    EXPECT_THROW(GLIB_Trace(0, "boom", "f", 1), GLIB_FatalException);
    EXPECT_EQ(seen, L"boom");
    try {
        GLIB_Assert(L"p != 0", "a.cpp", 12);
    } catch (const GLIB_FatalException& e) {
        // The assertion appends the place to the condition's text, as file and line.
        EXPECT_EQ(e.GetMessage(), L"p != 0 in a.cpp:12");
    }
    GLIB_SetTraceHandler(old);
    // Both 9 and -1 give a name, so a level can be printed without checking it first.
    EXPECT_STREQ(GLIB_TraceLevelName(9), "INFO");
    EXPECT_STREQ(GLIB_TraceLevelName(-1), "INFO");
    EXPECT_STREQ(GLIB_TraceLevelName(3), "WARNING");
}

TEST(GLIB_Exception, BadAllocPrintAndTrackedNewNeverConstructsOnNull) {
    GLIB_BadAllocException e(12, "commonlib/src/GLIB/a.cpp", 34);
    EXPECT_STREQ(e.what(), "bad allocation");
    std::ostringstream n;
    n << e;
    // The blank and the line break at the end belong to the format.
    EXPECT_EQ(n.str(), "size : 12 file : commonlib/src/GLIB/a.cpp line : 34 \n");
    std::wostringstream w;
    w << e;
    EXPECT_EQ(w.str(), L"size : 12 file : commonlib/src/GLIB/a.cpp line : 34 \n");

    // The placement form never hands a null pointer to a constructor: with a
    // handler that returns, it throws instead.
    GLIB_Globals* g = GLIB_Globals::Get();
    auto old = g->GetOutOfMemoryHandler();
    g->SetOutOfMemoryHandler(ReturningOomHandler);
    const std::size_t huge = static_cast<std::size_t>(-1) / 4;
    // The cast to void discards the pointer, since just the exception matters here.
    EXPECT_THROW((void)(GLIB_NEW char[huge]), GLIB_BadAllocException);
    g->SetOutOfMemoryHandler(old);
}
