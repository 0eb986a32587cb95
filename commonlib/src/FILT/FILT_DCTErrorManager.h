#pragma once
// The one place where the JPEG library's error exit is turned into a plain
// return value. The library reports a fatal error by calling the error
// manager's error_exit routine, which must not return; our routine jumps back
// to the guard below with longjmp. Only the library's own C frames and the
// small step functions handed to the guard (which hold no objects with
// destructors) lie between the jump point and the jump, so no C++ destructor
// is ever skipped; the caller turns a failed step into an exception after the
// guard has returned.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

struct FILT_DCTErrorManager {
    jpeg_error_mgr pub;  // first, so that cinfo->err points at the whole record
    std::jmp_buf jump;
    int armed;           // a guard is running
    int warningPending;  // warning holds a text not yet traced
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};

extern "C" {
typedef void (*FILT_DCTLibraryStep)(void* context);

// Sets the library's standard routines, then replaces error_exit,
// emit_message and output_message; returns the record for cinfo->err.
jpeg_error_mgr* FILT_DCTInitErrorManager(FILT_DCTErrorManager* manager);

// Runs step(context). Returns 1 when the step returned normally, 0 when the
// library (or FILT_DCTRaise) ended it with an error; the manager's message
// then holds the text.
int FILT_DCTRunGuarded(FILT_DCTErrorManager* manager, FILT_DCTLibraryStep step, void* context);

// Ends the running guarded step with an error of our own (called from
// library callbacks such as the progress monitor).
void FILT_DCTRaise(j_common_ptr cinfo, const char* text);
}
