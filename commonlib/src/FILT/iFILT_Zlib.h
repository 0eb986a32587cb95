#pragma once
// One zlib call over a filter's input and output windows, shared by the
// Flate decoder and encoder.
#include <zlib.h>

class FILT_FilterBuffer;

struct iFILT_ZlibStep {
    int result;          // what zlib returned
    int flush;           // Z_FINISH once the input is at end of data and empty, else Z_NO_FLUSH
    unsigned availIn;    // input bytes offered
    unsigned availOut;   // output room offered
    unsigned written;    // output bytes produced
};

// Points the stream at the windows, runs `call` (inflate or deflate) once,
// consumes what zlib took and produces what it wrote. The stream keeps no
// pointer into either window afterwards.
iFILT_ZlibStep iFILT_RunZlib(z_stream& stream, int (*call)(z_streamp, int), FILT_FilterBuffer& in,
                             FILT_FilterBuffer& out);
