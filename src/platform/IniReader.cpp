#include "IniReader.h"

#include "IniFile.h"
#include "WorkerPieces.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace tarveno {

namespace IniDetail {

// ---- indexing

namespace {

// The first bytes read in one go; a file that fits is kept whole and its
// descriptor closed.
constexpr qsizetype kChunk = qsizetype(4) << 20;

int defaultIndexThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }
std::atomic<int> indexThreads{defaultIndexThreads()};
std::atomic<qsizetype> indexPiece{qsizetype(256) << 10};

// A header line of the file: [line, end), and its name; `linesBefore`
// counts the lines that are not blank between it and the header before it
// in its piece (or the piece's start).
struct FoundHeader {
    qint64 line, end;
    HeaderName name;
    qint64 linesBefore;
};

// The headers of a piece of the file, and the lines that are not blank
// after its last header (those of a section that goes on in the next
// piece).
struct FoundPiece {
    std::vector<FoundHeader> headers;
    qint64 linesAfter = 0;
};

// The header lines among the lines [b, e), which begin at file offset
// `offset`, appended to `out`. Every other line that is not blank counts as
// a key of its section: what reading the section can cost.
void findHeadersIn(const char *b, const char *e, qint64 offset, FoundPiece &out)
{
    qint64 lines = 0;
    for (const char *line = b; line < e;) {
        const char *end = findLineBreak(line, e);
        const char *q = line;
        while (q < end && isAsciiSpace(*q))
            ++q;
        HeaderName h;
        if (q < end && (*q == '[' || static_cast<unsigned char>(*q) >= 0x80) && readHeader(line, end - line, h)) {
            out.headers.push_back(FoundHeader{offset + (line - b), offset + (end - b), std::move(h), lines});
            lines = 0;
        } else if (q < end) {
            ++lines;
        }
        line = end + 1;
    }
    out.linesAfter = lines;
}

// The header lines among the whole lines [b, e) in pieces, in file order:
// a piece each for a few threads when there are enough bytes. Lines are
// split at each CR and LF, so a piece may start after any of them.
void findHeaders(const char *b, const char *e, qint64 offset, std::vector<FoundPiece> &pieces)
{
    const qsizetype n = e - b;
    const int threads = int(std::clamp<qsizetype>(n / std::max<qsizetype>(1, indexPiece.load()), 1, indexThreads.load()));
    pieces.resize(std::size_t(threads));
    for (FoundPiece &p : pieces) {
        p.headers.clear();
        p.linesAfter = 0;
    }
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
    // Room for what each worker finds is taken here, for sections of a few
    // dozen bytes: a block a worker thread takes comes from that thread's
    // own arena of the general heap, whose unused top the heap keeps, and
    // trimming it after a plan is closed does not give that back. A file
    // with denser headers makes its workers grow their pieces as before.
    for (int i = 1; i < threads; ++i)
        pieces[std::size_t(i)].headers.reserve(std::size_t((cuts[std::size_t(i) + 1] - cuts[std::size_t(i)]) / 64) + 16);
    RunPieces(pieces.size(), [&](std::size_t i) {
        findHeadersIn(cuts[i], cuts[i + 1], offset + (cuts[i] - b), pieces[i]);
    });
}

QString tooLarge(qint64 maxSize) { return QStringLiteral("larger than %1 bytes").arg(maxSize); }

// The lines of [p, p + n) that hold a "=": at most the keys they parse into.
qsizetype keyLines(const char *p, qsizetype n)
{
    qsizetype count = 0;
    bool key = false;
    for (const char *e = p + n; p < e; ++p) {
        if (*p == '=') {
            key = true;
        } else if (*p == '\n' || *p == '\r') {
            count += key ? 1 : 0;
            key = false;
        }
    }
    return count + (key ? 1 : 0);
}

// What reading a file costs beside its bytes, bounded by its size: the
// index takes room for each section (and for each further run of a repeated
// one), and a section read is parsed into a key for each of its lines,
// the two largest kept parsed at once. A file of that shape (a section of
// millions of short keys, millions of sections of a few bytes) would take
// many times its size to read; it is refused before that room is taken.
// A plan takes a small part of the bound (the 209 MB plan of 100,000 rows
// at most a quarter), the elements built from it some 1.8 bytes a byte more.
class ReadingCost {
public:
    static constexpr qint64 kBytesPerByte = 2;
    static constexpr qint64 kSlack = qint64(32) << 20;
    // Each with the room a growing table leaves unused.
    static constexpr qint64 kSection = 2 * (qint64(sizeof(LazySection)) + 16);
    static constexpr qint64 kRun = 2 * qint64(sizeof(LazyRange));
    static constexpr qint64 kKey = qint64(sizeof(LazyKey)) + 32;

