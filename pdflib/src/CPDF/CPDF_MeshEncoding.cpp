/*
 * Converts between the packed integers of a mesh stream and real coordinates and colour values, by
 * a linear mapping over the Decode ranges. Colour value i uses pair i + 2, behind the pairs of x
 * and y. The constructors do not check the widths: IsReadable tells whether a reader can unpack
 * the data, and Validate reports on the entries of a dictionary.
 */
#include "CPDF/CPDF_MeshEncoding.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"

namespace {

bool IsReadWidth(int bits) {
    switch (bits) {
        case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32: return true;
        default: return false;
    }
}

// Raw 0 gives lo and raw max gives hi: with the range -100 to 100, raw 51 of 255 gives -100 + 200
// * 51 / 255 = -60. A max of 0, from a width of 0, would divide by zero and gives lo instead.
long double Map(double lo, double hi, uint32_t raw, uint32_t max) {
    if (max == 0) return lo;
    return static_cast<long double>(lo) +
           (static_cast<long double>(hi) - lo) * static_cast<long double>(raw) / static_cast<long double>(max);
}

// The inverse of Map, rounded to the nearest step and clamped to the range: 25 in 0 to 100 with
// max 255 gives 63.75, stored as 64.
uint32_t Unmap(double lo, double hi, double value, uint32_t max) {
    double t = (value - lo) / (hi - lo);
    // Written as a negation so that NaN also ends here, as when lo, hi and value are equal.
    // Together with the next test it keeps the conversion to an integer within 32 bits.
    if (!(t > 0.0)) return 0;
    if (t >= 1.0) return max;
    return static_cast<uint32_t>(t * max + 0.5);
}

}  // namespace

uint32_t CPDF_MeshEncoding::MaxRaw(int bits) {
    if (bits <= 0) return 0;
    // Handled apart because shifting a 32-bit value by 32 is undefined. Smaller widths go through
    // the shift: 12 bits give 4095.
    if (bits >= 32) return 0xFFFFFFFFu;
    return (1u << bits) - 1u;
}

CPDF_MeshEncoding::CPDF_MeshEncoding() = default;

CPDF_MeshEncoding::CPDF_MeshEncoding(int bitsPerFlag, int bitsPerCoordinate, int bitsPerComponent,
                                     const CPDF_DecodeArray& decode, int verticesPerRow) {
    // The record takes the flag width third, this constructor takes it first. As they are plain
    // integers, the compiler would not notice a swap.
    Write() = CPDF_MeshDecodeRanges(bitsPerCoordinate, bitsPerComponent, bitsPerFlag, decode, verticesPerRow);
}

CPDF_MeshEncoding::CPDF_MeshEncoding(const GLOB_Object& dict) {
    CPDF_MeshDecodeRanges& b = Write();
    // Flags and rows do not occur in every shading type, so a missing entry becomes 0; the reader
    // takes a flag of width 0 as 0 without using any data.
    b.bitsPerFlag = dict.Known("BitsPerFlag") ? dict.GetInteger(std::string("BitsPerFlag")) : 0;
    b.verticesPerRow = dict.Known("VerticesPerRow") ? dict.GetInteger(std::string("VerticesPerRow")) : 0;
    b.decode = CPDF_DecodeArray(dict.Get("Decode"));
    b.bitsPerComponent = dict.GetInteger(std::string("BitsPerComponent"));
    b.bitsPerCoordinate = dict.GetInteger(std::string("BitsPerCoordinate"));
}

unsigned CPDF_MeshEncoding::NumColorValues() const {
    // Needs at least two pairs, otherwise the unsigned result wraps to a huge number. The reader
    // asks only after IsReadable has checked this.
    return static_cast<unsigned>(Read().decode.NumPairs() - 2);
}

void CPDF_MeshEncoding::SetDecodeRanges(const CPDF_DecodeArray& decode) { Write().decode = decode; }

GRPH_Point CPDF_MeshEncoding::DecodePoint(uint32_t rawX, uint32_t rawY) const {
    const CPDF_MeshDecodeRanges& b = Read();
    uint32_t max = MaxRaw(b.bitsPerCoordinate);
    if (b.decode.NumPairs() < 2) return GRPH_Point(0, 0);
    return GRPH_Point(static_cast<double>(Map(b.decode.GetMin(0), b.decode.GetMax(0), rawX, max)),
                      static_cast<double>(Map(b.decode.GetMin(1), b.decode.GetMax(1), rawY, max)));
}

double CPDF_MeshEncoding::DecodeColor(int index, uint32_t raw) const {
    const CPDF_MeshDecodeRanges& b = Read();
    int pair = index + 2;
    // A colour index without a Decode pair gives 0 rather than reading past the ranges;
    // EncodeColor does the same.
    if (index < 0 || pair >= b.decode.NumPairs()) return 0.0;
    return static_cast<double>(Map(b.decode.GetMin(pair), b.decode.GetMax(pair), raw, MaxRaw(b.bitsPerComponent)));
}

