#include "TENG/TENG_Colours.h"

#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_BorderLookup.h"
#include "TENG/TENG_TrapDecision.h"

void colour_entries_to_inks(const TENG_ColourEntries& entries, int n, float* tints, unsigned char* painted,
                            int& notAllPainted, int* sources, int* flagBit1) {
    notAllPainted = 0;
    for (int i = 0; i < n; ++i) {
        const bool have = i < static_cast<int>(entries.size());
        const TENG_InkValue e = have ? entries[static_cast<std::size_t>(i)] : TENG_InkValue{};
        tints[i] = static_cast<float>(e.tint);
        painted[i] = (e.flags & 1u) ? 1 : 0;
        if (!painted[i]) notAllPainted = 1;
        if (sources) sources[i] = e.role;
        if (flagBit1) flagBit1[i] = (e.flags & 2u) ? 1 : 0;
    }
}

void inks_to_colour_entries(int n, const float* tints, const unsigned char* painted, TENG_ColourEntries& out,
                            const int* sources) {
    out.clear();
    out.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        TENG_InkValue e;
        e.tint = tints[i];
        e.flags = painted[i] ? 1u : 0u;
        e.role = sources ? sources[i] : 0;
        out.push_back(e);
    }
}

void ink_tints_of_colour(bool fill, const CPDF_GraphicsState& gs, const std::vector<std::string>& inks, int n,
                         float* tints, unsigned char* painted, int& notAllPainted) {
    std::vector<CPDF_ColorantTint> mapped;
    CPDF_ColorUtils::MapColorToColorants(mapped, inks, fill ? gs.GetFillColorSpace() : gs.GetStrokeColorSpace(),
                                         fill ? gs.GetFillColor() : gs.GetStrokeColor(), gs.GetTransfer(),
                                         fill ? gs.GetFillOverprint() : gs.GetStrokeOverprint(),
                                         gs.GetOverprintMode(), 0);
    TENG_ColourEntries entries;
    entries.reserve(mapped.size());
    for (const CPDF_ColorantTint& m : mapped) {
        TENG_InkValue e;
        e.tint = m.tint;
        e.flags = m.flags;
        e.role = 0;
        entries.push_back(e);
    }
    colour_entries_to_inks(entries, n, tints, painted, notAllPainted, nullptr, nullptr);
}

int source_code_of(const TENG_Object& o) {
    if (o.flags & 0x40) return 2;
    switch (o.type) {
        case 1:
        case 2:
        case 3:
            return 3;
        case 4:
        case 5:
            return 1;
        default:
            return 0;
    }
}

namespace {
void AllUnpainted(int n, float* tints, unsigned char* painted, int* sources, int source) {
    for (int i = 0; i < n; ++i) {
        tints[i] = 0;
        painted[i] = 0;
        sources[i] = source;
    }
}
}  // namespace

void stack_colour(TENG_Context& c, std::vector<int> list, float* tints, unsigned char* painted, int* sources) {
    const int n = c.ink_count;
    if (list.empty()) {
        AllUnpainted(n, tints, painted, sources, 0);
        return;
    }
    if (list.size() == 1 && !(c.Obj(list[0]).flags & 4)) {
        const TENG_Object& o = c.Obj(list[0]);
        if (o.tint_index < 0) {
            AllUnpainted(n, tints, painted, sources, -1);
            return;
        }
        const float* t = c.Tints(o.tint_index);
        for (int i = 0; i < n; ++i) {
            tints[i] = t[i];
            painted[i] = 1;
            sources[i] = source_code_of(o);
        }
        return;
    }
    AllUnpainted(n, tints, painted, sources, 0);
    std::size_t cut = 0;
    while (cut < list.size() && !(c.Obj(list[cut]).flags & 0x40)) ++cut;
    // Objects before the cut, highest z first.
    for (std::size_t k = 0; k < cut; ++k) {
        std::size_t best = k;
        for (std::size_t j = k + 1; j < cut; ++j)
            if (c.Obj(list[j]).z > c.Obj(list[best]).z) best = j;
        std::swap(list[k], list[best]);
    }
    for (std::size_t k = 0; k < list.size(); ++k) {
        const TENG_Object& o = c.Obj(list[k]);
        if (o.tint_index < 0) {
            AllUnpainted(n, tints, painted, sources, -1);
            return;
        }
        const float* t = c.Tints(o.tint_index);
        for (int i = 0; i < n; ++i) {
            if (t[i] <= -0.5f) continue;
            if (k < cut) {
                if (painted[i]) continue;
                tints[i] = t[i];
                sources[i] = source_code_of(o);
            } else {
                tints[i] = painted[i] ? std::max(tints[i], t[i]) : t[i];
                sources[i] = 2;
            }
            painted[i] = 1;
        }
    }
}

