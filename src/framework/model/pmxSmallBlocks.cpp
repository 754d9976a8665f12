#include "pmxSmallBlocks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <future>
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
// Slabs are cut from chunks the system maps: a pool's first chunk holds one
// slab, and each next one twice the last, up to maxChunk. A small plan then
// holds little, and a large one maps a few hundred chunks, not a slab at a
// time: each unmapping in a threaded process interrupts every core it ran
// on to flush the mappings cached there. Chunks of hugeSize are aligned to
// it and asked for in huge pages, so filling them takes one page fault in
// 512. No larger: while a pool grows, its newest chunk and the one filled
// ahead (see takeChunk) are in memory before their blocks are, and at the
// end of a load that is up to two chunks past what the plan holds.
constexpr std::size_t hugeSize = std::size_t(2) << 20;
constexpr std::size_t maxChunk = hugeSize;
constexpr std::size_t classCount = maxBlockSize / granule;
// A thread inside a scope takes blocks of a size in batches that double
// from one to this many while it stays in the pool (a scope opened to make
// one object takes no more than it uses), and keeps up to twice as many it
// released before giving half back.
constexpr std::uint32_t batch = 32;
[[maybe_unused]] constexpr std::uint32_t keepLimit = 2 * batch;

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

struct Chunk {
    char *at;
    std::size_t bytes;
};

struct PoolState {
    std::mutex lock;
    std::array<SizeClass, classCount> classes;
    std::vector<Chunk> chunks;
    char *nextSlab = nullptr; // the slabs of the newest chunk not cut yet
    char *chunkEnd = nullptr;
    std::size_t held = 0; // bytes of the chunks
    std::size_t out = 0;
    // False once the owner let the pool go: the last block back frees it.
    bool owned = true;
    // Set while a scope on the thread that let the pool go keeps it alive.
    bool kept = false;
    // A chunk of maxChunk being mapped and filled ahead, counted in held.
    std::future<Chunk> spare;
    // Chunks taken since a thread last came into the pool from outside it.
    unsigned takenInVisit = 0;
    // A chunk was taken since the untouched pages were last given back.
    bool grown = false;
};

namespace {

struct SlabHead {
    PoolState *pool;
};
static_assert(sizeof(SlabHead) <= headSize);

// Blocks of one size a thread keeps: a list, its last link, its length,
// and the size of the last batch taken while in the pool numbered `visit`.
struct KeptClass {
    FreeBlock *head = nullptr;
    FreeBlock *tail = nullptr; // valid while head is not null
    std::uint32_t count = 0;
    std::uint32_t lastBatch = 1; // never 0
    std::uint32_t visit = 0;
};

// What a thread keeps of the pool of its innermost scope. Trivially
// destructible, so reaching it needs no guard: it holds nothing once the
// thread's last scope ended, which is before the thread does.
struct ThreadCache {
    PoolState *pool = nullptr; // of the innermost scope; null outside all
    Scope *innermost = nullptr;
    std::size_t count = 0; // blocks kept, of every size
    std::uint32_t visit = 0; // counts the times the thread entered a pool
    std::array<KeptClass, classCount> classes{};
};

thread_local ThreadCache tCache;

// Never freed: its blocks stay reusable for the process's life, and
// objects released during static destruction still find their class.
PoolState &processPool()
{
    static PoolState *p = new PoolState;
    return *p;
}

Chunk mapChunk(std::size_t bytes)
{
    const std::size_t align = bytes >= hugeSize ? hugeSize : slabSize;
#ifdef PMX_SMALL_BLOCKS_MMAP
    // Mapped larger, then cut to the aligned chunk inside: the system takes
    // the pages back as soon as the chunk is unmapped, whatever the general
    // heap does with its own.
    const std::size_t mapped = bytes + align;
    void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t chunk = (start + align - 1) & ~std::uintptr_t(align - 1);
    if (chunk > start)
        munmap(raw, chunk - start);
    const std::uintptr_t tail = start + mapped - (chunk + bytes);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(chunk + bytes), tail);
#ifdef MADV_HUGEPAGE
    if (bytes >= hugeSize)
        madvise(reinterpret_cast<void *>(chunk), bytes, MADV_HUGEPAGE);
#endif
    return Chunk{reinterpret_cast<char *>(chunk), bytes};
#else
    return Chunk{static_cast<char *>(::operator new(bytes, std::align_val_t(align))), bytes};
#endif
}

