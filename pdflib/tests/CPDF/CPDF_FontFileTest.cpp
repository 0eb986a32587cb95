/*
 * Feeds small hand-made inputs and a few real font programs to the font file, CID system info and
 * character set classes, and compares types, lengths, error codes and texts exactly. Stream checks
 * go through CPDF_FontFile::Validate on in-memory streams. Embedding checks write a program to a
 * temporary folder, construct a CPDF_FontFile from its path and read the resulting stream back.
 * Cases that need installed fonts are skipped when the font reads as empty. The expected messages
 * are literal text, so rewording one in the library means changing it here too.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "../FONT/FONT_TestUtil.h"
#include "CPDF/CPDF_CIDSystemInfo.h"
#include "CPDF/CPDF_CharSet.h"
#include "CPDF/CPDF_FontFile.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"

namespace {

// Builds the stream from raw bytes and a dictionary given as PDF text. Callers whose bytes contain
// zeros must pass a std::string with an explicit length, since a plain literal would end at the
// first zero.
GLOB_Object Stream(const std::string& bytes, const std::string& dictText = "<<>>") {
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    return doc.NewStream(GLOB_StreamData(bytes), doc.ParseObject(dictText));
}

}  // namespace

TEST(CPDF_FontFile, DetectsAndValidates) {
    // One row pairs the first bytes of a program with its stream dictionary. The type is expected
    // even for invalid rows: a Type 1 header without its lengths still reports 1, while unknown
    // bytes report 0.
    struct Case {
        std::string bytes;
        std::string dict;
        bool valid;
        int type;
        std::string message;
    } cases[] = {
        {"%!PS-AdobeFont-1.0", "<< /Length1 1 /Length3 0 >>", false, 1,
         "The following required font file fields are missing or invalid: Length2"},
        {"%!PS-AdobeFont-1.0", "<< >>", false, 1,
         "The following required font file fields are missing or invalid: Length1,Length2,Length3"},
        {"%!", "<< /Length1 1 /Length2 0 /Length3 0 >>", true, 1, ""},
        {"OTTO....", "<< >>", true, 2, ""},
        {std::string("\x00\x01\x00\x00", 4), "<< /Subtype /OpenType >>", true, 2, ""},
        {std::string("\x01\x00\x04\x02", 4), "<< /Subtype /Type1C >>", true, 3, ""},
        {std::string("\x01\x00\x04\x02", 4), "<< /Subtype /CIDFontType0C >>", true, 4, ""},
        // Compact data under /FontFile3 /OpenType (PDF 1.6) is accepted.
        {std::string("\x01\x00\x04\x02", 4), "<< /Subtype /OpenType >>", true, 5, ""},
        {std::string("\x01\x00\x04\x02", 4), "<< /Subtype (Type1C) >>", false, 3,
         "The following required font file fields are missing or invalid: Subtype"},
        {std::string("\x80\x01\x00\x00\x00\x00", 6), "<< >>", false, 0,
         "The font file stream contains an unsupported font format."},
        {"%", "<< >>", false, 0, "The font file stream contains an unsupported font format."},
    };
    for (const Case& c : cases) {
        // Both outputs start with values that no row expects, so a Validate call that failed to
        // set them could not pass by accident.
        int type = -1;
        std::string message = "previous text";
        EXPECT_EQ(CPDF_FontFile::Validate(Stream(c.bytes, c.dict), &type, &message), c.valid) << c.dict;
        EXPECT_EQ(type, c.type) << c.dict;
        // The message is compared for failures only; the empty message in the valid rows is
        // therefore not a statement about what success leaves in it.
        if (!c.valid) {
            EXPECT_EQ(message, c.message);
        }
    }
    // An object that is not a stream at all reports type 0 together with its own message, before
    // any question of format.
    int type = -1;
    std::string message;
    EXPECT_FALSE(CPDF_FontFile::Validate(GLOB_ObjectFactory::GetScratchDoc().NewDict(1), &type, &message));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(message, "The font file object must be a stream.");
    EXPECT_EQ(CPDF_FontFile::GetTypeName(4), "CIDFontType0C");
    // A type number outside the known set is a fatal error, not an empty name, so callers must
    // pass only numbers that came from detection.
    GLOB_EXPECT_FATAL(CPDF_FontFile::GetTypeName(9), "Unsupported font file stream type: 9");
}

TEST(CPDF_FontFile, EmbedsType1AndType42FilesFromDisk) {
    std::string t1 = FONT_ReadFile(kURW + "NimbusSans-Regular.t1");
    if (t1.empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    FONT_TempDir dir;
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    // The same program is stored a second time in its segmented PFB form. Both paths must give
    // identical results, which shows that the segment headers do not reach the embedded stream.
    FONT_WriteFile(dir.File("font.pfb"), FONT_MakePFB(t1));
    for (const std::string& path : {kURW + "NimbusSans-Regular.t1", dir.File("font.pfb")}) {
        CPDF_FontFile file(GFIL_CreateFileSpec(path), &doc);
        EXPECT_EQ(file.GetType(), 1);
        GLOB_Object dict = file.GetStream().GetStreamDict();
        EXPECT_EQ(dict.GetName(std::string("Filter")), "FlateDecode");
        // The three lengths mark the consecutive parts of a Type 1 program, so their sum must
        // equal the size of the unwrapped text, with no byte left over or counted twice.
        EXPECT_EQ(dict.GetInteger(std::string("Length1")) + dict.GetInteger(std::string("Length2")) +
                      dict.GetInteger(std::string("Length3")),
                  static_cast<int>(t1.size()));
        EXPECT_EQ(file.GetStream().GetStreamData().ReadDecoded(), t1);
        int type = 0;
        // The message argument may be null when only the verdict and the type are wanted.
        EXPECT_TRUE(CPDF_FontFile::Validate(file.GetStream(), &type, nullptr));
        std::ostringstream os;
        os << file;
        // The printed form has no line break after the third length, so a caller adding more text
        // must supply its own.
        EXPECT_EQ(os.str(), "***Embedded Font Stream****\nType     : Type1\nLength 1 : " +
                                std::to_string(dict.GetInteger(std::string("Length1"))) + "\nLength 2 : " +
                                std::to_string(dict.GetInteger(std::string("Length2"))) + "\nLength 3 : " +
                                std::to_string(dict.GetInteger(std::string("Length3"))));
    }
    // A TrueType font wrapped as Type 42 unpacks to the TrueType program.
    std::string ttf = FONT_ReadFile(kDejaVu);
    if (ttf.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // Builds a minimal Type 42 wrapper by hand: a header line and an sfnts array of hexadecimal
    // strings, with none of the other entries a complete font would have.
    std::string t42 = "%!PS-TrueTypeFont-65536-65536-1\n/sfnts [\n";
    static const char* hex = "0123456789ABCDEF";
    // The program is cut into strings of 32000 bytes, below the PostScript string limit of 65535.
    // A program of 70000 bytes would give strings of 32000, 32000 and 6000 bytes.
    for (std::size_t i = 0; i < ttf.size(); i += 32000) {
        t42 += "<";
        for (std::size_t k = i; k < ttf.size() && k < i + 32000; ++k) {
            // Without the unsigned cast a byte such as 0xC5 could be negative where char is
            // signed, and the shift would index before the start of the digit table.
            unsigned char b = static_cast<unsigned char>(ttf[k]);
            t42 += hex[b >> 4];
            t42 += hex[b & 15];
            // Breaks the line after each 40 bytes, that is 80 digits. White space inside a
            // hexadecimal string is ignored, so this does not alter the data.
            if (k % 40 == 39) t42 += "\n";
        }
        // Each string ends with one padding byte, which the Type 42 format asks for and readers
        // must drop. The checks on Length1 and on the decoded bytes below fail if a padding byte
        // is kept.
        t42 += "00>\n";
    }
    t42 += "] def\n";
    FONT_WriteFile(dir.File("font.t42"), t42);
    CPDF_FontFile file(GFIL_CreateFileSpec(dir.File("font.t42")), &doc);
    EXPECT_EQ(file.GetType(), 2);
    EXPECT_EQ(file.GetStream().GetStreamDict().GetInteger(std::string("Length1")), static_cast<int>(ttf.size()));
    EXPECT_EQ(file.GetStream().GetStreamData().ReadDecoded(), ttf);
}

TEST(CPDF_FontFile, RefusesOtherFilesWithCodedErrors) {
    FONT_TempDir dir;
    FONT_WriteFile(dir.File("junk"), "this is no font program at all....");
    std::string message;
    // The document pointer can be null here because the constructor throws while determining the
    // type.
    EXPECT_EQ(ThrownCode([&] { CPDF_FontFile f(GFIL_CreateFileSpec(dir.File("junk")), nullptr); }, &message), 1128034);
    EXPECT_EQ(message, "Failed to determine type of font file '" + dir.File("junk") + "'");
    // Compact data of a later minor version is recognised, but is no
    // /FontFile or /FontFile2 program.
    std::string cff = FONT_ReadFile(FONT_TestData("gs_helvetica.cff"));
    // The second byte of a CFF header is the minor version, so this turns version 1.0 into 1.1 and
    // leaves the rest of the program unchanged.
    cff[1] = 1;
    FONT_WriteFile(dir.File("cff"), cff);
    // The code is the same as for the unrecognised file; only the message tells an unknown format
    // from a known one that is not accepted here.
    EXPECT_EQ(ThrownCode([&] { CPDF_FontFile f(GFIL_CreateFileSpec(dir.File("cff")), nullptr); }, &message), 1128034);
    EXPECT_EQ(message, "Unexpected type 3 for font file '" + dir.File("cff") + "'");
}

TEST(CPDF_CIDSystemInfo, ValidatesAndWrites) {
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    std::string message;
    EXPECT_TRUE(CPDF_CIDSystemInfo::Validate(doc.ParseObject("<< /Registry (Sample) /Ordering (Test) /Supplement 4 >>"),
                                             &message));
    // The type of the number decides, not its value: 4.0 is a Real and is refused, although the
    // message prints it as 4.
    EXPECT_FALSE(CPDF_CIDSystemInfo::Validate(doc.ParseObject("<< /Registry (A) /Ordering (B) /Supplement 4.0 >>"),
                                              &message));
    EXPECT_EQ(message,
              "The CIDSystemInfo dictionary's Supplement key value must specify an integer, found 4 of type Real");
    EXPECT_FALSE(CPDF_CIDSystemInfo::Validate(doc.ParseObject("[1]"), &message));
    EXPECT_EQ(message, "The CIDSystemInfo key value must specify a dictionary, found [ 1 ] of type Array");
    // Validation goes on after the first problem and joins the findings with line breaks, with
    // none after the last.
    EXPECT_FALSE(CPDF_CIDSystemInfo::Validate(doc.ParseObject("<< /Registry /A >>"), &message));
    EXPECT_EQ(message,
              "The CIDSystemInfo dictionary's Registry key value must specify a string, found A of type Name\n"
              "The CIDSystemInfo dictionary is missing the required Ordering key\n"
              "The CIDSystemInfo dictionary is missing the required Supplement key");
    CPDF_CIDSystemInfo info("Adobe", "Japan1", 6, nullptr);
    std::ostringstream os;
    info.Write(os);
    EXPECT_EQ(os.str(), "***CIDSystemInfo***\nRegistry\t: Adobe\nOrdering\t: Japan1\nSupplement\t: 6\n");
}

TEST(CPDF_CharSet, NamesAndEdits) {
    CPDF_CharSet set("/Alpha/Beta/Gamma");
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(set.GetName(1), "Beta");
    EXPECT_EQ(set.GetSlashedName(1), "/Beta");
    std::ostringstream os;
    set.Write(os);
    // The printed positions count from 1, while GetName and GetSlashedName count from 0: Beta is
    // Glyph[2 of 3] but index 1.
    EXPECT_EQ(os.str(), "***Character Set****\nGlyph[1 of 3] = Alpha\nGlyph[2 of 3] = Beta\nGlyph[3 of 3] = Gamma");
    CPDF_CharSet empty;
    EXPECT_EQ(empty.Count(), 0);
    std::ostringstream e;
    empty.Write(e);
    EXPECT_EQ(e.str(), "***Character Set****\n");
    // A name starts at a slash, so text before the first slash is not a name and Beta gets index
    // 0.
    EXPECT_EQ(CPDF_CharSet("Alpha/Beta").GetName(0), "Beta");
    CPDF_CharSet edit("/Alpha/Beta");
    // Append adds the slash only where the name lacks one, so both spellings give the same kind of
    // entry.
    edit.Append("Gamma");
    edit.Append("/Delta");
    EXPECT_EQ(edit.GetText(), "/Alpha/Beta/Gamma/Delta");
    EXPECT_EQ(edit.Count(), 4);
    CPDF_CharSet three("/Alpha/Beta/Gamma");
    // The new name is one character longer than the old one, which moves the names after it.
    // Finding Gamma at index 2 afterwards shows that their positions were updated.
    three.SetName(1, "Omega");
    EXPECT_EQ(three.GetText(), "/Alpha/Omega/Gamma");
    EXPECT_EQ(three.GetName(2), "Gamma");
    three.Clear();
    EXPECT_EQ(three.Count(), 0);
}

TEST(CPDF_CharSet, LongTextsIndexCorrectly) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "/glyph" + std::to_string(i);
    // The text is 48890 characters long: 5000 times the six of "/glyph" plus 18890 digits. The
    // last name starts at offset 48880, beyond what a signed 16-bit offset can hold (32767).
    ASSERT_GT(text.size(), 40000u);
    CPDF_CharSet set(text);
    EXPECT_EQ(set.Count(), 5000);
    EXPECT_EQ(set.GetName(4999), "glyph4999");
    EXPECT_EQ(set.GetName(3000), "glyph3000");
}
