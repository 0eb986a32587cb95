// The callback barrier and the error translation over the substitute host.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../COSF/COSF_TestSupport.h"
#include "COSF/COSF_PDFL_Library.h"
#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_ASExtra.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_ASExtraCalls7.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "PDFL/PDFL_CosCalls7.h"
#include "PDFL/PDFL_ExceptionHandler.h"

namespace {

// What the counting reporters below have seen. The depths list holds the callback depth at the
// moment each exception was counted.
struct Reports {
    int exceptions = 0;
    int outOfMemory = 0;
    int system = 0;
    std::vector<int> depths;
};

// Global because the reporters are plain functions and cannot carry state of their own; SetUp
// resets it for each fixture test.
Reports g_reports;

// Counts at whatever depth it is called; the depth filter is in CountExceptionAtDepthOne.
void CountException(const GLIB_Exception&, const char*, const char*) {
    ++g_reports.exceptions;
    g_reports.depths.push_back(PDFL_ExceptionHandler::GetDepth());
}
void CountOutOfMemory(const char*, const char*) { ++g_reports.outOfMemory; }
void CountSystem(const char*, const char*) { ++g_reports.system; }

// Reporters that count what reaches them, and report once as the defaults do.
void CountExceptionAtDepthOne(const GLIB_Exception& e, const char* c, const char* m) {
    // The depth is still 1 while the outermost callback reports, so a nested callback at depth 2
    // is dropped here.
    if (PDFL_ExceptionHandler::GetDepth() == 1) CountException(e, c, m);
}

// Gives each test a host document with two dictionaries, the counting reporters, and a record of
// the callback and frame depths. Each dictionary has exactly one entry, so one enumeration makes
// one callback and the report counts can be read as numbers of callbacks.
class PDFL_BarrierTest : public ::testing::Test {
protected:
    void SetUp() override {
        COSF_UseSubstituteHost();
        m_library = std::make_unique<COSF_PDFL_Library>(false);  // the raiser is installed
        m_doc = HOST_Cos::CosDocCreate(1);
        m_dict = HOST_Cos::CosNewDict(m_doc, 0, 2);
        HOST_Cos::CosDictPut(m_dict, HOST_Core::ASAtomFromString("A"), HOST_Cos::CosNewInteger(m_doc, 0, 1));
        m_inner = HOST_Cos::CosNewDict(m_doc, 0, 1);
        HOST_Cos::CosDictPut(m_inner, HOST_Core::ASAtomFromString("B"), HOST_Cos::CosNewInteger(m_doc, 0, 2));
        g_reports = Reports();
        PDFL_ExceptionHandler::SetExceptionReporter(&CountExceptionAtDepthOne);
        PDFL_ExceptionHandler::SetOutOfMemoryReporter(&CountOutOfMemory);
        PDFL_ExceptionHandler::SetSystemExceptionReporter(&CountSystem);
        // Both depths are kept as a baseline. A barrier that is entered and not left, or a host
        // frame that is not popped, fails the test in TearDown even if its own checks pass.
        m_depth = PDFL_ExceptionHandler::GetDepth();
        m_frames = HOST_Core::GetFrameDepth();
    }
    void TearDown() override {
        EXPECT_EQ(m_depth, PDFL_ExceptionHandler::GetDepth());
        EXPECT_EQ(m_frames, HOST_Core::GetFrameDepth());
        // The reporters are set for the whole process, so they must go back to the defaults or
        // later tests would still count into g_reports.
        PDFL_ExceptionHandler::SetExceptionReporter(&PDFL_ExceptionHandler::DefaultExceptionReporter);
        PDFL_ExceptionHandler::SetOutOfMemoryReporter(&PDFL_ExceptionHandler::DefaultOutOfMemoryReporter);
        PDFL_ExceptionHandler::SetSystemExceptionReporter(&PDFL_ExceptionHandler::DefaultSystemExceptionReporter);
        // The document closes while the library object is alive: m_library is a member and goes
        // only after TearDown.
        HOST_Cos::CosDocClose(m_doc);
    }

