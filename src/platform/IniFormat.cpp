/*
 * Turns names, lines and values of an INI file into forms that can be compared, split and
 * converted, with a quick path for plain ASCII and a slower one through QString. A caller's names
 * pass through Probe or KeyProbe and a header's through readHeader, giving hashes that agree
 * whichever path made them. Values sit in an Entry as bytes or as a string: intOf and floatOf try
 * the bytes first and fall back to valueOf, which replaces the bytes with the string. A refusal by
 * a quick path only hands the input on; the general conversion decides.
 */
#include "IniFormat.h"

#include "Conversions.h"
#include "Exceptions.h"
#include "IniMemory.h"
#include "StoredText.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarveno {

namespace IniDetail {

QString cleanName(const QString &name)
{
    QString s = name;
    // The breaks are replaced before trimming, so one at either end disappears while an inner CR
    // LF leaves two blanks: "a\r\nb" becomes "a  b".
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

bool plainName(QStringView name, uint64_t &hash)
{
    const char16_t *u = name.utf16();
    const qsizetype n = name.size();
    if (n == 0 || u[0] == u' ' || u[n - 1] == u' ')
        return false;
    // The steps must stay the same as in foldedHash, because a name hashed here is looked up
    // against names hashed there.
    uint64_t h = 14695981039346656037ULL;
    for (qsizetype i = 0; i < n; ++i) {
        if (u[i] < 0x20 || u[i] >= 0x7F)
            return false;
        h = (h ^ lowerAscii(u[i])) * 1099511628211ULL;
    }
    hash = h ^ (h >> 29);
    return true;
}

Probe::Probe(const QString &name)
{
    if (plainName(name, hash)) {
        text = name;
        return;
    }
    // Trimming only moves the view; a new string is built just for inner line breaks, and `text`
    // then views `owned`, which is why a Probe cannot be copied.
    text = QStringView(name).trimmed();
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        owned = cleanName(name);
        text = owned;
    }
    init();
}

QString Probe::stored(const QString &original) const
{
    if (!owned.isNull())
        return owned;
    // Trimming can only shorten, so equal sizes mean nothing was cut and the caller's string can
    // be stored as it is.
    if (text.size() == original.size())
        return original;
    return text.toString();
}

void Probe::init()
{
    ascii = isAscii(units(text));
    if (!ascii)
        folded = text.toString().toCaseFolded();
    // cmp() chooses between `text` and `folded` by `ascii`, so both must be set before the hash is
    // taken.
    hash = foldedHash(cmp());
}

KeyProbe::KeyProbe(const QString &key, KeyMemo &memo)
{
    if (const KeyMemo::Known *k = memo.find(key)) {
        text = key;
        hash = k->hash;
        equals = k->equals;
        return;
    }
    probe(key);
    // The memo carries a hash and the "=" flag but no folded text, so a name that needed the slow
    // probe is not remembered.
    if (!slow)
        memo.remember(key, {hash, equals});
}

void KeyProbe::probe(const QString &key)
{
    if (plainName(key, hash)) {
        text = key;
        // Keys are short: a plain loop, not a call, finds the "=".
        const char16_t *u = text.utf16();
        equals = std::find(u, u + text.size(), u'=') != u + text.size();
        return;
    }
    slow.emplace(key);
    text = slow->text;
    hash = slow->hash;
    ascii = slow->ascii;
    equals = text.contains(QLatin1Char('='));
}

// ---- lines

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
    qsizetype close = end - 1;
    // Searching from the end keeps inner brackets: "[a]b]" gives "a]b". With no "]" the loop stops
    // at the "[", and the name runs to the line's end.
    while (close > begin && b[close] != ']')
        --close;
    qsizetype nb = begin + 1, ne = close > begin ? close : end;
    trimAscii(b, nb, ne);
    return Bytes{b + nb, ne - nb};
}

} // namespace

QString decodeLine(QByteArrayView line)
{
    // Stateless makes a sequence cut off at the line's end an error too, so such a line is decoded
    // again as a whole by fromCp1252.
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = dec.decode(line);
    return dec.hasError() ? fromCp1252(line) : text;
}

QStringView fileForm(QStringView value, QString &encoded, bool &quote)
{
    QStringView v = value;
    if (HoldsLineBreak(v)) {
        encoded = EncodeLineBreaks(v);
        v = encoded;
    }
    // Quotes are decided on the encoded text, since that is what a reader will trim. The returned
    // view may point into `encoded`, which must outlive it.
    quote = needsQuotes(v);
    return v;
}

QString decodeValue(QStringView raw)
{
    QStringView v = raw.trimmed();
    // Quotes come off before markers are decoded, so blanks and line breaks at the ends of the
    // value survive the trim.
    if (enclosedInQuotes(v))
        v = v.sliced(1, v.size() - 2);
    return DecodeLineBreaks(v.toString());
}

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
        // The name views the caller's line, so it is usable only while those bytes stay in place.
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
    // The name can still be ASCII here, as in a line with an accented letter after the "]"; then
    // `folded` is empty and matching uses the text. This path hashes even without `hashed`.
    out.setText(std::move(name), probe.folded, probe.hash, probe.ascii);
    return true;
}

// ---- values

namespace {

// Plain decimal integers (the usual stored form) straight from the bytes;
// false for anything else, which goes through TryStrToInt.
bool quickInteger(const char *p, qsizetype n, int &value)
{
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == '-';
    if (negative)
        ++i;
    // Nine digits reach 999999999 at most, which fits an int, so the loop needs no overflow check.
    // A lone "-" or a tenth digit is refused.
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

// "-ddd.ddd" straight from the bytes, converted as TryStrToFloat converts
// it; false for every other form.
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
        // The form is checked before from_chars because that would also accept exponents, "inf"
        // and "nan". "5." and "1.5x" stop here.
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

} // namespace

QString decodeRaw(const char *p, qsizetype n)
{
    QString value = QString::fromLatin1(p, n);
    return HoldsLineBreakMarker(p, n) ? DecodeLineBreaks(std::move(value)) : value;
}

const QString &valueOf(Entry &e, TextCache &texts)
{
    if (e.raw()) {
        e.value = texts.get(e.rawData, e.rawLength);
        // A negative length marks the value as a string, so the bytes are decoded once and not
        // looked at again.
        e.rawLength = -1;
    }
    return e.value;
}

int intOf(Entry &e, TextCache &texts, int def, bool *parsed)
{
    int v = 0;
    bool ok = e.raw() && quickInteger(e.rawData, e.rawLength, v);
    // Falling back turns a raw entry into a string, so a later call skips the byte path; a quick
    // success leaves the bytes in place.
    if (!ok)
        ok = TryStrToInt(valueOf(e, texts), v);
    if (parsed)
        *parsed = ok;
    return ok ? v : def;
}

double floatOf(Entry &e, TextCache &texts, double def, bool *parsed)
{
    double v = 0;
    bool ok = false;
    // An empty value, in either form, gives `def` without being decoded.
    if (e.rawLength == 0 || (e.rawLength < 0 && e.value.isEmpty()))
        ok = false;
    else if (e.rawLength > 0 && quickFloat(e.rawData, e.rawLength, v))
        ok = true;
    else
        ok = TryStrToFloat(valueOf(e, texts), v);
    if (parsed)
        *parsed = ok;
    return ok ? v : def;
}

void raiseWriteError(const QString &fileName, const QString &reason)
{
    // Both arguments go into one arg() call, so a "%2" within the file name is not taken for a
    // placeholder.
    throw EInOutError(QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, reason));
}

} // namespace IniDetail

} // namespace tarveno
