/*
 * Builds and edits a path held as two lists, operator codes and points, where the points of an
 * operator are found by adding up the point counts of those before it. Both lists therefore have
 * to change together. Reads go through Read() and changes through Write(), which is where a shared
 * core is separated from the other handles. Appends make room first by a common growth rule, then
 * push points before operators.
 */
#include "GRPH/GRPH_Path.h"

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Bezier.h"
#include "GRPH/GRPH_Line.h"
#include "GRPH/GRPH_Matrix.h"

namespace {
constexpr std::size_t kLinearGrowthFrom = 5000;

// Before an append that needs `adding` free places: double the capacity, or
// add 5000 places once the array holds 5000 entries or more.
template <class Stack>
void GrowForAppend(Stack& s, std::size_t adding) {
    if (s.Capacity() - s.Size() >= adding) return;
    std::size_t size = s.Size();
    // A full array of 3000 grows to 6000, one of 6000 to 11000. The step ignores how much is being
    // added, so Append follows up with an exact Reserve.
    std::size_t target = size >= kLinearGrowthFrom ? size + kLinearGrowthFrom : size * 2;
    if (target > s.Capacity()) s.Grow(target);
}
}  // namespace

void GRPH_Path::ReleaseCore() { TakeNewRecord(); }

bool GRPH_Path::operator==(const GRPH_Path& other) const {
    return Read().IsEqual(other.Read(), GRPH_Tolerance);
}

int GRPH_Path::GetOperator(int i) const {
    GLIB_ASSERT(i >= 0 && i < GetOperatorCount());
    return Read().m_operators[static_cast<std::size_t>(i)];
}

const GRPH_Point& GRPH_Path::GetPoint(int i) const {
    GLIB_ASSERT(i >= 0 && i < GetPointCount());
    return Read().m_points[static_cast<std::size_t>(i)];
}

int GRPH_Path::GetPointIndex(int i, int k) const {
    if (i < 0 || i >= GetOperatorCount()) return -1;
    const auto& ops = Read().m_operators;
    int n = GRPH_OperatorPointCount(ops[static_cast<std::size_t>(i)]);
    if (n == 0 || (k >= 0 && k > n)) return -1;
    int s = 0;
    // In moveto, curveto, lineto the lineto's point has index 1 + 3 = 4; the walk makes this
    // linear in i.
    for (int j = 0; j < i; ++j) s += GRPH_OperatorPointCount(ops[static_cast<std::size_t>(j)]);
    return k < 0 ? s : s + k;
}

int GRPH_Path::GetLastOperatorPointIndex(int k) const {
    if (IsEmpty()) return -1;
    int n = GRPH_OperatorPointCount(Read().m_operators.Top());
    if (n == 0) return -1;
    // The last operator's points are the tail of the array, so no walk is needed: with 12 points
    // and a final curveto, k = 0 gives 9.
    return GetPointCount() - n + k;
}

bool GRPH_Path::IsClosed() const {
    if (IsEmpty()) return false;
    int last = Read().m_operators.Top();
    // A lone moveto would otherwise pass the comparison below, its point being both first and
    // last.
    if (last == GRPH_OpMoveTo) return false;
    if (last == GRPH_OpClosePath || last == GRPH_OpRect) return true;
    if (GetPointCount() == 0) return false;
    const GRPH_Point& first = Read().m_points[0];
    const GRPH_Point& end = Read().m_points.Top();
    return GRPH_Equal(first.x, end.x) && GRPH_Equal(first.y, end.y);
}

void GRPH_Path::PrepareAppend(int points) {
    iGRPH_PathCore& core = Write();
    GrowForAppend(core.m_operators, 1);
    if (points > 0) GrowForAppend(core.m_points, static_cast<std::size_t>(points));
}

void GRPH_Path::AddOperator(int code) { AddOperators(code, nullptr, 0); }

void GRPH_Path::AddOperator(int code, const GRPH_Point& p) { AddOperators(code, &p, 1); }

void GRPH_Path::AddOperator(int code, const GRPH_Point& p1, const GRPH_Point& p2) {
    // Local copies stay valid when an argument refers to a point of this very path and
    // PrepareAppend moves the array.
    GRPH_Point pts[2] = {p1, p2};
    AddOperators(code, pts, 2);
}

void GRPH_Path::AddOperator(int code, const GRPH_Point& p1, const GRPH_Point& p2, const GRPH_Point& p3) {
    GRPH_Point pts[3] = {p1, p2, p3};
    AddOperators(code, pts, 3);
}