    std::unique_ptr<COSF_PDFL_Library> m_library;
    CosDoc m_doc = 0;
    CosObj m_dict{};
    CosObj m_inner{};
    int m_depth = 0;
    int m_frames = 0;
};

// What the enumeration procedures below throw.
struct Throwing {
    // Runs inside the enumeration callback. The host passes the struct through as a bare pointer,
    // so it has to outlive the enumeration call.
    std::function<void()> work;
    CosObj inner{};
};

// Guard keeps the C++ exception from unwinding through the host: it stops the exception here and
// lets an error code travel on, which the wrapper around the host call turns back into an
// exception.
ASBool GuardedProc(CosObj, CosObj, void* clientData) {
    return PDFL_ExceptionHandler::Guard("PDFL_BarrierTest", "GuardedProc", [&]() -> ASBool {
        static_cast<Throwing*>(clientData)->work();
        return 1;
    });
}

// Parameter 1 is left out, so a copy that closes the gap or drops later parameters does not
// compare equal.
GLIB_Exception MakeRich() {
    GLIB_Exception e(1200042, "trap record is not valid", "TPDF_TrapRecord.cpp", 321);
    e.SetParameter(0, "first");
    e.SetParameter(2, "third");
    return e;
}

// Compares the contents only. The dynamic type is not looked at; DerivedExceptionKeepsItsType
// covers that.
void ExpectSameException(const GLIB_Exception& a, const GLIB_Exception& b) {
    EXPECT_EQ(a.GetCode(), b.GetCode());
    EXPECT_EQ(a.GetDeveloperMessageNarrow(), b.GetDeveloperMessageNarrow());
    EXPECT_EQ(a.GetSourceFile(), b.GetSourceFile());
    EXPECT_EQ(a.GetLine(), b.GetLine());
    EXPECT_EQ(a.GetParameters(), b.GetParameters());
}

}  // namespace

TEST_F(PDFL_BarrierTest, ExceptionInEnumerationComesBackEqualAndIsReportedOnce) {
    Throwing t{[] { throw MakeRich(); }};
    try {
        // The exception makes the full trip: thrown in the callback, stopped by Guard, raised
        // through the host as a code, and thrown again by this wrapper.
        PDFL_CosObjEnum(m_dict, &GuardedProc, &t);
        ADD_FAILURE() << "nothing thrown";
    } catch (const GLIB_Exception& e) {
        ExpectSameException(MakeRich(), e);
    }
    EXPECT_EQ(1, g_reports.exceptions);
    EXPECT_EQ(std::vector<int>{1}, g_reports.depths);
}

TEST_F(PDFL_BarrierTest, DerivedExceptionKeepsItsType) {
    // The catch type is the derived one, so an exception stored or rethrown as its base class
    // would fail here.
    Throwing t{[] { throw CPDF_Exception(1128005, "page is malformed", "CPDF_Page.cpp", 7); }};
    EXPECT_THROW(PDFL_CosObjEnum(m_dict, &GuardedProc, &t), CPDF_Exception);
}

TEST_F(PDFL_BarrierTest, NestedCallbacksReportAtTheOutermostOnly) {
    Throwing inner{[] { throw MakeRich(); }};
    // The outer callback runs an enumeration of its own, so the exception is turned into a code
    // and back twice, and must still have all its fields.
    Throwing outer{[&] { PDFL_CosObjEnum(m_inner, &GuardedProc, &inner); }};
    try {
        PDFL_CosObjEnum(m_dict, &GuardedProc, &outer);
        ADD_FAILURE();
    } catch (const GLIB_Exception& e) {
        ExpectSameException(MakeRich(), e);
    }
    // The inner callback ran at depth 2 and did not report; the outer one did.
    EXPECT_EQ(1, g_reports.exceptions);
}

