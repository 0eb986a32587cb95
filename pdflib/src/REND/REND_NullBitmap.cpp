/*
 * Stores the size of a pixelless bitmap, counting negative sizes as zero.
 */
#include "REND/REND_NullBitmap.h"

#include <algorithm>

REND_NullBitmap::~REND_NullBitmap() = default;

void REND_NullBitmap::SetSize(std::int32_t width, std::int32_t height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
}
