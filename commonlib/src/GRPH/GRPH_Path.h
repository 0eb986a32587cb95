#pragma once
// A 2-D path of PDF-like operators with their points, shared copy-on-write
// between handles: copies cost one count until one of them changes.
#include <cstdint>

#include "GRPH/GRPH_PathOperator.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/iGRPH_PathCore.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class GRPH_Bezier;
class GRPH_Line;
class GRPH_Matrix;

class GRPH_Path : public TMPL_RefCountPrivateBase<iGRPH_PathCore> {
public:
    GRPH_Path() = default;
    GRPH_Path(const GRPH_Path& other) = default;
    GRPH_Path& operator=(const GRPH_Path& other) = default;
    virtual ~GRPH_Path() = default;

    // Drops this handle's share of its core; the handle continues on a new
    // empty core.
    void ReleaseCore();
    // Gives this handle a core of its own when the core is shared.
    void MakeUnique() { TMPL_RefCountPrivateBase::MakeUnique(); }

    bool operator==(const GRPH_Path& other) const;
    bool operator!=(const GRPH_Path& other) const { return !(*this == other); }

    // Reading; never copies the core.
    int GetOperatorCount() const { return static_cast<int>(Read().m_operators.Size()); }
    int GetOperator(int i) const;
    int GetPointCount() const { return static_cast<int>(Read().m_points.Size()); }
    const GRPH_Point& GetPoint(int i) const;
    std::int32_t GetFillRule() const { return Read().m_fillRule; }
    bool IsEmpty() const { return Read().m_operators.IsEmpty(); }
    // Index of point k of operator i (the operator's first point when k < 0);
    // -1 when the operator stores no points or k exceeds its point count.
    int GetPointIndex(int i, int k) const;
    // Index of point k of the last operator; -1 when it stores no points.
    int GetLastOperatorPointIndex(int k) const;
    bool IsClosed() const;
    // The core this handle reads (for comparisons with a tolerance).
    const iGRPH_PathCore& GetCore() const { return Read(); }

    // Building.
    void AddOperator(int code);
    void AddOperator(int code, const GRPH_Point& p);
    void AddOperator(int code, const GRPH_Point& p1, const GRPH_Point& p2);
    void AddOperator(int code, const GRPH_Point& p1, const GRPH_Point& p2, const GRPH_Point& p3);
    // One operator followed by count points (as many as the code stores).
    void AddOperators(int code, const GRPH_Point* points, int count);
    // Appends a moveto to p unless the path already ends at p.
    void EnsureCurrentPoint(const GRPH_Point& p);
    void LineTo(const GRPH_Line& line);
    void CurveTo(const GRPH_Bezier& curve);
    // All operators and points of other; this path's fill rule stays.
    void Append(const GRPH_Path& other);
    void SetFillRule(std::int32_t rule);

    // Editing.
    void SetPoint(int i, const GRPH_Point& p);
    // False when i is out of range or code stores a different number of points.
    bool SetOperator(int i, int code);
    // Keeps the first n operators and the points they store.
    void Truncate(int n);
    void Clear();
    void Reserve(int n);
    void Transform(const GRPH_Matrix& m);

private:
    // Room for one more operator and `points` more points, by the path's
    // growth rule.
    void PrepareAppend(int points);
};
