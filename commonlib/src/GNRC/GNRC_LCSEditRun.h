#pragma once
// One run of an edit script: kind 0 covers A[x] .. A[x + length - 1], which B
// lacks at position y + 1; kind 1 covers B[y] .. B[y + length - 1], inserted
// after A[x].
#include <cstdint>

struct GNRC_LCSEditRun {
    int32_t kind;
    int32_t x;
    int32_t y;
    int32_t length;

    bool operator==(const GNRC_LCSEditRun& o) const {
        return kind == o.kind && x == o.x && y == o.y && length == o.length;
    }
};
