// The processor cores of images, masks, shadings and fills: their inks,
// averages and colours at a point, the sample pipeline, the mask bitmaps and
// the trap elements they write; and pages with images, masks and shadings
// built into the engine, by hand and by Ghostscript.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_InlineImageElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_IntervalSet.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_SharedCopies.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_StreamData.h"
#include "FILT/FILT_FilterPipe.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_ImageInput.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/iTENG_FillProcessorCore.h"
#include "TENG/iTENG_ImageProcessorCore.h"
#include "TENG/iTENG_MaskProcessorCore.h"
#include "TENG/iTENG_ShadingProcessorCore.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_MaskStreams.h"

namespace {

// The order fixes the indices used below: 0 is Cyan, 1 Magenta, 2 Yellow and 3 Black, so inks[3]
// is Black wherever these names come first. Tests with more inks append theirs, so the first spot
// ink gets index 4.
const std::vector<std::string> kProcessInks = {"Cyan", "Magenta", "Yellow", "Black"};

// The cores take names, colour spaces and colours as lists that run side by side, one entry per
// ink, so n here has to be the number of names passed along with it.
std::vector<CPDF_ColorSpace> PcCmykSpaces(std::size_t n) {
    return std::vector<CPDF_ColorSpace>(n, CPDF_ColorSpace::DeviceCMYK());
}

// Colours repeat after four inks: ink i gets full strength of CMYK component i % 4. With nine
// inks, ink 4 is coloured like Cyan again and ink 8 once more. Inks are told apart by name and
// index, not by colour.
std::vector<CPDF_Color> PcInkColours(std::size_t n) {
    std::vector<CPDF_Color> out;
    for (std::size_t i = 0; i < n; ++i) {
        // SetZero comes before the one component is set, so the other three components are 0 by an
        // explicit step and not by what the constructor leaves.
        CPDF_Color c(4);
        c.SetZero();
        c.SetComponent(static_cast<int>(i % 4), 1.0);
        out.push_back(c);
    }
    return out;
}

// Marks all n inks as in use at one tint. Tests that want some inks left out of a trap start from
// default entries and fill in single ones instead.
TENG_ColourEntries PcTrapInks(std::size_t n, double tint) {
    return TENG_ColourEntries(n, TENG_InkValue{tint, TPDF_TrapInk::kInUse, 0});
}

// The helpers build the small documents that the cores read. Document and resources belong to the
// fixture object, which GoogleTest makes anew for each test, so keys that one test puts into the
// resources do not reach the next.
class ProcessorCoreTest : public ::testing::Test {
protected:
    GLOB_Object Obj(const std::string& text) { return m_doc.ParseObject(text); }
    // ImageElement calls this at the moment it makes an element, so tests put their entries into
    // m_resources first and build the element afterwards.
    CPDF_ResourcesDict Resources() { return CPDF_ResourcesDict(m_resources); }
    // An axial shading along x from 0 to 100.
    CPDF_Shading Axial(const CPDF_ColorSpace& cs, const std::vector<double>& c0, const std::vector<double>& c1) {
        // Exponent 1 makes the function linear, so the parameter at x is x / 100 and each
        // component is c0 + x / 100 * (c1 - c0). With c0 = 0 and c1 = 1 the tint at x = 50 is 0.5,
        // which the expected values below rely on.
        CPDF_ExpInterpFunction f(m_doc, c0, c1, 1.0, CPDF_IntervalSet());
        return CPDF_Shading(CPDF_AxialShading(m_doc, cs, f.GetObject(), GRPH_Point(0, 0), GRPH_Point(100, 0)));
    }
    // A shading itself has no edges here, so the clip is what bounds the area that a shading core
    // averages over.
    CPDF_GraphicsState ClippedState(double x0, double y0, double x1, double y1) {
        CPDF_GraphicsState gs;
        gs.AddClipPath(TENG_RectPath(x0, y0, x1, y1));
        return gs;
    }
    // The bytes are stored as given. Where the dictionary names no filter they are the samples
    // themselves, row by row from the top, with each row padded to a whole byte as PDF asks.
    GLOB_Object Image(const std::string& dict, const std::string& bytes) {
        return m_doc.NewStream(GLOB_StreamData(bytes), Obj(dict));
    }
    // PDF paints an image into the unit square, which the matrix then carries to the page; the
    // first sample row lies at the top, near y = 1. The image cores are asked for inks in that
    // unit square, so (0.1, 0.5) is a tenth of the way across, whatever the matrix is.
    CPDE_Element ImageElement(const GLOB_Object& image, const GRPH_Matrix& ctm) {
        CPDF_GraphicsState gs;
        gs.SetCTM(ctm);
        return CPDE_Element::MakeImageXObject("Im1", image, gs, CPDF_MarksList(), Resources());
    }
    // This has to stay declared before m_resources, whose initialiser calls it: members are
    // initialised in the order of their declaration.
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object m_resources = m_doc.NewDict(4, true);
};

}  // namespace

// ---- shading core ----

TEST_F(ProcessorCoreTest, AxialCmykShadingGivesItsBlackAlongTheAxisAndBeyond) {
    const CPDF_Shading s = Axial(CPDF_ColorSpace::DeviceCMYK(), {0, 0, 0, 0}, {0, 0, 0, 1});
    ASSERT_TRUE(IsShadingSupported(s));
    // The clip covers exactly the axis, x from 0 to 100, so the average further down is the mean
    // of the whole ramp.
    iTENG_ShadingProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4), s, ClippedState(0, 0, 100, 50),
                                    GRPH_Matrix(), 100.0);
    TENG_ColourEntries inks;
    core.GetInksAt(GRPH_Point(50, 10), inks);
    ASSERT_EQ(inks.size(), 4u);
    EXPECT_NEAR(inks[3].tint, 0.5, 1e-9);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(inks[static_cast<std::size_t>(i)].tint, 0.0, 1e-9);
    // Points past either end take the colour of that end: x = 150 would be parameter 1.5 and gives
    // 1, and x = -20 gives 0. The y value has no influence because the axis runs along x.
    core.GetInksAt(GRPH_Point(150, 10), inks);
    EXPECT_NEAR(inks[3].tint, 1.0, 1e-9);
    core.GetInksAt(GRPH_Point(-20, 10), inks);
    EXPECT_NEAR(inks[3].tint, 0.0, 1e-9);
    // The average over the clip (x 0..100): the mean of 20 evenly spaced samples.
    core.GetAverageInks(inks);
    EXPECT_NEAR(inks[3].tint, 0.5, 1e-9);
    EXPECT_EQ(core.GetElementType(), 8);
}

