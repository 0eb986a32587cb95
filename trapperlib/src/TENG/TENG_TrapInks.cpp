/*
 * Works out which objects supply the inks of a trap between sides a and b and keeps the result in
 * a TENG_TrapColor. With tints and used flags already set, stacked_trap_inks adds one row of tints
 * per stacked object, image_ink_sources notes the supplying images, and prune_trap_inks then
 * removes inks and tells whether a trap remains. A tint below -0.5 means the object does not paint
 * the ink, which is different from painting it at 0. trap_record_to_params starts the same chain
 * from a stored record instead of a fresh decision.
 */
#include "TENG/TENG_TrapInks.h"

#include <algorithm>
#include <cmath>

#include "TENG/TENG_Colours.h"
#include "TENG/TENG_Sides.h"
#include "TPDF/TPDF_TrapRecord.h"

namespace {
// Id 0 and negative ids fail the range test, so a side without a single object counts as not being
// an image.
bool ImageLike(const TENG_Context& c, int o) {
    if (o <= 0 || o >= c.objects.count) return false;
    const int t = c.Obj(o).type;
    return t == 2 || t == 3 || t == 4;
}

// Gives 0 for an id out of range or without tints, but passes on the negative value of an ink the
// object does not paint, so such an ink loses a comparison against a tint of 0.
float ObjectTint(TENG_Context& c, int o, int ink) {
    if (o <= 0 || o >= c.objects.count || c.Obj(o).tint_index < 0) return 0;
    return c.Tints(c.Obj(o).tint_index)[ink];
}
}  // namespace

// Order does not matter. Equal length and a lookup in one direction are enough as long as v holds
// no id twice.
bool same_id_set(const std::vector<int>& v, const int* ids, int count) {
    if (static_cast<int>(v.size()) != count) return false;
    for (int x : v)
        if (std::find(ids, ids + count, x) == ids + count) return false;
    return true;
}

// resolve_side may leave a negative id, which is a composite: its index is -id and it has one
// member per ink. The ink range matters only there, because a plain side supplies whatever ink is
// asked for.
int ink_supplier(TENG_Context& c, int ink, int id) {
    id = resolve_side(c, id);
    if (id >= 0) return id;
    if (ink < 0 || ink >= c.ink_count) return 0;
    return c.Composite(-id)[ink];
}

// The -1 for no object lies below every non-negative z, so the test in stacked_trap_inks then
// keeps all such stacked objects.
int ink_supplier_position(TENG_Context& c, int ink, int id) {
    const int o = ink_supplier(c, ink, id);
    return o > 0 && o < c.objects.count ? c.Obj(o).z : -1;
}

void group_stack_ink_kinds(TENG_Context& c, int a, int b, std::vector<int>& kinds, std::vector<int>& flags) {
    const int n = c.ink_count;
    kinds.assign(static_cast<std::size_t>(n), 0);
    flags.assign(static_cast<std::size_t>(n), 1);
    std::vector<int> sa, sb;
    shared_group_entries(c, a, b, sa, sb);
    sa.insert(sa.end(), sb.begin(), sb.end());
    for (int o : sa) {
        if (o <= 0 || o >= c.objects.count || c.Obj(o).tint_index < 0) continue;
        const float* t = c.Tints(c.Obj(o).tint_index);
        // An ink painted at tint 0 also gets kind 2, since it can still knock out what lies below.
        for (int i = 0; i < n; ++i)
            if (t[i] > -0.5f) kinds[static_cast<std::size_t>(i)] = 2;
    }
}

