#pragma once
// What the trap engine's property query knows about one object: its
// identifier, element class and engine kind, the inks it paints with their
// tints, whether it leaves inks unpainted, and its screen. Flags tell which
// fields are known; flag 1 marks a record where nothing has been set.
#include <bitset>
#include <cstdint>
#include <vector>

#include "TPDF/TPDF_ScreenIdentity.h"
#include "TPDF/TPDF_TrapInk.h"

class TPDF_ObjectProperties {
public:
    enum Flag : std::size_t {
        kEmpty = 1,
        kId = 2,
        kClass = 3,
        kKind = 4,
        kInks = 5,
        kPartialPaint = 6,
        kScreen = 7,
        kCalibration = 8,
        kColorantScreens = 9,
    };

    TPDF_ObjectProperties();
    // A painted object.
    TPDF_ObjectProperties(std::int32_t id, std::int32_t elementClass, bool inksKnown,
                          const std::vector<TPDF_TrapInk>& inks, std::int32_t partialPaint, std::int32_t screen,
                          std::int32_t calibration, const std::vector<std::int32_t>& colorantScreens);
    // A trap.
    TPDF_ObjectProperties(std::int32_t id, std::int32_t engineKind, bool inksKnown,
                          const std::vector<TPDF_TrapInk>& inks, std::int32_t screen, std::int32_t calibration,
                          const std::vector<std::int32_t>& colorantScreens);

    // Flag 0 to 9; others are an out-of-range error.
    bool Has(std::size_t flag) const { return m_flags.test(flag); }
    const std::bitset<10>& Flags() const { return m_flags; }

    void SetObjectId(std::int32_t id);
    void SetElementClass(std::int32_t elementClass);
    void SetEngineKind(std::int32_t kind);
    void SetInks(const std::vector<TPDF_TrapInk>& inks);
    void SetPartialPaint(std::int32_t code);
    void SetScreenIndex(std::int32_t index);
    void SetCalibrationIndex(std::int32_t index);
    bool IsTrappableKind() const;

    std::int32_t objectId = 0;
    std::int32_t elementClass = -1;
    std::int32_t engineKind = -1;
    std::vector<TPDF_TrapInk> inks;
    std::int32_t partialPaint = 0;
    TPDF_ScreenIdentity screen;

private:
    void Known(std::size_t flag);
    void SetCommonFlags(std::int32_t id, bool inksKnown);

    std::bitset<10> m_flags;
};
