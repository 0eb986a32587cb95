/*
 * Works as a state machine on the element stream and passes elements on in their order. Idle()
 * starts a queue at a trap path, and Collect() extends it while the graphics state and the colours
 * continue. The first element that does not fit makes Collect() search the queue with
 * CPDE_FindBlendRun(), label the runs found and send everything on. Outer CEPS mark points first
 * flush the queue through Finish() and then switch to capturing or passing until the matching end
 * mark. Finish() must also be called after the last element, or queued elements and an open
 * capture would stay behind.
 */
#include "CPDE/CPDE_BlendDetectorProcessor.h"

#include <algorithm>
#include <cmath>

#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_MarkPointElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Mark.h"
#include "CPDF/CPDF_PagePredicates.h"
#include "MATH/MATH_Utils.h"

namespace {

// The shortest queue worth searching and the shortest run accepted. It also limits interleaving:
// 20 queued elements allow at most 20 / 7 = 2 interleaved sequences.
constexpr std::size_t kMinimumRun = 7;

// Only a dictionary or a stream can hold a function here, so a value of another type, such as a
// name, gives way to the fallback, and then to an empty function.
CPDF_Function FunctionOf(const GLOB_Object& value, const GLOB_Object& fallback) {
    auto usable = [](const GLOB_Object& o) {
        int t = o.GetType();
        return t == GLOB_TypeDict || t == GLOB_TypeStream;
    };
    if (usable(value)) return CPDF_Function(value);
    if (usable(fallback)) return CPDF_Function(fallback);
    return CPDF_Function();
}

// Missing components read as 0, so a colour with fewer components than expected is never indexed
// out of range.
double Component(const CPDF_Color& c, int i) { return i < c.NumComponents() ? c.GetComponent(i) : 0.0; }

}  // namespace

bool CPDE_IsTrapPath(const CPDE_Element& element) {
    if (element.Type() != CPDE_PathType) return false;
    const CPDF_MarksList& marks = element.Marks();
    for (unsigned i = 0; i < marks.Count(); ++i)
        if (marks.At(i).Tag().compare(0, 6, "VORN_t") == 0) return true;
    return false;
}

CPDE_BlendDetectorProcessor::CPDE_BlendDetectorProcessor(int mode) : m_mode(mode) {}

CPDE_BlendDetectorProcessor::CPDE_BlendDetectorProcessor(const CPDE_BlendDetectorProcessor& o)
    : CPDE_ElementProcessorBase(o),
      m_mode(o.m_mode),
      m_captureBox(o.m_captureBox),
      m_captureBoxSet(o.m_captureBoxSet),
      m_cepsDepth(o.m_cepsDepth),
      m_captureCount(o.m_captureCount),
      m_state(o.m_state),
      m_queue(o.m_queue),
      m_blendCode(o.m_blendCode),
      m_blendClip(o.m_blendClip),
      m_strokeOPM(o.m_strokeOPM),
      m_strokeOP(o.m_strokeOP),
      m_strokeSpace(o.m_strokeSpace),
      m_strokeMatrix(o.m_strokeMatrix),
      m_strokeTolerance(o.m_strokeTolerance),
      m_fillOPM(o.m_fillOPM),
      m_fillOP(o.m_fillOP),
      m_fillSpace(o.m_fillSpace),
      m_fillMatrix(o.m_fillMatrix),
      m_fillTolerance(o.m_fillTolerance),
      m_strokeTrackActive(o.m_strokeTrackActive),
      m_strokeTrack(o.m_strokeTrack),
      m_fillTrackActive(o.m_fillTrackActive),
      m_fillTrack(o.m_fillTrack),
      m_steps(o.m_steps) {
    // The writer is not copied, and CaptureCeps() uses it without a check, so a clone must not
    // stay in the capture state.
    if (o.m_captureWriter) {
        m_state = kIdle;
        m_cepsDepth = 0;
        m_captureCount = 0;
        m_captureBoxSet = false;
    }
}

CPDE_BlendDetectorProcessor::~CPDE_BlendDetectorProcessor() = default;

