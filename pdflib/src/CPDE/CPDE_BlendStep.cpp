/*
 * Decides whether queued trap paths form regular sequences of shapes. A BlendStep holds the last
 * accepted shape of one sequence with running sums of its movement and length changes;
 * CPDE_InitBlendStep() fills it, and CPDE_StepContinues() tests the next shape and moves the
 * record on. CPDE_FindBlendRun() uses h such records side by side to find runs in which h
 * sequences are interleaved. CPDE_HasFillStrokePairs() separately tells the caller whether fills
 * and strokes belong together, which loosens the test for strokes.
 */
#include "CPDE/CPDE_BlendStep.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"
#include "GRPH/GRPH_Utils.h"

namespace {

// Added to divisors so that a zero distance or a zero mean does not divide by 0.
constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52
constexpr double kCurveTolerance = 0.01;
const double kSin2Degrees = std::sin(2.0 * 3.14159265358979323846 / 180.0);

double HalfLineWidth(const CPDE_Element& e) { return e.IsStroked() ? e.GraphicsState().GetLineWidth() * 0.5 : 0.0; }

// A fill closes its outline implicitly, while a stroke is closed only when its operator closes it.
bool ClosedOf(const CPDE_Element& e) { return e.IsFilled() || e.AsPath()->IsClosingPaint(); }

GRPH_Rect Grown(const GRPH_Rect& r, double by) { return GRPH_Rect(r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by); }

bool Wide(const GRPH_Rect& r) {
    return r.x1 - r.x0 > GRPH_Rect::EmptyTolerance && r.y1 - r.y0 > GRPH_Rect::EmptyTolerance;
}

// Device spaces have no parameters, so an equal type is enough; the others must also have equal
// objects.
bool SpacesEqual(const CPDF_ColorSpace& a, const CPDF_ColorSpace& b) {
    if (a.GetType() != b.GetType()) return false;
    switch (a.GetType()) {
        case CPDF_CST_DeviceCMYK:
        case CPDF_CST_DeviceGray:
        case CPDF_CST_DeviceRGB:
            return true;
        default:
            return GLOB_Object::IsEqual(a.GetObject(), b.GetObject());
    }
}

}  // namespace

// Finds the leftmost and rightmost crossing of the path with the horizontal line at y. A segment
// from (0, 0) to (4, 2) with y = 1 gives t = 0.5 and x = 2. The path must be flattened first, as a
// curve operator is fatal. When nothing crosses, the result is false and the extents are not
// usable.
bool CPDE_HorizontalExtent(const GRPH_Path& path, double y, double& xMin, double& xMax) {
    xMin = std::numeric_limits<double>::max();
    xMax = -std::numeric_limits<double>::max();
    bool any = false;
    GRPH_Point current;
    int point = 0;
    auto add = [&](double x) {
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        any = true;
    };
    for (int i = 0; i < path.GetOperatorCount(); ++i) {
        int op = path.GetOperator(i);
        if (op != GRPH_OpMoveTo && op != GRPH_OpLineTo)
            GLIB_FATAL("Flattened input path contains illegal operator: " << op);
        const GRPH_Point& p = path.GetPoint(point++);
        if (op == GRPH_OpLineTo) {
            const GRPH_Point& a = current;
            double dy = p.y - a.y;
            // A nearly horizontal segment would divide by almost 0, so it counts with both ends if
            // it lies on the line.
            if (std::fabs(dy) >= GRPH_Tolerance) {
                double t = (y - a.y) / dy;
                if (t >= 0 && t <= 1) add(a.x + t * (p.x - a.x));
            } else if (std::fabs(a.y - y) <= GRPH_Tolerance || std::fabs(p.y - y) <= GRPH_Tolerance) {
                add(a.x);
                add(p.x);
            }
        }
        current = p;
    }
    return any;
}

