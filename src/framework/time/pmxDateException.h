#pragma once

#include "tarveno_export.h"
// The date exceptions of the calendar: the weekend, single weekdays, fixed
// date ranges and recurring intervals, each answering whether a date lies
// inside it and where its next and previous occurrence lie.
//
// ROWS. Questions take a chart row (-1: no row). On a day the row marks as
// blocked, the fixed, recurring and single-weekday exceptions do not apply
// to that row: an occurrence that covers blocked days is cut around them.
// The plain weekend exception ignores rows. The blocked days are those of
// the calendar the exception belongs to (TPMXDocumentCalendar::blockedDays);
// an exception in no calendar knows none.
//
// DATES compare with a tolerance: values less than one millisecond apart
// are equal.
//
// CHANGES. Making an exception tells the calendar that holds it
// (pmxCalendarChanged). Code that writes FDateFrom / FDateTo directly calls
// pmxCalendarChanged(exception) afterwards.
//
// SANITY. A fixed exception whose end lies before its start is swapped when
// made (log line). One whose range is empty, and a recurring exception of no
// length or with an unknown recurring mode, can never occur (canOccur):
// categories refuse it.

#include "pmxCalendar.h"
#include "pmxTimeMode.h"

#include <cstdint>
#include <memory>

// The base of the exceptions: a name; it finds no occurrence.
class TARVENO_EXPORT TPMXDateException : public IPMXDateException {
    PMX_CLASS(TPMXDateException)
public:
    explicit TPMXDateException(const QString &Name);

    TPMXGanttObject *getObject() override { return this; }
    QString getName() const override { return FName; }
    void setName(const QString &Name) override;
    bool findNextOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Start, tarveno::TDateTime &Duration,
                           int row) override;
    bool findPreviousOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Finish, tarveno::TDateTime &Duration,
                               int row) override;

protected:
    // True when row is not -1, the exception belongs to a calendar that
    // knows blocked days, and the row is blocked on the day of `date`.
    bool rowBlocked(int row, tarveno::TDateTime date);
    // The source of blocked days, or nullptr when none or the row has none.
    const IPMXRowBlockedDays *blockedDaysFor(int row);

    QString FName;
};

// Saturday and Sunday, whole days. Never stored. Rows are not consulted.
class TARVENO_EXPORT TPMXWeekend : public TPMXDateException {
    PMX_CLASS(TPMXWeekend)
public:
    explicit TPMXWeekend(const QString &Name = QString());
    // The name stays as made.
    void setName(const QString &Name) override;
    bool Matches(tarveno::TDateTime Date, int row, TPMXTimeMode TM) override;
    bool findNextOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Start, tarveno::TDateTime &Duration,
                           int row) override;
    bool findPreviousOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Finish, tarveno::TDateTime &Duration,
                               int row) override;
};

// One weekday (6 Saturday or 7 Sunday), skipped on days the row blocks.
class TARVENO_EXPORT TPMXSingleWeekday : public TPMXWeekend {
    PMX_CLASS(TPMXSingleWeekday)
public:
    TPMXSingleWeekday(int isoWeekday, const QString &Name);
    bool Matches(tarveno::TDateTime Date, int row, TPMXTimeMode TM) override;
    bool findNextOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Start, tarveno::TDateTime &Duration,
                           int row) override;
    bool findPreviousOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Finish, tarveno::TDateTime &Duration,
                               int row) override;

protected:
    int FWeekday;
};

// The Saturday of the weekend: the single weekday 6.
class TARVENO_EXPORT TPMXSaturday : public TPMXSingleWeekday {
    PMX_CLASS(TPMXSaturday)
public:
    explicit TPMXSaturday(const QString &Name = QString());
    // Each find writes one log line ("SatFNO: " / "SatFPO: ").
    bool findNextOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Start, tarveno::TDateTime &Duration,
                           int row) override;
    bool findPreviousOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Finish, tarveno::TDateTime &Duration,
                               int row) override;
};

// The Sunday of the weekend: the single weekday 7.
class TARVENO_EXPORT TPMXSunday : public TPMXSingleWeekday {
    PMX_CLASS(TPMXSunday)
public:
    explicit TPMXSunday(const QString &Name = QString());
};

// The half-open range [FDateFrom, FDateTo).
class TARVENO_EXPORT TPMXFixedDateException : public TPMXDateException {
    PMX_CLASS(TPMXFixedDateException)
public:
    // A range whose end lies before its start is swapped (log line).
    TPMXFixedDateException(tarveno::TDateTime DateFrom, tarveno::TDateTime DateTo, const QString &Name);
    // One day from DateFrom.
    TPMXFixedDateException(tarveno::TDateTime DateFrom, const QString &Name);

