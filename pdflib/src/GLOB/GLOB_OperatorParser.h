#pragma once
// Reads PDF postfix syntax: drives the lexer and collects operands until it
// meets an operator.
#include <memory>
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_OperandStack.h"
#include "GLOB/GLOB_StreamLexer.h"

class GLOB_StreamData;

enum GLOB_ParseFlags {
    ParseTopDictIndirect = 1,
    ParseNestedDictIndirect = 2,
    ParseTopArrayIndirect = 16,
    ParseNestedArrayIndirect = 32,
};

class GLOB_OperatorParser {
public:
    // Arrays and dictionaries nested deeper than this are refused.
    static constexpr int kMaxNesting = 512;

    explicit GLOB_OperatorParser(int flags = 0);
    GLOB_OperatorParser(const GLOB_Doc& doc, int flags);
    GLOB_OperatorParser(const GLOB_StreamData& stream, int flags);
    GLOB_OperatorParser(const GLOB_StreamData& stream, const GLOB_Doc& doc, int flags);
    GLOB_OperatorParser(const GLOB_OperatorParser&) = delete;
    GLOB_OperatorParser& operator=(const GLOB_OperatorParser&) = delete;

    virtual ~GLOB_OperatorParser();
    virtual bool IsInError() const { return m_lexer.IsInError(); }
    // Reads up to the next operator: true with the operator's text in
    // GetOperator and its operands on the stack; false at the end.
    virtual bool ParseNext();
    virtual void OnParseStart() {}
    virtual void OnOperator() {}
    virtual void Reset();

    void SetStream(const GLOB_StreamData& stream);
    // Parses the bytes of a text.
    void SetText(const std::string& text);
    void SetBeginNotify(bool on) { m_beginNotify = on; }
    const std::string& GetOperator() const { return m_lexer.GetTokenText(); }
    GLOB_OperandStack GetOperands() const { return m_operands; }
    GLOB_StreamLexer& GetLexer() { return m_lexer; }

private:
    bool m_atEnd;
    bool m_beginNotify;
    GLOB_OperandStack m_operands;
    GLOB_StreamLexer m_lexer;
    int m_flags;
    int m_openMarks = 0;
};
