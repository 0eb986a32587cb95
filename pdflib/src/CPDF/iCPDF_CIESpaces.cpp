/*
 * Handles what the CIE-based colour spaces share: an array of a family name and a dictionary
 * holding WhitePoint and an optional BlackPoint. The point functions reach the dictionary through
 * iCPDF_CIEDict and pass points in and out as CPDF_Color. Validation works on the raw objects
 * instead, so that it can report a malformed array in its own words.
 */
#include "CPDF/iCPDF_CIESpaces.h"

#include "CPDF/CPDF_ColorSpaceCore.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"

// The result has the form [/family << /WhitePoint [1 1 1] >>] and lives in the scratch document.
// WhitePoint is filled in because a CIE-based space must have one.
GLOB_Object iCPDF_NewCIEArray(const char* family) {
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object white = doc.NewArray(3);
    for (int i = 0; i < 3; ++i) white.Insert(i, doc.NewReal(1.0));
    GLOB_Object dict = doc.NewDict(1);
    dict.PutKey("WhitePoint", white);
    GLOB_Object array = doc.NewArray(2);
    array.Insert(0, doc.NewName(family));
    array.Insert(1, dict);
    return array;
}

GLOB_Object iCPDF_CIEDict(const GLOB_Object& array) {
    const char* family = "CIE-based";
    GLOB_Object name = iCPDF_PartAt(array, 0, family);
    // The array's own family name labels the request for element 1, and "CIE-based" stands in when
    // element 0 is no name. The pointer from c_str stays valid because a temporary string lives
    // until the whole return expression is done.
    if (iCPDF_TypeOf(name) == GLOB_TypeName) return iCPDF_PartAt(array, 1, name.GetName().c_str(), GLOB_TypeDict);
    return iCPDF_PartAt(array, 1, family, GLOB_TypeDict);
}

CPDF_Color iCPDF_CIEWhitePoint(const GLOB_Object& array) {
    GLOB_Object value;
    iCPDF_CIEDict(array).Lookup("WhitePoint", value);
    return CPDF_Color(value);
}

CPDF_Color iCPDF_CIEBlackPoint(const GLOB_Object& array) {
    GLOB_Object value;
    // BlackPoint is optional, so its absence gives a default colour; WhitePoint above has no such
    // fallback.
    if (!iCPDF_CIEDict(array).Lookup("BlackPoint", value)) return CPDF_Color(3);
    return CPDF_Color(value);
}

void iCPDF_CIESetPoint(const GLOB_Object& array, const char* key, const CPDF_Color& color) {
    GLOB_Object dict = iCPDF_CIEDict(array);
    // The colour's object is requested for the document that owns the dictionary, so that the
    // entry belongs where it is stored.
    GLOB_Doc doc = iCPDF_DocOf(dict);
    dict.PutKey(key, color.GetObject(&doc));
}

namespace {
// Reads key as a colour and runs check on it; complaints get the prefix.
template <class Check>
void CheckPoint(const GLOB_Object& dict, const char* key, const std::string& prefix, Check check,
                CPDF_ValidationStream& vs) {
    GLOB_Object value;
    dict.Lookup(key, value);
    // A point can fail in two ways: no colour can be made from the value, which throws, or the
    // colour is made and check turns it down with a text in local. Both end as one prefixed
    // message.
    try {
        CPDF_Color colour(value);
        std::string local;
        if (!check(colour, local)) vs << prefix << local;
    } catch (const CPDF_Exception& e) {
        // Only this code is turned into a complaint; any other exception goes on to the caller.
        if (e.GetCode() != 1128002) throw;
        vs << prefix << iCPDF_PrintOf{e};
    }
}
}  // namespace

// False means that the array's structure is wrong and its dictionary should not be read further.
// True means only that the structure holds: complaints about the points are left in vs, so a
// caller must look there too.
bool iCPDF_ValidateCIECommon(const GLOB_Object& obj, const char* family, CPDF_ValidationStream& vs) {
    const std::string f(family);
    if (iCPDF_TypeOf(obj) != GLOB_TypeArray) {
        vs << f + " colorspace must be type Array, found " << iCPDF_TypeNameOf(obj);
        return false;
    }
    int n = obj.Length();
    // The length is settled before elements 0 and 1 are fetched.
    if (n != 2) {
        vs << f + " colorspace array length must be 2, found " << n;
        return false;
    }
    GLOB_Object e0 = obj.GetAt(0);
    if (!iCPDF_IsName(e0, family)) {
        vs << f + " colorspace array 0 entry must be '" + f + "', found " << iCPDF_DumpOf{e0};
        return false;
    }
    GLOB_Object dict = obj.GetAt(1);
    if (iCPDF_TypeOf(dict) != GLOB_TypeDict) {
        vs << f + " colorspace array 1 entry must be a dictionary, found " << iCPDF_TypeNameOf(dict);
        return false;
    }
    if (!dict.Known("WhitePoint")) vs << f + " colorspace missing whitepoint.";
    CheckPoint(dict, "WhitePoint", f + " colorspace has invalid whitepoint: ", CPDF_ColorSpaceCore::ValidateWhitePoint,
               vs);
    // An absent BlackPoint is no complaint. A present one is held to the general XYZ check, not to
    // the one for white points.
    if (dict.Known("BlackPoint"))
        CheckPoint(dict, "BlackPoint", f + " colorspace has invalid blackpoint: ", CPDF_ColorSpaceCore::ValidateXYZ,
                   vs);
    return true;
}

// The bracket opened here is not closed, so whatever is written to os next still stands inside it.
std::ostream& iCPDF_DumpCIEPoints(std::ostream& os, const char* family, const GLOB_Object& array) {
    os << "ColorSpace: " << family << " [ WhitePoint ";
    iCPDF_CIEWhitePoint(array).Dump(os);
    os << " BlackPoint ";
    iCPDF_CIEBlackPoint(array).Dump(os);
    return os;
}
