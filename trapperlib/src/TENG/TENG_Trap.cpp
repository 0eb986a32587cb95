/*
 * Builds an engine context from a page box and an ink setup, keeps its ink records current, and
 * answers queries on the objects in it. Both setup_context forms go through NewContext and then
 * hand the page's elements to build_loop. The queries walk the object table from index 1 and pass
 * ids, not indices, to callers; ids coming in are turned back into indices with object_index_of
 * and range-checked. Object flag 0x20, which marks objects painting only Transparent inks, ties
 * the parts together: update_ink_setup and flag_objects refresh it, and the matching, property and
 * id-dropping functions read it.
 */
#include "TENG/TENG_Trap.h"

#include <algorithm>
#include <cmath>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BuildLoop.h"
#include "TENG/TENG_Colours.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Queries.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TraceSources.h"
#include "TPDF/TPDF_ObjectProperties.h"

namespace {

// __LINE__ is taken here, so every trace carries this function's line; only the text tells which
// check failed.
[[noreturn]] void Fatal(const char* text) {
    GLIB_Trace(GLIB_TRACE_FATAL, text, TENG_kTraceSourceTrap, __LINE__);
    throw GLIB_FatalException(L"");
}

// Tints compare in steps of 0.005.
unsigned char Quantum(double t) {
    // Adding 0.5 before truncating rounds to the nearest step: 0.502 gives 100.9 and so 100, 0.503
    // gives 101.1 and so 101.
    const double q = std::trunc(t / 0.005 + 0.5);
    // The negated test also catches NaN, which would fail a plain q < 0.
    if (!(q >= 0)) return 0;
    // The cap keeps the conversion to long long defined for huge or infinite tints. Tints from 0
    // to 1 give 0 to 200 and fit the byte; larger ones wrap, so 1.28 gives 256 and then 0.
    return static_cast<unsigned char>(static_cast<long long>(std::min(q, 1e15)) % 256);
}

// Colorant type 0 is the Transparent type. A tint below -0.5 means the ink is not painted, so an
// object that paints no ink at all also yields true.
bool OnlyTransparentInks(const TENG_Context& c, const float* t) {
    for (int i = 0; i < c.ink_count; ++i)
        if (t[i] >= -0.5f && c.inks[static_cast<std::size_t>(i)].colorant_type != 0) return false;
    return true;
}

bool ValidCode(int code) { return code >= 0 && code <= 12; }

// Codes 4, 8 and 12 are decided by a flag alone, whatever the type. An object with 0x10 or 0x40
// then matches none of the type codes, while one with 0x20 can match both 12 and the code of its
// type.
bool MatchesCode(const TENG_Object& o, int code) {
    const int f = o.flags;
    if (code == 4) return (f & 0x10) != 0;
    if (code == 8) return (f & 0x40) != 0;
    if (code == 12) return (f & 0x20) != 0;
    if (f & 0x50) return false;
    switch (code) {
        case 0:
            return o.type == 0 && !(f & 1) && !(f & 2);
        case 1:
            return o.type == 0 && (f & 1) && !(f & 2);
        case 2:
            return o.type == 0 && !(f & 1) && (f & 2);
        case 3:
            return o.type == 4;
        case 5:
            return o.type >= 1 && o.type <= 3;
        case 6:
            return o.type == 5;
        case 7:
            return o.type == 6;
        case 9:
            return o.type == 7;
        case 10:
            return o.type == 8;
        case 11:
            return o.type == 9;
        default:
            return false;
    }
}

// A coarser division than MatchesCode, and not an exclusive one: a type 0 object with flags 2 and
// 0x10 matches kinds 1 and 2. Types 6 to 9 match no kind unless 0x10 or 0x40 is set.
bool MatchesKind(const TENG_Object& o, int kind) {
    const int f = o.flags;
    switch (kind) {
        case 0:
            return o.type == 0 && !(f & 2) && !(f & 0x50);
        case 1:
            return o.type == 0 && (f & 2);
        case 2:
            return o.type == 4 || o.type == 5 || (f & 0x50);
        case 3:
            return o.type >= 1 && o.type <= 3;
        default:
            return false;
    }
}

// Every ink must agree, and filter must hold ink_count entries. An unpainted ink (negative tint)
// agrees only with 0, as does a painted tint below half a step, so the filter cannot tell the two
// apart. Objects without a tint row never match.
bool MatchesColour(TENG_Context& c, const TENG_Object& o, const std::vector<unsigned char>& filter) {
    if (o.tint_index < 0) return false;
    const float* t = c.Tints(o.tint_index);
    for (int i = 0; i < c.ink_count; ++i) {
        const unsigned char want = filter[static_cast<std::size_t>(i)];
        if (t[i] < 0) {
            if (want != 0) return false;
        } else if (Quantum(t[i]) != want) {
            return false;
        }
    }
    return true;
}

// Inks that the description leaves out or marks as not in use become 0, so they are demands for
// "no ink" and not wildcards.
std::vector<unsigned char> FilterQuanta(const TENG_Context& c, const TPDF_ObjectProperties& d) {
    std::vector<unsigned char> q(static_cast<std::size_t>(c.ink_count), 0);
    const auto& inks = d.inks;
    for (int i = 0; i < c.ink_count && i < static_cast<int>(inks.size()); ++i) {
        const TENG_InkValue& e = inks[static_cast<std::size_t>(i)];
        q[static_cast<std::size_t>(i)] = e.InUse() ? Quantum(e.tint) : 0;
    }
    return q;
}
}  // namespace

