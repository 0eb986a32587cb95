/*
 * Holds the process's single engine context in a function-local static pointer and answers
 * questions about the objects in it. Either create call builds the context through setup_context
 * and registers it, and a further create is refused until destroy has cleared the pointer. The two
 * listing functions classify objects through object_class_of, while object_description takes its
 * code from TENG_ObjectProperties and adjusts it.
 */
#include "TENG/TENG_PublicInterface.h"

#include <memory>

#include "CPDE/CPDE_Element.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_TraceSources.h"
#include "TENG/TENG_Trap.h"
#include "TPDF/TPDF_ElementTypes.h"
#include "TPDF/TPDF_ObjectProperties.h"

namespace {

TENG_Context*& Registry() {
    static TENG_Context* registered = nullptr;
    return registered;
}
}  // namespace

TENG_Context* TENG_RegisteredContext() { return Registry(); }

TENG_Context* TENG_CreateDisplayList(const double pageBox[4], const TENG_InkSetup& setup, CPDE_ElementParser& parser,
                                     GNRC_CancelCallback* cancel, bool deferArrangement,
                                     std::vector<CPDE_Element>* kept) {
    if (Registry()) GLIB_THROW(TENG_Exception, 1227005, "An initialized display list already exists.");
    std::unique_ptr<TENG_Context> made;
    setup_context(pageBox, setup, parser, made, cancel, deferArrangement, kept);
    // Registration waits until setup_context has returned: if that throws, the registry stays
    // empty and a later create can still succeed.
    Registry() = made.release();
    return Registry();
}

TENG_Context* TENG_CreateDisplayList(const double pageBox[4], const TENG_InkSetup& setup,
                                     const std::vector<CPDE_Element>& elements, GNRC_CancelCallback* cancel,
                                     bool deferArrangement) {
    if (Registry()) GLIB_THROW(TENG_Exception, 1227005, "An initialized display list already exists.");
    std::unique_ptr<TENG_Context> made;
    setup_context(pageBox, setup, elements, made, cancel, deferArrangement);
    Registry() = made.release();
    return Registry();
}

void TENG_DestroyDisplayList(TENG_Context* context) {
    if (!context) return;
    if (context != Registry()) GLIB_THROW(TENG_Exception, 1227001, "Invalid display list.");
    // Cleared before the memory goes, so TENG_RegisteredContext cannot hand out a context that is
    // being freed.
    Registry() = nullptr;
    free_context(*context);
    delete context;
}

// Flags outrank the type, and bit 2 outranks 0x50: flags 0x12 give class 1 and flags 0x40 give
// class 2, even for a type the switch would reject.
int object_class_of(const TENG_Object& o) {
    if (o.flags & 2) return 1;
    if (o.flags & 0x50) return 2;
    switch (o.type) {
        case 0:
            return 0;
        case 1:
        case 2:
        case 3:
            return 3;
        case 4:
            return 2;
        case 5:
            return 4;
        case 6:
            return 5;
        case 7:
            return 6;
        case 8:
            return 7;
        case 9:
            return 8;
        default: {
            GLIB_OStringStream os;
            os << "Unsupported type " << o.type;
            GLIB_Trace(GLIB_TRACE_FATAL, os.str().c_str(), TENG_kTraceSourcePublicInterface, __LINE__);
            throw GLIB_FatalException(L"");
        }
    }
}

void object_classes_present(TENG_Context& c, int n, std::bitset<9>& out) {
    std::bitset<9> wanted;
    for (int i = 0; i < n; ++i) wanted.set(static_cast<std::size_t>(i));
    out.reset();
    // Classes from n up are not recorded, so out can equal wanted and end the scan early. With n =
    // 4 it stops once classes 0 to 3 have been seen.
    for (int k = 1; k < c.objects.count && out != wanted; ++k) {
        const int cls = object_class_of(c.Obj(k));
        if (cls < n) out.set(static_cast<std::size_t>(cls));
    }
}

void list_trappable_objects(TENG_Context& c, std::vector<int>& out) {
    for (int k = 1; k < c.objects.count; ++k) {
        const int cls = object_class_of(c.Obj(k));
        // Leaves out classes 4 and 8. Ids are appended, not loop indices, and what out already
        // holds stays.
        if (cls <= 3 || (cls >= 5 && cls <= 7)) out.push_back(c.Obj(k).id);
    }
}

void object_description(TENG_Context& c, int id, TPDF_ObjectProperties& out) {
    int code = -1, stroked = 0, text = 0, transparentOnly = 0;
    bool hasColour = false;
    TENG_ColourEntries colour;
    if (!TENG_ObjectProperties(c, id, code, hasColour, colour, stroked, text, transparentOnly)) {
        out = TPDF_ObjectProperties(id, -1, false, {}, 0, -3, -3, {});
        return;
    }
    // Code 0 is split further, with text winning over stroke: an object with both set becomes 2.
    if (code == 0) code = text ? 2 : (stroked ? 1 : 0);
    int overprint = 0;
    if (hasColour) {
        for (const TENG_InkValue& e : colour)
            if (!e.InUse()) overprint = 1;
    } else {
        // Without a colour, every entry counts as in use at tint 0, so codes 3 and 5 assign no
        // role below, but code 8 still does.
        for (TENG_InkValue& e : colour) {
            e.tint = 0;
            e.flags |= TPDF_TrapInk::kInUse;
        }
    }
    for (TENG_InkValue& e : colour) {
        if (!e.InUse()) continue;
        if (code == 3 && e.tint > 1e-6) e.role = 1;
        if (code == 5 && e.tint > 1e-6) e.role = 3;
        if (code == 8) e.role = 2;
    }
    const int stored = transparentOnly ? 12 : code;
    // The trap part (screen and calibration) is unset: -3.
    out = TPDF_ObjectProperties(id, stored, hasColour, colour, overprint, -3, -3, {});
    // Code 12 has replaced the object's own code, so the kind derived from that code is set
    // separately, after the assignment that fills out.
    if (transparentOnly) out.SetEngineKind(TPDF_ElementKindOf(code));
}

void object_path_element(TENG_Context&, int, CPDE_Element& out) { out = CPDE_Element(); }
