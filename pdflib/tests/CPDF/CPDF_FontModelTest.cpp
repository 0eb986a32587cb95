// The PDF font model on font dictionaries made in memory.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "../FONT/FONT_TestUtil.h"
#include "CPDF/CPDF_BaseFont.h"
#include "CPDF/CPDF_CIDBaseFont.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_FontDescriptor.h"
#include "CPDF/CPDF_FontEncoding.h"
#include "CPDF/CPDF_GlyphPathID.h"
#include "CPDF/CPDF_StandardFontMetrics.h"
#include "CPDF/CPDF_Type0Font.h"
#include "CPDF/CPDF_Type3Font.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "GNRC/GNRC_Crc16.h"
#include "WIN32/WIN32_Registry.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace CPDF_FontModelTest_cases {

namespace {

GLOB_Doc Scratch() { return GLOB_ObjectFactory::GetScratchDoc(); }
// Parsing the same text twice gives two distinct objects. The cache tests depend on that, because
// a font is looked up by the dictionary object itself and not by what the dictionary holds.
GLOB_Object Parse(const std::string& text) { return Scratch().ParseObject(text); }

GLOB_Object Stream(const std::string& bytes, const std::string& dict = "<<>>") {
    return Scratch().NewStream(GLOB_StreamData(bytes), Parse(dict));
}

// Pairs a one-byte character code with the number the CMap would give for it. The two are set
// independently, so a test can vary one and hold the other.
CPDF_Glyph Glyph(unsigned char code, std::int32_t value) {
    return CPDF_Glyph(FONT_CMap::Code(code), FONT_CMap::CIDValue(value));
}

}  // namespace

TEST(CPDF_Font, FactoryPicksTheClassBySubtype) {
    // The numbers are what GetFontType returns and what both name conversions use, so a change to
    // one of them must be made in the factory and in both conversions together.
    struct Case {
        const char* subtype;
        int type;
    } cases[] = {{"Type1", 0}, {"TrueType", 1}, {"MMType1", 2}, {"Type3", 3},
                 {"Type0", 4}, {"CIDFontType0", 5}, {"CIDFontType2", 6}};
    for (const Case& c : cases) {
        CPDF_Font font(Parse(std::string("<< /Type /Font /Subtype /") + c.subtype + " /BaseFont /X >>"));
        EXPECT_EQ(font.GetFontType(), c.type) << c.subtype;
        EXPECT_EQ(CPDF_FontTypeFromName(c.subtype), c.type);
        EXPECT_EQ(CPDF_FontTypeName(c.type), c.subtype);
    }
    GLOB_EXPECT_THROW_MSG(CPDF_Font(Parse("<< /Type /Font /Subtype /OpenType >>")), 1128007,
                          "The font dictionary has an unsupport CPDF_PdfKeySubtype value: OpenType");
    // A valid Subtype does not make up for a wrong Type: the message names the Type value,
    // although /Type1 on its own would have been accepted.
    GLOB_EXPECT_THROW_MSG(CPDF_Font(Parse("<< /Type /FontDescriptor /Subtype /Type1 >>")), 1128007,
                          "The font dictionary has an incorrect Type value: FontDescriptor");
    // Subtype names are matched with case, so type1 is as unknown as OpenType.
    GLOB_EXPECT_THROW_MSG(CPDF_Font(Parse("<< /Type /Font /Subtype /type1 >>")), 1128007,
                          "The font dictionary has an unsupport CPDF_PdfKeySubtype value: type1");
    // 7 is the number just past the last real type and has a name of its own, the text "null". The
    // 9 below has no name, so it gives an empty string and leaves a warning in the trace.
    EXPECT_EQ(CPDF_FontTypeName(7), "null");
    // The capture has to exist before the call whose warning it is to collect.
    GLOB_TraceCapture capture;
    EXPECT_EQ(CPDF_FontTypeName(9), "");
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "Unexpected font type: 9"));
    // These two readers answer with an empty string where the factory would throw. Here BaseFont
    // is a string and not a name; in the next call the Subtype is a proper name but the dictionary
    // has no /Type.
    EXPECT_EQ(CPDF_GetBaseFontName(Parse("<< /BaseFont (x) >>")), "");
    EXPECT_EQ(CPDF_GetFontSubtype(Parse("<< /Subtype /Type1 >>")), "");
}

