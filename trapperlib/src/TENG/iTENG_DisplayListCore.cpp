#include "TENG/iTENG_DisplayListCore.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_Colours.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_TraceSources.h"
#include "TENG/TENG_Trap.h"
#include "TENG/TENG_TrapEntries.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_ObjectProperties.h"

namespace {

GLOB_Object ScratchCopy(const GLOB_Object& o) { return (o.IsNullHandle() || o.GetType() == 0) ? o : o.CopyToScratchDoc(); }
}  // namespace

iTENG_DisplayListCore::iTENG_DisplayListCore(const double box[4], const GLOB_Object& details, int mode, double limit)
    : pageBox{box[0], box[1], box[2], box[3]}, colorantDetails(ScratchCopy(details)), bitmapMode(mode),
      bitmapTimeLimit(limit) {}

iTENG_DisplayListCore::~iTENG_DisplayListCore() { DestroyContext(); }

void iTENG_DisplayListCore::DestroyContext() {
    TENG_Context* c = m_context;
    m_context = nullptr;
    try {
        TENG_DestroyDisplayList(c);
    } catch (const GLIB_Exception& ex) {
        GLIB_OStringStream os;
        os << "Exception destorying display list: " << ex.GetDeveloperMessageNarrow();
        GLIB_Trace(GLIB_TRACE_ERROR, os.str().c_str(), TENG_kTraceSourceDisplayListCore, __LINE__);
    }
}

void iTENG_DisplayListCore::Reinitialise(const double box[4], const GLOB_Object& details, int mode, double limit) {
    DestroyContext();
    for (int i = 0; i < 4; ++i) pageBox[i] = box[i];
    colorantDetails = ScratchCopy(details);
    bitmapMode = mode;
    bitmapTimeLimit = limit;
}

TENG_Context& iTENG_DisplayListCore::Built() const {
    if (!m_context) GLIB_THROW(TENG_Exception, 1227001, "Invalid display list.");
    return *m_context;
}

void iTENG_DisplayListCore::UpdateSettings(const GLOB_Object& details) {
    colorantDetails = ScratchCopy(details);
    if (!m_context) return;
    TENG_InkSetup setup;
    TPDF_FillEngineInkSetup(TPDF_ColorantDetails(colorantDetails), bitmapMode, bitmapTimeLimit, setup);
    update_ink_setup(*m_context, setup);
}

void iTENG_DisplayListCore::Build(CPDE_ElementParser& parser, GNRC_CancelCallback* cancel) {
    TENG_InkSetup setup;
    TPDF_FillEngineInkSetup(TPDF_ColorantDetails(colorantDetails), bitmapMode, bitmapTimeLimit, setup);
    m_context = TENG_CreateDisplayList(pageBox, setup, parser, cancel);
}

std::bitset<9> iTENG_DisplayListCore::ObjectClasses() const {
    std::bitset<9> out;
    object_classes_present(Built(), 9, out);
    return out;
}

void iTENG_DisplayListCore::ObjectProperties(int id, TPDF_ObjectProperties& out) const {
    object_description(Built(), id, out);
}

void iTENG_DisplayListCore::FlagObjects(const std::vector<int>& on, const std::vector<int>& off) const {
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

void iTENG_DisplayListCore::BorderColours(const TPDF_BoundaryID& id, TENG_ColourEntries& a, TENG_ColourEntries& b,
                                          bool decide) const {
    border_colours(Built(), id, a, b, decide);
}

bool iTENG_DisplayListCore::FindLikeBorders(const TPDF_BoundaryID& id, bool allInks,
                                            std::vector<TPDF_BoundaryID>* trapped,
                                            std::vector<TPDF_BoundaryID>* untrapped) const {
    find_like_borders(Built(), id, allInks, trapped, untrapped);
    return (trapped && !trapped->empty()) || (untrapped && !untrapped->empty());
}

void iTENG_DisplayListCore::TrappableObjects(std::vector<int>& out) const { list_trappable_objects(Built(), out); }

bool iTENG_DisplayListCore::ObjectAtPoint(double x, double y, int& id) const {
    return object_at_point(Built(), x, y, id);
}

int iTENG_DisplayListCore::TrapNewBordersExcept(const TPDF_TrappingParameters& parameters,
                                                const std::vector<TPDF_BoundaryID>& except,
                                                CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel) {
    TENG_Context& c = Built();
    TENG_TrapParams p;
    TPDF_FillEngineTrapParams(TPDF_ColorantDetails(colorantDetails), parameters, p);
    return TENG_TrapNewBordersExcept(c, p, except, writer, cancel);
}

bool iTENG_DisplayListCore::TrapFromPath(double maxDistance, const GRPH_Path& path, const double box[4],
                                         const TENG_TrapParams& record, CPDE_ElementWriter& writer,
                                         GNRC_CancelCallback* cancel) {
    return TENG_TrapFromPath(Built(), maxDistance, path, box, record, writer, cancel);
}

int iTENG_DisplayListCore::TrapWithRecord(const TENG_TrapParams& record, CPDE_ElementWriter& writer,
                                          GNRC_CancelCallback* cancel) {
    TENG_Context& c = Built();
    TENG_TrapParams converted;
    TPDF_ConvertEngineTrapRecord(TPDF_ColorantDetails(colorantDetails), record, converted);
    return TENG_TrapWithRecord(c, converted, writer, cancel);
}
