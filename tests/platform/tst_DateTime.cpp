/*
 * Checks conversion between calendar dates, clock times and text on one side and TDateTime on the
 * other, a floating-point day count whose whole part is the date, with day 0 on 30 December 1899,
 * and whose fraction is the time of day. Most tests run a table of inputs through a function and
 * compare exactly, often converting back as a second check. The local Ymd and Hnsz structs carry
 * decoded parts and also serve as table cells. Two pieces of process-wide state are shared, the
 * clock and the default format settings, so a test that replaces either must put it back before it
 * ends.
 */
#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DateTime.h"
#include "Exceptions.h"
#include "TestClock.h"

using namespace tarveno;

namespace {

// Stays a plain aggregate so that table rows can be written as {2014, 3, 3} and decodeDate can
// return its three results as one value.
struct Ymd {
    int y, m, d;
};

Ymd decodeDate(TDateTime dt)
{
    // Value initialisation sets the three fields to zero before DecodeDate fills them through its
    // reference parameters.
    Ymd r{};
    DecodeDate(dt, r.y, r.m, r.d);
    return r;
}

// Hour, minute, second and millisecond. The minute is n because m is the month, the same split the
// format letters use.
struct Hnsz {
    int h, n, s, z;
};

Hnsz decodeTime(TDateTime dt)
{
    Hnsz r{};
    DecodeTime(dt, r.h, r.n, r.s, r.z);
    return r;
}

// 14:05:09.120 on Monday 3 March 2014.
const TDateTime Sample = 41701.0 + (14 * 3600000.0 + 5 * 60000.0 + 9 * 1000.0 + 120.0) / MSecsPerDay;

// Replaces the clock for one test and puts the tests' clock back after it.
class FixedClock {
public:
    // The lambda copies now, because the installed clock is called long after this constructor's
    // parameter is gone.
    explicit FixedClock(TDateTime now) { SetClock([now] { return now; }); }
    // Runs on an early return from a failed ASSERT or on an exception too, so a failing test
    // cannot leak its clock. It installs the tests' clock, not the one that was active before, so
    // nesting two of these would lose the outer one.
    ~FixedClock() { UseTestClock(); }
};

} // namespace

// ---- Encoding and decoding ---------------------------------------------

TEST(DateTimeEncode, KnownDaysEncodeAndDecode)
{
    // The rows sit around the places where day counts usually go wrong. 1900 has no leap day, so
    // 28 February is 60 and 1 March is 61, while in 2000 29 February is 36585 and 1 March 36586.
    // Rows before day 0 check that counting continues backwards through the proleptic Gregorian
    // calendar, down to year 1.
    const struct {
        int y, m, d;
        double value;
        int dayOfWeek; // 1 = Sunday
    } cases[] = {
        {1899, 12, 30, 0, 7},      {1899, 12, 31, 1, 1},      {1899, 12, 29, -1, 6},
        {1900, 1, 1, 2, 2},        {1900, 2, 28, 60, 4},      {1900, 3, 1, 61, 5},
        {2000, 2, 29, 36585, 3},   {2000, 3, 1, 36586, 4},    {2014, 3, 3, 41701, 2},
        {2016, 12, 31, 42735, 7},  {2024, 2, 29, 45351, 5},   {1600, 2, 29, -109512, 3},
        {1752, 9, 14, -53797, 5},  {1, 1, 1, -693593, 2},     {9999, 12, 31, 2958465, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(c.y).arg(c.m).arg(c.d).toStdString());
        // Exact comparison is fine here: whole day numbers of this size have an exact double
        // representation.
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value);
        const Ymd back = decodeDate(c.value);
        EXPECT_EQ(back.y, c.y);
        EXPECT_EQ(back.m, c.m);
        EXPECT_EQ(back.d, c.d);
        EXPECT_EQ(DayOfWeek(c.value), c.dayOfWeek);
        // A time of day must not move the weekday. For day -1 the composed value is -1.75, still
        // day -1; plain addition would give -0.25, which belongs to day 0.
        EXPECT_EQ(DayOfWeek(ComposeDateTime(c.value, 0.75)), c.dayOfWeek);
    }
}

TEST(DateTimeEncode, EveryDayFromYearOneToNineThousandNineHundredNinetyNineFollowsTheLastOne)
{
    // Walks the calendar by month lengths: any fault at a month end or in
    // the leap-year rule breaks the chain of consecutive day numbers.
    double expected = -693593;
    for (int y = 1; y <= 9999; ++y) {
        for (int m = 1; m <= 12; ++m) {
            // The length comes from the code under test, so the two functions check each other.
            // Were February 2000 given 28 days, 1 March would encode to 36586 while expected was
            // still 36585.
            const int days = DaysInAMonth(y, m);
            for (int d = 1; d <= days; ++d) {
                TDateTime v = 0;
                // ASSERT stops at the first broken day. With EXPECT, one wrong day would shift the
                // chain and report a failure for millions of later days.
                ASSERT_TRUE(TryEncodeDate(y, m, d, v)) << y << "-" << m << "-" << d;
                ASSERT_EQ(v, expected) << y << "-" << m << "-" << d;
                const Ymd back = decodeDate(v);
                ASSERT_TRUE(back.y == y && back.m == m && back.d == d) << y << "-" << m << "-" << d;
                expected += 1;
            }
        }
    }
    // One past 31 December 9999, which is day 2958465. The total of 3652059 days also shows that
    // no month was skipped, for example by a length of 0.
    EXPECT_EQ(expected, 2958466);
}