void CPDE_InitBlendStep(const CPDE_Element& e, BlendStep& r) {
    r.stroked = e.IsStroked();
    r.filled = e.IsFilled();
    GRPH_Matrix inverse = e.GraphicsState().GetCTM();
    inverse = inverse.IsSingular() ? GRPH_Matrix() : inverse.Invert();
    double vx = 1, vy = 1;
    inverse.TransformVector(vx, vy);
    // Brings the distance 0.025 back through the CTM into the units of the path: a scale of 2
    // gives 0.0125. A singular matrix cannot be inverted, so the identity stands in for it.
    r.positionTolerance = 0.025 * std::max(std::fabs(vx), std::fabs(vy));
    r.outlineTolerance = r.positionTolerance + HalfLineWidth(e);
    r.path = e.AsPath()->GetPath();
    r.closed = ClosedOf(e);
    GRPH_Point centre;
    GRPH_PathCentroid(r.path, r.closed, centre, r.length, kCurveTolerance);
    r.centreX = centre.x;
    r.centreY = centre.y;
    r.lastOffsetX = r.lastOffsetY = r.lastDistance = 0;
    r.sumLengthChanges = r.sumDistances = 0;
    r.steps = 0;
}

void CPDE_InitBlendSteps(const CPDE_BlendQueue& queue, std::vector<BlendStep>& steps, std::size_t j, std::size_t h) {
    // Records beyond the end of the queue stay at their defaults.
    steps.assign(h, BlendStep());
    for (std::size_t k = 0; k < h && j + k < queue.size(); ++k) CPDE_InitBlendStep(queue[j + k], steps[k]);
}

// Tests whether e is the next step after the shape in r. With more than one earlier step, the
// movement is first compared with the averages so far; if that does not accept it, the outlines
// themselves are compared. The record changes only when the step is accepted.
bool CPDE_StepContinues(const CPDE_Element& e, bool pairing, BlendStep& r) {
    if (e.IsStroked() != r.stroked || e.IsFilled() != r.filled) return false;
    const double t = r.positionTolerance;
    const double tolE = t + HalfLineWidth(e);
    const bool closedE = ClosedOf(e);
    const GRPH_Path& pathE = e.AsPath()->GetPath();
    GRPH_Point centre;
    double lengthE = 0;
    GRPH_PathCentroid(pathE, closedE, centre, lengthE, kCurveTolerance);
    const double dx = centre.x - r.centreX, dy = centre.y - r.centreY;
    const double F = std::hypot(dx, dy);
    const double lengthChange = std::fabs(lengthE - r.length);
    bool moving = F > t;

    GRPH_Path p = r.path;
    GRPH_Path q = pathE;
    const double ux = dx / (F + kEpsilon), uy = dy / (F + kEpsilon);
    // After the turn, extents along x measure along the direction of movement. Steps within 2
    // degrees of horizontal are left as they are.
    if (moving && std::fabs(uy) > kSin2Degrees) {
        // Turn both so that the step points along +x, about the midpoint.
        const double mx = (centre.x + r.centreX) * 0.5, my = (centre.y + r.centreY) * 0.5;
        const double c = ux, s = uy;
        GRPH_Matrix m(c, -s, s, c, 0, 0);
        m.e = -(m.a * mx + m.c * my);
        m.f = -(m.b * mx + m.d * my);
        p.Transform(m);
        q.Transform(m);
    }
    const GRPH_Rect pBox = Grown(GRPH_GetBounds(p), r.outlineTolerance);
    const GRPH_Rect qBox = Grown(GRPH_GetBounds(q), tolE);
    GRPH_Rect s;
    // Shapes with the same centre should nest, as in a ramp that shrinks towards the middle; if
    // neither box holds the other, the step is treated as a movement.
    if (!moving) {
        if (pBox.IsInside(qBox, GRPH_Rect::EmptyTolerance))
            s = qBox;
        else if (qBox.IsInside(pBox, GRPH_Rect::EmptyTolerance))
            s = pBox;
        else
            moving = true;
    }
    if (moving) {
        s = pBox;
        s.Intersect(qBox);
        // A moving shape must overlap or touch the one before, within the tolerances, or the ramp
        // would have a hole.
        if (!Wide(s)) return false;
    }

    bool accept = false;
    const int v = r.steps;
    if (v > 1) {
        // The step may be up to three times the mean. Distances that sum to 6 over 3 steps allow a
        // move of 6. The tolerances act as a lower limit, so tiny means do not refuse ordinary
        // noise.
        const double g = std::max(r.sumDistances / v + kEpsilon, tolE + r.outlineTolerance);
        const double k = std::max(r.sumLengthChanges / v + kEpsilon, (lengthE + r.length) * 0.01 * 0.5);
        bool direction = !moving;
        if (moving && r.lastDistance > 0) {
            double cosine = (dx * r.lastOffsetX + dy * r.lastOffsetY) / (F * r.lastDistance);
            // A cosine of 0.5 keeps the movement within 60 degrees of the last one.
            direction = cosine >= 0.5;
        }
        accept = direction && F / g <= 3 && lengthChange / k <= 3;
    } else if (!moving) {
        // The length may change by eight tolerances or by 1% of the mean length, whichever is
        // larger; lengths 100 and 102 allow 1.01.
        accept = lengthChange <= std::max(t * 8, (lengthE + r.length) * 0.01 * 0.5);
    }

    if (!accept) {
        GRPH_Path pf, qf;
        GRPH_FlattenPath(p, r.closed, pf, kCurveTolerance);
        GRPH_FlattenPath(q, closedE, qf, kCurveTolerance);
        const double y = (s.y0 + s.y1) * 0.5;
        double pMin, pMax, qMin, qMax;
        if (!CPDE_HorizontalExtent(pf, y, pMin, pMax) || !CPDE_HorizontalExtent(qf, y, qMin, qMax)) return false;
        if (e.IsStroked() && !pairing) {
            // A stroke that is not paired with a fill must keep both edges almost in place.
            const double x = t + r.outlineTolerance + tolE;
            accept = std::fabs(qMin - pMin) <= x && std::fabs(qMax - pMax) <= x;
        } else if (moving) {
            // The gap lies between the facing edges, whichever way the shape moved. Spans 0 to 10
            // and 10.01 to 20 give 0.01; overlapping spans give a negative gap and pass.
            const double gap = qMin > pMin ? qMin - pMax : pMin - qMax;
            accept = gap <= tolE + r.outlineTolerance;
        } else {
            accept = std::fabs((qMax - qMin) - (pMax - pMin)) <= 2 * std::fabs((qBox.x1 - qBox.x0) - (pBox.x1 - pBox.x0));
        }
        if (!accept) return false;
    }

    r.stroked = e.IsStroked();
    r.filled = e.IsFilled();
    r.closed = closedE;
    r.outlineTolerance = tolE;
    r.path = pathE;
    r.centreX = centre.x;
    r.centreY = centre.y;
    r.length = lengthE;
    r.lastOffsetX = dx;
    r.lastOffsetY = dy;
    r.lastDistance = F;
    r.sumLengthChanges += lengthChange;
    r.sumDistances += F;
    ++r.steps;
    return true;
}

