/*
 * Keeps changed sections as linked chains of pooled entries that refer to each other by id, while
 * names and value bytes sit in stores shared by the sections. Adding, removing and compacting
 * change a section's chain, counts and optional hash index together, since lookups rely on all of
 * them agreeing. Two smaller helpers hand out blocks for output lines and share recently decoded
 * strings.
 */
#include "IniMemory.h"

namespace tarveno {

namespace IniDetail {

void LineArena::nextBlock(qsizetype n)
{
    // After a rewind `cur` is -1, so this lands on block 0 and the kept blocks are taken in order
    // again.
    ++cur;
    // The blocks from `cur` on are not in use this round: one too small for
    // `n` is replaced, so that rounds that each ask for a little more than
    // the last keep one block, not one a round.
    if (std::size_t(cur) == blocks.size() || blocks[std::size_t(cur)].size < n) {
        // A request for 100 bytes gets a full 1 MiB block, one for 3 MiB a block of exactly that
        // size.
        const qsizetype size = std::max<qsizetype>(kBlock, n);
        Block b{std::make_unique_for_overwrite<char[]>(std::size_t(size)), size};
        if (std::size_t(cur) == blocks.size())
            blocks.push_back(std::move(b));
        else
            blocks[std::size_t(cur)] = std::move(b);
    }
    used = 0;
}

QString TextCache::get(const char *p, qsizetype n)
{
    if (n == 0 || n > kLongest)
        return decodeRaw(p, n);
    uint32_t h = 2166136261u;
    for (qsizetype i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
    // The mask needs kSlots to be a power of two. Texts that share a slot replace each other, as
    // the full comparison below decides, not the hash.
    QString &slot = recent[(h ^ (h >> 15)) & (kSlots - 1)];
    // Raw bytes never hold a line break, so a decoded marker cannot match.
    if (slot.size() != n || QLatin1StringView(p, n) != slot)
        slot = decodeRaw(p, n);
    return slot;
}

// ---- held sections

int32_t HeldSections::EntryPool::alloc()
{
    if (!freeIds.empty()) {
        const int32_t id = freeIds.back();
        freeIds.pop_back();
        return id;
    }
    pool.emplace_back(Entry());
    return int32_t(pool.size() - 1);
}

void HeldSections::EntryPool::release(int32_t id)
{
    (*this)[id] = Entry();
    freeIds.push_back(id);
}

void HeldSections::EntryPool::clear()
{
    pool.clear();
    freeIds.clear();
}

int32_t HeldSections::make()
{
    const auto id = int32_t(owned.size());
    owned.emplace_back(Owned());
    return id;
}

Entry &HeldSections::addEntry(Owned &s, int32_t name)
{
    const int32_t id = entries.alloc();
    Entry &e = entries[id];
    e.name = name;
    // The low 32 bits let findEntry reject a mismatch without loading the name.
    e.hash = uint32_t(names[std::size_t(name)].hash);
    e.next = -1;
    if (s.last >= 0)
        entries[s.last].next = id;
    else
        s.first = id;
    s.last = id;
    ++s.liveCount;
    // The ninth live key builds the index; buildIndex finds the new entry in the chain, so it is
    // not inserted separately.
    if (s.index)
        s.index->insert(std::size_t(id), names[std::size_t(name)].hash);
    else if (s.liveCount > kLinearLimit)
        buildIndex(s);
    return e;
}

void HeldSections::buildIndex(Owned &s)
{
    s.index = std::make_unique<THashCells>();
    s.index->reserve(std::size_t(s.liveCount));
    for (int32_t id = s.first; id >= 0; id = entries[id].next)
        if (entries[id].live())
            s.index->insert(std::size_t(id), names[std::size_t(entries[id].name)].hash);
}

// `id` must not be used after this call, since compaction may have released it for reuse.
void HeldSections::removeEntry(Owned &s, int32_t id)
{
    Entry &e = entries[id];
    // This has to precede clearing the name, through which the hash is found.
    if (s.index)
        s.index->erase(std::size_t(id), names[std::size_t(e.name)].hash);
    // The entry stays linked, because the chain has no way back to its predecessor; searches skip
    // it as dead.
    e.name = -1;
    e.value = QString();
    e.rawLength = -1;
    --s.liveCount;
    ++s.deadCount;
    // Drop the dead entries once they outnumber the live ones, so that
    // deleting many keys stays linear overall.
    if (s.deadCount > kLinearLimit && s.deadCount > s.liveCount)
        compactSection(s);
}

void HeldSections::compactSection(Owned &s)
{
    int32_t prev = -1;
    for (int32_t id = s.first; id >= 0;) {
        // Read before release() blanks the entry and its link.
        const int32_t next = entries[id].next;
        if (entries[id].live()) {
            if (prev >= 0)
                entries[prev].next = id;
            else
                s.first = id;
            prev = id;
        } else {
            entries.release(id);
        }
        id = next;
    }
    if (prev >= 0)
        entries[prev].next = -1;
    else
        s.first = -1;
    s.last = prev;
    s.deadCount = 0;
    if (s.liveCount > kLinearLimit)
        buildIndex(s);
    else
        s.index.reset();
}

void HeldSections::drop(Owned &s)
{
    for (int32_t id = s.first; id >= 0;) {
        const int32_t next = entries[id].next;
        entries.release(id);
        id = next;
    }
    // The slot in `owned` remains, so the section's number stays valid and means an empty section.
    s = Owned();
}

bool HeldSections::setValue(Entry &e, QString &&value, bool fresh, TextCache &texts)
{
    // A fresh entry has no earlier value to compare with, so it always counts as changed.
    if (!fresh) {
        if (e.raw()) {
            // Bytes without a marker equal their text one to one; with a marker they must be
            // decoded before comparing.
            if (!HoldsLineBreakMarker(e.rawData, e.rawLength)) {
                if (QLatin1String(e.rawData, e.rawLength) == value)
                    return false;
            } else if (valueOf(e, texts) == value) {
                return false;
            }
        } else if (e.value == value) {
            return false;
        }
    }
    // The bytes of a replaced value stay in the arena until clear().
    if (const char *bytes = arena.store(value)) {
        e.value = QString();
        e.rawData = bytes;
        e.rawLength = int32_t(value.size());
    } else {
        e.value = std::move(value);
        e.rawLength = -1;
    }
    return true;
}

void HeldSections::clear()
{
    owned.clear();
    entries.clear();
    arena.clear();
    names.clear();
    nameTable.clear();
}

} // namespace IniDetail

} // namespace tarveno
