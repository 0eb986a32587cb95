#pragma once
// One operand of PDF postfix syntax: a plain number, name or string, a mark,
// or an object (array, dictionary, stream, reference).
#include <cstdint>
#include <ostream>
#include <string>

#include "GLOB/GLOB_Object.h"

class GLOB_Doc;

class GLOB_Operand {
public:
    enum Kind : int32_t {
        KindNull = 0,
        KindMark = 1,
        KindBoolean = 2,
        KindInteger = 3,
        KindReal = 4,
        KindName = 5,
        KindString = 6,
        KindArray = 7,
        KindDict = 8,
        KindStream = 9,
        KindReference = 10,
    };
    struct NameTag {};
    struct StringTag {};

    explicit GLOB_Operand(Kind kind = KindNull) : m_kind(kind == KindMark ? KindMark : KindNull) {}
    explicit GLOB_Operand(bool value) : m_kind(KindBoolean), m_boolean(value) {}
    explicit GLOB_Operand(int32_t value) : m_kind(KindInteger), m_integer(value) {}
    explicit GLOB_Operand(double value) : m_kind(KindReal), m_real(value) {}
    GLOB_Operand(NameTag, const std::string& name) : m_kind(KindName), m_text(name) {}
    GLOB_Operand(StringTag, const std::string& bytes) : m_kind(KindString), m_text(bytes) {}
    explicit GLOB_Operand(const GLOB_Object& obj);

    static GLOB_Operand Name(const std::string& name) { return GLOB_Operand(NameTag{}, name); }
    static GLOB_Operand String(const std::string& bytes) { return GLOB_Operand(StringTag{}, bytes); }

    Kind GetKind() const { return m_kind; }
    bool GetBoolean() const { return m_boolean; }
    int32_t GetInteger() const { return m_integer; }
    double GetReal() const { return m_real; }
    const std::string& GetText() const { return m_text; }
    const GLOB_Object& GetObject() const { return m_object; }

    bool IsEqual(const GLOB_Operand& other) const;
    // The operand as an object of the document (the scratch document without one).
    GLOB_Object ToObject(const GLOB_Doc* doc) const;
    std::ostream& Dump(std::ostream& os) const;

private:
    Kind m_kind;
    bool m_boolean = false;
    int32_t m_integer = 0;
    double m_real = 0.0;
    std::string m_text;
    GLOB_Object m_object;
};

// Whether an operand is an integer or a real, and its value as a double.
inline bool GLOB_IsNumber(const GLOB_Operand& op) {
    return op.GetKind() == GLOB_Operand::KindInteger || op.GetKind() == GLOB_Operand::KindReal;
}
inline double GLOB_NumberOf(const GLOB_Operand& op) {
    return op.GetKind() == GLOB_Operand::KindInteger ? static_cast<double>(op.GetInteger()) : op.GetReal();
}
