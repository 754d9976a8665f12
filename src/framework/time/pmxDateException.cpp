/*
 * Answers, for each kind of calendar exception, whether a date falls inside it and which stretch
 * of time lies next or before, with dates and durations counted in days. The weekday kinds step
 * from the ISO weekday, a fixed range is cut at the asked date, and a recurring one first finds a
 * raw occurrence by period arithmetic (nextRaw, prevRaw) and then a part of it that is free for
 * the row. The row's blocked days come through blockedDaysFor, from the calendar that holds the
 * exception. The ranged kinds set themselves up through initRange, and loading goes through their
 * public constructors, so derived fields are worked out again.
 */
#include "pmxDateException.h"

#include "Conversions.h"
#include "pmxCalendarSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace tarveno;

using namespace pmxcalendar;

namespace {

// ISO weekday of the day a value decodes to (Monday 1 .. Sunday 7).
int isoWeekdayOf(double date)
{
    // Day 0 is a Saturday: (0 + 12) % 7 + 1 = 6. Day 2 gives 14 % 7 + 1 = 1, a Monday. The 12 also
    // lifts negative remainders above zero, so day -1 gives 11 % 7 + 1 = 5, a Friday.
    const long long d = Trunc(DateOf(date));
    // (d - 2) mod 7 without the subtraction, which overflows for the
    // smallest day a NaN or infinite date truncates to.
    return int((d % 7 + 12) % 7) + 1;
}

} // namespace

PMX_PUBLISHED(TPMXDateException, IPMXDateException)
PMX_PUBLISHED(TPMXWeekend, TPMXDateException)
PMX_PUBLISHED(TPMXSingleWeekday, TPMXWeekend)
PMX_PUBLISHED(TPMXSaturday, TPMXSingleWeekday)
PMX_PUBLISHED(TPMXSunday, TPMXSingleWeekday)
PMX_PUBLISHED(TPMXFixedDateException, TPMXDateException)
PMX_PUBLISHED(TPMXRecurringDateException, TPMXFixedDateException)

PMX_DEFINE_PERSISTENCE(TPMXFixedDateExceptionPersistence)
PMX_DEFINE_PERSISTENCE(TPMXRecurringDateExceptionPersistence)

TPMXDateException::TPMXDateException(const QString &Name)
    : FName(Name)
{
}

void TPMXDateException::setName(const QString &Name)
{
    FName = Name;
}

// Leaves Start and Duration untouched, so a caller must look at the result before using them.
bool TPMXDateException::findNextOccurence(TDateTime, TDateTime &, TDateTime &, int)
{
    return false;
}

bool TPMXDateException::findPreviousOccurence(TDateTime, TDateTime &, TDateTime &, int)
{
    return false;
}

// Looks the calendar up through the parent on each call, so nothing here goes stale when the
// exception changes calendars. A null result means that no day is blocked for the row, which lets
// the searches skip the day tests altogether.
const IPMXRowBlockedDays *TPMXDateException::blockedDaysFor(int row)
{
    if (row == -1)
        return nullptr;
    TPMXDocumentCalendar *cal = calendarOf(getParent());
    if (!cal)
        return nullptr;
    const IPMXRowBlockedDays *src = cal->blockedDays();
    if (!src || !src->rowHasBlockedDays(row))
        return nullptr;
    return src;
}

bool TPMXDateException::rowBlocked(int row, TDateTime date)
{
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    return src && src->isRowBlocked(row, date);
}

// ---- Weekend ---------------------------------------------------------------

TPMXWeekend::TPMXWeekend(const QString &Name)
    : TPMXDateException(Name)
{
}

// The single weekdays inherit this too, so their names also come from the constructor alone.
void TPMXWeekend::setName(const QString &)
{
}

bool TPMXWeekend::Matches(TDateTime Date, int, TPMXTimeMode TM)
{
    // At week scale and coarser a cell holds more than the weekend, so it does not match there.
    // The searches pass tmNone to test the date alone.
    if (TM >= tmWeek)
        return false;
    return isoWeekdayOf(Date) >= 6;
}

