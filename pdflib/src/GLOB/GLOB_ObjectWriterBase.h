#pragma once
// Writes PDF syntax: numbers, names, strings, arrays, dictionaries, operands
// and operators, with the separating blanks and line feeds of content
// streams. Tokens are formatted into an output buffer; the subclass says
// where full buffers go.
#include <string>
#include <vector>

#include "FILT/FILT_FilterBuffer.h"
#include "GLOB/GLOB_Object.h"

class GLOB_Operand;
class GLOB_OperandStack;
class GLOB_StreamData;

class GLOB_ObjectWriterBase {
public:
    static constexpr int kBufferSize = 32768;

    GLOB_ObjectWriterBase();
    GLOB_ObjectWriterBase(const GLOB_ObjectWriterBase&) = delete;
    GLOB_ObjectWriterBase& operator=(const GLOB_ObjectWriterBase&) = delete;

    // Virtual operations, in slot order. A subclass whose output can still
    // take bytes writes what is buffered in its destructor (FlushPending), so
    // that a writer dropped without Finish loses nothing.
    virtual ~GLOB_ObjectWriterBase();
    virtual bool CanWrite() const = 0;
    virtual void Finish() = 0;
    virtual void WriteBuffer(FILT_FilterBuffer& buffer) = 0;

    void WriteInteger(int value);
    void WriteReal(double value);
    void WriteBoolean(bool value);
    void WriteName(const std::string& name);
    void WriteString(const std::string& bytes);
    void WriteOperator(const std::string& text);
    // The same for an operator's text as a literal (no string made for it).
    void WriteOperator(const char* text);
    void WriteNewline();
    void WriteRaw(const std::string& text);
    void WritePoint(double x, double y);
    void WriteMatrix(double a, double b, double c, double d, double e, double f);
    void WriteObject(const GLOB_Object& obj);
    void WriteArray(const GLOB_Object& array);
    void WriteDict(const GLOB_Object& dict);
    void WriteOperand(const GLOB_Operand& operand);
    void WriteOperands(const GLOB_OperandStack& operands);
    void WriteStream(const GLOB_StreamData& data, bool raw);

    bool GetSeparator() const { return m_separator; }

protected:
    // Hands the pending bytes to WriteBuffer and empties the buffer.
    void FlushPending();
    // FlushPending for destructors: failures are traced, not thrown.
    void FlushPendingQuietly();
    FILT_FilterBuffer& Buffer() { return m_buffer; }

private:
    void Reserve(unsigned n);
    void WriteOperatorBytes(const char* text, size_t n);
    void Put(char c);
    void Put(const char* bytes, size_t n);
    void TokenStart();
    // A number in its shortest form, written straight into the buffer after
    // making room for its longest form and separator.
    template <class Value>
    void WriteNumber(Value value, unsigned longest, int (*format)(Value, char*));
    // Whether a container is already being written further up (a cycle).
    bool EnterContainer(const GLOB_Object& obj);

    FILT_FilterBuffer m_buffer;
    bool m_separator;
    std::vector<GLOB_Object> m_path;
};
