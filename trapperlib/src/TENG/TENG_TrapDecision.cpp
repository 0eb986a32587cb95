/*
 * Decides whether the border between two sides gets a trap, and with what direction, widths and
 * ink tints. decide_trap reduces each side to its objects, averages the colours along the border
 * and applies one of three rules: keep-away, key ink or density. Sides with stacked group objects
 * are decided prefix by prefix, through calls back into decide_trap with noSplit set. Tint arrays
 * are indexed by ink number and must hold one entry per ink. The rules fill the shared decision
 * record as they go, so after a result of 0 its direction, widths and tints mean nothing.
 */
#include "TENG/TENG_TrapDecision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Sides.h"

namespace {
constexpr double kTiny = 1e-10;

int InkCountOf(const TENG_InkSetup& inks) { return static_cast<int>(inks.inks.size()); }

// Colorant type 0 keeps an ink out of the density sums, the step tests and the tints of the
// density and key-ink rules. Keep-away and compare_densities count such an ink all the same.
bool Participates(const TENG_InkSetup& inks, int i) {
    return inks.inks[static_cast<std::size_t>(i)].colorantType != 0;
}

// Settings are matched to inks by position. An ink beyond the end of the list gets the default
// settings, so a short or empty list is valid.
const TENG_ColorantTrapParams& InkParams(const TENG_TrapParams& p, int i) {
    static const TENG_ColorantTrapParams defaults;
    return i >= 0 && static_cast<std::size_t>(i) < p.colorantSettings.size() ? p.colorantSettings[static_cast<std::size_t>(i)]
                                                                             : defaults;
}

// Turns a tint into an optical density. Holding the logarithm's argument at 1e-10 or more keeps
// full coverage finite and caps one ink at 17. With a density factor of 1, a tint of 0.9 gives
// 1.7.
double InkTermDensity(const TENG_InkSetup& inks, int i, double t) {
    const double k = inks.inks[static_cast<std::size_t>(i)].densityFactor;
    return -1.7 * std::log10(std::max(1.0 - t * k, 1e-10));
}

// Stores both widths even when it reports false. One usable width is enough for a trap; only when
// both are practically zero is there none.
bool Widths(const TENG_TrapParams& p, double f, double scale, TENG_TrapDecision& out) {
    out.width_h = f * p.horizontalTrapWidth * scale;
    out.width_v = f * p.verticalTrapWidth * scale;
    return !(out.width_h < kTiny && out.width_v < kTiny);
}

// The descriptor words are copied bytewise because reading them through a float or double pointer
// would break the aliasing and alignment rules.
float ObjectFloat(const TENG_Object& o, int word) {
    float v = 0;
    std::memcpy(&v, &o.desc[word], sizeof v);
    return v;
}
double ObjectDouble(const TENG_Object& o, int word) {
    double v = 0;
    std::memcpy(&v, &o.desc[word], sizeof v);
    return v;
}
// Font size of a text object (descriptor word 4) and width of a thin object (words 2-3).
float TextSizeOf(const TENG_Object& o) { return ObjectFloat(o, 2); }
double ThinWidthOf(const TENG_Object& o) { return ObjectDouble(o, 0); }

constexpr int kNeverTrap = 0x08, kText = 0x02, kThin = 0x01, kNoWidthLimit = 0x20;

void DecisionMembers(TENG_Context& c, int v, std::vector<int>& out) { side_objects(c, v, out, nullptr, 0); }

// The index is checked before the object is fetched, so 0 and negative side values simply count as
// not small text. A negative font size does not count as small either.
bool IsSmallText(const TENG_Context& c, int k, const TENG_TrapParams& p) {
    if (k <= 0 || k >= c.objects.count) return false;
    const TENG_Object& o = c.Obj(k);
    if (!(o.flags & kText)) return false;
    const double size = TextSizeOf(o);
    return size >= 0 && size <= p.smallFontSizeLimit;
}

// Takes a side without its stack, as resolve_side returns it. A composite holds one object per
// ink, and a single small text among them makes the whole side small text.
bool SideIsSmallText(TENG_Context& c, int v, const TENG_TrapParams& p) {
    if (v > 0) return IsSmallText(c, v, p);
    if (TENG_IsComposite(v)) {
        const std::int32_t* k = c.Composite(-v);
        for (int i = 0; i < c.ink_count; ++i)
            if (IsSmallText(c, k[i], p)) return true;
    }
    return false;
}

// Object tints straight from the objects (keep-away): false when an object
// has no colour.
bool StraightTints(TENG_Context& c, int v, float* t) {
    const int n = c.ink_count;
    for (int i = 0; i < n; ++i) t[i] = 0;
    // An entry of 0 or below means no object for that ink and leaves the tint at 0; negative
    // stored tints are raised to 0.
    auto tintOf = [&](int o, int i, float& out) {
        if (o <= 0) return true;
        const TENG_Object& ob = c.Obj(o);
        if (ob.tint_index < 0) return false;
        out = std::max(0.0f, c.Tints(ob.tint_index)[i]);
        return true;
    };
    if (v > 0) {
        for (int i = 0; i < n; ++i)
            if (!tintOf(v, i, t[i])) return false;
    } else if (TENG_IsComposite(v)) {
        const std::int32_t* k = c.Composite(-v);
        for (int i = 0; i < n; ++i)
            if (!tintOf(k[i], i, t[i])) return false;
    }
    return true;
}

// Narrows the trap where it would cover too much of a thin object. It looks at the receiving side,
// or at both sides for a centred trap, takes the narrowest thin object among the first ten members
// and leaves the widths alone if there is none.
void LimitTrapWidth(TENG_Context& c, int a, int b, const TENG_TrapParams& p, TENG_TrapDecision& d) {
    if (!(p.lineSplitFactor >= 0.001)) return;
    // Only traps with practically equal widths are narrowed, since one common width replaces both.
    if (!(std::fabs(d.width_h - d.width_v) * 100000 <= d.width_h)) return;
    double m = 1e20;
    std::vector<int> members;
    auto examine = [&](int side, bool testExcluded) {
        DecisionMembers(c, side, members);
        for (std::size_t i = 0; i < members.size() && i < 10; ++i) {
            const TENG_Object& o = c.Obj(members[i]);
            if (!(o.flags & kThin)) continue;
            if (testExcluded && (o.flags & kNoWidthLimit)) continue;
            const double w = ThinWidthOf(o);
            if (w >= 0 && w < m) m = w;
        }
    };
    examine(d.direction <= -0.1 ? b : a, true);
    if (std::fabs(d.direction) < 0.1) {
        examine(d.direction <= -0.1 ? a : b, false);
        // A centred trap puts only half its width on each side, so a thin object can take twice as
        // much of it.
        m = 2 * m;
    }
    // Example with a factor of 1 and a trap width of 1.0: a thin object of 0.6 on the receiving
    // side gives 0.6 <= 1.0 and a new width of 0.3. For a centred trap the same object counts as
    // 1.2 and nothing changes.
    if (m <= p.lineSplitFactor * d.width_h) d.width_h = d.width_v = m / 2;
}

// The order of the images does not matter. Two empty lists count as equal.
bool ImagesDiffer(const std::vector<int>& imagesA, const std::vector<int>& imagesB) {
    if (imagesA.size() != imagesB.size()) return true;
    if (imagesA.size() == 1) return imagesA[0] != imagesB[0];
    for (int o : imagesA)
        if (std::find(imagesB.begin(), imagesB.end(), o) == imagesB.end()) return true;
    return false;
}
}  // namespace

