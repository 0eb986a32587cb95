/*
 * Builds image XObjects and inline images, tells how an image is masked, turns a colour key mask
 * into a position mask, and validates images together with their masks. Both constructors shown
 * end in WriteParams, which puts the parameters and the type entries into the image's dictionary.
 * MakePositionMask streams the image data through a colour mask filter into a new Flate stream and
 * wraps that as an imagemask. Validation first checks the image's own parameters, then uses them
 * to judge the masks, and it recurses when a mask is itself an image stream.
 */
#include "CPDF/CPDF_Image.h"

#include <memory>
#include <vector>

#include "CPDF/CPDF_ValidationStream.h"
#include "FILT/FILT_ColorMask.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"

namespace {

bool ColorMaskCheck(const GLOB_Object& mask, const CPDF_ImageParams& parent, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (mask.GetType() != GLOB_TypeArray) {
        vs << "Image color masks must be of type Array.  Found: " << GLOB_Object::TypeName(mask.GetType());
        return false;
    }
    int n = 1;
    // An imagemask is reported and then counted as one component, so the length test below still
    // runs, expecting 2 entries.
    if (parent.IsImageMask()) vs << "Imagemasks are not allowed to have a color mask.";
    else n = parent.GetColorSpace().NumComponents();
    // Each component has a minimum and a maximum: an RGB image needs 6 entries and a CMYK image 8.
    if (mask.Length() != 2 * n)
        vs << "Color mask length (" << mask.Length() << ") is not twice the image colorspace dimension (" << 2 * n
           << ")";
    for (int i = 0; i < mask.Length(); ++i) {
        if (mask.GetAt(i).GetType() != GLOB_TypeInteger) {
            vs << "Color mask array entries must be integers.";
            // One message covers the whole array, however many entries are not integers.
            break;
        }
    }
    return vs.IsEmpty();
}

bool SoftMaskCheck(const GLOB_Object& smask, const CPDF_ImageParams& parent, std::string& message) {
    CPDF_ValidationStream vs(&message);
    auto dim = [](const GLOB_Object& o, const char* key) {
        GLOB_Object v = o.Get(key);
        // An entry that is absent or not an integer reads as -1, which equals no real width or
        // height.
        return v.GetType() == GLOB_TypeInteger ? static_cast<int64_t>(v.GetInteger()) : int64_t{-1};
    };
    GLOB_Object parentDict = parent.GetDict();
    // The sizes have to agree only when Matte is present; otherwise a soft mask may have a
    // resolution of its own.
    if (smask.Known("Matte") &&
        (dim(smask, "Width") != dim(parentDict, "Width") || dim(smask, "Height") != dim(parentDict, "Height"))) {
        vs << "The image Width/Height entry must identical to the parent "
           << "image's Width/Height when the Matte entry is present.";
        return false;
    }
    if (!smask.IsSubtype("Image")) {
        vs << "The Subtype entry for an image soft mask must be Image.";
        return false;
    }
    // Any colour space but DeviceGray, a missing one or one that cannot be
    // read, is refused here.
    GLOB_Object cs = smask.Get("ColorSpace");
    if (!(cs.GetType() == GLOB_TypeName && cs.GetName() == "DeviceGray")) {
        vs << "The ColorSpace entry for an image soft mask must be DeviceGray.";
        return false;
    }
    if (!smask.Known("BitsPerComponent")) {
        vs << "The BitsPerComponent entry is required for image soft masks.";
        return false;
    }
    // A soft mask may not be masked in turn, nor be an imagemask: a true ImageMask, a Mask array
    // or stream, or an SMask stream is refused by name.
    CPDF_ImageMaskKind kind = CPDF_Image::MaskKindOf(smask);
    if (kind != CPDF_IMK_NoMask) {
        vs << "An image soft mask cannot contain a " << CPDF_ImageMaskKindName(kind) << " entry.";
        return false;
    }
    return true;
}

// Judges only how mask and parent fit together; ValidateAt has already validated the mask as an
// image when it calls this.
bool PositionMaskCheck(const GLOB_Object& mask, const CPDF_ImageParams& parent, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (parent.IsImageMask())
        vs << "Incompatible image masking types. " << "Position masks are not allowed for imagemasks.";
    if (CPDF_Image::MaskKindOf(mask) != CPDF_IMK_ImageMask)
        vs << "A position mask must be an imagemask. " << "Encountered coloured position mask.";
    return vs.IsEmpty();
}

}  // namespace

const char* CPDF_ImageMaskKindName(CPDF_ImageMaskKind kind) {
    switch (kind) {
        case CPDF_IMK_ImageMask: return "ImageMask";
        case CPDF_IMK_MaskByPosition: return "MaskByPosition";
        case CPDF_IMK_MaskByColor: return "MaskByColor";
        case CPDF_IMK_SoftMask: return "SoftMask";
        default: return "NoMask";
    }
}

