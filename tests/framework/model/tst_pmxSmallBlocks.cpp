// Small blocks: blocks of every size are distinct, aligned and keep their
// contents while others of any size come and go; objects released through
// a base pointer go back under the size they were made with; a pool gives
// its memory back once let go and empty, and pools share no blocks.

#include "pmxSmallBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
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
// one slab, a large one little more than its blocks fill.
TEST(SmallBlocks, APoolHoldsLittleMoreThanItsBlocksNeed)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    constexpr std::size_t slab = 64 * 1024, largestChunk = std::size_t(4) << 20;
    pmxSmallBlocks::Pool pool;
    pmxSmallBlocks::Scope scope(pool);
    std::vector<void *> blocks{pmxSmallBlocks::allocate(40)};
    EXPECT_EQ(pool.heldBytes(), slab);
    constexpr std::size_t size = 256, count = 160000; // 40 MiB
    for (std::size_t i = 0; i < count; ++i)
        blocks.push_back(pmxSmallBlocks::allocate(size));
    EXPECT_GE(pool.heldBytes(), size * count);
    EXPECT_LE(pool.heldBytes(), size * count + largestChunk + 2 * slab);
    pmxSmallBlocks::release(blocks[0], 40);
    for (std::size_t i = 1; i < blocks.size(); ++i)
        pmxSmallBlocks::release(blocks[i], size);
    EXPECT_EQ(pool.blocksOut(), 0u);
}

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

} // namespace
