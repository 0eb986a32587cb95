/*
 * Checks how image and form XObjects are read, validated and rewritten, using objects parsed from
 * short PDF texts in an in-memory document. CPDF_ImageParams is tested on plain dictionaries and
 * CPDF_Image on streams, whose validation includes that of the parameters and adds rules for
 * masks. Validators return their findings as text, which the tables mostly compare in full, so
 * rewording a message breaks them; getters and setters report errors by exception. The last two
 * tests go down to the sample filters, which must themselves refuse bad Mask and BitsPerComponent
 * values.
 */
#include <gtest/gtest.h>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_VisitedSet.h"
#include "FILT/FILT_FilterBuffer.h"
#include "PDFU/PDFU_ColorMaskFilter.h"
#include "PDFU/PDFU_DecodeArrayDecodeFilt.h"

using cpdf_test::Obj;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees objects another one put into the
// document.
class CPDF_ImageTest : public ::testing::Test {
protected:
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // Adds the dictionary brackets itself, so callers pass only the entries. Data may be left out
    // where a test reads only the dictionary.
    GLOB_Object Img(const std::string& entries, const std::string& data = "") {
        return cpdf_test::Stream(doc, "<< " + entries + " >>", data);
    }
    // Flattens the pairs to minimum, maximum, minimum, maximum, the order of a Decode array in a
    // file, so that results compare directly with the tables.
    static std::vector<double> Pairs(const CPDF_DecodeArray& d) {
        std::vector<double> out;
        for (int i = 0; i < d.NumPairs(); ++i) {
            out.push_back(d.GetMin(i));
            out.push_back(d.GetMax(i));
        }
        return out;
    }
    // Also checks on each call that the result and the message agree: true goes with an empty
    // message, false with a text. This is why an empty string in the tables stands for valid
    // input.
    static std::string ParamsValidation(const GLOB_Object& o) {
        std::string m;
        bool ok = CPDF_ImageParams::Validate(o, m);
        EXPECT_EQ(ok, m.empty());
        return m;
    }
    static std::string ImageValidation(const GLOB_Object& o) {
        std::string m;
        bool ok = CPDF_Image::Validate(o, m);
        EXPECT_EQ(ok, m.empty());
        return m;
    }
};

// Two pixels of three 8-bit components in one row, so matching sample data is 6 bytes. The
// trailing space lets callers append entries, and they wrap it in std::string first because two
// character pointers cannot be added.
const char* kRGB = "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB ";

}  // namespace