TEST_F(PDFL_BarrierTest, OutOfMemoryInCallback) {
    // Memory errors have a reporter of their own and arrive as std::bad_alloc with its plain text;
    // the size, file and line given here are not checked.
    Throwing t{[] { throw GLIB_BadAllocException(64, "x.cpp", 1); }};
    try {
        PDFL_CosObjEnum(m_dict, &GuardedProc, &t);
        ADD_FAILURE();
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ("bad allocation", e.what());
    }
    EXPECT_EQ(1, g_reports.outOfMemory);
}

TEST_F(PDFL_BarrierTest, OtherExceptionsAreReportedAtEveryDepthAndContinue) {
    Throwing inner{[] { throw std::runtime_error("not ours"); }};
    Throwing outer{[&] { PDFL_CosObjEnum(m_inner, &GuardedProc, &inner); }};
    try {
        PDFL_CosObjEnum(m_dict, &GuardedProc, &outer);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("not ours", e.what());
    }
    // One report for each of the two callbacks, since CountSystem has no depth filter. The
    // exception count stays at zero because the two kinds use separate reporters.
    EXPECT_EQ(2, g_reports.system);
    EXPECT_EQ(0, g_reports.exceptions);
}

TEST_F(PDFL_BarrierTest, ExceptionLeavingTheOutermostCallbackReachesTheHostWithItsOwnText) {
    // The host calls the procedure directly, with no wrapper around the call:
    // the code it receives is what its error display shows.
    Throwing t{[] { throw GLIB_Exception(1151008, "Required key /Type is missing", "GLOB_Object.cpp", 5); }};
    try {
        HOST_Cos::CosObjEnum(m_dict, &GuardedProc, &t);
        ADD_FAILURE();
    } catch (const HOST_Exception& e) {
        // Only the code crosses the host, so the message has to be found by looking up that code.
        char text[512];
        HOST_AcroSupport::ASGetErrorString(e.GetCode(), text, sizeof text);
        EXPECT_STREQ("Required key /Type is missing", text);
        // The code still brings the exception back when a wrapper meets it.
        EXPECT_TRUE(COSF_PDFL_Library::IsCarrierCode(e.GetCode()));
    }
    char oom[512];
    HOST_AcroSupport::ASGetErrorString(PDFL_ExceptionHandler::GetOutOfMemoryError(), oom, sizeof oom);
    EXPECT_STREQ("Out of Memory\n\nTry to increase the amount of memory\ndedicated to this program", oom);
    char crossing[512];
    HOST_AcroSupport::ASGetErrorString(PDFL_ExceptionHandler::GetExceptionError(), crossing, sizeof crossing);
    // Running out of memory and a crossing exception have separate codes, and their texts must
    // differ too, or a user could not tell them apart.
    EXPECT_STRNE(oom, crossing);
}

TEST_F(PDFL_BarrierTest, ErrorTranslationTable) {
    // A host error, given as its system and its number, and the exception code it has to become.
    struct Row {
        int system;
        int number;
        int code;
    };
    // The number alone does not decide: 4 gives 1127007 in system 1 and 1127004 in system 3.
    // 1127011 is the fallback, for unlisted numbers such as 3/30 as well as for whole systems such
    // as 0 and 4.
    const Row rows[] = {
        {1, 1, 1127005},  {1, 3, 1127005},  {1, 4, 1127007},  {1, 5, 1127008},  {1, 27, 1127003},
        {1, 2, 1127011},  {2, 1, 1127005},  {2, 3, 1127005},  {2, 2, 1127011},  {3, 4, 1127004},
        {3, 29, 1127007}, {3, 39, 1127003}, {3, 40, 1127003}, {3, 41, 1127003}, {3, 30, 1127011},
        {0, 1, 1127011},  {4, 1, 1127011},
    };
    for (const Row& r : rows) {
        ASErrorCode code = HOST_Errors::Error(r.system, r.number);
        SCOPED_TRACE(std::to_string(r.system) + "/" + std::to_string(r.number));
        try {
            COSF_PDFL_Library::RaiseError(code, "PDFL_CosCalls7.cpp", 791);
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(r.code, e.GetCode());
            char text[512];
            HOST_AcroSupport::ASGetErrorString(code, text, sizeof text);
            EXPECT_EQ("PDF Library Error: " + std::string(text) + " (" + std::to_string(code) + ")",
                      e.GetDeveloperMessageNarrow());
            // Parameter 0 keeps the host code as decimal text. HandleException relies on it to
            // send the same code back to the host.
            EXPECT_EQ(GLIB_ToWide(std::to_string(code)), e.GetParameter(0));
            EXPECT_EQ(791, e.GetLine());
        }
    }
    // The exception-crossing code with nothing held gives a default exception.
    while (COSF_PDFL_Library::HasStoredException()) COSF_PDFL_Library::TakeStoredException();
    // Stored exceptions outlive the test that caused them, which is why the store was emptied
    // first: otherwise this call could bring back an older exception instead of one with code 0.
    try {
        COSF_PDFL_Library::RaiseError(PDFL_ExceptionHandler::GetExceptionError(), "f", 1);
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(0, e.GetCode());
    }
    // The out-of-memory code turns into std::bad_alloc, which a handler for GLIB_Exception alone
    // would miss.
    EXPECT_THROW(COSF_PDFL_Library::RaiseError(PDFL_ExceptionHandler::GetOutOfMemoryError(), "f", 1), std::bad_alloc);
}

