// Period arithmetic of the time modes and the period labels.

#include <gtest/gtest.h>

#include "DateTime.h"
#include "pmxLocalization.h"
#include "pmxTimeMode.h"

#include <cmath>
#include <ostream>

using namespace tarveno;

// Stands outside the anonymous namespace because Google Test looks for it in the namespace of
// QString, the global one. The quotes make an empty text or a trailing space visible in a failure
// message.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The time of day is added as a fraction of a day. Hours such as 07:00, which is 7/24, have no
// exact binary value, so results are compared with a tolerance rather than bit by bit.
TDateTime D(int y, int m, int d, int h = 0, int n = 0)
{
    return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0);
}

// In this format nn stands for minutes, as mm is the month. Two dates less than a millisecond
// apart can read the same here although the comparison failed.
std::string show(TDateTime t)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), t).toStdString();
}

// ---- Add / Next / Prev --------------------------------------------------------

struct AddCase {
    TDateTime date;
    int n;
    TPMXTimeMode tm;
    TDateTime expected;
};

TEST(TimeModeAdd, Table)
{
    // Months, quarters, years and decades move the month or year and then clamp the day to the
    // length of the month reached: 30 November 2014 plus a quarter lands in February 2015 and
    // gives the 28th. Hours, days and weeks are plain lengths, and tmNone returns the date
    // whatever the count.
    const AddCase cases[] = {
        {D(2014, 3, 3, 7), 5, tmHour, D(2014, 3, 3, 12)},
        {D(2014, 3, 3, 7), -8, tmHour, D(2014, 3, 2, 23)},
        {D(2014, 3, 3, 7), 3, tmDay, D(2014, 3, 6, 7)},
        {D(2014, 3, 3, 7), -2, tmWeek, D(2014, 2, 17, 7)},
        // month ends clamp, time of day kept
        {D(2013, 1, 31, 9), 1, tmMonth, D(2013, 2, 28, 9)},
        {D(2012, 1, 31, 9), 1, tmMonth, D(2012, 2, 29, 9)},
        {D(2014, 3, 31), -1, tmMonth, D(2014, 2, 28)},
        {D(2014, 1, 15), -13, tmMonth, D(2012, 12, 15)},
        {D(2014, 12, 31), 2, tmMonth, D(2015, 2, 28)},
        {D(2014, 11, 30), 1, tmQuarter, D(2015, 2, 28)},
        {D(2012, 2, 29, 6), 1, tmYear, D(2013, 2, 28, 6)},
        {D(2012, 2, 29), 4, tmYear, D(2016, 2, 29)},
        {D(2012, 2, 29), -1, tmDecade, D(2002, 2, 28)},
        {D(2014, 3, 3, 7), 9, tmNone, D(2014, 3, 3, 7)},
    };
    // The tolerance of 1e-9 days is a little under a tenth of a millisecond, enough for the
    // rounding of the time fractions and far below any step tested.
    for (const AddCase &c : cases)
        EXPECT_NEAR(Add(c.date, c.n, c.tm), c.expected, 1e-9) << show(c.date) << " + " << c.n << " mode " << c.tm;
}

TEST(TimeModeAdd, QuarterIsThreeMonthsAndNextPrevAreOneStep)
{
    // The dates lie at month ends, where clamping takes part: 31 August 2014 plus a quarter and
    // plus three months must both give 30 November at 13:00.
    for (TDateTime d : {D(2013, 1, 31), D(2014, 8, 31, 13), D(2012, 11, 30)}) {
        EXPECT_DOUBLE_EQ(Add(d, 1, tmQuarter), Add(d, 3, tmMonth));
        EXPECT_DOUBLE_EQ(Add(d, -2, tmQuarter), Add(d, -6, tmMonth));
        for (TPMXTimeMode tm : {tmHour, tmDay, tmWeek, tmMonth, tmQuarter, tmYear, tmDecade}) {
            EXPECT_DOUBLE_EQ(Next(d, tm), Add(d, 1, tm));
            EXPECT_DOUBLE_EQ(Prev(d, tm), Add(d, -1, tm));
        }
    }
}

