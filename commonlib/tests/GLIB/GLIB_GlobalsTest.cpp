#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <tuple>
#include <stdexcept>
#include <string>
#include <vector>

#include "GLIB/GLIB_Callback.h"
#include "GLIB/GLIB_Globals.h"
#include "GLIB/GLIB_GlobalsMessage.h"
#include "GLIB/GLIB_Trace.h"
#include "GLIB/GLIB_UserMessageCallback.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace GLIB_GlobalsTest_cases {

namespace {

std::wstring LocalizedX(int, const std::vector<std::wstring>&) { return L"x"; }
void OomNoop(unsigned, const char*, int) {}
void TraceNoop(int, const wchar_t*, const char*, int) {}

// Records every broadcast it receives; an optional hook runs inside.
class Watcher : public GLIB_MessageTarget {
public:
    explicit Watcher(GLIB_Globals* g) { g->Register(GLIB_NewCallback(this, &Watcher::OnGlobals)); }
    void OnGlobals(GLIB_GlobalsMessage* m) {
        seen.push_back(*m);
        if (hook) hook(*m);
    }
    std::vector<GLIB_GlobalsMessage> seen;
    std::function<void(const GLIB_GlobalsMessage&)> hook;
};

// Restores every setting after each test.
class GlobalsTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = std::make_unique<GLIB_GlobalsMessage>(g->MakeMessage()); }
    void TearDown() override { g->CopyFrom(*m_saved); }
    GLIB_Globals* g = GLIB_Globals::Get();
    std::unique_ptr<GLIB_GlobalsMessage> m_saved;
};

TEST_F(GlobalsTest, DefaultsAndOneBroadcastPerSetter) {
    EXPECT_EQ(g, GLIB_Globals::Get());
    EXPECT_EQ(g->GetTempVariableName(), "TEMP");
    EXPECT_EQ(g->GetLocalizedMessageHandler(), &GLIB_DefaultLocalizedMessageHandler);
    EXPECT_EQ(g->GetOutOfMemoryHandler(), &GLIB_DefaultOutOfMemoryHandler);
    EXPECT_EQ(g->GetTraceHandler(), &GLIB_DefaultTraceHandler);
    EXPECT_EQ(g->MakeMessage().Describe(), "GLIB_GlobalsMessage");

    Watcher w(g);
    g->SetTempVariableName("TMPDIR");
    g->SetLocalizedMessageHandler(LocalizedX);
    g->SetOutOfMemoryHandler(OomNoop);
    g->SetTraceHandler(TraceNoop);
    ASSERT_EQ(w.seen.size(), 4u);
    EXPECT_EQ(w.seen[0].GetTempVariableName(), "TMPDIR");
    EXPECT_EQ(w.seen[0].GetLocalizedMessageHandler(), &GLIB_DefaultLocalizedMessageHandler);
    EXPECT_EQ(w.seen[1].GetLocalizedMessageHandler(), &LocalizedX);
    EXPECT_EQ(w.seen[2].GetOutOfMemoryHandler(), &OomNoop);
    EXPECT_EQ(w.seen[3].GetTraceHandler(), &TraceNoop);
    EXPECT_EQ(w.seen[3].GetTempVariableName(), "TMPDIR");

    // Setters store null as given; the free functions map null to the default.
    g->SetTraceHandler(nullptr);
    EXPECT_EQ(g->GetTraceHandler(), nullptr);
    EXPECT_EQ(GLIB_SetTraceHandler(nullptr), nullptr);
    EXPECT_EQ(g->GetTraceHandler(), &GLIB_DefaultTraceHandler);
    EXPECT_EQ(GLIB_SetLocalizedMessageHandler(nullptr), &LocalizedX);
    EXPECT_EQ(GLIB_GetLocalizedMessageHandler(), &GLIB_DefaultLocalizedMessageHandler);
    EXPECT_EQ(w.seen.size(), 7u);
}

TEST_F(GlobalsTest, UserMessageCallbackList) {
    Watcher w(g);
    GLIB_UserMessageCallback a, b;
    auto& list = g->GetUserMessageCallbacks();
    const std::size_t base = list.size();
    g->AddUserMessageCallback(nullptr);  // ignored, no broadcast
    EXPECT_TRUE(w.seen.empty());
    g->AddUserMessageCallback(&a);
    g->AddUserMessageCallback(&b);
    g->AddUserMessageCallback(&a);  // twice: two entries
    ASSERT_EQ(list.size(), base + 3);
    ASSERT_EQ(w.seen.size(), 3u);
    EXPECT_EQ(w.seen[2].GetUserMessageCallbacks().size(), base + 3);
    g->RemoveUserMessageCallback(&a);  // the first equal entry goes, order kept
    EXPECT_EQ(list.size(), base + 2);
    EXPECT_EQ(list[base], &b);
    EXPECT_EQ(list[base + 1], &a);
    GLIB_UserMessageCallback absent;
    g->RemoveUserMessageCallback(&absent);  // ignored, no broadcast
    g->RemoveUserMessageCallback(nullptr);
    EXPECT_EQ(w.seen.size(), 4u);
    g->RemoveUserMessageCallback(&a);
    g->RemoveUserMessageCallback(&b);
    EXPECT_EQ(list.size(), base);
}

