#pragma once

// The reading of a loaded INI file (IniFile.h): the content's sections as
// one list, those of the loaded file, whose keys are parsed from the file
// when read, and those added since, whose keys the content holds itself
// (IniMemory.h, HeldSections).
//
// - Indexing: one pass, when the file is loaded, finds the section header
//   lines (on a few threads for a large file, in pieces cut at line ends)
//   and enters them in file order into the section index; nothing is kept
//   per key. A repeated header's lines join the first one's section as a
//   further run. A failure (an error of reading, a file past the size
//   limit) leaves the reader partly filled: the caller drops it.
// - FileWindows: the bytes of the file, read again when a section is read:
//   runs of the file (windows) read through the descriptor kept open, from
//   the page cache. The bytes are copied, never mapped, so a file changed on
//   disk meanwhile only reads differently: a shorter read gives fewer bytes,
//   and a file that shrinks cannot fault. A file small enough to be read
//   whole when it was indexed is held in the first window and its
//   descriptor closed; otherwise the descriptor is held until holdAll,
//   which the content calls before it first changes, or until the reader
//   goes. Pointers into a window stay valid until the window is filled anew.
// - SectionIndex: the sections by number and by name. A section's number is
//   its place in the list and stays the section's, also once it is erased.
//   A loaded section's name is not kept: it is read again from its header
//   line when needed, so the index of a file of a million sections stays a
//   few bytes a section. A header the file no longer holds (a file changed
//   in place) reads as no name, and the section as one that is not there.
// - ParsedSections: the keys of a loaded section, parsed when it is first
//   read, each key's name and value viewed where they lie in the window
//   (decoded only on a line that is not ASCII). A section held twice in the
//   file reads as its runs one after the other; a key held twice keeps its
//   first value. The last few sections parsed stay parsed, as long as the
//   windows their bytes lie in are not filled anew: an element's section is
//   read again after each of its children, and a list's owner after each of
//   the list's elements. Keys answered by keysOf or findKey stay valid until
//   another section is parsed into their place or their window is filled
//   anew.
//
// Names are matched as IniFormat.h says. A reader is owned by one content;
// not thread-safe.

#include "HashCells.h"
#include "IniFormat.h"
#include "IniMemory.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace tarveno {

namespace IniDetail {

// ---- indexing

// How many threads find the header lines, and the least bytes worth giving
// one of them (TIniFile::SetLoadThreads; process-wide).
void setIndexThreads(int threads, qsizetype minBytes);

enum class IndexResult {
    kIndexed,
    kNotIndexed, // a UTF-16 file: `whole` received every byte, to be converted and indexed as text
    kFailed,     // `why` says why
};

// ---- the file's bytes

class FileWindows {
public:
    // What a section read from the file brings in with it: the sections
    // that follow are mostly read next.
    static constexpr qsizetype kWindow = qsizetype(1) << 20;
    static constexpr qsizetype kJump = qsizetype(16) << 10;
    static constexpr int kWindows = 4;

    struct Users {
        // True when pointers into window `w` are worth keeping: it is then
        // filled anew only when every other one is kept too.
        virtual bool keeps(int w) const = 0;
        // Window `w` is about to be filled anew.
        virtual void refilling(int w) = 0;

    protected:
        ~Users() = default;
    };

    FileWindows() = default;
    FileWindows(const FileWindows &) = delete;
    FileWindows &operator=(const FileWindows &) = delete;
    ~FileWindows();

    void setUsers(Users *users) { this->users = users; }

    // Takes over `fd`, open on the file (-1: none), to read from it.
    void take(int fd) { this->fd = fd; }
    // The file holds `size` bytes; when `whole` holds all of them (the file
    // was read whole), they become the first window and the descriptor is
    // closed.
    void setSize(qint64 size) { this->size = size; }
    void holdWhole(FlatArray<char> &whole, qint64 length);
    // True while the bytes are read from the file, false once they are all
    // in memory.
    bool reading() const { return fd >= 0; }

    // Reads what is still in the file into memory and closes it: from then
    // on the bytes no longer depend on the file and stay in place.
    void holdAll();
    // Frees the windows while the bytes are read from the file: the next
    // bytes() reads them again. Pointers into the windows become invalid.
    void releaseWindows();

    // The bytes [begin, end) of the file; have() gets how many there are
    // (fewer when the file has shrunk), null for none.
    const char *bytes(qint64 begin, qint64 end);
    qsizetype have() const { return lastHave; }
    // The window the last bytes() came from.
    int lastWindow() const { return lastUsed; }

