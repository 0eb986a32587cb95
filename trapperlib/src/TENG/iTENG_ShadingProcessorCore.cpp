/*
 * Turns the colours of an axial or radial PDF shading into ink tints and writes traps as new
 * shadings with the same geometry. A point is brought into shading space, AxisParameter finds its
 * place along the axis, ComponentsAt evaluates the colour functions there, and StoreComponents
 * files the results under the inks through m_inkMap. m_inks is shared state: the constructor fills
 * it with a colour of no ink, GetInksAt uses it as a template, and GetAverageInks overwrites its
 * tints once. WriteTrap rebuilds the functions for the trap's inks, or hands the work to an image
 * core when the flags ask for it. IsShadingSupported should be asked before a core is constructed.
 */
#include "TENG/iTENG_ShadingProcessorCore.h"

#include <algorithm>
#include <cmath>

#include "CPDE/CPDE_ShadingElement.h"
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_IntervalSet.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_ShadingExtend.h"
#include "CPDF/CPDF_StitchingFunction.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TENG/iTENG_FillProcessorCore.h"
#include "TENG/iTENG_ImageProcessorCore.h"

namespace {
constexpr char kShadingSource[] = "iTENG_ShadingProcessorCore";

// Accepts exponential functions (type 2) and stitching functions (type 3) whose parts are all type
// 2. These are the kinds that SplitOutput and Weighted rebuild; a stitching function nested in
// another is refused.
bool FunctionSupported(const CPDF_Function& f) {
    const int t = f.GetFunctionType();
    if (t == 2) return true;
    if (t != 3) return false;
    const CPDF_StitchingFunction s = f.GetStitchingFunction();
    for (int i = 0; i < s.GetNumFunctions(); ++i)
        if (s.GetFunction(i).GetFunctionType() != 2) return false;
    return true;
}

// A shading's Function entry may be one function or an array of them, and both forms come out as a
// list. A null handle gives an empty list, which IsShadingSupported refuses.
std::vector<GLOB_Object> FunctionObjects(const GLOB_Object& entry) {
    std::vector<GLOB_Object> out;
    if (entry.IsNullHandle()) return out;
    if (entry.GetType() == GLOB_TypeArray) {
        for (int i = 0; i < entry.Length(); ++i) out.push_back(entry.GetAt(i));
    } else {
        out.push_back(entry);
    }
    return out;
}

// Output i of a type 2 or type 3 function as a function of its own, in doc.
CPDF_Function SplitOutput(const CPDF_Function& f, int i, GLOB_Doc& doc) {
    CPDF_Function part;
    if (f.GetFunctionType() == 2) {
        const CPDF_ExpInterpFunction e = f.GetExpInterpFunction();
        const std::vector<double> c0 = e.GetC0(), c1 = e.GetC1();
        const auto k = static_cast<std::size_t>(i);
        // Missing coefficients take the defaults 0 for C0 and 1 for C1. With C0 {0.1, 0.2} and i =
        // 1, the new function starts at 0.2. The exponent and domain concern the input, so they
        // are shared by all outputs.
        part = CPDF_Function(CPDF_ExpInterpFunction(doc, {k < c0.size() ? c0[k] : 0.0}, {k < c1.size() ? c1[k] : 1.0},
                                                    e.GetN(), f.GetDomainSet()));
    } else {
        const CPDF_StitchingFunction s = f.GetStitchingFunction();
        std::vector<CPDF_Function> parts;
        // The same output i is taken from each part. Boundaries and encoding act on the input
        // alone, so they carry over unchanged.
        for (int j = 0; j < s.GetNumFunctions(); ++j) parts.push_back(SplitOutput(s.GetFunction(j), i, doc));
        CPDF_StitchingFunction st(doc, parts, s.GetBoundaries(), s.GetEncode());
        st.SetDomain(f.GetDomainSet());
        part = CPDF_Function(st);
    }
    // Range holds one interval per output, so the single-output function gets just pair i.
    if (f.GetFunctionCore()->HasRange()) {
        const CPDF_IntervalSet r = f.GetRangeSet();
        if (i < r.GetCount()) {
            const double b[2] = {r.GetMin(i), r.GetMax(i)};
            part.GetFunctionCore()->SetRange(CPDF_IntervalSet(b, 1));
        }
    }
    return part;
}

// A component function adjusted to a trap tint m and a weight c.
CPDF_Function Weighted(const CPDF_Function& f, double m, double c, bool gray, GLOB_Doc& doc) {
    // Weighting is applied inside the parts of a stitching function, since the coefficients live
    // there; the joints between the parts stay where they were.
    if (f.GetFunctionType() == 3) {
        const CPDF_StitchingFunction s = f.GetStitchingFunction();
        std::vector<CPDF_Function> parts;
        for (int j = 0; j < s.GetNumFunctions(); ++j) parts.push_back(Weighted(s.GetFunction(j), m, c, gray, doc));
        CPDF_StitchingFunction st(doc, parts, s.GetBoundaries(), s.GetEncode());
        st.SetDomain(f.GetDomainSet());
        return CPDF_Function(st);
    }
    if (f.GetFunctionType() != 2) return f;
    const CPDF_ExpInterpFunction e = f.GetExpInterpFunction();
    double c0 = e.GetC0().empty() ? 0.0 : e.GetC0()[0];
    double c1 = e.GetC1().empty() ? 1.0 : e.GetC1()[0];
    if (std::fabs(c - 1.0) > GRPH_Tolerance) {
        // Gray values run the other way, with 1 meaning no ink, so the weight has to scale 1 -
        // value. A gray of 0.4 is 0.6 of ink; a weight of 0.5 makes it 0.3 of ink, which is gray
        // 0.7.
        if (gray) {
            c0 = 1 - c * (1 - c0);
            c1 = 1 - c * (1 - c1);
        } else {
            c0 *= c;
            c1 *= c;
        }
    }
    CPDF_ExpInterpFunction out(doc, {c0}, {c1}, e.GetN(), f.GetDomainSet());
    // The trap tint m becomes a floor for the ink, enforced by clipping to Range. With m = 0.3 and
    // no Range of its own, the function gets [0.3, 1], or [0, 0.7] in gray, where a floor on ink
    // is a ceiling on the value.
    if (m > 0) {
        double lo = 0, hi = 1;
        if (e.HasRange()) {
            const CPDF_IntervalSet r = e.GetRangeSet();
            lo = r.GetMin(0);
            hi = r.GetMax(0);
        }
        // Both ends are adjusted so that the interval stays in order: a Range of [0, 0.2] with m =
        // 0.3 becomes [0.3, 0.3].
        const double b[2] = {gray ? std::min(lo, 1 - m) : std::max(lo, m), gray ? std::min(hi, 1 - m) : std::max(hi, m)};
        out.SetRange(CPDF_IntervalSet(b, 1));
    }
    return CPDF_Function(out);
}
}  // namespace

