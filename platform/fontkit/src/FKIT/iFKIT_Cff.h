#pragma once
// Reads the naming data of a CFF font program: its String INDEX and the SID
// of each glyph from its charset. Damaged data gives no strings and no SIDs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct iFKIT_CffNames {
    bool cidKeyed = false;
    std::vector<std::string> strings;  // string i has SID 391 + i
    std::vector<std::int32_t> sids;    // per glyph; empty when unknown

    void Read(const unsigned char* data, std::size_t length);
};
