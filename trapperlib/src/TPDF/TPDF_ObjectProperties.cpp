/*
 * Keeps each value together with a flag that says whether it is known. The constructors set the
 * flags in bulk through SetCommonFlags, the setters one at a time through Known. The fields are
 * public, and writing one directly leaves its flag as it was.
 */
#include "TPDF/TPDF_ObjectProperties.h"

#include "TPDF/TPDF_ElementTypes.h"

TPDF_ObjectProperties::TPDF_ObjectProperties() { m_flags.set(kEmpty); }

// Identifier 0 and the screen and calibration value -3 stand for unknown and leave their flags
// clear. The setters make no such exception: SetObjectId(0) marks the identifier as known.
void TPDF_ObjectProperties::SetCommonFlags(std::int32_t id, bool inksKnown) {
    if (id != 0) m_flags.set(kId);
    m_flags.set(kInks, inksKnown);
    if (screen.screen != -3) m_flags.set(kScreen);
    if (screen.calibration != -3) m_flags.set(kCalibration);
    if (screen.HasColorantScreen()) m_flags.set(kColorantScreens);
}

TPDF_ObjectProperties::TPDF_ObjectProperties(std::int32_t id, std::int32_t cls, bool inksKnown,
                                             const std::vector<TPDF_TrapInk>& inkList, std::int32_t partial,
                                             std::int32_t screenIndex, std::int32_t calibration,
                                             const std::vector<std::int32_t>& colorantScreens)
    : objectId(id),
      elementClass(cls),
      engineKind(TPDF_ElementKindOf(cls)),
      inks(inkList),
      partialPaint(partial),
      screen(screenIndex, calibration, colorantScreens) {
    SetCommonFlags(id, inksKnown);
    m_flags.set(kClass);
    m_flags.set(kKind);
    // Code 3 is stored but not flagged as known.
    if (partial != 3) m_flags.set(kPartialPaint);
}

// The kind is given directly here, so the element class stays -1 with its flag clear, and
// partialPaint holds 3 without being flagged.
TPDF_ObjectProperties::TPDF_ObjectProperties(std::int32_t id, std::int32_t kind, bool inksKnown,
                                             const std::vector<TPDF_TrapInk>& inkList, std::int32_t screenIndex,
                                             std::int32_t calibration, const std::vector<std::int32_t>& colorantScreens)
    : objectId(id),
      engineKind(kind),
      inks(inkList),
      partialPaint(3),
      screen(screenIndex, calibration, colorantScreens) {
    SetCommonFlags(id, inksKnown);
    m_flags.set(kKind);
}

// The first value set ends the empty state, so kEmpty never stands beside a flag set here.
void TPDF_ObjectProperties::Known(std::size_t flag) {
    m_flags.reset(kEmpty);
    m_flags.set(flag);
}

void TPDF_ObjectProperties::SetObjectId(std::int32_t id) {
    objectId = id;
    Known(kId);
}

void TPDF_ObjectProperties::SetElementClass(std::int32_t cls) {
    elementClass = cls;
    // The kind follows from the class and replaces one set earlier; a kind that should differ must
    // be set afterwards. SetEngineKind leaves the class alone.
    engineKind = TPDF_ElementKindOf(cls);
    Known(kClass);
    Known(kKind);
}

void TPDF_ObjectProperties::SetEngineKind(std::int32_t kind) {
    engineKind = kind;
    Known(kKind);
}

void TPDF_ObjectProperties::SetInks(const std::vector<TPDF_TrapInk>& inkList) {
    inks = inkList;
    Known(kInks);
}

void TPDF_ObjectProperties::SetPartialPaint(std::int32_t code) {
    partialPaint = code;
    Known(kPartialPaint);
}

void TPDF_ObjectProperties::SetScreenIndex(std::int32_t index) {
    screen.screen = index;
    Known(kScreen);
}

void TPDF_ObjectProperties::SetCalibrationIndex(std::int32_t index) {
    screen.calibration = index;
    Known(kCalibration);
}

bool TPDF_ObjectProperties::IsTrappableKind() const {
    // Kind 4, the initial -1 and kinds above 7 are refused. The value itself is tested, not the
    // kKind flag.
    return (engineKind >= 0 && engineKind <= 3) || (engineKind >= 5 && engineKind <= 7);
}