bool IsShadingSupported(const CPDF_Shading& shading) {
    if (shading.IsNull()) return false;
    const int type = shading.GetShadingType();
    if (type == CPDF_SHT_Radial) {
        const CPDF_RadialShading r = shading.GetRadialShading();
        const GRPH_Point c0 = r.GetStartCenter(), c1 = r.GetEndCenter();
        // One circle must lie strictly inside the other: centres 3 apart with radii 0 and 5 pass,
        // centres 5 apart do not. Strict nesting keeps the quadratic coefficient in AxisParameter
        // below zero. The negated test also refuses a comparison involving NaN.
        if (!(std::hypot(c1.x - c0.x, c1.y - c0.y) < std::fabs(r.GetEndRadius() - r.GetStartRadius()))) return false;
    } else if (type != CPDF_SHT_Axial) {
        return false;
    }
    std::vector<std::string> names;
    // The constructor makes this same test and throws when it fails, so a refusal here avoids the
    // exception.
    if (!TENG_SpaceColorants(shading.GetColorSpace(), names)) return false;
    GLOB_Object entry;
    if (!shading.GetCore()->GetFunction(&entry)) return false;
    const std::vector<GLOB_Object> fs = FunctionObjects(entry);
    if (fs.empty()) return false;
    for (const GLOB_Object& o : fs)
        if (!FunctionSupported(CPDF_Function(o))) return false;
    return true;
}

bool IsShadingElementSupported(const CPDE_Element& element) {
    const CPDE_ShadingElement* s = element.AsShading();
    return s && IsShadingSupported(s->GetShading());
}