TEST(CPDF_FontCache, SharesFontsAndKeepsTheMostFoundFirst) {
    CPDF_FontCache cache;
    GLOB_Object dict = Parse("<< /Type /Font /Subtype /Type3 >>");
    // A miss returns an empty font and adds nothing, hence the size of 0 that follows.
    EXPECT_TRUE(cache.Find(dict).IsEmpty());
    EXPECT_EQ(cache.Size(), 0u);
    // Constructing a with a cache enters it there; b then finds that entry and shares its core, so
    // two fonts leave one entry.
    CPDF_Font a(dict, &cache), b(dict, &cache);
    EXPECT_TRUE(a.IsSameFont(b));
    EXPECT_EQ(cache.Size(), 1u);
    // Equal contents, another object: another entry.
    CPDF_Font c(Parse("<< /Type /Font /Subtype /Type3 >>"), &cache);
    EXPECT_FALSE(a.IsSameFont(c));
    // A cached font found with another context takes that context.
    FONT_ResourceContext context;
    // The dictionary is already cached, so d adds no entry: the cache still holds two, one for
    // dict and one for the equal copy.
    CPDF_Font d(dict, &cache, &context);
    EXPECT_TRUE(d.GetCore()->GetResourceContext().SharesRecord(context));
    // Removing a dictionary that was never cached changes nothing.
    cache.Remove(Parse("<< >>"));
    EXPECT_EQ(cache.Size(), 2u);
    cache.Remove(dict);
    EXPECT_EQ(cache.Size(), 1u);
}

TEST(CPDF_FontCache, EvictsFromTheEnd) {
    CPDF_FontCache cache;
    std::vector<GLOB_Object> dicts;
    for (int i = 0; i < 31; ++i) dicts.push_back(Parse("<< /Type /Font /Subtype /Type3 /N " + std::to_string(i) + " >>"));
    // Each font is a temporary that ends with its statement, so the entries counted later are held
    // by the cache. While there is room, fonts are appended in order: dicts[0] is first and
    // dicts[29] last.
    for (int i = 0; i < 30; ++i) CPDF_Font(dicts[static_cast<std::size_t>(i)], &cache);
    // The 31st font meets a full cache of 30. The last entry, dicts[29], is dropped, and the new
    // font goes in after the entries that have hits. There are none yet, so it lands at index 0.
    CPDF_Font(dicts[30], &cache);
    EXPECT_EQ(cache.Size(), 30u);
    EXPECT_TRUE(cache.GetFont(0).GetCore()->IsSameDictionary(dicts[30]));
    EXPECT_TRUE(cache.Find(dicts[29]).IsEmpty());  // the last appended went
    // Hits 3 and 1 keep the front; a new font enters after them.
    for (int i = 0; i < 3; ++i) cache.Find(dicts[5]);
    cache.Find(dicts[7]);
    EXPECT_TRUE(cache.GetFont(0).GetCore()->IsSameDictionary(dicts[5]));
    EXPECT_TRUE(cache.GetFont(1).GetCore()->IsSameDictionary(dicts[7]));
    // dicts[29] was evicted above, so this is a new entry with no hits. It goes in behind dicts[5]
    // with 3 hits and dicts[7] with 1, which is index 2, and ahead of the other fonts without
    // hits.
    CPDF_Font(dicts[29], &cache);
    EXPECT_TRUE(cache.GetFont(2).GetCore()->IsSameDictionary(dicts[29]));
    // Exactly the three Find calls are counted. Constructing the font that made the entry was not
    // a hit, and neither is reading it with GetFont.
    EXPECT_EQ(cache.GetHits(0), 3u);
    // Equal hits keep their order.
    cache.Find(dicts[1]);
    cache.Find(dicts[2]);
    EXPECT_TRUE(cache.GetFont(2).GetCore()->IsSameDictionary(dicts[1]));
    EXPECT_TRUE(cache.GetFont(3).GetCore()->IsSameDictionary(dicts[2]));
    // The second hit lifts dicts[2] past dicts[7] and dicts[1], which have one each, but not past
    // dicts[5] with three.
    cache.Find(dicts[2]);
    EXPECT_TRUE(cache.GetFont(1).GetCore()->IsSameDictionary(dicts[2]));  // 2 hits, after the 3
}