// The empty element that Finish() sends through the states as an end signal stops here and never
// reaches the next processor.
void CPDE_BlendDetectorProcessor::PassOn(CPDE_Element& element) {
    if (!element.IsEmpty()) PassToNext(element);
}

void CPDE_BlendDetectorProcessor::Handle(CPDE_Element& element) {
    switch (m_state) {
        case kIdle:
            Idle(element);
            break;
        case kCollect:
            Collect(element);
            break;
        case kCaptureCepsState:
            CaptureCeps(element);
            break;
        case kPassCepsState:
            PassCeps(element);
            break;
    }
}

void CPDE_BlendDetectorProcessor::Path(CPDE_Element& element) {
    // This return comes before the state is looked at, so a path that paints nothing neither
    // breaks a run being collected nor enters an open capture.
    if (element.AsPath()->PaintOperator() == CPDF_Op_n) return;
    Handle(element);
}

void CPDE_BlendDetectorProcessor::ProcessElement(CPDE_Element& element) { Handle(element); }

void CPDE_BlendDetectorProcessor::Finish() {
    CPDE_Element none;
    Handle(none);
}

void CPDE_BlendDetectorProcessor::MarkPoint(CPDE_Element& element) {
    if (m_mode == kNoCeps) {
        Handle(element);
        return;
    }
    const CPDE_MarkPointElement* mp = element.AsMarkPoint();
    const std::string tag = mp->GetTag();
    if (CPDF_IsCepsDataTag(tag, mp->GetProperties())) {
        // Only the outermost start mark switches the state; nested ones are treated as content of
        // the block. For start, start, end, end the depth goes 1, 2, 1, 0, and only the last end
        // mark closes the block.
        if (m_cepsDepth++ > 0) {
            Handle(element);
            return;
        }
        // Queued trap paths must go out before the block, or the element order would change.
        Finish();
        GLOB_Doc doc = element.Resources().GetObject().GetDoc();
        // The outer start mark is dropped when capturing, since the form takes the place of the
        // block. Without a valid document no form can be made, so the block is passed through
        // instead.
        if (m_mode == kCaptureCeps && doc.IsValid()) {
            StartCepsCapture(doc);
            m_state = kCaptureCepsState;
        } else {
            m_state = kPassCepsState;
            PassOn(element);
        }
        return;
    }
    // An end mark without an open block falls through and is handled as an ordinary element.
    if (tag == "VORN_EndCepsData" && m_cepsDepth > 0) {
        if (m_cepsDepth-- > 1) {
            Handle(element);
            return;
        }
        if (m_state == kCaptureCepsState)
            FinishCepsCapture();
        else
            PassOn(element);
        m_state = kIdle;
        return;
    }
    Handle(element);
}

void CPDE_BlendDetectorProcessor::Idle(CPDE_Element& element) {
    if (CPDE_IsTrapPath(element) && StartBlend(element)) {
        InitColorTracks(StepColorsOf(element));
        m_queue.push_back(element);
        m_state = kCollect;
        return;
    }
    PassOn(element);
}