void CPDF_MeshEncoding::EncodePoint(const GRPH_Point& point, uint32_t& rawX, uint32_t& rawY) const {
    const CPDF_MeshDecodeRanges& b = Read();
    // Set first, so that the outputs are defined even when the ranges for x and y are missing.
    rawX = rawY = 0;
    if (b.decode.NumPairs() < 2) return;
    uint32_t max = MaxRaw(b.bitsPerCoordinate);
    rawX = Unmap(b.decode.GetMin(0), b.decode.GetMax(0), point.x, max);
    rawY = Unmap(b.decode.GetMin(1), b.decode.GetMax(1), point.y, max);
}

uint32_t CPDF_MeshEncoding::EncodeColor(int index, double value) const {
    const CPDF_MeshDecodeRanges& b = Read();
    int pair = index + 2;
    if (index < 0 || pair >= b.decode.NumPairs()) return 0;
    return Unmap(b.decode.GetMin(pair), b.decode.GetMax(pair), value, MaxRaw(b.bitsPerComponent));
}

// Reports the first complaint only. `why` is overwritten in either case and becomes empty on
// success.
bool CPDF_MeshEncoding::IsReadable(std::string* why) const {
    const CPDF_MeshDecodeRanges& b = Read();
    GLIB_OStringStream os;
    if (b.decode.NumPairs() < 2)
        os << "Mesh encoding needs Decode ranges for x and y, found " << b.decode.NumPairs() << " pair(s)";
    else if (!IsReadWidth(b.bitsPerCoordinate))
        os << "Mesh encoding BitsPerCoordinate cannot be read: " << b.bitsPerCoordinate;
    else if (!IsReadWidth(b.bitsPerComponent))
        os << "Mesh encoding BitsPerComponent cannot be read: " << b.bitsPerComponent;
    else if (b.bitsPerFlag != 0 && !IsReadWidth(b.bitsPerFlag))
        os << "Mesh encoding BitsPerFlag cannot be read: " << b.bitsPerFlag;
    std::string text = os.str();
    if (why) *why = text;
    return text.empty();
}

// Collects complaints instead of stopping at the first, except when the object is no dictionary or
// stream. Stricter than IsReadable: 24 or 32 bits per component can be read but are reported here.
bool CPDF_MeshEncoding::Validate(const GLOB_Object& dict, std::string& message) {
    CPDF_ValidationStream vs(&message);
    int type = dict.GetType();
    if (type != GLOB_TypeDict && type != GLOB_TypeStream) {
        vs << "Mesh encoding dictionary must be a Stream or Dictionary, found " << GLOB_Object::TypeName(type);
        return false;
    }
    GLOB_Object v;
    // Absence is not a complaint here or for VerticesPerRow, since the shading type that decides
    // whether they are needed is not known.
    if (dict.Lookup("BitsPerFlag", v)) {
        if (v.GetType() != GLOB_TypeInteger) {
            vs << "Mesh encoding BitsPerFlag should be an Integer, found: " << GLOB_Object::TypeName(v.GetType());
        } else {
            int n = v.GetInteger();
            if (n != 0 && n != 2 && n != 4 && n != 8) vs << "Mesh encoding BitsPerFlag should be 2, 4, or 8. Found " << n;
        }
    }
    if (dict.Lookup("VerticesPerRow", v)) {
        if (v.GetType() != GLOB_TypeInteger)
            vs << "Mesh encoding VerticesPerRow should be an Integer, found: " << GLOB_Object::TypeName(v.GetType());
        else if (v.GetInteger() < 2)
            vs << "Mesh encoding VerticesPerRow should be at least 2, found: " << v.GetInteger();
    }
    if (!dict.Lookup("BitsPerComponent", v)) {
        vs << "Mesh encoding missing BitsPerComponent.";
    } else if (v.GetType() != GLOB_TypeInteger) {
        vs << "Mesh encoding BitsPerComponent should be an Integer, found: " << GLOB_Object::TypeName(v.GetType());
    } else {
        int n = v.GetInteger();
        if (n != 1 && n != 2 && n != 4 && n != 8 && n != 12 && n != 16)
            vs << "Mesh encoding BitsPerComponent should be 1, 2, 4, 8, 12, or 16. Found " << n;
    }
    if (!dict.Lookup("BitsPerCoordinate", v)) {
        vs << "Mesh encoding missing BitsPerCoordinate.";
    } else if (v.GetType() != GLOB_TypeInteger) {
        vs << "Mesh encoding BitsPerCoordinate should be an Integer, found: " << GLOB_Object::TypeName(v.GetType());
    } else {
        int n = v.GetInteger();
        if (!IsReadWidth(n)) vs << "Mesh encoding BitsPerCoordinate should be 1, 2, 4, 8, 12, 16, 24, or 32. Found " << n;
    }
    if (!dict.Lookup("Decode", v)) {
        vs << "Mesh encoding missing Decode array.";
    } else {
        std::string reason;
        if (!CPDF_DecodeArray::Validate(v, reason)) {
            vs << "Mesh encoding has invalid Decode array: " << reason;
        } else if (v.Length() < 4) {
            // Without ranges for x and y no vertex can be placed.
            vs << "Mesh encoding Decode array must hold the ranges of x and y, found length " << v.Length();
        }
    }
    return vs.IsEmpty();
}
