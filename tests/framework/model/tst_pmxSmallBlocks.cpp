// Small blocks: blocks of every size are distinct, aligned and keep their
// contents while others of any size come and go; objects released through
// a base pointer go back under the size they were made with; a pool gives
// its memory back once let go and empty, and pools share no blocks. Inside
// a scope a thread keeps blocks for itself: they still go back to their
// pool, from any thread and whichever scope is open, and count exactly.

#include "pmxSmallBlocks.h"

#include <gtest/gtest.h>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Block {
    unsigned char *p;
    std::size_t size;
    unsigned char fill;
};

bool intact(const Block &b)
{
    for (std::size_t i = 0; i < b.size; ++i)
        if (b.p[i] != b.fill)
            return false;
    return true;
}

// A filled block of `size` bytes from the current pool.
Block filled(std::size_t size, unsigned char fill)
{
    Block b{static_cast<unsigned char *>(pmxSmallBlocks::allocate(size)), size, fill};
    std::memset(b.p, fill, size);
    return b;
}

// Sizes across several classes, more of each than a thread keeps.
std::vector<Block> filledBlocks(int count, unsigned char fill)
{
    std::vector<Block> out;
    for (int i = 0; i < count; ++i)
        out.push_back(filled(std::size_t(8 + (i * 37) % 400), fill));
    return out;
}

void releaseAll(std::vector<Block> &blocks)
{
    for (const Block &b : blocks) {
        ASSERT_TRUE(intact(b)) << "block of " << b.size << " bytes was overwritten";
        pmxSmallBlocks::release(b.p, b.size);
    }
    blocks.clear();
}

TEST(SmallBlocks, BlocksOfMixedSizesNeverOverlapAcrossReuse)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> sizeOf(1, pmxSmallBlocks::maxBlockSize + 64);
    std::vector<Block> live;
    for (int round = 0; round < 20000; ++round) {
        if (!live.empty() && rng() % 3 == 0) {
            const std::size_t at = rng() % live.size();
            ASSERT_TRUE(intact(live[at])) << "block of " << live[at].size << " bytes was overwritten";
            pmxSmallBlocks::release(live[at].p, live[at].size);
            live[at] = live.back();
            live.pop_back();
            continue;
        }
        const std::size_t size = sizeOf(rng);
        live.push_back(Block{static_cast<unsigned char *>(pmxSmallBlocks::allocate(size)), size,
                             static_cast<unsigned char>(round)});
        const Block &n = live.back();
        const auto address = reinterpret_cast<std::uintptr_t>(n.p);
        ASSERT_EQ(address % 8, 0u);
        if (n.size % 16 == 0) {
            ASSERT_EQ(address % 16, 0u) << n.size;
        }
        std::memset(n.p, n.fill, n.size);
    }
    for (const Block &b : live) {
        EXPECT_TRUE(intact(b));
        pmxSmallBlocks::release(b.p, b.size);
    }
}

struct Base {
    PMX_SMALL_BLOCKS
    virtual ~Base() = default;
    char head[8] = {};
};

template <std::size_t N>
struct Derived : Base {
    unsigned char body[N];
    explicit Derived(unsigned char v) { std::memset(body, v, N); }
    bool intact(unsigned char v) const
    {
        for (unsigned char c : body)
            if (c != v)
                return false;
        return true;
    }
};

TEST(SmallBlocks, ObjectsFreedThroughTheirBaseReturnUnderTheirOwnSize)
{
    // Were a derived object released under the base's size, its block would
    // be handed out for small objects and two live objects would share it.
    std::vector<std::unique_ptr<Base>> freed;
    for (int i = 0; i < 500; ++i)
        freed.push_back(std::make_unique<Derived<200>>(1));
    freed.clear();
    std::vector<std::unique_ptr<Derived<8>>> small;
    std::vector<std::unique_ptr<Derived<200>>> large;
    for (int i = 0; i < 500; ++i) {
        small.push_back(std::make_unique<Derived<8>>(2));
        large.push_back(std::make_unique<Derived<200>>(3));
    }
    for (int i = 0; i < 500; ++i) {
        EXPECT_TRUE(small[std::size_t(i)]->intact(2));
        EXPECT_TRUE(large[std::size_t(i)]->intact(3));
    }
}

