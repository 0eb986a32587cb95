/*
 * Maps raw integer samples to real values and back, with one linear range per component. The
 * minimums and maximums sit in two parallel vectors that are kept at the same length, so the size
 * of one stands for both. The array and pixel methods only walk interleaved data and leave the
 * arithmetic to Decode and Encode. Ranges read from a PDF object pass Validate before any number
 * is taken from it.
 */
#include "CPDF/CPDF_DecodeArray.h"

#include <cmath>

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

CPDF_DecodeArray::CPDF_DecodeArray() : m_min(1, 0.0), m_max(1, 1.0) {}

// A negative count is treated as 0, because the cast to size_t would otherwise turn it into a huge
// length.
CPDF_DecodeArray::CPDF_DecodeArray(int count)
    : m_min(static_cast<size_t>(count < 0 ? 0 : count), 0.0), m_max(static_cast<size_t>(count < 0 ? 0 : count), 1.0) {}

CPDF_DecodeArray::CPDF_DecodeArray(const GLOB_Object& obj) {
    std::string message;
    if (!Validate(obj, message)) GLIB_THROW(CPDF_Exception, 1128006, message);
    int n = obj.Length() / 2;
    m_min.resize(static_cast<size_t>(n));
    m_max.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_min[static_cast<size_t>(i)] = iCPDF_NumberOf(obj.GetAt(2 * i));
        m_max[static_cast<size_t>(i)] = iCPDF_NumberOf(obj.GetAt(2 * i + 1));
    }
}

CPDF_DecodeArray::CPDF_DecodeArray(const Pair* pairs, int count) { SetPairs(pairs, count); }

// The index is not checked; it must lie between 0 and NumPairs() - 1.
void CPDF_DecodeArray::SetPair(int i, double min, double max) {
    m_min[static_cast<size_t>(i)] = min;
    m_max[static_cast<size_t>(i)] = max;
}

void CPDF_DecodeArray::Resize(int count) {
    size_t n = static_cast<size_t>(count < 0 ? 0 : count);
    m_min.assign(n, 0.0);
    m_max.assign(n, 1.0);
}

void CPDF_DecodeArray::SetPairs(const Pair* pairs, int count) {
    Resize(count);
    for (int i = 0; i < count; ++i) SetPair(i, pairs[i].first, pairs[i].second);
}

// Only a wrong object type ends the check early. An odd length and bad entries are collected in
// the message, so one call can report several problems. An empty array is valid and gives no
// pairs.
bool CPDF_DecodeArray::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    int type = iCPDF_TypeOf(obj);
    if (type != GLOB_TypeArray) {
        vs << "A decode array must be an Array, found " << GLOB_Object::TypeName(type);
        return false;
    }
    int n = obj.Length();
    if (n % 2 != 0) vs << "A decode array must be of even length, found " << n;
    for (int i = 0; i < n; ++i) {
        GLOB_Object e = obj.GetAt(i);
        if (!iCPDF_IsNumber(e)) {
            std::ostream& os = vs << "A decode array must have numeric entries. ";
            os << "Found, in position " << i << ": ";
            e.Dump(os);
        }
    }
    return vs.IsEmpty();
}

bool CPDF_DecodeArray::IsEqual(const CPDF_DecodeArray& other) const {
    if (m_min.size() != other.m_min.size()) return false;
    for (size_t i = 0; i < m_min.size(); ++i) {
        // The limits are compared through GLOB_RealsEqual, not with the == operator.
        if (!GLOB_RealsEqual(m_min[i], other.m_min[i]) || !GLOB_RealsEqual(m_max[i], other.m_max[i])) return false;
    }
    return true;
}

GLOB_Object CPDF_DecodeArray::ToObject(const GLOB_Doc* doc) const {
    GLOB_Doc target = doc && doc->IsValid() ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object array = target.NewArray(0);
    int k = 0;
    // Pair i lands at positions 2i and 2i + 1, the layout that the reading constructor expects:
    // the pairs (0 1) and (-1 1) become [0 1 -1 1].
    for (size_t i = 0; i < m_min.size(); ++i) {
        array.Insert(k++, target.NewReal(m_min[i]));
        array.Insert(k++, target.NewReal(m_max[i]));
    }
    return array;
}

