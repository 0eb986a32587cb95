/*
 * Describes what lies on each side of an arc as one int and combines, compares and looks up such
 * values. Zero is an empty side, a positive value is an object index, a negated composite index
 * names one object per ink, and a stacked value adds a list of members to a base of the other
 * kinds. Composites, stacked entries and members live in pools in the context that grow by
 * appending and are released by cutting them back. Look-alike queries depend on
 * build_composite_classes and then build_lookalike_groups having run; arc_side_object reads the
 * table that rebuild_side_table fills.
 */
#include "TENG/TENG_Sides.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// Reduces a stacked value to its base; other values pass through, so callers need to handle just
// empty, object or composite.
int Base(TENG_Context& c, int v) { return TENG_IsStacked(v) ? c.Stacked(TENG_StackedIndex(v)).base : v; }

// Objects with this bit have to be examined ink by ink, because they may leave some inks
// unpainted.
bool HasPresence(const TENG_Context& c, int o) { return (c.Obj(o).flags & 4) != 0; }

double TintOf(TENG_Context& c, int o, int ink) {
    const int t = c.Obj(o).tint_index;
    if (t < 0) return 0;
    return c.Tints(t)[ink];
}

// A tint below -0.5 marks an ink the object leaves untouched, which differs from painting it with
// tint 0. An object without a tint table counts as painting every ink.
bool Paints(TENG_Context& c, int o, int ink) {
    const int t = c.Obj(o).tint_index;
    if (t < 0) return true;
    return c.Tints(t)[ink] >= -0.5f;
}
}  // namespace

// Zero means no object and loses to anything. On equal z the first argument wins, so argument
// order matters to callers.
int upper_object(const TENG_Context& c, int a, int b) {
    if (a == 0) return b;
    if (b != 0 && c.Obj(a).z < c.Obj(b).z) return b;
    return a;
}

// Appends a composite with all inks empty and returns its index. Callers negate the index to form
// a side value, so index 0 can't be used that way: its negation is the empty side.
int new_composite(TENG_Context& c) {
    void* p = c.composites.AppendRaw();
    // At least one slot is cleared even when there are no inks.
    std::memset(p, 0, static_cast<std::size_t>(std::max(c.ink_count, 1)) * 4);
    return c.composites.count - 1;
}

// Compares two side values by content. With members set, the stacked lists must match too: object
// 5 against a stacked value with base 5 is equal when members is 0 and different when it is 1.
int sides_equal(TENG_Context& c, int a, int b, int members) {
    if (a == b) return 1;
    if (a >= 0 && b >= 0) return 0;
    const bool stackedInvolved = TENG_IsStacked(a) || TENG_IsStacked(b);
    const int ba = Base(c, a), bb = Base(c, b);
    // A stacked value never matches an unstacked one here; two stacked values need the same
    // members in the same order.
    auto compareMembers = [&]() {
        if (!TENG_IsStacked(a) || !TENG_IsStacked(b)) return 0;
        const TENG_Stacked& sa = c.Stacked(TENG_StackedIndex(a));
        const TENG_Stacked& sb = c.Stacked(TENG_StackedIndex(b));
        if (sa.count != sb.count) return 0;
        for (int i = 0; i < sa.count; ++i)
            if (c.Member(sa.first + i) != c.Member(sb.first + i)) return 0;
        return 1;
    };
    if (ba == bb) return (members && stackedInvolved) ? compareMembers() : 1;
    // The bases already differ, so equality is still possible just for two composites, which can
    // hold the same objects under different indices.
    if (ba >= 0 || bb >= 0) return 0;
    const int* ka = c.Composite(-ba);
    const int* kb = c.Composite(-bb);
    for (int i = 0; i < c.ink_count; ++i)
        if (ka[i] != kb[i]) return 0;
    if (members && stackedInvolved) return compareMembers();
    return 1;
}

// Like sides_equal, but differences in inks whose flags are 0 are ignored. Two plain objects are
// still compared by index alone.
int sides_equal_on_trapped_inks(TENG_Context& c, int a, int b) {
    if (a >= 0 && b >= 0) return a == b;
    if (a == b) return 1;
    // A plain object stands for itself in each ink, so it can equal a composite that holds it in
    // all the inks compared.
    auto inkOf = [&](int v, int i) { return v < 0 ? c.Composite(-v)[i] : v; };
    for (int i = 0; i < c.ink_count; ++i) {
        if (c.inks[static_cast<std::size_t>(i)].flags == 0) continue;
        if (inkOf(a, i) != inkOf(b, i)) return 0;
    }
    return 1;
}