void unmapChunk(const Chunk &c) noexcept
{
#ifdef PMX_SMALL_BLOCKS_MMAP
    munmap(c.at, c.bytes);
#else
    ::operator delete(c.at, std::align_val_t(c.bytes >= hugeSize ? hugeSize : slabSize));
#endif
}

void countHeld(PoolState &p, std::ptrdiff_t bytes)
{
    p.held += std::size_t(bytes);
    if (&p != &processPool())
        gHeld += std::size_t(bytes);
}

// Touches each page of `c`, so that the system maps and zeroes it now.
void fill(const Chunk &c) noexcept
{
    for (std::size_t i = 0; i < c.bytes; i += 4096)
        static_cast<volatile char *>(c.at)[i] = 0;
}

// The system zeroes a page the first time it is touched, and on a virtual
// machine that first touch is slow: a large plan's load spent about a sixth
// of its time there. So a pool that takes a second chunk of maxChunk while a
// thread stays in it (a load, not an edit) has the next one mapped and
// filled on a worker thread meanwhile, and hands that one out next. The
// thread leaving the pool gives back a spare not taken.
//
// A new chunk of `bytes` for `p`, whose lock is held, counted in held: the
// spare when there is one.
Chunk takeChunk(PoolState &p, std::size_t bytes)
{
    Chunk c{};
    if (p.spare.valid()) {
        try {
            c = p.spare.get();
        } catch (...) {
            countHeld(p, -std::ptrdiff_t(maxChunk)); // the worker could not map it
        }
    }
    if (!c.at) {
        c = mapChunk(bytes);
        countHeld(p, std::ptrdiff_t(c.bytes));
    }
    if (bytes == maxChunk && ++p.takenInVisit >= 2 && &p != &processPool()) {
        try {
            p.spare = std::async(std::launch::async, [] {
                const Chunk s = mapChunk(maxChunk);
                fill(s);
                return s;
            });
            countHeld(p, std::ptrdiff_t(maxChunk));
        } catch (const std::exception &) {
            // No thread to spare: the next chunk is mapped when it is needed.
        }
    }
    return c;
}

// Gives the system the pages of [from, to) back: they read as zeroes when
// next touched. Mapped by huge pages, or filled ahead, the untouched slabs of
// the newest chunk and the uncut rest of each size's slab are resident
// though nothing lies there: up to a chunk, a tenth of a small plan.
void giveBackPages([[maybe_unused]] char *from, [[maybe_unused]] char *to) noexcept
{
#if defined(PMX_SMALL_BLOCKS_MMAP) && defined(MADV_DONTNEED)
    constexpr std::uintptr_t page = 4096;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
#endif
}

// Gives back the pages of `p`, whose lock is held, that no block lies in,
// once it grew: a load leaves them behind.
void giveBackUntouched(PoolState &p) noexcept
{
    if (!p.grown)
        return;
    p.grown = false;
    giveBackPages(p.nextSlab, p.chunkEnd);
    for (SizeClass &sc : p.classes)
        giveBackPages(sc.cut, sc.end);
}

// Gives back the spare of `p`, whose lock is not held, if there is one, and
// the pages no block lies in.
void dropSpare(PoolState &p) noexcept
{
    std::future<Chunk> spare;
    {
        std::lock_guard guard(p.lock);
        spare = std::move(p.spare);
        p.takenInVisit = 0;
        giveBackUntouched(p);
    }
    if (!spare.valid())
        return;
    try {
        unmapChunk(spare.get());
    } catch (...) {
    }
    std::lock_guard guard(p.lock);
    countHeld(p, -std::ptrdiff_t(maxChunk));
}

