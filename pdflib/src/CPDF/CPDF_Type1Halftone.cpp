/*
 * Reads and writes the entries of a single-screen halftone straight in its dictionary, with no
 * copy kept here, so a setter's change shows in the next read. The constructor makes the
 * dictionary and fills it through the same setters callers use later. Angles pass through
 * ConvertAngle in both directions, so the number stored differs from the one callers see. Validate
 * checks the object it is handed, working from raw entries rather than the getters, because a
 * getter expects an entry of the right type.
 */
#include "CPDF/CPDF_Type1Halftone.h"

#include <cmath>

#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"

namespace NC = CPDF_NameConstants;

namespace {

// The names are matched exactly, case included. Default is not listed here;
// IsValidSpotFunctionName accepts it separately, which keeps this table at the 21 values named in
// Validate's message.
const char* const kSpotFunctionNames[] = {
    "SimpleDot", "InvertedSimpleDot", "DoubleDot", "InvertedDoubleDot", "CosineDot", "Double", "InvertedDouble",
    "Line",      "LineX",             "LineY",     "Round",             "Ellipse",   "EllipseA", "InvertedEllipseA",
    "EllipseB",  "EllipseC",          "InvertedEllipseC", "Square",     "Cross",     "Rhomboid", "Diamond",
};

bool IsDictOrStream(int type) { return type == GLOB_TypeDict || type == GLOB_TypeStream; }

// The text of a name or string entry; the object's printed form otherwise,
// nothing when the entry is absent.
std::string EntryText(const GLOB_Object& dict, const std::string& key) {
    // Looking the entry up and switching on its type lets Dump print an entry of an unexpected
    // type instead of calling a getter that does not fit it.
    GLOB_Object value;
    if (!dict.Lookup(key, value)) return std::string();
    switch (iCPDF_TypeOf(value)) {
        case GLOB_TypeName: return value.GetName();
        case GLOB_TypeString: return value.GetString();
        default: return iCPDF_DumpText(value);
    }
}

}  // namespace

// The base class must receive the new dictionary first, since every setter below writes through
// m_object. The optional AccurateScreens and TransferFunction entries are left out, so a new
// halftone reads as false and null for them.
CPDF_Type1Halftone::CPDF_Type1Halftone(GLOB_Doc& doc, double frequency, double angle,
                                       const std::string& spotFunction, const std::string& halftoneName)
    : CPDF_HalftoneCore(doc.NewDict(8, true)) {
    m_object.PutName(NC::Common::Type, NC::Halftone::Halftone);
    m_object.PutInteger(NC::Halftone::HalftoneType, 1);
    // The double overload is chosen, so Frequency is stored as a real even for a whole number such
    // as 60.
    SetFrequency(frequency);
    SetAngle(angle);
    SetSpotFunction(spotFunction);
    SetHalftoneName(halftoneName);
}

// Worked example: 30 gives 60, and 60 gives 30 again. An angle of 200 gives -110, which becomes
// 70; reading 70 back gives 20, the same screen direction as 200 because angles repeat every 180.
double CPDF_Type1Halftone::ConvertAngle(double angle) {
    // The remainder gives what repeated steps of 180 would give, also for
    // values too large to step through.
    double value = std::fmod(90.0 - angle, 180.0);
    // fmod keeps the sign of its first argument, so the remainder lies between -180 and 180 and
    // one addition is enough to lift a negative one.
    if (value < 0.0) value += 180.0;
    // A tiny negative remainder plus 180 can round to exactly 180, which would fall outside the
    // half-open range; this brings it back to 0.
    if (value >= 180.0) value -= 180.0;
    return value;
}

// Checks a name only. SetSpotFunction does not call it, so an unknown name can be stored and is
// reported later by Validate.
bool CPDF_Type1Halftone::IsValidSpotFunctionName(const std::string& name) {
    if (name == NC::Halftone::Default) return true;
    for (const char* known : kSpotFunctionNames)
        if (name == known) return true;
    return false;
}

double CPDF_Type1Halftone::GetFrequency() const { return Entries().GetReal(NC::Halftone::Frequency); }

// The conversion undoes the one in SetAngle: an entry of 45 reads as 45, but an entry of 0 reads
// as 90.
double CPDF_Type1Halftone::GetAngle() const { return ConvertAngle(Entries().GetReal(NC::Halftone::Angle)); }

