/*
 * Reads and writes the CalRGB entries of a PDF colour-space object and converts colours to XYZ.
 * The space keeps no parsed copy: getters, setters and conversion fetch the dictionary from
 * m_object again, so a value set by SetGamma or SetMatrix is seen by the next ToXYZ. Missing Gamma
 * and Matrix entries act as exponents of 1 and the identity matrix. ValidateSpace tests an object
 * without building a space.
 */
#include "CPDF/CPDF_CalRGBColorSpace.h"

#include <cmath>

#include "CPDF/iCPDF_CIESpaces.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLOB/GLOB_ObjectFactory.h"

CPDF_CalRGBColorSpace::CPDF_CalRGBColorSpace() : CPDF_ColorSpaceCore(iCPDF_NewCIEArray("CalRGB")) {}

std::ostream& CPDF_CalRGBColorSpace::Dump(std::ostream& os) const {
    iCPDF_DumpCIEPoints(os, "CalRGB", m_object);
    os << " Gamma " << iCPDF_DumpOf{GetGamma()} << " Matrix [ ";
    CPDF_Color rows[3];
    GetMatrix(rows);
    rows[0].Dump(os) << " ";
    rows[1].Dump(os) << " ";
    rows[2].Dump(os);
    return os << "]" << " ]";
}

CPDF_Color CPDF_CalRGBColorSpace::GetWhitePoint() const { return iCPDF_CIEWhitePoint(m_object); }
CPDF_Color CPDF_CalRGBColorSpace::GetBlackPoint() const { return iCPDF_CIEBlackPoint(m_object); }
void CPDF_CalRGBColorSpace::SetWhitePoint(const CPDF_Color& color) { iCPDF_CIESetPoint(m_object, "WhitePoint", color); }
void CPDF_CalRGBColorSpace::SetBlackPoint(const CPDF_Color& color) { iCPDF_CIESetPoint(m_object, "BlackPoint", color); }

// The fallback is a new array in the scratch document that is not put into the dictionary, so a
// change to it does not reach this space; pass it to SetGamma for that.
GLOB_Object CPDF_CalRGBColorSpace::GetGamma() const {
    GLOB_Object value;
    if (iCPDF_CIEDict(m_object).Lookup("Gamma", value)) return value;
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object unit = doc.NewArray(3);
    for (int i = 0; i < 3; ++i) unit.Insert(i, doc.NewInteger(1));
    return unit;
}

void CPDF_CalRGBColorSpace::SetGamma(const GLOB_Object& gamma) {
    GLOB_Object dict = iCPDF_CIEDict(m_object);
    dict.PutKey("Gamma", iCPDF_OwnedBy(iCPDF_DocOf(dict), gamma));
}

// Entry 3 * r + c goes to rows[r], so row 1, column 2 is array index 5. Each row holds the X, Y
// and Z weights of one colour component, the same order ToXYZ relies on.
void CPDF_CalRGBColorSpace::GetMatrix(CPDF_Color rows[3]) const {
    GLOB_Object matrix;
    bool has = iCPDF_CIEDict(m_object).Lookup("Matrix", matrix);
    for (int r = 0; r < 3; ++r) {
        rows[r] = CPDF_Color(3);
        for (int c = 0; c < 3; ++c)
            rows[r].SetComponent(c, has ? iCPDF_NumberAt(matrix, 3 * r + c, "CalRGB Matrix") : (r == c ? 1.0 : 0.0));
    }
}

void CPDF_CalRGBColorSpace::SetMatrix(const CPDF_Color rows[3]) {
    GLOB_Object dict = iCPDF_CIEDict(m_object);
    GLOB_Doc doc = iCPDF_DocOf(dict);
    GLOB_Object matrix = doc.NewArray(9, true);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix.Insert(3 * r + c, doc.NewReal(rows[r].GetComponent(c)));
    dict.PutKey("Matrix", matrix);
}

// Raises each component to its gamma, then weights it by the matrix. With components 0.5 0 0,
// gamma 2 2 2 and a matrix starting 0.4 0.2 0.1, the first component becomes 0.25 and the result
// is 0.1 0.05 0.025.
CPDF_Color CPDF_CalRGBColorSpace::ToXYZ(const CPDF_Color& color) const {
    double t[3] = {0.0, 0.0, 0.0};
    // Components the colour lacks stay 0 and extra ones are ignored.
    for (int i = 0; i < 3 && i < color.NumComponents(); ++i) t[i] = color.GetComponent(i);
    GLOB_Object dict = iCPDF_CIEDict(m_object);
    GLOB_Object gamma;
    if (dict.Lookup("Gamma", gamma))
        for (int i = 0; i < 3; ++i) t[i] = std::pow(t[i], iCPDF_NumberAt(gamma, i, "CalRGB Gamma"));
    GLOB_Object matrix;
    // Without a matrix the gamma-adjusted components are the XYZ values, as the identity matrix
    // would give.
    if (!dict.Lookup("Matrix", matrix)) return CPDF_Color(t, 3);
    double m[9];
    for (int i = 0; i < 9; ++i) m[i] = iCPDF_NumberAt(matrix, i, "CalRGB Matrix");
    double xyz[3] = {m[0] * t[0] + m[3] * t[1] + m[6] * t[2], m[1] * t[0] + m[4] * t[1] + m[7] * t[2],
                     m[2] * t[0] + m[5] * t[1] + m[8] * t[2]};
    return CPDF_Color(xyz, 3);
}

bool CPDF_CalRGBColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_ValidateCIECommon(obj, "CalRGB", vs)) return false;
    GLOB_Object dict = iCPDF_CIEDict(obj);
    GLOB_Object gamma;
    if (dict.Lookup("Gamma", gamma)) {
        if (iCPDF_TypeOf(gamma) != GLOB_TypeArray) {
            vs << "CalRGB Gamma must be an array, found " << iCPDF_TypeNameOf(gamma);
        } else {
            int n = gamma.Length();
            if (n != 3) vs << "CalRGB gamma must be an array of length 3, found length " << n;
            // The entries are checked even when the length is wrong, so one call can report
            // several problems.
            for (int i = 0; i < n; ++i) {
                GLOB_Object e = gamma.GetAt(i);
                if (!iCPDF_IsNumber(e))
                    vs << "CalRGB gamma array entries must be numeric, at index " << i << " found type "
                       << iCPDF_TypeNameOf(e);
                else if (iCPDF_NumberOf(e) < 0.0)
                    vs << "CalRGB gamma array entries must be nonnegative. At index " << i << " found "
                       << iCPDF_NumberOf(e);
            }
        }
    }
    GLOB_Object matrix;
    if (dict.Lookup("Matrix", matrix)) {
        if (iCPDF_TypeOf(matrix) != GLOB_TypeArray) {
            vs << "CalRGB Matrix must be an array, found " << iCPDF_TypeNameOf(matrix);
        } else if (matrix.Length() != 9) {
            vs << "CalRGB Matrix must be an array of length " << 9 << ", found " << matrix.Length();
        } else {
            // Unlike gamma entries, negative matrix entries are accepted.
            for (int i = 0; i < 9; ++i) {
                GLOB_Object e = matrix.GetAt(i);
                if (!iCPDF_IsNumber(e))
                    vs << "CalRGB Matrix entries must be numeric, at index " << i << " found " << iCPDF_TypeNameOf(e);
            }
        }
    }
    return vs.IsEmpty();
}
