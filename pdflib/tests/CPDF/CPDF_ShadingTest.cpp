/*
 * Checks shadings from the object up: dictionaries and streams are built from text, wrapped in the
 * general handle, and read through the typed views for axial, radial, function based and mesh
 * shadings. The cases compare computed bounds with boxes worked out by hand, and validation with
 * exact message texts. Others create shadings from parameters and then validate the resulting
 * objects. Several rely on handles and views sharing one object, so that a change made through one
 * is seen through another.
 */
#include <gtest/gtest.h>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_CoonsPatchShading.h"
#include "CPDF/CPDF_FunctionBasedShading.h"
#include "CPDF/CPDF_GouraudLatticeShading.h"
#include "CPDF/CPDF_GouraudShading.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/CPDF_TensorPatchShading.h"
#include "CPDF_MeshTestUtil.h"
#include "CPDF_RectTestUtil.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_Memory_Impl.h"

using cpdf_test::BitPacker;
using cpdf_test::ExpectRect;
using cpdf_test::Obj;

namespace {

// One input and one output, to suit DeviceGray. The spaces at both ends let it be joined to other
// entries without running into them.
const std::string kFn = " /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> ";

class CPDF_ShadingTest : public ::testing::Test {
protected:
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // Leaves out Coords, which each caller must supply in extra; the bounds cases do so together
    // with Extend or BBox.
    GLOB_Object Axial(const std::string& extra) {
        return Obj(doc, "<< /ShadingType 2 /ColorSpace /DeviceGray" + kFn + extra + " >>");
    }
    GLOB_Object Radial(const std::string& coords, const std::string& extra = "") {
        return Obj(doc, "<< /ShadingType 3 /ColorSpace /DeviceGray" + kFn + "/Coords [" + coords + "] " + extra + " >>");
    }
    // With 8-bit coordinates and the range 0 to 255, a stored byte is its own coordinate: 50 is
    // read as 50. BitsPerFlag is left to the caller, as lattice meshes have no flags. A Decode in
    // extra comes after this one, and LatticeChecks relies on the later entry being used.
    GLOB_Object Mesh(int type, const std::string& extra, const std::string& data) {
        return cpdf_test::Stream(doc,
                                 "<< /ShadingType " + std::to_string(type) +
                                     " /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                     "/Decode [0 255 0 255 0 1] " + extra + " >>",
                                 data);
    }
    // Returns the message, empty for a valid object, and checks on the way that the result of
    // Validate agrees with it.
    static std::string Validation(const GLOB_Object& obj) {
        std::string message;
        bool ok = CPDF_Shading::Validate(obj, message);
        EXPECT_EQ(ok, message.empty());
        return message;
    }
};

// Reads an array of numbers, whether stored as integers or reals, into doubles that can be
// compared as a whole.
std::vector<double> Numbers(const GLOB_Object& a) {
    std::vector<double> out;
    for (int i = 0; i < a.Length(); ++i) out.push_back(CPDF_ShadingCore::ReadNumber(a.GetAt(i)));
    return out;
}

}  // namespace

TEST_F(CPDF_ShadingTest, AxialBounds) {
    struct Case {
        const char* entries;
        double x0, y0, x1, y1;
    };
    // An axial shading paints the strip between the perpendiculars through its end points, so it
    // is bounded along the axis alone. Directions without a bound stop at -32768 and 32767. For a
    // horizontal axis from 0 to 100 only x is bounded; on the diagonal neither direction is. Equal
    // end points leave a single point, even when both ends are extended.
    const Case cases[] = {
        {"/Coords [0 0 100 0]", 0, -32768, 100, 32767},
        {"/Coords [0 0 100 0] /Extend [true false]", -32768, -32768, 100, 32767},
        {"/Coords [0 0 100 0] /Extend [false true]", 0, -32768, 32767, 32767},
        {"/Coords [0 0 10 10]", -32768, -32768, 32767, 32767},
        {"/Coords [5 7 5 7] /Extend [true true]", 5, 7, 5, 7},
        {"/Coords [0 0 0 50]", -32768, 0, 32767, 50},
    };
    for (const Case& c : cases) {
        CPDF_Shading s(Axial(c.entries));
        // The typed view requested next throws on a mismatch of type, so the type is settled
        // first.
        ASSERT_EQ(s.GetShadingType(), 2);
        SCOPED_TRACE(c.entries);
        ExpectRect(s.GetAxialShading().ComputeBounds(), c.x0, c.y0, c.x1, c.y1);
    }
    CPDF_Shading clipped(Axial("/Coords [0 0 100 0] /BBox [10 -5 50 5]"));
    // The box given in the dictionary lies inside the strip from 0 to 100, and it is returned
    // unchanged.
    ExpectRect(clipped.GetBBox(), 10, -5, 50, 5);
}

