#pragma once
// Dates as days since 30 December 1899 (a double; the fraction is the time
// of day), the format settings that date and number texts follow, and the
// clock that `Now` reads (replaceable by tests).

#include <QString>
#include <QStringList>
#include <functional>

using TDateTime = double;

constexpr TDateTime MSecsPerDay = 86400000.0;
constexpr double OneHour = 1.0 / 24.0;
constexpr double OneMinute = 1.0 / 1440.0;
constexpr double OneSecond = 1.0 / 86400.0;
constexpr double OneMillisecond = 1.0 / 86400000.0;

// The settings date, time and number texts are written and read with. They
// start from the system's locale; an application or a test sets them.
struct TFormatSettings {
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

    static TFormatSettings German();
    static TFormatSettings English(); // US English
    static TFormatSettings FromSystemLocale();
};

// The process-wide settings (initialised from the system locale).
TFormatSettings &FormatSettings();

// Validates and encodes; raises EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result);
void DecodeDate(TDateTime dt, int &year, int &month, int &day);
void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec);
void DecodeDateTime(TDateTime dt, int &year, int &month, int &day, int &hour, int &min, int &sec,
                    int &msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
// The date part (time of day removed, toward negative infinity for
// dates before 1899 as the platform does).
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);

// The current date and time from the clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Replaces the clock (tests); an empty function restores the system clock.
void SetClock(std::function<TDateTime()> clock);

// Formats with the platform's format letters: c, d, dd, ddd, dddd, ddddd,
// dddddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t, tt,
// am/pm, a/p, ampm, /, :, and quoted text. Letters are matched without
// regard to case.
QString FormatDateTime(const QString &format, TDateTime dt);
QString FormatDateTime(const QString &format, TDateTime dt, const TFormatSettings &settings);
QString DateToStr(TDateTime dt);
QString TimeToStr(TDateTime dt);
QString DateTimeToStr(TDateTime dt);
// Reads a date in the settings' short date order; raises EConvertError.
TDateTime StrToDate(const QString &text);
TDateTime StrToDateTime(const QString &text);
bool TryStrToDate(const QString &text, TDateTime &result);
bool TryStrToDateTime(const QString &text, TDateTime &result);
