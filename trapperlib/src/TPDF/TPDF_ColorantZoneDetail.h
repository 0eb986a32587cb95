#pragma once
// The per-colorant exceptions of a trapping parameter set: the colorant's
// step limit ("SL"), trap colour scaling ("TCS") and explicit treat-as-black
// choice ("VORN_BINK"). A view over one dictionary with the two values that
// stand in for missing keys (the owning set's "SL" and "TCS" when the view
// comes from a set). Copies share the dictionary.
#include <ostream>
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class TPDF_ColorantZoneDetail {
public:
    static constexpr double kDefaultStepLimit = 0.25;
    static constexpr double kDefaultTrapColorScaling = 1.0;

    // A new indirect dictionary (doc, or the scratch document) with the
    // default "SL" and "TCS".
    explicit TPDF_ColorantZoneDetail(GLOB_Doc* doc = nullptr);
    // A new direct dictionary with the given "SL" and "TCS".
    TPDF_ColorantZoneDetail(double stepLimit, double trapColorScaling, GLOB_Doc* doc = nullptr);
    TPDF_ColorantZoneDetail(const GLOB_Object& dict, double defaultStepLimit, double defaultTrapColorScaling)
        : m_dict(dict), m_defaultStepLimit(defaultStepLimit), m_defaultTrapColorScaling(defaultTrapColorScaling) {}

    GLOB_Object GetObject() const { return m_dict; }

    double GetStepLimit() const;
    void SetStepLimit(double value);
    double GetTrapColorScaling() const;
    void SetTrapColorScaling(double value);
    bool HasTreatAsBlack() const;
    // The key must be there (1151008 otherwise).
    bool GetTreatAsBlack() const;
    void SetTreatAsBlack(bool value);
    void RemoveTreatAsBlack();

    bool IsEqual(const TPDF_ColorantZoneDetail& other) const;
    static bool Validate(const GLOB_Object& object, std::string& message);
    std::ostream& Dump(std::ostream& os) const;

private:
    GLOB_Object m_dict;
    double m_defaultStepLimit = kDefaultStepLimit;
    double m_defaultTrapColorScaling = kDefaultTrapColorScaling;
};

std::ostream& operator<<(std::ostream& os, const TPDF_ColorantZoneDetail& detail);