// Gives the weekend of Date's own week, or what is left of it when Date already lies inside. From
// Sunday noon, monday + 6.5, the start is first monday + 5, the duration 2 - 1.5 = 0.5, and the
// start then moves to Date.
bool TPMXWeekend::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    const double monday = ::StartOfPeriod(Date, tmWeek);
    Start = monday + 7 - 2;
    Duration = 2;
    if (TPMXWeekend::Matches(Date, row, tmNone)) {
        // Has to come before Start is overwritten, because it measures how much of the weekend has
        // passed since Saturday.
        Duration = 2 - (Date - Start);
        Start = Date;
    }
    Q_ASSERT(Duration > 0);
    return true;
}

// Outside a weekend the last one ended on this week's Monday at midnight. Inside one, the part
// already passed is returned: Sunday noon is 0.5 before the next Monday, so the duration is 2 -
// 0.5 = 1.5 and the finish is Date.
bool TPMXWeekend::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    const double monday = ::StartOfPeriod(Date, tmWeek);
    Finish = monday;
    Duration = 2;
    if (TPMXWeekend::Matches(Date, row, tmNone)) {
        double a = 2 - ((monday + 7) - Date);
        // Zero means Date is exactly the start of Saturday. Nothing of this weekend has passed, so
        // the whole previous weekend stands.
        if (a != 0) {
            Duration = a;
            Finish = Date;
        }
    }
    Q_ASSERT(Duration > 0 && Finish <= Date + kEps);
    return true;
}

// ---- Saturday / Sunday -----------------------------------------------------

TPMXSingleWeekday::TPMXSingleWeekday(int isoWeekday, const QString &Name)
    : TPMXWeekend(Name), FWeekday(isoWeekday)
{
}

bool TPMXSingleWeekday::Matches(TDateTime Date, int row, TPMXTimeMode TM)
{
    if (TM >= tmWeek)
        return false;
    // The weekday is compared first, so the calendar is only asked about blocked days on the right
    // weekday.
    return isoWeekdayOf(Date) == FWeekday && !rowBlocked(row, Date);
}

bool TPMXSingleWeekday::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    const double day = DateOf(Date);
    const int wd = isoWeekdayOf(Date);
    // Days forward to the weekday, 0 to 6. From Sunday (7) to Saturday (6) the difference is -1,
    // and (-1 + 7) % 7 = 6 days ahead.
    double occ = day + ((FWeekday - wd) % 7 + 7) % 7;
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    // Skip blocked occurrences a week at a time (bounded by the blocked days).
    for (int guard = 0; src && src->isRowBlocked(row, occ) && guard < 100000; ++guard)
        occ += 7;
    // Still today: only the rest of the day counts, so at noon the duration is 0.5. If the weekday
    // lies ahead, or today was blocked and skipped, the occurrence is a whole day.
    if (occ == day) {
        Start = std::max(Date, day);
        Duration = day + 1 - Start;
    } else {
        Start = occ;
        Duration = 1;
    }
    Q_ASSERT(Duration > 0 && Duration <= 1 && Date <= Start);
    return true;
}

// Finish is the end of the found stretch, not its day. Today counts only when it is the weekday,
// some of it has passed and the row does not block it; otherwise the search steps back over whole
// days.
bool TPMXSingleWeekday::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    const double day = DateOf(Date);
    const int wd = isoWeekdayOf(Date);
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    if (wd == FWeekday && Date > day && !(src && src->isRowBlocked(row, day))) {
        Finish = Date;
        Duration = std::min(1.0, Date - day);
    } else {
        int back = ((wd - FWeekday) % 7 + 7) % 7;
        // The weekday is today, but it is blocked or Date is its midnight, so the search starts a
        // week earlier. Without this it would return today as a whole day and a finish after Date.
        if (back == 0)
            back = 7;
        double occ = day - back;
        for (int guard = 0; src && src->isRowBlocked(row, occ) && guard < 100000; ++guard)
            occ -= 7;
        // The occurrence ends at the midnight after its day. From a Monday back to Saturday is 2
        // days, and the finish is then Sunday 0:00.
        Finish = occ + 1;
        Duration = 1;
    }
    Q_ASSERT(Duration > 0 && Duration <= 1 && Finish <= Date + kEps);
    return true;
}

TPMXSaturday::TPMXSaturday(const QString &Name)
    : TPMXSingleWeekday(6, Name)
{
}

