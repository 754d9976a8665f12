#pragma once

#include "tarveno_export.h"
// Memory for large tables, in huge pages where the system grants them.
//
// A table of a million entries probed at random (the index of a plan's
// sections, of its loaded ids) misses the processor's cache of page
// mappings on nearly every probe when it lies in small pages, and under a
// hypervisor each such miss costs more than the probe itself. Blocks of
// 4 MiB and more are therefore aligned to 2 MiB and marked for huge pages
// (Linux); smaller ones come from the general heap. Filling fresh memory
// also takes one page fault per 2 MiB instead of per 4 KiB.

#include <cstddef>
#include <new>

namespace tarveno {

// A block of at least `bytes` bytes, aligned to 16; throws std::bad_alloc.
TARVENO_EXPORT void *HugePageAlloc(std::size_t bytes);
// Frees a block from HugePageAlloc (null is ignored).
TARVENO_EXPORT void HugePageFree(void *block) noexcept;

// An allocator over HugePageAlloc, for the containers of large tables.
template <class T>
struct THugePageAllocator {
    using value_type = T;
    THugePageAllocator() noexcept = default;
    template <class U>
    THugePageAllocator(const THugePageAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n)
    {
        static_assert(alignof(T) <= 16);
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(HugePageAlloc(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t) noexcept { HugePageFree(p); }
    template <class U>
    bool operator==(const THugePageAllocator<U> &) const noexcept
    {
        return true;
    }
};

} // namespace tarveno
