#pragma once
// Splits PDF syntax into tokens: numbers, names, strings, array and
// dictionary brackets, keywords and comments. A state machine whose current
// state is a handler; each Step runs the handler once and reports what it
// found. A token is complete only when a step reports a type other than
// MoreData. A handler reads as far as it can go on its own: a number, a name,
// a keyword, a comment or a run of plain string bytes is read in one step,
// going on in the state that reads it (the state an error names).
#include <cstdint>
#include <memory>
#include <string>

#include "GLIB/GLIB_Exception.h"

// Where the lexer's bytes come from, one window at a time.
class iGLOB_LexerSource {
public:
    virtual ~iGLOB_LexerSource() = default;
    // The next window of bytes; false (or an empty window) at end of data.
    virtual bool Fill(const unsigned char*& begin, const unsigned char*& end) = 0;
    // Offset in the data of the first byte of the current window.
    virtual int WindowOffset() const = 0;
};

class GLOB_StreamLexer {
public:
    enum TokenType : int32_t {
        MoreData = 0,
        EndOfData = 1,
        Null = 2,
        Boolean = 3,
        Integer = 4,
        Fixed = 5,
        Name = 6,
        String = 7,
        ArrayBegin = 8,
        ArrayEnd = 9,
        DictBegin = 10,
        DictEnd = 11,
        Symbol = 12,
        Comment = 13,
    };
    using Handler = TokenType (GLOB_StreamLexer::*)();

    // Lexes the bytes of a text.
    explicit GLOB_StreamLexer(const std::string& text);
    // Lexes the bytes that a source delivers; no source: at end of data at once.
    explicit GLOB_StreamLexer(std::unique_ptr<iGLOB_LexerSource> source);
    virtual ~GLOB_StreamLexer();
    GLOB_StreamLexer(const GLOB_StreamLexer&) = delete;
    GLOB_StreamLexer& operator=(const GLOB_StreamLexer&) = delete;

    void Restart(const std::string& text);
    void Restart(std::unique_ptr<iGLOB_LexerSource> source);

    void Step() { m_tokenType = (this->*m_state)(); }
    TokenType GetTokenType() const { return m_tokenType; }
    bool GetBoolean() const { return m_boolean; }
    int32_t GetInteger() const { return m_integer; }
    double GetReal() const { return m_real; }
    std::string GetName() const;
    std::string GetString() const { return m_value; }
    // The text of the token read last (of the token so far while a step
    // reports MoreData).
    const std::string& GetTokenText() const {
        TakeText();
        return m_tokenText;
    }
    int GetOffset() const;
    bool IsInError() const { return m_state == &GLOB_StreamLexer::StateError; }
    Handler GetState() const { return m_state; }

    // Raw reading of data that stands between tokens (an inline image's
    // samples), from the byte after the last token read. RawWindow gives the
    // unread bytes of the current window, fetching the next window when it is
    // used up; false at the end of the data. RawUnread makes bytes that were
    // read raw unread again: they are read before anything not yet read.
    bool RawWindow(const unsigned char*& begin, const unsigned char*& end);
    void RawConsume(std::size_t n);
    void RawUnread(const std::string& bytes);

    static const char* StateName(Handler state);
    static const char* TokenTypeName(int type);

    // The state handlers.
    TokenType StateStart();
    TokenType StateComment();
    TokenType StateString();
    TokenType StateStringEscape1();
    TokenType StateStringEscape2();
    TokenType StateStringEscape3();
    TokenType StateStringEscapeCRLF();
    TokenType StateAngleLeft();
    TokenType StateAngleRight();
    TokenType StateHexString1();
    TokenType StateHexString2();
    TokenType StateName();
    TokenType StateNameEscape1();
    TokenType StateNameEscape2();
    TokenType StatePosNumberInteger();
    TokenType StateNegNumberInteger();
    TokenType StatePosNumberFixed();
    TokenType StateNegNumberFixed();
    TokenType StateSymbol();
    TokenType StateError();

private:
    static constexpr int kEndOfData = -1;
    // The next character; kEndOfData at the end. Inline for the characters of
    // the current window. What was read of a token stays in the window, from
    // m_mark up to m_pos: it goes into m_tokenText only when the window is
    // left or the text is asked for.
    int ReadChar() {
        if (!m_hasWindow || m_pos == m_end) return ReadCharFilling();
        return *m_pos++;
    }
    int ReadCharFilling();
    // Appends the bytes of the window read since the mark to the token text.
    void TakeText() const {
        if (m_mark != m_pos) {
            m_tokenText.append(reinterpret_cast<const char*>(m_mark), static_cast<std::size_t>(m_pos - m_mark));
            m_mark = m_pos;
        }
    }
    // The token text starts anew with the byte read last (none at the end).
    void TextFromLastByte(int c) {
        m_tokenText.clear();
        m_mark = c == kEndOfData ? m_pos : m_pos - 1;
    }
    void GiveBack();
    bool Fill();
    void StartOver();
    TokenType NumberInteger(bool negative);
    TokenType NumberFixed(bool negative);
    TokenType EndInteger();
    [[noreturn]] void Fail(bool missing, int c, const char* appendix = "");
    static std::string DescribeChar(int c);

    std::unique_ptr<iGLOB_LexerSource> m_source;
    const unsigned char* m_begin = nullptr;
    const unsigned char* m_pos = nullptr;
    const unsigned char* m_end = nullptr;
    bool m_hasWindow = false;
    TokenType m_tokenType = MoreData;
    mutable std::string m_tokenText;
    mutable const unsigned char* m_mark = nullptr;
    bool m_boolean = false;
    int32_t m_integer = 0;
    double m_bigInteger = 0.0;  // the integer part held exactly, beyond 32 bits too
    double m_real = 0.0;
    std::string m_value;
    Handler m_state;
    int32_t m_divisor = 1;
    uint32_t m_fractionDigits = 0;
    int m_digits[3] = {0, 0, 0};
    GLIB_Exception m_error;
    int32_t m_depth = 0;
    // Bytes given back by RawUnread, read before the source's next window.
    std::string m_pushback;
    bool m_inPushback = false;
    int m_pushbackOffset = 0;
};
