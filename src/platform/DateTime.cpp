/*
 * Converts between day-number doubles and calendar dates and times, and tells the current time.
 * Decoding rounds a value to whole milliseconds, splits it into day number and milliseconds of the
 * day, and does the calendar work in integers counted from 1970. Encoding checks the ranges first
 * and then goes the opposite way. The current time comes from a replaceable clock function, or
 * from the system's local time when none is set. That function is the state shared between calls,
 * and a mutex guards it.
 */
#include "DateTime.h"

#include "DateTimeSupport.h"
#include "Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace tarveno {

namespace {

// Integer twin of MSecsPerDay, for exact division and remainder.
constexpr long long MSecsPerDayInt = 86400000LL;
// Day numbers of 1 January 1 and 31 December 9999.
constexpr long long MinDayNumber = -693593;
constexpr long long MaxDayNumber = 2958465;
// Days from 1 January 1970 to day 0 (30 December 1899).
constexpr long long EpochOffset = -25569;

// Day count since 1 January 1970 of a proleptic Gregorian date (eras of 400
// years, each 146097 days, with March as the first month so that the leap
// day ends a year).
long long daysFromCivil(long long y, int m, int d)
{
    // January and February belong to the year that began the March before. Traced for 30 December
    // 1899: era 4, yoe 299, doy 304, doe 109511, so 584388 + 109511 - 719468 = -25569, which is
    // EpochOffset.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero; the shift by 399 makes it round down for negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Five months from March on have 153 days, so this gives the days before the month: for April
    // (153 + 2) / 5 = 31.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil.
void civilFromDays(long long z, int &year, int &month, int &day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // The corrections take out the leap days, so that the last day of a leap year doesn't spill
    // into the next: doe 146096, the last of an era, gives 399 and not 400.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// The value rounded to whole milliseconds, split into the day number (the
// integer part, toward zero) and the milliseconds of the day (taken from
// the absolute value). False for NaN, infinity and values far outside the
// valid dates.
bool splitValue(TDateTime dt, long long &dayNumber, long long &msOfDay)
{
    if (!std::isfinite(dt))
        return false;
    // Rounding comes before the split, so a time just short of midnight carries into the day as
    // well.
    const double ms = std::nearbyint(dt * MSecsPerDay);
    if (std::fabs(ms) > 1e15) // beyond year 9999 either way, and exact in a double
        return false;
    const long long total = static_cast<long long>(ms);
    // -1.25 is -108000000 ms: the quotient is -1, and the remainder of the absolute value is
    // 21600000, or 06:00.
    dayNumber = total / MSecsPerDayInt;
    msOfDay = std::llabs(total) % MSecsPerDayInt;
    return true;
}

// Hold this while touching clockFunction. Both are local statics, created on first use, so they
// also work during the start-up of other static objects.
std::mutex &clockMutex()
{
    static std::mutex m;
    return m;
}

std::function<TDateTime()> &clockFunction()
{
    static std::function<TDateTime()> f;
    return f;
}

// The date and the time come from one reading, so midnight can't fall between them.
TDateTime systemNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    return double(days) + now.time().msecsSinceStartOfDay() / MSecsPerDay;
}

} // namespace

namespace pmxdatetime {

// A value that splitValue refuses gives a default Parts. A finite day outside the years 1 to 9999
// leaves the date fields at their defaults but still gets its time.
Parts decodeParts(TDateTime dt)
{
    Parts p;
    long long dayNumber = 0;
    long long ms = 0;
    if (!splitValue(dt, dayNumber, ms))
        return p;
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    if (dayNumber >= MinDayNumber && dayNumber <= MaxDayNumber) {
        civilFromDays(dayNumber + EpochOffset, p.year, p.month, p.day);
        // Day 0 was a Saturday: 13 % 7 + 1 = 7. Adding 13 also keeps the sum positive for negative
        // days, whose remainder goes down to -6; day -1 gives 6, Friday.
        p.dayOfWeek = int(((dayNumber % 7) + 13) % 7) + 1;
    }
    return p;
}

} // namespace pmxdatetime

using pmxdatetime::decodeParts;
using pmxdatetime::Parts;

// ---- Encoding and decoding ------------------------------------------------

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    // EpochOffset is negative, so subtracting it adds: 1 January 1970 becomes 25569. A refused
    // date leaves `result` untouched.
    result = double(daysFromCivil(year, month, day) - EpochOffset);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // The sum is a whole number of milliseconds, so only the division rounds: 6:00 is 21600000 /
    // 86400000 = 0.25.
    result = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode (%1-%2-%3)")
                                .arg(year).arg(month).arg(day));
    return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode (%1:%2:%3.%4)")
                                .arg(hour).arg(min).arg(sec).arg(msec));
    return result;
}

void DecodeDate(TDateTime dt, int &year, int &month, int &day)
{
    const Parts p = decodeParts(dt);
    year = p.year;
    month = p.month;
    day = p.day;
}

void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec)
{
    const Parts p = decodeParts(dt);
    hour = p.hour;
    min = p.minute;
    sec = p.second;
    msec = p.msec;
}

void DecodeDateTime(TDateTime dt, int &year, int &month, int &day, int &hour, int &min, int &sec, int &msec)
{
    const Parts p = decodeParts(dt);
    year = p.year;
    month = p.month;
    day = p.day;
    hour = p.hour;
    min = p.minute;
    sec = p.second;
    msec = p.msec;
}

// Has no limit to the valid dates, unlike decodeParts: a finite day outside them that splitValue
// accepts still gets its weekday.
int DayOfWeek(TDateTime dt)
{
    long long dayNumber = 0;
    long long ms = 0;
    if (!splitValue(dt, dayNumber, ms))
        return 0;
    return int(((dayNumber % 7) + 13) % 7) + 1;
}

TDateTime DateOf(TDateTime dt)
{
    long long dayNumber = 0;
    long long ms = 0;
    if (!splitValue(dt, dayNumber, ms))
        return std::trunc(dt);
    return double(dayNumber);
}

TDateTime TimeOf(TDateTime dt)
{
    long long dayNumber = 0;
    long long ms = 0;
    if (!splitValue(dt, dayNumber, ms))
        return dt - std::trunc(dt);
    const double time = double(ms) / MSecsPerDay;
    // splitValue gives the milliseconds without a sign, so it is put back here.
    return dt < 0 ? -time : time;
}

// `date` must be a whole day number. The sign of `time` is ignored, so the negative result of
// TimeOf fits: -1 and -0.25 give -1.25.
TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    return date < 0 ? date - std::fabs(time) : date + std::fabs(time);
}

// ---- Clock ----------------------------------------------------------------

TDateTime Now()
{
    std::function<TDateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        // The function is copied under the lock and called after it. A clock that itself calls
        // SetClock would otherwise deadlock, and a replacement from another thread can't destroy
        // the copy in use.
        clock = clockFunction();
    }
    return clock ? clock() : systemNow();
}

// Date and Time each read the clock. Where the two must match, call Now once and split it with
// DateOf and TimeOf.
TDateTime Date()
{
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

// A call of Now that has already taken its copy finishes with the old clock.
void SetClock(std::function<TDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    clockFunction() = std::move(clock);
}

} // namespace tarveno
