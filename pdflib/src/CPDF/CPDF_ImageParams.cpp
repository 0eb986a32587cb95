/*
 * Reads, edits, copies and checks the parameters of an image dictionary. A view starts either on a
 * borrowed dictionary or on one it made itself, and GetDict sends reads to the borrowed one for as
 * long as it is set. Setters go through Put, Remove or MakeOwn, which first copies the parameters
 * into an own dictionary, so a borrowed image is changed only when CopyTo is given it as the
 * target. The getters fill in absent entries, partly from the header of JPEG 2000 data, and
 * MakeOwn and CopyTo build on those getters. Validate works apart from any view and reports
 * problems as text.
 */
#include "CPDF/CPDF_ImageParams.h"

#include "CPDF/CPDF_ICCBasedColorSpace.h"
#include "CPDF/CPDF_JPXHeader.h"
#include "CPDF/CPDF_LabColorSpace.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_ObjectFactory.h"

#include <vector>

GLOB_Object CPDF_MakeInteger(int32_t value) { return GLOB_ObjectFactory::GetScratchDoc().NewInteger(value, false); }
GLOB_Object CPDF_MakeName(const std::string& text) { return GLOB_ObjectFactory::GetScratchDoc().NewName(text, false); }

namespace {

GLOB_Object MakeBoolean(bool value) { return GLOB_ObjectFactory::GetScratchDoc().NewBoolean(value, false); }

// The index in this table is the intent code, so the order must match the numbers tested in
// CPDF_IntentFromName; CPDF_IntentName indexes it directly.
const char* const kIntents[4] = {"AbsoluteColorimetric", "RelativeColorimetric", "Perceptual", "Saturation"};

}  // namespace

// Any name outside the table, including one that differs only in case, gives 4. Turning 4 back
// with CPDF_IntentName gives an empty string, so an unknown name does not survive the round trip.
int CPDF_IntentFromName(const std::string& name) {
    if (name == kIntents[1]) return 1;
    if (name == kIntents[0]) return 0;
    if (name == kIntents[2]) return 2;
    if (name == kIntents[3]) return 3;
    return 4;
}

std::string CPDF_IntentName(int code) { return code >= 0 && code < 4 ? kIntents[code] : std::string(); }

// The default is a complete 1 by 1 gray image with one bit per component, so the required getters
// work on it without throwing.
CPDF_ImageParams::CPDF_ImageParams() {
    m_own = GLOB_ObjectFactory::NewDict(4, false);
    m_own.PutKey("Width", CPDF_MakeInteger(1));
    m_own.PutKey("Height", CPDF_MakeInteger(1));
    m_own.PutKey("BitsPerComponent", CPDF_MakeInteger(1));
    m_own.PutKey("ColorSpace", CPDF_MakeName("DeviceGray"));
}

CPDF_ImageParams::CPDF_ImageParams(int width, int height) {
    m_own = GLOB_ObjectFactory::NewDict(4, false);
    m_own.PutKey("Width", CPDF_MakeInteger(width));
    m_own.PutKey("Height", CPDF_MakeInteger(height));
    // On this fresh dictionary SetImageMask finds no ImageMask entry, so it goes on to write
    // ImageMask true and BitsPerComponent 1, and no ColorSpace is stored.
    SetImageMask(true);
}

CPDF_ImageParams::CPDF_ImageParams(int width, int height, int bitsPerComponent, const CPDF_ColorSpace& cs) {
    GLOB_Object csObj = cs.IsNull() ? GLOB_Object() : cs.GetObject();
    // The dictionary is made in the document that holds the colour space object, so that both
    // belong together; the scratch document serves when there is no colour space.
    GLOB_Doc doc = csObj.IsNullHandle() ? GLOB_ObjectFactory::GetScratchDoc() : csObj.GetDoc();
    m_own = doc.NewDict(4, false);
    m_own.PutKey("Width", CPDF_MakeInteger(width));
    m_own.PutKey("Height", CPDF_MakeInteger(height));
    m_own.PutKey("BitsPerComponent", CPDF_MakeInteger(bitsPerComponent));
    if (!csObj.IsNullHandle()) m_own.PutKey("ColorSpace", csObj);
}

// Only borrows the dictionary: m_own stays empty until the first change calls MakeOwn.
CPDF_ImageParams::CPDF_ImageParams(const GLOB_Object& dict) : m_source(dict) {}