void TENG_TrapDecision::Size(int n) {
    tints.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0f);
    used.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0);
}

// Sizes the per-ink arrays for n inks, a negative n counting as 0. Border class, flag, margins and
// image object keep their values, so a reused record carries them over.
void trap_color_init(TENG_TrapColor& c, int n) {
    if (n < 0) n = 0;
    c.n = n;
    c.used.assign(static_cast<std::size_t>(n), 0);
    c.tints.assign(static_cast<std::size_t>(n), 0.0f);
    c.image.assign(static_cast<std::size_t>(n), 0);
    c.extra_tints.assign(static_cast<std::size_t>(n) * 20, 0.0f);
    c.image_inks = 0;
    c.extra_count = 0;
}

void trap_color_reset(TENG_TrapColor& c) {
    std::fill(c.image.begin(), c.image.end(), 0);
    c.image_inks = 0;
}

// n is cleared together with the arrays because ExtraRow uses it as its row stride.
void trap_color_free(TENG_TrapColor& c) {
    c.used = {};
    c.tints = {};
    c.image = {};
    c.extra_tints = {};
    c.n = 0;
}

// Strips the stacked levels from a side value until a plain object, a composite or 0 remains. An
// index outside the table yields 0, no object. The chain of bases must not loop, or this never
// ends.
int resolve_side(const TENG_Context& c, int v) {
    while (TENG_IsStacked(v)) {
        const int j = TENG_StackedIndex(v);
        if (j < 0 || j >= c.stacked.count) return 0;
        v = const_cast<TENG_Context&>(c).Stacked(j).base;
    }
    return v;
}

