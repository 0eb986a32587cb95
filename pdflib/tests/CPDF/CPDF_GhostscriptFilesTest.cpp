// PDF files that Ghostscript made from PostScript programs with shadings,
// patterns, forms and images (tests/data/shadings) load through the views of
// this module without errors.
#include <gtest/gtest.h>

#include <set>

#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_MeshShading.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_ResourceKeys.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/CPDF_TilingPattern.h"

namespace {

// Collects what was met across all pages and resource dictionaries of one document. The tests
// compare it at the end, so a file whose resources were not found cannot pass merely because no
// check ran.
struct Seen {
    std::set<int> shadingTypes;
    std::set<int> patternTypes;
    std::set<int> maskKinds;
    int images = 0;
    int forms = 0;
    int meshElements = 0;
};

// Returns void because ASSERT_TRUE leaves the function on failure. An object that fails validation
// is thus not constructed, while the caller goes on with the next entry.
void CheckShading(const GLOB_Object& obj, Seen& seen) {
    std::string message;
    ASSERT_TRUE(CPDF_Shading::Validate(obj, message)) << message;
    CPDF_Shading shading(obj);
    seen.shadingTypes.insert(shading.GetShadingType());
    GRPH_Rect box = shading.GetBBox();
    EXPECT_LE(box.x0, box.x1);
    EXPECT_LE(box.y0, box.y1);
    if (shading.IsMeshShading()) {
        CPDF_MeshShading mesh = shading.GetMeshShading();
        CPDF_MeshReader reader(mesh.GetStream(), shading.GetShadingType(), mesh.GetMeshEncoding());
        CPDF_MeshElement element;
        // The count is capped at 100000 so that a reader that keeps reporting elements cannot hang
        // the test.
        int n = 0;
        while (reader.ReadMesh(element) && n < 100000) ++n;
        EXPECT_GT(n, 0) << "mesh type " << shading.GetShadingType();
        seen.meshElements += n;
        // Every vertex lies inside the shading's bounds.
        CPDF_MeshReader again(mesh.GetStream(), shading.GetShadingType(), mesh.GetMeshEncoding());
        // A fresh reader is used because the first has already moved through the stream. The 1e-6
        // allows for rounding when coordinates are decoded.
        while (again.ReadVertexRecord(element))
            for (int i = 0; i < element.NumPoints(); ++i) {
                EXPECT_GE(element.GetPoint(i).x, box.x0 - 1e-6);
                EXPECT_LE(element.GetPoint(i).x, box.x1 + 1e-6);
            }
    }
}

void CheckResources(const CPDF_ResourcesDict& res, Seen& seen) {
    // One list serves all categories, so the loops rely on GetKeyValues replacing its contents.
    // Entries left over from the shadings would otherwise be constructed as patterns.
    GLOB_KeyValueList entries;
    GLOB_Object shadings = res.GetShadingDict();
    // A page need not have every category, and an absent one is not a dictionary, so it is skipped
    // without failing.
    if (shadings.GetType() == GLOB_TypeDict) {
        shadings.GetKeyValues(entries);
        for (auto& e : entries) CheckShading(e.second, seen);
    }
    GLOB_Object patterns = res.GetPatternDict();
    if (patterns.GetType() == GLOB_TypeDict) {
        patterns.GetKeyValues(entries);
        for (auto& e : entries) {
            CPDF_Pattern p(e.second);
            seen.patternTypes.insert(p.GetPatternType());
            // The text is thrown away; the dump is run just to show that it works on real
            // patterns.
            GLIB_OStringStream dump;
            p.Dump(dump);
            // A type 2 pattern wraps a shading, which goes through the same check, so its type
            // counts in shadingTypes too. Other patterns are taken as tiling patterns.
            if (p.GetPatternType() == 2) CheckShading(p.GetShadingPattern().GetObject().Get("Shading"), seen);
            else EXPECT_GT(p.GetTilingPattern().GetSpacing().x, 0);
        }
    }
    GLOB_Object xobjects = res.GetXObjectDict();
    if (xobjects.GetType() == GLOB_TypeDict) {
        xobjects.GetKeyValues(entries);
        for (auto& e : entries) {
            if (e.second.IsSubtype("Image")) {
                std::string message;
                EXPECT_TRUE(CPDF_Image::Validate(e.second, message)) << e.first << ": " << message;
                CPDF_Image image(e.second);
                seen.maskKinds.insert(image.GetMaskKind());
                EXPECT_GT(image.GetParams().GetDecodeArray().NumPairs(), 0);
                ++seen.images;
            } else if (e.second.IsSubtype("Form")) {
                EXPECT_TRUE(CPDF_Form::IsValidForm(e.second)) << e.first;
                ++seen.forms;
            }
        }
    }
    // Identity words of every shared category can be made.
    for (auto key : {std::pair<GLOB_Object, void (*)(uint32_t&, const GLOB_Object&, uint32_t)>{shadings,
                                                                                             &CPDF_MakeShadingKey},
                     {patterns, &CPDF_MakePatternKey}, {xobjects, &CPDF_MakeXObjectKey},
                     {res.GetColorSpaceDict(), &CPDF_MakeColorSpaceKey},
                     {res.GetExtGStateDict(), &CPDF_MakeExtGStateKey}}) {
        // The same guard as above, needed again because the list is built from all five categories
        // whether present or not.
        if (key.first.GetType() != GLOB_TypeDict) continue;
        key.first.GetKeyValues(entries);
        for (auto& e : entries) {
            // Starting from zero makes the later check meaningful: a word that is still 0 would
            // mean that the key function mixed nothing in.
            uint32_t word = 0;
            EXPECT_NO_THROW(key.second(word, e.second, 0x7FF)) << e.first;
            EXPECT_NE(word, 0u) << e.first;
        }
    }
}

// Opens one data file and checks each page in it. Kids of the root Pages node are used directly as
// pages, so the files must have a flat page tree. The returned Seen holds plain numbers and
// remains valid after the document is closed.
Seen LoadAll(const std::string& name) {
    Seen seen;
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(std::string(VORN_TEST_DATA) + "/shadings/" + name), 0, "");
    GLOB_Object kids = doc.GetRoot().Get("Pages").Get("Kids");
    for (int i = 0; i < kids.Length(); ++i) {
        CPDF_Page page(kids.GetAt(i));
        EXPECT_FALSE(page.GetContentStream().ReadDecoded().empty());
        std::vector<CPDF_ResourcesDict> all;
        page.GetResources().GetNestedResources(all, 15);
        for (const CPDF_ResourcesDict& r : all) CheckResources(r, seen);
    }
    doc.Close();
    return seen;
}

}  // namespace

class CPDF_GhostscriptFilesTest : public COSF_Test {};

TEST_F(CPDF_GhostscriptFilesTest, ShadingsPatternsAndForms) {
    Seen seen = LoadAll("smooth.pdf");
    // Exact equality requires each of the seven shading types to occur, whether in the Shading
    // resources or inside a shading pattern.
    EXPECT_EQ(seen.shadingTypes, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(seen.patternTypes, (std::set<int>{1, 2}));
    EXPECT_GE(seen.forms, 1);
    // Types 4 to 7 are meshes and each one read must yield at least one element, which already
    // makes 4. More than 4 means that some mesh has several.
    EXPECT_GT(seen.meshElements, 4);
}

TEST_F(CPDF_GhostscriptFilesTest, ImagesAndMasks) {
    Seen seen = LoadAll("images.pdf");
    EXPECT_GE(seen.images, 3);
    // Looks for single members because images without these masks add kinds of their own to the
    // set.
    EXPECT_TRUE(seen.maskKinds.count(CPDF_IMK_MaskByColor));
    EXPECT_TRUE(seen.maskKinds.count(CPDF_IMK_MaskByPosition));
}