// Two spaces without a component per process ink. Gray counts light, so Black is 1 - gray: the
// ramp from gray 1 to gray 0 gives Black 0 at x = 0 and 1 at x = 100. The single tint of /All goes
// to all four inks alike.
TEST_F(ProcessorCoreTest, GrayAndAllShadingsMapTheirComponentOntoTheInks) {
    const CPDF_Shading gray = Axial(CPDF_ColorSpace::DeviceGray(), {1}, {0});
    iTENG_ShadingProcessorCore g(kProcessInks, PcCmykSpaces(4), PcInkColours(4), gray, ClippedState(0, 0, 100, 10),
                                 GRPH_Matrix(), 100.0);
    TENG_ColourEntries inks;
    g.GetInksAt(GRPH_Point(0, 0), inks);
    EXPECT_NEAR(inks[3].tint, 0.0, 1e-9);
    g.GetInksAt(GRPH_Point(100, 0), inks);
    EXPECT_NEAR(inks[3].tint, 1.0, 1e-9);
    const CPDF_ColorSpace all(Obj("[/Separation /All /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                                  "/C1 [1 1 1 1] /N 1 >>]"));
    const CPDF_Shading s = Axial(all, {0}, {1});
    iTENG_ShadingProcessorCore a(kProcessInks, PcCmykSpaces(4), PcInkColours(4), s, ClippedState(0, 0, 100, 10),
                                 GRPH_Matrix(), 100.0);
    // x = 25 on the axis of 100 is parameter 0.25, and the tint equals the parameter.
    a.GetInksAt(GRPH_Point(25, 0), inks);
    for (const TENG_InkValue& v : inks) EXPECT_NEAR(v.tint, 0.25, 1e-9);
}

TEST_F(ProcessorCoreTest, ShadingSupportNeedsNestedCirclesAndInterpolatingFunctions) {
    const GLOB_Object f2 = Obj("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>");
    // One circle must hold the other. Here the centres are 5 apart and the radii differ by 50, so
    // the start circle lies inside. In the second pair the centres are 100 apart while the radii
    // differ by 10, so neither circle holds the other.
    const CPDF_Shading nested(CPDF_RadialShading(m_doc, CPDF_ColorSpace::DeviceCMYK(), f2, GRPH_Point(0, 0), 0,
                                                 GRPH_Point(5, 0), 50));
    const CPDF_Shading apart(CPDF_RadialShading(m_doc, CPDF_ColorSpace::DeviceCMYK(), f2, GRPH_Point(0, 0), 10,
                                                GRPH_Point(100, 0), 20));
    EXPECT_TRUE(IsShadingSupported(nested));
    EXPECT_FALSE(IsShadingSupported(apart));
    // The calculator code moves its input t on top of three zeros and returns 0 0 0 t, the same
    // Black ramp as f2. The refusal below therefore comes from the kind of function and not from
    // the colours it makes.
    const GLOB_Object f4 = m_doc.NewStream(GLOB_StreamData("{ 0 0 0 4 -1 roll }"),
                                           Obj("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>"));
    const CPDF_Shading calc(
        CPDF_AxialShading(m_doc, CPDF_ColorSpace::DeviceCMYK(), f4, GRPH_Point(0, 0), GRPH_Point(1, 0)));
    EXPECT_FALSE(IsShadingSupported(calc));
    // Radial parameter: the start circle (radius 0 at the centre) to the end circle of radius 50.
    iTENG_ShadingProcessorCore r(kProcessInks, PcCmykSpaces(4), PcInkColours(4), nested, ClippedState(-50, -50, 50, 50),
                                 GRPH_Matrix(), 100.0);
    // At parameter s the circle has its centre at (5s, 0) and radius 50s. The origin is the start
    // circle itself, s = 0. The point (55, 0) is the rightmost point of the end circle, since 5s +
    // 50s = 55 gives s = 1.
    EXPECT_NEAR(r.AxisParameter(0, 0), 0.0, 1e-9);
    EXPECT_NEAR(r.AxisParameter(55, 0), 1.0, 1e-9);
}

// The inks of a trap are split into groups of at most eight. Ten inks that all follow the shading
// give 8 + 2, hence two shading elements.
TEST_F(ProcessorCoreTest, ShadingTrapsAreShadingsPerEightInksWithZeroWeightsFlat) {
    // Ten inks; the DeviceN shading paints all ten.
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("Spot" + std::to_string(i));
    std::string colorants;
    for (const std::string& n : names) colorants += "/" + n + " ";
    const CPDF_ColorSpace dn(Obj("[/DeviceN [" + colorants + "] /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                                 "/C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>]"));
    const std::vector<double> zero(10, 0.0), one(10, 1.0);
    const CPDF_Shading s = Axial(dn, zero, one);
    iTENG_ShadingProcessorCore core(names, PcCmykSpaces(10), PcInkColours(10), s, ClippedState(0, 0, 100, 10),
                                    GRPH_Matrix(), 100.0);
    CPDF_ResourcesDict res = Resources();
    TENG_ElementList out;
    // With no weights given, all ten inks follow the shading, and no flat part is written.
    core.WriteTrap(TENG_RectPath(10, 0, 20, 10), GRPH_Point(0, 0), 0, 0, PcTrapInks(10, 0.3), nullptr, res, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Type(), CPDE_ShadingType);
    EXPECT_EQ(out[1].Type(), CPDE_ShadingType);
    // Weight 0 for one ink: it is written flat first.
    CPDF_Color weights(10);
    // Ink 0 with weight 0 leaves the shading and becomes a flat path in its own Separation space.
    // The other nine split into 8 + 1, so there are three elements.
    for (int i = 0; i < 10; ++i) weights.SetComponent(i, i == 0 ? 0.0 : 1.0);
    core.WriteTrap(TENG_RectPath(10, 0, 20, 10), GRPH_Point(0, 0), 0, 0, PcTrapInks(10, 0.3), &weights, res, out);
    // The list held two elements before this call and holds three after it, not five: WriteTrap
    // replaces what the list contained.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Type(), CPDE_PathType);
    EXPECT_EQ(out[0].GraphicsState().GetFillColorSpace().GetType(), CPDF_CST_Separation);
}

// ---- base and fill core ----

// The resources of two pages of one document get the ink space of the same
// inks and colours: one object for both while the document shares what it
// copies, one each otherwise; other colours make another space.
TEST_F(ProcessorCoreTest, InkSpacesOfTheSameInksAreOneObjectWhileTheDocumentShares) {
    const std::vector<std::string> names = {"Cyan", "Spot"};
    const std::vector<CPDF_Color> colours = PcInkColours(2);
    std::vector<CPDF_Color> other = colours;
    // Ink 1 changes from (0, 1, 0, 0) to (0.5, 1, 0, 0) while the names stay the same, so the
    // third space below differs from the first in its colours alone.
    other[1].SetComponent(0, 0.5);
    for (bool sharing : {true, false}) {
        SCOPED_TRACE(sharing ? "sharing" : "not sharing");
        // Sharing lasts as long as this object lives. It is declared inside the loop so that the
        // scope of the first round is gone before the round without sharing begins.
        std::unique_ptr<GLOB_SharedCopies> scope;
        if (sharing) scope = std::make_unique<GLOB_SharedCopies>(m_doc);
        // Three dictionaries stand for the resources of three pages. A single one would not do,
        // because a space already entered there could be found again without any sharing by the
        // document.
        CPDF_ResourcesDict first(m_doc.NewDict(1, true)), second(m_doc.NewDict(1, true)),
            third(m_doc.NewDict(1, true));
        const GLOB_Object a = iTENG_ProcessorCoreBase::CreateInkColorSpace(names, colours, first).GetObject(&m_doc);
        const GLOB_Object b = iTENG_ProcessorCoreBase::CreateInkColorSpace(names, colours, second).GetObject(&m_doc);
        const GLOB_Object c = iTENG_ProcessorCoreBase::CreateInkColorSpace(names, other, third).GetObject(&m_doc);
        ASSERT_TRUE(a.IsIndirect());
        // Compared with the flag and not just expected to be equal, so the round without sharing
        // demands two different objects.
        EXPECT_EQ(a.GetObjectID() == b.GetObjectID(), sharing);
        EXPECT_FALSE(c.GetObjectID() == a.GetObjectID());
        EXPECT_EQ(CPDF_ColorSpace(b).GetColorants(), names);
        // Each dictionary holds its own entry for the space, even when the object behind two
        // entries is the same one.
        for (CPDF_ResourcesDict* r : {&first, &second, &third}) EXPECT_EQ(r->GetColorSpaceDict().CountKeys(), 1);
    }
}

// Follows nine inks through the flat fill: the first eight share one DeviceN space and the ninth,
// Spot4 at index 8, gets a Separation. The order of the elements follows the order of the inks.
TEST_F(ProcessorCoreTest, NineInksGiveADeviceNOfEightThenASeparation) {
    std::vector<std::string> names = kProcessInks;
    for (int i = 0; i < 5; ++i) names.push_back("Spot" + std::to_string(i));
    CPDF_GraphicsState gs;
    gs.SetFillColorSpace(CPDF_ColorSpace::DeviceCMYK());
    CPDF_Color black(4);
    black.SetZero();
    black.SetComponent(3, 1.0);
    gs.SetFillColor(black);
    // The core takes its tints from the fill colour space and fill colour of the graphics state,
    // so both are set before it is built.
    iTENG_FillProcessorCore core(names, PcCmykSpaces(9), PcInkColours(9), gs);
    TENG_ColourEntries inks;
    core.GetInks(inks);
    ASSERT_EQ(inks.size(), 9u);
    EXPECT_NEAR(inks[3].tint, 1.0, 1e-9);
    EXPECT_TRUE(inks[3].InUse());
    CPDF_ResourcesDict res = Resources();
    TENG_ElementList out;
    core.WriteTrap(TENG_RectPath(0, 0, 10, 5), GRPH_Point(0, 0), 0, 0, PcTrapInks(9, 0.5), nullptr, res, out);
    ASSERT_EQ(out.size(), 2u);
    const CPDF_ColorSpace first = out[0].GraphicsState().GetFillColorSpace();
    const CPDF_ColorSpace second = out[1].GraphicsState().GetFillColorSpace();
    EXPECT_EQ(first.GetType(), CPDF_CST_DeviceN);
    EXPECT_EQ(first.NumComponents(), 8);
    EXPECT_EQ(second.GetType(), CPDF_CST_Separation);
    EXPECT_EQ(second.GetColorants(), std::vector<std::string>{"Spot4"});
    // The fill's own Black replaces the trap tint; other inks keep 0.5.
    EXPECT_NEAR(out[0].GraphicsState().GetFillColor().GetComponent(3), 1.0, 1e-9);
    EXPECT_NEAR(out[0].GraphicsState().GetFillColor().GetComponent(4), 0.5, 1e-9);
    // Overprint is what lets the two elements lie on each other: each paints its own inks and must
    // not knock out those of the other. The clip checked next carries the outline of the trap.
    EXPECT_TRUE(out[0].GraphicsState().GetFillOverprint());
    EXPECT_EQ(out[0].GraphicsState().GetClipPathList().Count(), 1u);
    // The unit square lands on the trap's box.
    EXPECT_EQ(out[0].GraphicsState().GetCTM(), GRPH_Matrix(10, 0, 0, 5, 0, 0));
    // One entry for the DeviceN space and one for the Separation.
    EXPECT_EQ(res.GetColorSpaceDict().CountKeys(), 2);
    // A second trap with the same inks finds both spaces.
    core.WriteTrap(TENG_RectPath(20, 0, 30, 5), GRPH_Point(0, 0), 0, 0, PcTrapInks(9, 0.5), nullptr, res, out);
    EXPECT_EQ(res.GetColorSpaceDict().CountKeys(), 2);
    // No painted ink, no element.
    core.WriteTrap(TENG_RectPath(20, 0, 30, 5), GRPH_Point(0, 0), 0, 0, PcTrapInks(9, 0.0).size() ? TENG_ColourEntries(9)
                                                                                                   : TENG_ColourEntries(),
                   nullptr, res, out);
    // The condition inside the call above holds, since the size is 9, so nine default entries are
    // passed. That the list is empty afterwards also shows that the elements of the previous trap
    // are removed when nothing new is written.
    EXPECT_TRUE(out.empty());
    // More than eight names at once are refused.
    try {
        // Eight is the limit that WriteTrap keeps by grouping; this calls the maker of the space
        // directly with nine names to reach its own check.
        iTENG_ProcessorCoreBase::CreateInkColorSpace(names, std::vector<CPDF_Color>(9, CPDF_Color(4)), res);
        // Reached when nothing was thrown. FAIL records the failure and returns from the test, so
        // the handler below does not hide a missing exception.
        FAIL();
    } catch (const GLIB_Exception& ex) {
        EXPECT_EQ(ex.GetCode(), 1227001);
        EXPECT_EQ(ex.GetDeveloperMessageNarrow(), "Internal Error: cannot create a deviceN color space with 9 separations.");
    }
}

// The weight decides how far the ink of the fill itself enters the trap: at 0 the trap tint stands
// alone, at 1 the larger of both is taken. With Cyan 0.8 in the fill and a trap tint of 0.2 this
// gives 0.2 and then 0.8.
TEST_F(ProcessorCoreTest, FillWeightsAndColourSpacesThatNeedMatching) {
    CPDF_GraphicsState gs;
    gs.SetFillColorSpace(CPDF_ColorSpace::DeviceCMYK());
    CPDF_Color c(4);
    c.SetZero();
    c.SetComponent(0, 0.8);
    gs.SetFillColor(c);
    iTENG_FillProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4), gs);
    CPDF_ResourcesDict res = Resources();
    TENG_ElementList out;
    CPDF_Color w(4);
    // Weights are one per ink, in the order of the ink names, and not one per component of the
    // fill space.
    w.SetZero();
    core.WriteTrap(TENG_RectPath(0, 0, 1, 1), GRPH_Point(0, 0), 0, 0, PcTrapInks(4, 0.2), &w, res, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].GraphicsState().GetFillColor().GetComponent(0), 0.2, 1e-9);  // weight 0: the trap tint
    for (int i = 0; i < 4; ++i) w.SetComponent(i, 1.0);
    core.WriteTrap(TENG_RectPath(0, 0, 1, 1), GRPH_Point(0, 0), 0, 0, PcTrapInks(4, 0.2), &w, res, out);
    EXPECT_NEAR(out[0].GraphicsState().GetFillColor().GetComponent(0), 0.8, 1e-9);  // weight 1: max
    // A fill core does not count as the same even as itself, so callers cannot use this test to
    // share one.
    EXPECT_FALSE(core.IsSameAs(core));
    CPDF_GraphicsState rgb;
    rgb.SetFillColorSpace(CPDF_ColorSpace::DeviceRGB());
    rgb.SetFillColor(CPDF_Color(std::vector<double>{1, 0, 0}));
    try {
        // The constructor already refuses the colour, before any inks are asked for: red, green
        // and blue have no direct counterpart among the inks.
        iTENG_FillProcessorCore bad(kProcessInks, PcCmykSpaces(4), PcInkColours(4), rgb);
        FAIL();
    } catch (const GLIB_Exception& ex) {
        EXPECT_EQ(ex.GetCode(), 1227002);
        EXPECT_EQ(ex.GetDeveloperMessageNarrow(),
                  "DeviceRGB color spaces are not supported - file requires color matching");
    }
}