bool TPMXSaturday::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    bool r = TPMXSingleWeekday::findNextOccurence(Date, Start, Duration, row);
    // Logged after the search, so the line shows the date asked for, the start found and the
    // duration in days.
    calendarLog(QStringLiteral("SatFNO: ") + DateTimeToStr(Date) + QLatin1Char(' ') + DateTimeToStr(Start) +
                QLatin1Char(' ') + FloatToStr(Duration));
    return r;
}

bool TPMXSaturday::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    bool r = TPMXSingleWeekday::findPreviousOccurence(Date, Finish, Duration, row);
    // Here the second date is the finish, not the start.
    calendarLog(QStringLiteral("SatFPO: ") + DateTimeToStr(Date) + QLatin1Char(' ') + DateTimeToStr(Finish) +
                QLatin1Char(' ') + FloatToStr(Duration));
    return r;
}

TPMXSunday::TPMXSunday(const QString &Name)
    : TPMXSingleWeekday(7, Name)
{
}

// ---- Fixed range -------------------------------------------------------------

TPMXFixedDateException::TPMXFixedDateException(TDateTime DateFrom, TDateTime DateTo, const QString &Name)
    : TPMXDateException(Name)
{
    initRange(DateFrom, DateTo, Name);
}

TPMXFixedDateException::TPMXFixedDateException(TDateTime DateFrom, const QString &Name)
    : TPMXDateException(Name)
{
    initRange(DateFrom, ::Next(DateFrom, tmDay), Name);
}

// Shared by the fixed and the recurring constructors. It may overwrite the name and sets
// VisibleTimeMode from the length of the range; the recurring constructor replaces that mode
// afterwards with one based on a single occurrence.
void TPMXFixedDateException::initRange(TDateTime DateFrom, TDateTime DateTo, const QString &Name)
{
    FName = Name;
    // The message is built before the swap, so it shows the dates as they were given.
    if (dtLess(DateTo, DateFrom)) {
        calendarLog(QStringLiteral("Fixed date exception \"%1\": end %2 lies before start %3, swapped")
                        .arg(Name, DateTimeToStr(DateTo), DateTimeToStr(DateFrom)));
        std::swap(DateFrom, DateTo);
    }
    FDateFrom = DateFrom;
    FDateTo = DateTo;
    VisibleTimeMode = tmHour;
    // Climbs to the next coarser mode as long as the range still spans at least one unit of it by
    // Diff, and stops at tmYear. A range with a non-zero difference in days but none in weeks ends
    // at tmDay.
    while (VisibleTimeMode != tmYear &&
           ::Diff(FDateTo, FDateFrom, TPMXTimeMode(int(VisibleTimeMode) + 1)) != 0)
        VisibleTimeMode = TPMXTimeMode(int(VisibleTimeMode) + 1);
    pmxCalendarChanged(this);
}

bool TPMXFixedDateException::canOccur() const
{
    // Because dtLess has a tolerance, a range shorter than one millisecond counts as empty.
    return dtLess(FDateFrom, FDateTo);
}

bool TPMXFixedDateException::visibleAndInRange(TDateTime Date, TPMXTimeMode TM) const
{
    // An exception shows at its own scale, and a month-sized one also at year scale. tmNone and
    // tmHour are accepted for any size, so there the date alone decides.
    const bool visible = TM == VisibleTimeMode || (TM == tmYear && VisibleTimeMode == tmMonth) || TM == tmNone ||
                         TM == tmHour;
    return visible && dtLessEq(FDateFrom, Date) && dtLess(Date, FDateTo);
}

bool TPMXFixedDateException::Matches(TDateTime Date, int row, TPMXTimeMode TM)
{
    return visibleAndInRange(Date, TM) && !rowBlocked(row, Date);
}

// Walks from midnight to midnight, since blocking is tested per day, but keeps a fraction at
// either end. With lo 10.5, hi 14 and days 10 and 12 blocked, t moves to 11, u stops at 12, and
// the result is [11, 12). Only this first part is returned; later free parts need another call
// with a later lo.
bool TPMXFixedDateException::firstFree(TDateTime lo, TDateTime hi, int row, TDateTime &a, TDateTime &b)
{
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    if (!src) {
        a = lo;
        b = hi;
        return hi > lo;
    }
    // Day by day; far from the valid dates a day no longer changes a value,
    // and the walk ends there.
    double t = lo;
    while (t < hi) {
        const double next = std::floor(t) + 1;
        if (src->isRowBlocked(row, t)) {
            if (!(next > t))
                return false;
            t = next;
            continue;
        }
        a = t;
        double u = t;
        while (u < hi && !src->isRowBlocked(row, u)) {
            const double n = std::floor(u) + 1;
            // At this size adding a day no longer moves u, so the rest up to hi is taken as free
            // instead of looping forever.
            if (!(n > u)) {
                u = hi;
                break;
            }
            u = n;
        }
        // The step to the next midnight can pass hi: with hi 12.5 and day 12 free, u reaches 13.
        b = std::min(u, hi);
        return b > a;
    }
    return false;
}