TEST_F(GlobalsTest, CopyFromTakesAllSettingsAndBroadcastsOnce) {
    GLIB_UserMessageCallback a;
    std::vector<GLIB_UserMessageCallback*> callbacks{&a, &a};
    GLIB_GlobalsMessage m("VORNTMP", LocalizedX, OomNoop, TraceNoop, callbacks);
    Watcher w(g);
    g->CopyFrom(m);
    callbacks.clear();  // the globals hold their own copy
    EXPECT_EQ(g->GetTempVariableName(), "VORNTMP");
    EXPECT_EQ(g->GetLocalizedMessageHandler(), &LocalizedX);
    EXPECT_EQ(g->GetOutOfMemoryHandler(), &OomNoop);
    EXPECT_EQ(g->GetTraceHandler(), &TraceNoop);
    EXPECT_EQ(g->GetUserMessageCallbacks(), (std::vector<GLIB_UserMessageCallback*>{&a, &a}));
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_TRUE(w.seen[0].HasSameSettings(m));
}

TEST_F(GlobalsTest, ObserversThatChangeSettingsDuringBroadcast) {
    Watcher first(g), second(g);
    // An observer that copies the settings it is told back into the globals
    // (as a mirror of another module's settings does) must not recurse.
    first.hook = [&](const GLIB_GlobalsMessage& m) { g->CopyFrom(m); };
    g->SetTempVariableName("A");
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);

    // An observer that changes another setting: a nested broadcast with the
    // new settings reaches everyone, then the outer one goes on.
    first.seen.clear();
    second.seen.clear();
    first.hook = [&](const GLIB_GlobalsMessage& m) {
        if (m.GetTempVariableName() == "B") g->SetTempVariableName("C");
    };
    g->SetTempVariableName("B");
    ASSERT_EQ(second.seen.size(), 2u);
    EXPECT_EQ(second.seen[0].GetTempVariableName(), "C");
    EXPECT_EQ(second.seen[1].GetTempVariableName(), "B");
    EXPECT_EQ(g->GetTempVariableName(), "C");

    // An observer that leaves during a broadcast stops receiving at once.
    first.hook = [&](const GLIB_GlobalsMessage&) { g->Unregister(&second); };
    second.seen.clear();
    g->SetTempVariableName("D");
    g->SetTempVariableName("E");
    EXPECT_TRUE(second.seen.empty());

    // An observer that throws: the setting is stored, the exception reaches
    // the caller, and the next broadcast works.
    first.hook = [&](const GLIB_GlobalsMessage& m) {
        if (m.GetTempVariableName() == "F") throw std::runtime_error("observer failed");
    };
    EXPECT_THROW(g->SetTempVariableName("F"), std::runtime_error);
    EXPECT_EQ(g->GetTempVariableName(), "F");
    first.seen.clear();
    g->SetTempVariableName("G");
    EXPECT_EQ(first.seen.size(), 1u);
}

// Trace tests replace the trace handler; the fixture restores it.
std::vector<std::tuple<int, std::wstring, std::string, int>> g_traces;
void RecordTrace(int level, const wchar_t* text, const char* file, int line) {
    g_traces.emplace_back(level, text, file ? file : "", line);
}
void ThrowingTrace(int, const wchar_t*, const char*, int) { throw std::runtime_error("handler"); }

using TraceTest = GlobalsTest;

