/*
 * Keeps an ordered list in a vector whose removed entries become null slots, and translates
 * between places and slots. Without holes the two are equal; with holes FCounts, one entry longer
 * than FSlots, gives the slot of a place (slotAt) and the place of a slot (listedBefore). slotOf
 * finds a connection through the slot number stored in it, renumbering from FStaleFrom when that
 * number no longer fits, or by a search while FRepeats is set. A change must therefore keep
 * FSlots, FHoles, FCounts and FStaleFrom in step.
 */
#include "pmxConnectionList.h"

#include <algorithm>

namespace {
constexpr std::size_t kAbsent = std::size_t(-1);
// Holes beyond the listed connections, past which a removal closes them:
// the slots stay within twice the list.
constexpr std::size_t kSpareHoles = 1024;
} // namespace

const TPMXConnectionList::TList &TPMXConnectionList::list() const
{
    if (FHoles)
        close();
    return FSlots;
}

TPMXBarConnection *TPMXConnectionList::at(std::size_t place) const
{
    if (place >= size())
        return nullptr;
    return FHoles ? FSlots[slotAt(place)] : FSlots[place];
}

int TPMXConnectionList::placeOf(const TPMXBarConnection *c) const
{
    const std::size_t s = slotOf(c);
    if (s == kAbsent)
        return -1;
    return int(FHoles ? listedBefore(s) : s);
}

void TPMXConnectionList::insert(std::size_t place, TPMXBarConnection *c)
{
    if (!c)
        return;
    if (place >= size()) {
        append(c);
        return;
    }
    // Asked before `c` goes in, since afterwards its own new listing would be found.
    if (!FRepeats && slotOf(c) != kAbsent)
        FRepeats = true;
    if (FHoles) {
        // A hole just before the connection now at `place` takes it
        // without a shift.
        const std::size_t s = slotAt(place);
        // With slots A, hole, B, an insert at place 1 finds B in slot 2 and puts `c` into slot 1.
        if (s > 0 && !FSlots[s - 1]) {
            FSlots[s - 1] = c;
            c->FListSlot = std::uint32_t(s - 1);
            if (--FHoles == 0)
                FCounts.clear();
            else
                addCount(s - 1, 1);
            return;
        }
        close();
    }
    FSlots.insert(FSlots.begin() + std::ptrdiff_t(place), c);
    c->FListSlot = std::uint32_t(place);
    // The connections after `place` have moved on by one; slotOf corrects their stored slots when
    // it meets one that no longer fits.
    FStaleFrom = std::min(FStaleFrom, place + 1);
}

void TPMXConnectionList::append(TPMXBarConnection *c)
{
    if (!c)
        return;
    if (!FRepeats && slotOf(c) != kAbsent)
        FRepeats = true;
    const bool fresh = FStaleFrom >= FSlots.size();
    FSlots.push_back(c);
    c->FListSlot = std::uint32_t(FSlots.size() - 1);
    if (fresh)
        FStaleFrom = FSlots.size();
    if (FHoles)
        pushCount(true);
}

int TPMXConnectionList::remove(const TPMXBarConnection *c)
{
    if (!c)
        return -1;
    // With repeats the last slot may hold a second listing, and the first has to go.
    const std::size_t s = (!FRepeats && !FSlots.empty() && FSlots.back() == c) ? FSlots.size() - 1 : slotOf(c);
    if (s == kAbsent)
        return -1;
    const std::size_t place = FHoles ? listedBefore(s) : s;
    FSlots[s]->FListSlot = kNoSlot;
    if (s + 1 == FSlots.size()) {
        // The last slot goes, with the holes before it.
        FSlots.pop_back();
        // A node sums slots up to its own and none after it, so dropping the last node leaves the
        // others right.
        if (FHoles)
            FCounts.pop_back();
        while (!FSlots.empty() && !FSlots.back()) {
            FSlots.pop_back();
            FCounts.pop_back();
            --FHoles;
        }
        if (!FHoles)
            FCounts.clear();
        FStaleFrom = std::min(FStaleFrom, FSlots.size());
        return int(place);
    }
    FSlots[s] = nullptr;
    // The slot is already null here, so buildCounts counts the first hole as empty; for later
    // holes one is subtracted.
    if (++FHoles == 1)
        buildCounts();
    else
        addCount(s, -1);
    // With 500 connections left, the 1525th hole closes them all.
    if (FHoles > size() + kSpareHoles)
        close();
    return int(place);
}