double ink_density(const TENG_InkSetup& inks, const float* t, bool participatingOnly) {
    double d = 0;
    for (int i = 0; i < InkCountOf(inks); ++i)
        if (!participatingOnly || Participates(inks, i)) d += InkTermDensity(inks, i, t[i]);
    return d;
}

// Returns 1 when p is the lighter side, -1 when it is the denser and 0 on a tie, with
// non-participating inks included.
int compare_densities(const TENG_InkSetup& inks, const float* p, const float* q) {
    const double dp = ink_density(inks, p, false), dq = ink_density(inks, q, false);
    return dp < dq ? 1 : (dp > dq ? -1 : 0);
}

int find_opaque_ink(const TENG_InkSetup& inks, double limit, const float* t) {
    int best = -1;
    for (int i = 0; i < InkCountOf(inks); ++i) {
        const TENG_InkEntry& e = inks.inks[static_cast<std::size_t>(i)];
        if (!(t[i] >= limit) || (e.colorantType != 2 && e.colorantType != 3)) continue;
        // The highest trap order wins, and because of >= the later ink wins a tie.
        if (best < 0 || e.trapOrder >= inks.inks[static_cast<std::size_t>(best)].trapOrder) best = i;
    }
    return best;
}

// Finds the first ink treated as black that reaches the black limit on at least one side and
// differs visibly between the two.
int black_key_ink(const TENG_InkSetup& inks, const TENG_TrapParams& p, const float* tA, const float* tB) {
    for (int i = 0; i < InkCountOf(inks); ++i) {
        if (!Participates(inks, i) || !InkParams(p, i).treatAsBlack) continue;
        if (!(tA[i] >= p.blackColorLimit || tB[i] >= p.blackColorLimit)) continue;
        // Tints are compared in steps of 0.005, so rounding noise does not make a key ink: 0.900
        // and 0.902 both become 180 and count as equal, while 0.95 becomes 190.
        const auto q = [](float t) { return static_cast<unsigned char>(static_cast<int>(t / 0.005 + 0.5)); };
        if (q(tA[i]) != q(tB[i])) return i;
    }
    return -1;
}

// Returns -1 for no trap, 1 when the placement settles the direction and 0 when the densities are
// to decide. a and b are 0 for a side without images; equal nonzero values mean the same images on
// both sides, which need no image rule.
int image_trap_placement(const TENG_TrapParams& p, int a, int b, double& direction) {
    if (!a && !b) return 0;
    if (a && b) {
        if (a == b) return 0;
        return p.imageToImageTrapping ? 0 : -1;
    }
    if (!p.imageToObjectTrapping) return -1;
    switch (p.imageTrapPlacement) {
        case 0:
            direction = 0;
            return 1;
        case 1:
            // The trap goes onto the image's side; placement 3 below is the mirror case.
            direction = a ? 1 : -1;
            return 1;
        case 3:
            direction = b ? 1 : -1;
            return 1;
        case 2:
            return 0;
        default:
            return 1;  // the direction stays as it was
    }
}

