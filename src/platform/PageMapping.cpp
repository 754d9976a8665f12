#include "PageMapping.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tarveno {

namespace {
// Below this a call costs about what the faults it saves do.
constexpr std::size_t kLeastBytes = std::size_t(64) << 10;
} // namespace

void MapPagesForWriting(void *block, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (!block || bytes < kLeastBytes)
        return;
    static const std::uintptr_t page = [] {
        const long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? std::uintptr_t(p) : std::uintptr_t(4096);
    }();
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    if (to > from)
        // An older kernel answers EINVAL, memory short ENOMEM: the pages
        // are then mapped as they are written.
        (void)madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace tarveno