void border_colours(TENG_Context& c, const TPDF_BoundaryID& id, TENG_ColourEntries& a, TENG_ColourEntries& b,
                    bool decide) {
    const int n = c.ink_count;
    const std::size_t cap = static_cast<std::size_t>(n + 10);
    std::vector<std::int32_t> ids[2];
    ids[0].resize(static_cast<std::size_t>(std::max(id.GetFirstCount(), 0)));
    ids[1].resize(static_cast<std::size_t>(std::max(id.GetSecondCount(), 0)));
    id.GetIds(ids[0].data(), ids[1].data());
    std::vector<int> lists[2];
    bool present[2] = {true, true};
    for (int s = 0; s < 2; ++s) {
        if (ids[s].size() > cap) ids[s].resize(cap);
        for (std::int32_t x : ids[s]) {
            const int k = object_index_of(c, x);
            if (k <= 0) {
                present[s] = false;
                break;
            }
            lists[s].push_back(k);
        }
        if (ids[s].empty()) present[s] = true;
    }
    if (present[0] && present[1] && !lists[0].empty() && !lists[1].empty()) {
        int n1 = static_cast<int>(lists[0].size()), n2 = static_cast<int>(lists[1].size());
        merge_member_lists(c, lists[0].data(), n1, lists[1].data(), n2);
        lists[0].resize(static_cast<std::size_t>(n1));
        lists[1].resize(static_cast<std::size_t>(n2));
    }
    std::vector<float> tints[2];
    std::vector<unsigned char> painted[2];
    std::vector<int> sources[2];
    for (int s = 0; s < 2; ++s) {
        tints[s].assign(static_cast<std::size_t>(n), 0.0f);
        painted[s].assign(static_cast<std::size_t>(n), 0);
        sources[s].assign(static_cast<std::size_t>(n), -1);
        if (!present[s]) continue;
        stack_colour(c, lists[s], tints[s].data(), painted[s].data(), sources[s].data());
        for (int i = 0; i < n; ++i)
            if (painted[s][static_cast<std::size_t>(i)] && tints[s][static_cast<std::size_t>(i)] < 1e-6f)
                sources[s][static_cast<std::size_t>(i)] = 0;
    }
    if (decide) {
        // The colours the trap decision sees along the border replace the stacked colours.
        int arc = -1, first = 0, second = 0, orientation = 0;
        if (border_sides(id, c, arc, first, second, orientation)) {
            std::vector<float> ta(static_cast<std::size_t>(n > 0 ? n : 1)), tb(ta);
            if (border_tints(c, arc, first, second, ta.data(), tb.data(), 1)) {
                std::copy(ta.begin(), ta.begin() + n, tints[0].begin());
                std::copy(tb.begin(), tb.begin() + n, tints[1].begin());
            }
            release_side_values(c, first, second);
        }
    }
    inks_to_colour_entries(n, tints[0].data(), painted[0].data(), a, sources[0].data());
    inks_to_colour_entries(n, tints[1].data(), painted[1].data(), b, sources[1].data());
}

