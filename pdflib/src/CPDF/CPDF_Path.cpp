/*
 * Builds path segments from the operands of content-stream operators and turns a path back into
 * operators or readable text. Input is checked completely before it reaches the base class, which
 * stores the operators and points. Both output routines walk the path with a CPDF_PathEnumerator,
 * asking for the next operator first and then for its points. A rectangle is stored as three
 * corners, and the enumerator converts it back to origin and size or splits it into lines.
 */
#include "CPDF/CPDF_Path.h"

#include "CPDF/CPDF_PathEnumerator.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectWriterBase.h"
#include "GLOB/GLOB_OperandStack.h"
#include "GRPH/GRPH_PathOperator.h"
#include "GRPH/GRPH_Utils.h"

namespace {

}  // namespace

CPDF_Path::CPDF_Path(int reservePoints) {
    if (reservePoints > 0) Reserve(reservePoints);
}

CPDF_Path::~CPDF_Path() = default;

// The operands are counted from the top of the stack, so surplus ones below are ignored. A
// rectangle is handled apart because its four numbers become three points: 10 20 30 40 is stored
// as (10,20), (40,20) and (10,60), that is the origin, the corner along the width and the corner
// along the height.
void CPDF_Path::AddOperator(int code, const GLOB_OperandStack& operands) {
    int n = operands.GetCount();
    GRPH_Point points[3];
    if (code == GRPH_OpRect) {
        if (n < 4) GLIB_THROW(GLIB_Exception, 1128018, "Expected 4 arguments, found " << n);
        const GLOB_Operand& x = operands[n - 4];
        const GLOB_Operand& y = operands[n - 3];
        const GLOB_Operand& w = operands[n - 2];
        const GLOB_Operand& h = operands[n - 1];
        if (!GLOB_IsNumber(x) || !GLOB_IsNumber(y) || !GLOB_IsNumber(w) || !GLOB_IsNumber(h)) {
            GLIB_OStringStream os;
            os << "Expected 4 numeric control point, found: ";
            x.Dump(os) << ", ";
            y.Dump(os) << ", ";
            w.Dump(os) << ", ";
            h.Dump(os);
            throw GLIB_Exception(1128021, os.str().c_str(), __FILE__, __LINE__);
        }
        double x0 = GLOB_NumberOf(x);
        double y0 = GLOB_NumberOf(y);
        points[0] = GRPH_Point(x0, y0);
        points[1] = GRPH_Point(x0 + GLOB_NumberOf(w), y0);
        points[2] = GRPH_Point(x0, y0 + GLOB_NumberOf(h));
        AddOperators(code, points, 3);
        return;
    }
    int k = GRPH_OperatorPointCount(code);
    // Operators without points need nothing from the stack, so its size is not checked for them.
    if (code == GRPH_OpClosePath || k == 0) {
        GRPH_Path::AddOperator(code);
        return;
    }
    if (n < 2 * k) GLIB_THROW(GLIB_Exception, 1128018, "Expected " << 2 * k << " arguments, found " << n);
    // For a curve k is 3; with 7 operands on the stack base is 1, and operands 1 to 6 are read.
    int base = n - 2 * k;
    // All operands are checked before the first point is built, so a bad one leaves the path as it
    // was.
    for (int i = 0; i < 2 * k; ++i) {
        const GLOB_Operand& op = operands[base + i];
        if (!GLOB_IsNumber(op)) {
            GLIB_OStringStream os;
            os << "Expected numeric control point, found: ";
            op.Dump(os);
            throw GLIB_Exception(1128021, os.str().c_str(), __FILE__, __LINE__);
        }
    }
    for (int i = 0; i < k; ++i)
        points[i] = GRPH_Point(GLOB_NumberOf(operands[base + 2 * i]), GLOB_NumberOf(operands[base + 2 * i + 1]));
    AddOperators(code, points, k);
}

// Curve control points are stored points too, so the result can be larger than the visible curve.
GRPH_Rect CPDF_Path::BoundingBox() const { return GRPH_GetBounds(*this); }

void CPDF_Path::Write(GLOB_ObjectWriterBase& writer, bool writeFinalClose) const {
    CPDF_PathEnumerator e(*this);
    GRPH_Point p[3];
    while (e.More()) {
        int code = e.NextOperator();
        switch (code) {
            case GRPH_OpClosePath:
                // More is asked after the operator was fetched, so it tells whether anything
                // follows this closepath. The rule also covers the closing step of a slanted
                // rectangle, which the enumerator delivers as separate lines: its h is left out
                // when the rectangle ends the path and writeFinalClose is false.
                if (e.More() || writeFinalClose) writer.WriteOperator("h");
                break;
            case GRPH_OpCurveTo:
                e.Points(&p[0], &p[1], &p[2]);
                writer.WritePoint(p[0].x, p[0].y);
                writer.WritePoint(p[1].x, p[1].y);
                writer.WritePoint(p[2].x, p[2].y);
                writer.WriteOperator("c");
                break;
            case GRPH_OpCurveToV:
            case GRPH_OpCurveToY:
                e.Points(&p[0], &p[1]);
                writer.WritePoint(p[0].x, p[0].y);
                writer.WritePoint(p[1].x, p[1].y);
                writer.WriteOperator(code == GRPH_OpCurveToV ? "v" : "y");
                break;
            case GRPH_OpLineTo:
            case GRPH_OpMoveTo:
                e.Points(&p[0]);
                writer.WritePoint(p[0].x, p[0].y);
                writer.WriteOperator(code == GRPH_OpLineTo ? "l" : "m");
                break;
            case GRPH_OpRect:
                // Here p[1] is not a corner but the width and height, in the order re expects.
                e.Points(&p[0], &p[1]);
                writer.WritePoint(p[0].x, p[0].y);
                writer.WritePoint(p[1].x, p[1].y);
                writer.WriteOperator("re");
                break;
            default:
                GLIB_TRACE(GLIB_TRACE_WARNING, "Unknown path operator encountered: " << code);
                break;
        }
    }
}

// Uses the same enumeration as Write, so a slanted rectangle appears as five lines and an
// axis-aligned one as a single Rect. Unlike in Write, a final ClosePath is always shown.
std::ostream& CPDF_Path::Dump(std::ostream& os) const {
    CPDF_PathEnumerator e(*this);
    GRPH_Point p[3];
    while (e.More()) {
        int code = e.NextOperator();
        switch (code) {
            case GRPH_OpMoveTo:
                e.Points(&p[0]);
                os << "MoveTo " << p[0];
                break;
            case GRPH_OpLineTo:
                e.Points(&p[0]);
                os << "LineTo " << p[0];
                break;
            case GRPH_OpCurveTo:
                e.Points(&p[0], &p[1], &p[2]);
                os << "CurveTo " << p[0] << " " << p[1] << " " << p[2];
                break;
            case GRPH_OpCurveToV:
                e.Points(&p[0], &p[1]);
                os << "CurveToV " << p[0] << " " << p[1];
                break;
            case GRPH_OpCurveToY:
                e.Points(&p[0], &p[1]);
                os << "CurveToY " << p[0] << " " << p[1];
                break;
            case GRPH_OpClosePath:
                os << "ClosePath";
                break;
            case GRPH_OpRect:
                e.Points(&p[0], &p[1]);
                os << "Rect " << p[0] << " " << p[1].x << " " << p[1].y;
                break;
            default:
                GLIB_TRACE(GLIB_TRACE_WARNING, "Unknown path operator encountered");
                os << "Unknown operator";
                break;
        }
        os << "\n";
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const CPDF_Path& path) { return path.Dump(os); }
