#pragma once

// The memory of the INI content and its writers. A plan file has hundreds
// of thousands of small sections and millions of keys, so what they are
// made of is not one heap block each. Each of these was measured against
// the standard container it replaces (bench_IniFile, bench_dataSource):
// - Pool: a vector in chunks that never move (ids and references stay);
//   over a std::vector, filling a content takes 50 % more time;
// - FlatArray: plain values in memory of their own, mapped on Linux; over
//   a std::vector, a plan's load takes 16 % more processor time;
// - ValueArena: the bytes of written ASCII values; as strings, a filled
//   content peaks 10 % higher;
// - LineArena: the bytes of the streaming writer's lines, used again round
//   after round; with a heap block a line, a plan's save takes twice as
//   long;
// - TextCache: the strings of short values read lately, shared; without
//   it a loaded plan holds 2 % more;
// - KeyMemo: the hashes of the key texts given lately; without it a plan's
//   load takes 15 % more processor time;
// - HeldSections: the keys of the sections that changed since loading, or
//   were added, which the content holds itself while the other sections
//   are still parsed from the file when read. A held section is a list of
//   entries in the order of their first write; one of more than a few keys
//   gets a hash index. Key names are interned: the same few names recur in
//   every section of a kind. Deleted entries are used again, and a section
//   whose deleted entries outnumber its live ones is compacted, so deleting
//   many keys stays linear overall. An entry copied from the file keeps
//   pointing at the file's bytes while the reader holds them in memory
//   (IniReader.h, holdAll).
// Each is owned by one content or writer and, like them, not thread-safe.
// A failed allocation throws std::bad_alloc.

#include "HashCells.h"
#include "HugePages.h"
#include "IniFormat.h"
#include "StoredText.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tarveno {

namespace IniDetail {

// A vector in chunks that double in size: elements never move and ids stay
// valid, growing copies nothing, and only the part in use is ever touched
// (the memory of a big plan is mostly fresh pages, which cost more than any
// copying), while a small file needs only a small first chunk.
template <class T>
class Pool {
public:
    Pool() = default;
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;
    ~Pool() { clear(); }

    T &operator[](std::size_t i) const
    {
        const std::size_t j = i + kFirst;
        const int k = int(std::bit_width(j)) - 1 - kFirstLog;
        return chunks[std::size_t(k)][j - (kFirst << k)];
    }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

    T &emplace_back(T &&value)
    {
        if (count == capacity) {
            const std::size_t n = kFirst << chunks.size();
            chunks.push_back(static_cast<T *>(HugePageAlloc(sizeof(T) * n)));
            capacity += n;
        }
        T *slot = new (&(*this)[count]) T(std::move(value));
        ++count;
        return *slot;
    }

    void clear()
    {
        reset();
        for (T *c : chunks)
            HugePageFree(c);
        chunks.clear();
        capacity = 0;
    }

    // Drops the elements and keeps the memory for new ones.
    void reset()
    {
        for (std::size_t i = 0; i < count; ++i)
            (*this)[i].~T();
        count = 0;
    }

private:
    static constexpr int kFirstLog = 4;
    static constexpr std::size_t kFirst = std::size_t(1) << kFirstLog;
    std::vector<T *> chunks;
    std::size_t count = 0, capacity = 0;
};

// Plain values in memory of their own (mapped on Linux): growing copies
// nothing, and freeing gives the memory straight back to the system instead
// of leaving holes among the elements a load makes meanwhile.
template <class T>
class FlatArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    FlatArray() = default;
    FlatArray(const FlatArray &) = delete;
    FlatArray &operator=(const FlatArray &) = delete;
    ~FlatArray() { release(); }

    T &operator[](std::size_t i) { return items[i]; }
    const T &operator[](std::size_t i) const { return items[i]; }
    T *data() { return items; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

    void push_back(const T &v)
    {
        if (count == room)
            reserve(std::max(room * 2, std::size_t(1024)));
        items[count++] = v;
    }
    // Room for `n` items; the first size() keep their values.
    void reserve(std::size_t n)
    {
        if (n <= room)
            return;
        const std::size_t page = 4096;
        const std::size_t bytes = (n * sizeof(T) + page - 1) / page * page;
#ifdef __linux__
        void *p = items ? mremap(items, room * sizeof(T), bytes, MREMAP_MAYMOVE)
                        : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
#else
        void *p = std::realloc(items, bytes);
        if (!p)
            throw std::bad_alloc();
#endif
        items = static_cast<T *>(p);
        room = bytes / sizeof(T);
    }
    void resize(std::size_t n)
    {
        reserve(n);
        count = n;
    }
    void release()
    {
        if (items) {
#ifdef __linux__
            munmap(items, room * sizeof(T));
#else
            std::free(items);
#endif
        }
        items = nullptr;
        count = room = 0;
    }
    void swap(FlatArray &other)
    {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(room, other.room);
    }

private:
    T *items = nullptr;
    std::size_t count = 0, room = 0;
};

// Written ASCII values as bytes, in blocks that never move: no heap block
// per value, and the caller's string can go at once.
class ValueArena {
public:
    static constexpr qsizetype kMaxValue = 1024; // longer values stay strings

