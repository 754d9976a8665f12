#pragma once

// The lines of an INI file as IniFile.h describes them: how a line is split
// into a section header or a key and its value, how a value is unquoted
// when read and quoted when written. The indexing pass, the lazy parse of a
// section and both writers go through these, so that every reader reads a
// line alike and what is written reads back as it was.
//
// An ASCII line (the usual one) is read from its bytes; any other line is
// decoded first, as UTF-8 or, when it is not valid UTF-8, Windows-1252.
// Plain functions and values, for the INI file's units only.

#include "IniNames.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstring>

namespace IniDetail {

// A line that is not valid UTF-8 is read as Windows-1252.
QString decodeLine(QByteArrayView line);

// The first CR or LF in [p, end), or end; `high` gets the top bits of the
// bytes before it or'ed together (nonzero: the line is not ASCII).
inline const char *findLineBreak(const char *p, const char *end, unsigned &high)
{
    high = 0;
    for (; p < end && *p != '\n' && *p != '\r'; ++p)
        high |= static_cast<unsigned char>(*p) & 0x80;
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

} // namespace IniDetail
