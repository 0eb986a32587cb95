/*
 * Follows trace text from XCHG_TraceSink and XCHG_DebugPrintf to the host's debug window and to
 * Debug.log in the test's config folder. Text without a line break waits in a pending buffer until
 * a break comes or the line is full. The fixture switches the debug window on before it starts the
 * plug-in; the last test leaves that out and expects no output at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "UI/UI_App.h"
#include "XCHG_TestSupport.h"

namespace {

class XCHG_TraceLogTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        UI_App::EnableDebugWindow(true);
        Start(m_plugin);
    }
    // The debug window's lines without their time stamps.
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        // Drops a stamp such as "12:34:56.789" and the space after it, 13 characters; substr would
        // throw on a shorter line.
        for (const auto& line : UI_App::GetDebugLines()) texts.push_back(line.substr(13));
        return texts;
    }
    XCHG_TestPlugin m_plugin;
};

TEST_F(XCHG_TraceLogTest, ATraceLineHasItsLevelFileAndLineInFixedColumns) {
    ASSERT_NE(nullptr, XCHG_DebugWindowHFT);
    XCHG_TraceSink(3, L"x", "a.cpp", 7);
    ASSERT_EQ(1u, Texts().size());
    // The columns are 9 characters for the level word, 35 for the file name (5 of a.cpp and 30
    // blanks) and at least 3 for the line number.
    EXPECT_EQ("Warning  a.cpp" + std::string(30, ' ') + " line   7:x", Texts()[0]);
    // Level words, cut file names and long lines.
    struct Case {
        int level;
        const char* file;
        int line;
        const char* start;
    };
    // Levels 0 to 2 share one word, and a level without a word of its own, such as 9, reads as
    // Debug.
    const Case cases[] = {
        {0, "f", 1, "Error    f"}, {1, "f", 1, "Error    f"}, {2, "f", 1, "Error    f"},
        {4, "f", 1, "Trace    f"}, {5, "f", 1, "Debug    f"}, {6, "f", 1, "Info     f"},
        {9, "f", 1, "Debug    f"},
    };
    for (const Case& c : cases) {
        XCHG_TraceSink(c.level, L"t", c.file, c.line);
        EXPECT_EQ(0u, Texts().back().rfind(c.start, 0)) << c.level;
    }
    // The file name is cut to its 35 columns, but a long line number widens its column instead of
    // losing digits.
    XCHG_TraceSink(2, L"t", std::string(50, 'p').c_str(), 12345);
    EXPECT_EQ("Error    " + std::string(35, 'p') + " line 12345:t", Texts().back());
    // The prefix takes 54 characters, so 457 of the 1000 fit into the buffer; 510 characters go
    // out as a line and one w stays pending.
    XCHG_TraceSink(2, std::wstring(1000, L'w').c_str(), "f", 1);
    EXPECT_EQ(510u, Texts().back().size());
    // The sink's buffer holds 511 characters; what is cut includes the line break.
    EXPECT_EQ(std::string(1, 'w'), XCHG_GetPendingTraceLine().substr(0, 1));
}

TEST_F(XCHG_TraceLogTest, TheSplitterEmitsLinesOfAtMost510Characters) {
    std::string half(500, 'a');
    XCHG_DebugPrintf("%s", half.c_str());
    EXPECT_TRUE(Texts().empty());
    // Together 1000 characters: 510 leave as a full line and 490 wait. The first break below ends
    // those 490, the second gives an empty line.
    XCHG_DebugPrintf("%s", half.c_str());
    ASSERT_EQ(1u, Texts().size());
    EXPECT_EQ(std::string(510, 'a'), Texts()[0]);
    EXPECT_EQ(490u, XCHG_GetPendingTraceLine().size());
    XCHG_DebugPrintf("\n\n");
    ASSERT_EQ(3u, Texts().size());
    EXPECT_EQ(std::string(490, 'a'), Texts()[1]);
    EXPECT_EQ("", Texts()[2]);
}

TEST_F(XCHG_TraceLogTest, LinesGoToDebugLogWithTimeStampAndIndent) {
    // Twelve steps in give 20 blanks of indent, as the 21 in the pattern include the one after the
    // stamp, so the depth is capped. Thirteen steps out go below zero and must print without
    // indent.
    for (int i = 0; i < 12; ++i) XCHG_TraceIndentIn();
    XCHG_DebugPrintf("deep\n");
    for (int i = 0; i < 13; ++i) XCHG_TraceIndentOut();
    XCHG_DebugPrintf("negative\n");
    std::string path = XCHG_GetDebugLogPath();
    EXPECT_EQ(ConfigFolder() + "/XchgTest/Debug.log", path);
    std::string log = XCHG_ReadFile(path);
    std::regex line1("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} {21}deep\r\n");
    EXPECT_TRUE(std::regex_search(log, line1)) << log;
    EXPECT_NE(std::string::npos, log.find(" negative\r\n"));
    EXPECT_EQ(std::string::npos, log.find("  negative"));
}

TEST_F(XCHG_TraceLogTest, TheLogIsKeptBelowItsLimit) {
    XCHG_SetDebugLogLimit(1000);
    // Each line takes 83 bytes in the file, about 4150 in all, so the log must roll over to the
    // ".1" file several times. The newest line has to be in the current file.
    for (int i = 0; i < 50; ++i) XCHG_DebugPrintf("line %02d %s\n", i, std::string(60, 'z').c_str());
    std::string path = XCHG_GetDebugLogPath();
    EXPECT_LE(std::filesystem::file_size(path), 1000u);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), 1000u);
    EXPECT_NE(std::string::npos, XCHG_ReadFile(path).find("line 49"));
}

TEST_F(XCHG_Fixture, WithoutTheDebugWindowNothingIsWritten) {
    XCHG_TestPlugin plugin;
    Start(plugin);
    EXPECT_EQ(nullptr, XCHG_DebugWindowHFT);
    XCHG_DebugPrintf("nothing\n");
    XCHG_TraceSink(2, L"nothing", "f", 1);
    EXPECT_EQ("", XCHG_GetDebugLogPath());
    EXPECT_FALSE(std::filesystem::exists(ConfigFolder() + "/XchgTest"));
    EXPECT_TRUE(UI_App::GetDebugLines().empty());
}

}  // namespace
