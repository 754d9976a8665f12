/*
 * Turns numbers into text and text into numbers, and rounds doubles to integers. Integer reading
 * goes through one parser that takes the width in bits; the Try form answers false for bad text,
 * the Def form puts the default in its place, and the plain form raises EConvertError. Float text
 * is built as bytes by one routine, which the QString versions wrap. Float reading checks the
 * shape of the text itself and leaves the conversion to the standard library. Nothing is
 * remembered between calls, but the FloatToStr without settings follows the process-wide ones.
 */
#include "Conversions.h"

#include "DateTime.h"
#include "Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <climits>
#include <cmath>
#include <string>
#include <limits>
#include <system_error>

namespace tarveno {

namespace {

// A double holds 2^63 exactly but not LLONG_MAX, which would round up to it, so the upper bound is
// tested against this value with >=.
constexpr double TwoPow63 = 9223372036854775808.0;

// Casting a double that does not fit is undefined behaviour in C++, so NaN and both ends are
// settled before the cast.
long long toLongLong(double integral)
{
    if (std::isnan(integral))
        return 0;
    if (integral >= TwoPow63)
        return LLONG_MAX;
    // -2^63 itself is a valid long long, hence the strict comparison here.
    if (integral < -TwoPow63)
        return LLONG_MIN;
    return static_cast<long long>(integral);
}

// Keeps an exception message short when the rejected text is very long.
QString quoteForMessage(const QString &text)
{
    constexpr int maxShown = 200;
    if (text.size() <= maxShown)
        return text;
    return text.left(maxShown) + QStringLiteral("...");
}

// The text without the blanks (characters up to the space) around it.
QStringView trimmedView(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return QStringView(text).mid(begin, end - begin);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads an integer of `bits` width (32 or 64).
bool parseInteger(const QString &text, int bits, long long &result)
{
    const QStringView s = trimmedView(text);
    qsizetype i = 0;
    bool negative = false;
    // At most one sign is taken, and it comes before the hex prefix: "-$10" is read, "$-10" is
    // not.
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s.at(i) == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s.at(i) == QLatin1Char('0')
               && (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Blank text, a lone sign and a prefix without digits all end here. A plain "0" has no second
    // character, so it stays decimal and passes.
    if (i >= s.size())
        return false;

    const unsigned long long hexLimit = bits == 32 ? 0xFFFFFFFFULL : ULLONG_MAX;
    const unsigned long long signBit = 1ULL << (bits - 1);
    // The negative side reaches one further: for 32 bits "-2147483648" is accepted, while
    // "2147483648" is not.
    const unsigned long long decLimit = negative ? signBit : signBit - 1;
    const unsigned long long base = hex ? 16 : 10;
    const unsigned long long limit = hex ? hexLimit : decLimit;
    unsigned long long magnitude = 0;
    for (; i < s.size(); ++i) {
        const int digit = hex ? hexValue(s.at(i)) : (s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9')
                                                        ? s.at(i).unicode() - '0'
                                                        : -1);
        if (digit < 0)
            return false;
        // Tested before multiplying, so magnitude can't wrap. With limit 2147483647 and 214748364
        // read so far, a digit 7 gives (limit - 7) / 10 = 214748364 and passes; a digit 8 gives
        // 214748363 and fails.
        if (magnitude > (limit - unsigned(digit)) / base)
            return false; // too large for the type
        magnitude = magnitude * base + unsigned(digit);
    }
    // Two's complement at the type's width: $FFFFFFFF is -1 for int.
    unsigned long long bitsValue = negative ? 0ULL - magnitude : magnitude;
    // The detour through unsigned int drops the upper half, and the int then carries the sign into
    // long long: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
    if (bits == 32) {
        const auto low = static_cast<unsigned int>(bitsValue);
        result = static_cast<int>(low);
    } else {
        result = static_cast<long long>(bitsValue);
    }
    return true;
}

[[noreturn]] void raiseInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(quoteForMessage(text)));
}

} // namespace

// nearbyint follows the thread's floating-point rounding mode; halves go to the even neighbour in
// the default mode.
long long Round(double value)
{
    return toLongLong(std::nearbyint(value));
}

long long Trunc(double value)
{
    return toLongLong(std::trunc(value));
}

namespace {

// Both int limits are exact in a double, so clamping is enough before the cast. NaN has to go
// first, because clamp would hand it through unchanged.
int toInt(double integral)
{
    if (std::isnan(integral))
        return 0;
    return int(std::clamp(integral, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

int RoundToInt(double value)
{
    return toInt(std::nearbyint(value));
}

int TruncToInt(double value)
{
    return toInt(std::trunc(value));
}

// Uses std::trunc and not Trunc, whose clamping would spoil the result beyond the range of long
// long. -1.25 gives -0.25; an infinity gives NaN.
double Frac(double value)
{
    return value - std::trunc(value);
}

QString IntToStr(long long value)
{
    return QString::number(value);
}

// Padding only lengthens: text longer than `digits` stays whole. The bound keeps a negative width
// or one above 64 out of the padding.
QString IntToHexBits(unsigned long long bits, int digits)
{
    return QString::number(bits, 16).toUpper().rightJustified(qBound(0, digits, 64), QLatin1Char('0'));
}

// On failure `value` keeps what it held. The narrowing cast loses nothing, since the parser's
// 32-bit result already fits an int.
bool TryStrToInt(const QString &text, int &value)
{
    long long v = 0;
    if (!parseInteger(text, 32, v))
        return false;
    value = static_cast<int>(v);
    return true;
}

int StrToIntDef(const QString &text, int def)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : def;
}

int StrToInt(const QString &text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        raiseInteger(text);
    return v;
}

// The parser writes its result only after the whole text has passed, so here too `value` is
// untouched on failure.
bool TryStrToInt64(const QString &text, long long &value)
{
    return parseInteger(text, 64, value);
}

long long StrToInt64Def(const QString &text, long long def)
{
    long long v = 0;
    return TryStrToInt64(text, v) ? v : def;
}

long long StrToInt64(const QString &text)
{
    long long v = 0;
    if (!TryStrToInt64(text, v))
        raiseInteger(text);
    return v;
}

// ---- Floats -------------------------------------------------------------

int FloatToChars(double value, char sep, char *out)
{
    // Copies without the closing NUL; callers must go by the returned count.
    auto put = [out](int at, const char *text) {
        const int n = int(std::strlen(text));
        std::memcpy(out + at, text, std::size_t(n));
        return at + n;
    };
    if (std::isnan(value))
        return put(0, "NAN");
    if (std::isinf(value))
        return put(0, value > 0 ? "INF" : "-INF");
    if (value == 0)
        return put(0, "0"); // also minus zero

    // Shortest round-trip digits, in the form d.ddde±x.
    char sci[64];
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char *p = sci;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[32];
    int count = 0;
    // Collects the digits without the point: 123.45 arrives as 1.2345e+02 and leaves "12345" here,
    // with exponent 2 read below.
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);

    int n = 0;
    if (negative)
        out[n++] = '-';
    auto copy = [&](const char *from, int k) {
        std::memcpy(out + n, from, std::size_t(k));
        n += k;
    };
    if (exponent < -4 || exponent >= 15) {
        out[n++] = digits[0];
        if (count > 1) {
            out[n++] = sep;
            copy(digits + 1, count - 1);
        }
        out[n++] = 'E';
        n = int(std::to_chars(out + n, out + FloatTextMax, exponent).ptr - out);
    } else if (exponent >= 0) {
        // The point belongs after exponent + 1 digits. 1500 has the digits "15" and exponent 3, so
        // two zeros are appended; 123.45 splits into "123" and "45".
        const int intDigits = exponent + 1;
        if (count <= intDigits) {
            copy(digits, count);
            std::memset(out + n, '0', std::size_t(intDigits - count));
            n += intDigits - count;
        } else {
            copy(digits, intDigits);
            out[n++] = sep;
            copy(digits + intDigits, count - intDigits);
        }
    } else {
        // For 0.0012 the digits are "12" and the exponent is -3, so two zeros go between the
        // separator and the digits.
        out[n++] = '0';
        out[n++] = sep;
        std::memset(out + n, '0', std::size_t(-exponent - 1));
        n += -exponent - 1;
        copy(digits, count);
    }
    return n;
}

QString FloatToStr(double value, const TFormatSettings &settings)
{
    // The text is formatted with a placeholder for the separator, which may
    // be any character.
    const QChar sep = settings.DecimalSeparator;
    char buf[FloatTextMax];
    const int n = FloatToChars(value, sep.unicode() < 0x80 ? char(sep.unicode()) : '.', buf);
    QString out = QString::fromLatin1(buf, n);
    // A separator beyond ASCII doesn't go through the char parameter. The text holds at most one
    // ".", so the replacement touches nothing but the separator.
    if (sep.unicode() >= 0x80)
        out.replace(QLatin1Char('.'), sep);
    return out;
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

bool TryStrToFloat(const QString &text, double &value)
{
    const QStringView s = trimmedView(text);
    // Check the shape first, then hand a plain ASCII copy with "." to
    // from_chars (which knows nothing of signs like "+" or of ",").
    std::string ascii;
    ascii.reserve(std::size_t(s.size()));
    qsizetype i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        if (s.at(i) == QLatin1Char('-'))
            ascii += '-';
        ++i;
    }
    // Counts digits on both sides of the separator together: ",5" and "5," are numbers, a lone ","
    // is not.
    int mantissaDigits = 0;
    bool separator = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c >= '0' && c <= '9') {
            ascii += char(c);
            ++mantissaDigits;
        } else if (c == '.' || c == ',') {
            if (separator)
                return false; // thousands separators or two decimal ones
            separator = true;
            ascii += '.';
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    // Whatever stopped the mantissa loop must be the exponent letter, so inner blanks and letters
    // such as those of "NAN" are refused.
    if (i < s.size()) {
        const char16_t e = s.at(i).unicode();
        if (e != 'e' && e != 'E')
            return false;
        ascii += 'e';
        ++i;
        if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
            // Unlike a leading plus, a plus in the exponent is understood by from_chars and may be
            // copied.
            ascii += char(s.at(i).unicode());
            ++i;
        }
        int expDigits = 0;
        for (; i < s.size(); ++i) {
            const char16_t c = s.at(i).unicode();
            if (c < '0' || c > '9')
                return false;
            ascii += char(c);
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    double result = 0;
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    const auto res = std::from_chars(first, last, result, std::chars_format::general);
    // A value too large or too small for a double comes back as an error code, so "1E400" fails;
    // `value` is written only past this point.
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

double StrToFloatDef(const QString &text, double def)
{
    double v = 0;
    return TryStrToFloat(text, v) ? v : def;
}

double StrToFloat(const QString &text)
{
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(quoteForMessage(text)));
    return v;
}

} // namespace tarveno
