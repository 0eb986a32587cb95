/*
 * Supplies the pixel sizes and the conversion that the base class's ProcessBytes loop needs to
 * turn sample bytes into doubles. A pixel of k components takes k bytes in and 8k bytes out, so an
 * RGB pixel grows from 3 bytes to 24.
 */
#include "PDFU/PDFU_DecodeArrayDecodeFilt.h"

#include <cstring>

PDFU_DecodeArrayDecodeFilt::PDFU_DecodeArrayDecodeFilt(const CPDF_DecodeArray& decode, int bitsPerComponent)
    : PDFU_DecodeArrayFilter(decode, bitsPerComponent) {
    // The base class starts both tuple buffers at size 1 because it cannot call its pure virtual
    // size methods while it is being constructed; the real sizes are set here, before any data
    // flows.
    m_reader.SetTupleSize(InputPixelSize(m_decode));
    m_writer.SetTupleSize(OutputPixelSize(m_decode));
}

unsigned PDFU_DecodeArrayDecodeFilt::InputPixelSize(const CPDF_DecodeArray& decode) const {
    return static_cast<unsigned>(decode.NumPairs());
}

unsigned PDFU_DecodeArrayDecodeFilt::OutputPixelSize(const CPDF_DecodeArray& decode) const {
    return static_cast<unsigned>(sizeof(double)) * static_cast<unsigned>(decode.NumPairs());
}

void PDFU_DecodeArrayDecodeFilt::ConvertPixels(const unsigned char* in, unsigned char* out,
                                               const CPDF_DecodeArray& decode, int bitsPerComponent,
                                               unsigned count) {
    // The output window has no alignment guarantee: values are built in an
    // aligned buffer and copied out.
    const int k = decode.NumPairs();
    double values[64];
    // As many whole pixels as fit into 64 values: k = 3 gives 21 pixels, or 63 values.
    unsigned batch = k > 0 ? static_cast<unsigned>(64 / k) : count;
    if (batch == 0) batch = 1;
    while (count > 0) {
        unsigned n = std::min(count, batch);
        // A pixel too wide for the buffer is decoded one component at a time, with no use of
        // values.
        if (k > 64) {
            n = 1;
            for (int i = 0; i < k; ++i) {
                double v = decode.Decode(i, in[i], bitsPerComponent);
                std::memcpy(out + sizeof(double) * static_cast<size_t>(i), &v, sizeof v);
            }
        } else {
            decode.DecodeBytes(in, values, bitsPerComponent, static_cast<int>(n));
            std::memcpy(out, values, sizeof(double) * static_cast<size_t>(k) * n);
        }
        in += static_cast<size_t>(k) * n;
        out += sizeof(double) * static_cast<size_t>(k) * n;
        count -= n;
    }
}
