#pragma once

// TENG_SIMPLIFY_CODE places a function in one section of its own, so that the
// functions one simplify_path call runs sit next to each other in the program
// instead of being spread over the whole engine. A first call in a fresh
// process then maps a few pages of code instead of one page per scattered
// function. Only placement changes; the code is the same.
#if defined(__GNUC__) && defined(__ELF__)
#define TENG_SIMPLIFY_CODE __attribute__((section("teng_simplify_text")))
#else
#define TENG_SIMPLIFY_CODE
#endif
