/*
 * Checks how a path stores its segments and gives them back as PDF operators, as a readable dump,
 * as enumerated steps and as bounds. Paths are built from ready points or from parsed operand
 * text, often changed by a matrix, then compared with exact output or with points. The later tests
 * put paths into ordered lists that stand for a clip region and check prefixes, copies and boxes.
 * The tests share no state beyond the small helpers, so the order in which they run does not
 * matter.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_PathEnumerator.h"
#include "CPDF/CPDF_PathList.h"
#include "CPDF_ContentTestUtil.h"
#include "GRPH/GRPH_PathOperator.h"

namespace {
// Builds a rectangle from three corners: the origin, the one along the width and the one along the
// height. Rect(1, 2, 3, 4) stores (1,2), (4,2) and (1,6). A rule of 0 leaves the fill rule as a
// new path has it.
CPDF_Path Rect(double x, double y, double w, double h, int rule = 0) {
    CPDF_Path p;
    p.AddOperator(GRPH_OpRect, GRPH_Point(x, y), GRPH_Point(x + w, y), GRPH_Point(x, y + h));
    if (rule) p.SetFillRule(rule);
    return p;
}

std::string Written(const CPDF_Path& p, bool close) {
    CPDF_TestWriter w;
    p.Write(*w, close);
    return w.Text();
}

std::string Dumped(const CPDF_Path& p) {
    std::ostringstream os;
    p.Dump(os);
    return os.str();
}
}  // namespace

TEST(CPDF_Path, SegmentsFromTheTopmostOperands) {
    CPDF_Path p;
    // Three operands for an operator that takes two: the last two count, so the point is (2,3) and
    // the 1 is ignored.
    p.AddOperator(GRPH_OpMoveTo, CPDF_OperandsOf("1 2 3 m"));
    ASSERT_EQ(p.GetOperatorCount(), 1);
    EXPECT_TRUE(CPDF_PointIs(p.GetPoint(0), 2, 3));
    p.AddOperator(GRPH_OpCurveTo, CPDF_OperandsOf("1 2 3.5 4 5 6 c"));
    p.AddOperator(GRPH_OpRect, CPDF_OperandsOf("9 10 20 30 re"));
    // One point from the move, three from the curve and three from the rectangle, so the rectangle
    // starts at index 4. Its size 20 by 30 is stored as the corners (29,10) and (9,40).
    ASSERT_EQ(p.GetPointCount(), 7);
    EXPECT_TRUE(CPDF_PointIs(p.GetPoint(2), 3.5, 4));
    EXPECT_TRUE(CPDF_PointIs(p.GetPoint(4), 9, 10));
    EXPECT_TRUE(CPDF_PointIs(p.GetPoint(5), 29, 10));
    EXPECT_TRUE(CPDF_PointIs(p.GetPoint(6), 9, 40));
    EXPECT_EQ(p.GetFillRule(), 0);
}

// The count is judged before the types: "1 2 (s) v" is reported as too short, not as holding a
// string. For a rectangle the type error lists the four operands, for a curve only the one that is
// wrong.
TEST(CPDF_Path, OperandErrorsLeaveThePathUnchanged) {
    struct Case {
        int code;
        const char* text;
        int error;
        const char* message;
    } cases[] = {
        {GRPH_OpRect, "1 2 3 re", 1128018, "Expected 4 arguments, found 3"},
        {GRPH_OpRect, "1 /N 3 4 re", 1128021, "Expected 4 numeric control point, found: 1, N, 3, 4"},
        {GRPH_OpLineTo, "1 l", 1128018, "Expected 2 arguments, found 1"},
        {GRPH_OpCurveTo, "1 2 /X 4 5 6 c", 1128021, "Expected numeric control point, found: X"},
        {GRPH_OpCurveToV, "1 2 (s) v", 1128018, "Expected 4 arguments, found 3"},
    };
    for (const Case& c : cases) {
        CPDF_Path p;
        // With one operator already in place, a count of 1 afterwards shows that the failed call
        // neither added a segment nor dropped the earlier one.
        p.AddOperator(GRPH_OpMoveTo, GRPH_Point(0, 0));
        GLOB_EXPECT_THROW_MSG(p.AddOperator(c.code, CPDF_OperandsOf(c.text)), c.error, c.message);
        EXPECT_EQ(p.GetOperatorCount(), 1) << c.text;
    }
}

TEST(CPDF_Path, WritingAndTheFinalClose) {
    CPDF_Path p;
    p.AddOperator(GRPH_OpMoveTo, GRPH_Point(10, 20));
    p.AddOperator(GRPH_OpLineTo, GRPH_Point(30, 40));
    p.AddOperator(GRPH_OpClosePath);
    // A close that ends the path is written only on request, so a caller can leave the closing to
    // the paint operator.
    EXPECT_EQ(Written(p, false), "10 20 m\n30 40 l\n");
    EXPECT_EQ(Written(p, true), "10 20 m\n30 40 l\nh\n");
    EXPECT_EQ(Written(CPDF_Path(), true), "");
    EXPECT_EQ(Written(Rect(0, 0, 1, 1), true), "0 0 1 1 re\n");

    CPDF_Path curves;
    curves.AddOperator(GRPH_OpMoveTo, GRPH_Point(0, 0));
    curves.AddOperator(GRPH_OpCurveTo, GRPH_Point(1, 2), GRPH_Point(3, 4), GRPH_Point(5.123456, 6));
    // The temporary vector lives until the end of the full statement, so the pointer is valid
    // during the call but must not be kept by the path.
    curves.AddOperators(GRPH_OpCurveToV, std::vector<GRPH_Point>{{7, 8}, {9, 10}}.data(), 2);
    curves.AddOperators(GRPH_OpCurveToY, std::vector<GRPH_Point>{{11, 12}, {13, 14}}.data(), 2);
    curves.AddOperator(GRPH_OpClosePath);
    curves.AddOperator(GRPH_OpMoveTo, GRPH_Point(0, 0));
    // The close is no longer last once a move follows it, so h is written even with the flag off.
    // Coordinates come out with six significant digits: 5.123456 becomes 5.12346.
    EXPECT_EQ(Written(curves, false), "0 0 m\n1 2 3 4 5.12346 6 c\n7 8 9 10 v\n11 12 13 14 y\nh\n0 0 m\n");
}

TEST(CPDF_Path, TransformedRectangles) {
    CPDF_Path rotated = Rect(0, 0, 10, 5);
    // A quarter turn maps (x,y) to (-y,x), so the corner (10,5) lands on (-5,10). The re operator
    // cannot express the result, which is therefore written as a move and three lines.
    rotated.Transform(GRPH_Matrix(0, 1, -1, 0, 0, 0));
    EXPECT_EQ(Written(rotated, false), "0 0 m\n0 10 l\n-5 10 l\n-5 0 l\n");
    EXPECT_EQ(Written(rotated, true), "0 0 m\n0 10 l\n-5 10 l\n-5 0 l\nh\n");
    EXPECT_EQ(Dumped(rotated),
              "MoveTo ( 0, 0 )\nLineTo ( 0, 10 )\nLineTo ( -5, 10 )\nLineTo ( -5, 0 )\nClosePath\n");

    CPDF_Path mirrored = Rect(0, 0, 10, 5);
    // Mirroring keeps the sides parallel to the axes, so the path remains a rectangle and the flip
    // shows as the height -5.
    mirrored.Transform(GRPH_Matrix(1, 0, 0, -1, 0, 0));
    EXPECT_EQ(Written(mirrored, true), "0 0 10 -5 re\n");
    EXPECT_EQ(Dumped(mirrored), "Rect ( 0, 0 ) 10 -5\n");

    // A rotated rectangle followed by more segments keeps its closing h.
    rotated.AddOperator(GRPH_OpMoveTo, GRPH_Point(1, 1));
    EXPECT_EQ(Written(rotated, false), "0 0 m\n0 10 l\n-5 10 l\n-5 0 l\nh\n1 1 m\n");
}

TEST(CPDF_Path, EnumeratorPointsOfEachSubState) {
    CPDF_Path p = Rect(1, 2, 3, 4);
    p.Transform(GRPH_Matrix(1, 0, 0.5, 1, 0, 0));  // sheared: decomposed
    CPDF_PathEnumerator e(p);
    GRPH_Point a;
    int codes[5];
    GRPH_Point pts[5];
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(e.More());
        // NextOperator moves on to the next step and Points then reads that step's coordinates, so
        // the two must be called in this order. The single stored rectangle yields five steps.
        codes[i] = e.NextOperator();
        e.Points(&a);
        pts[i] = a;
    }
    EXPECT_FALSE(e.More());
    EXPECT_EQ(codes[0], GRPH_OpMoveTo);
    EXPECT_EQ(codes[1], GRPH_OpLineTo);
    EXPECT_EQ(codes[3], GRPH_OpLineTo);
    EXPECT_EQ(codes[4], GRPH_OpClosePath);
    // The shear adds half of y to x: (1,2) becomes (2,2) and the far corner (4,6) becomes (7,6).
    EXPECT_TRUE(CPDF_PointIs(pts[0], 2, 2));
    EXPECT_TRUE(CPDF_PointIs(pts[1], 5, 2));
    EXPECT_TRUE(CPDF_PointIs(pts[2], 7, 6));
    EXPECT_TRUE(CPDF_PointIs(pts[3], 4, 6));
}

TEST(CPDF_Path, BoundsAndEquality) {
    EXPECT_TRUE(CPDF_RectIs(CPDF_Path().BoundingBox(), 0, 0, 0, 0));
    CPDF_Path c;
    c.AddOperator(GRPH_OpMoveTo, GRPH_Point(0, 0));
    c.AddOperator(GRPH_OpCurveTo, GRPH_Point(-5, 10), GRPH_Point(20, 30), GRPH_Point(10, 0));
    // Control points count as they are: the box reaches (20,30) although the curve itself stays
    // inside that corner.
    EXPECT_TRUE(CPDF_RectIs(c.BoundingBox(), -5, 0, 20, 30));
    // The fill rule is part of equality, while coordinates are compared with a tolerance that
    // covers a difference of 1e-6.
    EXPECT_FALSE(Rect(0, 0, 1, 1, 1) == Rect(0, 0, 1, 1, 2));
    EXPECT_TRUE(Rect(0, 0, 1, 1, 1) == Rect(0, 0, 1 + 1e-6, 1, 1));
}

TEST(CPDF_PathList, PrefixRemainderAndEquality) {
    CPDF_PathList ab, ba, a;
    ab.Append(Rect(0, 0, 1, 1, 1));
    ab.Append(Rect(0, 0, 2, 2, 2));
    ba.Append(Rect(0, 0, 2, 2, 2));
    ba.Append(Rect(0, 0, 1, 1, 1));
    a.Append(Rect(0, 0, 1, 1, 1));
    EXPECT_NE(ab, ba);
    EXPECT_TRUE(ab.StartsWith(a));
    EXPECT_FALSE(a.StartsWith(ab));
    EXPECT_TRUE(ab.StartsWith(CPDF_PathList()));
    EXPECT_EQ(ab.CommonPrefix(a), a);
    // Prefixes are compared position by position, so lists with the same paths in another order
    // have nothing in common.
    EXPECT_EQ(ab.CommonPrefix(ba).Count(), 0u);
    EXPECT_EQ(ab.Remainder(ab).Count(), 0u);
    EXPECT_EQ(ab.Remainder(CPDF_PathList()), ab);
    CPDF_PathList rest = ab.Remainder(a);
    ASSERT_EQ(rest.Count(), 1u);
    EXPECT_EQ(rest.At(0).GetFillRule(), 2);
}

TEST(CPDF_PathList, CopiesAreIndependent) {
    CPDF_PathList a;
    a.Append(Rect(0, 0, 1, 1, 1));
    CPDF_PathList b = a;
    b.Transform(GRPH_Matrix(2, 0, 0, 2, 0, 0));
    EXPECT_TRUE(CPDF_PointIs(a.At(0).GetPoint(1), 1, 0));
    EXPECT_TRUE(CPDF_PointIs(b.At(0).GetPoint(1), 2, 0));
    CPDF_PathList c = a;
    c.RemoveLast();
    c.RemoveLast();  // nothing on an empty list
    EXPECT_EQ(a.Count(), 1u);
    // Appending a list to itself must add just the paths present at the start, giving 2 and not a
    // loop over a growing list.
    a.AppendAll(a);
    EXPECT_EQ(a.Count(), 2u);
}

TEST(CPDF_PathList, BoundsOfTheClipRegion) {
    EXPECT_TRUE(CPDF_RectIs(CPDF_PathList().BoundingBox(), 0, 0, 0, 0));
    EXPECT_TRUE(CPDF_RectIs(CPDF_PathList().UnionBox(), 0, 0, 0, 0));
    CPDF_PathList l;
    l.Append(Rect(0, 0, 10, 10, 1));
    l.Append(Rect(5, -5, 10, 10, 1));
    // The bounding box is the overlap of the paths' boxes, as successive clips intersect: x from 5
    // to 10, y from 0 to 5. The union box spans both, from (0,-5) to (15,10).
    EXPECT_TRUE(CPDF_RectIs(l.BoundingBox(), 5, 0, 10, 5));
    EXPECT_TRUE(CPDF_RectIs(l.UnionBox(), 0, -5, 15, 10));
}

TEST(CPDF_PathList, TextForm) {
    CPDF_PathList l;
    l.Append(Rect(0, 0, 1, 2, 1));
    std::ostringstream os;
    os << l;
    // The position in the heading counts from 1.
    EXPECT_EQ(os.str(), "\nPath[1 of 1]:\nRect ( 0, 0 ) 1 2\n");
}