    explicit ReadingCost(qint64 fileSize) : bound(kBytesPerByte * std::max<qint64>(fileSize, 0) + kSlack) {}
    void section() { ++sections; }
    void run() { ++runs; }
    // A section whose lines ended; a further run of a repeated one is
    // parsed with all the others (they are counted as one section).
    void lines(qint64 n, bool furtherRun)
    {
        if (furtherRun) {
            repeatedLines += n;
            return;
        }
        if (n > largest) {
            second = largest;
            largest = n;
        } else if (n > second) {
            second = n;
        }
    }
    // With `open` lines of the section not ended yet.
    bool withinBound(qint64 open = 0) const { return cost(open) <= bound; }
    // Refused after `read` bytes of the file.
    QString refusal(qint64 open, qint64 read) const
    {
        return QStringLiteral("reading it could take up to %1 MiB, more than %2 bytes for each of its bytes: its "
                              "first %3 bytes hold %4 sections, the largest with %5 lines")
            .arg(cost(open) >> 20)
            .arg(kBytesPerByte)
            .arg(read)
            .arg(sections)
            .arg(std::max(open, largest));
    }

private:
    qint64 cost(qint64 open) const
    {
        qint64 a = largest, b = second;
        if (open > a) {
            b = a;
            a = open;
        } else if (open > b) {
            b = open;
        }
        return sections * kSection + runs * kRun + (a + b + repeatedLines) * kKey;
    }
    qint64 bound;
    qint64 sections = 0, runs = 0, largest = 0, second = 0, repeatedLines = 0;
};

// The rest of a UTF-16 file, after the `whole` bytes read so far.
IndexResult readRest(int fd, qint64 maxSize, QString &why, QByteArray &whole)
{
    for (;;) {
        char buf[65536];
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return IndexResult::kFailed;
        }
        if (r == 0)
            return IndexResult::kNotIndexed;
        if (whole.size() + r > maxSize) {
            why = tooLarge(maxSize);
            return IndexResult::kFailed;
        }
        whole.append(buf, r);
    }
}

// A section met again, and the last run of it.
struct RepeatedSection {
    HeaderName name;
    int32_t lastRange;
};

// The section indexed before whose name is the header `h`'s, or -1. Names
// are compared as the content compares them; an earlier header is read
// again (from the buffer `base`, which holds the file from offset `at` for
// `filled` bytes, or through `windows`) only the first time a name hashes
// alike, and kept in `repeated` after, so that a section repeated many
// times is compared without reading its header again.
int32_t loadedSectionNamed(const HeaderName &h, SectionIndex &index, std::unordered_map<int32_t, RepeatedSection> &repeated,
                           FileWindows &windows, const char *base, qint64 at, qint64 filled)
{
    return index.findLoaded(h.hash, [&](int32_t other) {
        auto known = repeated.find(other);
        if (known == repeated.end()) {
            const LazySection &o = index.section(other);
            QByteArray prev(qsizetype(o.body - o.line), Qt::Uninitialized);
            HeaderName ph;
            const bool read = o.line >= at && o.body <= at + filled
                                  ? readHeader(base + (o.line - at), prev.size(), ph)
                                  : windows.readAt(prev.data(), o.line, prev.size()) == prev.size()
                                        && readHeader(prev.constData(), prev.size(), ph);
            if (!read)
                return false;
            HeaderName owned;
            owned.setText(ph.toString(), ph.folded, ph.hash, ph.ascii);
            known = repeated.emplace(other, RepeatedSection{std::move(owned), -1}).first;
        }
        const HeaderName &ph = known->second.name;
        return h.ascii ? (h.fromBytes ? ph.matches(h.hash, h.bytes) : ph.matches(h.hash, units(h.text)))
                       : ph.matches(h.hash, units(h.folded));
    });
}

