/*
 * Checks CMap handling from the bottom up: first the arithmetic, order and printed form of codes
 * and values, then lookups in a map filled by hand, then maps filled by parsing CMap text. The
 * parser tests wrap a fragment in the standard PostScript frame, parse it into a map, and compare
 * either lookups or the exact error message. Tests of usecmap write small CMap files into a
 * temporary folder and reach them by name through a resource context. The last test reads CMaps
 * installed on the machine and is skipped when they are absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "FONT/FONT_CMap.h"
#include "FONT/FONT_CMapParser.h"
#include "FONT_TestUtil.h"
#include "GLOB/GLOB_ObjectType.h"
#include "WIN32/WIN32_Registry.h"

namespace {

using Code = FONT_CMap::Code;
using Value = FONT_CMap::CIDValue;

// A literal passed here is cut at its first zero byte by the conversion to std::string, so codes
// that contain 00 must be passed as std::string(literal, length).
Code C(const std::string& bytes) { return Code::FromBytes(bytes); }

std::string Hex(const Code& c) {
    std::ostringstream os;
    c.WriteHex(os);
    return os.str();
}

// The printed form depends on the kind of value: a string prints as hex in angle brackets, a name
// without its slash, an integer in decimal.
std::string Text(const Value& v) {
    std::ostringstream os;
    v.Write(os);
    return os.str();
}

// Parses a CMap given as text; the message of a failed parse.
bool ParseText(const std::string& text, FONT_CMap& map, std::string* message = nullptr,
               const FONT_ResourceContext& context = FONT_ResourceContext()) {
    // A new parser for each call, so no state passes from one text to the next; tests about
    // reusing a parser create their own.
    FONT_CMapParser parser(context);
    bool ok = parser.Parse(GLOB_StreamData(text), map);
    if (message) *message = parser.GetErrorMessage();
    return ok;
}

// The frame opens two dictionaries, which the two closing "end" operators take off again. The body
// lands between begincmap and endcmap, so an operator in it is judged as part of an open CMap.
std::string Body(const std::string& body) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n" + body +
           "\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// Members are built before the constructor body runs and destroyed after the destructor body, so
// the trace capture exists around both changes of the registry file. The path is set before the
// test body, and so before any resource context made there.
class FONT_NoRegistry : public ::testing::Test {
protected:
    FONT_NoRegistry() { WIN32_SetRegistryFile("/no/such/host-config.ini"); }
    ~FONT_NoRegistry() override { WIN32_SetRegistryFile(""); }
    GLOB_TraceCapture m_capture;
};

}  // namespace

TEST(FONT_CMapCode, OrderValueAndHex) {
    // Length is compared before content: the one-byte FF sorts before the two-byte 0000, although
    // its byte is larger.
    EXPECT_TRUE(Code(static_cast<unsigned char>(0xFF)) < C(std::string("\x00\x00", 2)));
    EXPECT_TRUE(C("\x81\x40") < C("\x81\x41"));
    // A 16-bit number always becomes two bytes, high byte first, so 0x41 equals 00 41 and not the
    // single byte 41.
    EXPECT_EQ(C(std::string("\x00\x41", 2)), Code(static_cast<std::uint16_t>(0x41)));
    EXPECT_EQ(C("\x12\x34\x56\x78").ToDWord(), 0x12345678u);
    EXPECT_EQ(Code().ToDWord(), 0u);
    // Four bytes are the most that fit a DWord; the fifth makes the conversion throw instead of
    // dropping a byte.
    GLOB_EXPECT_THROW_MSG(C("\x01\x02\x03\x04\x05").ToDWord(), 1170002,
                          "The CID string code <0102030405> cannot be converted to a DWord");
    // Codes may grow beyond four bytes by appending; only the conversion to a number is limited.
    Code c(static_cast<unsigned char>(0x81));
    for (int b : {0x40, 0x01, 0x02, 0x03, 0x04}) c.AppendByte(static_cast<unsigned char>(b));
    EXPECT_EQ(Hex(c), "<814001020304>");
    Code d = C(std::string("\x00\xFF", 2));
    // The carry moves into the byte before it and the length stays: 00 FF plus 1 is 01 00.
    d.Add(1);
    EXPECT_EQ(Hex(d), "<0100>");
}

TEST(FONT_CMapValue, KindsAndArithmetic) {
    Value s = Value::FromString(std::string("\x00\x41", 2));
    EXPECT_EQ(s.GetText().size(), 2u);  // not cut at the zero byte
    EXPECT_EQ(Text(s), "<0041>");
    s.Add(1);
    EXPECT_EQ(Text(s), "<0042>");
    Value f = Value::FromString(std::string("\x00\xFF", 2));
    f.Add(1);
    EXPECT_EQ(Text(f), "<0100>");
    // A name has no successor, so adding to it leaves it unchanged.
    Value n = Value::FromName("A");
    n.Add(3);
    EXPECT_EQ(Text(n), "A");
    Value i(633);
    i.Add(1);
    EXPECT_EQ(i.GetInteger(), 634);
    EXPECT_EQ(Text(i), "634");
    // The default value equals CID 0, so a lookup that finds nothing looks the same as one that
    // finds CID 0.
    EXPECT_EQ(Value(), Value(0));
    // The kind takes part in equality, not just the text.
    EXPECT_NE(Value::FromName("A"), Value::FromString("A"));
}

TEST(FONT_CMap, CodeSpaceAndLookups) {
    FONT_CMap map;
    EXPECT_FALSE(map.IsInCodeSpace(C("A")));
    EXPECT_EQ(map.Lookup(C("A")), Value());
    map.AddCodeSpaceRange(C(std::string("\x00", 1)), C("\x80"));
    map.AddCodeSpaceRange(C("\x81\x40"), C("\x9F\xFC"));
    // Values in a mapping range count up with the code: 81 40 gives 633, so 81 41 gives 634.
    map.AddMappingRange(C("\x81\x40"), C("\x81\x7E"), Value(633));
    // In a notdef range the value does not count up: code 10 yields 1, not 1 + 16.
    map.AddNotdefRange(C(std::string("\x00", 1)), C("\x1F"), Value(1));
    map.AddNotdefMapping(C("\x81\x7F"), Value(2));
    // The byte 81 lies just above the one-byte range 00 to 80, and the other range takes only
    // two-byte codes.
    EXPECT_FALSE(map.IsInCodeSpace(C("\x81")));
    EXPECT_TRUE(map.IsInCodeSpace(C("\x81\x40")));
    // The length must match as well: 00 alone is a valid code, but 00 41 is no two-byte code of
    // this map.
    EXPECT_FALSE(map.IsInCodeSpace(C(std::string("\x00\x41", 2))));
    EXPECT_EQ(map.Lookup(C("\x81\x40")), Value(633));
    EXPECT_EQ(map.Lookup(C("\x81\x41")), Value(634));
    EXPECT_EQ(map.Lookup(C("\x81\x7F")), Value(2));
    EXPECT_EQ(map.Lookup(C("\x10")), Value(1));
    EXPECT_EQ(map.Lookup(C("\x41")), Value(0));
}

TEST_F(FONT_NoRegistry, ParsesEmbeddedCMaps) {
    FONT_CMap map;
    std::string message;
    // Text without any CMap operators, even empty text, parses successfully and just leaves the
    // map without a code space.
    EXPECT_TRUE(ParseText("", map, &message));
    EXPECT_TRUE(ParseText("/Foo 1 def", map));
    EXPECT_FALSE(map.HasCodeSpace());
    ASSERT_TRUE(ParseText(Body("/CMapName /Test-H def\n/WMode 1 def\n"
                               "/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Identity) def "
                               "/Supplement 0 def end def\n"
                               "2 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                               "1 begincidrange <0000> <FFFF> 0 endcidrange\n"
                               "2 beginbfchar <0041> (AB) <0042> /bee endbfchar\n"
                               "1 beginbfrange <0050> <0053> /p /q /r /s endbfrange\n"),
                          map, &message))
        << message;
    GLOB_Object dict = map.GetDictionary();
    EXPECT_EQ(dict.GetName(std::string("CMapName")), "Test-H");
    EXPECT_EQ(dict.GetInteger(std::string("WMode")), 1);
    EXPECT_EQ(dict.Get("CIDSystemInfo").GetString(std::string("Ordering")), "Identity");
    // The code 00 41 is also covered by the cidrange over 0000 to FFFF, which would give 0x41; the
    // later bfchar entry wins.
    EXPECT_EQ(map.Lookup(C(std::string("\x00\x41", 2))), Value::FromString("AB"));
    EXPECT_EQ(map.Lookup(C(std::string("\x00\x42", 2))), Value::FromName("bee"));
    // The names listed after the range are dealt out in code order, so 51, the second code from
    // 50, gets the second name.
    EXPECT_EQ(map.Lookup(C(std::string("\x00\x51", 2))), Value::FromName("q"));
    EXPECT_EQ(map.Lookup(C(std::string("\x12\x34", 2))), Value(0x1234));
}

TEST_F(FONT_NoRegistry, ErrorTexts) {
    struct Case {
        std::string body;
        std::string message;
    } cases[] = {
        {"1 begincidchar <01> endcidchar", "Wrong number of operands for operator begincidchar: 1\n"},
        {"1 beginbfchar 65 <01> endbfchar", "Illegal code operand for operator beginbfchar: 65\n"},
        {"1 beginbfrange <00> <01> [1 2] endbfrange", "Illegal cid operand for operator beginbfrange: [ 1 2 ]\n"},
        {"1 begincodespacerange <00> <FF> endcidrange", "Illegal operator: endcidrange\n"},
        {"begincmap", "Illegal operator: begincmap\n"},
        {"1 beginbfrange <00> <02> /a /b 5 endbfrange", "Wrong number of operands for operator beginbfrange: 5\n"},
        {"dict", "Wrong number of operands for operator dict: 0\n"},
        {"(x) 3 dict", "Illegal operand for operator dict: x\n"},
        {"def", "Internal object stack error for operator def\n"},
        {"foo", "Illegal operator: foo\n"},
    };
    // The whole message is compared, including the closing newline, so a changed wording in the
    // parser must be changed in the table too.
    for (const Case& c : cases) {
        FONT_CMap map;
        std::string message;
        EXPECT_FALSE(ParseText(Body(c.body), map, &message)) << c.body;
        EXPECT_EQ(message, c.message) << c.body;
    }
    FONT_CMap map;
    std::string message;
    // Here the first CMap is already closed by endcmap, which gives a different message from the
    // begincmap inside an open CMap in the table above.
    EXPECT_FALSE(ParseText(Body("") + "begincmap", map, &message));
    EXPECT_EQ(message, "Operator begincmap is used to defined more than 1 CMap.\n");
    // The input ends inside a hex string. Only the failure and the closing newline are checked,
    // not the wording.
    EXPECT_FALSE(ParseText("begincmap 1 begincodespacerange <00> <FF> endcodespacerange <00", map, &message));
    EXPECT_EQ(message.back(), '\n');
    // Entries before an error stay.
    EXPECT_FALSE(ParseText(Body("1 begincodespacerange <00> <FF> endcodespacerange foo"), map, &message));
    EXPECT_TRUE(map.IsInCodeSpace(C("A")));
}

TEST_F(FONT_NoRegistry, UseCMapFindsParentsAndStopsCycles) {
    FONT_TempDir dir;
    FONT_WriteFile(dir.File("Parent"), Body("1 begincodespacerange <00> <FF> endcodespacerange\n"
                                            "1 begincidrange <00> <FF> 100 endcidrange"));
    FONT_WriteFile(dir.File("Loop-A"), Body("/Loop-B usecmap"));
    FONT_WriteFile(dir.File("Loop-B"), Body("/Loop-A usecmap"));
    FONT_WriteFile(dir.File("Self"), Body("/Self usecmap"));
    FONT_ResourceContext context;
    context.AddCMapFolder(GFIL_CreateFileSpec(dir.Path()));
    FONT_CMap map;
    std::string message;
    ASSERT_TRUE(ParseText(Body("/Parent usecmap 1 begincidchar <41> 7 endcidchar"), map, &message, context)) << message;
    EXPECT_EQ(map.Lookup(C("A")), Value(7));   // the child's own value wins
    // Inherited from the parent, whose range starts at 100 for code 00: B is 0x42, or 66, hence
    // 166.
    EXPECT_EQ(map.Lookup(C("B")), Value(166));
    FONT_CMapParser parser(context);
    EXPECT_FALSE(parser.ParseNamed("Self", map));
    EXPECT_EQ(parser.GetErrorMessage(),
              "Failed to parse child CMap Self: The CMap Self uses itself through usecmap\n\n");
    // The cycle shows up only one CMap further down, so its text is searched for inside the
    // messages wrapped around it.
    EXPECT_FALSE(parser.ParseNamed("Loop-A", map));
    EXPECT_NE(parser.GetErrorMessage().find("The CMap Loop-A uses itself through usecmap"), std::string::npos);
    EXPECT_FALSE(ParseText(Body("/Nowhere usecmap"), map, &message, context));
    // The message lists the search path, which holds the temporary folder, so the expected text is
    // built from the context itself.
    std::ostringstream paths;
    context.Dump(paths);
    EXPECT_EQ(message, "Failed to parse child CMap Nowhere: Failed to locate CMap Nowhere on resource search path: " +
                           paths.str() + "\n\n");
    // A name from a file is never a path.
    EXPECT_FALSE(parser.ParseNamed("../" + std::filesystem::path(dir.Path()).filename().string() + "/Parent", map));
}

// The names along a usecmap chain belong to one parse: a parser that read a
// CMap by name before, or many CMaps, still follows usecmap to it, while
// chains that lead back to themselves or run deeper than the limit fail
// however often the parser was used.
TEST_F(FONT_NoRegistry, UseCMapChainIsPerParse) {
    FONT_TempDir dir;
    // Deep-0 to Deep-15 each use the next one and Deep-16 ends the chain. With a limit of 16,
    // starting at Deep-1 gives 16 CMaps and just fits, while Deep-0 gives 17. The messages
    // expected below spell out 16 and must follow any change of the limit.
    const int deepest = FONT_CMapParser::kMaxUseDepth;
    for (int i = 0; i < deepest; ++i)
        FONT_WriteFile(dir.File("Deep-" + std::to_string(i)), Body("/Deep-" + std::to_string(i + 1) + " usecmap"));
    FONT_WriteFile(dir.File("Deep-" + std::to_string(deepest)),
                   Body("1 begincodespacerange <00> <FF> endcodespacerange"));
    FONT_WriteFile(dir.File("Self"), Body("/Self usecmap"));
    FONT_ResourceContext context;
    context.AddCMapFolder(GFIL_CreateFileSpec(std::string(VORN_TEST_DATA) + "/fonts/cmaps"));
    context.AddCMapFolder(GFIL_CreateFileSpec(dir.Path()));

    FONT_CMapParser parser(context);
    FONT_CMap map;
    ASSERT_TRUE(parser.ParseNamed("Base-H", map)) << parser.GetErrorMessage();
    EXPECT_EQ(map.Lookup(C("A")), Value(165));
    // The same parser, on a CMap that uses the one it read by name before.
    FONT_CMap user;
    // If the name Base-H were still noted from the parse before, this usecmap would be mistaken
    // for a cycle.
    ASSERT_TRUE(parser.Parse(GLOB_StreamData(Body("/Base-H usecmap 1 begincidchar <42> 7 endcidchar")), user))
        << parser.GetErrorMessage();
    EXPECT_EQ(user.Lookup(C("A")), Value(165));
    EXPECT_EQ(user.Lookup(C("B")), Value(7));
    // More named parses than the depth limit, then a usecmap.
    for (int i = 1; i <= deepest; ++i)
        ASSERT_TRUE(parser.ParseNamed("Deep-" + std::to_string(i), map)) << i << ": " << parser.GetErrorMessage();
    ASSERT_TRUE(parser.Parse(GLOB_StreamData(Body("/Base-H usecmap")), user)) << parser.GetErrorMessage();

    // Real cycles and chains one CMap too deep fail every time, and leave the
    // parser usable for the next CMap.
    struct Case {
        const char* name;
        const char* message;  // part of the message; empty when the parse succeeds
    };
    // Failures and successes alternate on purpose: Deep-1 uses the full depth, so it would fail if
    // a failed parse before it had left even one name on the chain.
    const Case cases[] = {
        {"Self", "The CMap Self uses itself through usecmap"},
        {"Deep-1", ""},
        {"Deep-0", "The usecmap chain of CMap Deep-16 is deeper than 16 CMaps"},
        {"Self", "The CMap Self uses itself through usecmap"},
        {"Deep-0", "The usecmap chain of CMap Deep-16 is deeper than 16 CMaps"},
        {"Deep-1", ""},
        {"Base-H", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ok = parser.ParseNamed(c.name, map);
        EXPECT_EQ(ok, *c.message == 0) << parser.GetErrorMessage();
        if (!ok) {
            EXPECT_NE(parser.GetErrorMessage().find(c.message), std::string::npos) << parser.GetErrorMessage();
        }
    }
}

// The CMaps of poppler-data parse, found through the default configuration
// (a fifth of them, for time; the font-rearranging CMaps, which combine fonts
// with "usefont" and are no character encodings, are left out).
TEST(FONT_CMapParser, ParsesInstalledCMaps) {
    const std::string folder = "/usr/share/poppler/cMap";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "poppler-data is not installed";
    if (std::getenv("VORN_HOST_CONFIG")) GTEST_SKIP() << "another host configuration is in use";
    FONT_ResourceContext context;
    int parsed = 0, seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // Counts regular files only and takes numbers 0, 5, 10 and so on. Directory order is
        // unspecified, so the sample can differ between machines.
        if (seen++ % 5 != 0) continue;
        if (FONT_ReadFile(entry.path().string()).find("usefont") != std::string::npos) continue;
        FONT_CMapParser parser(context);
        FONT_CMap map;
        // Only the bare file name is passed on, so this tests the search through the context as
        // well as the parsing.
        EXPECT_TRUE(parser.ParseNamed(entry.path().filename().string(), map))
            << entry.path() << ": " << parser.GetErrorMessage();
        ++parsed;
    }
    // Keeps the test from passing when the loop found few or no files to parse.
    EXPECT_GT(parsed, 40);
    FONT_CMapParser parser(context);
    FONT_CMap map;
    // Checked by name, because the sample above may not include them.
    ASSERT_TRUE(parser.ParseNamed("UniJIS-UCS2-H", map));
    EXPECT_EQ(map.GetDictionary().Get("CIDSystemInfo").GetString(std::string("Ordering")), "Japan1");
    EXPECT_EQ(map.Lookup(C(std::string("\x00\x41", 2))), Value(34));  // 'A' in Adobe-Japan1
    ASSERT_TRUE(parser.ParseNamed("90ms-RKSJ-H", map));
    EXPECT_TRUE(map.IsInCodeSpace(C("\x81\x40")));
    // 81 is only the first byte of two-byte codes here, so alone it is incomplete.
    EXPECT_FALSE(map.IsInCodeSpace(C("\x81")));
    EXPECT_EQ(map.Lookup(C("\x81\x40")), Value(633));
}