// The mirror of firstFree, walking back from hi. With lo 10, hi 12.5 and only day 12 blocked, t
// drops to 12, day 11 and day 10 are free, and the result is [10, 12).
bool TPMXFixedDateException::lastFree(TDateTime lo, TDateTime hi, int row, TDateTime &a, TDateTime &b)
{
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    if (!src) {
        a = lo;
        b = hi;
        return hi > lo;
    }
    double t = hi;
    while (t > lo) {
        // The end is exclusive, so 12.0 belongs to day 11 while 12.5 belongs to day 12. Using
        // floor would test the wrong day at midnight.
        const double day = std::ceil(t) - 1; // the day of the instant just before t
        if (src->isRowBlocked(row, day)) {
            if (!(day < t))
                return false;
            t = day;
            continue;
        }
        b = t;
        double u = t;
        while (u > lo) {
            const double d = std::ceil(u) - 1;
            if (src->isRowBlocked(row, d))
                break;
            if (!(d < u)) {
                u = lo;
                break;
            }
            u = d;
        }
        // The last step back lands on a midnight, which can lie before lo: with lo 10.5 and day 10
        // free, u reaches 10.
        a = std::max(u, lo);
        return b > a;
    }
    return false;
}

// When Date lies inside the range, what remains of it is the occurrence: for [10, 14) asked at
// 12.25 without blocked days, the start is 12.25 and the duration 1.75. Start and Duration are
// written only on success.
bool TPMXFixedDateException::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    if (!canOccur() || dtLessEq(FDateTo, Date))
        return false;
    const double lo = dtLessEq(FDateFrom, Date) ? Date : FDateFrom;
    double a, b;
    // The row's blocked days are tested on the days of the occurrence itself.
    if (!firstFree(lo, FDateTo, row, a, b))
        return false;
    Start = a;
    Duration = b - a;
    return true;
}

bool TPMXFixedDateException::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    if (!canOccur() || dtLessEq(Date, FDateFrom))
        return false;
    // Only time before Date counts, so a range still running is cut at Date.
    const double hi = dtLess(Date, FDateTo) ? Date : FDateTo;
    double a, b;
    if (!lastFree(FDateFrom, hi, row, a, b))
        return false;
    Finish = b;
    Duration = b - a;
    Q_ASSERT(Duration > 0 && Finish <= Date + kEps);
    return true;
}

// VisibleTimeMode is not written, because the constructor derives it from the dates on loading.
void TPMXFixedDateException::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXFixedDateExceptionPersistence::typeId());
    ds.setRealProperty(objID, QStringLiteral("DateFrom"), FDateFrom);
    ds.setRealProperty(objID, QStringLiteral("DateTo"), FDateTo);
    ds.setStrProperty(objID, QStringLiteral("Name"), FName);
}

// ---- Recurring interval ------------------------------------------------------