namespace {
// A side value's colour as find_like_borders compares it.
struct LikeSide {
    bool nonFlat = false;
    bool shows = false;
    std::vector<int> q;     // quantised tints (0 for inks of a non-flat side's objects)
    std::vector<int> objs;  // per-ink objects of a non-flat side
};

bool LikeSideOf(TENG_Context& c, int v, const std::vector<char>& compared, LikeSide& out) {
    std::vector<double> t;
    bool nonFlat = false;
    if (!side_tints(c, v, t, &out.objs, nonFlat)) return false;
    out.nonFlat = nonFlat;
    out.shows = nonFlat;
    out.q.assign(t.size(), 0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (nonFlat && out.objs[i] != 0) continue;
        out.q[i] = static_cast<int>(std::trunc(t[i] / 0.005 + 0.5));
        if (compared[i] && out.q[i] > 0) out.shows = true;
    }
    return true;
}

bool LikeSidesMatch(const LikeSide& v, const LikeSide& side, const std::vector<char>& compared) {
    if (v.nonFlat != side.nonFlat) return false;
    for (std::size_t i = 0; i < compared.size(); ++i) {
        if (!compared[i]) continue;
        if (v.nonFlat && v.objs[i] != side.objs[i]) return false;
        if (v.q[i] != side.q[i]) return false;
    }
    return true;
}
}  // namespace

void find_like_borders(TENG_Context& c, const TPDF_BoundaryID& id, bool allInks, std::vector<TPDF_BoundaryID>* trapped,
                       std::vector<TPDF_BoundaryID>* untrapped) {
    const int n = c.ink_count;
    std::vector<char> compared(static_cast<std::size_t>(n), 1);
    if (!allInks)
        for (int i = 0; i < n; ++i)
            compared[static_cast<std::size_t>(i)] =
                i < static_cast<int>(c.inks.size()) && c.inks[static_cast<std::size_t>(i)].colorant_type == 0 ? 0 : 1;
    int arc0 = -1, first = 0, second = 0, orientation = 0;
    if (!border_sides(id, c, arc0, first, second, orientation)) return;
    LikeSide sides[2];
    const bool ok = LikeSideOf(c, resolve_side(c, first), compared, sides[0]) &&
                    LikeSideOf(c, resolve_side(c, second), compared, sides[1]);
    if (ok) {
        const bool anyNonFlat = sides[0].nonFlat || sides[1].nonFlat;
        LikeSide v;
        for (int a = 0; a < c.arcs.Count(); ++a) {
            const TENG_Arc& arc = c.arcs[a];
            if (arc.spec != 0 || arc.incl > 0) continue;
            const int rawR = arc_side_object(c, arc, 'r'), rawL = arc_side_object(c, arc, 'l');
            const int r = resolve_side(c, rawR), l = resolve_side(c, rawL);
            int target = -1;  // the border side the left value must match
            if (r == 0) {
                if (sides[0].shows && sides[1].shows) continue;
                target = sides[0].shows ? 0 : 1;
            } else {
                if (!LikeSideOf(c, r, compared, v)) continue;
                if (v.nonFlat && !anyNonFlat) continue;
                const bool m0 = LikeSidesMatch(v, sides[0], compared), m1 = LikeSidesMatch(v, sides[1], compared);
                if (!m0 && !m1) continue;
                target = m1 ? 0 : 1;
            }
            if (l == 0) {
                if (sides[target].shows) continue;
            } else {
                if (!LikeSideOf(c, l, compared, v) || !LikeSidesMatch(v, sides[target], compared)) continue;
            }
            // Stacked objects on either border must agree too, side for side.
            const int borderSides[2] = {first, second};
            if ((TENG_IsStacked(rawR) || TENG_IsStacked(rawL) || TENG_IsStacked(first) || TENG_IsStacked(second)) &&
                !stacked_pairs_equal(c, rawR, rawL, borderSides[1 - target], borderSides[target], 1))
                continue;
            TPDF_BoundaryID found;
            make_boundary_id(c, rawR, rawL, found);
            if (c.trap_ids.Contains(found)) {
                if (trapped) trapped->push_back(found);
            } else if (untrapped) {
                untrapped->push_back(found);
            }
        }
    }
    for (std::vector<TPDF_BoundaryID>* list : {trapped, untrapped}) {
        if (!list) continue;
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    release_side_values(c, first, second);
}
