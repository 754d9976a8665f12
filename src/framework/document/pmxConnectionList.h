#pragma once

// The document's list of bar connections, in list order, where taking a
// connection out and putting one in cost O(log n) instead of a shift of the
// whole list: a bar's move takes its links out and appends them, and one
// repair of link distances moves thousands of bars.
//
// A connection taken out leaves an empty slot (a hole) behind; a place is a
// position among the listed connections only, so holes are never seen from
// outside. Reading the list whole (list(), at()) closes the holes first, in
// O(n), and a connection put back at a place fills a hole there when one is
// left (an undo puts a link back where its deletion took it from). Each
// connection remembers its slot, so that it is found without a search; a
// list that holds a connection twice finds by searching, the first in list
// order, as a plain list does.
//
// Never lists nullptr (insert and append ignore it). Not thread-safe; the
// const readers may close holes.

#include "pmxBarConnection.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TPMXConnectionList {
public:
    using TList = std::vector<TPMXBarConnection *>;

    // The listed connections in list order, holes closed first. Valid until
    // the list changes.
    const TList &list() const;
    std::size_t size() const { return FSlots.size() - FHoles; }
    bool empty() const { return size() == 0; }
    // nullptr outside the list.
    TPMXBarConnection *at(std::size_t place) const;
    // The place of the first listing of `c`; -1 when it is not listed.
    int placeOf(const TPMXBarConnection *c) const;

    // `c` at `place`, the connections from there one place on; appended when
    // `place` is past the end.
    void insert(std::size_t place, TPMXBarConnection *c);
    void append(TPMXBarConnection *c);
    // Takes out the first listing of `c` and answers the place it had; -1,
    // with nothing changed, when it is not listed.
    int remove(const TPMXBarConnection *c);
    // The list becomes `order` (no nullptr in it).
    void assign(const TList &order);
    // Whether the last listed connections are `tail`, in that order.
    bool endsWith(std::span<TPMXBarConnection *const> tail) const;

private:
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    // The slot of the first listing of `c`, or kNoSlot.
    std::size_t slotOf(const TPMXBarConnection *c) const;
    // Every connection's slot from `from` on written anew.
    void renumber(std::size_t from) const;
    // The holes closed; slots and repeats worked out anew.
    void close() const;
    // Counts of listed slots (a Fenwick tree over the slots, 1-based),
    // kept only while there are holes.
    void buildCounts() const;
    void addCount(std::size_t slot, int delta);
    void pushCount(bool listed);
    // Listed slots before `slot`.
    std::size_t listedBefore(std::size_t slot) const;
    // The slot of the listed connection at `place`.
    std::size_t slotAt(std::size_t place) const;

    // In list order; nullptr marks a hole.
    mutable TList FSlots;
    mutable std::vector<std::uint32_t> FCounts;
    mutable std::size_t FHoles = 0;
    // The slots remembered from here on may be out of date (a shift moved
    // them); each is checked before use anyway.
    mutable std::size_t FStaleFrom = 0;
    // Some connection is listed twice: slots are not used.
    mutable bool FRepeats = false;
};