// RealAdd moves by the whole periods first and then adds the remaining share of the period that
// begins at the date reached, so the same fraction of a month can be a different number of days.
TEST(TimeModeAdd, RealAdd)
{
    // 1.5 months from 1 February of a common year: 1 March + half of March.
    EXPECT_NEAR(RealAdd(D(2013, 2, 1), 1.5, tmMonth), D(2013, 3, 1) + 15.5, 1e-9);
    // Two whole days lead to 5 March, and a quarter of a day adds six hours.
    EXPECT_NEAR(RealAdd(D(2014, 3, 3), 2.25, tmDay), D(2014, 3, 5, 6), 1e-9);
    EXPECT_NEAR(RealAdd(D(2014, 3, 3), 0.5, tmHour), D(2014, 3, 3, 0, 30), 1e-9);
    // Negative: the share is taken backwards with the length of the period after d.
    EXPECT_NEAR(RealAdd(D(2013, 3, 1), -0.5, tmMonth), D(2013, 3, 1) - 15.5, 1e-9);
    // One whole month back from 1 March is 1 February; the other half is taken from February's 28
    // days, so 14 days more are subtracted, which gives 18 January.
    EXPECT_NEAR(RealAdd(D(2013, 3, 1), -1.5, tmMonth), D(2013, 2, 1) - 14, 1e-9);
    EXPECT_DOUBLE_EQ(RealAdd(D(2013, 3, 1), 3.7, tmNone), D(2013, 3, 1));
}

// ---- Diff / RealDiff ------------------------------------------------------------

struct DiffCase {
    // The difference is date1 minus date2, so it is positive when date1 is the later one.
    TDateTime date1, date2;
    TPMXTimeMode tm;
    int expected;
};

TEST(TimeModeDiff, Table)
{
    // The modes round differently. Hours and days go to the nearest whole number: 45 minutes give
    // 1 hour. Weeks drop the fraction: -6 days give 0. Months and years round down, so 20 January
    // minus 15 March is -2 although less than two months lie between them. Quarters and decades
    // divide those whole months and years and drop the fraction: -4 months give -1 quarter, -9
    // years give no decade.
    const DiffCase cases[] = {
        {D(2014, 3, 3, 12), D(2014, 3, 3, 7), tmHour, 5},
        {D(2014, 3, 3, 7), D(2014, 3, 3, 12), tmHour, -5},
        {D(2014, 3, 3, 7, 15), D(2014, 3, 3, 7), tmHour, 0},
        {D(2014, 3, 3, 7, 45), D(2014, 3, 3, 7), tmHour, 1},
        {D(2014, 3, 3, 12), D(2014, 3, 1), tmDay, 3},        // 2.5 days give 3
        {D(2014, 3, 1), D(2014, 3, 3, 12), tmDay, -2},       // -2.5 + 0.00001 rounds to -2
        {D(2014, 3, 10), D(2014, 3, 3), tmWeek, 1},
        {D(2014, 3, 3), D(2014, 3, 9), tmWeek, 0},   // -6 days
        {D(2014, 3, 3), D(2014, 3, 10), tmWeek, -1}, // -7 days
        {D(2014, 3, 15), D(2014, 1, 20), tmMonth, 1},
        {D(2014, 1, 20), D(2014, 3, 15), tmMonth, -2},
        {D(2014, 3, 20, 8), D(2014, 1, 20, 9), tmMonth, 1}, // equal days: time decides
        {D(2014, 3, 20, 9), D(2014, 1, 20, 9), tmMonth, 2},
        {D(2012, 3, 29), D(2012, 2, 29), tmMonth, 1},
        {D(2014, 3, 15), D(2014, 1, 15), tmQuarter, 0},  // 2 months
        {D(2014, 1, 15), D(2014, 5, 15), tmQuarter, -1}, // -4 months
        {D(2014, 4, 15), D(2014, 1, 15), tmQuarter, 1},
        {D(2014, 2, 28), D(2013, 2, 28), tmYear, 1},
        {D(2013, 2, 28), D(2012, 2, 29), tmYear, 0},
        {D(2012, 2, 29), D(2013, 2, 28), tmYear, -1},
        {D(2012, 2, 27), D(2013, 2, 28), tmYear, -2},
        {D(2014, 6, 1, 5), D(2013, 6, 1, 6), tmYear, 0},
        {D(2024, 1, 1), D(2014, 1, 1), tmDecade, 1},
        {D(2014, 1, 1), D(2022, 12, 31), tmDecade, 0}, // -9 years
        {D(2014, 1, 1), D(2023, 12, 31), tmDecade, -1},
        {D(2014, 1, 1), D(2024, 1, 2), tmDecade, -1},
        {D(2024, 1, 1), D(2014, 1, 1), tmNone, 0},
    };
    for (const DiffCase &c : cases)
        EXPECT_EQ(Diff(c.date1, c.date2, c.tm), c.expected)
            << show(c.date1) << " - " << show(c.date2) << " mode " << c.tm;
}