// An Indexed space is judged by its base: over DeviceRGB it is refused, over a DeviceN of named
// inks it is accepted.
TEST_F(ProcessorCoreTest, SupportedSpacesAndLzwFilters) {
    EXPECT_FALSE(IsSupportedColorSpace(CPDF_ColorSpace(Obj("[/Indexed /DeviceRGB 1 <000000ffffff>]"))));
    EXPECT_TRUE(IsSupportedColorSpace(CPDF_ColorSpace(
        Obj("[/Indexed [/DeviceN [/Cyan /Gold] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
            "/C1 [1 1 1 1] /N 1 >>] 1 <00000000>]"))));
    EXPECT_TRUE(IsSupportedColorSpace(CPDF_ColorSpace::DeviceGray()));
    EXPECT_FALSE(IsSupportedColorSpace(CPDF_ColorSpace::DeviceRGB()));
    // A filter may be a single name or an array, and LZW counts at any place in the chain, here
    // the second. No filter at all, the null object, is a plain no.
    EXPECT_TRUE(UsesLzwDecode(Obj("[/ASCII85Decode /LZWDecode]")));
    EXPECT_TRUE(UsesLzwDecode(Obj("/LZWDecode")));
    EXPECT_FALSE(UsesLzwDecode(Obj("[/FlateDecode]")));
    EXPECT_FALSE(UsesLzwDecode(GLOB_Object()));
}

// ---- image core and sample pipeline ----

TEST_F(ProcessorCoreTest, LargeImageIsSubSampledBySevenInto143Samples) {
    // The left 500 columns are white (255) and the others black (0), so a point on either side
    // shows that the reduced samples still lie where the source pixels were.
    std::string bytes(1000 * 1000, '\0');
    for (std::size_t y = 0; y < 1000; ++y)
        for (std::size_t x = 0; x < 1000; ++x) bytes[y * 1000 + x] = static_cast<char>(x < 500 ? 255 : 0);
    const GLOB_Object image = Image("<< /Type /XObject /Subtype /Image /Width 1000 /Height 1000 /BitsPerComponent 8 "
                                    "/ColorSpace /DeviceGray >>",
                                    bytes);
    iTENG_ImageProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                                  ImageElement(image, GRPH_Matrix(100, 0, 0, 100, 0, 0)), 100.0);
    // Needed before the bitmap and matrix of the samples are read. GetInksAt does without it:
    // other tests call that on a core which has loaded nothing yet.
    core.LoadSamples();
    // Taking one pixel in seven of 1000 gives 142.86, rounded up to 143, so the last, partly
    // filled step is kept.
    EXPECT_EQ(core.SampleBitmap().Width(), 143);
    EXPECT_EQ(core.SampleBitmap().Height(), 143);
    // 1000 pixels over 100 units are 10 pixels per unit.
    EXPECT_NEAR(core.NativeResolution(), 10.0, 1e-9);
    // The 143 samples stand for 143 * 7 = 1001 source pixels, one more than the image has, so the
    // matrix is wider than the image by 1001 / 1000. The shift to the left is (7 - 1) / 2 = 3
    // source pixels.
    const GRPH_Matrix m = core.SampleMatrix();
    EXPECT_NEAR(m.a, 100.0 * 1001.0 / 1000.0, 1e-9);
    EXPECT_NEAR(m.e, -3.0 * 0.1 * 1.001, 1e-9);  // three source pixels of 0.1 units
    // White (gray 1) on the left: no Black; black on the right.
    TENG_ColourEntries inks;
    core.GetInksAt(GRPH_Point(0.1, 0.5), inks);
    EXPECT_NEAR(inks[3].tint, 0.0, 1e-9);
    core.GetInksAt(GRPH_Point(0.9, 0.5), inks);
    EXPECT_NEAR(inks[3].tint, 1.0, 1e-9);
    // DeviceGray paints Black and knocks the other process inks out.
    EXPECT_TRUE(inks[3].InUse());
    EXPECT_NEAR(inks[0].tint, 0.0, 1e-9);
    // Released and reloaded from the kept samples, the answers stay.
    const long long use = core.GetMemoryUse();
    EXPECT_EQ(use, 143 * 143);
    core.ReleaseMemory();
    EXPECT_EQ(core.GetMemoryUse(), 0);
    core.GetInksAt(GRPH_Point(0.9, 0.5), inks);
    EXPECT_NEAR(inks[3].tint, 1.0, 1e-9);
}

// The image needs 4 * 8 * 4 = 128 bytes and the stream has 64, which is rows 0 to 3 with full
// Cyan. Rows 4 to 7 have to read as 0 in all four inks.
TEST_F(ProcessorCoreTest, ShortImageStreamLeavesZeroSamplesNotStaleMemory) {
    // Half the rows of a 4 x 8 DeviceCMYK image are missing.
    std::string bytes(4 * 4 * 4, '\0');
    for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i] = static_cast<char>(255);
    const GLOB_Object image = Image("<< /Type /XObject /Subtype /Image /Width 4 /Height 8 /BitsPerComponent 8 "
                                    "/ColorSpace /DeviceCMYK >>",
                                    bytes);
    // Repeated because a fresh block of memory is often zero by chance. In later rounds the
    // allocator may hand back a block that held the samples of the round before, where unset rows
    // would show.
    for (int round = 0; round < 3; ++round) {
        iTENG_ImageProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                                      ImageElement(image, GRPH_Matrix(4, 0, 0, 8, 0, 0)), 100.0);
        core.LoadSamples();
        EXPECT_EQ(core.BytesDecoded(), bytes.size());
        TENG_ColourEntries inks;
        // y counts upwards and rows count downwards: 0.9 is 0.1 below the top, and 0.1 * 8 falls
        // into row 0. The point at y = 0.1 falls into row 7.
        core.GetInksAt(GRPH_Point(0.5, 0.9), inks);  // a row that was read
        EXPECT_NEAR(inks[0].tint, 1.0, 1e-9);
        core.GetInksAt(GRPH_Point(0.5, 0.1), inks);  // a row the stream did not reach
        for (const TENG_InkValue& v : inks) EXPECT_EQ(v.tint, 0.0);
        core.GetAverageInks(inks);
        // Half the samples are 255 and half are 0. The mean of 127.5 is cut to the whole sample
        // value 127 before it becomes a tint.
        EXPECT_NEAR(inks[0].tint, 127.0 / 255.0, 1e-9);
    }
}

