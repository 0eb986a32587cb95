/*
 * Reads a content stream token by token, stacking operands until an operator arrives and then
 * calling OnOperator. Each ParseNext call handles one operator and starts from an empty stack, so
 * a caller repeats it until it returns false. Opening brackets push a mark, and closing ones have
 * the stack fold what lies above it into a single operand.
 */
#include "GLOB/GLOB_OperatorParser.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/iGLOB_StreamDataLexerSource.h"

// m_atEnd starts true, so ParseNext returns false until SetStream or SetText supplies input.
GLOB_OperatorParser::GLOB_OperatorParser(int flags)
    : m_atEnd(true), m_beginNotify(false), m_lexer(std::unique_ptr<iGLOB_LexerSource>()), m_flags(flags) {}

GLOB_OperatorParser::GLOB_OperatorParser(const GLOB_Doc& doc, int flags)
    : m_atEnd(true),
      m_beginNotify(false),
      m_operands(doc),
      m_lexer(std::unique_ptr<iGLOB_LexerSource>()),
      m_flags(flags) {}

// Delegating first means that the lexer and the operands exist before SetStream restarts them.
GLOB_OperatorParser::GLOB_OperatorParser(const GLOB_StreamData& stream, int flags) : GLOB_OperatorParser(flags) {
    SetStream(stream);
}

GLOB_OperatorParser::GLOB_OperatorParser(const GLOB_StreamData& stream, const GLOB_Doc& doc, int flags)
    : GLOB_OperatorParser(doc, flags) {
    SetStream(stream);
}

GLOB_OperatorParser::~GLOB_OperatorParser() = default;

void GLOB_OperatorParser::Reset() {
    m_atEnd = false;
    m_beginNotify = false;
    m_openMarks = 0;
    m_operands.Reset();
}

void GLOB_OperatorParser::SetStream(const GLOB_StreamData& stream) {
    Reset();
    m_lexer.Restart(std::make_unique<iGLOB_StreamDataLexerSource>(stream));
}

void GLOB_OperatorParser::SetText(const std::string& text) {
    Reset();
    m_lexer.Restart(text);
}

bool GLOB_OperatorParser::ParseNext() {
    if (m_atEnd) return false;
    // Reset leaves shared operands alone, so a copy of the stack kept from the previous operator
    // stays intact.
    m_operands.Reset();
    m_openMarks = 0;
    if (m_beginNotify) OnParseStart();
    for (;;) {
        m_lexer.Step();
        switch (m_lexer.GetTokenType()) {
            case GLOB_StreamLexer::EndOfData:
                // Later calls return false at once. Operands with no operator after them are not
                // reported through OnOperator.
                m_atEnd = true;
                return false;
            case GLOB_StreamLexer::Null:
                m_operands.PushNull();
                break;
            case GLOB_StreamLexer::Boolean:
                m_operands.PushBoolean(m_lexer.GetBoolean());
                break;
            case GLOB_StreamLexer::Integer:
                m_operands.PushInteger(m_lexer.GetInteger());
                break;
            case GLOB_StreamLexer::Fixed:
                m_operands.PushReal(m_lexer.GetReal());
                break;
            case GLOB_StreamLexer::Name:
                m_operands.PushName(m_lexer.GetName());
                break;
            case GLOB_StreamLexer::String:
                m_operands.PushString(m_lexer.GetString());
                break;
            case GLOB_StreamLexer::ArrayBegin:
            case GLOB_StreamLexer::DictBegin:
                // Arrays and dictionaries share this one count. The check comes before the push,
                // so the opening that would exceed kMaxNesting throws without adding a mark.
                if (m_openMarks >= kMaxNesting)
                    GLIB_THROW(GLIB_Exception, 1151001,
                               "Arrays and dictionaries are nested deeper than " << kMaxNesting);
                ++m_openMarks;
                m_operands.PushMark();
                break;
            case GLOB_StreamLexer::ArrayEnd: {
                // True when the mark is the bottom entry: for [ 1 2 ] the count to the mark is 2
                // and the stack holds 3. This has to be worked out before BuildArray removes the
                // mark.
                bool top = m_operands.CountToMark() + 1 == m_operands.GetCount();
                m_operands.BuildArray((m_flags & (top ? ParseTopArrayIndirect : ParseNestedArrayIndirect)) != 0);
                if (m_openMarks > 0) --m_openMarks;
                break;
            }
            case GLOB_StreamLexer::DictEnd: {
                bool top = m_operands.CountToMark() + 1 == m_operands.GetCount();
                m_operands.BuildDict((m_flags & (top ? ParseTopDictIndirect : ParseNestedDictIndirect)) != 0);
                if (m_openMarks > 0) --m_openMarks;
                break;
            }
            case GLOB_StreamLexer::Symbol:
                // The operands are still on the stack during this call and after the return, until
                // the next ParseNext or new input.
                OnOperator();
                return true;
            default:
                break;
        }
    }
}