TEST(DateTimeEncode, LeapYearsAndMonthLengths)
{
    // 1600 and 2000 divide by 400 and so stay leap years although they are century years.
    for (int y : {1600, 2000, 2004, 2024, 4}) {
        EXPECT_TRUE(IsLeapYear(y)) << y;
        EXPECT_EQ(DaysInAMonth(y, 2), 29) << y;
    }
    // 1700, 1800, 1900 and 2100 divide by 100 but not by 400, so they lose their leap day.
    for (int y : {1700, 1800, 1900, 2100, 2014, 2023, 1}) {
        EXPECT_FALSE(IsLeapYear(y)) << y;
        EXPECT_EQ(DaysInAMonth(y, 2), 28) << y;
    }
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(DaysInAMonth(2014, m), lengths[m - 1]) << m;
    // A month outside 1 to 12 yields length 0 instead of an exception.
    EXPECT_EQ(DaysInAMonth(2014, 0), 0);
    EXPECT_EQ(DaysInAMonth(2014, 13), 0);
}

TEST(DateTimeEncode, InvalidDatesAndTimesAreRefused)
{
    // Days are checked against the real month length, and years must lie in 1 to 9999.
    // Out-of-range parts are refused, not carried over: month 13 does not become January of the
    // next year.
    const Ymd badDates[] = {{2014, 2, 29}, {2000, 2, 30}, {1900, 2, 29}, {2014, 4, 31}, {2014, 1, 0},
                            {2014, 0, 1},  {2014, 13, 1}, {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1}};
    for (const Ymd &b : badDates) {
        // A recognisable start value, so that a write to the output on failure would show.
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDate(b.y, b.m, b.d, v)) << b.y << "-" << b.m << "-" << b.d;
        EXPECT_EQ(v, 123); // untouched
        EXPECT_THROW(EncodeDate(b.y, b.m, b.d), EConvertError);
    }
    // Neither 24:00 nor a leap second 60 is accepted; each part has to stay inside its own range.
    const Hnsz badTimes[] = {{24, 0, 0, 0}, {-1, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000},
                             {0, -1, 0, 0}, {0, 0, 0, -1}};
    for (const Hnsz &b : badTimes) {
        TDateTime v = 0;
        EXPECT_FALSE(TryEncodeTime(b.h, b.n, b.s, b.z, v)) << b.h << ":" << b.n << ":" << b.s << "." << b.z;
        EXPECT_THROW(EncodeTime(b.h, b.n, b.s, b.z), EConvertError);
    }
    // The last millisecond of a day is 86399999 / 86400000. It stays below 1, so a valid time
    // alone never reaches the next day.
    EXPECT_EQ(EncodeTime(23, 59, 59, 999), (MSecsPerDay - 1) / MSecsPerDay);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
}