// What a pool took goes back to the system once its owner let it go and
// its last block came back, wherever that block was released; until then
// every block of it stays valid.
TEST(SmallBlocks, APoolLetGoGivesItsSlabsBackWithItsLastBlock)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    const std::size_t before = pmxSmallBlocks::heldBytes();
    std::vector<Block> kept;
    {
        pmxSmallBlocks::Pool pool;
        {
            pmxSmallBlocks::Scope scope(pool);
            for (int i = 0; i < 3000; ++i) {
                const std::size_t size = std::size_t(8 + i % 300);
                kept.push_back(Block{static_cast<unsigned char *>(pmxSmallBlocks::allocate(size)), size,
                                     static_cast<unsigned char>(i)});
                std::memset(kept.back().p, kept.back().fill, size);
            }
        }
        // Outside the scope, blocks come from elsewhere.
        void *other = pmxSmallBlocks::allocate(64);
        EXPECT_EQ(pool.blocksOut(), kept.size());
        pmxSmallBlocks::release(other, 64);
        EXPECT_GT(pool.heldBytes(), 0u);
        EXPECT_EQ(pmxSmallBlocks::heldBytes(), before + pool.heldBytes());
        // Released outside its scope, a block still goes back to its pool.
        pmxSmallBlocks::release(kept.back().p, kept.back().size);
        kept.pop_back();
        EXPECT_EQ(pool.blocksOut(), kept.size());
    }
    // Let go with blocks out: they stay as they were, and so do the slabs.
    EXPECT_GT(pmxSmallBlocks::heldBytes(), before);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_TRUE(intact(kept[i])) << i;
        pmxSmallBlocks::release(kept[i].p, kept[i].size);
        if (i + 1 < kept.size()) {
            ASSERT_GT(pmxSmallBlocks::heldBytes(), before);
        }
    }
    EXPECT_EQ(pmxSmallBlocks::heldBytes(), before);
}

// A pool maps its memory in growing chunks: a pool of a few blocks holds
// one slab, a large one little more than its blocks fill. While a thread
// stays in a growing pool, the pool holds one chunk more, filled ahead; it
// goes back when the thread leaves, and the blocks cut from chunks filled
// ahead keep what was written into them.
TEST(SmallBlocks, APoolHoldsLittleMoreThanItsBlocksNeed)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    constexpr std::size_t slab = 64 * 1024, largestChunk = std::size_t(2) << 20;
    constexpr std::size_t size = 256, count = 160000; // 40 MiB
    pmxSmallBlocks::Pool pool;
    std::vector<Block> blocks;
    {
        pmxSmallBlocks::Scope scope(pool);
        void *first = pmxSmallBlocks::allocate(40);
        EXPECT_EQ(pool.heldBytes(), slab);
        pmxSmallBlocks::release(first, 40);
        for (std::size_t i = 0; i < count; ++i) {
            blocks.push_back(Block{static_cast<unsigned char *>(pmxSmallBlocks::allocate(size)), size,
                                   static_cast<unsigned char>(i * 7)});
            std::memset(blocks.back().p, blocks.back().fill, size);
        }
        EXPECT_GE(pool.heldBytes(), size * count);
        EXPECT_LE(pool.heldBytes(), size * count + 2 * largestChunk + 2 * slab);
        EXPECT_GE(pmxSmallBlocks::heldBytes(), pool.heldBytes());
    }
    EXPECT_GE(pool.heldBytes(), size * count);
    EXPECT_LE(pool.heldBytes(), size * count + largestChunk + 2 * slab);
    for (const Block &b : blocks) {
        ASSERT_TRUE(intact(b));
        pmxSmallBlocks::release(b.p, b.size);
    }
    EXPECT_EQ(pool.blocksOut(), 0u);
}

#if __has_include(<sys/mman.h>)
// How many of the pages [from, from + bytes) the system holds in memory.
std::size_t residentPages(const void *from, std::size_t bytes)
{
    constexpr std::size_t page = 4096;
    std::vector<unsigned char> in(bytes / page);
    if (mincore(const_cast<void *>(from), bytes, in.data()) != 0)
        return std::size_t(-1);
    return std::size_t(std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; }));
}