// A box of 1500 by 2000 has area 3,000,000, four times the reference, and gives 2.
double page_factor(const double box[4]) {
    const double area = (box[2] - box[0]) * (box[3] - box[1]);
    const double f = std::sqrt(area / 750000.0);
    // Written as a negation so that the NaN from a negative area ends up as 1 too.
    if (!(f >= 1.0)) return 1.0;
    return f > 4.0 ? 4.0 : f;
}

void copy_ink_setup(TENG_Context& c, const TENG_InkSetup& setup) {
    c.ink_setup = setup;
    // The records are sized by the context's ink count, not by the setup, so the count must be in
    // place before this call.
    const int n = c.ink_count;
    c.inks.assign(static_cast<std::size_t>(n), TENG_InkRecord{0, 1, 0, 1});
    int transparent = 0;
    for (int i = 0; i < n; ++i) {
        TENG_InkRecord& r = c.inks[static_cast<std::size_t>(i)];
        // The ink's own position stands in as its order when the setup has no entry for it;
        // otherwise trapOrder replaces it below.
        r.index = i;
        if (i < static_cast<int>(setup.inks.size())) {
            const TENG_InkEntry& e = setup.inks[static_cast<std::size_t>(i)];
            r.darkness = e.densityFactor;
            r.colorant_type = e.colorantType;
            r.index = e.trapOrder;
        }
        r.flags = r.colorant_type == 0 ? 0 : 1;
        if (r.colorant_type == 0) transparent = 1;
    }
    // Both fields receive a 0 or 1 flag, not the number of Transparent inks.
    c.has_transparent_ink = transparent;
    c.excluded_inks = transparent;
    c.image_resolution = setup.imageResolution;
}

namespace {
std::unique_ptr<TENG_Context> NewContext(const double pageBox[4], const TENG_InkSetup& setup) {
    auto made = std::make_unique<TENG_Context>();
    TENG_Context& c = *made;
    init_context(c);
    set_capacities(c, {100, 500, 1000, 1000, 1000, 1000, 1000, 15, 1000, 1000, 100});
    const double f = page_factor(pageBox);
    // The page box is widened by one unit on each side, and the page factor is passed for both of
    // the last two values.
    set_page_box(c, static_cast<int>(setup.colorantNames.size()), {0.03, 1.0, 1.0},
                 {pageBox[0] - 1, pageBox[1] - 1, pageBox[2] + 1, pageBox[3] + 1, f, f});
    copy_ink_setup(c, setup);
    c.pardlim = 0.03;
    // Settings 0 and 1 pass through; any other value becomes mode 2.
    c.bailout.bitmap_mode = setup.bitmapTrapping == 0 ? 0 : (setup.bitmapTrapping == 1 ? 1 : 2);
    c.bailout.time_limit = setup.complexBitmapTimeout;
    return made;
}
}  // namespace

void setup_context(const double pageBox[4], const TENG_InkSetup& setup, CPDE_ElementParser& parser,
                   std::unique_ptr<TENG_Context>& out, GNRC_CancelCallback* cancel, bool deferArrangement,
                   std::vector<CPDE_Element>* kept) {
    out = NewContext(pageBox, setup);
    TENG_Context& c = *out;
    TENG_CallScope call(c, cancel);
    // The names come from the context's own copy of the setup, which NewContext has already
    // filled.
    build_loop(parser, c, c.ink_setup.colorantNames, deferArrangement, kept);
    bailout_report(c.bailout);
}

void setup_context(const double pageBox[4], const TENG_InkSetup& setup, const std::vector<CPDE_Element>& elements,
                   std::unique_ptr<TENG_Context>& out, GNRC_CancelCallback* cancel, bool deferArrangement) {
    out = NewContext(pageBox, setup);
    TENG_Context& c = *out;
    TENG_CallScope call(c, cancel);
    build_loop(elements, c, c.ink_setup.colorantNames, deferArrangement);
    bailout_report(c.bailout);
}