    // Up to `n` bytes at `offset` of the file, straight from it: how many
    // were read.
    qint64 readAt(char *to, qint64 offset, qint64 n) const;

private:
    struct Window {
        FlatArray<char> bytes; // the bytes [at, at + length)
        qint64 at = 0, length = 0;
        uint64_t used = 0;
    };
    Window *choose(qint64 begin, qint64 &ahead);

    int fd = -1;
    qint64 size = 0;
    Window windows[kWindows];
    uint64_t clock = 0;
    int lastUsed = -1;
    qsizetype lastHave = 0;
    Users *users = nullptr;
};

// ---- the sections

// A section: its first header line [line, body) in the file and its keys
// [body, end). A section added since loading has no header: `line` is
// kAdded and `body` the number of its name in the added names. What few
// sections have is kept beside them, by the section's number (see
// SectionIndex): the ranges of a repeated header's keys (more), and the
// number of its keys held in memory once it changed (own: kInFile while
// they are read from the file, kErased once the section was erased). A
// file of a million sections has no room to spare in each.
struct LazySection {
    uint32_t line, body, end;
    uint32_t hash; // low bits of the folded name's hash
};
static_assert(sizeof(LazySection) == 16);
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
    const LazySection &section(int32_t at) const { return sections[std::size_t(at)]; }
    const LazyRange &range(int32_t r) const { return ranges[std::size_t(r)]; }
    // The first further range of section `at`'s keys, or -1 for none.
    int32_t more(int32_t at) const { return std::size_t(at) < mores.size() ? mores[std::size_t(at)] : -1; }
    // The number of section `at`'s held keys, kInFile or kErased.
    int32_t own(int32_t at) const { return std::size_t(at) < owns.size() ? owns[std::size_t(at)] : kInFile; }
    void setOwn(int32_t at, int32_t o) { slot(owns, at, kInFile) = o; }
    bool live(std::size_t at) const { return own(int32_t(at)) != kErased; }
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
        const int32_t at = int32_t(cells.find(uint32_t(hash), [&](std::ptrdiff_t id) { return named(int32_t(id), hash, cmp); }));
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
        return int32_t(cells.find(uint32_t(hash), [&](std::ptrdiff_t id) { return test(int32_t(id)); }));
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

    // The value of section `at` in `side`, which holds `none` for every
    // section past its end.
    static int32_t &slot(std::vector<int32_t> &side, int32_t at, int32_t none)
    {
        if (std::size_t(at) >= side.size())
            side.resize(std::size_t(at) + 1, none);
        return side[std::size_t(at)];
    }

    FileWindows &bytes;
    FlatArray<LazySection> sections;
    // By section, up to the last one that has a value: empty in a file that
    // repeats no header, and until a section changes.
    std::vector<int32_t> mores, owns;
    std::size_t erasedCount = 0;
    FlatArray<LazyRange> ranges;
    // The live sections by name, entered again in their order as it grows.
    struct SectionHash {
        const FlatArray<LazySection> *sections;
        uint32_t operator()(uint32_t at) const { return (*sections)[at].hash; }
    };
    THashSlots<SectionHash> cells{SectionHash{&sections}};
    void enter(int32_t at);
    Pool<AddedName> added;
    int32_t recent[kRecent] = {}; // section + 1; 0: none
    int recentNext = 0;
    QString firstRepeatedSection;
};

// ---- the keys of loaded sections

// A key of a section read from the file: its name as the bytes of an ASCII
// line, or decoded from any other line (with its folded form when it is not
// ASCII itself), and its value. A section of a list of 100,000 ids is parsed
// into as many keys, and the lines that are not ASCII are few: their names
// are held apart.
struct LazyKey {
    Bytes bytes; // the name, on an ASCII line
    uint64_t hash = 0;
    Entry e; // the value: bytes in the window, or decoded

    bool fromBytes() const { return !decoded; }
    // Whether the name is ASCII; its text and folded form, off an ASCII line.
    bool ascii() const { return !decoded || decoded->ascii; }
    const QString &text() const { return decoded->text; }
    const QString &folded() const { return decoded->folded; }