// shadingMatrix takes shading space to the page, and its inverse is kept because every point
// lookup goes the other way. Throws TENG_Exception when the colorants of the shading's space
// cannot be named.
iTENG_ShadingProcessorCore::iTENG_ShadingProcessorCore(const std::vector<std::string>& inkNames,
                                                       const std::vector<CPDF_ColorSpace>& inkSpaces,
                                                       const std::vector<CPDF_Color>& inkColors,
                                                       const CPDF_Shading& shading, const CPDF_GraphicsState& gs,
                                                       const GRPH_Matrix& shadingMatrix, double dpi)
    : iTENG_ProcessorCoreBase(inkNames, inkSpaces, inkColors, gs.GetUndercolorRemoval(), gs.GetBlackGeneration()),
      m_shading(shading),
      m_gs(gs),
      m_matrix(shadingMatrix),
      m_inverse(shadingMatrix.Invert()),
      m_dpi(dpi) {
    const CPDF_ColorSpace space = shading.GetColorSpace();
    std::vector<std::string> colorants;
    if (!TENG_SpaceColorants(space, colorants)) {
        GLIB_OStringStream os;
        os << "Unsupported color space type: " << space.GetFamilyName();
        GLIB_Trace(GLIB_TRACE_FATAL, os.str().c_str(), kShadingSource, __LINE__);
        GLIB_THROW(TENG_Exception, 1227001, os.str());
    }
    m_gray = space.GetType() == CPDF_CST_DeviceGray;
    // For each ink, the index of the shading component that drives it, or -1 when the shading does
    // not paint that ink. Inks {Cyan, Magenta, Spot} with the single colorant Spot give {-1, -1,
    // 0}.
    m_inkMap.assign(inkNames.size(), -1);
    // The colorant All addresses every ink, so each one is driven by component 0.
    const bool all = colorants.size() == 1 && colorants[0] == "All";
    for (std::size_t i = 0; i < inkNames.size(); ++i) {
        if (all) {
            m_inkMap[i] = 0;
            continue;
        }
        const auto it = std::find(colorants.begin(), colorants.end(), inkNames[i]);
        if (it != colorants.end()) m_inkMap[i] = static_cast<int>(it - colorants.begin());
    }
    m_components = space.NumComponents();
    // The colour without ink is 1 in gray and 0 elsewhere. Mapping it sets up the entries, into
    // which StoreComponents later puts the real tints.
    CPDF_Color none(m_components);
    for (int k = 0; k < m_components; ++k) none.SetComponent(k, m_gray ? 1.0 : 0.0);
    TENG_MapColour(inkNames, space, none, gs.GetTransfer(), gs.GetFillOverprint(), gs.GetOverprintMode(), 3, m_inks);
    // Geometry is stored as a start and a difference, so at parameter s the centre is start + s *
    // axis and the radius is m_r0 + s * m_dr.
    if (shading.GetShadingType() == CPDF_SHT_Radial) {
        const CPDF_RadialShading r = shading.GetRadialShading();
        m_type = 3;
        m_sx = r.GetStartCenter().x;
        m_sy = r.GetStartCenter().y;
        m_ax = r.GetEndCenter().x - m_sx;
        m_ay = r.GetEndCenter().y - m_sy;
        m_r0 = r.GetStartRadius();
        m_dr = r.GetEndRadius() - m_r0;
        const auto d = r.GetDomain();
        m_t0 = d.first;
        m_t1 = d.second;
        m_function = r.GetFunction();
    } else {
        // Whatever is not radial is read as axial, so other shading types must have been turned
        // away before this point.
        const CPDF_AxialShading a = shading.GetAxialShading();
        m_type = 2;
        m_sx = a.GetStartPoint().x;
        m_sy = a.GetStartPoint().y;
        m_ax = a.GetEndPoint().x - m_sx;
        m_ay = a.GetEndPoint().y - m_sy;
        const auto d = a.GetDomain();
        m_t0 = d.first;
        m_t1 = d.second;
        m_function = a.GetFunction();
    }
    for (const GLOB_Object& o : FunctionObjects(m_function)) m_functions.emplace_back(o);
}

iTENG_ShadingProcessorCore::~iTENG_ShadingProcessorCore() = default;

// Compares the overprint setting, the underlying shading object and the shading matrix. The clip,
// the CTM and the ink lists take no part.
bool iTENG_ShadingProcessorCore::IsSameAs(const iTENG_ProcessorCoreBase& other) const {
    const auto* o = dynamic_cast<const iTENG_ShadingProcessorCore*>(&other);
    return o && o->GetFillOverprint() == GetFillOverprint() &&
           o->m_shading.GetObject() == m_shading.GetObject() && o->m_matrix == m_matrix;
}