TPMXRecurringDateException::TPMXRecurringDateException(TPMXTimeMode RecurringTimeMode, std::uint16_t RecurringPeriod,
                                                       std::uint8_t DayFrom, std::uint8_t DayTo,
                                                       std::uint8_t HourFrom, std::uint8_t HourTo,
                                                       const QString &Name, TDateTime DateFrom, TDateTime DateTo)
    : TPMXFixedDateException(TRecurringTag{})
{
    // Reversed dates stand for an open range here, so they are replaced rather than swapped as in
    // a fixed exception.
    if (DateFrom > DateTo) {
        DateFrom = EncodeDate(1970, 1, 1);
        DateTo = EncodeDate(3000, 1, 1);
    }
    // FDateFrom must be the start of a period, because periodIndex and periodStartOf count whole
    // periods from it. The end moves back as well: a DateTo in the middle of a week, in week mode,
    // becomes the start of that week.
    initRange(::StartOfPeriod(DateFrom, RecurringTimeMode), ::StartOfPeriod(DateTo, RecurringTimeMode), Name);
    FRecurringTimeMode = RecurringTimeMode;
    // nextRaw and prevRaw divide by the period, so zero must not get through.
    FRecurringPeriod = RecurringPeriod == 0 ? 1 : RecurringPeriod;
    FDayFrom = DayFrom;
    FDayTo = DayTo;
    FHourFrom = HourFrom;
    FHourTo = HourTo;

    // Steps down from the recurring mode until an occurrence fills a unit of the mode. An
    // occurrence of 2 days in week mode is shorter than 7, so the mode drops below tmWeek. An end
    // hour before the start hour takes one day off.
    int r = int(DayRange(FDayFrom, FDayTo, FRecurringTimeMode)) - (FHourTo < FHourFrom ? 1 : 0);
    TPMXTimeMode vm = FRecurringTimeMode;
    while (vm > tmHour && vm <= tmDecade && r < int(DaysIn(vm)))
        vm = TPMXTimeMode(int(vm) - 1);
    VisibleTimeMode = vm;
    // initRange has already reported a change, but before the recurring fields were set; this call
    // reports the finished exception.
    pmxCalendarChanged(this);
}

bool TPMXRecurringDateException::wraps() const
{
    return FDayTo < FDayFrom || (FDayTo == FDayFrom && FHourTo < FHourFrom);
}

// Weekly from day 6 to day 1 at hour 0 gives 1 - 6 = -5, and wrapping adds 7, so it lasts 2 days.
// In hour mode the days are ignored: 22 to 6 gives -16/24 + 1, which is 8 hours. The length is the
// same for every period, and the searches rely on that.
double TPMXRecurringDateException::occurrenceLength() const
{
    if (FRecurringTimeMode == tmHour) {
        double l = (int(FHourTo) - int(FHourFrom)) / 24.0;
        return l < 0 ? l + 1 : l; // past midnight
    }
    double l = (int(FDayTo) - int(FDayFrom)) + (int(FHourTo) - int(FHourFrom)) / 24.0;
    if (wraps())
        l += DaysIn(FRecurringTimeMode);
    return l;
}

bool TPMXRecurringDateException::canOccur() const
{
    // The mode is tested first, so the length is worked out only for a known mode. The date range
    // plays no part here; nextRaw and prevRaw apply it.
    return FRecurringTimeMode >= tmHour && FRecurringTimeMode <= tmDecade && occurrenceLength() > kEps;
}

// Rounds down, not towards zero, so the day before FDateFrom is in week -1 and not in week 0.
// Adding kEps puts a date a hair before a boundary into the new period. Hour mode counts days, as
// day mode does.
long long TPMXRecurringDateException::periodIndex(TDateTime date) const
{
    switch (FRecurringTimeMode) {
    case tmHour:
    case tmDay:
        return Trunc(std::floor(date - FDateFrom + kEps));
    case tmWeek:
        return Trunc(std::floor((date - FDateFrom + kEps) / 7.0));
    default:
        return ::Diff(date, FDateFrom, FRecurringTimeMode);
    }
}

namespace {
// The counterpart of periodIndex: the start of period k, in the same units. Add takes an int, so k
// is clamped first; a plain cast could turn a huge index into an unrelated one.
TDateTime periodStartOf(TDateTime base, long long k, TPMXTimeMode mode)
{
    switch (mode) {
    case tmHour:
    case tmDay:
        return base + double(k);
    case tmWeek:
        return base + 7.0 * double(k);
    default:
        return ::Add(base, int(std::clamp<long long>(k, INT_MIN, INT_MAX)), mode);
    }
}

// Lengths in days that do not exceed the real ones, such as 28 for a month. Dividing by them can
// only overstate how many periods an occurrence covers, so nextRaw goes back far enough.
double minPeriodLength(TPMXTimeMode mode)
{
    switch (mode) {
    case tmWeek: return 7;
    case tmMonth: return 28;
    case tmQuarter: return 89;
    case tmYear: return 365;
    case tmDecade: return 3652;
    default: return 1;
    }
}
} // namespace

