#pragma once
// The three trapping requests of one page's engine context: trap every
// border between two objects with the page's trap parameters, trap the
// borders (and object traps) that a list of trap records names, and rebuild
// existing traps from the elements that form them. Each collects border
// candidates, puts them into paint order, builds every trap's outline, writes
// it as marked content into the caller's writer and registers its border in
// the context's trap-id table. Progress and cancel go to the callback given.
#include <functional>
#include <vector>

#include "TENG/TENG_Context.h"
#include "TENG/TENG_TrapColor.h"
#include "TENG/TENG_TrapDecision.h"
#include "TENG/TENG_TrapParams.h"
#include "TPDF/TPDF_BoundaryID.h"

class CPDE_Element;
class CPDE_ElementWriter;
class GNRC_CancelCallback;
class TPDF_TrapRecord;

// Traps every border of the page; the number of distinct borders the pass
// registered.
int TENG_TrapNewBorders(TENG_Context& c, const TENG_TrapParams& p, CPDE_ElementWriter& writer,
                        GNRC_CancelCallback* cancel);
// Traps exactly the borders and object traps the records name, each with the
// settings stored in its record.
void TENG_TrapRecords(TENG_Context& c, const std::vector<TPDF_TrapRecord>& records, CPDE_ElementWriter& writer,
                      GNRC_CancelCallback* cancel);
// Traps the new records, then rebuilds each existing trap (existingElements[i]
// forms the trap of existing[i]) with a fresh colour decision. Returns the
// number of existing traps that were not rebuilt; nothing is written for them.
int TENG_AdjustTraps(TENG_Context& c, const std::vector<TPDF_TrapRecord>& newRecords,
                     const std::vector<TPDF_TrapRecord>& existing,
                     const std::vector<std::vector<CPDE_Element>>& existingElements, CPDE_ElementWriter& writer,
                     GNRC_CancelCallback* cancel);

// What a pass over new borders takes of the page. visit: whether the borders
// of an object are collected (all objects when empty). narrow: what is kept
// of the candidates collected, and the borders the pass is about (sorted and
// free of repeats; none: every border), which are lent to the trap-id table
// as its scope for the pass. retake: with Retrap Boundaries set, takes the
// registered borders that are to be trapped again out of the table into its
// backup, given the borders of narrow (when empty the whole table is taken).
struct TENG_NewBorderScope {
    std::function<bool(int)> visit;
    std::function<void(std::vector<TENG_BorderCandidate>&, std::vector<TPDF_BoundaryID>&)> narrow;
    std::function<void(const std::vector<TPDF_BoundaryID>&)> retake;
};
// The pass of TENG_TrapNewBorders over the part of the page the scope gives;
// the number of distinct borders it registered.
int trap_new_borders_in(TENG_Context& c, const TENG_TrapParams& p, const TENG_NewBorderScope& scope,
                        CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel);

// The steps of the passes, for the tests.
// Appends a candidate per run of arcs of object i that carries a border.
void collect_object_borders(TENG_Context& c, int object, const TENG_TrapParams* p, TENG_TrapDecision& decision,
                            std::vector<TENG_BorderCandidate>& candidates);
// Gives each candidate its paint level and anchor and sorts them.
void order_candidates(TENG_Context& c, TENG_BorderCandidate* candidates, int count);
// Paint level, then A, then B, ascending.
int compare_candidates(const TENG_BorderCandidate& x, const TENG_BorderCandidate& y);
