#pragma once
// What the trap engine's display list tells about one object of a page, and
// the same record used as a query filter: the object's identifier, element
// class and engine kind, the inks it paints with their tints, whether it
// leaves inks unpainted, and its screen. A set of ten flags tells which
// fields are known (flag 1: nothing is).
#include <bitset>
#include <cstdint>
#include <vector>

#include "TPDF/TPDF_TrapInk.h"

class TPDF_ObjectProperties {
public:
    enum Flag {
        kEmpty = 1,
        kIdKnown = 2,
        kClassKnown = 3,
        kKindKnown = 4,
        kInksKnown = 5,
        kPartialPaintKnown = 6,
        kScreenKnown = 7,
        kCalibrationKnown = 8,
        kColorantScreens = 9,
    };
    static constexpr std::int32_t kUnsetScreen = -3;
    static constexpr std::int32_t kUnsetPartialPaint = 3;

    // Identifier 0, class -1, kind -1, no inks, partial-paint code 0; only
    // flag 1 set.
    TPDF_ObjectProperties();
    // A painted object: the kind is the class's engine kind.
    TPDF_ObjectProperties(std::int32_t id, std::int32_t classCode, bool inksKnown, const std::vector<TPDF_TrapInk>& inks,
                          std::int32_t partialPaint, std::int32_t screenIndex, std::int32_t calibrationIndex,
                          bool colorantScreens);
    // A trap: class -1, the given kind, partial-paint code unset.
    static TPDF_ObjectProperties ForTrap(std::int32_t id, std::int32_t kind, bool inksKnown,
                                         const std::vector<TPDF_TrapInk>& inks, std::int32_t screenIndex,
                                         std::int32_t calibrationIndex, bool colorantScreens);

    // Flag n (0 to 9); a higher flag is the flag set's out-of-range error.
    bool Test(int flag) const { return m_flags.test(static_cast<std::size_t>(flag)); }
    const std::bitset<10>& Flags() const { return m_flags; }

    void SetObjectId(std::int32_t id);
    void SetElementClass(std::int32_t classCode);
    void SetEngineKind(std::int32_t kind);
    void SetInks(const std::vector<TPDF_TrapInk>& inks);
    void SetPartialPaint(std::int32_t code);
    void SetScreenIndex(std::int32_t index);
    void SetCalibrationIndex(std::int32_t index);

    std::int32_t ObjectId() const { return m_id; }
    std::int32_t ElementClass() const { return m_class; }
    std::int32_t EngineKind() const { return m_kind; }
    const std::vector<TPDF_TrapInk>& Inks() const { return m_inks; }
    std::int32_t PartialPaint() const { return m_partialPaint; }
    std::int32_t ScreenIndex() const { return m_screenIndex; }
    std::int32_t CalibrationIndex() const { return m_calibrationIndex; }

    // The engine kind is 0 to 3 or 5 to 7.
    bool IsTrappableKind() const;

private:
    void Known(int flag) {
        m_flags.reset(kEmpty);
        m_flags.set(static_cast<std::size_t>(flag));
    }

    std::bitset<10> m_flags;
    std::int32_t m_id = 0;
    std::int32_t m_class = -1;
    std::int32_t m_kind = -1;
    std::vector<TPDF_TrapInk> m_inks;
    std::int32_t m_partialPaint = 0;
    std::int32_t m_screenIndex = kUnsetScreen;
    std::int32_t m_calibrationIndex = kUnsetScreen;
};
