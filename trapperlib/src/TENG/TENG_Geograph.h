#pragma once
// Debugging aids of the geometry kernel: a plot of a spath set (and of trap
// shapes) into a PDF file, text dumps of crossing-graph nodes, objects and spaths, and the
// debug spaths kept in the context. Output goes only where the caller says:
// no plot is written without a file name, dumps go to the caller's stream,
// and nothing here ends a build.
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "CPDF/CPDF_Path.h"
#include "GRPH/GRPH_Matrix.h"
#include "TENG/TENG_SpathSet.h"

class TENG_Context;

struct TENG_PlotSettings {
    TENG_PlotSettings(int allSpaths = 1, int directions = 0, int allCrossings = 0, int plainCrossings = 0,
                      int spare = 0, int nodes = 0);
    void SetSwitches(int allSpaths, int directions, int allCrossings, int plainCrossings, int spare, int nodes);
    void ResetTransform() { transform = GRPH_Matrix(); }

    // The PDF file to write; empty: no plot.
    std::string file;
    int all_spaths = 1;
    int directions = 0;
    int all_crossings = 0;
    int plain_crossings = 0;
    int spare = 0;
    int nodes = 0;
    // Spaths drawn again in red with the all-spaths switch (at most 10).
    std::vector<int> emphasised;
    // Trap shapes (trap outlines as the trap shapes build them), drawn as a
    // layer whenever any is given, each shape as one element: the first in
    // (1, 0, 0, 0), the second in (1, 0, 1, 0), the third in (0, 1, 1, 0);
    // at most three. The page grows to show them.
    std::vector<CPDF_Path> trap_shapes;
    GRPH_Matrix transform;
    // When set, the transform scales by `scale` and puts `centre` at the
    // centre of the set's bounding box.
    int fit = 0;
    double scale = 1.0;
    double centre[2] = {0, 0};
    // Progress and error messages; none when null.
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

// Writes the plot; false (with a message to err) when it could not be written.
bool plot_spaths(const TENG_SpathSet& set, const TENG_PlotSettings& settings);


// An object of the context with its spaths; options: S segments, A arcs.
void dump_object(std::ostream& os, const TENG_Context& c, int index, const std::string& options);
void dump_spath(std::ostream& os, const TENG_Context& c, int spath, const std::string& options);

// Copies spaths into the context's spath table for later drawing; the first
// call remembers where the debug spaths start.
void append_debug_spaths(TENG_Context& c, const TENG_Geometry& src, int first, int count);
int first_debug_spath(const TENG_Context& c);

void print_pair_list(std::ostream& os, const std::vector<std::pair<int, int>>& pairs);

// The markers of the plot as open spaths of line parts (size s).
void add_cross_marker(TENG_SpathSet& set, TENG_Point p, double s);
void add_square_marker(TENG_SpathSet& set, TENG_Point p, double s);
void add_arrow_marker(TENG_SpathSet& set, TENG_Point p, TENG_Point direction, double s);
