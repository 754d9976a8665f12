#pragma once

#include "tarveno_export.h"
// Dates as days since 30 December 1899 (a double; the fraction is the time
// of day), the format settings that date and number texts follow, and the
// clock that `Now` reads (replaceable by tests).
//
// Decoding rounds the whole value to milliseconds first, so 0.99999999 is
// 31 December 1899 00:00:00.000 and not 30 December 23:59:59.999. A value
// below zero names the date of its integer part (toward zero) and the time
// of its absolute fraction: -1.25 is 29 December 1899 06:00.
// Valid dates run from 1 January 1 to 31 December 9999; decoding anything
// outside that range, NaN or infinity gives zeros instead of a date.

#include <QString>
#include <QStringList>
#include <functional>

class QLocale;

namespace tarveno {

using TDateTime = double;

constexpr TDateTime MSecsPerDay = 86400000.0;
constexpr double OneHour = 1.0 / 24.0;
constexpr double OneMinute = 1.0 / 1440.0;
constexpr double OneSecond = 1.0 / 86400.0;
constexpr double OneMillisecond = 1.0 / 86400000.0;

// The first and the last millisecond of the valid dates: 1 January 1
// 00:00:00.000 (a negative value keeps its time as a fraction below the
// day, so the last millisecond of that day is the lowest value) and
// 31 December 9999 23:59:59.999.
constexpr TDateTime MinDateTime = -693593.0 - 86399999.0 / 86400000.0;
constexpr TDateTime MaxDateTime = 2958465.0 + 86399999.0 / 86400000.0;
// True for a finite value within [MinDateTime, MaxDateTime].
constexpr bool IsValidDateTime(TDateTime dt) { return dt >= MinDateTime && dt <= MaxDateTime; }

// The settings date, time and number texts are written and read with. They
// start from the system's locale; an application or a test sets them.
// Format texts use the letters that `FormatDateTime` reads.
struct TARVENO_EXPORT TFormatSettings {
    QChar DateSeparator = QLatin1Char('.');
    QChar TimeSeparator = QLatin1Char(':');
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames; // 12 entries, January first
    QStringList LongMonthNames;  // 12 entries
    QStringList ShortDayNames;   // 7 entries, Sunday first
    QStringList LongDayNames;    // 7 entries, Sunday first
    // Two-digit years read by StrToDate fall into the 100 years that begin
    // this many years before the current year (0: the current century).
    int TwoDigitYearCenturyWindow = 50;

    static TFormatSettings German();
    static TFormatSettings English(); // US English
    // From Qt's locale data, its date patterns translated into our letters.
    // Two-digit years in the short date format become four-digit ones so a
    // date written as text reads back to the same day in every century.
    static TFormatSettings FromLocale(const QLocale &locale);
    static TFormatSettings FromSystemLocale();
};

// The process-wide settings (initialised from the system locale on first
// use). Not guarded: change them on the main thread before workers run.
TARVENO_EXPORT TFormatSettings &FormatSettings();

// Validates and encodes; raises EConvertError for an invalid date or time
// (year 1..9999, month 1..12, day within the month; hour 0..23, minute and
// second 0..59, millisecond 0..999).
TARVENO_EXPORT TDateTime EncodeDate(int year, int month, int day);
TARVENO_EXPORT TDateTime EncodeTime(int hour, int min, int sec, int msec);
TARVENO_EXPORT bool TryEncodeDate(int year, int month, int day, TDateTime &result);
TARVENO_EXPORT bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result);
TARVENO_EXPORT void DecodeDate(TDateTime dt, int &year, int &month, int &day);
TARVENO_EXPORT void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec);
TARVENO_EXPORT void DecodeDateTime(TDateTime dt, int &year, int &month, int &day, int &hour, int &min, int &sec,
                    int &msec);
