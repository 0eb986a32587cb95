#pragma once
// Brings the pages that the C library's heap has taken from the system but
// not yet handed out into memory in one call, instead of one page fault at a
// time as the allocator later writes into them. A first touch of a fresh
// page costs a trap into the kernel for every 4 KB; asking the kernel to
// fill a range does the same work without the traps, in about half the
// time. Nothing that the heap holds is read or changed: the pages are only
// made present, with the zeros they would have had.
//
// Code that grows the heap steadily in small blocks (an element parser that
// keeps what it reads) calls GLIB_WarmHeapTop now and then, e.g. once per
// element: while the heap's end has not moved it costs a comparison; when it
// has, the part between the end last seen and the new end is filled. Where
// the system does not offer this, or the heap does not grow at its end (an
// allocator of another kind), it does nothing.
#include <cstddef>

// Fills the heap's pages from the end last seen to its present end; returns
// the number of bytes asked for (0 when the end has not moved on).
std::size_t GLIB_WarmHeapTop();