TEST_F(CPDF_ShadingTest, RadialBounds) {
    struct Case {
        const char* coords;
        const char* extend;
        double x0, y0, x1, y1;
    };
    // Coords hold x, y and radius of the start circle, then of the end circle. From radius 10 at x
    // = 0 to 5 at x = 100 the radius falls by 5 per 100, so extending the small end stops at the
    // apex, x = 200. In the mirrored case the apex is at -100. Equal radii never meet, and the
    // extension runs to the coordinate limit.
    const Case cases[] = {
        {"0 0 10 0 0 50", "", -50, -50, 50, 50},
        {"0 0 10 0 0 50", "/Extend [false true]", -32768, -32768, 32767, 32767},
        {"0 0 10 100 0 5", "", -10, -10, 105, 10},
        {"0 0 10 100 0 5", "/Extend [false true]", -10, -10, 200, 10},
        {"0 0 5 100 0 10", "/Extend [true false]", -100, -10, 110, 10},
        {"0 0 10 100 0 10", "/Extend [false true]", -10, -10, 32767, 10},
        {"0 0 10 100 0 10", "/Extend [true false]", -32768, -10, 110, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.coords) + " " + c.extend);
        CPDF_Shading s(Radial(c.coords, c.extend));
        ExpectRect(s.GetRadialShading().ComputeBounds(), c.x0, c.y0, c.x1, c.y1);
    }
    // Extending the larger circle of two apart: the tangents run off to the
    // coordinate limits on the far side only.
    CPDF_Shading cone(Radial("0 0 10 100 0 5", "/Extend [true false]"));
    GRPH_Rect r = cone.GetRadialShading().ComputeBounds();
    EXPECT_EQ(r.x0, -32768);
    // The right edge comes from the small circle, which is not extended: 100 + 5. The circles
    // added on the left move away faster than they grow.
    EXPECT_EQ(r.x1, 105);
}

