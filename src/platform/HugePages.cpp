/*
 * Takes large blocks from aligned_alloc and the rest from malloc, so one free releases either.
 */
#include "HugePages.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tarveno {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}

void *HugePageAlloc(std::size_t bytes)
{
#ifdef __linux__
    if (bytes >= 2 * kHugePage) {
        // Rounded up to whole huge pages: 5 MiB becomes 6.
        bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        if (void *p = std::aligned_alloc(kHugePage, bytes)) {
            // Only advice: if refused, the block still works.
            madvise(p, bytes, MADV_HUGEPAGE);
            return p;
        }
        throw std::bad_alloc();
    }
#endif
    // malloc(0) may return null, which would pass for failure.
    if (void *p = std::malloc(bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}

void HugePageFree(void *block) noexcept
{
    std::free(block);
}

} // namespace tarveno