TEST(TimeModeDiff, QuarterFollowsTheSignOfMonths)
{
    // Day 17 exists in every month, so Add never clamps here and the month difference must come
    // back as exactly m.
    const TDateTime base = D(2014, 5, 17, 10);
    for (int m = -14; m <= 14; ++m) {
        const TDateTime other = Add(base, m, tmMonth);
        const int months = Diff(other, base, tmMonth);
        const int quarters = Diff(other, base, tmQuarter);
        EXPECT_EQ(months, m);
        // Integer division drops the fraction towards zero, for negative counts too: -14 / 3 is
        // -4, where rounding down would give -5.
        EXPECT_EQ(quarters, m / 3);
        // From -2 to 2 months there is no full quarter; beyond that quarters and months must have
        // the same sign.
        EXPECT_TRUE(quarters == 0 || (quarters > 0) == (months > 0));
    }
}

TEST(TimeModeDiff, RealDiff)
{
    // The dates are 14.5 days apart, the number that each expected value divides by the unit.
    const TDateTime a = D(2014, 3, 3), b = D(2014, 3, 17, 12);
    const struct {
        TPMXTimeMode tm;
        // Mean length in days, taken from a year of 365.25: a month is a twelfth of it, 30.4375.
        // RealDiff does not look at the actual month, so RealAdd does not undo it exactly: 14.5
        // days are about 0.476 months, which RealAdd would turn into about 14.8 days in March.
        double unit;
    } units[] = {{tmHour, 1.0 / 24}, {tmDay, 1}, {tmWeek, 7}, {tmMonth, 30.4375}, {tmQuarter, 91.3125},
                 {tmYear, 365.25}, {tmDecade, 3652.5}};
    for (const auto &u : units) {
        EXPECT_NEAR(RealDiff(b, a, u.tm), 14.5 / u.unit, 1e-9) << u.tm;
        EXPECT_NEAR(RealDiff(a, b, u.tm), -14.5 / u.unit, 1e-9) << u.tm;
    }
    // Without a mode there is no unit to divide by, and the answer is 0.
    EXPECT_EQ(RealDiff(b, a, tmNone), 0.0);
}

// ---- Start of period -----------------------------------------------------------

