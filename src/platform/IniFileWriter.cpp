#include "IniFileWriter.h"

#include "AtomicFile.h"
#include "Conversions.h"
#include "DateTime.h"
#include "HashCells.h"
#include "IniFormat.h"
#include "IniMemory.h"
#include "StoredText.h"

#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tarveno {

using namespace IniDetail;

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

// Where the sections' bytes go as they are done (the body): an unnamed
// scratch file beside the target, written in blocks of a few MiB, or memory
// where the folder takes no scratch file. Bytes once appended stay at their
// offset, so a section is read back or copied from there. The first error
// of the scratch file (a full disk) is kept: from then on error() says why,
// and reads and copies answer false. The scratch file goes with the body or
// with close().
class Body {
public:
    Body() = default;
    Body(const Body &) = delete;
    Body &operator=(const Body &) = delete;
    ~Body() { close(); }

    // Streams to a scratch file in `folder` from now on; stays in memory
    // when the folder does not take one.
    void useFileIn(const QString &folder);
    bool inFile() const { return fd >= 0; }
    qint64 size() const { return onDisk + used; }
    const QString &error() const { return why; }

    void append(const char *p, qsizetype n)
    {
        if (used + n > cap && !makeRoom(n))
            return;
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
    bool read(qint64 offset, qsizetype n, char *out);
    // Writes [offset, offset + n) of the body into `file`.
    bool copyTo(TAtomicFile &file, qint64 offset, qint64 n);
    // Appends [offset, offset + n) of the body to `out`.
    bool appendTo(QByteArray &out, qint64 offset, qint64 n);

    void close();

private:
    static constexpr qsizetype kBlock = qsizetype(4) << 20; // written to the scratch file in blocks of this

    // Room for `n` more bytes: the held bytes written out, or more memory;
    // false when writing failed.
    bool makeRoom(qsizetype n);
    bool fail(int err);
    bool spill();
    void grow(qsizetype need);

    int fd = -1;
    qint64 onDisk = 0;
    std::unique_ptr<char[]> buf;
    qsizetype used = 0, cap = 0;
    QString why;
};

void Body::useFileIn(const QString &folder)
{
    if (fd < 0 && size() == 0)
        fd = OpenScratchFile(folder);
}

bool Body::makeRoom(qsizetype n)
{
    if (fd >= 0 && used > 0 && !spill())
        return false;
    if (used + n > cap)
        grow(used + n);
    return true;
}

bool Body::read(qint64 offset, qsizetype n, char *out)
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

bool Body::copyTo(TAtomicFile &file, qint64 offset, qint64 n)
{
    if (fd >= 0) {
        if (used > 0 && !spill())
            return false;
        return file.copyFrom(fd, offset, n);
    }
    return file.write(buf.get() + offset, n);
}

bool Body::appendTo(QByteArray &out, qint64 offset, qint64 n)
{
    const qsizetype at = out.size();
    out.resize(at + qsizetype(n));
    return read(offset, qsizetype(n), out.data() + at);
}

void Body::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    onDisk = used = 0;
    why.clear();
}

bool Body::fail(int err)
{
    if (why.isEmpty())
        why = QStringLiteral("writing: ") + QString::fromLocal8Bit(std::strerror(err));
    return false;
}

bool Body::spill()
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

void Body::grow(qsizetype need)
{
    const qsizetype size = std::max({need, cap * 2, fd >= 0 ? kBlock : qsizetype(64) << 10});
    auto grown = std::make_unique_for_overwrite<char[]>(std::size_t(size));
    if (used > 0)
        std::memcpy(grown.get(), buf.get(), std::size_t(used));
    buf = std::move(grown);
    cap = size;
}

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
            narrowAscii(keyText.utf16(), keyBytes, line);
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
            const bool quote = needsQuotesAscii(u, n);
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
        QString encoded;
        bool quote = false;
        const QByteArray bytes = StoredTextUtf8(fileForm(value, encoded, quote));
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

QByteArray TIniFileWriter::takeContent()
{
    QByteArray bytes;
    Body &body = d->body;
    const bool ok = d->runs([&](qint64 offset, qint64 n) { return body.appendTo(bytes, offset, n); });
    const QString why = d->error.isEmpty() ? body.error() : d->error;
    Clear();
    if (!ok)
        raiseWriteError(d->target, why);
    return bytes;
}

} // namespace tarveno
