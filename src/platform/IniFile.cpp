#include "IniFile.h"

#include "AtomicFile.h"
#include "Conversions.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "HashCells.h"
#include "HugePages.h"
#include "StoredText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef __linux__
#include <sys/mman.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

// How the content is held. A plan file has hundreds of thousands of small
// sections, so the layout avoids per-section and per-key heap blocks:
// - sections live in one array, found through a hash set of cells
//   (HashCells.h) on the hash of their folded name;
// - the keys of all sections live in one chunked pool, each section holding a
//   linked list of its keys in order; sections of more than a few keys get
//   their own hash table;
// - key names are interned (the same names recur in every section of a kind);
// - names are folded for hashing and comparing on the fly, without building
//   a folded copy, as long as they are ASCII (the usual case);
// - a value loaded from an ASCII line stays as its bytes in the loaded file
//   until it is read as a string (numbers are read straight from the bytes),
//   and it is written back by copying those bytes.

namespace {

// Sections with more keys than this get a hash index; smaller ones are
// searched linearly, which is faster and saves memory for the many small
// sections of a plan.
constexpr int kLinearLimit = 8;
// The same for the keys of a section parsed from the file, which lie side
// by side: scanning a few more of them costs less than building an index
// each time the section is parsed again.
constexpr int kParsedLinearLimit = 16;

// Windows-1252 for 0x80..0x9F; the undefined bytes keep their Latin-1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *p = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

// A line that is not valid UTF-8 is read as Windows-1252.
QString decodeLine(QByteArrayView line)
{
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = dec.decode(line);
    return dec.hasError() ? fromCp1252(line) : text;
}

// ---- text spans and folding ------------------------------------------------

// A run of code units: bytes of an ASCII line, or UTF-16.
template <class C>
struct Span {
    const C *p = nullptr;
    qsizetype n = 0;
};
using Bytes = Span<char>;
using Units = Span<char16_t>;

Units units(QStringView s) { return {s.utf16(), s.size()}; }

inline char16_t unit(char c) { return static_cast<unsigned char>(c); }
inline char16_t unit(char16_t c) { return c; }
inline char16_t lowerAscii(char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u; }
inline bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); } // QChar::isSpace below 0x80

template <class C>
bool isAscii(Span<C> s)
{
    char16_t acc = 0;
    for (qsizetype i = 0; i < s.n; ++i)
        acc |= unit(s.p[i]);
    return acc < 0x80;
}

// Hash of the text with ASCII letters lowered. Applied to the folded form of
// a name that is not ASCII, so equal folded names hash alike whatever their
// code unit type.
template <class C>
uint64_t foldedHash(Span<C> s)
{
    uint64_t h = 14695981039346656037ULL;
    for (qsizetype i = 0; i < s.n; ++i)
        h = (h ^ lowerAscii(unit(s.p[i]))) * 1099511628211ULL;
    return h ^ (h >> 29);
}

// Equality of texts in folded form (ASCII letters compared without case, all
// other units exactly).
template <class A, class B>
bool foldedEqual(Span<A> a, Span<B> b)
{
    if (a.n != b.n)
        return false;
    for (qsizetype i = 0; i < a.n; ++i) {
        const char16_t x = unit(a.p[i]), y = unit(b.p[i]);
        if (x != y && lowerAscii(x) != lowerAscii(y))
            return false;
    }
    return true;
}

template <class A, class B>
bool exactEqual(Span<A> a, Span<B> b)
{
    if (a.n != b.n)
        return false;
    for (qsizetype i = 0; i < a.n; ++i)
        if (unit(a.p[i]) != unit(b.p[i]))
            return false;
    return true;
}

// Names as they are stored and looked up: trimmed, no line breaks (a line
// break would split the line and could forge sections in the file).
QString cleanName(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

// True when `name` is printable ASCII without blanks at its ends (nearly
// every name): it is then already clean, and `hash` gets its folded hash,
// made in the same pass.
bool plainName(QStringView name, uint64_t &hash)
{
    const char16_t *u = name.utf16();
    const qsizetype n = name.size();
    if (n == 0 || u[0] == u' ' || u[n - 1] == u' ')
        return false;
    uint64_t h = 14695981039346656037ULL;
    for (qsizetype i = 0; i < n; ++i) {
        if (u[i] < 0x20 || u[i] >= 0x7F)
            return false;
        h = (h ^ lowerAscii(u[i])) * 1099511628211ULL;
    }
    hash = h ^ (h >> 29);
    return true;
}

// A name a caller gave, cleaned and hashed once for the call.
struct Probe {
    QStringView text;  // cleaned
    QString owned;     // backs `text` when cleaning had to build a new string
    QString folded;    // the case-folded text, only for names that are not ASCII
    uint64_t hash = 0;
    bool ascii = true;

    explicit Probe(const QString &name)
    {
        if (plainName(name, hash)) {
            text = name;
            return;
        }
        text = QStringView(name).trimmed();
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
            owned = cleanName(name);
            text = owned;
        }
        init();
    }
    explicit Probe(QStringView cleaned) : text(cleaned) { init(); }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    Units cmp() const { return ascii ? units(text) : units(folded); }

    // The text to store for a new name; `original` is what the caller gave.
    QString stored(const QString &original) const
    {
        if (!owned.isNull())
            return owned;
        if (text.size() == original.size())
            return original;
        return text.toString();
    }

private:
    void init()
    {
        ascii = isAscii(units(text));
        if (!ascii)
            folded = text.toString().toCaseFolded();
        hash = foldedHash(cmp());
    }
};

// ---- the stored pieces -------------------------------------------------------


// A distinct spelling of a key name.
struct Name {
    QString text;
    QString folded; // only when the text is not ASCII
    uint64_t hash = 0;
    bool ascii = true;
    Units cmp() const { return ascii ? units(text) : units(folded); }
};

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
        for (std::size_t i = 0; i < count; ++i)
            (*this)[i].~T();
        for (T *c : chunks)
            HugePageFree(c);
        chunks.clear();
        count = capacity = 0;
    }

    // Drops the elements and keeps the memory for new ones.
    void reset()
    {
        for (std::size_t i = 0; i < count; ++i)
            (*this)[i].~T();
        count = 0;
    }

    void swap(Pool &other)
    {
        chunks.swap(other.chunks);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
    }

private:
    static constexpr int kFirstLog = 4;
    static constexpr std::size_t kFirst = std::size_t(1) << kFirstLog;
    std::vector<T *> chunks;
    std::size_t count = 0, capacity = 0;
};

struct Entry {
    // The value as a string, or, while rawLength >= 0, as the ASCII bytes at
    // rawData: a value loaded from the file (quotes removed, the line-break
    // marker still in place) or an ASCII value written (kept in the value
    // arena; such values never hold the marker text). Decoded on the first
    // read as a string.
    QString value;
    const char *rawData = nullptr;
    int32_t rawLength = -1;
    int32_t name = -1; // -1: deleted
    int32_t next = -1;
    uint32_t hash = 0; // low bits of the name's hash, to pass over others quickly
    bool live() const { return name >= 0; }
    bool raw() const { return rawLength >= 0; }
};

// The entries of all sections; deleted ones are reused.
class EntryPool {
public:
    Entry &operator[](int32_t id) const { return pool[std::size_t(id)]; }

    int32_t alloc()
    {
        if (!freeIds.empty()) {
            const int32_t id = freeIds.back();
            freeIds.pop_back();
            return id;
        }
        pool.emplace_back(Entry());
        return int32_t(pool.size() - 1);
    }

    void release(int32_t id)
    {
        (*this)[id] = Entry();
        freeIds.push_back(id);
    }

    void clear()
    {
        pool.clear();
        freeIds.clear();
    }

private:
    Pool<Entry> pool;
    std::vector<int32_t> freeIds;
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
        const char16_t *u = text.utf16();
        char16_t acc = 0;
        bool breaks = false;
        for (qsizetype i = 0; i < n; ++i) {
            acc |= u[i];
            breaks |= u[i] == u'\r' || u[i] == u'\n';
            out[i] = char(u[i]);
        }
        if (acc >= 0x80 || breaks || HoldsLineBreakMarker(out, n))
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

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }
bool isQuote(char c) { return c == '"' || c == '\''; }

bool enclosedInQuotes(QStringView v)
{
    return v.size() >= 2 && isQuote(v.front()) && v.back() == v.front();
}

QString decodeValue(QStringView raw)
{
    QStringView v = raw.trimmed();
    if (enclosedInQuotes(v))
        v = v.sliced(1, v.size() - 2);
    return DecodeLineBreaks(v.toString());
}

QString decodeRaw(const char *p, qsizetype n)
{
    QString value = QString::fromLatin1(p, n);
    return HoldsLineBreakMarker(p, n) ? DecodeLineBreaks(std::move(value)) : value;
}

// Recent short values by their bytes. The same texts recur in every section
// of a kind (font names, colours), and a string shared with an earlier read
// costs no allocation, nor memory in each reader that keeps it.
class TextCache {
public:
    QString get(const char *p, qsizetype n)
    {
        if (n == 0 || n > kLongest)
            return decodeRaw(p, n);
        uint32_t h = 2166136261u;
        for (qsizetype i = 0; i < n; ++i)
            h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
        QString &slot = recent[(h ^ (h >> 15)) & (kSlots - 1)];
        // Raw bytes never hold a line break, so a decoded marker cannot match.
        if (slot.size() != n || QLatin1StringView(p, n) != slot)
            slot = decodeRaw(p, n);
        return slot;
    }
private:
    static constexpr qsizetype kLongest = 40;
    static constexpr int kSlots = 256;
    QString recent[kSlots];
};

