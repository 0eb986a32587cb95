// Fuzz target: FILT_PredictDecode with parameters taken from the input.
#include "FILT/FILT_PredictDecode.h"
#include "FILT_FuzzDrive.h"

// Bytes 0 to 3 set the decoder's parameters and the rest is the data it decodes; shorter inputs
// are dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static const int predictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 0, 3, 16, -1};
    static const int bits[] = {1, 2, 4, 8, 16, 0, 3, 32};
    auto* f = new FILT_PredictDecode;
    f->predictor = predictors[data[0] % 12];
    // Byte 0 serves twice: for 0x4A, 74 % 12 picks predictor 10 and 74 >> 4 picks 16 bits.
    f->bitsPerComponent = bits[(data[0] >> 4) % 8];
    f->columns = data[1] == 255 ? 0x7FFFFFFF : data[1];
    f->colors = data[2] % 9 == 8 ? (1 << 28) : data[2] % 9;
    f->rowTag = data[3];
    FILT_FuzzRun(f, data + 4, size - 4, 1);
    return 0;
}
