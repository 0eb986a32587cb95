// Fuzz target: FILT_ASCII85Decode over arbitrary bytes in arbitrary windows.
#include "FILT/FILT_ASCII85Decode.h"
#include "FILT_FuzzDrive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILT_FuzzRun(new FILT_ASCII85Decode, data, size, 4);
    return 0;
}