// An absent dictionary gives an empty object here, whereas the required Width and Height getters
// throw. Callers test the type of the result before using its value.
GLOB_Object CPDF_ImageParams::Get(const std::string& key) const {
    GLOB_Object d = GetDict();
    return iCPDF_IsDictOrStream(d) ? d.Get(key) : GLOB_Object();
}

bool CPDF_ImageParams::Lookup(const std::string& key, GLOB_Object* out) const {
    GLOB_Object d = GetDict();
    if (!iCPDF_IsDictOrStream(d)) return false;
    GLOB_Object v;
    bool found = d.Lookup(key, v);
    // When the key is absent the caller's object is left as it was, so only the return value tells
    // whether it was filled.
    if (found && out) *out = v;
    return found;
}

namespace {

// A required integer of the parameters; an error, not a fatal trace, when
// the parameters are no dictionary.
int RequiredInteger(const GLOB_Object& d, const char* key) {
    // Checked before the read so that a wrong object ends in a CPDF_Exception the caller can
    // catch.
    if (!iCPDF_IsDictOrStream(d))
        GLIB_THROW(CPDF_Exception, 1128009, "Image parameters must be a dictionary, found " << GLOB_Object::TypeName(d.GetType()));
    return d.GetInteger(std::string(key));
}

}  // namespace

int CPDF_ImageParams::GetWidth() const { return RequiredInteger(GetDict(), "Width"); }
int CPDF_ImageParams::GetHeight() const { return RequiredInteger(GetDict(), "Height"); }

// The depth is sought in three steps: the stored entry, then 1 for an image mask, then the JPEG
// 2000 header. If none of them supplies it, the call throws, and so do MakeOwn and CopyTo, which
// depend on it.
int CPDF_ImageParams::GetBitsPerComponent() const {
    GLOB_Object v;
    if (Lookup("BitsPerComponent", &v)) return GetDict().GetInteger(std::string("BitsPerComponent"));
    if (IsImageMask()) return 1;
    // A JPEG 2000 image may leave its depth to its data.
    CPDF_JPXHeader jpx;
    if (CPDF_JPXHeader::Read(GetDict(), jpx)) return jpx.bitsPerComponent;
    GLIB_THROW(CPDF_Exception, 1128009, "missing BitsPerComponent");
}

CPDF_ColorSpace CPDF_ImageParams::GetColorSpace() const {
    GLOB_Object space = Get("ColorSpace");
    // A stored null object counts as absent, the same as a missing key.
    if (space.IsNullHandle() || space.GetType() == GLOB_TypeNull) {
        // A JPEG 2000 image may leave its colour space to its data: the
        // device space of as many colour channels.
        CPDF_JPXHeader jpx;
        // Image masks are left out because they carry no colour space. A header that names no
        // known space also falls through to the plain construction below.
        if (!IsImageMask() && CPDF_JPXHeader::Read(GetDict(), jpx) && jpx.space != CPDF_JPXHeader::kUnknown)
            return CPDF_ColorSpace(CPDF_MakeName(jpx.SpaceName()));
    }
    return CPDF_ColorSpace(space);
}

bool CPDF_ImageParams::IsImageMask() const {
    GLOB_Object v = Get("ImageMask");
    // The type is tested first, so an entry that is not a Boolean reads as false.
    return v.GetType() == GLOB_TypeBoolean && v.GetBoolean();
}
// The type of the Mask entry decides the kind of masking: an array holds colour key ranges, a
// stream is a stencil mask. The two tests can therefore not both be true.
bool CPDF_ImageParams::HasColorKeyMask() const { return Get("Mask").GetType() == GLOB_TypeArray; }
bool CPDF_ImageParams::HasStencilMask() const { return Get("Mask").GetType() == GLOB_TypeStream; }
bool CPDF_ImageParams::HasSoftMask() const { return Get("SMask").GetType() == GLOB_TypeStream; }

std::string CPDF_ImageParams::GetIntent() const {
    GLOB_Object v = Get("Intent");
    // RelativeColorimetric stands in for an absent or mistyped entry, so GetIntentCode returns 1
    // and not 4 for an image without Intent.
    return v.GetType() == GLOB_TypeName ? v.GetName() : std::string("RelativeColorimetric");
}