// A slab for `p`, whose lock is held.
char *newSlab(PoolState &p)
{
    if (p.nextSlab == p.chunkEnd) {
        const std::size_t bytes = p.chunks.empty() ? slabSize : std::min(p.chunks.back().bytes * 2, maxChunk);
        p.chunks.reserve(p.chunks.size() + 1);
        const Chunk c = takeChunk(p, bytes);
        p.chunks.push_back(c);
        p.nextSlab = c.at;
        p.chunkEnd = c.at + c.bytes;
        p.grown = true;
    }
    char *slab = p.nextSlab;
    p.nextSlab += slabSize;
    return slab;
}

// Gives class `sc` of `p`, whose lock is held, a new slab to cut from.
[[maybe_unused]] void startSlab(PoolState &p, SizeClass &sc)
{
    char *slab = newSlab(p);
    ::new (static_cast<void *>(slab)) SlabHead{&p};
    sc.cut = slab + headSize;
    sc.end = slab + slabSize;
}

// Called once the pool is let go and no block of it is out.
void destroy(PoolState *p) noexcept
{
    if (p->spare.valid()) {
        try {
            unmapChunk(p->spare.get());
        } catch (...) {
        }
    }
    for (const Chunk &c : p->chunks)
        unmapChunk(c);
    gHeld -= p->held;
    delete p;
}

// (maybe_unused: the builds that take every block from the general heap
// cut no slabs.)
[[maybe_unused]] std::size_t classOf(std::size_t size)
{
    return (size + granule - 1) / granule - 1;
}

// Whether `p`, whose lock is held, is to be freed now.
bool finished(const PoolState &p)
{
    return !p.owned && !p.kept && p.out == 0;
}

// Puts the list first..last of `count` blocks of class `c` back on the free
// list of `p`, whose lock is held.
void giveBackLocked(PoolState &p, std::size_t c, FreeBlock *first, FreeBlock *last, std::size_t count)
{
    SizeClass &sc = p.classes[c];
    last->next = sc.free;
    sc.free = first;
    p.out -= count;
}

// Hands every block the thread keeps back to its pool.
void flush(ThreadCache &t) noexcept
{
    if (t.count == 0)
        return;
    PoolState *p = t.pool;
    bool last = false;
    {
        std::lock_guard guard(p->lock);
        for (std::size_t c = 0; c < classCount; ++c) {
            KeptClass &k = t.classes[c];
            if (k.head)
                giveBackLocked(*p, c, k.head, k.tail, k.count);
            k.head = k.tail = nullptr;
            k.count = 0;
        }
        last = finished(*p);
    }
    t.count = 0;
    if (last)
        destroy(p);
}

// Makes `pool` the pool the thread's allocations come from.
void bind(ThreadCache &t, PoolState *pool) noexcept
{
    if (t.pool == pool)
        return;
    if (t.pool)
        dropSpare(*t.pool);
    flush(t);
    t.pool = pool;
    ++t.visit;
}

#ifndef PMX_SMALL_BLOCKS_OFF

// Takes a batch of blocks of class `c` from the thread's pool into the
// thread's empty list of them.
void refill(ThreadCache &t, std::size_t c)
{
    PoolState &p = *t.pool;
    KeptClass &k = t.classes[c];
    const std::size_t blockSize = (c + 1) * granule;
    const std::uint32_t want = k.visit == t.visit ? std::min(2 * k.lastBatch, batch) : 1;
    std::lock_guard guard(p.lock);
    SizeClass &sc = p.classes[c];
    std::uint32_t n = 0;
    FreeBlock *head = nullptr, *tail = nullptr;
    // Reused blocks first, then the rest of the newest slab.
    if (sc.free) {
        head = tail = sc.free;
        for (n = 1; n < want && tail->next; ++n)
            tail = tail->next;
        sc.free = tail->next;
    }
    if (n < want) {
        if (n == 0 && std::size_t(sc.end - sc.cut) < blockSize)
            startSlab(p, sc);
        for (; n < want && std::size_t(sc.end - sc.cut) >= blockSize; ++n) {
            auto *f = reinterpret_cast<FreeBlock *>(sc.cut);
            sc.cut += blockSize;
            if (tail)
                tail->next = f;
            else
                head = f;
            tail = f;
        }
    }
    tail->next = nullptr;
    p.out += n;
    k.head = head;
    k.tail = tail;
    k.count = n;
    k.lastBatch = want;
    k.visit = t.visit;
    t.count += n;
}

