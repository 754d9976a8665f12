/*
 * Moves, compares, truncates and labels dates by calendar period. Steps of hours, days and weeks
 * are plain arithmetic on the day number, while steps of months and longer periods become a month
 * count for addMonths, which clamps the day and checks the year range. The helpers in the unnamed
 * namespace split a date into fields and join it again, and the free functions build on them
 * without keeping state. TPMXTimeModeObject holds one mode and passes it to the free function of
 * the same name; its next and previous period starts and its unit period are put together from its
 * own virtual methods.
 */
#include "pmxTimeMode.h"

#include "Conversions.h"
#include "pmxLocalization.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

using namespace tarveno;

// ---------------------------------------------------------------------------
// Shared definitions of pmxCalendar.

PMX_PUBLISHED(TPMXTimeModeObjectIntf, TPMXGanttObject,
              pmxProperty("TimeMode", &TPMXTimeModeObjectIntf::getTimeMode, &TPMXTimeModeObjectIntf::SetTimeMode)
                  .withEnumNames({"tmNone", "tmHour", "tmDay", "tmWeek", "tmMonth", "tmQuarter", "tmYear",
                                  "tmDecade"}))
PMX_PUBLISHED(IPMXDateException, TPMXGanttObject)
PMX_PUBLISHED(IPMXDateCategory, TPMXGanttObject)


// ---------------------------------------------------------------------------
// Date helpers. The day of a value is the day it decodes to (DateOf), so the
// weekday, the week start and the decoded fields always agree, also for
// values a fraction of a millisecond before midnight.

