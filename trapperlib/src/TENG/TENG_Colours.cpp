/*
 * Converts colours between per-ink entries and parallel arrays of tint and painted mark, and finds
 * the colour that a stack of objects shows. A graphics state's colour is first mapped to entries
 * and then goes through colour_entries_to_inks. stack_colour instead reads the tint rows kept in
 * the context and notes for each ink which kind of object it came from. The array arguments belong
 * to the caller and need room for one value per ink.
 */
#include "TENG/TENG_Colours.h"

#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "TENG/TENG_Sides.h"

// Entries beyond n are ignored, and inks beyond the entries take a default TENG_InkValue. An entry
// with flags 2 gives painted 0 and flagBit1 1, and sets notAllPainted; flags 3 gives 1 for both.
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

// Only the painted bit is rebuilt, so flag bit 2 is lost in a round trip through the arrays.
void inks_to_colour_entries(int n, const float* tints, const unsigned char* painted, TENG_ColourEntries& out,
                            const int* sources) {
    out.clear();
    // The clamp keeps a negative n from turning into a huge size.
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

// The list is taken by value because its front part is sorted here.
void stack_colour(TENG_Context& c, std::vector<int> list, float* tints, unsigned char* painted, int* sources) {
    const int n = c.ink_count;
    if (list.empty()) {
        AllUnpainted(n, tints, painted, sources, 0);
        return;
    }
    // A lone object without flag 4 paints every ink, and its tints are copied without the -0.5
    // test used further down.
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
    // The first object with flag 0x40 splits the list. Whatever follows it belongs to the second
    // group, even without that flag, and keeps its order.
    std::size_t cut = 0;
    while (cut < list.size() && !(c.Obj(list[cut]).flags & 0x40)) ++cut;
    // Objects before the cut, highest z first.
    for (std::size_t k = 0; k < cut; ++k) {
        std::size_t best = k;
        for (std::size_t j = k + 1; j < cut; ++j)
            if (c.Obj(list[j]).z > c.Obj(list[best]).z) best = j;
        std::swap(list[k], list[best]);
    }
    // Before the cut the topmost object that paints an ink wins; from the cut on the larger tint
    // wins and the source becomes 2. Tints 0.3 above 0.8 give 0.3; a later 0.5 raises it to 0.5,
    // while a later 0.2 leaves 0.3 but still sets source 2.
    for (std::size_t k = 0; k < list.size(); ++k) {
        const TENG_Object& o = c.Obj(list[k]);
        // One object without tints makes the whole result unknown, so inks already set are wiped
        // as well.
        if (o.tint_index < 0) {
            AllUnpainted(n, tints, painted, sources, -1);
            return;
        }
        const float* t = c.Tints(o.tint_index);
        for (int i = 0; i < n; ++i) {
            // A tint of -0.5 or less means the object leaves this ink alone, so another object can
            // still set it.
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
