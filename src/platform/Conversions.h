#pragma once
// Number texts in and out, with the platform's conventions, and rounding.

#include <QString>

// Rounds with halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
long long Round(double value);
// Integer part toward zero.
long long Trunc(double value);
double Frac(double value);

QString IntToStr(long long value);
QString IntToHex(long long value, int digits);
// Decimal, "$" or "0x" hexadecimal, optional sign and surrounding blanks.
// StrToInt raises EConvertError ("'x' is not a valid integer value").
int StrToInt(const QString &text);
int StrToIntDef(const QString &text, int def);
bool TryStrToInt(const QString &text, int &value);

// The shortest text that reads back as the same double, written with the
// format settings' decimal separator ("1,5", "41701", "1E-5").
QString FloatToStr(double value);
// Reads a float; both "," and "." are accepted as the decimal separator.
// StrToFloat raises EConvertError ("'x' is not a valid floating point value").
double StrToFloat(const QString &text);
double StrToFloatDef(const QString &text, double def);
bool TryStrToFloat(const QString &text, double &value);