// Mode 1 means that the stream is read raw and decoded by the filter chain put into the pipe; mode
// 0 leaves the pipe empty, be it for LZW anywhere in the list or because there is no filter.
TEST_F(ProcessorCoreTest, LzwStreamsAreLeftToTheDocumentOthersGoThroughOurChain) {
    struct Case {
        const char* filter;
        int mode, filters;
    } cases[] = {
        {"/FlateDecode", 1, 1},
        {"/LZWDecode", 0, 0},
        {"[/ASCII85Decode /LZWDecode]", 0, 0},
        {"[/ASCIIHexDecode /FlateDecode]", 1, 1},
        {"null", 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.filter);
        const GLOB_StreamData data(std::string("x"), Obj(k.filter));
        FILT_FilterPipe pipe;
        EXPECT_EQ(TENG_StreamReadMode(data, pipe), k.mode);
        // The column says whether the pipe holds any filter, not how many: the entry with
        // ASCIIHexDecode and FlateDecode also expects 1.
        EXPECT_EQ(pipe.GetFilterCount() > 0 ? 1 : 0, k.filters);
    }
    // A Flate image read raw through the chain.
    GLOB_StreamData flate(CPDF_MakeName("FlateDecode"), GLOB_Object(), 1);
    // The length is given because the first byte is zero, and a string made from the bare literal
    // would end there. The samples are 0x00 and 0xff in the top row, 0x80 and 0x40 in the bottom
    // row.
    const std::string gray("\x00\xff\x80\x40", 4);
    flate.Write(gray.data(), 4);
    // Ends the compression, so this has to come before the data is made into a stream object.
    // Bytes that the encoder still holds would otherwise be absent.
    flate.FinishWriting();
    const GLOB_Object image = m_doc.NewStream(
        flate, Obj("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                   "/Filter /FlateDecode >>"));
    iTENG_ImageProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                                  ImageElement(image, GRPH_Matrix(2, 0, 0, 2, 0, 0)), 100.0);
    TENG_ColourEntries inks;
    // Top left is sample 0x00, which is full Black. The second point is bottom right, sample 0x40
    // = 64, so Black is 1 - 64 / 255.
    core.GetInksAt(GRPH_Point(0.25, 0.75), inks);
    EXPECT_NEAR(inks[3].tint, 1.0, 1e-9);
    core.GetInksAt(GRPH_Point(0.75, 0.25), inks);
    EXPECT_NEAR(inks[3].tint, 1.0 - 64.0 / 255.0, 1e-9);
}

// Dictionaries as damaged or unusual files have them. Either the image gives averages for all four
// inks or it ends in the coded error 1227001; an exception of another type is not caught here and
// fails the test.
TEST_F(ProcessorCoreTest, OddImagesFromFilesGiveCodedErrorsOrSamples) {
    struct Case {
        const char* dict;
        std::size_t bytes;
        bool decodes;
    } cases[] = {
        {"/Width 0 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray", 4, false},
        {"/Width 2 /Height 2 /BitsPerComponent 16 /ColorSpace /DeviceGray", 8, true},
        {"/Width 100000 /Height 100000 /BitsPerComponent 8 /ColorSpace /DeviceGray", 16, true},
        {"/Width 3 /Height 3 /BitsPerComponent 1 /ColorSpace /DeviceGray", 0, true},
        {"/Width 2 /Height 1 /BitsPerComponent 4 /ColorSpace [/Indexed /DeviceCMYK 1 <00000000ff000000>]", 1, true},
    };
    // The third case claims 100000 x 100000 samples with 16 bytes behind them, and the fourth has
    // no bytes at all. Both still count as decodable, because samples that the stream does not
    // reach are taken as 0.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dict);
        const GLOB_Object image =
            Image(std::string("<< /Type /XObject /Subtype /Image ") + k.dict + " >>", std::string(k.bytes, '\x10'));
        iTENG_ImageProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                                      ImageElement(image, GRPH_Matrix(100, 0, 0, 100, 0, 0)), 100.0);
        TENG_ColourEntries inks;
        try {
            core.GetAverageInks(inks);
            EXPECT_TRUE(k.decodes);
            EXPECT_EQ(inks.size(), 4u);
            // Samples of 0x10 (0x1010 at 16 bits) are gray 16 / 255.
            if (std::string(k.dict).find("BitsPerComponent 16") != std::string::npos) {
                // At 16 bits the value is 0x1010 = 4112 of 65535. Both numbers are 257 times those
                // at 8 bits, 16 of 255, so the tint is the same at either depth.
                EXPECT_NEAR(inks[3].tint, 1.0 - 16.0 / 255.0, 1e-9);
            }
        } catch (const GLIB_Exception& ex) {
            EXPECT_FALSE(k.decodes) << ex.GetCode() << " " << ex.GetDeveloperMessageNarrow();
            EXPECT_EQ(ex.GetCode(), 1227001);
        }
    }
}

// Twelve components are more than the eight that one written space may hold; that limit applies to
// writing traps and not to reading images.
TEST_F(ProcessorCoreTest, ManyComponentImagesReadEveryComponent) {
    // Twelve colorants: the component arrays follow the space.
    std::vector<std::string> names;
    std::string colorants;
    for (int i = 0; i < 12; ++i) {
        names.push_back("Ink" + std::to_string(i));
        colorants += "/Ink" + std::to_string(i) + " ";
    }
    m_resources.PutKey("ColorSpace", Obj("<< /CS0 [/DeviceN [" + colorants +
                                         "] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] "
                                         "/N 1 >>] >>"));
    GLOB_Object dict = Obj("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 >>");
    dict.PutKey("ColorSpace", m_resources.Get("ColorSpace").Get("CS0"));
    // Two pixels of twelve bytes each, so pixel 1 starts at byte 12. Only the last component is
    // set, which an array that is too short would lose.
    std::string bytes(24, '\0');
    bytes[11] = static_cast<char>(255);       // pixel 0, component 11
    bytes[12 + 11] = static_cast<char>(51);   // pixel 1, component 11
    const GLOB_Object image = m_doc.NewStream(GLOB_StreamData(bytes), dict);
    iTENG_ImageProcessorCore core(names, PcCmykSpaces(12), PcInkColours(12),
                                  ImageElement(image, GRPH_Matrix(2, 0, 0, 1, 0, 0)), 100.0);
    TENG_ColourEntries inks;
    core.GetInksAt(GRPH_Point(0.25, 0.5), inks);
    ASSERT_EQ(inks.size(), 12u);
    EXPECT_NEAR(inks[11].tint, 1.0, 1e-9);
    core.GetAverageInks(inks);
    // (255 + 51) / 2 is 153, a tint of 0.6. The division is done on whole numbers, like the
    // averaging of the samples.
    EXPECT_NEAR(inks[11].tint, (306 / 2) / 255.0, 1e-9);
}

// An image core can also be made from a shading, which it turns into samples. Its resolution may
// then be raised on request, while the second half asks when two image cores may be shared.
TEST_F(ProcessorCoreTest, ResolutionRequestsAndSharingOfImageCores) {
    const CPDF_Shading s = Axial(CPDF_ColorSpace::DeviceCMYK(), {0, 0, 0, 0}, {0, 0, 0, 1});
    iTENG_ImageProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4), s, ClippedState(0, 0, 100, 20),
                                  GRPH_Matrix(), 100.0);
    core.LoadSamples();
    EXPECT_TRUE(core.IsDecoded());
    // A higher resolution makes the present samples useless, so they are dropped and the core
    // counts as not decoded until it is asked again.
    core.RequestResolution(300);
    EXPECT_FALSE(core.IsDecoded());
    // Requests are in dots per inch and the result is in samples per unit of 1/72 inch: 300 / 72
    // is about 4.17. The request for 2000 would give 27.8 and is held at 15.
    EXPECT_NEAR(core.SamplingResolution(), 300.0 / 72.0, 1e-9);
    core.RequestResolution(2000);
    EXPECT_NEAR(core.SamplingResolution(), 15.0, 1e-9);
    TENG_ColourEntries inks;
    core.GetInksAt(GRPH_Point(0.5, 0.5), inks);  // the rasterised shading, bled past its box
    // A wide range around the expected 0.5, since the value comes from one pixel of a rendered
    // ramp and not from the function itself.
    EXPECT_GT(inks[3].tint, 0.3);
    EXPECT_LT(inks[3].tint, 0.7);
    // One image XObject at two positions shares a core; a rotated placement does not.
    std::string bytes(4, '\0');
    const GLOB_Object image = Image("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                                    "/ColorSpace /DeviceGray >>",
                                    bytes);
    iTENG_ImageProcessorCore a(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                               ImageElement(image, GRPH_Matrix(10, 0, 0, 10, 0, 0)), 100.0);
    iTENG_ImageProcessorCore b(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                               ImageElement(image, GRPH_Matrix(10, 0, 0, 10, 50, 7)), 100.0);
    iTENG_ImageProcessorCore r(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                               ImageElement(image, GRPH_Matrix(0, 10, -10, 0, 0, 0)), 100.0);
    // The matrices of a and b differ in their translation alone, 0, 0 against 50, 7. The third one
    // turns the image by 90 degrees, so its samples lie differently in relation to the page.
    EXPECT_TRUE(a.IsSameAs(b));
    EXPECT_FALSE(a.IsSameAs(r));
}

// The trap has Cyan, which the image paints, and Gold, which it does not. Inks foreign to the
// image are written flat as a path and the others as a small image cut out of the samples.
TEST_F(ProcessorCoreTest, ImageTrapsSplitIntoFlatAndImageParts) {
    std::string bytes(4 * 4 * 4, '\0');
    for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i] = static_cast<char>(200);
    const GLOB_Object image = Image("<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8 "
                                    "/ColorSpace /DeviceCMYK >>",
                                    bytes);
    std::vector<std::string> names = kProcessInks;
    names.push_back("Gold");
    iTENG_ImageProcessorCore core(names, PcCmykSpaces(5), PcInkColours(5),
                                  ImageElement(image, GRPH_Matrix(40, 0, 0, 40, 0, 0)), 100.0);
    CPDF_ResourcesDict res = Resources();
    TENG_ElementList out;
    // Starts from default entries, so Magenta, Yellow and Black take no part although the image
    // space has them.
    TENG_ColourEntries trap(5, TENG_InkValue{});
    trap[0] = TENG_InkValue{0.5, TPDF_TrapInk::kInUse, 0};
    trap[4] = TENG_InkValue{0.5, TPDF_TrapInk::kInUse, 0};
    // The trap reaches 5 units (half a sample) past the left edge.
    core.WriteTrap(TENG_RectPath(-5, 0, 10, 10), GRPH_Point(0, 0), 0, kTENG_TrapNoInterpolate, trap, nullptr, res, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Type(), CPDE_PathType);  // Gold, flat
    EXPECT_EQ(out[0].GraphicsState().GetFillColorSpace().GetColorants(), std::vector<std::string>{"Gold"});
    ASSERT_EQ(out[1].Type(), CPDE_ImageXObjectType);  // Cyan from the samples
    const CPDF_Image written = out[1].AsImageXObject()->XObject();
    EXPECT_EQ(written.GetColorSpace().GetColorants(), std::vector<std::string>{"Cyan"});
    EXPECT_FALSE(written.GetParams().GetInterpolate());
    // Columns -1 .. 0 and row 3: one margin column on the left.
    EXPECT_EQ(written.GetWidth(), 2);
    EXPECT_EQ(written.GetHeight(), 1);
    const std::string samples = written.GetStream().ReadDecoded();
    // Two columns, one row and the single component Cyan make two bytes. The second byte is column
    // 0 of the image, where the sample 200 exceeds the trap tint of 0.5, which is 128.
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(samples[1]), 200);
    // 0.5 * 255 = 127.5 is rounded up to 128, and values below the range are held at 0.
    EXPECT_EQ(NormalizeSample(0.5, 0, 1, 255), 128);
    EXPECT_EQ(NormalizeSample(-1, 0, 1, 255), 0);
    // The region of 2 x 1 samples starting at column -1, row 3 of a 4 x 4 image: width 40 * 2 / 4
    // = 20, height 40 / 4 = 10, left edge 40 * -1 / 4 = -10. Row 3 is the lowest, so the lower
    // edge is at 0.
    EXPECT_EQ(RegionMatrix(GRPH_Matrix(40, 0, 0, 40, 0, 0), 4, 4, -1, 3, 2, 1), GRPH_Matrix(20, 0, 0, 10, -10, 0));
}