// Overlays two sides so that the object with the higher z wins in each ink. Existing values are
// returned where they already describe the result, and a new composite is appended only for a true
// mix. Stacked input goes to combine_stacked, which calls back with the bases.
int combine_sides(TENG_Context& c, int under, int over) {
    if (under >= 0 && over >= 0) return upper_object(c, under, over);
    if (under == 0) return over;
    if (over == 0) return under;
    if (TENG_IsStacked(under) || TENG_IsStacked(over)) return combine_stacked(c, under, over);
    const int n = c.ink_count;
    if (under < 0 && over < 0) {
        const int k = new_composite(c);
        int* out = c.Composite(k);
        const int* a = c.Composite(-under);
        const int* b = c.Composite(-over);
        for (int i = 0; i < n; ++i) out[i] = upper_object(c, a[i], b[i]);
        return -k;
    }
    const int K = under < 0 ? -under : -over;
    const int o = under < 0 ? over : under;
    if (n == 0) return o;
    const int* k = c.Composite(K);
    // These flags compare the composite with object o: whether something in it lies strictly above
    // o, whether each ink is filled, and whether nothing in it lies below o.
    bool anyAbove = false, full = true, noneBelow = true;
    for (int i = 0; i < n; ++i) {
        if (k[i] == 0) {
            full = false;
            continue;
        }
        if (upper_object(c, o, k[i]) == k[i] && k[i] != o && c.Obj(k[i]).z > c.Obj(o).z) anyAbove = true;
        if (c.Obj(k[i]).z < c.Obj(o).z) noneBelow = false;
    }
    // Nothing rises above o, so it covers the whole composite, including its empty inks.
    if (!anyAbove) return o;
    // With no gap for o to fill and no entry for it to cover, the composite stands unchanged.
    if (full && noneBelow) return -K;
    const int nk = new_composite(c);
    int* out = c.Composite(nk);
    const int* kk = c.Composite(K);
    // With o at z 3 and a composite holding A at z 5 and an empty ink, the result is A in the
    // first ink and o in the second. On equal z the composite's entry stays.
    for (int i = 0; i < n; ++i) out[i] = upper_object(c, kk[i], o);
    return -nk;
}

// Marks members hidden by the base by negating their index in place, and returns how many were
// marked. Members must come in as positive indices sorted by ascending z, because the loops stop
// at the first one that lies too high. The caller has to remove the marked entries or restore them
// with unmark_members.
int prune_stacked(TENG_Context& c, int entry) {
    TENG_Stacked& st = c.Stacked(entry);
    int removed = 0;
    if (st.base == 0 || st.count == 0) return 0;
    if (st.base > 0) {
        for (int i = 0; i < st.count; ++i) {
            int& m = c.Member(st.first + i);
            // A single object as base hides whatever is not strictly above it, equal z included.
            if (upper_object(c, st.base, m) == st.base) {
                m = -m;
                ++removed;
            } else {
                break;
            }
        }
        return removed;
    }
    const int* k = c.Composite(-st.base);
    // hi and lo bound the z range of the filled inks. If no ink is filled, hi stays at its
    // minimum, so the loop below ends at the first member with a greater z.
    int filled = 0, hi = -2147483647, lo = 2147483647;
    for (int i = 0; i < c.ink_count; ++i) {
        if (!k[i]) continue;
        ++filled;
        hi = std::max(hi, c.Obj(k[i]).z);
        lo = std::min(lo, c.Obj(k[i]).z);
    }
    for (int i = 0; i < st.count; ++i) {
        int& m = c.Member(st.first + i);
        const int z = c.Obj(m).z;
        if (z > hi) break;
        bool test = true;
        if (z < lo) {
            // Below every entry and with no empty ink left, the member can't show anywhere.
            if (filled == c.ink_count) {
                m = -m;
                ++removed;
                continue;
            }
            // The composite has a gap here, and an object without the presence bit is taken to
            // show through it.
            if (!HasPresence(c, m)) continue;
        }
        if (!test || c.Obj(m).tint_index < 0) continue;
        // The member is hidden if each ink it paints has an entry at its z or higher. Over entries
        // at z 4 and z 7, a member at z 5 is hidden if it paints just the second ink, but stays if
        // it also paints the first.
        bool hidden = true;
        for (int ink = 0; ink < c.ink_count; ++ink) {
            if (!Paints(c, m, ink)) continue;
            if (k[ink] == 0 || c.Obj(k[ink]).z < z) hidden = false;
        }
        if (hidden) {
            m = -m;
            ++removed;
        }
    }
    return removed;
}

