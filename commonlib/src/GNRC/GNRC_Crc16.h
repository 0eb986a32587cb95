#pragma once
// CRC-16/ARC (reflected polynomial 0xA001), continued from a running value.
// No initial value or final XOR of its own: callers start with 0.
#include <cstddef>
#include <cstdint>

std::uint16_t GNRC_Crc16(std::uint16_t value, const void* bytes, std::size_t length);