void CPDE_BlendDetectorProcessor::Collect(CPDE_Element& element) {
    const std::size_t k = m_queue.size();
    const bool trap = CPDE_IsTrapPath(element);
    // The order matters: TrackColors() moves the colour tracks, so it runs only for an element
    // that has passed the other tests.
    if (trap && ContinueBlend(element) && TrackColors(StepColorsOf(element))) {
        m_queue.push_back(element);
        return;
    }
    // Too few elements for a blend: they leave unlabelled, and a trap path that broke the sequence
    // may start the next one.
    if (k < kMinimumRun) {
        FlushQueue(m_queue.size());
        m_state = kIdle;
        if (trap)
            Idle(element);
        else
            PassOn(element);
        return;
    }
    // One queue can hold several blends. With 20 elements and a run of 10 at index 3, 3 are
    // flushed, 9 get the code, 1 gets the negated code, and the remaining 7 are searched again.
    while (m_queue.size() >= kMinimumRun) {
        const bool pairing = m_strokeTrackActive && m_fillTrackActive && CPDE_HasFillStrokePairs(m_queue, 6);
        std::size_t start = 0;
        std::size_t length = 0;
        int code = CPDE_FindBlendRun(m_queue, m_steps, pairing, 1, m_queue.size() / kMinimumRun, kMinimumRun, start,
                                     length);
        m_blendCode = code;
        // When no run is found, start equals the queue size, so this empties the queue and the
        // loop ends.
        FlushQueue(start);
        if (code == 0 || length == 0) break;
        LabelBlend(length - 1);
        LabelBlendEnd();
    }
    if (!trap) {
        FlushQueue(m_queue.size());
        m_state = kIdle;
        PassOn(element);
        return;
    }
    // The last leftover may be the first step of a blend that goes on with the current element, so
    // the queue restarts from it. Idle() may also refuse it, which is why the current element goes
    // through Handle(), where the new state decides.
    if (!m_queue.empty()) {
        FlushQueue(m_queue.size() - 1);
        CPDE_Element last = m_queue.front();
        m_queue.pop_front();
        m_state = kIdle;
        Idle(last);
        Handle(element);
        return;
    }
    m_state = kIdle;
    Idle(element);
}

// Each element is copied and removed before it is passed on. A count beyond the queue size simply
// empties the queue.
void CPDE_BlendDetectorProcessor::FlushQueue(std::size_t n) {
    for (std::size_t i = 0; i < n && !m_queue.empty(); ++i) {
        CPDE_Element e = m_queue.front();
        m_queue.pop_front();
        PassOn(e);
    }
}

void CPDE_BlendDetectorProcessor::LabelBlend(std::size_t n) {
    for (std::size_t i = 0; i < n && !m_queue.empty(); ++i) {
        CPDE_Element e = m_queue.front();
        m_queue.pop_front();
        // AsPath() is used unchecked because only elements that pass CPDE_IsTrapPath() are ever
        // queued.
        e.AsPath()->SetBlendCode(m_blendCode);
        PassOn(e);
    }
}

void CPDE_BlendDetectorProcessor::LabelBlendEnd() {
    if (m_queue.empty()) return;
    CPDE_Element e = m_queue.front();
    m_queue.pop_front();
    e.AsPath()->SetBlendCodeNegated(m_blendCode);
    PassOn(e);
}

// The scaling and rotation entries use the caller's tolerance, which grows with the matrix scale,
// while the translation has a fixed limit of 0.025.
bool CPDE_BlendDetectorProcessor::MatricesMatch(const GRPH_Matrix& m, const GRPH_Matrix& n, double t) {
    return std::fabs(m.a - n.a) <= t && std::fabs(m.b - n.b) <= t && std::fabs(m.c - n.c) <= t &&
           std::fabs(m.d - n.d) <= t && std::fabs(m.e - n.e) <= 0.025 && std::fabs(m.f - n.f) <= 0.025;
}

// Records the state that later elements are compared with. A side that is not painted gets a null
// colour space, which tells ContinueBlend() to adopt the values of the first element that paints
// it. Pattern colours are refused because they give no colour point to follow.
bool CPDE_BlendDetectorProcessor::StartBlend(const CPDE_Element& e) {
    const CPDF_GraphicsState& gs = e.GraphicsState();
    m_blendClip = gs.GetClipPathList();
    auto scale = [](const GRPH_Matrix& m) {
        std::pair<double, double> s = MATH_GetScale(m, {1.0, 1.0});
        return std::max(s.first, s.second);
    };
    if (e.IsStroked()) {
        if (gs.GetStrokeColorSpace().GetType() == CPDF_CST_Pattern) return false;
        m_strokeMatrix = gs.GetCTM();
        // The tolerance is a thousandth of the larger scale, so a matrix that scales by 2 gives
        // 0.002.
        m_strokeTolerance = 0.001 * scale(gs.GetCTM());
        m_strokeOPM = gs.GetOverprintMode();
        m_strokeOP = gs.GetStrokeOverprint();
        m_strokeSpace = gs.GetStrokeColorSpace();
    } else {
        m_strokeSpace = CPDF_ColorSpace();
    }
    if (e.IsFilled()) {
        if (gs.GetFillColorSpace().GetType() == CPDF_CST_Pattern) return false;
        m_fillMatrix = gs.GetCTM();
        m_fillTolerance = 0.001 * scale(gs.GetCTM());
        m_fillOPM = gs.GetOverprintMode();
        m_fillOP = gs.GetFillOverprint();
        m_fillSpace = gs.GetFillColorSpace();
    } else {
        m_fillSpace = CPDF_ColorSpace();
    }
    return true;
}

