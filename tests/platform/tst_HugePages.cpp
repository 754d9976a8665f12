// Large blocks: big ones lie on 2 MiB boundaries (where huge pages can back
// them), small ones come from the heap aligned to 16, and containers of
// large tables work through the allocator as through the standard one.

#include "HugePages.h"

#include <gtest/gtest.h>

#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace tarveno;

TEST(HugePages, BlocksAreAlignedForTheirSizeAndHoldTheirBytes)
{
    struct Case {
        std::size_t bytes;
        std::uintptr_t alignment;
    };
    const Case cases[] = {{0, 16}, {1, 16}, {4096, 16}, {(std::size_t(4) << 20) - 1, 16},
#ifdef __linux__
                          {std::size_t(4) << 20, std::uintptr_t(2) << 20}, {(std::size_t(9) << 20) + 5, std::uintptr_t(2) << 20}
#endif
    };
    for (const Case &c : cases) {
        auto *p = static_cast<unsigned char *>(HugePageAlloc(c.bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.alignment, 0u) << c.bytes;
        if (c.bytes > 0) {
            std::memset(p, 0xA5, c.bytes);
            EXPECT_EQ(p[c.bytes - 1], 0xA5);
        }
        HugePageFree(p);
    }
    HugePageFree(nullptr);
}

TEST(HugePages, ATableGrownThroughTheAllocatorKeepsEveryEntry)
{
    boost::unordered_flat_set<std::uint64_t, boost::hash<std::uint64_t>, std::equal_to<>,
                              THugePageAllocator<std::uint64_t>>
        set;
    for (std::uint64_t i = 0; i < 1000000; ++i)
        set.insert(i * 2654435761u);
    EXPECT_EQ(set.size(), 1000000u);
    for (std::uint64_t i = 0; i < 1000000; i += 997)
        EXPECT_TRUE(set.contains(i * 2654435761u)) << i;
    EXPECT_FALSE(set.contains(1));
    std::vector<int, THugePageAllocator<int>> v(3000000, 7);
    EXPECT_EQ(v.back(), 7);
}
