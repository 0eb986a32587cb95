/*
 * Turns numbers, names, strings, operators and whole object trees into PDF token text. Tokens
 * collect in m_buffer, and the derived class's WriteBuffer receives them when room runs out or a
 * flush is asked for. m_separator is shared by the token writers: it records whether the next
 * token needs a space in front, so tokens stay apart without doubled blanks. Arrays and
 * dictionaries recurse through WriteObject, with m_path holding the containers currently open so
 * that a cycle ends. Derived classes must flush before they are destroyed, since nothing is
 * flushed here at destruction.
 */
#include "GLOB/GLOB_ObjectWriterBase.h"

#include <cstring>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_CharClass.h"
#include "GLOB/GLOB_NumberText.h"
#include "GLOB/GLOB_Operand.h"
#include "GLOB/GLOB_OperandStack.h"
#include "GLOB/GLOB_StreamData.h"

namespace {

// The range test also catches byte 0, which strchr would otherwise find as the terminator of its
// list.
bool EscapedInName(unsigned char c) {
    if (c <= 32 || c >= 127) return true;
    return std::strchr("#%()/<>[]{}", c) != nullptr;
}

bool EscapedInString(unsigned char c) { return c < 32 || c >= 127 || c == '(' || c == ')' || c == '\\'; }

}  // namespace

GLOB_ObjectWriterBase::GLOB_ObjectWriterBase() : m_buffer(kBufferSize), m_separator(false) {}

GLOB_ObjectWriterBase::~GLOB_ObjectWriterBase() = default;

// Reset runs only if WriteBuffer returns; when it throws, the bytes stay in the buffer.
void GLOB_ObjectWriterBase::FlushPending() {
    if (m_buffer.DataAvailable() > 0) WriteBuffer(m_buffer);
    m_buffer.Reset();
}

// For use in destructors: whatever the flush throws is traced and goes no further.
void GLOB_ObjectWriterBase::FlushPendingQuietly() {
    try {
        FlushPending();
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Object writer: buffered bytes could not be written: "
                                         << e.GetDeveloperMessageNarrow());
    } catch (...) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Object writer: buffered bytes could not be written");
    }
}

// Room is tested once and not again after the flush, so n must not exceed the size of an empty
// buffer.
void GLOB_ObjectWriterBase::Reserve(unsigned n) {
    if (m_buffer.SpaceRemaining() < n) FlushPending();
}

void GLOB_ObjectWriterBase::Put(char c) {
    Reserve(1);
    *m_buffer.GetWritePosition() = static_cast<unsigned char>(c);
    m_buffer.Produce(1);
}

void GLOB_ObjectWriterBase::Put(const char* bytes, size_t n) {
    // Bytes longer than the free room go out in pieces: with 3 bytes free and 5 to write, 3 are
    // copied, the full buffer is flushed and the other 2 follow. A token can therefore be split
    // over two WriteBuffer calls.
    while (n > 0) {
        Reserve(1);
        size_t k = std::min<size_t>(n, m_buffer.SpaceRemaining());
        std::memcpy(m_buffer.GetWritePosition(), bytes, k);
        m_buffer.Produce(static_cast<unsigned>(k));
        bytes += k;
        n -= k;
    }
}

// The space belongs to the token that follows, not to the one before, so no blank trails the last
// token. Writing 1 and then 2 from a fresh writer gives "1 2".
void GLOB_ObjectWriterBase::TokenStart() {
    if (m_separator) Put(' ');
    m_separator = true;
}

// Numbers are formatted straight into the buffer: Reserve makes room for the
// longest form with its separator, so nothing in between can flush.
template <class Value>
void GLOB_ObjectWriterBase::WriteNumber(Value value, unsigned longest, int (*format)(Value, char*)) {
    Reserve(longest);
    unsigned char* at = m_buffer.GetWritePosition();
    unsigned n = 0;
    if (m_separator) at[n++] = ' ';
    m_separator = true;
    // The formatter writes behind the separator and returns its length, so n covers both: " 42"
    // produces 3 bytes.
    n += static_cast<unsigned>(format(value, reinterpret_cast<char*>(at + n)));
    m_buffer.Produce(n);
}

// The longest int, -2147483648, takes 11 characters and its separator one more, which fits in the
// 13 reserved.
void GLOB_ObjectWriterBase::WriteInteger(int value) { WriteNumber(value, 13, &GLOB_IntegerFormatter); }

