/*
 * Opens a read of its own, gathers pieces until the limit or the end of the data, and closes the
 * read whether or not reading fails.
 */
#include "CPDF/iCPDF_DecodedPrefix.h"

#include <algorithm>

#include "FILT/FILT_FilterBuffer.h"

std::string iCPDF_ReadDecodedPrefix(const GLOB_StreamData& data, std::size_t limit) {
    std::string result;
    if (limit == 0) return result;
    GLOB_StreamReadState state = data.OpenRead(0);
    try {
        while (result.size() < limit) {
            FILT_FilterBuffer& buf = data.Read(state);
            std::size_t n = std::min<std::size_t>(buf.DataAvailable(), limit - result.size());
            // Data that ends early gives a shorter string and no error.
            if (n == 0) break;
            result.append(reinterpret_cast<const char*>(buf.GetReadPosition()), n);
            buf.Consume(static_cast<unsigned>(n));
        }
    } catch (...) {
        data.CloseRead(state);
        throw;
    }
    data.CloseRead(state);
    return result;
}
