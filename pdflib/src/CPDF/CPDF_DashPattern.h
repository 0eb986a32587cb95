#pragma once
// The line dash pattern of the graphics state: the dash array (alternating
// dash and gap lengths, starting with a dash) and the phase. A handle on a
// shared copy-on-write record; the empty array with phase 0 is a solid line.
#include <ostream>
#include <vector>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

struct iCPDF_DashPatternCore {
    std::vector<double> m_array;
    double m_phase = 0.0;
};

class CPDF_DashPattern : public TMPL_RefCountPrivateBase<iCPDF_DashPatternCore> {
public:
    explicit CPDF_DashPattern(unsigned reserve = 0);
    // The array object's values, then the phase (an integer or a real).
    CPDF_DashPattern(const GLOB_Object& phase, const GLOB_Object& array);
    // One [array phase] object (the /D entry of an extended graphics state).
    explicit CPDF_DashPattern(const GLOB_Object& arrayAndPhase);
    CPDF_DashPattern(double phase, const std::vector<double>& values);

    unsigned Count() const { return static_cast<unsigned>(Read().m_array.size()); }
    double At(unsigned index) const { return Read().m_array.at(index); }
    const std::vector<double>& GetArray() const { return Read().m_array; }
    double Phase() const { return Read().m_phase; }

    void SetPhase(double phase);
    void SetArray(const GLOB_Object& array);
    void SetArray(const std::vector<double>& values);
    void Append(double value);
    // Grows the array to index + 1 (new values 0) when needed.
    void SetAt(unsigned index, double value);
    void Clear();

    // Equal phases and arrays, compared exactly.
    bool IsEqual(const CPDF_DashPattern& other) const;
    bool operator==(const CPDF_DashPattern& other) const { return IsEqual(other); }
    bool operator!=(const CPDF_DashPattern& other) const { return !IsEqual(other); }

    // [[values] phase] in the document (the scratch document without one).
    GLOB_Object ToObject(const GLOB_Doc* doc = nullptr) const;
    std::ostream& Print(std::ostream& os) const;
    // The text form to the trace at level INFO.
    void Dump() const;

    // 1.0 when every element is a number of at least 0 (also for an empty
    // array), else 0.0.
    static double IsValidArray(const GLOB_Object& array);
};

std::ostream& operator<<(std::ostream& os, const CPDF_DashPattern& pattern);

// Walks the runs of a dash pattern from its phase on: how long each dash or
// gap is. A pattern whose values are not all positive-summing and
// non-negative draws as one endless dash.
class CPDF_DashRunIterator {
public:
    explicit CPDF_DashRunIterator(const CPDF_DashPattern& pattern);
    // The length left in the current run and whether it is a dash; then moves
    // to the next run.
    double Next(bool& on);
    // The flag of the run last returned by Next.
    bool IsOn() const { return m_lastOn; }

private:
    std::vector<double> m_array;
    bool m_on = true;
    bool m_lastOn = true;
    bool m_solid = false;
    std::size_t m_index = 0;
    double m_run = 0.0;
};