bool TPMXRecurringDateException::occurrenceStart(long long k, TDateTime &start) const
{
    const TPMXTimeMode mode = FRecurringTimeMode;
    const double ps = periodStartOf(FDateFrom, k, mode);
    if (mode == tmHour || mode == tmDay) {
        start = ps + FHourFrom / 24.0;
        return true;
    }
    const double pn = periodStartOf(FDateFrom, k + 1, mode);
    double d0 = ps + (int(FDayFrom) - 1);
    // Day 31 in month mode: in April, ps + 30 is 1 May, whose day differs, so d0 moves on to 2
    // May. That is past pn, the start of the next period, and April gets no occurrence.
    if (::Day(d0, mode) != int(FDayFrom))
        d0 += 1;
    if (dtLess(d0, ps) || dtLessEq(pn, d0))
        return false; // the day does not exist in this period
    start = d0 + FHourFrom / 24.0;
    return true;
}

// Starts some periods before Date, since an earlier occurrence may still be running, and walks
// forward to the first one ending after Date. That one may have begun before Date; callers cut it.
bool TPMXRecurringDateException::nextRaw(TDateTime Date, TDateTime &s, TDateTime &e) const
{
    if (!canOccur() || dtLessEq(FDateTo, Date))
        return false;
    const long long P = FRecurringPeriod;
    const double L = occurrenceLength();
    // Periods an occurrence can reach past the start of its own period.
    const bool dayless = FRecurringTimeMode == tmHour || FRecurringTimeMode == tmDay;
    const double offset = FHourFrom / 24.0 + (dayless ? 0.0 : std::max(0, int(FDayFrom) - 1));
    // Weekly from day 6 to day 1 at hour 0 has L = 2 and offset = 5, so reach is 7 / 7 + 2 = 3
    // periods.
    const long long reach = Trunc(std::floor((L + offset) / minPeriodLength(FRecurringTimeMode))) + 2;
    long long k = std::max(0LL, periodIndex(Date) - reach);
    // Only multiples of P have occurrences. With P = 2 and Date in period 10, a reach of 3 gives
    // 7, which rounds down to 6.
    k = (k / P) * P;
    const long long limit = (std::max(0LL, periodIndex(Date)) - k) / P + 64;
    for (long long i = 0; i < limit; ++i, k += P) {
        double st;
        if (!occurrenceStart(k, st)) {
            // A period without the day does not end the search unless it begins at or after the
            // end of the range.
            if (dtLessEq(FDateTo, periodStartOf(FDateFrom, k, FRecurringTimeMode)))
                return false;
            continue;
        }
        if (dtLessEq(FDateTo, st))
            return false;
        const double en = std::min(st + L, FDateTo);
        if (dtLess(Date, en)) {
            s = std::max(st, FDateFrom);
            e = en;
            return e > s;
        }
    }
    return false;
}

// Walks back from the period of Date. Starts grow with k, so the first one before Date belongs to
// the last occurrence. Its end may lie after Date, and findPreviousOccurence cuts it there.
bool TPMXRecurringDateException::prevRaw(TDateTime Date, TDateTime &s, TDateTime &e) const
{
    if (!canOccur() || dtLessEq(Date, FDateFrom))
        return false;
    const long long P = FRecurringPeriod;
    const double L = occurrenceLength();
    long long k = periodIndex(Date);
    if (k < 0)
        return false;
    k = (k / P) * P;
    for (int i = 0; i < 64 && k >= 0; ++i, k -= P) {
        double st;
        if (!occurrenceStart(k, st) || !dtLess(st, Date) || !dtLess(st, FDateTo))
            continue;
        const double en = std::min(st + L, FDateTo);
        s = std::max(st, FDateFrom);
        e = en;
        if (e > s)
            return true;
    }
    return false;
}

bool TPMXRecurringDateException::Matches(TDateTime Date, int row, TPMXTimeMode TM)
{
    if (!visibleAndInRange(Date, TM) || rowBlocked(row, Date))
        return false;
    double s, e;
    // nextRaw gives the first occurrence that ends after Date, so Date is inside exactly when that
    // occurrence has already begun.
    return nextRaw(Date, s, e) && dtLessEq(s, Date);
}

