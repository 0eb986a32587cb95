#pragma once
// Walks a path as straight and cubic segments: short curve forms are
// expanded, rectangles become four edges and closepaths closing lines. The
// enumerator shares the path's core, so changing the path during an
// enumeration copies the core and leaves the enumeration undisturbed.
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_Point.h"

class GRPH_PathEnumerator {
public:
    enum { End = -1, Line = 0, Curve = 1 };

    // closeSubpaths: close the path's last subpath with a line to its start.
    GRPH_PathEnumerator(const GRPH_Path& path, bool closeSubpaths);
    // The path as if transformed by the matrix first (its stored points
    // mapped, then the segments made from them), without copying it.
    GRPH_PathEnumerator(const GRPH_Path& path, bool closeSubpaths, const GRPH_Matrix& through);

    void Reset();
    // -1 at the end, 0 for a line (points 0 and 1), 1 for a cubic (points 0 to 3).
    int Next();
    const GRPH_Point& GetPoint(int i) const;
    // True when the current segment begins a subpath.
    bool IsNewSubpath() const { return m_newSubpath; }

private:
    int ReturnLine(const GRPH_Point& to);
    GRPH_Point TakePoint();

    GRPH_Path m_path;
    bool m_closeSubpaths;
    bool m_transform = false;
    GRPH_Matrix m_through;
    int m_nextOperator = 0;
    int m_nextPoint = 0;
    int m_lastResult = -1;
    bool m_newSubpath = false;
    GRPH_Point m_start;
    int m_edge = 0;
    int m_bufferCount = 0;
    GRPH_Point m_buffer[5];
};