void GLOB_ObjectWriterBase::WriteReal(double value) { WriteNumber(value, 21, &GLOB_RealFormatter); }

void GLOB_ObjectWriterBase::WriteBoolean(bool value) {
    TokenStart();
    Put(value ? "true" : "false", value ? 4 : 5);
}

void GLOB_ObjectWriterBase::WriteName(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    // Which bytes a name escapes, looked up instead of searched for.
    static const struct Escaped {
        bool byte[256];
        // Filled once, on the first call, from the same test that the slow path uses, so both
        // paths escape the same bytes.
        Escaped() : byte() {
            for (int c = 0; c < 256; ++c) byte[c] = EscapedInName(static_cast<unsigned char>(c));
        }
    } kEscaped;
    // The worst case is a separator, the slash and three bytes for each byte of the name: a name
    // of 3 bytes needs 11 free. Without this bound the unchecked writes below could run past the
    // buffer.
    if (m_buffer.SpaceRemaining() >= 2 + 3 * name.size()) {
        // The name fits in the buffer as it is, escaped or not: written
        // straight into it, where byte by byte nothing would be flushed.
        unsigned char* at = m_buffer.GetWritePosition();
        unsigned char* const start = at;
        if (m_separator) *at++ = ' ';
        m_separator = true;
        *at++ = '/';
        for (char ch : name) {
            const unsigned char c = static_cast<unsigned char>(ch);
            // An escaped byte becomes # and two hex digits, high half first: a space, 0x20, gives
            // "#20", so the name "A B" is written as "/A#20B".
            if (kEscaped.byte[c]) {
                *at++ = '#';
                *at++ = static_cast<unsigned char>(kHex[c >> 4]);
                *at++ = static_cast<unsigned char>(kHex[c & 15]);
            } else {
                *at++ = c;
            }
        }
        m_buffer.Produce(static_cast<unsigned>(at - start));
        return;
    }
    // With less room the name goes through Put, which flushes as needed, so names larger than the
    // whole buffer also work. The output is the same as on the fast path.
    TokenStart();
    Put('/');
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (EscapedInName(c)) {
            char esc[3] = {'#', kHex[c >> 4], kHex[c & 15]};
            Put(esc, 3);
        } else {
            Put(static_cast<char>(c));
        }
    }
}

void GLOB_ObjectWriterBase::WriteString(const std::string& bytes) {
    TokenStart();
    Put('(');
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!EscapedInString(c)) {
            Put(static_cast<char>(c));
            continue;
        }
        // Two characters, the backslash and a letter or the byte itself, are enough for the short
        // escapes; only the octal form uses all four.
        char esc[4] = {'\\', 0, 0, 0};
        size_t n = 2;
        switch (c) {
            case 8: esc[1] = 'b'; break;
            case 9: esc[1] = 't'; break;
            case 10: esc[1] = 'n'; break;
            case 12: esc[1] = 'f'; break;
            case 13: esc[1] = 'r'; break;
            case '(':
            case ')':
            case '\\':
                esc[1] = static_cast<char>(c);
                break;
            default:
                // The octal form has three digits even for small values, so a digit that follows
                // in the string cannot be read as part of it. Byte 200 gives 3, 1 and 0, written
                // as \310; byte 1 gives \001.
                esc[1] = static_cast<char>('0' + (c >> 6));
                esc[2] = static_cast<char>('0' + ((c >> 3) & 7));
                esc[3] = static_cast<char>('0' + (c & 7));
                n = 4;
        }
        Put(esc, n);
    }
    Put(')');
}

void GLOB_ObjectWriterBase::WriteOperator(const std::string& text) { WriteOperatorBytes(text.data(), text.size()); }

void GLOB_ObjectWriterBase::WriteOperator(const char* text) { WriteOperatorBytes(text, std::strlen(text)); }

// Ends an operator with a new line, which itself parts it from the next token; that is why
// m_separator is cleared on both paths. The operands 1 and 2 followed by the operator m give "1 2
// m" and a line end.
void GLOB_ObjectWriterBase::WriteOperatorBytes(const char* text, size_t n) {
    if (m_buffer.SpaceRemaining() >= n + 2) {
        // Room for the separator, the text and the new line: written at once,
        // where byte by byte nothing would have been flushed either.
        unsigned char* at = m_buffer.GetWritePosition();
        unsigned k = 0;
        if (m_separator) at[k++] = ' ';
        std::memcpy(at + k, text, n);
        k += static_cast<unsigned>(n);
        at[k++] = '\n';
        m_buffer.Produce(k);
    } else {
        TokenStart();
        Put(text, n);
        Put('\n');
    }
    m_separator = false;
}