bool CPDF_ImageParams::GetInterpolate() const {
    GLOB_Object v = Get("Interpolate");
    return v.GetType() == GLOB_TypeBoolean && v.GetBoolean();
}

// A stored Decode array wins. Otherwise the default is built from the colour space, one pair per
// component, and an image mask gets a single pair without its colour space being looked at.
CPDF_DecodeArray CPDF_ImageParams::GetDecodeArray() const {
    GLOB_Object d;
    if (Lookup("Decode", &d)) return CPDF_DecodeArray(d);
    if (IsImageMask()) return CPDF_DecodeArray(1);
    CPDF_ColorSpace cs = GetColorSpace();
    int n = cs.NumComponents();
    CPDF_DecodeArray out(n);
    switch (cs.GetType()) {
        case CPDF_CST_ICCBased: {
            CPDF_ICCBasedColorSpace icc = cs.GetICCBased();
            for (int i = 0; i < n; ++i) {
                auto r = icc.GetRange(i);
                // The natural range of each ICC component comes from the profile's colour space,
                // since it need not be 0 to 1.
                out.SetPair(i, r.first, r.second);
            }
            break;
        }
        case CPDF_CST_Indexed: {
            // Each sample of an Indexed image is one palette index, so there is one pair, running
            // from 0 to the largest raw sample value: 0 to 255 at 8 bits. A depth outside 0 to 32
            // gives 0 as the upper end.
            out.Resize(1);
            int bits = GetBitsPerComponent();
            out.SetPair(0, 0, bits >= 0 && bits <= 32 ? static_cast<double>(CPDF_DecodeArray::MaxRaw(bits)) : 0);
            break;
        }
        case CPDF_CST_Lab: {
            CPDF_LabColorSpace lab = cs.GetLab();
            out.Resize(3);
            // L* runs from 0 to 100 by definition; only the a* and b* ranges are read from the
            // colour space.
            out.SetPair(0, 0, 100);
            out.SetPair(1, lab.GetARange().first, lab.GetARange().second);
            out.SetPair(2, lab.GetBRange().first, lab.GetBRange().second);
            break;
        }
        case CPDF_CST_DeviceGray: case CPDF_CST_DeviceRGB: case CPDF_CST_DeviceCMYK: case CPDF_CST_Separation:
        case CPDF_CST_DeviceN: case CPDF_CST_CalGray: case CPDF_CST_CalRGB:
            // These families keep the pairs that the array was constructed with.
            break;
        default: {
            GLIB_OStringStream os;
            cs.Dump(os);
            std::string text = "Encountered Invalid image colorspace: " + os.str();
            // Carries code 1128003, the same code that Validate treats as an invalid colour space,
            // with the family name as its parameter.
            throw CPDF_Exception(1128003, std::vector<std::string>{cs.GetFamilyName()}, text.c_str(), __FILE__,
                                 __LINE__);
        }
    }
    return out;
}

// Does nothing once the view owns its dictionary, so every setter may call it freely. Only the
// keys named here are carried over; other entries of the source, such as Alternates, are not. A
// Mask array or stream takes precedence over SMask.
void CPDF_ImageParams::MakeOwn() {
    if (m_source.IsNullHandle()) return;
    GLOB_Doc doc = m_source.GetDoc();
    GLOB_Object d = doc.NewDict(8, false);
    // The getters still read the source here. If one throws because a required entry is missing,
    // neither member has been changed yet and the view remains as it was.
    d.PutKey("Width", CPDF_MakeInteger(GetWidth()));
    d.PutKey("Height", CPDF_MakeInteger(GetHeight()));
    // The resolved depth is stored, so a JPEG 2000 image whose depth came from its header now has
    // an explicit entry.
    d.PutKey("BitsPerComponent", CPDF_MakeInteger(GetBitsPerComponent()));
    if (IsImageMask()) {
        d.PutKey("ImageMask", MakeBoolean(true));
        // Overrides the depth written above, because an image mask has exactly one bit per sample.
        d.PutKey("BitsPerComponent", CPDF_MakeInteger(1));
    } else {
        GLOB_Object cs;
        if (Lookup("ColorSpace", &cs)) d.PutKey("ColorSpace", cs);
        if (HasColorKeyMask() || HasStencilMask()) d.PutKey("Mask", Get("Mask"));
        else if (HasSoftMask()) d.PutKey("SMask", Get("SMask"));
    }
    // Optional entries are copied only if present, so that computed defaults do not become stored
    // values. A default Decode, for instance, can still follow a later change of colour space.
    if (Lookup("Decode")) d.PutKey("Decode", GetDecodeArray().ToObject(&doc));
    if (Lookup("Intent")) d.PutKey("Intent", CPDF_MakeName(GetIntent()));
    if (Lookup("Interpolate")) d.PutKey("Interpolate", MakeBoolean(GetInterpolate()));
    m_own = d;
    // Must come last: clearing the source is what switches GetDict, and with it all the getters,
    // over to the new dictionary.
    m_source = GLOB_Object();
}

