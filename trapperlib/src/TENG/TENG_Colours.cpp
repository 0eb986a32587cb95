#include "TENG/TENG_Colours.h"

#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_Unavailable.h"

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
    if (decide) TENG_TrapDecisionsUnavailable("border_tints");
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
    inks_to_colour_entries(n, tints[0].data(), painted[0].data(), a, sources[0].data());
    inks_to_colour_entries(n, tints[1].data(), painted[1].data(), b, sources[1].data());
}

void find_like_borders(TENG_Context&, const TPDF_BoundaryID&, bool, std::vector<TPDF_BoundaryID>*,
                       std::vector<TPDF_BoundaryID>*) {
    TENG_TrapDecisionsUnavailable("border_sides");
}