// Plain decimal integers (the usual stored form) straight from the bytes;
// false for anything else, which goes through StrToIntDef.
bool quickInteger(const char *p, qsizetype n, int &value)
{
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == '-';
    if (negative)
        ++i;
    if (n - i < 1 || n - i > 9)
        return false;
    int v = 0;
    for (; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

// "-ddd.ddd" straight from the bytes, converted as StrToFloatDef converts it;
// false for every other form.
bool quickFloat(const char *p, qsizetype n, double &value)
{
    if (n < 1 || n > 40)
        return false;
    qsizetype i = p[0] == '-' ? 1 : 0;
    const qsizetype intStart = i;
    while (i < n && p[i] >= '0' && p[i] <= '9')
        ++i;
    if (i == intStart)
        return false;
    if (i < n) {
        if (p[i] != '.')
            return false;
        const qsizetype fracStart = ++i;
        while (i < n && p[i] >= '0' && p[i] <= '9')
            ++i;
        if (i == fracStart || i < n)
            return false;
    }
    double v = 0;
    const auto res = std::from_chars(p, p + n, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != p + n || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// The output, converted to UTF-8 as it is built and written in chunks, so a
// large file never exists twice in memory.
class Writer {
public:
    static constexpr qsizetype kChunk = 1 << 20;
    explicit Writer(TAtomicFile &file) : file(file) { buffer.resize(kChunk + 4096); }

    void put(const char *s, qsizetype n)
    {
        std::memcpy(room(n), s, std::size_t(n));
        length += n;
    }
    void put(char c) { *room(1) = c; ++length; }
    void put(QLatin1StringView ascii) { put(ascii.data(), ascii.size()); }
    void put(QStringView s)
    {
        char *out = room(s.size());
        const char16_t *u = s.utf16();
        qsizetype i = 0;
        for (; i < s.size() && u[i] < 0x80; ++i)
            out[i] = char(u[i]);
        length += i;
        if (i < s.size()) {
            const QByteArray rest = StoredTextUtf8(s.sliced(i));
            put(rest.constData(), rest.size());
        }
    }
    bool full() const { return length >= kChunk; }
    // False, with the file's error, when the write failed.
    bool flush()
    {
        if (length > 0 && !file.write(buffer.constData(), length))
            return false;
        length = 0;
        return true;
    }

private:
    char *room(qsizetype n)
    {
        if (length + n > buffer.size())
            buffer.resize(std::max(buffer.size() * 2, length + n));
        return buffer.data() + length;
    }
    TAtomicFile &file;
    QByteArray buffer;
    qsizetype length = 0;
};


// ---- the loaded file as an index of its sections ---------------------------
//
// A file read from disk is not parsed key by key up front: one pass finds
// its section headers (offsets into the file, nothing per key), and a
// section's keys are parsed when the section is first asked for, from a
// window of the file read again through the descriptor kept open (from the
// page cache). So a big plan never has the file, nor a model of every key,
// in memory beside its elements, and a file changed on disk meanwhile only
// reads differently (a shorter read gives absent keys): the descriptor's
// bytes are copied, never mapped, so a file that shrinks cannot fault.
// Any change of the content first parses the whole file into the model
// above (materialize).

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
    std::size_t capacity() const { return room; }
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

private:
    T *items = nullptr;
    std::size_t count = 0, room = 0;
};

// The first CR or LF in [p, end), or end; `high` gets the top bits of the
// bytes before it or'ed together (nonzero: the line is not ASCII).
const char *findLineBreak(const char *p, const char *end, unsigned &high)
{
    high = 0;
    for (; p < end && *p != '\n' && *p != '\r'; ++p)
        high |= static_cast<unsigned char>(*p) & 0x80;
    return p;
}

const char *findLineBreak(const char *p, const char *end)
{
    unsigned high;
    return findLineBreak(p, end, high);
}

// The rules of parseLine on the bytes of an ASCII line, shared by the full
// parse and the lazy reader so that both read a line alike.

// Narrows [begin, end) of `b` to the line without the spaces around it.
void trimAscii(const char *b, qsizetype &begin, qsizetype &end)
{
    while (begin < end && isAsciiSpace(b[begin]))
        ++begin;
    while (end > begin && isAsciiSpace(b[end - 1]))
        --end;
}

// The name of the trimmed header line [begin, end) (b[begin] is '['): what
// lies between it and the last ']', or the line's end, trimmed.
Bytes asciiHeaderName(const char *b, qsizetype begin, qsizetype end)
{
    qsizetype close = end - 1;
    while (close > begin && b[close] != ']')
        --close;
    qsizetype nb = begin + 1, ne = close > begin ? close : end;
    trimAscii(b, nb, ne);
    return Bytes{b + nb, ne - nb};
}

// The trimmed key line [begin, end): its key, trimmed, and its value
// [vb, ve), trimmed and without one pair of enclosing quotes. False when the
// line has no '='.
bool splitAsciiKeyLine(const char *b, qsizetype begin, qsizetype end, Bytes &key, qsizetype &vb, qsizetype &ve)
{
    const void *eqAt = std::memchr(b + begin, '=', std::size_t(end - begin));
    if (!eqAt)
        return false;
    const qsizetype eq = static_cast<const char *>(eqAt) - b;
    qsizetype keyEnd = eq;
    while (keyEnd > begin && isAsciiSpace(b[keyEnd - 1]))
        --keyEnd;
    key = Bytes{b + begin, keyEnd - begin};
    vb = eq + 1;
    while (vb < end && isAsciiSpace(b[vb]))
        ++vb;
    ve = end;
    if (ve - vb >= 2 && isQuote(b[vb]) && b[ve - 1] == b[vb]) {
        ++vb;
        --ve;
    }
    return true;
}

// A section or key name as parseAsciiLine and parseLine read it: the bytes
// of an ASCII line, else the decoded text and, when not ASCII, its folded
// form.
struct FoldedName {
    Bytes bytes;    // the name, on an ASCII line
    QString text;   // the name, on any other line
    QString folded; // its folded form, when the name is not ASCII
    uint64_t hash = 0;
    bool ascii = true;
    bool fromBytes = true;

    template <class C>
    bool matches(uint64_t h, Span<C> cmp) const
    {
        if (hash != h)
            return false;
        if (!ascii)
            return foldedEqual(units(folded), cmp);
        return fromBytes ? foldedEqual(bytes, cmp) : foldedEqual(units(text), cmp);
    }
    QString toString() const { return fromBytes ? QString::fromLatin1(bytes.p, bytes.n) : text; }
    // Holds the decoded `name`, with its folded form and hash.
    void setText(QString name, QString foldedForm, uint64_t h, bool isAscii)
    {
        bytes = Bytes{};
        text = std::move(name);
        folded = std::move(foldedForm);
        hash = h;
        ascii = isAscii;
        fromBytes = false;
    }
};
using HeaderName = FoldedName;

// True when the line [p, p + n), without its line break, starts a section;
// `out` then holds the name. Without `hashed`, the name of an ASCII line is
// not hashed (out.hash is 0): for callers that only compare it.
bool readHeader(const char *p, qsizetype n, HeaderName &out, bool hashed = true)
{
    unsigned char high = 0;
    for (qsizetype i = 0; i < n; ++i)
        high |= static_cast<unsigned char>(p[i]);
    if (!(high & 0x80)) {
        qsizetype begin = 0, end = n;
        trimAscii(p, begin, end);
        if (begin == end || p[begin] != '[')
            return false;
        out.bytes = asciiHeaderName(p, begin, end);
        out.text = QString();
        out.folded = QString();
        out.hash = hashed ? foldedHash(out.bytes) : 0;
        out.ascii = out.fromBytes = true;
        return true;
    }
    const QString decoded = decodeLine(QByteArrayView(p, n));
    const QStringView line = QStringView(decoded).trimmed();
    if (line.isEmpty() || line.front() != QLatin1Char('['))
        return false;
    const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
    QString name = (close > 0 ? line.sliced(1, close - 1) : line.sliced(1)).trimmed().toString();
    const Probe probe{QStringView(name)};
    out.setText(std::move(name), probe.folded, probe.hash, probe.ascii);
    return true;
}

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

// A header line of the file: [line, end), and its name.
struct FoundHeader {
    qint64 line, end;
    HeaderName name;
};

// How many threads find the header lines of a file being indexed, and the
// least bytes worth giving one of them (see TIniFile::SetLoadThreads).
int defaultIndexThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }
std::atomic<int> indexThreads{defaultIndexThreads()};
std::atomic<qsizetype> indexPiece{qsizetype(256) << 10};

// The header lines among the lines [b, e), which begin at file offset
// `offset`, appended to `out`.
void findHeadersIn(const char *b, const char *e, qint64 offset, std::vector<FoundHeader> &out)
{
    for (const char *line = b; line < e;) {
        const char *end = findLineBreak(line, e);
        const char *q = line;
        while (q < end && isAsciiSpace(*q))
            ++q;
        HeaderName h;
        if (q < end && (*q == '[' || static_cast<unsigned char>(*q) >= 0x80) && readHeader(line, end - line, h))
            out.push_back(FoundHeader{offset + (line - b), offset + (end - b), std::move(h)});
        line = end + 1;
    }
}

// The header lines among the whole lines [b, e) in pieces, in file order:
// a piece each for a few threads when there are enough bytes. Lines are
// split at each CR and LF, so a piece may start after any of them.
void findHeaders(const char *b, const char *e, qint64 offset, std::vector<std::vector<FoundHeader>> &pieces)
{
    const qsizetype n = e - b;
    const int threads = int(std::clamp<qsizetype>(n / std::max<qsizetype>(1, indexPiece.load()), 1, indexThreads.load()));
    pieces.resize(std::size_t(threads));
    for (std::vector<FoundHeader> &p : pieces)
        p.clear();
    if (threads == 1) {
        findHeadersIn(b, e, offset, pieces[0]);
        return;
    }
    std::vector<const char *> cuts{b};
    for (int i = 1; i < threads; ++i) {
        const char *c = std::max(cuts.back(), b + n * i / threads);
        while (c < e && *c != '\n' && *c != '\r')
            ++c;
        cuts.push_back(c < e ? c + 1 : e);
    }
    cuts.push_back(e);
    std::vector<std::exception_ptr> errors(pieces.size());
    auto work = [&](int i) {
        try {
            findHeadersIn(cuts[std::size_t(i)], cuts[std::size_t(i) + 1], offset + (cuts[std::size_t(i)] - b),
                          pieces[std::size_t(i)]);
        } catch (...) {
            errors[std::size_t(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work, i);
    work(0);
    for (std::thread &w : workers)
        w.join();
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
}

// A key of the section being read.
struct LazyKey : FoldedName {
    Entry e; // the value: bytes in the window, or decoded
};

class LazyFile {
public:
    // The first bytes read in one go; a file that fits is kept whole and
    // its descriptor closed.
    static constexpr qsizetype kChunk = qsizetype(4) << 20;
    // What a section read from the file brings in with it: the sections
    // that follow are mostly read next.
    static constexpr qsizetype kWindow = qsizetype(1) << 20;
    static constexpr qsizetype kJump = qsizetype(16) << 10;

    ~LazyFile()
    {
        if (fd >= 0)
            ::close(fd);
    }

    enum TBuild { kIndexed, kNotIndexed, kFailed };
    // Indexes the file open on `file`, which this takes over. kNotIndexed
    // (a UTF-16 file): `whole` receives every byte, to be converted and
    // given to buildFrom. The content must be empty.
    TBuild build(int file, qint64 maxSize, QString &why, QByteArray &whole) { return build(file, nullptr, maxSize, why, whole); }
    // Indexes the UTF-8 `text`, held in memory.
    void buildFrom(const QByteArray &text)
    {
        QString why;
        QByteArray whole;
        build(-1, &text, TIniFile::MaxFileSize, why, whole);
    }

    // Sections, erased ones included.
    std::size_t sectionCount() const { return sections.size(); }
    LazySection &section(int32_t at) { return sections[std::size_t(at)]; }
    bool live(std::size_t at) const { return sections[at].own != kErased; }
    std::size_t liveCount() const { return sections.size() - erasedCount; }

    // A new section of that (cleaned) name at the end; its keys are to be
    // held in memory.
    int32_t add(QString name, QString folded, uint64_t hash, bool ascii)
    {
        added.emplace_back(AddedName{std::move(name), std::move(folded), hash, ascii});
        sections.push_back(LazySection{kAdded, uint32_t(added.size() - 1), 0, uint32_t(hash), -1, kInFile});
        const auto at = int32_t(sections.size() - 1);
        cells.insert(at, hash);
        return at;
    }
    // No longer found; its number stays taken.
    void erase(int32_t at)
    {
        LazySection &s = sections[std::size_t(at)];
        if (s.own == kErased)
            return;
        ++erasedCount;
        cells.erase(at, s.hash);
        s.own = kErased;
        for (Parsed &q : parsed)
            if (q.at == at)
                q.at = -1;
    }
    // Reads what is still in the file into memory and closes it, before the
    // content first changes: from then on it no longer depends on the file,
    // and the bytes that keys point into stay in place.
    void holdAll()
    {
        if (fd < 0)
            return;
        Window &w = windows[0];
        w.bytes.resize(std::size_t(size));
        w.at = 0;
        w.length = readAt(w.bytes.data(), 0, size);
        for (int i = 1; i < kWindows; ++i) {
            windows[i].bytes.release();
            windows[i].at = windows[i].length = 0;
        }
        for (Parsed &q : parsed)
            q.at = -1;
        ::close(fd);
        fd = -1;
    }
    // True when the raw values of the keys keysOf gave last stay valid as
    // long as the content does (see holdAll).
    bool keysHeld() const { return fd < 0 && cp->window >= 0; }

    // The first section the file holds twice, as its first header spells
    // it; empty when there is none.
    const QString &repeatedSection() const { return firstRepeatedSection; }
    // True, once for the file, when the keys parsed last hold a key twice;
    // takeRepeatedKey then answers its first spelling.
    bool hasRepeatedKey() const { return keyRepeatPending; }
    QString takeRepeatedKey()
    {
        keyRepeatPending = false;
        return std::move(firstRepeatedKey);
    }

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
        const int32_t at = cells.find(hash, [&](int32_t id) { return named(id, hash, cmp); });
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

    // The name of section `at` when it was added since loading, else null.
    const QString *addedName(int32_t at) const
    {
        const LazySection &s = sections[std::size_t(at)];
        return s.line == kAdded ? &added[s.body].name : nullptr;
    }

    // The name of section `at` as its first header spells it; false when the
    // file no longer holds that header.
    bool header(int32_t at, HeaderName &out, bool hashed = true)
    {
        const LazySection &s = sections[std::size_t(at)];
        if (s.line == kAdded) {
            const AddedName &a = added[s.body];
            out.setText(a.name, a.folded, a.hash, a.ascii);
            return true;
        }
        // A single run is read with its keys, which are asked for next.
        const char *p = bytes(s.line, s.more < 0 ? s.end : s.body);
        const qsizetype n = qsizetype(s.body) - qsizetype(s.line);
        return p && have >= n && readHeader(p, n, out, hashed);
    }

    // The keys of section `at`, parsed; valid until a few other sections
    // have been read (the last kParsed parsed stay, unless the window
    // their bytes are in is read again).
    const std::vector<LazyKey> &keysOf(int32_t at)
    {
        if (cp->at == at)
            return cp->keys;
        // An element's section is read again after each of its children,
        // and a list's owner after each of the list's elements: a big
        // section (a list of 100,000 ids) stays parsed while the elements
        // it lists come and go through the other slots, up to kKeepBig of
        // them.
        Parsed *lruSmall = nullptr, *lruBig = nullptr;
        int bigCount = 0;
        for (Parsed &q : parsed) {
            if (q.at == at) {
                cp = &q;
                q.used = ++parseClock;
                return q.keys;
            }
            Parsed *&lru = isBig(q) ? lruBig : lruSmall;
            if (isBig(q))
                ++bigCount;
            if (!lru || q.used < lru->used)
                lru = &q;
        }
        cp = !lruSmall || (lruBig && bigCount > kKeepBig) ? lruBig : lruSmall;
        cp->at = -1;
        cp->window = -1;
        if (cp->keys.capacity() > kKeepKeys) {
            // A big section's keys (a list of 100,000 ids) are not kept
            // beside the next ones.
            std::vector<LazyKey>().swap(cp->keys);
            cp->keyCells = THashCells();
        }
        cp->keys.clear();
        cp->keyCells.clear();
        const LazySection &s = sections[std::size_t(at)];
        if (s.line == kAdded) {
            // No keys in the file.
        } else if (s.more < 0) {
            if (const char *p = bytes(s.body, s.end)) {
                cp->window = lastWindow;
                if (have > kCountLinesFrom) {
                    // A list of many ids: its table made once, not grown
                    // through every size below it.
                    const auto lines = std::size_t(std::count(p, p + have, '\n')) + 1;
                    cp->keys.reserve(lines);
                    if (lines > std::size_t(kParsedLinearLimit))
                        cp->keyCells.reserve(lines);
                }
                parseKeys(p, have);
            }
        } else {
            // A repeated section: its runs one after the other.
            QByteArray &joined = cp->joined;
            joined.clear();
            for (int32_t r = -2; r != -1; r = r == -2 ? s.more : ranges[std::size_t(r)].next) {
                const uint32_t b = r == -2 ? s.body : ranges[std::size_t(r)].body;
                const uint32_t e = r == -2 ? s.end : ranges[std::size_t(r)].end;
                if (const char *p = bytes(b, e))
                    joined.append(p, have).append('\n');
            }
            parseKeys(joined.constData(), joined.size());
        }
        cp->at = at;
        cp->used = ++parseClock;
        return cp->keys;
    }

    template <class C>
    LazyKey *findKey(int32_t at, uint64_t hash, Span<C> cmp)
    {
        keysOf(at);
        const int32_t i = keyIndex(hash, cmp);
        return i < 0 ? nullptr : &cp->keys[std::size_t(i)];
    }

private:
    TBuild build(int file, const QByteArray *text, qint64 maxSize, QString &why, QByteArray &whole);
    // The bytes [begin, end) of the file, through the window; `have` gets
    // how many there are (fewer when the file has shrunk), null for none.
    const char *bytes(qint64 begin, qint64 end);
    void parseKeys(const char *p, qsizetype n);
    void addKey(LazyKey &&key);
    template <class C>
    int32_t keyIndex(uint64_t hash, Span<C> cmp) const
    {
        if (cp->keyCells.empty()) {
            for (std::size_t i = 0; i < cp->keys.size(); ++i)
                if (cp->keys[i].matches(hash, cmp))
                    return int32_t(i);
            return -1;
        }
        return cp->keyCells.find(hash, [&](int32_t k) { return cp->keys[std::size_t(k)].matches(hash, cmp); });
    }
    qint64 readAt(char *to, qint64 offset, qint64 n) const;

    // Sections found lately, the last one at recentNext.
    static constexpr int32_t kGuesses = 8;
    static constexpr int kRecent = 16;
    int32_t recent[kRecent] = {}; // section + 1; 0: none
    int recentNext = 0;
    int32_t found(int32_t at)
    {
        if (recent[recentNext] != at + 1) {
            recentNext = (recentNext + 1) % kRecent;
            recent[recentNext] = at + 1;
        }
        return at;
    }
    int fd = -1;
    qint64 size = 0;
    FlatArray<LazySection> sections;
    std::size_t erasedCount = 0;
    FlatArray<LazyRange> ranges;
    THashCells cells; // the live sections by name
    struct AddedName {
        QString name, folded; // folded: only when the name is not ASCII
        uint64_t hash;
        bool ascii;
    };
    Pool<AddedName> added;
    // Runs of the file's bytes read again; in the first one the file is
    // indexed.
    struct Window {
        FlatArray<char> bytes; // the bytes [at, at + length)
        qint64 at = 0, length = 0;
        uint64_t used = 0;
    };
    static constexpr int kWindows = 6;
    Window windows[kWindows];
    uint64_t clock = 0;
    int32_t lastWindow = -1; // the one the last bytes() came from
    qsizetype have = 0;
    // Sections parsed lately and their keys, the one read last at cp.
    struct Parsed {
        int32_t at = -1;
        int32_t window = -1; // the window the keys point into; -1: `joined`
        uint64_t used = 0;
        std::vector<LazyKey> keys;
        THashCells keyCells; // the keys of a big section by name
        QByteArray joined;
    };
    static constexpr int kParsed = 6;
    static constexpr std::size_t kKeepKeys = 1024;
    static constexpr int kKeepBig = 2;
    static bool isBig(const Parsed &q) { return q.at >= 0 && q.keys.size() > kKeepKeys; }
    bool keepsBigKeys(int32_t window) const
    {
        for (const Parsed &q : parsed)
            if (q.window == window && isBig(q))
                return true;
        return false;
    }
    static constexpr qsizetype kCountLinesFrom = qsizetype(64) << 10;
    Parsed parsed[kParsed];
    Parsed *cp = &parsed[0];
    QString firstRepeatedSection;
    QString firstRepeatedKey;
    bool keyRepeatSeen = false, keyRepeatPending = false;
    void noteRepeatedKey(int32_t first)
    {
        if (keyRepeatSeen)
            return;
        keyRepeatSeen = keyRepeatPending = true;
        firstRepeatedKey = cp->keys[std::size_t(first)].toString();
    }
    uint64_t parseClock = 0;
};

qint64 LazyFile::readAt(char *to, qint64 offset, qint64 n) const
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, to + got, std::size_t(n - got), off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break; // an error or a file that has shrunk: what was read
        got += r;
    }
    return got;
}

const char *LazyFile::bytes(qint64 begin, qint64 end)
{
    have = 0;
    end = std::min(end, size);
    if (begin >= end)
        return begin <= size ? "" : nullptr;
    Window *use = nullptr;
    for (Window &w : windows)
        if (begin >= w.at && end <= w.at + w.length)
            use = &w;
    if (!use) {
        if (fd < 0)
            return nullptr; // the whole file is in the first window
        // A read just past a window goes on in that one with a large run:
        // the loader reads a few runs of sections in file order at once
        // (the tree's, the chart's), each then stays in a window of its
        // own. A jump elsewhere brings a small run into the window used
        // longest ago. A window that a kept big section's keys point into
        // is not taken while another one is.
        qint64 ahead = kJump;
        Window *lru = nullptr, *lruKept = nullptr;
        for (Window &w : windows) {
            const bool kept = keepsBigKeys(int32_t(&w - windows));
            if (w.length > 0 && begin >= w.at + w.length && begin < w.at + w.length + kWindow) {
                ahead = kWindow;
                if (!kept) {
                    use = &w;
                    break;
                }
            }
            Window *&oldest = kept ? lruKept : lru;
            if (!oldest || w.used < oldest->used)
                oldest = &w;
        }
        if (!use)
            use = lru ? lru : lruKept;
        const qint64 want = std::min(std::max(end - begin, ahead), size - begin);
        use->bytes.resize(std::size_t(want));
        for (Parsed &q : parsed)
            if (q.window == int32_t(use - windows))
                q.at = -1; // the keys pointed into the old bytes
        use->at = begin;
        use->length = readAt(use->bytes.data(), begin, want);
        end = std::min(end, use->at + use->length);
        if (begin >= end) {
            use->length = 0;
            return nullptr;
        }
    }
    use->used = ++clock;
    lastWindow = int32_t(use - windows);
    have = qsizetype(end - begin);
    return use->bytes.data() + (begin - use->at);
}

LazyFile::TBuild LazyFile::build(int file, const QByteArray *text, qint64 maxSize, QString &why, QByteArray &whole)
{
    fd = file;
    FlatArray<char> &buf = windows[0].bytes;
    qint64 at = 0;          // file offset of buf[0]
    qint64 filled = 0;      // bytes in the window
    qint64 pos = 0;         // file offset of the next line
    qint64 total = 0;
    bool eof = false, checkedBom = false;
    if (text) {
        buf.resize(std::size_t(text->size()));
        if (!text->isEmpty())
            std::memcpy(buf.data(), text->constData(), std::size_t(text->size()));
        filled = total = text->size();
        eof = checkedBom = true;
        if (text->startsWith("\xEF\xBB\xBF"))
            pos = 3;
    } else {
        struct stat st {};
        const qint64 hint = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
        // A file that fits in the first chunk is read whole into the window.
        buf.resize(std::size_t(std::clamp<qint64>(hint + 1, 4096, kChunk)));
    }
    // The run whose end the next header sets: a section's (range -1) or a
    // range of a repeated one.
    int32_t openSection = -1, openRange = -1;
    // Sections met again, and the last run of each.
    struct Repeated {
        HeaderName name;
        int32_t lastRange;
    };
    std::unordered_map<int32_t, Repeated> repeated;
    std::vector<std::vector<FoundHeader>> found; // the headers of a buffer, by piece
    auto closeRun = [&](qint64 end) {
        if (openRange >= 0)
            ranges[std::size_t(openRange)].end = uint32_t(end);
        else if (openSection >= 0)
            sections[std::size_t(openSection)].end = uint32_t(end);
    };
    for (;;) {
        if (!eof) {
            if (filled == qint64(buf.size())) {
                if (pos > at) {
                    // Drop the lines already indexed.
                    std::memmove(buf.data(), buf.data() + (pos - at), std::size_t(filled - (pos - at)));
                    filled -= pos - at;
                    at = pos;
                } else {
                    buf.resize(buf.size() * 2); // one line longer than the buffer
                }
            }
            const ssize_t n = ::read(fd, buf.data() + filled, buf.size() - std::size_t(filled));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                why = QString::fromLocal8Bit(std::strerror(errno));
                return kFailed;
            }
            eof = n == 0;
            filled += n;
            total += n;
            if (total > maxSize) {
                why = QStringLiteral("larger than %1 bytes").arg(maxSize);
                return kFailed;
            }
            if (!checkedBom) {
                if (filled < 3 && !eof)
                    continue;
                checkedBom = true;
                const auto b0 = filled > 0 ? static_cast<unsigned char>(buf[0]) : 0;
                const auto b1 = filled > 1 ? static_cast<unsigned char>(buf[1]) : 0;
                if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
                    // UTF-16: the model reads it, converted.
                    whole = QByteArray(buf.data(), qsizetype(filled));
                    for (;;) {
                        char buf[65536];
                        const ssize_t r = ::read(fd, buf, sizeof buf);
                        if (r < 0 && errno == EINTR)
                            continue;
                        if (r < 0) {
                            why = QString::fromLocal8Bit(std::strerror(errno));
                            return kFailed;
                        }
                        if (r == 0)
                            break;
                        if (whole.size() + r > maxSize) {
                            why = QStringLiteral("larger than %1 bytes").arg(maxSize);
                            return kFailed;
                        }
                        whole.append(buf, r);
                    }
                    return kNotIndexed;
                }
                if (filled >= 3 && std::memcmp(buf.data(), "\xEF\xBB\xBF", 3) == 0)
                    pos = 3;
            }
        }
        const char *const base = buf.data();
        // The whole lines of the buffer: a line that goes on in the next
        // read waits for it.
        qint64 limit = at + filled;
        if (!eof) {
            qint64 i = filled;
            while (i > pos - at && base[i - 1] != '\n' && base[i - 1] != '\r')
                --i;
            limit = std::max(pos, at + i);
        }
        findHeaders(base + (pos - at), base + (limit - at), pos, found);
        for (std::vector<FoundHeader> &piece : found) {
            for (FoundHeader &f : piece) {
                const qint64 linePos = f.line, lineEnd = f.end;
                const HeaderName &h = f.name;
                closeRun(linePos);
                // A repeated header joins the first one (names compared as
                // the model compares them; the earlier header is read again,
                // which only a repeat or a clash of hashes needs).
                const int32_t same = cells.find(h.hash, [&](int32_t other) {
                    auto known = repeated.find(other);
                    if (known == repeated.end()) {
                        const LazySection &o = sections[std::size_t(other)];
                        QByteArray prev(qsizetype(o.body - o.line), Qt::Uninitialized);
                        HeaderName ph;
                        const bool read = o.line >= at && o.body <= at + filled
                                              ? readHeader(base + (o.line - at), prev.size(), ph)
                                              : readAt(prev.data(), o.line, prev.size()) == prev.size()
                                                    && readHeader(prev.constData(), prev.size(), ph);
                        if (!read)
                            return false;
                        // Kept, so that a section repeated many times is
                        // compared without reading its header again.
                        HeaderName owned;
                        owned.setText(ph.toString(), ph.folded, ph.hash, ph.ascii);
                        known = repeated.emplace(other, Repeated{std::move(owned), -1}).first;
                    }
                    const HeaderName &ph = known->second.name;
                    return h.ascii ? (h.fromBytes ? ph.matches(h.hash, h.bytes) : ph.matches(h.hash, units(h.text)))
                                   : ph.matches(h.hash, units(h.folded));
                });
                if (same >= 0) {
                    if (firstRepeatedSection.isEmpty())
                        firstRepeatedSection = repeated.at(same).name.toString();
                    ranges.push_back(LazyRange{uint32_t(lineEnd), uint32_t(lineEnd), -1});
                    const auto r = int32_t(ranges.size() - 1);
                    int32_t &last = repeated.at(same).lastRange;
                    (last >= 0 ? ranges[std::size_t(last)].next : sections[std::size_t(same)].more) = r;
                    last = r;
                    openSection = same;
                    openRange = r;
                } else {
                    sections.push_back(LazySection{uint32_t(linePos), uint32_t(lineEnd), uint32_t(lineEnd), uint32_t(h.hash), -1, kInFile});
                    openSection = int32_t(sections.size() - 1);
                    openRange = -1;
                    cells.insert(openSection, h.hash);
                }
            }
        }
        pos = limit;
        if (eof)
            break;
    }
    size = total;
    closeRun(total);
    if (at == 0) {
        // The whole file is in the buffer: nothing more to read.
        windows[0].at = 0;
        windows[0].length = filled;
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    } else {
        buf.release();
    }
    return kIndexed;
}

void LazyFile::addKey(LazyKey &&key)
{
    cp->keys.push_back(std::move(key));
    const auto k = int32_t(cp->keys.size() - 1);
    if (!cp->keyCells.empty()) {
        cp->keyCells.insert(k, cp->keys[std::size_t(k)].hash);
    } else if (cp->keys.size() > std::size_t(kParsedLinearLimit)) {
        for (int32_t i = 0; i <= k; ++i)
            cp->keyCells.insert(i, cp->keys[std::size_t(i)].hash);
    }
}

// The key lines of a section, read as parseAsciiLine and parseLine read
// them; a header line (a file changed since it was indexed) ends them.
void LazyFile::parseKeys(const char *const b, const qsizetype n)
{
    qsizetype pos = 0;
    while (pos < n) {
        unsigned high;
        const qsizetype end = findLineBreak(b + pos, b + n, high) - b;
        const qsizetype lineStart = pos;
        pos = end + 1;
        if (end == lineStart)
            continue;
        if (high) {
            const QString decoded = decodeLine(QByteArrayView(b + lineStart, end - lineStart));
            const QStringView line = QStringView(decoded).trimmed();
            if (line.isEmpty() || line.front() == QLatin1Char(';'))
                continue;
            if (line.front() == QLatin1Char('['))
                return;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QStringView keyText = line.first(eq).trimmed();
            const Probe k(keyText);
            if (const int32_t first = keyIndex(k.hash, k.cmp()); first >= 0) {
                noteRepeatedKey(first); // the first value wins
                continue;
            }
            LazyKey key;
            key.setText(keyText.toString(), k.folded, k.hash, k.ascii);
            key.e.value = decodeValue(line.sliced(eq + 1));
            addKey(std::move(key));
            continue;
        }
        qsizetype begin = lineStart, stop = end;
        trimAscii(b, begin, stop);
        if (begin == stop || b[begin] == ';')
            continue;
        if (b[begin] == '[')
            return;
        Bytes name;
        qsizetype vb = 0, ve = 0;
        if (!splitAsciiKeyLine(b, begin, stop, name, vb, ve))
            continue;
        const uint64_t hash = foldedHash(name);
        if (const int32_t first = keyIndex(hash, name); first >= 0) {
            noteRepeatedKey(first);
            continue;
        }
        LazyKey key;
        key.bytes = name;
        key.hash = hash;
        key.e.rawData = b + vb;
        key.e.rawLength = int32_t(ve - vb);
        addKey(std::move(key));
    }
}

// The keys of a section that changed since loading, or was added: a list of
// entries in order; sections of more than a few keys get a hash index.
struct Owned {
    int32_t first = -1, last = -1;
    int32_t liveCount = 0, deadCount = 0;
    std::unique_ptr<THashCells> index;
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

// A key name a caller gave: a plain name (the usual key) is kept as it is,
// anything else goes through Probe.
struct KeyProbe {
    std::optional<Probe> slow;
    QStringView text;
    uint64_t hash = 0;
    bool ascii = true;
    bool equals = false; // the text holds "="

    explicit KeyProbe(const QString &name) { probe(name); }
    KeyProbe(const QString &key, KeyMemo &memo)
    {
        if (const KeyMemo::Known *k = memo.find(key)) {
            text = key;
            hash = k->hash;
            equals = k->equals;
            return;
        }
        probe(key);
        if (!slow)
            memo.remember(key, {hash, equals});
    }

private:
    void probe(const QString &key)
    {
        if (plainName(key, hash)) {
            text = key;
            equals = key.contains(QLatin1Char('='));
            return;
        }
        slow.emplace(key);
        text = slow->text;
        hash = slow->hash;
        ascii = slow->ascii;
        equals = text.contains(QLatin1Char('='));
    }

public:
    Units cmp() const { return slow ? slow->cmp() : units(text); }
    // The text to store for a new name; `original` is what the caller gave.
    QString stored(const QString &original) const { return slow ? slow->stored(original) : original; }
    QString folded() const { return slow ? slow->folded : QString(); }
};

} // namespace

// The content is one list of sections (LazyFile): those of the loaded file,
// whose keys are parsed from the file when read, and those added since. A
// change of a section (a write, a deleted key) first holds the file's bytes
// in memory, then copies the section's keys into entries of its own; the
// other sections are still parsed from the bytes when read.
struct TIniFile::Impl {
    QString fileName;
    QString loadError;
    std::unique_ptr<LazyFile> file = std::make_unique<LazyFile>();
    Pool<Owned> owned;
    mutable EntryPool entries; // mutable: reads decode raw values in place
    ValueArena arena;
    Pool<Name> names;
    THashCells nameTable;
    bool modified = false;

    mutable TextCache texts;

    // The first name the file holds twice, told once (SetRepeatHandler).
    TIniFile::TRepeatHandler onRepeat;
    mutable std::optional<std::pair<QString, QString>> untold;
    mutable bool repeatTold = false;
    void tellRepeat(const QString &section, const QString &key) const
    {
        if (repeatTold || untold)
            return;
        untold.emplace(section, key);
        tellUntold();
    }
    void tellUntold() const
    {
        if (!onRepeat || !untold || repeatTold)
            return;
        repeatTold = true;
        const auto [section, key] = std::move(*untold);
        untold.reset();
        onRepeat(section, key);
    }
    // After the keys of the section `arg` names were read.
    void checkKeys(const QString &arg) const
    {
        if (file->hasRepeatedKey()) [[unlikely]]
            tellRepeat(cleanName(arg), file->takeRepeatedKey());
    }

    // Callers read and write the keys of one section in a row: remembering
    // the last section argument saves cleaning, hashing and finding it again.
    mutable QString lastArg;
    mutable int32_t lastAt = -1;
    std::unique_ptr<KeyMemo> keyMemo = std::make_unique<KeyMemo>();

    void forgetLast() const
    {
        lastAt = -1;
        lastArg = QString();
    }

    bool isLastArg(const QString &arg) const
    {
        return lastAt >= 0 && ((arg.constData() == lastArg.constData() && arg.size() == lastArg.size()) || arg == lastArg);
    }

    // The section named `arg`, or -1; with `nearby`, only among those the
    // reader tries before its table.
    int32_t sectionAt(const QString &arg, bool nearby = false) const
    {
        if (isLastArg(arg))
            return lastAt;
        const Probe p(arg);
        const int32_t at = nearby ? file->findNearby(p.hash, p.cmp()) : file->find(p.hash, p.cmp());
        if (at >= 0) {
            lastArg = arg;
            lastAt = at;
        }
        return at;
    }

    // The held keys of section `at`, or null while they are in the file.
    Owned *ownedAt(int32_t at) const
    {
        const int32_t o = file->section(at).own;
        return o >= 0 ? &owned[std::size_t(o)] : nullptr;
    }

    // The keys of section `at`, held from now on.
    Owned &own(int32_t at)
    {
        if (Owned *o = ownedAt(at))
            return *o;
        const bool inFile = file->section(at).line != kAdded;
        const auto id = int32_t(owned.size());
        Owned &o = owned.emplace_back(Owned());
        file->section(at).own = id;
        if (!inFile)
            return o;
        const std::vector<LazyKey> &keys = file->keysOf(at);
        const bool held = file->keysHeld();
        for (const LazyKey &k : keys) {
            const int32_t name = k.fromBytes
                ? internName(k.hash, true, k.bytes, [&] { return QString::fromLatin1(k.bytes.p, k.bytes.n); }, QString())
                : internName(k.hash, k.ascii, units(k.text), [&] { return k.text; }, k.folded);
            Entry &e = addEntry(o, name);
            if (!k.e.raw()) {
                e.value = k.e.value;
            } else if (held) {
                e.rawData = k.e.rawData;
                e.rawLength = k.e.rawLength;
            } else {
                e.value = decodeRaw(k.e.rawData, k.e.rawLength); // bytes of a repeated section's joined runs
            }
        }
        return o;
    }

    int32_t sectionForWrite(const QString &arg)
    {
        if (isLastArg(arg))
            return lastAt;
        // One probe for the search and, when the section is new, its name.
        const Probe p(arg);
        int32_t at = file->find(p.hash, p.cmp());
        if (at < 0)
            at = file->add(p.stored(arg), p.folded, p.hash, p.ascii);
        lastArg = arg;
        lastAt = at;
        return at;
    }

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
            return s.index->find(hash, [&](int32_t id) { return matches(entries[id]); });
        for (int32_t id = s.first; id >= 0;) {
            const Entry &e = entries[id];
            if (e.live() && matches(e))
                return id;
            id = e.next;
        }
        return -1;
    }

    Entry *lookup(const QString &section, const QString &key) const
    {
        const int32_t at = sectionAt(section);
        if (at < 0)
            return nullptr;
        const KeyProbe k(key, *keyMemo);
        if (const Owned *o = ownedAt(at)) {
            const int32_t id = findEntry(*o, k.hash, k.cmp());
            return id < 0 ? nullptr : &entries[id];
        }
        LazyKey *found = file->findKey(at, k.hash, k.cmp());
        checkKeys(section);
        return found ? &found->e : nullptr;
    }

    // The id of the name spelt exactly `exact`; `make` makes its text when it
    // is new.
    template <class C, class Make>
    int32_t internName(uint64_t hash, bool ascii, Span<C> exact, Make make, const QString &folded)
    {
        const int32_t found = nameTable.find(hash, [&](int32_t id) {
            const Name &n = names[std::size_t(id)];
            return n.hash == hash && exactEqual(units(n.text), exact);
        });
        if (found >= 0)
            return found;
        const auto id = int32_t(names.size());
        names.emplace_back(Name{make(), folded, hash, ascii});
        nameTable.insert(id, hash);
        return id;
    }

    Entry &addEntry(Owned &s, int32_t name)
    {
        const int32_t id = entries.alloc();
        Entry &e = entries[id];
        e.name = name;
        e.hash = uint32_t(names[std::size_t(name)].hash);
        e.next = -1;
        if (s.last >= 0)
            entries[s.last].next = id;
        else
            s.first = id;
        s.last = id;
        ++s.liveCount;
        if (s.index)
            s.index->insert(id, names[std::size_t(name)].hash);
        else if (s.liveCount > kLinearLimit)
            buildIndex(s);
        return e;
    }

    void buildIndex(Owned &s)
    {
        s.index = std::make_unique<THashCells>();
        s.index->reserve(std::size_t(s.liveCount));
        for (int32_t id = s.first; id >= 0; id = entries[id].next)
            if (entries[id].live())
                s.index->insert(id, names[std::size_t(entries[id].name)].hash);
    }

    void removeEntry(Owned &s, int32_t id)
    {
        Entry &e = entries[id];
        if (s.index)
            s.index->erase(id, names[std::size_t(e.name)].hash);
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

    void compactSection(Owned &s)
    {
        int32_t prev = -1;
        for (int32_t id = s.first; id >= 0;) {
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

    void removeSection(int32_t at)
    {
        forgetLast();
        if (Owned *s = ownedAt(at)) {
            for (int32_t id = s->first; id >= 0;) {
                const int32_t next = entries[id].next;
                entries.release(id);
                id = next;
            }
            *s = Owned();
        }
        file->erase(at);
    }

    void clear()
    {
        file = std::make_unique<LazyFile>();
        owned.clear();
        entries.clear();
        arena.clear();
        names.clear();
        nameTable.clear();
        forgetLast();
    }

    const QString &valueOf(Entry &e) const
    {
        if (e.raw()) {
            e.value = texts.get(e.rawData, e.rawLength);
            e.rawLength = -1;
        }
        return e.value;
    }

    int intOf(Entry &e, int def, bool *parsed = nullptr) const
    {
        int v = 0;
        bool ok = e.raw() && quickInteger(e.rawData, e.rawLength, v);
        if (!ok)
            ok = TryStrToInt(valueOf(e), v);
        if (parsed)
            *parsed = ok;
        return ok ? v : def;
    }

    double floatOf(Entry &e, double def, bool *parsed = nullptr) const
    {
        double v = 0;
        bool ok = false;
        if (e.rawLength == 0 || (e.rawLength < 0 && e.value.isEmpty()))
            ok = false;
        else if (e.rawLength > 0 && quickFloat(e.rawData, e.rawLength, v))
            ok = true;
        else
            ok = TryStrToFloat(valueOf(e), v);
        if (parsed)
            *parsed = ok;
        return ok ? v : def;
    }

    // Sets a value as written; false when the entry holds it already.
    bool setValue(Entry &e, QString &&value, bool fresh)
    {
        if (!fresh) {
            if (e.raw()) {
                if (!HoldsLineBreakMarker(e.rawData, e.rawLength)) {
                    if (QLatin1String(e.rawData, e.rawLength) == value)
                        return false;
                } else if (valueOf(e) == value) {
                    return false;
                }
            } else if (e.value == value) {
                return false;
            }
        }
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

    void load();
    void writeValue(Writer &out, const Entry &e) const;
};

void TIniFile::Impl::load()
{
    if (fileName.isEmpty())
        return;
    bool missing = false;
    QString why;
    const int fd = OpenRegularFile(fileName, TIniFile::MaxFileSize, why, &missing);
    if (fd < 0) {
        // Missing: an empty content, as for a new file. Anything else is
        // reported and reads as empty too.
        if (!missing)
            loadError = why;
        return;
    }
    QByteArray whole;
    switch (file->build(fd, TIniFile::MaxFileSize, why, whole)) {
    case LazyFile::kFailed:
        loadError = why;
        file = std::make_unique<LazyFile>();
        return;
    case LazyFile::kIndexed:
        if (!file->repeatedSection().isEmpty())
            tellRepeat(file->repeatedSection(), QString());
        return;
    case LazyFile::kNotIndexed:
        break;
    }
    // UTF-16: converted, then indexed in memory.
    const auto b0 = static_cast<unsigned char>(whole[0]);
    QStringDecoder dec(b0 == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                       QStringConverter::Flag::Stateless);
    const QByteArray utf8 = QString(dec.decode(QByteArrayView(whole).sliced(2))).toUtf8();
    whole = QByteArray();
    file = std::make_unique<LazyFile>();
    file->buildFrom(utf8);
    if (!file->repeatedSection().isEmpty())
        tellRepeat(file->repeatedSection(), QString());
}

// The value as it appears in the file, so that reading gives it back.
void TIniFile::Impl::writeValue(Writer &out, const Entry &e) const
{
    if (e.raw() && !std::memchr(e.rawData, '\r', std::size_t(e.rawLength))
        && !std::memchr(e.rawData, '\n', std::size_t(e.rawLength))) {
        // Bytes as they were read (the markers still in place) or an ASCII
        // value on one line; only quotes need adding.
        const char *p = e.rawData;
        const qsizetype n = e.rawLength;
        const bool quote = n > 0 && (isAsciiSpace(p[0]) || isAsciiSpace(p[n - 1]) || (n >= 2 && isQuote(p[0]) && p[n - 1] == p[0]));
        if (quote)
            out.put('"');
        out.put(p, n);
        if (quote)
            out.put('"');
        return;
    }
    QString encoded = e.raw() ? QString::fromLatin1(e.rawData, e.rawLength) : QString();
    QStringView v = e.raw() ? QStringView(encoded) : QStringView(e.value);
    if (HoldsLineBreak(v)) {
        encoded = EncodeLineBreaks(v);
        v = encoded;
    }
    const bool quote = !v.isEmpty() && (v.front().isSpace() || v.back().isSpace() || enclosedInQuotes(v));
    if (quote)
        out.put('"');
    out.put(v);
    if (quote)
        out.put('"');
}

void TIniFile::SetRepeatHandler(TRepeatHandler handler)
{
    d->onRepeat = std::move(handler);
    d->tellUntold();
}

void TIniFile::SetLoadThreads(int threads, qsizetype minBytes)
{
    indexThreads = threads > 0 ? threads : defaultIndexThreads();
    indexPiece = std::max<qsizetype>(1, minBytes);
}

TIniFile::TIniFile(const QString &fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    d->load();
}

TIniFile::TIniFile(const QString &fileName, TNoLoad) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
}

TIniFile::~TIniFile() = default;

const QString &TIniFile::FileName() const { return d->fileName; }

const QString &TIniFile::LoadError() const { return d->loadError; }

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    Entry *e = d->lookup(section, key);
    return e ? d->valueOf(*e) : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    Entry *e = d->lookup(section, key);
    return e ? d->intOf(*e, def) : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    Entry *e = d->lookup(section, key);
    return e ? d->floatOf(*e, def) : def;
}

bool TIniFile::TryReadString(const QString &section, const QString &key, const QString &def, QString &value) const
{
    Entry *e = d->lookup(section, key);
    value = e ? d->valueOf(*e) : def;
    return e != nullptr;
}

bool TIniFile::TryReadInteger(const QString &section, const QString &key, int def, int &value, bool *parsed) const
{
    Entry *e = d->lookup(section, key);
    if (parsed)
        *parsed = true;
    value = e ? d->intOf(*e, def, parsed) : def;
    return e != nullptr;
}

bool TIniFile::TryViewString(const QString &section, const QString &key, QAnyStringView &value) const
{
    Entry *e = d->lookup(section, key);
    if (!e)
        return false;
    // Raw bytes are ASCII; only a line-break marker needs the decoded text.
    if (e->raw() && !HoldsLineBreakMarker(e->rawData, e->rawLength))
        value = QLatin1StringView(e->rawData, e->rawLength);
    else
        value = QStringView(d->valueOf(*e));
    return true;
}

bool TIniFile::TryReadBool(const QString &section, const QString &key, bool def, bool &value, bool *parsed) const
{
    Entry *e = d->lookup(section, key);
    if (parsed)
        *parsed = true;
    value = (e ? d->intOf(*e, def ? 1 : 0, parsed) : (def ? 1 : 0)) != 0;
    return e != nullptr;
}

bool TIniFile::TryReadFloat(const QString &section, const QString &key, double def, double &value, bool *parsed) const
{
    Entry *e = d->lookup(section, key);
    if (parsed)
        *parsed = true;
    value = e ? d->floatOf(*e, def, parsed) : def;
    return e != nullptr;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    d->file->holdAll();
    Owned &s = d->own(d->sectionForWrite(section));
    d->checkKeys(section);
    const Probe k(key);
    const int32_t id = d->findEntry(s, k.hash, k.cmp());
    QString stored = value;
    if (id >= 0) {
        if (!d->setValue(d->entries[id], std::move(stored), false))
            return;
    } else {
        const int32_t name = d->internName(k.hash, k.ascii, units(k.text), [&] { return k.stored(key); }, k.folded);
        d->setValue(d->addEntry(s, name), std::move(stored), true);
    }
    d->modified = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    static const QString one = QStringLiteral("1"), zero = QStringLiteral("0");
    WriteString(section, key, value ? one : zero);
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

qsizetype TIniFile::SectionCount() const
{
    return qsizetype(d->file->liveCount());
}

qsizetype TIniFile::SectionNumber(const QString &section) const
{
    return d->sectionAt(section);
}

qsizetype TIniFile::SectionNumberNearby(const QString &section) const
{
    return d->sectionAt(section, true);
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    LazyFile &file = *d->file;
    names.reserve(qsizetype(file.sectionCount()));
    HeaderName h;
    for (std::size_t i = 0; i < file.sectionCount(); ++i)
        if (file.live(i) && file.header(int32_t(i), h))
            names.append(h.toString());
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const int32_t at = d->sectionAt(section);
    if (at < 0)
        return keys;
    if (const Owned *s = d->ownedAt(at)) {
        keys.reserve(s->liveCount);
        for (int32_t id = s->first; id >= 0; id = d->entries[id].next)
            if (d->entries[id].live())
                keys.append(d->names[std::size_t(d->entries[id].name)].text);
        return keys;
    }
    const std::vector<LazyKey> &lazyKeys = d->file->keysOf(at);
    keys.reserve(qsizetype(lazyKeys.size()));
    for (const LazyKey &k : lazyKeys)
        keys.append(k.toString());
    d->checkKeys(section);
    return keys;
}

bool TIniFile::SectionExists(const QString &section) const
{
    const int32_t at = d->sectionAt(section);
    if (at < 0)
        return false;
    if (const Owned *s = d->ownedAt(at))
        return s->liveCount > 0;
    const bool any = !d->file->keysOf(at).empty();
    d->checkKeys(section);
    return any;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return d->lookup(section, key) != nullptr;
}

void TIniFile::EraseSection(const QString &section)
{
    d->file->holdAll();
    const int32_t at = d->sectionAt(section);
    if (at < 0)
        return;
    d->removeSection(at);
    d->modified = true;
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    d->file->holdAll();
    const int32_t at = d->sectionAt(section);
    if (at < 0)
        return;
    const Probe k(key);
    if (!d->ownedAt(at)) {
        const bool found = d->file->findKey(at, k.hash, k.cmp()) != nullptr;
        d->checkKeys(section);
        if (!found)
            return;
    }
    Owned &s = d->own(at);
    const int32_t id = d->findEntry(s, k.hash, k.cmp());
    if (id < 0)
        return;
    d->removeEntry(s, id);
    d->modified = true;
}

void TIniFile::Clear()
{
    if (d->file->sectionCount() > 0)
        d->modified = true;
    d->clear();
}

void TIniFile::Discard()
{
    QString name = std::move(d->fileName);
    QString error = std::move(d->loadError);
    d = std::make_unique<Impl>();
    d->fileName = std::move(name);
    d->loadError = std::move(error);
}

bool TIniFile::Modified() const { return d->modified; }

namespace {

[[noreturn]] void raiseWriteError(const QString &fileName, const QString &reason)
{
    throw EInOutError(QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, reason));
}

} // namespace

void TIniFile::UpdateFile()
{
    if (!d->modified)
        return;
    const QString &fileName = d->fileName;
    if (fileName.isEmpty())
        raiseWriteError(fileName, QStringLiteral("no file name"));

    TAtomicFile file(fileName, TAtomicFile::kFollowLinks);
    if (!file.open())
        raiseWriteError(fileName, file.errorString());

    Writer out(file);
    auto flush = [&] {
        if (!out.flush()) {
            raiseWriteError(fileName, file.errorString());
        }
    };
    bool first = true;
    LazyFile &content = *d->file;
    HeaderName h;
    for (std::size_t i = 0; i < content.sectionCount(); ++i) {
        const auto at = int32_t(i);
        if (!content.live(i))
            continue;
        // An added section's name is written from where it is kept.
        const QString *name = content.addedName(at);
        if (!name && !content.header(at, h))
            continue;
        if (!first)
            out.put("\r\n", 2);
        first = false;
        out.put('[');
        if (name)
            out.put(*name);
        else if (h.fromBytes)
            out.put(h.bytes.p, h.bytes.n);
        else
            out.put(h.text);
        out.put("]\r\n", 3);
        auto line = [&](const auto &name, const Entry &e) {
            out.put(name);
            out.put('=');
            d->writeValue(out, e);
            out.put("\r\n", 2);
            if (out.full())
                flush();
        };
        if (const Owned *s = d->ownedAt(at)) {
            for (int32_t id = s->first; id >= 0;) {
                const Entry &e = d->entries[id];
                if (e.live())
                    line(QStringView(d->names[std::size_t(e.name)].text), e);
                id = e.next;
            }
        } else {
            for (const LazyKey &k : content.keysOf(at)) {
                if (k.fromBytes)
                    line(QLatin1StringView(k.bytes.p, k.bytes.n), k.e);
                else
                    line(QStringView(k.text), k.e);
            }
            if (content.hasRepeatedKey())
                d->checkKeys(name ? *name : h.toString());
        }
    }
    flush();
    if (!file.commit())
        raiseWriteError(fileName, file.errorString());
    d->modified = false;
}

// ---------------------------------------------------------------------------
// TIniFileWriter
//
// A plan is saved depth first: an element writes some of its keys, saves its
// children (each a section of its own) and may then write more keys into its
// own section, so a section is not done when the next one starts. Sections
// stay in the order of their first write. The writer holds the lines of the
// sections written since its last flush (a repeated key replaces its line's
// value there); when they pass a few MiB, every held section goes to the body
// (a scratch file, or memory), header and all, in file order, and the memory
// is used again. A section written again later is read back from the body and
// held once more, its old bytes left unused. Writing the file copies each
// section's bytes from the body in file order, whole runs at a time.

namespace {

struct WriterLine {
    const char *text = nullptr; // "key=value" as written to the file
    uint32_t length = 0;
    uint32_t keyLength = 0;     // bytes of the key, UTF-8
    uint32_t hash = 0;          // low bits of the key's folded hash
    int32_t next = -1;
    bool asciiKey = true;
    bool oddKey = false;        // the key holds "="
};

struct WriterSection {
    QString name; // cleaned, as first written
    uint64_t hash = 0;
    qint64 offset = -1;  // its bytes in the body, while it is not held
    uint32_t length = 0;
    int32_t held = -1;   // index of its held lines, or -1
    bool ascii = true;
    bool oddKeys = false; // a key holds "=", so its lines cannot be split at the first one
};

struct HeldSection {
    int32_t section = -1;
    int32_t first = -1, last = -1;
    int32_t count = 0;
    uint64_t keyBits = 0; // two bits of each key's hash: a new key is mostly known new without a search
    std::unique_ptr<THashCells> index; // key index of a big section
};

// Bytes in blocks that never move; rewinding keeps the blocks for the next
// round, so memory once touched is used again.
class LineArena {
public:
    char *room(qsizetype n)
    {
        if (cur < 0 || used + n > blocks[std::size_t(cur)].size) {
            ++cur;
            // The blocks from `cur` on are not in use this round: one too
            // small for `n` is replaced, so that rounds that each ask for a
            // little more than the last keep one block, not one a round.
            if (std::size_t(cur) == blocks.size() || blocks[std::size_t(cur)].size < n) {
                const qsizetype size = std::max<qsizetype>(kBlock, n);
                Block b{std::make_unique_for_overwrite<char[]>(std::size_t(size)), size};
                if (std::size_t(cur) == blocks.size())
                    blocks.push_back(std::move(b));
                else
                    blocks[std::size_t(cur)] = std::move(b);
            }
            used = 0;
        }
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
    static constexpr qsizetype kBlock = qsizetype(1) << 20;
    struct Block {
        std::unique_ptr<char[]> data;
        qsizetype size;
    };
    std::vector<Block> blocks;
    int cur = -1;
    qsizetype used = 0, total = 0;
};

// Where the sections' bytes go: a scratch file (unnamed, beside the target)
// written in blocks, or memory.
class Body {
public:
    Body() = default;
    Body(const Body &) = delete;
    Body &operator=(const Body &) = delete;
    ~Body() { close(); }

    // Streams to a scratch file in `folder` from now on; stays in memory
    // when the folder does not take one.
    void useFileIn(const QString &folder)
    {
        if (fd < 0 && size() == 0)
            fd = OpenScratchFile(folder);
    }
    bool inFile() const { return fd >= 0; }
    qint64 size() const { return onDisk + used; }
    const QString &error() const { return why; }

    void append(const char *p, qsizetype n)
    {
        if (used + n > cap) {
            if (fd >= 0 && used > 0 && !spill())
                return;
            if (used + n > cap)
                grow(used + n);
        }
        std::memcpy(buf.get() + used, p, std::size_t(n));
        used += n;
    }
    void append(char c) { append(&c, 1); }
    // The bytes and a CR LF.
    void appendLine(const char *p, qsizetype n)
    {
        if (used + n + 2 > cap) {
            append(p, n);
            append("\r\n", 2);
            return;
        }
        char *out = buf.get() + used;
        std::memcpy(out, p, std::size_t(n));
        out[n] = '\r';
        out[n + 1] = '\n';
        used += n + 2;
    }

    // Copies [offset, offset + n) of the body to `out`.
    bool read(qint64 offset, qsizetype n, char *out)
    {
        while (n > 0 && offset < onDisk) {
            const ssize_t got = ::pread(fd, out, std::size_t(std::min<qint64>(n, onDisk - offset)), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return fail(got < 0 ? errno : EIO);
            out += got;
            offset += got;
            n -= got;
        }
        if (n > 0)
            std::memcpy(out, buf.get() + (offset - onDisk), std::size_t(n));
        return true;
    }

    // Writes [offset, offset + n) of the body into `file`.
    bool copyTo(TAtomicFile &file, qint64 offset, qint64 n)
    {
        if (fd >= 0) {
            if (used > 0 && !spill())
                return false;
            return file.copyFrom(fd, offset, n);
        }
        return file.write(buf.get() + offset, n);
    }
    // Appends [offset, offset + n) of the body to `out`.
    bool appendTo(QByteArray &out, qint64 offset, qint64 n)
    {
        const qsizetype at = out.size();
        out.resize(at + qsizetype(n));
        return read(offset, qsizetype(n), out.data() + at);
    }

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        onDisk = used = 0;
        why.clear();
    }

private:
    static constexpr qsizetype kBlock = qsizetype(4) << 20; // written to the scratch file in blocks of this

    bool fail(int err)
    {
        if (why.isEmpty())
            why = QStringLiteral("writing: ") + QString::fromLocal8Bit(std::strerror(err));
        return false;
    }
    bool spill()
    {
        qsizetype done = 0;
        while (done < used) {
            const ssize_t n = ::write(fd, buf.get() + done, std::size_t(used - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(n < 0 ? errno : EIO);
            done += n;
        }
        onDisk += used;
        used = 0;
        return true;
    }
    void grow(qsizetype need)
    {
        const qsizetype size = std::max({need, cap * 2, fd >= 0 ? kBlock : qsizetype(64) << 10});
        auto grown = std::make_unique_for_overwrite<char[]>(std::size_t(size));
        if (used > 0)
            std::memcpy(grown.get(), buf.get(), std::size_t(used));
        buf = std::move(grown);
        cap = size;
    }

    int fd = -1;
    qint64 onDisk = 0;
    std::unique_ptr<char[]> buf;
    qsizetype used = 0, cap = 0;
    QString why;
};

// Copies `n` UTF-16 units to bytes; true when each was ASCII and none a line
// break (then the bytes are the text).
inline bool narrowPlain(const char16_t *u, qsizetype n, char *out)
{
    char16_t acc = 0;
    bool breaks = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        acc |= c;
        breaks |= c == u'\r' || c == u'\n';
        out[i] = char(c);
    }
    return acc < 0x80 && !breaks;
}

} // namespace

struct TIniFileWriter::Impl {
    // Held lines go to the body once this many bytes were written since
    // the last time, or as many as were read back meanwhile if that is
    // more: a section larger than this, written to again after each round
    // (a plan's list of every row), is read back once a round, and a round
    // then always writes at least as much as it read back.
    static constexpr qsizetype kHold = qsizetype(4) << 20;
    // Held sections of up to this many keys look a key up linearly (most
    // sections of a plan have 5 to 15 keys: no index to build for them).
    static constexpr int kHeldLinear = 32;

    QString target; // empty: the body stays in memory
    Body body;
    QString error;  // the body could not be written: the content is lost

    Pool<WriterSection> sections;
    std::unordered_map<int32_t, QString> folded;                // folded names that are not ASCII
    std::unordered_map<int32_t, std::vector<uint32_t>> oddKeys; // key lengths of a written section with oddKeys
    THashCells cells; // the sections by name

    std::vector<HeldSection> held;
    std::unique_ptr<KeyMemo> keyMemo = std::make_unique<KeyMemo>();
    Pool<WriterLine> lines;
    LineArena arena;
    qsizetype readBack = 0; // bytes of the arena that reopen read back this round
    // The sections last written, by the caller's string: a save goes back
    // and forth between an element's section and its children's.
    struct Recent {
        QString arg;
        int32_t held = -1;
    };
    static constexpr int kRecent = 4;
    Recent recent[kRecent];
    int recentNext = 0;

    void forgetRecent()
    {
        for (Recent &r : recent)
            r = Recent();
    }

    bool empty() const { return error.isEmpty() && sections.empty(); }

    void clear()
    {
        body.close();
        error.clear();
        sections.clear();
        folded.clear();
        oddKeys.clear();
        cells.clear();
        held.clear();
        lines.clear();
        arena.clear();
        readBack = 0;
        forgetRecent();
    }

    void fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
    }

    // ---- sections

    bool matches(int32_t at, const KeyProbe &p) const
    {
        const WriterSection &s = sections[std::size_t(at)];
        if (s.hash != p.hash)
            return false;
        return foldedEqual(s.ascii ? units(s.name) : units(folded.at(at)), p.cmp());
    }

    int32_t findSection(const KeyProbe &p) const
    {
        return cells.find(p.hash, [&](int32_t at) { return matches(at, p); });
    }

    int32_t newHeld(int32_t section)
    {
        HeldSection h;
        h.section = section;
        held.push_back(std::move(h));
        const auto at = int32_t(held.size() - 1);
        sections[std::size_t(section)].held = at;
        return at;
    }

    static uint64_t keyBitsOf(uint32_t hash) { return (uint64_t(1) << (hash & 63)) | (uint64_t(1) << ((hash >> 6) & 63)); }

    void appendLine(HeldSection &h, WriterLine &&l)
    {
        h.keyBits |= keyBitsOf(l.hash);
        const auto id = int32_t(lines.size());
        lines.emplace_back(std::move(l));
        if (h.last >= 0)
            lines[std::size_t(h.last)].next = id;
        else
            h.first = id;
        h.last = id;
        ++h.count;
        if (h.index) {
            h.index->insert(id, lines[std::size_t(id)].hash);
        } else if (h.count > kHeldLinear) {
            h.index = std::make_unique<THashCells>();
            h.index->reserve(std::size_t(h.count));
            for (int32_t i = h.first; i >= 0; i = lines[std::size_t(i)].next)
                h.index->insert(i, lines[std::size_t(i)].hash);
        }
    }

    // Reads a written section back from the body and holds it again.
    int32_t reopen(int32_t at)
    {
        WriterSection &s = sections[std::size_t(at)];
        char *bytes = arena.room(s.length);
        readBack += s.length;
        if (!body.read(s.offset, s.length, bytes)) {
            fail(body.error());
            return -1;
        }
        const char *end = bytes + s.length;
        const char *p = bytes + (at > 0 ? 2 : 0);
        p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p))) + 1;
        const std::vector<uint32_t> *keyLengths = nullptr;
        if (s.oddKeys)
            keyLengths = &oddKeys.at(at);
        const int32_t h = newHeld(at);
        for (std::size_t i = 0; p < end; ++i) {
            const char *cr = static_cast<const char *>(std::memchr(p, '\r', std::size_t(end - p)));
            WriterLine l;
            l.text = p;
            l.length = uint32_t(cr - p);
            l.keyLength = keyLengths ? (*keyLengths)[i]
                                     : uint32_t(static_cast<const char *>(std::memchr(p, '=', l.length)) - p);
            l.oddKey = std::memchr(p, '=', l.keyLength) != nullptr;
            const Bytes key{p, qsizetype(l.keyLength)};
            l.asciiKey = isAscii(key);
            if (l.asciiKey) {
                l.hash = uint32_t(foldedHash(key));
            } else {
                const QString text = QString::fromUtf8(p, l.keyLength);
                l.hash = uint32_t(Probe(QStringView(text)).hash);
            }
            appendLine(held[std::size_t(h)], std::move(l));
            p = cr + 2;
        }
        if (s.oddKeys)
            oddKeys.erase(at);
        s.oddKeys = false;
        s.offset = -1;
        s.length = 0;
        return h;
    }

    // The held section that `arg` names, made or read back when needed;
    // -1 when the body failed.
    int32_t heldFor(const QString &arg)
    {
        // A string held here cannot be freed, so its address names its text.
        for (const Recent &r : recent)
            if (r.held >= 0 && r.arg.constData() == arg.constData() && r.arg.size() == arg.size())
                return r.held;
        const KeyProbe p(arg);
        int32_t at = findSection(p);
        int32_t h;
        if (at < 0) {
            at = int32_t(sections.size());
            WriterSection s;
            s.name = p.stored(arg);
            s.hash = p.hash;
            s.ascii = p.ascii;
            sections.emplace_back(std::move(s));
            if (!p.ascii)
                folded.emplace(at, p.folded());
            cells.insert(at, p.hash);
            h = newHeld(at);
        } else {
            h = sections[std::size_t(at)].held;
            if (h < 0 && (h = reopen(at)) < 0)
                return -1;
        }
        recent[recentNext] = Recent{arg, h};
        recentNext = (recentNext + 1) % kRecent;
        return h;
    }

    // Every held section to the body, in file order; the memory is used again.
    void writeHeld()
    {
        std::sort(held.begin(), held.end(), [](const HeldSection &a, const HeldSection &b) { return a.section < b.section; });
        std::vector<uint32_t> keyLengths;
        for (const HeldSection &h : held) {
            WriterSection &s = sections[std::size_t(h.section)];
            const qint64 start = body.size();
            if (h.section > 0)
                body.append("\r\n", 2);
            body.append('[');
            if (s.ascii) {
                char buf[256];
                const char16_t *u = QStringView(s.name).utf16();
                for (qsizetype i = 0; i < s.name.size();) {
                    const qsizetype n = std::min<qsizetype>(qsizetype(sizeof buf), s.name.size() - i);
                    for (qsizetype j = 0; j < n; ++j)
                        buf[j] = char(u[i + j]);
                    body.append(buf, n);
                    i += n;
                }
            } else {
                const QByteArray utf8 = s.name.toUtf8();
                body.append(utf8.constData(), utf8.size());
            }
            body.append("]\r\n", 3);
            bool odd = false;
            keyLengths.clear();
            for (int32_t id = h.first; id >= 0;) {
                const WriterLine &l = lines[std::size_t(id)];
                body.appendLine(l.text, l.length);
                keyLengths.push_back(l.keyLength);
                odd = odd || l.oddKey;
                id = l.next;
            }
            s.held = -1;
            s.offset = start;
            s.length = uint32_t(body.size() - start);
            s.oddKeys = odd;
            if (odd)
                oddKeys[h.section] = keyLengths;
        }
        held.clear();
        lines.reset();
        arena.rewind();
        readBack = 0;
        forgetRecent();
        if (!body.error().isEmpty())
            fail(body.error());
    }

    // ---- lines

    // True when line `l` has the key of probe `k`.
    template <class P>
    static bool sameKey(const WriterLine &l, const P &k)
    {
        if (l.hash != uint32_t(k.hash))
            return false;
        if (l.asciiKey)
            return foldedEqual(Bytes{l.text, qsizetype(l.keyLength)}, k.cmp());
        const QString text = QString::fromUtf8(l.text, l.keyLength);
        const Probe stored(text);
        return foldedEqual(stored.cmp(), k.cmp());
    }

    int32_t findLine(const HeldSection &h, const KeyProbe &k) const
    {
        const uint64_t bits = keyBitsOf(uint32_t(k.hash));
        if ((h.keyBits & bits) != bits)
            return -1;
        if (h.index)
            return h.index->find(uint32_t(k.hash), [&](int32_t id) { return sameKey(lines[std::size_t(id)], k); });
        for (int32_t id = h.first; id >= 0; id = lines[std::size_t(id)].next)
            if (sameKey(lines[std::size_t(id)], k))
                return id;
        return -1;
    }

    // Writes the line of `key` with the value bytes made by `fill` (which
    // gets room for `maxValue` bytes and answers how many it used, or -1
    // to write nothing: put then answers false).
    template <class Fill>
    bool put(const QString &section, const QString &key, qsizetype maxValue, Fill fill)
    {
        if (!error.isEmpty())
            return true;
        if (arena.held() - readBack > std::max(kHold, readBack))
            writeHeld();
        const int32_t h = heldFor(section);
        if (h < 0)
            return true;
        const KeyProbe k(key, *keyMemo);
        const QStringView keyText = k.text;
        QByteArray keyUtf8;
        const qsizetype keyBytes = k.ascii ? keyText.size() : (keyUtf8 = keyText.toUtf8()).size();
        char *line = arena.room(keyBytes + 1 + maxValue);
        if (k.ascii) {
            const char16_t *u = keyText.utf16();
            for (qsizetype i = 0; i < keyBytes; ++i)
                line[i] = char(u[i]);
        } else {
            std::memcpy(line, keyUtf8.constData(), std::size_t(keyBytes));
        }
        line[keyBytes] = '=';
        const qsizetype used = fill(line + keyBytes + 1);
        if (used < 0) {
            arena.giveBack(keyBytes + 1 + maxValue);
            return false;
        }
        arena.giveBack(maxValue - used);
        WriterLine l;
        l.text = line;
        l.length = uint32_t(keyBytes + 1 + used);
        l.keyLength = uint32_t(keyBytes);
        l.hash = uint32_t(k.hash);
        l.asciiKey = k.ascii;
        l.oddKey = k.equals;

        HeldSection &s = held[std::size_t(h)];
        const int32_t existing = findLine(s, k);
        if (existing >= 0) {
            // The first spelling of the key stays; the value is the new one.
            WriterLine &old = lines[std::size_t(existing)];
            if (old.keyLength != l.keyLength || std::memcmp(old.text, l.text, l.keyLength) != 0) {
                const qsizetype n = old.keyLength + 1 + used;
                char *moved = arena.room(n);
                std::memcpy(moved, old.text, old.keyLength + 1);
                std::memmove(moved + old.keyLength + 1, l.text + l.keyLength + 1, std::size_t(used));
                l.text = moved;
                l.keyLength = old.keyLength;
                l.length = uint32_t(n);
                l.asciiKey = old.asciiKey;
                l.oddKey = old.oddKey;
            }
            l.next = old.next;
            old = l;
            return true;
        }
        appendLine(s, std::move(l));
        return true;
    }

    // Bytes that need neither quotes nor markers: plain ASCII numbers.
    void putPlain(const QString &section, const QString &key, const char *bytes, qsizetype n)
    {
        put(section, key, n, [&](char *out) -> qsizetype {
            std::memcpy(out, bytes, std::size_t(n));
            return n;
        });
    }

    void putText(const QString &section, const QString &key, const QString &value)
    {
        // ASCII on one line (the usual value) is copied as it is; anything
        // else takes the general form.
        const qsizetype n = value.size();
        const char16_t *u = QStringView(value).utf16();
        if (n == 0 || (u[0] < 0x80 && u[n - 1] < 0x80)) {
            const bool quote = n > 0 && (isAsciiSpace(char(u[0])) || isAsciiSpace(char(u[n - 1])) ||
                                         (n >= 2 && isQuote(char(u[0])) && u[n - 1] == u[0]));
            const bool written = put(section, key, n + 2, [&](char *out) -> qsizetype {
                qsizetype at = 0;
                if (quote)
                    out[at++] = '"';
                if (!narrowPlain(u, n, out + at))
                    return -1;
                at += n;
                if (quote)
                    out[at++] = '"';
                return at;
            });
            if (written)
                return;
        }
        const QString v = HoldsLineBreak(value) ? EncodeLineBreaks(value) : value;
        const bool quote = !v.isEmpty() && (v.front().isSpace() || v.back().isSpace() || enclosedInQuotes(v));
        const QByteArray bytes = StoredTextUtf8(v);
        put(section, key, bytes.size() + 2, [&](char *out) -> qsizetype {
            qsizetype at = 0;
            if (quote)
                out[at++] = '"';
            std::memcpy(out + at, bytes.constData(), std::size_t(bytes.size()));
            at += bytes.size();
            if (quote)
                out[at++] = '"';
            return at;
        });
    }

    // The file's runs in order: `run(offset, length)` for each run of
    // adjacent sections in the body; false when a run failed.
    template <class Run>
    bool runs(Run run)
    {
        writeHeld();
        if (!error.isEmpty())
            return false;
        qint64 from = -1, to = -1;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const WriterSection &s = sections[i];
            if (s.offset != to) {
                if (from >= 0 && !run(from, to - from))
                    return false;
                from = s.offset;
            }
            to = s.offset + s.length;
        }
        return from < 0 || run(from, to - from);
    }
};