void CPDF_ImageParams::Put(const std::string& key, const GLOB_Object& value) {
    // Has to precede the write, since m_own is empty while the view still borrows.
    MakeOwn();
    m_own.PutKey(key, value);
}

void CPDF_ImageParams::Remove(const std::string& key) {
    MakeOwn();
    m_own.Remove(key);
}

void CPDF_ImageParams::SetWidth(int w) { Put("Width", CPDF_MakeInteger(w)); }
void CPDF_ImageParams::SetHeight(int h) { Put("Height", CPDF_MakeInteger(h)); }
void CPDF_ImageParams::SetBitsPerComponent(int bits) { Put("BitsPerComponent", CPDF_MakeInteger(bits)); }
void CPDF_ImageParams::SetColorSpace(const CPDF_ColorSpace& cs) { Put("ColorSpace", cs.GetObject()); }
// Decode needs one pair per colour component, so changing both together keeps their sizes in step,
// for example three pairs with DeviceRGB.
void CPDF_ImageParams::SetColorSpaceAndDecode(const CPDF_ColorSpace& cs, const CPDF_DecodeArray& decode) {
    SetColorSpace(cs);
    SetDecode(decode);
}
void CPDF_ImageParams::SetDecode(const CPDF_DecodeArray& decode) { Put("Decode", decode.ToObject()); }
void CPDF_ImageParams::RemoveDecode() { Remove("Decode"); }
void CPDF_ImageParams::SetIntent(const std::string& name) { Put("Intent", CPDF_MakeName(name)); }
void CPDF_ImageParams::SetInterpolate(bool value) { Put("Interpolate", MakeBoolean(value)); }

void CPDF_ImageParams::SetImageMask(bool value) {
    if (value) {
        // Already a mask, so nothing is copied and a borrowing view goes on borrowing.
        if (IsImageMask()) return;
        MakeOwn();
        // ColorSpace and a Mask entry may not accompany ImageMask; Validate refuses either
        // combination.
        m_own.Remove("ColorSpace");
        m_own.Remove("Mask");
        m_own.PutKey("BitsPerComponent", CPDF_MakeInteger(1));
        m_own.PutKey("ImageMask", MakeBoolean(true));
        return;
    }
    MakeOwn();
    m_own.Remove("ImageMask");
    // Leaving mask mode must still give a usable image, so missing entries are filled in. A former
    // mask ends up as DeviceGray with its depth of 1, while existing values are kept.
    if (!m_own.Known("ColorSpace")) m_own.PutKey("ColorSpace", CPDF_MakeName("DeviceGray"));
    if (!m_own.Known("BitsPerComponent")) m_own.PutKey("BitsPerComponent", CPDF_MakeInteger(1));
}

// Writes into a dictionary or stream that may already hold parameters, so entries that conflict
// with the new kind of masking are removed along the way. Keys not touched here stay in the
// target.
void CPDF_ImageParams::CopyTo(GLOB_Object& target) const {
    target.PutKey("Width", CPDF_MakeInteger(GetWidth()));
    target.PutKey("Height", CPDF_MakeInteger(GetHeight()));
    target.PutKey("BitsPerComponent", CPDF_MakeInteger(GetBitsPerComponent()));
    if (IsImageMask()) {
        target.Remove("Mask");
        target.Remove("SMask");
        target.PutKey("ImageMask", MakeBoolean(true));
        // Replaces whatever depth was stored with the one bit an image mask must have.
        target.PutKey("BitsPerComponent", CPDF_MakeInteger(1));
    } else {
        target.PutKey("ColorSpace", Get("ColorSpace"));
        if (HasColorKeyMask() || HasStencilMask()) {
            target.Remove("ImageMask");
            target.PutKey("Mask", Get("Mask"));
        } else if (HasSoftMask()) {
            target.Remove("ImageMask");
            target.PutKey("SMask", Get("SMask"));
        }
    }
    GLOB_Doc doc = target.GetDoc();
    // An optional entry that these parameters lack is removed from the target; otherwise an old
    // Decode, Intent or Interpolate would go on applying to the new parameters.
    if (Lookup("Decode")) target.PutKey("Decode", GetDecodeArray().ToObject(&doc));
    else target.Remove("Decode");
    if (Lookup("Intent")) target.PutKey("Intent", CPDF_MakeName(GetIntent()));
    else target.Remove("Intent");
    if (Lookup("Interpolate")) target.PutKey("Interpolate", MakeBoolean(GetInterpolate()));
    else target.Remove("Interpolate");
}