namespace {

struct TSplitDate {
    int year, month, day;
    double day0;      // the day at 00:00
    double timeOfDay; // date - day0 (may be a hair below 0 after rounding)
};

// The fields are decoded from day0, not from date, so that rounding near midnight cannot give
// fields of one day and a day0 of another.
TSplitDate splitDate(TDateTime date)
{
    TSplitDate s{};
    s.day0 = DateOf(date);
    DecodeDate(s.day0, s.year, s.month, s.day);
    s.timeOfDay = date - s.day0;
    return s;
}

// ISO weekday, Monday = 1 .. Sunday = 7, of a day number (0 = Saturday).
int isoWeekday(double day0)
{
    // The remainder lies in -6 .. 6, so adding 12 keeps the second operand of % positive for days
    // before the epoch too. Day 2 gives 14 % 7 = 0, Monday; day -1 gives 11 % 7 = 4, Friday.
    const long long d = Trunc(day0);
    // (d - 2) mod 7 without the subtraction, which overflows for the
    // smallest day a NaN or infinite date truncates to.
    const int w = int((d % 7 + 12) % 7);
    return w + 1;
}

// Before day 0 the fraction counts as a magnitude: -1.25 is day -1 at 06:00, not 18:00 of the day
// before. A plain sum would therefore run the clock backwards there, which is why negative days
// take the other branch.
TDateTime joinDate(int year, int month, int day, double timeOfDay)
{
    TDateTime d = EncodeDate(year, month, day);
    if (d >= 0)
        return d + timeOfDay;
    return ComposeDateTime(d, std::fabs(timeOfDay));
}

// Counts months from year 0, adds, and splits the sum again. 31 January 2023 plus 1 gives 24277,
// hence year 2023, month 2, and the day is cut to 28. The cut day is not remembered: going back
// one month from there ends on 28 January.
TDateTime addMonths(TDateTime date, long long months)
{
    TSplitDate s = splitDate(date);
    long long total = (long long)s.year * 12 + (s.month - 1) + months;
    // Division in C++ truncates toward zero, so negative totals need their own rounding down to
    // keep m in 1 .. 12: a total of -1 gives year -1 and month 12.
    long long y = total >= 0 ? total / 12 : -((-total + 11) / 12);
    int m = int(total - y * 12) + 1;
    // Must stay ahead of the narrowing to int below, since months can be far larger than an int
    // year count allows.
    if (y < 1 || y > 9999)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    int dim = DaysInAMonth(int(y), m);
    return joinDate(int(y), m, std::min(s.day, dim), s.timeOfDay);
}

bool isLeap(int y)
{
    return IsLeapYear(y);
}

// The table holds the days before each month of a common year, and the leap day is added from
// March on: 1 March 2024 is 59 + 1 + 1 = 61.
int dayOfYear(const TSplitDate &s)
{
    static const int cum[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int d = cum[s.month - 1] + s.day;
    if (s.month > 2 && isLeap(s.year))
        ++d;
    return d;
}

QString fmt(const char *pattern, TDateTime date)
{
    return FormatDateTime(QString::fromLatin1(pattern), date);
}

} // namespace

// 1 January 2021 is a Friday; the Thursday of its week is 31 December 2020, 365 days after 1
// January 2020, so the answer is 365 / 7 + 1 = 53, a week of 2020. The year itself is not
// returned, so a caller that shows it beside the week has to derive it separately.
int PMXWeekOfTheYear(TDateTime date)
{
    TSplitDate s = splitDate(date);
    // The Thursday of the date's week decides the year the week belongs to.
    double thursday = s.day0 - (isoWeekday(s.day0) - 1) + 3;
    int ty, tm, td;
    DecodeDate(thursday, ty, tm, td);
    double jan1 = EncodeDate(ty, 1, 1);
    return int((thursday - jan1) / 7) + 1;
}

// In March 2024 the 1st is a Friday, so offset is 4: Sunday the 3rd gives (2 + 4) / 7 + 1 = 1 and
// Monday the 4th gives (3 + 4) / 7 + 1 = 2.
int PMXWeekOfTheMonth(TDateTime date)
{
    TSplitDate s = splitDate(date);
    double first = EncodeDate(s.year, s.month, 1);
    int offset = isoWeekday(first) - 1; // days of the first week before the 1st
    return (s.day - 1 + offset) / 7 + 1;
}

TDateTime Add(TDateTime date, int N, TPMXTimeMode TM)
{
    switch (TM) {
    case tmHour:
        return date + double((long long)N) / 24.0;
    case tmDay:
        return date + N;
    case tmWeek:
        // The factor is a double so that a large N cannot overflow int.
        return date + 7.0 * N;
    case tmMonth:
        return addMonths(date, N);
    case tmQuarter:
        // Widened before multiplying, as in the two cases below: an N near the limits of int,
        // which RealAdd can pass, reaches addMonths intact and is rejected there by the year
        // check.
        return addMonths(date, (long long)PMX_MONTHS_PER_QUARTER * N);
    case tmYear:
        return addMonths(date, 12LL * N);
    case tmDecade:
        return addMonths(date, 12LL * PMX_YEARS_PER_DECADE * N);
    default:
        return date;
    }
}

TDateTime Next(TDateTime date, TPMXTimeMode TM)
{
    return Add(date, 1, TM);
}

TDateTime Prev(TDateTime date, TPMXTimeMode TM)
{
    return Add(date, -1, TM);
}

// The fraction is scaled by the real length of the period starting at d. In month mode 1 January
// 2023 plus 1.5 goes to 1 February and then adds half of 28 days, giving 15 February. A negative R
// truncates toward zero and leaves a negative fraction, still measured by the period that follows
// d. NaN and infinity leave the date where it is.
TDateTime RealAdd(TDateTime date, double R, TPMXTimeMode TM)
{
    // Beyond the range of int no period count names a valid date anyway.
    double n = std::isfinite(R) ? std::clamp(std::trunc(R), double(INT_MIN), double(INT_MAX)) : 0.0;
    double f = std::isfinite(R) ? R - std::trunc(R) : 0.0;
    TDateTime d = Add(date, int(n), TM);
    TDateTime nx = Next(d, TM);
    return d + f * (nx - d);
}

int Diff(TDateTime date1, TDateTime date2, TPMXTimeMode TM)
{
    switch (TM) {
    case tmHour:
        return int(Round((date1 - date2) * 24.0));
    case tmDay:
        // The tolerance moves an exact half day off the tie: 0.5 becomes 0.50001 and counts as 1,
        // while -0.5 becomes -0.49999 and counts as 0.
        return int(Round(date1 - date2 + 0.00001));
    case tmWeek:
        // Rounds to days first and then drops the incomplete week, so 13 days are 1 week.
        return int(Round(date1 - date2 + 0.00001)) / 7;
    case tmMonth: {
        TSplitDate a = splitDate(date1), b = splitDate(date2);
        int r = (a.year - b.year) * 12 + (a.month - b.month);
        // The last month counts only once its day and time are reached: from 20 January to 15
        // February the fields differ by 1, but the result is 0. This does not undo a clamped Add:
        // 31 January 2023 plus one month is 28 February, and Diff between the two is 0.
        if (a.day < b.day || (a.day == b.day && a.timeOfDay < b.timeOfDay))
            --r;
        return r;
    }
    case tmQuarter:
        return Diff(date1, date2, tmMonth) / PMX_MONTHS_PER_QUARTER;
    case tmYear: {
        TSplitDate a = splitDate(date1), b = splitDate(date2);
        int r = a.year - b.year;
        if (a.month < b.month || (a.month == b.month && a.day < b.day) ||
            (a.month == b.month && a.day == b.day && a.timeOfDay < b.timeOfDay))
            --r;
        return r;
    }
    case tmDecade:
        return Diff(date1, date2, tmYear) / PMX_YEARS_PER_DECADE;
    default:
        return 0;
    }
}

// Works on the magnitude and restores the sign at the end. The unit lengths are averages, so a
// 31-day month counts as 31 / 30.4375, about 1.018, and RealAdd with this result need not return
// to the same date.
double RealDiff(TDateTime date1, TDateTime date2, TPMXTimeMode TM)
{
    double days = std::fabs(date1 - date2);
    double r;
    switch (TM) {
    case tmHour: r = days * 24.0; break;
    case tmDay: r = days; break;
    case tmWeek: r = days / 7.0; break;
    case tmMonth: r = days / 30.4375; break;
    case tmQuarter: r = days / 30.4375 / PMX_MONTHS_PER_QUARTER; break;
    case tmYear: r = days / 365.25; break;
    case tmDecade: r = days / 365.25 / PMX_YEARS_PER_DECADE; break;
    default: return 0.0;
    }
    return date1 < date2 ? -r : r;
}

TDateTime StartOfPeriod(TDateTime date, TPMXTimeMode TM)
{
    switch (TM) {
    case tmDay:
        return DateOf(date);
    case tmWeek: {
        double d = DateOf(date);
        // Goes back to Monday, which is the day itself when the weekday is 1.
        return d - (isoWeekday(d) - 1);
    }
    case tmMonth: {
        TSplitDate s = splitDate(date);
        return EncodeDate(s.year, s.month, 1);
    }
    case tmQuarter: {
        TSplitDate s = splitDate(date);
        // Starts from the 1st so that addMonths has no day to clamp. August has (8 - 1) % 3 = 1
        // and goes back one month to July.
        return addMonths(EncodeDate(s.year, s.month, 1), -((s.month - 1) % PMX_MONTHS_PER_QUARTER));
    }
    case tmYear: {
        TSplitDate s = splitDate(date);
        return EncodeDate(s.year, 1, 1);
    }
    case tmDecade: {
        TSplitDate s = splitDate(date);
        // Goes back to the year divisible by ten, 2024 to 2020. Years 1 to 9 would land in year 0,
        // which addMonths rejects with EConvertError.
        return addMonths(EncodeDate(s.year, 1, 1), -12LL * (s.year % PMX_YEARS_PER_DECADE));
    }
    default:
        return date;
    }
}

int Day(TDateTime date, TPMXTimeMode TM)
{
    switch (TM) {
    case tmWeek:
        return isoWeekday(DateOf(date));
    case tmMonth:
    case tmQuarter:
        return splitDate(date).day;
    case tmYear:
    case tmDecade: {
        TSplitDate s = splitDate(date);
        int d = dayOfYear(s);
        // In a leap year 29 February keeps 60 and 1 March moves from 61 to 62, so 61 is left out
        // and 31 December is 367. The tmfDayOfYear label uses dayOfYear directly and shows 61 for
        // that 1 March.
        if (isLeap(s.year) && d > 60)
            ++d;
        return d;
    }
    default:
        return 0;
    }
}

std::uint16_t DaysIn(TPMXTimeMode TM)
{
    switch (TM) {
    case tmDay: return 1;
    case tmWeek: return 7;
    case tmMonth: return 30;
    case tmQuarter: return 30 * PMX_MONTHS_PER_QUARTER;
    case tmYear: return 365;
    case tmDecade: return 365 * PMX_YEARS_PER_DECADE;
    default: return 0;
    }
}

// In week mode from 6 to 2 the span wraps: 7 - 6 + 2 = 3.
std::uint16_t DayRange(std::uint16_t first, std::uint16_t last, TPMXTimeMode TM)
{
    if (last >= first)
        return std::uint16_t(last - first);
    // Computed in int because it can fall below 0, for instance in hour mode, where DaysIn is 0;
    // such spans become 0 instead of wrapping to a large unsigned number.
    int r = int(DaysIn(TM)) - int(first) + int(last);
    return std::uint16_t(std::max(0, r));
}

std::uint16_t DayMonthInYear(std::uint16_t day, std::uint16_t month)
{
    static const int cum[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Keeps the table index valid: month 0 counts as January and 13 as December. The day is added
    // unchecked.
    int m = std::clamp(int(month), 1, 12);
    return std::uint16_t(cum[m - 1] + day);
}

// Each mode's default has to be a format that PeriodToString accepts for that mode, otherwise the
// label comes out empty.
TPMXTimeFormat DefaultTimeFormat(TPMXTimeMode TM)
{
    switch (TM) {
    case tmHour: return tmfHourStandard;
    case tmDay: return tmfDayFull;
    case tmWeek: return tmfWeekYear;
    case tmMonth: return tmfMonthMedium;
    case tmQuarter: return tmfQuarterShort;
    case tmYear: return tmfYearFull;
    case tmDecade: return tmfDecade;
    default: return tmfNone;
    }
}

// The mode is chosen first and the format within it, so a new format needs a case under each mode
// that is to accept it.
QString PeriodToString(TDateTime date, TPMXTimeMode TM, TPMXTimeFormat TimeFormat)
{
    const QString calendarWeek = GetRessourceValue(QStringLiteral("df_calendarweekstring"));
    const QString monthWeek = GetRessourceValue(QStringLiteral("df_monthweekstring"));
    const QString quarterLong = GetRessourceValue(QStringLiteral("df_quarterlongstring"));
    const QString quarterShort = GetRessourceValue(QStringLiteral("df_quartershortstring"));
    const QString point = QStringLiteral(". ");

    switch (TM) {
    case tmHour:
        switch (TimeFormat) {
        case tmfHourStandard: return fmt("h", date);
        case tmfHourAMPM: return fmt("h AM/PM", date);
        // The minutes are a literal, so 14:35 is labelled 14:00, the hour that holds it.
        case tmfHourTime: return fmt("hh:", date) + QStringLiteral("00");
        default: return QString();
        }
    case tmDay:
        switch (TimeFormat) {
        case tmfDayFull: return fmt("dddd", date);
        case tmfDayShort: return fmt("ddd", date).left(1);
        case tmfDayOfYear: return QString::number(dayOfYear(splitDate(date)));
        case tmfDayOfMonth: return fmt("d", date);
        case tmfDayOfWeek: return QString::number(isoWeekday(DateOf(date)));
        case tmfDayShortDayNumber: return fmt("ddd", date).left(2) + QLatin1Char(' ') + fmt("d", date);
        default: return QString();
        }
    case tmWeek:
        switch (TimeFormat) {
        case tmfWeekYear: return QString::number(PMXWeekOfTheYear(date)) + point + calendarWeek;
        case tmfWeekYearNr: return QString::number(PMXWeekOfTheYear(date));
        case tmfWeekMonth: return QString::number(PMXWeekOfTheMonth(date)) + point + monthWeek;
        case tmfWeekMonthNr: return QString::number(PMXWeekOfTheMonth(date));
        case tmfWeekStartDay: return DateToStr(StartOfPeriod(date, tmWeek));
        default: return QString();
        }
    case tmMonth:
        switch (TimeFormat) {
        case tmfMonthFull: return fmt("mmmm", date);
        case tmfMonthMedium: return fmt("mmm", date);
        case tmfMonthShort: return fmt("mmm", date).left(1);
        case tmfMonthFullYear: return fmt("mmmm yyyy", date);
        case tmfMonthMediumYear: return fmt("mmm yyyy", date);
        case tmfMonthShortYear: return fmt("mmm", date).left(1) + fmt("yyyy", date);
        case tmfMonthNumber: return fmt("m", date);
        case tmfMonthNumberYear: return fmt("m yyyy", date);
        default: return QString();
        }
    case tmQuarter: {
        // Months 1 .. 12 give quarters 1 .. 4, August (8 - 1) / 3 + 1 = 3, which also bounds the
        // index into roman below.
        const QString q = QString::number((splitDate(date).month - 1) / PMX_MONTHS_PER_QUARTER + 1);
        switch (TimeFormat) {
        case tmfQuarterFull: return q + point + quarterLong;
        case tmfQuarterShort: return q + point + quarterShort;
        case tmfQuarterFullYear: return q + point + quarterLong + QLatin1Char(' ') + fmt("yyyy", date);
        case tmfQuarterShortYear: return q + point + quarterShort + QLatin1Char(' ') + fmt("yyyy", date);
        case tmfQuarterRoman: {
            static const char *roman[4] = {"I", "II", "III", "IV"};
            return QString::fromLatin1(roman[q.toInt() - 1]);
        }
        // Quarter mode also accepts the two plain year formats.
        case tmfYearFull: return fmt("yyyy", date);
        case tmfYearShort: return fmt("yy", date);
        default: return QString();
        }
    }
    case tmYear:
        switch (TimeFormat) {
        case tmfYearFull: return fmt("yyyy", date);
        case tmfYearShort: return fmt("yy", date);
        default: return QString();
        }
    case tmDecade:
        if (TimeFormat == tmfDecade) {
            // Three digits of the year name the decade: 2024 gives 202 and, ten years on, 203,
            // joined to 2020-2030. The second number is the start of the next decade.
            const QString from = fmt("yyyy", date).left(3);
            const QString to = fmt("yyyy", Add(date, PMX_YEARS_PER_DECADE, tmYear)).left(3);
            return from + QStringLiteral("0-") + to + QLatin1Char('0');
        }
        return QString();
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------
// TPMXTimeModeObject

PMX_PUBLISHED(TPMXTimeModeObject, TPMXTimeModeObjectIntf)

TPMXTimeModeObject::TPMXTimeModeObject() = default;

TPMXTimeMode TPMXTimeModeObject::getTimeMode() const
{
    return FTimeMode;
}

// Stores the value unchecked; a mode without a case in the functions above falls to their default
// branches.
void TPMXTimeModeObject::SetTimeMode(TPMXTimeMode TM)
{
    FTimeMode = TM;
}

// The leading :: is needed here and in the methods below, because the member of the same name
// hides the free function.
TDateTime TPMXTimeModeObject::Next(TDateTime date) const
{
    return ::Next(date, FTimeMode);
}

TDateTime TPMXTimeModeObject::Prev(TDateTime date) const
{
    return ::Prev(date, FTimeMode);
}

TDateTime TPMXTimeModeObject::Add(TDateTime date, int N) const
{
    return ::Add(date, N, FTimeMode);
}

// The free function steps with the free Add and Next, so a descendant's overrides of those methods
// have no effect here; an overridden getTimeMode has.
TDateTime TPMXTimeModeObject::RealAdd(TDateTime date, double R) const
{
    return ::RealAdd(date, R, getTimeMode());
}

int TPMXTimeModeObject::Diff(TDateTime date1, TDateTime date2) const
{
    return ::Diff(date1, date2, FTimeMode);
}

double TPMXTimeModeObject::RealDiff(TDateTime date1, TDateTime date2) const
{
    return ::RealDiff(date1, date2, FTimeMode);
}

TDateTime TPMXTimeModeObject::StartOfPeriod(TDateTime date) const
{
    return ::StartOfPeriod(date, FTimeMode);
}

// A date already on a period start is returned as it is, so repeated calls do not advance; use
// Next to step on. In hour mode StartOfPeriod changes nothing, so each date counts as a start. The
// month clamp matters here: 31 January 2023 goes to 28 February and then to 1 February, without
// skipping a month.
TDateTime TPMXTimeModeObject::StartOfNextPeriod(TDateTime date) const
{
    if (StartOfPeriod(date) == date)
        return date;
    return StartOfPeriod(Add(date, 1));
}

// For a date inside a period the result is the start of the period before it: in month mode 15
// March gives 1 February, while 1 March gives itself.
TDateTime TPMXTimeModeObject::StartOfPreviousPeriod(TDateTime date) const
{
    if (StartOfPeriod(date) == date)
        return date;
    return StartOfPeriod(Add(date, -1));
}

QString TPMXTimeModeObject::PeriodToString(TDateTime date, TPMXTimeFormat TimeFormat) const
{
    return ::PeriodToString(date, FTimeMode, TimeFormat);
}

// Measures the period that starts at day 0, 30 December 1899, so the result is a length in days: 1
// in day mode, 1/24 in hour mode, 31 in month mode.
TDateTime TPMXTimeModeObject::getUnitPeriod() const
{
    return Next(0.0);
}