TIniFileWriter::TIniFileWriter() : d(std::make_unique<Impl>()) {}
TIniFileWriter::TIniFileWriter(const QString &fileName) : d(std::make_unique<Impl>())
{
    d->target = fileName;
    d->body.useFileIn(QFileInfo(fileName).absolutePath());
}
TIniFileWriter::~TIniFileWriter() = default;

void TIniFileWriter::WriteString(const QString &section, const QString &key, const QString &value)
{
    d->putText(section, key, value);
}

void TIniFileWriter::WriteInteger(const QString &section, const QString &key, int value)
{
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    d->putPlain(section, key, buf, res.ptr - buf);
}

void TIniFileWriter::WriteBool(const QString &section, const QString &key, bool value)
{
    d->putPlain(section, key, value ? "1" : "0", 1);
}

void TIniFileWriter::WriteFloat(const QString &section, const QString &key, double value)
{
    const QChar sep = FormatSettings().DecimalSeparator;
    if (sep.unicode() >= 0x80 || isAsciiSpace(char(sep.unicode())) || isQuote(char(sep.unicode()))) {
        d->putText(section, key, FloatToStr(value));
        return;
    }
    char buf[FloatTextMax];
    d->putPlain(section, key, buf, FloatToChars(value, char(sep.unicode()), buf));
}

