#pragma once
// The outline of one trap and the trap record that goes with it: a run of
// arcs between two objects becomes a band on the receiving side (or a band
// on both sides for a centred trap), an image object trapped as a whole is
// spread or choked by whole image pixels. The colour decision is made here
// (from the page's parameters or from an explicit trap record) and written
// into the trap record that the trap writer puts into the trap's mark.
#include "TENG/TENG_Context.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_TrapColor.h"
#include "TENG/TENG_TrapParams.h"
#include "TPDF/TPDF_TrapRecord.h"

class CPDF_Path;

// An arc along which no trap is made: its two sides show the same thing
// (bit 0 of its kind) or it is excluded from border queries (negative kind).
inline bool arc_no_trap(const TENG_Arc& a) { return a.spec != 0; }

// What a trap's construction gives: the trap's outline, its colour and the
// record to write with it.
struct TENG_TrapResult {
    CPDF_Path& outline;
    TENG_TrapColor& colour;
    TPDF_TrapRecord& record;
};

// Where the decision of a border trap comes from: with a record (record
// traps) the decision and the settings come from the record, and the
// settings made from it go to record_params (the caller owns them, like the
// work sets that hold the band, so that a later record cannot change the
// settings of a band still in use); without one, from the parameter record.
struct TENG_TrapSource {
    const TENG_TrapParams* params;
    const TPDF_TrapRecord* record;
    TENG_TrapParams& record_params;
};

// The trap of a run of arcs, into the result on success; w1, w2 and w3 are
// work sets (w1 holds the band).
bool trap_border_run(TENG_Context& c, const TENG_ArcRun& run, const TENG_TrapSource& source, TENG_SpathSet& w1,
                     TENG_SpathSet& w2, TENG_SpathSet& w3, const TENG_TrapResult& result);

// The trap of one image object given by a record of kind 1 (spread,
// direction > 0) or 2 (choke): the image's visible boundary grown or shrunk
// by a margin of whole pixels.
bool trap_object_outline(TENG_Context& c, const TPDF_TrapRecord& record, int object, double direction,
                         TENG_SpathSet& w1, TENG_SpathSet& w2, const TENG_TrapResult& result);

// The whole-pixel margins of an image trap: the widths w1 (horizontal) and
// w2 (vertical) taken along the pixel axes of an image of pw x ph pixels
// placed by the matrix m = [a b c d e f] (at least one pixel, no wider than
// the widest trap). The effective widths come back in w1 and w2. False when
// there is no trap (both widths 0, a degenerate image).
bool image_trap_margins(const double m[6], int pw, int ph, double& w1, double& w2, int& mx, int& my);

// The record of a new border trap between side values a and b.
// The widths of a trap: horizontal and vertical.
struct TENG_TrapWidths {
    double x;
    double y;
};
void fill_new_trap_record(TENG_Context& c, int a, int b, const TENG_TrapParams& p, const TENG_TrapColor& col,
                          const TENG_TrapWidths& widths, double direction, TPDF_TrapRecord& out);

// The record's per-ink entries (n inks) from the colour by its border class;
// fillAll adds explicit zero entries for the inks a colour trap leaves out.
void set_trap_record_inks(const TENG_TrapColor& col, int n, bool fillAll, TPDF_TrapRecord& r);

