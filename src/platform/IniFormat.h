#pragma once

// The INI file's format as IniFile.h describes it, which every reader and
// writer of it goes through, so that each reads a line alike and what is
// written reads back as it was:
// - names: section and key names trimmed, line breaks turned into blanks,
//   and compared without regard to case. ASCII names (nearly all) are folded
//   on the fly, letter by letter, so a name is hashed and compared without
//   building a folded copy; any other name is compared through its
//   case-folded text. Texts are runs of either code unit type, the bytes of
//   an ASCII line of the file or UTF-16, so that a name read from the file
//   is matched without being decoded;
// - lines: how a line is split into a section header or a key and its
//   value, how a value is unquoted when read and quoted when written. An
//   ASCII line (the usual one) is read from its bytes; any other line is
//   decoded first, as UTF-8 or, when it is not valid UTF-8, Windows-1252;
// - values: a value loaded from an ASCII line stays as its bytes in the
//   loaded file (quotes removed, line-break markers still in place) until it
//   is first read as a string; numbers are read straight from those bytes.
//   A value written as ASCII on one line is kept as bytes too (IniMemory.h).
//   Reading as a string decodes the bytes once and keeps the string in
//   their place, which is why the read functions take the value mutable.
//
// Plain values and functions, for the INI file's units only; not
// thread-safe. A Probe, KeyProbe or FoldedName views the text it was made
// from, which must outlive it.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarveno {

namespace IniDetail {

class KeyMemo;
class TextCache;

// ---- names

// A run of code units: bytes of an ASCII line, or UTF-16.
template <class C>
struct Span {
    const C *p = nullptr;
    qsizetype n = 0;
};
using Bytes = Span<char>;
using Units = Span<char16_t>;

inline Units units(QStringView s) { return {s.utf16(), s.size()}; }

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
    qsizetype i = 0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<A, char> && std::is_same_v<B, char16_t>) {
        // A name read from the file against the caller's, mostly spelt
        // alike: eight units at a time while they are equal exactly.
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= a.n; i += 8) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(a.p + i));
            const __m128i wide = _mm_unpacklo_epi8(bytes, zero);
            const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b.p + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, other)) != 0xFFFF)
                break;
        }
    }
#endif
    for (; i < a.n; ++i) {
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
QString cleanName(const QString &name);

// True when `name` is printable ASCII without blanks at its ends (nearly
// every name): it is then already clean, and `hash` gets its folded hash,
// made in the same pass.
bool plainName(QStringView name, uint64_t &hash);

// A name a caller gave, cleaned and hashed once for the call.
struct Probe {
    QStringView text;  // cleaned
    QString owned;     // backs `text` when cleaning had to build a new string
    QString folded;    // the case-folded text, only for names that are not ASCII
    uint64_t hash = 0;
    bool ascii = true;

    explicit Probe(const QString &name);
    explicit Probe(QStringView cleaned) : text(cleaned) { init(); }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    Units cmp() const { return ascii ? units(text) : units(folded); }

    // The text to store for a new name; `original` is what the caller gave.
    QString stored(const QString &original) const;

private:
    void init();
};

// A key name a caller gave: a plain name (the usual key) is kept as it is,
// anything else goes through Probe. Made with a memo, a key seen lately is
// not hashed again (KeyMemo).
struct KeyProbe {
    std::optional<Probe> slow;
    QStringView text;
    uint64_t hash = 0;
    bool ascii = true;
    bool equals = false; // the text holds "="

    explicit KeyProbe(const QString &name) { probe(name); }
    KeyProbe(const QString &key, KeyMemo &memo);

    Units cmp() const { return slow ? slow->cmp() : units(text); }
    // The text to store for a new name; `original` is what the caller gave.
    QString stored(const QString &original) const { return slow ? slow->stored(original) : original; }
    QString folded() const { return slow ? slow->folded : QString(); }

private:
    void probe(const QString &key);
};

// ---- lines

// A line that is not valid UTF-8 is read as Windows-1252.
QString decodeLine(QByteArrayView line);

// The first CR or LF in [p, end), or end; `high` gets the top bits of the
// bytes before it or'ed together (nonzero: the line is not ASCII).
inline const char *findLineBreak(const char *p, const char *end, unsigned &high)
{
    // Eight bytes at a time up to the word that holds a CR or LF: a line of
    // the file is scanned once, and lines are short.
    constexpr uint64_t ones = 0x0101010101010101ULL, tops = 0x8080808080808080ULL;
    uint64_t seen = 0;
    while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        const uint64_t lf = w ^ (ones * '\n'), cr = w ^ (ones * '\r');
        // The lowest flag marks the first CR or LF exactly (a borrow only
        // flags bytes above it), in the order of the bytes in memory.
        const uint64_t found = (((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & tops;
        if (found && std::endian::native == std::endian::little) {
            const int at = std::countr_zero(found) / 8;
            seen |= w & ((uint64_t(1) << (8 * at)) - 1);
            high = (seen & tops) ? 0x80 : 0;
            return p + at;
        }
        if (found)
            break;
        seen |= w;
        p += 8;
    }
    unsigned tail = 0;
    for (; p < end && *p != '\n' && *p != '\r'; ++p)
        tail |= static_cast<unsigned char>(*p);
    high = (tail & 0x80) | ((seen & tops) ? 0x80 : 0);
    return p;
}

inline const char *findLineBreak(const char *p, const char *end)
{
    unsigned high;
    return findLineBreak(p, end, high);
}

inline bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }
inline bool isQuote(char c) { return c == '"' || c == '\''; }

inline bool enclosedInQuotes(QStringView v)
{
    return v.size() >= 2 && isQuote(v.front()) && v.back() == v.front();
}

// True when a value is written in double quotes, so that reading, which
// trims it and removes one pair of enclosing quotes, gives it back: it has
// blanks at either end or is itself enclosed in quotes. The first form is
// for a value whose first and last units are ASCII.
template <class C>
bool needsQuotesAscii(const C *p, qsizetype n)
{
    return n > 0 && (isAsciiSpace(char(p[0])) || isAsciiSpace(char(p[n - 1])) || (n >= 2 && isQuote(char(p[0])) && p[n - 1] == p[0]));
}
inline bool needsQuotes(QStringView v)
{
    return !v.isEmpty() && (v.front().isSpace() || v.back().isSpace() || enclosedInQuotes(v));
}

// `value` as it goes into the file, without its quotes: each line break as
// its marker (then kept in `encoded`, which the answer views), and `quote`
// whether it needs quotes.
QStringView fileForm(QStringView value, QString &encoded, bool &quote);

// Copies `n` UTF-16 units that are ASCII to bytes.
inline void narrowAscii(const char16_t *u, qsizetype n, char *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n; ++i)
        out[i] = char(u[i]);
}

// Copies `n` UTF-16 units to bytes; true when each was ASCII and none a line
// break (then the bytes are the text; otherwise they are of no use).
inline bool narrowPlain(const char16_t *u, qsizetype n, char *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight units at a time: a value is mostly plain ASCII.
    const __m128i high = _mm_set1_epi16(short(0xFF80)), zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi16('\r'), lf = _mm_set1_epi16('\n');
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, high), zero);
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf));
        if (_mm_movemask_epi8(_mm_andnot_si128(breaks, ascii)) != 0xFFFF)
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(v, v));
    }