// Traps only where each side has an ink clearly stronger than on the other, then places the trap
// by the image rules or by total density. out must already be sized for the ink count.
int decide_by_density(const TENG_InkSetup& inks, const TENG_TrapParams& p, const float* tA, const float* tB, int imageA,
                      int imageB, double f, TENG_TrapDecision& out) {
    const int n = InkCountOf(inks);
    double da = 0, db = 0, dc = 0;
    bool aStronger = false, bStronger = false;
    for (int i = 0; i < n; ++i) {
        if (!Participates(inks, i)) continue;
        da += InkTermDensity(inks, i, tA[i]);
        db += InkTermDensity(inks, i, tB[i]);
        const double sl = InkParams(p, i).stepLimit;
        if (tA[i] < tB[i]) {
            // dc adds up the density of the smaller tint of each ink, that is, the colour both
            // sides share.
            dc += InkTermDensity(inks, i, tA[i]);
            const double diff = static_cast<double>(tB[i]) - tA[i];
            // The step must pass an absolute and a relative test. With a threshold of 0.05 and a
            // step limit of 0.25, going from 0.5 to 0.6 passes the first but fails the second, as
            // 0.1 is not above 0.125.
            if (diff >= p.stepLimitAbsoluteThreshold && diff > tA[i] * sl) bStronger = true;
        } else {
            dc += InkTermDensity(inks, i, tB[i]);
            const double diff = static_cast<double>(tA[i]) - tB[i];
            if (diff >= p.stepLimitAbsoluteThreshold && diff > tB[i] * sl) aStronger = true;
        }
    }
    // If only one side is stronger, the other side's inks run on underneath it and no gap can
    // show.
    if (!aStronger || !bStronger) return 0;
    // Enough shared ink already hides a gap, so no trap is needed.
    if (dc > p.commonDensityLimit) return 0;
    double direction = 0;
    int placed = 0;
    if (imageA || imageB) {
        placed = image_trap_placement(p, imageA, imageB, direction);
        if (placed < 0) return 0;
    }
    if (!placed) {
        // The trap goes onto the denser side unless the densities are close, in which case it is
        // centred. With a sliding limit of 0.7 and db = 2.0, a da of 1.0 is below 1.4 and gives
        // -1, while 1.8 gives 0.
        if (da < db)
            direction = da <= db * p.slidingTrapLimit ? -1 : 0;
        else
            direction = db <= da * p.slidingTrapLimit ? 1 : 0;
    }
    out.direction = direction;
    for (int i = 0; i < n; ++i) {
        std::size_t k = static_cast<std::size_t>(i);
        out.used[k] = 0;
        out.tints[k] = 0;
        if (!Participates(inks, i)) continue;
        const double tcs = InkParams(p, i).trapColorScaling;
        if (std::fabs(direction) < 0.01) {
            if (tA[i] >= kTiny || tB[i] >= kTiny) {
                out.used[k] = 1;
                out.tints[k] = static_cast<float>(std::min(tA[i], tB[i]) + std::fabs(tA[i] - tB[i]) * tcs);
            }
        } else {
            // r is the tint of the side that receives the trap, s that of the side that spreads.
            // The receiver's tint is never lowered: with a scaling of 0.5, r = 0.2 and s = 0.6
            // give 0.4, but r = 0.6 and s = 0.2 stay at 0.6.
            const float r = direction > 0 ? tA[i] : tB[i], s = direction > 0 ? tB[i] : tA[i];
            if (r >= kTiny || s >= kTiny) {
                out.used[k] = 1;
                out.tints[k] = static_cast<float>(s > r ? r + (s - r) * tcs : r);
            }
        }
    }
    return Widths(p, f, 1.0, out) ? 1 : 0;
}

// Places the trap on the side with more of the key ink, so that the other colours run under it and
// the key ink's edge stays where it is.
int decide_by_key_ink(const TENG_InkSetup& inks, const TENG_TrapParams& p, const float* tA, const float* tB, int key,
                      double f, TENG_TrapDecision& out) {
    const int n = InkCountOf(inks);
    if (key < 0 || key >= n) return 0;
    if (std::fabs(static_cast<double>(tA[key]) - tB[key]) <= p.stepLimitAbsoluteThreshold) return 0;
    bool other = false;
    for (int i = 0; i < n; ++i)
        if (i != key && Participates(inks, i) &&
            std::fabs(static_cast<double>(tA[i]) - tB[i]) >= p.stepLimitAbsoluteThreshold)
            other = true;
    // If nothing but the key ink changes across the border, there is no second colour to spread.
    if (!other) return 0;
    out.direction = tA[key] > tB[key] ? 1 : -1;
    const float* r = out.direction > 0 ? tA : tB;
    const float* s = out.direction > 0 ? tB : tA;
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        out.used[k] = 0;
        out.tints[k] = 0;
        if (!Participates(inks, i)) continue;
        // The key ink comes from the receiving side and the rest from the spreading side. Black 1
        // on A against cyan 1 on B gives direction 1 and a trap of black 1 plus cyan 1.
        out.tints[k] = i == key ? r[i] : s[i];
        out.used[k] = (r[i] >= kTiny || s[i] >= kTiny) ? 1 : 0;
    }
    return Widths(p, f, p.blackWidth, out) ? 1 : 0;
}