TEST(DateTimeDecode, TimesRoundToWholeMilliseconds)
{
    // Decoding rounds to the nearest millisecond, and a round-up to midnight has to carry into the
    // date. Near day 41701 neighbouring doubles are about 0.0006 ms apart, so the 0.4999 and
    // 0.5001 rows land on adjacent values on either side of the half.
    const struct {
        double value;
        Ymd date;
        Hnsz time;
    } cases[] = {
        {Sample, {2014, 3, 3}, {14, 5, 9, 120}},
        {0.99999999, {1899, 12, 30}, {23, 59, 59, 999}},       // 0.864 ms before midnight
        {0.999999999, {1899, 12, 31}, {0, 0, 0, 0}},           // 0.0864 ms before midnight
        {41701 + 0.4999 / MSecsPerDay, {2014, 3, 3}, {0, 0, 0, 0}},
        {41701 + 0.5001 / MSecsPerDay, {2014, 3, 3}, {0, 0, 0, 1}},
        {41701 + (MSecsPerDay - 0.4) / MSecsPerDay, {2014, 3, 4}, {0, 0, 0, 0}},
        {41701 + (MSecsPerDay - 1) / MSecsPerDay, {2014, 3, 3}, {23, 59, 59, 999}},
        {41701.5, {2014, 3, 3}, {12, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        int y, m, d, h, n, s, z;
        // Date and time are taken in one call because they depend on each other: when the time
        // rounds up to 0:00, the date must be the following day.
        DecodeDateTime(c.value, y, m, d, h, n, s, z);
        EXPECT_EQ(y, c.date.y);
        EXPECT_EQ(m, c.date.m);
        EXPECT_EQ(d, c.date.d);
        EXPECT_EQ(h, c.time.h);
        EXPECT_EQ(n, c.time.n);
        EXPECT_EQ(s, c.time.s);
        EXPECT_EQ(z, c.time.z);
    }
}

TEST(DateTimeDecode, NegativeValuesTakeTheIntegerPartAsDateAndTheAbsoluteFractionAsTime)
{
    // The integer part is cut towards zero, not floored. -1.25 is day -1 at 0.25 of a day, thus 29
    // December at 6:00; flooring would give day -2 at 18:00. It follows that -0.5 and 0.5 decode
    // to the same moment.
    const struct {
        double value;
        Ymd date;
        Hnsz time;
    } cases[] = {
        {-1.25, {1899, 12, 29}, {6, 0, 0, 0}},
        {-0.5, {1899, 12, 30}, {12, 0, 0, 0}}, // integer part 0
        {-1.0, {1899, 12, 29}, {0, 0, 0, 0}},
        {-2.75, {1899, 12, 28}, {18, 0, 0, 0}},
        {-693593.5, {1, 1, 1}, {12, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // Here the date and the time come from separate calls, so both must apply the same rule
        // for negative values without seeing each other's result.
        const Ymd d = decodeDate(c.value);
        const Hnsz t = decodeTime(c.value);
        EXPECT_EQ(d.y, c.date.y);
        EXPECT_EQ(d.m, c.date.m);
        EXPECT_EQ(d.d, c.date.d);
        EXPECT_EQ(t.h, c.time.h);
        EXPECT_EQ(t.n, c.time.n);
        EXPECT_EQ(t.s, c.time.s);
        EXPECT_EQ(t.z, c.time.z);
    }
    EXPECT_EQ(DateOf(-1.25), -1.0);
    // TimeOf keeps the sign, so DateOf plus TimeOf gives -1.25 again.
    EXPECT_EQ(TimeOf(-1.25), -0.25);
    EXPECT_EQ(DateOf(Sample), 41701.0);
    // Subtracting 41701 from Sample would leave a rounding error in the last digits, since the
    // large day number uses up precision. The exact match needs a time rebuilt from whole
    // milliseconds.
    EXPECT_EQ(TimeOf(Sample), EncodeTime(14, 5, 9, 120));
    // Both round to milliseconds like decoding: the day is the decoded day.
    const TDateTime nearlyMidnight = 41701 + (MSecsPerDay - 0.4) / MSecsPerDay;
    EXPECT_EQ(DateOf(nearlyMidnight), 41702.0);
    EXPECT_EQ(TimeOf(nearlyMidnight), 0.0);
    // Before day 0 the rounding moves away from zero: 0.0864 ms short of a full day becomes day -1
    // at 0:00.
    EXPECT_EQ(DateOf(-0.999999999), -1.0);
    EXPECT_EQ(TimeOf(-0.999999999), 0.0);
    // Joining a date before day 0 with a time gives the value that decodes to both.
    EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
    EXPECT_EQ(ComposeDateTime(EncodeDate(2014, 3, 3), EncodeTime(12, 0, 0, 0)), 41701.5);
}

TEST(DateTimeDecode, ValuesWithoutADateDecodeToZeros)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // -693594 and 2958466 are the first whole days outside the years 1 to 9999. The huge and
    // non-finite values do not fit an integer day number, so the range has to be tested before any
    // conversion to int.
    for (double v : {nan, inf, -inf, 1e300, -1e300, -693594.0, 2958466.0}) {
        SCOPED_TRACE(v);
        const Ymd d = decodeDate(v);
        EXPECT_EQ(d.y, 0);
        EXPECT_EQ(d.m, 0);
        EXPECT_EQ(d.d, 0);
        // The format asks for day and month names, so it covers the case where a month or weekday
        // of 0 would be used to look up a name. The resulting text is not checked.
        FormatDateTime(QStringLiteral("c dddd mmmm ddddd tt"), v, TFormatSettings::German()); // no crash
    }
    EXPECT_EQ(DayOfWeek(nan), 0);
    EXPECT_EQ(decodeTime(nan).h, 0);
}

// ---- Clock ----------------------------------------------------------------

TEST(DateTimeClock, ClockCanBeReplacedAndRestored)
{
    {
        // The inner block ends the guard's life before the next check, which then sees the tests'
        // clock restored.
        FixedClock clock(Sample);
        EXPECT_EQ(Now(), Sample);
        EXPECT_EQ(Date(), 41701.0);
        EXPECT_EQ(Time(), EncodeTime(14, 5, 9, 120));
    }
    EXPECT_EQ(Now(), kTestNow);
    // An empty clock is the system clock in local time again.
    SetClock({});
    const QDateTime qt = QDateTime::currentDateTime();
    // Builds the same day count from Qt alone: days since 30 December 1899 plus the wall-clock
    // milliseconds as a fraction. Now() is read a little later, hence the tolerance.
    const double expected = QDate(1899, 12, 30).daysTo(qt.date()) + qt.time().msecsSinceStartOfDay() / MSecsPerDay;
    EXPECT_NEAR(Now(), expected, 5.0 / 86400); // within five seconds
    // No guard object is in use for the system clock, so it is put back by hand. The EXPECT above
    // does not return on failure, so this line is still reached.
    UseTestClock();
}

// ---- Formatting -------------------------------------------------------------

TEST(FormatDateTime, FormatLettersWithGermanSettings)
{
    const TFormatSettings de = TFormatSettings::German();
    // Hour, minute, second and millisecond all have one digit, so padded and unpadded letters give
    // different text.
    const TDateTime morning = EncodeDate(2014, 3, 3) + EncodeTime(9, 7, 5, 3);
    const TDateTime midnight = EncodeDate(2014, 3, 3);
    // The length of a run of equal letters selects the form, so "d" is 3 and "ddd" is Mo. An m or
    // mm following an hour means minutes, but mmm and mmmm remain month names. An am/pm marker
    // switches the hour to 12-hour counting even though it stands after the h: 0:30 becomes 12 am
    // and 14:05 becomes 2 pm. Slash markers are copied in the case they are written in, whereas
    // ampm takes its text from the settings.
    const struct {
        const char *format;
        TDateTime value;
        const char *expected;
    } cases[] = {
        // The log line's prefix: P, R and I are text, N the minute, T the short time.
        {"dd.mm.yyyy hh:nn:ss,zzz PRINT ", Sample, "03.03.2014 14:05:09,120 PRI514:05 "},
        {"d", Sample, "3"},
        {"dd", Sample, "03"},
        {"ddd", Sample, "Mo"},
        {"dddd", Sample, "Montag"},
        {"ddddd", Sample, "03.03.2014"},
        {"dddddd", Sample, "Montag, 3. M\u00e4rz 2014"},
        {"m", Sample, "3"},
        {"mm", Sample, "03"},
        {"mmm", Sample, "M\u00e4r"},
        {"mmmm", Sample, "M\u00e4rz"},
        {"yy", Sample, "14"},
        {"yyyy", Sample, "2014"},
        {"h", morning, "9"},
        {"hh", morning, "09"},
        {"n", morning, "7"},
        {"nn", morning, "07"},
        {"s", morning, "5"},
        {"ss", morning, "05"},
        {"z", morning, "3"},
        {"zzz", morning, "003"},
        {"t", Sample, "14:05"},
        {"tt", Sample, "14:05:09"},
        {"c", Sample, "03.03.2014 14:05:09"},
        {"c", midnight, "03.03.2014"},          // no time at midnight
        {"", Sample, "03.03.2014 14:05:09"},    // empty format is "c"
        {"DD.MM.YYYY HH:NN", Sample, "03.03.2014 14:05"}, // case does not matter
        {"dd.mm.yyyy hh:mm", Sample, "03.03.2014 14:05"}, // m after h is the minute
        {"h:m", morning, "9:7"},
        {"hh mm", Sample, "14 05"},                        // literals between keep it a minute
        {"mm hh", Sample, "03 14"},
        {"hh:mmm", Sample, "14:M\u00e4r"},                 // names stay names
        {"dd/mm/yy", Sample, "03.03.14"},                  // "/" is the date separator
        {"hh:nn", Sample, "14:05"},
        {"\"dd\" dd 'mm' mm", Sample, "dd 03 mm 03"},      // quoted text
        {"'unclosed dd", Sample, "unclosed dd"},
        {"h am/pm", Sample, "2 pm"},
        {"h AM/PM", morning, "9 AM"},
        {"h Am/pM", Sample, "2 pM"},
        {"hh a/p", Sample, "02 p"},
        {"h A/P", morning, "9 A"},
        {"h ampm", Sample, "2 PM"},
        {"h", EncodeTime(0, 30, 0, 0), "0"},
        {"h am/pm", EncodeTime(0, 30, 0, 0), "12 am"},
        {"h am/pm", EncodeTime(12, 30, 0, 0), "12 pm"},
        {"a b x q", Sample, "a b x q"},                   // letters without meaning are text
        {"Jahr e", Sample, "Ja14r 2014"},                 // unquoted letters are read: h, e
        {"ddd d", Sample, "Mo 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        // Table texts contain umlauts, so both sides are read as UTF-8.
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value, de), QString::fromUtf8(c.expected));
    }
}

TEST(FormatDateTime, SeparatorsComeFromTheSettings)
{
    TFormatSettings fs = TFormatSettings::German();
    fs.DateSeparator = QLatin1Char('-');
    fs.TimeSeparator = QLatin1Char('.');
    fs.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    // "ddddd" expands to the short date format first, and the "/" inside it then becomes the date
    // separator, giving 2014-03-03. The same happens to ":" within the short time format.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd t"), Sample, fs), QStringLiteral("2014-03-03 14.05"));
    // The log line follows the time separator of the settings too.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss,zzz PRINT "), Sample, fs),
              QStringLiteral("03.03.2014 14.05.09,120 PRI514.05 "));
}

TEST(FormatDateTime, EnglishSettings)
{
    const TFormatSettings en = TFormatSettings::English();
    EXPECT_EQ(DateToStr(Sample, en), QStringLiteral("3/3/2014"));
    EXPECT_EQ(TimeToStr(Sample, en), QStringLiteral("2:05:09 PM"));
    EXPECT_EQ(DateTimeToStr(Sample, en), QStringLiteral("3/3/2014 2:05:09 PM"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd"), Sample, en), QStringLiteral("Monday, March 3, 2014"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddd mmm"), Sample, en), QStringLiteral("Mon Mar"));
    // The hour in the first half hour after midnight is written as 12, not 0, on a 12-hour clock.
    EXPECT_EQ(FormatDateTime(QStringLiteral("t"), EncodeTime(0, 5, 0, 0), en), QStringLiteral("12:05 AM"));
}

