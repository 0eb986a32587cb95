/*
 * Turns the operators of a path into lines and cubics, one per call of Next. Next first steps away
 * from the segment it returned last, so that m_buffer[0] holds the current point, then consumes
 * operators until one yields a segment. m_nextOperator and m_nextPoint advance side by side, so a
 * case has to take exactly the points its operator stores. GetPoint describes the segment of the
 * latest Next.
 */
#include "GRPH/GRPH_PathEnumerator.h"

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"

namespace {
bool Differs(const GRPH_Point& a, const GRPH_Point& b) { return !GRPH_Equal(a.x, b.x) || !GRPH_Equal(a.y, b.y); }
}  // namespace

GRPH_PathEnumerator::GRPH_PathEnumerator(const GRPH_Path& path, bool closeSubpaths)
    : m_path(path), m_closeSubpaths(closeSubpaths) {}

GRPH_PathEnumerator::GRPH_PathEnumerator(const GRPH_Path& path, bool closeSubpaths, const GRPH_Matrix& through)
    : m_path(path), m_closeSubpaths(closeSubpaths), m_transform(true), m_through(through) {}

void GRPH_PathEnumerator::Reset() {
    m_lastResult = -1;
    m_nextOperator = 0;
    m_nextPoint = 0;
    m_newSubpath = false;
    m_edge = 0;
    m_bufferCount = 0;
}

const GRPH_Point& GRPH_PathEnumerator::GetPoint(int i) const {
    // While a rectangle is enumerated the current edge starts at the edge counter.
    int index = (m_bufferCount == 5 ? m_edge : 0) + i;
    // On a rectangle's third edge m_edge is 2, so points 0 and 1 are buffer entries 2 and 3.
    GLIB_ASSERT(i >= 0 && i < 4 && index < 5);
    return m_buffer[index];
}

GRPH_Point GRPH_PathEnumerator::TakePoint() {
    GRPH_Point p = m_path.GetPoint(m_nextPoint++);
    // Mapping each point as it is taken means that corners and control points derived later are
    // built from mapped points.
    if (m_transform) m_through.TransformPoint(p.x, p.y);
    return p;
}

int GRPH_PathEnumerator::ReturnLine(const GRPH_Point& to) {
    m_buffer[1] = to;
    m_bufferCount = 2;
    m_lastResult = Line;
    return Line;
}

int GRPH_PathEnumerator::Next() {
    // Leave the previous segment: its end becomes the current point.
    if (m_lastResult == Curve) {
        m_buffer[0] = m_buffer[3];
        m_bufferCount = 1;
    } else if (m_lastResult == Line) {
        ++m_edge;
        // The rectangle case returned edge 0; edges 1 to 3 come from here without reading an
        // operator. At 4 the last entry, corner a, becomes the current point.
        if (m_bufferCount == 5 && m_edge < 4) {
            m_newSubpath = false;
            return Line;
        }
        m_buffer[0] = m_buffer[m_bufferCount - 1];
        m_bufferCount = 1;
    }
    m_lastResult = End;
    m_edge = 0;
    m_newSubpath = false;

    int count = m_path.GetOperatorCount();
    // This state is set along with the added closing line, so that line is returned once.
    if (m_nextOperator > count) return End;

    while (m_nextOperator < count) {
        int code = m_path.GetOperator(m_nextOperator++);
        switch (code) {
            case GRPH_OpClosePath:
                // No line is returned when the subpath already ended at its start.
                if (m_bufferCount == 1 && Differs(m_buffer[0], m_start)) return ReturnLine(m_start);
                break;
            case GRPH_OpCurveTo:
                m_buffer[1] = TakePoint();
                m_buffer[2] = TakePoint();
                m_buffer[3] = TakePoint();
                m_bufferCount = 4;
                m_lastResult = Curve;
                return Curve;
            case GRPH_OpCurveToV:
                m_buffer[1] = m_buffer[0];
                m_buffer[2] = TakePoint();
                m_buffer[3] = TakePoint();
                m_bufferCount = 4;
                m_lastResult = Curve;
                return Curve;
            case GRPH_OpCurveToY:
                m_buffer[1] = TakePoint();
                m_buffer[2] = TakePoint();
                m_buffer[3] = m_buffer[2];
                m_bufferCount = 4;
                m_lastResult = Curve;
                return Curve;
            case GRPH_OpLineTo:
                return ReturnLine(TakePoint());
            case GRPH_OpMoveTo:
                m_start = TakePoint();
                m_buffer[0] = m_start;
                m_bufferCount = 1;
                // Stays set while the loop goes on to the next operator, so the flag comes out
                // with the first segment after the moveto.
                m_newSubpath = true;
                break;
            case GRPH_OpRect: {
                GRPH_Point a = TakePoint();
                GRPH_Point b = TakePoint();
                GRPH_Point c = TakePoint();
                m_start = a;
                m_buffer[0] = a;
                m_buffer[1] = b;
                m_buffer[2] = b + c - a;
                m_buffer[3] = c;
                m_buffer[4] = a;
                m_bufferCount = 5;
                m_newSubpath = true;
                m_lastResult = Line;
                return Line;
            }
            default:
                GLIB_FATAL("Unexpected path operator: " << code);
        }
    }

    // Closes just the last subpath; an open one followed by a moveto stays open.
    if (m_closeSubpaths && m_bufferCount == 1 && Differs(m_buffer[0], m_start)) {
        m_nextOperator = count + 1;
        return ReturnLine(m_start);
    }
    return End;
}