double iTENG_ShadingProcessorCore::AxisParameter(double x, double y) const {
    const double px = x - m_sx, py = y - m_sy;
    const double d = px * m_ax + py * m_ay, a = m_ax * m_ax + m_ay * m_ay;
    // Axial: the point is projected onto the axis. From (0, 0) to (10, 0), the point (5, 7) gives
    // 50 / 100 = 0.5. An axis of no length gives 0 instead of a division by zero.
    if (m_type == 2) return a > 0 ? d / a : 0.0;
    // Radial: the point lies on the circle for s when its distance from the moving centre equals
    // m_r0 + s * m_dr. Squaring both sides and collecting powers of s gives c * s * s + b * s + e
    // = 0.
    const double b = -2 * (d + m_r0 * m_dr), c = a - m_dr * m_dr, e = px * px + py * py - m_r0 * m_r0;
    // Without a square term the equation is linear; this also avoids dividing by a vanishing 2 * c
    // below.
    if (std::fabs(c) < 1e-12) return b != 0 ? -e / b : 0.0;
    // A discriminant pushed below zero by rounding counts as zero, which keeps NaN out of the
    // result.
    const double disc = std::sqrt(std::max(0.0, b * b - 4 * e * c));
    const double s1 = (-b - disc) / (2 * c), s2 = (-b + disc) / (2 * c);
    const double big = std::max(s1, s2), small = std::min(s1, s2);
    // The larger s wins, as later circles of a radial shading paint over earlier ones, unless its
    // radius would be negative. Concentric circles shrinking from radius 10 to 0 give s = 1.5 and
    // 0.5 for a point at distance 5; 1.5 means radius -5, so 0.5 is returned.
    return m_r0 + m_dr * big >= 0 ? big : small;
}

void iTENG_ShadingProcessorCore::ComponentsAt(double x, double y, std::vector<double>& values) const {
    const double s = AxisParameter(x, y);
    values.assign(static_cast<std::size_t>(std::max(m_components, 1)), 0.0);
    // Maps s linearly onto the shading's domain: for a domain of 0 to 2, s = 0.25 gives t = 0.5.
    // Since s is not clamped, t can lie outside the domain.
    double t = m_t0 + s * (m_t1 - m_t0);
    if (m_functions.size() == 1) {
        // The buffer takes the larger of the two counts: Evaluate needs room for all outputs, and
        // components the function does not supply must read as 0.
        std::vector<double> out(static_cast<std::size_t>(std::max(m_functions[0].GetNumOutputs(), m_components)), 0.0);
        m_functions[0].Evaluate(&t, out.data(), 1);
        for (std::size_t k = 0; k < values.size() && k < out.size(); ++k) values[k] = out[k];
    } else {
        // With an array, function k supplies component k through its first output. Components
        // beyond the end of the array stay 0.
        for (std::size_t k = 0; k < values.size() && k < m_functions.size(); ++k) {
            double in = t, out[8] = {0};
            m_functions[k].Evaluate(&in, out, 1);
            values[k] = out[0];
        }
    }
}

// Changes tints only, and leaves inks mapped to -1 as the caller had them. Gray is turned into ink
// here, so a value of 0.3 is stored as a tint of 0.7.
void iTENG_ShadingProcessorCore::StoreComponents(const std::vector<double>& values, TENG_ColourEntries& out) const {
    for (std::size_t i = 0; i < out.size() && i < m_inkMap.size(); ++i) {
        const int k = m_inkMap[i];
        if (k < 0 || k >= static_cast<int>(values.size())) continue;
        const double v = values[static_cast<std::size_t>(k)];
        out[i].tint = m_gray ? 1.0 - v : v;
    }
}

void iTENG_ShadingProcessorCore::GetInksAt(const GRPH_Point& p, TENG_ColourEntries& out) {
    // Object space to the page through the state's CTM, then into shading space.
    double x = p.x, y = p.y;
    m_gs.GetCTM().TransformPoint(x, y);
    m_inverse.TransformPoint(x, y);
    std::vector<double> values;
    ComponentsAt(x, y, values);
    // The template supplies everything but the tints of the painted inks. As those are overwritten
    // next, the result is the same before and after GetAverageInks has run.
    out = m_inks;
    StoreComponents(values, out);
}

