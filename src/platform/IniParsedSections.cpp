/*
 * Parses the key lines of sections into a small set of slots and answers later reads from them
 * while their bytes stay in place. keysOf picks or fills a slot and leaves it at cp, the shared
 * state that parseKeys, addKey and noteRepeatedKey then work on, so they are only meaningful
 * during or after a keysOf call. The keys mostly view bytes they do not own, so a slot is dropped
 * by setting its `at` to -1 as soon as its section goes or its window is refilled.
 */
#include "IniParsedSections.h"

#include "IniSectionIndex.h"

#include <algorithm>

namespace IniDetail {

const std::vector<LazyKey> &ParsedSections::keysOf(int32_t at)
{
    // No clock update is needed here: the slot at cp got the newest stamp when it became current.
    if (cp->at == at)
        return cp->keys;
    // A big section (a list of 100,000 ids) stays parsed while the elements
    // it lists come and go through the other slots, up to kKeepBig of them.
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
    // The oldest small slot gives way unless there is none or too many are big: with two big slots
    // a small one goes, with three the oldest big one does. A forgotten slot counts as small.
    cp = !lruSmall || (lruBig && bigCount > kKeepBig) ? lruBig : lruSmall;
    // Cleared before any bytes are fetched, so that a half-filled slot never matches a section and
    // does not keep its old window from being reused.
    cp->at = -1;
    cp->window = -1;
    if (cp->keys.capacity() > kKeepKeys) {
        // A big section's keys are not kept beside the next ones.
        std::vector<LazyKey>().swap(cp->keys);
        cp->keyCells = THashCells();
    }
    cp->keys.clear();
    cp->keyCells.clear();
    const LazySection &s = index.section(at);
    if (s.line == kAdded) {
        // No keys in the file.
    } else if (s.more < 0) {
        if (const char *p = bytes.bytes(s.body, s.end)) {
            cp->window = bytes.lastWindow();
            const qsizetype have = bytes.have();
            if (have > kCountLinesFrom) {
                // A list of many ids: its table made once, not grown
                // through every size below it.
                const auto lines = std::size_t(std::count(p, p + have, '\n')) + 1;
                // The 1 added covers a last line without a line feed; blank and comment lines only
                // leave room unused.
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
        // Here -2 stands for the section's own body and -1 ends the chain: with s.more 5 and no
        // range after it, r goes -2, 5, -1. The runs are copied because fetching one may refill
        // the window of another, and the added line feed keeps the last line of a run apart from
        // the next run's first.
        for (int32_t r = -2; r != -1; r = r == -2 ? s.more : index.range(r).next) {
            const uint32_t b = r == -2 ? s.body : index.range(r).body;
            const uint32_t e = r == -2 ? s.end : index.range(r).end;
            if (const char *p = bytes.bytes(b, e))
                joined.append(p, bytes.have()).append('\n');
        }
        parseKeys(joined.constData(), joined.size());
    }
    cp->at = at;
    cp->used = ++parseClock;
    return cp->keys;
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

bool ParsedSections::keeps(int window) const
{
    for (const Parsed &q : parsed)
        if (q.window == window && isBig(q))
            return true;
    return false;
}

// Called before the window's bytes are overwritten; big sections are dropped here too, since keeps
// only makes their window a last choice.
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

// The table starts with the 17th key, which enters all 17 at once; after that each key is entered
// as it comes, so keyIndex finds every key either way.
void ParsedSections::addKey(LazyKey &&key)
{
    cp->keys.push_back(std::move(key));
    const auto k = int32_t(cp->keys.size() - 1);
    if (!cp->keyCells.empty()) {
        cp->keyCells.insert(std::size_t(k), cp->keys[std::size_t(k)].hash);
    } else if (cp->keys.size() > std::size_t(kParsedLinearLimit)) {
        for (int32_t i = 0; i <= k; ++i)
            cp->keyCells.insert(std::size_t(i), cp->keys[std::size_t(i)].hash);
    }
}

// The key lines of a section as IniLines.h reads them; a header line (a
// file changed since it was indexed) ends them.
void ParsedSections::parseKeys(const char *const b, const qsizetype n)
{
    qsizetype pos = 0;
    while (pos < n) {
        unsigned high;
        const qsizetype end = findLineBreak(b + pos, b + n, high) - b;
        const qsizetype lineStart = pos;
        pos = end + 1;
        // Also passes over the empty line between the CR and LF of one line end.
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
            // The name is copied, as keyText views `decoded`, which ends with this pass of the
            // loop.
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
        // A view into the caller's buffer, the window or `joined`, which must stay unchanged while
        // the slot is in use.
        key.e.rawData = b + vb;
        key.e.rawLength = int32_t(ve - vb);
        addKey(std::move(key));
    }
}

} // namespace IniDetail
