/*
 * Drives the lexer over short texts and compares token types, values, source texts, error messages
 * and offsets with expected ones. The caller runs Step() and then looks at GetTokenType():
 * MoreData means no token is complete yet and Step() must run again, while EndOfData ends the
 * loop. A lexing failure comes out of Step() as a GLIB_Exception and holds until Restart(). The
 * table tests lex whole strings; the window tests feed the same text in slices of a few bytes and
 * demand the results the whole string gives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GLOB/GLOB_CharClass.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_StreamLexer.h"
#include "GLOB/iGLOB_StreamDataLexerSource.h"
#include "GLOB_TestUtil.h"

namespace {

// One token as plain data. The value is kept as text whatever the type, so the tables can be
// written as literals and compared with ==.
struct Tok {
    int type;
    std::string value;  // name or string bytes, symbol/comment text, or number text
    friend bool operator==(const Tok& a, const Tok& b) { return a.type == b.type && a.value == b.value; }
};

// GoogleTest finds this operator by argument-dependent lookup when it prints a failed comparison,
// so it has to stay in the namespace of Tok.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << GLOB_StreamLexer::TokenTypeName(t.type) << ":" << t.value;
}

std::vector<Tok> Lex(const std::string& text) {
    GLOB_StreamLexer lexer(text);
    std::vector<Tok> out;
    // The bound keeps a lexer that never reports the end from hanging the run; the tokens gathered
    // so far are then returned and the comparison fails. A lexing error is not caught here and
    // fails the calling test.
    for (int guard = 0; guard < 100000; ++guard) {
        lexer.Step();
        auto t = lexer.GetTokenType();
        if (t == GLOB_StreamLexer::MoreData) continue;
        if (t == GLOB_StreamLexer::EndOfData) break;
        std::string v;
        switch (t) {
            case GLOB_StreamLexer::Name:
                v = lexer.GetName();
                break;
            case GLOB_StreamLexer::String:
                v = lexer.GetString();
                break;
            case GLOB_StreamLexer::Integer:
                v = std::to_string(lexer.GetInteger());
                break;
            case GLOB_StreamLexer::Fixed: {
                // Default stream formatting gives six significant digits and drops trailing zeros,
                // so "3." becomes "3". A negative zero would print as "-0"; the expected "0" for
                // "-0.0" therefore also checks that the lexer yields a positive zero.
                std::ostringstream os;
                os << lexer.GetReal();
                v = os.str();
                break;
            }
            case GLOB_StreamLexer::Boolean:
                v = lexer.GetBoolean() ? "true" : "false";
                break;
            // Symbols, comments, brackets and null have no separate value here, so their source
            // text stands for them.
            default:
                v = lexer.GetTokenText();
        }
        out.push_back({t, v});
    }
    return out;
}

// The message of the lexing error a text gives.
std::string LexError(const std::string& text, std::vector<std::wstring>* params = nullptr) {
    GLOB_StreamLexer lexer(text);
    try {
        // Tokens before the failure are passed over, so a text may start with valid ones: "a \f"
        // fails only after the symbol and the space have been read.
        for (int guard = 0; guard < 100000; ++guard) {
            lexer.Step();
            if (lexer.GetTokenType() == GLOB_StreamLexer::EndOfData) return "(no error)";
        }
    } catch (const GLIB_Exception& e) {
        // These checks do not throw, so the message is still returned and compared by the caller
        // even when the code or the error flag is wrong.
        EXPECT_EQ(e.GetCode(), 1151043);
        EXPECT_TRUE(lexer.IsInError());
        if (params) *params = e.GetParameters();
        return e.GetDeveloperMessageNarrow();
    }
    // Reached only when the step limit runs out with neither an error nor the end; the text
    // matches no expected message, so the caller's comparison fails.
    return "(no end)";
}

using L = GLOB_StreamLexer;

}  // namespace

TEST(GLOB_StreamLexer, CharClasses) {
    EXPECT_EQ(GLOB_CharClass[' '], 3u);
    EXPECT_EQ(GLOB_CharClass['\f'], 0u);  // FF is not white space
    EXPECT_EQ(GLOB_CharClass[0], 2u);     // NUL is a delimiter
    EXPECT_EQ(GLOB_CharClass['#'], 0u);
    EXPECT_EQ(GLOB_CharClass['7'], 12u);
    EXPECT_EQ(GLOB_CharClass['~'], 4u);
    // The class alone does not decide what a token may hold: byte 200, '\f' and '#' all have class
    // 0 here, yet the next test has '\f' and \xFF inside names and '#' inside a symbol.
    EXPECT_EQ(GLOB_CharClass[200], 0u);
    // The end-of-data code is an index into the same table and has to have an entry of its own; it
    // gets the value NUL has.
    EXPECT_EQ(GLOB_CharClass[GLOB_CharEndOfData], 2u);
}

TEST(GLOB_StreamLexer, Tokens) {
    // Escapes worth tracing: \101 is octal 65, 'A', and \60 is 48, '0'. At most three digits are
    // taken, so \0101 is byte 8 followed by '1', and \777 is 511, of which the low eight bits,
    // 255, remain. An unknown escape such as \q keeps its letter. A backslash before a line end
    // removes that line end, with CR LF counted as one, whereas a bare CR LF inside a string stays
    // as it is.
    struct Case {
        std::string text;
        // In hex strings white space is skipped and a missing last digit counts as 0, so <41 4>
        // gives bytes 41 and 40. In names #20 is a space, and the value ends at an escaped NUL:
        // /A#00B reads as A. A sign alone is the integer 0, and a point alone is the real 0.
        std::vector<Tok> tokens;
    } cases[] = {
        {"", {}},
        {"% a b c", {{L::Comment, "% a b c"}}},
        {"%abc\r\nx", {{L::Comment, "%abc"}, {L::Symbol, "x"}}},
        {"(a(b)c)", {{L::String, "a(b)c"}}},
        {"(a\\)b)", {{L::String, "a)b"}}},
        {"(\\101\\60x)", {{L::String, "A0x"}}},
        {"(a\\\nb)", {{L::String, "ab"}}},
        {"(a\\\r\n\nb)", {{L::String, "a\nb"}}},
        {"(a\r\nb)", {{L::String, "a\r\nb"}}},
        {"(\\b\\f\\n\\r\\t\\q\\\\)", {{L::String, "\b\f\n\r\tq\\"}}},
        {"(\\777)", {{L::String, "\xFF"}}},
        {"(\\0101)", {{L::String, "\x08" "1"}}},
        {"<41 4>", {{L::String, "\x41\x40"}}},
        {"<>", {{L::String, ""}}},
        {"<< >>", {{L::DictBegin, "<<"}, {L::DictEnd, ">>"}}},
        {"/A#20B", {{L::Name, "A B"}}},
        {"/ ", {{L::Name, ""}}},
        {"/A#00B", {{L::Name, "A"}}},
        {"/a\xFF" "b", {{L::Name, "a\xFF" "b"}}},
        {"/a\fb", {{L::Name, "a\fb"}}},
        {"12 +12 -12", {{L::Integer, "12"}, {L::Integer, "12"}, {L::Integer, "-12"}}},
        {"1.5 -.5 3. . -0.0", {{L::Fixed, "1.5"}, {L::Fixed, "-0.5"}, {L::Fixed, "3"}, {L::Fixed, "0"}, {L::Fixed, "0"}}},
        {"+ -", {{L::Integer, "0"}, {L::Integer, "0"}}},
        {"true false null truex nul", {{L::Boolean, "true"}, {L::Boolean, "false"}, {L::Null, "null"}, {L::Symbol, "truex"}, {L::Symbol, "nul"}}},
        {"BT/F1", {{L::Symbol, "BT"}, {L::Name, "F1"}}},
        {"[1 2]", {{L::ArrayBegin, "["}, {L::Integer, "1"}, {L::Integer, "2"}, {L::ArrayEnd, "]"}}},
        {"{ }", {{L::Symbol, "{"}, {L::Symbol, "}"}}},
        {"a#b\"c", {{L::Symbol, "a#b\"c"}}},
    };
    // The lists are compared whole, so an extra or missing token fails as well as a wrong one; the
    // empty text must give no token.
    for (const auto& c : cases) EXPECT_EQ(Lex(c.text), c.tokens) << c.text;
}

TEST(GLOB_StreamLexer, NumberLimits) {
    GLOB_StreamLexer a("0.1234567891 0.123456789");
    // Step() has to run at least once before a token exists, hence do-while; the loop stops at the
    // first result other than MoreData.
    do a.Step(); while (a.GetTokenType() == L::MoreData);
    double ten = a.GetReal();
    do a.Step(); while (a.GetTokenType() == L::MoreData);
    // Exact equality is meant: both texts must come down to the same nine decimals, 123456789,
    // before the division, not just to close values.
    EXPECT_EQ(ten, a.GetReal());  // digits past the ninth do not count
    // Integers beyond 32 bits do not overflow: they are read as reals.
    struct Case {
        const char* text;
        int type;
        double value;
    } cases[] = {
        {"2147483647", L::Integer, 2147483647.0},
        {"-2147483648", L::Integer, -2147483648.0},
        {"2147483648", L::Fixed, 2147483648.0},
        {"-99999999999", L::Fixed, -99999999999.0},
        {"12345678901.5", L::Fixed, 12345678901.5},
        {"-0.5", L::Fixed, -0.5},
    };
    // Four hundred nines lie far beyond the largest double, about 1.8e308, so a plain conversion
    // would give infinity; the result must stay finite.
    GLOB_StreamLexer huge(std::string(400, '9'));
    do huge.Step(); while (huge.GetTokenType() == L::MoreData);
    EXPECT_TRUE(std::isfinite(huge.GetReal()));
    for (const auto& c : cases) {
        GLOB_StreamLexer lx(c.text);
        do lx.Step(); while (lx.GetTokenType() == L::MoreData);
        EXPECT_EQ(lx.GetTokenType(), c.type) << c.text;
        // The getter has to match the token type. A 32-bit integer converts to double without
        // loss, so one comparison serves both kinds.
        double got = lx.GetTokenType() == L::Integer ? lx.GetInteger() : lx.GetReal();
        EXPECT_DOUBLE_EQ(got, c.value) << c.text;
    }
}

TEST(GLOB_StreamLexer, NameLengthLimit) {
    // The slash is not counted: 127 bytes of name are accepted. With 128 the slash is at offset 1
    // and the last 'n' at 129, which is the offset the error gives.
    EXPECT_EQ(Lex("/" + std::string(127, 'n')).size(), 1u);
    EXPECT_EQ(LexError("/" + std::string(128, 'n')),
              "Error lexing token in state StateName: unexpected character 'n' at offset 129");
}

TEST(GLOB_StreamLexer, ErrorTexts) {
    // Offsets in messages count from 1, so G in "<12G>" is at 4. StateHexString1 waits for the
    // first digit of a pair and StateHexString2 for the second, which is why "<1G>" names the
    // other state. For "> " the message shows '>' but the offset is 2, that of the byte after it.
    struct Case {
        std::string text;
        // Control bytes and bytes above 127 are printed as escapes, \f by its letter and 0x80 as
        // octal \200. At the end of the data there is no offset: unclosed strings name the missing
        // bracket, and a cut name escape names EndOfData.
        std::string message;
    } cases[] = {
        {"<12G>", "Error lexing token in state StateHexString1: unexpected character 'G' at offset 4 -- Hexadecimal "
                  "string is missing trailing '>'"},
        {"<1G>", "Error lexing token in state StateHexString2: unexpected character 'G' at offset 3 -- Hexadecimal "
                 "string is missing trailing '>'"},
        {"<12", "Error lexing token in state StateHexString1: missing character '>' at end of stream -- Hexadecimal "
                "string is missing trailing '>'"},
        {"<", "Error lexing token in state StateHexString1: missing character '>' at end of stream -- Hexadecimal "
              "string is missing trailing '>'"},
        {"> ", "Error lexing token in state StateAngleRight: unexpected character '>' at offset 2"},
        {">", "Error lexing token in state StateAngleRight: unexpected character '>' at end of stream"},
        {")", "Error lexing token in state StateStart: unexpected character ')' at offset 1"},
        {"a \f", "Error lexing token in state StateStart: unexpected character '\\f' at offset 3"},
        {"\x80", "Error lexing token in state StateStart: unexpected character '\\200' at offset 1"},
        {std::string(1, '\0'), "Error lexing token in state StateStart: unexpected character '\\000' at offset 1"},
        {"1.2.3", "Error lexing token in state StatePosNumberFixed: unexpected character '.' at offset 4"},
        {"-1x", "Error lexing token in state StateNegNumberInteger: unexpected character 'x' at offset 3"},
        {"/a#g", "Error lexing token in state StateNameEscape1: unexpected character 'g' at offset 4"},
        {"/a#4", "Error lexing token in state StateNameEscape2: unexpected character 'EndOfData' at end of stream"},
        {"ab\x01", "Error lexing token in state StateSymbol: unexpected character '\\001' at offset 3"},
        {"(abc", "Error lexing token in state StateString: missing character ')' at end of stream -- String is "
                 "missing trailing ')'"},
        {"(a\\", "Error lexing token in state StateStringEscape1: missing character ')' at end of stream -- String "
                 "is missing trailing ')'"},
        {"(a\\1", "Error lexing token in state StateStringEscape2: missing character ')' at end of stream -- String "
                  "is missing trailing ')'"},
        {"(a\\12", "Error lexing token in state StateStringEscape3: missing character ')' at end of stream -- "
                   "String is missing trailing ')'"},
        {"(a\\\r", "Error lexing token in state StateStringEscapeCRLF: missing character ')' at end of stream -- "
                   "String is missing trailing ')'"},
    };
    for (const auto& c : cases) EXPECT_EQ(LexError(c.text), c.message) << c.text;

    std::vector<std::wstring> params;
    LexError("<12G>", &params);
    // The parameters are, in order, the state, the kind of failure, the character and the offset,
    // each as text. LexError assigns the vector, so a second call replaces the first list.
    EXPECT_EQ(params, (std::vector<std::wstring>{L"StateHexString1", L"unexpected character", L"G", L"4"}));
    LexError("(x", &params);
    // An offset of -1 stands for the end of the data, which the message spells out in words.
    EXPECT_EQ(params, (std::vector<std::wstring>{L"StateString", L"missing character", L")", L"-1"}));
}

TEST(GLOB_StreamLexer, ErrorStaysUntilRestart) {
    GLOB_StreamLexer lexer(") 1");
    EXPECT_THROW(lexer.Step(), GLIB_Exception);
    EXPECT_TRUE(lexer.IsInError());
    EXPECT_STREQ(GLOB_StreamLexer::StateName(lexer.GetState()), "StateError");
    try {
        // The second Step() must not go on to " 1". It throws the first failure again, still
        // naming StateStart although the current state is now StateError.
        lexer.Step();
        ADD_FAILURE();
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetDeveloperMessageNarrow(),
                  "Error lexing token in state StateStart: unexpected character ')' at offset 1");
    }
    // Restart() drops both the error and the rest of the old text, and the same lexer can be used
    // again.
    lexer.Restart("7");
    EXPECT_FALSE(lexer.IsInError());
    do lexer.Step(); while (lexer.GetTokenType() == L::MoreData);
    EXPECT_EQ(lexer.GetInteger(), 7);
    lexer.Step();
    EXPECT_EQ(lexer.GetTokenType(), L::EndOfData);
    // Stepping past the end is allowed and gives EndOfData each time, with offset -1.
    lexer.Step();
    EXPECT_EQ(lexer.GetTokenType(), L::EndOfData);
    EXPECT_EQ(lexer.GetOffset(), -1);
}

TEST(GLOB_StreamLexer, NoSourceIsAtEnd) {
    // Braces are needed: with parentheses this line would declare a function instead of a lexer.
    GLOB_StreamLexer lexer{std::unique_ptr<iGLOB_LexerSource>()};
    lexer.Step();
    EXPECT_EQ(lexer.GetTokenType(), L::EndOfData);
    EXPECT_EQ(lexer.GetOffset(), -1);
}

// A stream whose writing was never finished has nothing to read yet: the
// lexer over it has no read and no window and reports the end at once.
TEST(GLOB_StreamLexer, UnfinishedStreamIsAtEnd) {
    GLOB_ObjectFactory factory;
    GLOB_StreamData unfinished(GLOB_Object(), GLOB_Object(), 0);
    unfinished.Write("1 2 re", 6);
    GLOB_StreamLexer lexer{std::make_unique<iGLOB_StreamDataLexerSource>(unfinished)};
    // The second round checks that the end is stable and that the lexer does not start on the six
    // written bytes later.
    for (int i = 0; i < 2; ++i) {
        lexer.Step();
        EXPECT_EQ(lexer.GetTokenType(), L::EndOfData);
        EXPECT_EQ(lexer.GetOffset(), -1);
    }
    // Once finished, the same stream lexes from its start.
    unfinished.FinishWriting();
    // The lexer has already reported the end, so it needs a new source, made after
    // FinishWriting(), to see the data.
    lexer.Restart(std::make_unique<iGLOB_StreamDataLexerSource>(unfinished));
    do lexer.Step();
    while (lexer.GetTokenType() == L::MoreData);
    EXPECT_EQ(lexer.GetTokenType(), L::Integer);
    EXPECT_EQ(lexer.GetInteger(), 1);
}

TEST(GLOB_StreamLexer, Names) {
    EXPECT_STREQ(GLOB_StreamLexer::TokenTypeName(12), "Symbol");
    // A number outside the known types gives an empty string, not a null pointer, so the result
    // can be streamed as operator<< above does.
    EXPECT_STREQ(GLOB_StreamLexer::TokenTypeName(14), "");
    // A state is identified by the address of a lexer member, the same kind of value that
    // GetState() returns.
    EXPECT_STREQ(GLOB_StreamLexer::StateName(&GLOB_StreamLexer::StateHexString2), "StateHexString2");
}

namespace {
// Delivers a text in windows of a few bytes.
class SmallWindows : public iGLOB_LexerSource {
public:
    // The size must be above 0, or Fill() would hand out empty windows for ever.
    SmallWindows(const std::string& text, std::size_t size) : m_text(text), m_size(size) {}
    // Hands out the next slice, at most m_size bytes long, and returns false once the text is used
    // up, leaving both pointers untouched. With 16 bytes and a size of 3 the slices start at 0, 3,
    // 6, 9, 12 and 15, and the last holds one byte. The pointers lead into m_text, so they are
    // valid as long as the source lives.
    bool Fill(const unsigned char*& begin, const unsigned char*& end) override {
        if (m_next >= m_text.size()) return false;
        // Taken before m_next moves on, since WindowOffset() must give the start of the current
        // slice, counted from 0.
        m_offset = m_next;
        begin = reinterpret_cast<const unsigned char*>(m_text.data()) + m_next;
        m_next = std::min(m_text.size(), m_next + m_size);
        end = reinterpret_cast<const unsigned char*>(m_text.data()) + m_next;
        return true;
    }
    int WindowOffset() const override { return static_cast<int>(m_offset); }

private:
    std::string m_text;
    std::size_t m_size, m_next = 0, m_offset = 0;
};

// Returns at the end of the data too, so callers must check the token type where that matters. The
// loop has no step limit and relies on the lexer reaching a token or the end.
std::string NextToken(GLOB_StreamLexer& lexer) {
    for (;;) {
        lexer.Step();
        if (lexer.GetTokenType() != GLOB_StreamLexer::MoreData) return lexer.GetTokenText();
    }
}
}  // namespace

// Runs of white space, digits and symbol characters are read in one step
// each; through windows of any size the tokens and their texts stay those
// of the whole text.
TEST(GLOB_StreamLexer, TokensAreTheSameThroughWindowsOfAnySize) {
    const std::string text = "  12345 -678 +9 .5 -.25 3.14159 1234567890123 0.000001\n\r\t re f* "
                             "true false null /Name (str) <41> [1 2] << /K 3 >> % comment\n  BDC   EMC  42";
    // Texts and types from the whole string serve as the reference for the windowed runs.
    std::vector<std::string> whole;
    std::vector<GLOB_StreamLexer::TokenType> types;
    {
        GLOB_StreamLexer lexer(text);
        for (;;) {
            lexer.Step();
            if (lexer.GetTokenType() == GLOB_StreamLexer::MoreData) continue;
            if (lexer.GetTokenType() == GLOB_StreamLexer::EndOfData) break;
            whole.push_back(lexer.GetTokenText());
            types.push_back(lexer.GetTokenType());
        }
    }
    // Fixes the reference itself, with the comment counted as a token; a short list would make the
    // loops below check too little.
    ASSERT_EQ(whole.size(), 28u);
    // A window of 1 puts a border between all neighbouring bytes; the other sizes move the borders
    // to different places in each token.
    for (std::size_t window : {1u, 2u, 3u, 5u, 8u}) {
        GLOB_StreamLexer lexer(std::make_unique<SmallWindows>(text, window));
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(NextToken(lexer), whole[i]) << window << " " << i;
            EXPECT_EQ(lexer.GetTokenType(), types[i]) << window << " " << i;
        }
        lexer.Step();
        while (lexer.GetTokenType() == GLOB_StreamLexer::MoreData) lexer.Step();
        EXPECT_EQ(lexer.GetTokenType(), GLOB_StreamLexer::EndOfData) << window;
    }
}

TEST(GLOB_StreamLexer, RawBytesBetweenTokensAndGivingThemBack) {
    for (std::size_t window : {1u, 3u, 100u}) {
        GLOB_StreamLexer lexer(std::make_unique<SmallWindows>("ID abcdefgh EI x", window));
        EXPECT_EQ(NextToken(lexer), "ID");
        std::string raw;
        const unsigned char* b = nullptr;
        const unsigned char* e = nullptr;
        // Raw reading starts right after "ID", with the space that ended the token, so the 12
        // bytes are 1 + 8 + 1 + 2. RawWindow() shows unread bytes without taking them, and
        // RawConsume() takes them.
        while (raw.size() < 12 && lexer.RawWindow(b, e)) {
            // A window of 100 holds more than is wanted; the limit leaves " x" for the lexer.
            std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(e - b), 12 - raw.size());
            raw.append(reinterpret_cast<const char*>(b), n);
            lexer.RawConsume(n);
        }
        EXPECT_EQ(raw, " abcdefgh EI") << window;
        // Give back "EI": the lexer reads it again, then goes on.
        lexer.RawUnread("EI");
        // Two bytes of "ID" and 12 raw ones make 14, less the 2 given back. With windows of 1
        // these bytes are no longer in the current window, which is why the caller passes them in.
        EXPECT_EQ(lexer.GetOffset(), 12) << window;
        EXPECT_EQ(NextToken(lexer), "EI") << window;
        EXPECT_EQ(NextToken(lexer), "x") << window;
        lexer.Step();
        EXPECT_EQ(lexer.GetTokenType(), GLOB_StreamLexer::EndOfData);
    }
    // Raw reading to the end, then giving bytes back at the end of the data.
    GLOB_StreamLexer lexer(std::string("ID xy"));
    NextToken(lexer);
    const unsigned char* b = nullptr;
    const unsigned char* e = nullptr;
    while (lexer.RawWindow(b, e)) lexer.RawConsume(static_cast<std::size_t>(e - b));
    // This "q" was never in the data: the bytes handed over are what gets read next, even after
    // the source has run dry.
    lexer.RawUnread("q");
    EXPECT_EQ(NextToken(lexer), "q");
}

// A token read in one step takes what it needs of the next windows: strings
// with brackets, escapes and plain runs, names with escapes, comments and
// numbers come out with the same values and texts through windows of any
// size, and a failure names the same state at the same offset.
TEST(GLOB_StreamLexer, LongTokensAreTheSameThroughWindowsOfAnySize) {
    // All that one run shows, including the tokens read before an error, so two runs can be
    // compared field by field.
    struct Seen {
        std::vector<int> types;
        std::vector<std::string> texts, values;
        std::string error;
    };
    auto lexAll = [](GLOB_StreamLexer& lexer) {
        Seen seen;
        try {
            for (int guard = 0; guard < 10000; ++guard) {
                lexer.Step();
                const auto t = lexer.GetTokenType();
                if (t == L::MoreData) continue;
                if (t == L::EndOfData) return seen;
                seen.types.push_back(t);
                seen.texts.push_back(lexer.GetTokenText());
                // Tokens other than names, strings and reals record GetInteger(), whatever they
                // are; for symbols and comments the text is the telling part, and the value only
                // has to agree between runs.
                seen.values.push_back(t == L::Name     ? lexer.GetName()
                                      : t == L::String ? lexer.GetString()
                                      : t == L::Fixed  ? std::to_string(lexer.GetReal())
                                                       : std::to_string(lexer.GetInteger()));
            }
        } catch (const GLIB_Exception& e) {
            seen.error = e.GetDeveloperMessageNarrow();
        }
        return seen;
    };
    const std::string texts[] = {
        "(plain text of some length (with (nested) brackets) and \\(escaped\\) ones\\051) Tj",
        "(a\\\r\nb\\101\\7x\\\\y\\nz)(second)() /A#20Name#2f/B /C#41#42D/D",
        "% a comment across windows\r\n12.75 -0.125 +3 -.5 /Name2 % last comment",
        "[/Trap (1 2 3) <414243> 4.5]<</K (v\\)) /L 7>>BDC q 10 20 30 40 re f Q EMC",
        "(unfinished string (nested",
        "12.5.7",
        "/bad#4g",
    };
    for (const std::string& text : texts) {
        GLOB_StreamLexer whole(text);
        const Seen expected = lexAll(whole);
        // Guards against a reference run that produced nothing, which would match any equally
        // empty windowed run.
        ASSERT_FALSE(expected.texts.empty() && expected.error.empty()) << text;
        for (std::size_t window : {1u, 2u, 3u, 4u, 7u, 16u}) {
            GLOB_StreamLexer lexer(std::make_unique<SmallWindows>(text, window));
            const Seen got = lexAll(lexer);
            EXPECT_EQ(got.types, expected.types) << text << " / " << window;
            EXPECT_EQ(got.texts, expected.texts) << text << " / " << window;
            EXPECT_EQ(got.values, expected.values) << text << " / " << window;
            EXPECT_EQ(got.error, expected.error) << text << " / " << window;
        }
    }
    // What the whole text gives, spelled out for a few.
    GLOB_StreamLexer lexer(texts[1]);
    const Seen s = lexAll(lexer);
    ASSERT_EQ(s.values.size(), 7u);
    // Traced: the escaped CR LF vanishes, \101 is 'A', and \7 ends after one digit because x is
    // not octal. The token text on the next line keeps the source bytes, brackets and escapes
    // included.
    EXPECT_EQ(s.values[0], "abA\x07x\\y\nz");
    EXPECT_EQ(s.texts[0], "(a\\\r\nb\\101\\7x\\\\y\\nz)");
    EXPECT_EQ(s.values[3], "A Name/");
    EXPECT_EQ(s.values[5], "CABD");
    GLOB_StreamLexer comments(texts[2]);
    const Seen c = lexAll(comments);
    ASSERT_EQ(c.texts.size(), 7u);
    // The comment's text stops before the CR LF.
    EXPECT_EQ(c.texts[0], "% a comment across windows");
    EXPECT_EQ(c.texts[6], "% last comment");
    GLOB_StreamLexer bad(texts[6]);
    // Counting from 1, '#' is at 5, '4' at 6 and 'g' at 7; the first digit was accepted, so the
    // state is the one waiting for the second.
    EXPECT_EQ(lexAll(bad).error, "Error lexing token in state StateNameEscape2: unexpected character 'g' at offset 7");
}
