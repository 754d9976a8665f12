/*
 * Fixes how numbers become integers and texts and how texts become numbers again. Rounding sends
 * halves to the even neighbour and holds results within the target type. The readers come in three
 * forms that must agree on which texts are good: one returns false, one returns a default, one
 * throws EConvertError. Floats are written with the separator of the process-wide or a given
 * TFormatSettings, but read with either comma or point, so a text written under one setting keeps
 * its value under another.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "Color.h"
#include "Conversions.h"
#include "DateTime.h"
#include "Exceptions.h"

using namespace tarveno;

namespace {

// NaN is used only as an input. It never equals itself, so an EXPECT_EQ against it could not pass.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Sets the process-wide settings for one test and puts the old ones back.
class ScopedSettings {
public:
    // The old settings are copied in the initialiser, before the body overwrites them through the
    // reference that FormatSettings() returns.
    explicit ScopedSettings(const TFormatSettings &fs) : m_saved(FormatSettings()) { FormatSettings() = fs; }
    // Runs also when a failed ASSERT leaves the test early, so later tests do not inherit the
    // changed separator. Nested scopes have to end in reverse order, which block scope ensures.
    ~ScopedSettings() { FormatSettings() = m_saved; }

private:
    // A copy, not a reference: a reference would show the new settings and there would be nothing
    // to put back.
    TFormatSettings m_saved;
};

} // namespace

// ---- Rounding ---------------------------------------------------------------

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    // The ties show the rule: 1.5 and 2.5 both round to 2. 1e15 + 0.5 is still exact in a double,
    // so it is a true tie and goes to the even 1e15. Values beyond long long stop at its ends and
    // NaN gives 0, where a plain C++ cast would be undefined.
    const struct {
        double value;
        long long round, trunc;
    } cases[] = {
        {0.5, 0, 0},       {1.5, 2, 1},     {2.5, 2, 2},       {3.5, 4, 3},        {-0.5, 0, 0},
        {-1.5, -2, -1},    {-2.5, -2, -2},  {2.4999999, 2, 2}, {2.5000001, 3, 2},  {-2.7, -3, -2},
        {1e15 + 0.5, 1000000000000000, 1000000000000000},
        {1e20, LLONG_MAX, LLONG_MAX},        {-1e20, LLONG_MIN, LLONG_MIN},
        {NaN, 0, 0},       {Inf, LLONG_MAX, LLONG_MAX},          {-Inf, LLONG_MIN, LLONG_MIN},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Round(c.value), c.round) << c.value;
        EXPECT_EQ(Trunc(c.value), c.trunc) << c.value;
    }
    // Frac keeps the sign, so that Trunc and Frac add up to the value: -2 + -0.75 = -2.75.
    // Quarters are exact in binary, which allows the comparison with EXPECT_EQ.
    EXPECT_EQ(Frac(2.75), 0.75);
    EXPECT_EQ(Frac(-2.75), -0.75);
    EXPECT_EQ(Frac(3.0), 0.0);
}

// Pixels and days: the same halves, NaN 0, everything beyond int at its ends.
TEST(Rounding, ToIntKeepsWithinIntAndMapsNaNToZero)
{
    // Both limits convert to double without loss, so the rows just beside them test the very edge
    // of int.
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // At kMax + 0.5 the even neighbour is 2147483648, one beyond int, so the result has to be held
    // at kMax. At -2147483647.5 the two functions part: rounding goes to the even -2147483648,
    // truncation to -2147483647.
    const struct {
        double value;
        int round, trunc;
    } cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 1},
        {2.5, 2, 2},
        {-0.5, 0, 0},
        {-1.5, -2, -1},
        {-2.5, -2, -2},
        {-2.7, -3, -2},
        {2.5000001, 3, 2},
        {double(kMax), kMax, kMax},
        {double(kMax) + 0.5, kMax, kMax},
        {double(kMax) + 1.0, kMax, kMax},
        {double(kMin), kMin, kMin},
        {double(kMin) - 0.5, kMin, kMin},
        {double(kMin) - 1.0, kMin, kMin},
        {2147483646.5, 2147483646, 2147483646},
        {-2147483647.5, -2147483648, -2147483647},
        {1e300, kMax, kMax},
        {-1e300, kMin, kMin},
        {NaN, 0, 0},
        {-NaN, 0, 0},
        {Inf, kMax, kMax},
        {-Inf, kMin, kMin},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RoundToInt(c.value), c.round) << c.value;
        EXPECT_EQ(TruncToInt(c.value), c.trunc) << c.value;
    }
}

// ---- Integer texts ----------------------------------------------------------

TEST(IntegerText, WritingDecimalAndHex)
{
    EXPECT_EQ(IntToStr(0), QStringLiteral("0"));
    EXPECT_EQ(IntToStr(-42), QStringLiteral("-42"));
    // LLONG_MIN has no positive counterpart, so writing it by negating first would overflow.
    EXPECT_EQ(IntToStr(LLONG_MIN), QStringLiteral("-9223372036854775808"));

    // The second argument is a least number of digits, filled up with zeros.
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    EXPECT_EQ(IntToHex(255, 0), QStringLiteral("FF"));
    EXPECT_EQ(IntToHex(0, 1), QStringLiteral("0"));
    EXPECT_EQ(IntToHex(0x1234, 2), QStringLiteral("1234")); // never cut
    EXPECT_EQ(IntToHex(clBtnFace, 8), QStringLiteral("8000000F"));
    EXPECT_EQ(IntToHex(-1, 8), QStringLiteral("FFFFFFFF"));          // int: 32 bits
    EXPECT_EQ(IntToHex(-1LL, 1), QStringLiteral("FFFFFFFFFFFFFFFF")); // long long: 64 bits
    // The width follows the argument's own type: 16 bits give FFFE, where widening to int first
    // would give FFFFFFFE.
    EXPECT_EQ(IntToHex(std::int16_t(-2), 1), QStringLiteral("FFFE"));
}

TEST(IntegerText, ReadingGoodTexts)
{
    // Decimal texts must fit the signed range, while hex texts may fill all 32 bits, so $80000000
    // is INT_MIN although 2147483648 is rejected below. A sign stands before the hex prefix: -$10
    // is -16, but $-1 is an error.
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"  42  ", 42},
        {"\t42\r\n", 42},
        {"-42", -42},
        {"+42", 42},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"$FF", 255},
        {"$ff", 255},
        {"0xFF", 255},
        {"0X1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},          // the full 32 bits, as two's complement
        {"$80000000", INT_MIN},
        {"0x8000000F", int(0x8000000F)},
        {"$00000000000000FF", 255}, // leading zeros do not count against the width
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        int v = 0;
        EXPECT_TRUE(TryStrToInt(text, v));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(StrToInt(text), c.value);
        // No row has the value -7, so a default returned by mistake would show.
        EXPECT_EQ(StrToIntDef(text, -7), c.value);
    }
    // The colour's hex text reads back to the same colour.
    EXPECT_EQ(StrToInt(QStringLiteral("$") + IntToHex(clBtnFace, 8)), clBtnFace);
}

TEST(IntegerText, ReadingBadTexts)
{
    // The list goes one past each limit: 2147483648, -2147483649, and $100000000 with its 33 bits.
    // The full-width digits count as digits in Unicode, so a test with QChar::isDigit would let
    // them in.
    const char *bad[] = {"",        " ",          "2147483648", "-2147483649", "$100000000", "1.5",
                         "1,0",     "12a",        "a12",        "$",           "0x",         "$G",
                         "--1",     "+-1",        "- 1",        "1 2",         "-",          "+",
                         "0x-1",    "$-1",        "1e3",        "99999999999999999999",
                         "\xef\xbc\x91\xef\xbc\x92"}; // full-width digits
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        const QString text = QString::fromUtf8(b);
        int v = 99;
        EXPECT_FALSE(TryStrToInt(text, v));
        EXPECT_EQ(v, 99); // untouched
        EXPECT_EQ(StrToIntDef(text, -7), -7);
        EXPECT_THROW(StrToInt(text), EConvertError);
    }
    try {
        StrToInt(QStringLiteral("abc"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
    }
    // Far too many digits for any integer type: the reader must report this as out of range and
    // not wrap round to some value.
    const QString huge(100000, QLatin1Char('9'));
    EXPECT_EQ(StrToIntDef(huge, 5), 5);
    try {
        StrToInt(huge);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_LT(e.Message().size(), 300); // the message shows only the start of it
    }
}

TEST(IntegerText, SixtyFourBitTexts)
{
    // The same rules at twice the width: all 64 bits set in hex read as -1, and 2147483648, too
    // large for StrToInt, is an ordinary value. The two texts that fall back to 3 are one past the
    // largest decimal and a hex number of 65 bits.
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), LLONG_MAX);
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), LLONG_MIN);
    EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
    EXPECT_EQ(StrToInt64(QStringLiteral("2147483648")), 2147483648LL);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), 3), 3);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("$10000000000000000"), 3), 3);
    EXPECT_THROW(StrToInt64(QStringLiteral("x")), EConvertError);
}

// ---- Float texts --------------------------------------------------------------

TEST(FloatText, WritingShortestTextWithTheSettingsSeparator)
{
    const TFormatSettings de = TFormatSettings::German();
    const TFormatSettings en = TFormatSettings::English();
    // The text is the shortest that reads back to the same double, so 0.1 + 0.2 needs 17 digits
    // where 0.1 needs one. Negative zero loses its sign. The plain form runs from 1E-4 up to just
    // below 1E15, and no thousands separator is written in it.
    const struct {
        double value;
        const char *german;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.0, "-1"},
        {1.5, "1,5"},
        {100.0, "100"},
        {41701.0, "41701"},
        {41701.5, "41701,5"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,30000000000000004"}, // the platform's 15 digits would lose it
        {1.0 / 3.0, "0,3333333333333333"},
        // Exponent form below 1E-4 and from 1E15 on.
        {0.0001, "0,0001"},
        {0.00012345, "0,00012345"},
        {0.00001, "1E-5"},
        {0.000015, "1,5E-5"},
        {-2.5e-7, "-2,5E-7"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {123456789012345.67, "123456789012345,67"},
        {1e15, "1E15"},
        {1234567890123456.0, "1,234567890123456E15"},
        {1e20, "1E20"},
        {1.7976931348623157e308, "1,7976931348623157E308"},
        {5e-324, "5E-324"},
        {NaN, "NAN"},
        {Inf, "INF"},
        {-Inf, "-INF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.german);
        const QString german = QString::fromUtf8(c.german);
        EXPECT_EQ(FloatToStr(c.value, de), german);
        QString english = german;
        // The German text has at most one comma, the decimal one, so replacing it gives the whole
        // English expectation.
        english.replace(QLatin1Char(','), QLatin1Char('.'));
        EXPECT_EQ(FloatToStr(c.value, en), english);
    }
    // Without a settings argument FloatToStr takes the process-wide ones.
    ScopedSettings scoped(de);
    EXPECT_EQ(FloatToStr(2.25), QStringLiteral("2,25"));
}

TEST(FloatText, ReadingGoodTexts)
{
    // Either separator is decimal, whatever the settings. Digits may be missing on one side of it,
    // but not on both. Leading zeros in an exponent do not count, and a zero mantissa stays 0
    // under an exponent that would otherwise be out of range.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"1,5", 1.5},          {"1.5", 1.5},           {"  1.5  ", 1.5},    {"\t-1,5\n", -1.5},
        {"+2", 2},             {"0", 0},               {"-0", -0.0},        {"00012", 12},
        {"5.", 5},             {".5", 0.5},            {",5", 0.5},         {"-,5", -0.5},
        {"1E-5", 1e-5},        {"1e5", 1e5},           {"1,5E+3", 1500},    {"2.5e-7", 2.5e-7},
        {"41701,586909722", 41701.586909722},           {"5E-324", 5e-324},
        {"1,7976931348623157E308", 1.7976931348623157e308},
        {"1e0000000000000000000000001", 10},            {"0e999999999999999999", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        double v = 0;
        EXPECT_TRUE(TryStrToFloat(text, v));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(StrToFloat(text), c.value);
        EXPECT_EQ(StrToFloatDef(text, 99), c.value);
    }
    // Long but valid texts.
    EXPECT_EQ(StrToFloat(QStringLiteral("1") + QString(300, QLatin1Char('0'))), 1e300);
    // The 1 stands at the 300th decimal place, hence 1e-300: the length of the text alone is no
    // reason to reject it.
    EXPECT_EQ(StrToFloat(QStringLiteral("0,") + QString(299, QLatin1Char('0')) + QStringLiteral("1")), 1e-300);
}

TEST(FloatText, ReadingBadTexts)
{
    // A second separator is an error, never a thousands mark, as 1.234,5 shows. NAN and INF, which
    // FloatToStr writes, are not read back. 1e400 and 1e-400 are rejected instead of becoming
    // infinity or 0. The last literal is split because the hex escape would otherwise take the
    // zeros after it as its own digits.
    const char *bad[] = {"",       " ",       "1.234,5", "1,234.5", "1.2.3",   "1,2,3",  "1 234",   "1e",
                         "e5",     "E",       ".",       ",",       "-",       "+",      "--1",     "+-1",
                         "1e+",    "1e-",     "1,5x",    "x1",      "0x10",    "$10",    "nan",     "NAN",
                         "inf",    "INF",     "-INF",    "infinity", "1e400",  "-1e400", "1e-400",  "1_000",
                         "1'000",  "1e5.5",   "1e5,5",   "1 e5",    "1e 5",    "- 1",
                         "\xef\xbc\x91",     // full-width digit
                         "1\xc2\xa0" "000"}; // no-break space inside
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        const QString text = QString::fromUtf8(b);
        double v = 42;
        EXPECT_FALSE(TryStrToFloat(text, v));
        EXPECT_EQ(v, 42); // untouched
        EXPECT_EQ(StrToFloatDef(text, -7), -7);
        EXPECT_THROW(StrToFloat(text), EConvertError);
    }
    try {
        StrToFloat(QStringLiteral("1.234,5"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1.234,5' is not a valid floating point value"));
    }
    // Very long texts give a clear answer: out of range, and a bounded message.
    EXPECT_EQ(StrToFloatDef(QString(100000, QLatin1Char('9')), 5), 5);
    // About 1E-100001, too small for a double: it gives the default, not 0.
    EXPECT_EQ(StrToFloatDef(QStringLiteral("0,") + QString(100000, QLatin1Char('0')) + QStringLiteral("1"), 5), 5);
    try {
        StrToFloat(QString(100000, QLatin1Char('x')));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_LT(e.Message().size(), 300);
    }
}

TEST(FloatText, EveryDoubleReadsBackWithEitherSeparator)
{
    const TFormatSettings de = TFormatSettings::German();
    const TFormatSettings en = TFormatSettings::English();
    // The fixed seed makes the generator deliver the same numbers in each run, so a failure can be
    // repeated.
    std::mt19937_64 rng(20140303);
    std::uniform_real_distribution<double> dates(-693593.0, 2958466.0);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        // Half of them any bit pattern (subnormals and extremes too), half dates with times.
        const double v = i % 2 ? std::bit_cast<double>(rng()) : dates(rng);
        // Infinity and NaN have texts that the reader rejects. About one random bit pattern in
        // 2048 is such a value, some 49 of the 100000.
        if (!std::isfinite(v))
            continue;
        const QString german = FloatToStr(v, de);
        const QString english = FloatToStr(v, en);
        ASSERT_FALSE(german.contains(QLatin1Char('.'))) << german.toStdString();
        double fromGerman = 0, fromEnglish = 0;
        ASSERT_TRUE(TryStrToFloat(german, fromGerman)) << german.toStdString();
        ASSERT_TRUE(TryStrToFloat(english, fromEnglish)) << english.toStdString();
        // Negative zero is written as 0, so its bits would not match; zero is compared by value.
        if (v == 0) {
            ASSERT_EQ(fromGerman, 0.0);
        } else {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(fromGerman), std::bit_cast<std::uint64_t>(v)) << german.toStdString();
            ASSERT_EQ(std::bit_cast<std::uint64_t>(fromEnglish), std::bit_cast<std::uint64_t>(v)) << english.toStdString();
        }
        ++checked;
    }
    // Ensures that the loop tested what it claims to: with so few values skipped, nearly 200000
    // should be counted.
    EXPECT_GT(checked, 190000);
}

TEST(FloatText, PlanWrittenWithCommaReadsWherePointIsUsed)
{
    // A date written on a German system and read on a US one keeps its value.
    const TDateTime when = EncodeDate(2014, 3, 3) + EncodeTime(14, 5, 9, 120);
    QString written;
    {
        // The inner block ends the German settings before the English ones are set, leaving only
        // the text to carry the value across.
        ScopedSettings scoped(TFormatSettings::German());
        written = FloatToStr(when);
    }
    // Without a fraction there would be no separator and the test would show nothing. The date is
    // day 41701 and the time 50709.12 / 86400 = 0.58691 of a day, so a comma is due.
    ASSERT_TRUE(written.contains(QLatin1Char(',')));
    ScopedSettings scoped(TFormatSettings::English());
    EXPECT_EQ(StrToFloat(written), when);
    EXPECT_EQ(StrToFloat(FloatToStr(when)), when);
}
