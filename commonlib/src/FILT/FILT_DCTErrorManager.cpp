/*
 * Routes libjpeg errors through the record behind cinfo->err: init installs the callbacks, the
 * guard arms the jump target, and a fatal error leaves its text in the record and jumps back to
 * the guard. Warnings only leave a text and let the library go on.
 */
#include "FILT/FILT_DCTErrorManager.h"

#include <cstdlib>
#include <cstring>

namespace {

FILT_DCTErrorManager* Manager(j_common_ptr cinfo) {
    // The cast holds only for a cinfo->err set from FILT_DCTInitErrorManager, whose record has pub
    // as its first member.
    return reinterpret_cast<FILT_DCTErrorManager*>(cinfo->err);
}

extern "C" void ErrorExit(j_common_ptr cinfo) {
    FILT_DCTErrorManager* m = Manager(cinfo);
    (*cinfo->err->format_message)(cinfo, m->message);
    if (!m->armed) std::abort();  // every library call runs under a guard
    std::longjmp(m->jump, 1);
}

extern "C" void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages: the trace level stays 0
    FILT_DCTErrorManager* m = Manager(cinfo);
    // The first warning keeps its text; later ones only raise the count.
    if (cinfo->err->num_warnings == 0) {
        (*cinfo->err->format_message)(cinfo, m->warning);
        m->warningPending = 1;
    }
    cinfo->err->num_warnings++;
}

extern "C" void OutputMessage(j_common_ptr cinfo) {
    (*cinfo->err->format_message)(cinfo, Manager(cinfo)->message);
}

}  // namespace

extern "C" jpeg_error_mgr* FILT_DCTInitErrorManager(FILT_DCTErrorManager* manager) {
    jpeg_std_error(&manager->pub);
    manager->pub.error_exit = ErrorExit;
    manager->pub.emit_message = EmitMessage;
    manager->pub.output_message = OutputMessage;
    manager->armed = 0;
    manager->warningPending = 0;
    manager->message[0] = '\0';
    manager->warning[0] = '\0';
    return &manager->pub;
}

extern "C" int FILT_DCTRunGuarded(FILT_DCTErrorManager* manager, FILT_DCTLibraryStep step, void* context) {
    manager->armed = 1;
    // The direct call yields 0 and a longjmp yields 1. Both ways out clear armed, because the jump
    // target dies when this function returns.
    if (setjmp(manager->jump) != 0) {
        manager->armed = 0;
        return 0;
    }
    step(context);
    manager->armed = 0;
    return 1;
}

extern "C" void FILT_DCTRaise(j_common_ptr cinfo, const char* text) {
    FILT_DCTErrorManager* m = Manager(cinfo);
    std::strncpy(m->message, text, sizeof m->message - 1);
    // strncpy writes no terminator when text fills the limit.
    m->message[sizeof m->message - 1] = '\0';
    if (!m->armed) std::abort();
    std::longjmp(m->jump, 1);
}
