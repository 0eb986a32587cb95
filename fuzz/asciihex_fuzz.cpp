// Fuzz target: FILT_ASCIIHexDecode over arbitrary bytes in arbitrary windows.
#include "FILT/FILT_ASCIIHexDecode.h"
#include "FILT_FuzzDrive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILT_FuzzRun(new FILT_ASCIIHexDecode, data, size, 1);
    return 0;
}