TEST(CPDF_FontCore, WidthsAndTheirValidation) {
    CPDF_Font none(Parse("<< /Type /Font /Subtype /Type3 >>"));
    // A font without widths reports first code 1 and last code 0, a range that holds no code, so a
    // loop from first to last does not run.
    EXPECT_EQ(none.GetCore()->GetFirstCode(), 1);
    EXPECT_EQ(none.GetCore()->GetLastCode(), 0);
    EXPECT_EQ(none.GetCore()->GetWidth(65), 0);
    CPDF_Font font(Parse("<< /Type /Font /Subtype /Type1 /BaseFont /X /FirstChar 32 /LastChar 34 /Widths [0 500.5 7] "
                         "/FontDescriptor << /MissingWidth 123 >> >>"));
    CPDF_FontCore& core = *font.GetCore();
    // Code 32 is FirstChar, so it reads Widths[0], which is a real 0. It must not be taken for a
    // missing width and replaced by the 123 of MissingWidth.
    EXPECT_EQ(core.GetWidth(32), 0);
    EXPECT_EQ(core.GetWidth(33), 500.5);
    // Code 32 is asked for again after another code, so a width of 0 must also survive a repeated
    // lookup.
    EXPECT_EQ(core.GetWidth(32), 0);
    // 31 and 35 lie just outside 32 to 34 and get MissingWidth from the descriptor.
    EXPECT_EQ(core.GetWidth(31), 123);
    EXPECT_EQ(core.GetWidth(35), 123);
    // A range larger than the array does not size the cache.
    CPDF_Font big(Parse("<< /Type /Font /Subtype /Type1 /FirstChar 0 /LastChar 2000000000 /Widths [1 2] >>"));
    EXPECT_EQ(big.GetCore()->GetWidth(1), 2);
    // Code 5 is inside the declared range but past the two array elements. With no descriptor to
    // supply a MissingWidth, the result is 0.
    EXPECT_EQ(big.GetCore()->GetWidth(5), 0);
    struct Case {
        const char* keys;
        const char* message;
    } cases[] = {
        {"/FirstChar 32 /LastChar 32 /Widths [250]", ""},
        {"/LastChar 32 /Widths [250]", "The dictionary does not contain the required FirstChar key"},
        {"/FirstChar 300 /LastChar 32 /Widths [250]",
         "The dictionary's FirstChar key specifies an illegal Integer value '300' -- must be an integer value between 0 "
         "and 255"},
        {"/FirstChar 33 /LastChar 32 /Widths [250]",
         "The dictionary's LastChar key specifies an illegal Integer value '32' -- must be an integer value between 34 "
         "and 255"},
        {"/FirstChar 32 /LastChar 33 /Widths 5",
         "The dictionary's Widths key must contain an indirect array"},
        {"/FirstChar 32 /LastChar 33 /Widths [250]",
         "The dictionary's Widths length of 1 is inconsistent with the expected length of (LastChar - FirstChar + 1) = 2"},
        {"/FirstChar 32 /LastChar 33 /Widths [250 /x]",
         "The dictionary's Widths array contains an illegal Name value 'x' at index 1"},
    };
    // The fixed part of the dictionary supplies the other keys a Type3 font is checked for, so
    // that the width keys alone decide the message. The first case, with an empty message, proves
    // that this part passes.
    for (const Case& c : cases) {
        std::string messages;
        CPDF_Font f(Parse(std::string("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] "
                                      "/CharProcs << /a 1 >> /Encoding << /Differences [32 /a] >> ") +
                          c.keys + " >>"));
        f.Validate(&messages);
        // The whole text is compared, so a second complaint about the same font would fail the
        // case as well.
        EXPECT_EQ(messages, c.message) << c.keys;
    }
}

