/*
 * Checks how a user message travels from GLIB_SendUserMessage to the registered callbacks, or to
 * the default callback when none is registered. Collectors append what they receive to one shared
 * list, which shows both the content and the order of the calls, while RecordTrace catches what
 * the default callback traces. The registrations are global state, so the fixture saves the
 * globals before each of its tests and writes them back afterwards. Callbacks are registered by
 * plain pointer and must be removed before they are destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

#include "GLIB/DefaultUserMessageCallback.h"
#include "GLIB/GLIB_Globals.h"
#include "GLIB/GLIB_Trace.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "GLIB/GLIB_UserMessageCallbackInstaller.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace GLIB_UserMessageTest_cases {

namespace {

// The defaulted comparison lets whole lists be checked at once. The file name is copied, so a
// record does not depend on the sender's pointer.
struct Received {
    std::string who;
    std::string file;
    int line;
    int severity;
    int code;
    std::vector<std::wstring> parameters;
    bool operator==(const Received&) const = default;
};

class Collector : public GLIB_UserMessageCallback {
public:
    Collector(std::string name, std::vector<Received>& out) : m_name(std::move(name)), m_out(out) {}
    void OnUserMessage(const char* file, int line, int severity, int code,
                       const std::vector<std::wstring>& parameters) override {
        m_out.push_back({m_name, file, line, severity, code, parameters});
        // The hook runs after the record is stored, so a collector whose hook throws still shows
        // up in the list.
        if (hook) hook();
    }
    std::function<void()> hook;

private:
    std::string m_name;
    std::vector<Received>& m_out;
};

// Shared by the tests of this file; SetUp empties it so that no test sees the traces of another.
std::vector<std::tuple<int, std::wstring, std::string, int>> g_traces;
void RecordTrace(int level, const wchar_t* text, const char* file, int line) {
    g_traces.emplace_back(level, text, file ? file : "", line);
}

class UserMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = std::make_unique<GLIB_GlobalsMessage>(GLIB_Globals::Get()->MakeMessage());
        // The tests count registrations from zero, so one left behind elsewhere must stop them
        // here.
        ASSERT_TRUE(GLIB_Globals::Get()->GetUserMessageCallbacks().empty());
        g_traces.clear();
    }
    // The tests that set a trace handler do not undo it themselves; writing the saved state back
    // is the one cleanup they have.
    void TearDown() override { GLIB_Globals::Get()->CopyFrom(*m_saved); }
    std::unique_ptr<GLIB_GlobalsMessage> m_saved;
};

TEST_F(UserMessageTest, DefaultCallbackTracesLocalizedText) {
    testing::internal::CaptureStderr();
    GLIB_SendUserMessage("m.cpp", 40, GLIB_USER_MESSAGE_INFORMATION, 1566035);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "INFO: m.cpp(40): ( code = 1566035 )\n");

    GLIB_SetTraceHandler(RecordTrace);
    GLIB_SendUserMessage("m.cpp", 41, GLIB_USER_MESSAGE_WARNING, 1566001, {L"3", L"", L"caf\u00e9"});
    GLIB_SendUserMessage("m.cpp", 42, GLIB_USER_MESSAGE_ERROR, 1566002);
    ASSERT_EQ(g_traces.size(), 2u);
    // The empty second parameter is left out, but the others keep their index, so param[2] follows
    // param[0].
    EXPECT_EQ(g_traces[0], std::make_tuple(GLIB_TRACE_WARNING,
                                           std::wstring(L"( code = 1566001; param[0] = '3'; param[2] = 'caf\u00e9' )"),
                                           std::string("m.cpp"), 41));
    EXPECT_EQ(std::get<0>(g_traces[1]), GLIB_TRACE_ERROR);

    // An invalid severity is fatal in the default callback.
    EXPECT_THROW(GLIB_SendUserMessage("m.cpp", 43, 3, 1566003), GLIB_FatalException);
    // The trace is written before the exception leaves, so the fatal line is the last one
    // recorded.
    EXPECT_EQ(std::get<1>(g_traces.back()), L"Invalid user message severity");
    EXPECT_EQ(std::get<0>(g_traces.back()), GLIB_TRACE_FATAL);
}

TEST_F(UserMessageTest, RegisteredCallbacksReceiveInOrderUnchanged) {
    std::vector<Received> got;
    Collector a("a", got), b("b", got);
    // Declared after the collectors, the installers are destroyed first and so unregister them
    // while they still exist.
    GLIB_UserMessageCallbackInstaller ia(&a);
    GLIB_UserMessageCallbackInstaller ib(&b);
    GLIB_SetTraceHandler(RecordTrace);
    GLIB_SendUserMessage("s.cpp", 7, 3, 99, {L"p"});  // severity 3 passed on as is
    std::vector<Received> expected = {{"a", "s.cpp", 7, 3, 99, {L"p"}}, {"b", "s.cpp", 7, 3, 99, {L"p"}}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(g_traces.empty());  // the default callback received nothing
}

TEST_F(UserMessageTest, InstallerRemovesExactlyOneRegistration) {
    std::vector<Received> got;
    Collector a("a", got);
    GLIB_AddUserMessageCallback(&a);
    {
        GLIB_UserMessageCallbackInstaller install(&a);
        EXPECT_EQ(GLIB_Globals::Get()->GetUserMessageCallbacks().size(), 2u);
        GLIB_SendUserMessage("f", 1, 2, 1);
        // The list holds two records because the same pointer may be registered twice. When the
        // installer goes, it takes away one registration and leaves the other.
        EXPECT_EQ(got.size(), 2u);  // registered twice: called twice
    }
    EXPECT_EQ(GLIB_Globals::Get()->GetUserMessageCallbacks().size(), 1u);
    GLIB_RemoveUserMessageCallback(&a);
    EXPECT_TRUE(GLIB_Globals::Get()->GetUserMessageCallbacks().empty());
}

TEST_F(UserMessageTest, ChangesWhileSending) {
    std::vector<Received> got;
    Collector a("a", got), late("late", got);
    auto b = std::make_unique<Collector>("b", got);
    auto c = std::make_unique<Collector>("c", got);
    GLIB_AddUserMessageCallback(&a);
    GLIB_AddUserMessageCallback(b.get());
    GLIB_AddUserMessageCallback(c.get());
    // a adds a callback (not called for this message) and removes and
    // destroys c (never called afterwards).
    a.hook = [&] {
        // c is empty after the first message, so the second does not add the late collector again.
        if (c) {
            GLIB_AddUserMessageCallback(&late);
            GLIB_RemoveUserMessageCallback(c.get());
            c.reset();
        }
    };
    GLIB_SendUserMessage("f", 1, 1, 5);
    // The late collector was added too late for this message and c was gone before its turn. A
    // send must therefore not walk blindly over a list copied at its start, or it would call a
    // destroyed object.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].who, "a");
    EXPECT_EQ(got[1].who, "b");
    got.clear();
    GLIB_SendUserMessage("f", 2, 1, 6);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].who, "late");

    // An exception from a callback reaches the sender; later callbacks miss
    // that message.
    got.clear();
    b->hook = [] { throw std::runtime_error("collector failed"); };
    EXPECT_THROW(GLIB_SendUserMessage("f", 3, 0, 7), std::runtime_error);
    // The records are those of a and b; the late collector stands behind b and is not reached.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].who, "b");
    // The collectors are destroyed when the test body ends, before TearDown runs, so without these
    // calls the globals would hold dangling pointers in between.
    GLIB_RemoveUserMessageCallback(&a);
    GLIB_RemoveUserMessageCallback(b.get());
    GLIB_RemoveUserMessageCallback(&late);
}

TEST(GLIB_UserMessageCallback, BaseDoesNothingAndDefaultIsOneInstance) {
    GLIB_UserMessageCallback base;
    base.Send("f", 1, 0, 1, {});
    EXPECT_EQ(GLIB_GetDefaultUserMessageCallback(), GLIB_GetDefaultUserMessageCallback());
    EXPECT_NE(dynamic_cast<DefaultUserMessageCallback*>(GLIB_GetDefaultUserMessageCallback()), nullptr);
}

}  // namespace

}  // namespace GLIB_UserMessageTest_cases
