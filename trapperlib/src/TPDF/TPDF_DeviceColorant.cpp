/*
 * Keeps one ink as a dictionary of name, neutral density, type and recipe, and supplies the
 * density figures of the process inks. A recipe is a pair, an alternate colour space and the tints
 * in it that show the ink at full strength: SetRecipe writes both and GetCMYK needs both. The
 * setters do no range checks of their own; Validate is a separate test on a raw object and reports
 * what it finds as text.
 */
#include "TPDF/TPDF_DeviceColorant.h"

#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_KeyValidators.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/iTPDF_ColorConversion.h"
#include "TPDF/iTPDF_Scratch.h"

namespace NC = CPDF_NameConstants;

namespace {

// One row per ink standard, with the columns cyan, magenta, yellow and black.
const double kProcessDensities[3][4] = {
    {0.61, 0.76, 0.16, 1.70},  // Swop
    {0.51, 0.62, 0.04, 1.67},  // Euro
    {0.58, 0.74, 0.08, 1.82},  // Toyo
};

int StandardRow(int inkStandard) {
    // The enumeration value itself is the row number, so Euro and Toyo must keep matching their
    // rows. Any other value, unknown ones included, gets the Swop row.
    return inkStandard == TPDF_InkStandard::Euro || inkStandard == TPDF_InkStandard::Toyo ? inkStandard : 0;
}

// The same seven families that the page constructor of TPDF_ColorantDetails accepts. Keep the two
// lists alike, or colorants taken from a page could fail Validate.
bool IsRecipeFamily(CPDF_ColorSpaceType t) {
    switch (t) {
        case CPDF_CST_DeviceGray:
        case CPDF_CST_DeviceRGB:
        case CPDF_CST_DeviceCMYK:
        case CPDF_CST_CalGray:
        case CPDF_CST_CalRGB:
        case CPDF_CST_Lab:
        case CPDF_CST_ICCBased: return true;
        default: return false;
    }
}

void ValidateRecipe(const GLOB_Object& dict, const CPDF_ColorSpace& space, CPDF_ValidationStream& vs) {
    const int n = space.NumComponents();
    if (n <= 0) return;
    const std::string& key = NC::PrivateKey::VORN_Recipe;
    GLOB_Object recipe;
    if (!dict.Lookup(key, recipe)) {
        vs << "The required " + key + " key is missing";
        return;
    }
    // The length must match exactly: four numbers for DeviceCMYK, three for DeviceRGB. A wrong
    // length ends the check, since items could not be matched to components.
    if (recipe.GetType() != GLOB_TypeArray || recipe.Length() != n) {
        vs << "Key " + key + " must specify an array[" << n << "] of positive numbers, found: "
           << TPDF_DumpWithType(recipe);
        return;
    }
    const bool lab = space.GetType() == CPDF_CST_Lab;
    for (int i = 0; i < n; ++i) {
        const GLOB_Object v = recipe.GetAt(i);
        const int t = v.GetType();
        if (t != GLOB_TypeInteger && t != GLOB_TypeReal) {
            vs << "key value " + key + "[" << i << "] must be a number, found: " << TPDF_DumpWithType(v);
            // Goes on to the next item, so one call reports every faulty component.
            continue;
        }
        // PDF may write a whole tint as 1 or 1.0; both are accepted but need different getters.
        const double x = t == GLOB_TypeInteger ? static_cast<double>(v.GetInteger()) : v.GetReal();
        if (lab) {
            // In Lab only the lightness has the fixed range 0 to 100. The other two components may
            // be negative and are not checked, so [60 -40 20] passes, while 1.2 in a DeviceCMYK
            // recipe is reported.
            if (i == 0 && (x < 0.0 || x > 100.0))
                vs << "for Lab colorspaces, " + key + "[" << 0 << "] must be a number in the range [" << 0 << " "
                   << 100 << "], found: " << TPDF_DumpWithType(v);
        } else if (x < 0.0 || x > 1.0) {
            vs << "for " + space.GetFamilyName() + " colorspaces, " + key + "[" << i
               << "] must be a number in the range [0 1], found: " << TPDF_DumpWithType(v);
        }
    }
}

}  // namespace

