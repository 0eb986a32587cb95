// Separation information: the view over a page's /SeparationInfo, its
// validation texts, and the entries of a document that Ghostscript wrote
// with separated pages (tests/data/separations).
#include <gtest/gtest.h>

#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/CPDF_SeparationInfo.h"
#include "CPDF_ColorTestUtil.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {

// Gives these cases a suite name of their own on top of the shared colour fixture, which brings
// the doc they use.
class CPDF_SeparationInfoTest : public CPDF_ColorDocTest {};

TEST_F(CPDF_SeparationInfoTest, NewViewWithoutDocumentLivesInTheScratchDocument) {
    CPDF_SeparationInfo info(nullptr);
    GLOB_Object obj = info.GetObject();
    // GetImpl identifies the document that owns an object, so comparing the two values shows where
    // the view was created.
    EXPECT_EQ(obj.GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_EQ(info.GetPages().GetType(), GLOB_TypeArray);
    EXPECT_EQ(info.GetPages().Length(), 0);
    EXPECT_EQ(obj.Get("DeviceColorant").GetType(), GLOB_TypeName);
    EXPECT_EQ(info.GetDeviceColorant(), "Black");
    std::string message;
    // A view that was just created is not valid yet: its Pages array exists but is empty. The
    // caller has to fill it before the object passes Validate.
    EXPECT_FALSE(CPDF_SeparationInfo::Validate(obj, message));
    EXPECT_EQ(message, "SeparationInfo/Pages must never be empty");

    // Once Pages lists a page it is valid.
    GLOB_Object pages = doc.NewArray(1);
    // This array belongs to doc, while the view lives in the scratch document. After SetPages the
    // stored array is expected to belong to the view's document, so it cannot be the very array
    // passed in.
    pages.PutAt(0, doc.NewDict(0, true));
    info.SetPages(pages);
    EXPECT_EQ(info.GetPages().GetImpl(), obj.GetImpl());
    EXPECT_TRUE(CPDF_SeparationInfo::Validate(obj, message)) << message;
}

TEST_F(CPDF_SeparationInfoTest, NewViewInADocumentIsIndirectThere) {
    CPDF_SeparationInfo info(&doc);
    EXPECT_EQ(info.GetObject().GetImpl(), doc.GetImpl());
    // Being indirect lets other objects of the document refer to this dictionary by reference.
    EXPECT_TRUE(info.GetObject().IsIndirect());
    EXPECT_EQ(info.GetPages().GetImpl(), doc.GetImpl());
}

TEST_F(CPDF_SeparationInfoTest, ValidationTexts) {
    // The page entries are plain numbers in most cases because Validate checks that Pages is a
    // non-empty array, not what it holds. An absent ColorSpace is valid; one that is present must
    // be of one of the two families, and the message names the family found, Indexed for the array
    // form.
    struct Case {
        const char* object;
        const char* message;  // empty: valid
    } cases[] = {
        {"[ 1 ]", "SeparationInfo objects must always be a dictionary; got type Array"},
        {"null", "SeparationInfo objects must always be a dictionary; got type Null"},
        {"<< /DeviceColorant /Cyan >>", "SeparationInfo dicts must have a \"Pages\" key/value pair"},
        {"<< /Pages 3 /DeviceColorant /Cyan >>",
         "SeparationInfo/Pages objects must always be an array; got type Integer"},
        {"<< /Pages [ ] /DeviceColorant /Cyan >>", "SeparationInfo/Pages must never be empty"},
        {"<< /Pages [ 1 ] >>", "SeparationInfo dicts must have a \"DeviceColorant\" key/value pair"},
        {"<< /Pages [ 1 ] /DeviceColorant 4 >>",
         "SeparationInfo/DeviceColorant objects must be either a name or string; got type Integer"},
        {"<< /Pages [ 1 ] /DeviceColorant / >>", "SeparationInfo/DeviceColorant names must not be zero length"},
        {"<< /Pages [ 1 ] /DeviceColorant () >>",
         "SeparationInfo/DeviceColorant strings must not be zero length"},
        {"<< /Pages [ 1 ] /DeviceColorant /Cyan /ColorSpace /DeviceCMYK >>",
         "SeparationInfo/ColorSpace must be either Separation or DeviceN, found DeviceCMYK"},
        {"<< /Pages [ 1 ] /DeviceColorant /Cyan /ColorSpace [ /Indexed /DeviceRGB 1 <000000FFFFFF> ] >>",
         "SeparationInfo/ColorSpace must be either Separation or DeviceN, found Indexed"},
        {"<< /Pages [ 1 ] /DeviceColorant (Cyan) >>", ""},
        {"<< /Pages [ 1 ] /DeviceColorant /Spot1 /ColorSpace [ /Separation /Spot1 /DeviceCMYK "
         "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >> ] >>",
         ""},
        {"<< /Pages [ 1 ] /DeviceColorant /Spot1 /ColorSpace [ /DeviceN [ /Spot1 ] /DeviceCMYK "
         "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >> ] >>",
         ""},
        // Entries the view does not know are allowed; so is a page that is
        // not the view's own.
        {"<< /Pages [ 1 1 << /Type /Page >> ] /DeviceColorant /Cyan /VORN_Recipe 3 >>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // Starts with text in it, so that a valid object proves Validate clears the message and
        // does not merely leave it alone.
        std::string message = "left over";
        GLOB_Object obj = P(c.object);
        bool valid = CPDF_SeparationInfo::Validate(obj, message);
        // The result and the message have to agree: valid exactly when the expected text is empty.
        EXPECT_EQ(valid, *c.message == '\0');
        EXPECT_EQ(message, c.message);
        if (!valid) {
            // The constructor runs the same check and puts its own prefix before the text. The
            // braces matter: in a statement, parentheses around obj would declare a new variable
            // of that name.
            GLOB_EXPECT_THROW_MSG(CPDF_SeparationInfo{obj}, 1128014,
                                  std::string("Invalid SeparationInfo object ") + c.message);
        }
    }
}

TEST_F(CPDF_SeparationInfoTest, ColourSpaceThatIsNoColourSpaceQuotesItsValidator) {
    GLOB_Object obj = P("<< /Pages [ 1 ] /DeviceColorant /Cyan /ColorSpace [ /Separation /Spot1 ] >>");
    std::string spaceMessage;
    // The inner text is fetched from the colour space validator and not written out, so its
    // wording can change without breaking this case. The array lacks the alternate space and the
    // tint transform.
    ASSERT_FALSE(CPDF_ColorSpace::Validate(obj.Get("ColorSpace"), spaceMessage));
    std::string message;
    EXPECT_FALSE(CPDF_SeparationInfo::Validate(obj, message));
    EXPECT_EQ(message, "SeparationInfo/ColorSpace is not a valid colorspace: " + spaceMessage);
}

// Names and strings are taken whole: zero bytes inside and long texts are
// neither cut nor read past.
TEST_F(CPDF_SeparationInfoTest, ColorantTextsAreTakenWhole) {
    std::string longName(5000, 'K');
    GLOB_Object obj = P("<< /Pages [ 1 ] >>");
    CPDF_SeparationInfo info(&doc);
    info.SetPages(obj.Get("Pages"));
    for (bool asString : {false, true}) {
        // The explicit length 3 is needed, since a string built from the literal alone would end
        // at the zero byte and hold just "A".
        for (const std::string& text : {std::string("Rubine Red"), std::string("A\0B", 3), longName}) {
            info.SetDeviceColorant(text, asString);
            EXPECT_EQ(info.GetObject().Get("DeviceColorant").GetType(), asString ? GLOB_TypeString : GLOB_TypeName);
            EXPECT_EQ(info.GetDeviceColorant(), text);
            std::string message;
            EXPECT_TRUE(CPDF_SeparationInfo::Validate(info.GetObject(), message)) << message;
        }
    }
    std::string message;
    // A string of one zero byte has length 1 and is valid, unlike the empty one refused above. A
    // check that looked for a terminator would take the two for the same.
    info.GetObject().PutString("DeviceColorant", std::string("\0", 1));
    EXPECT_TRUE(CPDF_SeparationInfo::Validate(info.GetObject(), message)) << message;
}

TEST_F(CPDF_SeparationInfoTest, ColourSpaceEntry) {
    CPDF_SeparationInfo info(&doc);
    // Without a ColorSpace entry the getter returns a null colour space and does not throw.
    EXPECT_EQ(info.GetColorSpace().GetType(), CPDF_CST_Null);

    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    // The space is created in another document on purpose. Storing it must bring it into doc,
    // since an object cannot refer to one in a different document.
    CPDF_SeparationColorSpace spot(other, "Spot1", CPDF_ColorSpace::DeviceCMYK(), CPDF_Color(std::vector<double>{0, 1, 0, 0}),
                                   true);
    info.SetColorSpace(CPDF_ColorSpace(spot));
    GLOB_Object stored = info.GetObject().Get("ColorSpace");
    EXPECT_EQ(stored.GetImpl(), doc.GetImpl());
    CPDF_ColorSpace space = info.GetColorSpace();
    // Stops here on another type, because GetSeparation is meaningful for a Separation space
    // alone.
    ASSERT_EQ(space.GetType(), CPDF_CST_Separation);
    EXPECT_EQ(space.GetSeparation().GetColorantName(), "Spot1");
}

// The separated document: six pages in two groups, each page naming its ink.
TEST(CPDF_SeparatedFileTest, SeparationInfoOfEveryPage) {
    COSF_UseSubstituteHost();
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(COSF_Spec(std::string(VORN_TEST_DATA) + "/separations/separated.pdf"), 0, "");
    // Has to hold before the loop, which indexes the two tables below with fixed positions 0 to 5.
    ASSERT_EQ(doc.GetPageCount(), 6u);
    const char* inks[] = {"Cyan", "Magenta", "Yellow", "Black", "Black", "RubineRed"};
    // The number of pages in the group of each page: the first four form one group, the last two
    // the other. That is why Black appears twice in a row, once in each group.
    const int groupSizes[] = {4, 4, 4, 4, 2, 2};
    for (unsigned i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        CPDF_Page page = doc.GetPage(i);
        GLOB_Object entry = page.GetSeparationInfo();
        std::string message;
        ASSERT_TRUE(CPDF_SeparationInfo::Validate(entry, message)) << message;
        CPDF_SeparationInfo info(entry);
        EXPECT_EQ(info.GetDeviceColorant(), inks[i]);
        GLOB_Object pages = info.GetPages();
        ASSERT_EQ(pages.Length(), groupSizes[i]);
        // The group lists the page itself.
        bool listed = false;
        for (int j = 0; j < pages.Length(); ++j) listed = listed || pages.GetAt(j) == page.GetObject();
        EXPECT_TRUE(listed);
        CPDF_ColorSpace space = info.GetColorSpace();
        // The last page differs from the rest: it stores its colorant as a string and carries a
        // Separation space, while the others have no ColorSpace and yield the null type.
        if (i == 5) {
            EXPECT_EQ(entry.Get("DeviceColorant").GetType(), GLOB_TypeString);
            ASSERT_EQ(space.GetType(), CPDF_CST_Separation);
            EXPECT_EQ(space.GetSeparation().GetColorantName(), "RubineRed");
        } else {
            EXPECT_EQ(space.GetType(), CPDF_CST_Null);
        }
    }
}

}  // namespace