// Structural problems end the check at the first failure, because later steps rely on the earlier
// ones. Masks are checked by type only, not by content.
bool CPDF_ImageParams::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    auto typeName = [](const GLOB_Object& o) { return GLOB_Object::TypeName(o.GetType()); };
    if (!iCPDF_IsDictOrStream(obj)) {
        vs << "Image parameters must be a Dictionary, found: " << typeName(obj);
        return false;
    }
    GLOB_Object v;
    // An absent Type is accepted, as is an absent Subtype below; only a wrong value is refused.
    if (obj.Lookup("Type", v) && !(v.GetType() == GLOB_TypeName && v.GetName() == "XObject")) {
        vs << "The image Type entry must be XObject.";
        return false;
    }
    if (obj.Lookup("Subtype", v) && !(v.GetType() == GLOB_TypeName && v.GetName() == "Image")) {
        vs << "The image Subtype entry must be Image.";
        return false;
    }
    const char* dims[2] = {"Width", "Height"};
    for (const char* key : dims) {
        std::string k(key);
        if (!obj.Lookup(k, v)) {
            vs << "Image parameters is missing the " << k << " entry.";
            return false;
        }
        if (v.GetType() != GLOB_TypeInteger) {
            vs << "The image " << k << " entry must be an Integer, found: " << typeName(v);
            return false;
        }
        // Only negative sizes are refused, so a width or height of 0 passes.
        if (v.GetInteger() < 0) {
            vs << "The image " << k << " entry must be non-negative, found: " << v.GetInteger();
            return false;
        }
    }
    bool imageMask = false;
    // A JPEG 2000 image may leave its depth and colour space to its data.
    const bool jpx = CPDF_JPXHeader::IsJPX(obj);
    {
        // Collects mask problems apart from the main message, so that several mistyped entries can
        // be reported together before the check gives up.
        CPDF_ValidationStream masks(nullptr);
        GLOB_Object im, mask, smask, cs, bpc;
        bool hasIM = obj.Lookup("ImageMask", im), hasMask = obj.Lookup("Mask", mask),
             hasSMask = obj.Lookup("SMask", smask), hasCS = obj.Lookup("ColorSpace", cs),
             hasBPC = obj.Lookup("BitsPerComponent", bpc);
        if (hasIM && im.GetType() != GLOB_TypeBoolean)
            masks << "An image's ImageMask entry must be Boolean, found: " << typeName(im);
        if (hasMask && mask.GetType() != GLOB_TypeStream && mask.GetType() != GLOB_TypeArray)
            masks << "An image's Mask entry must be a Stream or Array, found: " << typeName(mask);
        if (hasSMask && smask.GetType() != GLOB_TypeStream)
            masks << "An image's SMask entry must be a Stream, found: " << typeName(smask);
        imageMask = hasIM && im.GetType() == GLOB_TypeBoolean && im.GetBoolean();
        if (imageMask) {
            // The chain reports just the first conflict of an image mask. With ImageMask true, a
            // Mask entry and BitsPerComponent 8, only the Mask conflict is named.
            if (hasMask) masks << "An image's Mask and ImageMask entries are mutually exclusive.";
            else if (hasSMask) masks << "An image's SMask and ImageMask entries are mutually exclusive.";
            else if (hasCS)
                masks << "The ColorSpace entry must not be present when an image contains the ImageMask entry.";
            else if (hasBPC && bpc.GetType() != GLOB_TypeInteger)
                masks << "An image's BitsPerComponent entry must be an Integer for an ImageMask, found: "
                      << typeName(bpc);
            else if (hasBPC && bpc.GetInteger() != 1)
                masks << "If specified, An image's BitsPerComponent entry must be 1 for an ImageMask, found: "
                      << bpc.GetInteger();
        }
        if (!masks.IsEmpty()) {
            vs << masks.GetText();
            return false;
        }
    }
    if (obj.Lookup("BitsPerComponent", v)) {
        if (v.GetType() != GLOB_TypeInteger) {
            vs << "The image BitsPerComponent entry must be an Integer, found: " << typeName(v);
            return false;
        }
        int b = v.GetInteger();
        if (b != 1 && b != 2 && b != 4 && b != 8) {
            vs << "Image bits per component must be 1, 2, 4, or 8. Found " << b;
            return false;
        }
    } else if (!imageMask && !jpx) {
        vs << "Image parameters is missing the BitsPerComponent entry.";
        return false;
    }
    // Stays null for an image mask without ColorSpace and for JPEG 2000 data whose header gives no
    // known space; the size check of Decode is then skipped.
    CPDF_ColorSpace cs;
    if (obj.Lookup("ColorSpace", v)) {
        try {
            cs = CPDF_ColorSpace(v);
        } catch (const CPDF_Exception& e) {
            // Only the invalid colour space error becomes a validation message; any other
            // exception passes on to the caller.
            if (e.GetCode() != 1128003) throw;
            GLIB_OStringStream os;
            os << e;
            vs << "The image has an invalid ColorSpace entry: " << os.str();
            return false;
        }
    } else if (jpx) {
        // The colour space comes from the data (a Decode array is checked
        // against the space the header names).
        CPDF_JPXHeader header;
        if (CPDF_JPXHeader::Read(obj, header) && header.space != CPDF_JPXHeader::kUnknown)
            cs = CPDF_ColorSpace(CPDF_MakeName(header.SpaceName()));
    } else if (!imageMask) {
        vs << "The image is missing a ColorSpace entry. This entry must be present "
           << "unless the ImageMask entry is set to 'true'";
        return false;
    }
    if (obj.Lookup("Decode", v)) {
        int pairs;
        try {
            pairs = CPDF_DecodeArray(v).NumPairs();
        } catch (const CPDF_Exception& e) {
            // Code 1128006 is taken as a malformed array; other errors are not validation results
            // and are thrown on.
            if (e.GetCode() != 1128006) throw;
            GLIB_OStringStream os;
            os << e;
            vs << "The image has bad Decode array: " << os.str();
            return false;
        }
        // A DeviceRGB image, for example, needs 3 pairs, that is 6 numbers; an array of 2 numbers
        // makes 1 pair and is refused.
        if (!imageMask && !cs.IsNull() && pairs != cs.NumComponents()) {
            vs << "The image has bad Decode array: " << "Image decode arrray dimension (" << pairs
               << ") must match colorspace dimension (" << cs.NumComponents() << ")";
            return false;
        }
    }
    struct Optional {
        const char* key;
        int type;
        const char* text;
    };
    static const Optional optional[] = {
        {"Intent", GLOB_TypeName, "The image render Intent entry must be a Name, found: "},
        {"Interpolate", GLOB_TypeBoolean, "The image Interpolate entry must be a Boolean, found: "},
        {"Alternates", GLOB_TypeArray, "The image Alternates entry must be an Array, found: "},
        {"Name", GLOB_TypeName, "The image Name entry must be a Name, found: "},
        {"ID", GLOB_TypeString, "The image ID entry must be a String, found: "},
        {"OPI", GLOB_TypeDict, "The image OPI entry must be a Dictionary, found: "},
        {"Metadata", GLOB_TypeStream, "The image Metadata entry must be a Stream, found: "},
        {"Matte", GLOB_TypeArray, "The image Matte entry must be an Array, found: "},
    };
    // Unlike the checks above, this loop does not stop at a mismatch, so a wrong Intent and a
    // wrong Name both reach the message.
    for (const Optional& o : optional)
        if (obj.Lookup(o.key, v) && v.GetType() != o.type) vs << o.text << typeName(v);
    // Empty text means success, so each problem found by the loop has to write something to make
    // the result false.
    return vs.IsEmpty();
}