void unmark_members(TENG_Context& c, int first, int count) {
    for (int i = 0; i < count; ++i) c.Member(first + i) = std::abs(c.Member(first + i));
}

// Combines the bases, then carries the members over into a new stacked entry without those the new
// base hides. If no member survives, the entry is dropped again and the plain base is returned.
int combine_stacked(TENG_Context& c, int a, int b) {
    const int base = combine_sides(c, Base(c, a), Base(c, b));
    const bool sa = TENG_IsStacked(a), sb = TENG_IsStacked(b);
    const int j = c.stacked.count;
    c.stacked.Append(TENG_Stacked{base, 0, 0});
    if (sa != sb) {
        const TENG_Stacked src = c.Stacked(TENG_StackedIndex(sa ? a : b));
        // The new entry first points at the source's own member range, so nothing is copied if
        // pruning removes nothing. Any marks made by pruning therefore land in data the source
        // entry still uses.
        c.Stacked(j) = {base, src.first, src.count};
        const int removed = prune_stacked(c, j);
        if (removed == 0) return TENG_StackedValue(j);
        if (removed == src.count) {
            unmark_members(c, src.first, src.count);
            c.stacked.count = j;
            return base;
        }
        // Some members were hidden, so the survivors are copied to a range of their own and the
        // shared one is left for its owner.
        const int first = c.members.count;
        int n = 0;
        for (int i = 0; i < src.count; ++i) {
            const int m = c.Member(src.first + i);
            if (m > 0) {
                c.members.Append<std::int32_t>(m);
                ++n;
            }
        }
        // The source entry is still valid and needs positive indices again.
        unmark_members(c, src.first, src.count);
        c.Stacked(j) = {base, first, n};
        return TENG_StackedValue(j);
    }
    const TENG_Stacked A = c.Stacked(TENG_StackedIndex(a)), B = c.Stacked(TENG_StackedIndex(b));
    std::vector<int> all;
    for (int i = 0; i < A.count; ++i) all.push_back(c.Member(A.first + i));
    for (int i = 0; i < B.count; ++i) all.push_back(c.Member(B.first + i));
    // Sorting by z gives prune_stacked the order it needs; breaking ties by index puts duplicates
    // side by side for unique.
    std::sort(all.begin(), all.end(), [&](int x, int y) { return c.Obj(x).z < c.Obj(y).z || (c.Obj(x).z == c.Obj(y).z && x < y); });
    all.erase(std::unique(all.begin(), all.end()), all.end());
    const int first = c.members.count;
    for (int m : all) c.members.Append<std::int32_t>(m);
    c.Stacked(j) = {base, first, static_cast<int>(all.size())};
    const int removed = prune_stacked(c, j);
    if (removed == 0) return TENG_StackedValue(j);
    if (removed == static_cast<int>(all.size())) {
        // This range was appended just above and has no other user, so cutting the pools back
        // undoes it without unmarking.
        c.members.count = first;
        c.stacked.count = j;
        return base;
    }
    // Survivors are moved down within the private range and the marked tail is cut off.
    int w = first;
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        const int m = c.Member(first + i);
        if (m > 0) c.Member(w++) = m;
    }
    c.members.count = w;
    c.Stacked(j).count = w - first;
    return TENG_StackedValue(j);
}

// Lists the distinct objects of a side, base first and then, if asked, the stacked members. If
// types is given, it receives the distinct object types. Both outputs are cleared first, and the
// number of objects is returned.
int side_objects(TENG_Context& c, int value, std::vector<int>& out, std::vector<int>* types, int withMembers) {
    out.clear();
    if (types) types->clear();
    auto add = [&](int o) {
        if (o <= 0 || std::find(out.begin(), out.end(), o) != out.end()) return;
        out.push_back(o);
        if (types) {
            const int t = c.Obj(o).type;
            if (std::find(types->begin(), types->end(), t) == types->end()) types->push_back(t);
        }
    };
    const int base = Base(c, value);
    if (base > 0) add(base);
    if (base < 0) {
        const int* k = c.Composite(-base);
        for (int i = 0; i < c.ink_count; ++i) add(k[i]);
    }
    if (withMembers && TENG_IsStacked(value)) {
        const TENG_Stacked& st = c.Stacked(TENG_StackedIndex(value));
        // Members may be marked as hidden by a negative sign at this moment, hence abs.
        for (int i = 0; i < st.count; ++i) add(std::abs(c.Member(st.first + i)));
    }
    return static_cast<int>(out.size());
}

