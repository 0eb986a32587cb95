#include <gtest/gtest.h>

#include <cstring>

#include "CPDF/CPDF_ResourceKeys.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF_TestObjects.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GNRC/GNRC_Crc16.h"

using cpdf_test::Obj;

namespace {

class CPDF_ResourceKeysTest : public ::testing::Test {
protected:
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object Image() {
        GLOB_Object s = cpdf_test::Stream(doc, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 >>", "x");
        return s;
    }
    static uint32_t Word(void (*f)(uint32_t&, const GLOB_Object&, uint32_t), const GLOB_Object& o,
                         uint32_t flags = 0x7FF) {
        uint32_t w = 0xFFFFFFFF;
        f(w, o, flags);
        return w;
    }
};

int Sum(const std::string& s) {
    int n = 0;
    for (char c : s) n += static_cast<signed char>(c);
    return n;
}

}  // namespace

TEST_F(CPDF_ResourceKeysTest, WordsOfTheCategories) {
    // Colour spaces: family, colorant byte sum and component count.
    EXPECT_EQ(Word(CPDF_MakeColorSpaceKey, Obj(doc, "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] "
                                                   "/C0 [0] /C1 [1] /N 1 >>]")),
              0x44000000u | (static_cast<uint32_t>(Sum("Spot")) << 8) | 1u);
    EXPECT_EQ(Word(CPDF_MakeColorSpaceKey, Obj(doc, "/DeviceGray"), 0x7FE), 0u);
    uint32_t parts = 0;
    CPDF_MakeColorSpaceKeyFromParts(parts, 3, 1, {"Spot"}, 0x1);
    EXPECT_EQ(parts, Word(CPDF_MakeColorSpaceKey,
                          Obj(doc, "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] "
                                   "/N 1 >>]")));

    // Graphics states.
    EXPECT_EQ(Word(CPDF_MakeExtGStateKey, Obj(doc, "<< /LW 1 >>")), 0x20000100u);
    EXPECT_EQ(Word(CPDF_MakeExtGStateKey, Obj(doc, "<< /LW 2 >>")), 0x20000100u);
    EXPECT_EQ(Word(CPDF_MakeExtGStateKey, Obj(doc, "<< /OP true /OPM 1 /op false >>")),
              0x20000000u | 0x400 | 0x800 | 0x1000 | 0x40000 | 0x80000);
    EXPECT_EQ(Word(CPDF_MakeExtGStateKey, Obj(doc, "<< /HT /Default >>"), 0x7FD), 0u);
    EXPECT_EQ(Word(CPDF_MakeExtGStateKey, Obj(doc, "<< /TR /Identity >>"), 0x7FB), 0u);
    EXPECT_EQ(Word(CPDF_MakeExtGStateKey, Obj(doc, "<< /HT /Default >>")), 0x20000010u);

    // Every entry that weighs, alone; an entry whose value is null still
    // counts; unknown entries do not; a stream's dictionary counts as well.
    const struct {
        const char* dict;
        uint32_t bits;
    } kEntries[] = {
        {"<< /BG 1 >>", 0x1},        {"<< /BG2 1 >>", 0x1},       {"<< /D [] >>", 0x2},
        {"<< /Font [] >>", 0x4},         {"<< /FL 1 >>", 0x8},        {"<< /HT2 1 >>", 0x10},
        {"<< /HTP [0 0] >>", 0x20},      {"<< /LC 1 >>", 0x40},       {"<< /LJ 1 >>", 0x80},
        {"<< /ML 1 >>", 0x200},          {"<< /OP false >>", 0x400},  {"<< /OPM 0 >>", 0x800},
        {"<< /op true >>", 0x1000 | 0x100000},                          {"<< /RI /Perceptual >>", 0x2000},
        {"<< /SA true >>", 0x4000},      {"<< /SM 0.1 >>", 0x8000},   {"<< /TR /Identity >>", 0x10000},
        {"<< /TR2 /Default >>", 0x10000}, {"<< /UCR 1 >>", 0x20000},  {"<< /UCR2 1 >>", 0x20000},
        {"<< /OP null /CA 1 /Type /ExtGState >>", 0x400},
        {"<< /OPM 2 /LW 1 /LC 0 /LJ 0 >>", 0x800 | 0x80000 | 0x100 | 0x40 | 0x80},
    };
    for (const auto& e : kEntries)
        EXPECT_EQ(Word(CPDF_MakeExtGStateKey, Obj(doc, e.dict)), 0x20000000u | e.bits) << e.dict;
    EXPECT_EQ(Word(CPDF_MakeExtGStateKey, cpdf_test::Stream(doc, "<< /OP true /SA false >>", "")),
              0x20000000u | 0x400 | 0x40000 | 0x4000);
    EXPECT_EQ(Word(CPDF_MakeExtGStateKey, Obj(doc, "[/OP true]")), 0u);
    EXPECT_EQ(Word(CPDF_MakeExtGStateKey, Obj(doc, "<< /OP true >>"), 0x7F7), 0u);

    // Fonts.
    EXPECT_EQ(Word(CPDF_MakeFontKey, Obj(doc, "<< /Subtype /Type3 /FirstChar 32 /LastChar 126 >>")),
              0x68000000u + 32 * 4096 + 126);
    EXPECT_EQ(Word(CPDF_MakeFontKey, Obj(doc, "<< /Subtype /TrueType /BaseFont /Arial >>")),
              0x62000000u + static_cast<uint32_t>(Sum("Arial")));
    EXPECT_EQ(Word(CPDF_MakeFontKey, Obj(doc, "<< /Subtype /OpenType /BaseFont /Arial >>")), 0u);
    EXPECT_THROW(Word(CPDF_MakeFontKey, Obj(doc, "<< /Subtype /Type3 /FirstChar 32 >>")), GLIB_Exception);

    // XObjects by object number.
    GLOB_Object image = Image();
    uint32_t number = static_cast<uint32_t>(image.GetObjectID().GetNumber());
    EXPECT_EQ(Word(CPDF_MakeXObjectKey, image), 0xD0000000u + number);
    EXPECT_EQ(Word(CPDF_MakeXObjectKey, image, 0x100), 0u);
    EXPECT_EQ(Word(CPDF_MakeXObjectKey, cpdf_test::Stream(doc, "<< /Subtype (Form) >>", "")), 0u);

    // Property lists: entry count and the CRC of sorted keys and names.
    uint16_t crc = 0;
    for (const char* piece : {"A", "x", "B", "Type", "OCG"}) crc = GNRC_Crc16(crc, piece, std::strlen(piece));
    EXPECT_EQ(Word(CPDF_MakePropertiesKey, Obj(doc, "<< /Type /OCG /B 3 /A (x) >>")), (3u << 16) | crc);

    // Patterns: tiling words depend on XStep + YStep only through its fraction.
    auto tiling = [&](const char* steps) {
        return cpdf_test::Stream(doc, std::string("<< /PatternType 1 /PaintType 1 /TilingType 1 ") + steps + " >>", "");
    };
    uint32_t t2 = Word(CPDF_MakePatternKey, tiling("/XStep 1 /YStep 1"));
    EXPECT_EQ(t2, 0xA0000000u + 0x800000u + 0x1000000u);
    EXPECT_EQ(Word(CPDF_MakePatternKey, tiling("/XStep 2 /YStep 2")), t2);
    EXPECT_NE(Word(CPDF_MakePatternKey, tiling("/XStep 1 /YStep 2")), t2);
    EXPECT_THROW(Word(CPDF_MakePatternKey, Obj(doc, "<< /PatternType 7 >>")), CPDF_Exception);
}

TEST_F(CPDF_ResourceKeysTest, ShadingHash) {
    auto axial = [&](const std::string& coords, const std::string& extra) {
        return Obj(doc, "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [" + coords +
                            "] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> " + extra + " >>");
    };
    uint32_t h = CPDF_ShadingHash(CPDF_Shading(axial("0 0 1 1", "")));
    // S = 2.0, float bits 0x40000000: fold (0 + 0 + 0x40) = 0x40.
    int32_t cs = CPDF_ColorSpaceHash(CPDF_ColorSpace::DeviceGray());
    EXPECT_EQ(h, (2u << 20) | ((static_cast<uint32_t>(cs) & 0xFF) << 12) | 0x40u);
    EXPECT_EQ(CPDF_ShadingHash(CPDF_Shading(axial("0 0 1 1", "/Extend [false true]"))), h | 0x800u);
    EXPECT_EQ(CPDF_ShadingHash(CPDF_Shading()), 0u);
    uint32_t w = 0;
    CPDF_MakeShadingKey(w, axial("0 0 1 1", ""), 0x80);
    EXPECT_EQ(w, 0x80000000u + h);
    // Mesh and function-based shadings use their object number when indirect.
    GLOB_Object fb = doc.Copy(Obj(doc, "<< /ShadingType 1 /ColorSpace /DeviceGray /Function 1 >>"), 0);
    GLOB_Object indirect = doc.NewDict(2, true);
    GLOB_KeyValueList kv;
    fb.GetKeyValues(kv);
    for (auto& e : kv) indirect.PutKey(e.first, e.second);
    EXPECT_EQ(CPDF_ShadingHash(CPDF_Shading(indirect)),
              (1u << 20) | (static_cast<uint32_t>(indirect.GetObjectID().GetNumber()) & 0xFFFFF));
}

TEST_F(CPDF_ResourceKeysTest, SharingThroughTheNameCache) {
    GLOB_Object image = Image();
    CPDF_ResourcesDict shared(Obj(doc, "<< >>"), 0x7FF);
    EXPECT_EQ(shared.AddXObject(image, "Im"), "Im1");
    EXPECT_EQ(shared.AddXObject(image, "Im"), "Im1");
    CPDF_ResourcesDict plain(Obj(doc, "<< >>"), 0);
    EXPECT_EQ(plain.AddXObject(image, "Im"), "Im1");
    EXPECT_EQ(plain.AddXObject(image, "Im"), "Im2");

    // An equal copy of a stored colour space gets the stored name.
    GLOB_Object sep = Obj(doc, "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                               "/C1 [0 1 0 0] /N 1 >>]");
    EXPECT_EQ(shared.AddColorSpaceObject(sep, "CS"), "CS1");
    EXPECT_EQ(shared.AddColorSpaceObject(doc.Copy(sep, 0), "CS"), "CS1");

    // Equal words, different graphics states: the second gets a new name.
    EXPECT_EQ(shared.AddResource(CPDF_ResourcesDict::kExtGState, Obj(doc, "<< /LW 1 >>"), "GS",
                                 0x20000100u),
              "GS1");
    EXPECT_EQ(shared.AddResource(CPDF_ResourcesDict::kExtGState, Obj(doc, "<< /LW 2 >>"), "GS", 0x20000100u),
              "GS2");

    // Existing Im1 and Im2: the first new image through a fresh cache is Im3.
    CPDF_ResourcesDict existing(Obj(doc, "<< /XObject << /Im1 1 /Im2 2 >> >>"), 0x7FF);
    EXPECT_EQ(existing.AddXObject(Image(), "Im"), "Im3");
    EXPECT_EQ(existing.AddXObject(Image(), "Im"), "Im4");

    // A broken pattern among the existing entries does not stop the view.
    CPDF_ResourcesDict broken(Obj(doc, "<< /Pattern << /P1 << /PatternType 9 >> >> >>"), 0x7FF);
    EXPECT_EQ(broken.GetCache()->Size(), 0u);
}

TEST_F(CPDF_ResourceKeysTest, SelfReferringResourcesAreComparedWithoutEnd) {
    // A form whose resources hold the form itself, and a tiling pattern that
    // holds itself: adding them twice finds them by deep comparison.
    GLOB_Object form = cpdf_test::Stream(doc, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>", "");
    GLOB_Object res = doc.NewDict(1, false);
    GLOB_Object xo = doc.NewDict(1, false);
    xo.PutKey("Fm1", form);
    res.PutKey("XObject", xo);
    form.PutKey("Resources", res);
    CPDF_ResourcesDict shared(Obj(doc, "<< >>"), 0x7FF);
    std::string n1 = shared.AddXObject(form, "Fm");
    EXPECT_EQ(shared.AddXObject(form, "Fm"), n1);
    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    GLOB_Object copy = other.Copy(form, 1);
    // Another document's copy has another object number, hence another word;
    // under the same word the two cyclic forms compare equal.
    uint32_t word = 0;
    CPDF_MakeXObjectKey(word, form, 0x7FF);
    EXPECT_EQ(shared.AddResource(CPDF_ResourcesDict::kXObject, copy, "Fm", word), n1);
}

TEST_F(CPDF_ResourceKeysTest, EntriesThatAreNoDictionariesHaveNoWord) {
    // A font or graphics-state entry of the wrong type has no identity; a
    // view with every cache flag still opens over such a dictionary.
    for (const char* text : {"1", "[/A]", "/Name", "(s)", "null"}) {
        SCOPED_TRACE(text);
        GLOB_Object o = Obj(doc, text);
        EXPECT_EQ(Word(&CPDF_MakeFontKey, o), 0u);
        EXPECT_EQ(Word(&CPDF_MakeExtGStateKey, o), 0u);
        EXPECT_EQ(Word(&CPDF_MakeXObjectKey, o), 0u);
        EXPECT_EQ(Word(&CPDF_MakePropertiesKey, o), 0u);
    }
    GLOB_Object res = Obj(doc, "<< /Font << /F1 7 /F2 [1] >> /ExtGState << /G0 /X >> >>");
    CPDF_ResourcesDict rd(res, 0x7FF);
    EXPECT_TRUE(rd.HasCache());
    EXPECT_FALSE(rd.GetFont("F1").IsNullHandle());
}