// The average is computed on the first call and kept in m_inks, so from then on GetInks returns it
// too.
void iTENG_ShadingProcessorCore::GetAverageInks(TENG_ColourEntries& out) {
    if (!m_averaged) {
        // The clip paths lie in page space.
        const GRPH_Matrix& toShading = m_inverse;
        GRPH_Rect box;
        const CPDF_PathList& clips = m_gs.GetClipPathList();
        // Sampling happens in shading space, so the clip is mapped there before its bounds are
        // taken. Without a clip the shading's own BBox serves, which already lies in that space.
        if (clips.Count() > 0) {
            CPDF_PathList mapped = clips;
            mapped.Transform(toShading);
            box = mapped.BoundingBox();
        } else {
            box = m_shading.GetBBox();
        }
        std::vector<double> sum(static_cast<std::size_t>(std::max(m_components, 1)), 0.0), values;
        // A grid of 20 by 20 points that includes the edges: dividing by 19 makes the last index
        // land on x1 or y1. A box from 0 to 38 is sampled at 0, 2, 4 and so on up to 38.
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                ComponentsAt(box.x0 + i * (box.x1 - box.x0) / 19, box.y0 + j * (box.y1 - box.y0) / 19, values);
                for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += values[k];
            }
        // 0.0025 is 1 / 400, one share per sample, and must change along with the grid. Averaging
        // before the gray inversion gives the same tint as averaging after it, because the
        // inversion is linear.
        for (double& v : sum) v *= 0.0025;
        StoreComponents(sum, m_inks);
        m_averaged = true;
    }
    out = m_inks;
}

// The list is built once, on the first call, and returned as it stands afterwards.
const std::vector<CPDF_Function>& iTENG_ShadingProcessorCore::SplitFunctions(GLOB_Doc& doc) {
    if (!m_split.empty()) return m_split;
    // Only a lone function serving several components has to be taken apart; one function in
    // DeviceCMYK becomes four. In the other cases the functions are used as they are.
    if (m_functions.size() == 1 && m_components > 1) {
        for (int i = 0; i < m_components; ++i) m_split.push_back(SplitOutput(m_functions[0], i, doc));
    } else {
        m_split = m_functions;
    }
    return m_split;
}