TEST(FormatDateTime, SelfReferringFormatsStop)
{
    TFormatSettings fs = TFormatSettings::German();
    // Each expansion of "ddddd" yields another "ddddd" and a "c", and "c" leads to the short date
    // again. Without a limit on nesting this would recurse without end and grow at each level.
    fs.ShortDateFormat = QStringLiteral("ddddd-c");
    fs.LongTimeFormat = QStringLiteral("tt");
    const QString out = FormatDateTime(QStringLiteral("c"), Sample, fs);
    // Only termination and a bounded length are required; the exact text is left open.
    EXPECT_LT(out.size(), 100);
}

TEST(FormatDateTime, ProcessWideSettingsAreUsedByDefault)
{
    // A copy, not a reference: the next line assigns through the reference FormatSettings()
    // returns, and a reference here would change with it.
    TFormatSettings saved = FormatSettings();
    FormatSettings() = TFormatSettings::German();
    EXPECT_EQ(DateToStr(Sample), QStringLiteral("03.03.2014"));
    EXPECT_EQ(TimeToStr(Sample), QStringLiteral("14:05:09"));
    EXPECT_EQ(DateTimeToStr(Sample), QStringLiteral("03.03.2014 14:05:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss,zzz PRINT "), Sample),
              QStringLiteral("03.03.2014 14:05:09,120 PRI514:05 "));
    // Reached because the checks above are EXPECTs. An ASSERT added before this line could return
    // early and leave German defaults behind for later tests.
    FormatSettings() = saved;
}