void update_ink_setup(TENG_Context& c, const TENG_InkSetup& setup) {
    bool changed = false;
    // The comparison has to come before copy_ink_setup, which overwrites the old colorant types.
    // An ink without an entry in the new setup counts as not Transparent.
    for (int i = 0; i < c.ink_count; ++i) {
        const bool wasT = c.inks[static_cast<std::size_t>(i)].colorant_type == 0;
        const bool isT = i < static_cast<int>(setup.inks.size()) && setup.inks[static_cast<std::size_t>(i)].colorantType == 0;
        if (wasT != isT) changed = true;
    }
    copy_ink_setup(c, setup);
    if (!changed) return;
    for (int k = 1; k < c.objects.count; ++k) {
        TENG_Object& o = c.Obj(k);
        // With a Transparent ink present, objects without a tint row keep their flag as it was;
        // once none is left, the flag is cleared on every object.
        if (c.has_transparent_ink && o.tint_index >= 0) {
            if (OnlyTransparentInks(c, c.Tints(o.tint_index)))
                o.flags |= 0x20;
            else
                o.flags &= ~0x20;
        } else if (!c.has_transparent_ink) {
            o.flags &= ~0x20;
        }
    }
    // Runs after the loop so that the groups are built with the refreshed flags in place.
    build_lookalike_groups(c);
}

int object_element_code(const TENG_Object& o) {
    int code = 0;
    switch (o.type) {
        case 0:
            code = 0;
            break;
        case 1:
        case 2:
        case 3:
            code = 5;
            break;
        case 4:
            code = 3;
            break;
        case 5:
            code = 6;
            break;
        case 6:
            code = 7;
            break;
        case 7:
            code = 9;
            break;
        case 8:
            code = 10;
            break;
        case 9:
            code = 11;
            break;
        default:
            Fatal("TENG_ObjectProperties: UNRECOGNIZED OBJECT TYPE");
    }
    // The flags override the type, and 0x40 is tested last so that it wins over 0x10. The type
    // must still be a known one, since the switch above throws first.
    if (o.flags & 0x10) code = 4;
    if (o.flags & 0x40) code = 8;
    return code;
}

bool TENG_ObjectProperties(TENG_Context& c, int id, int& code, bool& hasColour, TENG_ColourEntries& colour,
                           int& stroked, int& text, int& transparentOnly) {
    // For an id that names no object the result is false and no output is written.
    const int k = object_index_of(c, id);
    if (k <= 0 || k >= c.objects.count) return false;
    const TENG_Object& o = c.Obj(k);
    const int n = c.ink_count;
    std::vector<float> t(static_cast<std::size_t>(n), 0.0f);
    // Presence starts at 1, so an object without a tint row is reported as painting every ink at
    // 0, with hasColour false to tell it apart.
    std::vector<unsigned char> p(static_cast<std::size_t>(n), 1);
    hasColour = o.tint_index >= 0;
    if (hasColour) {
        const float* ts = c.Tints(o.tint_index);
        for (int i = 0; i < n; ++i) {
            const bool painted = ts[i] >= -0.1f;
            t[static_cast<std::size_t>(i)] = painted ? ts[i] : 0.0f;
            p[static_cast<std::size_t>(i)] = painted ? 1 : 0;
        }
    }
    inks_to_colour_entries(n, t.data(), p.data(), colour, nullptr);
    code = object_element_code(o);
    stroked = (o.flags & 1) ? 1 : 0;
    text = (o.flags & 2) ? 1 : 0;
    transparentOnly = (o.flags & 0x20) ? 1 : 0;
    return true;
}

