/*
 * Implements colour values as handles on a counted component record. Copying only adds a
 * reference; a method that changes a value first makes sure it has a record of its own, so other
 * holders keep the old components. New storage is allocated before the old is released, which
 * leaves the colour intact if allocation fails. Reading from a PDF array goes through Validate,
 * and GetObject writes one back.
 */
#include "CPDF/CPDF_Color.h"

#include <bit>
#include <cstdint>

#include <cmath>
#include <cstring>

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

// Components start at 0, and a count of 0 has no array. The catch frees the record when the array
// cannot be allocated.
CPDF_ColorComponents* CPDF_Color::NewRecord(uint32_t count) {
    CPDF_ColorComponents* rec = GLIB_NEW CPDF_ColorComponents;
    try {
        rec->values = count ? GLIB_NEW double[count]() : nullptr;
    } catch (...) {
        delete rec;
        throw;
    }
    rec->count = count;
    rec->capacity = count;
    rec->references = 1;
    return rec;
}

// Leaves m_rec null, so the caller must install another record or be finished with this object.
void CPDF_Color::Release() {
    if (--m_rec->references == 0) {
        delete[] m_rec->values;
        delete m_rec;
    }
    m_rec = nullptr;
}

CPDF_Color::CPDF_Color(int count) : m_rec(NewRecord(static_cast<uint32_t>(count < 0 ? 0 : count))) {}

CPDF_Color::CPDF_Color(const std::vector<double>& values) : m_rec(NewRecord(static_cast<uint32_t>(values.size()))) {
    if (!values.empty()) std::memcpy(m_rec->values, values.data(), values.size() * sizeof(double));
}

CPDF_Color::CPDF_Color(const double* rgb) : CPDF_Color(rgb, 3) {}

CPDF_Color::CPDF_Color(const double* values, int count)
    : m_rec(NewRecord(static_cast<uint32_t>(count < 0 ? 0 : count))) {
    if (m_rec->count) std::memcpy(m_rec->values, values, m_rec->count * sizeof(double));
}

// The record starts with room for 8 components, so Resize allocates only for longer arrays.
CPDF_Color::CPDF_Color(const GLOB_Object& obj) : m_rec(NewRecord(8)) {
    std::string message;
    if (!Validate(obj, message)) {
        // The destructor does not run for an object whose constructor throws, so the record is
        // dropped by hand.
        Release();
        GLIB_THROW(CPDF_Exception, 1128002, message);
    }
    int n = obj.Length();
    Resize(n);
    for (int i = 0; i < n; ++i) {
        GLOB_Object e = obj.GetAt(i);
        m_rec->values[i] = e.GetType() == GLOB_TypeInteger ? static_cast<double>(e.GetInteger()) : e.GetReal();
    }
}

CPDF_Color::CPDF_Color(const CPDF_Color& other) : m_rec(other.m_rec) { ++m_rec->references; }

CPDF_Color& CPDF_Color::operator=(const CPDF_Color& other) {
    // Covers self-assignment as well: Release clears m_rec, and for the same object other.m_rec
    // would then be null.
    if (m_rec != other.m_rec) {
        ++other.m_rec->references;
        Release();
        m_rec = other.m_rec;
    }
    return *this;
}

CPDF_Color::~CPDF_Color() {
    if (m_rec) Release();
}

// Must run before a write into values. The copy is sized by count, so spare capacity is not
// carried over.
void CPDF_Color::MakeUnique() {
    if (m_rec->references == 1) return;
    CPDF_ColorComponents* copy = NewRecord(m_rec->count);
    if (copy->count) std::memcpy(copy->values, m_rec->values, copy->count * sizeof(double));
    Release();
    m_rec = copy;
}

void CPDF_Color::SetComponent(int i, double value) {
    MakeUnique();
    m_rec->values[i] = value;
}

void CPDF_Color::SetComponents(const std::vector<double>& values) {
    SetComponents(values.data(), static_cast<int>(values.size()));
}

void CPDF_Color::SetComponents(double c0, double c1, double c2) {
    const double v[3] = {c0, c1, c2};
    SetComponents(v, 3);
}

void CPDF_Color::SetComponents(const double* values, int count) {
    uint32_t n = static_cast<uint32_t>(count < 0 ? 0 : count);
    // All values are about to be replaced, so a new record is taken without copying the old ones.
    // An unshared record with enough room is reused.
    if (m_rec->references != 1 || m_rec->capacity < n) {
        CPDF_ColorComponents* rec = NewRecord(n);
        Release();
        m_rec = rec;
    }
    m_rec->count = n;
    // Allows a source inside this colour's own record, such as GetComponents() + 1, where the
    // ranges overlap.
    if (n) std::memmove(m_rec->values, values, n * sizeof(double));
}

void CPDF_Color::SetComponents(const double* values) {
    MakeUnique();
    if (m_rec->count) std::memmove(m_rec->values, values, m_rec->count * sizeof(double));
}

