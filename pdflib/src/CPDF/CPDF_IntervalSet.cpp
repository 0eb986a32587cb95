/*
 * Keeps a list of [minimum maximum] pairs in one flat vector behind a reference-counted pointer;
 * it is read from PDF arrays, used to clip values, widened and written back. Reading goes through
 * Bounds(), while a change first calls MakeUnique(), so other sets sharing the vector keep their
 * bounds. Interval i lies at positions 2i and 2i + 1, and the length stays even because the vector
 * is filled in pairs or from an array checked for even length.
 */
#include "CPDF/CPDF_IntervalSet.h"

#include <cmath>

#include "CPDF/CPDF_Utils.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_Tolerance.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

CPDF_IntervalSet::CPDF_IntervalSet() : m_body(GLIB_NEW std::vector<double>{0.0, 1.0}) {}

CPDF_IntervalSet::CPDF_IntervalSet(int count) : m_body(GLIB_NEW std::vector<double>()) { SetSize(count); }

CPDF_IntervalSet::CPDF_IntervalSet(const double* bounds, int count) : m_body(GLIB_NEW std::vector<double>()) {
    Set(bounds, count);
}

CPDF_IntervalSet::CPDF_IntervalSet(const GLOB_Object& obj) : m_body(GLIB_NEW std::vector<double>()) { Read(obj); }

bool CPDF_IntervalSet::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    std::string inner;
    if (!CPDF_ReadNumberArray(obj, -1, inner)) {
        vs << inner;
        return false;
    }
    // The length is looked at only after the number check has passed; [0 1 0] is turned down here
    // for its 3 entries.
    int length = obj.Length();
    if (length % 2 != 0) vs << "Must be of even length, found " << length;
    return vs.IsEmpty();
}

void CPDF_IntervalSet::Read(const GLOB_Object& obj) {
    std::string message;
    // Checked before MakeUnique(), so an array that is turned down leaves the present bounds as
    // they were.
    if (!Validate(obj, message)) throw CPDF_Exception(1128006, message.c_str(), __FILE__, __LINE__);
    int length = obj.Length();
    std::vector<double>& b = MakeUnique();
    b.resize(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        GLOB_Object e = obj.GetAt(i);
        // PDF integers and reals have separate getters; [0 1] and [0.0 1.0] end up as the same
        // bounds.
        b[static_cast<size_t>(i)] = e.GetType() == GLOB_TypeInteger ? static_cast<double>(e.GetInteger()) : e.GetReal();
    }
}

void CPDF_IntervalSet::GetInterval(int i, double& minimum, double& maximum) const {
    minimum = Bounds()[2 * static_cast<size_t>(i)];
    maximum = Bounds()[2 * static_cast<size_t>(i) + 1];
}

// i must lie in 0 to GetCount() - 1, because it indexes the vector directly.
void CPDF_IntervalSet::SetInterval(int i, double minimum, double maximum) {
    std::vector<double>& b = MakeUnique();
    b[2 * static_cast<size_t>(i)] = minimum;
    b[2 * static_cast<size_t>(i) + 1] = maximum;
}

// Drops the old bounds: a count of 2 gives 0 1 0 1, and a negative count gives no intervals.
void CPDF_IntervalSet::SetSize(int count) {
    std::vector<double>& b = MakeUnique();
    b.assign(2 * static_cast<size_t>(count < 0 ? 0 : count), 0.0);
    for (size_t i = 1; i < b.size(); i += 2) b[i] = 1.0;
}

void CPDF_IntervalSet::Set(const double* bounds, int count) {
    std::vector<double>& b = MakeUnique();
    if (count <= 0) {
        b.clear();
        return;
    }
    // The source must hold 2·count values and must not lie in this set's own vector, which assign
    // overwrites.
    b.assign(bounds, bounds + 2 * static_cast<size_t>(count));
}

// The caller's buffer needs room for GetBoundCount() values, which is also the number returned.
int CPDF_IntervalSet::CopyTo(double* bounds) const {
    const std::vector<double>& b = Bounds();
    for (size_t i = 0; i < b.size(); ++i) bounds[i] = b[i];
    return static_cast<int>(b.size());
}

void CPDF_IntervalSet::Clip(double* values, int count) const {
    const std::vector<double>& b = Bounds();
    size_t m = b.size() / 2;
    if (m == 0 || count <= 0) return;
    for (size_t i = 0; i < m; ++i) {
        double lo = b[2 * i], hi = b[2 * i + 1];
        for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
            // Value i of point k sits at k·m + i. With intervals [0 1] [-1 1] and two points, 2 -3
            // 0.5 NaN becomes 1 -1 0.5 -1: a NaN takes the lower bound.
            double& v = values[k * m + i];
            if (v < lo || std::isnan(v)) v = lo;
            else if (v > hi) v = hi;
        }
    }
}

void CPDF_IntervalSet::Union(const CPDF_IntervalSet& other) {
    int n = GetCount() < other.GetCount() ? GetCount() : other.GetCount();
    if (n == 0) return;
    std::vector<double> theirs = other.Bounds();  // other may share this body
    std::vector<double>& b = MakeUnique();
    // Only the intervals both sets have are widened: [0 1] with [-1 0.5] becomes [-1 1].
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        if (b[2 * i] > theirs[2 * i]) b[2 * i] = theirs[2 * i];
        if (!(b[2 * i + 1] >= theirs[2 * i + 1])) b[2 * i + 1] = theirs[2 * i + 1];
    }
}

GLOB_Object CPDF_IntervalSet::ToObject(const GLOB_Doc* doc) const {
    GLOB_Doc d = doc && doc->IsValid() ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    const std::vector<double>& b = Bounds();
    int n = static_cast<int>(b.size());
    GLOB_Object array = d.NewArray(n - (n % 2), false);
    for (int i = 0; i < n; ++i) array.PutAt(i, d.NewReal(b[static_cast<size_t>(i)], false));
    return array;
}

// Bounds are compared with a tolerance, so sets that differ only by rounding count as equal.
bool CPDF_IntervalSet::operator==(const CPDF_IntervalSet& other) const {
    const std::vector<double>& a = Bounds();
    const std::vector<double>& b = other.Bounds();
    if (a.size() / 2 != b.size() / 2) return false;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!iCPDF_Near(a[i], b[i])) return false;
    return true;
}

std::ostream& CPDF_IntervalSet::Dump(std::ostream& os) const {
    const std::vector<double>& b = Bounds();
    os << "Interval Set: [ ";
    for (size_t i = 0; i + 1 < b.size(); i += 2) os << "( " << b[i] << " " << b[i + 1] << " )";
    os << " ]";
    return os;
}

std::vector<double>& CPDF_IntervalSet::MakeUnique() {
    // Copies the vector only while another set shares it. A reference taken from GetBounds()
    // before this may go on showing the old vector.
    if (m_body.GetRefCount() > 1) m_body = TMPL_ReferenceCountPointer<std::vector<double>>(GLIB_NEW std::vector<double>(*m_body));
    return *m_body;
}

std::ostream& operator<<(std::ostream& os, const CPDF_IntervalSet& set) { return set.Dump(os); }