// The pass over the file open on `fd`, or over `text` (then fd is -1),
// into the empty `index`; `windows` takes the descriptor over.
IndexResult indexInto(int fd, const QByteArray *text, qint64 maxSize, SectionIndex &index, FileWindows &windows, QString &why,
                  QByteArray &whole)
{
    windows.take(fd);
    FlatArray<char> buf;
    qint64 at = 0;          // file offset of buf[0]
    qint64 filled = 0;      // bytes in the buffer
    qint64 pos = 0;         // file offset of the next line
    qint64 total = 0;
    bool eof = false, checkedBom = false;
    qint64 fileSize = 0;
    if (text) {
        buf.resize(std::size_t(text->size()));
        if (!text->isEmpty())
            std::memcpy(buf.data(), text->constData(), std::size_t(text->size()));
        filled = total = fileSize = text->size();
        eof = checkedBom = true;
        if (text->startsWith("\xEF\xBB\xBF"))
            pos = 3;
    } else {
        struct stat st {};
        const qint64 hint = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
        fileSize = hint;
        // A file that fits in the first chunk is read whole into the buffer.
        buf.resize(std::size_t(std::clamp<qint64>(hint + 1, 4096, kChunk)));
    }
    ReadingCost cost(fileSize);
    // Lines of the section whose end the next header sets.
    qint64 openLines = 0;
    // The run whose end the next header sets: a section's (range -1) or a
    // range of a repeated one.
    int32_t openSection = -1, openRange = -1;
    // Sections met again, and the last run of each.
    std::unordered_map<int32_t, RepeatedSection> repeated;
    std::vector<FoundPiece> found; // the headers of a buffer, by piece
    auto closeRun = [&](qint64 end) {
        if (openSection >= 0)
            index.endRun(openSection, openRange, uint32_t(end));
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
                return IndexResult::kFailed;
            }
            eof = n == 0;
            filled += n;
            total += n;
            if (total > maxSize) {
                why = tooLarge(maxSize);
                return IndexResult::kFailed;
            }
            if (!checkedBom) {
                if (filled < 3 && !eof)
                    continue;
                checkedBom = true;
                const auto b0 = filled > 0 ? static_cast<unsigned char>(buf[0]) : 0;
                const auto b1 = filled > 1 ? static_cast<unsigned char>(buf[1]) : 0;
                if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
                    // UTF-16: the caller reads it, converted.
                    whole = QByteArray(buf.data(), qsizetype(filled));
                    return readRest(fd, maxSize, why, whole);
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
        for (FoundPiece &piece : found) {
            for (FoundHeader &f : piece.headers) {
                const qint64 linePos = f.line, lineEnd = f.end;
                const HeaderName &h = f.name;
                closeRun(linePos);
                cost.lines(openLines + f.linesBefore, openRange >= 0);
                openLines = 0;
                // A repeated header joins the first one (names compared as
                // the content compares them; the earlier header is read
                // again, which only a repeat or a clash of hashes needs).
                const int32_t same = loadedSectionNamed(h, index, repeated, windows, base, at, filled);
                if (same >= 0) {
                    RepeatedSection &r = repeated.at(same);
                    if (index.repeatedSection().isEmpty())
                        index.noteRepeatedSection(r.name.toString());
                    r.lastRange = index.addRun(same, r.lastRange, uint32_t(lineEnd));
                    openSection = same;
                    openRange = r.lastRange;
                    cost.run();
                } else {
                    openSection = index.addLoaded(uint32_t(linePos), uint32_t(lineEnd), h.hash);
                    openRange = -1;
                    cost.section();
                }
            }
            openLines += piece.linesAfter;
        }
        // Checked with each buffer read: the room is refused before it is
        // taken, within a buffer's worth.
        if (!cost.withinBound(openLines)) {
            why = cost.refusal(openLines, limit);
            return IndexResult::kFailed;
        }
        pos = limit;
        if (eof)
            break;
    }
    windows.setSize(total);
    closeRun(total);
    if (at == 0)
        windows.holdWhole(buf, filled); // the whole file is in the buffer: nothing more to read
    return IndexResult::kIndexed;
}

} // namespace