// Stores the members in the order given, so callers must pass them sorted by z if the entry may be
// pruned later. Without members the base itself is the result.
int make_stacked(TENG_Context& c, int base, const int* mem, int n) {
    if (n <= 0) return base;
    const int first = c.members.count;
    for (int i = 0; i < n; ++i) c.members.Append<std::int32_t>(mem[i]);
    c.stacked.Append(TENG_Stacked{base, first, n});
    return TENG_StackedValue(c.stacked.count - 1);
}

int make_stacked_single(TENG_Context& c, int object) { return make_stacked(c, 0, &object, 1); }

// Builds a side value from a list of objects, the reverse of side_objects. Objects with a flag in
// 0xfc0 become stacked members, the others form the base. It returns false, with out at 0, if a
// composite is needed but one of the base objects has no tint table.
bool side_value_of_objects(TENG_Context& c, const int* objs, int n, int& out) {
    out = 0;
    if (n <= 0) return true;
    if (n == 1) {
        const int o = objs[0];
        if (c.Obj(o).flags & 0xfc0) {
            out = make_stacked_single(c, o);
            return true;
        }
        if (!HasPresence(c, o)) {
            out = o;
            return true;
        }
    }
    std::vector<int> specials, plain;
    for (int i = 0; i < n; ++i) {
        const int o = objs[i];
        if (c.Obj(o).flags & 0xfc0) {
            // At most ten members are taken, in input order and before sorting by z.
            if (specials.size() < 10) specials.push_back(o);
        } else {
            plain.push_back(o);
        }
    }
    // A lone plain object can be the base itself, unless its presence bit says that it may leave
    // inks unpainted.
    bool needComposite = plain.size() > 1;
    for (int o : plain)
        if (HasPresence(c, o)) needComposite = true;
    int value = plain.empty() ? 0 : plain[0];
    if (needComposite) {
        for (int o : plain)
            if (c.Obj(o).tint_index < 0) return false;
        const int k = new_composite(c);
        for (int o : plain) {
            int* ks = c.Composite(k);
            for (int ink = 0; ink < c.ink_count; ++ink) {
                if (!Paints(c, o, ink)) continue;
                // The highest object painting an ink wins. If object 3 at z 1 paints both inks and
                // object 7 at z 2 paints just the first, the composite holds 7 and 3.
                if (ks[ink] == 0 || c.Obj(ks[ink]).z < c.Obj(o).z) ks[ink] = o;
            }
        }
        value = -k;
    }
    if (!specials.empty()) {
        std::sort(specials.begin(), specials.end(), [&](int x, int y) { return c.Obj(x).z < c.Obj(y).z; });
        out = make_stacked(c, value, specials.data(), static_cast<int>(specials.size()));
    } else {
        out = value;
    }
    return true;
}

// Gives back the pool space of two values by cutting each pool at the value's position. Whatever
// was appended later goes too, so this suits only the most recently created values. The pools stay
// allocated; only their counts change.
void release_side_values(TENG_Context& c, int a, int b) {
    for (int v : {a, b}) {
        int base = v;
        if (TENG_IsStacked(v)) {
            const int j = TENG_StackedIndex(v);
            // Already cut away, for example when both arguments are the same stacked value.
            if (j >= c.stacked.count) continue;
            const TENG_Stacked st = c.Stacked(j);
            c.stacked.count = j;
            if (st.count > 0 && st.first < c.members.count) c.members.count = st.first;
            base = st.base;
        }
        if (TENG_IsComposite(base) && -base < c.composites.count && -base > 0) c.composites.count = -base;
    }
}

