#pragma once
// The fuzz targets linked into the replay driver: each target's entry point
// is compiled under its own name (see fuzz/CMakeLists.txt).
#include <cstddef>
#include <cstdint>

struct VornFuzzTarget {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

extern const VornFuzzTarget kVornFuzzTargets[];
extern const std::size_t kVornFuzzTargetCount;
