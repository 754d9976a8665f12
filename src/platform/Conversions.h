#pragma once

#include "tarveno_export.h"
// Number texts in and out, with the platform's conventions, and rounding.
//
// Every reader of outside text answers a clear result for text that does
// not fit (the default, false, or EConvertError) and never reads past it.

#include <QString>

#include <type_traits>

namespace tarveno {

struct TFormatSettings;

// Rounds with halves to the even neighbour (2.5 -> 2, 3.5 -> 4). NaN gives 0;
// values beyond the range of long long give its nearest end.
TARVENO_EXPORT long long Round(double value);
// Integer part toward zero (NaN 0, out of range clamped like Round).
TARVENO_EXPORT long long Trunc(double value);
// Round and Trunc to an int: the rule of every double that becomes pixels
// or days. Halves go to the even neighbour (RoundToInt); NaN gives 0, and
// values beyond int's range, infinities among them, its nearest end.
TARVENO_EXPORT int RoundToInt(double value);
TARVENO_EXPORT int TruncToInt(double value);
// value - Trunc(value), computed in floating point (keeps the sign).
TARVENO_EXPORT double Frac(double value);

TARVENO_EXPORT QString IntToStr(long long value);

// Upper-case hexadecimal of the value's two's complement at its own width,
// padded with zeros to at least `digits` digits: IntToHex(255, 4) is
// "00FF", IntToHex(TColor(0x8000000F), 8) is "8000000F", IntToHex(-1LL, 1)
// is "FFFFFFFFFFFFFFFF".
TARVENO_EXPORT QString IntToHexBits(unsigned long long bits, int digits);
template <typename T>
    requires std::is_integral_v<T>
QString IntToHex(T value, int digits)
{
    return IntToHexBits(static_cast<unsigned long long>(static_cast<std::make_unsigned_t<T>>(value)), digits);
}

// Decimal, or hexadecimal after "$", "0x" or "0X"; an optional sign before
// either, and blanks (any character up to the space) around the number.
// Decimal text must lie within the type's range; hexadecimal text may use
// the full unsigned width (up to $FFFFFFFF for int, read as two's
// complement, so a colour written as hex reads back the same).
// StrToInt raises EConvertError ("'x' is not a valid integer value").
TARVENO_EXPORT int StrToInt(const QString &text);
TARVENO_EXPORT int StrToIntDef(const QString &text, int def);
TARVENO_EXPORT bool TryStrToInt(const QString &text, int &value);
TARVENO_EXPORT long long StrToInt64(const QString &text);
TARVENO_EXPORT long long StrToInt64Def(const QString &text, long long def);
TARVENO_EXPORT bool TryStrToInt64(const QString &text, long long &value);

// The shortest text that reads back as the same double, written with the
// format settings' decimal separator ("1,5", "41701", "0,0001", "1E-5").
// Exponent form is used when the decimal exponent of the leading digit is
// below -4 or 15 and above (0.0001 is "0,0001", 0.00001 is "1E-5",
// 1e15 is "1E15", 123456789012345 stays plain), as the platform's general
// format does; the exponent has no "+" and no leading zeros. Minus zero is
// "0"; NaN and the infinities are "NAN", "INF" and "-INF" (which no reader
// accepts).
TARVENO_EXPORT QString FloatToStr(double value);
TARVENO_EXPORT QString FloatToStr(double value, const TFormatSettings &settings);
// The same text as FloatToStr with the decimal separator `sep`, as bytes
// (ASCII when `sep` is): at most FloatTextMax of them are written to `out`,
// and their count is answered. For writers that format straight into a
// buffer.
constexpr int FloatTextMax = 40;
// Not exported: for the library's own units.
int FloatToChars(double value, char sep, char *out);

// Reads a float: optional sign, digits with at most one decimal separator,
// which may be "," or "." whatever the settings say (a plan written where
// the comma is the separator reads where it is the point), and an optional
// exponent ("E" or "e", sign, digits); blanks around the text are ignored.
// Rejected: empty text, more than one separator (thousands separators),
// any other character, NaN and infinity texts, and values beyond the range
// of a double (including those that would round to zero from a non-zero
// text smaller than the least subnormal).
// StrToFloat raises EConvertError ("'x' is not a valid floating point value").
TARVENO_EXPORT double StrToFloat(const QString &text);
TARVENO_EXPORT double StrToFloatDef(const QString &text, double def);
TARVENO_EXPORT bool TryStrToFloat(const QString &text, double &value);

} // namespace tarveno
