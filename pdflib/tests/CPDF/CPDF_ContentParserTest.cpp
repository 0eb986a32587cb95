/*
 * Drives a PDF content-stream parser over short literal streams and checks what it reports after
 * each operator: the operator code, its operands, the path, the graphics and text state, warnings
 * and error texts. Each test loads a stream into the fixture's parser, steps an exact number of
 * operators, and reads the state at that point, so the step counts must match the operators in the
 * string. Much of the checking concerns timing: most state operators show their effect at once,
 * while clips and text advances appear when the following operator is read. Failures arrive as
 * exceptions whose parameters are compared literally, and warnings are gathered from a trace
 * capture shared by the whole fixture. Changing the wording of a message, or the moment an effect
 * is applied, will break tests here.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF_ContentTestUtil.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GRPH/GRPH_PathOperator.h"

namespace {
// Holds the document, resources and parser that the tests share. GoogleTest builds a new fixture
// for each test, so a test that replaces a member does not affect the others.
class CPDF_ContentParserTest : public ::testing::Test {
protected:
    // Must be declared before m_resources, whose initializer calls it; C++ initializes members in
    // declaration order.
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    // The names the streams refer to. GS1 sets a line width of 3, P1 is a shading pattern, P2 is
    // an uncoloured tiling pattern (PaintType 2) that needs a colour from its space, and PG is a
    // Pattern space over DeviceGray that supplies one.
    GLOB_Object m_resources = m_doc.ParseObject(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
        "/ExtGState << /GS1 << /LW 3 >> >> "
        "/Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >> "
        "/P2 << /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 /Resources << >> >> >> "
        "/ColorSpace << /PG [/Pattern /DeviceGray] >> >>");
    CPDF_ContentParser m_parser;
    GLOB_TraceCapture m_trace;

    // Replaces the parser outright, so graphics state, a failed status or an open object from an
    // earlier stream in the same test does not carry over. The trace is cleared last, which keeps
    // messages raised during preparation out of Warnings().
    void Start(const std::string& content, int flags = CPDF_ContentParser::kAll) {
        m_parser = CPDF_ContentParser(flags);
        m_parser.PreparePage(GLOB_StreamData(content), m_resources);
        GLOB_TraceCapture::Lines().clear();
    }
    // Reads n operators.
    void Skip(int n) {
        // ASSERT_TRUE returns from this helper and not from the calling test, so after a stream
        // that ends too early the test continues with its later checks. The index printed tells
        // which step was missing.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(m_parser.NextOperator()) << i;
    }
    // Reads operators to the end; the codes read.
    std::vector<int> All() {
        // An operator unknown to the parser but tolerated by it is stored as -1, since the code is
        // taken as reported.
        std::vector<int> codes;
        while (m_parser.NextOperator()) codes.push_back(m_parser.CurrentOperator());
        return codes;
    }
    // The message (second parameter) of the parse error the next operators raise.
    std::string ErrorOf(const std::string& content, int flags = CPDF_ContentParser::kAll, std::string* state = nullptr) {
        // Runs the whole stream and stops at the first exception. Operators after the failing one
        // are not reached, and the parser keeps the state it had when it failed, which lets
        // callers inspect m_parser afterwards.
        Start(content, flags);
        try {
            while (m_parser.NextOperator()) {
            }
        } catch (const GLIB_Exception& e) {
            // Only code 1128037 is expected here. Another code, or too few parameters, comes back
            // as a marked text, so the caller's comparison fails and shows what was raised.
            if (e.GetCode() != 1128037) return "(code " + std::to_string(e.GetCode()) + ")";
            if (e.GetParameterCount() < 4) return "(no parameters) " + e.GetDeveloperMessageNarrow();
            // Written only when a parse error is caught; if the stream parses to its end the
            // caller's string keeps its former value.
            if (state) *state = GLIB_ToNarrow(e.GetParameter(0).c_str());
            return GLIB_ToNarrow(e.GetParameter(1).c_str());
        }
        return "";
    }
    // Picks the warnings in the order they were raised. Tests compare the complete list, so an
    // extra or repeated warning fails them as much as a missing one.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> w;
        for (const auto& l : GLOB_TraceCapture::Lines())
            if (l.first == GLIB_TRACE_WARNING) w.push_back(l.second);
        return w;
    }
};
}  // namespace

TEST_F(CPDF_ContentParserTest, OperatorTable) {
    EXPECT_EQ(CPDF_ContentParser_OperatorCode("BDC"), 4);
    EXPECT_EQ(CPDF_ContentParser_OperatorCode("DumpGS"), 74);
    EXPECT_EQ(CPDF_ContentParser_OperatorCode("bdc"), -1);
    EXPECT_EQ(CPDF_ContentParser_OperatorCode("F"), 23);
    EXPECT_EQ(std::string(CPDF_ContentParser_OperatorName(73)), "\"");
    // Round trip over the complete table: each code's name must lead back to the same code, which
    // also catches two codes sharing one name.
    for (int code = 0; code < CPDF_Op_Count; ++code)
        EXPECT_EQ(CPDF_ContentParser_OperatorCode(CPDF_ContentParser_OperatorName(code)), code);
    // Names of one and two characters that are no operator, and longer ones.
    for (const char* name : {"", "x", "Z", "q*", "TT", "ff", "\xe9", "a\xe9", "res", "BDCX", "DumpG"})
        EXPECT_EQ(CPDF_ContentParser_OperatorCode(name), -1) << name;
    // A token read in place: only its own characters count.
    const std::string stream("BDCX re f\0Q", 11);
    // The string was built with an explicit length of 11 because a plain C string would end at the
    // NUL. The offsets used below are 0 for BDCX, 5 for re, 8 for f and 9 for the NUL.
    const std::string_view view(stream);
    // The view covers BDC although an X follows in the buffer, so the lookup must respect the
    // view's length and not read on to a terminator.
    EXPECT_EQ(CPDF_ContentParser_OperatorCode(view.substr(0, 3)), 4);
    EXPECT_EQ(CPDF_ContentParser_OperatorCode(view.substr(5, 2)), 43);
    EXPECT_EQ(CPDF_ContentParser_OperatorCode(view.substr(8, 1)), 22);
    EXPECT_EQ(CPDF_ContentParser_OperatorCode(view.substr(8, 2)), -1) << "f and a NUL";
    EXPECT_EQ(CPDF_ContentParser_OperatorCode(view.substr(0, 0)), -1);
}

TEST_F(CPDF_ContentParserTest, OperatorsWithTheirOperands) {
    Start("0 0 1 1 re f");
    ASSERT_TRUE(m_parser.NextOperator());
    EXPECT_EQ(m_parser.CurrentOperator(), CPDF_Op_re);
    EXPECT_EQ(m_parser.Operands().GetCount(), 4);
    ASSERT_TRUE(m_parser.NextOperator());
    EXPECT_EQ(m_parser.CurrentOperator(), CPDF_Op_f);
    EXPECT_EQ(m_parser.Operands().GetCount(), 0);
    // The painted path is still available after f is returned, so a caller can draw it before
    // reading on.
    EXPECT_EQ(m_parser.Path().GetOperatorCount(), 1);
    EXPECT_EQ(m_parser.Path().GetOperator(0), GRPH_OpRect);
    // Fill rule 1 belongs to f and W; the clip test below sees 2 for W*, the even-odd rule.
    EXPECT_EQ(m_parser.Path().GetFillRule(), 1);
    EXPECT_FALSE(m_parser.NextOperator());

    Start("0 0 m F");
    Skip(2);
    // F has its own table entry, 23, but the parser reports it as f, 22. The spelling found in the
    // stream survives in OperatorText().
    EXPECT_EQ(m_parser.CurrentOperator(), CPDF_Op_f);
    EXPECT_EQ(m_parser.OperatorText(), "F");

    Start("");
    EXPECT_FALSE(m_parser.NextOperator());
    EXPECT_TRUE(m_parser.AtEndOfData());
    Start("% a comment\n1 0 0 1 5 5 cm");
    Skip(1);
    EXPECT_EQ(m_parser.CurrentOperator(), CPDF_Op_cm);
    EXPECT_EQ(m_parser.Operands().GetCount(), 6);
    EXPECT_FALSE(m_parser.NextOperator());
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.GraphicsState().GetCTM(), 1, 0, 0, 1, 5, 5));
}

TEST_F(CPDF_ContentParserTest, TheCallerKeepsItsOperands) {
    Start("1 2 m 3 4 l S");
    Skip(1);
    // Taken after the m and compared after the l. It must still read 1 2 while the parser already
    // shows 3 4, so the parser may not overwrite operands that a caller holds.
    GLOB_OperandStack held = m_parser.Operands();
    Skip(1);
    EXPECT_EQ(held.GetCount(), 2);
    EXPECT_EQ(held[0].GetInteger(), 1);
    EXPECT_EQ(m_parser.Operands()[0].GetInteger(), 3);
}

TEST_F(CPDF_ContentParserTest, ClipsApplyFromTheNextOperatorOn) {
    Start("0 0 10 10 re W n 0 0 5 5 re f");
    // Steps over re, W and n. The new clip is not in the state yet, because the path ended by n is
    // itself still subject to the old clip; reading the next operator, re, puts it in force.
    Skip(3);
    EXPECT_EQ(m_parser.CurrentOperator(), CPDF_Op_n);
    EXPECT_EQ(m_parser.GraphicsState().GetClipPathList().Count(), 0u);
    Skip(1);
    ASSERT_EQ(m_parser.GraphicsState().GetClipPathList().Count(), 1u);
    EXPECT_TRUE(CPDF_RectIs(m_parser.GraphicsState().GetClipPathList().BoundingBox(), 0, 0, 10, 10));

    // W* replaces W's clip; the path holds both rectangles.
    Start("2 0 0 2 0 0 cm 0 0 5 5 re W 0 0 9 9 re W* n 0 0 m");
    // The six are cm, re, W, re, W* and n; the separate step below reads the m that makes the
    // pending clip effective.
    Skip(6);
    Skip(1);
    const CPDF_PathList& clip = m_parser.GraphicsState().GetClipPathList();
    ASSERT_EQ(clip.Count(), 1u);
    EXPECT_EQ(clip.At(0).GetOperatorCount(), 2);
    EXPECT_EQ(clip.At(0).GetFillRule(), 2);
    // The clip is held in transformed coordinates: the larger rectangle reaches 9, and the matrix
    // doubles it to 18.
    EXPECT_TRUE(CPDF_RectIs(clip.At(0).BoundingBox(), 0, 0, 18, 18));

    // A parser that builds no paths records no clip.
    Start("0 0 5 5 re W n 0 0 m", CPDF_ContentParser::kProcessText);
    Skip(4);
    EXPECT_EQ(m_parser.GraphicsState().GetClipPathList().Count(), 0u);
    EXPECT_EQ(m_parser.Path().GetOperatorCount(), 0);
}

TEST_F(CPDF_ContentParserTest, FormSetUpClipsToTheBox) {
    // Set-up alone must install the clip; no operator is read here, so the deferral that applies
    // to W plays no part.
    m_parser.PrepareForm(GLOB_StreamData(std::string("")), m_resources, CPDF_GraphicsState(),
                         GRPH_Matrix(2, 0, 0, 2, 10, 10), GRPH_Rect(0, 0, 100, 50));
    CPDF_GraphicsState gs = m_parser.InitialGraphicsState();
    ASSERT_EQ(gs.GetClipPathList().Count(), 1u);
    const CPDF_Path& p = gs.GetClipPathList().At(0);
    // The box corners go through the form matrix: (0,0) gives (10,10), (100,0) gives 2*100+10 =
    // 210 and 10, and (0,50) gives 10 and 2*50+10 = 110. The third stored point is the corner
    // along y, not the opposite corner.
    EXPECT_TRUE(CPDF_PointIs(p.GetPoint(0), 10, 10));
    EXPECT_TRUE(CPDF_PointIs(p.GetPoint(1), 210, 10));
    EXPECT_TRUE(CPDF_PointIs(p.GetPoint(2), 10, 110));
    EXPECT_EQ(p.GetFillRule(), 1);
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.InitialCTM(), 2, 0, 0, 2, 10, 10));
    // Preparing a glyph on the same parser must replace the form's initial matrix and not multiply
    // with it.
    m_parser.PrepareGlyph(GLOB_StreamData(std::string("")), m_resources, CPDF_GraphicsState(),
                          GRPH_Matrix(0.001, 0, 0, 0.001, 0, 0));
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.InitialCTM(), 0.001, 0, 0, 0.001, 0, 0));
}

TEST_F(CPDF_ContentParserTest, ErrorTexts) {
    Start("BT /N Tj ET");
    try {
        // Reads BT. The call after it must throw, because Tj is given a name where it needs a
        // string.
        Skip(1);
        m_parser.NextOperator();
        FAIL() << "no error";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1128037);
        // The offset is the position just after the operator: in "BT /N Tj ET" the characters of
        // Tj are at 6 and 7, so 8 is reported.
        EXPECT_EQ(e.GetDeveloperMessageNarrow(),
                  "Error parsing page contents in state Text Object: string operand required, operator Tj at offset 8");
        EXPECT_EQ(e.GetParameterCount(), 4);
        // Parameters are wide strings, the offset included. Parameters 0 and 1, the state name and
        // the message, are the ones ErrorOf reads.
        EXPECT_EQ(e.GetParameter(3), L"8");
        EXPECT_EQ(e.GetLine(), 0);
    }
    EXPECT_TRUE(m_parser.HasFailed());
    EXPECT_EQ(ErrorOf("xyz"), "Unknown operator encountered");
    EXPECT_TRUE(m_parser.HasFailed());
    // Between BX and EX an unknown operator is handed to the caller with code -1 and its text
    // instead of raising an error. The stream's last xyz, outside the section, is not read here.
    Start("BX xyz EX xyz");
    Skip(1);
    ASSERT_TRUE(m_parser.NextOperator());
    EXPECT_EQ(m_parser.CurrentOperator(), -1);
    EXPECT_EQ(m_parser.OperatorText(), "xyz");
    EXPECT_EQ(ErrorOf("BX EX EX"), "EX encountered with no corrsponding BX");
    EXPECT_EQ(ErrorOf("10 10 l"), "l is illegal within a Page Description, operator must occur within: Path Object.");
    EXPECT_EQ(ErrorOf("BT q"),
              "q is illegal within a Text Object, operator must occur within: Page Description, Path Object.");
    EXPECT_EQ(ErrorOf("ET"), "ET is illegal within a Page Description, operator must occur within: Text Object.");
    // No resource is called Sh, yet the complaint is about the context, so legality is checked
    // before the operand is looked up.
    EXPECT_EQ(ErrorOf("0 0 m /Sh sh"),
              "sh is illegal within a Path Object, operator must occur within: Page Description.");
    EXPECT_EQ(ErrorOf("gs"), "gs is expecting 1 operands, but found 0: ");
    // Surplus operands raise no error, and neither does the number on top where a name belongs;
    // the missing operand in the next check does.
    EXPECT_EQ(ErrorOf("/A 2 Do"), "");
    EXPECT_EQ(ErrorOf("Do"), "Do is expecting 1 operands, but found 0: ");
    // The count expected by SC follows the current stroke space, three for DeviceRGB. The message
    // then lists each operand found with its index.
    EXPECT_EQ(ErrorOf("/DeviceRGB CS 1 SC"), "SC is expecting 3 operands, but found 1:   [0]: 1\n");
    // A lexer error leaves the parser failed.
    Start("1 2 )");
    EXPECT_THROW(m_parser.NextOperator(), GLIB_Exception);
    EXPECT_TRUE(m_parser.HasFailed());
}

// Every operator in every context: accepted, or the error naming the
// contexts where it belongs.
TEST_F(CPDF_ContentParserTest, LegalityTable) {
    // One bit per context. The bit positions must match the order of names[] below, because the
    // loop that builds the expected message uses the bit number as index.
    enum { P = 1, T = 2, A = 4, I = 8 };
    struct State {
        const char* name;
        const char* prefix;
        // Value 3 sets both option bits. The rows marked nullState set just one of them, so that
        // the same rules are checked while paths or text are not being processed.
        int flags;
        int context;  // P, A (path), T or I
        // Used for the failure label alone; it does not alter what is expected.
        bool nullState;
    } states[] = {
        {"Page Description", "", 3, P, false},  {"Path Object", "0 0 m ", 3, A, false},
        {"Path Object", "0 0 m ", 2, A, true},  {"Text Object", "BT ", 3, T, false},
        {"Text Object", "BT ", 1, T, true},     {"Inline Image Object", "BI ", 3, I, false},
    };
    // Gives the expected verdict and, through contexts, the places the error message must list.
    // The two are separate, since an operator may be accepted in more places than the message
    // names.
    auto legal = [&](int code, int context, int& contexts) -> bool {
        switch (code) {
            // Accepted in text and path objects as well, although the message raised inside an
            // inline image names Page Description alone.
            case CPDF_Op_Do:
                contexts = P;
                return context != I;
            case CPDF_Op_q: case CPDF_Op_Q:
            case CPDF_Op_m: case CPDF_Op_re: case CPDF_Op_h:
            case CPDF_Op_b: case CPDF_Op_B: case CPDF_Op_bStar: case CPDF_Op_BStar: case CPDF_Op_f:
            case CPDF_Op_F: case CPDF_Op_fStar: case CPDF_Op_n: case CPDF_Op_s: case CPDF_Op_S:
            case CPDF_Op_W: case CPDF_Op_WStar:
                contexts = P | A;
                return context == P || context == A;
            case CPDF_Op_BT: case CPDF_Op_sh: case CPDF_Op_BI: case CPDF_Op_d0: case CPDF_Op_d1: case CPDF_Op_PS:
                contexts = P;
                return context == P;
            case CPDF_Op_ET: case CPDF_Op_Tj: case CPDF_Op_TJ: case CPDF_Op_Quote: case CPDF_Op_DoubleQuote:
            case CPDF_Op_Td: case CPDF_Op_TD: case CPDF_Op_Tm: case CPDF_Op_TStar:
                contexts = T;
                return context == T;
            case CPDF_Op_c: case CPDF_Op_l: case CPDF_Op_v: case CPDF_Op_y:
                contexts = A;
                return context == A;
            case CPDF_Op_ID: case CPDF_Op_EI:
                contexts = I;
                return context == I;
            // Accepted in each context tested, so no message is built from the empty set.
            case CPDF_Op_BX: case CPDF_Op_EX: case CPDF_Op_DumpGS: case CPDF_Op_Print:
                contexts = 0;
                return true;
            default:  // the graphics-state, colour, text-state and marked-content operators
                contexts = P | T | A;
                return context != I;
        }
    };
    const char* names[] = {"Page Description", "Text Object", "Path Object", "Inline Image Object"};
    for (const State& s : states) {
        for (int code = 0; code < CPDF_Op_Count; ++code) {
            int contexts = 0;
            bool ok = legal(code, s.context, contexts);
            std::string op = CPDF_ContentParser_OperatorName(code);
            std::string state;
            // The operator is run without operands. One that is legal here may therefore still
            // fail for lack of operands or data, which is why the accepted case checks just that
            // the message is not the legality one.
            std::string message = ErrorOf(std::string(s.prefix) + op, s.flags, &state);
            std::string label = std::string(s.prefix) + op + (s.nullState ? " (null state)" : "");
            if (ok) {
                EXPECT_EQ(message.find(" is illegal within a "), std::string::npos) << label << ": " << message;
                continue;
            }
            std::string expected = op + " is illegal within a " + s.name + ", operator must occur within: ";
            bool first = true;
            // Lists the contexts in bit order. For q the set is P | A = 5, giving "Page
            // Description, Path Object"; for w it is 7, giving all but the inline image.
            for (int i = 0; i < 4; ++i) {
                if (!(contexts & (1 << i))) continue;
                if (!first) expected += ", ";
                expected += names[i];
                first = false;
            }
            expected += ".";
            EXPECT_EQ(message, expected) << label;
            EXPECT_EQ(state, s.name) << label;
        }
    }
}

TEST_F(CPDF_ContentParserTest, PathObjectsWithoutPathBuilding) {
    // Operators are still reported and the object state still changes when no path is built: S
    // brings the parser back to the page.
    Start("10 10 m 20 20 l S", CPDF_ContentParser::kProcessText);
    EXPECT_EQ(All(), (std::vector<int>{CPDF_Op_m, CPDF_Op_l, CPDF_Op_S}));
    EXPECT_EQ(m_parser.Path().GetOperatorCount(), 0);
    EXPECT_STREQ(m_parser.StateName(), "Page Description");
    Start("0 0 m");
    EXPECT_EQ(All(), std::vector<int>{CPDF_Op_m});
    // A path left open stays open at the end of the stream, unlike a text object, which is ended
    // there.
    EXPECT_STREQ(m_parser.StateName(), "Path Object");
}

TEST_F(CPDF_ContentParserTest, SaveAndRestore) {
    // The first Q has nothing to restore and must leave the default width of 1 without an error.
    Start("Q 2 w q 3 w q 4 w Q 0 0 m Q S");
    Skip(1);
    EXPECT_EQ(m_parser.GraphicsState().GetLineWidth(), 1);
    // Reads 2 w, q, 3 w, q, 4 w and Q. The widths saved are 2 and then 3, so this Q returns to 3,
    // and the one inside the path object returns to 2.
    Skip(6);
    EXPECT_EQ(m_parser.GraphicsState().GetLineWidth(), 3);
    Skip(2);  // Q inside a path object
    EXPECT_EQ(m_parser.GraphicsState().GetLineWidth(), 2);
}

TEST_F(CPDF_ContentParserTest, InlineImages) {
    Start("BI /W 1 /H 1 /BPC 8 /CS /G ID \x7f EI 0 0 m");
    // An inline image is reported as three operators, BI, ID and EI. The image exists from ID on,
    // stays readable at EI, and is dropped when the next operator is read.
    Skip(1);
    EXPECT_EQ(m_parser.CurrentOperator(), CPDF_Op_BI);
    Skip(1);
    EXPECT_EQ(m_parser.CurrentOperator(), CPDF_Op_ID);
    ASSERT_FALSE(m_parser.InlineImage().IsEmpty());
    EXPECT_EQ(m_parser.InlineImage().StreamData().ReadRaw(), "\x7f");
    Skip(1);
    EXPECT_EQ(m_parser.CurrentOperator(), CPDF_Op_EI);
    EXPECT_FALSE(m_parser.InlineImage().IsEmpty());
    Skip(1);
    EXPECT_TRUE(m_parser.InlineImage().IsEmpty());

    // Data that happens to hold "EI" between its bytes.
    Start("BI /W 4 /H 1 /BPC 8 /CS /G ID  EI EI Q");
    // One space after ID is the separator. The image needs 4 * 1 pixels of 8 bits, so the next
    // four bytes, " EI ", are data and the EI after them is the operator. Ending at the first EI
    // would cut the image short.
    Skip(2);
    EXPECT_EQ(m_parser.InlineImage().StreamData().ReadRaw(), " EI ");
    EXPECT_EQ(All(), (std::vector<int>{CPDF_Op_EI, CPDF_Op_Q}));

    // Three items lie between BI and ID, so the key /H is left without a value.
    EXPECT_EQ(ErrorOf("BI /W 1 /H ID"), "Inline Image arguments don't form a dictionary");
    EXPECT_EQ(ErrorOf("BI /W 1 ] ID x EI"), "Inline image dict logic failed.  Beginning dict marker missing.");
    EXPECT_EQ(ErrorOf("BI /W 1 /H 1 /BPC 8 /CS /G ID"), "Missing inline image data");
    EXPECT_EQ(ErrorOf("BI /W 1 /H 1 /BPC 8 /CS /G ID x EI q"), "");
    EXPECT_EQ(ErrorOf("BI 0 0 m"),
              "m is illegal within a Inline Image Object, operator must occur within: Page Description, Path Object.");
}

TEST_F(CPDF_ContentParserTest, GeneralStateOperators) {
    Start("150 i -3 i 0.5 M -2 w 0 w 2 j 1 J 3 M /Perceptual ri /GS1 gs");
    Skip(1);
    // Out-of-range numbers are clamped with a warning and not rejected: 150 becomes 100 and, in
    // the next step, -3 becomes 0.
    EXPECT_EQ(m_parser.GraphicsState().GetFlatness(), 100);
    EXPECT_EQ(Warnings(), std::vector<std::string>{
                              "i operator requires a number operand in range [0,100]. Found: 150 , set to closest "
                              "support value 100"});
    Skip(1);
    EXPECT_EQ(m_parser.GraphicsState().GetFlatness(), 0);
    // Cleared between steps so that each comparison sees the warning of one operator.
    GLOB_TraceCapture::Lines().clear();
    Skip(1);
    EXPECT_EQ(m_parser.GraphicsState().GetMiterLimit(), 1);
    EXPECT_EQ(Warnings(), std::vector<std::string>{
                              "M operator requires a number operand >= 1. Found: 0.5, set to minimum value 1."});
    GLOB_TraceCapture::Lines().clear();
    Skip(1);
    EXPECT_EQ(m_parser.GraphicsState().GetLineWidth(), 0);
    EXPECT_EQ(Warnings(), std::vector<std::string>{
                              "w operator requires a number operand >= 0. Found: -2, set to minimum value 0."});
    GLOB_TraceCapture::Lines().clear();
    // Zero is the lower limit itself and must pass without a warning.
    Skip(1);
    EXPECT_TRUE(Warnings().empty());
    Skip(4);
    EXPECT_EQ(m_parser.GraphicsState().GetLineJoin(), 2);
    EXPECT_EQ(m_parser.GraphicsState().GetLineCap(), 1);
    EXPECT_EQ(m_parser.GraphicsState().GetRenderingIntent(), "Perceptual");
    // Applies GS1, whose /LW 3 replaces the width of 0 set earlier in the stream.
    Skip(1);
    EXPECT_EQ(m_parser.GraphicsState().GetLineWidth(), 3);

    // Integer choices are treated more strictly than the clamped numbers above: 3 is beyond the
    // last line join, 2, and raises an error, and a real such as 1.0 is refused even though its
    // value is whole.
    EXPECT_EQ(ErrorOf("3 j"), "out of range integer operand");
    EXPECT_EQ(ErrorOf("1.0 j"), "integer operand required");
    EXPECT_EQ(ErrorOf("BT 8 Tr"), "out of range integer operand");
    EXPECT_EQ(ErrorOf("/x w"), "number operand required");
    // The count is right here; the type of the last operand is what fails.
    EXPECT_EQ(ErrorOf("1 2 3 4 5 /x cm"), "6 numeric operands required");
    EXPECT_EQ(ErrorOf("1 d"), "d is expecting 2 operands, but found 1:   [0]: 1\n");
    EXPECT_EQ(ErrorOf("[1 /x] 0 d"), "array and number operands required");
    EXPECT_EQ(ErrorOf("(x) gs"), "name operand required");
    // A graphics state name missing from the resources does not stop parsing, unlike a missing
    // font, colour space or pattern. The dash set before it must remain.
    Start("[3 2] 1 d /Missing gs");
    Skip(2);
    EXPECT_EQ(m_parser.GraphicsState().GetDashPattern(), CPDF_DashPattern(1, {3, 2}));
}

TEST_F(CPDF_ContentParserTest, ColourOperators) {
    EXPECT_EQ(ErrorOf("/CS0 cs"), "Color space CS0 does not exist in the resources dictionary");
    Start("/DeviceRGB cs 0.1 0.2 0.3 rg 1 0 0 sc 0.5 1 SC");
    Skip(1);
    EXPECT_EQ(m_parser.GraphicsState().GetFillColor().NumComponents(), 3);
    Skip(1);
    // A reference into the parser's state, so it is read before the next step changes that state.
    const CPDF_Color& c = m_parser.GraphicsState().GetFillColor();
    EXPECT_DOUBLE_EQ(c.GetComponent(0), 0.1);
    EXPECT_DOUBLE_EQ(c.GetComponent(2), 0.3);
    Skip(1);
    EXPECT_DOUBLE_EQ(m_parser.GraphicsState().GetFillColor().GetComponent(0), 1);
    // The stroke space is still the initial one-component gray. Two operands are given and the one
    // nearest the operator counts, so the component is 1 and not 0.5.
    Skip(1);
    EXPECT_EQ(m_parser.GraphicsState().GetStrokeColor().NumComponents(), 1);
    EXPECT_DOUBLE_EQ(m_parser.GraphicsState().GetStrokeColor().GetComponent(0), 1);
    // The scratch colour does not change a colour already set.
    EXPECT_DOUBLE_EQ(m_parser.GraphicsState().GetFillColor().GetComponent(0), 1);

    Start("0.1 /X 0.3 rg");
    EXPECT_THROW(m_parser.NextOperator(), GLIB_Exception);
    // The space has already changed to DeviceRGB when the bad component is found, so a failed rg
    // leaves the new space behind.
    EXPECT_EQ(m_parser.GraphicsState().GetFillColorSpace().GetType(), CPDF_CST_DeviceRGB);
    EXPECT_EQ(ErrorOf("0.1 /X 0.3 rg"), "numeric operands required");
    // The preceding k sets the fill colour and must not affect K; its four operands are consumed
    // and not counted for K.
    EXPECT_EQ(ErrorOf("0 0 0 0 k 1 K"), "K is expecting 4 operands, but found 1:   [0]: 1\n");

    Start("/Pattern cs /P1 scn /PG CS 0.5 /P2 SCN");
    // P1 is used in a plain Pattern space and needs no components. P2 goes through PG, so the 0.5
    // before its name is the gray value it is painted with.
    Skip(2);
    EXPECT_EQ(m_parser.GraphicsState().GetFillPattern().GetPatternType(), 2);
    Skip(2);
    EXPECT_EQ(m_parser.GraphicsState().GetStrokePattern().GetPatternType(), 1);
    EXPECT_DOUBLE_EQ(m_parser.GraphicsState().GetStrokeColor().GetComponent(0), 0.5);
    // Two are expected, one gray component of the underlying space and the pattern name.
    EXPECT_EQ(ErrorOf("/PG cs /P2 scn"), "scn is expecting 2 operands, but found 1:   [0]: P2\n");
    EXPECT_EQ(ErrorOf("/Pattern cs 1 scn"), "pattern name required");
    EXPECT_EQ(ErrorOf("/Pattern cs /P9 scn"), "Pattern P9 does not exist in the resources dictionary");
}

// g, rg and k (and their stroke forms) leave a device space that is already
// current in place and replace any other space, a pattern space or a named
// resource; the colour is always the one given.
TEST_F(CPDF_ContentParserTest, DeviceColourOperatorsSetTheirSpace) {
    // Each stream sets a colour and then another one; type and first describe the state after the
    // last operator. For "0 0 0 1 k 0.25 g" that is DeviceGray with 0.25.
    struct Case {
        const char* content;
        bool stroke;
        CPDF_ColorSpaceType type;
        double first;
    } cases[] = {
        {"0.5 g 0.7 g", false, CPDF_CST_DeviceGray, 0.7},
        {"0 0 0 1 k 1 0 0 0 k", false, CPDF_CST_DeviceCMYK, 1.0},
        {"0.2 0.3 0.4 rg 0.6 0 0 rg", false, CPDF_CST_DeviceRGB, 0.6},
        {"0 0 0 1 k 0.25 g", false, CPDF_CST_DeviceGray, 0.25},
        {"/Pattern cs /P1 scn 0 1 0 0 k", false, CPDF_CST_DeviceCMYK, 0.0},
        {"/PG cs 0.5 /P2 scn 0.3 g", false, CPDF_CST_DeviceGray, 0.3},
        {"/DeviceRGB cs 0.1 0.2 0.3 sc 0.9 0 0 rg", false, CPDF_CST_DeviceRGB, 0.9},
        {"0.5 G 0.75 G", true, CPDF_CST_DeviceGray, 0.75},
        {"/Pattern CS /P1 SCN 0.4 0 0 0 K", true, CPDF_CST_DeviceCMYK, 0.4},
    };
    for (const Case& c : cases) {
        Start(c.content);
        All();
        const CPDF_GraphicsState& gs = m_parser.GraphicsState();
        const CPDF_ColorSpace& space = c.stroke ? gs.GetStrokeColorSpace() : gs.GetFillColorSpace();
        EXPECT_EQ(space.GetType(), c.type) << c.content;
        // A pattern set earlier must be dropped. After "/PG cs 0.5 /P2 scn 0.3 g", for instance,
        // P2 must no longer be the fill.
        EXPECT_TRUE((c.stroke ? gs.GetStrokePattern() : gs.GetFillPattern()).IsNull()) << c.content;
        const CPDF_Color& colour = c.stroke ? gs.GetStrokeColor() : gs.GetFillColor();
        // Catches components left over from a wider space, such as four from k where g needs one.
        EXPECT_EQ(colour.NumComponents(), space.NumComponents()) << c.content;
        EXPECT_DOUBLE_EQ(colour.GetComponent(0), c.first) << c.content;
    }
}

TEST_F(CPDF_ContentParserTest, MarkedContentLevels) {
    // Two levels are opened and three closed, so just the last EMC has nothing to match.
    Start("/A BMC /B BMC EMC EMC EMC");
    All();
    EXPECT_EQ(Warnings(), std::vector<std::string>{"EMC with no matching BDC or BMC operator"});
    Start("BT EMC ET");
    All();
    EXPECT_EQ(Warnings(), std::vector<std::string>{"EMC with no matching BDC or BMC operator"});
    // Tag is still open at ET, which closes it with the nesting warning. The final EMC then
    // matches /P; were Tag left open or /P closed as well, the levels would be out of step.
    Start("/P BMC BT /Tag BMC ET EMC");
    All();
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Incorrectly nested BDC/BMC - EMC mark operators detected"});
    EXPECT_EQ(ErrorOf("/P BDC"), "BDC is expecting 2 operands, but found 1:   [0]: P\n");
    EXPECT_EQ(ErrorOf("/P << /MCID 0 >> DP /Q MP"), "");
}

TEST_F(CPDF_ContentParserTest, TextPositioning) {
    Start("BT /F1 12 Tf 100 700 Td (Hi) Tj ET 0 0 m");
    Skip(3);
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.GraphicsState().TextState().GetTextMatrix(), 1, 0, 0, 1, 100, 700));
    EXPECT_EQ(m_parser.GraphicsState().TextState().GetFontSize(), 12);
    Skip(1);
    EXPECT_EQ(m_parser.TextString().Code(), CPDF_Op_Tj);
    EXPECT_EQ(m_parser.TextString().ShownText(), "Hi");
    // Showing text does not move the matrix yet; at this point it still tells the caller where the
    // string begins.
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.GraphicsState().TextState().GetTextMatrix(), 1, 0, 0, 1, 100, 700));
    // Reads ET and the m after it, by which time the matrix has been reset and no advance from Tj
    // may remain.
    Skip(2);
    EXPECT_TRUE(m_parser.GraphicsState().TextState().GetTextMatrix().IsIdentity());

    Start("BT 0 -14 TD T* ET");
    // TD moves by -14 and stores the negated value as leading, 14. T* then moves down by that
    // leading again, to -28.
    Skip(2);
    EXPECT_EQ(m_parser.GraphicsState().TextState().GetLeading(), 14);
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.GraphicsState().TextState().GetTextMatrix(), 1, 0, 0, 1, 0, -14));
    Skip(1);
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.GraphicsState().TextState().GetLineMatrix(), 1, 0, 0, 1, 0, -28));

    Start("BT 2 0 0 2 50 50 Tm 10 0 Td ET");
    Skip(3);
    // Td offsets are scaled by the line matrix: 50 + 2 * 10 = 70.
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.GraphicsState().TextState().GetTextMatrix(), 2, 0, 0, 2, 70, 50));

    EXPECT_EQ(ErrorOf("/Missing 12 Tf"), "Font Missing does not exist in the resources dictionary");
    EXPECT_EQ(ErrorOf("12 /F1 Tf"), "name and number operands required");
    EXPECT_EQ(ErrorOf("BT 1 /x Td"), "2 numeric operands required");
    EXPECT_EQ(ErrorOf("BT 1 2 3 4 5 /x Tm"), "6 numeric operands required");
    EXPECT_EQ(ErrorOf("BT [1] Tj"), "string operand required");
    EXPECT_EQ(ErrorOf("BT (a) TJ"), "array operand required");
    EXPECT_EQ(ErrorOf("BT 1 ' "), "string operand required");
    // The number and the kind of operands are right but not their order; the string must come
    // last, as in the check below, which passes even though no font has been set.
    EXPECT_EQ(ErrorOf("BT 1 (s) 2 \""), "1 string and 2 number operands required");
    EXPECT_EQ(ErrorOf("BT 1 2 (s) \" ET"), "");
    // Without text processing: positioning is not looked at, showing is checked.
    EXPECT_EQ(ErrorOf("BT /x Td /y T* ET", CPDF_ContentParser::kBuildPaths), "");
    // The operand of Tj is still checked although text is not processed, whereas the wrong
    // operands of Td above go unnoticed.
    EXPECT_EQ(ErrorOf("BT 1 Tj ET", CPDF_ContentParser::kBuildPaths), "string operand required");
    Start("BT 0 100 Td ET", CPDF_ContentParser::kBuildPaths);
    All();
    EXPECT_TRUE(m_parser.GraphicsState().TextState().GetTextMatrix().IsIdentity());
}

TEST_F(CPDF_ContentParserTest, QuoteRecordsTheStateBeforeItsMove) {
    Start("BT 12 TL 0 100 Td (abc) ' ET");
    // Reads BT, TL, Td and the quote operator, which moves to the next line before showing its
    // text.
    Skip(4);
    EXPECT_EQ(m_parser.TextString().Code(), CPDF_Op_Quote);
    // The recorded state still has y = 100. With the leading of 12 applied it would be 88, so the
    // record is taken before the move.
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.TextString().State().TextState().GetTextMatrix(), 1, 0, 0, 1, 0, 100));
}

TEST_F(CPDF_ContentParserTest, TextAdvancesAfterTheOperator) {
    // Helvetica's widths come from the standard metrics: H 722, i 222.
    Start("BT /F1 10 Tf 100 700 Td (Hi) Tj (Hi) Tj ET");
    Skip(4);
    // The recorded state and the parser's own state agree right after the first Tj, because the
    // advance is pending.
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.TextString().State().TextState().GetTextMatrix(), 1, 0, 0, 1, 100, 700));
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.GraphicsState().TextState().GetTextMatrix(), 1, 0, 0, 1, 100, 700));
    Skip(1);
    // Reading the second Tj applies the first advance: (722 + 222) / 1000 * 10 = 9.44, so x goes
    // from 100 to 109.44. The second string is recorded from there.
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.GraphicsState().TextState().GetTextMatrix(), 1, 0, 0, 1, 109.44, 700, 1e-4));
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.TextString().State().TextState().GetTextMatrix(), 1, 0, 0, 1, 109.44, 700, 1e-4));
    Start("/F1 12 Tf /F1 10 Tf");
    Skip(1);
    CPDF_Font first = m_parser.GraphicsState().TextState().GetFont();
    Skip(1);
    // Changing the size must not produce a different font; size belongs to the text state.
    EXPECT_TRUE(first.IsSameFont(m_parser.GraphicsState().TextState().GetFont()));
    EXPECT_EQ(m_parser.GraphicsState().TextState().GetFontSize(), 10);
}

// Fonts set again by name are the fonts of those names, each the same font
// as when it was first set; a name the resources lack fails every time.
TEST_F(CPDF_ContentParserTest, FontsSetAgainByName) {
    // Replaced before Start, which passes m_resources to the parser. Two fonts are needed so that
    // switching between names can return the wrong one.
    m_resources = m_doc.ParseObject(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
        "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>");
    Start("/F1 12 Tf /F2 10 Tf /F1 8 Tf /F2 9 Tf BT /F2 11 Tf 0 0 Td (H) Tj (H) Tj ET");
    std::vector<CPDF_Font> fonts;
    for (int i = 0; i < 4; ++i) {
        Skip(1);
        fonts.push_back(m_parser.GraphicsState().TextState().GetFont());
    }
    // Two different names must stay distinct, while the third and fourth Tf must find the fonts of
    // the first and second.
    EXPECT_FALSE(fonts[0].IsSameFont(fonts[1]));
    EXPECT_TRUE(fonts[0].IsSameFont(fonts[2]));
    EXPECT_TRUE(fonts[1].IsSameFont(fonts[3]));
    EXPECT_EQ(m_parser.GraphicsState().TextState().GetFontSize(), 9);
    Skip(5);  // BT, Tf, Td, Tj, and the next Tj after which the first H has advanced: 600 wide, 6.6 at 11
    EXPECT_TRUE(CPDF_MatrixIs(m_parser.GraphicsState().TextState().GetTextMatrix(), 1, 0, 0, 1, 6.6, 0, 1e-4));
    // A font already found must not stand in for a name that is absent.
    EXPECT_EQ(ErrorOf("/F1 12 Tf /F9 12 Tf"), "Font F9 does not exist in the resources dictionary");
    EXPECT_EQ(ErrorOf("/F9 12 Tf /F9 12 Tf"), "Font F9 does not exist in the resources dictionary");
}

TEST_F(CPDF_ContentParserTest, TextThatClips) {
    Start("BT /F1 20 Tf 7 Tr (AB) Tj ET 0 0 m");
    // Reads BT, Tf, Tr and Tj. Mode 7 adds the glyphs to the clip, which is collected over the
    // text object and appears after ET, once the next operator is read.
    Skip(4);
    EXPECT_EQ(m_parser.GraphicsState().GetClipPathList().Count(), 0u);
    Skip(1);  // ET
    EXPECT_EQ(m_parser.GraphicsState().GetClipPathList().Count(), 0u);
    Skip(1);
    const CPDF_PathList& clip = m_parser.GraphicsState().GetClipPathList();
    ASSERT_EQ(clip.Count(), 1u);
    EXPECT_EQ(clip.At(0).GetFillRule(), 1);
    // At size 20 the two letters span about 2 * 0.667 * 20 = 26.7 units, hence the limits of 20
    // and 30. A box below 20 would mean that the second letter was not advanced or not included.
    GRPH_Rect box = clip.At(0).BoundingBox();
    EXPECT_GT(box.x1, 20);  // two letters of about two thirds of an em each
    EXPECT_LT(box.x1, 30);
    EXPECT_GT(box.y1, 10);
    EXPECT_TRUE(m_parser.GraphicsState().TextState().GetTextMatrix().IsIdentity());
}

// A text object still open where the stream ends ends there, as by ET: the
// parser is back on the page, the matrices are reset, the marked content
// opened inside it is closed and the clip of clipping text applies.
TEST_F(CPDF_ContentParserTest, TextObjectLeftOpenEndsWithTheStream) {
    // An empty stream leaves the parser in its page state, whose name is the reference for the
    // cases below.
    Start("");
    const std::string page = m_parser.StateName();
    const std::string ended = "Text object without ET at the end of the content stream - ended there";
    const std::string nested = "Incorrectly nested BDC/BMC - EMC mark operators detected";
    struct Case {
        const char* content;
        int flags;
        std::size_t clips;
        std::vector<std::string> warnings;
    };
    // The third case also fixes the order of the warnings: the missing ET is reported first, then
    // the mark left open inside the object. The outer /P and the unmatched q bring no warning of
    // their own.
    const Case cases[] = {
        {"BT /F1 20 Tf 10 20 Td (AB) Tj", CPDF_ContentParser::kAll, 0, {ended}},
        {"q BT /F1 20 Tf 7 Tr (AB) Tj", CPDF_ContentParser::kAll, 1, {ended}},
        {"/P BMC BT /F1 20 Tf /Tag BMC 3 Tr (AB) Tj", CPDF_ContentParser::kAll, 0, {ended, nested}},
        {"BT 0 100 Td (AB) Tj", CPDF_ContentParser::kBuildPaths, 0, {ended}},
        {"BT", CPDF_ContentParser::kAll, 0, {ended}},
        {"BT (AB) Tj ET", CPDF_ContentParser::kAll, 0, {}},
        {"BT (AB) Tj ET 0 0 m 5 5 l S", CPDF_ContentParser::kAll, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Start(c.content, c.flags);
        // No operator follows the open text object, so reaching the end of the data must itself
        // apply the clip and the resets that otherwise wait for the next operator.
        All();
        EXPECT_EQ(m_parser.StateName(), page);
        EXPECT_TRUE(m_parser.GraphicsState().TextState().GetTextMatrix().IsIdentity());
        EXPECT_TRUE(m_parser.GraphicsState().TextState().GetLineMatrix().IsIdentity());
        EXPECT_EQ(m_parser.GraphicsState().GetClipPathList().Count(), c.clips);
        EXPECT_EQ(Warnings(), c.warnings);
        // Asked again, the parser stays at the end and says nothing more.
        EXPECT_FALSE(m_parser.NextOperator());
        EXPECT_EQ(Warnings(), c.warnings);
    }
}

TEST_F(CPDF_ContentParserTest, DebuggingOperators) {
    Start("2 w DumpGS (a word) Print");
    All();
    bool state = false, word = false;
    // Both results are sent to the trace at information level, so they are looked for there and
    // not in the parser's state.
    for (const auto& l : GLOB_TraceCapture::Lines()) {
        if (l.first != GLIB_TRACE_INFO) continue;
        // Header and line width must be in the same message, since the dump is one trace entry;
        // the width of 2 shows that it reflects the state at that point.
        if (l.second.find("***** Graphics State *****") != std::string::npos &&
            l.second.find("Line Width         : 2\n") != std::string::npos)
            state = true;
        // The text is compared whole, so Print must emit the string's content without its
        // parentheses.
        if (l.second == "a word") word = true;
    }
    EXPECT_TRUE(state);
    EXPECT_TRUE(word);
    EXPECT_EQ(ErrorOf("Print"), "Print is expecting 1 operands, but found 0: ");
}