// The start is half of what the grid leaves over: (size - (count - 1) * step) / 2, rounded down.
// For 1000 columns in 250 steps of 4 that is (1000 - 996) / 2 = 2; for 23 steps of 43 it is (1000
// - 946) / 2 = 27.
TEST(TENG_ImageAverage, GridOfAbout512PixelsIsCentred) {
    struct Case {
        int w, h, cols, rows, cstep, rstep, c0, r0;
    } cases[] = {
        {16, 32, 16, 32, 1, 1, 0, 0},
        {1000, 10, 250, 3, 4, 3, 2, 2},
        {1000, 1000, 23, 23, 43, 43, 27, 27},
        {1, 1, 1, 1, 1, 1, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h));
        int cols = 0, rows = 0, cs = 0, rs = 0, c0 = 0, r0 = 0;
        ImageAverageGrid(k.w, k.h, cols, rows, cs, rs, c0, r0);
        EXPECT_EQ(cols, k.cols);
        EXPECT_EQ(rows, k.rows);
        EXPECT_EQ(cs, k.cstep);
        EXPECT_EQ(rs, k.rstep);
        EXPECT_EQ(c0, k.c0);
        EXPECT_EQ(r0, k.r0);
    }
}

// The shading paints Yellow and Black, but the trap has Yellow alone, so the written shading has a
// single component and Black does not appear in it.
TEST_F(ProcessorCoreTest, ShadingTrapFunctionsFollowTheWeights) {
    const CPDF_Shading s = Axial(CPDF_ColorSpace::DeviceCMYK(), {0, 0, 0, 0}, {0, 0, 0.8, 1});
    iTENG_ShadingProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4), s, ClippedState(0, 0, 100, 10),
                                    GRPH_Matrix(), 100.0);
    CPDF_ResourcesDict res = Resources();
    TENG_ElementList out;
    TENG_ColourEntries trap(4, TENG_InkValue{});
    trap[2] = TENG_InkValue{0.25, TPDF_TrapInk::kInUse, 0};
    CPDF_Color w(4);
    for (int i = 0; i < 4; ++i) w.SetComponent(i, 0.5);
    core.WriteTrap(TENG_RectPath(0, 0, 10, 10), GRPH_Point(3, 4), 0, 0, trap, &w, res, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].Type(), CPDE_ShadingType);
    // The offset passed to WriteTrap goes into the matrix, so the shading keeps its own
    // coordinates.
    EXPECT_EQ(out[0].GraphicsState().GetCTM(), GRPH_Matrix(1, 0, 0, 1, 3, 4));
    EXPECT_TRUE(out[0].GraphicsState().GetFillOverprint());
    const CPDF_Shading written = out[0].AsShading()->GetShading();
    EXPECT_EQ(written.GetColorSpace().GetColorants(), std::vector<std::string>{"Yellow"});
    GLOB_Object f;
    ASSERT_TRUE(written.GetCore()->GetFunction(&f));
    const CPDF_Function fn(f);
    // One input and one output, since the written space has one ink; the buffers have that size.
    double t = 1.0, v[1] = {0};
    fn.Evaluate(&t, v, 1);
    EXPECT_NEAR(v[0], 0.4, 1e-9);  // C1 0.8 scaled by 0.5
    t = 0.0;
    // At the start of the axis the shading has no Yellow, and the scaled value 0 is raised to the
    // trap tint 0.25. The weight 0.5 thus scales the ink of the shading but not the trap tint.
    fn.Evaluate(&t, v, 1);
    EXPECT_NEAR(v[0], 0.25, 1e-9);  // the Range starts at the trap tint
}

// An /All image has one component for all inks, while the trap may paint just some of them. The
// written image therefore becomes Indexed over the two trap inks, and the palette spreads the one
// sample value over both.
TEST_F(ProcessorCoreTest, AllInkImagesTrapThroughAPaletteOverTheTrapInks) {
    m_resources.PutKey("ColorSpace", Obj("<< /CSAll [/Separation /All /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                                         "/C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>] >>"));
    // The Decode array turns the samples round: 0 stands for tint 1 and 255 for tint 0.
    GLOB_Object dict = Obj("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                           "/Decode [1 0] >>");
    dict.PutKey("ColorSpace", m_resources.Get("ColorSpace").Get("CSAll"));
    const GLOB_Object image = m_doc.NewStream(GLOB_StreamData(std::string("\x00\xff", 2)), dict);
    iTENG_ImageProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                                  ImageElement(image, GRPH_Matrix(2, 0, 0, 1, 0, 0)), 100.0);
    TENG_ColourEntries inks;
    core.GetInksAt(GRPH_Point(0.25, 0.5), inks);
    for (const TENG_InkValue& v : inks) EXPECT_NEAR(v.tint, 1.0, 1e-9);  // sample 0 decodes to 1
    TENG_ColourEntries trap(4, TENG_InkValue{});
    trap[0] = TENG_InkValue{0.5, TPDF_TrapInk::kInUse, 0};
    trap[1] = TENG_InkValue{0.5, TPDF_TrapInk::kInUse, 0};
    CPDF_ResourcesDict res = Resources();
    TENG_ElementList out;
    core.WriteTrap(TENG_RectPath(0, 0, 2, 1), GRPH_Point(0, 0), 0, 0, trap, nullptr, res, out);
    ASSERT_EQ(out.size(), 1u);
    const CPDF_ColorSpace cs = out[0].AsImageXObject()->XObject().GetColorSpace();
    ASSERT_EQ(cs.GetType(), CPDF_CST_Indexed);
    EXPECT_EQ(cs.GetBaseSpace().GetColorants(), (std::vector<std::string>{"Cyan", "Magenta"}));
    const std::string lookup = cs.GetIndexed().GetLookupBytes();
    // 256 entries of two inks each. Entry 0 is at bytes 0 and 1 and holds full tint; entry 255
    // starts at byte 510 and holds none.
    ASSERT_EQ(lookup.size(), 512u);
    EXPECT_EQ(static_cast<unsigned char>(lookup[0]), 255);  // the Decode went into the palette
    EXPECT_EQ(static_cast<unsigned char>(lookup[1]), 255);
    EXPECT_EQ(static_cast<unsigned char>(lookup[510]), 0);
}

// ---- mask core ----

TEST_F(ProcessorCoreTest, ColourKeyMasksAndTheirErrors) {
    // 2 x 2 CMYK: key [0 0 0 0 0 0 0 255] masks the pixels with no C, M, Y.
    const std::string bytes = std::string("\x00\x00\x00\x80", 4) + std::string("\xff\x00\x00\x00", 4) +
                              std::string("\x00\xff\x00\x00", 4) + std::string("\x00\x00\x00\x00", 4);
    // A colour key has a lowest and a highest value per component. C, M and Y must be exactly 0,
    // while the last pair, 0 to 255, lets any Black pass; so the first pixel with Black 0x80 is
    // masked like the last one with none.
    const GLOB_Object image = Image("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                                    "/ColorSpace /DeviceCMYK /Mask [0 0 0 0 0 0 0 255] >>",
                                    bytes);
    const CPDE_Element e = ImageElement(image, GRPH_Matrix(2, 0, 0, 2, 0, 0));
    EXPECT_TRUE(IsMaskedImage(e));
    iTENG_MaskProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4), e, 100.0);
    EXPECT_TRUE(core.IsMask());
    EXPECT_TRUE(core.IsMaskedImage());
    const REND_OneBitBitmap bits = core.GetMaskBitmap();
    EXPECT_EQ(bits.Polarity(), 0);
    // A set pixel is one that the key masks out. Pixel (1, 0) has Cyan and pixel (0, 1) has
    // Magenta, so these two stay visible.
    EXPECT_TRUE(bits.GetPixel(0, 0));
    EXPECT_FALSE(bits.GetPixel(1, 0));
    EXPECT_FALSE(bits.GetPixel(0, 1));
    EXPECT_TRUE(bits.GetPixel(1, 1));
    EXPECT_GT(core.GetMemoryUse(), 0);
    // Releasing drops the bitmap but not the means to make it: the next GetMaskBitmap decodes the
    // image again.
    core.ReleaseMemory();
    EXPECT_EQ(core.GetMemoryUse(), 0);
    EXPECT_TRUE(core.GetMaskBitmap().GetPixel(1, 1));

    // Four components need eight numbers and this key has five. The constructor takes the image
    // all the same; the error comes when the bitmap is asked for.
    const GLOB_Object odd = Image("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceCMYK /Mask [0 0 0 0 0] >>",
                                  bytes);
    iTENG_MaskProcessorCore oddCore(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                                    ImageElement(odd, GRPH_Matrix(2, 0, 0, 2, 0, 0)), 100.0);
    try {
        oddCore.GetMaskBitmap();
        FAIL();
    } catch (const GLIB_Exception& ex) {
        EXPECT_EQ(ex.GetCode(), 1227001);
        EXPECT_EQ(ex.GetDeveloperMessageNarrow(), "Invalid color mask array type or length");
    }
    // An RGB image behind a colour key needs colour matching.
    const GLOB_Object rgb = Image("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceRGB /Mask [0 10 0 10 0 10] >>",
                                  std::string(3, '\0'));
    try {
        // Here the constructor itself throws, as the colour space is checked before any mask is
        // decoded.
        iTENG_MaskProcessorCore bad(kProcessInks, PcCmykSpaces(4), PcInkColours(4),
                                    ImageElement(rgb, GRPH_Matrix()), 100.0);
        FAIL();
    } catch (const GLIB_Exception& ex) {
        EXPECT_EQ(ex.GetCode(), 1227002);
    }
}

