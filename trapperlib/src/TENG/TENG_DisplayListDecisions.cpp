// The display list's operations that the trap decisions answer: hit tests,
// selections, outlines and borders of objects, the colours on both sides of
// a border, and trapping. The display list itself stands with the engine's
// interface; these definitions stand with the trap decisions they call, so
// that the interface needs none of their headers.
#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_Path.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "TENG/TENG_BorderLookup.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_Selection.h"
#include "TENG/TENG_TrapEntries.h"
#include "TENG/TENG_TrapGen.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_TrapRecord.h"

// The outlines and boxes of objects are there before their arrangement.
bool TENG_DisplayList::AppendObjectOutline(int id, CPDF_Path& path) const {
    // Fetched before the path is cleared, so an exception for an empty handle leaves the caller's
    // path as it was.
    TENG_Context& c = Core().Objects();
    path.Clear();
    return append_object_outline(c, id, path);
}

bool TENG_DisplayList::AppendObjectsOutline(const std::vector<int>& ids, CPDF_Path& path) const {
    TENG_Context& c = Core().Objects();
    path.Clear();
    return append_objects_outline(c, ids, path);
}

bool TENG_DisplayList::VisibleBoundsPath(const std::vector<int>& ids, CPDF_Path& path) const {
    // The path is handed on without being cleared here, unlike in the two outline methods above.
    return visible_bounds_path(Core().Built(), ids, path);
}

bool TENG_DisplayList::HitTestObjects(const TENG_HitTestOptions& options, std::vector<int>& ids) const {
    TENG_Context& c = Core().Built();
    ids.clear();
    // Only the position of the options is used; their tolerance, bits and value have no effect on
    // this query.
    return hit_test_objects(c, options.x, options.y, ids);
}

bool TENG_DisplayList::HitTestObjects(const GRPH_Point& at, std::vector<int>& ids) const {
    // The flags and tolerance are fillers, since the overload reads nothing but the position.
    return HitTestObjects(TENG_HitTestOptions(at.x, at.y, 0, false, false, -1.0, false), ids);
}

bool TENG_DisplayList::ObjectsInBox(const GRPH_Rect& box, std::vector<int>& ids) const {
    // The corners are passed in the order x0, y0, x1, y1 and are not sorted, unlike the box that
    // BordersInBox makes from a rectangle.
    const double rect[4] = {box.x0, box.y0, box.x1, box.y1};
    return Core().ObjectsInBox(rect, ids);
}

bool TENG_DisplayList::BoxNeedsOutlines(const GRPH_Rect& box) const {
    const double rect[4] = {box.x0, box.y0, box.x1, box.y1};
    return Core().BoxNeedsOutlines(rect);
}

void TENG_DisplayList::MakeOutlines(GNRC_CancelCallback* cancel) const { Core().MakeOutlines(cancel); }

bool TENG_DisplayList::SelectObject(const GRPH_Point& at, int keepFlagged, std::vector<int>& ids) const {
    // What is visible at a point depends on the arrangement, so this needs Built() where the
    // outline methods manage with Objects(). An arrangement that is still waiting is finished here
    // without a cancel callback; call Arrange first if the user must be able to stop it.
    TENG_Context& c = Core().Built();
    ids.clear();
    return select_object(c, at.x, at.y, keepFlagged, ids);
}

bool TENG_DisplayList::SelectObjects(const GRPH_Rect& box, int keepFlagged, std::vector<int>& ids) const {
    TENG_Context& c = Core().Built();
    ids.clear();
    const double rect[4] = {box.x0, box.y0, box.x1, box.y1};
    return select_objects(c, rect, keepFlagged, ids);
}

// Makes the same call as AppendBordersOutline but does not clear the path first, so what the path
// already holds goes along with it.
bool TENG_DisplayList::ObjectsAlongBorders(const std::vector<TPDF_BoundaryID>& borders, CPDF_Path& path) const {
    return append_borders_outline(Core().Built(), borders, path);
}