// Each ink takes side a when g is positive and side b when it is negative. A given sideChoice
// decides first and kinds is then ignored; a g of 0 leaves the choice to the tints.
int image_ink_sources(TENG_Context& c, int a, int b, const float* tints, const unsigned char* used,
                      const TENG_ImageInkSources& sources, const int* sideChoice, const int* kinds) {
    std::vector<int>& image = sources.image;
    int& imageInks = sources.image_inks;
    const int n = c.ink_count;
    // At least one element, so that data() points at real storage even with no inks.
    std::vector<float> ta(static_cast<std::size_t>(n > 0 ? n : 1)), tb(ta);
    const bool averaged = average_border_colours(c, 0, a, b, ta.data(), tb.data(), 1) != 0;
    image.assign(static_cast<std::size_t>(n), 0);
    imageInks = 0;
    for (int j = 0; j < n; ++j) {
        if (!used[j] || tints[j] < 1e-10f) continue;
        const int sa = ink_supplier(c, j, a), sb = ink_supplier(c, j, b);
        int g = 0;
        if (sideChoice) {
            g = sideChoice[j];
        } else if (kinds) {
            // Kind 0 never comes from an image. Kind 1 prefers the only image-like side; if both
            // or neither are image-like, g stays 0 and the tints decide.
            if (kinds[j] == 0) continue;
            if (kinds[j] == 1) g = ImageLike(c, sa) == ImageLike(c, sb) ? 0 : (ImageLike(c, sa) ? 1 : -1);
        }
        if (g == 0) {
            const float va = averaged ? ta[static_cast<std::size_t>(j)] : ObjectTint(c, sa, j);
            const float vb = averaged ? tb[static_cast<std::size_t>(j)] : ObjectTint(c, sb, j);
            // The heavier tint supplies the ink and a tie goes to side a: 0.4 against 0.4 gives 1.
            g = va >= vb ? 1 : -1;
        }
        const int s = g > 0 ? sa : sb;
        if (ImageLike(c, s)) {
            image[static_cast<std::size_t>(j)] = s;
            ++imageInks;
        }
    }
    return n;
}

// The returned row belongs to col and holds one tint per ink. Sorting the rows moves its contents,
// so look it up again afterwards.
float* extra_image_tints(int object, TENG_TrapColor& col) {
    for (int i = 0; i < col.extra_count; ++i)
        if (col.extra[i] == object) return col.ExtraRow(i);
    return nullptr;
}

// Selection sort by paint position, lowest first. An object and its row must move together,
// because extra[i] and ExtraRow(i) are matched only by index.
void sort_extra_images(TENG_Context& c, TENG_TrapColor& col) {
    const int n = col.n;
    std::vector<float> row(static_cast<std::size_t>(n > 0 ? n : 1));
    for (int i = 0; i < col.extra_count; ++i) {
        int low = i;
        for (int j = i + 1; j < col.extra_count; ++j)
            if (c.Obj(col.extra[j]).z < c.Obj(col.extra[low]).z) low = j;
        if (low == i) continue;
        std::swap(col.extra[i], col.extra[low]);
        std::copy(col.ExtraRow(i), col.ExtraRow(i) + n, row.begin());
        std::copy(col.ExtraRow(low), col.ExtraRow(low) + n, col.ExtraRow(i));
        std::copy(row.begin(), row.begin() + n, col.ExtraRow(low));
    }
}