void query_objects(TENG_Context& c, const TPDF_ObjectProperties& d, std::vector<int>& out) {
    // A description with an object id answers with that id alone: it is appended without a look at
    // the table, and the other criteria are ignored.
    if (d.Has(2)) {
        out.push_back(d.objectId);
        return;
    }
    if (d.Has(1)) {
        // This case also discards ids the caller already had in out; the scan below only appends.
        out.clear();
        return;
    }
    const bool byCode = d.Has(3);
    // The element code takes precedence; the engine kind counts only when no code is given.
    const bool byKind = !byCode && d.Has(4);
    const int code = d.elementClass;
    const int kind = d.engineKind;
    // Both checks come before the scan, so out is untouched when they throw.
    if (byCode && !ValidCode(code)) Fatal(" UNSUPPORTED TYPE");
    if (byKind && (kind < 0 || kind > 3)) Fatal(" UNSUPPORTED TYPE");
    const bool byOverprint = d.Has(6);
    const bool wantOverprint = d.partialPaint == 1;
    const bool byColour = d.Has(5);
    const std::vector<unsigned char> filter = byColour ? FilterQuanta(c, d) : std::vector<unsigned char>();
    for (int k = 1; k < c.objects.count; ++k) {
        // Objects that belong to another main object are skipped, so only main objects are
        // reported.
        if (main_object_of(c, k) != k) continue;
        const TENG_Object& o = c.Obj(k);
        if (byCode && !MatchesCode(o, code)) continue;
        if (byKind && !MatchesKind(o, kind)) continue;
        if (byOverprint && ((o.flags & 4) != 0) != wantOverprint) continue;
        if (byColour && !MatchesColour(c, o, filter)) continue;
        out.push_back(o.id);
    }
}

void query_objects_like(TENG_Context& c, bool matchColour, bool matchType, bool matchOverprint, bool keepTransparent,
                        const TPDF_ObjectProperties& d, std::vector<int>& out) {
    const int code = d.elementClass;
    // The code is checked even when matchType is false, so the description must always carry a
    // valid one.
    if (!ValidCode(code)) Fatal(" UNSUPPORTED TYPE");
    const bool wantOverprint = d.partialPaint == 1;
    const std::vector<unsigned char> filter = FilterQuanta(c, d);
    for (int k = 1; k < c.objects.count; ++k) {
        if (main_object_of(c, k) != k) continue;
        const TENG_Object& o = c.Obj(k);
        if (matchType && !MatchesCode(o, code)) continue;
        if (matchOverprint && ((o.flags & 4) != 0) != wantOverprint) continue;
        // Asking for a colour match with a description that has no colour selects nothing, rather
        // than ignoring colour.
        if (matchColour && (!d.Has(5) || !MatchesColour(c, o, filter))) continue;
        out.push_back(o.id);
    }
    // This filters the whole of out, including ids that were there before the call.
    if (!keepTransparent) drop_unselectable_ids(c, out);
}

// Compacts in place: w never passes r, so no id is overwritten before it is read. The order and
// any duplicates are kept.
void drop_unselectable_ids(TENG_Context& c, std::vector<int>& ids) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < ids.size(); ++r) {
        const int k = object_index_of(c, ids[r]);
        if (k <= 0 || k >= c.objects.count || (c.Obj(k).flags & 0x20)) continue;
        ids[w++] = ids[r];
    }
    ids.resize(w);
}

void flag_objects(TENG_Context& c, const std::vector<int>& ids, bool on) {
    bool any = false;
    for (int id : ids) {
        const int k = object_index_of(c, id);
        if (k <= 0 || k >= c.objects.count) continue;
        int changed = 0;
        if (on)
            set_ink_presence(c, k, changed);
        else
            clear_ink_presence(c, k, changed);
        // The tints are judged after the ink presence call, so that the flag follows what that
        // call left.
        TENG_Object& o = c.Obj(k);
        if (c.has_transparent_ink && o.tint_index >= 0) {
            if (OnlyTransparentInks(c, c.Tints(o.tint_index)))
                o.flags |= 0x20;
            else
                o.flags &= ~0x20;
        }
        if (changed) any = true;
    }
    // Done once after all ids, and only if at least one object reported a change.
    if (any) reboot_allgeo(c, c.objects.count - 1, 1);
}

int object_count(const TENG_Context& c) { return c.objects.count; }

// Index 0 is accepted here, unlike in the queries; an index outside the table gives 0.
int object_id_at(const TENG_Context& c, int index) {
    if (index < 0 || index >= c.objects.count) return 0;
    return c.Obj(index).id;
}

bool object_at_point(TENG_Context& c, double x, double y, int& id) {
    int v = 0;
    // On failure id is left as it was.
    if (!find_background_at(x, y, c, -c.nspaths - 1, 0, nullptr, 1, v)) return false;
    int top = 0;
    if (v > 0) {
        top = v;
    } else if (v < 0) {
        // A negative value stands for a set of objects, which side_objects lists; the one with the
        // highest z is taken, and the first listed wins a tie. A positive value is used directly
        // as an object index.
        std::vector<int> objs;
        side_objects(c, v, objs, nullptr, 1);
        for (int k : objs)
            if (k > 0 && k < c.objects.count && (top == 0 || c.Obj(k).z > c.Obj(top).z)) top = k;
    }
    id = top > 0 && top < c.objects.count ? c.Obj(top).id : 0;
    return true;
}