// With Decode [1 0] a set bit paints, so the bitmap has polarity 1. The first row 0xf0 paints its
// left four pixels and the second row 0x0f its right four.
TEST_F(ProcessorCoreTest, ImageMasksDecodeWithTheirPolarityAndCropWithMargins) {
    const GLOB_Object mask = Image("<< /Type /XObject /Subtype /Image /Width 8 /Height 2 /ImageMask true "
                                   "/Decode [1 0] >>",
                                   std::string("\xf0\x0f", 2));
    CPDF_GraphicsState gs;
    gs.SetCTM(GRPH_Matrix(8, 0, 0, 2, 0, 0));
    gs.SetFillColorSpace(CPDF_ColorSpace::DeviceCMYK());
    CPDF_Color k(4);
    k.SetZero();
    k.SetComponent(3, 1.0);
    gs.SetFillColor(k);
    const CPDE_Element e = CPDE_Element::MakeImageXObject("Im1", mask, gs, CPDF_MarksList(), Resources());
    iTENG_MaskProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4), e, 100.0);
    EXPECT_FALSE(core.IsMaskedImage());
    // Like the fill core, a core for an image mask is not even the same as itself, so it is not
    // shared.
    EXPECT_FALSE(core.IsSameAs(core));
    TENG_ColourEntries inks;
    core.GetAverageInks(inks);
    EXPECT_NEAR(inks[3].tint, 1.0, 1e-9);
    const REND_OneBitBitmap bits = core.GetMaskBitmap();
    EXPECT_EQ(bits.Polarity(), 1);
    EXPECT_TRUE(bits.GetPixel(0, 0));
    EXPECT_FALSE(bits.GetPixel(7, 0));
    // A box reaching 3 pixels past the right edge: 3 more masked (0) columns.
    GLOB_Object crop;
    GRPH_Matrix cm;
    // The box is in the unit square of the mask: 0.5 * 8 = 4 and 1.375 * 8 = 11, so columns 4 to
    // 10 are cut out. Columns 4 to 7 exist, and 8 to 10 are the margin.
    core.CropMask(GRPH_Rect(0.5, 0, 1.375, 1), m_doc, crop, cm);
    const CPDF_Image ci(crop);
    EXPECT_EQ(ci.GetWidth(), 7);
    EXPECT_EQ(ci.GetHeight(), 2);
    EXPECT_TRUE(ci.GetParams().IsImageMask());
    const std::string cb = ci.GetStream().ReadDecoded();
    ASSERT_EQ(cb.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(cb[0]), 0x00);  // row 0: pixels 4..7 clear, margin clear
    // Seven columns leave one unused bit at the end of each byte, which 0xfe takes out of the
    // comparison. Row 1 has its pixels 4 to 7 set, which are the first four bits of the crop, and
    // three clear margin bits follow.
    EXPECT_EQ(static_cast<unsigned char>(cb[1]) & 0xfe, 0xf0);
    // One pixel is one unit here, so the crop is 7 wide and 2 high and starts at x = 4.
    EXPECT_EQ(cm, GRPH_Matrix(7, 0, 0, 2, 4, 0));
    // Flat trap fills become image masks in the same colour.
    CPDF_ResourcesDict res = Resources();
    TENG_ElementList out;
    core.WriteTrap(TENG_RectPath(0, 0, 4, 2), GRPH_Point(0, 0), 0, 0, PcTrapInks(4, 0.5), nullptr, res, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].Type(), CPDE_ImageXObjectType);
    EXPECT_TRUE(out[0].AsImageXObject()->XObject().GetParams().IsImageMask());
    EXPECT_EQ(out[0].GraphicsState().GetFillColorSpace().GetType(), CPDF_CST_DeviceN);
    // The flag asks for the trap without the stencil, so the same inks come out as an ordinary
    // path.
    core.WriteTrap(TENG_RectPath(0, 0, 4, 2), GRPH_Point(0, 0), 0, kTENG_TrapWithoutMask, PcTrapInks(4, 0.5), nullptr,
                   res, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Type(), CPDE_PathType);
}

// The mask here is a separate stencil of 8 x 8 over an image of 2 x 2: the two need not have the
// same size, because both fill the same unit square.
TEST_F(ProcessorCoreTest, BitmapTrapsAndMaskedElementsCarryTheTrapBitmap) {
    std::string bytes(2 * 2 * 4, '\0');
    for (std::size_t i = 1; i < bytes.size(); i += 4) bytes[i] = static_cast<char>(255);
    GLOB_Object maskImage = Image("<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true >>",
                                  std::string(8, '\x0f'));
    GLOB_Object dict = Obj("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                           "/ColorSpace /DeviceCMYK >>");
    dict.PutKey("Mask", maskImage);
    const GLOB_Object image = m_doc.NewStream(GLOB_StreamData(bytes), dict);
    const CPDE_Element e = ImageElement(image, GRPH_Matrix(80, 0, 0, 80, 0, 0));
    iTENG_MaskProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4), e, 100.0);
    EXPECT_TRUE(core.IsMaskedImage());
    // These are the parameters of the stencil, 8 wide, and not of the image, which is 2 wide.
    EXPECT_EQ(core.MaskParams().GetWidth(), 8);
    TENG_ColourEntries inks;
    core.GetAverageInks(inks);
    EXPECT_NEAR(inks[1].tint, 1.0, 1e-9);
    REND_OneBitBitmap trapBits;
    trapBits.Allocate(4, 4, 1, 0, 0);
    std::memset(trapBits.Buffer(), 0x50, trapBits.BufferSize());
    CPDF_ResourcesDict res = Resources();
    CPDE_Element masked;
    // The image keeps its own samples and gets the trap bitmap, 4 wide, as its mask in place of
    // the stencil of 8. The point (1, 2) just moves the matrix.
    core.MakeMaskedElement(trapBits, GRPH_Point(1, 2), res, masked);
    ASSERT_EQ(masked.Type(), CPDE_ImageXObjectType);
    const CPDF_Image withMask = masked.AsImageXObject()->XObject();
    EXPECT_EQ(withMask.GetMaskKind(), CPDF_IMK_MaskByPosition);
    EXPECT_EQ(withMask.GetMaskImage().GetWidth(), 4);
    EXPECT_EQ(masked.GraphicsState().GetCTM(), GRPH_Matrix(80, 0, 0, 80, 1, 2));
    TENG_ElementList out;
    core.WriteBitmapTrap(trapBits, GRPH_Point(0, 0), 0, GRPH_Point(0, 0), PcTrapInks(4, 0.5), nullptr, res, out);
    // Checked first because the loop below would pass without a single check on an empty list.
    ASSERT_FALSE(out.empty());
    for (const CPDE_Element& el : out) {
        ASSERT_EQ(el.Type(), CPDE_ImageXObjectType);
        const CPDF_Image img = el.AsImageXObject()->XObject();
        // The trap image got the stencil as its mask, or the flat fill became the stencil.
        EXPECT_TRUE(img.GetParams().IsImageMask() || img.GetMaskKind() == CPDF_IMK_MaskByPosition);
        // The stencil covers pixels 0..4 of 8: half the mask's unit square, from its top.
        EXPECT_EQ(el.GraphicsState().GetCTM(), GRPH_Matrix(40, 0, 0, 40, 0, 40));
    }
}

// One core can take two mask elements of the same size and placement and treat them as a single
// shape. Its inks come from the fill colour, which both share here.
TEST_F(ProcessorCoreTest, PairsOfImageMasksPaintTheirUnion) {
    CPDF_GraphicsState gs;
    gs.SetCTM(GRPH_Matrix(8, 0, 0, 2, 0, 0));
    gs.SetFillColorSpace(CPDF_ColorSpace::DeviceGray());
    gs.SetFillColor(CPDF_Color(std::vector<double>{0}));
    const std::string dict = "<< /Type /XObject /Subtype /Image /Width 8 /Height 2 /ImageMask true >>";
    const CPDE_Element a = CPDE_Element::MakeImageXObject("Im1", Image(dict, std::string("\xf0\xf0", 2)), gs,
                                                          CPDF_MarksList(), Resources());
    const CPDE_Element b = CPDE_Element::MakeImageXObject("Im2", Image(dict, std::string("\x0f\xff", 2)), gs,
                                                          CPDF_MarksList(), Resources());
    iTENG_MaskProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4), a, b, 100.0);
    const REND_OneBitBitmap bits = core.GetMaskBitmap();
    // A clear bit paints: the union of the painted pixels is the AND of the bytes.
    EXPECT_EQ(bits.Buffer()[0], 0x00);
    EXPECT_EQ(bits.Buffer()[1], 0xf0);
    TENG_ColourEntries inks;
    core.GetInks(inks);
    EXPECT_NEAR(inks[3].tint, 1.0, 1e-9);  // gray 0 is full Black
}

TEST_F(ProcessorCoreTest, MaskUnionCoversTheLargerMaskAndInlineColourKeys) {
    CPDF_ImageParams params(8, 4);
    GLOB_StreamData merged;
    // The streams are 2 and 4 bytes long. 0x0f & 0xf0 = 0x00 and 0xff & 0xf0 = 0xf0, then 0x33 and
    // 0x44 are copied from the longer one.
    TPDF_MergeMaskStreams(merged, params, GLOB_StreamData(std::string("\x0f\xff", 2)),
                          GLOB_StreamData(std::string("\xf0\xf0\x33\x44", 4)));
    EXPECT_EQ(merged.ReadDecoded(), std::string("\x00\xf0\x33\x44", 4));  // AND, then the longer's rest
    params.SetDecode(CPDF_DecodeArray(Obj("[1 0]")));
    // With Decode [1 0] a set bit paints, so the union is OR: 0x0f | 0xf0 = 0xff. This time the
    // first stream is the longer one, so the rest is taken from whichever side has it.
    TPDF_MergeMaskStreams(merged, params, GLOB_StreamData(std::string("\x0f\xff\x01", 3)),
                          GLOB_StreamData(std::string("\xf0", 1)));
    EXPECT_EQ(merged.ReadDecoded(), std::string("\xff\xff\x01", 3));  // OR
    // The page model keeps no /Mask of an inline image (PDF allows none), so
    // such an image enters as a plain image; a mask core asked to take an
    // inline image without a colour key refuses it with a coded error.
    const std::string content = "BI /W 2 /H 1 /CS /CMYK /BPC 8 /Mask [0 0 0 0 0 0 0 0] ID " +
                                std::string("\x00\x00\x00\x00\x00\x00\xff\x00", 8) + " EI";
    CPDE_ElementParser parser(GLOB_StreamData(content), m_resources, CPDF_ContentParser::kAll);
    std::vector<CPDE_Element> elements;
    while (parser.ParseNext()) elements.push_back(parser.Current());
    ASSERT_EQ(elements.size(), 1u);
    ASSERT_EQ(elements[0].Type(), CPDE_InlineImageType);
    EXPECT_FALSE(IsMaskedImage(elements[0]));
    try {
        iTENG_MaskProcessorCore core(kProcessInks, PcCmykSpaces(4), PcInkColours(4), elements[0], 100.0);
        FAIL();
    } catch (const GLIB_Exception& ex) {
        EXPECT_EQ(ex.GetCode(), 1227001);
        EXPECT_EQ(ex.GetDeveloperMessageNarrow(),
                  "An inline image with a /Mask that is not a color key array is not supported");
    }
    // The same element is accepted as an ordinary image. The point at x = 0.75 lies in the second
    // pixel, whose third byte is 0xff, full Yellow.
    iTENG_ImageProcessorCore plain(kProcessInks, PcCmykSpaces(4), PcInkColours(4), elements[0], 100.0);
    TENG_ColourEntries inks;
    plain.GetInksAt(GRPH_Point(0.75, 0.5), inks);
    EXPECT_NEAR(inks[2].tint, 1.0, 1e-9);
}