    // A copy of `text` when it is ASCII on one line, without a line-break
    // marker's text, and not too long; null otherwise (such a value is
    // read back as file bytes are).
    const char *store(QStringView text)
    {
        const qsizetype n = text.size();
        if (n > kMaxValue)
            return nullptr;
        if (blocks.empty() || used + n > blockSize) {
            blockSize = blocks.empty() ? kFirstBlock : std::min(blockSize * 2, kMaxBlock);
            blocks.push_back(std::make_unique_for_overwrite<char[]>(std::size_t(blockSize)));
            used = 0;
        }
        char *out = blocks.back().get() + used;
        if (!narrowPlain(text.utf16(), n, out) || HoldsLineBreakMarker(out, n))
            return nullptr;
        used += n;
        return out;
    }

    void clear()
    {
        blocks.clear();
        used = blockSize = 0;
    }

private:
    static constexpr qsizetype kFirstBlock = 4096, kMaxBlock = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks;
    qsizetype used = 0, blockSize = 0;
};

// Bytes in blocks that never move; rewinding keeps the blocks for the next
// round, so memory once touched is used again.
class LineArena {
public:
    char *room(qsizetype n)
    {
        if (cur < 0 || used + n > blocks[std::size_t(cur)].size)
            nextBlock(n);
        char *p = blocks[std::size_t(cur)].data.get() + used;
        used += n;
        total += n;
        return p;
    }
    // Gives back the end of the last room asked for.
    void giveBack(qsizetype n)
    {
        used -= n;
        total -= n;
    }
    qsizetype held() const { return total; }
    void rewind()
    {
        cur = -1;
        used = total = 0;
    }
    void clear()
    {
        blocks.clear();
        rewind();
    }

private:
    void nextBlock(qsizetype n);

    static constexpr qsizetype kBlock = qsizetype(1) << 20;
    struct Block {
        std::unique_ptr<char[]> data;
        qsizetype size;
    };
    std::vector<Block> blocks;
    int cur = -1;
    qsizetype used = 0, total = 0;
};

// Recent short values by their bytes. The same texts recur in every section
// of a kind (font names, colours), and a string shared with an earlier read
// costs no allocation, nor memory in each reader that keeps it.
class TextCache {
public:
    // decodeRaw(p, n), or the string it gave lately for the same bytes.
    QString get(const char *p, qsizetype n);

private:
    static constexpr qsizetype kLongest = 40;
    static constexpr int kSlots = 256;
    QString recent[kSlots];
};

// What KeyProbe finds for the keys last read or written, by where their
// text is: a plan reads and writes the same few key literals over and over.
// An entry holds its own copy of the text and is used only when the text
// still equals it.
class KeyMemo {
public:
    struct Known {
        uint64_t hash;
        bool equals;
    };
    // The hash of a plain key (see KeyProbe) seen before, or null.
    const Known *find(const QString &key) const
    {
        const Entry &e = entries[slot(key)];
        if (e.at != key.constData() || e.size != key.size() ||
            std::memcmp(e.text, key.constData(), std::size_t(e.size) * sizeof(char16_t)) != 0)
            return nullptr;
        return &e.known;
    }
    void remember(const QString &key, Known known)
    {
        if (key.size() > kMaxText)
            return;
        Entry &e = entries[slot(key)];
        e.at = key.constData();
        e.size = key.size();
        std::memcpy(e.text, key.constData(), std::size_t(e.size) * sizeof(char16_t));
        e.known = known;
    }

private:
    static constexpr qsizetype kMaxText = 48;
    static constexpr std::size_t kSlots = 256;
    struct Entry {
        const QChar *at = nullptr;
        qsizetype size = -1;
        Known known{};
        char16_t text[kMaxText];
    };
    static std::size_t slot(const QString &key)
    {
        const auto a = reinterpret_cast<std::uintptr_t>(key.constData());
        return std::size_t((a >> 3) ^ (a >> 11) ^ std::uintptr_t(key.size())) & (kSlots - 1);
    }
    Entry entries[kSlots];
};

// ---- the keys the content holds itself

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

} // namespace tarveno