bool CPDE_BlendDetectorProcessor::ContinueBlend(const CPDE_Element& e) {
    const CPDF_GraphicsState& gs = e.GraphicsState();
    if (!(gs.GetClipPathList() == m_blendClip)) return false;
    auto part = [&](bool paints, const CPDF_ColorSpace& space, bool op, int& blendOPM, bool& blendOP,
                    CPDF_ColorSpace& blendSpace, GRPH_Matrix& matrix, double& tolerance) {
        // A side that this element does not paint cannot break the blend, so strokes and fills may
        // alternate.
        if (!paints) return true;
        if (space.GetType() == CPDF_CST_Pattern) return false;
        if (!blendSpace.IsNull()) {
            if (op != blendOP || !space.IsEqual(blendSpace)) return false;
            // The overprint mode is compared only where overprint is on and the space is
            // DeviceCMYK; elsewhere a difference is ignored.
            if (op && space.GetType() == CPDF_CST_DeviceCMYK && gs.GetOverprintMode() != blendOPM) return false;
            if (!MatricesMatch(gs.GetCTM(), matrix, tolerance)) return false;
            // The next element is compared with this matrix rather than with the first one, so a
            // slow drift over many steps is accepted.
            matrix = gs.GetCTM();
            return true;
        }
        std::pair<double, double> s = MATH_GetScale(gs.GetCTM(), {1.0, 1.0});
        matrix = gs.GetCTM();
        tolerance = 0.001 * std::max(s.first, s.second);
        blendOPM = gs.GetOverprintMode();
        blendOP = op;
        blendSpace = space;
        return true;
    };
    return part(e.IsStroked(), gs.GetStrokeColorSpace(), gs.GetStrokeOverprint(), m_strokeOPM, m_strokeOP,
                m_strokeSpace, m_strokeMatrix, m_strokeTolerance) &&
           part(e.IsFilled(), gs.GetFillColorSpace(), gs.GetFillOverprint(), m_fillOPM, m_fillOP, m_fillSpace,
                m_fillMatrix, m_fillTolerance);
}

void CPDE_BlendDetectorProcessor::ColorPoint(const CPDF_ColorSpace& space, const CPDF_Color& color,
                                             const GLOB_Object& ucr, const GLOB_Object& bg, double point[3]) {
    point[0] = point[1] = point[2] = 0;
    const int family = space.GetType();
    // A single component needs no colour wheel: it becomes the first coordinate and the other two
    // stay 0.
    if (family == CPDF_CST_DeviceGray || family == CPDF_CST_Separation) {
        point[0] = Component(color, 0);
        return;
    }
    CPDF_Color cmyk = color;
    if (family != CPDF_CST_DeviceCMYK)
        cmyk = CPDF_ColorUtils::ConvertToAlternate(
            color, space, FunctionOf(ucr, CPDF_GraphicsState::DefaultUndercolorRemoval()),
            FunctionOf(bg, CPDF_GraphicsState::DefaultBlackGeneration()));
    // Inks turn into light as 1 - ink, followed by the usual hue, saturation and value steps. Pure
    // cyan (1, 0, 0, 0) gives r, g, b = 0, 1, 1, so the value is 1, the saturation 1 and the hue
    // 60 * (1 + 2) = 180 degrees, which makes the point (-1, 0, 1). With black at 0.5 the last
    // coordinate falls to 0.5.
    const double r = 1 - std::min(Component(cmyk, 0), 1.0);
    const double g = 1 - std::min(Component(cmyk, 1), 1.0);
    const double b = 1 - std::min(Component(cmyk, 2), 1.0);
    const double k = Component(cmyk, 3);
    const double v = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    const double value = v * (1 - std::min(k, 1.0));
    const double s = v != 0 ? (v - lo) / v : 0;
    // Greys have no hue and lie on the axis; leaving here also avoids dividing by d = 0 below.
    if (v == 0 || s == 0) {
        point[2] = value;
        return;
    }
    const double d = v - lo;
    double h;
    if (r == v)
        h = 60 * ((g - b) / d);
    else if (g == v)
        h = 60 * ((b - r) / d + 2);
    else
        h = 60 * ((r - g) / d + 4);
    if (h < 0) h += 360;
    // Placing the hue on a circle keeps 359 and 1 degrees close together, where the plain angles
    // would look like a large jump.
    const double radians = h * 3.14159265358979323846 / 180.0;
    point[0] = s * std::cos(radians);
    point[1] = s * std::sin(radians);
    point[2] = value;
}