TEST_F(CPDF_ImageTest, DefaultDecodeArraysPerColourSpace) {
    struct Case {
        std::string entries;
        std::vector<double> decode;
    };
    // Indexed maps to palette indices and not to 0..1: at 4 bits the highest is 2^4 - 1 = 15, and
    // the 96 hex digits are 48 bytes, enough for 16 RGB entries. Lab takes 0..100 for its first
    // component and Range for the other two, or -100..100 where Range is absent. A Decode entry in
    // the dictionary replaces the default.
    const Case cases[] = {
        {"/ColorSpace /DeviceGray /BitsPerComponent 8", {0, 1}},
        {"/ColorSpace /DeviceRGB /BitsPerComponent 8", {0, 1, 0, 1, 0, 1}},
        {"/ColorSpace /DeviceCMYK /BitsPerComponent 8", {0, 1, 0, 1, 0, 1, 0, 1}},
        {"/ImageMask true", {0, 1}},
        {"/ColorSpace [/Indexed /DeviceRGB 15 <" + std::string(96, '0') + ">] /BitsPerComponent 4", {0, 15}},
        {"/ColorSpace [/Lab << /WhitePoint [0.95 1 1.09] /Range [-128 127 -128 127] >>] /BitsPerComponent 8",
         {0, 100, -128, 127, -128, 127}},
        {"/ColorSpace [/Lab << /WhitePoint [0.95 1 1.09] >>] /BitsPerComponent 8", {0, 100, -100, 100, -100, 100}},
        {"/ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [1 0 1 0 1 0]", {1, 0, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        CPDF_ImageParams p(Obj(doc, "<< /Width 1 /Height 1 " + c.entries + " >>"));
        EXPECT_EQ(Pairs(p.GetDecodeArray()), c.decode) << c.entries;
    }
    // A stencil mask may leave out BitsPerComponent and reads as 1, while the gray image at the
    // end of this test gets an error for the same omission.
    CPDF_ImageParams mask(Obj(doc, "<< /Width 1 /Height 1 /ImageMask true >>"));
    EXPECT_EQ(mask.GetBitsPerComponent(), 1);
    CPDF_ImageParams pattern(Obj(doc, "<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /Pattern >>"));
    // Caught by hand because the parameter count is checked as well as code and text. Searching
    // backwards from position 0 can match only at the start, so just the beginning of the message
    // is fixed.
    try {
        pattern.GetDecodeArray();
        ADD_FAILURE() << "no exception";
    } catch (const CPDF_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1128003);
        EXPECT_EQ(e.GetDeveloperMessageNarrow().rfind("Encountered Invalid image colorspace: ", 0), 0u);
        EXPECT_EQ(e.GetParameterCount(), 1);
    }
    CPDF_ImageParams noBits(Obj(doc, "<< /Width 1 /Height 1 /ColorSpace /DeviceGray >>"));
    GLOB_EXPECT_THROW_MSG(noBits.GetBitsPerComponent(), 1128009, "missing BitsPerComponent");
}

TEST_F(CPDF_ImageTest, ChangesNeverTouchTheBorrowedDictionary) {
    GLOB_Object image = Img(std::string(kRGB) + "/Name /Im0 /OPI << >> /Intent /Perceptual");
    CPDF_Image view(image);
    // The parameters can be changed without reaching the image they came from: Interpolate shows
    // up in p but not in the stream. Name and OPI are entries of the image that the parameters do
    // not carry.
    CPDF_ImageParams p = view.GetParams();
    p.SetInterpolate(true);
    EXPECT_FALSE(image.Known("Interpolate"));
    EXPECT_TRUE(p.GetInterpolate());
    EXPECT_EQ(p.GetWidth(), 2);
    EXPECT_EQ(p.GetIntentCode(), 2);
    EXPECT_FALSE(p.Lookup("Name"));
    EXPECT_FALSE(p.Lookup("OPI"));

    GLOB_Object noBits = Img("/Width 1 /Height 1 /ColorSpace /DeviceGray");
    CPDF_ImageParams q(noBits);
    // A setter fails too when the parameters lack a required entry, and Width must then still be 1
    // in the source dictionary.
    GLOB_EXPECT_THROW_MSG(q.SetWidth(5), 1128009, "missing BitsPerComponent");
    EXPECT_EQ(noBits.GetInteger(std::string("Width")), 1);

    CPDF_ImageParams off(Obj(doc, "<< /Width 3 /Height 3 /ImageMask true >>"));
    // With ImageMask cleared the dictionary would lack the entries that a normal image needs. One
    // bit of DeviceGray fills the gap, so the getters keep working.
    off.SetImageMask(false);
    EXPECT_FALSE(off.IsImageMask());
    EXPECT_EQ(off.GetBitsPerComponent(), 1);
    EXPECT_EQ(off.GetColorSpace().GetType(), CPDF_CST_DeviceGray);

    // Neither direction throws: an unknown name gives 4, and a code without a name gives an empty
    // string.
    EXPECT_EQ(CPDF_IntentFromName("Foo"), 4);
    EXPECT_EQ(CPDF_IntentFromName("Saturation"), 3);
    EXPECT_EQ(CPDF_IntentName(7), "");
    EXPECT_EQ(CPDF_IntentName(0), "AbsoluteColorimetric");
}

TEST_F(CPDF_ImageTest, ParameterValidationTexts) {
    struct Case {
        std::string entries;
        std::string message;
    };
    // Several faults are reported one to a line, in a fixed order and without a final line break.
    // Some faults hide others: in the first case the 8 bits would also be wrong for a mask, yet
    // only ColorSpace is named. Decode dimensions count pairs, so [0 1] is 1 against the 3 of
    // DeviceRGB.
    const Case cases[] = {
        {"/Width 1 /Height 1 /ImageMask true /ColorSpace /DeviceGray /BitsPerComponent 8",
         "The ColorSpace entry must not be present when an image contains the ImageMask entry."},
        {"/Width 1 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray",
         "Image bits per component must be 1, 2, 4, or 8. Found 16"},
        {"/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Decode [0 1]",
         "The image has bad Decode array: Image decode arrray dimension (1) must match colorspace dimension (3)"},
        {"/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Intent (x) /Interpolate 1 /ID /n",
         "The image render Intent entry must be a Name, found: String\n"
         "The image Interpolate entry must be a Boolean, found: Integer\n"
         "The image ID entry must be a String, found: Name"},
        {"/Height 1", "Image parameters is missing the Width entry."},
        {"/Width 1 /Height -2", "The image Height entry must be non-negative, found: -2"},
        {"/Width 1 /Height 1.5", "The image Height entry must be an Integer, found: Real"},
        {"/Type /Pattern /Width 1 /Height 1", "The image Type entry must be XObject."},
        {"/Width 1 /Height 1 /BitsPerComponent 8",
         "The image is missing a ColorSpace entry. This entry must be present unless the ImageMask entry is set to "
         "'true'"},
        {"/Width 1 /Height 1 /ColorSpace /DeviceGray", "Image parameters is missing the BitsPerComponent entry."},
        {"/Width 1 /Height 1 /ImageMask 1 /Mask 3 /SMask 4",
         "An image's ImageMask entry must be Boolean, found: Integer\n"
         "An image's Mask entry must be a Stream or Array, found: Integer\n"
         "An image's SMask entry must be a Stream, found: Integer"},
        {"/Width 1 /Height 1 /ImageMask true /BitsPerComponent 2",
         "If specified, An image's BitsPerComponent entry must be 1 for an ImageMask, found: 2"},
        {"/Width 1 /Height 1 /ImageMask true /Decode [1 0]", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ParamsValidation(Obj(doc, "<< " + c.entries + " >>")), c.message) << c.entries;
    EXPECT_EQ(ParamsValidation(doc.NewInteger(1)), "Image parameters must be a Dictionary, found: Integer");
    std::string m;
    EXPECT_FALSE(CPDF_ImageParams::Validate(Obj(doc, "<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /Nope >>"),
                                            m));
    // Only the beginning is compared, up to the code of the colour space error that the validator
    // turned into a message.
    EXPECT_EQ(m.rfind("The image has an invalid ColorSpace entry: code = 1128003", 0), 0u) << m;
}

TEST_F(CPDF_ImageTest, MaskKindsAndImageValidation) {
    // One bit per pixel: 0xC0 is binary 11000000, so the two leading bits belong to the two pixels
    // and the rest fills up the byte.
    GLOB_Object stencil = Img("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ImageMask true", "\xC0");
    GLOB_Object smask = Img("/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "ab");
    GLOB_Object both = Img(kRGB);
    both.PutKey("Mask", stencil);
    both.PutKey("SMask", smask);
    // With both entries present, the Mask stream decides the kind and the SMask does not. A Mask
    // array means masking by colour.
    EXPECT_EQ(CPDF_Image(both).GetMaskKind(), CPDF_IMK_MaskByPosition);
    EXPECT_EQ(CPDF_Image(stencil).GetMaskKind(), CPDF_IMK_ImageMask);
    EXPECT_EQ(CPDF_Image(Img(std::string(kRGB) + "/Mask [0 1 0 1 0 1]")).GetMaskKind(), CPDF_IMK_MaskByColor);
    EXPECT_EQ(ImageValidation(both), "");

    struct Case {
        std::string entries;
        std::string message;
    };
    // Faults found in the parameters come back behind the prefix "Invalid Image Parameters: ",
    // after the image's own Type and Subtype check. A colour mask needs a lower and an upper
    // integer bound per component, so DeviceRGB takes 2 * 3 = 6 numbers and 4 are refused. Type
    // may be missing, as the second case shows.
    const Case cases[] = {
        {"/Type /Pattern /Subtype /Image /Width 1 /Height 1 /ImageMask true",
         "Image Type/Subtype entries should be XObject/Image, not Pattern/Image\n"
         "Invalid Image Parameters: The image Type entry must be XObject."},
        {"/Subtype /Image /Width 1 /Height 1 /ImageMask true", ""},
        {std::string(kRGB) + "/Mask [0 255 0 255]",
         "The image has an invalid color mask: Color mask length (4) is not twice the image colorspace dimension (6)"},
        {std::string(kRGB) + "/Mask [0 1.5 0 /a 0 1]",
         "The image has an invalid color mask: Color mask array entries must be integers."},
        {std::string(kRGB) + "/Mask (x)",
         "Invalid Image Parameters: An image's Mask entry must be a Stream or Array, found: String"},
        {std::string(kRGB) + "/SMask << >>",
         "Invalid Image Parameters: An image's SMask entry must be a Stream, found: Dict"},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageValidation(Img(c.entries)), c.message) << c.entries;
    EXPECT_EQ(ImageValidation(doc.NewInteger(2)), "Images should be type Stream, found type Integer");

    // A soft mask with Matte and another width fails before its Subtype is read.
    GLOB_Object parent = Img(kRGB);
    parent.PutKey("SMask", Img("/Subtype /Form /Width 3 /Height 1 /Matte [0 0 0]"));
    EXPECT_EQ(ImageValidation(parent),
              "The image has an invalid SMask entry. The image Width/Height entry must identical to the parent "
              "image's Width/Height when the Matte entry is present.");
    // PutKey replaces the previous soft mask, so the parent is reused and each check meets only
    // the mask just set.
    parent.PutKey("SMask", Img("/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8"));
    EXPECT_EQ(ImageValidation(parent),
              "The image has an invalid SMask entry. The ColorSpace entry for an image soft mask must be DeviceGray.");
    // The array has the right length for one gray component, so it is refused for being in a soft
    // mask and not for its form.
    parent.PutKey("SMask",
                  Img("/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [0 1]"));
    EXPECT_EQ(ImageValidation(parent),
              "The image has an invalid SMask entry. An image soft mask cannot contain a MaskByColor entry.");

    // A coloured position mask, and a mask that is the image itself.
    GLOB_Object coloured = Img(kRGB);
    // The mask is a full RGB image without ImageMask, which a position mask has to set.
    coloured.PutKey("Mask", Img(kRGB));
    EXPECT_EQ(ImageValidation(coloured),
              "The image has an invalid position mask: A position mask must be an imagemask. Encountered coloured "
              "position mask.");
    GLOB_Object self = Img(kRGB);
    // Following Mask from here leads straight back to the same stream, so validation must notice
    // the loop to come to an end.
    self.PutKey("Mask", self);
    EXPECT_EQ(ImageValidation(self),
              "The image has an invalid position mask: The mask refers back to the image it masks.");
    GLOB_Object a = Img(kRGB), b = Img(kRGB);
    // The loop now runs over two images, so comparing a mask only with its direct parent would
    // miss it. The text is merely searched for, as what surrounds it is not fixed here.
    a.PutKey("Mask", b);
    b.PutKey("Mask", a);
    EXPECT_NE(ImageValidation(a).find("The mask refers back to the image it masks."), std::string::npos);
}

TEST_F(CPDF_ImageTest, WritingParametersAndPositionMasks) {
    GLOB_Object stream = Img("/Type /XObject /Subtype /Image /Decode [0 1]");
    CPDF_ImageParams p(4, 2);
    // Writing the parameters into the stream also takes out Type, Subtype and the old Decode. A
    // new view of the stream then sees a stencil mask, though p was given only a width and a
    // height.
    CPDF_Image inlineImage(p, stream, true);
    EXPECT_FALSE(stream.Known("Type"));
    EXPECT_FALSE(stream.Known("Subtype"));
    EXPECT_FALSE(stream.Known("Decode"));
    EXPECT_TRUE(CPDF_Image(stream).GetParams().IsImageMask());

    // Two RGB pixels per row, two rows; the key range takes pure red only.
    std::string samples = std::string("\xFF\x00\x00\x00\xFF\x00", 6) + std::string("\x00\x00\xFF\xFF\x00\x00", 6);
    GLOB_Object image = Img(std::string(kRGB) + "/Height 2 /Mask [255 255 0 0 0 0] /Interpolate true", samples);
    // The text names Height twice, 1 from kRGB and then 2. Setting it here makes it 2 whichever of
    // them the parser keeps.
    image.PutKey("Height", doc.NewInteger(2));
    // Copied beforehand so that the deep comparison below can show that making the mask left the
    // source dictionary as it was.
    GLOB_Object before = doc.Copy(image.GetStreamDict(), 0);
    CPDF_Image result;
    CPDF_Image(image).MakePositionMask(result);
    GLOB_VisitedSet visited;
    EXPECT_TRUE(GLOB_Object::IsDeepEqual(before, image.GetStreamDict(), visited));
    GLOB_Object mask = result.GetObject();
    EXPECT_EQ(result.GetMaskKind(), CPDF_IMK_ImageMask);
    EXPECT_EQ(result.GetWidth(), 2);
    EXPECT_EQ(result.GetHeight(), 2);
    EXPECT_EQ(result.GetBitsPerComponent(), 1);
    EXPECT_EQ(mask.GetName(std::string("Filter")), "FlateDecode");
    EXPECT_TRUE(mask.GetBoolean(std::string("Interpolate")));
    EXPECT_EQ(Pairs(result.GetParams().GetDecodeArray()), (std::vector<double>{0, 1}));
    std::string bits = mask.GetStreamData().ReadDecoded();
    // Each row starts on a new byte, so 2 pixels of 1 bit take one byte per row, 2 in all.
    ASSERT_EQ(bits.size(), 2u);
    // Pixel 0 of row 0 and pixel 1 of row 1 lie inside the key ranges.
    int b00 = (bits[0] >> 7) & 1, b01 = (bits[0] >> 6) & 1, b10 = (bits[1] >> 7) & 1, b11 = (bits[1] >> 6) & 1;
    // Bit 7 is the left pixel and bit 6 the right one. The rows are red, green and blue, red, so
    // the two red pixels must agree, the other two must agree, and the pairs must differ. Which
    // value stands for masked is left open.
    EXPECT_EQ(b00, b11);
    EXPECT_EQ(b01, b10);
    EXPECT_NE(b00, b01);

    CPDF_Image bad(Img(std::string(kRGB) + "/Mask [0 1]"));
    // A wrong bound count raises the same text that validation reports, so a caller that skipped
    // validation still gets a clear error.
    GLOB_EXPECT_THROW_MSG(bad.MakePositionMask(result), 1128009,
                          "Color mask length (2) is not twice the image colorspace dimension (6)");
}

TEST_F(CPDF_ImageTest, FormXObjects) {
    struct Case {
        std::string entries;
        bool valid;
    };
    // Type and Subtype may be missing, but a Subtype other than Form is refused. FormType, BBox
    // and Matrix are all required; FormType must equal 1, though 1.0 will do, and BBox needs all
    // four numbers.
    const Case cases[] = {
        {"/Subtype /Form /FormType 1.0 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0]", true},
        {"/Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0]", true},
        {"/FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0]", true},
        {"/Subtype /Form /FormType 1 /BBox [0 0 1 1]", false},
        {"/Subtype /Form /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0]", false},
        {"/Subtype /Form /FormType 2 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0]", false},
        {"/Type /XObject /Subtype /Image /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0]", false},
        {"/Subtype /Form /FormType 1 /BBox [0 0 1] /Matrix [1 0 0 1 0 0]", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CPDF_Form::IsValidForm(Img(c.entries)), c.valid) << c.entries;
    // These entries pass on a stream but not on a plain dictionary, since a form has to be a
    // stream.
    EXPECT_FALSE(CPDF_Form::IsValidForm(Obj(doc, "<< /Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0] >>")));

    // The getters are more lenient than IsValidForm: missing entries read as an empty box at the
    // origin and the identity matrix.
    CPDF_Form bare(Img("/Subtype /Form"));
    GRPH_Rect box = bare.GetBBox();
    EXPECT_EQ(box.x0, 0);
    EXPECT_EQ(box.x1, 0);
    EXPECT_TRUE(bare.GetMatrix().IsIdentity());

    // Starts from a stream without entries, so whatever IsValidForm requires must have been
    // written by the constructor.
    CPDF_Form made(GRPH_Rect(0, 0, 10, 20), GRPH_Matrix(2, 0, 0, 2, 5, 5), Img(""));
    EXPECT_TRUE(CPDF_Form::IsValidForm(made.GetObject()));
    EXPECT_EQ(made.GetBBox().y1, 20);
    EXPECT_EQ(made.GetMatrix().e, 5);

    CPDF_Form source(Img("/XUID [1 2] /PieceInfo << >> /VORN_ViewAlternate 3"));
    // Copies only some attributes: XUID and the view alternate come over, while PieceInfo stays
    // behind although the source has it.
    made.CopyAttributesFrom(source);
    EXPECT_TRUE(made.HasXUID());
    EXPECT_FALSE(made.HasPieceInfo());
    EXPECT_TRUE(made.HasViewAlternate());
    EXPECT_FALSE(made.HasOPI());

    GLIB_OStringStream os;
    made.Dump(os);
    EXPECT_EQ(os.str().rfind("\n***** CPDF Form *****\n", 0), 0u);

    // A form whose resources hold the form itself can be dumped and walked.
    GLOB_Object self = made.GetObject();
    GLOB_Object res = Obj(doc, "<< /XObject << >> >>");
    res.Get("XObject").PutKey("Fm0", self);
    made.SetResources(CPDF_ResourcesDict(res));
    GLIB_OStringStream dump;
    // The form is now reachable from its own resources, so Dump must stop at a form it is already
    // inside or it would never return.
    made.Dump(dump);
    std::vector<CPDF_ResourcesDict> nested;
    made.GetResources().CollectNested(nested, 15);
    // The only form found in the resources is the one they belong to, and that does not count as
    // nested.
    EXPECT_TRUE(nested.empty());
}

TEST_F(CPDF_ImageTest, ParametersThatAreNoDictionaryGiveErrors) {
    // An image entry of another type (read from a file) is refused with an
    // error by every required-entry getter, not a fatal trace.
    for (const char* text : {"[1 2]", "7", "/Image"}) {
        SCOPED_TRACE(text);
        // Construction accepts any object, and the error comes only when a required entry is asked
        // for. The type in the message is taken from the object itself, so the three inputs expect
        // three different texts.
        CPDF_ImageParams params(Obj(doc, text));
        GLOB_EXPECT_THROW_MSG(params.GetWidth(), 1128009,
                              std::string("Image parameters must be a dictionary, found ") +
                                  GLOB_Object::TypeName(Obj(doc, text).GetType()));
        EXPECT_THROW(params.GetHeight(), GLIB_Exception);
        EXPECT_THROW(params.GetBitsPerComponent(), GLIB_Exception);
        EXPECT_THROW(CPDF_Image(Obj(doc, text)).GetWidth(), GLIB_Exception);
        // ImageMask is optional, so asking for it on something that is no dictionary answers false
        // and does not throw.
        EXPECT_FALSE(params.IsImageMask());
    }
}

TEST_F(CPDF_ImageTest, ColourKeyMaskOfOtherTypesIsAnErrorInTheSampleFilter) {
    // The colour-key filter reads the image's Mask as the file has it: bounds
    // that are no integers, or a mask that is no array, are errors.
    for (const char* mask : {"[0 /Mask 0 9]", "[0 9 (a) 9]", "[0.5 9]", "<< /A 1 >>", "7"}) {
        SCOPED_TRACE(mask);
        // Making the filter must not throw even with an unusable mask; the error is expected from
        // ProcessBytes.
        PDFU_ColorMaskFilter f(Obj(doc, mask), 8);
        FILT_FilterBuffer in(8), out(64);
        // Two bytes and the end mark give the filter something to process. The bytes' values do
        // not matter, since the mask is refused whatever they are.
        in.Produce(2);
        in.SetEndOfData();
        // The first character of the text picks the message: arrays fail on their bounds, the
        // dictionary and the integer on their type. A real such as 0.5 is refused and not rounded.
        GLOB_EXPECT_THROW_MSG(f.ProcessBytes(in, out), 1128009,
                              std::string(mask[0] == '[' ? "Colour-key mask bounds must be integers"
                                                         : "Colour-key mask is no array"));
    }
}

TEST_F(CPDF_ImageTest, DecodeFilterRefusesWidthsOfNoSample) {
    // BitsPerComponent read from an image that no sample can have is refused
    // when the Decode-array filter is made, before any sample is converted.
    CPDF_DecodeArray decode(1);
    for (int bits : {41, -1, 33}) {
        SCOPED_TRACE(bits);
        GLOB_EXPECT_THROW_MSG(PDFU_DecodeArrayDecodeFilt(decode, bits), 1128009,
                              "Unsupported bits per component: " + std::to_string(bits));
    }
    // An ordinary width must still be accepted. The reported name ends in "Filter" while the class
    // name ends in "Filt", so neither can be derived from the other.
    PDFU_DecodeArrayDecodeFilt ok(decode, 8);
    EXPECT_STREQ(ok.GetName(), "PDFU_DecodeArrayDecodeFilter");
}
