/*
 * Reads, changes and checks the Lab entries of a CIE-based colour space array and converts Lab
 * colours to XYZ. The white point, black point and ranges are not cached: the getters go to
 * m_object on each call, so ToXYZ() sees what a setter has just written. Both ranges live in one
 * four-number /Range array, which is why the setters for a* and b* meet in SetRanges().
 */
#include "CPDF/CPDF_LabColorSpace.h"

#include "CPDF/iCPDF_CIESpaces.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"

CPDF_LabColorSpace::CPDF_LabColorSpace() : CPDF_ColorSpaceCore(iCPDF_NewCIEArray("Lab")) {}

CPDF_Color CPDF_LabColorSpace::DefaultColor() const {
    CPDF_Color c(3);
    c.SetComponent(1, GetARange().first);
    c.SetComponent(2, GetBRange().first);
    return c;
}

std::ostream& CPDF_LabColorSpace::Dump(std::ostream& os) const {
    iCPDF_DumpCIEPoints(os, "Lab", m_object);
    Range a = GetARange(), b = GetBRange();
    os << " a* range " << "[ " << a.first << ", " << a.second << " ]";
    os << " b* range " << "[ " << b.first << ", " << b.second << " ]";
    return os << " ]";
}

CPDF_Color CPDF_LabColorSpace::GetWhitePoint() const { return iCPDF_CIEWhitePoint(m_object); }
CPDF_Color CPDF_LabColorSpace::GetBlackPoint() const { return iCPDF_CIEBlackPoint(m_object); }
void CPDF_LabColorSpace::SetWhitePoint(const CPDF_Color& color) { iCPDF_CIESetPoint(m_object, "WhitePoint", color); }
void CPDF_LabColorSpace::SetBlackPoint(const CPDF_Color& color) { iCPDF_CIESetPoint(m_object, "BlackPoint", color); }

CPDF_LabColorSpace::Range CPDF_LabColorSpace::GetRange(int first) const {
    GLOB_Object range;
    // Without /Range both axes run from -100 to 100, the default PDF gives them.
    if (!iCPDF_CIEDict(m_object).Lookup("Range", range)) return {-100.0, 100.0};
    return {iCPDF_NumberAt(range, first, "Lab Range"), iCPDF_NumberAt(range, first + 1, "Lab Range")};
}

CPDF_LabColorSpace::Range CPDF_LabColorSpace::GetARange() const { return GetRange(0); }
CPDF_LabColorSpace::Range CPDF_LabColorSpace::GetBRange() const { return GetRange(2); }
// The other axis is read back and written again unchanged; if /Range was absent, its default -100
// to 100 becomes explicit.
void CPDF_LabColorSpace::SetARange(const Range& range) { SetRanges(range, GetBRange()); }
void CPDF_LabColorSpace::SetBRange(const Range& range) { SetRanges(GetARange(), range); }

void CPDF_LabColorSpace::SetRanges(const Range& a, const Range& b) {
    GLOB_Object dict = iCPDF_CIEDict(m_object);
    GLOB_Doc doc = iCPDF_DocOf(dict);
    // The order must be amin amax bmin bmax, because GetRange() finds a* at index 0 and b* at
    // index 2.
    GLOB_Object range = doc.NewArray(4, true);
    range.Insert(0, doc.NewReal(a.first));
    range.Insert(1, doc.NewReal(a.second));
    range.Insert(2, doc.NewReal(b.first));
    range.Insert(3, doc.NewReal(b.second));
    dict.PutKey("Range", range);
}

namespace {
double Clamp(double v, double lo, double hi) {
    if (v < lo) v = lo;
    if (v >= hi) v = hi;
    return v;
}

// Undoes the CIELAB curve: a cube for larger values and a straight line near black. The two pieces
// meet at 6/29, where both give 216/24389, about 0.00886.
double G(double x) { return x >= 6.0 / 29.0 ? x * x * x : (108.0 / 841.0) * (x - 4.0 / 29.0); }
}  // namespace

CPDF_Color CPDF_LabColorSpace::ToXYZ(const CPDF_Color& color) const {
    // Components the colour lacks count as 0, and components after the third are ignored.
    double c[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3 && i < color.NumComponents(); ++i) c[i] = color.GetComponent(i);
    double l = c[0];
    // The negated test also turns a NaN lightness into 0.
    if (!(l > 0.0)) l = 0.0;
    if (l >= 100.0) l = 100.0;
    Range ar = GetARange(), br = GetBRange();
    double a = Clamp(c[1], ar.first, ar.second);
    double b = Clamp(c[2], br.first, br.second);
    // L* = 100 with a* = b* = 0 gives 1 for all three values, hence the white point itself. L* = 0
    // gives 16/116 = 4/29, where G() is 0, hence black. L* = 50 gives about 0.569, and G() makes
    // that 0.184 of the white point.
    double m = (l + 16.0) / 116.0;
    double lv = m + a / 500.0;
    double n = m - b / 200.0;
    CPDF_Color white = GetWhitePoint();
    double w[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3 && i < white.NumComponents(); ++i) w[i] = white.GetComponent(i);
    double xyz[3] = {w[0] * G(lv), w[1] * G(m), w[2] * G(n)};
    return CPDF_Color(xyz, 3);
}

namespace {
void CheckPair(const GLOB_Object& range, int first, const char* label, CPDF_ValidationStream& vs) {
    GLOB_Object lo = range.GetAt(first), hi = range.GetAt(first + 1);
    // Types come first, so that only numbers are compared below. Equal bounds pass: [5 5] is
    // accepted, [10 -10] is not.
    if (!iCPDF_IsNumber(lo) || !iCPDF_IsNumber(hi)) {
        vs << "Lab Range parameters should be numeric, " << "found '" << label << "' range: [" << iCPDF_DumpOf{lo}
           << ", " << iCPDF_DumpOf{hi} << "]";
    } else if (iCPDF_NumberOf(lo) > iCPDF_NumberOf(hi)) {
        vs << std::string("Lab space has invalid '") + label + "' range: "
           << "Range start point is greater than its end point: " << iCPDF_NumberOf(lo) << " > " << iCPDF_NumberOf(hi);
    }
}
}  // namespace

bool CPDF_LabColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_ValidateCIECommon(obj, "Lab", vs)) return false;
    GLOB_Object range;
    // /Range is optional, so its absence is no error.
    if (iCPDF_CIEDict(obj).Lookup("Range", range)) {
        if (iCPDF_TypeOf(range) != GLOB_TypeArray) {
            vs << "Lab Range entry should be an array, found " << iCPDF_TypeNameOf(range);
        } else if (range.Length() != 4) {
            vs << "Lab Range array should be length 4, found " << range.Length();
        } else {
            // Both pairs are checked even if the first fails, so one message can report both.
            CheckPair(range, 0, "a*", vs);
            CheckPair(range, 2, "b*", vs);
        }
    }
    return vs.IsEmpty();
}