double TPDF_ProcessNeutralDensity(int inkStandard, int processIndex) {
    // Guards the table access: an index outside 0 to 3 has density 0.0. For Toyo and index 3 the
    // result is 1.82.
    if (processIndex < 0 || processIndex > 3) return 0.0;
    return kProcessDensities[StandardRow(inkStandard)][processIndex];
}

// CPDF_Color serves as a plain holder of four numbers here. They are densities, not tints, and may
// exceed 1, as 1.70 for black does.
CPDF_Color TPDF_ProcessNeutralDensities(int inkStandard) {
    return CPDF_Color(kProcessDensities[StandardRow(inkStandard)], 4);
}

// Both arguments have the same type, so swapping them would still compile; densities come first.
double TPDF_NeutralDensityOf(const CPDF_Color& processDensities, const CPDF_Color& cmyk) {
    return iTPDF_NeutralDensity(processDensities, cmyk);
}

// Stands for process black: Swop density 1.70 and the recipe 0 0 0 1 in DeviceCMYK. The dictionary
// is indirect, whereas the constructor with a name makes a direct one.
TPDF_DeviceColorant::TPDF_DeviceColorant(GLOB_Doc* doc) {
    GLOB_Doc target = iTPDF_TargetDoc(doc);
    m_dict = target.NewDict(4, true);
    SetName(TPDF_ProcessColorant::ToString(TPDF_ProcessColorant::Black));
    SetNeutralDensity(TPDF_ProcessNeutralDensity(TPDF_InkStandard::Swop, TPDF_ProcessColorant::Black));
    SetType(TPDF_ColorantType::Normal);
    const double black[4] = {0.0, 0.0, 0.0, 1.0};
    SetRecipe(CPDF_ColorSpace::DeviceCMYK(), CPDF_Color(black, 4));
}

TPDF_DeviceColorant::TPDF_DeviceColorant(const std::string& name, double neutralDensity, int colorantType,
                                         const CPDF_ColorSpace& recipeSpace, const CPDF_Color& recipeTints,
                                         GLOB_Doc* doc) {
    GLOB_Doc target = iTPDF_TargetDoc(doc);
    m_dict = target.NewDict(4, false);
    SetName(name);
    SetNeutralDensity(neutralDensity);
    SetType(colorantType);
    SetRecipe(recipeSpace, recipeTints);
}

std::string TPDF_DeviceColorant::GetName() const { return m_dict.GetName(TPDF_Keys::CN, std::string()); }

void TPDF_DeviceColorant::SetName(const std::string& name) { m_dict.PutName(TPDF_Keys::CN, name); }

double TPDF_DeviceColorant::GetNeutralDensity() const { return m_dict.GetReal(TPDF_Keys::ND, 0.0); }

void TPDF_DeviceColorant::SetNeutralDensity(double density) { m_dict.PutReal(TPDF_Keys::ND, density); }

// A missing type reads as Normal silently, an unknown name reads as Normal with a warning in the
// trace. Callers thus get a known type, which Dump can turn back into text.
int TPDF_DeviceColorant::GetType() const {
    const std::string normal = TPDF_ColorantType::ToString(TPDF_ColorantType::Normal);
    const std::string name = m_dict.GetName(TPDF_Keys::CT, normal);
    const int type = TPDF_ColorantType::FromString(name);
    if (type >= 0) return type;
    GLIB_TRACE(GLIB_TRACE_WARNING, "Unknown colorant type '" << name << "' specified for device colorant '"
                                                             << GetName() << "', using default colorant type '"
                                                             << normal << "'.");
    return TPDF_ColorantType::Normal;
}

void TPDF_DeviceColorant::SetType(int colorantType) {
    m_dict.PutName(TPDF_Keys::CT, TPDF_ColorantType::ToString(colorantType));
}

CPDF_ColorSpace TPDF_DeviceColorant::GetRecipeColorSpace() const {
    return CPDF_ColorSpace(m_dict.Get(NC::ColorSpace::Alternate));
}

CPDF_Color TPDF_DeviceColorant::GetRecipeTints() const { return CPDF_Color(m_dict.Get(NC::PrivateKey::VORN_Recipe)); }