TEST_F(PDFL_BarrierTest, HostErrorInsideAWrapper) {
    // A stale object: the host raises a Cos error, which leaves the wrapper as
    // 1127011 with the wrapper's own file, the code in parameter 0.
    try {
        // No object 99999 was made in this document, so the host rejects the handle.
        PDFL_CosDictPut(CosObj{m_doc, 99999}, PDFL_ASAtomFromString("K"), PDFL_CosNewNull());
        ADD_FAILURE();
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(1127011, e.GetCode());
        EXPECT_NE(std::wstring::npos, e.GetSourceFile().find(L"PDFL_CosCalls7"));
        EXPECT_FALSE(e.GetParameter(0).empty());
    }
    // The next call pushes its frame at the same depth: nothing was left behind.
    EXPECT_EQ(m_frames, HOST_Core::GetFrameDepth());
    EXPECT_EQ(1, PDFL_CosIntegerValue(PDFL_CosDictGet(m_dict, PDFL_ASAtomFromString("A"))));
}

TEST_F(PDFL_BarrierTest, A1127011ExceptionTravelsBackAsItsHostCode) {
    ASErrorCode hostCode = HOST_Errors::Error(1, 9);
    GLIB_Exception original(1127011, "PDF Library Error: x", "f", 1);
    original.SetParameter(0, std::to_string(hostCode).c_str());
    // Two Enter calls stand against one Leave: HandleException goes down one level itself, and
    // TearDown would notice if it did not.
    PDFL_ExceptionHandler::Enter();
    PDFL_ExceptionHandler::Enter();
    // The exception began as a host error, so the host gets back its own code from parameter 0 and
    // not a carrier code.
    EXPECT_EQ(hostCode, PDFL_ExceptionHandler::HandleException(original, "C", "M"));
    PDFL_ExceptionHandler::Leave();
}

TEST_F(PDFL_BarrierTest, WithoutRaiserWrappersMakePlainCalls) {
    // With no raiser there is nothing to translate host errors, so the wrapper lets the
    // HOST_Exception through as it is.
    PDFL_Raiser saved = PDFL_ExceptionHandler::SetRaiser(nullptr);
    EXPECT_EQ(1, PDFL_CosIntegerValue(PDFL_CosDictGet(m_dict, PDFL_ASAtomFromString("A"))));
    EXPECT_EQ(m_frames, HOST_Core::GetFrameDepth());
    EXPECT_THROW(PDFL_CosDictPut(CosObj{m_doc, 99999}, PDFL_ASAtomFromString("K"), PDFL_CosNewNull()),
                 HOST_Exception);
    // The raiser is shared by the whole process; left at null, it would change what wrappers throw
    // in later code.
    PDFL_ExceptionHandler::SetRaiser(saved);
}