TEST(CPDF_FontCore, NamesKeysAndDump) {
    CPDF_Font font(Parse("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Foo /FontDescriptor << /FontName "
                         "/ABCDEF+Helvetica >> >>"));
    // The descriptor's FontName wins over BaseFont, and the six-letter subset prefix with its plus
    // sign is cut off. GetBaseFont returns the dictionary's name untouched.
    EXPECT_EQ(font.GetFontName(), "Helvetica");
    EXPECT_EQ(font.GetBaseFont(), "ABCDEF+Foo");
    CPDF_Font plain(Parse("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+ >>"));
    // Nothing follows the prefix here, so it is kept; cutting it would leave an empty name.
    EXPECT_EQ(plain.GetFontName(), "ABCDEF+");
    CPDF_Font a(Parse("<< /Type /Font /Subtype /Type1 /BaseFont /Foo >>"));
    CPDF_Font b(Parse("<< /Type /Font /Subtype /Type3 /BaseFont /Foo >>"));
    // The key depends on the BaseFont text alone: a Type1 and a Type3 font of the same name share
    // it. It is the CRC-16 of the three bytes of Foo, started at 0.
    EXPECT_EQ(a.GetBaseFontKey(), b.GetBaseFontKey());
    EXPECT_EQ(a.GetBaseFontKey(), GNRC_Crc16(0, "Foo", 3));
    std::ostringstream os;
    // The Type1 class is built directly, without the factory's choice by subtype, so a dictionary
    // lacking /Type gets as far as Dump. Dump writes the validation failure into its output and
    // does not throw.
    CPDF_Type1Font noType(Parse("<< /Subtype /Type1 /BaseFont /Foo /FirstChar 0 /LastChar 0 /Widths [1] >>"), nullptr);
    noType.Dump(os);
    EXPECT_NE(os.str().find("Font dictionary is not valid: The dictionary is missing the required Type key"),
              std::string::npos)
        << os.str();
}

TEST(CPDF_FontCore, DescriptorThatIsNotADictionaryIsNoDescriptor) {
    // A damaged /FontDescriptor (a number, a name, an array) is not read as a
    // dictionary: the font's name comes from /BaseFont, and validation names
    // the descriptor's type.
    for (const char* descriptor : {"5", "/Foo", "[1 2]"}) {
        // The bad descriptor sits in the font itself in the first text and in the descendant
        // CIDFont in the second. A Type0 font answers descriptor questions through its descendant,
        // so both must behave alike.
        for (const char* font : {"<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Bar /FontDescriptor %s >>",
                                 "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Bar /Encoding /Identity-H "
                                 "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Bar "
                                 "/FontDescriptor %s >>] >>"}) {
            std::string text(font);
            // The loop ends because none of the descriptor texts contains the placeholder itself.
            for (std::size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, descriptor);
            CPDF_Font f(Parse(text));
            EXPECT_FALSE(f.HasFontDescriptor()) << text;
            EXPECT_EQ(f.GetFontName(), "Bar") << text;
            EXPECT_FALSE(f.IsEmbedded()) << text;
            std::string messages;
            f.Validate(&messages);
            // A search and not a comparison, since these short dictionaries may draw other
            // messages too.
            EXPECT_NE(messages.find("The font descriptor object is not a dictionary"), std::string::npos)
                << text << ": " << messages;
        }
    }
}

