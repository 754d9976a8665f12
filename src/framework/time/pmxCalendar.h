#pragma once

#include "tarveno_export.h"
// Time modes and label formats, and the abstract faces of the time-mode
// object, the date categories and the date exceptions. The arithmetic is in
// pmxTimeMode, the calendar in pmxDocumentCalendar, the concrete categories
// and exceptions in pmxDateCategory and pmxDateException.

#include "Color.h"
#include "DateTime.h"
#include "pmxGanttEntities.h"

#include <QString>

#include <optional>

// Width of one period. The ordinals are stored (recurring exceptions), keep
// the order.
enum TPMXTimeMode {
    tmNone = 0,
    tmHour = 1,
    tmDay = 2,
    tmWeek = 3,
    tmMonth = 4,
    tmQuarter = 5,
    tmYear = 6,
    tmDecade = 7,
};

// Label formats of a period. The last two were added later and keep their
// ordinals 29 and 30.
enum TPMXTimeFormat {
    tmfNone = 0,
    tmfHourStandard,
    tmfHourAMPM,
    tmfHourTime,
    tmfDayFull,
    tmfDayShort,
    tmfDayOfYear,
    tmfDayOfMonth,
    tmfDayOfWeek,
    tmfWeekYear,
    tmfWeekYearNr,
    tmfWeekMonth,
    tmfWeekMonthNr,
    tmfMonthFull,
    tmfMonthMedium,
    tmfMonthShort,
    tmfMonthFullYear,
    tmfMonthMediumYear,
    tmfMonthShortYear,
    tmfMonthNumber,
    tmfMonthNumberYear,
    tmfQuarterFull,
    tmfQuarterShort,
    tmfQuarterFullYear,
    tmfQuarterShortYear,
    tmfQuarterRoman,
    tmfYearFull,
    tmfYearShort,
    tmfDecade,
    tmfWeekStartDay,
    tmfDayShortDayNumber,
};

// An object that answers period questions for one time mode. Published
// property "TimeMode".
class TARVENO_EXPORT TPMXTimeModeObjectIntf : public TPMXGanttObject {
    PMX_CLASS(TPMXTimeModeObjectIntf)
public:
    virtual TPMXTimeMode getTimeMode() const = 0;
    virtual void SetTimeMode(TPMXTimeMode TM) = 0;
    virtual tarveno::TDateTime Next(tarveno::TDateTime date) const = 0;
    virtual tarveno::TDateTime Prev(tarveno::TDateTime date) const = 0;
    virtual tarveno::TDateTime Add(tarveno::TDateTime date, int N) const = 0;
    virtual tarveno::TDateTime RealAdd(tarveno::TDateTime date, double R) const = 0;
    // From date2 to date1: positive when date1 is the later date.
    virtual int Diff(tarveno::TDateTime date1, tarveno::TDateTime date2) const = 0;
    virtual double RealDiff(tarveno::TDateTime date1, tarveno::TDateTime date2) const = 0;
    virtual tarveno::TDateTime StartOfPeriod(tarveno::TDateTime date) const = 0;
    virtual tarveno::TDateTime StartOfNextPeriod(tarveno::TDateTime date) const = 0;
    virtual tarveno::TDateTime StartOfPreviousPeriod(tarveno::TDateTime date) const = 0;
    virtual QString PeriodToString(tarveno::TDateTime date, TPMXTimeFormat TimeFormat) const = 0;
    virtual tarveno::TDateTime getUnitPeriod() const = 0;

    TPMXTimeMode TimeMode() const { return getTimeMode(); }
};

// What the calendar asks of the chart rows: the days that a row marks as
// blocked. On a blocked day the fixed, recurring and single-weekday
// exceptions do not apply to that row (the row works there). The Gantt
// table implements this; the calendar finds it as its document's table, or
// is handed one (TPMXDocumentCalendar::setBlockedDays).
class TARVENO_EXPORT IPMXRowBlockedDays {
public:
    virtual ~IPMXRowBlockedDays() = default;
    // True when one of the row's blocked dates lies on the calendar day of
    // `date` (equal integer parts). False for a row that does not exist.
    virtual bool isRowBlocked(int row, tarveno::TDateTime date) const = 0;
    // True when the row has any blocked date. Rows without one take the
    // calendar's shared (cached) route.
    virtual bool rowHasBlockedDays(int row) const = 0;
};

// A date exception: a set of instants (a weekend, a date range, a recurring
// interval). Find operations answer durations in days.

// The dates [from, to) that an exception given by dates is bound to.
struct TPMXDateSpan {
    tarveno::TDateTime from = 0;
    tarveno::TDateTime to = 0;
};

// The face of a date exception (a weekend day, a fixed or a recurring date)
// that the calendar asks.
class TARVENO_EXPORT IPMXDateException : public TPMXGanttObject {
    PMX_CLASS(IPMXDateException)
public:
    virtual TPMXGanttObject *getObject() = 0;
    // Does `Date` lie inside an occurrence, as seen in time mode TM (an
    // exception shorter than a column of TM is not seen there)? Row -1: no row.
    virtual bool Matches(tarveno::TDateTime Date, int row, TPMXTimeMode TM) = 0;
    virtual QString getName() const = 0;
    virtual void setName(const QString &Name) = 0;
    // The first occurrence that ends after Date; when Date lies inside it,
    // Start = Date and Duration its rest. False when there is none.
    virtual bool findNextOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Start, tarveno::TDateTime &Duration,
                                   int row)
        = 0;
    // The last occurrence that begins before Date; when Date lies inside it,
    // Finish = Date and Duration the part before. False when there is none.
    virtual bool findPreviousOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Finish,
                                       tarveno::TDateTime &Duration, int row)
        = 0;
    // The dates of an exception given by them: a fixed range, or a
    // recurring interval, which is such a range too (pmxDateException.h).
    // The computed kinds (the weekend days) answer none. Only exceptions
    // given by dates are stored with their category: the others are made
    // again with it.
    virtual std::optional<TPMXDateSpan> datedSpan() const { return std::nullopt; }
    // False for an exception that can never occur (an empty range): a
    // category refuses it. Every computed kind can.
    virtual bool canOccur() const { return true; }

    QString Name() const { return getName(); }
};

// A named, coloured group of exceptions that are either working or not.
class TARVENO_EXPORT IPMXDateCategory : public TPMXGanttObject {
    PMX_CLASS(IPMXDateCategory)
public:
    virtual TPMXGanttObject *getObject() = 0;
    virtual QString getName() const = 0;
    virtual tarveno::TColor getColor() const = 0;
    virtual void setColor(tarveno::TColor Color) = 0;
    virtual bool getWorking() const = 0;
    virtual void setWorking(bool W) = 0;
    virtual bool getVisible() const = 0;
    virtual void setVisible(bool V) = 0;
    virtual int getDatesCount() const = 0;
    // nullptr outside 0 .. count - 1.
    virtual IPMXDateException *getDateByIndex(int Index) const = 0;
    // Appends and answers the index; -1 when the exception is refused.
    virtual int addDate(IPMXDateException *Date) = 0;
    virtual void removeDate(int Index) = 0;
    // The first exception in list order that matches; nullptr when none.
    virtual IPMXDateException *matchDate(tarveno::TDateTime date, int row, TPMXTimeMode TM) = 0;
};

