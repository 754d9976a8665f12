#pragma once

// The keys of the sections that changed since loading, or were added: the
// content holds these itself, while the other sections are still parsed
// from the file when read. A held section is a list of entries in the
// order of their first write; one of more than a few keys gets a hash
// index. Key names are interned: the same few names recur in every section
// of a kind. Deleted entries are used again, and a section whose deleted
// entries outnumber its live ones is compacted, so deleting many keys stays
// linear overall.
//
// A section's keys copied from the file keep pointing at its bytes while
// those are held in memory (IniReader.h, holdAll). Owned by one content;
// not thread-safe.

#include "HashCells.h"
#include "IniMemory.h"
#include "IniNames.h"
#include "IniValue.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace IniDetail {

struct LazyKey;

// The entries of one held section.
struct Owned {
    int32_t first = -1, last = -1;
    int32_t liveCount = 0, deadCount = 0;
    std::unique_ptr<THashCells> index;
};

class HeldSections {
public:
    // A new, empty held section; answers its number.
    int32_t make();
    Owned &operator[](int32_t o) const { return owned[std::size_t(o)]; }
    Entry &entry(int32_t id) const { return entries[id]; }
    const QString &nameOf(const Entry &e) const { return names[std::size_t(e.name)].text; }

    // Holds `keys`, parsed from the file, in the empty section `s`. `inMemory`:
    // their raw bytes stay valid as long as the content does; else they are
    // decoded now.
    void hold(Owned &s, const std::vector<LazyKey> &keys, bool inMemory);

    // The entry of that key in `s`, or -1.
    template <class C>
    int32_t findEntry(const Owned &s, uint64_t hash, Span<C> cmp) const
    {
        const auto h32 = uint32_t(hash);
        auto matches = [&](const Entry &e) {
            if (e.hash != h32)
                return false;
            const Name &n = names[std::size_t(e.name)];
            return n.hash == hash && foldedEqual(n.cmp(), cmp);
        };
        if (s.index)
            return int32_t(s.index->find(hash, [&](std::ptrdiff_t id) { return matches(entries[int32_t(id)]); }));
        for (int32_t id = s.first; id >= 0;) {
            const Entry &e = entries[id];
            if (e.live() && matches(e))
                return id;
            id = e.next;
        }
        return -1;
    }

    // The id of the name spelt exactly `exact`; `make` makes its text when it
    // is new.
    template <class C, class Make>
    int32_t internName(uint64_t hash, bool ascii, Span<C> exact, Make make, const QString &folded)
    {
        const auto found = int32_t(nameTable.find(hash, [&](std::ptrdiff_t id) {
            const Name &n = names[std::size_t(id)];
            return n.hash == hash && exactEqual(units(n.text), exact);
        }));
        if (found >= 0)
            return found;
        const auto id = int32_t(names.size());
        names.emplace_back(Name{make(), folded, hash, ascii});
        nameTable.insert(std::size_t(id), hash);
        return id;
    }

    // A new entry of name `name` at the end of `s`.
    Entry &addEntry(Owned &s, int32_t name);
    void removeEntry(Owned &s, int32_t id);
    // Drops every entry of `s`, which is then empty.
    void drop(Owned &s);

    // Sets a value as written; false when the entry holds it already.
    bool setValue(Entry &e, QString &&value, bool fresh, TextCache &texts);

    // `f(name, entry)` for each live entry of `s`, in order.
    template <class F>
    void forEach(const Owned &s, F f) const
    {
        for (int32_t id = s.first; id >= 0;) {
            const Entry &e = entries[id];
            if (e.live())
                f(names[std::size_t(e.name)].text, e);
            id = e.next;
        }
    }

    void clear();

private:
    // Held sections with more keys than this get a hash index; smaller ones
    // are searched linearly, which is faster and saves memory for the many
    // small sections of a plan.
    static constexpr int kLinearLimit = 8;

    // A distinct spelling of a key name.
    struct Name {
        QString text;
        QString folded; // only when the text is not ASCII
        uint64_t hash = 0;
        bool ascii = true;
        Units cmp() const { return ascii ? units(text) : units(folded); }
    };

    // The entries of all sections; deleted ones are reused.
    class EntryPool {
    public:
        Entry &operator[](int32_t id) const { return pool[std::size_t(id)]; }
        int32_t alloc();
        void release(int32_t id);
        void clear();

    private:
        Pool<Entry> pool;
        std::vector<int32_t> freeIds;
    };

    void buildIndex(Owned &s);
    void compactSection(Owned &s);

    Pool<Owned> owned;
    EntryPool entries;
    ValueArena arena;
    Pool<Name> names;
    THashCells nameTable;
};

} // namespace IniDetail