#endif
    char16_t acc = 0;
    bool breaks = false;
    for (; i < n; ++i) {
        const char16_t c = u[i];
        acc |= c;
        breaks |= c == u'\r' || c == u'\n';
        out[i] = char(c);
    }
    return acc < 0x80 && !breaks;
}

// ---- reading a line

// Narrows [begin, end) of `b` to the line without the spaces around it.
inline void trimAscii(const char *b, qsizetype &begin, qsizetype &end)
{
    while (begin < end && isAsciiSpace(b[begin]))
        ++begin;
    while (end > begin && isAsciiSpace(b[end - 1]))
        --end;
}

// The trimmed key line [begin, end): its key, trimmed, and its value
// [vb, ve), trimmed and without one pair of enclosing quotes. False when the
// line has no '='.
inline bool splitAsciiKeyLine(const char *b, qsizetype begin, qsizetype end, Bytes &key, qsizetype &vb, qsizetype &ve)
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

// The value of a decoded key line, the text after its '=': trimmed, one
// pair of enclosing quotes removed, markers turned into line breaks.
QString decodeValue(QStringView raw);

// A section or key name as a line gives it: the bytes of an ASCII line, else
// the decoded text and, when not ASCII, its folded form. Bytes view the
// line they were read from.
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
// `out` then holds the name: what lies between the "[" and the last "]",
// or the line's end, trimmed. Without `hashed`, the name of an ASCII line is
// not hashed (out.hash is 0): for callers that only compare it.
bool readHeader(const char *p, qsizetype n, HeaderName &out, bool hashed = true);

// ---- values

struct Entry {
    // The value as a string, or, while rawLength >= 0, as the ASCII bytes at
    // rawData, which never hold a line break. Decoded on the first read as a
    // string.
    QString value;
    const char *rawData = nullptr;
    int32_t rawLength = -1;
    // In the list of a held section's keys (IniMemory.h, HeldSections): the key's
    // name, -1 once deleted; the next entry; the low bits of the name's
    // hash, to pass over others quickly. Unused elsewhere.
    int32_t name = -1;
    int32_t next = -1;
    uint32_t hash = 0;
    bool live() const { return name >= 0; }
    bool raw() const { return rawLength >= 0; }
};

// The text of raw bytes, markers turned into line breaks.
QString decodeRaw(const char *p, qsizetype n);

// The value as a string, decoded in place on the first read.
const QString &valueOf(Entry &e, TextCache &texts);
// The value as IniFile.h's ReadInteger and ReadFloat read it, or `def`;
// `parsed`, when given, says whether the text converted.
int intOf(Entry &e, TextCache &texts, int def, bool *parsed = nullptr);
double floatOf(Entry &e, TextCache &texts, double def, bool *parsed = nullptr);

// Raises EInOutError: "Cannot write the file \"name\": " and the reason,
// the one error every write of an INI file raises.
[[noreturn]] void raiseWriteError(const QString &fileName, const QString &reason);

} // namespace IniDetail

} // namespace tarveno
