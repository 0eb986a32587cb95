#pragma once
// One trap along a border: the border's identity and the settings the trap
// was made with (widths, shaping, line join, miter limit, three-colour join
// rules, direction, the trap colour per ink and the object after which the
// trap is painted). A plain value; the trap engine fills it for the traps it
// writes and trap marks carry it in page content.
#include <cstdint>
#include <vector>

#include "TPDF/TPDF_BoundaryID.h"
#include "TPDF/TPDF_TrapInk.h"

// The widest trap the system makes, in points.
constexpr double TPDF_MaxTrapWidth = 15.0;
// Range tests on widths and miter limits widen each bound by this.
constexpr double TPDF_RangeSlack = 1.0 / 65535.0;

// Settings of a trap record: the value that means "not set" and the value
// that the lenient validation accepts as "any".
namespace TPDF_TrapValue {
constexpr std::int32_t kKindUnset = 4, kKindAny = 5;
constexpr double kWidthUnset = -1.0, kWidthAny = -2.0;
constexpr std::int32_t kShapingUnset = 3, kShapingAny = 4;
constexpr std::int32_t kLineJoinUnset = 4, kLineJoinAny = 5;
constexpr double kMiterUnset = -1.0, kMiterAny = -2.0;
constexpr std::int32_t kFlagUnset = 3, kFlagAny = 2;
constexpr std::int32_t kDirectionUnset = 5, kDirectionAny = 6;
constexpr std::int32_t kRoleAny = -2;
}  // namespace TPDF_TrapValue

// Codes that TPDF_TrapRecord::Validate reports, one per failed test.
enum TPDF_TrapRecordError {
    TPDF_TRE_NoInk = 0,
    TPDF_TRE_InkRole = 1,
    TPDF_TRE_Kind = 2,
    TPDF_TRE_WidthX = 3,
    TPDF_TRE_WidthY = 4,
    TPDF_TRE_TrapShaping = 5,
    TPDF_TRE_LineJoin = 6,
    TPDF_TRE_MiteredCorner = 7,
    TPDF_TRE_ClippedChoke = 8,
    TPDF_TRE_MiterLimit = 9,
    TPDF_TRE_Direction = 10,
};

class TPDF_TrapRecord {
public:
    // The default record: empty boundary, every setting unset, no inks,
    // paint-after identifier 0.
    TPDF_TrapRecord() = default;
    TPDF_TrapRecord(const TPDF_BoundaryID& boundary, std::int32_t kind, double widthX, double widthY,
                    std::int32_t trapShaping, std::int32_t lineJoin, double miterLimit, std::int32_t miteredCorner,
                    std::int32_t clippedChoke, std::int32_t direction, std::int32_t auxiliary,
                    const std::vector<TPDF_TrapInk>& inks, std::int32_t paintAfter);

    TPDF_BoundaryID GetBoundaryID() const { return boundary; }

    // Inks by role and tint (within 0.00002), boundary, kind, widths and
    // miter limit (within 0.00002), line join, the two three-colour join
    // flags, direction and auxiliary flag. Trap shaping, the paint-after
    // identifier and the ink flags take no part.
    bool operator==(const TPDF_TrapRecord& o) const;
    bool operator!=(const TPDF_TrapRecord& o) const { return !(*this == o); }

    // The strict test of a record that can be written as a trap.
    bool IsComplete(bool allowEmptyBoundary) const;
    // Tests every setting and appends one TPDF_TrapRecordError per failed
    // test (the list is cleared first); true when none failed. Lenient
    // validation accepts the "any" values.
    bool Validate(bool lenient, std::vector<int>* errors) const;

    TPDF_BoundaryID boundary;
    std::int32_t kind = TPDF_TrapValue::kKindUnset;  // 0 to 2
    double widthX = TPDF_TrapValue::kWidthUnset;     // points along x
    double widthY = TPDF_TrapValue::kWidthUnset;     // points along y
    std::int32_t trapShaping = TPDF_TrapValue::kShapingUnset;
    std::int32_t lineJoin = TPDF_TrapValue::kLineJoinUnset;
    double miterLimit = TPDF_TrapValue::kMiterUnset;
    std::int32_t miteredCorner = TPDF_TrapValue::kFlagUnset;
    std::int32_t clippedChoke = TPDF_TrapValue::kFlagUnset;
    // 0: the engine's direction factor +1, 1: -1, 2 and 3: 0.
    std::int32_t direction = TPDF_TrapValue::kDirectionUnset;
    std::int32_t auxiliary = TPDF_TrapValue::kFlagUnset;
    std::vector<TPDF_TrapInk> inks;
    std::int32_t paintAfter = 0;
};

// The range test of trap settings read from marks: valid, unset and "any"
// values pass.
bool TPDF_CheckTrapSettings(std::int32_t kind, double widthX, double widthY, std::int32_t trapShaping,
                            std::int32_t lineJoin, double miterLimit, std::int32_t direction);
