#pragma once
// A small tagged value: integer, double, boolean, narrow text, wide text or
// an untyped pointer. Texts are private copies owned by the atom.
#include <cstdint>
#include <iosfwd>
#include <type_traits>

class GNRC_Atom {
public:
    enum Kind { kInteger = 0, kDouble = 1, kBoolean = 2, kString = 3, kWideString = 4, kPointer = 5 };

    GNRC_Atom() : GNRC_Atom(0) {}  // integer 0; lets dictionaries create entries
    GNRC_Atom(int32_t value);
    GNRC_Atom(double value);
    GNRC_Atom(bool value);
    GNRC_Atom(const char* text);      // copied; null stays null
    GNRC_Atom(const wchar_t* text);   // copied; null stays null
    GNRC_Atom(void* pointer);         // not owned
    // Other integer types (counts, sizes) make an integer atom of 32 bits.
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int32_t>)
    GNRC_Atom(T value) : GNRC_Atom(static_cast<int32_t>(value)) {}
    GNRC_Atom(const GNRC_Atom& other);
    GNRC_Atom& operator=(const GNRC_Atom& other);
    ~GNRC_Atom();

    int GetKind() const { return m_kind; }
    int32_t GetInt() const { return m_kind == kInteger ? m_value.i : 0; }
    double GetDouble() const { return m_kind == kDouble ? m_value.d : 0.0; }
    bool GetBool() const { return m_kind == kBoolean && m_value.b; }
    const char* GetString() const { return m_kind == kString ? m_value.s : nullptr; }
    const wchar_t* GetWideString() const { return m_kind == kWideString ? m_value.w : nullptr; }
    void* GetPointer() const { return m_kind == kPointer ? m_value.p : nullptr; }

    // Same kind and equal value: doubles within 1e-6, texts by content.
    bool operator==(const GNRC_Atom& other) const;
    bool operator!=(const GNRC_Atom& other) const { return !(*this == other); }

private:
    void CopyValueFrom(const GNRC_Atom& other);
    void FreeText();

    int m_kind;
    union {
        int32_t i;
        double d;
        bool b;
        char* s;
        wchar_t* w;
        void* p;
    } m_value;
};

std::ostream& operator<<(std::ostream& os, const GNRC_Atom& atom);
std::wostream& operator<<(std::wostream& os, const GNRC_Atom& atom);
