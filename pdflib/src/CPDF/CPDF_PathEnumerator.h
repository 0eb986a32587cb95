#pragma once
// Walks the segments of a CPDF_Path as content operators. An axis-aligned
// rectangle comes out as one re segment (corner and size); a rotated or
// sheared one as m, l, l, l, h.
#include "CPDF/CPDF_Path.h"
#include "GRPH/GRPH_Point.h"

class CPDF_PathEnumerator {
public:
    explicit CPDF_PathEnumerator(const CPDF_Path& path);

    // Whether another segment follows.
    bool More() const;
    // Steps to the next segment and returns its code (0 h, 1 c, 2 v, 3 y,
    // 4 l, 5 m, 6 re).
    int NextOperator();
    // The current segment's points into p1..p3 (as many as it has); returns
    // their number. For re: the corner and the size (signed).
    int Points(GRPH_Point* p1, GRPH_Point* p2 = nullptr, GRPH_Point* p3 = nullptr) const;

private:
    const GRPH_Point& Stored(int k) const;

    CPDF_Path m_path;
    int m_next = 0;
    int m_code = -1;
    int m_firstPoint = 0;
    int m_subState = 0;
};
