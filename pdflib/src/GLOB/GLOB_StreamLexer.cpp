/*
 * Splits PDF syntax into tokens with a state machine: m_state holds the handler that reads on, and
 * a handler returns MoreData while the token is unfinished, or the token's type once it is
 * complete. Bytes come in windows from an iGLOB_LexerSource, or from m_pushback after RawUnread;
 * m_pos is the next byte and m_mark the start of token text not yet moved to m_tokenText. Decoded
 * values gather apart from that text, in m_value or the number fields. A lexing error throws and
 * leaves the lexer in StateError, which repeats it until StartOver or Restart.
 */
#include "GLOB/GLOB_StreamLexer.h"

#include <cstdio>
#include <vector>

#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_CharClass.h"

namespace {

// A text as one window.
class TextSource : public iGLOB_LexerSource {
public:
    // The text is copied, so the window stays valid as long as the source lives, whatever becomes
    // of the caller's string.
    explicit TextSource(const std::string& text) : m_text(text) {}
    bool Fill(const unsigned char*& begin, const unsigned char*& end) override {
        // The second call returns false, which the lexer takes as the end. An empty text gives
        // begin == end, which the lexer treats in the same way.
        if (m_given) return false;
        m_given = true;
        begin = reinterpret_cast<const unsigned char*>(m_text.data());
        end = begin + m_text.size();
        return true;
    }
    int WindowOffset() const override { return 0; }

private:
    std::string m_text;
    bool m_given = false;
};

// A negative c cannot index the table, so it is looked up under the entry for the end of data.
inline uint32_t ClassOf(int c) { return GLOB_CharClass[c < 0 ? GLOB_CharEndOfData : c]; }
inline bool IsWhite(int c) { return (ClassOf(c) & GLOB_CharWhite) != 0; }
inline bool EndsToken(int c) { return (ClassOf(c) & GLOB_CharDelim) != 0; }
inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }
// Returns -1 for a byte that is no hexadecimal digit, so callers test the sign before using the
// value; 'f' gives 5 + 10 = 15.
inline int HexDigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The limits are doubles because integers are gathered in a double: the range is tested before the
// cast, and a cast of a value out of range would be undefined.
const double kInt32Min = -2147483648.0;
const double kInt32Max = 2147483647.0;

}  // namespace

GLOB_StreamLexer::GLOB_StreamLexer(const std::string& text) : m_state(&GLOB_StreamLexer::StateStart) {
    // Clearing a string normally keeps its capacity, so short tokens need no allocation of their
    // own.
    m_tokenText.reserve(32);
    m_value.reserve(32);
    Restart(text);
}

GLOB_StreamLexer::GLOB_StreamLexer(std::unique_ptr<iGLOB_LexerSource> source)
    : m_state(&GLOB_StreamLexer::StateStart) {
    m_tokenText.reserve(32);
    m_value.reserve(32);
    Restart(std::move(source));
}

GLOB_StreamLexer::~GLOB_StreamLexer() = default;

void GLOB_StreamLexer::Restart(const std::string& text) { Restart(std::make_unique<TextSource>(text)); }

// Takes over the source and asks it for its first window at once, so the source must be ready to
// read before it is passed in. Given-back bytes of the earlier input are dropped.
void GLOB_StreamLexer::Restart(std::unique_ptr<iGLOB_LexerSource> source) {
    m_source = std::move(source);
    m_inPushback = false;
    m_pushback.clear();
    m_hasWindow = m_source != nullptr;
    m_begin = m_pos = m_end = nullptr;
    if (m_hasWindow) {
        // Fetch the first window.
        m_hasWindow = true;
        const unsigned char* b = nullptr;
        const unsigned char* e = nullptr;
        // A source that starts with an empty window is released like one that has none; from then
        // on m_hasWindow is false and reads give kEndOfData.
        if (!m_source->Fill(b, e) || b == e) {
            m_source.reset();
            m_hasWindow = false;
        } else {
            m_begin = m_pos = b;
            m_end = e;
        }
    }
    StartOver();
}

// Begins a new token at the current position: m_pos and the source stay as they are, and m_mark
// moves up so that bytes already read do not enter the new text. Setting m_state also ends an
// error state.
void GLOB_StreamLexer::StartOver() {
    m_tokenText.clear();
    m_mark = m_pos;
    m_value.clear();
    m_boolean = false;
    m_integer = 0;
    m_bigInteger = 0.0;
    m_real = 0.0;
    m_tokenType = MoreData;
    m_state = &GLOB_StreamLexer::StateStart;
}