CPDE_BlendDetectorProcessor::StepColors CPDE_BlendDetectorProcessor::StepColorsOf(const CPDE_Element& e) const {
    StepColors c;
    const CPDF_GraphicsState& gs = e.GraphicsState();
    c.filled = e.IsFilled();
    c.stroked = e.IsStroked();
    if (c.stroked)
        ColorPoint(gs.GetStrokeColorSpace(), gs.GetStrokeColor(), gs.GetUndercolorRemoval(), gs.GetBlackGeneration(),
                   c.stroke);
    if (c.filled)
        ColorPoint(gs.GetFillColorSpace(), gs.GetFillColor(), gs.GetUndercolorRemoval(), gs.GetBlackGeneration(),
                   c.fill);
    return c;
}

// Lengths are compared as squares: 0.0225 stands for a step of 0.15, 0.0025 for 0.05, and the
// ratio 9 for three times the root mean square step. The first two steps that move the track are
// judged by size alone, as there is no trend yet.
bool CPDE_BlendDetectorProcessor::ColorTrackAccepts(const double p[3], BlendColorTrack& t) {
    const double d[3] = {p[0] - t.last[0], p[1] - t.last[1], p[2] - t.last[2]};
    const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // An unchanged colour is accepted without touching the track, so repeated colours do not pull
    // the mean step towards 0.
    if (a <= GRPH_Tolerance) return true;
    if (t.accepted > 1) {
        // With a mean square of 0.004, a step of 0.2 has a = 0.04 and a ratio of 10, so it is
        // refused; a mean square of 0.005 gives 8 and lets it pass to the direction test.
        if (a > 0.0225 && a / (t.sum / t.accepted) > 9) return false;
        const double dot = d[0] * t.lastStep[0] + d[1] * t.lastStep[1] + d[2] * t.lastStep[2];
        // The quotient is the squared cosine between this step and the last, so 0.25 means within
        // 60 degrees of the same line. Squaring drops the sign, so a step straight back passes
        // too. Very short steps skip the test.
        const bool consistent = a <= 0.0025 || (t.lastLength2 > 0 && dot * dot / (a * t.lastLength2) >= 0.25);
        if (consistent) {
            ++t.consistent;
        } else if (t.consistent >= 7 && a <= 0.0225) {
            // One turn is allowed after seven consistent steps; clearing the count means that
            // seven more are needed before the next.
            t.consistent = 0;
        } else {
            return false;
        }
    } else if (a > 0.0225) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        t.last[i] = p[i];
        t.lastStep[i] = d[i];
    }
    t.lastLength2 = a;
    t.sum += a;
    ++t.accepted;
    return true;
}

void CPDE_BlendDetectorProcessor::InitColorTracks(const StepColors& c) {
    auto start = [](BlendColorTrack& t, const double p[3]) {
        t = BlendColorTrack();
        for (int i = 0; i < 3; ++i) t.last[i] = p[i];
    };
    m_strokeTrackActive = c.stroked;
    if (c.stroked) start(m_strokeTrack, c.stroke);
    m_fillTrackActive = c.filled;
    if (c.filled) start(m_fillTrack, c.fill);
}