    template <class C>
    bool matches(uint64_t h, Span<C> cmp) const
    {
        if (hash != h)
            return false;
        if (!decoded)
            return foldedEqual(bytes, cmp);
        return foldedEqual(units(decoded->ascii ? decoded->text : decoded->folded), cmp);
    }
    QString toString() const { return decoded ? decoded->text : QString::fromLatin1(bytes.p, bytes.n); }
    // Holds the decoded `name`, with its folded form and hash.
    void setText(QString name, QString foldedForm, uint64_t h, bool isAscii)
    {
        bytes = Bytes{};
        decoded = std::make_unique<Decoded>(Decoded{std::move(name), std::move(foldedForm), isAscii});
        hash = h;
    }

private:
    struct Decoded {
        QString text, folded; // folded: only when the name is not ASCII
        bool ascii;
    };
    std::unique_ptr<Decoded> decoded;
};
static_assert(sizeof(LazyKey) <= 80);

class ParsedSections : public FileWindows::Users {
public:
    ParsedSections(SectionIndex &index, FileWindows &bytes) : index(index), bytes(bytes) {}
    ParsedSections(const ParsedSections &) = delete;
    ParsedSections &operator=(const ParsedSections &) = delete;

    // The keys of section `at`, parsed, each with its hash.
    const std::vector<LazyKey> &keysOf(int32_t at)
    {
        parse(at);
        hashAll();
        return cp->keys;
    }

    template <class C>
    LazyKey *findKey(int32_t at, uint64_t hash, Span<C> cmp)
    {
        parse(at);
        const int32_t i = keyIndex(hash, cmp);
        if (i < 0)
            return nullptr;
        cp->next = std::size_t(i) + 1;
        return &cp->keys[std::size_t(i)];
    }

    // The key of section `at` named `key`, searched without hashing from
    // the key after the one found last in it: an element reads its keys in
    // the order it wrote them, the file's order, so a read mostly costs one
    // comparison. kAbsent when the section surely holds no such key;
    // kUnknown when this cannot tell (a name that is not plain printable
    // ASCII, a big section whose next key is another): the caller then
    // searches by hash (findKey).
    enum class Next { kFound, kAbsent, kUnknown };
    Next nextKey(int32_t at, QStringView key, LazyKey *&found);

    // True when the raw values of the keys keysOf gave last point into the
    // file's bytes held in memory (FileWindows::holdAll), which stay as long
    // as the content does.
    bool keysHeld() const { return !bytes.reading() && cp->window >= 0; }

    // Section `at` is gone, or all are (their bytes move).
    void forget(int32_t at);
    void forgetAll();
    // Forgets every section parsed and frees the memory of their keys.
    void releaseAll();

    // True, once for the file, when the keys parsed last hold a key twice;
    // takeRepeatedKey then answers its first spelling.
    bool hasRepeatedKey() const { return keyRepeatPending; }
    QString takeRepeatedKey()
    {
        keyRepeatPending = false;
        return std::move(firstRepeatedKey);
    }

    // FileWindows::Users: the windows that big sections' keys point into
    // are kept.
    bool keeps(int window) const override;
    void refilling(int window) override;

private:
    // Keys of a section parsed from the file, which lie side by side, are
    // searched one by one up to this many: scanning a few more of them
    // costs less than building an index each time the section is parsed
    // again.
    static constexpr int kParsedLinearLimit = 16;

    // Parses section `at` into cp unless it is parsed.
    void parse(int32_t at);
    void parseKeys(const char *p, qsizetype n);
    void addKey(LazyKey &&key);
    // The key placed last in cp->keys is entered in its index.
    void keyAdded();
    // The keys of a small section parsed from ASCII lines are hashed only
    // when they are searched: read in file order (nextKey) they never are.
    // Until then a repeated name is caught by its length and ends (nameBit)
    // and a comparison with the keys of the same length.
    void hashAll();
    template <class C>
    static uint64_t nameBit(Span<C> name)
    {
        const unsigned ends = name.n ? lowerAscii(unit(name.p[0])) + 3u * lowerAscii(unit(name.p[name.n - 1])) : 0u;
        return uint64_t(1) << ((unsigned(name.n) * 7u + ends) & 63u);
    }
    int32_t plainIndex(Bytes name) const;
    template <class C>
    int32_t keyIndex(uint64_t hash, Span<C> cmp)
    {
        hashAll();
        if (cp->keyCells.empty()) {
            for (std::size_t i = 0; i < cp->keys.size(); ++i)
                if (cp->keys[i].matches(hash, cmp))
                    return int32_t(i);
            return -1;
        }
        return int32_t(cp->keyCells.find(hash, [&](std::ptrdiff_t k) { return cp->keys[std::size_t(k)].matches(hash, cmp); }));
    }
    void noteRepeatedKey(int32_t first);

