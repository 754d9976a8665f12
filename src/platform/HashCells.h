#pragma once

// A hash index over entries kept elsewhere (sections, keys, loaded ids),
// for tables of millions of them.
//
// Each element is a cell: the low 32 bits of an entry's hash above its id.
// The set never asks the owner for a hash (growing it touches no entry),
// and a lookup passes over most other entries by the hash alone: it
// compares an entry, through the caller's test, only when the hashes agree.
// Lookups take the hash and that test, so no key is built to search.
// Its memory comes in huge pages where the system grants them (HugePages.h).
// Not thread-safe.

#include "HugePages.h"

#include <boost/unordered/unordered_flat_set.hpp>

#include <cstddef>
#include <cstdint>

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
