// The call arena's way to storage: its own room while it lasts, else the work allocator.
#include "TENG/TENG_CallArena.h"

#include "TENG/TENG_CodePlace.h"
#include "TENG/TENG_Positions.h"

TENG_SIMPLIFY_CODE void* TENG_CallArena::Allocate(TENG_CallArena* arena, std::size_t bytes) {
    if (arena)
        if (void* p = arena->Take(bytes)) return p;
    return TENG_WorkAllocator<unsigned char>().allocate(bytes);
}

TENG_SIMPLIFY_CODE void TENG_CallArena::Free(TENG_CallArena* arena, void* p, std::size_t bytes) noexcept {
    if (arena && arena->Owns(p))
        arena->Give(p, bytes);
    else
        TENG_WorkAllocator<unsigned char>().deallocate(static_cast<unsigned char*>(p), bytes);
}