TEST_F(CPDF_ShadingTest, FunctionBasedBoundsAndEvaluation) {
    struct Case {
        const char* entries;
        double x0, y0, x1, y1;
    };
    // Without entries the domain is the unit square. The matrix [100 0 0 50 10 20] takes the
    // corner (1, 1) to (110, 70). The last one is a quarter turn that takes (x, y) to (-y, x), so
    // the box moves to negative x.
    const Case cases[] = {
        {"", 0, 0, 1, 1},
        {"/Domain [5 10 0 20]", 5, 0, 10, 20},
        {"/Domain [0 1 0 1] /Matrix [100 0 0 50 10 20]", 10, 20, 110, 70},
        {"/Matrix [0 1 -1 0 0 0]", -1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        CPDF_Shading s(Obj(doc, std::string("<< /ShadingType 1 /ColorSpace /DeviceGray") + kFn + c.entries + " >>"));
        ExpectRect(s.GetBBox(), c.x0, c.y0, c.x1, c.y1);
    }
    // The colour at a point of shading space comes from the domain point the
    // matrix maps there: x in [0 1] is scaled by 100 and moved by 10.
    GLOB_Object fn = Obj(doc, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
    CPDF_FunctionBasedShading fb(doc, CPDF_ColorSpace::DeviceGray(), fn, GRPH_Rect(0, 0, 1, 1));
    // Taken before the setters run; the new Domain read from it further down shows that they write
    // into this same object.
    GLOB_Object obj = fb.GetObject();
    // The entry lists both x values and then both y values, unlike GRPH_Rect, which takes one
    // corner and then the other. The outer parentheses keep the macro from splitting the braced
    // list at its commas.
    EXPECT_EQ(Numbers(obj.Get("Domain")), (std::vector<double>{0, 1, 0, 1}));
    fb.SetMatrix(GRPH_Matrix(100, 0, 0, 50, 10, 20));
    CPDF_Color c;
    // The point is taken back through the matrix: (35 - 10) / 100 = 0.25 and (40 - 20) / 50 = 0.4.
    // The function returns its first input, so the gray is 0.25.
    ASSERT_TRUE(fb.Evaluate(35, 40, c));
    EXPECT_NEAR(c.GetComponent(0), 0.25, 1e-9);
    // x = 5 goes back to -0.05, outside the domain, so there is no colour at this point.
    EXPECT_FALSE(fb.Evaluate(5, 40, c));
    fb.SetDomain(GRPH_Rect(5, 0, 10, 20));
    EXPECT_EQ(Numbers(obj.Get("Domain")), (std::vector<double>{5, 10, 0, 20}));
    ExpectRect(fb.GetDomain(), 5, 0, 10, 20);
}

TEST_F(CPDF_ShadingTest, ValidationMessages) {
    struct Case {
        std::string object;
        std::string message;
    };
    // Several problems in one object are reported together, one to a line, with those of the
    // common entries first. Some stop the report: beside a Pattern space the bad Background is not
    // mentioned, and a patch mesh that is no stream yields that one message. A real is refused as
    // ShadingType even when its value is whole.
    const Case cases[] = {
        {"<< /ShadingType 2.0 >>", "ShadingType must be an Integer, found: Real"},
        {"<< /ShadingType 9 >>", "Unknown Shading type: 9"},
        {"<< /ShadingType 0 /ColorSpace /DeviceGray >>", "Encountered invalid shading type: 0"},
        {"[1]", "A Shading must be a Stream or Dictionary, found: Array"},
        {"<< /ColorSpace /DeviceGray >>", "Shading missing ShadingType entry"},
        {"<< /ShadingType 2 /ColorSpace /Pattern /Background [1 /x] /Coords [0 0 1 1]" + kFn + ">>",
         "Shading has invalid colorspace: Shadings cannot be in a Pattern colorspace."},
        {"<< /ShadingType 2 /ColorSpace /DeviceGray /BBox [0 0 100] /AntiAlias 1 /Coords [0 0 1 1]" + kFn + ">>",
         "Shading AntiAlias flag must be a Boolean, found Integer\n"
         "Shading has invalid BBox: Expected Array of length 4, found 3"},
        {"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1] >>",
         "AxialShading has invalid Coords: Expected Array of length 4, found 3\nAxialShading missing Function entry."},
        {"<< /ShadingType 2 /ColorSpace /DeviceGray >>",
         "AxialShadding missing Coords entry\nAxialShading missing Function entry."},
        {"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] /Extend [true 1]" + kFn + ">>",
         "AxialShading has invalid Extend parameter: Extend mode should be an Array of booleans, at index 1 found "
         "type Integer"},
        {"<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 -1 1 1 2] /Domain [0]" + kFn + ">>",
         "RadialShading has invalid start radius: Radial shading radius must be non negative, not -1\n"
         "RadialShading has invalid Domain: Expected Array of length 2, found 1"},
        {"<< /ShadingType 1 /ColorSpace /DeviceGray /Matrix [1 0 0 1] >>",
         "Shading has invalid Matrix: Expected Array of length 6, found 4\n"
         "FunctionBasedShading missing Function entry."},
        {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Background [1 0] /Coords [0 0 1 1]" + kFn + ">>",
         "Shading has invalid background color: Expected Array of length 3, found 2"},
        {"<< /ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 1 0 1] >>",
         "Expected Mesh shading to be a Stream, found Dict"},
    };
    for (const Case& c : cases) EXPECT_EQ(Validation(Obj(doc, c.object)), c.message) << c.object;

    std::string message;
    // Called directly with an expected type of 2 for an object of type 3, which brings out the
    // mismatch text that none of the cases above produces.
    EXPECT_FALSE(CPDF_ShadingCore::ValidateCommonEntries(Obj(doc, "<< /ShadingType 3 /ColorSpace /DeviceGray >>"), 2,
                                                         message));
    EXPECT_EQ(message, "Shading ShadingType mismatch, expecting 2, found3");
}

TEST_F(CPDF_ShadingTest, FactoryRefusals) {
    // The constructor throws where Validate returns false. The texts mostly match, but for type 0
    // each has its own wording.
    GLOB_EXPECT_THROW_MSG(CPDF_Shading(Obj(doc, "<< /ShadingType 9 >>")), 1128012, "Unknown Shading type: 9");
    GLOB_EXPECT_THROW_MSG(CPDF_Shading(Obj(doc, "<< /ShadingType 0 >>")), 1128012,
                          "Invalid shading type encountered: 0");
    GLOB_EXPECT_THROW_MSG(CPDF_Shading(Obj(doc, "<< /ShadingType 2 /ColorSpace /DeviceGray >>")), 1128012,
                          "AxialShadding missing Coords entry\nAxialShading missing Function entry.");
    GLOB_EXPECT_THROW_MSG(CPDF_ShadingExtend(Obj(doc, "[true 1]")), 1128012,
                          "Extend mode should be an Array of booleans, at index 1 found type Integer");
}

TEST_F(CPDF_ShadingTest, HandleSharingTypedViewsAndDump) {
    // A handle without a shading is allowed: its type is 0, and it can be printed.
    CPDF_Shading null;
    EXPECT_EQ(null.GetShadingType(), 0);
    GLIB_OStringStream os;
    os << null;
    EXPECT_EQ(os.str(), "Shading: Null");

    CPDF_Shading a(Axial("/Coords [0 0 100 0] /Background [0.5] /AntiAlias true"));
    // Copying a handle shares the core, so both return the same pointer. Building one from the
    // core makes a second core.
    CPDF_Shading b = a;
    EXPECT_EQ(a.GetCore(), b.GetCore());
    CPDF_Shading c(*a.GetCore());
    EXPECT_NE(a.GetCore(), c.GetCore());
    // The second core still stands on the same object, so the end point set through c is read back
    // through a.
    c.GetAxialShading().SetEndPoint(GRPH_Point(200, 0));
    EXPECT_EQ(a.GetAxialShading().GetEndPoint().x, 200);
    // Typed views are checked against the actual type; asking for the wrong one throws and does
    // not return a null view.
    EXPECT_THROW(a.GetRadialShading(), std::bad_cast);
    EXPECT_FALSE(a.IsMeshShading());
    EXPECT_TRUE(a.GetCore()->GetAntiAlias());
    CPDF_Color bg;
    EXPECT_TRUE(a.GetCore()->GetBackground(&bg));
    EXPECT_EQ(bg.GetComponent(0), 0.5);
    a.RemoveBackground();
    // Called without an argument, GetBackground merely tells whether there is an entry.
    EXPECT_FALSE(a.GetCore()->GetBackground());
    GLIB_OStringStream d;
    a.Dump(d);
    EXPECT_EQ(d.str(), "Shading: Axial");

    CPDF_AxialShading axial = a.GetAxialShading();
    // There is no Domain entry at this point, so the default from 0 to 1 is returned.
    EXPECT_EQ(axial.GetDomain(), (CPDF_AxialShading::Domain(0.0, 1.0)));
    axial.SetDomain(2, 3);
    axial.SetExtend(CPDF_ShadingExtend(true, false));
    EXPECT_EQ(axial.GetDomain(), (CPDF_AxialShading::Domain(2.0, 3.0)));
    EXPECT_TRUE(axial.GetExtend().start);
    std::string message;
    // After all the edits the object has to pass validation still, so the setters must write
    // entries in the form that Validate expects.
    EXPECT_TRUE(CPDF_Shading::Validate(a.GetObject(), message)) << message;
}

TEST_F(CPDF_ShadingTest, CreatingConstructorsMakeValidShadings) {
    GLOB_Object fn = Obj(doc, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
    CPDF_AxialShading ax(doc, CPDF_ColorSpace::DeviceGray(), fn, GRPH_Point(0, 0), GRPH_Point(10, 0));
    CPDF_RadialShading rad(doc, CPDF_ColorSpace::DeviceGray(), fn, GRPH_Point(0, 0), 1, GRPH_Point(0, 0), 5);
    // New shadings are indirect objects of the document. Domain and Extend are left at their
    // defaults and must not be written, so their absence is checked along with validity.
    for (const GLOB_Object& o : {ax.GetObject(), rad.GetObject()}) {
        EXPECT_TRUE(o.IsIndirect());
        std::string message;
        EXPECT_TRUE(CPDF_Shading::Validate(o, message)) << message;
        EXPECT_FALSE(o.Known("Domain"));
        EXPECT_FALSE(o.Known("Extend"));
    }
    // Opens the created object again through the general handle, which shows that its type and
    // radii can be read back from the entries alone.
    EXPECT_EQ(CPDF_Shading(rad.GetObject()).GetRadialShading().GetEndRadius(), 5);
}

TEST_F(CPDF_ShadingTest, MeshBounds) {
    BitPacker tri;
    // Each vertex takes four bytes: the flag, x, y and one gray component. Flag 0 starts a new
    // triangle, and the box spans its three corners.
    for (auto v : {std::pair<int, int>{10, 10}, {50, 10}, {30, 40}}) tri.Put(8, 0).Put(8, v.first).Put(8, v.second).Put(8, 0);
    CPDF_Shading gouraud(Mesh(4, "/BitsPerFlag 8", tri.Bytes()));
    EXPECT_TRUE(gouraud.IsMeshShading());
    ExpectRect(gouraud.GetBBox(), 10, 10, 50, 40);
    // A mesh without vertices yields the box of zeros and no error.
    CPDF_Shading empty(Mesh(4, "/BitsPerFlag 8", ""));
    ExpectRect(empty.GetBBox(), 0, 0, 0, 0);

    // Coons patches: the 3 by 3 grid of a square, and a patch with straight
    // edges whose interior points lie outside the boundary's box.
    auto coons = [&](const std::vector<GRPH_Point>& q) {
        BitPacker b;
        b.Put(8, 0);
        for (const GRPH_Point& p : q) b.Put(8, static_cast<uint32_t>(p.x)).Put(8, static_cast<uint32_t>(p.y));
        for (int j = 0; j < 4; ++j) b.Put(8, 0);
        return Mesh(6, "/BitsPerFlag 8", b.Align().Bytes());
    };
    // The boundary starts at the origin and runs up the left edge, along the top, down the right
    // edge and back along the bottom.
    std::vector<GRPH_Point> square = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                      {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
    GRPH_Point in[4];
    CPDF_CoonsPatchShading::ComputeInteriorPoints(square.data(), in);
    // The order expected of the interior points follows the boundary: near the first corner, then
    // the second, third and fourth.
    const double sq[4][2] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(in[i].x, sq[i][0], 1e-12);
        EXPECT_NEAR(in[i].y, sq[i][1], 1e-12);
    }
    ExpectRect(CPDF_Shading(coons(square)).GetBBox(), 0, 0, 3, 3);
    std::vector<GRPH_Point> kite = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                    {3, 3}, {4, 2}, {5, 1}, {6, 0}, {4, 0}, {2, 0}};
    CPDF_CoonsPatchShading::ComputeInteriorPoints(kite.data(), in);
    // The edges are straight and evenly divided, so the values can be checked by thirds. At y = 1
    // the shape spans x from 0 to 5, giving 5/3 and 10/3; at y = 2 it spans 0 to 4, giving 4/3 and
    // 8/3.
    const double kp[4][2] = {{5.0 / 3, 1}, {4.0 / 3, 2}, {8.0 / 3, 2}, {10.0 / 3, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(in[i].x, kp[i][0], 1e-9);
        EXPECT_NEAR(in[i].y, kp[i][1], 1e-9);
    }
    ExpectRect(CPDF_Shading(coons(kite)).GetBBox(), 0, 0, 6, 3);

    // Tensor patches bound their interior points too.
    BitPacker t;
    t.Put(8, 0);
    // Twelve boundary points fall together on (10, 10), so they alone would give a box without
    // extent. The four interior points, x from 20 to 23 at y = 5, stretch it to 10, 5, 23, 10.
    for (int i = 0; i < 12; ++i) t.Put(8, 10).Put(8, 10);
    for (int m = 0; m < 4; ++m) t.Put(8, 20 + m).Put(8, 5);
    for (int j = 0; j < 4; ++j) t.Put(8, 0);
    ExpectRect(CPDF_Shading(Mesh(7, "/BitsPerFlag 8", t.Align().Bytes())).GetBBox(), 10, 5, 23, 10);
}

TEST_F(CPDF_ShadingTest, LatticeChecks) {
    // The data is empty in all these cases, so just the entries are judged. A missing
    // VerticesPerRow and one below 2 give different texts, and 2 is the smallest value accepted.
    EXPECT_EQ(Validation(Mesh(5, "", "")), "GouraudLattice shading missing VerticesPerRow");
    EXPECT_EQ(Validation(Mesh(5, "/VerticesPerRow 1", "")),
              "Mesh shading has invalid encoding parameters: Mesh encoding VerticesPerRow should be at least 2, found: 1");
    EXPECT_EQ(Validation(Mesh(5, "/VerticesPerRow 2", "")), "");
    EXPECT_EQ(Validation(Mesh(4, "/BitsPerFlag 8 /Decode [0 1]", "")),
              "Mesh shading has invalid encoding parameters: Mesh encoding Decode array must hold the ranges of x and "
              "y, found length 2");
}

TEST_F(CPDF_ShadingTest, MeshCreationWritesTheEncoding) {
    // Ranges for x, y and the single gray component; their number has to suit the colour space, as
    // there is no function.
    CPDF_DecodeArray::Pair pairs[3] = {{0, 100}, {0, 100}, {0, 1}};
    CPDF_MeshEncoding enc(0, 16, 8, CPDF_DecodeArray(pairs, 3), 4);
    // The two null objects stand for entries that are not given, and the check on Function shows
    // that nothing is written for that one. The 16 and the 4 of the encoding come back as
    // BitsPerCoordinate and VerticesPerRow.
    CPDF_GouraudLatticeShading lat(doc, CPDF_ColorSpace::DeviceGray(), enc, GLOB_StreamData(std::string()),
                                   GLOB_Object(), GLOB_Object());
    GLOB_Object s = lat.GetObject();
    EXPECT_EQ(s.GetInteger(std::string("ShadingType")), 5);
    EXPECT_EQ(s.GetInteger(std::string("VerticesPerRow")), 4);
    EXPECT_EQ(s.GetInteger(std::string("BitsPerCoordinate")), 16);
    EXPECT_TRUE(lat.GetMeshEncoding().GetDecodeRanges().IsEqual(CPDF_DecodeArray(pairs, 3)));
    EXPECT_FALSE(s.Known("Function"));
    std::string message;
    EXPECT_TRUE(CPDF_Shading::Validate(s, message)) << message;
    EXPECT_EQ(CPDF_Shading(s).GetCore()->GetTypeName(), "GouraudLattice");
}