CPDF_Image::CPDF_Image(const CPDF_ImageParams& params, const GLOB_Object& stream, bool inlineImage)
    : m_object(stream) {
    WriteParams(params, inlineImage);
}

// The stream is created without a dictionary of its own to copy from; its entries come from
// WriteParams.
CPDF_Image::CPDF_Image(GLOB_Doc& doc, const GLOB_StreamData& data, const CPDF_ImageParams& params, bool inlineImage)
    : m_object(doc.NewStream(data, GLOB_Object())) {
    WriteParams(params, inlineImage);
}

// The first match wins, in the order ImageMask, Mask, SMask. An image with both a Mask array and
// an SMask stream is therefore reported as MaskByColor. An ImageMask of false falls through to the
// other entries, and an object that is neither dictionary nor stream has no mask.
CPDF_ImageMaskKind CPDF_Image::MaskKindOf(const GLOB_Object& image) {
    int t = image.GetType();
    if (t != GLOB_TypeDict && t != GLOB_TypeStream) return CPDF_IMK_NoMask;
    GLOB_Object v = image.Get("ImageMask");
    if (v.GetType() == GLOB_TypeBoolean && v.GetBoolean()) return CPDF_IMK_ImageMask;
    v = image.Get("Mask");
    if (v.GetType() == GLOB_TypeArray) return CPDF_IMK_MaskByColor;
    if (v.GetType() == GLOB_TypeStream) return CPDF_IMK_MaskByPosition;
    if (image.Get("SMask").GetType() == GLOB_TypeStream) return CPDF_IMK_SoftMask;
    return CPDF_IMK_NoMask;
}

void CPDF_Image::WriteParams(const CPDF_ImageParams& params, bool inlineImage) {
    // The object may be a stream or a bare dictionary; the entries go to the dictionary in either
    // case.
    GLOB_Object dict = m_object.GetType() == GLOB_TypeStream ? m_object.GetStreamDict() : m_object;
    params.CopyTo(dict);
    // Done after CopyTo, so that the type entries end up as set here whatever the parameters
    // brought along. An inline image carries neither of them.
    if (inlineImage) {
        dict.Remove("Type");
        dict.Remove("Subtype");
    } else {
        GLOB_Doc doc = dict.GetDoc();
        dict.PutKey("Type", doc.NewName("XObject", false));
        dict.PutKey("Subtype", doc.NewName("Image", false));
    }
}

// Writes to result only in its last statement, so an exception on the way leaves the caller's
// image unchanged.
void CPDF_Image::MakePositionMask(CPDF_Image& result, GLOB_Doc* target) const {
    GLOB_Object mask = GetMask();
    CPDF_ImageParams params = GetParams();
    std::string text;
    // The filter takes its ranges from this array, so a mask of the wrong length or with entries
    // that are not integers is refused before any data is read.
    if (!ColorMaskCheck(mask, params, text)) throw GLIB_Exception(1128009, text.c_str(), __FILE__, __LINE__);
    std::vector<std::int32_t> ranges;
    for (int i = 0; i < mask.Length(); ++i) {
        GLOB_Object e = mask.GetAt(i);
        if (e.GetType() == GLOB_TypeInteger) ranges.push_back(e.GetInteger());
        else if (e.GetType() == GLOB_TypeReal) ranges.push_back(static_cast<std::int32_t>(e.GetReal()));
        else throw GLIB_Exception(1128009, "invalid color mask array", __FILE__, __LINE__);
    }
    GLOB_Doc doc = target ? *target : m_object.GetDoc();
    std::unique_ptr<FILT_ColorMask> filter(GLIB_NEW FILT_ColorMask());
    // Height comes before width in this call.
    filter->SetMask(GetHeight(), GetWidth(), GetBitsPerComponent(), ranges);
    GLOB_StreamData out(doc.NewName("FlateDecode", false), GLOB_Object(), 1);
    GLOB_StreamData in = GetStream();
    GLOB_StreamReadState state = in.OpenRead(0);
    try {
        FILT_FilterBuffer* window = &in.Read(state);
        for (;;) {
            // Reads on only when the window is used up. Bytes the filter left over are offered to
            // it again on the next pass, together with a fresh output buffer.
            if (window->DataAvailable() == 0 && !window->IsEndOfData()) window = &in.Read(state);
            // The output buffer gets at least 64 bytes, even when the input's block size is
            // smaller.
            FILT_FilterBuffer produced(static_cast<int>(std::max(window->GetBlockSize(), 64u)));
            try {
                filter->ProcessBytes(*window, produced);
            } catch (const GLIB_Exception& e) {
                GLIB_TraceW(GLIB_TRACE_ERROR,
                            (L"GLIB_Exception caught from ProcessBytes(): " + e.GetDeveloperMessageW()).c_str(),
                            __FILE__, __LINE__);
                // Traced here and passed on; the outer handler then closes the input.
                throw;
            } catch (...) {
                GLIB_TRACE(GLIB_TRACE_ERROR, "Unknown exception caught from ProcessBytes().");
                throw;
            }
            if (produced.DataAvailable() > 0) out.Write(produced);
            // The end is signalled by the filter's output, not by the input, so this test comes
            // before the one for input that ran out.
            if (produced.IsEndOfData()) break;
            // With nothing produced, nothing left to consume and no more input to come, another
            // pass could not make progress and the loop would not end.
            if (produced.DataAvailable() == 0 && window->DataAvailable() == 0 && window->IsEndOfData())
                throw GLIB_Exception(1128009, "image data ended before the colour mask was complete", __FILE__,
                                     __LINE__);
        }
    } catch (...) {
        // The read is closed on this path as well as on the normal one below, so the open state
        // does not outlive a failure.
        in.CloseRead(state);
        throw;
    }
    in.CloseRead(state);
    // Writing is finished before the data becomes the content of a stream object.
    out.FinishWriting();
    GLOB_Object stream = doc.NewStream(out, GLOB_Object());
    // The result keeps the source's parameters except for these two: it becomes an imagemask, and
    // its Decode array shrinks to the single component a mask has.
    params.SetImageMask(true);
    params.SetDecode(CPDF_DecodeArray(1));
    result = CPDF_Image(params, stream, false);
}