// Computes the tint each ink has on a side, from the base alone. Inks whose object has no single
// flat tint get 0, set nonFlat and name the object in objs. It returns false on an object of type
// 5, and the outputs are then only partly filled.
bool side_tints(TENG_Context& c, int value, std::vector<double>& tints, std::vector<int>* objs, bool& nonFlat) {
    const int n = c.ink_count;
    tints.assign(static_cast<std::size_t>(n), 0.0);
    if (objs) objs->assign(static_cast<std::size_t>(n), 0);
    nonFlat = false;
    const int base = Base(c, value);
    auto one = [&](int o, int ink) {
        if (o == 0) return true;
        const TENG_Object& ob = c.Obj(o);
        if (ob.type == 5) return false;
        // Without a tint table, or with no tint above 1e-6, the object counts as flat whatever its
        // type.
        bool paintsNothing = true;
        if (ob.tint_index >= 0)
            for (int i = 0; i < n; ++i)
                if (c.Tints(ob.tint_index)[i] > 1e-6f) paintsNothing = false;
        if (ob.type == 0 || paintsNothing) {
            tints[static_cast<std::size_t>(ink)] = TintOf(c, o, ink);
        } else {
            tints[static_cast<std::size_t>(ink)] = 0;
            if (objs) (*objs)[static_cast<std::size_t>(ink)] = o;
            nonFlat = true;
        }
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const int o = base > 0 ? base : (base < 0 ? c.Composite(-base)[i] : 0);
        if (!one(o, i)) return false;
    }
    return true;
}

// True only if both sides are flat and their tints agree within 1e-6 in each ink. An empty side
// counts as tint 0 throughout.
bool tints_look_alike(TENG_Context& c, int a, int b) {
    std::vector<double> ta, tb;
    bool nfa = false, nfb = false;
    if (!side_tints(c, a, ta, nullptr, nfa) || nfa) return false;
    if (!side_tints(c, b, tb, nullptr, nfb) || nfb) return false;
    for (int i = 0; i < c.ink_count; ++i)
        if (std::fabs(ta[static_cast<std::size_t>(i)] - tb[static_cast<std::size_t>(i)]) > 1e-6) return false;
    return true;
}

// Equality is tested first because identical sides that aren't flat would fail the tint
// comparison.
bool sides_look_alike(TENG_Context& c, int a, int b) {
    if (sides_equal(c, a, b, 1)) return true;
    return tints_look_alike(c, a, b);
}

// Gives composites with identical content the same class number, found by sorting them by content.
// With 1 = {3,4}, 2 = {1,9} and 3 = {3,4}, the order is 2, 1, 3: composite 2 gets class 0, the
// others class 1, and class_rep holds -2 and -1. The counts saved here tell later lookups which
// composites are covered.
void build_composite_classes(TENG_Context& c) {
    const int n = c.composites.count;
    c.composite_class.assign(static_cast<std::size_t>(std::max(n, 1)), -1);
    c.class_rep.clear();
    c.class_count = 0;
    c.class_composite_count = n;
    c.class_object_count = c.objects.count;
    if (n <= 1) return;
    std::vector<int> order(static_cast<std::size_t>(n - 1));
    std::iota(order.begin(), order.end(), 1);
    auto less = [&](int x, int y) {
        const int* a = c.Composite(x);
        const int* b = c.Composite(y);
        return std::lexicographical_compare(a, a + c.ink_count, b, b + c.ink_count);
    };
    // Stable sorting keeps equal composites in index order, so the lowest index represents the
    // class.
    std::stable_sort(order.begin(), order.end(), less);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || less(order[i - 1], order[i])) {
            c.class_rep.push_back(-order[i]);
            ++c.class_count;
        }
        c.composite_class[static_cast<std::size_t>(order[i])] = c.class_count - 1;
    }
}

namespace {
// Numbers objects and composite classes in one range: objects keep their index and classes follow.
// With 10 objects, class 2 is node 12. The value must not be empty or stacked, and a composite
// must be covered by the class table.
int NodeOf(TENG_Context& c, int v) {
    if (v > 0) return v;
    return c.class_object_count + c.composite_class[static_cast<std::size_t>(-v)];
}
}  // namespace