GLOB_Object CPDF_Type1Halftone::GetSpotFunction() const { return Entries().Get(NC::Halftone::SpotFunction); }

bool CPDF_Type1Halftone::GetAccurateScreens() const {
    // A value of another type is an error of the object layer (1151007).
    return Entries().GetBoolean(NC::Halftone::AccurateScreens, false);
}

GLOB_Object CPDF_Type1Halftone::GetTransferFunction() const {
    GLOB_Object value;
    // Lookup tells an absent entry from a present one, so absence is an ordinary result here and
    // not an error.
    if (!Entries().Lookup(NC::Halftone::TransferFunction, value)) return GLOB_Object();
    return value;
}

std::string CPDF_Type1Halftone::GetHalftoneName() const {
    return Entries().GetString(NC::Halftone::HalftoneName, std::string());
}

void CPDF_Type1Halftone::SetFrequency(int frequency) { Entries().PutInteger(NC::Halftone::Frequency, frequency); }

void CPDF_Type1Halftone::SetFrequency(double frequency) { Entries().PutReal(NC::Halftone::Frequency, frequency); }

// The cast picks the double overload; without it the call would resolve to this same function and
// recurse without end.
void CPDF_Type1Halftone::SetAngle(int angle) { SetAngle(static_cast<double>(angle)); }

void CPDF_Type1Halftone::SetAngle(double angle) { Entries().PutReal(NC::Halftone::Angle, ConvertAngle(angle)); }

void CPDF_Type1Halftone::SetSpotFunction(const std::string& name) {
    Entries().PutName(NC::Halftone::SpotFunction, name);
}

// The function object is passed through iCPDF_OwnedBy with the document of this dictionary before
// it is stored, as the function may come from elsewhere.
void CPDF_Type1Halftone::SetSpotFunction(const CPDF_Function& function) {
    GLOB_Object entries = Entries();
    entries.PutKey(NC::Halftone::SpotFunction, iCPDF_OwnedBy(iCPDF_DocOf(entries), function.GetObject()));
}

// Removing the entry means the same as false to GetAccurateScreens, whose default is false.
void CPDF_Type1Halftone::SetAccurateScreens(bool accurate) {
    if (accurate)
        Entries().PutBoolean(NC::Halftone::AccurateScreens, true);
    else
        Entries().Remove(NC::Halftone::AccurateScreens);
}

void CPDF_Type1Halftone::SetIdentityTransfer() {
    Entries().PutName(NC::Halftone::TransferFunction, NC::SoftMask::Identity);
}

// An empty function handle clears the entry, so passing one is the way to drop a transfer
// function, including an Identity set earlier.
void CPDF_Type1Halftone::SetTransferFunction(const CPDF_Function& function) {
    GLOB_Object entries = Entries();
    if (function.GetFunctionCore() && function.GetFunctionType() != -1)
        entries.PutKey(NC::Halftone::TransferFunction, iCPDF_OwnedBy(iCPDF_DocOf(entries), function.GetObject()));
    else
        entries.Remove(NC::Halftone::TransferFunction);
}

void CPDF_Type1Halftone::SetHalftoneName(const std::string& name) {
    Entries().PutString(NC::Halftone::HalftoneName, name);
}

// The angle printed is the converted one from GetAngle, not the number in the dictionary.
// Frequency, angle and accurate screens go through typed getters, so Dump needs those entries well
// formed; only the two function entries tolerate any type.
std::ostream& CPDF_Type1Halftone::Dump(std::ostream& os) const {
    GLOB_Object entries = Entries();
    os << "Type 1 Halftone: [ " << "Frequency " << GetFrequency() << " Angle " << GetAngle() << " Spot Function "
       << EntryText(entries, NC::Halftone::SpotFunction) << " Accurate Screens " << (GetAccurateScreens() ? 1 : 0)
       << " Transfer Function " << EntryText(entries, NC::Halftone::TransferFunction) << " Name "
       << GetHalftoneName() << " ] ";
    return os;
}