// Applies when each side has an ink that is absent from the other, with 1e-6 as the limit for
// absent. Placement 0 centres the band, 2 puts it on the lighter side and other values on the
// denser; equal densities centre it too.
int decide_keep_away(const TENG_InkSetup& inks, const TENG_TrapParams& p, const float* tA, const float* tB,
                     TENG_TrapDecision& out) {
    const int n = InkCountOf(inks);
    bool aOnly = false, bOnly = false;
    for (int i = 0; i < n; ++i) {
        if (tA[i] > 1e-6 && tB[i] < 1e-6) aOnly = true;
        if (tB[i] > 1e-6 && tA[i] < 1e-6) bOnly = true;
    }
    if (!aOnly || !bOnly) return 0;
    double direction = 0;
    if (p.imageTrapPlacement != 0) {
        const double da = ink_density(inks, tA, false), db = ink_density(inks, tB, false);
        if (p.imageTrapPlacement == 2)
            direction = da < db ? 1 : (da > db ? -1 : 0);
        else
            direction = da > db ? 1 : (da < db ? -1 : 0);
    }
    out.direction = direction;
    for (int i = 0; i < n; ++i) {
        // Marking each ink as used with a tint of 0 makes the band an ink-free gap, unlike an
        // unused ink, which the trap leaves undecided.
        out.used[static_cast<std::size_t>(i)] = 1;
        out.tints[static_cast<std::size_t>(i)] = 0;
    }
    out.width_h = p.horizontalTrapWidth;
    out.width_v = p.verticalTrapWidth;
    return out.width_h < kTiny && out.width_v < kTiny ? 0 : 1;
}

// Leaves in each list only the stacked objects that the other side does not have, in their stored
// order. Stacks {5, 7} and {7, 9} become {5} and {9}. A side that is not stacked yields an empty
// list, and the other list then stays whole.
void shared_group_entries(TENG_Context& c, int a, int b, std::vector<int>& stackA, std::vector<int>& stackB) {
    auto stackOf = [&](int v, std::vector<int>& out) {
        out.clear();
        if (!TENG_IsStacked(v)) return;
        const int j = TENG_StackedIndex(v);
        if (j < 0 || j >= c.stacked.count) return;
        const TENG_Stacked& st = c.Stacked(j);
        // Members may be stored with a negative sign, so the absolute value gives the object
        // number; at most ten are taken.
        for (int i = 0; i < st.count && out.size() < 10; ++i) out.push_back(std::abs(c.Member(st.first + i)));
    };
    stackOf(a, stackA);
    stackOf(b, stackB);
    if (stackA.empty() || stackB.empty()) return;
    std::vector<int> sa, sb;
    for (int o : stackA)
        if (std::find(stackB.begin(), stackB.end(), o) == stackB.end()) sa.push_back(o);
    for (int o : stackB)
        if (std::find(stackA.begin(), stackA.end(), o) == stackA.end()) sb.push_back(o);
    stackA.swap(sa);
    stackB.swap(sb);
}