// Joins objects and composite classes that look alike across some arc, using union-find. Joining
// is transitive, so two nodes can share a group without ever meeting at an arc. It needs the
// tables from build_composite_classes.
void build_lookalike_groups(TENG_Context& c) {
    const int nodes = c.class_object_count + c.class_count;
    std::vector<int> parent(static_cast<std::size_t>(nodes));
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
        while (parent[static_cast<std::size_t>(x)] != x) x = parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
        return x;
    };
    for (int a = 0; a < c.arcs.Count(); ++a) {
        const TENG_Arc& arc = c.arcs[a];
        if (arc.spec != 0 || arc.ref > 0 || arc.incl > 0) continue;
        const int ra = Base(c, arc.rr), la = Base(c, arc.ll);
        if (ra == 0 || la == 0) continue;
        // Composites appended after the classes were built have no class number and are skipped.
        if (ra < 0 && -ra >= c.class_composite_count) continue;
        if (la < 0 && -la >= c.class_composite_count) continue;
        const int na = NodeOf(c, ra), nb = NodeOf(c, la);
        if (na == nb || na >= nodes || nb >= nodes) continue;
        if (!sides_look_alike(c, ra, la)) continue;
        const int x = find(na), y = find(nb);
        if (x == y) continue;
        if (x < y)
            parent[static_cast<std::size_t>(y)] = x;
        else
            parent[static_cast<std::size_t>(x)] = y;
    }
    c.lookalike.assign(static_cast<std::size_t>(nodes), 0);
    std::vector<int> size(static_cast<std::size_t>(nodes), 0);
    for (int i = 0; i < nodes; ++i) ++size[static_cast<std::size_t>(find(i))];
    std::vector<int> groupOf(static_cast<std::size_t>(nodes), 0);
    c.group_members.clear();
    for (int i = 0; i < nodes; ++i) {
        const int r = find(i);
        if (size[static_cast<std::size_t>(r)] > 1) {
            if (groupOf[static_cast<std::size_t>(r)] == 0) {
                c.group_members.emplace_back();
                groupOf[static_cast<std::size_t>(r)] = static_cast<int>(c.group_members.size());
            }
            // Groups of two or more get negative numbers starting at -1, while a node on its own
            // keeps its index, so the two can't collide.
            c.lookalike[static_cast<std::size_t>(i)] = -groupOf[static_cast<std::size_t>(r)];
            std::vector<int> objs;
            // A class node is turned back into a side value through its representative.
            const int v = i < c.class_object_count ? i : c.class_rep[static_cast<std::size_t>(i - c.class_object_count)];
            side_objects(c, v, objs, nullptr, 0);
            auto& gm = c.group_members[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(r)] - 1)];
            gm.insert(gm.end(), objs.begin(), objs.end());
        } else {
            c.lookalike[static_cast<std::size_t>(i)] = i;
        }
    }
    for (auto& gm : c.group_members) {
        std::sort(gm.begin(), gm.end(), [&](int x, int y) { return c.Obj(x).z < c.Obj(y).z || (c.Obj(x).z == c.Obj(y).z && x < y); });
        gm.erase(std::unique(gm.begin(), gm.end()), gm.end());
    }
}

// Compares the bases by their group number; stacked members play no part. An empty side matches
// only another empty side.
bool same_lookalike_class(TENG_Context& c, int a, int b) {
    a = Base(c, a);
    b = Base(c, b);
    if (a == 0 || b == 0) return a == b;
    if (a == b) return true;
    // Without a group for one of the values, or before groups exist, the contents are compared
    // directly.
    if ((a < 0 && -a >= c.class_composite_count) || (b < 0 && -b >= c.class_composite_count) ||
        c.lookalike.empty())
        return sides_equal(c, a, b, 1) != 0;
    const int na = NodeOf(c, a), nb = NodeOf(c, b);
    if (na >= static_cast<int>(c.lookalike.size()) || nb >= static_cast<int>(c.lookalike.size())) return false;
    return c.lookalike[static_cast<std::size_t>(na)] == c.lookalike[static_cast<std::size_t>(nb)];
}

// Takes objects with a flag in 0xfa0 out of the arc sides and keeps the previous side values in
// side_table. Unlike 0xfc0, this mask leaves objects alone that have just 0x40 set. If
// special_count is 0, the table is merely emptied.
void rebuild_side_table(TENG_Context& c) {
    c.side_table.count = 0;
    if (c.special_count == 0) return;
    std::vector<int> objs;
    auto strip = [&](int v) {
        if (v > 0) return (c.Obj(v).flags & 0xfa0) ? 0 : v;
        if (v == 0) return 0;
        side_objects(c, v, objs, nullptr, 1);
        std::vector<int> keep;
        for (int o : objs)
            if (!(c.Obj(o).flags & 0xfa0)) keep.push_back(o);
        // Nothing was taken out, so the old value is returned; the caller sees an unchanged arc
        // and no pool space is used.
        if (keep.size() == objs.size()) return v;
        int out = 0;
        // If the remaining objects can't be expressed as a side value, the side stays as it was.
        if (!side_value_of_objects(c, keep.data(), static_cast<int>(keep.size()), out)) return v;
        return out;
    };
    for (int a = 0; a < c.arcs.Count(); ++a) {
        TENG_Arc& arc = c.arcs[a];
        const int r = strip(arc.rr), l = strip(arc.ll);
        if (r == arc.rr && l == arc.ll) continue;
        // Entries are appended in ascending arc order, which the binary search in arc_side_object
        // relies on.
        c.side_table.Append(TENG_SideTableEntry{a, arc.rr, arc.ll});
        arc.rr = r;
        arc.ll = l;
        arc.orig = 1;
        // With the special objects gone, both sides can become equal; spec 5 records that.
        if (sides_equal(c, r, l, 1)) arc.spec = 5;
    }
}