void GLOB_ObjectWriterBase::WriteNewline() {
    Put('\n');
    m_separator = false;
}

// The text goes out exactly as given, with no space put in front even when m_separator is set, so
// the caller must part it from the token before.
void GLOB_ObjectWriterBase::WriteRaw(const std::string& text) {
    if (text.empty()) return;
    Put(text.data(), text.size());
    unsigned char last = static_cast<unsigned char>(text.back());
    // The last byte decides whether the next token needs a space: text that ends in white space
    // already parts it. Empty text returned earlier, leaving the flag as it was.
    m_separator = (GLOB_CharClass[last] & GLOB_CharWhite) == 0;
}

void GLOB_ObjectWriterBase::WritePoint(double x, double y) {
    WriteReal(x);
    WriteReal(y);
}

void GLOB_ObjectWriterBase::WriteMatrix(double a, double b, double c, double d, double e, double f) {
    WriteReal(a);
    WriteReal(b);
    WriteReal(c);
    WriteReal(d);
    WriteReal(e);
    WriteReal(f);
}

// Only tests, and leaves the push to the caller. m_path lists the open containers, not all those
// seen, so one that appears twice side by side is written in full both times. Objects of different
// back ends are never taken as the same.
bool GLOB_ObjectWriterBase::EnterContainer(const GLOB_Object& obj) {
    for (const GLOB_Object& p : m_path)
        if (p.GetImpl() == obj.GetImpl() && p == obj) return false;
    return true;
}

// Writes by value: an indirect element is written out in full, and "number generation R" appears
// only for the reference type or for an indirect container that is already open.
void GLOB_ObjectWriterBase::WriteObject(const GLOB_Object& obj) {
    int t = obj.GetType();
    switch (t) {
        case GLOB_TypeNull:
            TokenStart();
            Put("null", 4);
            return;
        case GLOB_TypeBoolean:
            WriteBoolean(obj.GetBoolean());
            return;
        case GLOB_TypeInteger:
            WriteInteger(obj.GetInteger());
            return;
        case GLOB_TypeReal:
            WriteReal(obj.GetReal());
            return;
        case GLOB_TypeName:
            WriteName(obj.GetName());
            return;
        case GLOB_TypeString:
            WriteString(obj.GetString());
            return;
        case GLOB_TypeArray:
            WriteArray(obj);
            return;
        case GLOB_TypeDict:
            WriteDict(obj);
            return;
        // A mark has no written form and is skipped without an error.
        case GLOB_TypeMark:
            return;
        case GLOB_TypeReference: {
            GLOB_ObjectID id = obj.GetObjectID();
            WriteInteger(id.GetNumber());
            WriteInteger(id.GetGeneration());
            TokenStart();
            Put('R');
            return;
        }
        // Streams have no case above, so they end here and raise 1151023, even when nested deep
        // inside an array or dictionary. What was written before them stays written.
        default:
            GLIB_THROW(GLIB_Exception, 1151023,
                       "Unable to write objects of type " << GLOB_Object::TypeName(t) << " to a COS stream\n");
    }
}

// A container that holds itself cannot be written out in full: an indirect
// one met again is written as a reference to it; a direct one (possible when
// direct containers are shared) has no written form and is refused.
#define GLOB_WRITER_ENTER(obj)                                                                              \
    do {                                                                                                    \
        if (!EnterContainer(obj)) {                                                                         \
            if (obj.IsIndirect()) {                                                                         \
                GLOB_ObjectID id = obj.GetObjectID();                                                       \
                WriteInteger(id.GetNumber());                                                               \
                WriteInteger(id.GetGeneration());                                                           \
                TokenStart();                                                                               \
                Put('R');                                                                                   \
                return;                                                                                     \
            }                                                                                               \
            GLIB_THROW(GLIB_Exception, 1151023,                                                             \
                       "Unable to write objects of type " << GLOB_Object::TypeName(obj.GetType())           \
                                                          << " that contain themselves to a COS stream\n"); \
        }                                                                                                   \
    } while (0)

