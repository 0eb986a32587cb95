/*
 * Runs one zlib step between two filter windows and reports the counts, leaving the caller to
 * judge the result code. Consumed and produced bytes are booked whatever that code is.
 */
#include "FILT/iFILT_Zlib.h"

#include "FILT/FILT_FilterBuffer.h"

iFILT_ZlibStep iFILT_RunZlib(z_stream& stream, int (*call)(z_streamp, int), FILT_FilterBuffer& in,
                             FILT_FilterBuffer& out) {
    iFILT_ZlibStep step;
    step.flush = in.IsEndOfData() && in.DataAvailable() == 0 ? Z_FINISH : Z_NO_FLUSH;
    step.availIn = in.DataAvailable();
    step.availOut = out.SpaceRemaining();
    stream.next_in = in.GetReadPosition();
    stream.avail_in = step.availIn;
    stream.next_out = out.GetWritePosition();
    stream.avail_out = step.availOut;
    step.result = call(&stream, step.flush);
    // zlib lowers avail_in by what it used: 100 offered and 30 left means 70 to consume.
    const unsigned taken = step.availIn - stream.avail_in;
    step.written = step.availOut - stream.avail_out;
    stream.next_in = nullptr;
    stream.next_out = nullptr;
    if (taken) in.Consume(taken);
    if (step.written) out.Produce(step.written);
    return step;
}