std::ostream& CPDF_DecodeArray::Dump(std::ostream& os) const {
    os << "Decode: [ ";
    for (size_t i = 0; i < m_min.size(); ++i) os << "( " << m_min[i] << " " << m_max[i] << " )";
    os << " ]";
    return os;
}

uint32_t CPDF_DecodeArray::MaxRaw(int bits) {
    // A table covers width 32 as well, where computing 1u << bits would be undefined in C++.
    static const uint32_t kMax[33] = {
        0u,         1u,         3u,         7u,         15u,        31u,         63u,         127u,       255u,
        511u,       1023u,      2047u,      4095u,      8191u,      16383u,      32767u,      65535u,     131071u,
        262143u,    524287u,    1048575u,   2097151u,   4194303u,   8388607u,    16777215u,   33554431u,  67108863u,
        134217727u, 268435455u, 536870911u, 1073741823u, 2147483647u, 4294967295u};
    if (bits < 0 || bits > 32) GLIB_FATAL("Unsupported bits per component: " << bits);
    return kMax[bits];
}

double CPDF_DecodeArray::Decode(int component, uint32_t sample, int bits) const {
    uint32_t m = MaxRaw(bits);
    // A width of 0 has no samples to tell apart: every sample is the minimum.
    if (m == 0) return GetMin(component);
    double lo = GetMin(component), hi = GetMax(component);
    // With 8 bits and the range [-1 1], sample 51 gives -1 + 2 * 51 / 255 = -0.6. A range may run
    // backwards: in [1 0] sample 255 gives 0. The sample is not clamped, so callers must keep it
    // within the bit width.
    return lo + (hi - lo) * static_cast<double>(sample) / static_cast<double>(m);
}

uint32_t CPDF_DecodeArray::Encode(int component, double value, int bits) const {
    uint32_t m = MaxRaw(bits);
    double lo = GetMin(component), hi = GetMax(component);
    double t = (value - lo) / (hi - lo);
    // The negated test also sends NaN to 0, which arises as 0/0 when the range has no width and
    // the value equals its limit; converting NaN to an integer would be undefined.
    if (!(t > 0.0)) return 0;
    if (t >= 1.0) return m;
    return static_cast<uint32_t>(t * static_cast<double>(m) + 0.5);
}

// Both pointers advance once per sample, so each buffer must hold pixels * NumPairs() elements.
void CPDF_DecodeArray::DecodeInts(const uint32_t* in, double* out, int bits, int pixels) const {
    int k = NumPairs();
    for (int p = 0; p < pixels; ++p)
        for (int i = 0; i < k; ++i, ++in, ++out) *out = Decode(i, *in, bits);
}

// Each sample takes a whole byte whatever the bit width, so packed samples must be spread out
// first. With 4 bits, a byte of 15 decodes to the maximum.
void CPDF_DecodeArray::DecodeBytes(const unsigned char* in, double* out, int bits, int pixels) const {
    int k = NumPairs();
    for (int p = 0; p < pixels; ++p)
        for (int i = 0; i < k; ++i, ++in, ++out) *out = Decode(i, *in, bits);
}

void CPDF_DecodeArray::DecodePixelInts(const uint32_t* in, double* out, int bits) const {
    DecodeInts(in, out, bits, 1);
}

void CPDF_DecodeArray::DecodePixel(const unsigned char* in, double* out, int bits) const {
    DecodeBytes(in, out, bits, 1);
}

void CPDF_DecodeArray::EncodeInts(const double* in, uint32_t* out, int bits, int pixels) const {
    int k = NumPairs();
    for (int p = 0; p < pixels; ++p)
        for (int i = 0; i < k; ++i, ++in, ++out) *out = Encode(i, *in, bits);
}

void CPDF_DecodeArray::EncodeBytes(const double* in, unsigned char* out, int bits, int pixels) const {
    int k = NumPairs();
    // Up to 8 bits the encoded sample fits in a byte and the mask changes nothing.
    for (int p = 0; p < pixels; ++p)
        for (int i = 0; i < k; ++i, ++in, ++out) *out = static_cast<unsigned char>(Encode(i, *in, bits) & 0xFFu);
}