TEST(CPDF_FontEncoding, DifferencesValidationAndDump) {
    // Walks the Differences of an encoding and writes each pair as code:name followed by a blank.
    // HasNext may be true when only unusable items remain, so code and name are read only after
    // Next has returned true.
    auto pairs = [](const std::string& text) {
        CPDF_FontEncoding e(Parse(text));
        CPDF_FontEncoding::DifferencesIterator it(e);
        std::string out;
        std::uint16_t code;
        std::string name;
        while (it.HasNext())
            if (it.Next(code, name)) out += std::to_string(code) + ":" + name + " ";
        return out;
    };
    // An integer sets the code and each name after it takes the next one: a is 10, b is 11, then
    // 20 restarts the count for c.
    EXPECT_EQ(pairs("<< /Differences [10 /a /b 20 /c] >>"), "10:a 11:b 20:c ");
    EXPECT_EQ(pairs("<< /Differences [32 /space /exclam 65 /A] >>"), "32:space 33:exclam 65:A ");
    EXPECT_EQ(pairs("<< /BaseEncoding /WinAnsiEncoding >>"), "");
    // The 2 directly after the 1 does not restart the count, so x gets 1. The string is skipped
    // without using up a code, so y gets 2.
    EXPECT_EQ(pairs("<< /Differences [1 2 /x (s) /y] >>"), "1:x 2:y ");  // damaged arrays do not throw
    // An encoding may be a bare name as well as a dictionary. StandardEncoding reads as 0 here,
    // although Validate below does not accept it as a base encoding.
    EXPECT_EQ(CPDF_FontEncoding(Parse("/StandardEncoding")).GetBaseEncoding(), 0);
    EXPECT_EQ(CPDF_FontEncoding(Parse("<< /BaseEncoding /MacExpertEncoding >>")).GetBaseEncoding(), 2);
    // Validation is stricter than the iterator: an array must open with an integer and may not end
    // with one, while an empty array passes. Two faults in one object give two messages joined
    // without a separator.
    struct Case {
        const char* object;
        const char* message;
    } cases[] = {
        {"/WinAnsiEncoding", ""},
        {"/StandardEncoding", "The base encoding 'StandardEncoding' is not a standard encoding"},
        {"<< /Differences [/a 32 /b] >>",
         "The Differences encoding dictionary key must contain an array of integer codes followed by 1 or more glyph "
         "names, found a Name at array index 0"},
        {"<< /Differences [32 /a 33] >>",
         "The Differences encoding dictionary key must contain an array of integer codes followed by 1 or more glyph "
         "names, found a Integer at array index 2"},
        {"<< /Differences [] >>", ""},
        {"<< /Differences 5 >>", "The Differences encoding dictionary key must contain an array, found a Integer"},
        {"<< /Type /Font /BaseEncoding /Foo >>",
         "The Type encoding dictionary key value must be Encoding, found FontThe BaseEncoding encoding dictionary key "
         "value 'Foo' is not a standard encoding"},
        {"<< /Type 1 /BaseEncoding 2 >>",
         "The Type encoding dictionary key must contain a name, found a IntegerThe BaseEncoding encoding dictionary key "
         "must contain a name, found a Integer"},
        {"[1]", "The encoding object is not a name or dictionary"},
    };
    for (const Case& c : cases) {
        // The text starts non-empty so that the cases expecting no message prove that Validate
        // clears what was there before.
        std::string message = "x";
        // The return value is true exactly when the expected message is empty.
        EXPECT_EQ(CPDF_FontEncoding::Validate(Parse(c.object), &message), std::string(c.message).empty()) << c.object;
        EXPECT_EQ(message, c.message);
    }
    // Base encoding 0 is expressed by leaving the key out, so the object made holds only the
    // differences.
    CPDF_FontEncoding made(0, Parse("[32 /space]"), nullptr);
    EXPECT_FALSE(made.GetObject().Known("BaseEncoding"));
    std::ostringstream os;
    CPDF_FontEncoding(CPDF_BaseEncodingWinAnsi, Parse("[32 /space]"), nullptr).Dump(os);
    EXPECT_EQ(os.str(), "***Font Descriptor***\nBaseEncoding\t\t: WinAnsiEncoding\nDifference[32]\t\t: \"space\"\n");
}

