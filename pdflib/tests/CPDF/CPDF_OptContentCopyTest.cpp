/*
 * Tests how references to optional content, the layers of a PDF, are carried from one document to
 * another. A group that matches one listed in the target is replaced by the target's own, and a
 * target without layers takes over the source's whole properties. Memberships are mapped group by
 * group, and resources are rewritten in place, down through nested forms. Most tests first give
 * both documents their layers, then copy, and compare object identity rather than content, because
 * an equal duplicate would be a separate layer.
 */
#include "CPDF/CPDF_OptContentCopy.h"

#include "CPDF/CPDF_OptContentGroupSet.h"
#include "CPDF/CPDF_OptContentMembership.h"
#include "CPDF/CPDF_OptContentProperties.h"
#include "CPDF/iCPDF_Util.h"
#include "CPDF_ViewTestUtil.h"

namespace {

struct CPDF_OptContentCopyTest : ::testing::Test {
    CPDF_Doc src = CPDF_NewTestDoc();
    CPDF_Doc dst = CPDF_NewTestDoc();

    // Gives the document layers with these names, all listed in /OCGs.
    static std::vector<CPDF_OptContentGroup> Layers(CPDF_Doc& doc, const std::vector<std::string>& names) {
        std::vector<CPDF_OptContentGroup> groups;
        for (const std::string& n : names) groups.emplace_back(n, doc);
        // The groups must exist before the properties that list them are built and stored. The
        // returned vector keeps the order of the names, so tests can address groups by index.
        CPDF_OptContentProperties::Store(CPDF_OptContentProperties(groups, CPDF_OptContentConfig(doc), doc), doc);
        return groups;
    }
    static size_t ListedCount(const GLOB_Doc& doc) { return CPDF_OptContentProperties::Get(doc).GetOCGs().size(); }
};

TEST_F(CPDF_OptContentCopyTest, GroupReusesAnEqualListedGroup) {
    auto srcGroups = Layers(src, {"A", "B"});
    auto dstGroups = Layers(dst, {"X", "B"});
    GLOB_Object result = CPDF_CopyOCReference(src, srcGroups[1].GetObject(), dst);
    // Group B has index 1 in both documents, and the result must be the target's own object. The
    // list staying at two shows that nothing was added.
    EXPECT_TRUE(iCPDF_IsSameObject(result, dstGroups[1].GetObject()));
    EXPECT_EQ(ListedCount(dst), 2u);

    // A group the target does not list comes back as a plain, unlisted copy.
    GLOB_Object copy = CPDF_CopyOCReference(src, srcGroups[0].GetObject(), dst);
    // The copy has to belong to the target document, although that document's /OCGs does not list
    // it.
    EXPECT_EQ(copy.GetImpl(), dst.GetImpl());
    EXPECT_EQ(CPDF_OptContentGroup(copy).GetName(), "A");
    EXPECT_FALSE(CPDF_OptContentGroupSet(CPDF_OptContentProperties::Get(dst).GetOCGs()).Contains(copy));
}

TEST_F(CPDF_OptContentCopyTest, TargetWithoutLayersTakesTheWholeProperties) {
    auto srcGroups = Layers(src, {"A", "B"});
    GLOB_Object result = CPDF_CopyOCReference(src, srcGroups[0].GetObject(), dst);
    ASSERT_TRUE(CPDF_OptContentProperties::IsPresent(dst));
    // Only A was asked for, yet both groups arrive, since the properties are copied as a whole.
    EXPECT_EQ(ListedCount(dst), 2u);
    EXPECT_TRUE(CPDF_OptContentGroupSet(CPDF_OptContentProperties::Get(dst).GetOCGs()).Contains(result));
    // The second group reuses what came over with the first.
    GLOB_Object second = CPDF_CopyOCReference(src, srcGroups[1].GetObject(), dst);
    EXPECT_TRUE(CPDF_OptContentGroupSet(CPDF_OptContentProperties::Get(dst).GetOCGs()).Contains(second));
    EXPECT_EQ(ListedCount(dst), 2u);
}

TEST_F(CPDF_OptContentCopyTest, MembershipGroupsAreMappedInOrder) {
    auto srcGroups = Layers(src, {"A", "B"});
    // The target lists the names in reverse, so mapping by position instead of by group would
    // fail: source A, at index 0, must become target index 1.
    auto dstGroups = Layers(dst, {"B", "A"});
    CPDF_OptContentMembership m(src);
    m.SetOCGs({srcGroups[0], srcGroups[1]});
    m.SetVisibilityPolicy(CPDF_OCPolicyAllOn);
    CPDF_OptContentMembership copy(CPDF_CopyOCReference(src, m.GetObject(), dst));
    auto groups = copy.GetOCGs();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(iCPDF_IsSameObject(groups[0].GetObject(), dstGroups[1].GetObject()));
    EXPECT_TRUE(iCPDF_IsSameObject(groups[1].GetObject(), dstGroups[0].GetObject()));
    EXPECT_EQ(copy.GetVisibilityPolicy(), CPDF_OCPolicyAllOn);

    m.SetOCGs({srcGroups[1]});
    CPDF_OptContentMembership single(CPDF_CopyOCReference(src, m.GetObject(), dst));
    // With a single group, /OCGs holds the group itself and not an array of one, and the copy
    // keeps that form.
    EXPECT_TRUE(iCPDF_IsSameObject(single.GetObject().Get("OCGs"), dstGroups[0].GetObject()));

    // A dictionary that is neither a group nor a membership is simply copied into the target.
    GLOB_Object other = src.ParseObject("<< /Type /Span /X 1 >>", 1);
    GLOB_Object plain = CPDF_CopyOCReference(src, other, dst);
    EXPECT_EQ(plain.GetImpl(), dst.GetImpl());
    EXPECT_EQ(plain.Get("X").GetInteger(), 1);
}

TEST_F(CPDF_OptContentCopyTest, ResourcesAreRewrittenAndAsked) {
    auto dstGroups = Layers(dst, {"A"});
    // Resources in the target whose form holds a copy of the group.
    GLOB_Object resources = dst.ParseObject(
        "<< /XObject << /F1 << /Subtype /Form /Resources << /Properties << /oc1 << /Type /OCG /Name (A) >> >> >> >> "
        ">> >>", 1);
    GLOB_Object formDict = resources.Get("XObject").Get("F1");
    // A form must be a stream, which the parsed text cannot supply, so one is made from the parsed
    // dictionary and put in its place under F1.
    GLOB_Object form = dst.NewStream(GLOB_StreamData(std::string("q Q")), formDict);
    resources.Get("XObject").PutKey("F1", form);
    CPDF_ResourcesDict res(resources);
    EXPECT_TRUE(CPDF_UsesOptionalContent(res));
    CPDF_CopyResourcesOCReferences(src, res);
    // Read through the form created above, which shows that the nested resources were changed in
    // place.
    GLOB_Object mapped = form.GetStreamDict().Get("Resources").Get("Properties").Get("oc1");
    EXPECT_TRUE(iCPDF_IsSameObject(mapped, dstGroups[0].GetObject()));

    // A /Properties entry of another type does not count as optional content.
    EXPECT_FALSE(CPDF_UsesOptionalContent(CPDF_ResourcesDict(dst.ParseObject("<< /Properties << /P << /Type /X >> >> >>", 1))));
}

TEST_F(CPDF_OptContentCopyTest, ResourcesThatReachThemselvesEnd) {
    // A form whose resources list the form itself.
    GLOB_Object resources = dst.ParseObject("<< /XObject << >> >>", 1);
    GLOB_Object formDict = dst.ParseObject("<< /Subtype /Form >>", 0);
    formDict.PutKey("Resources", resources);
    GLOB_Object form = dst.NewStream(GLOB_StreamData(std::string("")), formDict);
    // Closes the first loop: resources to form F and back to the same resources. The pattern below
    // adds a second loop through /Pattern.
    resources.Get("XObject").PutKey("F", form);
    GLOB_Object pattern = dst.ParseObject("<< /PatternType 1 >>", 1);
    pattern.PutKey("Resources", resources);
    resources.PutKey("Pattern", dst.ParseObject("<< >>", 0));
    resources.Get("Pattern").PutKey("P", pattern);
    CPDF_ResourcesDict res(resources);
    // No group can be reached, so the walk has to exhaust both loops before it can answer false.
    // For the copy that follows, returning at all is the check.
    EXPECT_FALSE(CPDF_UsesOptionalContent(res));
    CPDF_CopyResourcesOCReferences(src, res);
}

TEST_F(CPDF_OptContentCopyTest, PageCopyReusesTheTargetsGroups) {
    CPDF_AddPages(src, 1);
    CPDF_AddPages(dst, 1);
    auto srcGroups = Layers(src, {"Layer"});
    auto dstGroups = Layers(dst, {"Layer"});
    CPDF_Page page = src.GetPage(0);
    GLOB_Object resources = src.ParseObject("<< /Properties << >> >>", 1);
    resources.Get("Properties").PutKey("oc", srcGroups[0].GetObject());
    page.GetObject().PutKey("Resources", resources);
    // The page's resources refer to the source's group, and the page copy has to redirect that
    // reference to the target's group without listing another one.
    CPDF_Page copy = dst.InsertPageCopy(page, 1, true);
    GLOB_Object oc = copy.GetObject().Get("Resources").Get("Properties").Get("oc");
    EXPECT_TRUE(iCPDF_IsSameObject(oc, dstGroups[0].GetObject()));
    EXPECT_EQ(ListedCount(dst), 1u);
}

}  // namespace