    // Sections parsed lately and their keys, the one read last at cp.
    struct Parsed {
        int32_t at = -1;
        int32_t window = -1; // the window the keys point into; -1: `joined`
        uint64_t used = 0;
        std::vector<LazyKey> keys;
        std::size_t next = 0; // the key after the one found last
        bool hashed = false;  // every key holds its hash
        uint64_t nameBits = 0; // nameBit of each key, while not hashed
        THashCells keyCells; // the keys of a big section by name
        QByteArray joined;
    };
    // Enough for a row, its bar and their settings, halo and goodies:
    // each is read again after its children, and parsed again once it left.
    static constexpr int kParsed = 10;
    static constexpr std::size_t kKeepKeys = 1024;
    static constexpr int kKeepBig = 2;
    static constexpr qsizetype kCountLinesFrom = qsizetype(64) << 10;
    static bool isBig(const Parsed &q) { return q.at >= 0 && q.keys.size() > kKeepKeys; }

    SectionIndex &index;
    FileWindows &bytes;
    Parsed parsed[kParsed];
    Parsed *cp = &parsed[0];
    uint64_t parseClock = 0;
    QString firstRepeatedKey;
    bool keyRepeatSeen = false, keyRepeatPending = false;
};

// ---- the reader

class Reader {
public:
    Reader() { bytes.setUsers(&keys); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Indexes the file open on `fd`, which this takes over. The reader must
    // be new. kNotIndexed (a UTF-16 file): `whole` received every byte, to
    // be converted and given to buildFrom of a new reader.
    IndexResult build(int fd, qint64 maxSize, QString &why, QByteArray &whole);
    // Indexes the UTF-8 `text`, held in memory. The reader must be new.
    // False, with `why`, for a text whose reading would cost more than its
    // size allows (as build refuses a file of that shape).
    bool buildFrom(const QByteArray &text, QString &why);

    std::size_t sectionCount() const { return index.sectionCount(); }
    const LazySection &section(int32_t at) const { return index.section(at); }
    int32_t own(int32_t at) const { return index.own(at); }
    void setOwn(int32_t at, int32_t o) { index.setOwn(at, o); }
    bool live(std::size_t at) const { return index.live(at); }
    std::size_t liveCount() const { return index.liveCount(); }

    int32_t add(QString name, QString folded, uint64_t hash, bool ascii)
    {
        return index.add(std::move(name), std::move(folded), hash, ascii);
    }
    void erase(int32_t at)
    {
        index.erase(at);
        keys.forget(at);
    }
    // Reads what is still in the file into memory and closes it, before the
    // content first changes: from then on it no longer depends on the file,
    // and the bytes that keys point into stay in place.
    void holdAll()
    {
        if (!bytes.reading())
            return;
        bytes.holdAll();
        keys.forgetAll();
    }
    bool keysHeld() const { return keys.keysHeld(); }
    // Frees what is kept only to read faster, the windows of the file and
    // the sections parsed lately, while the bytes are read from the file;
    // reads fetch them again. Keys answered before become invalid.
    void releaseReadAhead()
    {
        if (!bytes.reading())
            return;
        keys.releaseAll();
        bytes.releaseWindows();
    }

    const QString &repeatedSection() const { return index.repeatedSection(); }
    bool hasRepeatedKey() const { return keys.hasRepeatedKey(); }
    QString takeRepeatedKey() { return keys.takeRepeatedKey(); }

    template <class C>
    int32_t find(uint64_t hash, Span<C> cmp) { return index.find(hash, cmp); }
    template <class C>
    int32_t findNearby(uint64_t hash, Span<C> cmp) { return index.findNearby(hash, cmp); }
    const QString *addedName(int32_t at) const { return index.addedName(at); }
    bool header(int32_t at, HeaderName &out) { return index.header(at, out); }

    const std::vector<LazyKey> &keysOf(int32_t at) { return keys.keysOf(at); }
    template <class C>
    LazyKey *findKey(int32_t at, uint64_t hash, Span<C> cmp) { return keys.findKey(at, hash, cmp); }
    ParsedSections::Next nextKey(int32_t at, QStringView key, LazyKey *&found) { return keys.nextKey(at, key, found); }

private:
    FileWindows bytes;
    SectionIndex index{bytes};
    ParsedSections keys{index, bytes};
};

} // namespace IniDetail

} // namespace tarveno
