#pragma once

#include "tarveno_export.h"
// Period arithmetic for the time modes of the chart: one chart column is one
// period of the calendar's mode, one time-scale cell one period of the
// scale's mode. All routines are pure; dates are days since 30 December 1899
// with the time of day as fraction. `Diff` and `RealDiff` count from date2 to
// date1 (positive when date1 is the later date).
//
// Month, quarter, year and decade arithmetic goes through the platform's
// EncodeDate and raises EConvertError when a result leaves the years
// 1 .. 9999.

#include "pmxCalendar.h"

#include <QString>
#include <cstdint>

constexpr int PMX_MONTHS_PER_QUARTER = 3;
constexpr int PMX_YEARS_PER_DECADE = 10;

TARVENO_EXPORT tarveno::TDateTime Next(tarveno::TDateTime date, TPMXTimeMode TM);
TARVENO_EXPORT tarveno::TDateTime Prev(tarveno::TDateTime date, TPMXTimeMode TM);
// Moves by N periods; months keep their day clamped to the target month's
// length and the time of day. tmNone leaves the date unchanged.
TARVENO_EXPORT tarveno::TDateTime Add(tarveno::TDateTime date, int N, TPMXTimeMode TM);
// Integer part of R as whole periods, then the fraction as a share of the
// period that starts there.
TARVENO_EXPORT tarveno::TDateTime RealAdd(tarveno::TDateTime date, double R, TPMXTimeMode TM);
// Whole periods from date2 to date1 (floor of the calendar difference for
// months and years; days round with a tolerance of 0.00001 day).
TARVENO_EXPORT int Diff(tarveno::TDateTime date1, tarveno::TDateTime date2, TPMXTimeMode TM);
// Fractional periods from date2 to date1 with nominal unit lengths
// (a month is 30.4375 days, a year 365.25).
TARVENO_EXPORT double RealDiff(tarveno::TDateTime date1, tarveno::TDateTime date2, TPMXTimeMode TM);
// Start of the period holding date; hours are not truncated.
TARVENO_EXPORT tarveno::TDateTime StartOfPeriod(tarveno::TDateTime date, TPMXTimeMode TM);
// Day number inside the period: weekday (Monday 1) in week mode, day of the
// month in month and quarter mode, day of the year in year and decade mode
// (leap years count one more from 1 March on, so 1 March is always 62 or
// 60 only in common years). 0 for the other modes.
TARVENO_EXPORT int Day(tarveno::TDateTime date, TPMXTimeMode TM);
// Nominal days of one period (0 for tmNone and tmHour).
TARVENO_EXPORT std::uint16_t DaysIn(TPMXTimeMode TM);
// Span between two day numbers, wrapping past the period end when last < first.
TARVENO_EXPORT std::uint16_t DayRange(std::uint16_t first, std::uint16_t last, TPMXTimeMode TM);
// Day of the year of day/month in the common year 2001 (1 March = 60).
TARVENO_EXPORT std::uint16_t DayMonthInYear(std::uint16_t day, std::uint16_t month);
// Label of the period holding date; empty for a format the mode does not
// accept. Day and month names and the short date come from FormatSettings(),
// the week and quarter words from the localization table.
TARVENO_EXPORT QString PeriodToString(tarveno::TDateTime date, TPMXTimeMode TM, TPMXTimeFormat TimeFormat);
TARVENO_EXPORT TPMXTimeFormat DefaultTimeFormat(TPMXTimeMode TM);

// ISO 8601 week of the year (weeks begin on Monday; week 1 holds the first
// Thursday of the year).
TARVENO_EXPORT int PMXWeekOfTheYear(tarveno::TDateTime date);
// Week of the month: the week holding the 1st is week 1, each Monday begins
// the next.
TARVENO_EXPORT int PMXWeekOfTheMonth(tarveno::TDateTime date);

// The time-mode object: answers the period questions for the mode it holds.
// Descendants (the document calendar, the time scales) override
// SetTimeMode; StartOfNextPeriod, StartOfPreviousPeriod and getUnitPeriod
// are built on the virtual StartOfPeriod, Add and Next.
class TARVENO_EXPORT TPMXTimeModeObject : public TPMXTimeModeObjectIntf {
    PMX_CLASS(TPMXTimeModeObject)
public:
    TPMXTimeModeObject();

    TPMXTimeMode getTimeMode() const override;
    void SetTimeMode(TPMXTimeMode TM) override;
    tarveno::TDateTime Next(tarveno::TDateTime date) const override;
    tarveno::TDateTime Prev(tarveno::TDateTime date) const override;
    tarveno::TDateTime Add(tarveno::TDateTime date, int N) const override;
    tarveno::TDateTime RealAdd(tarveno::TDateTime date, double R) const override;
    int Diff(tarveno::TDateTime date1, tarveno::TDateTime date2) const override;
    double RealDiff(tarveno::TDateTime date1, tarveno::TDateTime date2) const override;
    tarveno::TDateTime StartOfPeriod(tarveno::TDateTime date) const override;
    tarveno::TDateTime StartOfNextPeriod(tarveno::TDateTime date) const override;
    tarveno::TDateTime StartOfPreviousPeriod(tarveno::TDateTime date) const override;
    QString PeriodToString(tarveno::TDateTime date, TPMXTimeFormat TimeFormat) const override;
    tarveno::TDateTime getUnitPeriod() const override;

protected:
    TPMXTimeMode FTimeMode = tmDay;
};