// Returns the side value an arc had before rebuild_side_table changed it, or the current one if
// the arc has no table entry. Any side other than 'r' means the left one.
int arc_side_object(TENG_Context& c, const TENG_Arc& arc, char side) {
    if (!arc.orig) return side == 'r' ? arc.rr : arc.ll;
    const TENG_SideTableEntry* t = c.side_table.Data<TENG_SideTableEntry>();
    const TENG_SideTableEntry* e =
        std::lower_bound(t, t + c.side_table.count, arc.index, [](const TENG_SideTableEntry& x, int i) { return x.arc < i; });
    if (e == t + c.side_table.count || e->arc != arc.index) return side == 'r' ? arc.rr : arc.ll;
    return side == 'r' ? e->rr : e->ll;
}

// A side is complete if each ink has an object; a single object as base counts as filling them
// all.
bool side_complete(TENG_Context& c, int value) {
    value = Base(c, value);
    if (value > 0) return true;
    if (value == 0) return false;
    const int* k = c.Composite(-value);
    for (int i = 0; i < c.ink_count; ++i)
        if (!k[i]) return false;
    return true;
}

// Picks the lowest object index, not the lowest z, among base and members. A side with an empty
// ink, or with no base at all, gives 0.
int lowest_object_of_side(TENG_Context& c, int value) {
    if (value >= 0) return value;
    if (!side_complete(c, value)) return 0;
    std::vector<int> objs;
    side_objects(c, value, objs, nullptr, 1);
    int best = 0;
    for (int o : objs)
        if (best == 0 || o < best) best = o;
    return best;
}

// Removes objects common to both lists, but only from the first one with flag 0x40 onward, and
// only if both lists contain such an object. If 8 has the flag, {2,8,9} and {3,8,12} become {2,9}
// and {3,12}. The lists shrink in place and keep their order.
void merge_member_lists(TENG_Context& c, int* l1, int& n1, int* l2, int& n2) {
    int s1 = -1, s2 = -1;
    for (int i = 0; i < n1 && s1 < 0; ++i)
        if (c.Obj(l1[i]).flags & 0x40) s1 = i;
    for (int i = 0; i < n2 && s2 < 0; ++i)
        if (c.Obj(l2[i]).flags & 0x40) s2 = i;
    if (s1 < 0 || s2 < 0) return;
    std::vector<int> a(l1 + s1, l1 + n1), b(l2 + s2, l2 + n2), ka, kb;
    for (int x : a)
        if (std::find(b.begin(), b.end(), x) == b.end()) ka.push_back(x);
    for (int x : b)
        if (std::find(a.begin(), a.end(), x) == a.end()) kb.push_back(x);
    std::copy(ka.begin(), ka.end(), l1 + s1);
    std::copy(kb.begin(), kb.end(), l2 + s2);
    n1 = s1 + static_cast<int>(ka.size());
    n2 = s2 + static_cast<int>(kb.size());
}

// Fills both buffers with the stacked members of a and b, then drops common ones. Each buffer
// needs room for ten entries; an unstacked value gives an empty list.
void member_lists_of(TENG_Context& c, int a, int b, int* l1, int& n1, int* l2, int& n2) {
    n1 = n2 = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int v = pass ? b : a;
        int* l = pass ? l2 : l1;
        int& n = pass ? n2 : n1;
        if (!TENG_IsStacked(v)) continue;
        const TENG_Stacked& st = c.Stacked(TENG_StackedIndex(v));
        for (int i = 0; i < st.count && n < 10; ++i) l[n++] = c.Member(st.first + i);
    }
    if (n1 && n2) merge_member_lists(c, l1, n1, l2, n2);
}

