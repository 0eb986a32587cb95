/*
 * Computes a CRC four bits at a time with a 16-entry table, needing two lookups per byte.
 */
#include "GNRC/GNRC_Crc16.h"

namespace {
// The register update for one 4-bit step of the reflected polynomial 0xA001.
const std::uint16_t kNibbleTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                        0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
}  // namespace

std::uint16_t GNRC_Crc16(std::uint16_t value, const void* bytes, std::size_t length) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    unsigned v = value;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned b = p[i];
        // The low half goes first, as the polynomial is reflected. From 0, byte 0x01 gives 0xCC01
        // here and 0xC0C1 after the next line.
        v = (v >> 4) ^ kNibbleTable[(v ^ b) & 0xF];
        v = (v >> 4) ^ kNibbleTable[(v ^ (b >> 4)) & 0xF];
    }
    return static_cast<std::uint16_t>(v);
}
