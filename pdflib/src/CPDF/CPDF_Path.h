#pragma once
// A PDF path: the geometry of the path-construction operators m, l, c, v, y,
// h and re, with the fill rule that the painting or clipping operator gave
// it (0 none, 1 nonzero winding, 2 even-odd). A handle on a shared
// copy-on-write core, as GRPH_Path is; an axis-aligned rectangle stays one
// segment from parsing to writing.
#include <ostream>

#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_Rect.h"

class GLOB_ObjectWriterBase;
class GLOB_OperandStack;

class CPDF_Path : public GRPH_Path {
public:
    // An empty path with room for `reservePoints` points.
    explicit CPDF_Path(int reservePoints = 0);
    // Shares the other path's core.
    CPDF_Path(const GRPH_Path& other) : GRPH_Path(other) {}
    CPDF_Path(const CPDF_Path& other) = default;
    CPDF_Path& operator=(const CPDF_Path& other) = default;
    ~CPDF_Path() override;

    void CopyConstruct(const GRPH_Path& other) { GRPH_Path::operator=(other); }

    using GRPH_Path::AddOperator;
    // Appends one segment (codes 1 to 6) built from the topmost operands; the
    // stack is read, not popped. Too few operands: 1128018; an operand that
    // is not a number: 1128021. Nothing is appended on an error.
    void AddOperator(int code, const GLOB_OperandStack& operands);

    // The rectangle spanning every stored point (all zero without points).
    GRPH_Rect BoundingBox() const;
    // The path as content operators; a closepath that is the last segment is
    // written only when `writeFinalClose` is set.
    void Write(GLOB_ObjectWriterBase& writer, bool writeFinalClose) const;
    // One line per segment.
    std::ostream& Dump(std::ostream& os) const;
};

std::ostream& operator<<(std::ostream& os, const CPDF_Path& path);