void CPDF_Color::Resize(int n) {
    uint32_t count = static_cast<uint32_t>(n < 0 ? 0 : n);
    // The shared record keeps its values for the other holders; the new one is already zeroed.
    if (m_rec->references != 1) {
        CPDF_ColorComponents* rec = NewRecord(count);
        Release();
        m_rec = rec;
        return;
    }
    if (m_rec->capacity < count) {
        double* values = GLIB_NEW double[count]();
        delete[] m_rec->values;
        m_rec->values = values;
        m_rec->capacity = count;
    }
    m_rec->count = count;
    // Reused storage still has old values. Shrinking keeps the capacity, so going from 8 to 3 and
    // back to 8 allocates nothing.
    for (uint32_t i = 0; i < count; ++i) m_rec->values[i] = 0.0;
}

void CPDF_Color::SetZero() {
    MakeUnique();
    for (uint32_t i = 0; i < m_rec->count; ++i) m_rec->values[i] = 0.0;
}

// Components may differ by up to 1/65535, about 0.0000153: 0.5 equals 0.50001 but not 0.50002.
// Equality is therefore not transitive, so it does not suit a hash or sort key.
bool CPDF_Color::operator==(const CPDF_Color& other) const {
    if (m_rec == other.m_rec) return true;
    return IsEqual(other, 1.0 / 65535.0);
}

// Compares bit patterns, so 0.0 and -0.0 differ, while NaNs with the same bits match.
bool CPDF_Color::HasSameValues(const CPDF_Color& other) const {
    if (m_rec == other.m_rec) return true;
    if (m_rec->count != other.m_rec->count) return false;
    for (uint32_t i = 0; i < m_rec->count; ++i)
        if (std::bit_cast<std::uint64_t>(m_rec->values[i]) != std::bit_cast<std::uint64_t>(other.m_rec->values[i]))
            return false;
    return true;
}

bool CPDF_Color::IsEqual(const CPDF_Color& other, double tolerance) const {
    if (m_rec->count != other.m_rec->count) return false;
    for (uint32_t i = 0; i < m_rec->count; ++i) {
        double d = m_rec->values[i] - other.m_rec->values[i];
        // Written as a negated range test so that a NaN difference counts as unequal.
        if (!(d >= -tolerance && d <= tolerance)) return false;
    }
    return true;
}

// Components are written as reals, so a colour read from integers does not give integers back.
GLOB_Object CPDF_Color::GetObject(const GLOB_Doc* doc) const {
    GLOB_Doc target = doc && doc->IsValid() ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object array = target.NewArray(0);
    for (uint32_t i = 0; i < m_rec->count; ++i)
        array.Insert(static_cast<int>(i), target.NewReal(m_rec->values[i]));
    return array;
}

bool CPDF_Color::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    int type = iCPDF_TypeOf(obj);
    if (type != GLOB_TypeArray) {
        vs << "Color should be an array, found " << GLOB_Object::TypeName(type);
        return false;
    }
    int n = obj.Length();
    if (n == 0) vs << "Color array has zero length.";
    for (int i = 0; i < n; ++i) {
        int t = iCPDF_TypeOf(obj.GetAt(i));
        if (t != GLOB_TypeInteger && t != GLOB_TypeReal)
            vs << "Color array entries should be numeric. At index " << i << " found " << GLOB_Object::TypeName(t);
    }
    return vs.IsEmpty();
}

std::ostream& CPDF_Color::Dump(std::ostream& os) const {
    os << "Color: ";
    for (uint32_t i = 0; i < m_rec->count; ++i) os << m_rec->values[i] << " ";
    return os;
}

std::wstring CPDF_Color::ToWideString() const {
    std::wstring out;
    for (uint32_t i = 0; i < m_rec->count; ++i) {
        if (i) out += L", ";
        char buffer[22];
        GLIB_FormatFixed(m_rec->values[i], 3, buffer, sizeof buffer);
        // Components are shown with a digit before the point (0.5, -0.25).
        std::string text(buffer);
        if (!text.empty() && text[0] == '.') text.insert(0, "0");
        else if (text.size() > 1 && text[0] == '-' && text[1] == '.') text.insert(1, "0");
        out += GLIB_ToWide(text);
    }
    return out;
}

namespace {
CPDF_Color Combine(const CPDF_Color& a, const CPDF_Color& b, double sign) {
    int n = a.NumComponents();
    int m = b.NumComponents();
    CPDF_Color r(n);
    for (int i = 0; i < n; ++i) r.SetComponent(i, a.GetComponent(i) + sign * (i < m ? b.GetComponent(i) : 0.0));
    return r;
}
}  // namespace

CPDF_Color operator+(const CPDF_Color& a, const CPDF_Color& b) { return Combine(a, b, 1.0); }
CPDF_Color operator-(const CPDF_Color& a, const CPDF_Color& b) { return Combine(a, b, -1.0); }

CPDF_Color operator*(double factor, const CPDF_Color& c) {
    int n = c.NumComponents();
    CPDF_Color r(n);
    for (int i = 0; i < n; ++i) r.SetComponent(i, factor * c.GetComponent(i));
    return r;
}

CPDF_Color operator*(const CPDF_Color& c, double factor) { return factor * c; }

std::ostream& operator<<(std::ostream& os, const CPDF_Color& c) { return c.Dump(os); }