// Handles only inks of kind 2. With update 0 the trap's own tints, used flags and images stay as
// given and only the extra rows are filled; with update 1 the heaviest side tint also replaces the
// trap's tint.
void stacked_trap_inks(TENG_Context& c, int a, int b, const std::vector<int>& kinds, TENG_TrapColor& col, int update) {
    col.extra_count = 0;
    std::vector<int> sa, sb;
    shared_group_entries(c, a, b, sa, sb);
    if (sa.empty() && sb.empty()) return;
    const int n = c.ink_count;
    const int ra = resolve_side(c, a), rb = resolve_side(c, b);
    std::vector<float> ta(static_cast<std::size_t>(n > 0 ? n : 1)), tb(ta);
    const bool averaged = average_border_colours(c, 0, ra, rb, ta.data(), tb.data(), 0) != 0;
    struct Entry {
        int object;
        float tint;
        bool flat;
    };
    for (int j = 0; j < n; ++j) {
        if (kinds[static_cast<std::size_t>(j)] != 2) continue;
        std::vector<Entry> mains, stacks;
        for (int side = 0; side < 2; ++side) {
            const int o = ink_supplier(c, j, side == 0 ? ra : rb);
            if (o > 0) {
                const float t = averaged ? (side == 0 ? ta : tb)[static_cast<std::size_t>(j)] : ObjectTint(c, o, j);
                mains.push_back({o, t, true});
            }
        }
        for (int side = 0; side < 2; ++side) {
            const int pos = ink_supplier_position(c, j, side == 0 ? ra : rb);
            for (int o : side == 0 ? sa : sb) {
                if (o <= 0 || o >= c.objects.count || c.Obj(o).tint_index < 0) continue;
                const float t = c.Tints(c.Obj(o).tint_index)[j];
                // Skips objects that do not paint the ink or that lie below the object supplying
                // it on their own side.
                if (t < -0.5f || c.Obj(o).z < pos) continue;
                stacks.push_back({o, t, c.Obj(o).type == 0 || t < 1e-6f});
            }
        }
        for (const Entry& e : stacks) {
            if (extra_image_tints(e.object, col) || col.extra_count >= 20) continue;
            col.extra[col.extra_count] = e.object;
            // Every ink starts as not painted, so an ink that gets no value below is skipped when
            // the record is written.
            std::fill(col.ExtraRow(col.extra_count), col.ExtraRow(col.extra_count) + n, -1.0f);
            ++col.extra_count;
        }
        const Entry* strongest = nullptr;
        for (const Entry& e : mains)
            if (e.tint > 0 && (!strongest || e.tint > strongest->tint)) strongest = &e;
        float t0 = 0;
        const std::size_t jj = static_cast<std::size_t>(j);
        if (update) {
            // The old tint must be read before the strongest side overwrites it.
            if (col.image[jj] == 0) t0 = col.tints[jj];
            if (!mains.empty() && strongest) {
                col.tints[jj] = strongest->tint;
                col.used[jj] = 1;
                if (ImageLike(c, strongest->object))
                    col.border_class = TENG_BC_OverImage;
                else if (col.border_class == TENG_BC_None || col.border_class == TENG_BC_NoInk)
                    col.border_class = TENG_BC_Colour;
            } else if (mains.empty()) {
                col.used[jj] = 0;
            }
        }
        if (stacks.empty()) continue;
        // A single stacked object at least as heavy as the trap takes the trap's earlier tint:
        // with t0 0.3 and a stacked tint of 0.8 the row gets 0.3.
        if (update && col.image[jj] == 0 && stacks.size() == 1 && stacks[0].tint >= t0) {
            extra_image_tints(stacks[0].object, col)[j] = t0;
            continue;
        }
        for (const Entry& e : stacks) {
            bool below = false;
            for (const Entry& m : mains)
                if (c.Obj(m.object).z > c.Obj(e.object).z && m.tint > e.tint) below = true;
            if (below) break;
            // Adding 2 marks a tint that is not flat without a second table: 0.6 is stored as 2.6.
            // set_trap_record_inks takes the 2 off again for values from 1.5 up.
            extra_image_tints(e.object, col)[j] = e.flat ? e.tint : e.tint + 2.0f;
        }
    }
    if (col.extra_count > 0 && col.border_class == TENG_BC_None) col.border_class = TENG_BC_NoInk;
    if (col.extra_count >= 2) sort_extra_images(c, col);
}

