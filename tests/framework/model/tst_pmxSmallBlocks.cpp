// Small blocks: blocks of every size are distinct, aligned and keep their
// contents while others of any size come and go; objects released through
// a base pointer go back under the size they were made with.

#include "pmxSmallBlocks.h"

#include <gtest/gtest.h>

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

} // namespace
