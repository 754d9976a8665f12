#pragma once

// Hash indexes over entries kept elsewhere (sections, keys, loaded ids),
// for tables of millions of them.
//
// THashCells:
// Each element is a cell: the low 32 bits of an entry's hash above its id.
// The set never asks the owner for a hash (growing it touches no entry),
// and a lookup passes over most other entries by the hash alone: it
// compares an entry, through the caller's test, only when the hashes agree.
// Lookups take the hash and that test, so no key is built to search.
// Its memory comes in huge pages where the system grants them (HugePages.h).
// Not thread-safe.

#include "HugePages.h"

#include <boost/unordered/unordered_flat_set.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarveno {

class THashCells {
public:
    // The id of hash `hash` that passes `test(id)`, or -1.
    template <class Test>
    std::ptrdiff_t find(uint64_t hash, const Test &test) const
    {
        const auto it = cells.find(Key<Test>{uint32_t(hash), test});
        return it == cells.end() ? -1 : std::ptrdiff_t(uint32_t(*it));
    }
    // `id` (below 2^32) must not be in the set under `hash`.
    void insert(std::size_t id, uint64_t hash) { cells.insert(cell(id, hash)); }
    void erase(std::size_t id, uint64_t hash) { cells.erase(cell(id, hash)); }
    void reserve(std::size_t n) { cells.reserve(n); }
    void clear() { cells.clear(); }
    // Frees the memory too: a large table is tens of MiB.
    void release() { decltype(cells)().swap(cells); }
    bool empty() const { return cells.empty(); }

private:
    static uint64_t cell(std::size_t id, uint64_t hash) { return uint64_t(uint32_t(hash)) << 32 | uint32_t(id); }
    template <class Test>
    struct Key {
        uint32_t hash;
        const Test &test;
    };
    // The hash is spread by the set itself (it is not marked avalanching).
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(uint64_t c) const { return std::size_t(c >> 32); }
        template <class Test>
        std::size_t operator()(const Key<Test> &k) const { return k.hash; }
    };
    struct Eq {
        using is_transparent = void;
        bool operator()(uint64_t a, uint64_t b) const { return a == b; }
        template <class Test>
        bool operator()(const Key<Test> &k, uint64_t c) const
        {
            return uint32_t(c >> 32) == k.hash && k.test(std::ptrdiff_t(uint32_t(c)));
        }
        template <class Test>
        bool operator()(uint64_t c, const Key<Test> &k) const { return (*this)(k, c); }
    };
    boost::unordered_flat_set<uint64_t, Hash, Eq, THugePageAllocator<uint64_t>> cells;
};

// THashSlots: an index over entries whose owner keeps the low 32 bits of
// each one's hash, in 5 bytes a slot (a cell is 8 and its tag 1 more): a
// tag byte of the hash, in an array of tags probed in order, and the
// entry's id. A lookup reads the owner's hash (HashOf) of an entry only
// when the tags agree, one time in 254 for another entry, and the caller's
// test only when the hashes do. Growing reads no slot: the owner enters
// every id again, in its order (see insert), so that the owner's hashes are
// read in order too. An erased id leaves its slot taken until the table is
// rebuilt. Its memory comes in huge pages where the system grants them.
// Not thread-safe; ids are below 2^32.
template <class HashOf>
class THashSlots {
public:
    explicit THashSlots(HashOf hashOf) : hashOf(hashOf) {}
    THashSlots(const THashSlots &) = delete;
    THashSlots &operator=(const THashSlots &) = delete;
    ~THashSlots() { release(); }

    // The id of hash `hash` that passes `test(id)`, or -1.
    template <class Test>
    std::ptrdiff_t find(uint32_t hash, const Test &test) const
    {
        if (live == 0)
            return -1;
        const uint8_t t = tagOf(hash);
        for (std::size_t i = placeOf(hash);; i = (i + 1) & mask) {
            const uint8_t at = tags[i];
            if (at == kEmpty)
                return -1;
            if (at == t && hashOf(ids[i]) == hash && test(std::ptrdiff_t(ids[i])))
                return std::ptrdiff_t(ids[i]);
        }
    }
    // Enters `id`, which must not be in the index, under `hash`. When the
    // index grows, it is made anew from `each(enter)`, which calls
    // enter(id, hash) for every id it is to hold, `id` among them.
    template <class Each>
    void insert(std::size_t id, uint32_t hash, const Each &each)
    {
        if ((taken + 1) * kLoadDen > room * kLoadNum) {
            // Made anew at most three quarters as full as it may be: twice
            // as large when few entries were erased, as large when many were.
            std::size_t n = std::max<std::size_t>(room, kFirstSlots);
            while ((live + 1) * kLoadDen * 4 > n * kLoadNum * 3)
                n *= 2;
            rebuild(n, each);
            return;
        }
        place(uint32_t(id), hash);
    }
    // Takes `id`, entered under `hash`, out of the index.
    void erase(std::size_t id, uint32_t hash)
    {
        if (live == 0)
            return;
        for (std::size_t i = placeOf(hash); tags[i] != kEmpty; i = (i + 1) & mask) {
            if (tags[i] != kErased && ids[i] == uint32_t(id)) {
                tags[i] = kErased;
                --live;
                return;
            }
        }
    }
    bool empty() const { return live == 0; }
    std::size_t size() const { return live; }
    // Frees the memory too.
    void release()
    {
        HugePageFree(block);
        block = nullptr;
        tags = nullptr;
        ids = nullptr;
        room = mask = live = taken = 0;
        bits = 0;
    }

private:
    static constexpr uint8_t kEmpty = 0, kErased = 1;
    // Filled to four fifths at most: probing runs of tags stay short.
    static constexpr std::size_t kLoadNum = 4, kLoadDen = 5;
    static constexpr std::size_t kFirstSlots = 64;

    static uint64_t mixed(uint32_t hash) { return uint64_t(hash) * 0x9E3779B97F4A7C15ull; }
    std::size_t placeOf(uint32_t hash) const { return std::size_t(mixed(hash) >> (64 - bits)); }
    static uint8_t tagOf(uint32_t hash)
    {
        const auto t = uint8_t(mixed(hash) >> 8);
        return t < 2 ? uint8_t(t + 2) : t;
    }
    void place(uint32_t id, uint32_t hash)
    {
        std::size_t i = placeOf(hash);
        while (tags[i] != kEmpty)
            i = (i + 1) & mask;
        tags[i] = tagOf(hash);
        ids[i] = id;
        ++live;
        ++taken;
    }
    template <class Each>
    void rebuild(std::size_t n, const Each &each)
    {
        // Tags first: the ids after them stay aligned to 4.
        void *fresh = HugePageAlloc(n * (1 + sizeof(uint32_t)));
        HugePageFree(block);
        block = fresh;
        tags = static_cast<uint8_t *>(block);
        ids = reinterpret_cast<uint32_t *>(tags + n);
        std::memset(tags, kEmpty, n);
        room = n;
        mask = n - 1;
        bits = 0;
        while ((std::size_t(1) << bits) < n)
            ++bits;
        live = taken = 0;
        each([this](std::size_t id, uint32_t hash) { place(uint32_t(id), hash); });
    }

    HashOf hashOf;
    void *block = nullptr;
    uint8_t *tags = nullptr;
    uint32_t *ids = nullptr;
    std::size_t room = 0, mask = 0;
    std::size_t live = 0, taken = 0; // taken: live and erased
    int bits = 0;
};

} // namespace tarveno