// ---- Qt display formats ---------------------------------------------------

// A date picker shows its date in the Qt pattern made from a format: Qt
// writes what FormatDateTime writes (English names, as Qt's C locale has
// them), and reads it back to the same text (not where Qt cannot: a day
// name without its year, a quote inside a text).
TEST(QtDateTimeFormat, WritesWhatFormatDateTimeWritesAndReadsItBack)
{
    // Only the names are swapped for English ones; order and separators remain German. The
    // comparison below uses Qt's C locale, which would not write German names.
    TFormatSettings de = TFormatSettings::German();
    de.ShortMonthNames = TFormatSettings::English().ShortMonthNames;
    de.LongMonthNames = TFormatSettings::English().LongMonthNames;
    de.ShortDayNames = TFormatSettings::English().ShortDayNames;
    de.LongDayNames = TFormatSettings::English().LongDayNames;
    TFormatSettings dashes = de;
    dashes.DateSeparator = QLatin1Char('-');
    dashes.TimeSeparator = QLatin1Char('.');
    const TFormatSettings en = TFormatSettings::English();
    // The letters change meaning between the two notations. Months turn into capital M, minutes
    // into small m, and the hour into H, or h when the format has an am/pm marker. Separators are
    // resolved from the settings, so "dd/mm/yyyy" becomes "dd.MM.yyyy" in German. Literal text is
    // quoted for Qt and a quote inside it is doubled.
    const struct {
        const char *format;
        // A reference, so de, dashes and en must outlive the table; they are declared before it
        // for that reason.
        const TFormatSettings &settings;
        const char *pattern;
        bool readsBack;
    } cases[] = {
        {"dd.mm.yyyy", de, "dd.MM.yyyy", true},
        {"dd/mm/yyyy", de, "dd.MM.yyyy", true},
        {"dd/mm/yyyy", dashes, "dd-MM-yyyy", true},
        {"m/d/yyyy", en, "M/d/yyyy", true},
        {"ddddd", en, "M/d/yyyy", true},
        {"hh:nn", de, "HH:mm", true},
        {"hh:nn", dashes, "HH.mm", true},
        {"hh:nn:ss", de, "HH:mm:ss", true},
        {"h:mm:ss.zzz", de, "H:mm:ss.zzz", true},
        {"h:nn ampm", en, "h:mm AP", true},
        {"hh:nn am/pm", de, "hh:mm ap", true},
        {"t", en, "h:mm AP", true},
        {"ddddd hh:nn", de, "dd.MM.yyyy HH:mm", true},
        {"yy-mm-dd", de, "yy-MM-dd", true},
        {"ddd d mmm yyyy", de, "ddd d MMM yyyy", true},
        {"dddd, mmmm d", de, "dddd, MMMM d", false},
        {"\"week of\" d. mmmm yyyy", de, "'week of 'd. MMMM yyyy", true},
        {"d 'o''clock", de, "d' oclock'", true},
        {"d \"o'clock\"", de, "d' o''clock'", false},
        {"hh'h'nn", de, "HH'h'mm", true},
    };
    // The same moment as Sample, built from Qt's own types so that both writers start from equal
    // input.
    const QDateTime sample(QDate(2014, 3, 3), QTime(14, 5, 9, 120));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        const QString format = QString::fromUtf8(c.format);
        const QString pattern = QtDateTimeFormat(format, c.settings);
        EXPECT_EQ(pattern, QString::fromUtf8(c.pattern));
        const QString written = QLocale::c().toString(sample, pattern);
        // Ties the pattern to its purpose: the expected pattern in the table could be mistaken,
        // but here the two formatters must agree on the written text.
        EXPECT_EQ(written, FormatDateTime(format, Sample, c.settings));
        if (!c.readsBack)
            continue;
        const QDateTime read = QLocale::c().toDateTime(written, pattern);
        EXPECT_TRUE(read.isValid()) << written.toStdString();
        // Compares text instead of the date, because a pattern such as "HH:mm" has no date or
        // seconds and cannot restore the whole sample.
        EXPECT_EQ(QLocale::c().toString(read, pattern), written);
    }
}

