/*
 * Holds one page's engine context and builds it in up to three stages: objects entered, lazy
 * string outlines made, arrangement finished. The queries go through Built, which first completes
 * whatever still waits, while Objects stops short of the arrangement. The stage is told by
 * m_context, m_arrangementWaits and m_kept together, and kept elements imply a waiting
 * arrangement. When a later stage fails the context is dropped, so the next query throws 1227001
 * until Build has run again.
 */
#include "TENG/iTENG_DisplayListCore.h"

#include "CPDE/CPDE_Element.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_BuildLoop.h"
#include "TENG/TENG_Colours.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_TraceSources.h"
#include "TENG/TENG_Trap.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_ObjectProperties.h"

namespace {

// A null handle or an object of type 0 is passed through as it stands. The handle is tested first
// so that GetType is not asked of a null one.
GLOB_Object ScratchCopy(const GLOB_Object& o) { return (o.IsNullHandle() || o.GetType() == 0) ? o : o.CopyToScratchDoc(); }
}  // namespace

iTENG_DisplayListCore::iTENG_DisplayListCore(const double box[4], const GLOB_Object& details, int mode, double limit)
    : pageBox{box[0], box[1], box[2], box[3]}, colorantDetails(ScratchCopy(details)), bitmapMode(mode),
      bitmapTimeLimit(limit) {}

iTENG_DisplayListCore::~iTENG_DisplayListCore() { DestroyContext(); }

void iTENG_DisplayListCore::DestroyContext() {
    // The members are cleared before the engine call, so an exception from it still leaves the
    // core plainly not built. The destructor and Reinitialise rely on the trace below instead of a
    // throw.
    TENG_Context* c = m_context;
    m_context = nullptr;
    m_arrangementWaits = false;
    m_kept.reset();
    try {
        TENG_DestroyDisplayList(c);
    } catch (const GLIB_Exception& ex) {
        GLIB_OStringStream os;
        os << "Exception destorying display list: " << ex.GetDeveloperMessageNarrow();
        GLIB_Trace(GLIB_TRACE_ERROR, os.str().c_str(), TENG_kTraceSourceDisplayListCore, __LINE__);
    }
}

// The list is not built afterwards: Build has to run before the next query.
void iTENG_DisplayListCore::Reinitialise(const double box[4], const GLOB_Object& details, int mode, double limit) {
    DestroyContext();
    for (int i = 0; i < 4; ++i) pageBox[i] = box[i];
    colorantDetails = ScratchCopy(details);
    bitmapMode = mode;
    bitmapTimeLimit = limit;
}

TENG_Context& iTENG_DisplayListCore::Built() const {
    // Arrange makes waiting outlines itself, so Objects then has only the pointer left to check.
    if (m_arrangementWaits) Arrange(nullptr);
    return Objects();
}

TENG_Context& iTENG_DisplayListCore::Objects() const {
    if (!m_context) GLIB_THROW(TENG_Exception, 1227001, "Invalid display list.");
    // This replaces the context, so a pointer taken from Context() earlier is stale afterwards.
    if (m_kept) MakeLazyOutlines(nullptr);
    return *m_context;
}

void iTENG_DisplayListCore::MakeLazyOutlines(GNRC_CancelCallback* cancel) const {
    // Moved out first because DestroyContext resets m_kept and would free the elements this build
    // reads.
    const std::unique_ptr<std::vector<CPDE_Element>> elements = std::move(m_kept);
    auto* self = const_cast<iTENG_DisplayListCore*>(this);
    self->DestroyContext();
    TENG_InkSetup setup;
    TPDF_FillEngineInkSetup(TPDF_ColorantDetails(colorantDetails), bitmapMode, bitmapTimeLimit, setup);
    // A build that throws (cancelled) frees its context: the list is then not built.
    m_context = TENG_CreateDisplayList(pageBox, setup, *elements, cancel, true);
    // DestroyContext cleared the flag; it is set again only once the new context exists.
    m_arrangementWaits = true;
}

void iTENG_DisplayListCore::Arrange(GNRC_CancelCallback* cancel) const {
    if (!m_context || !m_arrangementWaits) return;
    // Has to come before m_context is dereferenced below, as it puts a new context in its place.
    if (m_kept) MakeLazyOutlines(cancel);
    m_arrangementWaits = false;
    try {
        TENG_CallScope call(*m_context, cancel);
        finish_deferred_build(*m_context);
    } catch (...) {
        // Half arranged is no state to query: the list is no longer built.
        const_cast<iTENG_DisplayListCore*>(this)->DestroyContext();
        throw;
    }
}

void iTENG_DisplayListCore::UpdateSettings(const GLOB_Object& details) {
    // Stored before anything is built, so outlines made inside Arrange already use the new
    // details. Without a context they simply wait for the next Build.
    colorantDetails = ScratchCopy(details);
    if (!m_context) return;
    // The ink update redoes the look-alike groups of the arrangement.
    Arrange(nullptr);
    TENG_InkSetup setup;
    TPDF_FillEngineInkSetup(TPDF_ColorantDetails(colorantDetails), bitmapMode, bitmapTimeLimit, setup);
    update_ink_setup(*m_context, setup);
}

void iTENG_DisplayListCore::Build(CPDE_ElementParser& parser, GNRC_CancelCallback* cancel, bool deferArrangement,
                                  bool lazyOutlines) {
    TENG_InkSetup setup;
    TPDF_FillEngineInkSetup(TPDF_ColorantDetails(colorantDetails), bitmapMode, bitmapTimeLimit, setup);
    m_arrangementWaits = false;
    m_kept.reset();
    // Only a list whose arrangement waits can wait for outlines too.
    auto kept = deferArrangement && lazyOutlines ? std::make_unique<std::vector<CPDE_Element>>() : nullptr;
    // The element list is asked for only when both flags are set; otherwise the builder gets a
    // null pointer.
    m_context = TENG_CreateDisplayList(pageBox, setup, parser, cancel, deferArrangement, kept.get());
    m_arrangementWaits = deferArrangement;
    // A page where no string waits is built whole: its elements are not needed.
    if (kept && !m_context->lazy_objects.empty()) m_kept = std::move(kept);
}

// Like the other queries here, the first call may run the waiting stages without a cancel
// callback, and may throw from them.
std::bitset<9> iTENG_DisplayListCore::ObjectClasses() const {
    std::bitset<9> out;
    object_classes_present(Built(), 9, out);
    return out;
}

void iTENG_DisplayListCore::ObjectProperties(int id, TPDF_ObjectProperties& out) const {
    object_description(Built(), id, out);
}

void iTENG_DisplayListCore::FlagObjects(const std::vector<int>& on, const std::vector<int>& off) const {
    // The off list is applied second, so for an id in both lists the off call comes last.
    flag_objects(Built(), on, true);
    flag_objects(Built(), off, false);
}

void iTENG_DisplayListCore::QueryObjects(const TPDF_ObjectProperties& filter, std::vector<int>& out) const {
    query_objects(Built(), filter, out);
}

void iTENG_DisplayListCore::QueryObjectsInRange(bool colour, bool type, bool overprint, bool keepTransparent,
                                                const TPDF_ObjectProperties& filter, std::vector<int>& out) const {
    query_objects_like(Built(), colour, type, overprint, keepTransparent, filter, out);
}

void iTENG_DisplayListCore::TrappableObjects(std::vector<int>& out) const { list_trappable_objects(Built(), out); }

bool iTENG_DisplayListCore::ObjectAtPoint(double x, double y, int& id) const {
    return object_at_point(Built(), x, y, id);
}
