/*
 * Compares trap records and checks their settings at three levels of strictness. IsComplete
 * accepts only real values, Validate lists each failed test and can let "any" values through, and
 * TPDF_CheckTrapSettings also passes unset ones. All three share the small range helpers at the
 * top, so a changed bound reaches all of them. None of them alters the record.
 */
#include "TPDF/TPDF_TrapRecord.h"

#include <cmath>

#include "TPDF/TPDF_TrapEnums.h"

namespace TV = TPDF_TrapValue;

namespace {

constexpr double kRecordTolerance = 0.00002;

// Nearness is not transitive: 0, 0.000015 and 0.00003 match pairwise in sequence, but the first
// and last do not. Record equality therefore cannot serve as a key for hashing or sorting.
bool RecordNear(double a, double b) { return std::fabs(a - b) <= kRecordTolerance; }

// The slack is about 0.0000153, so a width of 15.00001 passes and 15.00002 fails. A NaN fails both
// comparisons and is rejected.
bool InWidened(double v, double lo, double hi) { return v >= lo - TPDF_RangeSlack && v <= hi + TPDF_RangeSlack; }

bool IsWidth(double w) { return InWidened(w, 0.0, TPDF_MaxTrapWidth); }

bool IsMiterLimit(double m) { return InWidened(m, 1.0, 100.0); }

bool IsFlag(std::int32_t v) { return v == 0 || v == 1; }

}  // namespace

// Stores the values unchecked; IsComplete or Validate has to be called to learn whether they are
// usable.
TPDF_TrapRecord::TPDF_TrapRecord(const TPDF_BoundaryID& boundaryId, std::int32_t kindValue, double wx, double wy,
                                 std::int32_t shaping, std::int32_t join, double miter, std::int32_t mitered,
                                 std::int32_t choke, std::int32_t dir, std::int32_t aux,
                                 const std::vector<TPDF_TrapInk>& inkList, std::int32_t after)
    : boundary(boundaryId),
      kind(kindValue),
      widthX(wx),
      widthY(wy),
      trapShaping(shaping),
      lineJoin(join),
      miterLimit(miter),
      miteredCorner(mitered),
      clippedChoke(choke),
      direction(dir),
      auxiliary(aux),
      inks(inkList),
      paintAfter(after) {}

bool TPDF_TrapRecord::operator==(const TPDF_TrapRecord& o) const {
    if (inks.size() != o.inks.size()) return false;
    // Inks are compared position by position, so the same inks in another order make the records
    // unequal.
    for (std::size_t i = 0; i < inks.size(); ++i) {
        if (inks[i].role != o.inks[i].role || !RecordNear(inks[i].tint, o.inks[i].tint)) return false;
    }
    return boundary == o.boundary && kind == o.kind && RecordNear(widthX, o.widthX) && RecordNear(widthY, o.widthY) &&
           lineJoin == o.lineJoin && RecordNear(miterLimit, o.miterLimit) && miteredCorner == o.miteredCorner &&
           clippedChoke == o.clippedChoke && direction == o.direction && auxiliary == o.auxiliary;
}

bool TPDF_TrapRecord::IsComplete(bool allowEmptyBoundary) const {
    bool anyInUse = false;
    for (const TPDF_TrapInk& ink : inks) {
        // An ink not in use may hold any role, since it adds nothing to the trap colour.
        if (!ink.InUse()) continue;
        if (ink.role < 0 || ink.role > 3) return false;
        anyInUse = true;
    }
    if (!anyInUse) return false;
    if (boundary.IsEmpty() && !allowEmptyBoundary) return false;
    if (kind < 0 || kind > 2) return false;
    if (!IsWidth(widthX) || !IsWidth(widthY)) return false;
    if (!IsFlag(trapShaping)) return false;
    if (lineJoin < 0 || lineJoin > 2) return false;
    if (!IsFlag(miteredCorner) || !IsFlag(clippedChoke)) return false;
    // The miter limit matters only for miter joins, so a round or bevel join passes with the limit
    // unset.
    if (lineJoin == TPDF_LineJoin::Miter && !IsMiterLimit(miterLimit)) return false;
    if (direction < 0 || direction > 3) return false;
    return IsFlag(auxiliary);
}