// ---- pages built into the engine ----

namespace {

// Builds the four lists of a setup in step: names, ink entries, spaces and colours at one index
// belong to the same ink. A test that adds a spot ink has to extend all four.
TENG_InkSetup PcCmykSetup() {
    TENG_InkSetup s;
    s.colorantNames = kProcessInks;
    for (int i = 0; i < 4; ++i) {
        TENG_InkEntry e;
        e.trapOrder = i;
        s.inks.push_back(e);
    }
    s.colorSpaces = PcCmykSpaces(4);
    s.colors = PcInkColours(4);
    return s;
}

// The engine keeps its state and the registered context outside the fixture, so both are cleared
// around each test; a page left by one test would otherwise be met by the next.
class ImagePageTest : public ProcessorCoreTest {
protected:
    void SetUp() override { TENG_Engine().Reset(); }
    void TearDown() override {
        // The display list goes first, while the engine still knows it as registered; the reset
        // follows.
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_Engine().Reset();
    }
    // Builds a page of 300 x 300 units from content text and m_resources, so the resources must be
    // complete before the call. The previous page is destroyed first, which ends the life of any
    // reference that an earlier call returned.
    TENG_Context& Build(const std::string& content) {
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        CPDE_ElementParser parser(GLOB_StreamData(content), m_resources, CPDF_ContentParser::kAll);
        const double box[4] = {0, 0, 300, 300};
        return *TENG_CreateDisplayList(box, PcCmykSetup(), parser, nullptr);
    }
    // Puts the drawing into marked content with a numbered tag. The engine gives the object that
    // number as its id, by which Find gets it back.
    static std::string Mark(int id, const std::string& body) {
        return "/VORN_o" + std::to_string(id) + " BMC " + body + " EMC\n";
    }
    // The search starts at index 1, so a found object has an index above 0 and the tests ask for
    // that. -1 means that nothing on the page was entered under this id.
    static int Find(const TENG_Context& c, int id) {
        for (int k = 1; k < c.objects.count; ++k)
            if (c.Obj(k).id == id) return k;
        return -1;
    }
    static double Tint(TENG_Context& c, int object, int ink) {
        const int t = c.Obj(object).tint_index;
        // An object without tints answers -2, far outside 0 to 1, so no comparison with an
        // expected tint can pass by accident.
        return t < 0 ? -2.0 : c.Tints(t)[ink];
    }
};

}  // namespace

TEST_F(ImagePageTest, ImagesShadingsAndPatternsEnterWithTheirCores) {
    m_resources.PutKey(
        "XObject",
        Obj("<< >>"));
    std::string cyan(2 * 2 * 4, '\0');
    for (std::size_t i = 0; i < cyan.size(); i += 4) cyan[i] = static_cast<char>(255);
    m_resources.Get("XObject").PutKey(
        "Im1", Image("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                     "/ColorSpace /DeviceCMYK >>",
                     cyan));
    m_resources.Get("XObject").PutKey(
        "Im2", Image("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                     "/ColorSpace /DeviceCMYK /Mask [0 0 0 0 0 0 0 0] >>",
                     std::string(4, '\0')));
    const GLOB_Object axial = Obj("<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 100 0] /Extend [true true] "
                                  "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >> >>");
    m_resources.PutKey("Shading", Obj("<< >>"));
    m_resources.Get("Shading").PutKey("Sh1", axial);
    // The matrix shifts the pattern by 200 units, so the ramp from 0 to 100 lies over x = 200 to
    // 300, exactly the width of the rectangle that object 4 fills.
    GLOB_Object pattern = Obj("<< /Type /Pattern /PatternType 2 /Matrix [1 0 0 1 200 0] /ExtGState << /OP true >> >>");
    pattern.PutKey("Shading", axial);
    m_resources.PutKey("Pattern", Obj("<< >>"));
    m_resources.Get("Pattern").PutKey("P1", pattern);
    TENG_Context& c = Build(Mark(1, "q 20 0 0 20 10 10 cm /Im1 Do Q") + Mark(2, "q 20 0 0 20 50 10 cm /Im1 Do Q") +
                            Mark(3, "q 0 100 100 100 re W n /Sh1 sh Q") +
                            Mark(4, "/Pattern cs /P1 scn 200 200 100 50 re f") +
                            Mark(5, "q 20 0 0 20 10 250 cm /Im2 Do Q"));
    const int o1 = Find(c, 1), o2 = Find(c, 2), o3 = Find(c, 3), o4 = Find(c, 4);
    ASSERT_GT(o1, 0);
    ASSERT_GT(o2, 0);
    ASSERT_GT(o3, 0);
    ASSERT_GT(o4, 0);
    EXPECT_EQ(Find(c, 5), -1);  // an image behind a colour key is not entered
    EXPECT_EQ(c.Obj(o1).type, 4);
    EXPECT_NEAR(Tint(c, o1, 0), 1.0, 1e-6);
    EXPECT_NEAR(Tint(c, o1, 3), 0.0, 1e-6);  // knocked out
    // One record, two placements: the second moved by 40 units.
    ASSERT_EQ(c.image_records.size(), 3u);
    const TENG_ImagePlacement& p1 = c.image_placements[static_cast<std::size_t>(c.Obj(o1).image)];
    const TENG_ImagePlacement& p2 = c.image_placements[static_cast<std::size_t>(c.Obj(o2).image)];
    EXPECT_EQ(p1.record, p2.record);
    // Object 1 was placed at x = 10 and object 2 at x = 50, both at y = 10.
    EXPECT_DOUBLE_EQ(p2.dx, 40.0);
    EXPECT_DOUBLE_EQ(p2.dy, 0.0);
    // The sh element: kind 2, Black averaged over its clip (x 0..100).
    EXPECT_EQ(c.Obj(o3).type, 2);
    EXPECT_NEAR(Tint(c, o3, 3), 0.5, 0.01);
    const TENG_ImageRecord& shading = c.image_records[static_cast<std::size_t>(
        c.image_placements[static_cast<std::size_t>(c.Obj(o3).image)].record)];
    EXPECT_TRUE(shading.handle->GetFillOverprint() == false);
    // The pattern fill: the shading moved by 200; over x 200..300 its black runs 0 .. 1.
    EXPECT_EQ(c.Obj(o4).type, 2);
    EXPECT_NEAR(Tint(c, o4, 3), 0.5, 0.01);
    const TENG_ImageRecord& pat = c.image_records[static_cast<std::size_t>(
        c.image_placements[static_cast<std::size_t>(c.Obj(o4).image)].record)];
    EXPECT_TRUE(pat.handle->GetFillOverprint());  // OP true in the pattern's ExtGState
    TENG_ColourEntries inks;
    // Asked in page coordinates: x = 250 less the shift of 200 is 50, the middle of the ramp.
    pat.handle->GetInksAt(GRPH_Point(250, 220), inks);
    EXPECT_NEAR(inks[3].tint, 0.5, 1e-9);
}

