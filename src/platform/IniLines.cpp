/*
 * Reads a section name out of one line's bytes, and converts values between their written and read
 * forms. A header with no byte above 0x7F yields a view into the caller's bytes, while one such
 * byte sends the whole line through decoding and yields text of its own. Writing encodes line
 * breaks before judging quotes; reading undoes this in reverse, quotes first.
 */
#include "IniLines.h"

#include "StoredText.h"

#include <QStringDecoder>

namespace IniDetail {

namespace {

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

// The name of the trimmed header line [begin, end) (b[begin] is '['): what
// lies between it and the last ']', or the line's end, trimmed.
Bytes asciiHeaderName(const char *b, qsizetype begin, qsizetype end)
{
    // The search runs backwards, so "[a]b] x" gives "a]b". It stops at the '[' when there is no
    // ']', and "[ab" then gives "ab".
    qsizetype close = end - 1;
    while (close > begin && b[close] != ']')
        --close;
    qsizetype nb = begin + 1, ne = close > begin ? close : end;
    trimAscii(b, nb, ne);
    return Bytes{b + nb, ne - nb};
}

} // namespace

QString decodeLine(QByteArrayView line)
{
    // Stateless makes a sequence cut off at the line's end count as an error too, so that line
    // also falls back.
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = dec.decode(line);
    return dec.hasError() ? fromCp1252(line) : text;
}

// The answer views `value` or `encoded`, so both must outlive it.
QStringView fileForm(QStringView value, QString &encoded, bool &quote)
{
    QStringView v = value;
    if (HoldsLineBreak(v)) {
        encoded = EncodeLineBreaks(v);
        v = encoded;
    }
    quote = needsQuotes(v);
    return v;
}

QString decodeValue(QStringView raw)
{
    QStringView v = raw.trimmed();
    // One pair goes and the inside is not trimmed again: `" a "` keeps its blanks, and `""a""`
    // gives `"a"`.
    if (enclosedInQuotes(v))
        v = v.sliced(1, v.size() - 2);
    return DecodeLineBreaks(v.toString());
}

// On false, `out` is left as it was.
bool readHeader(const char *p, qsizetype n, HeaderName &out, bool hashed)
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
    // The hash is set here even when `hashed` is false.
    out.setText(std::move(name), probe.folded, probe.hash, probe.ascii);
    return true;
}

} // namespace IniDetail
