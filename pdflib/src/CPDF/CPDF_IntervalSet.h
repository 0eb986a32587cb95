#pragma once
// The Domain or Range of a PDF function: an ordered list of closed intervals
// [minimum maximum], stored as bounds min0 max0 min1 max1 ... Copies share
// the bounds until one of them changes (copy-on-write).
#include <ostream>
#include <string>
#include <vector>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class CPDF_IntervalSet {
public:
    // One interval [0 1].
    CPDF_IntervalSet();
    // count intervals [0 1].
    explicit CPDF_IntervalSet(int count);
    // count intervals from 2·count bounds.
    CPDF_IntervalSet(const double* bounds, int count);
    // Read from a PDF array; throws 1128006 when the array is not valid.
    explicit CPDF_IntervalSet(const GLOB_Object& obj);

    static bool Validate(const GLOB_Object& obj, std::string& message);
    void Read(const GLOB_Object& obj);

    int GetCount() const { return static_cast<int>(Bounds().size() / 2); }
    int GetBoundCount() const { return static_cast<int>(Bounds().size()); }
    void GetInterval(int i, double& minimum, double& maximum) const;
    double GetMin(int i) const { return Bounds()[2 * static_cast<size_t>(i)]; }
    double GetMax(int i) const { return Bounds()[2 * static_cast<size_t>(i) + 1]; }
    void SetInterval(int i, double minimum, double maximum);
    void SetSize(int count);
    void Set(const double* bounds, int count);
    int CopyTo(double* bounds) const;
    const std::vector<double>& GetBounds() const { return Bounds(); }

    // Clips count points of GetCount() values each, in place.
    void Clip(double* values, int count) const;
    // Widens each interval to include the same-numbered interval of other;
    // intervals that other does not have stay as they are.
    void Union(const CPDF_IntervalSet& other);

    // The bounds as a new direct array of reals (scratch document for null).
    GLOB_Object ToObject(const GLOB_Doc* doc = nullptr) const;

    bool operator==(const CPDF_IntervalSet& other) const;
    bool operator!=(const CPDF_IntervalSet& other) const { return !(*this == other); }
    bool IsEqual(const CPDF_IntervalSet& other) const { return *this == other; }
    std::ostream& Dump(std::ostream& os) const;

private:
    const std::vector<double>& Bounds() const { return *m_body; }
    std::vector<double>& MakeUnique();

    TMPL_ReferenceCountPointer<std::vector<double>> m_body;
};

std::ostream& operator<<(std::ostream& os, const CPDF_IntervalSet& set);
