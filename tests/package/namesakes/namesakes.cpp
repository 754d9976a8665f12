// The application's own helpers, which happen to have the names and the
// signatures of helpers the library defines. Each answers what no caller of
// the library's expects (numbers in hex, a fraction of one half, ...), so a
// call of the library's that lands here shows in what the library formats.
// This unit includes no header of the library, as an application's own
// helpers would not.
#include <QString>

#include <cstdint>

QString IntToStr(long long value)
{
    return QStringLiteral("0x") + QString::number(value, 16);
}

int StrToInt(const QString &)
{
    return -1;
}

bool TryStrToInt(const QString &, int &value)
{
    value = -1;
    return true;
}

double Frac(double)
{
    return 0.5;
}

long long Trunc(double)
{
    return 7;
}

long long Round(double)
{
    return 7;
}

int MulDiv(int, int, int)
{
    return 1;
}

std::int32_t ColorToRGB(std::int32_t)
{
    return 0x00FF00; // green, whatever was asked
}

QString FloatToStr(double)
{
    return QStringLiteral("float");
}

// A helper the library exports under its own name, outside its namespace,
// and calls itself when it formats a week.
int PMXWeekOfTheYear(double)
{
    return 99;
}
