/*
 * Forwards the building and querying of a page's model to an engine core that copies of a handle
 * share through a counted block. A default handle has no core, and operations that need one throw
 * until Reinitialise or an assignment supplies it. Because the core is shared, building, new
 * settings and trap-id changes made through one handle show in its copies, even when the method is
 * const. Queries reach the model through the core's built context, so a build has to come first.
 */
#include "TENG/TENG_DisplayList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CPDF/CPDF_Path.h"
#include "GLIB/GLIB_Exception.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_ObjectProperties.h"
#include "TPDF/TPDF_TrapRecord.h"

TENG_HitTestOptions::TENG_HitTestOptions(std::int32_t v, bool first, bool second, double t, bool third) : value(v) {
    if (second) {
        bits |= 1;
        // Bit 0 stays set for a negative t: with t = -3 the stored tolerance is -1, and
        // GivenTolerance reports that none was given.
        tolerance = t >= 0 ? t : -1.0;
    }
    if (third) bits |= 2;
    if (first) bits |= 4;
}

TENG_HitTestOptions::TENG_HitTestOptions(double px, double py, std::int32_t v, bool first, bool second, double t,
                                         bool third)
    : TENG_HitTestOptions(v, first, second, t, third) {
    // Set in the body because a delegating constructor cannot have member initialisers of its own.
    x = px;
    y = py;
}

TENG_DisplayList::TENG_DisplayList() = default;

TENG_DisplayList::TENG_DisplayList(const double box[4], const GLOB_Object& details, int mode, double limit) {
    auto* core = new iTENG_DisplayListCore(box, details, mode, limit);
    m_block = new Block{1, core};
}

// The count is a plain integer, so threads that copy or destroy handles to one core need a lock of
// their own.
TENG_DisplayList::TENG_DisplayList(const TENG_DisplayList& other) : m_block(other.m_block) {
    if (m_block) ++m_block->count;
}

TENG_DisplayList& TENG_DisplayList::operator=(const TENG_DisplayList& other) {
    // Self-assignment must stop here: Release would null the very pointer that is read next, and
    // could delete the core.
    if (this == &other || m_block == other.m_block) return *this;
    Release();
    m_block = other.m_block;
    if (m_block) ++m_block->count;
    return *this;
}

TENG_DisplayList::~TENG_DisplayList() { Release(); }

void TENG_DisplayList::Release() {
    Block* b = m_block;
    // Nulled before anything is deleted, so a repeated call finds nothing to release.
    m_block = nullptr;
    if (!b) return;
    if (--b->count > 0) return;
    delete b->core;
    delete b;
}

// Turns an empty handle into an exception for the operations that need a core. It hands out a
// mutable reference from a const handle, which is how const methods can change shared state.
iTENG_DisplayListCore& TENG_DisplayList::Core() const {
    if (!m_block) GLIB_THROW(TENG_Exception, 1227001, "Invalid display list.");
    return *m_block->core;
}

// True only without a core; a handle whose core has not been built is not empty, and IsBuilt tells
// those two apart.
bool TENG_DisplayList::IsEmpty() const { return m_block == nullptr; }
void TENG_DisplayList::UpdateSettings(const GLOB_Object& details) { Core().UpdateSettings(details); }
void TENG_DisplayList::Build(CPDE_ElementParser& parser, GNRC_CancelCallback* cancel) { Core().Build(parser, cancel); }
void TENG_DisplayList::BuildObjects(CPDE_ElementParser& parser, GNRC_CancelCallback* cancel, bool lazyOutlines) {
    Core().Build(parser, cancel, true, lazyOutlines);
}
void TENG_DisplayList::Arrange(GNRC_CancelCallback* cancel) const { Core().Arrange(cancel); }
bool TENG_DisplayList::IsArranged() const { return m_block && m_block->core->IsArranged(); }
std::bitset<9> TENG_DisplayList::GetObjectClasses() const { return Core().ObjectClasses(); }
void TENG_DisplayList::GetObjectProperties(int id, TPDF_ObjectProperties& out) const { Core().ObjectProperties(id, out); }

void TENG_DisplayList::FlagObjects(const std::vector<int>& on, const std::vector<int>& off) const {
    Core().FlagObjects(on, off);
}

bool TENG_DisplayList::QueryObjects(const TPDF_ObjectProperties& filter, std::vector<int>& ids) const {
    // Emptied before Core() can throw, so an exception for an empty handle never leaves old ids
    // behind.
    ids.clear();
    Core().QueryObjects(filter, ids);
    return !ids.empty();
}

bool TENG_DisplayList::QueryObjectsInRange(bool colour, bool type, bool overprint, bool keepTransparent,
                                           const TPDF_ObjectProperties& filter, std::vector<int>& ids) const {
    ids.clear();
    Core().QueryObjectsInRange(colour, type, overprint, keepTransparent, filter, ids);
    return !ids.empty();
}

