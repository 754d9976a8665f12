#pragma once

#include "tarveno_export.h"
// Small blocks for the plan's many small objects (elements, their drawers
// and persistence objects): a plan of 100,000 rows has over a million of
// them, and the general heap adds a header and rounding to each. Blocks of
// one size are cut from 64 KiB slabs without a header and reused through a
// free list once released. A pool maps its slabs from the system in chunks
// that double from one slab to 2 MiB, those of 2 MiB in huge pages where
// the system grants them.
//
// POOLS. Blocks come from the pool of the innermost Scope alive on the
// calling thread, or, outside every scope, from the process's own pool. An
// object store owns a pool and opens its scope while it makes elements (the
// loader while it builds a plan), so a plan's objects share slabs with no
// other plan's. A block goes back to the pool it came from, whichever
// thread or scope releases it. A pool whose owner let it go gives its slabs
// back to the system as soon as its last block is released (at once when
// none is out); the process's pool keeps its slabs for the process's life.
//
// CACHE. Inside a scope a thread takes blocks of the scope's pool in
// batches and keeps those of that pool it releases, up to a few dozen of
// each size, so that most allocations and releases there take no lock. It
// hands what it keeps back to the pool whenever its innermost scope comes
// to be of another pool or none: a scope of another pool opens, or a scope
// ends whose outer one is of another pool or which has none. Until then the
// blocks it keeps count as out of the pool to every other thread (not to
// itself), and a pool let go is freed when the last of them comes back.
// The owner may let a pool go inside a scope of it on its own thread: the
// pool then lives, and serves that scope, until the thread's outermost
// scope of it ends; no scope of it may be open on another thread then.
//
// SPARE. A pool that grows chunk after chunk while a thread stays in it (a
// load) has its next chunk mapped and filled on a worker thread, and holds
// that chunk too until it is taken or the thread leaves the pool.
//
// Sizes above maxBlockSize, and every size in builds with the address
// sanitizer (so that it still sees each object), go to the general heap and
// count in no pool. Blocks of a size that is a multiple of 16 are aligned to
// 16, others to 8. Thread-safe.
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

// Bytes of slabs that the pools made with Pool hold from the system now
// (not the process's pool): what they took and have not given back.
TARVENO_EXPORT std::size_t heldBytes() noexcept;
// False in the builds that take every block from the general heap.
TARVENO_EXPORT bool pooling() noexcept;

struct PoolState;

// A pool of slabs of its own. Not copyable; destroying the owner lets the
// pool go (see POOLS): blocks still out stay valid until they are released.
class TARVENO_EXPORT Pool {
public:
    Pool();
    ~Pool();
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    // Bytes of slabs this pool holds, and the blocks of it not released
    // (see CACHE for those another thread keeps).
    std::size_t heldBytes() const noexcept;
    std::size_t blocksOut() const noexcept;

private:
    friend class Scope;
    PoolState *FState;
};

// While alive, blocks allocated on this thread come from `pool`. Scopes
// nest; the one made last decides. Made and destroyed on one thread, in
// the reverse order of their making (as objects on its stack are).
class TARVENO_EXPORT Scope {
public:
    explicit Scope(Pool &pool) noexcept;
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    friend class Pool;
    PoolState *FPool;
    Scope *FOuter;
    // Set on the thread's outermost scope of a pool let go inside it: the
    // pool lives until this scope ends.
    bool FKeepsPool = false;
};

} // namespace pmxSmallBlocks

#define PMX_SMALL_BLOCKS                                                                                             \
    static void *operator new(std::size_t size) { return pmxSmallBlocks::allocate(size); }                          \
    static void operator delete(void *block, std::size_t size) noexcept { pmxSmallBlocks::release(block, size); }
