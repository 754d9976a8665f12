/*
 * Turns a stored value into a string, an integer or a real. Numbers in a plain form are parsed
 * from the raw bytes, which leaves the entry raw; other forms go through valueOf(), which decodes
 * the entry for good, and then the general conversions. A text that doesn't convert yields the
 * caller's default.
 */
#include "IniValue.h"

#include "Conversions.h"
#include "IniMemory.h"
#include "StoredText.h"

#include <charconv>
#include <cmath>

namespace IniDetail {

namespace {

// Plain decimal integers (the usual stored form) straight from the bytes;
// false for anything else, which goes through TryStrToInt.
bool quickInteger(const char *p, qsizetype n, int &value)
{
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == '-';
    if (negative)
        ++i;
    // Nine digits at most: 999999999 fits an int, so the sum below can't overflow. Longer numbers
    // take the slow path.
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
    // A digit is required on both sides of the point: "-12.5" passes, while ".5", "12." and "1e3"
    // are left to TryStrToFloat.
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
        // Marks the entry as decoded, so later reads take the string and leave the bytes alone.
        e.rawLength = -1;
    }
    return e.value;
}

int intOf(Entry &e, TextCache &texts, int def, bool *parsed)
{
    int v = 0;
    bool ok = e.raw() && quickInteger(e.rawData, e.rawLength, v);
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
    // An empty value, raw or decoded, counts as not converted without asking TryStrToFloat.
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

} // namespace IniDetail