void TENG_DisplayList::BorderColours(const TPDF_BoundaryID& id, TENG_ColourEntries& a, TENG_ColourEntries& b,
                                     bool decide) const {
    Core().BorderColours(id, a, b, decide);
}

// The trap-id table lives in the built context, not in the handle, so copies of the handle read
// and change the same table.
bool TENG_DisplayList::IsKnownTrap(const TPDF_BoundaryID& id) const { return Core().Built().trap_ids.Contains(id); }
bool TENG_DisplayList::HasTrapIds() const { return !Core().Built().trap_ids.Empty(); }
void TENG_DisplayList::ClearTrapIds() const { Core().Built().trap_ids.Clear(1); }
void TENG_DisplayList::AddTrapIds(const std::vector<TPDF_BoundaryID>& ids) const {
    Core().Built().trap_ids.AddList(ids, 1);
}

bool TENG_DisplayList::BordersInBox(const GRPH_Rect& box, std::vector<TPDF_BoundaryID>& registered,
                                    std::vector<TPDF_BoundaryID>* unregistered) const {
    // The engine's order is xmin, xmax, ymin, ymax, and corners may come in either order: (10, 50,
    // 4, 20) becomes {4, 10, 20, 50}.
    const double engineBox[4] = {std::min(box.x0, box.x1), std::max(box.x0, box.x1), std::min(box.y0, box.y1),
                                 std::max(box.y0, box.y1)};
    return BordersInBox(engineBox, registered, unregistered);
}

bool TENG_DisplayList::GetTrapRecords(const TPDF_BoundaryID& id, bool allInks, std::vector<TPDF_BoundaryID>* trapped,
                                      std::vector<TPDF_BoundaryID>* untrapped) const {
    // The core answers by whether a list holds something afterwards, so entries from an earlier
    // query must not remain.
    if (trapped) trapped->clear();
    if (untrapped) untrapped->clear();
    return Core().FindLikeBorders(id, allInks, trapped, untrapped);
}

void TENG_DisplayList::Reinitialise(const double box[4], const GLOB_Object& details, int mode, double limit) {
    // An existing core is changed in place, so the other handles follow; replacing the block would
    // detach this handle from them.
    if (m_block) {
        m_block->core->Reinitialise(box, details, mode, limit);
        return;
    }
    // The assignment raises the new block's count from 1 to 2, and the end of fresh's life brings
    // it back to 1.
    TENG_DisplayList fresh(box, details, mode, limit);
    *this = fresh;
}

void TENG_DisplayList::GetPageBox(double out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = Core().pageBox[i];
}
GLOB_Object TENG_DisplayList::GetTrapSettings() const { return Core().colorantDetails; }
int TENG_DisplayList::GetMode() const { return Core().bitmapMode; }
double TENG_DisplayList::GetLimit() const { return Core().bitmapTimeLimit; }

void TENG_DisplayList::SetParams(std::uint32_t low, std::uint32_t high) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
    double v = 0;
    // Copies the bit pattern instead of converting the number: high 0x3FF00000 with low 0 gives
    // 1.0, where a cast would give about 4.6e18.
    std::memcpy(&v, &bits, sizeof v);
    Core().bitmapTimeLimit = v;
}

bool TENG_DisplayList::IsBuilt() const { return m_block && m_block->core->Context(); }
// The pointer is borrowed: it is null for an empty handle and dangles once the last handle lets go
// of the core.
iTENG_DisplayListCore* TENG_DisplayList::GetCore() { return m_block ? m_block->core : nullptr; }
const iTENG_DisplayListCore* TENG_DisplayList::GetCore() const { return m_block ? m_block->core : nullptr; }

bool TENG_DisplayList::ObjectAtPoint(double x, double y, int& id) const { return Core().ObjectAtPoint(x, y, id); }

bool TENG_DisplayList::BoundaryNearestTo(const GRPH_Point& at, const GRPH_Rect& rect, double maxDistance,
                                         std::vector<TPDF_BoundaryID>& registered,
                                         std::vector<TPDF_BoundaryID>* unregistered) const {
    // A negative distance means "no limit given" to the other overload, and these options carry no
    // tolerance, so -5 would search the whole rectangle. Raising it to 0 keeps the limit.
    return BoundaryNearestTo(TENG_HitTestOptions(at.x, at.y, 0, false, false, -1.0, false), rect,
                             std::max(maxDistance, 0.0), registered, unregistered);
}

void TENG_DisplayList::RemoveTrapIds(const std::vector<TPDF_BoundaryID>& sorted) const {
    Core().Built().trap_ids.RemoveList(sorted, 1);
}