// Adds the unshared stacked objects to the tints of their own side. Without paint order the larger
// tint wins per ink; with it, an object replaces the tint where it is painted above the object
// that supplied the ink.
void mix_group_stacks(TENG_Context& c, int a, int b, float* tA, float* tB, int byPaintOrder) {
    std::vector<int> stackA, stackB;
    shared_group_entries(c, a, b, stackA, stackB);
    if (stackA.empty() && stackB.empty()) return;
    const int n = c.ink_count;
    auto positions = [&](int v, std::vector<int>& pos) {
        pos.assign(static_cast<std::size_t>(n), -1);
        const int r = resolve_side(c, v);
        for (int i = 0; i < n; ++i) {
            const int o = r > 0 ? r : (TENG_IsComposite(r) ? c.Composite(-r)[i] : 0);
            if (o > 0 && o < c.objects.count) pos[static_cast<std::size_t>(i)] = c.Obj(o).z;
        }
    };
    std::vector<int> posA, posB;
    if (byPaintOrder) {
        positions(a, posA);
        positions(b, posB);
    }
    auto mix = [&](const std::vector<int>& stack, float* t, const std::vector<int>& pos) {
        for (int o : stack) {
            if (o <= 0 || o >= c.objects.count || c.Obj(o).tint_index < 0) continue;
            const float* s = c.Tints(c.Obj(o).tint_index);
            for (int i = 0; i < n; ++i) {
                if (!byPaintOrder) {
                    if (s[i] > t[i]) t[i] = s[i];
                } else if (s[i] >= -0.5f && pos[static_cast<std::size_t>(i)] < c.Obj(o).z) {
                    // pos is not updated here, so of several stacked objects above the base the
                    // last in the list wins. Tints below -0.5 leave the ink as it is.
                    t[i] = s[i];
                }
            }
        }
    };
    mix(stackA, tA, posA);
    mix(stackB, tB, posB);
}

namespace {
// Handles a border where just one side has unshared stacked objects. It decides for that side's
// base and then for the base plus one, two and more stacked objects, and accepts a trap only if
// the direction agrees throughout.
int DecideTrapStacked(TENG_Context& c, int border, int a, int b, const TENG_TrapParams& p, TENG_TrapDecision& out) {
    const int ra = resolve_side(c, a), rb = resolve_side(c, b);
    if (ra == rb) return 0;
    std::vector<int> stackA, stackB;
    shared_group_entries(c, a, b, stackA, stackB);
    // With no stacked object of its own on either side, the bases decide. noSplit keeps
    // decide_trap from coming straight back here.
    if (stackA.empty() && stackB.empty()) return decide_trap(c, border, ra, rb, p, out, 1);
    if (!stackA.empty() && !stackB.empty()) return 0;
    const bool onB = !stackB.empty();
    std::vector<int> own;
    DecisionMembers(c, onB ? rb : ra, own);
    std::vector<int> list = own;
    for (int o : onB ? stackB : stackA) list.push_back(o);
    const int n = c.ink_count;
    std::vector<float> ta(static_cast<std::size_t>(n > 0 ? n : 1)), tb(ta);
    TENG_TrapDecision d;
    d.Size(n);
    bool expectedSet = false, anySuccess = false;
    double expected = 0, first = 0;
    auto densityDirection = [&](int x, int y, double& dir) {
        if (!average_border_colours(c, border, x, y, ta.data(), tb.data(), 0)) return false;
        dir = compare_densities(c.ink_setup, ta.data(), tb.data()) >= 0 ? 1 : -1;
        return true;
    };
    // The first decision.
    int sideA = ra, sideB = rb;
    std::size_t next = own.size();
    if (own.empty()) {
        (onB ? sideB : sideA) = list[0];
        // With an empty base the first stacked object stands in for it, and the trap is expected
        // on the side without the stack.
        expected = onB ? 1 : -1;
        expectedSet = true;
        next = 1;
    }
    if (decide_trap(c, border, sideA, sideB, p, d, 1)) {
        // A trap between the bases alone is taken at once, with its colours; the stacked objects
        // are not tried.
        if (!expectedSet) {
            out = d;
            out.split = 1;
            return 1;
        }
        if (std::fabs(d.direction - expected) > 0.01) return 0;
        anySuccess = true;
        first = d.direction;
        out.width_h = d.width_h;
        out.width_v = d.width_v;
    } else {
        double dir = 0;
        if (!densityDirection(sideA, sideB, dir)) return 0;
        if (expectedSet && std::fabs(dir - expected) > 0.01) return 0;
        expected = dir;
        expectedSet = true;
    }
    // Every further prefix of the stacked list.
    for (std::size_t j = std::max<std::size_t>(next + 1, 2); j <= list.size(); ++j) {
        // The table sizes are noted because building a side value for the prefix may append
        // entries. Cutting the counts back afterwards drops them, so v must not be used past that
        // point.
        const int compositesBefore = c.composites.count, stackedBefore = c.stacked.count,
                  membersBefore = c.members.count;
        int v = 0;
        if (!side_value_of_objects(c, list.data(), static_cast<int>(j), v)) return 0;
        const int x = onB ? ra : v, y = onB ? v : rb;
        bool ok = true;
        if (decide_trap(c, border, x, y, p, d, 1)) {
            // A prefix that calls for another direction than the ones before it would need a trap
            // that fits only part of the stack, so the whole border is given up.
            if (expectedSet && std::fabs(d.direction - expected) > 0.01) ok = false;
            if (anySuccess && std::fabs(d.direction - first) > 0.01) ok = false;
            if (ok && !anySuccess) {
                anySuccess = true;
                first = d.direction;
                out.width_h = d.width_h;
                out.width_v = d.width_v;
            }
        } else {
            double dir = 0;
            if (!densityDirection(x, y, dir)) {
                ok = false;
            } else if (expectedSet) {
                ok = std::fabs(dir - expected) <= 0.01;
            } else {
                expected = dir;
                expectedSet = true;
            }
        }
        // The temporary side value of the prefix goes again.
        if (c.composites.count > compositesBefore) c.composites.count = compositesBefore;
        if (c.stacked.count > stackedBefore) c.stacked.count = stackedBefore;
        if (c.members.count > membersBefore) c.members.count = membersBefore;
        if (!ok) return 0;
    }
    if (!anySuccess) return 0;
    if (expectedSet) {
        // The trap must lie on the side without the stacked objects: direction 1 when they are on
        // B, -1 when they are on A.
        if (onB ? first < 0.5 : first > -0.5) return 0;
        if (std::fabs(first - expected) > 0.01) return 0;
    }
    out.direction = first;
    out.split = 1;
    // Only the direction and the widths are settled here. One set of inks would not suit all
    // prefixes, so none is marked as used.
    std::fill(out.used.begin(), out.used.end(), 0);
    out.kind = TENG_DK_Density;
    out.border_class = TENG_BC_None;
    return 1;
}
}  // namespace