bool CPDE_ContinueBlendSteps(const CPDE_BlendQueue& queue, std::vector<BlendStep>& steps, std::size_t k,
                             bool pairing) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (k + i >= queue.size() || !CPDE_StepContinues(queue[k + i], pairing, steps[i])) {
            // Some records may already have moved on, so they are all dropped.
            // CPDE_InitBlendSteps() must refill them before the next call, because an empty list
            // would count as a success.
            steps.clear();
            return false;
        }
    }
    return true;
}

int CPDE_FindBlendRun(const CPDE_BlendQueue& queue, std::vector<BlendStep>& steps, bool pairing, std::size_t hMin,
                      std::size_t hMax, std::size_t minimumRun, std::size_t& start, std::size_t& length) {
    const std::size_t n = queue.size();
    const std::size_t r = minimumRun;
    // If no run is found, start stays at the queue size, which lets the caller flush the whole
    // queue with it.
    start = n;
    length = 0;
    int best = 0;
    // A zero stride would divide by 0 below, and a minimum below 2 would make r - 2 wrap around.
    if (hMin == 0 || r < 2 || n == 0) return 0;
    std::size_t f = 0;
    std::size_t w = hMin * r;
    while (f < n) {
        // Because h * r never exceeds n - f, the unsigned subtractions below cannot wrap.
        const std::size_t hTop = std::min((n - f) / r, hMax);
        for (std::size_t h = hMin; h <= hTop; ++h) {
            const std::size_t multiple = (f + h - 1) / h * h;
            if (multiple >= w) continue;
            std::size_t lim = std::max(w, f + h);
            if (length > 0) lim = std::min(lim, start + length);
            // The last start from which a run of h x r elements still fits
            // is n - h x r itself.
            lim = std::min(lim, n - h * r + 1);
            // Pre-test: the last step of a shortest run at the window start.
            const std::size_t pre = f + h * (r - 2);
            if (pre + h >= n) continue;
            BlendStep probe;
            CPDE_InitBlendStep(queue[pre], probe);
            // A cheap rejection before the full scan: with f = 0, h = 1 and r = 7 it tests element
            // 6 against element 5.
            if (!CPDE_StepContinues(queue[pre + h], pairing, probe)) continue;
            for (std::size_t j = f; j < lim; ++j) {
                CPDE_InitBlendSteps(queue, steps, j, h);
                // The records hold elements j to j + h - 1, so the test starts one stride later
                // and moves by whole groups. The run length is therefore a multiple of h.
                std::size_t k = j + h;
                while (k < n - h + 1 && CPDE_ContinueBlendSteps(queue, steps, k, pairing)) k += h;
                const std::size_t run = k - j;
                if (run < h * r) continue;
                if (run > length && j <= start + length) {
                    start = j;
                    length = run;
                    best = static_cast<int>(h);
                }
                if (run >= 2 * r || static_cast<double>(run) >= 0.15 * static_cast<double>(n)) return 1;
                break;
            }
        }
        f += hMin * r;
        w = std::min(f + hMin * r, n - 1);
        // Later windows are searched only while no run has been found.
        if (length > 0) break;
    }
    return best;
}