bool TPDF_TrapRecord::Validate(bool lenient, std::vector<int>* errors) const {
    std::vector<int> local;
    // The tests write to a local list when the caller passes null, so the result is the same
    // either way.
    std::vector<int>& out = errors ? *errors : local;
    out.clear();

    int counted = 0;
    for (const TPDF_TrapInk& ink : inks) {
        const std::int32_t r = ink.role;
        // Accepted roles are -4, -3 and 0 to 3, plus -2 when lenient. The first bad role ends the
        // loop, so one code covers all inks, and usable inks behind it go uncounted, which can add
        // TPDF_TRE_NoInk.
        if (r < -4 || r == -1 || r > 3 || (r == TV::kRoleAny && !lenient)) {
            out.push_back(TPDF_TRE_InkRole);
            break;
        }
        // An "any" role counts even when its ink is not in use, while -4 never counts: a list with
        // just a -4 ink yields TPDF_TRE_NoInk alone.
        if ((r == TV::kRoleAny && lenient) || (r != -4 && ink.InUse())) ++counted;
    }
    if (counted == 0) out.push_back(TPDF_TRE_NoInk);

    if ((kind < -1 || kind > 2) && !(lenient && kind == TV::kKindAny)) out.push_back(TPDF_TRE_Kind);
    if (!IsWidth(widthX) && !(lenient && widthX == TV::kWidthAny)) out.push_back(TPDF_TRE_WidthX);
    if (!IsWidth(widthY) && !(lenient && widthY == TV::kWidthAny)) out.push_back(TPDF_TRE_WidthY);
    if ((trapShaping < -1 || trapShaping > 1) && !(lenient && trapShaping == TV::kShapingAny))
        out.push_back(TPDF_TRE_TrapShaping);
    if ((lineJoin < -1 || lineJoin > 2) && !(lenient && lineJoin == TV::kLineJoinAny))
        out.push_back(TPDF_TRE_LineJoin);
    if (!IsFlag(miteredCorner) && !(lenient && miteredCorner == TV::kFlagAny)) out.push_back(TPDF_TRE_MiteredCorner);
    if (!IsFlag(clippedChoke) && !(lenient && clippedChoke == TV::kFlagAny)) out.push_back(TPDF_TRE_ClippedChoke);
    if (lineJoin == TPDF_LineJoin::Miter && !IsMiterLimit(miterLimit) && !(lenient && miterLimit == TV::kMiterAny))
        out.push_back(TPDF_TRE_MiterLimit);
    if ((direction < -1 || direction > 3) && !(lenient && direction == TV::kDirectionAny))
        out.push_back(TPDF_TRE_Direction);
    // A default record yields codes 0, 2 to 8 and 10: the miter limit is skipped because the unset
    // join is not Miter.
    return out.empty();
}

bool TPDF_CheckTrapSettings(std::int32_t kind, double widthX, double widthY, std::int32_t trapShaping,
                            std::int32_t lineJoin, double miterLimit, std::int32_t direction) {
    // Unset and "any" are compared exactly, without slack: -1.0 passes and -1.00001 fails. Unlike
    // in Validate, the miter limit is tested here whatever the join, and -1 is not accepted as a
    // kind, shaping, join or direction.
    auto widthOk = [](double w) { return IsWidth(w) || w == TV::kWidthUnset || w == TV::kWidthAny; };
    const bool kindOk = (kind >= 0 && kind <= 2) || kind == TV::kKindUnset || kind == TV::kKindAny;
    const bool shapingOk = IsFlag(trapShaping) || trapShaping == TV::kShapingUnset || trapShaping == TV::kShapingAny;
    const bool joinOk = (lineJoin >= 0 && lineJoin <= 2) || lineJoin == TV::kLineJoinUnset || lineJoin == TV::kLineJoinAny;
    const bool miterOk = IsMiterLimit(miterLimit) || miterLimit == TV::kMiterUnset || miterLimit == TV::kMiterAny;
    const bool dirOk = (direction >= 0 && direction <= 3) || direction == TV::kDirectionUnset ||
                       direction == TV::kDirectionAny;
    return kindOk && widthOk(widthX) && widthOk(widthY) && shapingOk && joinOk && miterOk && dirOk;
}
