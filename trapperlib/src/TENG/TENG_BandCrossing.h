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
// Upper bound of the records a cubic can give.
constexpr int TENG_MaxBandCrossings = 1 << TENG_MaxHalvings;

// A process-wide buffer of TENG_MaxBandCrossings records for the cubic crossings
// (the callers are not reentrant).
TENG_BandCrossing* TENG_BandCrossingScratch();