// Moves on to the next window once the current one is used up. The token's bytes must be saved
// first, because m_mark points into a window that is about to be replaced. Returns false at the
// end of the input, and later calls do the same until a new window is set up.
bool GLOB_StreamLexer::Fill() {
    if (!m_hasWindow) return false;
    // The token's bytes in the window that is left.
    TakeText();
    if (m_inPushback) {
        // The given-back bytes are used up: on with the source.
        m_inPushback = false;
        m_begin = m_pos = m_end = nullptr;
        m_mark = nullptr;
        // Bytes can be given back after the source has ended and been released; then there is
        // nothing to go on with.
        if (!m_source) {
            m_hasWindow = false;
            m_pushback.clear();
            return false;
        }
    }
    const unsigned char* b = nullptr;
    const unsigned char* e = nullptr;
    // An empty window counts as the end, so a source must not return one while it still has bytes
    // to come.
    if (!m_source->Fill(b, e) || b == e) {
        m_source.reset();
        m_hasWindow = false;
        m_begin = m_pos = m_end = m_mark = nullptr;
        return false;
    }
    m_begin = m_pos = m_mark = b;
    m_end = e;
    return true;
}

// The byte is read as unsigned, so values from 128 up stay positive and are not confused with a
// negative end mark.
int GLOB_StreamLexer::ReadCharFilling() {
    if (!m_hasWindow) return kEndOfData;
    if (m_pos == m_end && !Fill()) return kEndOfData;
    return *m_pos++;
}

// Undoes the last read, within the current window only. A byte just read can be given back even
// when the read fetched a new window, since m_pos then stands one past m_begin. After kEndOfData
// there is nothing to give back, which is why callers test for it first.
void GLOB_StreamLexer::GiveBack() {
    if (!m_hasWindow || m_pos == m_begin) return;
    --m_pos;
    if (m_pos < m_mark) {
        // The byte had gone into the token text already.
        m_mark = m_pos;
        if (!m_tokenText.empty()) m_tokenText.pop_back();
    }
}

// The position of the next byte to read, or -1 when no window is left. Given-back bytes are
// counted from their own start offset, because the source's window offset does not apply to them.
int GLOB_StreamLexer::GetOffset() const {
    if (!m_hasWindow) return -1;
    if (m_inPushback) return m_pushbackOffset + static_cast<int>(m_pos - m_begin);
    return m_source->WindowOffset() + static_cast<int>(m_pos - m_begin);
}

// Lends the unread bytes of the current window without consuming them; the caller then reports
// with RawConsume how many it used. On true there is at least one byte. The pointers hold only
// until the window is replaced.
bool GLOB_StreamLexer::RawWindow(const unsigned char*& begin, const unsigned char*& end) {
    if (!m_hasWindow) return false;
    if (m_pos == m_end && !Fill()) return false;
    begin = m_pos;
    end = m_end;
    return true;
}

// A count beyond the window is cut to what is left in it, so longer raw data takes several rounds
// of RawWindow and RawConsume.
void GLOB_StreamLexer::RawConsume(std::size_t n) {
    // Raw bytes are no token's text.
    TakeText();
    std::size_t left = static_cast<std::size_t>(m_end - m_pos);
    m_pos += n < left ? n : left;
    m_mark = m_pos;
}

// Puts bytes in front of the unread input, by building a window of the lexer's own from them and
// the rest of the current window. It also works after the end of the input, which makes the lexer
// readable again.
void GLOB_StreamLexer::RawUnread(const std::string& bytes) {
    if (bytes.empty()) return;
    TakeText();
    int offset = GetOffset();
    // The rest is copied before m_pushback changes, because the current window may itself lie in
    // m_pushback.
    std::string rest = m_hasWindow ? std::string(m_pos, m_end) : std::string();
    // The rest of the current window comes after the given-back bytes; when
    // that window belongs to the source it has been read to its end.
    std::string buffer = bytes + rest;
    m_pushback.swap(buffer);
    m_inPushback = true;
    m_hasWindow = true;
    // With the next byte at offset 100 and 3 bytes given back, the new window starts at 97, so the
    // old rest still starts at 100.
    m_pushbackOffset = (offset < 0 ? 0 : offset) - static_cast<int>(bytes.size());
    // The pointers are taken after the swap, since a short string may keep its bytes inside the
    // string object and swapping then moves them.
    m_begin = m_pos = m_mark = reinterpret_cast<const unsigned char*>(m_pushback.data());
    m_end = m_begin + m_pushback.size();
}

