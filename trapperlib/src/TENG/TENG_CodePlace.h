#pragma once

// TENG_SIMPLIFY_CODE marks the functions one simplify_path call runs, so that
// they sit next to each other in the program instead of being spread over
// the whole engine. A first call in a fresh process then maps a few pages of
// code instead of one page per scattered function. Only placement changes;
// the code is the same.
//
// Where the build links with lld (TENG_CODE_ORDER), every function has a
// section of its own and the linker lays them out in the order of
// TENG_CodeOrder.txt: the code of a small call first and dense, with the
// template instances and pool lookups it reaches, then the code of larger
// inputs. Otherwise the marked functions share one section.
#if defined(TENG_CODE_ORDER)
#define TENG_SIMPLIFY_CODE
#elif defined(__GNUC__) && defined(__ELF__)
#define TENG_SIMPLIFY_CODE __attribute__((section("teng_simplify_text")))
#else
#define TENG_SIMPLIFY_CODE
#endif