TEST(TimeModeStart, Table)
{
    // Weeks begin on Monday, quarters in January, April, July and October, decades in years that
    // end in 0. From tmDay upwards the time of day is dropped; tmHour and tmNone return the date
    // as it came.
    const struct {
        TDateTime date;
        TPMXTimeMode tm;
        TDateTime expected;
    } cases[] = {
        {D(2014, 3, 5, 7, 45), tmHour, D(2014, 3, 5, 7, 45)}, // hours are not truncated
        {D(2014, 3, 5, 7, 45), tmNone, D(2014, 3, 5, 7, 45)},
        {D(2014, 3, 5, 7, 45), tmDay, D(2014, 3, 5)},
        {D(2014, 3, 9, 23), tmWeek, D(2014, 3, 3)}, // Sunday belongs to the week of Monday 3 March
        {D(2014, 3, 3), tmWeek, D(2014, 3, 3)},
        {D(2014, 3, 31, 8), tmMonth, D(2014, 3, 1)},
        {D(2014, 3, 31), tmQuarter, D(2014, 1, 1)},
        {D(2014, 6, 30), tmQuarter, D(2014, 4, 1)},
        {D(2014, 8, 1), tmQuarter, D(2014, 7, 1)},
        {D(2014, 12, 31, 23), tmQuarter, D(2014, 10, 1)},
        {D(2012, 2, 29), tmYear, D(2012, 1, 1)},
        {D(2019, 12, 31), tmDecade, D(2010, 1, 1)},
        {D(2010, 1, 1), tmDecade, D(2010, 1, 1)},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(StartOfPeriod(c.date, c.tm), c.expected) << show(c.date) << " mode " << c.tm;
}

TEST(TimeModeObject, NextPreviousPeriodAndUnit)
{
    TPMXTimeModeObject o;
    // A new object works in days until a mode is set.
    EXPECT_EQ(o.getTimeMode(), tmDay);
    o.SetTimeMode(tmMonth);
    // A date that already starts a period is its own answer; one minute later the answer is the
    // start of the next month.
    EXPECT_DOUBLE_EQ(o.StartOfNextPeriod(D(2014, 3, 1)), D(2014, 3, 1));
    EXPECT_DOUBLE_EQ(o.StartOfNextPeriod(D(2014, 3, 1, 0, 1)), D(2014, 4, 1));
    // Within a period this goes back past its start to the period before: 15 March gives 1
    // February. A date on the start, as in the next check, stays where it is, so the two results
    // are a month apart.
    EXPECT_DOUBLE_EQ(o.StartOfPreviousPeriod(D(2014, 3, 15)), D(2014, 2, 1));
    EXPECT_DOUBLE_EQ(o.StartOfPreviousPeriod(D(2014, 3, 1)), D(2014, 3, 1));
    // The object supplies its own mode, here still tmMonth, and must answer as the free functions
    // do for the same dates.
    EXPECT_EQ(o.Diff(D(2014, 3, 15), D(2014, 1, 20)), 1);
    EXPECT_NEAR(o.RealAdd(D(2013, 2, 1), 1.5), D(2013, 3, 1) + 15.5, 1e-9);

    // These are fixed nominal lengths in days. They are neither the means that RealDiff divides by
    // nor the values of DaysIn, which has 30 for a month and 3650 for a decade, so one cannot
    // stand in for another.
    const struct {
        TPMXTimeMode tm;
        double unit;
    } units[] = {{tmNone, 0},   {tmHour, 1.0 / 24}, {tmDay, 1},    {tmWeek, 7},
                 {tmMonth, 31}, {tmQuarter, 90},    {tmYear, 365}, {tmDecade, 3652}};
    for (const auto &u : units) {
        o.SetTimeMode(u.tm);
        EXPECT_NEAR(o.getUnitPeriod(), u.unit, 1e-12) << u.tm;
    }
}

// The mode has to be reachable by its property name, as code that handles properties generically
// needs it: written and read as an ordinal, and with names for its values. The last check asks for
// the name of tmWeek while the property holds tmQuarter, since the name belongs to the type and
// not to the current value.
TEST(TimeModeObject, TimeModeIsPublished)
{
    TPMXTimeModeObject o;
    SetOrdProp(o, QStringLiteral("TimeMode"), tmQuarter);
    EXPECT_EQ(o.getTimeMode(), tmQuarter);
    EXPECT_EQ(GetOrdProp(o, QStringLiteral("TimeMode")), qint64(tmQuarter));
    EXPECT_EQ(GetEnumName(*GetPropInfo(o, QStringLiteral("TimeMode")), tmWeek), QStringLiteral("tmWeek"));
}

// ---- Day numbers ------------------------------------------------------------------

TEST(TimeModeDays, DayDaysInDayRange)
{
    // Days of the week count from Monday as 1 to Sunday as 7; the time of day makes no difference.
    EXPECT_EQ(Day(D(2014, 3, 3), tmWeek), 1);
    EXPECT_EQ(Day(D(2014, 3, 9, 23), tmWeek), 7);
    EXPECT_EQ(Day(D(2014, 3, 31), tmMonth), 31);
    // In a quarter the day of the month is returned, 17 for 17 May, not the days since 1 April.
    EXPECT_EQ(Day(D(2014, 5, 17), tmQuarter), 17);
    EXPECT_EQ(Day(D(2012, 3, 1), tmYear), 62);
    EXPECT_EQ(Day(D(2013, 3, 1), tmYear), 60);
    EXPECT_EQ(Day(D(2012, 2, 29), tmYear), 60);
    EXPECT_EQ(Day(D(2012, 12, 31), tmYear), 367);
    EXPECT_EQ(Day(D(2013, 12, 31), tmDecade), 365);
    for (TPMXTimeMode tm : {tmNone, tmHour, tmDay})
        EXPECT_EQ(Day(D(2014, 3, 3), tm), 0);

    // Indexed by the value of the mode, from tmNone to tmDecade, so the entries must keep the
    // order of the enum.
    const int daysIn[] = {0, 0, 1, 7, 30, 90, 365, 3650};
    for (int tm = tmNone; tm <= tmDecade; ++tm)
        EXPECT_EQ(DaysIn(TPMXTimeMode(tm)), daysIn[tm]);

    // Counts forward from the first day to the second and wraps at the end of the period: from day
    // 6 to day 1 of a week is 1 - 6 + 7 = 2.
    EXPECT_EQ(DayRange(6, 1, tmWeek), 2);
    EXPECT_EQ(DayRange(1, 6, tmWeek), 5);
    EXPECT_EQ(DayRange(6, 1, tmDay), 0);
    EXPECT_EQ(DayRange(3, 3, tmMonth), 0);
    // The wrap uses 365 days for a year: 10 - 300 + 365 = 75.
    EXPECT_EQ(DayRange(300, 10, tmYear), 75);

    // The arguments are day, then month, counted in a common year: 31 + 28 + 1 = 60 for 1 March.
    EXPECT_EQ(DayMonthInYear(1, 3), 60);
    EXPECT_EQ(DayMonthInYear(1, 1), 1);
    EXPECT_EQ(DayMonthInYear(31, 12), 365);
}

TEST(TimeModeDays, IsoWeeks)
{
    // A week belongs to the year that holds its Thursday. Monday 29 December 2014 has its Thursday
    // on 1 January 2015 and so is in week 1, while Sunday 3 January 2010 belongs to a Thursday in
    // 2009 and is in week 53.
    EXPECT_EQ(PMXWeekOfTheYear(D(2014, 3, 3)), 10);
    EXPECT_EQ(PMXWeekOfTheYear(D(2016, 1, 1)), 53); // Friday: still the last week of 2015
    EXPECT_EQ(PMXWeekOfTheYear(D(2014, 12, 29)), 1); // Monday of week 1 of 2015
    EXPECT_EQ(PMXWeekOfTheYear(D(2012, 12, 31)), 1);
    EXPECT_EQ(PMXWeekOfTheYear(D(2010, 1, 3)), 53);
    // Weeks of the month follow another rule: the days before the first Monday already form week
    // 1, however few they are. In March 2014 that is the 1st and 2nd, so the Mondays 3, 10, 17, 24
    // and 31 open weeks 2 to 6.
    EXPECT_EQ(PMXWeekOfTheMonth(D(2014, 3, 1)), 1);  // a Saturday
    EXPECT_EQ(PMXWeekOfTheMonth(D(2014, 3, 3)), 2);
    EXPECT_EQ(PMXWeekOfTheMonth(D(2014, 3, 31)), 6);
    EXPECT_EQ(PMXWeekOfTheMonth(D(2014, 9, 1)), 1); // a Monday
}

// ---- Labels ---------------------------------------------------------------------------

TFormatSettings French()
{
    // Starts from the German settings, so whatever is not replaced below, such as the way times
    // are written, stays as in German.
    TFormatSettings s = TFormatSettings::German();
    s.DateSeparator = QLatin1Char('/');
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongMonthNames = QStringList{"janvier", "f\u00e9vrier", "mars", "avril", "mai", "juin", "juillet",
                                   "ao\u00fbt", "septembre", "octobre", "novembre", "d\u00e9cembre"};
    s.ShortMonthNames = QStringList{"janv.", "f\u00e9vr.", "mars", "avr.", "mai", "juin", "juil.",
                                    "ao\u00fbt", "sept.", "oct.", "nov.", "d\u00e9c."};
    // Day names begin with Sunday, although the numbers returned by Day begin with Monday.
    s.LongDayNames = QStringList{"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    s.ShortDayNames = QStringList{"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    return s;
}

enum Lang { GER, ENG, FRA };

// The format settings and the words for the labels are shared by the whole program. The fixture
// saves the settings before a test and afterwards puts them back and loads the German words, so
// that a test may switch languages freely.
class LabelTest : public ::testing::Test {
protected:
    void SetUp() override { saved = FormatSettings(); }
    void TearDown() override
    {
        FormatSettings() = saved;
        CreateDefaultRessources_GER();
    }
    // Switches both sources a label draws on: the format settings give month and day names and the
    // date format, the resources give words such as Quartal or KW. Changing just one would mix
    // languages within a label. The words are cleared first so that none of the previous language
    // remain.
    void use(Lang lang)
    {
        ClearRessources();
        switch (lang) {
        case GER:
            FormatSettings() = TFormatSettings::German();
            CreateDefaultRessources_GER();
            break;
        case ENG:
            FormatSettings() = TFormatSettings::English();
            CreateDefaultRessources_ENG();
            break;
        case FRA:
            FormatSettings() = French();
            CreateDefaultRessources_FRA();
            break;
        }
    }
    TFormatSettings saved;
};

struct LabelCase {
    TPMXTimeMode tm;
    TPMXTimeFormat tf;
    // The expected texts are read as UTF-8 by the test, which matters for the umlaut in März.
    const char *ger;
    const char *eng;
    const char *fra;
};

TEST_F(LabelTest, EveryRuleInThreeLanguages)
{
    // Monday 3 March 2014, 07:00
    const TDateTime date = D(2014, 3, 3, 7);
    // A format can suit more than one mode: the year formats also work for quarters. The start day
    // of a week follows the short date format of the language, and a decade is labelled with its
    // first year and the first year of the next one.
    const LabelCase cases[] = {
        {tmHour, tmfHourStandard, "7", "7", "7"},
        {tmHour, tmfHourAMPM, "7 AM", "7 AM", "7 AM"},
        {tmHour, tmfHourTime, "07:00", "07:00", "07:00"},
        {tmDay, tmfDayFull, "Montag", "Monday", "lundi"},
        {tmDay, tmfDayShort, "M", "M", "l"},
        {tmDay, tmfDayOfYear, "62", "62", "62"},
        {tmDay, tmfDayOfMonth, "3", "3", "3"},
        {tmDay, tmfDayOfWeek, "1", "1", "1"},
        {tmDay, tmfDayShortDayNumber, "Mo 3", "Mo 3", "lu 3"},
        {tmWeek, tmfWeekYear, "10. KW", "10. CW", "10. S"},
        {tmWeek, tmfWeekYearNr, "10", "10", "10"},
        {tmWeek, tmfWeekMonth, "2. W", "2. W", "2. S"},
        {tmWeek, tmfWeekMonthNr, "2", "2", "2"},
        {tmWeek, tmfWeekStartDay, "03.03.2014", "3/3/2014", "03/03/2014"},
        {tmMonth, tmfMonthFull, "M\u00e4rz", "March", "mars"},
        {tmMonth, tmfMonthMedium, "M\u00e4r", "Mar", "mars"},
        {tmMonth, tmfMonthShort, "M", "M", "m"},
        {tmMonth, tmfMonthFullYear, "M\u00e4rz 2014", "March 2014", "mars 2014"},
        {tmMonth, tmfMonthMediumYear, "M\u00e4r 2014", "Mar 2014", "mars 2014"},
        {tmMonth, tmfMonthShortYear, "M2014", "M2014", "m2014"},
        {tmMonth, tmfMonthNumber, "3", "3", "3"},
        {tmMonth, tmfMonthNumberYear, "3 2014", "3 2014", "3 2014"},
        {tmQuarter, tmfQuarterFull, "1. Quartal", "1. Quarter", "1. Trimestre"},
        {tmQuarter, tmfQuarterShort, "1. Q", "1. Q", "1. T"},
        {tmQuarter, tmfQuarterFullYear, "1. Quartal 2014", "1. Quarter 2014", "1. Trimestre 2014"},
        {tmQuarter, tmfQuarterShortYear, "1. Q 2014", "1. Q 2014", "1. T 2014"},
        {tmQuarter, tmfQuarterRoman, "I", "I", "I"},
        {tmQuarter, tmfYearFull, "2014", "2014", "2014"},
        {tmQuarter, tmfYearShort, "14", "14", "14"},
        {tmYear, tmfYearFull, "2014", "2014", "2014"},
        {tmYear, tmfYearShort, "14", "14", "14"},
        {tmDecade, tmfDecade, "2010-2020", "2010-2020", "2010-2020"},
    };
    for (Lang lang : {GER, ENG, FRA}) {
        // Has to come before the cases of each language, because PeriodToString takes no language
        // and reads the shared settings.
        use(lang);
        for (const LabelCase &c : cases) {
            const char *expected = lang == GER ? c.ger : lang == ENG ? c.eng : c.fra;
            EXPECT_EQ(PeriodToString(date, c.tm, c.tf), QString::fromUtf8(expected))
                << "language " << lang << " mode " << c.tm << " format " << c.tf;
        }
    }
}

TEST_F(LabelTest, OtherDates)
{
    // German throughout. The last rows pair a mode with a format it does not support, such as a
    // month name for a year, and expect an empty text. The rows before them try the edges:
    // midnight is 00:00, Sunday is day 7 and belongs to the week that began on Monday 3 March, and
    // 1 January 2016 still falls in week 53.
    use(GER);
    const struct {
        TDateTime date;
        TPMXTimeMode tm;
        TPMXTimeFormat tf;
        const char *expected;
    } cases[] = {
        {D(2014, 3, 3, 19), tmHour, tmfHourAMPM, "7 PM"},
        {D(2014, 3, 3, 19), tmHour, tmfHourStandard, "19"},
        {D(2014, 3, 3, 0), tmHour, tmfHourTime, "00:00"},
        {D(2014, 11, 5), tmQuarter, tmfQuarterRoman, "IV"},
        {D(2014, 8, 5), tmQuarter, tmfQuarterRoman, "III"},
        {D(2014, 5, 5), tmQuarter, tmfQuarterShort, "2. Q"},
        {D(2012, 12, 31), tmDay, tmfDayOfYear, "366"}, // plain day of the year
        {D(2014, 3, 9), tmDay, tmfDayOfWeek, "7"},
        {D(2016, 1, 1), tmWeek, tmfWeekYear, "53. KW"},
        {D(2014, 3, 9), tmWeek, tmfWeekStartDay, "03.03.2014"},
        {D(2019, 12, 31), tmDecade, tmfDecade, "2010-2020"},
        {D(1999, 1, 1), tmDecade, tmfDecade, "1990-2000"},
        {D(2014, 3, 3), tmYear, tmfMonthFull, ""},
        {D(2014, 3, 3), tmNone, tmfDayFull, ""},
        {D(2014, 3, 3), tmDay, tmfMonthFull, ""},
        {D(2014, 3, 3), tmDecade, tmfYearFull, ""},
        {D(2014, 3, 3), tmMonth, tmfNone, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PeriodToString(c.date, c.tm, c.tf), QString::fromUtf8(c.expected))
            << show(c.date) << " mode " << c.tm << " format " << c.tf;
}

TEST_F(LabelTest, MissingWordsGiveEmptyTexts)
{
    FormatSettings() = TFormatSettings::German();
    // With the words gone the number and the space after it remain: 5 May lies in the second
    // quarter and gives "2. " with nothing following. The settings alone do not supply these
    // words.
    ClearRessources();
    EXPECT_EQ(PeriodToString(D(2014, 5, 5), tmQuarter, tmfQuarterFull), QStringLiteral("2. "));
    EXPECT_EQ(PeriodToString(D(2014, 3, 3), tmWeek, tmfWeekYear), QStringLiteral("10. "));
}

TEST(TimeModeLabels, DefaultTimeFormat)
{
    // Indexed by the value of the mode, as in the loop below; a mode without a period gets
    // tmfNone.
    const TPMXTimeFormat expected[] = {tmfNone,     tmfHourStandard, tmfDayFull,  tmfWeekYear,
                                       tmfMonthMedium, tmfQuarterShort, tmfYearFull, tmfDecade};
    for (int tm = tmNone; tm <= tmDecade; ++tm)
        EXPECT_EQ(DefaultTimeFormat(TPMXTimeMode(tm)), expected[tm]);
    // The numbers behind these two formats are fixed here: a format inserted ahead of them in the
    // enum would shift them and fail the test.
    EXPECT_EQ(int(tmfWeekStartDay), 29);
    EXPECT_EQ(int(tmfDayShortDayNumber), 30);
}

} // namespace