// ---- Settings from Qt's locale data ---------------------------------------

TEST(FormatSettingsFromLocale, GermanLocale)
{
    const TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(fs.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(fs.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(fs.ThousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("dd/mm/yyyy")); // four-digit year
    EXPECT_EQ(fs.ShortTimeFormat, QStringLiteral("hh:nn"));
    EXPECT_EQ(fs.LongTimeFormat, QStringLiteral("hh:nn:ss")); // time zone dropped
    // The month list is zero-based, so index 2 is March.
    EXPECT_EQ(fs.LongMonthNames.value(2), QStringLiteral("M\u00e4rz"));
    // The week starts with Sunday at index 0, whereas Qt numbers Monday as 1 and Sunday as 7, so
    // the names have to be reordered when they are taken over.
    EXPECT_EQ(fs.LongDayNames.value(0), QStringLiteral("Sonntag"));
    EXPECT_EQ(fs.LongDayNames.value(1), QStringLiteral("Montag"));
    // FormatDateTime below looks names up in these lists, so a wrong size ends the test here.
    ASSERT_EQ(fs.ShortMonthNames.size(), 12);
    ASSERT_EQ(fs.ShortDayNames.size(), 7);
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd tt"), Sample, fs), QStringLiteral("03.03.2014 14:05:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd"), Sample, fs), QStringLiteral("Montag, 3. M\u00e4rz 2014"));
}

TEST(FormatSettingsFromLocale, UsEnglishAndOtherLocales)
{
    const TFormatSettings us = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(us.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(us.ShortDateFormat, QStringLiteral("m/d/yyyy"));
    EXPECT_EQ(us.ShortTimeFormat, QStringLiteral("h:nn ampm"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), Sample, us), QStringLiteral("3/3/2014 2:05:09 PM"));

    // Qt's C locale writes the month as a name; ours keeps the short date numeric.
    const TFormatSettings c = TFormatSettings::FromLocale(QLocale::c());
    EXPECT_EQ(c.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    TDateTime back = 0;
    // A month name in the short date would not suit reading by numeric parts, so the written date
    // has to come back as the same day.
    EXPECT_TRUE(TryStrToDate(DateToStr(Sample, c), back, c));
    EXPECT_EQ(back, 41701.0);

    // Letters of a locale's text are quoted, so they stay text.
    const TFormatSettings ja = TFormatSettings::FromLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    // The first nine characters cover year, month and day with their signs; whatever follows them
    // in the long format is not compared.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd"), Sample, ja).left(9),
              QStringLiteral("2014\u5e743\u67083\u65e5"));

    // Every locale's own short date and short time read back.
    for (const QLocale &loc : {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedKingdom),
                               QLocale(QLocale::Dutch, QLocale::Netherlands), QLocale(QLocale::Korean, QLocale::SouthKorea),
                               QLocale(QLocale::Polish, QLocale::Poland), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale::system()}) {
        // The list includes the system locale, so the outcome can depend on the machine. The trace
        // names the locale that failed.
        SCOPED_TRACE(loc.name().toStdString());
        const TFormatSettings fs = TFormatSettings::FromLocale(loc);
        const QString text = FormatDateTime(QStringLiteral("ddddd t"), Sample, fs);
        TDateTime v = 0;
        EXPECT_TRUE(TryStrToDateTime(text, v, fs)) << text.toStdString();
        EXPECT_EQ(DateOf(v), 41701.0) << text.toStdString();
        // Compares the text again instead of the value, since a short time without seconds loses
        // the 9.12 seconds of Sample.
        EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd t"), v, fs), text);
    }
    // A marker before the hour still makes a 12-hour clock.
    const TFormatSettings ko = TFormatSettings::FromLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    // The marker precedes the hour here, so 12-hour counting must not depend on whether it comes
    // before or after the h. The expected marker is taken from the settings to stay independent of
    // the locale data's wording.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ampm h:nn"), Sample, ko), ko.TimePMString + QStringLiteral(" 2:05"));
}

// ---- Reading ----------------------------------------------------------------

TEST(StrToDate, GermanTexts)
{
    // Both a missing year and the century of a two-digit year depend on the current year, so it is
    // pinned to 2014.
    FixedClock clock(EncodeDate(2014, 6, 1));
    const TFormatSettings de = TFormatSettings::German();
    // Two-digit years fall in a window from 50 years before the current year to 49 after it. From
    // 2014 that makes 63 into 2063 and 64 into 1964. Surrounding blanks and missing leading zeros
    // are accepted.
    const struct {
        const char *text;
        double expected;
    } good[] = {
        {"03.03.2014", 41701},
        {"3.3.2014", 41701},
        {"  03.03.2014  ", 41701},
        {"29.02.2000", 36585},
        {"31.12.9999", 2958465},
        {"1.1.1", EncodeDate(2001, 1, 1)},  // a one-digit year is a two-digit one
        {"03.03.14", 41701},                   // two-digit years: 1964..2063 from 2014
        {"03.03.63", EncodeDate(2063, 3, 3)},
        {"03.03.64", EncodeDate(1964, 3, 3)},
        {"3.3.", 41701},                       // without a year: the current one
        {"3.3", 41701},
        {"29.12.1899", -1},
    };
    for (const auto &g : good) {
        SCOPED_TRACE(g.text);
        TDateTime v = 0;
        EXPECT_TRUE(TryStrToDate(QString::fromUtf8(g.text), v, de));
        EXPECT_EQ(v, g.expected);
    }
    // Reading is strict: no trailing text, no other separator, no empty part, no five-digit year,
    // no lone day and no time after the date. The full-width digit counts as a digit in Unicode,
    // so a check with QChar::isDigit would let it through.
    const char *bad[] = {"",          "   ",          "03.03.2014x", "03-03-2014", "30.02.2014", "3",
                         "03..2014",  "a.b.c",        "03.13.2014",  "03.03.20144", "-3.3.2014", "3.3.2014 14:05",
                         "\xef\xbc\x93.3.2014"}; // full-width digit
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        // Must still be 7 after the failed call: the output is written only on success.
        TDateTime v = 7;
        EXPECT_FALSE(TryStrToDate(QString::fromUtf8(b), v, de));
        EXPECT_EQ(v, 7);
        EXPECT_THROW(StrToDate(QString::fromUtf8(b), de), EConvertError);
    }
    try {
        StrToDate(QStringLiteral("30.02.2014"), de);
        // Reached only if nothing was thrown, so a missing exception fails the test instead of
        // passing unnoticed.
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'30.02.2014' is not a valid date"));
    }
    // Very long text: a clear error with a bounded message.
    const QString huge(100000, QLatin1Char('1'));
    try {
        StrToDateTime(huge, de);
        FAIL();
    } catch (const EConvertError &e) {
        // The message cannot quote the 100000-character input in full.
        EXPECT_LT(e.Message().size(), 300);
    }
}