// Compares the members of pair (a, b) with those of pair (cc, d); bases are not looked at. Without
// flag the lists must match exactly. With flag only what sets the two sides of a pair apart
// counts: {8,9} against {8} equals {9} against an empty list.
int stacked_pairs_equal(TENG_Context& c, int a, int b, int cc, int d, int flag) {
    auto list = [&](int v) {
        std::vector<int> l;
        if (TENG_IsStacked(v)) {
            const TENG_Stacked& st = c.Stacked(TENG_StackedIndex(v));
            for (int i = 0; i < st.count; ++i) l.push_back(c.Member(st.first + i));
        }
        return l;
    };
    std::vector<int> P = list(a), Q = list(b), R = list(cc), S = list(d);
    if (P.empty() && Q.empty() && R.empty() && S.empty()) return 1;
    if (!flag) return (P == R && Q == S) ? 1 : 0;
    // Sizes are compared on the full lists, before they are cut to ten entries.
    if (static_cast<long>(P.size()) - static_cast<long>(Q.size()) != static_cast<long>(R.size()) - static_cast<long>(S.size()))
        return 0;
    for (auto* v : {&P, &Q, &R, &S})
        if (v->size() > 10) v->resize(10);
    auto minus = [](const std::vector<int>& x, const std::vector<int>& y) {
        std::vector<int> out;
        for (int e : x)
            if (std::find(y.begin(), y.end(), e) == y.end()) out.push_back(e);
        return out;
    };
    return (minus(P, Q) == minus(R, S) && minus(Q, P) == minus(S, R)) ? 1 : 0;
}

// Pairs whose sides match one by one are equal. With flag set, the looser member comparison is
// tried if a stacked value occurs at both positions.
int side_pairs_equal(TENG_Context& c, int a, int b, int cc, int d, int flag) {
    if (sides_equal(c, a, cc, 1) && sides_equal(c, b, d, 1)) return 1;
    if (!flag) return 0;
    if (!TENG_IsStacked(a) && !TENG_IsStacked(cc)) return 0;
    if (!TENG_IsStacked(b) && !TENG_IsStacked(d)) return 0;
    return stacked_pairs_equal(c, a, b, cc, d, flag);
}

// Lists the ids of the objects on each side of a border, members included; an empty side gives an
// empty list. If both sides are stacked, merge_member_lists first drops common objects, so they
// don't become part of the border's identity.
void border_id_lists(TENG_Context& c, int a, int b, std::vector<int>& la, std::vector<int>& lb) {
    la.clear();
    lb.clear();
    if (a != 0) side_objects(c, a, la, nullptr, 1);
    if (b != 0) side_objects(c, b, lb, nullptr, 1);
    if (TENG_IsStacked(a) && TENG_IsStacked(b)) {
        int na = static_cast<int>(la.size()), nb = static_cast<int>(lb.size());
        merge_member_lists(c, la.data(), na, lb.data(), nb);
        la.resize(static_cast<std::size_t>(na));
        lb.resize(static_cast<std::size_t>(nb));
    }
    // The conversion writes over its own input, so the lists hold ids rather than indices from
    // here on.
    indices_to_ids(c, static_cast<int>(la.size()), la.data(), la.data());
    indices_to_ids(c, static_cast<int>(lb.size()), lb.data(), lb.data());
}

// Builds the key that all the trap_ids lookups below share, so they must agree on its form with
// whatever fills trap_ids.
void make_boundary_id(TENG_Context& c, int a, int b, TPDF_BoundaryID& out) {
    std::vector<int> la, lb;
    border_id_lists(c, a, b, la, lb);
    out.Set(la.data(), static_cast<int>(la.size()), lb.data(), static_cast<int>(lb.size()));
}

bool is_trapped_border(TENG_Context& c, int a, int b) {
    TPDF_BoundaryID id;
    make_boundary_id(c, a, b, id);
    return c.trap_ids.Contains(id);
}

bool trapped_border_info(TENG_Context& c, int a, int b, double& value) {
    TPDF_BoundaryID id;
    make_boundary_id(c, a, b, id);
    return c.trap_ids.Lookup(id, value);
}

bool is_new_border(TENG_Context& c, int a, int b) {
    TPDF_BoundaryID id;
    make_boundary_id(c, a, b, id);
    return c.trap_ids.IsNewBorder(id);
}
