#pragma once
// Crossings of one part with a thin horizontal band y = c +- w (or the
// vertical band x = c +- w), for the ray casting of the labelling and of the
// point queries. A part running inside the band is reported as lying in it.
#include "TENG/TENG_Parts.h"

int line_band_crossing(double c, const TENG_LinePart& line, TENG_BandCrossing& out, double w);
int line_band_crossing_vertical(double c, const TENG_LinePart& line, TENG_BandCrossing& out, double w);
// The out array needs room for one record per flat piece; returns the number written.
int cubic_band_crossings(double c, const TENG_CubicPart& cubic, TENG_BandCrossing* out, double flatness, double w);
int cubic_band_crossings_vertical(double c, const TENG_CubicPart& cubic, TENG_BandCrossing* out, double flatness,
                                  double w);
// The rule at the joint of two consecutive pieces (or segments): L is the last
// hit before the joint and R the first after it (either may be null), lAt and
// rAt whether each ends or starts at the joint. A hit that ends in the band at
// the joint and its partner that starts there become one crossing (or none,
// when the curve turns back inside the band): end_in_band -1 marks a hit to
// drop, 0 one to keep.
void merge_band_joint(TENG_BandCrossing* L, bool lAt, TENG_BandCrossing* R, bool rAt);

