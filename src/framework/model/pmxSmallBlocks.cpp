#include "pmxSmallBlocks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#define PMX_SMALL_BLOCKS_MMAP 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define PMX_SMALL_BLOCKS_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PMX_SMALL_BLOCKS_OFF 1
#endif
#endif

namespace pmxSmallBlocks {

namespace {

constexpr std::size_t granule = 8;
// A slab is aligned to its size, so a block finds its slab's head, and
// through it its pool, by clearing the low bits of its address.
constexpr std::size_t slabSize = 64 * 1024;
// The head keeps the blocks after it aligned to 16.
constexpr std::size_t headSize = 16;
constexpr std::size_t classCount = maxBlockSize / granule;

std::atomic<std::size_t> gHeld{0};

} // namespace

struct FreeBlock {
    FreeBlock *next;
};

struct SizeClass {
    FreeBlock *free = nullptr;
    char *cut = nullptr; // the rest of the newest slab
    char *end = nullptr;
};

struct PoolState {
    std::mutex lock;
    std::array<SizeClass, classCount> classes;
    std::vector<char *> slabs;
    std::size_t out = 0;
    // False once the owner let the pool go: the last block back frees it.
    bool owned = true;
};

namespace {

struct SlabHead {
    PoolState *pool;
};
static_assert(sizeof(SlabHead) <= headSize);

thread_local PoolState *tCurrent = nullptr;

// Never freed: its blocks stay reusable for the process's life, and
// objects released during static destruction still find their class.
PoolState &processPool()
{
    static PoolState *p = new PoolState;
    return *p;
}

char *newSlab()
{
#ifdef PMX_SMALL_BLOCKS_MMAP
    // Mapped twice the size, then cut to the aligned slab inside: the
    // system takes the pages back as soon as the slab is unmapped, whatever
    // the general heap does with its own.
    void *raw = mmap(nullptr, 2 * slabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t slab = (start + slabSize - 1) & ~std::uintptr_t(slabSize - 1);
    if (slab > start)
        munmap(raw, slab - start);
    const std::uintptr_t tail = start + 2 * slabSize - (slab + slabSize);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(slab + slabSize), tail);
    return reinterpret_cast<char *>(slab);
#else
    return static_cast<char *>(::operator new(slabSize, std::align_val_t(slabSize)));
#endif
}

void freeSlab(char *slab) noexcept
{
#ifdef PMX_SMALL_BLOCKS_MMAP
    munmap(slab, slabSize);
#else
    ::operator delete(slab, std::align_val_t(slabSize));
#endif
}

// Called once the pool is let go and no block of it is out.
void destroy(PoolState *p) noexcept
{
    for (char *slab : p->slabs)
        freeSlab(slab);
    gHeld -= p->slabs.size() * slabSize;
    delete p;
}

std::size_t classOf(std::size_t size)
{
    return (size + granule - 1) / granule - 1;
}

} // namespace

#ifndef PMX_SMALL_BLOCKS_OFF

void *allocate(std::size_t size)
{
    if (size == 0 || size > maxBlockSize)
        return ::operator new(size);
    const std::size_t c = classOf(size);
    const std::size_t blockSize = (c + 1) * granule;
    PoolState &p = tCurrent ? *tCurrent : processPool();
    std::lock_guard guard(p.lock);
    SizeClass &sc = p.classes[c];
    if (FreeBlock *f = sc.free) {
        sc.free = f->next;
        ++p.out;
        return f;
    }
    if (std::size_t(sc.end - sc.cut) < blockSize) {
        p.slabs.reserve(p.slabs.size() + 1);
        char *slab = newSlab();
        p.slabs.push_back(slab);
        if (&p != &processPool())
            gHeld += slabSize;
        ::new (static_cast<void *>(slab)) SlabHead{&p};
        sc.cut = slab + headSize;
        sc.end = slab + slabSize;
    }
    void *out = sc.cut;
    sc.cut += blockSize;
    ++p.out;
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
    const auto slab = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(slabSize - 1);
    PoolState *p = reinterpret_cast<SlabHead *>(slab)->pool;
    bool last = false;
    {
        std::lock_guard guard(p->lock);
        SizeClass &sc = p->classes[classOf(size)];
        auto *f = static_cast<FreeBlock *>(block);
        f->next = sc.free;
        sc.free = f;
        --p->out;
        last = !p->owned && p->out == 0;
    }
    if (last)
        destroy(p);
}

#else

void *allocate(std::size_t size)
{
    return ::operator new(size);
}

void release(void *block, std::size_t) noexcept
{
    ::operator delete(block);
}

#endif

bool pooling() noexcept
{
#ifdef PMX_SMALL_BLOCKS_OFF
    return false;
#else
    return true;
#endif
}

std::size_t heldBytes() noexcept
{
    return gHeld.load();
}

Pool::Pool() : FState(new PoolState) {}

Pool::~Pool()
{
    bool none = false;
    {
        std::lock_guard guard(FState->lock);
        FState->owned = false;
        none = FState->out == 0;
    }
    if (none)
        destroy(FState);
}

std::size_t Pool::heldBytes() const noexcept
{
    std::lock_guard guard(FState->lock);
    return FState->slabs.size() * slabSize;
}

std::size_t Pool::blocksOut() const noexcept
{
    std::lock_guard guard(FState->lock);
    return FState->out;
}

Scope::Scope(Pool &pool) noexcept : FPrevious(tCurrent)
{
    tCurrent = pool.FState;
}

Scope::~Scope()
{
    tCurrent = FPrevious;
}

} // namespace pmxSmallBlocks
