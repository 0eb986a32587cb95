/*
 * Implements a value whose kind tag says which union member is valid. For the two text kinds the
 * atom owns a heap copy, made by CopyText and released by FreeText, so the tag and the pointer
 * must change together. Comparison and stream output switch on the same tag.
 */
#include "GNRC/GNRC_Atom.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <ostream>
#include <string>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"

namespace {
// An owned copy of a narrow or wide text, terminator included; null stays null.
template <class Ch>
Ch* CopyText(const Ch* text) {
    if (!text) return nullptr;
    // Counts units, not bytes, and includes the terminator, so "ab" takes 3.
    std::size_t n = std::char_traits<Ch>::length(text) + 1;
    Ch* copy = GLIB_NEW Ch[n];
    std::char_traits<Ch>::copy(copy, text, n);
    return copy;
}

// Writes an atom to a narrow or wide stream; a text of the other width goes
// through the ANSI conversion writers, and a null text writes nothing.
template <class Ch>
std::basic_ostream<Ch>& WriteAtom(std::basic_ostream<Ch>& os, const GNRC_Atom& atom) {
    switch (atom.GetKind()) {
        case GNRC_Atom::kInteger:
            return os << atom.GetInt();
        case GNRC_Atom::kDouble:
            return os << atom.GetDouble();
        case GNRC_Atom::kBoolean:
            // Written as words whatever the stream's boolalpha setting.
            return os << (atom.GetBool() ? "true" : "false");
        case GNRC_Atom::kString:
            // A null character pointer must not reach a stream inserter.
            if (atom.GetString()) os << atom.GetString();
            return os;
        case GNRC_Atom::kWideString:
            if (atom.GetWideString()) os << atom.GetWideString();
            return os;
        default:
            return os << atom.GetPointer();
    }
}
}  // namespace

GNRC_Atom::GNRC_Atom(int32_t value) : m_kind(kInteger) { m_value.i = value; }
GNRC_Atom::GNRC_Atom(double value) : m_kind(kDouble) { m_value.d = value; }
GNRC_Atom::GNRC_Atom(bool value) : m_kind(kBoolean) { m_value.b = value; }
GNRC_Atom::GNRC_Atom(const char* text) : m_kind(kString) { m_value.s = CopyText(text); }
GNRC_Atom::GNRC_Atom(const wchar_t* text) : m_kind(kWideString) { m_value.w = CopyText(text); }
GNRC_Atom::GNRC_Atom(void* pointer) : m_kind(kPointer) { m_value.p = pointer; }

GNRC_Atom::GNRC_Atom(const GNRC_Atom& other) : m_kind(kInteger) {
    m_value.i = 0;
    CopyValueFrom(other);
}

GNRC_Atom& GNRC_Atom::operator=(const GNRC_Atom& other) {
    if (this == &other) return *this;
    // Copy first so that a failed allocation leaves this atom unchanged.
    GNRC_Atom copy(other);
    FreeText();
    m_kind = copy.m_kind;
    m_value = copy.m_value;
    // Without this, the destructor of copy would free the text just taken over.
    copy.m_kind = kInteger;  // the text now belongs to this atom
    return *this;
}

GNRC_Atom::~GNRC_Atom() { FreeText(); }

// Overwrites the value without freeing the old one, so the atom must hold no text when this is
// called.
void GNRC_Atom::CopyValueFrom(const GNRC_Atom& other) {
    switch (other.m_kind) {
        case kString:
            m_value.s = CopyText(other.m_value.s);
            break;
        case kWideString:
            m_value.w = CopyText(other.m_value.w);
            break;
        default:
            m_value = other.m_value;
            break;
    }
    // The kind is set last: if the text allocation throws, the atom is not yet tagged as owning a
    // text.
    m_kind = other.m_kind;
}

void GNRC_Atom::FreeText() {
    if (m_kind == kString)
        delete[] m_value.s;
    else if (m_kind == kWideString)
        delete[] m_value.w;
    // Back to integer 0, so that a second call frees nothing.
    m_kind = kInteger;
    m_value.i = 0;
}

bool GNRC_Atom::operator==(const GNRC_Atom& other) const {
    // No conversion between kinds: integer 1 and double 1.0 differ.
    if (m_kind != other.m_kind) return false;
    switch (m_kind) {
        case kInteger:
            return m_value.i == other.m_value.i;
        case kDouble:
            // The tolerance is absolute: 1.0 equals 1.0000005 but not 1.00001.
            return std::fabs(m_value.d - other.m_value.d) < 1e-6;
        case kBoolean:
            return m_value.b == other.m_value.b;
        case kString:
            // When either text is null the pointers decide, so null equals only null, not an empty
            // text.
            if (!m_value.s || !other.m_value.s) return m_value.s == other.m_value.s;
            return std::strcmp(m_value.s, other.m_value.s) == 0;
        case kWideString:
            if (!m_value.w || !other.m_value.w) return m_value.w == other.m_value.w;
            return std::wcscmp(m_value.w, other.m_value.w) == 0;
        default:
            return m_value.p == other.m_value.p;
    }
}

std::ostream& operator<<(std::ostream& os, const GNRC_Atom& atom) { return WriteAtom(os, atom); }

std::wostream& operator<<(std::wostream& os, const GNRC_Atom& atom) { return WriteAtom(os, atom); }