bool TIniFileWriter::IsEmpty() const { return d->empty(); }

void TIniFileWriter::Clear()
{
    d->clear();
    if (!d->target.isEmpty())
        d->body.useFileIn(QFileInfo(d->target).absolutePath());
}

void TIniFileWriter::WriteFile(const QString &fileName)
{
    if (IsEmpty())
        return;
    if (fileName.isEmpty())
        raiseWriteError(fileName, QStringLiteral("no file name"));
    if (!d->error.isEmpty())
        raiseWriteError(fileName, d->error);
    TAtomicFile file(fileName, TAtomicFile::kFollowLinks);
    if (!file.open())
        raiseWriteError(fileName, file.errorString());
    if (!d->runs([&](qint64 offset, qint64 n) { return d->body.copyTo(file, offset, n); }) || !file.commit()) {
        // The body is as it was, unless it was the body that failed.
        const QString &why = !d->error.isEmpty() ? d->error : !d->body.error().isEmpty() ? d->body.error() : file.errorString();
        raiseWriteError(fileName, why);
    }
}

void TIniFile::Assign(TIniFileWriter &writer)
{
    QByteArray bytes;
    Body &body = writer.d->body;
    const bool ok = writer.d->runs([&](qint64 offset, qint64 n) { return body.appendTo(bytes, offset, n); });
    const QString why = writer.d->error.isEmpty() ? body.error() : writer.d->error;
    writer.Clear();
    if (!ok)
        raiseWriteError(writer.d->target, why);
    QString name = std::move(d->fileName);
    d = std::make_unique<Impl>();
    d->fileName = std::move(name);
    d->file->buildFrom(bytes);
    d->modified = d->file->sectionCount() > 0;
}