// A stroke track may already have moved when the fill is refused. That has no effect later,
// because Collect() then ends the sequence and InitColorTracks() resets the tracks of the next
// one.
bool CPDE_BlendDetectorProcessor::TrackColors(const StepColors& c) {
    if (c.stroked) {
        if (m_strokeTrackActive) {
            if (!ColorTrackAccepts(c.stroke, m_strokeTrack)) return false;
        } else {
            // The first colour on this side has nothing to be compared with, so it is accepted and
            // starts the track.
            m_strokeTrack = BlendColorTrack();
            for (int i = 0; i < 3; ++i) m_strokeTrack.last[i] = c.stroke[i];
            m_strokeTrackActive = true;
        }
    }
    if (c.filled) {
        if (m_fillTrackActive) {
            if (!ColorTrackAccepts(c.fill, m_fillTrack)) return false;
        } else {
            m_fillTrack = BlendColorTrack();
            for (int i = 0; i < 3; ++i) m_fillTrack.last[i] = c.fill[i];
            m_fillTrackActive = true;
        }
    }
    return true;
}

void CPDE_BlendDetectorProcessor::CaptureCeps(CPDE_Element& element) {
    // The input ended inside the block, so what was captured so far still goes out as a form, and
    // the depth is cleared because no end mark will do it.
    if (element.IsEmpty()) {
        FinishCepsCapture();
        m_cepsDepth = 0;
        m_state = kIdle;
        return;
    }
    GRPH_Rect box = element.BoundingBox(true);
    // The first box is taken as it is, so the default rectangle never becomes part of the union.
    if (!m_captureBoxSet) {
        m_captureBox = box;
        m_captureBoxSet = true;
    } else {
        m_captureBox.Union(box);
    }
    m_captureWriter->Write(element);
    // Element 10001 is still written before the capture is split, so one long block becomes
    // several forms in sequence.
    if (++m_captureCount > kMaxCaptureElements) {
        FinishCepsCapture();
        GLOB_Doc doc = element.Resources().GetObject().GetDoc();
        StartCepsCapture(doc.IsValid() ? doc : m_captureDoc);
    }
}

void CPDE_BlendDetectorProcessor::PassCeps(CPDE_Element& element) {
    if (element.IsEmpty()) {
        m_cepsDepth = 0;
        m_state = kIdle;
        return;
    }
    PassOn(element);
}

// Resets the count and the box with each new writer, since both belong to one form only.
void CPDE_BlendDetectorProcessor::StartCepsCapture(const GLOB_Doc& doc) {
    m_captureDoc = doc;
    GLOB_StreamData stream(m_captureDoc.NewName("FlateDecode"), GLOB_Object(), 1);
    GLOB_Object resources = m_captureDoc.NewDict(4, true);
    m_captureWriter = std::make_unique<CPDE_ElementWriter>(stream, resources, CPDE_ElementWriter::kIndexAll);
    m_captureCount = 0;
    m_captureBox = GRPH_Rect();
    m_captureBoxSet = false;
}

// Does nothing without an open writer. Otherwise it closes the writer, wraps its stream in a form
// whose box is the union of the captured boxes, and passes that form on as a single element.
void CPDE_BlendDetectorProcessor::FinishCepsCapture() {
    if (!m_captureWriter) return;
    m_captureWriter->Close();
    CPDF_ResourcesDict resources = m_captureWriter->GetElementContext();
    GLOB_Doc doc = resources.GetObject().GetDoc();
    GLOB_Object stream = doc.NewStream(m_captureWriter->GetStreamData(), GLOB_Object());
    CPDF_Form form(m_captureBox, GRPH_Matrix(), stream);
    form.SetResources(resources);
    GLOB_Object pieceInfo = doc.NewDict(1, false);
    // This entry marks the form as captured CEPS data, since the outer mark points are not passed
    // on.
    pieceInfo.PutBoolean("VORN_CepsData", true);
    form.SetPieceInfo(pieceInfo);
    m_captureWriter.reset();
    CPDE_Element e = CPDE_Element::MakeFormXObject("", stream, CPDF_GraphicsState(), CPDF_MarksList(),
                                                   CPDF_ResourcesDict());
    PassOn(e);
}
