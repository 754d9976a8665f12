#include "pmxSmallBlocks.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PMX_SMALL_BLOCKS_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PMX_SMALL_BLOCKS_OFF 1
#endif
#endif

namespace pmxSmallBlocks {

#ifndef PMX_SMALL_BLOCKS_OFF
namespace {

constexpr std::size_t granule = 8;
constexpr std::size_t slabSize = 64 * 1024;
constexpr std::size_t classCount = maxBlockSize / granule;

struct FreeBlock {
    FreeBlock *next;
};

struct SizeClass {
    FreeBlock *free = nullptr;
    char *cut = nullptr; // the rest of the newest slab
    char *end = nullptr;
};

struct Blocks {
    std::mutex lock;
    std::array<SizeClass, classCount> classes;
    // Never freed: blocks stay reusable for the process's life, and objects
    // released during static destruction still find their class.
    std::vector<void *> slabs;
};

Blocks &blocks()
{
    static Blocks *b = new Blocks;
    return *b;
}

std::size_t classOf(std::size_t size)
{
    return (size + granule - 1) / granule - 1;
}

} // namespace

void *allocate(std::size_t size)
{
    if (size == 0 || size > maxBlockSize)
        return ::operator new(size);
    const std::size_t c = classOf(size);
    const std::size_t blockSize = (c + 1) * granule;
    Blocks &b = blocks();
    std::lock_guard guard(b.lock);
    SizeClass &sc = b.classes[c];
    if (FreeBlock *f = sc.free) {
        sc.free = f->next;
        return f;
    }
    if (std::size_t(sc.end - sc.cut) < blockSize) {
        // A slab from the general heap is aligned to 16.
        b.slabs.push_back(nullptr);
        char *slab;
        try {
            slab = static_cast<char *>(::operator new(slabSize));
        } catch (...) {
            b.slabs.pop_back();
            throw;
        }
        b.slabs.back() = slab;
        sc.cut = slab;
        sc.end = slab + slabSize;
    }
    void *out = sc.cut;
    sc.cut += blockSize;
    return out;
}

void release(void *block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size == 0 || size > maxBlockSize) {
        ::operator delete(block);
        return;
    }
    Blocks &b = blocks();
    std::lock_guard guard(b.lock);
    SizeClass &sc = b.classes[classOf(size)];
    auto *f = static_cast<FreeBlock *>(block);
    f->next = sc.free;
    sc.free = f;
}

#else

void *allocate(std::size_t size)
{
    return ::operator new(size);
}

void release(void *block, std::size_t size) noexcept
{
    ::operator delete(block);
}

#endif

} // namespace pmxSmallBlocks