// A chunk filled ahead is in memory from the start, blocks or not. When the
// thread that grew the pool leaves it, the pages past the last block cut go
// back to the system; the blocks keep what was written into them, and the
// pool cuts new blocks from those pages when it grows again.
TEST(SmallBlocks, APoolLeftGivesBackThePagesNoBlockLiesIn)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    constexpr std::size_t slab = 64 * 1024, size = 256, perSlab = (slab - 16) / size;
    // The chunks of a slab, two, four ... up to 32 come first; the third
    // chunk of 32 slabs is the first one filled ahead: its second slab.
    constexpr std::size_t slabs = 1 + 2 + 4 + 8 + 16 + 32 + 32 + 2;
    constexpr std::size_t tail = std::size_t(1) << 20;
    pmxSmallBlocks::Pool pool;
    std::vector<Block> blocks;
    const unsigned char *after = nullptr, *restOfLast = nullptr;
    {
        pmxSmallBlocks::Scope scope(pool);
        for (std::size_t i = 0; i < slabs * perSlab - perSlab / 2; ++i)
            blocks.push_back(filled(size, static_cast<unsigned char>(i * 13)));
        const auto last = reinterpret_cast<std::uintptr_t>(blocks.back().p) & ~std::uintptr_t(slab - 1);
        after = reinterpret_cast<const unsigned char *>(last + 2 * slab);
        restOfLast = reinterpret_cast<const unsigned char *>(last + slab * 3 / 4);
        ASSERT_EQ(residentPages(after, tail), tail / 4096) << "the slabs past the last block were not filled ahead";
        ASSERT_EQ(residentPages(restOfLast, slab / 4), slab / 4 / 4096);
    }
    EXPECT_EQ(residentPages(after, tail), 0u);
    EXPECT_EQ(residentPages(restOfLast, slab / 4), 0u);
    for (const Block &b : blocks)
        ASSERT_TRUE(intact(b));
    {
        pmxSmallBlocks::Scope scope(pool);
        for (std::size_t i = 0; i < 4 * perSlab; ++i)
            blocks.push_back(filled(size, static_cast<unsigned char>(i * 5)));
    }
    for (const Block &b : blocks) {
        ASSERT_TRUE(intact(b));
        pmxSmallBlocks::release(b.p, b.size);
    }
    EXPECT_EQ(pool.blocksOut(), 0u);
}
#endif

// Two pools never share a slab: blocks of one, freed, are not handed out by
// the other.
TEST(SmallBlocks, PoolsKeepTheirBlocksApart)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    pmxSmallBlocks::Pool a, b;
    std::vector<void *> fromA;
    {
        pmxSmallBlocks::Scope scope(a);
        for (int i = 0; i < 100; ++i)
            fromA.push_back(pmxSmallBlocks::allocate(48));
    }
    for (void *p : fromA)
        pmxSmallBlocks::release(p, 48);
    pmxSmallBlocks::Scope scope(b);
    for (int i = 0; i < 100; ++i) {
        void *p = pmxSmallBlocks::allocate(48);
        EXPECT_EQ(std::find(fromA.begin(), fromA.end(), p), fromA.end());
        pmxSmallBlocks::release(p, 48);
    }
    EXPECT_EQ(a.blocksOut(), 0u);
    EXPECT_EQ(b.blocksOut(), 0u);
}

// Blocks made inside a scope and released by another thread go back to
// their pool, though the making thread kept some for itself meanwhile; the
// pool is freed with the last of them once its owner let it go.
TEST(SmallBlocks, BlocksReleasedOnAnotherThreadReturnToTheirPool)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    const std::size_t before = pmxSmallBlocks::heldBytes();
    auto pool = std::make_unique<pmxSmallBlocks::Pool>();
    std::vector<Block> handed, kept;
    {
        pmxSmallBlocks::Scope scope(*pool);
        handed = filledBlocks(2000, 1);
        kept = filledBlocks(500, 2);
        // Some go back inside the scope, where the thread may keep them.
        std::vector<Block> early(kept.begin(), kept.begin() + 200);
        kept.erase(kept.begin(), kept.begin() + 200);
        releaseAll(early);
        EXPECT_EQ(pool->blocksOut(), handed.size() + kept.size());
        std::thread other([&] { releaseAll(handed); });
        other.join();
        EXPECT_EQ(pool->blocksOut(), kept.size());
        // What the thread kept serves it again, and its count stays exact.
        kept.push_back(filled(24, 3));
        EXPECT_EQ(pool->blocksOut(), kept.size());
    }
    EXPECT_EQ(pool->blocksOut(), kept.size());
    pool.reset();
    EXPECT_GT(pmxSmallBlocks::heldBytes(), before);
    std::thread other([&] {
        // Inside a scope of another pool the blocks still find their own.
        pmxSmallBlocks::Pool elsewhere;
        pmxSmallBlocks::Scope scope(elsewhere);
        Block last = kept.back();
        kept.pop_back();
        releaseAll(kept);
        EXPECT_GT(pmxSmallBlocks::heldBytes(), before);
        std::vector<Block> one{last};
        releaseAll(one);
        EXPECT_EQ(elsewhere.blocksOut(), 0u);
    });
    other.join();
    EXPECT_EQ(pmxSmallBlocks::heldBytes(), before);
}