// 1 = Sunday ... 7 = Saturday (of the decoded date); 0 for NaN or infinity.
TARVENO_EXPORT int DayOfWeek(TDateTime dt);
TARVENO_EXPORT bool IsLeapYear(int year);
// 0 for a month outside 1..12.
TARVENO_EXPORT int DaysInAMonth(int year, int month);
// The date and the time of day the value decodes to: the day number
// (integer part toward zero) and the time of day as a fraction, both after
// rounding to whole milliseconds, so 23:59:59.9996 belongs to the next day.
// The time of a negative value is negative (-1.25 gives -1 and -0.25), as
// on the platform. NaN and infinity give Trunc and Frac of the value.
TARVENO_EXPORT TDateTime DateOf(TDateTime dt);
TARVENO_EXPORT TDateTime TimeOf(TDateTime dt);
// A date (integer) and a time of day (fraction) joined so that the result
// decodes to both, also before 30 December 1899 (date - time there).
TARVENO_EXPORT TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// The current date and time from the clock.
TARVENO_EXPORT TDateTime Now();
TARVENO_EXPORT TDateTime Date();
TARVENO_EXPORT TDateTime Time();
// Replaces the clock (tests); an empty function restores the system clock
// (local time).
TARVENO_EXPORT void SetClock(std::function<TDateTime()> clock);

// Formats with the platform's format letters, matched without regard to case:
//   c       short date, then a blank and the long time unless the time is 0
//   d dd    day (dd with a leading zero); ddd, dddd short and long day name;
//           ddddd the short date format, dddddd the long date format
//   m mm    month, or the minute when it follows h or hh; mmm, mmmm names
//   yy yyyy two- or four-digit year
//   h hh    hour (12-hour clock when the format has am/pm, a/p or ampm)
//   n nn, s ss  minute, second; z zzz millisecond
//   t tt    the short and long time format
//   am/pm a/p   "am"/"pm" or "a"/"p" written in the case of the format;
//   ampm    TimeAMString or TimePMString
//   e ee    the year (no era calendars); g gg give nothing
//   /  :    the settings' date and time separator
//   "..." '...' literal text; every other character is copied.
// An empty format formats as "c".
TARVENO_EXPORT QString FormatDateTime(const QString &format, TDateTime dt);
TARVENO_EXPORT QString FormatDateTime(const QString &format, TDateTime dt, const TFormatSettings &settings);
// The Qt display format (QDateTimeEdit, QDateTime::toString) that writes a
// date as FormatDateTime(format) does, the settings' separators and nested
// formats written into it. Names of days and months and the AM/PM texts are
// the Qt locale's; "c" always shows the time.
TARVENO_EXPORT QString QtDateTimeFormat(const QString &format, const TFormatSettings &settings);
TARVENO_EXPORT QString DateToStr(TDateTime dt);                 // short date format
TARVENO_EXPORT QString DateToStr(TDateTime dt, const TFormatSettings &settings);
TARVENO_EXPORT QString TimeToStr(TDateTime dt);                 // long time format
TARVENO_EXPORT QString TimeToStr(TDateTime dt, const TFormatSettings &settings);
TARVENO_EXPORT QString DateTimeToStr(TDateTime dt);             // format "c"
TARVENO_EXPORT QString DateTimeToStr(TDateTime dt, const TFormatSettings &settings);

// Reading dates and times. A date is two or three numbers joined by the
// settings' date separator, in the order of the short date format (day,
// month and year as its first d, m and y letters come); without a year the
// current year is taken. A time is hour and minute, optionally seconds and
// a fraction of a second (after ".", "," or the decimal separator), joined
// by the time separator and optionally followed by an AM/PM marker (the
// settings' strings, or "AM"/"PM", case ignored). Blanks around the text
// are ignored. StrToDateTime takes a date, a date followed by blanks and a
// time, or a time alone. The Str* forms raise EConvertError
// ("'x' is not a valid date", "... valid time", "... valid date and time").
TARVENO_EXPORT TDateTime StrToDate(const QString &text);
TARVENO_EXPORT TDateTime StrToDate(const QString &text, const TFormatSettings &settings);
TARVENO_EXPORT TDateTime StrToTime(const QString &text);
TARVENO_EXPORT TDateTime StrToTime(const QString &text, const TFormatSettings &settings);
TARVENO_EXPORT TDateTime StrToDateTime(const QString &text);
TARVENO_EXPORT TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings);
TARVENO_EXPORT bool TryStrToDate(const QString &text, TDateTime &result);
TARVENO_EXPORT bool TryStrToDate(const QString &text, TDateTime &result, const TFormatSettings &settings);
TARVENO_EXPORT bool TryStrToTime(const QString &text, TDateTime &result);
TARVENO_EXPORT bool TryStrToTime(const QString &text, TDateTime &result, const TFormatSettings &settings);
TARVENO_EXPORT bool TryStrToDateTime(const QString &text, TDateTime &result);
TARVENO_EXPORT bool TryStrToDateTime(const QString &text, TDateTime &result, const TFormatSettings &settings);

} // namespace tarveno