// Inks the shading does not drive are written flat, and the rest as shadings clipped to the trap
// outline. Weights scale the shading's share of each ink; without them the colour functions are
// used unchanged.
void iTENG_ShadingProcessorCore::WriteTrap(const CPDF_Path& trap, const GRPH_Point& offset, double dpi, int flags,
                                           const TENG_ColourEntries& trapInks, const CPDF_Color* weights,
                                           CPDF_ResourcesDict& resources, TENG_ElementList& out) {
    // A dpi that is not positive keeps the resolution already stored.
    if (dpi > 0) m_dpi = dpi;
    if (flags & kTENG_TrapThroughImage) {
        // The image core is made on first use and kept for later traps, which is why GetMemoryUse
        // and ReleaseMemory ask it.
        if (!m_trapImageCore)
            m_trapImageCore = std::make_shared<iTENG_ImageProcessorCore>(m_inkNames, std::vector<CPDF_ColorSpace>(),
                                                                         std::vector<CPDF_Color>(), m_shading, m_gs,
                                                                         m_matrix, m_dpi);
        // The image core converts nothing: give it this core's process equivalents.
        static_cast<iTENG_ImageProcessorCore&>(*m_trapImageCore).SetInkCMYK(m_inkCMYK);
        m_trapImageCore->WriteTrap(trap, offset, dpi, flags, trapInks, weights, resources, out);
        return;
    }
    out.clear();
    // Inks without a weight of their own count as fully weighted.
    auto weightOf = [&](std::size_t i) {
        return weights && static_cast<int>(i) < weights->NumComponents() ? weights->GetComponent(static_cast<int>(i))
                                                                          : 1.0;
    };
    TENG_ColourEntries flat(trapInks.size(), TENG_InkValue{});
    std::vector<std::size_t> shaded;
    bool anyFlat = false;
    for (std::size_t i = 0; i < trapInks.size() && i < m_inkMap.size(); ++i) {
        if (!trapInks[i].InUse()) continue;
        // A weight of zero removes the shading's share entirely, leaving just the trap tint, so
        // such an ink can be written flat like one the shading never paints.
        if (m_inkMap[i] < 0 || (weights && std::fabs(weightOf(i)) <= GRPH_Tolerance)) {
            flat[i] = trapInks[i];
            anyFlat = true;
        } else {
            shaded.push_back(i);
        }
    }
    if (anyFlat) WriteFlatTrap(trap, offset, flat, resources, out);
    if (shaded.empty()) return;
    // The dictionary must exist before its object is asked for the doc in which the new functions
    // and shadings are made.
    resources.EnsureDict();
    GLOB_Doc doc = resources.GetObject().GetDoc();
    const std::vector<CPDF_Function>& split = SplitFunctions(doc);
    // Each shading carries at most eight inks, so ten shaded inks give one shading of eight and
    // another of two, both over the same trap.
    for (std::size_t first = 0; first < shaded.size(); first += 8) {
        const std::size_t last = std::min(shaded.size(), first + 8);
        std::vector<std::string> names;
        std::vector<CPDF_Color> cmyk;
        std::vector<CPDF_Function> fs;
        for (std::size_t j = first; j < last; ++j) {
            const std::size_t i = shaded[j];
            names.push_back(m_inkNames[i]);
            cmyk.push_back(m_inkCMYK[i]);
            const auto k = static_cast<std::size_t>(m_inkMap[i]);
            // A component without a function of its own falls back to the first one. This needs at
            // least one function, which IsShadingSupported checks.
            CPDF_Function f = k < split.size() ? split[k] : split.front();
            if (weights)
                f = Weighted(f, trapInks[i].tint, weightOf(i), m_gray && last - first == 1, doc);
            fs.push_back(f);
        }
        CPDF_ColorSpace space;
        // A one-component shading trapped in a single ink can stay in its own space, where its
        // function values keep their meaning. Otherwise a space is made from the names in this
        // group.
        if (names.size() == 1 && m_components == 1)
            space = m_shading.GetColorSpace();
        else
            space = CreateInkColorSpace(names, cmyk, resources);
        GLOB_Object function;
        if (fs.size() == 1) {
            function = fs[0].GetObject();
        } else {
            function = doc.NewArray(static_cast<int>(fs.size()));
            // Function j must stand at position j, because it supplies the value of the colorant
            // named at that position.
            for (std::size_t j = 0; j < fs.size(); ++j) function.Insert(static_cast<int>(j), fs[j].GetObject());
        }
        CPDF_Shading sh;
        if (m_type == 2) {
            CPDF_AxialShading a(doc, space, function, GRPH_Point(m_sx, m_sy), GRPH_Point(m_sx + m_ax, m_sy + m_ay));
            // Extending both ends keeps the first and last colours going beyond the axis;
            // otherwise parts of a trap lying past an end would stay unpainted.
            a.SetExtend(CPDF_ShadingExtend(true, true));
            a.SetDomain(m_t0, m_t1);
            sh = CPDF_Shading(a);
        } else {
            CPDF_RadialShading r(doc, space, function, GRPH_Point(m_sx, m_sy), m_r0,
                                 GRPH_Point(m_sx + m_ax, m_sy + m_ay), m_r0 + m_dr);
            r.SetExtend(CPDF_ShadingExtend(true, true));
            r.SetDomain(m_t0, m_t1);
            sh = CPDF_Shading(r);
        }
        std::string name;
        // A matching shading already among the resources is used again under its name, so repeated
        // traps do not add copies.
        const GLOB_Object existing = resources.FindShading(sh, &name);
        if (existing.IsNullHandle() || existing.GetType() == GLOB_TypeNull)
            name = resources.AddShadingObject(sh.GetObject(), "Sh");
        else
            sh = CPDF_Shading(existing);
        CPDF_GraphicsState gs = m_gs;
        gs.MakeUnique();
        // The geometry was written in shading space, so the element needs the shading matrix as
        // its CTM, shifted by the offset, in place of the one in m_gs.
        gs.SetCTM(TENG_Shifted(m_matrix, offset));
        // Overprint leaves inks that are absent from this shading as they are underneath,
        // including those of the flat trap and of the other groups.
        gs.SetFillOverprint(true);
        // A shading fills its whole clip, so the trap path has to replace the old clip to give the
        // element its shape.
        gs.ResetClipPath();
        gs.AddClipPath(trap);
        out.push_back(CPDE_Element::MakeShading(name, sh, gs, CPDF_MarksList(), resources));
    }
}

// Counts the image core alone; the shading, its functions and the cached inks are not included.
long long iTENG_ShadingProcessorCore::GetMemoryUse() const {
    return m_trapImageCore ? m_trapImageCore->GetMemoryUse() : 0;
}

void iTENG_ShadingProcessorCore::ReleaseMemory() {
    if (m_trapImageCore) m_trapImageCore->ReleaseMemory();
}