bool TENG_DisplayList::BoundaryNearestTo(const TENG_HitTestOptions& options, const GRPH_Rect& rect, double maxDistance,
                                         std::vector<TPDF_BoundaryID>& registered,
                                         std::vector<TPDF_BoundaryID>* unregistered) const {
    TENG_Context& c = Core().Built();
    registered.clear();
    if (unregistered) unregistered->clear();
    // The caller's distance wins when it is zero or more, so 0 stays 0. With -1 and a given
    // tolerance of 2 the limit becomes 2.
    if (maxDistance < 0) maxDistance = options.GivenTolerance();
    // Still negative means that neither the caller nor the options set a limit.
    if (maxDistance < 0) {
        // Anywhere in the rectangle: the distance that reaches its far corner.
        maxDistance = std::max({std::fabs(options.x - rect.x0), std::fabs(options.x - rect.x1),
                                std::fabs(options.y - rect.y0), std::fabs(options.y - rect.y1)});
    }
    const double r[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
    return TENG_BoundaryNearestTo(c, options.x, options.y, r, maxDistance, registered, unregistered);
}

void TENG_DisplayList::TrapRecords(const std::vector<TPDF_TrapRecord>& records, CPDE_ElementWriter& writer,
                                   GNRC_CancelCallback* cancel) {
    // Trapping works on the arranged page, so a waiting arrangement is completed before the first
    // record is handled, and that part does not see the cancel callback.
    TENG_Context& c = Core().Built();
    TENG_TrapRecords(c, records, writer, cancel);
}

int TENG_DisplayList::AdjustTraps(const std::vector<TPDF_TrapRecord>& newRecords,
                                  const std::vector<TPDF_TrapRecord>& existing,
                                  const std::vector<std::vector<CPDE_Element>>& existingElements,
                                  CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel) {
    TENG_Context& c = Core().Built();
    return TENG_AdjustTraps(c, newRecords, existing, existingElements, writer, cancel);
}

int TENG_DisplayList::TrapNewBorders(const TPDF_TrappingParameters& parameters, CPDE_ElementWriter& writer,
                                     GNRC_CancelCallback* cancel) {
    TENG_Context& c = Core().Built();
    TENG_TrapParams p;
    // The parameters are translated with the colorant details the core holds at this moment, so a
    // change of settings has to be made before this call to count.
    TPDF_FillEngineTrapParams(TPDF_ColorantDetails(Core().colorantDetails), parameters, p);
    return TENG_TrapNewBorders(c, p, writer, cancel);
}

void TENG_DisplayList::VisibleBounds(const std::vector<int>& ids, std::vector<TPDF_BoundaryID>& registered,
                                     std::vector<TPDF_BoundaryID>* unregistered) const {
    TENG_Context& c = Core().Built();
    // The registered list is required, while the other may be null; both are emptied before the
    // engine adds to them.
    registered.clear();
    if (unregistered) unregistered->clear();
    visible_bounds(c, ids, registered, unregistered);
}

void TENG_DisplayList::SplitTrapObjects(const std::vector<int>& ids, std::vector<TPDF_BoundaryID>* registered,
                                        std::vector<TPDF_BoundaryID>* unregistered) const {
    TENG_Context& c = Core().Built();
    // Either list may be null here, and the null is passed on to tell the engine that the caller
    // does not want that half.
    if (registered) registered->clear();
    if (unregistered) unregistered->clear();
    split_trap_objects(c, ids, registered, unregistered);
}

bool TENG_DisplayList::AppendBordersOutline(const std::vector<TPDF_BoundaryID>& borders, CPDF_Path& path) const {
    TENG_Context& c = Core().Built();
    path.Clear();
    return append_borders_outline(c, borders, path);
}

// The rectangle overload ends here after sorting its corners. A caller with its own array must put
// each minimum before its maximum, because the box is passed on unchanged.
bool TENG_DisplayList::BordersInBox(const double box[4], std::vector<TPDF_BoundaryID>& registered,
                                    std::vector<TPDF_BoundaryID>* unregistered) const {
    TENG_Context& c = Core().Built();
    registered.clear();
    if (unregistered) unregistered->clear();
    return borders_in_box(c, box, registered, unregistered);
}

bool iTENG_DisplayListCore::BoxNeedsOutlines(const double rect[4]) const {
    std::vector<int> ids;
    // Tries the box query on the waiting strings and reports whether it could not decide; the ids
    // it finds are thrown away. Without a context or kept elements nothing is waiting, and the
    // answer is false.
    return m_context && m_kept && !lazy_objects_in_box(*m_context, rect, ids);
}

bool iTENG_DisplayListCore::ObjectsInBox(const double rect[4], std::vector<int>& ids) const {
    ids.clear();
    if (m_context && m_kept) {
        // Success means that the glyph boxes alone settled the answer, so the costly merging of
        // outlines is avoided. The return value of the call says whether it could decide, not
        // whether it found anything, hence the separate test for an empty list.
        if (lazy_objects_in_box(*m_context, rect, ids)) return !ids.empty();
        // An undecided attempt may have left some ids behind, and the full query below must start
        // from an empty list.
        ids.clear();
    }
    // Objects() first builds the list whole if strings are still waiting, so later box queries no
    // longer take the short way above.
    return objects_in_box(Objects(), rect, ids);
}

void iTENG_DisplayListCore::BorderColours(const TPDF_BoundaryID& id, TENG_ColourEntries& a, TENG_ColourEntries& b,
                                          bool decide) const {
    border_colours(Built(), id, a, b, decide);
}

bool iTENG_DisplayListCore::FindLikeBorders(const TPDF_BoundaryID& id, bool allInks,
                                            std::vector<TPDF_BoundaryID>* trapped,
                                            std::vector<TPDF_BoundaryID>* untrapped) const {
    find_like_borders(Built(), id, allInks, trapped, untrapped);
    // Judges the lists as they stand, so a caller that passes filled ones gets true even without a
    // match; GetTrapRecords empties them first. With both lists null the result is false.
    return (trapped && !trapped->empty()) || (untrapped && !untrapped->empty());
}

int iTENG_DisplayListCore::TrapNewBordersExcept(const TPDF_TrappingParameters& parameters,
                                                const std::vector<TPDF_BoundaryID>& except,
                                                CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel) {
    // Follows the same steps as TrapNewBorders on the handle, with the list of excepted borders
    // passed through to the engine as an extra argument.
    TENG_Context& c = Built();
    TENG_TrapParams p;
    TPDF_FillEngineTrapParams(TPDF_ColorantDetails(colorantDetails), parameters, p);
    return TENG_TrapNewBordersExcept(c, p, except, writer, cancel);
}

bool iTENG_DisplayListCore::TrapFromPath(double maxDistance, const GRPH_Path& path, const double box[4],
                                         const TENG_TrapParams& record, CPDE_ElementWriter& writer,
                                         GNRC_CancelCallback* cancel) {
    // The record goes to the engine as it is, so it must already be in the engine's form;
    // TrapWithRecord converts its record first.
    return TENG_TrapFromPath(Built(), maxDistance, path, box, record, writer, cancel);
}

int iTENG_DisplayListCore::TrapWithRecord(const TENG_TrapParams& record, CPDE_ElementWriter& writer,
                                          GNRC_CancelCallback* cancel) {
    TENG_Context& c = Built();
    // The conversion writes to a separate object, so the caller's record stays unchanged and can
    // be used again after the colorant details change.
    TENG_TrapParams converted;
    TPDF_ConvertEngineTrapRecord(TPDF_ColorantDetails(colorantDetails), record, converted);
    return TENG_TrapWithRecord(c, converted, writer, cancel);
}