// Stops at the first problem, writes one message for it and returns false. Required are
// HalftoneType, Frequency, Angle and SpotFunction; the other entries may be absent but must have
// the right type when present.
bool CPDF_Type1Halftone::Validate(const GLOB_Object& obj, std::string& message) const {
    CPDF_ValidationStream vs(&message);
    if (!IsDictOrStream(iCPDF_TypeOf(obj))) {
        vs << "Type 1 Halftone must be type Dict or Stream, found " << iCPDF_TypeNameOf(obj);
        return false;
    }
    GLOB_Object d = EntriesOf(obj);
    GLOB_Object value;
    // Type is optional, but a wrong one is rejected because the object would then claim to be
    // something else.
    if (d.Lookup(NC::Common::Type, value)) {
        if (iCPDF_TypeOf(value) != GLOB_TypeName) {
            vs << "Type 1 Halftone Type must be a name, found " << iCPDF_TypeNameOf(value);
            return false;
        }
        if (value.GetName() != NC::Halftone::Halftone) {
            vs << "Type 1 Halftone Type must be " << NC::Halftone::Halftone << ", found " << value.GetName();
            return false;
        }
    }
    if (!d.Lookup(NC::Halftone::HalftoneType, value)) {
        vs << "Type 1 Halftone HalftoneType must be int, not found";
        return false;
    }
    if (iCPDF_TypeOf(value) != GLOB_TypeInteger) {
        vs << "Type 1 Halftone HalftoneType must be int, found " << iCPDF_TypeNameOf(value);
        return false;
    }
    if (value.GetInteger() != 1) {
        vs << "Type 1 Halftone has invalid HalftoneType: " << value.GetInteger();
        return false;
    }
    // value is reused from check to check, so its type may be tested only after Lookup succeeds;
    // the && keeps an absent entry from being judged by the value of the one before.
    if (d.Lookup(NC::Halftone::HalftoneName, value) && iCPDF_TypeOf(value) != GLOB_TypeString) {
        vs << "Type 1 Halftone HalftoneName must be string, found " << iCPDF_TypeNameOf(value);
        return false;
    }
    if (!d.Lookup(NC::Halftone::Frequency, value)) {
        vs << "Type 1 Halftone Frequency must be number, not found";
        return false;
    }
    // Any number will do, since SetFrequency can store either an integer or a real.
    if (!iCPDF_IsNumber(value)) {
        vs << "Type 1 Halftone Frequency must be number, found " << iCPDF_TypeNameOf(value);
        return false;
    }
    if (!d.Lookup(NC::Halftone::Angle, value)) {
        vs << "Type 1 Halftone Angle must be number, not found";
        return false;
    }
    if (!iCPDF_IsNumber(value)) {
        vs << "Type 1 Halftone Angle must be number, found " << iCPDF_TypeNameOf(value);
        return false;
    }
    if (!d.Lookup(NC::Halftone::SpotFunction, value)) {
        vs << "Type 1 Halftone SpotFunction must be name or function, not found";
        return false;
    }
    if (iCPDF_TypeOf(value) == GLOB_TypeName) {
        if (!IsValidSpotFunctionName(value.GetName())) {
            vs << "Type 1 Halftone SpotFunction as name must be one of 21 values, found " << value.GetName();
            return false;
        }
    } else if (!CPDF_Function::IsFunctionObject(value)) {
        vs << "Type 1 Halftone SpotFunction must be name or function, found " << iCPDF_TypeNameOf(value);
        return false;
    }
    if (d.Lookup(NC::Halftone::AccurateScreens, value) && iCPDF_TypeOf(value) != GLOB_TypeBoolean) {
        vs << "Type 1 Halftone AccurateScreens must be boolean, found " << iCPDF_TypeNameOf(value);
        return false;
    }
    if (d.Lookup(NC::Halftone::TransferFunction, value)) {
        if (iCPDF_TypeOf(value) == GLOB_TypeName) {
            // Identity is the only name allowed here; Default, which is valid for a spot function,
            // is refused.
            if (value.GetName() != NC::SoftMask::Identity) {
                vs << "Type 1 Halftone TransferFunction as name must be " << NC::SoftMask::Identity << ", found "
                   << value.GetName();
                return false;
            }
        } else if (!CPDF_Function::IsFunctionObject(value)) {
            vs << "Type 1 Halftone TransferFunction must be name or function, found " << iCPDF_TypeNameOf(value);
            return false;
        }
    }
    return vs.IsEmpty();
}