// A positive direction tests the inks against side a, a negative one against side b. A centred
// trap, below 0.1 either way, skips this test and keeps its inks.
int prune_trap_inks(TENG_Context& c, double direction, int a, int b, TENG_TrapColor& col) {
    const int n = col.n;
    if (std::fabs(direction) >= 0.1) {
        const int side = resolve_side(c, direction > 0 ? a : b);
        std::vector<double> st;
        std::vector<int> suppliers;
        bool varies = false;
        if (side_tints(c, side, st, &suppliers, varies)) {
            for (int i = 0; i < n && i < c.ink_count; ++i) {
                const std::size_t k = static_cast<std::size_t>(i);
                if (!col.used[k]) continue;
                const int sup = varies ? suppliers[k] : 0;
                if (sup == 0) {
                    // Only an ink that is practically 0 in both the trap and the side goes. A trap
                    // tint of 0.5 on a side of 0.5 stays in use.
                    if ((col.image_inks == 0 || col.image[k] == 0) && std::fabs(col.tints[k] - st[k]) <= 1e-6 &&
                        col.tints[k] < 1e-6f)
                        col.used[k] = 0;
                } else if (col.image_inks > 0 && col.image[k] == sup) {
                    // The side already shows this very image in the ink. The count must fall with
                    // the entry, since callers use image_inks to decide whether the trap still
                    // needs an image.
                    col.used[k] = 0;
                    col.image[k] = 0;
                    --col.image_inks;
                }
            }
        }
    }
    for (int i = 0; i < n; ++i)
        if (col.used[static_cast<std::size_t>(i)]) {
            if (col.image_inks == 0) col.border_class = TENG_BC_Colour;
            return 1;
        }
    // Without used inks, only rows of stacked objects can still justify a trap.
    if (col.extra_count == 0) {
        col.border_class = TENG_BC_None;
        return 0;
    }
    col.border_class = TENG_BC_NoInk;
    return 1;
}

// secondFlag is only ever set here, so the caller must clear it first. The shape settings are
// copied without range checks, unlike in ObjectTrapParams.
void trap_record_to_params(const TPDF_TrapRecord& r, int n, TENG_TrapParams& p, TENG_TrapDecision& d,
                           TENG_TrapColor& col, std::vector<int>& kinds, int& notAllUsed, int& secondFlag) {
    d.width_h = r.widthX;
    d.width_v = r.widthY;
    p.horizontalTrapWidth = -1.0;
    p.trapShaping = r.trapShaping;
    p.lineJoin = r.lineJoin;
    p.miterLimit = r.miterLimit;
    p.miteredCorner = r.miteredCorner != 0;
    p.clippedChoke = r.clippedChoke != 0;
    d.direction = side_sign(r.direction);
    d.Size(n);
    kinds.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0);
    std::vector<int> second(static_cast<std::size_t>(n > 0 ? n : 0), 0);
    colour_entries_to_inks(r.inks, n, d.tints.data(), d.used.data(), notAllUsed, kinds.data(), second.data());
    if (static_cast<int>(col.tints.size()) != n) trap_color_init(col, n);
    col.border_class = TENG_BC_None;
    bool complete = true;
    // The class only rises: kinds 2 then 0 give NoInk and then Colour, while kinds 1 then 0 stay
    // OverImage. Kind 3 ends the scan at once, so a kind 2 ink after it does not set secondFlag.
    for (int i = 0; i < n && complete; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (!d.used[k]) continue;
        switch (kinds[k]) {
            case 0:
                if (col.border_class == TENG_BC_None || col.border_class == TENG_BC_NoInk)
                    col.border_class = TENG_BC_Colour;
                break;
            case 1:
                col.border_class = TENG_BC_OverImage;
                break;
            case 2:
                if (col.border_class == TENG_BC_None) col.border_class = TENG_BC_NoInk;
                secondFlag = 1;
                break;
            case 3:
                col.border_class = TENG_BC_OverImage;
                complete = false;
                break;
            default:
                break;
        }
    }
    // A record whose used inks all have tint 0 acts as a keep-away. After a kind 3 ink the
    // parameter keeps the value it came with.
    if (complete) {
        bool inked = false;
        for (int i = 0; i < n; ++i)
            if (d.used[static_cast<std::size_t>(i)] && d.tints[static_cast<std::size_t>(i)] > 1e-6f) inked = true;
        p.keepAwayEnabled = !inked;
    }
    for (int i = 0; i < n; ++i) col.used[static_cast<std::size_t>(i)] = d.used[static_cast<std::size_t>(i)];
    for (int i = 0; i < n; ++i) col.tints[static_cast<std::size_t>(i)] = d.tints[static_cast<std::size_t>(i)];
}
