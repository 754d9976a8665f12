#pragma once

#include "tarveno_export.h"
// Fresh memory mapped in one step.
//
// A block fresh from the system is mapped page by page as it is first
// written: one page fault for every 4 KiB. Under a hypervisor each fault
// costs tens of microseconds, so that filling a table of a few megabytes
// can cost more than the work it is for. Asking the system to map the
// whole block at once (Linux 5.14 and later) takes one call instead and
// saves the system's part of that cost (a hypervisor may still take its
// own at the first write of a page); elsewhere, and for blocks of a few
// pages, the calls do nothing. The contents stay what they were.

#include <cstddef>
#include <memory>
#include <vector>

namespace tarveno {

// Maps the pages that lie wholly inside [block, block + bytes) for writing,
// where the system can and the block is large enough to gain from it.
// Never fails: a page left out is mapped at its first write as ever.
TARVENO_EXPORT void MapPagesForWriting(void *block, std::size_t bytes) noexcept;

// Gives `v` room for `n` elements, the room taken fresh mapped in one step.
// The elements are kept (a move of them writes the new block anyway).
template <class T, class A>
void ReserveMapped(std::vector<T, A> &v, std::size_t n)
{
    if (v.capacity() >= n)
        return;
    v.reserve(n);
    MapPagesForWriting(v.data(), v.capacity() * sizeof(T));
}

// v.assign(n, value), any room it takes fresh mapped in one step.
template <class T, class A>
void AssignMapped(std::vector<T, A> &v, std::size_t n, const T &value)
{
    if (v.capacity() < n) {
        // Nothing to keep: the old block goes before the new one is taken.
        std::vector<T, A>().swap(v);
        ReserveMapped(v, n);
    }
    v.assign(n, value);
}

// An allocator whose blocks come mapped (MapPagesForWriting), for the
// scratch tables of a pass over a whole plan.
template <class T>
struct TMappedAllocator {
    using value_type = T;
    TMappedAllocator() noexcept = default;
    template <class U>
    TMappedAllocator(const TMappedAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n)
    {
        T *p = std::allocator<T>().allocate(n);
        MapPagesForWriting(p, n * sizeof(T));
        return p;
    }
    void deallocate(T *p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
    template <class U>
    bool operator==(const TMappedAllocator<U> &) const noexcept
    {
        return true;
    }
};

} // namespace tarveno