void GRPH_Path::AddOperators(int code, const GRPH_Point* points, int count) {
    // Each operator owns exactly the points its code stores; anything else
    // would shift every later operator onto the wrong points.
    GLIB_ASSERT(count == GRPH_OperatorPointCount(code));
    GLIB_ASSERT(count == 0 || points != nullptr);
    PrepareAppend(count);
    iGRPH_PathCore& core = Write();
    // Points first: when a push fails the operator list is still consistent.
    std::size_t oldPoints = core.m_points.Size();
    try {
        for (int i = 0; i < count; ++i) core.m_points.Push(points[i]);
        core.m_operators.Push(code);
    } catch (...) {
        // Removes just the points this call pushed, all of them when it was the operator push that
        // failed.
        core.m_points.PopN(core.m_points.Size() - oldPoints);
        throw;
    }
}

void GRPH_Path::EnsureCurrentPoint(const GRPH_Point& p) {
    if (!IsEmpty()) {
        int last = Read().m_operators.Top();
        // After a closepath or rectangle the last stored point is not where drawing continues (for
        // a rectangle it is corner c, not a), so a moveto is added without comparing.
        if (last != GRPH_OpClosePath && last != GRPH_OpRect && GetPointCount() > 0) {
            const GRPH_Point& end = Read().m_points.Top();
            if (GRPH_Equal(end.x, p.x) && GRPH_Equal(end.y, p.y)) return;
        }
    }
    AddOperator(GRPH_OpMoveTo, p);
}

void GRPH_Path::LineTo(const GRPH_Line& line) {
    EnsureCurrentPoint(line.p0);
    AddOperator(GRPH_OpLineTo, line.p1);
}

void GRPH_Path::CurveTo(const GRPH_Bezier& curve) {
    EnsureCurrentPoint(curve.p0);
    AddOperator(GRPH_OpCurveTo, curve.p1, curve.p2, curve.p3);
}

void GRPH_Path::Append(const GRPH_Path& other) {
    // Hold the other core: other may be this very path.
    GRPH_Path source(other);
    const iGRPH_PathCore& src = source.Read();
    if (src.m_operators.IsEmpty() && src.m_points.IsEmpty()) return;
    iGRPH_PathCore& core = Write();
    GrowForAppend(core.m_operators, src.m_operators.Size());
    GrowForAppend(core.m_points, src.m_points.Size());
    // Both reservations precede the first push, so if one throws, nothing has been half appended.
    core.m_operators.Reserve(core.m_operators.Size() + src.m_operators.Size());
    core.m_points.Reserve(core.m_points.Size() + src.m_points.Size());
    for (const GRPH_Point& p : src.m_points) core.m_points.Push(p);
    for (std::int32_t op : src.m_operators) core.m_operators.Push(op);
}

void GRPH_Path::SetFillRule(std::int32_t rule) { Write().m_fillRule = rule; }

void GRPH_Path::SetPoint(int i, const GRPH_Point& p) {
    GLIB_ASSERT(i >= 0 && i < GetPointCount());
    Write().m_points[static_cast<std::size_t>(i)] = p;
}

bool GRPH_Path::SetOperator(int i, int code) {
    if (i < 0 || i >= GetOperatorCount()) return false;
    // An equal count keeps later point indices valid. It permits exchanging lineto with moveto,
    // the two short curve forms, and curveto with a rectangle.
    if (GRPH_OperatorPointCount(GetOperator(i)) != GRPH_OperatorPointCount(code)) return false;
    Write().m_operators[static_cast<std::size_t>(i)] = code;
    return true;
}

void GRPH_Path::Truncate(int n) {
    GLIB_ASSERT(n >= 0 && n <= GetOperatorCount());
    if (n == GetOperatorCount()) return;
    int keepPoints = 0;
    // Counted while the operators are still there: cutting moveto, lineto, curveto to n = 2 keeps
    // 2 points and pops 3.
    for (int j = 0; j < n; ++j) keepPoints += GRPH_OperatorPointCount(GetOperator(j));
    iGRPH_PathCore& core = Write();
    core.m_points.PopN(core.m_points.Size() - static_cast<std::size_t>(keepPoints));
    core.m_operators.PopN(core.m_operators.Size() - static_cast<std::size_t>(n));
}

void GRPH_Path::Clear() {
    if (GetRefCount() > 1) {
        // Nothing of a shared core survives clearing: start a fresh one.
        TakeNewRecord();
        return;
    }
    iGRPH_PathCore& core = Write();
    core.m_operators.Clear();
    core.m_points.Clear();
    core.m_fillRule = 0;
}

void GRPH_Path::Reserve(int n) {
    if (n <= GetPointCount()) {
        MakeUnique();
        return;
    }
    iGRPH_PathCore& core = Write();
    core.m_operators.Reserve(static_cast<std::size_t>(n));
    core.m_points.Reserve(static_cast<std::size_t>(n));
}

void GRPH_Path::Transform(const GRPH_Matrix& m) {
    iGRPH_PathCore& core = Write();
    // A rectangle's implied corner b + c - a needs no separate treatment, because an affine map
    // carries it along with the three stored corners.
    for (GRPH_Point& p : core.m_points) m.TransformPoint(p.x, p.y);
}