void TPMXConnectionList::assign(const TList &order)
{
    FSlots = order;
    std::erase(FSlots, nullptr);
    FHoles = 0;
    FCounts.clear();
    // Makes renumber take the branch that works out from the new order whether anything is listed
    // twice.
    FRepeats = true;
    renumber(0);
}

bool TPMXConnectionList::endsWith(std::span<TPMXBarConnection *const> tail) const
{
    // No hole is ever last.
    if (tail.size() > size())
        return false;
    std::size_t s = FSlots.size();
    for (std::size_t k = tail.size(); k-- > 0;) {
        do
            --s;
        while (!FSlots[s]);
        if (FSlots[s] != tail[k])
            return false;
    }
    return true;
}

std::size_t TPMXConnectionList::slotOf(const TPMXBarConnection *c) const
{
    if (!c)
        return kAbsent;
    if (FRepeats) {
        const auto it = std::find(FSlots.begin(), FSlots.end(), c);
        return it == FSlots.end() ? kAbsent : std::size_t(it - FSlots.begin());
    }
    // A connection is listed in one list at a time; one taken out has no
    // slot.
    if (c->FListSlot == kNoSlot)
        return kAbsent;
    // A stored slot counts only when that slot holds `c`, so an outdated number does not pass for
    // a current one.
    const auto valid = [&] { return c->FListSlot < FSlots.size() && FSlots[c->FListSlot] == c; };
    if (!valid() && FStaleFrom < FSlots.size())
        renumber(FStaleFrom);
    return valid() ? std::size_t(c->FListSlot) : kAbsent;
}

void TPMXConnectionList::renumber(std::size_t from) const
{
    if (FRepeats) {
        // The first listing of each keeps the slot; any other tells the
        // list holds it twice.
        from = 0;
        for (TPMXBarConnection *c : FSlots)
            if (c)
                c->FListSlot = kNoSlot;
        FRepeats = false;
        for (std::size_t s = 0; s < FSlots.size(); ++s)
            if (TPMXBarConnection *c = FSlots[s]) {
                if (c->FListSlot != kNoSlot)
                    FRepeats = true;
                else
                    c->FListSlot = std::uint32_t(s);
            }
    } else {
        for (std::size_t s = from; s < FSlots.size(); ++s)
            if (TPMXBarConnection *c = FSlots[s])
                c->FListSlot = std::uint32_t(s);
    }
    FStaleFrom = FSlots.size();
}

void TPMXConnectionList::close() const
{
    std::erase(FSlots, nullptr);
    FHoles = 0;
    FCounts.clear();
    FCounts.shrink_to_fit();
    renumber(0);
}

void TPMXConnectionList::buildCounts() const
{
    // Each node passes its sum on to the next node that covers it, so one pass is enough: slots A,
    // hole, C, D give 0, 1, 1, 1, 3.
    const std::size_t n = FSlots.size();
    FCounts.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        FCounts[i] += FSlots[i - 1] ? 1 : 0;
        if (const std::size_t up = i + (i & (~i + 1)); up <= n)
            FCounts[up] += FCounts[i];
    }
}

void TPMXConnectionList::addCount(std::size_t slot, int delta)
{
    for (std::size_t i = slot + 1; i < FCounts.size(); i += i & (~i + 1))
        FCounts[i] = std::uint32_t(int(FCounts[i]) + delta);
}

void TPMXConnectionList::pushCount(bool listed)
{
    // The new node sums the slots (i - lowbit(i), i].
    const std::size_t i = FCounts.size();
    const std::size_t low = i & (~i + 1);
    FCounts.push_back(std::uint32_t((listed ? 1 : 0) + listedBefore(i - 1) - listedBefore(i - low)));
}

std::size_t TPMXConnectionList::listedBefore(std::size_t slot) const
{
    std::size_t sum = 0;
    for (std::size_t i = slot; i > 0; i -= i & (~i + 1))
        sum += FCounts[i];
    return sum;
}

std::size_t TPMXConnectionList::slotAt(std::size_t place) const
{
    // The first slot with place + 1 listed slots up to it.
    std::size_t pos = 0, left = place + 1;
    // Descends by halving steps, skipping nodes whose sum is below `left`. With slots A, hole, C,
    // D and place 1, `left` is 2: node 4 (sum 3) is not skipped, node 2 (sum 1) is, and node 3
    // (sum 1) meets the remaining 1, so the answer is slot 2. `place` must be below size(), or the
    // slot lies past the end.
    std::size_t step = 1;
    while (step * 2 < FCounts.size())
        step *= 2;
    for (; step; step /= 2)
        if (pos + step < FCounts.size() && FCounts[pos + step] < left) {
            pos += step;
            left -= FCounts[pos];
        }
    return pos;
}
