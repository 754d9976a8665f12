#pragma once

#include "tarveno_export.h"
// Small blocks for the plan's many small objects (elements, their drawers
// and persistence objects): a plan of 100,000 rows has over a million of
// them, and the general heap adds a header and rounding to each. Blocks of
// one size are cut from 64 KiB slabs without a header and reused through a
// free list once released.
//
// A released block goes back to its size's free list, never to the system:
// the next plan loaded reuses it. Sizes above maxBlockSize, and every size
// in builds with the address sanitizer (so that it still sees each object),
// go to the general heap. Blocks of a size that is a multiple of 16 are
// aligned to 16, others to 8. Thread-safe.
//
// A class takes its objects from here with PMX_SMALL_BLOCKS in its body; the
// operators are inherited, and the sized delete of a virtual destructor
// hands back the size that was asked for.

#include <cstddef>

namespace pmxSmallBlocks {

constexpr std::size_t maxBlockSize = 512;

// A block of at least `size` bytes; throws std::bad_alloc.
TARVENO_EXPORT void *allocate(std::size_t size);
// `size` must be the size given to allocate.
TARVENO_EXPORT void release(void *block, std::size_t size) noexcept;

} // namespace pmxSmallBlocks

#define PMX_SMALL_BLOCKS                                                                                             \
    static void *operator new(std::size_t size) { return pmxSmallBlocks::allocate(size); }                          \
    static void operator delete(void *block, std::size_t size) noexcept { pmxSmallBlocks::release(block, size); }
