#pragma once
// Path input: a PDF path becomes spaths of line and cubic parts in a spath
// set, one closed spath per subpath, with the path's fill rule.
#include "TENG/TENG_SpathSet.h"

class GRPH_Path;
class GRPH_Matrix;
class CPDF_Path;

// 0 failure, 1 done, 2 done and the path's trailing empty subpath dropped.
// The path is transformed in place when the matrix is not the identity.
int path_to_spaths(GRPH_Path& path, const GRPH_Matrix& matrix, double scale, double splitTol, TENG_SpathSet& set,
                   int& rule);
// A page-content path: its fill rule and segments (rectangles as parallelograms of three points).
int path_to_spaths(CPDF_Path& path, const GRPH_Matrix& matrix, double scale, double splitTol, TENG_SpathSet& set,
                   int& rule);
int convert_path_segments(const GRPH_Path& path, TENG_SpathSet& set, double scale, double splitTol);

double matrix_max_scale(const GRPH_Matrix& m);
double matrix_min_scale(const GRPH_Matrix& m);