TEST_F(PDFL_BarrierTest, InitialisationKeepsTheFrameworksReporters) {
    // The unfiltered counter stands in for a reporter installed by the framework. If Initialize
    // put the default back, the count below would stay at zero.
    PDFL_ExceptionHandler::SetExceptionReporter(&CountException);
    PDFL_Translator translator = PDFL_ExceptionHandler::GetTranslator();
    PDFL_ExceptionHandler::Initialize();
    PDFL_ExceptionHandler::Enter();
    // No Leave follows, as HandleException ends the level that Enter began.
    PDFL_ExceptionHandler::HandleException(MakeRich(), "C", "M");
    EXPECT_EQ(1, g_reports.exceptions);
    // Initialize may have changed the translator, so the one saved before it is put back.
    PDFL_ExceptionHandler::SetTranslator(translator);
}

TEST(PDFL_LibraryTest, SkipFlagNeitherInitialisesNorCounts) {
    COSF_UseSubstituteHost();
    int32_t before = COSF_PDFL_Library::GetUserCount();
    { COSF_PDFL_Library skipped(true); }
    // The count is read after the object is gone, so this and the next check also show that
    // destruction does not lower it.
    EXPECT_EQ(before, COSF_PDFL_Library::GetUserCount());
    { COSF_PDFL_Library user(false); }
    EXPECT_EQ(before + 1, COSF_PDFL_Library::GetUserCount());
    // The two directions of the translation: RaiseError makes an exception from a host code,
    // ExceptionToErrorCode makes a code from an exception.
    EXPECT_EQ(&COSF_PDFL_Library::RaiseError, PDFL_ExceptionHandler::GetRaiser());
    EXPECT_EQ(&COSF_PDFL_Library::ExceptionToErrorCode, PDFL_ExceptionHandler::GetTranslator());
}

TEST(PDFL_FixedTest, Conversions) {
    struct Row {
        double value;
        ASFixed fixed;
    };
    // The results fit adding one half to value * 65536 and cutting toward zero. 1/131072 gives 0.5
    // + 0.5 = 1; -1.0 gives -65535.5, cut to -65535, one above the exact product.
    for (const Row& r : {Row{1.0, 65536}, Row{0.5, 32768}, Row{-1.0, -65535}, Row{-0.5, -32767},
                         Row{1.0 / 131072, 1}}) {
        EXPECT_EQ(r.fixed, PDFL_ASFloatToFixed(r.value)) << r.value;
    }
    // Outside 16.16 the value wraps in the low 32 bits; it does not saturate.
    EXPECT_EQ(static_cast<ASFixed>(0x80000000u), PDFL_ASFloatToFixed(32768.0));
    // 65537 * 65536 is 2^32 + 65536, and the low 32 bits leave 65536, the same as for 1.0.
    EXPECT_EQ(65536, PDFL_ASFloatToFixed(65537.0));
    EXPECT_EQ(1.0f, PDFL_ASFixedToFloat(65536));
    EXPECT_EQ(-0.5f, PDFL_ASFixedToFloat(-32768));
    // The exact value is just under 32768 and needs more digits than a float has, so it rounds up.
    EXPECT_EQ(32768.0f, PDFL_ASFixedToFloat(0x7FFFFFFF));
}

TEST_F(PDFL_BarrierTest, TextObjects) {
    ASText text = PDFL_ASTextNew();
    HOST_ASExtra::SetText(text, L"Fen\u00eatre 1");
    // The bytes are copied into a std::string, so they are still there after the text object is
    // destroyed in the next step.
    std::string copy = PDFL_ASTextGetEncoded(text, HOST_TEXT_ANSI);
    PDFL_ASTextDestroy(text);
    EXPECT_EQ("Fen\xeatre 1", copy);
    try {
        // The handle is stale now. The host raises an error for it, and the wrapper reports that
        // with its own source file, as for Cos objects.
        PDFL_ASTextGetEncoded(text, HOST_TEXT_ANSI);
        ADD_FAILURE();
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(1127011, e.GetCode());
        EXPECT_NE(std::wstring::npos, e.GetSourceFile().find(L"PDFL_ASExtraCalls7"));
    }
}
