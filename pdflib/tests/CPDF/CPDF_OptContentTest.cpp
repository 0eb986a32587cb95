/*
 * Exercises the optional-content (layer) wrappers: groups, usage dictionaries, application usage,
 * configurations, properties and membership dictionaries. The tests get a dictionary from setters
 * or from parsed text and then compare its keys, the getters' results and the exact message texts.
 * Reading and validating are separate paths: a getter that meets a bad value throws with code
 * 1128015, while the static Validate functions return a bool and fill a message, one finding per
 * line. The last test carries a whole layer setup through Store and Get, so it relies on the
 * smaller pieces that the earlier tests pin down.
 */
#include <cfloat>
#include <sstream>

#include "CPDF/CPDF_OptContentAppUsage.h"
#include "CPDF/CPDF_OptContentConfig.h"
#include "CPDF/CPDF_OptContentGroupSet.h"
#include "CPDF/CPDF_OptContentMembership.h"
#include "CPDF/CPDF_OptContentProperties.h"
#include "CPDF/CPDF_OptContentUsage.h"
#include "CPDF/iCPDF_Util.h"
#include "CPDF_ViewTestUtil.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {

// Google Test constructs the fixture anew for each test, so keys and objects that one test puts
// into doc cannot influence another.
struct CPDF_OptContentTest : ::testing::Test {
    CPDF_Doc doc = CPDF_NewTestDoc();
    GLOB_Object Parse(const std::string& text, int flags = 1) { return doc.ParseObject(text, flags); }
    template <class F>
    static std::string Check(F validate, const GLOB_Object& obj, bool* ok = nullptr) {
        // Starting from "stale" proves that a validator resets its message: one that accepted the
        // object without touching the string would fail the comparison with "".
        std::string msg = "stale";
        bool result = validate(obj, msg);
        if (ok) *ok = result;
        return msg;
    }
};

// ---------------------------------------------------------------------------
// Groups.

