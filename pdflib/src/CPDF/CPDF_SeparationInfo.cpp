/*
 * Makes, checks and edits a SeparationInfo dictionary through a thin view. An existing dictionary
 * must pass Validate before the view accepts it, but the setters write straight into the
 * dictionary without checking again. A caller who changes entries can therefore leave it invalid,
 * and has to call Validate to find out. Values coming from outside go through iCPDF_OwnedBy with
 * the dictionary's document before they are stored.
 */
#include "CPDF/CPDF_SeparationInfo.h"

#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace NC = CPDF_NameConstants;

namespace {

// New dictionaries and Pages arrays without a document of their own live in
// the scratch document; this module keeps it alive while it is loaded.
GLOB_ObjectFactory s_separationScratchUser;

}  // namespace

CPDF_SeparationInfo::CPDF_SeparationInfo(const GLOB_Doc* doc) {
    GLOB_Doc target = doc && doc->GetImpl() ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    m_object = target.NewDict(0, true);
    // Validate is not called in this constructor, because it refuses an empty Pages array. The
    // caller is expected to fill the array or replace it with SetPages.
    m_object.PutKey(NC::SeparationInfo::Pages, iCPDF_OwnedBy(target, GLOB_ObjectFactory::NewArray(0, false)));
    m_object.PutName(NC::SeparationInfo::DeviceColorant, NC::Colorant::Black);
}

CPDF_SeparationInfo::CPDF_SeparationInfo(const GLOB_Object& obj) {
    std::string message;
    // Checked before m_object is set, and the text from Validate becomes part of the exception.
    if (!Validate(obj, message)) GLIB_THROW(CPDF_Exception, 1128014, "Invalid SeparationInfo object " << message);
    m_object = obj;
}

// Stops at the first fault, since each step relies on the one before: the object must be a
// dictionary before keys are looked up, and an entry must have the right type before its length or
// text is read. Pages and DeviceColorant are required, ColorSpace is not.
bool CPDF_SeparationInfo::Validate(const GLOB_Object& obj, std::string& message) {
    const std::string& kPages = NC::SeparationInfo::Pages;
    const std::string& kColorant = NC::SeparationInfo::DeviceColorant;
    const std::string& kSpace = NC::SeparationInfo::ColorSpace;
    CPDF_ValidationStream vs(&message);
    if (iCPDF_TypeOf(obj) != GLOB_TypeDict) {
        vs << "SeparationInfo objects must always be a dictionary; got type " << iCPDF_TypeNameOf(obj);
        return false;
    }
    GLOB_Object pages;
    if (!obj.Lookup(kPages, pages)) {
        vs << "SeparationInfo dicts must have a \"" << kPages << "\" key/value pair";
        return false;
    }
    if (iCPDF_TypeOf(pages) != GLOB_TypeArray) {
        vs << "SeparationInfo/" << kPages << " objects must always be an array; got type " << iCPDF_TypeNameOf(pages);
        return false;
    }
    // One entry is enough. What the entries are is not examined here.
    if (pages.Length() == 0) {
        vs << "SeparationInfo/" << kPages << " must never be empty";
        return false;
    }
    GLOB_Object colorant;
    if (!obj.Lookup(kColorant, colorant)) {
        vs << "SeparationInfo dicts must have a \"" << kColorant << "\" key/value pair";
        return false;
    }
    // The type is kept because it also decides which accessor may read the text below: GetName for
    // a name, GetString for a string.
    int colorantType = iCPDF_TypeOf(colorant);
    if (colorantType != GLOB_TypeName && colorantType != GLOB_TypeString) {
        vs << "SeparationInfo/" << kColorant << " objects must be either a name or string; got type "
           << iCPDF_TypeNameOf(colorant);
        return false;
    }
    if (colorantType == GLOB_TypeName && colorant.GetName().empty()) {
        vs << "SeparationInfo/" << kColorant << " names must not be zero length";
        return false;
    }
    if (colorantType == GLOB_TypeString && colorant.GetString().empty()) {
        vs << "SeparationInfo/" << kColorant << " strings must not be zero length";
        return false;
    }
    GLOB_Object space;
    // A missing ColorSpace is no fault; the checks inside apply only when the entry is present.
    if (obj.Lookup(kSpace, space)) {
        // The inner check gets a message of its own, so that its text can follow a prefix naming
        // the entry at fault.
        std::string spaceMessage;
        if (!CPDF_ColorSpace::Validate(space, spaceMessage)) {
            vs << "SeparationInfo/" << kSpace << " is not a valid colorspace: " << spaceMessage;
            return false;
        }
        // Being a valid colour space is not enough. DeviceCMYK, for example, passes the check
        // above and is refused here, because the entry has to describe named colorants.
        CPDF_ColorSpaceType type = CPDF_ColorSpace::TypeOf(space);
        if (type != CPDF_CST_Separation && type != CPDF_CST_DeviceN) {
            vs << "SeparationInfo/" << kSpace << " must be either Separation or DeviceN, found "
               << CPDF_ColorSpace::TypeName(type);
            return false;
        }
    }
    return true;
}

GLOB_Object CPDF_SeparationInfo::GetPages() const { return m_object.Get(NC::SeparationInfo::Pages); }

void CPDF_SeparationInfo::SetPages(const GLOB_Object& pages) {
    // An empty array is stored like any other, after which the dictionary no longer passes
    // Validate.
    m_object.PutKey(NC::SeparationInfo::Pages, iCPDF_OwnedBy(iCPDF_DocOf(m_object), pages));
}

std::string CPDF_SeparationInfo::GetDeviceColorant() const {
    GLOB_Object colorant = m_object.Get(NC::SeparationInfo::DeviceColorant);
    // The name form is answered here, as the GetString call below serves the string form.
    if (iCPDF_TypeOf(colorant) == GLOB_TypeName) return colorant.GetName();
    // An entry changed into something else since the view was made is an
    // error of the object layer (1151007 or 1151008).
    return m_object.GetString(NC::SeparationInfo::DeviceColorant);
}

// The two forms replace each other under the same key, so a later call with the default argument
// turns a string entry into a name. An empty colorant is written too, but Validate refuses it in
// either form.
void CPDF_SeparationInfo::SetDeviceColorant(const std::string& colorant, bool asString) {
    if (asString)
        m_object.PutString(NC::SeparationInfo::DeviceColorant, colorant);
    else
        m_object.PutName(NC::SeparationInfo::DeviceColorant, colorant);
}

CPDF_ColorSpace CPDF_SeparationInfo::GetColorSpace() const {
    GLOB_Object space;
    // Lookup tells a missing entry apart from a present one, so absence gives the null colour
    // space instead of an attempt to build one.
    if (!m_object.Lookup(NC::SeparationInfo::ColorSpace, space)) return CPDF_ColorSpace();
    return CPDF_ColorSpace(space);
}

void CPDF_SeparationInfo::SetColorSpace(const CPDF_ColorSpace& space) {
    // The document is needed twice: to get the object of the space for it, and to make sure that
    // the stored value belongs to it. The type of the space is not tested here; Validate accepts
    // Separation and DeviceN.
    GLOB_Doc doc = iCPDF_DocOf(m_object);
    m_object.PutKey(NC::SeparationInfo::ColorSpace, iCPDF_OwnedBy(doc, space.GetObject(&doc)));
}
