#pragma once
// Transform scales and permutations for moving one item of a list.
#include <utility>
#include <vector>

class GRPH_Matrix;

// The lengths that a horizontal extent sx and a vertical extent sy get under
// the matrix's linear part, each measured across the other axis.
std::pair<double, double> MATH_GetScale(const GRPH_Matrix& m, const std::pair<double, double>& extent);
// The smaller of the two results of MATH_GetScale(m, (w, w)).
double MATH_GetMinScale(const GRPH_Matrix& m, double w);

// Entry i of the result is the old index of the item that ends at position i.
// The item at lo moves to hi (0 <= lo < hi < n).
std::vector<int> MATH_MoveForwardPermutation(int n, int lo, int hi);
// The item at hi moves to lo (0 <= lo < hi < n).
std::vector<int> MATH_MoveBackwardPermutation(int n, int lo, int hi);