    bool Matches(tarveno::TDateTime Date, int row, TPMXTimeMode TM) override;
    bool findNextOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Start, tarveno::TDateTime &Duration,
                           int row) override;
    bool findPreviousOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Finish, tarveno::TDateTime &Duration,
                               int row) override;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // [FDateFrom, FDateTo).
    std::optional<TPMXDateSpan> datedSpan() const override { return TPMXDateSpan{FDateFrom, FDateTo}; }
    // False for a range that can never occur (empty).
    bool canOccur() const override;
    TPMXTimeMode getVisibleTimeMode() const { return VisibleTimeMode; }

    tarveno::TDateTime FDateFrom = 0;
    tarveno::TDateTime FDateTo = 0;

protected:
    // Picks the constructor that leaves the range to the recurring
    // exception (initRange).
    struct TRecurringTag {};
    explicit TPMXFixedDateException(TRecurringTag) : TPMXDateException(QString()) {}
    void initRange(tarveno::TDateTime DateFrom, tarveno::TDateTime DateTo, const QString &Name);
    // The visibility and range test of Matches, without the row.
    bool visibleAndInRange(tarveno::TDateTime Date, TPMXTimeMode TM) const;
    // The first part of [lo, hi) not on a blocked day of row, if any.
    bool firstFree(tarveno::TDateTime lo, tarveno::TDateTime hi, int row, tarveno::TDateTime &a, tarveno::TDateTime &b);
    // The last part of [lo, hi) not on a blocked day of row, if any.
    bool lastFree(tarveno::TDateTime lo, tarveno::TDateTime hi, int row, tarveno::TDateTime &a, tarveno::TDateTime &b);

    TPMXTimeMode VisibleTimeMode = tmHour;
};

// Every FRecurringPeriod periods of FRecurringTimeMode counted from
// FDateFrom until FDateTo: from day FDayFrom at hour FHourFrom to day FDayTo
// at hour FHourTo of the period (day numbers as Day() gives them). An
// occurrence that wraps (FDayTo < FDayFrom, or equal days and FHourTo <
// FHourFrom) runs into the next period. The day is placed as
// period start + FDayFrom - 1 days, one day more when Day() of that date
// differs from FDayFrom (leap years); a period whose placed day falls outside
// it has no occurrence. In day and hour mode the occurrence begins on the
// period's day (hour mode: every FRecurringPeriod days). Occurrences are cut
// to [FDateFrom, FDateTo).
class TARVENO_EXPORT TPMXRecurringDateException : public TPMXFixedDateException {
    PMX_CLASS(TPMXRecurringDateException)
public:
    TPMXRecurringDateException(TPMXTimeMode RecurringTimeMode, std::uint16_t RecurringPeriod, std::uint8_t DayFrom,
                               std::uint8_t DayTo, std::uint8_t HourFrom, std::uint8_t HourTo, const QString &Name,
                               tarveno::TDateTime DateFrom, tarveno::TDateTime DateTo);

    bool Matches(tarveno::TDateTime Date, int row, TPMXTimeMode TM) override;
    bool findNextOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Start, tarveno::TDateTime &Duration,
                           int row) override;
    bool findPreviousOccurence(tarveno::TDateTime Date, tarveno::TDateTime &Finish, tarveno::TDateTime &Duration,
                               int row) override;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    bool canOccur() const override;

    bool wraps() const;
    // Occurrence length in days.
    double occurrenceLength() const;

    TPMXTimeMode FRecurringTimeMode = tmWeek;
    std::uint16_t FRecurringPeriod = 1;
    std::uint8_t FHourFrom = 0;
    std::uint8_t FHourTo = 0;
    std::uint16_t FDayFrom = 0;
    std::uint16_t FDayTo = 0;

private:
    // Start of occurrence k (in periods from FDateFrom, a multiple of the
    // recurring period); false when period k has none.
    bool occurrenceStart(long long k, tarveno::TDateTime &start) const;
    // Period index of date counted from FDateFrom (may be negative).
    long long periodIndex(tarveno::TDateTime date) const;
    // The first occurrence [s, e), cut to the range, that ends after Date.
    bool nextRaw(tarveno::TDateTime Date, tarveno::TDateTime &s, tarveno::TDateTime &e) const;
    // The last occurrence [s, e), cut to the range, that begins before Date.
    bool prevRaw(tarveno::TDateTime Date, tarveno::TDateTime &s, tarveno::TDateTime &e) const;
};

// ---------------------------------------------------------------------------
// Persistence classes (rows of the type-id table).

// The stored form of a fixed date exception: reads and writes its keys.
class TARVENO_EXPORT TPMXFixedDateExceptionPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Fixed Date Exception")
};

// The stored form of a recurring date exception: reads and writes its keys.
class TARVENO_EXPORT TPMXRecurringDateExceptionPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Recurring Date Exception")
};
