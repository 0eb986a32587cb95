/*
 * Reads, changes, compares, checks and prints the trapping exceptions of one colorant, held as
 * keys of a single dictionary. The two number getters fall back on defaults carried by the view,
 * while treat-as-black has no fallback, so HasTreatAsBlack must be asked before GetTreatAsBlack.
 * Setters write straight to the dictionary, and other copies of the view see the change.
 */
#include "TPDF/TPDF_ColorantZoneDetail.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_KeyValidators.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/iTPDF_Scratch.h"

TPDF_ColorantZoneDetail::TPDF_ColorantZoneDetail(GLOB_Doc* doc) {
    m_dict = iTPDF_TargetDoc(doc).NewDict(3, true);
    // Because the defaults are stored and not just assumed, a view opened on this dictionary with
    // other fallbacks still reads 0.25 and 1.0.
    SetStepLimit(kDefaultStepLimit);
    SetTrapColorScaling(kDefaultTrapColorScaling);
}

TPDF_ColorantZoneDetail::TPDF_ColorantZoneDetail(double stepLimit, double trapColorScaling, GLOB_Doc* doc) {
    m_dict = iTPDF_TargetDoc(doc).NewDict(2, false);
    SetStepLimit(stepLimit);
    SetTrapColorScaling(trapColorScaling);
}

// The fallback is returned but not stored, so two views with different defaults can read different
// limits from one dictionary without "SL".
double TPDF_ColorantZoneDetail::GetStepLimit() const { return m_dict.GetReal(TPDF_Keys::SL, m_defaultStepLimit); }

void TPDF_ColorantZoneDetail::SetStepLimit(double value) { m_dict.PutReal(TPDF_Keys::SL, value); }

double TPDF_ColorantZoneDetail::GetTrapColorScaling() const {
    return m_dict.GetReal(TPDF_Keys::TCS, m_defaultTrapColorScaling);
}

void TPDF_ColorantZoneDetail::SetTrapColorScaling(double value) { m_dict.PutReal(TPDF_Keys::TCS, value); }

bool TPDF_ColorantZoneDetail::HasTreatAsBlack() const { return m_dict.Known(TPDF_Keys::VORN_BINK); }

bool TPDF_ColorantZoneDetail::GetTreatAsBlack() const { return m_dict.GetBoolean(TPDF_Keys::VORN_BINK); }

void TPDF_ColorantZoneDetail::SetTreatAsBlack(bool value) { m_dict.PutBoolean(TPDF_Keys::VORN_BINK, value); }

void TPDF_ColorantZoneDetail::RemoveTreatAsBlack() {
    if (HasTreatAsBlack()) m_dict.Remove(TPDF_Keys::VORN_BINK);
}

// Compares the values as read, fallbacks included: a missing "SL" with default 0.25 equals a
// stored 0.25.
bool TPDF_ColorantZoneDetail::IsEqual(const TPDF_ColorantZoneDetail& other) const {
    if (!TPDF_IsEqualReal(GetStepLimit(), other.GetStepLimit())) return false;
    if (!TPDF_IsEqualReal(GetTrapColorScaling(), other.GetTrapColorScaling())) return false;
    // An absent choice differs from a stored false. Once presence agrees, the next line reads the
    // values only if both sides have them.
    if (HasTreatAsBlack() != other.HasTreatAsBlack()) return false;
    return !HasTreatAsBlack() || GetTreatAsBlack() == other.GetTreatAsBlack();
}

bool TPDF_ColorantZoneDetail::Validate(const GLOB_Object& object, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (object.GetType() != GLOB_TypeDict) {
        vs << "Colorant Zone Detail is not a dictionary, found: " + TPDF_DumpWithType(object);
        return false;
    }
    // The limit's range reaches a little past 1: 1.005 lies within it, but would be too large for
    // the scaling below.
    TPDF_ValidateNumberKey(object, TPDF_Keys::SL, TPDF_Range{0.0, 1.01}, vs, false);
    TPDF_ValidateNumberKey(object, TPDF_Keys::TCS, TPDF_Range{0.0, 1.0}, vs, false);
    if (object.Known(TPDF_Keys::VORN_BINK)) TPDF_ValidateBooleanKey(object, TPDF_Keys::VORN_BINK, vs, false);
    return vs.IsEmpty();
}

std::ostream& TPDF_ColorantZoneDetail::Dump(std::ostream& os) const {
    // Stored fractions are shown as percentages, so 0.25 prints as 25%.
    os << "Step Limit         : " << GetStepLimit() * 100 << "%\n";
    os << "Trap Color Scaling : " << GetTrapColorScaling() * 100 << "%\n";
    if (HasTreatAsBlack()) os << "Treat As Black     : " << TPDF_Boolean::ToString(GetTreatAsBlack()) << "\n";
    return os;
}

std::ostream& operator<<(std::ostream& os, const TPDF_ColorantZoneDetail& detail) { return detail.Dump(os); }
