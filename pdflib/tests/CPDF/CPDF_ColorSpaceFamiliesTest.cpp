// Behaviour of the colour-space families: defaults, colorants, conversions,
// tint transforms, palettes, CIE conversions, dumps and self-reference.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <typeinfo>

#include "CPDF/CPDF_CalGrayColorSpace.h"
#include "CPDF/CPDF_CalRGBColorSpace.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_DeviceCMYKColorSpace.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_DeviceRGBColorSpace.h"
#include "CPDF/CPDF_ICCBasedColorSpace.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_LabColorSpace.h"
#include "CPDF/CPDF_PatternColorSpace.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF_ColorTestUtil.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_TableMapper.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
CPDF_Color C(std::vector<double> v) { return CPDF_Color(v); }

// Runs a one-shot filter over the bytes.
std::string RunFilter(FILT_Filter& filter, const std::string& input, unsigned outSize = 4096) {
    // One byte more than the input, so the size is above zero even for an empty string.
    FILT_FilterBuffer in(static_cast<int>(input.size() + 1));
    std::copy(input.begin(), input.end(), in.GetWritePosition());
    // The bytes are copied first and only then declared as present; the buffer cannot know about
    // them otherwise. Marking the end of data tells the filter that no more will follow.
    in.Produce(static_cast<unsigned>(input.size()));
    in.SetEndOfData();
    FILT_FilterBuffer out(static_cast<int>(outSize));
    filter.ProcessBytes(in, out);
    // Built from a pointer and a length, because the output may contain zero bytes that would end
    // a C string early.
    return std::string(reinterpret_cast<const char*>(out.GetReadPosition()), out.DataAvailable());
}

class Families : public CPDF_ColorDocTest {
protected:
    // A type-4 function of two inputs a b giving CMYK (a, b, 0, 0).
    GLOB_Object TwoToCMYK() {
        // The inputs stay on the stack and the program pushes two zeros after them, so 0.25 0.75
        // becomes 0.25 0.75 0 0. The four pairs of Range set the number of outputs.
        return Stream("{ 0 0 }", "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>");
    }
};
}  // namespace