TEST(CPDF_FontDescriptor, ValidationAndAccess) {
    // All faulty keys are gathered into one message. A FontBBox of three numbers counts as
    // invalid, Type may be absent but not wrong, and a CharSet given as a name is refused.
    struct Case {
        const char* dict;
        const char* message;
    } cases[] = {
        {"<< /Flags 32 /FontBBox [0 0 1000 1000] /FontName /X >>", ""},
        {"<< /Flags 32 /FontBBox [0 0 1000] >>",
         "The following required FontDescriptor dictionary keys are missing or invalid: FontBBox, FontName"},
        {"<< /Type /Font /Flags 32 /FontBBox [0 0 1 1] /FontName /X /CharSet /Alpha >>",
         "The following required FontDescriptor dictionary keys are missing or invalid: Type, CharSet"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(CPDF_FontDescriptor::Validate(Parse(c.dict), &message), std::string(c.message).empty()) << c.dict;
        // On success only the return value is checked, not what happens to the message.
        if (*c.message) {
            EXPECT_EQ(message, c.message);
        }
    }
    GLOB_Object d = Parse("<< /Flags 32 /FontBBox [0 0 1 1] /FontName /X /FontFile (x) >>");
    // FontFile is a string and so invalid, but FontFile2 is a stream. Only FontFile is reported,
    // and the descriptor still counts as having an embedded font.
    d.PutKey("FontFile2", Stream("OTTO"));
    std::string message;
    EXPECT_FALSE(CPDF_FontDescriptor::Validate(d, &message));
    EXPECT_EQ(message, "The following required FontDescriptor dictionary keys are missing or invalid: FontFile");
    EXPECT_TRUE(CPDF_FontDescriptor(d).HasEmbeddedFontFile());
    // Now both keys hold streams, each acceptable alone. A descriptor may carry just one font
    // file, so both are reported.
    d.PutKey("FontFile", Stream("%!PS"));
    CPDF_FontDescriptor(d).Validate(d, &message);
    EXPECT_EQ(message,
              "The following required FontDescriptor dictionary keys are missing or invalid: FontFile, FontFile2");
    CPDF_FontDescriptor box(Parse("<< /FontBBox [0 0 1000] /Flags 6 >>"));
    // The accessor does not throw on the three-number box that validation refuses; it gives 0 for
    // the right edge and not the 1000 in the array.
    EXPECT_EQ(box.GetFontBBox().x1, 0);
    // The test asks whether the given bits are set. A mask of 0 asks for none and is true; 6 & 6
    // is 6, while 6 & 32 is 0.
    EXPECT_TRUE(box.TestFlags(0));
    EXPECT_TRUE(box.TestFlags(6));
    EXPECT_FALSE(box.TestFlags(32));
    CPDF_FontDescriptor ordered(Parse("<< /FontBBox [10 20 -5 -6] >>"));
    // The corners are given in the wrong order and get sorted: x runs from -5 to 10 and y from -6
    // to 20.
    EXPECT_EQ(ordered.GetFontBBox().x0, -5);
    EXPECT_EQ(ordered.GetFontBBox().y1, 20);
    GLOB_EXPECT_THROW_MSG(CPDF_FontDescriptor(Parse("<< >>")).GetFontFile(), 1128005,
                          "The font descriptor does not contain a valid embedded font");
}

TEST(CPDF_StandardFontMetrics, Table) {
    CPDF_FontDescriptor times = CPDF_CreateStandardFontDescriptor("Times-Roman");
    GLOB_Object t = times.GetObject();
    EXPECT_EQ(t.GetReal(std::string("StemV")), 84);
    EXPECT_EQ(t.GetReal(std::string("StemH")), 84);
    // 0x22 is 2 + 32, two flag bits.
    EXPECT_EQ(t.GetInteger(std::string("Flags")), 0x22);
    EXPECT_EQ(times.GetFontBBox().y1, 898);
    EXPECT_TRUE(t.IsIndirect());
    // These names all get the same metrics, while the descriptor keeps the name it was asked for.
    // Names are compared whole, so the trailing blank in the last one matters.
    for (const char* other : {"Arial", "", "Helvetica-Bold "}) {
        CPDF_FontDescriptor d = CPDF_CreateStandardFontDescriptor(other);
        EXPECT_EQ(d.GetFontName(), other);
        EXPECT_EQ(d.GetObject().GetReal(std::string("StemH")), 28);
        EXPECT_EQ(d.GetFontBBox().x1, 981);
    }
    EXPECT_EQ(CPDF_CreateStandardFontDescriptor("Courier-Bold").GetObject().GetReal(std::string("StemH")), 84);
    EXPECT_EQ(CPDF_CreateStandardFontDescriptor("Times-Italic").GetObject().GetReal(std::string("ItalicAngle")), -15.5);
}

TEST(CPDF_GlyphPathID, KeysAndOrder) {
    CPDF_Glyph g = Glyph('A', 65);
    CPDF_GlyphPathID a(7, g, GRPH_Matrix(12, 0, 0, 12, 10, 20));
    CPDF_GlyphPathID moved(7, g, GRPH_Matrix(12, 0, 0, 12, 300, 400));
    // Only the translation differs, 10, 20 against 300, 400. It is not part of the key, so one
    // glyph path serves every position on the page.
    EXPECT_TRUE(a.IsEqual(moved));
    // Compare is a strict less-than; for equal keys it has to be false both ways, as an ordered
    // container requires.
    EXPECT_FALSE(a.Compare(moved) || moved.Compare(a));
    // Matrix entries are compared coarsely: -0.00001 and 0 count as the same.
    EXPECT_TRUE(CPDF_GlyphPathID(7, g, GRPH_Matrix(-0.00001, 0, 0, 1, 0, 0))
                    .IsEqual(CPDF_GlyphPathID(7, g, GRPH_Matrix(0, 0, 0, 1, 0, 0))));
    // 65601 is 65536 + 65, so only the low 16 bits of the value count. The character codes A and B
    // differ and play no part.
    EXPECT_TRUE(CPDF_GlyphPathID(1, Glyph('A', 65601), GRPH_Matrix())
                    .IsEqual(CPDF_GlyphPathID(1, Glyph('B', 65), GRPH_Matrix())));
    CPDF_Glyph byName(FONT_CMap::Code(static_cast<unsigned char>(1)), FONT_CMap::CIDValue::FromName("abc"));
    CPDF_Glyph byString(FONT_CMap::Code(static_cast<unsigned char>(2)), FONT_CMap::CIDValue::FromString("abc"));
    EXPECT_TRUE(CPDF_GlyphPathID(1, byName, GRPH_Matrix()).IsEqual(CPDF_GlyphPathID(1, byString, GRPH_Matrix())));
    // The font key is compared first: 1 comes before 2 although the glyph value 65 is greater than
    // 1. The glyph value decides next, and the matrix last.
    EXPECT_TRUE(CPDF_GlyphPathID(1, g, GRPH_Matrix()).Compare(CPDF_GlyphPathID(2, Glyph('A', 1), GRPH_Matrix())));
    EXPECT_TRUE(CPDF_GlyphPathID(1, Glyph('A', 1), GRPH_Matrix()).Compare(CPDF_GlyphPathID(1, Glyph('A', 2), GRPH_Matrix())));
    EXPECT_TRUE(CPDF_GlyphPathID(1, g, GRPH_Matrix(-1, 0, 0, 1, 0, 0)).Compare(CPDF_GlyphPathID(1, g, GRPH_Matrix())));
    CPDF_GlyphPathID empty;
    EXPECT_EQ(empty.GetFontKey(), 0);
}

TEST(CPDF_Font, OtherNamesOfTheOperations) {
    GLOB_Object dict = Parse("<< /Type /Font /Subtype /Type3 /BaseFont /T3 /FontMatrix [0.002 0 0 0.002 0 0] "
                             "/FontBBox [0 0 500 500] /FirstChar 65 /LastChar 65 /Widths [500] >>");
    CPDF_Font font(dict);
    CPDF_GlyphList glyphs;
    font.DecodeToGlyphs("A", glyphs);
    EXPECT_EQ(glyphs.Size(), 1u);
    // The width of 500 times the 0.002 of the font matrix is 1.0. The usual 0.001 would give 0.5,
    // so this shows that a Type3 font scales by its own matrix.
    EXPECT_NEAR(font.GlyphDisplacement(glyphs[0], 0, 0).x, 1.0, 1e-12);
    EXPECT_NEAR(font.GetDisplacement("AA", 0, 0).x, 2.0, 1e-12);
    EXPECT_NEAR(font.GetFontMatrix().a, 0.002, 1e-12);
    // The font matrix first turns the box 0 to 500 into 0 to 1. The turn sends (x, y) to (-y, x),
    // so x then runs from -1 to 0, and the result is put back in order.
    GRPH_Rect mapped = font.MappedFontBBox(GRPH_Matrix(0, 1, -1, 0, 0, 0));  // a quarter turn
    EXPECT_NEAR(mapped.x0, -1, 1e-12);
    EXPECT_NEAR(mapped.x1, 0, 1e-12);
    // Here the corner (1, 1) goes to (-1, 1) and stays the second corner, so x1 is -1 and lies
    // left of x0. Callers that need an ordered box must use MappedFontBBox.
    GRPH_Rect corners = font.GetTransformedFontBBox(GRPH_Matrix(0, 1, -1, 0, 0, 0));
    EXPECT_NEAR(corners.x1, -1, 1e-12);  // corners only, not re-bounded
    EXPECT_EQ(font.GetCore()->FontType(), 3);
    EXPECT_EQ(font.GetCore()->BaseFontName(), "T3");
    // A Type1 font has no FontMatrix key and gets the fixed scale of 1/1000.
    EXPECT_EQ(CPDF_Font(Parse("<< /Type /Font /Subtype /Type1 /BaseFont /X >>")).GetFontMatrix().a, 0.001);
}

}  // namespace CPDF_FontModelTest_cases
