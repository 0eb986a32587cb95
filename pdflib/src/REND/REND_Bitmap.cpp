/*
 * Zeroes a bitmap through its virtual buffer accessors, skipping absent or empty buffers.
 */
#include "REND/REND_Bitmap.h"

#include <cstring>

REND_Bitmap::~REND_Bitmap() = default;

void REND_Bitmap::Clear() {
    unsigned char* data = Buffer();
    std::size_t size = BufferSize();
    if (data && size) std::memset(data, 0, size);
}