TEST_F(Families, DeviceSpaces) {
    CPDF_ColorSpace gray = CPDF_ColorSpace::DeviceGray(), rgb = CPDF_ColorSpace::DeviceRGB(),
                    cmyk = CPDF_ColorSpace::DeviceCMYK();
    EXPECT_EQ(gray.NumComponents(), 1);
    EXPECT_EQ(rgb.NumComponents(), 3);
    EXPECT_EQ(cmyk.DefaultColor(), C({0, 0, 0, 1}));
    CPDF_Color d = cmyk.DefaultColor();
    // d must be a copy: if it shared the stored default, this change would reach later callers,
    // which the next check rules out.
    d.SetComponent(3, 0.0);
    EXPECT_EQ(cmyk.DefaultColor(), C({0, 0, 0, 1}));
    EXPECT_EQ(gray.ConvertToColorants(C({0.25})), C({0.75}));
    // The complement is not clipped: 1 - 1.2 stays -0.2.
    EXPECT_EQ(gray.ConvertToColorants(C({1.2})), C({-0.2}));
    EXPECT_EQ(gray.ConversionColorants(), std::vector<std::string>{"Black"});
    EXPECT_EQ(cmyk.ConvertToColorants(C({0.1, 0.2, 0.3, 0.4})), C({0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(cmyk.ConversionColorants(), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black"}));
    // HasColorantConversion is the question to ask first. Where it says no, as for DeviceRGB, the
    // two conversion calls throw 1128004.
    EXPECT_FALSE(rgb.HasColorantConversion());
    EXPECT_EQ(ThrownCode([&] { rgb.ConversionColorants(); }), 1128004);
    EXPECT_EQ(ThrownCode([&] { rgb.ConvertToColorants(C({0, 0, 0})); }), 1128004);
    EXPECT_EQ(DumpText(rgb), "ColorSpace: DeviceRGB");
    EXPECT_TRUE(rgb.GetColorants().empty());
    EXPECT_TRUE(rgb.GetBaseSpace().IsNull());
    EXPECT_EQ(rgb.GetObject().GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_NO_THROW(cmyk.GetDeviceCMYK());
    // A typed getter for the wrong family throws std::bad_cast, not an exception of the library,
    // so handlers for library errors alone may miss it.
    EXPECT_THROW(cmyk.GetDeviceRGB(), std::bad_cast);
}

TEST_F(Families, NullSpaceAndFactoryError) {
    CPDF_ColorSpace none;
    EXPECT_EQ(none.GetFamilyName(), "null");
    EXPECT_EQ(DumpText(none), "ColorSpace: CPDF_CST_Null");
    // Without a document the null space has nothing to create an object in and returns a null
    // handle. Given a document, it returns a real object of null type.
    EXPECT_TRUE(none.GetObject().IsNullHandle());
    EXPECT_EQ(none.GetObject(&doc).GetType(), GLOB_TypeNull);
    EXPECT_EQ(CPDF_ColorSpace::TypeName(-1), "null");
    EXPECT_EQ(CPDF_ColorSpace::TypeFromName("Lab"), CPDF_CST_Lab);
    // The inline-image abbreviation for gray is not accepted here; a name that is not known maps
    // to the null type without throwing.
    EXPECT_EQ(CPDF_ColorSpace::TypeFromName("G"), CPDF_CST_Null);
    // -1 is the null type and has a name, but 11 lies past the last family and throws.
    EXPECT_ANY_THROW(CPDF_ColorSpace::TypeName(11));
    try {
        CPDF_ColorSpace cs(P("/CS0"));
        FAIL() << "no exception";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1128003);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Unknown ColorSpace: CS0");
        ASSERT_EQ(e.GetParameterCount(), 1);
        EXPECT_EQ(e.GetParameter(0), L"CS0");
    }
    // A failed build leaves the handle null.
    CPDF_ColorSpace cs = CPDF_ColorSpace::DeviceRGB();
    // The constructor throws before the assignment can run, so cs keeps the DeviceRGB value it
    // already had.
    EXPECT_ANY_THROW(cs = CPDF_ColorSpace(P("[1 2]")));
    EXPECT_EQ(cs.GetType(), CPDF_CST_DeviceRGB);
}

TEST_F(Families, GetObjectCopiesIntoOtherDocuments) {
    GLOB_Object indirect = doc.NewArray(2, true);
    indirect.Insert(0, doc.NewName("Pattern"));
    indirect.Insert(1, doc.NewName("DeviceRGB"));
    CPDF_ColorSpace cs(indirect);
    // Asked for the document it already belongs to, the space hands back the very object it was
    // built on, without a copy.
    EXPECT_EQ(cs.GetObject(&doc), indirect);
    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    GLOB_Object copied = cs.GetObject(&other);
    // The other document gets its own copy with equal contents, since an object cannot be used
    // directly across documents.
    EXPECT_EQ(copied.GetImpl(), other.GetImpl());
    EXPECT_TRUE(GLOB_Object::IsEqual(copied, indirect));
}

TEST_F(Families, SeparationTints) {
    CPDF_SeparationColorSpace sep(doc, "Spot", CPDF_ColorSpace::DeviceCMYK(), C({0, 0.5, 1, 0}), true);
    CPDF_ColorSpace cs(sep);
    ASSERT_EQ(cs.GetType(), CPDF_CST_Separation);
    std::string message;
    EXPECT_TRUE(CPDF_ColorSpace::Validate(cs.GetObject(), message)) << message;
    // The colour given to the constructor is the one at full tint, and lower tints scale it: half
    // of 0 0.5 1 0 is 0 0.25 0.5 0.
    EXPECT_EQ(sep.GetAlternateColor(C({0.5})), C({0, 0.25, 0.5, 0}));
    EXPECT_EQ(sep.GetAlternateColor(C({1.0})), C({0, 0.5, 1, 0}));
    // Tints outside [0 1] are clipped to the function's domain.
    EXPECT_EQ(sep.GetAlternateColor(C({2.0})), C({0, 0.5, 1, 0}));
    CPDF_ColorSpace alternate;
    CPDF_Color full;
    sep.GetAlternateAtFullTint(alternate, full);
    EXPECT_EQ(alternate.GetType(), CPDF_CST_DeviceCMYK);
    EXPECT_EQ(full, C({0, 0.5, 1, 0}));
    EXPECT_EQ(cs.DefaultColor(), C({1}));
    EXPECT_EQ(cs.GetColorants(), std::vector<std::string>{"Spot"});
    EXPECT_EQ(cs.ColorantIndex("Spot"), 0);
    // Colorant names are compared case by case, letter for letter, and -1 means not found.
    EXPECT_EQ(cs.ColorantIndex("spot"), -1);
    // A Separation is its own colorant, so the tint passes through and the alternate space plays
    // no part.
    EXPECT_EQ(cs.ConvertToColorants(C({0.3})), C({0.3}));
    EXPECT_EQ(DumpText(cs), "ColorSpace: Separation [ Colorant 'Spot' AlternateColorSpace ColorSpace: DeviceCMYK ]");
    sep.SetColorantName("All");
    // A new CPDF_ColorSpace is made from sep to read the name, so the check does not rely on cs
    // following the change.
    EXPECT_EQ(CPDF_ColorSpace(sep).GetColorants(), std::vector<std::string>{"All"});
    sep.SetAlternateSpace(CPDF_ColorSpace::DeviceGray());
    EXPECT_EQ(sep.GetAlternateSpace().GetType(), CPDF_CST_DeviceGray);
}

TEST_F(Families, DeviceNTintsAndColorantAlternates) {
    GLOB_Object fn = TwoToCMYK();
    CPDF_DeviceNColorSpace dn(doc, {"A", "B"}, CPDF_ColorSpace::DeviceCMYK(), fn, false);
    CPDF_ColorSpace cs(dn);
    std::string message;
    EXPECT_TRUE(CPDF_ColorSpace::Validate(cs.GetObject(), message)) << message;
    EXPECT_EQ(cs.NumComponents(), 2);
    EXPECT_EQ(cs.DefaultColor(), C({1, 1}));
    // The function passes its two inputs on as cyan and magenta, which makes it easy to see which
    // tint arrives where.
    EXPECT_EQ(dn.GetAlternateColor(C({0.25, 0.75})), C({0.25, 0.75, 0, 0}));
    CPDF_ColorSpace space;
    CPDF_Color colour;
    // One colorant at full tint and the others at 0: for index 1 the transform runs on (0, 1) and
    // gives 0 1 0 0.
    dn.GetColorantAlternate(1, space, colour, false);
    EXPECT_EQ(colour, C({0, 1, 0, 0}));
    EXPECT_EQ(space.GetType(), CPDF_CST_DeviceCMYK);
    // None and names that are not colorants leave the outputs alone.
    CPDF_Color untouched = C({7});
    dn.GetColorantAlternate("None", untouched, false, &space);
    // Lower-case b is not the colorant B, so the preset 7 must survive both this call and the one
    // before.
    dn.GetColorantAlternate("b", untouched, false, &space);
    EXPECT_EQ(untouched, C({7}));
    dn.GetColorantAlternate("A", untouched, false, &space);
    EXPECT_EQ(untouched, C({1, 0, 0, 0}));
    EXPECT_EQ(DumpText(cs),
              "ColorSpace: DeviceN [ Colorants ( 'A' 'B' )  AlternateColorSpace ColorSpace: DeviceCMYK ]");
}

TEST_F(Families, DeviceNAttributesSeparations) {
    std::string sepB = "[/Separation /B /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 0.5] /N 1 >>]";
    std::string sepC = "[/Separation /C /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 1 >>]";
    GLOB_Object array = P("[/DeviceN [/A /B /C /D] /DeviceCMYK 0 << /Colorants << /B " + sepB + " /C " + sepC +
                          " /D /DeviceGray /A null >> >>]");
    // The 0 in the text only keeps the place for the tint transform, since a type 4 function is a
    // stream and cannot be written in direct text. Its empty program returns the four inputs
    // unchanged.
    array.PutAt(3, Stream("{ }", "<< /FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>"));
    CPDF_DeviceNColorSpace dn(array);
    EXPECT_FALSE(dn.HasColorantSeparation("A"));  // null entry
    EXPECT_TRUE(dn.HasColorantSeparation("B"));
    EXPECT_FALSE(dn.HasColorantSeparation("D"));  // another family
    EXPECT_FALSE(dn.HasColorantSeparation("None"));
    // A match needs more than a Separation entry: its alternate space must agree with that of the
    // DeviceN. B uses DeviceCMYK on both sides, while C uses DeviceRGB.
    EXPECT_TRUE(dn.HasMatchingColorantSeparation("B"));
    EXPECT_FALSE(dn.HasMatchingColorantSeparation("C"));  // alternate differs
    CPDF_ColorSpace space;
    CPDF_Color colour;
    // With the last argument true, the colorant's own Separation decides, giving half black for B.
    // The tint transform at (0, 1, 0, 0) would have given 0 1 0 0 instead.
    dn.GetColorantAlternate(1, space, colour, true);
    EXPECT_EQ(colour, C({0, 0, 0, 0.5}));
    dn.GetColorantAlternate(2, space, colour, true);
    // The space is returned together with the colour because a Separation may use another
    // alternate than the DeviceN; here three RGB values come back instead of four inks.
    EXPECT_EQ(space.GetType(), CPDF_CST_DeviceRGB);
    EXPECT_EQ(colour, C({1, 0, 0}));
    // Without attributes, the tint transform at (0, 0, 1, 0).
    dn.GetColorantAlternate(2, space, colour, false);
    EXPECT_EQ(space.GetType(), CPDF_CST_DeviceCMYK);
    EXPECT_EQ(colour, C({0, 0, 1, 0}));
    GLOB_Object out;
    EXPECT_TRUE(dn.GetAttributesEntry("Colorants", &out));
    // A null output pointer goes with an absent entry here, so the call must answer false without
    // writing anything.
    EXPECT_FALSE(dn.GetAttributesEntry("Process", nullptr));
}

TEST_F(Families, DeviceNBuiltFromColorantColours) {
    CPDF_DeviceNColorSpace dn(doc, {"Cyan", "Spot"}, CPDF_ColorSpace::DeviceCMYK(),
                              {C({1, 0, 0, 0}), C({0, 0.5, 0.5, 0})}, true);
    std::string message;
    EXPECT_TRUE(CPDF_ColorSpace::Validate(dn.GetObject(), message)) << message;
    // The constructor makes a tint transform out of the colorant colours. Both at full tint
    // combine 1 0 0 0 and 0 0.5 0.5 0 to 1 0.5 0.5 0; the tolerance leaves room for rounding in
    // the generated function.
    CPDF_Color mixed = dn.GetAlternateColor(C({1, 1}));
    EXPECT_TRUE(mixed.IsEqual(C({1, 0.5, 0.5, 0}), 1e-3)) << DumpText(mixed);
}

TEST_F(Families, TintTransformOutputsFromFileDoNotOverflow) {
    // A tint transform with far more outputs than the alternate space has
    // components: the outputs beyond the alternate's count are dropped.
    std::string c1 = "[";
    // Output 1 is 0.5 and the rest are 1, so the expected 1 0.5 1 also proves that the first three
    // outputs are kept in their order.
    for (int i = 0; i < 200; ++i) c1 += i == 1 ? "0.5 " : "1 ";
    c1 += "]";
    std::string fn = "<< /FunctionType 2 /Domain [0 1] /C0 [] /C1 " + c1 + " /N 1 >>";
    std::string c0 = "[";
    for (int i = 0; i < 200; ++i) c0 += "0 ";
    c0 += "]";
    // The first empty array in the text is C0, which gets its 200 zeros here. C0 and C1 need the
    // same length for the function to have 200 outputs.
    fn.replace(fn.find("[]"), 2, c0);
    CPDF_SeparationColorSpace sep(P("[/Separation /S /DeviceRGB " + fn + "]"));
    EXPECT_EQ(sep.GetAlternateColor(C({1.0})), C({1, 0.5, 1}));
    GLOB_Object dnArray = P("[/DeviceN [/S] /DeviceGray " + fn + "]");
    CPDF_DeviceNColorSpace dn(dnArray);
    // DeviceGray has one component, so 199 of the 200 outputs are dropped.
    EXPECT_EQ(dn.GetAlternateColor(C({1.0})), C({1}));
    // And one with fewer outputs than the alternate needs: missing ones are 0.
    CPDF_SeparationColorSpace shortFn(
        P("[/Separation /S /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >>]"));
    // The single output fills cyan; magenta, yellow and black are set to 0 and not left undefined.
    EXPECT_EQ(shortFn.GetAlternateColor(C({1.0})), C({0.5, 0, 0, 0}));
}

TEST_F(Families, IndexedLookupsClampToThePalette) {
    CPDF_ColorSpace cs(P("[/Indexed /DeviceRGB 1 <FF000000FF00>]"));
    ASSERT_EQ(cs.GetType(), CPDF_CST_Indexed);
    CPDF_IndexedColorSpace idx = cs.GetIndexed();
    // The palette is built by the first lookup, not by the constructor, which is why HasPalette
    // changes between these lines.
    EXPECT_FALSE(idx.HasPalette());
    EXPECT_EQ(idx.LookupColor(0), C({1, 0, 0}));
    EXPECT_TRUE(idx.HasPalette());
    EXPECT_EQ(idx.LookupColor(1), C({0, 1, 0}));
    // Indexes above hival take the last entry, so 7 gives the same colour as 1.
    EXPECT_EQ(idx.LookupColor(7), idx.LookupColor(1));
    // A negative index takes the first entry, as renderers draw it (a
    // damaged operand such as -2147483648 must not look like the last).
    EXPECT_EQ(idx.LookupColor(-1), C({1, 0, 0}));
    EXPECT_EQ(idx.LookupColor(std::numeric_limits<int>::min()), C({1, 0, 0}));
    // A copy starts without palette.
    CPDF_IndexedColorSpace copy(idx);
    // Only the object is taken over; the copy builds its palette again when it is first asked for
    // a colour.
    EXPECT_FALSE(copy.HasPalette());
    EXPECT_EQ(cs.DefaultColor(), C({0}));
    EXPECT_EQ(cs.NumComponents(), 1);
    EXPECT_EQ(cs.GetBaseSpace().GetType(), CPDF_CST_DeviceRGB);
    EXPECT_FALSE(cs.HasColorantConversion());
    EXPECT_EQ(ThrownCode([&] { cs.ConversionColorants(); }), 1128004);
    // NumSamples is hival plus one, so a hival of 1 shows as 2.
    EXPECT_EQ(DumpText(cs), "ColorSpace: Indexed [ BaseColorSpace ColorSpace: DeviceRGB NumSamples 2 ]");

    // Short lookup: entry 1 keeps the default colour of 8 zeros.
    CPDF_IndexedColorSpace shortLut(P("[/Indexed /DeviceRGB 1 <FF00000000>]"));
    EXPECT_EQ(shortLut.LookupColor(0), C({1, 0, 0}));
    // Entry 1 needs three bytes but only two are left after entry 0, so it is not filled even in
    // part.
    EXPECT_EQ(shortLut.LookupColor(1), CPDF_Color(8));

    // A huge hival from the file never makes a huge palette.
    CPDF_IndexedColorSpace huge(P("[/Indexed /DeviceGray 2147483647 <80>]"));
    // The byte 80 is 128, scaled by 255. Sizing by hival would fail at once here, because
    // 2147483647 + 1 does not fit an int.
    EXPECT_EQ(huge.LookupColor(0), C({128.0 / 255.0}));
    // 100000 is below hival but past the palette that was really built, so the lookup returns the
    // default colour with its 8 components and reads nothing beyond the end.
    EXPECT_EQ(huge.LookupColor(100000).NumComponents(), 8);

    CPDF_ColorSpace overCMYK(P("[/Indexed /DeviceCMYK 0 <00FF8000>]"));
    CPDF_Color looked = overCMYK.GetIndexed().LookupColor(0);
    // ConvertToColorants expects the colour already looked up in the base space, not the index.
    // Being CMYK, it passes through unchanged.
    EXPECT_EQ(overCMYK.ConvertToColorants(looked), looked);
    // An Indexed space names no colorants of its own; the four names come from the base through
    // ConversionColorants.
    EXPECT_EQ(overCMYK.GetColorants(), std::vector<std::string>{});
    EXPECT_EQ(overCMYK.ConversionColorants().size(), 4u);
}

TEST_F(Families, IndexedLookupFilter) {
    CPDF_IndexedColorSpace idx(P("[/Indexed /DeviceRGB 1 <0102030A0B0C>]"));
    // Each input byte is one sample and produces three output bytes, so four samples give twelve.
    std::unique_ptr<FILT_TableMapper> plain(idx.CreateLookupFilter());
    // Samples above hival take the last entry, never bytes past the table.
    EXPECT_EQ(RunFilter(*plain, std::string("\x00\x01\x02\xFF", 4)),
              std::string("\x01\x02\x03\x0A\x0B\x0C\x0A\x0B\x0C\x0A\x0B\x0C", 12));
    // For 8-bit samples the pair 0 255 maps each sample to itself. The pair 1 0 maps sample 0 to
    // index 1 and sample 1 to 1 - 1/255, about 0.996, whose fraction is dropped to give index 0.
    const CPDF_DecodeArray::Pair ident[] = {{0, 255}}, swap[] = {{1, 0}};
    CPDF_DecodeArray identity(ident, 1), swapped(swap, 1);
    std::unique_ptr<FILT_TableMapper> same(idx.CreateLookupFilter(&identity));
    EXPECT_EQ(RunFilter(*same, std::string("\x00\x01", 2)), std::string("\x01\x02\x03\x0A\x0B\x0C", 6));
    std::unique_ptr<FILT_TableMapper> swapping(idx.CreateLookupFilter(&swapped));
    EXPECT_EQ(RunFilter(*swapping, std::string("\x00\x01", 2)), std::string("\x0A\x0B\x0C\x01\x02\x03", 6));
    // A lookup shorter than the palette: missing entries are zeros.
    CPDF_IndexedColorSpace shortLut(P("[/Indexed /DeviceRGB 2 <0102030A>]"));
    std::unique_ptr<FILT_TableMapper> shortFilter(shortLut.CreateLookupFilter());
    // Three entries need nine bytes and only four exist. Entry 1 keeps its one byte 0A and is
    // filled up with zeros, unlike LookupColor, which gives up an incomplete entry as a whole.
    EXPECT_EQ(RunFilter(*shortFilter, std::string("\x01\x02", 2)), std::string("\x0A\x00\x00\x00\x00\x00", 6));
}

TEST_F(Families, IndexedBuiltAndChanged) {
    CPDF_IndexedColorSpace built(doc, CPDF_ColorSpace::DeviceGray(), 2, GLOB_StreamData(std::string("\x00\xFF", 2)));
    EXPECT_TRUE(built.GetObject().IsIndirect());
    // The number given to this constructor is the count of entries, whereas the number in a parsed
    // array is hival, one less.
    EXPECT_EQ(built.NumEntries(), 2);
    EXPECT_EQ(built.LookupColor(1), C({1}));
    built.SetLookup(doc.NewString(std::string("\xFF\x00", 2)));
    // SetLookup has to discard the palette built by the lookup before. If it stayed, entry 1 would
    // still be 1 instead of 0.
    EXPECT_FALSE(built.HasPalette());
    EXPECT_EQ(built.LookupColor(1), C({0}));
    CPDF_IndexedColorSpace scratch(CPDF_ColorSpace::DeviceRGB(), 1, doc.NewString("abc"));
    // With no document given, the new space goes into the scratch document, even though the lookup
    // string was made in doc.
    EXPECT_EQ(scratch.GetObject().GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_EQ(scratch.GetLookupBytes(), "abc");
}

TEST_F(Families, CalGrayCalRGBAndLab) {
    CPDF_CalGrayColorSpace gray;
    std::string message;
    EXPECT_TRUE(CPDF_ColorSpace::Validate(gray.GetObject(), message)) << message;
    EXPECT_EQ(DumpText(gray),
              "ColorSpace: CalGray [ WhitePoint Color: 1 1 1  BlackPoint Color: 0 0 0  Gamma 1 ]");
    EXPECT_EQ(gray.ConversionColorants(), std::vector<std::string>{"Black"});
    EXPECT_EQ(gray.ConvertToColorants(C({0.25})), C({0.75}));
    gray.SetGamma(2.0);
    // The gamma is applied first and the white point then scales the result: 0.5 squared is 0.25,
    // times 1 for X, Y and Z.
    EXPECT_EQ(gray.ToXYZ(C({0.5})), C({0.25, 0.25, 0.25}));

    CPDF_CalRGBColorSpace rgb;
    EXPECT_EQ(rgb.DefaultColor(), C({0, 0, 0}));
    EXPECT_EQ(rgb.ToXYZ(C({0.2, 0.4, 0.6})), C({0.2, 0.4, 0.6}));
    EXPECT_EQ(ThrownCode([&] { rgb.ConvertToColorants(C({0, 0, 0})); }), 1128004);
    // Each row holds the X, Y and Z that one component adds at full strength, so pure red must
    // return the first row. Reading the matrix by columns would give 0.4124 0.3576 0.1805 instead.
    CPDF_Color rows[3] = {C({0.4124, 0.2126, 0.0193}), C({0.3576, 0.7152, 0.1192}), C({0.1805, 0.0722, 0.9505})};
    rgb.SetMatrix(rows);
    EXPECT_EQ(rgb.ToXYZ(C({1, 0, 0})), C({0.4124, 0.2126, 0.0193}));
    CPDF_Color read[3];
    rgb.GetMatrix(read);
    EXPECT_EQ(read[2], rows[2]);
    EXPECT_EQ(DumpText(rgb),
              "ColorSpace: CalRGB [ WhitePoint Color: 1 1 1  BlackPoint Color: 0 0 0  Gamma [ 1 1 1 ] Matrix [ "
              "Color: 0.4124 0.2126 0.0193  Color: 0.3576 0.7152 0.1192  Color: 0.1805 0.0722 0.9505 ] ]");
    rgb.SetGamma(P("[2 2 2]"));
    // The gamma acts on the component before the matrix does, so red 0.5 becomes 0.25 and scales
    // the whole first row.
    EXPECT_EQ(rgb.ToXYZ(C({0.5, 0, 0})), C({0.25 * 0.4124, 0.25 * 0.2126, 0.25 * 0.0193}));

    CPDF_LabColorSpace lab;
    // The default colour takes the lower end of the a* and b* ranges, not 0. It has to follow when
    // the ranges change, as the next lines check.
    EXPECT_EQ(lab.DefaultColor(), C({0, -100, -100}));
    lab.SetARange({-50, 50});
    lab.SetBRange({-20, 20});
    EXPECT_EQ(lab.DefaultColor(), C({0, -50, -20}));
    EXPECT_EQ(CPDF_LabColorSpace(P("[/Lab << /WhitePoint [1 1 1] /Range [-50 50 -20 20] >>]")).DefaultColor(),
              C({0, -50, -20}));
    lab.SetWhitePoint(C({0.9505, 1, 1.089}));
    // L* 100 with a* and b* at 0 is the white point itself, so changing the white point changes
    // this result directly.
    EXPECT_EQ(lab.ToXYZ(C({100, 0, 0})), C({0.9505, 1, 1.089}));
    // A lightness below 0 is treated as 0.
    EXPECT_EQ(lab.ToXYZ(C({-5, 0, 0})), lab.ToXYZ(C({0, 0, 0})));
    EXPECT_EQ(lab.ToXYZ(C({50, 500, 0})), lab.ToXYZ(C({50, 50, 0})));  // a* clamped to its range
    EXPECT_EQ(DumpText(lab),
              "ColorSpace: Lab [ WhitePoint Color: 0.9505 1 1.089  BlackPoint Color: 0 0 0  a* range [ -50, 50 ] "
              "b* range [ -20, 20 ] ]");
    // WhitePoint has no default when it is absent from a parsed dictionary, unlike in a space made
    // by the default constructor.
    EXPECT_EQ(ThrownCode([&] { CPDF_LabColorSpace(P("[/Lab << >>]")).GetWhitePoint(); }), 1128002);
}

TEST_F(Families, ICCBased) {
    CPDF_ICCBasedColorSpace icc(doc, GLOB_StreamData("profile"), 3);
    CPDF_ColorSpace cs(icc);
    std::string message;
    EXPECT_TRUE(CPDF_ColorSpace::Validate(cs.GetObject(), message)) << message;
    EXPECT_EQ(cs.NumComponents(), 3);
    EXPECT_EQ(cs.DefaultColor(), C({0, 0, 0}));
    // The alternate is derived from the dimension 3. GetAlternate reports only an explicit entry,
    // so it returns false for the same space.
    EXPECT_EQ(icc.GetAlternateSpace().GetType(), CPDF_CST_DeviceRGB);
    CPDF_ColorSpace alternate;
    EXPECT_FALSE(icc.GetAlternate(alternate));
    EXPECT_EQ(icc.GetRange(2), (std::pair<double, double>(0, 1)));
    EXPECT_EQ(icc.GetStreamData().ReadDecoded(), "profile");
    EXPECT_EQ(DumpText(cs),
              "ColorSpace: ICCBased [ Dimension 3 Alternate: ColorSpace: DeviceRGB Range [ [ 0, 1 ] [ 0, 1 ] [ 0, 1 ]  ] ]");
    GLOB_Object two = doc.NewArray(2);
    two.Insert(0, doc.NewName("ICCBased"));
    two.Insert(1, Stream("x", "<< /N 2 /Range [0 100 -1 1] >>"));
    CPDF_ICCBasedColorSpace bad(two);
    // No device space has two components, so nothing can be derived. The Range entry does not
    // depend on the alternate and can still be read.
    EXPECT_ANY_THROW(bad.GetAlternateSpace());
    EXPECT_EQ(bad.GetRange(0), (std::pair<double, double>(0, 100)));
    // A dimension from the file that no colour can have is refused before
    // anything is sized by it; as a DeviceN alternate it is reported.
    GLOB_Object huge = doc.NewArray(2);
    huge.Insert(0, doc.NewName("ICCBased"));
    huge.Insert(1, Stream("x", "<< /N 2000000000 >>"));
    EXPECT_EQ(ThrownCode([&] { CPDF_ColorSpace(huge).DefaultColor(); }), 1128003);
    EXPECT_EQ(ThrownCode([&] { DumpText(CPDF_ColorSpace(huge)); }), 1128003);
    GLOB_Object dn = P("[/DeviceN [/A] 0 << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>]");
    // The 0 in the text held the place of the alternate, because huge contains a stream and could
    // not be written there.
    dn.PutAt(2, huge);
    std::string text;
    EXPECT_FALSE(CPDF_ColorSpace::Validate(dn, text));
    // rfind with position 0 tests for a prefix, so the text after the error code may vary without
    // breaking the check.
    EXPECT_EQ(text.rfind("DeviceN colorspace has invalid alternate colorspace: code = 1128003", 0), 0u) << text;
}

TEST_F(Families, Pattern) {
    CPDF_ColorSpace plain = CPDF_ColorSpace::Pattern();
    EXPECT_EQ(plain.NumComponents(), 0);
    EXPECT_EQ(plain.DefaultColor().NumComponents(), 0);
    EXPECT_EQ(DumpText(plain), "ColorSpace: Pattern");
    EXPECT_TRUE(plain.HasColorantConversion());
    // A plain Pattern claims to have a conversion but throws when asked for its colorants, as it
    // has no base to take them from. Callers cannot rely on HasColorantConversion alone here.
    EXPECT_EQ(ThrownCode([&] { plain.ConversionColorants(); }), 1128004);
    CPDF_ColorSpace one(P("[/Pattern]"));
    EXPECT_EQ(one.NumComponents(), 0);
    EXPECT_TRUE(one.GetBaseSpace().IsNull());
    CPDF_ColorSpace overRGB(P("[/Pattern /DeviceRGB]"));
    // A Pattern with a base has the components of that base; one without has none, whether written
    // as a name or as a one-element array.
    EXPECT_EQ(overRGB.NumComponents(), 3);
    EXPECT_EQ(overRGB.DefaultColor(), C({0, 0, 0}));
    EXPECT_EQ(DumpText(overRGB), "ColorSpace: Pattern[ ColorSpace: DeviceRGB ]");
    CPDF_ColorSpace overCMYK(P("[/Pattern /DeviceCMYK]"));
    EXPECT_EQ(overCMYK.ConversionColorants().size(), 4u);
    EXPECT_EQ(overCMYK.ConvertToColorants(C({0, 0, 0, 1})), C({0, 0, 0, 1}));
    CPDF_PatternColorSpace p = plain.GetPattern();
    p.SetBaseSpace(CPDF_ColorSpace::DeviceGray());
    // Giving a plain Pattern a base makes its object a two-element array. Setting another base
    // replaces element 1 and does not append a third.
    EXPECT_EQ(p.GetObject().Length(), 2);
    EXPECT_EQ(p.NumComponents(), 1);
    p.SetBaseSpace(CPDF_ColorSpace::DeviceCMYK());
    EXPECT_EQ(p.GetObject().GetAt(1).GetName(), "DeviceCMYK");
    EXPECT_EQ(CPDF_PatternColorSpace(CPDF_ColorSpace::DeviceRGB()).NumComponents(), 3);
}

TEST_F(Families, SelfReferenceIsAnErrorNotAStackOverflow) {
    // [/Pattern R] where R is the array itself.
    GLOB_Object pattern = doc.NewArray(2, true);
    pattern.Insert(0, doc.NewName("Pattern"));
    // The array was created as an indirect object, which lets it hold a reference to itself.
    pattern.Insert(1, pattern);
    CPDF_ColorSpace cs(pattern);
    // A plain recursion into the base would never end. The nesting limit turns it into error
    // 1128003, which callers can handle like any other bad colour space.
    EXPECT_EQ(ThrownCode([&] { cs.NumComponents(); }), 1128003);
    EXPECT_EQ(ThrownCode([&] { DumpText(cs); }), 1128003);
    EXPECT_EQ(ThrownCode([&] { cs.ConversionColorants(); }), 1128003);

    // [/Indexed R 0 <00>] where R is the array itself, and two Indexed
    // spaces that are each other's base.
    GLOB_Object indexed = doc.NewArray(4, true);
    indexed.Insert(0, doc.NewName("Indexed"));
    indexed.Insert(1, indexed);
    indexed.Insert(2, doc.NewInteger(0));
    indexed.Insert(3, doc.NewString("x"));
    CPDF_ColorSpace idx(indexed);
    EXPECT_EQ(ThrownCode([&] { idx.GetColorants(); }), 1128003);
    EXPECT_EQ(ThrownCode([&] { idx.HasColorantConversion(); }), 1128003);
    // The palette needs only the base's component count, which ends.
    EXPECT_EQ(ThrownCode([&] { idx.GetIndexed().LookupColor(0); }), 0);
    std::string message;
    EXPECT_FALSE(CPDF_ColorSpace::Validate(indexed, message));
    // Validation rejects the base by its type, so it does not have to descend into the loop at
    // all.
    EXPECT_EQ(message.rfind("Indexed colorspace has invalid base colorspace: Index colorspaces cannot have a base colorspace of type Indexed", 0), 0u);

    GLOB_Object a = doc.NewArray(4, true), b = doc.NewArray(2, true);
    a.Insert(0, doc.NewName("Separation"));
    a.Insert(1, doc.NewName("S"));
    a.Insert(2, b);
    a.Insert(3, P("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"));
    b.Insert(0, doc.NewName("Pattern"));
    // Here the loop runs through two families: the Separation has the Pattern as alternate, and
    // the Pattern has the Separation as base. A check inside one family alone would miss it.
    b.Insert(1, a);
    CPDF_ColorSpace sep(a);
    EXPECT_EQ(ThrownCode([&] { DumpText(sep); }), 1128003);
    // Code 0 means that nothing was thrown. The alternate is only asked for its component count,
    // which goes from the Pattern to the Separation and stops there.
    EXPECT_EQ(ThrownCode([&] { sep.GetSeparation().GetAlternateColor(C({1})); }), 0);
    EXPECT_FALSE(CPDF_ColorSpace::Validate(a, message));
    EXPECT_EQ(message,
              "Separation colorspace has invalid alternate colorspace: Invalid separation alternate colorspace: Pattern");

    // An ICCBased space whose alternate is a Pattern over the ICCBased space.
    GLOB_Object icc = doc.NewArray(2, true);
    GLOB_Object pat = doc.NewArray(2, true);
    icc.Insert(0, doc.NewName("ICCBased"));
    GLOB_Object stream = Stream("p", "<< /N 3 >>");
    // Closes the loop: the profile stream names the Pattern as its alternate, and the Pattern gets
    // the ICCBased array as its base a few lines below.
    stream.GetStreamDict().PutKey("Alternate", pat);
    icc.Insert(1, stream);
    pat.Insert(0, doc.NewName("Pattern"));
    pat.Insert(1, icc);
    EXPECT_EQ(ThrownCode([&] { DumpText(CPDF_ColorSpace(icc)); }), 1128003);
    // Only the absence of an exception matters here; the verdict of Validate is not checked.
    EXPECT_NO_THROW(CPDF_ColorSpace::Validate(icc, message));
    // The depth must be back at 0 although many of the calls above ended in an exception. A level
    // that was not given back would make later, valid spaces hit the limit too early.
    EXPECT_EQ(iCPDF_ColorSpaceNesting::Depth(), 0);
}

TEST_F(Families, MalformedSpacesFailWithErrorsNotCrashes) {
    // The factory takes these by their first element only; asking them
    // anything gives an error from the object layer or the factories.
    const char* texts[] = {"[/Separation]", "[/DeviceN]", "[/DeviceN /A]", "[/Indexed]", "[/Indexed /DeviceRGB /x (a)]",
                           "[/ICCBased 5]", "[/CalGray]", "[/Lab 5]", "[/CalRGB << /Matrix [1] >>]"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CPDF_ColorSpace cs(P(text));
        // A normal return and a GLIB_Exception both count as good results. A fatal exception or
        // one from the standard library is recorded as a failure, and the remaining probes still
        // run.
        auto probe = [&](auto f) {
            try {
                f();
            } catch (const GLIB_Exception&) {
            } catch (const GLIB_FatalException& e) {
                ADD_FAILURE() << "fatal: " << e;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "std: " << e.what();
            }
        };
        probe([&] { cs.NumComponents(); });
        probe([&] { cs.DefaultColor(); });
        probe([&] { cs.GetColorants(); });
        probe([&] { DumpText(cs); });
        // The && keeps ConvertToColorants from running on spaces without a conversion, where an
        // error would say nothing about the malformed input.
        probe([&] { cs.HasColorantConversion() && cs.ConvertToColorants(cs.DefaultColor()).NumComponents(); });
        // The typed getters are called only for their own family; on another one they would throw
        // std::bad_cast, which the probe reports as a failure.
        if (cs.GetType() == CPDF_CST_Indexed) probe([&] { cs.GetIndexed().LookupColor(3); });
        if (cs.GetType() == CPDF_CST_CalRGB) probe([&] { cs.GetCalRGB().ToXYZ(C({1, 1, 1})); });
        std::string message;
        // Validate runs outside the probe, so it has to report a bad space by returning false with
        // a text, and any exception would fail the test.
        EXPECT_FALSE(CPDF_ColorSpace::Validate(P(text), message));
        EXPECT_FALSE(message.empty());
    }
}