// Cuts the value at its first zero byte, which an escape can bring in: /A#00B gives "A", while
// m_value keeps all three bytes.
std::string GLOB_StreamLexer::GetName() const {
    std::string::size_type zero = m_value.find('\0');
    return zero == std::string::npos ? m_value : m_value.substr(0, zero);
}

std::string GLOB_StreamLexer::DescribeChar(int c) {
    switch (c) {
        case kEndOfData:
            return "EndOfData";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default:
            break;
    }
    if (c >= ' ' && c <= '~') return std::string(1, static_cast<char>(c));
    // Other bytes are shown as a backslash and three octal digits: 128 gives 2, 0 and 0, thus
    // \200.
    const unsigned v = static_cast<unsigned>(c) & 0xFF;
    return std::string{'\\', static_cast<char>('0' + (v >> 6)), static_cast<char>('0' + ((v >> 3) & 7)),
                       static_cast<char>('0' + (v & 7))};
}

// Throws in all cases, and callers rely on it: several switch cases would otherwise run on into
// the next one. With missing set, c is the character that was expected, otherwise the one found.
// The offset is that of the next unread byte, so a stray ')' at offset 0 is reported at offset 1.
void GLOB_StreamLexer::Fail(bool missing, int c, const char* appendix) {
    int offset = GetOffset();
    std::vector<std::string> params;
    // The state's name is taken before m_state changes to StateError below.
    params.emplace_back(StateName(m_state));
    params.emplace_back(missing ? "missing character" : "unexpected character");
    params.push_back(DescribeChar(c));
    params.push_back(std::to_string(offset));
    GLIB_OStringStream os;
    os << "Error lexing token in state " << params[0] << ": " << params[1] << " '" << params[2] << "'";
    if (offset < 0)
        os << " at end of stream";
    else
        os << " at offset " << offset;
    os << appendix;
    m_error = GLIB_Exception(1151043, params, os.str().c_str(), __FILE__, __LINE__);
    m_state = &GLOB_StreamLexer::StateError;
    throw GLIB_Exception(m_error);
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateError() { throw GLIB_Exception(m_error); }

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateStart() {
    // A run of white space is passed, and the token after it read as far as
    // its own state reads in one step.
    int c = ReadChar();
    while (c != kEndOfData && IsWhite(c)) c = ReadChar();
    TextFromLastByte(c);
    switch (c) {
        case kEndOfData:
            return EndOfData;
        case '%':
            m_state = &GLOB_StreamLexer::StateComment;
            return StateComment();
        case '(':
            m_value.clear();
            m_depth = 1;
            m_state = &GLOB_StreamLexer::StateString;
            return StateString();
        case ')':
            Fail(false, c);
        case '+':
            // A sign has no digit yet, so the value starts from zero; "-.5" therefore reaches the
            // fraction with an integer part of 0.
            m_integer = 0;
            m_bigInteger = 0.0;
            m_state = &GLOB_StreamLexer::StatePosNumberInteger;
            return NumberInteger(false);
        case '-':
            m_integer = 0;
            m_bigInteger = 0.0;
            m_state = &GLOB_StreamLexer::StateNegNumberInteger;
            return NumberInteger(true);
        case '.':
            m_real = 0.0;
            m_divisor = 1;
            m_fractionDigits = 0;
            m_state = &GLOB_StreamLexer::StatePosNumberFixed;
            return NumberFixed(false);
        case '/':
            m_value.clear();
            m_state = &GLOB_StreamLexer::StateName;
            return StateName();
        case '<':
            m_state = &GLOB_StreamLexer::StateAngleLeft;
            return StateAngleLeft();
        case '>':
            m_state = &GLOB_StreamLexer::StateAngleRight;
            return StateAngleRight();
        case '[':
            return ArrayBegin;
        case ']':
            return ArrayEnd;
        case '{':
        case '}':
            m_value.assign(1, static_cast<char>(c));
            return Symbol;
        default:
            break;
    }
    // The first digit is already read, so it seeds the value and NumberInteger goes on from the
    // second.
    if (IsDigit(c)) {
        m_integer = c - '0';
        m_bigInteger = c - '0';
        m_state = &GLOB_StreamLexer::StatePosNumberInteger;
        return NumberInteger(false);
    }
    if (c >= '!' && c <= '~') {
        m_state = &GLOB_StreamLexer::StateSymbol;
        return StateSymbol();
    }
    Fail(false, c);
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateComment() {
    // The comment is read to its end in one step; the end of line that ends
    // it is read but is no part of its text.
    for (;;) {
        const int c = ReadChar();
        if (c == '\r' || c == '\n' || c == kEndOfData) {
            if (c != kEndOfData) {
                // The end of line is stepped over backwards so that TakeText leaves it out, and
                // m_mark is then set past it. Of a CR LF pair only the CR is consumed here; the LF
                // is passed as white space before the next token.
                --m_pos;
                TakeText();
                m_mark = ++m_pos;
            }
            m_state = &GLOB_StreamLexer::StateStart;
            return Comment;
        }
    }
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateAngleLeft() {
    int c = ReadChar();
    if (c == '<') {
        m_state = &GLOB_StreamLexer::StateStart;
        return DictBegin;
    }
    // The byte after a single '<' belongs to a hexadecimal string and is left for the next state.
    // At the end of data that state reports the missing '>'.
    if (c != kEndOfData) GiveBack();
    m_value.clear();
    m_state = &GLOB_StreamLexer::StateHexString1;
    return MoreData;
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateAngleRight() {
    int c = ReadChar();
    if (c == '>') {
        m_state = &GLOB_StreamLexer::StateStart;
        return DictEnd;
    }
    // A single '>' starts no token, so the error names it and not the byte that followed.
    Fail(false, '>');
}

// Waits for the first digit of a pair. White space is passed one byte per step, and a '>' here
// ends a string with an even number of digits, or an empty one.
GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateHexString1() {
    static const char kMissing[] = " -- Hexadecimal string is missing trailing '>'";
    int c = ReadChar();
    int h = c == kEndOfData ? -1 : HexDigitValue(c);
    if (h >= 0) {
        m_digits[0] = h;
        m_state = &GLOB_StreamLexer::StateHexString2;
        return MoreData;
    }
    if (c == kEndOfData) Fail(true, '>', kMissing);
    if (IsWhite(c)) return MoreData;
    if (c == '>') {
        m_state = &GLOB_StreamLexer::StateStart;
        return String;
    }
    Fail(false, c, kMissing);
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateHexString2() {
    static const char kMissing[] = " -- Hexadecimal string is missing trailing '>'";
    int c = ReadChar();
    int h = c == kEndOfData ? -1 : HexDigitValue(c);
    if (h >= 0) {
        m_value.push_back(static_cast<char>(m_digits[0] * 16 + h));
        m_state = &GLOB_StreamLexer::StateHexString1;
        return MoreData;
    }
    if (c == kEndOfData) Fail(true, '>', kMissing);
    if (IsWhite(c)) return MoreData;
    if (c == '>') {
        // An odd last digit counts as if a 0 followed: <486> gives the bytes 0x48 and 0x60.
        m_value.push_back(static_cast<char>(m_digits[0] * 16));
        m_state = &GLOB_StreamLexer::StateStart;
        return String;
    }
    Fail(false, c, kMissing);
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateName() {
    // The name is read to its end in one step, its escapes too (each in the
    // state of the escape, which an error names).
    for (;;) {
        int c = ReadChar();
        if (c == '#') {
            // The two digits, each in its own state; the second goes back to this one.
            m_state = &GLOB_StreamLexer::StateNameEscape1;
            // The returned MoreData is ignored because both digits are read here in turn. Each
            // call moves m_state on, and the second sets it back to StateName, so /A#20B gives "A
            // B".
            StateNameEscape1();
            StateNameEscape2();
            continue;
        }
        if (EndsToken(c)) {
            // The byte that ends the name may begin the next token, as in /A/B, so it stays
            // unread.
            if (c != kEndOfData) GiveBack();
            m_state = &GLOB_StreamLexer::StateStart;
            return Name;
        }
        // With 126 bytes held one more is accepted, with 127 the next plain byte fails.
        if (m_value.size() > 126) Fail(false, c);
        m_value.push_back(static_cast<char>(c));
    }
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateNameEscape1() {
    int c = ReadChar();
    int h = c == kEndOfData ? -1 : HexDigitValue(c);
    if (h < 0) Fail(false, c);
    m_digits[0] = h;
    m_state = &GLOB_StreamLexer::StateNameEscape2;
    return MoreData;
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateNameEscape2() {
    int c = ReadChar();
    int h = c == kEndOfData ? -1 : HexDigitValue(c);
    if (h < 0) Fail(false, c);
    m_value.push_back(static_cast<char>(m_digits[0] * 16 + h));
    m_state = &GLOB_StreamLexer::StateName;
    return MoreData;
}

// An integer that does not fit in 32 bits is reported as a real of its value.
GLOB_StreamLexer::TokenType GLOB_StreamLexer::EndInteger() {
    m_state = &GLOB_StreamLexer::StateStart;
    // 2147483647 comes out as Integer and 2147483648 as Fixed. The value is tested in
    // m_bigInteger, since m_integer stops changing once the number leaves the 32-bit range.
    if (m_bigInteger < kInt32Min || m_bigInteger > kInt32Max) {
        m_real = m_bigInteger;
        return Fixed;
    }
    m_integer = static_cast<int32_t>(m_bigInteger);
    return Integer;
}

// Goes on from the value in m_bigInteger. For a negative number each digit is subtracted, so -12
// runs through -1 and -10 - 2. A '.' hands over to NumberFixed; any other byte must end a token,
// or the number is an error.
GLOB_StreamLexer::TokenType GLOB_StreamLexer::NumberInteger(bool negative) {
    // The digits are read in one step: those in the window straight from it.
    double big = m_bigInteger;
    int32_t integer = m_integer;
    auto digit = [&](int d) {
        // Absurdly long digit strings stay finite.
        if (big > -1e300 && big < 1e300) big = negative ? big * 10 - d : big * 10 + d;
        if (big >= kInt32Min && big <= kInt32Max) integer = static_cast<int32_t>(big);
    };
    int c;
    for (;;) {
        const unsigned char* p = m_pos;
        while (p != m_end && IsDigit(*p)) digit(*p++ - '0');
        m_pos = p;
        // Reached at a byte that is no digit or at the end of the window. In the second case
        // ReadChar fetches the next window, so a number split between windows goes on without a
        // break.
        c = ReadChar();
        if (!IsDigit(c)) break;
        digit(c - '0');
    }
    // The locals go back into the members before EndInteger or NumberFixed reads them.
    m_bigInteger = big;
    m_integer = integer;
    if (c == '.') {
        m_divisor = 1;
        m_fractionDigits = 0;
        // The integer part carries its own sign, but for -0.5 it is plain 0; the sign is therefore
        // also passed on as an argument, so that the fraction is subtracted.
        m_real = m_bigInteger;
        m_state = negative ? &GLOB_StreamLexer::StateNegNumberFixed : &GLOB_StreamLexer::StatePosNumberFixed;
        return NumberFixed(negative);
    }
    if (EndsToken(c)) {
        if (c != kEndOfData) GiveBack();
        return EndInteger();
    }
    Fail(false, c);
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StatePosNumberInteger() { return NumberInteger(false); }
GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateNegNumberInteger() { return NumberInteger(true); }

// Gathers the fraction as a whole number and a power of ten, then adds it to m_real or subtracts
// it. For 3.25 the fraction is 25 and the divisor 100, giving 3 + 0.25.
GLOB_StreamLexer::TokenType GLOB_StreamLexer::NumberFixed(bool negative) {
    // The digits are read in one step: those in the window straight from it.
    int32_t divisor = m_divisor;
    uint32_t fraction = m_fractionDigits;
    auto digit = [&](int d) {
        // Nine digits count and later ones are read but dropped: a divisor of 1000000000 still
        // fits in 32 bits, ten times that would not.
        if (divisor < 1000000000) {
            divisor *= 10;
            fraction = fraction * 10 + static_cast<uint32_t>(d);
        }
    };
    int c;
    for (;;) {
        const unsigned char* p = m_pos;
        while (p != m_end && IsDigit(*p)) digit(*p++ - '0');
        m_pos = p;
        c = ReadChar();
        if (!IsDigit(c)) break;
        digit(c - '0');
    }
    m_divisor = divisor;
    m_fractionDigits = fraction;
    // No digit is needed after the point: "12." has fraction 0 and divisor 1 and gives 12.0.
    if (EndsToken(c)) {
        double f = static_cast<double>(m_fractionDigits) / static_cast<double>(m_divisor);
        if (negative)
            m_real -= f;
        else
            m_real += f;
        if (m_real == 0.0) m_real = 0.0;  // minus zero becomes zero
        if (c != kEndOfData) GiveBack();
        m_state = &GLOB_StreamLexer::StateStart;
        return Fixed;
    }
    Fail(false, c);
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StatePosNumberFixed() { return NumberFixed(false); }
GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateNegNumberFixed() { return NumberFixed(true); }

// Builds the value in m_value across several steps, since each escape leaves this state and comes
// back to it. m_depth counts open brackets, starting at 1 for the one StateStart read, so (a(b)c)
// gives a(b)c and ends at the second ')'.
GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateString() {
    // A run of plain bytes within the window is taken at once; brackets and
    // the end of the window one by one, an escape in the states that read it.
    for (;;) {
        const unsigned char* run = m_pos;
        while (run != m_end && *run != '(' && *run != ')' && *run != '\\') ++run;
        if (run != m_pos) {
            m_value.append(reinterpret_cast<const char*>(m_pos), static_cast<std::size_t>(run - m_pos));
            m_pos = run;
        }
        int c = ReadChar();
        switch (c) {
            case '(':
                ++m_depth;
                m_value.push_back('(');
                continue;
            case ')':
                if (--m_depth == 0) {
                    m_state = &GLOB_StreamLexer::StateStart;
                    return String;
                }
                m_value.push_back(')');
                continue;
            case '\\':
                m_state = &GLOB_StreamLexer::StateStringEscape1;
                return MoreData;
            case kEndOfData:
                Fail(true, ')', " -- String is missing trailing ')'");
            default:
                // Reached when the run stopped at the end of a window and this is the first byte
                // of the next one.
                m_value.push_back(static_cast<char>(c));
                continue;
        }
    }
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateStringEscape1() {
    int c = ReadChar();
    // Most escapes are complete after this one byte, so the way back to StateString is set first
    // and the longer ones replace it.
    m_state = &GLOB_StreamLexer::StateString;
    switch (c) {
        case '\n':
            return MoreData;
        case '\r':
            m_state = &GLOB_StreamLexer::StateStringEscapeCRLF;
            return MoreData;
        case 'b':
            m_value.push_back('\b');
            return MoreData;
        case 'f':
            m_value.push_back('\f');
            return MoreData;
        case 'n':
            m_value.push_back('\n');
            return MoreData;
        case 'r':
            m_value.push_back('\r');
            return MoreData;
        case 't':
            m_value.push_back('\t');
            return MoreData;
        case kEndOfData:
            // Set back so that the error names the escape and not StateString.
            m_state = &GLOB_StreamLexer::StateStringEscape1;
            Fail(true, ')', " -- String is missing trailing ')'");
        default:
            break;
    }
    if (c >= '0' && c <= '7') {
        m_digits[0] = c - '0';
        m_state = &GLOB_StreamLexer::StateStringEscape2;
        return MoreData;
    }
    // For any other byte only the backslash is dropped, so \( gives a bracket that does not touch
    // m_depth.
    m_value.push_back(static_cast<char>(c));
    return MoreData;
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateStringEscape2() {
    int c = ReadChar();
    if (c == kEndOfData) Fail(true, ')', " -- String is missing trailing ')'");
    if (c >= '0' && c <= '7') {
        m_digits[1] = c - '0';
        m_state = &GLOB_StreamLexer::StateStringEscape3;
        return MoreData;
    }
    // One octal digit stands alone when no other follows: \5x gives the byte 5, and the x is read
    // again as plain text.
    m_value.push_back(static_cast<char>(m_digits[0]));
    GiveBack();
    m_state = &GLOB_StreamLexer::StateString;
    return MoreData;
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateStringEscape3() {
    int c = ReadChar();
    if (c == kEndOfData) Fail(true, ')', " -- String is missing trailing ')'");
    if (c >= '0' && c <= '7') {
        // Three digits can exceed a byte, and the high bit is dropped: \400 is 256 and gives 0. At
        // most three are taken, so \0053 is the byte 5 followed by the character 3.
        m_value.push_back(static_cast<char>((m_digits[0] * 64 + m_digits[1] * 8 + (c - '0')) & 0xFF));
    } else {
        GiveBack();
        // Two digits followed by another byte: \53 gives 5 * 8 + 3 = 43, a '+'.
        m_value.push_back(static_cast<char>(m_digits[0] * 8 + m_digits[1]));
    }
    m_state = &GLOB_StreamLexer::StateString;
    return MoreData;
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateStringEscapeCRLF() {
    int c = ReadChar();
    if (c == kEndOfData) Fail(true, ')', " -- String is missing trailing ')'");
    // A backslash before CR LF removes both bytes from the value. After a lone CR the next byte
    // belongs to the string and is given back.
    if (c != '\n') GiveBack();
    m_state = &GLOB_StreamLexer::StateString;
    return MoreData;
}

GLOB_StreamLexer::TokenType GLOB_StreamLexer::StateSymbol() {
    // The characters of the symbol are read in one step.
    int c = ReadChar();
    while (c >= '!' && c <= '~' && !EndsToken(c)) c = ReadChar();
    if (EndsToken(c)) {
        if (c != kEndOfData) GiveBack();
        m_state = &GLOB_StreamLexer::StateStart;
        // Most symbols are content operators: the three keywords are told
        // apart by length and first letter before their text is compared.
        TakeText();
        const std::size_t n = m_tokenText.size();
        const char first = n > 0 ? m_tokenText[0] : '\0';
        if (n == 4 && first == 'n' && m_tokenText.compare(0, 4, "null", 4) == 0) return Null;
        if (n == 4 && first == 't' && m_tokenText.compare(0, 4, "true", 4) == 0) {
            m_boolean = true;
            return Boolean;
        }
        if (n == 5 && first == 'f' && m_tokenText.compare(0, 5, "false", 5) == 0) {
            m_boolean = false;
            return Boolean;
        }
        return Symbol;
    }
    if (c < '!' || c > '~') Fail(false, c);
    return MoreData;
}

// An overload beside the handler of the same name; the type Handler picks the right one where its
// address is taken. A new state needs an entry here, or its errors carry an empty name.
const char* GLOB_StreamLexer::StateName(Handler state) {
    static const struct {
        Handler h;
        const char* name;
    } kNames[] = {
        {&GLOB_StreamLexer::StateStart, "StateStart"},
        {&GLOB_StreamLexer::StateComment, "StateComment"},
        {&GLOB_StreamLexer::StateString, "StateString"},
        {&GLOB_StreamLexer::StateStringEscape1, "StateStringEscape1"},
        {&GLOB_StreamLexer::StateStringEscape2, "StateStringEscape2"},
        {&GLOB_StreamLexer::StateStringEscape3, "StateStringEscape3"},
        {&GLOB_StreamLexer::StateStringEscapeCRLF, "StateStringEscapeCRLF"},
        {&GLOB_StreamLexer::StateAngleLeft, "StateAngleLeft"},
        {&GLOB_StreamLexer::StateAngleRight, "StateAngleRight"},
        {&GLOB_StreamLexer::StateHexString1, "StateHexString1"},
        {&GLOB_StreamLexer::StateHexString2, "StateHexString2"},
        {&GLOB_StreamLexer::StateName, "StateName"},
        {&GLOB_StreamLexer::StateNameEscape1, "StateNameEscape1"},
        {&GLOB_StreamLexer::StateNameEscape2, "StateNameEscape2"},
        {&GLOB_StreamLexer::StatePosNumberInteger, "StatePosNumberInteger"},
        {&GLOB_StreamLexer::StateNegNumberInteger, "StateNegNumberInteger"},
        {&GLOB_StreamLexer::StatePosNumberFixed, "StatePosNumberFixed"},
        {&GLOB_StreamLexer::StateNegNumberFixed, "StateNegNumberFixed"},
        {&GLOB_StreamLexer::StateSymbol, "StateSymbol"},
        {&GLOB_StreamLexer::StateError, "StateError"},
    };
    for (const auto& n : kNames)
        if (n.h == state) return n.name;
    return "";
}

const char* GLOB_StreamLexer::TokenTypeName(int type) {
    static const char* const kNames[] = {"MoreData", "EndOfData", "Null",     "Boolean",  "Integer",
                                         "Fixed",    "Name",      "String",   "ArrayBegin", "ArrayEnd",
                                         "DictBegin", "DictEnd",  "Symbol",   "Comment"};
    // The table is indexed by the token type's value, so its order and this bound must change
    // together with the enumeration. Values outside it give an empty string.
    if (type < 0 || type > 13) return "";
    return kNames[type];
}
