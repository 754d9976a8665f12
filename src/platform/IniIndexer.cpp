#include "IniIndexer.h"

#include "IniFile.h"
#include "IniFileWindows.h"
#include "IniSectionIndex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>
#include <unordered_map>
#include <vector>

namespace IniDetail {

namespace {

// The first bytes read in one go; a file that fits is kept whole and its
// descriptor closed.
constexpr qsizetype kChunk = qsizetype(4) << 20;

int defaultIndexThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }
std::atomic<int> indexThreads{defaultIndexThreads()};
std::atomic<qsizetype> indexPiece{qsizetype(256) << 10};

// A header line of the file: [line, end), and its name.
struct FoundHeader {
    qint64 line, end;
    HeaderName name;
};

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

QString tooLarge(qint64 maxSize) { return QStringLiteral("larger than %1 bytes").arg(maxSize); }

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

// The pass over the file open on `fd`, or over `text` (then fd is -1).
IndexResult build(int fd, const QByteArray *text, qint64 maxSize, SectionIndex &index, FileWindows &windows, QString &why,
                  QByteArray &whole)
{
    windows.take(fd);
    FlatArray<char> buf;
    qint64 at = 0;          // file offset of buf[0]
    qint64 filled = 0;      // bytes in the buffer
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
        // A file that fits in the first chunk is read whole into the buffer.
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
        for (std::vector<FoundHeader> &piece : found) {
            for (FoundHeader &f : piece) {
                const qint64 linePos = f.line, lineEnd = f.end;
                const HeaderName &h = f.name;
                closeRun(linePos);
                // A repeated header joins the first one (names compared as
                // the content compares them; the earlier header is read
                // again, which only a repeat or a clash of hashes needs).
                const int32_t same = index.findLoaded(h.hash, [&](int32_t other) {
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
                    Repeated &r = repeated.at(same);
                    if (index.repeatedSection().isEmpty())
                        index.noteRepeatedSection(r.name.toString());
                    r.lastRange = index.addRun(same, r.lastRange, uint32_t(lineEnd));
                    openSection = same;
                    openRange = r.lastRange;
                } else {
                    openSection = index.addLoaded(uint32_t(linePos), uint32_t(lineEnd), h.hash);
                    openRange = -1;
                }
            }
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

IndexResult indexFile(int fd, qint64 maxSize, SectionIndex &index, FileWindows &windows, QString &why, QByteArray &whole)
{
    return build(fd, nullptr, maxSize, index, windows, why, whole);
}

void indexText(const QByteArray &text, SectionIndex &index, FileWindows &windows)
{
    QString why;
    QByteArray whole;
    build(-1, &text, TIniFile::MaxFileSize, index, windows, why, whole);
}

} // namespace IniDetail
