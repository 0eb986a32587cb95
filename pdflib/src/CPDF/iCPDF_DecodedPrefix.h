#pragma once
// Reads the first bytes of a stream's decoded data, at most `limit` of them.
// Tables that need a known number of bytes (sample tables, Indexed lookups)
// read through this, so that a body longer than its table, or one that
// decodes to far more than it holds, is never decoded past the table.
#include <cstddef>
#include <string>

#include "GLOB/GLOB_StreamData.h"

std::string iCPDF_ReadDecodedPrefix(const GLOB_StreamData& data, std::size_t limit);
