// Fresh memory mapped in one step: the pages wholly inside the block are
// mapped afterwards and no others, what the block held stays, and the
// containers given room that way keep their elements.

#include "PageMapping.h"

#include <gtest/gtest.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace tarveno;

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Owns an anonymous private mapping, whose pages get memory only when first touched, so a test can
// see which ones a call mapped. When mmap fails, base stays null, and the tests check that before
// they use it.
struct FreshRegion {
    std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::size_t pages;
    unsigned char *base = nullptr;
    explicit FreshRegion(std::size_t count) : pages(count)
    {
        void *p = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED)
            base = static_cast<unsigned char *>(p);
    }
    ~FreshRegion()
    {
        if (base)
            munmap(base, pages * page);
    }
    // mincore writes one byte per page and only its lowest bit tells whether the page is in
    // memory. A failed call gives an empty vector, which the size check on the state before the
    // call catches.
    std::vector<bool> resident() const
    {
        std::vector<unsigned char> v(pages);
        if (mincore(base, pages * page, v.data()) != 0)
            return {};
        std::vector<bool> r;
        for (unsigned char c : v)
            r.push_back((c & 1) != 0);
        return r;
    }
};

} // namespace

TEST(PageMapping, MapsThePagesWhollyInsideTheBlockAndNoOthers)
{
    struct Case {
        const char *what;
        std::size_t offset;  // bytes into the region
        std::size_t bytes;
        std::size_t firstPage, endPage;  // mapped afterwards: [firstPage, endPage)
    };
    // A region of 64 pages; the block's ends inside a page leave that page
    // out.
    const std::size_t P = std::size_t(sysconf(_SC_PAGESIZE));
    // In the second case the block runs from 8 * P + 100 to 40 * P + 100: pages 8 and 40 are only
    // partly covered, which leaves 9 to 39. In the third it stops one byte short of page 39's end,
    // so page 38 is the last.
    const Case cases[] = {
        {"whole pages", 8 * P, 32 * P, 8, 40},
        {"ends inside pages", 8 * P + 100, 32 * P, 9, 40},
        {"from the region's start", 0, 40 * P - 1, 0, 39},
    };
    for (const Case &c : cases) {
        // Each case needs a region of its own, as pages mapped for an earlier case would stay
        // mapped.
        FreshRegion r(64);
        ASSERT_NE(r.base, nullptr);
        const std::vector<bool> before = r.resident();
        ASSERT_EQ(before.size(), r.pages);
        // A page already mapped here would let the check below pass without the call having done
        // anything.
        for (std::size_t i = 0; i < r.pages; ++i)
            ASSERT_FALSE(before[i]) << c.what << ": page " << i << " mapped before";
        MapPagesForWriting(r.base + c.offset, c.bytes);
        const std::vector<bool> after = r.resident();
        for (std::size_t i = 0; i < r.pages; ++i)
            EXPECT_EQ(after[i], i >= c.firstPage && i < c.endPage) << c.what << ": page " << i;
    }
}

TEST(PageMapping, KeepsWhatTheBlockHeld)
{
    FreshRegion r(64);
    ASSERT_NE(r.base, nullptr);
    const std::size_t bytes = r.pages * r.page;
    // Half the pages written before, half not.
    for (std::size_t i = 0; i < bytes / 2; ++i)
        r.base[i] = static_cast<unsigned char>(i * 131 + 7);
    MapPagesForWriting(r.base, bytes);
    for (std::size_t i = 0; i < bytes / 2; ++i)
        ASSERT_EQ(r.base[i], static_cast<unsigned char>(i * 131 + 7)) << i;
    // Untouched anonymous memory reads as zero, so any other value here was written by the call.
    for (std::size_t i = bytes / 2; i < bytes; ++i)
        ASSERT_EQ(r.base[i], 0) << i;
}
#endif

TEST(PageMapping, ContainersGivenRoomThatWayKeepTheirElements)
{
    std::vector<std::uint64_t> v;
    // The counter has 64 bits, so the products do not wrap at 32 bits and all stay distinct.
    for (std::uint64_t i = 0; i < 1000; ++i)
        v.push_back(i * 2654435761u);
    ReserveMapped(v, 1 << 20);
    ASSERT_GE(v.capacity(), std::size_t(1) << 20);
    ASSERT_EQ(v.size(), 1000u);
    for (std::uint64_t i = 0; i < 1000; ++i)
        ASSERT_EQ(v[i], i * 2654435761u) << i;
    const std::uint64_t *data = v.data();
    ReserveMapped(v, 10);  // room enough already: nothing moves
    EXPECT_EQ(v.data(), data);

    // No room is reserved, so the map grows step by step and moves its elements into new blocks
    // from the allocator several times.
    boost::unordered_flat_map<std::uint64_t, int, boost::hash<std::uint64_t>, std::equal_to<>,
                              TMappedAllocator<std::pair<const std::uint64_t, int>>>
        map;
    for (int i = 0; i < 200000; ++i)
        map.emplace(std::uint64_t(i) * 2654435761u, i);
    ASSERT_EQ(map.size(), 200000u);
    // Steps of 613 sample 327 of the entries across the whole range.
    for (int i = 0; i < 200000; i += 613)
        EXPECT_EQ(map.at(std::uint64_t(i) * 2654435761u), i);
    std::vector<int, TMappedAllocator<int>> w(3000000, 7);
    EXPECT_EQ(w.back(), 7);
    EXPECT_EQ(w[1234567], 7);
}