TEST_F(CPDF_OptContentTest, NewGroupAndIntents) {
    CPDF_OptContentGroup g("Layer 1", doc);
    GLOB_Object obj = g.GetObject();
    EXPECT_TRUE(obj.IsIndirect());
    // A new group holds two keys and no Intent. GetIntent supplies View as the default, which is
    // why HasIntent is false while HasViewIntent is true.
    EXPECT_EQ(obj.CountKeys(), 2);
    EXPECT_EQ(g.GetName(), "Layer 1");
    EXPECT_EQ(g.GetIntent(), std::vector<std::string>{"View"});
    EXPECT_FALSE(g.HasIntent());
    EXPECT_TRUE(g.HasViewIntent());
    // The implied View has to be written out together with Design. An Intent of Design alone would
    // end the default and silently take View away from the group.
    g.AddDesignIntent();
    EXPECT_EQ(CPDF_Text(obj.Get("Intent")), "[ View Design ]");
    // Adding an intent that is already there must not create a duplicate, so the length stays 2.
    g.AddDesignIntent();
    EXPECT_EQ(obj.Get("Intent").Length(), 2);
    // With one name left the array collapses to a plain name; readers of Intent must therefore
    // cope with both forms.
    g.RemoveViewIntent();
    EXPECT_EQ(obj.Get("Intent").GetType(), GLOB_TypeName);
    EXPECT_EQ(obj.Get("Intent").GetName(), "Design");
    // An empty list removes the key instead of writing an empty array, which brings the implied
    // View back.
    g.SetIntent({});
    EXPECT_FALSE(obj.Known("Intent"));
    g.RemoveViewIntent();  // the implied View intent: nothing to remove
    EXPECT_FALSE(obj.Known("Intent"));

    // A group made with a null document still needs an owner for its object, and the factory's
    // scratch document takes that part.
    CPDF_OptContentGroup scratch("S", GLOB_Doc());
    EXPECT_EQ(scratch.GetObject().GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
}

TEST_F(CPDF_OptContentTest, GroupReadErrorsAndValidation) {
    CPDF_EXPECT_THROW_MSG(CPDF_OptContentGroup(Parse("<< /Type /OCG /Name /N >>")).GetName(), 1128015,
                          "Error reading from key Group Dictionary->Name: Value must be a String, found: Name");
    // Groups accept View and Design here; All is refused for them, though configurations do write
    // it as an intent.
    CPDF_EXPECT_THROW_MSG(CPDF_OptContentGroup(Parse("<< /Type /OCG /Name (a) /Intent /All >>")).GetIntent(),
                          1128015,
                          "Error reading from key Group Dictionary->Intent = All : Invalid value:  key must be View or Design");
    CPDF_EXPECT_THROW_MSG(CPDF_OptContentGroup(Parse("<< /Intent 3 >>")).GetIntent(), 1128015,
                          "Error reading from key Group Dictionary->Intent: Value must be a Name or Array of Names, found: Integer");

    // Validation goes on after a finding, so the empty dictionary reports both the missing Type
    // and the missing Name, joined by a newline. A value that is no dictionary ends with one
    // message. Name is checked for presence and not for its type, so /NotAString passes here
    // although GetName throws on a name. The number in "invalid entry (1)" counts from zero: in
    // [/View 5] the 5 has index 1.
    struct Case {
        const char* text;
        bool ok;
        const char* message;
    } cases[] = {
        {"<< /Type /OCG /Name (a) >>", true, ""},
        {"<< /Type /OCG /Name /NotAString >>", true, ""},
        {"[1]", false, "Group Dictionary key must be a dict, found: Array"},
        {"<< >>", false, "Group Dictionary->Type required key is missing\nGroup Dictionary->Name required key is missing"},
        {"<< /Type /X /Name (a) >>", false, "Group Dictionary->Type key must have value: OCG, found: X"},
        {"<< /Type /OCG /Name (a) /Intent /All >>", false, "Group Dictionary->Intent key is invalid:  key must be View or Design"},
        {"<< /Type /OCG /Name (a) /Intent [/View 5] >>", false,
         "Group Dictionary->Intent has an invalid entry (1):  key must be a name"},
        {"<< /Type /OCG /Name (a) /Intent (View) >>", true, ""},
        {"<< /Type /OCG /Name (a) /Usage 4 >>", false, "Group Dictionary->Usage key is invalid: Usage dictionary key is not a dictionary"},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected result, so the check on ok passes only if Check
        // really stored the validator's answer.
        bool ok = !c.ok;
        EXPECT_EQ(Check(CPDF_OptContentGroup::Validate, Parse(c.text, 0), &ok), c.message) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_F(CPDF_OptContentTest, GroupArraysAndSets) {
    CPDF_OptContentGroup a("A", doc), b("B", doc);
    GLOB_Object dict = Parse("<< /OCGs 1 >>");
    // The array is a plain list and not a set: writing a, b, a reads back as three entries.
    CPDF_WriteGroupArray({a, b, a}, dict, "ON");
    EXPECT_EQ(CPDF_ReadGroupArray(dict, "ON", "Ctx").size(), 3u);
    // An empty vector removes the key that the previous call wrote, so no empty array stays
    // behind.
    CPDF_WriteGroupArray({}, dict, "ON");
    EXPECT_FALSE(dict.Known("ON"));
    // The caller's context string becomes the prefix of the message, here "Ctx->OCGs", so the
    // error tells which dictionary was being read.
    CPDF_EXPECT_THROW_MSG(CPDF_ReadGroupArray(dict, "OCGs", "Ctx"), 1128015,
                          "Error reading from key Ctx->OCGs: Value must be an Array, got: Integer");

    CPDF_Doc other = CPDF_NewTestDoc();
    CPDF_OptContentGroup c("A", other);
    // Membership goes by the identity of the underlying object. That is why a raw GLOB_Object can
    // be looked up as well as a group, and why a group with the same name "A" from another
    // document is not found.
    CPDF_OptContentGroupSet set({a, b});
    EXPECT_TRUE(set.Contains(a));
    EXPECT_TRUE(set.Contains(b.GetObject()));
    EXPECT_FALSE(set.Contains(c));  // equal contents, other document
}

TEST_F(CPDF_OptContentTest, GroupUsageIsDetachedUntilSet) {
    CPDF_OptContentGroup g("G", doc);
    // Without a Usage key the getter hands out a new dictionary that is not linked to the group.
    // Changes to it stay invisible until SetUsage, so code that edits usage has to write it back.
    CPDF_OptContentUsage u = g.GetUsage();
    EXPECT_FALSE(g.HasUsage());
    u.SetCreatorInfo("Merger", "Artwork");
    EXPECT_FALSE(g.HasUsage());
    g.SetUsage(u);
    ASSERT_TRUE(g.HasUsage());
    EXPECT_EQ(g.GetUsage().GetCreatorInfoCreator(), "Merger");
    EXPECT_EQ(g.GetUsage().GetObject().GetImpl(), doc.GetImpl());  // copied out of the scratch document
    std::ostringstream dump;
    g.Dump(dump);
    // The dump prints the effective intent: View appears although the group has no Intent key.
    EXPECT_NE(dump.str().find("Name            : G\nIntent          : View\nUsage... "), std::string::npos);
}

// ---------------------------------------------------------------------------
// Usage dictionaries.

TEST_F(CPDF_OptContentTest, NewUsageDefaultsAndDump) {
    CPDF_OptContentUsage u(doc);
    EXPECT_FALSE(u.HasCreatorInfo() || u.HasLanguage() || u.HasExport() || u.HasZoom() || u.HasPrint() ||
                 u.HasView() || u.HasUser() || u.HasPageElement());
    // Missing entries read as defaults and do not throw: states are false, the zoom range runs
    // from -1 to DBL_MAX, and the user type is CPDF_OCUserNone.
    EXPECT_FALSE(u.GetExportState() || u.GetViewState() || u.GetPrintState() || u.GetLanguagePreferred());
    EXPECT_EQ(u.GetZoomMin(), -1.0);
    EXPECT_EQ(u.GetZoomMax(), DBL_MAX);
    EXPECT_EQ(u.GetUserType(), CPDF_OCUserNone);
    std::ostringstream dump;
    dump << u;
    // The whole text is compared, so a changed label, space or line order fails here. DBL_MAX
    // shows as 1.79769e+308 because a stream prints six significant digits by default.
    EXPECT_EQ(dump.str(),
              "\n******* CPDF_OptContentUsage *********\nCreator         : \nContentType     : \nLanguage        : \n"
              "ExportState     : Off\nMin Zoom        : -1\nMax Zoom        : 1.79769e+308\nPrintType       : \n"
              "PrintState      : Off\nViewState       : Off\nUserNames       : \nUserType        : No Name\n"
              "PageElementType : No Artifact\n");
}

TEST_F(CPDF_OptContentTest, UsageSettersAndEntries) {
    CPDF_OptContentUsage u(doc);
    // Extra entries live inside CreatorInfo, so SetCreatorInfo has to come first; the setter does
    // not create the dictionary on its own.
    CPDF_EXPECT_THROW_MSG(u.SetCreatorInfoEntry("VORN_Layer", doc.NewInteger(1)), 1128015,
                          "Error writing to key Usage Dictionary->CreatorInfo: Dictionary not defined");
    // CreatorInfo is still missing at this point, so the null test must come before the
    // "Dictionary not defined" test, or this call would throw as well.
    u.SetCreatorInfoEntry("VORN_Layer", GLOB_Object());  // null: nothing happens
    u.SetCreatorInfo("A", "Artwork");
    u.SetCreatorInfoEntry("VORN_Layer", doc.NewInteger(7));
    // A second SetCreatorInfo updates the existing dictionary in place. Building a new one would
    // lose the VORN_Layer entry that is read back as 7 below.
    u.SetCreatorInfo("B", "Artwork");
    EXPECT_EQ(u.GetCreatorInfoCreator(), "B");
    EXPECT_EQ(u.GetCreatorInfoEntry("VORN_Layer").GetInteger(), 7);
    // Two names are stored as an array. The next call replaces the list and does not append to it,
    // so only "z" is left.
    u.SetUser({"x", "y"}, CPDF_OCUserOrg);
    EXPECT_EQ(u.GetObject().Get("User").Get("Name").GetType(), GLOB_TypeArray);
    u.SetUser({"z"}, CPDF_OCUserInd);
    EXPECT_EQ(u.GetUserNames(), std::vector<std::string>{"z"});
    // An empty name list means "leave the names alone": the type changes to CPDF_OCUserTtl while
    // "z" stays.
    u.SetUser({}, CPDF_OCUserTtl);
    EXPECT_EQ(u.GetUserNames(), std::vector<std::string>{"z"});
    EXPECT_EQ(u.GetUserType(), CPDF_OCUserTtl);
    u.SetZoom(0.5, 8);
    EXPECT_EQ(u.GetZoomMin(), 0.5);
    u.SetExport(true);
    EXPECT_TRUE(u.GetExportState());
    bool ok = false;
    // After all the repeated setter calls the dictionary as a whole must still pass validation
    // with an empty message.
    EXPECT_EQ(Check(CPDF_OptContentUsage::Validate, u.GetObject(), &ok), "");
    EXPECT_TRUE(ok);

    // The getters differ in strictness. An integer min reads as 0.0, although validation insists
    // on a real, and the missing max falls back to DBL_MAX. The state name /on reads as false,
    // while an unknown page element subtype throws.
    CPDF_OptContentUsage odd(Parse("<< /Zoom << /min 0 >> /Export << /ExportState /on >> /PageElement << /Subtype /XX >> >>"));
    EXPECT_EQ(odd.GetZoomMin(), 0.0);
    EXPECT_EQ(odd.GetZoomMax(), DBL_MAX);
    EXPECT_FALSE(odd.GetExportState());
    CPDF_EXPECT_THROW_MSG(odd.GetPageElementType(), 1128015,
                          "Error reading from key Usage Dictionary->PageElement->Subtype: Value is not a valid artifact type: XX");
}

TEST_F(CPDF_OptContentTest, UsageValidation) {
    // Findings are collected across the sub-dictionaries: the Language and View case yields two
    // lines, Language first. The name array [(a) 1] fails on its second entry, so array elements
    // are checked one by one. The bare 5 ends with a single message, since there are no keys to
    // look at.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"<< /Zoom << /min 0 >> >>", "Usage dictionary->Zoom->min key must be a real num"},
        {"<< /User << /Type /Grp /Name (x) >> >>", "Usage dictionary->User->Type is not a valid user name type: Grp"},
        {"<< /Print << /Subtype 3 >> >>", "Usage dictionary->Print->Subtype key must be a name"},
        {"<< /Language [1] /View << >> >>",
         "Usage dictionary->Language key must be a dictionary\nUsage dictionary missing required key: View->ViewState"},
        {"<< /User << /Type /Ind /Name [(a) 1] >> >>",
         "Usage dictionary->User->Name key has an array entry that is not a string"},
        {"<< /PageElement << /Subtype /XX >> >>",
         "Usage dictionary->PageElement->Subtype: Value is not a valid artifact type: XX"},
        {"5", "Usage dictionary key is not a dictionary"},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(CPDF_OptContentUsage::Validate, Parse(c.text, 0)), c.message) << c.text;
}

// ---------------------------------------------------------------------------
// Application usage.

TEST_F(CPDF_OptContentTest, AppUsageCategoriesAndValidation) {
    // Categories travel as a bit mask in which each enum value is a bit position, so a set is
    // built by OR-ing shifted ones.
    const uint32_t view = 1u << CPDF_OCCategoryView, zoom = 1u << CPDF_OCCategoryZoom,
                   lang = 1u << CPDF_OCCategoryLanguage;
    // With a document the new dictionary is indirect; with a null document, a few lines below, it
    // is a direct object.
    CPDF_OptContentAppUsage a(CPDF_OCCategoryView, view | zoom, doc);
    EXPECT_TRUE(a.GetObject().IsIndirect());
    EXPECT_EQ(CPDF_Text(a.GetObject().Get("Category")), "[ View Zoom ]");
    EXPECT_FALSE(a.HasOCGs());
    EXPECT_FALSE(CPDF_OptContentAppUsage(CPDF_OCCategoryView, view, GLOB_Doc()).GetObject().IsIndirect());
    // SetCategory replaces the former set, so Zoom is gone. A mask has no order of its own: lang |
    // view is written with View first, whatever way round the operands stand.
    a.SetCategory(lang | view);
    EXPECT_EQ(CPDF_Text(a.GetObject().Get("Category")), "[ View Language ]");
    // An empty mask leaves an empty array and keeps the key, because validation treats Category as
    // required.
    a.SetCategory(0);
    EXPECT_EQ(a.GetObject().Get("Category").Length(), 0);
    // The repeated /View folds into one bit, so reading gives the plain view mask and duplicates
    // in the file are lost.
    EXPECT_EQ(CPDF_OptContentAppUsage(Parse("<< /Event /View /Category [/View /View] >>")).GetCategory(), view);
    EXPECT_EQ(CPDF_OptContentAppUsage(Parse("<< /Event /Zoom >>")).GetEvent(), CPDF_OCCategoryZoom);
    CPDF_EXPECT_THROW_MSG(CPDF_OptContentAppUsage(Parse("<< /Event /Open >>")).GetEvent(), 1128015,
                          "Error reading from key Application Usage Dictionary->Event: Value is an invalid event type: Open");
    // A wrong type for Event does not stop the check; the missing Category is reported in the same
    // message.
    EXPECT_EQ(Check(CPDF_OptContentAppUsage::Validate, Parse("<< /Event 3 >>")),
              "Application Usage Dictionary->Event key must be a name, found: Integer\n"
              "Application Usage Dictionary is missing a required key: Category");
    // Category indexes count from zero, and a bad entry does not end the loop: 4 is reported at
    // index 1 and /Paper at index 2.
    EXPECT_EQ(Check(CPDF_OptContentAppUsage::Validate, Parse("<< /Event /Open /Category [/View 4 /Paper] >>")),
              "Application Usage Dictionary->Category(1) must be a Name, found: Integer\n"
              "Application Usage Dictionary->Category(2) is not a valid category");
}

// ---------------------------------------------------------------------------
// Configurations.

TEST_F(CPDF_OptContentTest, ConfigDefaultsAndSetters) {
    CPDF_OptContentConfig c(doc);
    // A new configuration has no keys at all, so the values below come from the getters' defaults
    // and not from the dictionary.
    EXPECT_EQ(c.GetObject().CountKeys(), 0);
    EXPECT_EQ(c.GetBaseState(), CPDF_OCBaseStateON);
    EXPECT_EQ(c.GetIntent(), 1u << CPDF_OCIntentView);
    EXPECT_EQ(c.GetListMode(), CPDF_OCListAllPages);
    EXPECT_EQ(c.GetName(), "");
    // The number of bits set decides the stored form: one gives a plain name, two give an array,
    // and none removes the key. That last case differs from SetCategory(0), which keeps an empty
    // array.
    c.SetIntent(1u << CPDF_OCIntentDesign);
    EXPECT_EQ(c.GetObject().Get("Intent").GetName(), "Design");
    c.SetIntent((1u << CPDF_OCIntentView) | (1u << CPDF_OCIntentAll));
    EXPECT_EQ(CPDF_Text(c.GetObject().Get("Intent")), "[ View All ]");
    c.SetIntent(0);
    EXPECT_FALSE(c.HasIntent());
    c.SetListMode(2);
    EXPECT_EQ(c.GetObject().Get("ListMode").GetName(), "VisiblePages");
    // Empty lists write nothing, so the Has functions tell whether there is content and not
    // whether a setter was called.
    c.SetON({});
    c.SetAS({});
    c.SetRBGroups({});
    EXPECT_FALSE(c.HasON() || c.HasAS() || c.HasRBGroups());
    EXPECT_EQ(CPDF_OCIntentName(CPDF_OCIntentFromName("Design")), "Design");
    // Literal bit positions pin the enum values that the masks depend on: bits 2 and 4 stand for
    // View and All. Renumbering the enum would break this line first.
    EXPECT_EQ(CPDF_IntentSetNames((1u << 2) | (1u << 4)), "View, All");

    // An unknown intent reads as the empty mask, not as the View default that a missing key gives.
    // An unknown list mode throws instead.
    CPDF_OptContentConfig foo(Parse("<< /Intent /Foo /ListMode /Pages >>"));
    EXPECT_EQ(foo.GetIntent(), 0u);
    CPDF_EXPECT_THROW_MSG(foo.GetListMode(), 1128015,
                          "Error reading from key Config Dictionary->ListMode: Invalid list mode value: Pages");
}

TEST_F(CPDF_OptContentTest, ConfigOrderKeepsItsShape) {
    CPDF_OptContentGroup g1("1", doc), g2("2", doc), g3("3", doc), g4("4", doc);
    // Inside a nested list the first slot may hold a string that labels the groups after it, so
    // the groups start at index 1.
    GLOB_Object nested = doc.NewArray(3, false);
    nested.PutAt(0, doc.NewString("Label"));
    nested.PutAt(1, g2.GetObject());
    nested.PutAt(2, g3.GetObject());
    GLOB_Object order = doc.NewArray(3, false);
    order.PutAt(0, g1.GetObject());
    order.PutAt(1, nested);
    order.PutAt(2, g4.GetObject());
    CPDF_OptContentConfig c(doc);
    c.SetOrder(order);
    GLOB_Object read = c.GetOrder();
    ASSERT_EQ(read.Length(), 3);
    // Identity is checked and not equal content: Order has to refer to the very group objects that
    // the document uses, since copies would no longer match the groups in the other lists.
    EXPECT_TRUE(iCPDF_IsSameObject(read.GetAt(0), g1.GetObject()));
    EXPECT_EQ(read.GetAt(1).GetAt(0).GetString(), "Label");
    EXPECT_TRUE(iCPDF_IsSameObject(read.GetAt(1).GetAt(2), g3.GetObject()));
    EXPECT_TRUE(iCPDF_IsSameObject(read.GetAt(2), g4.GetObject()));

    GLOB_Object withName = doc.NewArray(3, false);
    withName.PutAt(0, g1.GetObject());
    // A name is neither a group, a nested list nor a label. Its slot comes back as null instead of
    // being dropped; had it been dropped, g2 would have moved up to index 1 and the type would be
    // a dictionary.
    withName.PutAt(1, doc.NewName("X"));
    withName.PutAt(2, g2.GetObject());
    c.SetOrder(withName);
    EXPECT_EQ(c.GetOrder().GetAt(1).GetType(), GLOB_TypeNull);
}

TEST_F(CPDF_OptContentTest, ConfigValidation) {
    // isDefault selects ValidateDefault, which adds two rules: BaseState must be On and Intent
    // must be View, with missing keys accepted. The /Foo intent gives the same single message in
    // both modes, so the ordinary checks come first. In the long Order case the top-level (L), the
    // 3 in the nested list and /N each add a line, while the nested label (M) adds none; ListMode
    // follows as the fourth. RBGroups messages carry both indexes, [group][entry], from zero.
    struct Case {
        const char* text;
        bool isDefault;
        const char* message;
    } cases[] = {
        {"<< /BaseState /OFF >>", true, "Config Dictionary->D: Key is invalid for a default Config, BaseState must be On"},
        {"<< /Intent /Design >>", true, "Config Dictionary->D: Key is invalid for a default Config, Intent must be View"},
        {"<< >>", true, ""},
        {"<< /Intent /Foo >>", false, "Config Dictionary->Intent is not a valid intent"},
        {"<< /Intent /Foo >>", true, "Config Dictionary->Intent is not a valid intent"},
        {"<< /RBGroups [<< /Type /OCG /Name (a) >>] >>", false, "Config Dictionary->RBGroups[0] must be an array"},
        {"<< /RBGroups [[<< /Type /OCG /Name (a) >> 1 << /Type /OCG >>]] >>", false,
         "Config Dictionary->RBGroups[0][1] must be a dict\n"
         "Config Dictionary->RBGroups[0][2] has an invalid entry: Group Dictionary->Name required key is missing"},
        {"<< /Order [(L) [(M) 3] /N] /ListMode /Some >>", false,
         "Config Dictionary->Order key is not a dictionary or array\nConfig Dictionary->Order key is not a dictonary\n"
         "Config Dictionary->Order key is not a dictionary or array\n"
         "Config Dictionary->ListMode value is invalid"},
        {"3", false, "Config Dictionary key is not a dictionary"},
        // A nested list's label is accepted only in first place.
        {"<< /Order [[(Label) (Other)]] >>", false, "Config Dictionary->Order key is not a dictonary"},
    };
    for (const Case& c : cases) {
        GLOB_Object obj = Parse(c.text, 0);
        std::string msg = c.isDefault ? Check(CPDF_OptContentConfig::ValidateDefault, obj)
                                      : Check(CPDF_OptContentConfig::Validate, obj);
        EXPECT_EQ(msg, c.message) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Properties and membership dictionaries.

TEST_F(CPDF_OptContentTest, PropertiesOfADocumentWithoutLayers) {
    // Get on a document without layers returns usable new properties but does not attach them;
    // IsPresent stays false until Store is called.
    CPDF_OptContentProperties p = CPDF_OptContentProperties::Get(doc);
    EXPECT_FALSE(CPDF_OptContentProperties::IsPresent(doc));
    EXPECT_EQ(p.GetObject().Get("OCGs").Length(), 0);
    EXPECT_EQ(p.GetObject().Get("D").CountKeys(), 0);
    // Asking for a group when there is no OCGs key yields a new unnamed group in the scratch
    // document and no exception. Changes to such a group do not reach the properties.
    CPDF_OptContentGroup fresh = CPDF_OptContentProperties(Parse("<< >>")).GetOCG(0);
    EXPECT_EQ(fresh.GetObject().GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_EQ(fresh.GetName(), "");
    p.SetConfigs({});
    EXPECT_FALSE(p.HasConfigs());
    // Unlike the optional Configs, OCGs is a required key, so an empty list is still written as an
    // entry.
    p.SetOCGs({});
    EXPECT_TRUE(p.GetObject().Known("OCGs"));
    CPDF_OptContentProperties::Store(p, doc);
    ASSERT_TRUE(CPDF_OptContentProperties::IsPresent(doc));
    EXPECT_EQ(doc.GetRoot().Get("OCProperties").GetImpl(), doc.GetImpl());

    EXPECT_EQ(Check(CPDF_OptContentProperties::Validate, doc.NewInteger(1)), "Properties Dictionaryis not a dict");
    EXPECT_EQ(Check(CPDF_OptContentProperties::Validate, Parse("<< >>")),
              "Properties Dictionary-> is missing required key: OCGs\nProperties Dictionary-> is missing required key: D");
    EXPECT_EQ(Check(CPDF_OptContentProperties::Validate, Parse("<< /OCGs [] /D /X >>")),
              "Properties Dictionary->D value must be a dictionary");
    // GetOCG validates the entry before wrapping it and puts its own key and index in front of the
    // group's message.
    CPDF_EXPECT_THROW_MSG(CPDF_OptContentProperties(Parse("<< /OCGs [<< /Type /OCG >>] >>")).GetOCG(0), 1128015,
                          "Error reading from key Properties Dictionary->OCGs(0) is invalid: Group Dictionary->Name required key is missing");
}

TEST_F(CPDF_OptContentTest, MembershipDictionaries) {
    CPDF_OptContentMembership m(doc);
    EXPECT_EQ(m.GetObject().CountKeys(), 1);
    // The policy is a default and not a stored value: the new dictionary has one key, and AnyOn is
    // what a missing P means.
    EXPECT_EQ(m.GetVisibilityPolicy(), CPDF_OCPolicyAnyOn);
    EXPECT_TRUE(m.GetOCGs().empty());
    CPDF_OptContentGroup g1("1", doc), g2("2", doc);
    // One group is stored directly under OCGs and two as an array. GetOCGs hides the difference
    // and returns a vector for both, so code that reads the raw key has to handle both forms.
    m.SetOCGs({g1});
    EXPECT_TRUE(iCPDF_IsSameObject(m.GetObject().Get("OCGs"), g1.GetObject()));
    EXPECT_EQ(m.GetOCGs().size(), 1u);
    m.SetOCGs({g1, g2});
    EXPECT_EQ(m.GetObject().Get("OCGs").Length(), 2);
    m.SetOCGs({});
    EXPECT_FALSE(m.HasOCGs());
    // A null handle as the value writes nothing, so no entry with a null value appears.
    m.SetKey("VE", GLOB_Object());
    EXPECT_FALSE(m.GetObject().Known("VE"));

    EXPECT_EQ(Check(CPDF_OptContentMembership::Validate, Parse("<< /Type /OCMD /P /Sometimes >>")),
              "Membership Dictionary-> P value is not a valid visibility policy: Sometimes");
    EXPECT_EQ(Check(CPDF_OptContentMembership::Validate,
                    Parse("<< /OCGs [<< /Type /OCG /Name (a) >> << /Type /OCG /Name (b) >>] >>")),
              "Membership Dictionary missing required key: Type");
    EXPECT_EQ(Check(CPDF_OptContentMembership::Validate, Parse("<< /Type /OCMD /OCGs 5 >>")),
              "Membership Dictionary->OCGs key must be a dictionary or an array.");
    // An explicit null counts as a missing OCGs, whereas the 5 above is refused for its type.
    EXPECT_EQ(Check(CPDF_OptContentMembership::Validate, Parse("<< /Type /OCMD /OCGs null >>")), "");
}

// ---------------------------------------------------------------------------
// A layered document built in memory.

TEST_F(CPDF_OptContentTest, LayeredDocumentReadsBackAsWritten) {
    CPDF_AddPages(doc, 1);
    CPDF_OptContentGroup in1("Input 1", doc), in2("Input 2", doc), out("Output", doc), disc("Discarded", doc);
    // The list holds pointers, so SetUsage is called on the four named groups themselves. Each
    // gets its own usage dictionary made inside the loop, so a later change to one group's usage
    // leaves the others alone.
    for (CPDF_OptContentGroup* g : {&in1, &in2, &out, &disc}) {
        CPDF_OptContentUsage u(doc);
        u.SetCreatorInfo("Merger", "Artwork");
        g->SetUsage(u);
    }
    CPDF_OptContentConfig config(doc);
    config.SetName("Merge");
    config.SetCreator("Merger");
    config.SetBaseState(CPDF_OCBaseStateON);
    // The lists agree with each other: out and disc share a radio-button group, in which at most
    // one should be on, so out goes to ON and disc to OFF.
    config.SetON({in1, in2, out});
    config.SetOFF({disc});
    config.SetLocked({disc});
    // The outer list holds the radio-button groups and the inner one the members, so this is one
    // group with two members.
    config.SetRBGroups({{out, disc}});
    config.SetAS({CPDF_OptContentAppUsage(CPDF_OCCategoryView, 1u << CPDF_OCCategoryView, doc)});
    GLOB_Object nested = doc.NewArray(3, false);
    nested.PutAt(0, doc.NewString("Inputs"));
    nested.PutAt(1, in1.GetObject());
    nested.PutAt(2, in2.GetObject());
    GLOB_Object order = doc.NewArray(3, false);
    order.PutAt(0, nested);
    order.PutAt(1, out.GetObject());
    order.PutAt(2, disc.GetObject());
    config.SetOrder(order);
    CPDF_OptContentProperties props({in1, in2, out, disc}, config, doc);
    // Store hangs the properties under OCProperties in the document's root. It has to come after
    // the configuration is complete, because the reading half below starts again from the
    // document.
    CPDF_OptContentProperties::Store(props, doc);

    std::string msg;
    EXPECT_TRUE(CPDF_OptContentProperties::Validate(doc.GetRoot().Get("OCProperties"), msg)) << msg;

    CPDF_OptContentProperties read = CPDF_OptContentProperties::Get(doc);
    // The set is built from the groups that were read back; its size of 4 shows that they are four
    // distinct objects.
    CPDF_OptContentGroupSet all(read.GetOCGs());
    ASSERT_EQ(all.size(), 4u);
    CPDF_OptContentConfig d = read.GetDefaultConfig();
    EXPECT_EQ(d.GetName(), "Merge");
    EXPECT_EQ(d.GetCreator(), "Merger");
    EXPECT_EQ(d.GetBaseState(), CPDF_OCBaseStateON);
    EXPECT_EQ(d.GetON().size(), 3u);
    ASSERT_EQ(d.GetOFF().size(), 1u);
    EXPECT_EQ(d.GetOFF()[0].GetName(), "Discarded");
    EXPECT_EQ(d.GetLocked()[0].GetName(), "Discarded");
    ASSERT_EQ(d.GetRBGroups().size(), 1u);
    EXPECT_EQ(d.GetRBGroups()[0][0].GetName(), "Output");
    EXPECT_EQ(d.GetAS()[0].GetEvent(), CPDF_OCCategoryView);
    GLOB_Object o = d.GetOrder();
    EXPECT_EQ(o.GetAt(0).GetAt(0).GetString(), "Inputs");
    // Index 2 of the nested list is the second input, since index 0 holds the label "Inputs".
    EXPECT_EQ(CPDF_OptContentGroup(o.GetAt(0).GetAt(2)).GetName(), "Input 2");
    // The order array must refer to the same objects as the OCGs list; equal copies would not be
    // found in the set.
    EXPECT_TRUE(all.Contains(o.GetAt(2)));
    for (const CPDF_OptContentGroup& g : read.GetOCGs())
        EXPECT_EQ(g.GetUsage().GetCreatorInfoSubtype(), "Artwork");

    std::ostringstream dump;
    dump << read;
    // rfind with position 0 can match only at the start, so this tests that the dump begins with
    // the header.
    EXPECT_EQ(dump.str().rfind("\n******* CPDF_OptContentProperties *********\nDefault... ", 0), 0u);
    EXPECT_NE(dump.str().find("Name        : Merge\n"), std::string::npos);
    EXPECT_NE(dump.str().find("Radio OCGs... \n******* CPDF_OptContentRBGroup Vector *********\nEntry: 0"), std::string::npos);
}

}  // namespace