TEST(StrToDate, OrderFollowsTheShortDateFormat)
{
    FixedClock clock(EncodeDate(2014, 6, 1));
    const TFormatSettings en = TFormatSettings::English();
    // This text is valid in either order, so only the month-first short date format of the
    // settings makes it 4 March and not 3 April.
    EXPECT_EQ(StrToDate(QStringLiteral("3/4/2014"), en), EncodeDate(2014, 3, 4));
    EXPECT_EQ(StrToDate(QStringLiteral("12/31/2014"), en), EncodeDate(2014, 12, 31));
    EXPECT_EQ(StrToDate(QStringLiteral("12/31"), en), EncodeDate(2014, 12, 31));
    // 31 is no month, and the parts are not swapped to rescue the date.
    EXPECT_THROW(StrToDate(QStringLiteral("31/12/2014"), en), EConvertError);

    TFormatSettings iso = TFormatSettings::German();
    iso.DateSeparator = QLatin1Char('-');
    // The "/" stands for the separator, so texts are read and written with "-".
    iso.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    EXPECT_EQ(StrToDate(QStringLiteral("2014-03-04"), iso), EncodeDate(2014, 3, 4));
    // With two parts the year is left out and the remaining order of the format applies, here
    // month then day, with 2014 from the clock.
    EXPECT_EQ(StrToDate(QStringLiteral("03-04"), iso), EncodeDate(2014, 3, 4));
    EXPECT_EQ(DateToStr(EncodeDate(2014, 3, 4), iso), QStringLiteral("2014-03-04"));
}