int decide_trap(TENG_Context& c, int border, int a, int b, const TENG_TrapParams& p, TENG_TrapDecision& out,
                int noSplit) {
    const int n = c.ink_count;
    if (static_cast<int>(out.tints.size()) != n) out.Size(n);
    out.border_class = TENG_BC_None;
    if (a == b) return 0;
    const TENG_InkSetup& inks = c.ink_setup;
    // The rules loop over the ink setup but index arrays sized by ink_count, so the two counts
    // must match.
    if (InkCountOf(inks) != n) return 0;
    // Per-ink work arrays.
    std::vector<float> tA(static_cast<std::size_t>(n), 0.0f), tB(static_cast<std::size_t>(n), 0.0f);
    // Keep-away comes before the stack, object type and never-trap tests, and takes the tints of
    // the base objects instead of averaged border colours.
    if (p.keepAwayEnabled) {
        const int ra = resolve_side(c, a), rb = resolve_side(c, b);
        if (!StraightTints(c, ra, tA.data()) || !StraightTints(c, rb, tB.data())) return 0;
        if (!decide_keep_away(inks, p, tA.data(), tB.data(), out)) return 0;
        out.kind = TENG_DK_KeepAway;
        out.border_class = TENG_BC_Colour;
        out.split = 0;
        return 1;
    }
    if (!noSplit && (TENG_IsStacked(a) || TENG_IsStacked(b))) return DecideTrapStacked(c, border, a, b, p, out);
    out.split = 0;
    const int ra = resolve_side(c, a), rb = resolve_side(c, b);
    std::vector<int> ma, mb;
    DecisionMembers(c, ra, ma);
    DecisionMembers(c, rb, mb);
    if (static_cast<int>(ma.size()) > n) ma.resize(static_cast<std::size_t>(n));
    if (static_cast<int>(mb.size()) > n) mb.resize(static_cast<std::size_t>(n));
    for (const std::vector<int>* m : {&ma, &mb}) {
        for (int o : *m) {
            const int t = c.Obj(o).type;
            if (t != 0 && t != 2 && t != 3 && t != 4) {
                out.border_class = TENG_BC_Untrappable;
                return 0;
            }
        }
        // The never-trap flag counts only when the object makes up the side alone; within a
        // composite of several objects it is ignored.
        if (m->size() == 1 && (c.Obj((*m)[0]).flags & kNeverTrap)) return 0;
    }
    if (!average_border_colours(c, border, a, b, tA.data(), tB.data(), 2)) return 0;
    // Opaque key ink.
    int key = -1;
    const int ka = ra != 0 ? find_opaque_ink(inks, p.opacityColorLimit, tA.data()) : -1;
    const int kb = rb != 0 ? find_opaque_ink(inks, p.opacityColorLimit, tB.data()) : -1;
    if (ka >= 0 && kb >= 0)
        key = inks.inks[static_cast<std::size_t>(kb)].trapOrder > inks.inks[static_cast<std::size_t>(ka)].trapOrder ? kb : ka;
    else
        key = ka >= 0 ? ka : kb;
    // When the winning opaque ink has colorant type 3, the border is left without a trap.
    if (key >= 0 && inks.inks[static_cast<std::size_t>(key)].colorantType == 3) return 0;
    // Member categories.
    auto rich = [&](const std::vector<int>& m, std::vector<int>& images) {
        bool r = false;
        images.clear();
        for (int o : m) {
            const int t = c.Obj(o).type;
            if (t == 2 || t == 3 || t == 4) r = true;
            if (t == 4) images.push_back(o);
        }
        return r;
    };
    std::vector<int> imagesA, imagesB;
    const bool richA = rich(ma, imagesA), richB = rich(mb, imagesB);
    if (ma.empty() && mb.empty()) return 0;
    const int cls = richA || richB ? TENG_BC_OverImage : TENG_BC_Colour;
    // Set before the rules run, so a border they turn down still reports its class; the returns
    // above leave it at none or untrappable.
    out.border_class = cls;
    int imageA = imagesA.empty() ? 0 : 1, imageB = imagesB.empty() ? 0 : 1;
    // The value 2 only has to differ from 1: the image rules take equal numbers as the same images
    // on both sides.
    if (imageA && imageB && ImagesDiffer(imagesA, imagesB)) imageB = 2;
    // An opaque ink takes precedence; a black ink is looked for only when there is none.
    if (key < 0) key = black_key_ink(inks, p, tA.data(), tB.data());
    const double f = SideIsSmallText(c, ra, p) || SideIsSmallText(c, rb, p) ? p.smallFontTrapWidthRatio : 1.0;
    if (key < 0) {
        if (!decide_by_density(inks, p, tA.data(), tB.data(), imageA, imageB, f, out)) return 0;
        out.kind = TENG_DK_Density;
        LimitTrapWidth(c, ra, rb, p, out);
    } else {
        auto full = [&](const float* t) {
            int k = 0;
            for (int i = 0; i < n; ++i) k += t[i] > 0.9999f ? 1 : 0;
            return k >= 4;
        };
        auto sum = [&](const float* t) {
            double s = 0;
            for (int i = 0; i < n; ++i) s += t[i];
            return s;
        };
        // Four or more full inks against a blank side get no trap, as there is no colour on the
        // blank side to spread.
        if ((full(tA.data()) && sum(tB.data()) < 0.00001) || (full(tB.data()) && sum(tA.data()) < 0.00001)) return 0;
        if (!decide_by_key_ink(inks, p, tA.data(), tB.data(), key, f, out)) return 0;
        // The density rule checks these image switches through image_trap_placement; the key-ink
        // rule does not, so they are applied here.
        if (imageA != imageB) {
            if (imageA == 0 || imageB == 0) {
                if (!p.imageToObjectTrapping) return 0;
            } else if (!p.imageToImageTrapping) {
                return 0;
            }
        }
        LimitTrapWidth(c, ra, rb, p, out);
        out.kind = TENG_DK_KeyInk;
    }
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // Leaves the record consistent for the caller: a non-participating ink is never used, and
        // an unused ink has a tint of 0.
        if (!Participates(inks, i)) out.used[k] = 0;
        if (!out.used[k]) out.tints[k] = 0;
    }
    out.border_class = cls;
    return 1;
}
