#include "TPDF/TPDF_ObjectProperties.h"

#include "TPDF/TPDF_ElementTypes.h"

TPDF_ObjectProperties::TPDF_ObjectProperties() { m_flags.set(kEmpty); }

TPDF_ObjectProperties::TPDF_ObjectProperties(std::int32_t id, std::int32_t classCode, bool inksKnown,
                                             const std::vector<TPDF_TrapInk>& inks, std::int32_t partialPaint,
                                             std::int32_t screenIndex, std::int32_t calibrationIndex,
                                             bool colorantScreens)
    : m_id(id),
      m_class(classCode),
      m_kind(TPDF_ElementKindOf(classCode)),
      m_inks(inks),
      m_partialPaint(partialPaint),
      m_screenIndex(screenIndex),
      m_calibrationIndex(calibrationIndex) {
    if (id != 0) m_flags.set(kIdKnown);
    m_flags.set(kClassKnown);
    m_flags.set(kKindKnown);
    if (inksKnown) m_flags.set(kInksKnown);
    if (partialPaint != kUnsetPartialPaint) m_flags.set(kPartialPaintKnown);
    if (screenIndex != kUnsetScreen) m_flags.set(kScreenKnown);
    if (calibrationIndex != kUnsetScreen) m_flags.set(kCalibrationKnown);
    if (colorantScreens) m_flags.set(kColorantScreens);
}

TPDF_ObjectProperties TPDF_ObjectProperties::ForTrap(std::int32_t id, std::int32_t kind, bool inksKnown,
                                                     const std::vector<TPDF_TrapInk>& inks, std::int32_t screenIndex,
                                                     std::int32_t calibrationIndex, bool colorantScreens) {
    TPDF_ObjectProperties p(id, -1, inksKnown, inks, kUnsetPartialPaint, screenIndex, calibrationIndex,
                            colorantScreens);
    p.m_kind = kind;
    p.m_flags.reset(kClassKnown);
    return p;
}

void TPDF_ObjectProperties::SetObjectId(std::int32_t id) {
    m_id = id;
    Known(kIdKnown);
}

void TPDF_ObjectProperties::SetElementClass(std::int32_t classCode) {
    m_class = classCode;
    m_kind = TPDF_ElementKindOf(classCode);
    Known(kClassKnown);
    m_flags.set(kKindKnown);
}

void TPDF_ObjectProperties::SetEngineKind(std::int32_t kind) {
    m_kind = kind;
    Known(kKindKnown);
}

void TPDF_ObjectProperties::SetInks(const std::vector<TPDF_TrapInk>& inks) {
    m_inks = inks;
    Known(kInksKnown);
}

void TPDF_ObjectProperties::SetPartialPaint(std::int32_t code) {
    m_partialPaint = code;
    Known(kPartialPaintKnown);
}

void TPDF_ObjectProperties::SetScreenIndex(std::int32_t index) {
    m_screenIndex = index;
    Known(kScreenKnown);
}

void TPDF_ObjectProperties::SetCalibrationIndex(std::int32_t index) {
    m_calibrationIndex = index;
    Known(kCalibrationKnown);
}

bool TPDF_ObjectProperties::IsTrappableKind() const { return (m_kind >= 0 && m_kind <= 3) || (m_kind >= 5 && m_kind <= 7); }