void GLOB_ObjectWriterBase::WriteArray(const GLOB_Object& array) {
    // This test must come before the push, or the array would find itself on the path. For a
    // repeated indirect array it writes the reference and returns from this method.
    GLOB_WRITER_ENTER(array);
    m_path.push_back(array);
    try {
        TokenStart();
        Put('[');
        int n = array.Length();
        for (int i = 0; i < n; ++i) WriteObject(array.GetAt(i));
        // The closing bracket counts as a token of its own, so the numbers 1 and 2 come out as "[
        // 1 2 ]" and an empty array as "[ ]".
        TokenStart();
        Put(']');
    } catch (...) {
        // The path must be restored on failure too, or a later write of the same array would be
        // mistaken for a cycle.
        m_path.pop_back();
        throw;
    }
    m_path.pop_back();
}

void GLOB_ObjectWriterBase::WriteDict(const GLOB_Object& dict) {
    GLOB_WRITER_ENTER(dict);
    m_path.push_back(dict);
    try {
        // Makes room for a possible space and both brackets at once, so that "<<" is not split
        // over two WriteBuffer calls; the closing pair is treated alike.
        Reserve(3);
        TokenStart();
        Put("<<", 2);
        GLOB_KeyValueList entries;
        // Asks for the entries unsorted, so the written order of the keys is whatever order the
        // back end gives.
        dict.GetKeyValues(entries, true);
        for (const auto& kv : entries) {
            WriteName(kv.first);
            WriteObject(kv.second);
        }
        Reserve(3);
        TokenStart();
        Put(">>", 2);
    } catch (...) {
        // As with arrays, the path has to match the open containers again before the exception
        // travels on.
        m_path.pop_back();
        throw;
    }
    m_path.pop_back();
}

// Simple operands carry their own value and go straight to the token writers; arrays and
// dictionaries are held as objects and take the recursive route with its cycle test.
void GLOB_ObjectWriterBase::WriteOperand(const GLOB_Operand& operand) {
    switch (operand.GetKind()) {
        case GLOB_Operand::KindNull:
            TokenStart();
            Put("null", 4);
            return;
        // Like a mark object, a mark operand leaves no bytes and does not touch the separator.
        case GLOB_Operand::KindMark:
            return;
        case GLOB_Operand::KindBoolean:
            WriteBoolean(operand.GetBoolean());
            return;
        case GLOB_Operand::KindInteger:
            WriteInteger(operand.GetInteger());
            return;
        case GLOB_Operand::KindReal:
            WriteReal(operand.GetReal());
            return;
        case GLOB_Operand::KindName:
            WriteName(operand.GetText());
            return;
        case GLOB_Operand::KindString:
            WriteString(operand.GetText());
            return;
        case GLOB_Operand::KindArray:
            WriteArray(operand.GetObject());
            return;
        case GLOB_Operand::KindDict:
            WriteDict(operand.GetObject());
            return;
        default: {
            GLIB_OStringStream os;
            operand.Dump(os);
            GLIB_FATAL("Unable to write operand: " << os.str());
        }
    }
}

void GLOB_ObjectWriterBase::WriteOperands(const GLOB_OperandStack& operands) {
    // Operands go out from index 0 upwards, and an empty stack writes nothing. The operator is
    // left to the caller.
    for (int i = 0; i < operands.GetCount(); ++i) WriteOperand(operands[i]);
}

void GLOB_ObjectWriterBase::WriteStream(const GLOB_StreamData& data, bool raw) {
    // The body bypasses m_buffer and goes directly to WriteBuffer, so tokens still waiting there
    // must leave first or they would land behind it.
    FlushPending();
    GLOB_StreamReadState state = data.OpenRead(raw ? 1 : 0);
    try {
        for (;;) {
            FILT_FilterBuffer& buf = data.Read(state);
            // An empty buffer from Read is the end of the data, so an empty stream writes no body
            // bytes.
            if (buf.DataAvailable() == 0) break;
            WriteBuffer(buf);
        }
    } catch (...) {
        // Reading is closed on failure as well as at the normal end, whether Read or WriteBuffer
        // threw.
        data.CloseRead(state);
        throw;
    }
    data.CloseRead(state);
    // The last body byte is not looked at, so a space is asked for before the next token in any
    // case.
    m_separator = true;
}