// /OP without /op holds for strokes and fills, as PDF defines it, while /op on its own is for
// fills. The second column tells whether there is an ExtGState at all: an empty one still counts
// as given, with both values false.
TEST_F(ImagePageTest, PatternOverprintAndClipsOfShadingCores) {
    struct Case {
        const char* extGState;
        int given;
        bool fill, stroke;
    } cases[] = {
        {"", 0, false, false},
        {"/ExtGState << /OP true >>", 1, true, true},
        {"/ExtGState << /op true >>", 1, true, false},
        {"/ExtGState << /OP false /op true >>", 1, true, false},
        {"/ExtGState << >>", 1, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.extGState);
        GLOB_Object pattern = Obj(std::string("<< /Type /Pattern /PatternType 2 ") + k.extGState + " >>");
        pattern.PutKey("Shading", Obj("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
                                      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>"));
        const CPDF_Pattern p(pattern);
        // Both start with values that the first case does not expect, so a call that left them
        // untouched would be noticed.
        int given = -1;
        bool value = true;
        pattern_overprint(p, true, given, value);
        EXPECT_EQ(given, k.given);
        EXPECT_EQ(value, k.fill);
        pattern_overprint(p, false, given, value);
        EXPECT_EQ(value, k.stroke);
    }
    // A sh element without clip: its core is clipped to the enlarged page.
    m_resources.PutKey("Shading", Obj("<< /Sh1 << /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 300 0] "
                                      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] "
                                      "/N 1 >> >> >>"));
    // A path filled with a shading pattern whose clip leaves nothing: no object.
    GLOB_Object pattern = Obj("<< /Type /Pattern /PatternType 2 >>");
    pattern.PutKey("Shading", m_resources.Get("Shading").Get("Sh1"));
    m_resources.PutKey("Pattern", Obj("<< >>"));
    m_resources.Get("Pattern").PutKey("P1", pattern);
    // Object 2 clips to 0..10 and fills a rectangle that starts at 100, so nothing of it remains.
    TENG_Context& c = Build(Mark(1, "/Sh1 sh") +
                            Mark(2, "q 0 0 10 10 re W n /Pattern cs /P1 scn 100 100 10 10 re f Q"));
    const int o = Find(c, 1);
    ASSERT_GT(o, 0);
    EXPECT_EQ(Find(c, 2), -1);
    const TENG_ImageRecord& rec = c.image_records[static_cast<std::size_t>(
        c.image_placements[static_cast<std::size_t>(c.Obj(o).image)].record)];
    const CPDF_PathList clips = rec.handle->GetGraphicsState().GetClipPathList();
    ASSERT_EQ(clips.Count(), 1u);
    const GRPH_Rect b = clips.BoundingBox();
    // The clip is the page box as the context keeps it. The two checks after these show that it
    // reaches beyond the 0..300 given to the build on both sides.
    EXPECT_DOUBLE_EQ(b.x0, c.page_box[0]);
    EXPECT_DOUBLE_EQ(b.x1, c.page_box[2]);
    EXPECT_LT(b.x0, 0.0);
    EXPECT_GT(b.x1, 300.0);
}

TEST_F(ImagePageTest, ImageMasksUnderBitmapModeTwoBecomeTheirRectangle) {
    TENG_InkSetup setup = PcCmykSetup();
    // The page is built by hand here because Build uses its own setup and has no way to pass this
    // mode.
    setup.bitmapTrapping = 2;
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    const std::string content =
        Mark(1, "0 0 0 1 k q 40 0 0 40 10 10 cm BI /IM true /W 8 /H 2 /BPC 1 ID " + std::string("\xf0\x0f", 2) +
                    " EI Q");
    CPDE_ElementParser parser(GLOB_StreamData(content), m_resources, CPDF_ContentParser::kAll);
    const double box[4] = {0, 0, 300, 300};
    TENG_Context& c = *TENG_CreateDisplayList(box, setup, parser, nullptr);
    const int o = Find(c, 1);
    ASSERT_GT(o, 0);
    EXPECT_EQ(c.Obj(o).type, 0);
    // Bit 0x40 marks the mask that was replaced by its rectangle, and the fallback counter below
    // goes up with it.
    EXPECT_EQ(c.Obj(o).flags & 0x40, 0x40);
    EXPECT_NEAR(Tint(c, o, 3), 1.0, 1e-6);
    EXPECT_GE(c.bailout.fallback_count, 1);
    const TENG_ImageRecord& r = c.image_records[static_cast<std::size_t>(
        c.image_placements[static_cast<std::size_t>(c.Obj(o).image)].record)];
    EXPECT_TRUE(r.handle->IsMask());
    // The shape of the object is the rectangle, but its record still holds the mask core, and the
    // bitmap of 8 columns can be had from it.
    EXPECT_EQ(processor_mask_bitmap(r).Width(), 8);
}

// The same kinds of objects as in the hand-made pages above, but in a file written by Ghostscript,
// so the content reaches the parser in the form a real producer gives it.
TEST_F(ImagePageTest, GhostscriptPageOfImagesMasksAndShadings) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_images.pdf"));
    CPDF_Page page = doc.GetPage(0);
    const GRPH_Rect r = page.GetMediaBox();
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    TENG_Context& c = *TENG_CreateDisplayList(box, PcCmykSetup(), parser, nullptr);
    // 1 and 2: one 40 x 40 CMYK image XObject painted twice.
    const int o1 = Find(c, 1), o2 = Find(c, 2);
    ASSERT_GT(o1, 0);
    ASSERT_GT(o2, 0);
    EXPECT_EQ(c.Obj(o1).type, 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Tint(c, o1, i), 0.25, 0.01) << i;  // each ink on a quarter
    const TENG_ImagePlacement& p1 = c.image_placements[static_cast<std::size_t>(c.Obj(o1).image)];
    const TENG_ImagePlacement& p2 = c.image_placements[static_cast<std::size_t>(c.Obj(o2).image)];
    EXPECT_EQ(p1.record, p2.record);
    EXPECT_NEAR(p2.dx, 70.0, 1e-6);
    // 3: an inline image mask in black.
    const int o3 = Find(c, 3);
    ASSERT_GT(o3, 0);
    EXPECT_EQ(c.Obj(o3).type, 0);
    // Either bit will do: 0x10 when the mask was traced and 0x40 when its rectangle stands in,
    // since the tracer is not part of all builds. The test after this one asks for 0x10 alone.
    EXPECT_NE(c.Obj(o3).flags & 0x50, 0);
    EXPECT_NEAR(Tint(c, o3, 3), 1.0, 1e-6);
    // 4: the axial shfill (a shading-pattern fill): Black 0 .. 1 over x 10 .. 110.
    const int o4 = Find(c, 4);
    ASSERT_GT(o4, 0);
    EXPECT_EQ(c.Obj(o4).type, 2);
    EXPECT_NEAR(Tint(c, o4, 3), 0.5, 0.02);
    const TENG_ImageRecord& axial = c.image_records[static_cast<std::size_t>(
        c.image_placements[static_cast<std::size_t>(c.Obj(o4).image)].record)];
    TENG_ColourEntries inks;
    // x = 60 is the middle of the ramp from 10 to 110. The tolerance is tighter than for the
    // stored tint above, which is an average.
    axial.handle->GetInksAt(GRPH_Point(60, 150), inks);
    EXPECT_NEAR(inks[3].tint, 0.5, 1e-6);
    // 5: the radial one paints Cyan and Magenta.
    const int o5 = Find(c, 5);
    ASSERT_GT(o5, 0);
    EXPECT_EQ(c.Obj(o5).type, 2);
    EXPECT_GT(Tint(c, o5, 0), 0.1);
    EXPECT_GT(Tint(c, o5, 1), 0.1);
    // 6: the stencil-masked image, magenta; 7: the colour-keyed one is not entered.
    const int o6 = Find(c, 6);
    ASSERT_GT(o6, 0);
    EXPECT_EQ(c.Obj(o6).type, 4);
    EXPECT_NE(c.Obj(o6).flags & 0x50, 0);
    EXPECT_NEAR(Tint(c, o6, 1), 1.0, 1e-6);
    EXPECT_EQ(Find(c, 7), -1);
}

#if __has_include("TENG/TENG_Bitmap.h")
// With the bitmap tracer in the build, masks enter as their traced pixels.
TEST_F(ImagePageTest, GhostscriptMasksAreTracedIntoTheirPixels) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_images.pdf"));
    CPDF_Page page = doc.GetPage(0);
    const GRPH_Rect r = page.GetMediaBox();
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    TENG_Context& c = *TENG_CreateDisplayList(box, PcCmykSetup(), parser, nullptr);
    // Adds the areas with their signs, so a hole that runs the other way round is taken off its
    // outline. The absolute value is taken at the end, because the sign of the total depends on
    // the direction of the outlines.
    auto area = [&](int object) {
        double sum = 0;
        const TENG_Object& o = c.Obj(object);
        for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
            double a = 0, p = 0;
            spath_area(c, s, 0, 0, a, p);
            sum += a;
        }
        return std::fabs(sum);
    };
    // The ring mask paints 40 of its 64 pixels of 7.5 x 7.5 units.
    const int o3 = Find(c, 3);
    ASSERT_GT(o3, 0);
    EXPECT_EQ(c.Obj(o3).flags & 0x50, 0x10);
    // One pixel covers 56.25 square units, so 40 of them are 2250. The full square of 64 pixels
    // would be 3600, so a hole that was filled in would show clearly.
    EXPECT_NEAR(area(o3), 40 * 7.5 * 7.5, 1.0);
    // The stencil lets the image through on two quarters of its 80 x 80 units.
    const int o6 = Find(c, 6);
    ASSERT_GT(o6, 0);
    EXPECT_EQ(c.Obj(o6).flags & 0x50, 0x10);
    // Two quarters of 40 x 40 are 3200 of the 6400 square units.
    EXPECT_NEAR(area(o6), 2 * 40 * 40, 1.0);
}
#endif

TEST_F(ImagePageTest, BlendsRenderedIntoImagesGetAnImageCore) {
    // Checked first because the image core for blends is a hook that has to be installed; without
    // it the later checks would fail for a less obvious reason.
    ASSERT_TRUE(TENG_BlendImageCoreInstalled());
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("blend_page.pdf"));
    CPDF_Page page = doc.GetPage(0);
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    const double box[4] = {0, 0, 400, 300};
    TENG_InkSetup setup = PcCmykSetup();
    // Extends all four lists by one entry per round, so Orange gets index 4 and Green index 5.
    // Both take the same colour here, as the checks below look at tints and not at colours.
    for (const char* spot : {"Orange", "Green"}) {
        setup.colorantNames.push_back(spot);
        setup.inks.push_back(TENG_InkEntry{});
        setup.colorSpaces.push_back(CPDF_ColorSpace::DeviceCMYK());
        setup.colors.push_back(PcInkColours(1)[0]);
    }
    TENG_Context& c = *TENG_CreateDisplayList(box, setup, parser, nullptr);
    const int o = Find(c, 1);
    ASSERT_GT(o, 0);
    ASSERT_EQ(c.Obj(o).type, 3);
    // Has to hold before the next statement, which uses the value as an index after turning it
    // into an unsigned type; a negative one would point far outside the list.
    ASSERT_GE(c.Obj(o).image, 0);
    const TENG_ImageRecord& rec = c.image_records[static_cast<std::size_t>(
        c.image_placements[static_cast<std::size_t>(c.Obj(o).image)].record)];
    EXPECT_EQ(rec.handle->GetElementType(), 2);
    // From process black into Orange: the image's average holds both inks
    // (the last stripe alone would be Orange without black).
    EXPECT_GT(Tint(c, o, 3), 0.1);
    EXPECT_LT(Tint(c, o, 3), 0.9);
    EXPECT_GT(Tint(c, o, 4), 0.1);
    EXPECT_LT(Tint(c, o, 4), 0.9);
}
