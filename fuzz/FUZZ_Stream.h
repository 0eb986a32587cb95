#pragma once
// Reading a stream's decoded bytes as far as a limit, for fuzz targets that
// make or read streams whose filters run as they are read.
#include <cstddef>

#include "FILT/FILT_FilterBuffer.h"
#include "GLOB/GLOB_StreamData.h"

// Reads (and drops) at most limit decoded bytes of the stream; an error of
// the filters is thrown on after the read is closed.
inline void FUZZ_ReadStream(const GLOB_StreamData& s, std::size_t limit) {
    std::size_t total = 0;
    GLOB_StreamReadState r = s.OpenRead(0);
    try {
        while (total < limit) {
            FILT_FilterBuffer& b = s.Read(r);
            unsigned n = b.DataAvailable();
            if (n == 0) break;
            total += n;
            b.Consume(n);
        }
    } catch (...) {
        s.CloseRead(r);
        throw;
    }
    s.CloseRead(r);
}
