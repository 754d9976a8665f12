#pragma once

// The memory of the INI content and its writers. A plan file has hundreds
// of thousands of small sections and millions of keys, so what they are
// made of is not one heap block each:
// - Pool: a vector in chunks that never move (ids and references stay);
// - FlatArray: plain values in memory of their own, mapped on Linux;
// - ValueArena: the bytes of written ASCII values;
// - LineArena: the bytes of the streaming writer's lines, used again round
//   after round;
// - TextCache: the strings of short values read lately, shared;
// - KeyMemo: the hashes of the key texts given lately.
// Each is owned by one content or writer and, like them, not thread-safe.
// A failed allocation throws std::bad_alloc.

#include "HugePages.h"
#include "IniLines.h"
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

} // namespace IniDetail