TEST_F(TraceTest, FatalTraceAlwaysThrowsWithTheText) {
    g_traces.clear();
    EXPECT_EQ(GLIB_SetTraceHandler(RecordTrace), &GLIB_DefaultTraceHandler);
    EXPECT_EQ(GLIB_GetTraceHandler(), &RecordTrace);
    try {
        GLIB_Trace(GLIB_TRACE_FATAL, "caf\xe9 broken", "x.cpp", 3);
        FAIL() << "no exception";
    } catch (const GLIB_FatalException& e) {
        EXPECT_EQ(e.GetMessage(), L"caf\u00e9 broken");
    }
    GLIB_TraceW(GLIB_TRACE_WARNING, L"w", "y.cpp", 4);  // other levels return
    ASSERT_EQ(g_traces.size(), 2u);
    EXPECT_EQ(g_traces[0], std::make_tuple(0, std::wstring(L"caf\u00e9 broken"), std::string("x.cpp"), 3));
    EXPECT_EQ(std::get<0>(g_traces[1]), 3);

    // A throwing handler's exception wins over the FATAL rule.
    GLIB_SetTraceHandler(ThrowingTrace);
    EXPECT_THROW(GLIB_Trace(GLIB_TRACE_FATAL, "t", "f", 1), std::runtime_error);
    // A null handler left in the globals traces through the default.
    g->SetTraceHandler(nullptr);
    testing::internal::CaptureStderr();
    GLIB_Trace(GLIB_TRACE_ERROR, "still here", "z.cpp", 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: z.cpp(5): still here\n");
}

TEST_F(TraceTest, AssertTracesLocationInsideText) {
    g_traces.clear();
    GLIB_SetTraceHandler(RecordTrace);
    try {
        GLIB_Assert(L"p != 0", "a.cpp", 12);
    } catch (const GLIB_FatalException& e) {
        EXPECT_EQ(e.GetMessage(), L"p != 0 in a.cpp:12");
    }
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(std::get<0>(g_traces[0]), GLIB_TRACE_FATAL);
    EXPECT_EQ(std::get<1>(g_traces[0]), L"p != 0 in a.cpp:12");
    EXPECT_NE(std::get<2>(g_traces[0]), "a.cpp");  // the location is the assertion routine's own

    g_traces.clear();
    EXPECT_EQ(GLIB_GetAssertHandler(), &GLIB_DefaultAssertHandler);
    testing::internal::CaptureStderr();
    try {
        GLIB_CallAssertHandler(L"( ADMItemRef ) progressBar != 0", "b.cpp", 7);
        FAIL() << "no exception";
    } catch (const GLIB_FatalException& e) {
        EXPECT_EQ(e.GetMessage(), L"( ADMItemRef ) progressBar != 0");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Assertion failed, ( ADMItemRef ) progressBar != 0, file b.cpp, line 7\n");
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(std::get<0>(g_traces[0]), GLIB_TRACE_ASSERT);
    EXPECT_EQ(std::get<1>(g_traces[0]), L"( ADMItemRef ) progressBar != 0 in b.cpp:7");

    static int custom = 0;
    GLIB_AssertHandler mine = [](const wchar_t*, const char*, int) { ++custom; };
    EXPECT_EQ(GLIB_SetAssertHandler(mine), &GLIB_DefaultAssertHandler);
    GLIB_CallAssertHandler(L"x", "c.cpp", 1);
    EXPECT_EQ(custom, 1);
    EXPECT_EQ(GLIB_SetAssertHandler(nullptr), mine);
    EXPECT_EQ(GLIB_GetAssertHandler(), &GLIB_DefaultAssertHandler);
}

TEST(GLIB_DefaultTraceHandler, PlainLineWithoutTerminal) {
    struct Case {
        int level;
        const wchar_t* text;
        const char* expected;
    };
    const Case cases[] = {
        {0, L"dead", "FATAL: f.cpp(1): dead\n"},     {1, L"a", "ASSERT: f.cpp(1): a\n"},
        {2, L"e", "ERROR: f.cpp(1): e\n"},           {3, L"w", "WARNING: f.cpp(1): w\n"},
        {4, L"t", "TRACE: f.cpp(1): t\n"},           {5, L"d", "DEBUG: f.cpp(1): d\n"},
        {6, L"i", "INFO: f.cpp(1): i\n"},            {9, L"nine", "INFO: f.cpp(1): nine\n"},
        {-1, L"", "INFO: f.cpp(1): \n"},             {3, L"\u20ac\u4e00", "WARNING: f.cpp(1): \x80?\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        GLIB_DefaultTraceHandler(c.level, c.text, "f.cpp", 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.level;
    }
}

// On a terminal the line is coloured by level and the colour is reset after.
TEST(GLIB_DefaultTraceHandler, ColouredOnTerminal) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    std::fflush(stderr);
    std::cerr.flush();
    int saved = dup(STDERR_FILENO);
    dup2(slave, STDERR_FILENO);
    GLIB_DefaultTraceHandler(9, L"green", "f.cpp", 2);
    GLIB_DefaultTraceHandler(3, L"yellow", "f.cpp", 3);
    std::cerr.flush();
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(slave);
    std::string got;
    char buf[512];
    fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    close(master);
    EXPECT_NE(got.find("\033[92mINFO: f.cpp(2): green"), std::string::npos) << got;
    EXPECT_NE(got.find("\033[93mWARNING: f.cpp(3): yellow"), std::string::npos) << got;
    EXPECT_NE(got.find("\033[0m"), std::string::npos) << got;
}

}  // namespace

}  // namespace GLIB_GlobalsTest_cases