// Takes raw occurrences one by one until one has a free part. For an occurrence [10, 12) with day
// 10 blocked, the result starts at 11 and lasts 1 day. nextRaw returns only ends after the date it
// is given, so each round moves forward.
bool TPMXRecurringDateException::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    double from = Date;
    for (int guard = 0; guard < 10000; ++guard) {
        double s, e;
        if (!nextRaw(from, s, e))
            return false;
        const double lo = dtLessEq(s, from) ? from : s;
        double a, b;
        if (firstFree(lo, e, row, a, b)) {
            Start = a;
            Duration = b - a;
            return true;
        }
        from = e; // every day of this occurrence is blocked for the row
    }
    return false;
}

bool TPMXRecurringDateException::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    double to = Date;
    for (int guard = 0; guard < 10000; ++guard) {
        double s, e;
        if (!prevRaw(to, s, e))
            return false;
        const double hi = dtLess(to, e) ? to : e;
        double a, b;
        if (lastFree(s, hi, row, a, b)) {
            Finish = b;
            Duration = b - a;
            Q_ASSERT(Duration > 0 && Finish <= Date + kEps);
            return true;
        }
        // Nothing in this occurrence is free. prevRaw accepts only starts before the given date,
        // so going on from s leads to an earlier one.
        to = s;
    }
    return false;
}

void TPMXRecurringDateException::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXRecurringDateExceptionPersistence::typeId());
    ds.setRealProperty(objID, QStringLiteral("DateFrom"), FDateFrom);
    ds.setRealProperty(objID, QStringLiteral("DateTo"), FDateTo);
    ds.setStrProperty(objID, QStringLiteral("Name"), FName);
    // The mode is stored as its enum number, so renumbering TPMXTimeMode would change what saved
    // exceptions mean.
    ds.setIntProperty(objID, QStringLiteral("RecurringTimeMode"), int(FRecurringTimeMode));
    ds.setIntProperty(objID, QStringLiteral("RecurringPeriod"), FRecurringPeriod);
    ds.setIntProperty(objID, QStringLiteral("HourFrom"), FHourFrom);
    ds.setIntProperty(objID, QStringLiteral("HourTo"), FHourTo);
    ds.setIntProperty(objID, QStringLiteral("DayFrom"), FDayFrom);
    ds.setIntProperty(objID, QStringLiteral("DayTo"), FDayTo);
}

// ===========================================================================
// Persistence

std::unique_ptr<TPMXGanttObject> TPMXFixedDateExceptionPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                           TPMXEntityFactory &)
{
    // With both dates missing, the range is [0, 0), which canOccur rejects. Stored dates in
    // reverse order are swapped by the constructor.
    return std::make_unique<TPMXFixedDateException>(ds.readDate(objID, QStringLiteral("DateFrom"), 0),
                                                    ds.readDate(objID, QStringLiteral("DateTo"), 0),
                                                    ds.readStr(objID, QStringLiteral("Name"), QString()));
}

std::unique_ptr<TPMXGanttObject> TPMXRecurringDateExceptionPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                               TPMXEntityFactory &)
{
    const double from = ds.readDate(objID, QStringLiteral("DateFrom"), 0);
    const double to = ds.readDate(objID, QStringLiteral("DateTo"), 0);
    const QString name = ds.readStr(objID, QStringLiteral("Name"), QString());
    int mode = ds.readInt(objID, QStringLiteral("RecurringTimeMode"), int(tmWeek));
    if (mode < int(tmNone) || mode > int(tmDecade))
        mode = int(tmNone); // unknown: never occurs, the category leaves it out
    const int period = ds.readInt(objID, QStringLiteral("RecurringPeriod"), 1);
    const int hourFrom = ds.readInt(objID, QStringLiteral("HourFrom"), 0);
    const int hourTo = ds.readInt(objID, QStringLiteral("HourTo"), 0);
    // Together with the week mode and zero hours, the defaults from day 6 to day 1 describe a
    // Saturday and Sunday, ending on Monday at 0:00.
    const int dayFrom = ds.readInt(objID, QStringLiteral("DayFrom"), 6);
    const int dayTo = ds.readInt(objID, QStringLiteral("DayTo"), 1);
    // The period is clamped before it is narrowed, since 65537 would otherwise wrap to 1. Negative
    // values become 0, which the constructor turns into 1.
    return std::make_unique<TPMXRecurringDateException>(
        TPMXTimeMode(mode), std::uint16_t(std::clamp(period, 0, 65535)), std::uint8_t(dayFrom), std::uint8_t(dayTo),
        std::uint8_t(hourFrom), std::uint8_t(hourTo), name, from, to);
}