TEST(StrToDateTime, DatesTimesAndBoth)
{
    FixedClock clock(EncodeDate(2014, 6, 1));
    const TFormatSettings de = TFormatSettings::German();
    const TFormatSettings en = TFormatSettings::English();
    // Digits after the seconds are a decimal fraction, so ",120" and ".12" both mean 120 ms. Rows
    // without a fraction expect Sample cut down to the whole second. An hour may stand without
    // minutes only when a marker follows it, as in "2 pm".
    const struct {
        const char *text;
        const TFormatSettings *fs;
        double expected;
    } good[] = {
        {"03.03.2014 14:05:09", &de, std::floor(Sample * 86400) / 86400},
        {"03.03.2014 14:05:09,120", &de, Sample},
        {"03.03.2014 14:05:09.12", &de, Sample},   // a fraction of a second
        {"03.03.2014   14:05", &de, 41701 + EncodeTime(14, 5, 0, 0)},
        {"03.03.2014", &de, 41701},
        {"14:05", &de, EncodeTime(14, 5, 0, 0)},   // a time alone
        {"29.12.1899 06:00", &de, -1.25},
        {"3/3/2014 2:05:09 PM", &en, std::floor(Sample * 86400) / 86400},
        {"3/3/2014 12:00 am", &en, 41701},
        {"3/3/2014 12:30 PM", &en, 41701 + EncodeTime(12, 30, 0, 0)},
        {"3/3/2014 2 pm", &en, 41701 + EncodeTime(14, 0, 0, 0)},
        {"2:05 pm", &de, EncodeTime(14, 5, 0, 0)}, // "PM" is understood everywhere
    };
    for (const auto &g : good) {
        SCOPED_TRACE(g.text);
        TDateTime v = 0;
        EXPECT_TRUE(TryStrToDateTime(QString::fromUtf8(g.text), v, *g.fs));
        // 1e-10 of a day is under 0.01 ms, enough for rounding in the sums but far too small to
        // hide a wrong millisecond.
        EXPECT_NEAR(v, g.expected, 1e-10);
    }
    // A bare "14" is refused after a date, as are hour 13 with a marker, a fraction of four digits
    // and a separator with nothing behind it.
    const char *bad[] = {"03.03.2014 25:00", "03.03.2014 14:60", "03.03.2014 14:05:61", "03.03.2014 14",
                         "03.03.2014 14:05 x", "03.03.201414:05", "14:05:09,1234", "13:00 PM", "14:",
                         "03.03.2014 14:05:09,", ":", ""};
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        TDateTime v = 7;
        EXPECT_FALSE(TryStrToDateTime(QString::fromUtf8(b), v, de));
        EXPECT_EQ(v, 7);
    }
    try {
        StrToDateTime(QStringLiteral("morgen"), de);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'morgen' is not a valid date and time"));
    }
    EXPECT_EQ(StrToTime(QStringLiteral("06:30"), de), EncodeTime(6, 30, 0, 0));
    // A text holding only a date is an error here, although StrToDateTime accepts the same text.
    EXPECT_THROW(StrToTime(QStringLiteral("03.03.2014"), de), EConvertError);
}

TEST(StrToDateTime, WrittenTextReadsBack)
{
    for (const TFormatSettings &fs : {TFormatSettings::German(), TFormatSettings::English()}) {
        // Covers day 0, a value before it, both ends of the supported years and 23:59:59 on a leap
        // day, the last value.
        for (double v : {0.0, 1.0, 41701.0, Sample, -1.25, 2958465.75, -693593.0, 36585.999988426}) {
            // The written text would drop the 120 ms of Sample, so values are first brought to a
            // whole second; otherwise the comparison below would fail.
            const double whole = std::nearbyint(v * 86400) / 86400; // the long time has seconds
            const QString text = DateTimeToStr(whole, fs);
            SCOPED_TRACE(text.toStdString());
            TDateTime back = 0;
            ASSERT_TRUE(TryStrToDateTime(text, back, fs));
            // Half a millisecond is the precision of decoding, so a smaller difference cannot
            // change the decoded time by more than rounding.
            EXPECT_NEAR(back, whole, 0.5 / MSecsPerDay);
        }
    }
}
