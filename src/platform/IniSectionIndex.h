#pragma once

// The sections of the INI content by number and by name: those of the
// loaded file, as offsets of their header and key lines in it (nothing per
// key), and those added since. A section's number is its place in this
// list; it stays the section's, also once the section is erased.
//
// A section's name is not kept for a loaded one: it is read again from its
// header line through the file's windows when needed, so the index of a
// file of a million sections stays a few bytes a section. A header the file
// no longer holds (a file changed in place) reads as no name, and the
// section as one that is not there.
//
// The indexing pass (IniIndexer.h) fills it in file order. Owned by the
// reader (IniReader.h), which also keeps the windows it reads names from;
// not thread-safe.

#include "HashCells.h"
#include "IniLines.h"
#include "IniMemory.h"

#include <QString>

#include <cstdint>

namespace IniDetail {

class FileWindows;

// A section: its first header line [line, body) in the file and its keys
// [body, end); a repeated header's keys follow in `more` (ranges). A section
// added since loading has no header: `line` is kAdded and `body` the number
// of its name in the added names. `own` is the number of its keys held in
// memory once it changed (kInFile while they are read from the file,
// kErased once the section was erased).
struct LazySection {
    uint32_t line, body, end;
    uint32_t hash; // low bits of the folded name's hash
    int32_t more;
    int32_t own;
};
constexpr uint32_t kAdded = UINT32_MAX;
constexpr int32_t kInFile = -1, kErased = -2;
struct LazyRange {
    uint32_t body, end;
    int32_t next;
};

class SectionIndex {
public:
    explicit SectionIndex(FileWindows &bytes) : bytes(bytes) {}
    SectionIndex(const SectionIndex &) = delete;
    SectionIndex &operator=(const SectionIndex &) = delete;

    // Sections, erased ones included.
    std::size_t sectionCount() const { return sections.size(); }
    LazySection &section(int32_t at) { return sections[std::size_t(at)]; }
    const LazyRange &range(int32_t r) const { return ranges[std::size_t(r)]; }
    bool live(std::size_t at) const { return sections[at].own != kErased; }
    std::size_t liveCount() const { return sections.size() - erasedCount; }

    // A new section of that (cleaned) name at the end; its keys are to be
    // held in memory.
    int32_t add(QString name, QString folded, uint64_t hash, bool ascii);
    // No longer found; its number stays taken.
    void erase(int32_t at);

    // The section of that name, or -1.
    template <class C>
    int32_t find(uint64_t hash, Span<C> cmp)
    {
        if (cells.empty())
            return -1;
        // A file is mostly read in the order it was written, an element's
        // section, then its children's, then the element's again: the
        // sections just after the last one found and those found lately are
        // tried before the table, whose cells are a cache miss each in a
        // large file.
        if (const int32_t at = findNearby(hash, cmp); at >= 0)
            return at;
        const int32_t at = int32_t(cells.find(hash, [&](std::ptrdiff_t id) { return named(int32_t(id), hash, cmp); }));
        return at < 0 ? -1 : found(at);
    }
    // The section of that name among those tried before the table, or -1.
    template <class C>
    int32_t findNearby(uint64_t hash, Span<C> cmp)
    {
        if (cells.empty())
            return -1;
        const int32_t last = recent[recentNext] - 1;
        for (int32_t at = last + 1; at >= 1 && at <= last + kGuesses && std::size_t(at) < sections.size(); ++at)
            if (sections[std::size_t(at)].hash == uint32_t(hash) && named(at, hash, cmp))
                return found(at);
        for (int i = 0; i < kRecent; ++i) {
            const int32_t at = recent[(recentNext + kRecent - i) % kRecent] - 1;
            if (at >= 0 && sections[std::size_t(at)].hash == uint32_t(hash) && named(at, hash, cmp))
                return found(at);
        }
        return -1;
    }

    // The name of section `at` when it was added since loading, else null.
    const QString *addedName(int32_t at) const
    {
        const LazySection &s = sections[std::size_t(at)];
        return s.line == kAdded ? &added[s.body].name : nullptr;
    }
    // The name of section `at` as its first header spells it; false when the
    // file no longer holds that header. Without `hashed`, see readHeader.
    bool header(int32_t at, HeaderName &out, bool hashed = true);

    // The first section the file holds twice, as its first header spells
    // it; empty when there is none.
    const QString &repeatedSection() const { return firstRepeatedSection; }

    // ---- filled by the indexing pass, in file order

    // The loaded section of hash `hash` that passes `test(at)`, or -1.
    template <class Test>
    int32_t findLoaded(uint64_t hash, const Test &test) const
    {
        return int32_t(cells.find(hash, [&](std::ptrdiff_t id) { return test(int32_t(id)); }));
    }
    // A section whose header line is [line, body); its keys run to endRun.
    int32_t addLoaded(uint32_t line, uint32_t body, uint64_t hash);
    // Another run of the keys of section `at`, from `body` on, after its
    // run `last` (-1: after the first header's).
    int32_t addRun(int32_t at, int32_t last, uint32_t body);
    // The end of run `r` of section `at` (-1: the first header's).
    void endRun(int32_t at, int32_t r, uint32_t end)
    {
        (r >= 0 ? ranges[std::size_t(r)].end : sections[std::size_t(at)].end) = end;
    }
    void noteRepeatedSection(const QString &name)
    {
        if (firstRepeatedSection.isEmpty())
            firstRepeatedSection = name;
    }

private:
    // True when section `at` is named `cmp`, whose hash its cell matched.
    template <class C>
    bool named(int32_t at, uint64_t hash, Span<C> cmp)
    {
        if (!live(std::size_t(at)))
            return false;
        HeaderName h;
        if (!header(at, h, false))
            return false;
        return h.fromBytes ? foldedEqual(h.bytes, cmp) : h.matches(hash, cmp);
    }

    // Sections found lately, the last one at recentNext.
    static constexpr int32_t kGuesses = 8;
    static constexpr int kRecent = 16;
    int32_t found(int32_t at)
    {
        if (recent[recentNext] != at + 1) {
            recentNext = (recentNext + 1) % kRecent;
            recent[recentNext] = at + 1;
        }
        return at;
    }

    struct AddedName {
        QString name, folded; // folded: only when the name is not ASCII
        uint64_t hash;
        bool ascii;
    };

    FileWindows &bytes;
    FlatArray<LazySection> sections;
    std::size_t erasedCount = 0;
    FlatArray<LazyRange> ranges;
    THashCells cells; // the live sections by name
    Pool<AddedName> added;
    int32_t recent[kRecent] = {}; // section + 1; 0: none
    int recentNext = 0;
    QString firstRepeatedSection;
};

} // namespace IniDetail