// Nothing here compares the number of tints with the components of the space. The caller must pass
// a matching pair; Validate reports a mismatch later.
void TPDF_DeviceColorant::SetRecipe(const CPDF_ColorSpace& space, const CPDF_Color& tints) {
    GLOB_Doc doc = m_dict.GetDoc();
    GLOB_Object array = tints.GetObject(&doc);
    // GetObject may hand back an object that lives in another document, even though doc is passed.
    // Such an object is copied before it is stored, and the same holds for the colour space below.
    if (array.GetImpl() != doc.GetImpl()) array = doc.Copy(array, 0);
    m_dict.PutKey(NC::PrivateKey::VORN_Recipe, array);
    GLOB_Object cs = space.GetObject(&doc);
    if (cs.GetImpl() != doc.GetImpl()) cs = doc.Copy(cs, 0);
    m_dict.PutKey(NC::ColorSpace::Alternate, cs);
}

// Converted anew at each call, so a changed recipe shows at once, but a stored neutral density
// does not follow it and must be set again.
CPDF_Color TPDF_DeviceColorant::GetCMYK() const {
    return iTPDF_ToCMYK(GetRecipeTints(), GetRecipeColorSpace());
}

// Name, type and density are each checked whatever the others gave. From the alternate space on, a
// failure ends the check, because the recipe can only be judged against a valid space.
bool TPDF_DeviceColorant::Validate(const GLOB_Object& object, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (object.GetType() != GLOB_TypeDict) {
        vs << "Device colorant is not a dictionary, found: " + TPDF_DumpWithType(object);
        return false;
    }
    TPDF_ValidateNameKey(object, TPDF_Keys::CN, vs, false);

    GLOB_Object type;
    // The type is optional here, but a name that is present must be known. This is stricter than
    // GetType, which reads an unknown name as Normal.
    if (object.Lookup(TPDF_Keys::CT, type) &&
        (type.GetType() != GLOB_TypeName || TPDF_ColorantType::FromString(type.GetName()) < 0)) {
        vs << "Key " + TPDF_Keys::CT + " must specify one of the following names:Normal, Transparent, Opaque, or "
                                       "OpaqueIgnore; found: " +
                  TPDF_DumpWithType(type);
    }

    TPDF_ValidateNumberKey(object, TPDF_Keys::ND, TPDF_Range{0.0, 10.0}, vs, true);

    const std::string& alternateKey = NC::ColorSpace::Alternate;
    GLOB_Object alternate;
    if (!object.Lookup(alternateKey, alternate)) {
        vs << "The required " + alternateKey + " key is missing";
        return vs.IsEmpty();
    }
    // The detailed message of the colour space check is dropped; the report names the key and
    // shows the value found.
    std::string ignored;
    if (!CPDF_ColorSpace::Validate(alternate, ignored)) {
        vs << "Key " + alternateKey + " must specify a valid colorspace, found: " + TPDF_DumpWithType(alternate);
        return vs.IsEmpty();
    }
    // Built only after the value has passed CPDF_ColorSpace::Validate, since the family and
    // component count are read from it.
    const CPDF_ColorSpace space(alternate);
    if (!IsRecipeFamily(space.GetType())) {
        // The stream reference is kept so that Dump can append the description of the space to the
        // same message.
        std::ostream& os = vs << "Key " + alternateKey +
                                     " must be one of the following colorspace types: DeviceGray, DeviceRGB, "
                                     "DeviceCMYK, CalGray, CalRGB, Lab, or ICCBased; found: ";
        space.Dump(os);
        return vs.IsEmpty();
    }
    ValidateRecipe(object, space, vs);
    return vs.IsEmpty();
}

// Ends without a line break, which TPDF_ColorantDetails::Dump adds itself. An unknown ink type
// prints as Normal, because the text comes from GetType and not from the stored name.
std::ostream& TPDF_DeviceColorant::Dump(std::ostream& os) const {
    os << "Name              : " << GetName() << "\n";
    os << "Neutral Density   : " << GetNeutralDensity() << "\n";
    os << "Ink Type          : " << TPDF_ColorantType::ToString(GetType()) << "\n";
    os << "Recipe colorspace : ";
    GetRecipeColorSpace().Dump(os);
    os << "\n";
    os << "Recipe tints      : ";
    GetRecipeTints().Dump(os);
    return os;
}

std::ostream& operator<<(std::ostream& os, const TPDF_DeviceColorant& colorant) { return colorant.Dump(os); }