bool CPDF_Image::Validate(const GLOB_Object& image, std::string& message) {
    // Holds the images whose masks are being followed; each outside call starts with an empty one.
    std::vector<GLOB_Object> path;
    return ValidateAt(image, message, path);
}

bool CPDF_Image::ValidateAt(const GLOB_Object& image, std::string& message, std::vector<GLOB_Object>& path) {
    CPDF_ValidationStream vs(&message);
    if (image.GetType() != GLOB_TypeStream) {
        vs << "Images should be type Stream, found type " << GLOB_Object::TypeName(image.GetType());
        return false;
    }
    GLOB_Object type, subtype;
    bool hasType = image.Lookup("Type", type), hasSubtype = image.Lookup("Subtype", subtype);
    if (hasType || hasSubtype) {
        // Both entries may be absent, and a lone Subtype must be Image. Once Type is present both
        // must match, so Type without Subtype is reported. A mismatch does not stop the
        // validation.
        bool ok = hasType ? image.IsTypeAndSubtype("XObject", "Image") : image.IsSubtype("Image");
        if (!ok) {
            GLIB_OStringStream os;
            type.Dump(os);
            os << "/";
            subtype.Dump(os);
            vs << "Image Type/Subtype entries should be XObject/Image, not " << os.str();
        }
    }
    std::string reason;
    // Returns at once, because the mask checks below need parameters that can be read.
    if (!CPDF_ImageParams::Validate(image, reason)) {
        vs << "Invalid Image Parameters: " << reason;
        return false;
    }
    CPDF_ImageParams params(image);
    GLOB_Object smask, mask;
    if (image.Lookup("SMask", smask)) {
        reason.clear();
        if (!SoftMaskCheck(smask, params, reason)) {
            vs << "The image has an invalid SMask entry. " << reason;
            // A bad soft mask ends the validation here, whereas problems with Mask are added to
            // the message and decide the final result.
            return false;
        }
    }
    if (image.Lookup("Mask", mask)) {
        reason.clear();
        if (mask.GetType() == GLOB_TypeStream) {
            // A mask that leads back to an image being validated, or masks
            // nested beyond any real use, would recurse without end.
            bool cycle = false;
            for (const GLOB_Object& p : path) cycle = cycle || p == mask;
            // Pushed before the tests, so that the single pop below balances every branch. The
            // search above has not seen this image, hence the separate comparison with it. If A is
            // masked by B and B by A, B is checked with A on the path and finds its own mask
            // there.
            path.push_back(image);
            if (cycle || mask == image) {
                vs << "The image has an invalid position mask: " << "The mask refers back to the image it masks.";
            } else if (static_cast<int>(path.size()) > kMaxMaskDepth) {
                vs << "The image has an invalid position mask: " << "Masks are nested too deeply.";
            } else if (!ValidateAt(mask, reason, path)) {
                vs << "The image has an invalid position mask: " << reason;
            } else {
                // The mask is valid as an image at this point; the text is cleared so that only
                // complaints about the pairing with its parent follow.
                reason.clear();
                if (!PositionMaskCheck(mask, params, reason)) vs << "The image has an invalid position mask: " << reason;
            }
            path.pop_back();
        } else if (mask.GetType() == GLOB_TypeArray) {
            if (!ColorMaskCheck(mask, params, reason)) vs << "The image has an invalid color mask: " << reason;
        } else {
            vs << "The image has an invalid Mask entry type. " << "An Array or Stream was expected, found: "
               << GLOB_Object::TypeName(mask.GetType());
        }
    }
    return vs.IsEmpty();
}