void setIndexThreads(int threads, qsizetype minBytes)
{
    indexThreads = threads > 0 ? threads : defaultIndexThreads();
    indexPiece = std::max<qsizetype>(1, minBytes);
}

// ---- the file's bytes

FileWindows::~FileWindows()
{
    if (fd >= 0)
        ::close(fd);
}

void FileWindows::holdWhole(FlatArray<char> &whole, qint64 length)
{
    windows[0].bytes.swap(whole);
    windows[0].at = 0;
    windows[0].length = length;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void FileWindows::holdAll()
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
    ::close(fd);
    fd = -1;
}

void FileWindows::releaseWindows()
{
    if (fd < 0)
        return;
    for (Window &w : windows) {
        w.bytes.release();
        w.at = w.length = 0;
        w.used = 0;
    }
    lastUsed = -1;
    lastHave = 0;
}

qint64 FileWindows::readAt(char *to, qint64 offset, qint64 n) const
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

// A read just past a window goes on in that one with a large run: the
// loader reads a few runs of sections in file order at once (the tree's,
// the chart's), each then stays in a window of its own. A jump elsewhere
// brings a small run into the window used longest ago. A window its users
// keep is not taken while another one is free.
FileWindows::Window *FileWindows::choose(qint64 begin, qint64 &ahead)
{
    ahead = kJump;
    Window *lru = nullptr, *lruKept = nullptr;
    for (Window &w : windows) {
        const bool kept = users && users->keeps(int(&w - windows));
        if (w.length > 0 && begin >= w.at + w.length && begin < w.at + w.length + kWindow) {
            ahead = kWindow;
            if (!kept)
                return &w;
        }
        Window *&oldest = kept ? lruKept : lru;
        if (!oldest || w.used < oldest->used)
            oldest = &w;
    }
    return lru ? lru : lruKept;
}

const char *FileWindows::bytes(qint64 begin, qint64 end)
{
    lastHave = 0;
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
        qint64 ahead = 0;
        use = choose(begin, ahead);
        const qint64 want = std::min(std::max(end - begin, ahead), size - begin);
        if (users)
            users->refilling(int(use - windows));
        use->bytes.resize(std::size_t(want));
        use->at = begin;
        use->length = readAt(use->bytes.data(), begin, want);
        end = std::min(end, use->at + use->length);
        if (begin >= end) {
            use->length = 0;
            return nullptr;
        }
    }
    use->used = ++clock;
    lastUsed = int(use - windows);
    lastHave = qsizetype(end - begin);
    return use->bytes.data() + (begin - use->at);
}

// ---- the sections

int32_t SectionIndex::add(QString name, QString folded, uint64_t hash, bool ascii)
{
    added.emplace_back(AddedName{std::move(name), std::move(folded), hash, ascii});
    sections.push_back(LazySection{kAdded, uint32_t(added.size() - 1), 0, uint32_t(hash)});
    const auto at = int32_t(sections.size() - 1);
    enter(at);
    return at;
}

void SectionIndex::enter(int32_t at)
{
    cells.insert(std::size_t(at), sections[std::size_t(at)].hash, [this](const auto &enterOne) {
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (live(i))
                enterOne(i, sections[i].hash);
    });
}

void SectionIndex::erase(int32_t at)
{
    if (own(at) == kErased)
        return;
    ++erasedCount;
    cells.erase(std::size_t(at), sections[std::size_t(at)].hash);
    setOwn(at, kErased);
}

bool SectionIndex::header(int32_t at, HeaderName &out, bool hashed)
{
    const LazySection &s = sections[std::size_t(at)];
    if (s.line == kAdded) {
        const AddedName &a = added[s.body];
        out.setText(a.name, a.folded, a.hash, a.ascii);
        return true;
    }
    // A single run is read with its keys, which are asked for next.
    const char *p = bytes.bytes(s.line, more(at) < 0 ? s.end : s.body);
    const qsizetype n = qsizetype(s.body) - qsizetype(s.line);
    return p && bytes.have() >= n && readHeader(p, n, out, hashed);
}