// Scopes of two pools opened in turn: each block comes from the innermost
// scope's pool and goes back to its own, and every count stays exact while
// the scopes are open.
TEST(SmallBlocks, InterleavedScopesOfTwoPoolsKeepTheirBlocksApart)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    pmxSmallBlocks::Pool a, b;
    std::vector<Block> ofA, ofB;
    auto slabs = [](const std::vector<Block> &blocks) {
        std::vector<std::uintptr_t> out;
        for (const Block &blk : blocks)
            out.push_back(reinterpret_cast<std::uintptr_t>(blk.p) & ~std::uintptr_t(64 * 1024 - 1));
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    {
        pmxSmallBlocks::Scope sa(a);
        ofA = filledBlocks(300, 1);
        {
            pmxSmallBlocks::Scope sb(b);
            ofB = filledBlocks(300, 2);
            // Blocks of a released inside b's scope go back to a.
            std::vector<Block> some(ofA.begin(), ofA.begin() + 100);
            ofA.erase(ofA.begin(), ofA.begin() + 100);
            releaseAll(some);
            EXPECT_EQ(a.blocksOut(), ofA.size());
            {
                pmxSmallBlocks::Scope again(a);
                for (const Block &blk : filledBlocks(150, 3))
                    ofA.push_back(blk);
                pmxSmallBlocks::Scope nested(a);
                std::vector<Block> someB(ofB.begin(), ofB.begin() + 100);
                ofB.erase(ofB.begin(), ofB.begin() + 100);
                releaseAll(someB);
                EXPECT_EQ(a.blocksOut(), ofA.size());
                EXPECT_EQ(b.blocksOut(), ofB.size());
            }
            for (const Block &blk : filledBlocks(150, 4))
                ofB.push_back(blk);
            EXPECT_EQ(b.blocksOut(), ofB.size());
        }
        for (const Block &blk : filledBlocks(50, 5))
            ofA.push_back(blk);
        EXPECT_EQ(a.blocksOut(), ofA.size());
        EXPECT_EQ(b.blocksOut(), ofB.size());
    }
    EXPECT_EQ(a.blocksOut(), ofA.size());
    EXPECT_EQ(b.blocksOut(), ofB.size());
    const auto slabsA = slabs(ofA), slabsB = slabs(ofB);
    std::vector<std::uintptr_t> shared;
    std::set_intersection(slabsA.begin(), slabsA.end(), slabsB.begin(), slabsB.end(), std::back_inserter(shared));
    EXPECT_TRUE(shared.empty()) << "the pools share " << shared.size() << " slabs";
    releaseAll(ofA);
    releaseAll(ofB);
    EXPECT_EQ(a.blocksOut(), 0u);
    EXPECT_EQ(b.blocksOut(), 0u);
}