// Walks two cursors, one over stroked and one over filled elements, and counts pairs of equal
// colour. It succeeds at a matches and gives up at a misses. If the queue ends earlier, at least
// one match and no miss are needed: with a = 6, 4 matches pass, but 5 matches and 1 miss do not.
bool CPDE_HasFillStrokePairs(const CPDE_BlendQueue& queue, int a) {
    int matches = 0;
    int misses = 0;
    std::size_t s = 0;
    std::size_t f = 0;
    const std::size_t n = queue.size();
    auto sameColour = [](const CPDF_GraphicsState& fillState, const CPDF_GraphicsState& strokeState) {
        return SpacesEqual(fillState.GetFillColorSpace(), strokeState.GetStrokeColorSpace()) &&
               fillState.GetFillColor() == strokeState.GetStrokeColor();
    };
    while (misses < a) {
        while (s < n && !queue[s].IsStroked()) ++s;
        while (f < n && !queue[f].IsFilled()) ++f;
        if (s >= n || f >= n) break;
        // One element that both fills and strokes forms its own pair, so only its two colours are
        // compared.
        if (s == f) {
            const CPDF_GraphicsState& gs = queue[s].GraphicsState();
            if (sameColour(gs, gs))
                ++matches;
            else
                ++misses;
            ++s;
            ++f;
        } else {
            const CPDE_Element& stroked = queue[s];
            const CPDE_Element& filled = queue[f];
            GRPH_Rect box = Grown(GRPH_GetBounds(stroked.AsPath()->GetPath()),
                                  0.51 * stroked.GraphicsState().GetLineWidth());
            GRPH_Path fillPath = filled.AsPath()->GetPath();
            const GRPH_Matrix& sm = stroked.GraphicsState().GetCTM();
            // Brings the fill from its own space into that of the stroke, so that the two boxes
            // can be compared.
            GRPH_Matrix m = sm.IsSingular() ? GRPH_Matrix()
                                            : filled.GraphicsState().GetCTM().Multiply(sm.Invert());
            if (!m.IsIdentity()) fillPath.Transform(m);
            if (GRPH_GetBounds(fillPath).IsInside(box, GRPH_Rect::EmptyTolerance) &&
                sameColour(filled.GraphicsState(), stroked.GraphicsState())) {
                ++matches;
                ++s;
                ++f;
            } else {
                // Only the cursor that is behind moves, so the other element can still find its
                // partner.
                ++misses;
                if (s < f)
                    ++s;
                else
                    ++f;
            }
        }
        if (matches >= a) return true;
    }
    return !(matches < a && (misses > 0 || matches == 0));
}