int32_t SectionIndex::addLoaded(uint32_t line, uint32_t body, uint64_t hash)
{
    sections.push_back(LazySection{line, body, body, uint32_t(hash)});
    const auto at = int32_t(sections.size() - 1);
    enter(at);
    return at;
}

int32_t SectionIndex::addRun(int32_t at, int32_t last, uint32_t body)
{
    ranges.push_back(LazyRange{body, body, -1});
    const auto r = int32_t(ranges.size() - 1);
    (last >= 0 ? ranges[std::size_t(last)].next : slot(mores, at, -1)) = r;
    return r;
}

// ---- the keys of loaded sections

void ParsedSections::parse(int32_t at)
{
    if (cp->at == at)
        return;
    // A big section (a list of 100,000 ids) stays parsed while the elements
    // it lists come and go through the other slots, up to kKeepBig of them.
    Parsed *lruSmall = nullptr, *lruBig = nullptr;
    int bigCount = 0;
    for (Parsed &q : parsed) {
        if (q.at == at) {
            cp = &q;
            q.used = ++parseClock;
            return;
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
        // A big section's keys are not kept beside the next ones.
        std::vector<LazyKey>().swap(cp->keys);
        cp->keyCells = THashCells();
    }
    cp->keys.clear();
    cp->keyCells.clear();
    cp->next = 0;
    cp->hashed = false;
    cp->nameBits = 0;
    const LazySection &s = index.section(at);
    const int32_t more = index.more(at);
    if (s.line == kAdded) {
        // No keys in the file.
    } else if (more < 0) {
        if (const char *p = bytes.bytes(s.body, s.end)) {
            cp->window = bytes.lastWindow();
            const qsizetype have = bytes.have();
            if (have > kCountLinesFrom) {
                // A list of many ids: its table made once, not grown
                // through every size below it. Only the lines that can be
                // keys count (not the blank ones, nor those the indexing
                // pass did not count: what it let through is within the
                // file's bound).
                const auto lines = std::size_t(keyLines(p, have));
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
        for (int32_t r = -2; r != -1; r = r == -2 ? more : index.range(r).next) {
            const uint32_t b = r == -2 ? s.body : index.range(r).body;
            const uint32_t e = r == -2 ? s.end : index.range(r).end;
            if (const char *p = bytes.bytes(b, e))
                joined.append(p, bytes.have()).append('\n');
        }
        parseKeys(joined.constData(), joined.size());
    }
    cp->at = at;
    cp->used = ++parseClock;
}

void ParsedSections::hashAll()
{
    if (cp->hashed)
        return;
    cp->hashed = true;
    for (LazyKey &k : cp->keys)
        if (k.fromBytes())
            k.hash = foldedHash(k.bytes);
}

ParsedSections::Next ParsedSections::nextKey(int32_t at, QStringView key, LazyKey *&found)
{
    parse(at);
    const qsizetype len = key.size();
    std::vector<LazyKey> &keys = cp->keys;
    const std::size_t n = keys.size();
    // Alike to a name read from an ASCII line (trimmed, on one line), the
    // key is its own cleaned form.
    auto named = [&](std::size_t i) {
        const LazyKey &k = keys[i];
        return k.fromBytes() && k.bytes.n == len && foldedEqual(k.bytes, units(key));
    };
    auto hit = [&](std::size_t i) {
        cp->next = i + 1;
        found = &keys[i];
        return Next::kFound;
    };
    if (cp->next < n && named(cp->next))
        return hit(cp->next);
    if (n > std::size_t(kParsedLinearLimit))
        return Next::kUnknown;
    // A plain name is its cleaned self, and alike to an ASCII name only in
    // ASCII letters' case: a search among them all answers for it.
    const char16_t *u = key.utf16();
    bool plain = len == 0 || (u[0] != u' ' && u[len - 1] != u' ');
    for (qsizetype i = 0; plain && i < len; ++i)
        plain = u[i] >= 0x20 && u[i] < 0x7F;
    if (!plain)
        return Next::kUnknown;
    // Until the keys are hashed, each is ASCII and in nameBits.
    if (!cp->hashed && !(cp->nameBits & nameBit(units(key))))
        return Next::kAbsent;
    for (std::size_t i = cp->next + 1; i < n; ++i)
        if (named(i))
            return hit(i);
    for (std::size_t i = 0; i < std::min(cp->next, n); ++i)
        if (named(i))
            return hit(i);
    // A key of another line than ASCII may still fold to this name.
    return cp->hashed ? Next::kUnknown : Next::kAbsent;
}

int32_t ParsedSections::plainIndex(Bytes name) const
{
    for (std::size_t i = 0; i < cp->keys.size(); ++i) {
        const LazyKey &k = cp->keys[i];
        if (k.fromBytes() && k.bytes.n == name.n && foldedEqual(k.bytes, name))
            return int32_t(i);
    }
    return -1;
}

void ParsedSections::forget(int32_t at)
{
    for (Parsed &q : parsed)
        if (q.at == at)
            q.at = -1;
}

void ParsedSections::forgetAll()
{
    for (Parsed &q : parsed)
        q.at = -1;
}

void ParsedSections::releaseAll()
{
    for (Parsed &q : parsed) {
        q.at = q.window = -1;
        q.used = 0;
        std::vector<LazyKey>().swap(q.keys);
        q.keyCells.release();
        q.joined = QByteArray();
    }
    cp = &parsed[0];
}

bool ParsedSections::keeps(int window) const
{
    for (const Parsed &q : parsed)
        if (q.window == window && isBig(q))
            return true;
    return false;
}

void ParsedSections::refilling(int window)
{
    for (Parsed &q : parsed)
        if (q.window == window)
            q.at = -1; // the keys point into the old bytes
}

void ParsedSections::noteRepeatedKey(int32_t first)
{
    if (keyRepeatSeen)
        return;
    keyRepeatSeen = keyRepeatPending = true;
    firstRepeatedKey = cp->keys[std::size_t(first)].toString();
}

void ParsedSections::addKey(LazyKey &&key)
{
    cp->keys.push_back(std::move(key));
    keyAdded();
}

void ParsedSections::keyAdded()
{
    const auto k = int32_t(cp->keys.size() - 1);
    if (!cp->keyCells.empty()) {
        cp->keyCells.insert(std::size_t(k), cp->keys[std::size_t(k)].hash);
    } else if (cp->keys.size() > std::size_t(kParsedLinearLimit)) {
        hashAll();
        for (int32_t i = 0; i <= k; ++i)
            cp->keyCells.insert(std::size_t(i), cp->keys[std::size_t(i)].hash);
    }
}

// The key lines of a section as IniFormat.h reads them; a header line (a
// file changed since it was indexed) ends them.
void ParsedSections::parseKeys(const char *const b, const qsizetype n)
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
            // Alike ASCII and other names are found by their hashes.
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
        uint64_t hash = 0;
        if (cp->hashed) {
            hash = foldedHash(name);
            if (const int32_t first = keyIndex(hash, name); first >= 0) {
                noteRepeatedKey(first);
                continue;
            }
        } else {
            const uint64_t bit = nameBit(name);
            if (cp->nameBits & bit) {
                if (const int32_t first = plainIndex(name); first >= 0) {
                    noteRepeatedKey(first);
                    continue;
                }
            }
            cp->nameBits |= bit;
        }
        LazyKey &key = cp->keys.emplace_back();
        key.bytes = name;
        key.hash = hash;
        key.e.rawData = b + vb;
        key.e.rawLength = int32_t(ve - vb);
        keyAdded();
    }
}

// ---- the reader

IndexResult Reader::build(int fd, qint64 maxSize, QString &why, QByteArray &whole)
{
    return indexInto(fd, nullptr, maxSize, index, bytes, why, whole);
}

bool Reader::buildFrom(const QByteArray &text, QString &why)
{
    QByteArray whole;
    return indexInto(-1, &text, TIniFile::MaxFileSize, index, bytes, why, whole) == IndexResult::kIndexed;
}

} // namespace IniDetail

} // namespace tarveno