// The owner may let a pool go while a scope of it is open on its thread,
// with blocks the thread keeps: the scope goes on allocating from the pool,
// which is freed once the thread's outermost scope of it ended and its
// last block came back, and not before.
TEST(SmallBlocks, APoolLetGoInsideItsScopeLivesUntilTheScopeEnds)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    struct Case {
        const char *name;
        bool innerScopeOfOtherPool; // let go where another pool's scope is innermost
        bool blocksOutlastTheScope;
    };
    const Case cases[] = {
        {"innermost, all back inside", false, false},
        {"innermost, some out after", false, true},
        {"under another scope, all back inside", true, false},
        {"under another scope, some out after", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pmxSmallBlocks::Pool other;
        const std::size_t before = pmxSmallBlocks::heldBytes();
        auto pool = std::make_unique<pmxSmallBlocks::Pool>();
        // What the pool let go still holds.
        const auto held = [&] { return pmxSmallBlocks::heldBytes() - before - other.heldBytes(); };
        std::vector<Block> blocks;
        {
            pmxSmallBlocks::Scope outer(*pool);
            pmxSmallBlocks::Scope nested(*pool);
            blocks = filledBlocks(400, 1);
            std::vector<Block> back(blocks.begin(), blocks.begin() + 200);
            blocks.erase(blocks.begin(), blocks.begin() + 200);
            releaseAll(back);
            {
                std::unique_ptr<pmxSmallBlocks::Scope> inner;
                if (c.innerScopeOfOtherPool)
                    inner = std::make_unique<pmxSmallBlocks::Scope>(other);
                pool.reset();
                EXPECT_GT(held(), 0u);
                if (c.innerScopeOfOtherPool) {
                    std::vector<Block> ofOther = filledBlocks(50, 2);
                    releaseAll(ofOther);
                }
            }
            // The scope still serves blocks, of the pool let go.
            for (const Block &b : filledBlocks(100, 3))
                blocks.push_back(b);
            if (!c.blocksOutlastTheScope)
                releaseAll(blocks);
            EXPECT_GT(held(), 0u);
        }
        if (c.blocksOutlastTheScope) {
            EXPECT_GT(held(), 0u);
            releaseAll(blocks);
        }
        EXPECT_EQ(held(), 0u);
    }
}

// Two threads, each inside a scope of its own pool, release each other's
// blocks while making and releasing their own. Run by hand under the
// thread sanitizer too.
TEST(SmallBlocks, ThreadsReleasingEachOthersBlocksKeepEveryPoolWhole)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    const std::size_t before = pmxSmallBlocks::heldBytes();
    constexpr int rounds = 20000;
    struct Inbox {
        std::mutex lock;
        std::vector<Block> blocks;
    };
    Inbox inbox[2];
    std::unique_ptr<pmxSmallBlocks::Pool> pools[2] = {std::make_unique<pmxSmallBlocks::Pool>(),
                                                      std::make_unique<pmxSmallBlocks::Pool>()};
    bool whole[2] = {true, true};
    auto work = [&](int self) {
        const int peer = 1 - self;
        std::mt19937 rng(unsigned(self) + 11);
        std::vector<Block> own;
        pmxSmallBlocks::Scope scope(*pools[self]);
        for (int round = 0; round < rounds; ++round) {
            const auto fill = static_cast<unsigned char>(round * 2 + self);
            own.push_back(filled(8 + rng() % 300, fill));
            if (rng() % 2) {
                std::lock_guard guard(inbox[peer].lock);
                inbox[peer].blocks.push_back(own.back());
                own.pop_back();
            }
            if (!own.empty() && rng() % 3 == 0) {
                const std::size_t at = rng() % own.size();
                whole[self] = whole[self] && intact(own[at]);
                pmxSmallBlocks::release(own[at].p, own[at].size);
                own[at] = own.back();
                own.pop_back();
            }
            std::vector<Block> received;
            {
                std::lock_guard guard(inbox[self].lock);
                received.swap(inbox[self].blocks);
            }
            for (const Block &b : received) {
                whole[self] = whole[self] && intact(b);
                pmxSmallBlocks::release(b.p, b.size);
            }
        }
        for (const Block &b : own) {
            whole[self] = whole[self] && intact(b);
            pmxSmallBlocks::release(b.p, b.size);
        }
    };
    std::thread first(work, 0), second(work, 1);
    first.join();
    second.join();
    EXPECT_TRUE(whole[0]);
    EXPECT_TRUE(whole[1]);
    for (Inbox &box : inbox) {
        for (const Block &b : box.blocks) {
            EXPECT_TRUE(intact(b));
            pmxSmallBlocks::release(b.p, b.size);
        }
    }
    EXPECT_EQ(pools[0]->blocksOut(), 0u);
    EXPECT_EQ(pools[1]->blocksOut(), 0u);
    pools[0].reset();
    pools[1].reset();
    EXPECT_EQ(pmxSmallBlocks::heldBytes(), before);
}

} // namespace
