/*
 * Tests the stub face and the FontFusion face: name and glyph lookup, outlines, advances,
 * transforms, and the codes thrown on refusal. For real fonts the expected values come from
 * FreeType, by way of the helpers in FONT_TestUtil.h. A glyph name passes through GetNameID and
 * GetGlyphIndex to a glyph number, LoadGlyph takes that number with a matrix, and GetGlyphOutline
 * and GetGlyphMetrics then answer for the glyph loaded last. Tests built on system fonts skip when
 * the font is absent, while the CFF sample is read from the test data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "FONT/FONT_FontFusionFace.h"
#include "FONT/FONT_StubFace.h"
#include "FONT_TestUtil.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"

namespace {

const GRPH_Matrix kThousand(1000, 0, 0, 1000, 0, 0);

// An embedded font stream holding the bytes (Flate-encoded, as in a file).
GLOB_Object FontStream(const std::string& bytes, const char* subtype = nullptr) {
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object dict = doc.NewDict(2, false);
    // Without a subtype the entry stays out of the dictionary, as for the junk and Type 42 data
    // below; the CFF tests pass "Type1C".
    if (subtype) dict.PutName("Subtype", subtype);
    GLOB_StreamData data(doc.NewName("FlateDecode"), GLOB_Object(), 1);
    data.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // A Flate encoder can hold bytes back until it is finished, so this has to come before the
    // stream object is made from the data.
    data.FinishWriting();
    return doc.NewStream(data, dict);
}

// Starts from an empty path, since GetGlyphOutline appends. The glyph stays loaded in the face
// afterwards, so a caller may go on to ask for its metrics.
GRPH_Path Outline(FONT_FaceBase& face, std::uint32_t glyph, const GRPH_Matrix& m) {
    GRPH_Path path;
    face.LoadGlyph(glyph, m);
    face.GetGlyphOutline(path);
    return path;
}

// An empty file counts as absent too.
bool Have(const std::string& path) { return !FONT_ReadFile(path).empty(); }

}  // namespace

TEST(FONT_StubFace, NamesAndEncodingsWithoutOutlines) {
    // Has to exist before the lookups below, because the warnings they emit are checked through
    // it.
    GLOB_TraceCapture capture;
    std::unique_ptr<FONT_StubFace> face(FONT_CreateStubFace("Missing-Font"));
    EXPECT_STREQ(face->GetEngineName(), "Font Library Stub");
    EXPECT_EQ(face->GetResolution(), 2400u);
    FONT_WordTable table;
    face->FillEncoding(1, table);
    EXPECT_EQ(table[0x27], 8);
    // The same table is filled again, so the call must overwrite what encoding 1 left: at 0x27
    // quoteright (8) gives way to quotesingle (104).
    face->FillEncoding(4, table);
    EXPECT_EQ(table[0x27], 104);
    face->FillEncoding(3, table);
    EXPECT_EQ(table[0x30], face->GetNameID("zerooldstyle"));
    // The stub has no program to look in; the name ID itself comes back as the glyph index.
    EXPECT_EQ(face->GetGlyphIndex(104), 104);
    EXPECT_EQ(face->GetNameID("Alpha"), 65002);
    EXPECT_EQ(face->GetGlyphName(65002), "Alpha");
    // An unknown name is no error here: it yields 0, the ID of .notdef, and a warning.
    EXPECT_EQ(face->GetNameID("xyz"), 0);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "Unknown glyph name: xyz, returning .notdef"));
    // 391 is the first ID after the standard names, free until a font adds a name of its own.
    EXPECT_EQ(face->GetGlyphName(391), ".notdef");
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "Unknown string identifier 391, returning .notdef"));
    EXPECT_EQ(face->GetGlyphCount(), 256);
    EXPECT_FALSE(face->HasOutlines());
    GRPH_Path path;
    // Whatever needs the font program throws 1170005 with the font's name. Encoding 0 belongs to
    // this group because it asks for the program's own encoding, while 1, 3 and 4 above are filled
    // without one.
    GLOB_EXPECT_THROW_MSG(face->GetGlyphOutline(path), 1170005, "Missing font: Missing-Font");
    GLOB_EXPECT_THROW_MSG(face->GetGlyphMetrics(), 1170005, "Missing font: Missing-Font");
    GLOB_EXPECT_THROW_MSG(face->FillEncoding(0, table), 1170005, "Missing font: Missing-Font");
}

// Type 1 from Debian's URW fonts, as the binary-eexec file and in PFB form.
TEST(FONT_FontFusionFace, Type1FromFilesAgreesWithTheEngine) {
    const std::string file = kURW + "NimbusSans-Regular.t1";
    if (!Have(file)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    FONT_TempDir dir;
    std::string bytes = FONT_ReadFile(file);
    std::string pfb = FONT_MakePFB(bytes);
    FONT_WriteFile(dir.File("NimbusSans-Regular.pfb"), pfb);
    // Both forms hold the same program, so one set of expectations serves for both; the FreeType
    // values are read from the original file in either round.
    for (const std::string& path : {file, dir.File("NimbusSans-Regular.pfb")}) {
        std::unique_ptr<FONT_FontFusionFace> face(FONT_CreateFaceFromFile(GFIL_CreateFileSpec(path), "NimbusSans"));
        EXPECT_STREQ(face->GetEngineName(), "Bitstream FontFusion v1.1");
        EXPECT_EQ(face->GetKitFontType(), 1);
        EXPECT_EQ(face->GetFontDataSize(), bytes.size());  // PFB: headers dropped
        EXPECT_EQ(face->GetNameID("A"), 34);
        EXPECT_EQ(face->GetNameID("no-such-glyph"), 0);
        for (const char* name : {"A", "g", "ampersand", "Aring", "period"}) {
            std::uint16_t g = face->GetGlyphIndex(face->GetNameID(name));
            // An assertion that ends the test, since comparing the outlines of two different
            // glyphs would only add noise.
            ASSERT_EQ(g, FONT_FreeTypeGlyphOfName(file, name)) << name;
            FONT_ExpectSameOutline(Outline(*face, g, kThousand), FONT_FreeTypeOutline(file, g, 1000), 0.5);
            // The identity matrix gives the advance in ems, hence the factor 1000 below: 0.5 here
            // would match 500 from FreeType.
            face->LoadGlyph(g, GRPH_Matrix());
            auto advance = face->GetGlyphMetrics();
            EXPECT_NEAR(advance.first * 1000, FONT_FreeTypeOutline(file, g, 1000).advance, 0.01) << name;
            EXPECT_EQ(advance.second, 0.0);
            // The advance alone: the same numbers, and no outline left loaded.
            EXPECT_EQ(face->GetGlyphAdvance(g), advance) << name;
            GRPH_Path none;
            face->GetGlyphOutline(none);
            EXPECT_EQ(none.GetPointCount(), 0) << name;
        }
        // The program's own encoding is StandardEncoding.
        FONT_WordTable table;
        face->FillEncoding(0, table);
        EXPECT_EQ(table[0x41], 34);
        EXPECT_EQ(table[0x27], 8);
        EXPECT_EQ(face->GetBuiltinNameID(0x60), 65);  // quoteleft
        // The argument is a character code here: 0x41 leads through the built-in encoding to name
        // ID 34 and on to the glyph of A.
        EXPECT_EQ(face->GetGlyphIndexByCID(0x41), face->GetGlyphIndex(34));
        // Rewrites the table in place, from name IDs to glyph indices: entry 0x41 held 34 before
        // the call and holds the glyph number of A after it.
        face->MapCodes(table);
        EXPECT_EQ(table[0x41], face->GetGlyphIndex(34));
        EXPECT_TRUE(face->HasHorizontalMetrics());
    }
}

TEST(FONT_FontFusionFace, TrueTypeFromAFileAgreesWithTheEngine) {
    if (!Have(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::unique_ptr<FONT_FontFusionFace> face(FONT_CreateFaceFromFile(GFIL_CreateFileSpec(kDejaVu), "DejaVuSans"));
    // The kit's type number tells the formats apart: 2 for this TrueType file, 1 for the Type 1
    // program above and 22 for the CFF stream below.
    EXPECT_EQ(face->GetKitFontType(), 2);
    for (const char* name : {"A", "g", "O", "ampersand", "Aring", "period", "Euro"}) {
        std::uint16_t id = face->GetNameID(name);
        // An ID of 0 would stand for .notdef, and the glyph lookup after it would no longer test
        // the name.
        EXPECT_NE(id, 0) << name;
        std::uint16_t g = face->GetGlyphIndex(id);
        ASSERT_EQ(g, FONT_FreeTypeGlyphOfName(kDejaVu, name)) << name;
        FONT_ExpectSameOutline(Outline(*face, g, kThousand), FONT_FreeTypeOutline(kDejaVu, g, 1000), 0.5);
    }
    // Codes go through the Windows Unicode map.
    EXPECT_EQ(face->GetGlyphIndexByCID(0x41), FONT_FreeTypeGlyphOfName(kDejaVu, "A"));
    EXPECT_EQ(face->GetBuiltinNameID(0x41), 34);
    // The translation by 100, 200 must not enter the advance, which only scales: a glyph 500
    // thousandths wide would give 12 * 500 / 1000 = 6.
    face->LoadGlyph(face->GetGlyphIndexByCID(0x41), GRPH_Matrix(12, 0, 0, 12, 100, 200));
    auto advance = face->GetGlyphMetrics();
    EXPECT_NEAR(advance.first, 12 * FONT_FreeTypeOutline(kDejaVu, face->GetGlyphIndexByCID(0x41), 1000).advance / 1000,
                0.001);
}

// A CFF program as Ghostscript embeds it, read from a PDF stream.
TEST(FONT_FontFusionFace, CffFromAStreamAgreesWithTheEngine) {
    const std::string file = FONT_TestData("gs_helvetica.cff");
    std::string bytes = FONT_ReadFile(file);
    // Fails instead of skipping, because this file comes with the test data and does not depend on
    // installed packages.
    ASSERT_FALSE(bytes.empty());
    std::unique_ptr<FONT_FontFusionFace> face(FONT_CreateFaceFromStream(FontStream(bytes, "Type1C"), "Helvetica"));
    EXPECT_EQ(face->GetKitFontType(), 22);
    EXPECT_EQ(face->GetFontDataSize(), bytes.size());
    for (const char* name : {"A", "H", "g", "W", "space"}) {
        std::uint16_t id = face->GetNameID(name);
        std::uint16_t g = face->GetGlyphIndex(id);
        ASSERT_EQ(g, FONT_FreeTypeGlyphOfName(file, name)) << name;
        FONT_ExpectSameOutline(Outline(*face, g, kThousand), FONT_FreeTypeOutline(file, g, 1000), 0.5);
    }
    // A glyph the subset lacks falls back to .notdef.
    EXPECT_EQ(face->GetGlyphIndex(face->GetNameID("Q")), 0);
    EXPECT_EQ(face->GetNameID("Q"), 50);  // the name is standard even where the glyph is not
}

// The SIDs that the kit reads from CFF charsets name the glyphs the engine
// names, for the OpenType (CFF) forms of the URW fonts.
TEST(FONT_FontFusionFace, CffCharsetsGiveTheEnginesNames) {
    const std::string file = "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf";
    if (!Have(file)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    std::unique_ptr<FONT_FontFusionFace> face(FONT_CreateFaceFromFile(GFIL_CreateFileSpec(file), "NimbusRoman"));
    int checked = 0;
    for (const char* name : {"A", "zcaron", "fi", "Euro", "afii10017", "Wcircumflex"}) {
        std::uint16_t id = face->GetNameID(name);
        // Names that resolve to 0 are passed over; the count at the end keeps the test from
        // passing with hardly anything compared.
        if (id == 0) continue;
        EXPECT_EQ(face->GetGlyphIndex(id), FONT_FreeTypeGlyphOfName(file, name)) << name;
        // Checks the way back as well: the ID found for a name must give that same name.
        EXPECT_EQ(face->GetGlyphName(id), name);
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

// Shows how a matrix is divided between the kit's transform and the face's unit scale, and when a
// new kit transform is made. The transform depends on the linear part and the resolution, not on
// the translation.
TEST(FONT_FontFusionFace, KitTransformAndScale) {
    const std::string file = FONT_TestData("gs_helvetica.cff");
    std::unique_ptr<FONT_FontFusionFace> face(
        FONT_CreateFaceFromStream(FontStream(FONT_ReadFile(file), "Type1C"), "Helvetica"));
    std::uint16_t a = face->GetGlyphIndex(34);
    face->LoadGlyph(a, kThousand);
    // A scale of 1000 is split. The kit gets 100, in 16.16 fixed point where 65536 is one, and the
    // remaining factor 10 goes into the unit scale: 72 / 2400 * 10 = 0.3.
    EXPECT_EQ(face->GetKitTransform().t00, 100 * 65536);
    EXPECT_EQ(face->GetKitTransform().t11, 100 * 65536);
    EXPECT_NEAR(face->GetUnitScale(), 0.3, 1e-12);
    // A scale of 12 goes to the kit whole, which leaves the plain size of a pixel at 2400 dpi, 72
    // / 2400 = 0.03.
    face->LoadGlyph(a, GRPH_Matrix(12, 0, 0, 12, 0, 0));
    EXPECT_EQ(face->GetKitTransform().t00, 12 * 65536);
    EXPECT_NEAR(face->GetUnitScale(), 0.03, 1e-12);
    // Taken as the base for the counts below: loads that keep the linear part must leave it
    // unchanged.
    int n = face->GetTransformationCount();
    face->LoadGlyph(a, GRPH_Matrix(12, 0, 0, 12, 300, 400));
    EXPECT_EQ(face->GetTransformationCount(), n);
    // The translation moves the outline, the transform stays.
    GRPH_Path at0 = Outline(*face, a, GRPH_Matrix(12, 0, 0, 12, 0, 0));
    GRPH_Path moved = Outline(*face, a, GRPH_Matrix(12, 0, 0, 12, 300, 400));
    ASSERT_EQ(at0.GetPointCount(), moved.GetPointCount());
    EXPECT_NEAR(moved.GetPoint(0).x - at0.GetPoint(0).x, 300, 1e-9);
    EXPECT_EQ(face->GetTransformationCount(), n);
    // A new resolution forgets the transform.
    face->SetResolution(1200);
    face->LoadGlyph(a, GRPH_Matrix(12, 0, 0, 12, 0, 0));
    // The matrix is the one used before, so the extra transformation comes from the new resolution
    // alone. The unit scale doubles with it: 72 / 1200 = 0.06.
    EXPECT_EQ(face->GetTransformationCount(), n + 1);
    EXPECT_NEAR(face->GetUnitScale(), 0.06, 1e-12);
}

TEST(FONT_FontFusionFace, SmallContoursAreLeftOut) {
    const std::string file = FONT_TestData("gs_helvetica.cff");
    std::unique_ptr<FONT_FontFusionFace> face(
        FONT_CreateFaceFromStream(FontStream(FONT_ReadFile(file), "Type1C"), "Helvetica"));
    // The limit in numbers: an em of 0.1 is 0.1 * 2400 / 72 = 3.33 pixels, and at 64 kit units to
    // the pixel about 213 units, less than 256.
    std::uint16_t g = face->GetGlyphIndex(face->GetNameID("g"));
    // At a tenth of a unit per em the whole glyph spans fewer than 256 kit
    // units (4 pixels at 2400 dpi).
    EXPECT_EQ(Outline(*face, g, GRPH_Matrix(0.1, 0, 0, 0.1, 0, 0)).GetOperatorCount(), 0);
    // The same glyph at a normal size has an outline, so the empty path above is due to the size
    // and not to a missing glyph.
    EXPECT_GT(Outline(*face, g, GRPH_Matrix(12, 0, 0, 12, 0, 0)).GetOperatorCount(), 0);
    // At one unit per em the dot of an i is left out, its stem is not.
    auto contours = [](const GRPH_Path& p) {
        int n = 0;
        // Operator 5 occurs once for each contour, so its count is the number of contours.
        for (int i = 0; i < p.GetOperatorCount(); ++i) n += p.GetOperator(i) == 5;
        return n;
    };
    const std::string dejavu = FONT_ReadFile(kDejaVu);
    // No skip when the font is absent, because the checks after this block use only the CFF
    // sample.
    if (!dejavu.empty()) {
        std::unique_ptr<FONT_FontFusionFace> tt(FONT_CreateFaceFromFile(GFIL_CreateFileSpec(kDejaVu), "DejaVuSans"));
        std::uint16_t i = tt->GetGlyphIndexByCID('i');
        // One em is now 2400 / 72 * 64, about 2133 kit units, which puts the limit of 256 at 0.12
        // em, between the dot and the stem. At 12 units per em it shrinks to 0.01 em and both
        // contours stay.
        EXPECT_EQ(contours(Outline(*tt, i, GRPH_Matrix())), 1);
        EXPECT_EQ(contours(Outline(*tt, i, GRPH_Matrix(12, 0, 0, 12, 0, 0))), 2);
    }
    // A path that already holds contours keeps them.
    GRPH_Path path = Outline(*face, g, GRPH_Matrix(12, 0, 0, 12, 0, 0));
    int before = path.GetOperatorCount();
    // Loads and draws by hand because Outline would begin a new path. The second copy must come
    // after the first, which doubles the operator count.
    face->LoadGlyph(g, GRPH_Matrix(12, 0, 0, 12, 50, 0));
    face->GetGlyphOutline(path);
    EXPECT_EQ(path.GetOperatorCount(), 2 * before);
    EXPECT_EQ(path.GetFillRule(), 1);
}

TEST(FONT_FontFusionFace, RefusedTransformIsNotKept) {
    const std::string file = FONT_TestData("gs_helvetica.cff");
    std::unique_ptr<FONT_FontFusionFace> face(
        FONT_CreateFaceFromStream(FontStream(FONT_ReadFile(file), "Type1C"), "Helvetica"));
    std::uint16_t a = face->GetGlyphIndex(34);
    // Sets a good transform first, so that there is an old one which a refused load could wrongly
    // leave in use.
    face->LoadGlyph(a, GRPH_Matrix(12, 0, 0, 12, 0, 0));
    const GRPH_Matrix flat(1, 0, 1, 0, 0, 0);  // maps everything onto a line
    std::string message;
    EXPECT_EQ(ThrownCode([&] { face->LoadGlyph(a, flat); }, &message), 1170001);
    // Only the beginning of the message is compared; rfind with position 0 tests for a prefix.
    EXPECT_EQ(message.rfind("T2K_NewTransformation() failed: ", 0), 0u) << message;
    // Offered again, refused again: no glyph is drawn under the old transform.
    EXPECT_EQ(ThrownCode([&] { face->LoadGlyph(a, flat); }), 1170001);
    // A refusal must not spoil the face: the earlier matrix is accepted again and gives a real
    // advance.
    face->LoadGlyph(a, GRPH_Matrix(12, 0, 0, 12, 0, 0));
    EXPECT_GT(face->GetGlyphMetrics().first, 0);
}

TEST(FONT_FontFusionFace, DataTheKitCannotReadIsRefused) {
    GLOB_TraceCapture capture;
    std::string message;
    // The factory is expected to throw before there is anything to delete; should it return a
    // face, delete frees it and the code comparison fails.
    EXPECT_EQ(ThrownCode([&] { delete FONT_CreateFaceFromStream(FontStream("junk junk junk junk"), "Junk"); },
                         &message),
              1170001);
    EXPECT_EQ(message.rfind("New_sfntClass() failed for font'Junk': ", 0), 0u) << message;
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_ERROR, "Initialization error for font: Junk"));
    // A Type 42 font is not a Type 1 program.
    std::string type42 = "%!PS-TrueTypeFont-65536-65536-1\n/sfnts [<00010000000000000000>] def\n";
    // The data starts with %! just as a Type 1 program does, so the refusal has to rest on more
    // than its first characters.
    EXPECT_EQ(ThrownCode([&] { delete FONT_CreateFaceFromStream(FontStream(type42), "T42"); }), 1170001);
}

// A glyph loaded again under a transformation it was drawn with is made from
// the outline kept for it, without the kit: the same operators and the same
// bits of every point as from the kit's points, at every origin, for Type 1,
// TrueType (quadratic curves) and CFF programs; the kit's state (the
// advance) is still there for whoever asks.
TEST(FONT_FontFusionFace, KeptOutlinesGiveTheBitsOfTheKitsOutlines) {
    struct Program {
        std::string file;
        bool stream;
    };
    // The CFF sample is in the list whatever is installed, so the test has work to do without the
    // system fonts.
    std::vector<Program> programs = {{FONT_TestData("gs_helvetica.cff"), true}};
    for (const std::string& file : {kURW + "NimbusSans-Regular.t1", kDejaVu})
        if (Have(file)) programs.push_back({file, false});
    // Covers mirrored, rotated and skewed matrices, a scale large enough to be split, and origins
    // that are not exact in binary. The first two differ only in translation, so they can share
    // kept outlines. The -0.0 is there because the comparison below sees the sign of zero.
    const GRPH_Matrix matrices[] = {
        GRPH_Matrix(12, 0, 0, 12, 0, 0),         GRPH_Matrix(12, 0, 0, 12, 72.37, -0.125),
        GRPH_Matrix(1000, 0, 0, 1000, -3, 5e-3), GRPH_Matrix(10, 3, -2, 9, 1e5, 1.0 / 3),
        GRPH_Matrix(-12, 0, 0, 12, 0.1, 0.2),    GRPH_Matrix(0.5, 0, 0, 0.5, 7, 7),
        GRPH_Matrix(250, 0, 0, -250, -0.0, 3),   GRPH_Matrix(12, 0, 3, 12, 5, 5),
        GRPH_Matrix(12, 2, 0, 12, 0, 0),
    };
    auto same = [](const GRPH_Path& a, const GRPH_Path& b) {
        // Comparing the counts first keeps the indexed loops within both paths.
        if (a.GetOperatorCount() != b.GetOperatorCount() || a.GetPointCount() != b.GetPointCount() ||
            a.GetFillRule() != b.GetFillRule())
            return false;
        for (int i = 0; i < a.GetOperatorCount(); ++i)
            if (a.GetOperator(i) != b.GetOperator(i)) return false;
        for (int i = 0; i < a.GetPointCount(); ++i) {
            const GRPH_Point p = a.GetPoint(i), q = b.GetPoint(i);
            // Compares the bytes because == would take 0.0 and -0.0 for equal.
            if (std::memcmp(&p.x, &q.x, sizeof p.x) != 0 || std::memcmp(&p.y, &q.y, sizeof p.y) != 0) return false;
        }
        return true;
    };
    for (const Program& program : programs) {
        auto open = [&] {
            return std::unique_ptr<FONT_FontFusionFace>(
                program.stream ? FONT_CreateFaceFromStream(FontStream(FONT_ReadFile(program.file), "Type1C"), "F")
                               : FONT_CreateFaceFromFile(GFIL_CreateFileSpec(program.file), "F"));
        };
        // Two separate faces of one program, so that neither can profit from what the other has
        // loaded. A limit of 0 makes the first draw from the kit each time, as the reference.
        std::unique_ptr<FONT_FontFusionFace> kit = open(), kept = open();
        kit->SetOutlineRecipeLimit(0);
        const std::uint32_t glyphs = std::min<std::uint32_t>(kit->GetGlyphCount(), 300);
        for (const GRPH_Matrix& m : matrices) {
            // Same linear part, other origin: an e of 72.37 becomes 217.81 and an f of -0.125
            // becomes -11.425. An outline kept with its translation baked in would fail here.
            GRPH_Matrix elsewhere = m;
            elsewhere.e = m.e * 3 + 0.7;
            elsewhere.f = m.f - 11.3;
            for (std::uint32_t g = 0; g < glyphs; ++g) {
                GRPH_Path first = Outline(*kept, g, m);
                ASSERT_TRUE(same(first, Outline(*kit, g, m))) << program.file << " glyph " << g;
                // The second load under the same matrix may come from the kept outline and must
                // repeat the first exactly.
                ASSERT_TRUE(same(Outline(*kept, g, m), first)) << program.file << " glyph " << g;
                ASSERT_TRUE(same(Outline(*kept, g, elsewhere), Outline(*kit, g, elsewhere)))
                    << program.file << " glyph " << g;
                // Both faces loaded this glyph last, under the same matrix, so the metrics can be
                // compared directly.
                EXPECT_EQ(kept->GetGlyphMetrics(), kit->GetGlyphMetrics()) << program.file << " glyph " << g;
            }
        }
        EXPECT_EQ(kit->GetOutlinesFromRecipes(), 0u);
        // Guards against a test in which nothing was kept: two repeated loads per glyph and matrix
        // must yield more than one reuse per glyph overall.
        EXPECT_GT(kept->GetOutlinesFromRecipes(), glyphs);
        // A path that already holds contours gets the kept glyph after them.
        GRPH_Path two = Outline(*kept, 3, matrices[1]);
        kept->LoadGlyph(3, matrices[1]);
        kept->GetGlyphOutline(two);
        GRPH_Path twoFromKit = Outline(*kit, 3, matrices[1]);
        kit->LoadGlyph(3, matrices[1]);
        kit->GetGlyphOutline(twoFromKit);
        EXPECT_TRUE(same(two, twoFromKit)) << program.file;
    }
}
