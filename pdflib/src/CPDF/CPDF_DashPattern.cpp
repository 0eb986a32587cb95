/*
 * Holds dash arrays and phases, converts them to and from PDF objects, and walks them as runs of
 * dash and gap. Changes go through Write and queries through Read on the shared record. Values
 * that come from objects pass a number check before they are stored. The run iterator copies the
 * array when it is built, uses up the phase there, and from then on hands out one run per call.
 */
#include "CPDF/CPDF_DashPattern.h"

#include <cfloat>
#include <cmath>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {
// A dash value or phase: an integer or a real; anything else is the object
// layer's type error (file data must not reach a typed getter unchecked).
double NumberValue(const GLOB_Object& obj) {
    int t = obj.GetType();
    if (t == GLOB_TypeInteger) return static_cast<double>(obj.GetInteger());
    if (t != GLOB_TypeReal)
        GLIB_THROW(GLIB_Exception, 1151007, "Expecting a number in the dash pattern, found " << GLOB_Object::TypeName(t));
    return obj.GetReal();
}
}  // namespace

CPDF_DashPattern::CPDF_DashPattern(unsigned reserve) {
    if (reserve > 0) Write().m_array.reserve(reserve);
}

CPDF_DashPattern::CPDF_DashPattern(const GLOB_Object& phase, const GLOB_Object& array) {
    SetArray(array);
    SetPhase(NumberValue(phase));
}

CPDF_DashPattern::CPDF_DashPattern(const GLOB_Object& arrayAndPhase) {
    SetArray(arrayAndPhase.GetAt(0));
    SetPhase(NumberValue(arrayAndPhase.GetAt(1)));
}

CPDF_DashPattern::CPDF_DashPattern(double phase, const std::vector<double>& values) {
    iCPDF_DashPatternCore& c = Write();
    c.m_array = values;
    c.m_phase = phase;
}

void CPDF_DashPattern::SetPhase(double phase) { Write().m_phase = phase; }

void CPDF_DashPattern::SetArray(const GLOB_Object& array) {
    int n = array.Length();
    std::vector<double> values(n > 0 ? static_cast<std::size_t>(n) : 0);
    // All values are read into a local vector before the swap, so an element that is not a number
    // throws while the pattern still has its old array.
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = NumberValue(array.GetAt(i));
    Write().m_array.swap(values);
}

void CPDF_DashPattern::SetArray(const std::vector<double>& values) { Write().m_array = values; }

void CPDF_DashPattern::Append(double value) { Write().m_array.push_back(value); }

void CPDF_DashPattern::SetAt(unsigned index, double value) {
    std::vector<double>& a = Write().m_array;
    // Setting index 4 of a two-value array gives five values, with 0 at positions 2 and 3.
    if (index >= a.size()) a.resize(static_cast<std::size_t>(index) + 1, 0.0);
    a[index] = value;
}

void CPDF_DashPattern::Clear() {
    iCPDF_DashPatternCore& c = Write();
    c.m_array.clear();
    c.m_phase = 0.0;
}

bool CPDF_DashPattern::IsEqual(const CPDF_DashPattern& other) const {
    // Handles on the same record are equal without a look at the values, so even a pattern holding
    // a NaN equals a handle that shares its record.
    if (SharesRecordWith(other)) return true;
    return Read().m_phase == other.Read().m_phase && Read().m_array == other.Read().m_array;
}

GLOB_Object CPDF_DashPattern::ToObject(const GLOB_Doc* doc) const {
    GLOB_Doc d = doc && doc->GetImpl() ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object outer = d.NewArray(2);
    GLOB_Object values = d.NewArray(static_cast<int>(Count()));
    int i = 0;
    // Numbers are written as reals, so an integer read from a file does not come back as an
    // integer.
    for (double v : Read().m_array) values.PutAt(i++, d.NewReal(v));
    outer.PutAt(0, values);
    outer.PutAt(1, d.NewReal(Phase()));
    return outer;
}

std::ostream& CPDF_DashPattern::Print(std::ostream& os) const {
    os << "[";
    bool first = true;
    for (double v : Read().m_array) {
        if (!first) os << " ";
        os << v;
        first = false;
    }
    return os << "] " << Phase();
}

void CPDF_DashPattern::Dump() const {
    GLIB_OStringStream os;
    Print(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), __FILE__, __LINE__);
}

// The type of each element is tested before NumberValue is called, so a wrong type gives 0.0 here
// instead of an exception. The sum is not looked at: [0 0] passes, although the run iterator draws
// it as one endless dash.
double CPDF_DashPattern::IsValidArray(const GLOB_Object& array) {
    if (array.GetType() != GLOB_TypeArray) return 0.0;
    int n = array.Length();
    for (int i = 0; i < n; ++i) {
        GLOB_Object e = array.GetAt(i);
        int t = e.GetType();
        if (t != GLOB_TypeInteger && t != GLOB_TypeReal) return 0.0;
        if (NumberValue(e) < 0.0) return 0.0;
    }
    return 1.0;
}

std::ostream& operator<<(std::ostream& os, const CPDF_DashPattern& pattern) { return pattern.Print(os); }

CPDF_DashRunIterator::CPDF_DashRunIterator(const CPDF_DashPattern& pattern) : m_array(pattern.GetArray()) {
    double sum = 0.0;
    bool usable = !m_array.empty();
    for (double v : m_array) {
        // The negated comparison also catches NaN, for which v >= 0.0 is false.
        if (!(v >= 0.0) || !std::isfinite(v)) usable = false;
        sum += v;
    }
    // The sum must be positive, or the search loop below would never get past the phase; finite
    // values can still overflow to an infinite sum, so that is tested as well.
    if (!usable || !(sum > 0.0) || !std::isfinite(sum)) {
        // No run would ever end: one endless dash.
        m_solid = true;
        m_run = DBL_MAX;
        return;
    }
    double p = pattern.Phase();
    if (!std::isfinite(p)) p = 0.0;
    if (p < 0.0) {
        double c = std::fmod(-p, sum);
        p = sum - c;
    }
    // Whole repetitions of the pattern (two when the count is odd, so that the
    // dash and gap flags repeat too) leave the walk where it began.
    double period = m_array.size() % 2 ? 2.0 * sum : sum;
    p = std::fmod(p, period);
    m_on = true;
    double run = 0.0;
    // Finds the run that contains the phase. The comparison is strict, so a run ending exactly at
    // the phase is passed over. For [3 2] with phase 4 the first run ends at 3 and the second at
    // 5, which leaves 1 unit of gap. For [3] with phase 4 the period is 6 and 2 units of gap are
    // left.
    for (;;) {
        m_on = !m_on;
        run += m_array[m_index];
        m_index = (m_index + 1) % m_array.size();
        if (run > p) break;
    }
    m_run = run - p;
}

// Between calls m_run holds the length of the waiting run, while m_on still has the opposite flag
// and is flipped on entry. With [3 2] and phase 4 the calls give gap 1, dash 3, gap 2, dash 3. A
// solid pattern returns the same endless dash on each call.
double CPDF_DashRunIterator::Next(bool& on) {
    double result = m_run;
    if (m_solid) {
        on = m_lastOn = true;
        return result;
    }
    m_on = !m_on;
    on = m_lastOn = m_on;
    m_run = m_array[m_index];
    m_index = (m_index + 1) % m_array.size();
    return result;
}