// The thread keeps too many blocks of class `c`: the older half goes back.
void trim(ThreadCache &t, std::size_t c) noexcept
{
    KeptClass &k = t.classes[c];
    FreeBlock *keptTail = k.head;
    for (std::uint32_t i = 1; i < batch; ++i)
        keptTail = keptTail->next;
    FreeBlock *first = keptTail->next;
    const std::uint32_t returned = k.count - batch;
    {
        std::lock_guard guard(t.pool->lock);
        giveBackLocked(*t.pool, c, first, k.tail, returned);
    }
    // The thread still keeps blocks of the pool, so it is not finished.
    keptTail->next = nullptr;
    k.tail = keptTail;
    k.count = batch;
    t.count -= returned;
}

#endif

} // namespace

#ifndef PMX_SMALL_BLOCKS_OFF

void *allocate(std::size_t size)
{
    if (size == 0 || size > maxBlockSize)
        return ::operator new(size);
    const std::size_t c = classOf(size);
    ThreadCache &t = tCache;
    if (t.pool) {
        KeptClass &k = t.classes[c];
        if (!k.head)
            refill(t, c);
        FreeBlock *f = k.head;
        k.head = f->next;
        --k.count;
        --t.count;
        return f;
    }
    const std::size_t blockSize = (c + 1) * granule;
    PoolState &p = processPool();
    std::lock_guard guard(p.lock);
    SizeClass &sc = p.classes[c];
    if (FreeBlock *f = sc.free) {
        sc.free = f->next;
        ++p.out;
        return f;
    }
    if (std::size_t(sc.end - sc.cut) < blockSize)
        startSlab(p, sc);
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
    const std::size_t c = classOf(size);
    ThreadCache &t = tCache;
    if (p == t.pool) {
        KeptClass &k = t.classes[c];
        auto *f = static_cast<FreeBlock *>(block);
        if (!k.head)
            k.tail = f;
        f->next = k.head;
        k.head = f;
        ++t.count;
        if (++k.count > keepLimit)
            trim(t, c);
        return;
    }
    bool last = false;
    {
        std::lock_guard guard(p->lock);
        SizeClass &sc = p->classes[c];
        auto *f = static_cast<FreeBlock *>(block);
        f->next = sc.free;
        sc.free = f;
        --p->out;
        last = finished(*p);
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
    // A scope of the pool still open on this thread keeps it alive until the
    // outermost of them ends.
    Scope *outermost = nullptr;
    for (Scope *s = tCache.innermost; s; s = s->FOuter)
        if (s->FPool == FState)
            outermost = s;
    bool none = false;
    {
        std::lock_guard guard(FState->lock);
        FState->owned = false;
        if (outermost) {
            outermost->FKeepsPool = true;
            FState->kept = true;
        }
        none = finished(*FState);
    }
    if (none)
        destroy(FState);
}

std::size_t Pool::heldBytes() const noexcept
{
    std::lock_guard guard(FState->lock);
    return FState->held;
}

std::size_t Pool::blocksOut() const noexcept
{
    const ThreadCache &t = tCache;
    std::lock_guard guard(FState->lock);
    return FState->out - (t.pool == FState ? t.count : 0);
}

Scope::Scope(Pool &pool) noexcept : FPool(pool.FState), FOuter(tCache.innermost)
{
    ThreadCache &t = tCache;
    t.innermost = this;
    bind(t, FPool);
}

Scope::~Scope()
{
    ThreadCache &t = tCache;
    t.innermost = FOuter;
    bind(t, FOuter ? FOuter->FPool : nullptr);
    if (FKeepsPool) {
        bool last = false;
        {
            std::lock_guard guard(FPool->lock);
            FPool->kept = false;
            last = finished(*FPool);
        }
        if (last)
            destroy(FPool);
    }
}

} // namespace pmxSmallBlocks
