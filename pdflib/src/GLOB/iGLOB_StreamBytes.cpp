/*
 * Compares two stream bodies by reading both in step, without loading either as a whole.
 */
#include "GLOB/iGLOB_StreamBytes.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "GLOB/GLOB_StreamData.h"

bool iGLOB_SameBytes(const GLOB_StreamData& a, const GLOB_StreamData& b, int mode) {
    // Opened outside the try: if this fails, there is nothing to close yet. The second read is
    // opened inside, so that its failure still closes the first.
    GLOB_StreamReadState sa = a.OpenRead(mode);
    GLOB_StreamReadState sb;
    bool equal = true;
    try {
        sb = b.OpenRead(mode);
        for (;;) {
            FILT_FilterBuffer& ba = a.Read(sa);
            FILT_FilterBuffer& bb = b.Read(sb);
            unsigned na = ba.DataAvailable(), nb = bb.DataAvailable();
            if (na == 0 || nb == 0) {
                // Read hands back an empty buffer only at end of data.
                equal = na == 0 && nb == 0 && ba.IsEndOfData() && bb.IsEndOfData();
                break;
            }
            // The two readers may deliver blocks of different sizes. With 4096 and 1000 bytes,
            // 1000 are compared and consumed on both sides, and the other 3096 wait for the next
            // round.
            unsigned n = std::min(na, nb);
            if (std::memcmp(ba.GetReadPosition(), bb.GetReadPosition(), n) != 0) {
                equal = false;
                break;
            }
            ba.Consume(n);
            bb.Consume(n);
        }
    } catch (...) {
        a.CloseRead(sa);
        if (sb) b.CloseRead(sb);
        throw;
    }
    a.CloseRead(sa);
    b.CloseRead(sb);
    return equal;
}
