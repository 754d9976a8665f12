#include "DateTime.h"

#include "Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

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
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int &year, int &month, int &day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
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
    const double ms = std::nearbyint(dt * MSecsPerDay);
    if (std::fabs(ms) > 1e15) // beyond year 9999 either way, and exact in a double
        return false;
    const long long total = static_cast<long long>(ms);
    dayNumber = total / MSecsPerDayInt;
    msOfDay = std::llabs(total) % MSecsPerDayInt;
    return true;
}

struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 0; // 1 = Sunday
};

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
        p.dayOfWeek = int(((dayNumber % 7) + 13) % 7) + 1;
    }
    return p;
}

QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString entry(const QStringList &list, int index)
{
    return list.value(index);
}

QString quoteForMessage(const QString &text)
{
    // Keep messages readable when a whole file line is handed in.
    constexpr int maxShown = 200;
    if (text.size() <= maxShown)
        return text;
    return text.left(maxShown) + QStringLiteral("...");
}

bool startsWithCI(const QString &text, int pos, QLatin1StringView what)
{
    return QStringView(text).mid(pos).startsWith(what, Qt::CaseInsensitive);
}

// Length of the am/pm specifier at pos (5 "am/pm", 3 "a/p", 4 "ampm"), or 0.
int amPmSpecifierAt(const QString &fmt, int pos)
{
    if (startsWithCI(fmt, pos, QLatin1StringView("am/pm")))
        return 5;
    if (startsWithCI(fmt, pos, QLatin1StringView("a/p")))
        return 3;
    if (startsWithCI(fmt, pos, QLatin1StringView("ampm")))
        return 4;
    return 0;
}

// An hour uses the 12-hour clock when the format has an am/pm specifier.
// The platform looks only after the hour; some locales put the marker
// first ("ampm h:nn"), so the whole format counts.
bool hasAmPm(const QString &fmt)
{
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = fmt.indexOf(c, i + 1);
            if (close < 0)
                return false;
            i = close;
        } else if (amPmSpecifierAt(fmt, i) > 0) {
            return true;
        }
    }
    return false;
}

// Nested formats (c, ddddd, dddddd, t, tt) expand two levels deep at most,
// so a settings text that names itself cannot recurse for ever.
constexpr int MaxFormatDepth = 2;

void formatInto(QString &out, const QString &fmt, const Parts &p, const TFormatSettings &fs, int depth)
{
    QChar lastToken; // the last specifier letter, upper case
    int i = 0;
    const int n = fmt.size();
    auto runLength = [&](QChar upper) {
        int j = i;
        while (j < n && fmt.at(j).toUpper() == upper)
            ++j;
        return j - i;
    };
    auto nested = [&](const QString &inner) {
        if (depth < MaxFormatDepth)
            formatInto(out, inner, p, fs, depth + 1);
    };

    while (i < n) {
        const QChar c = fmt.at(i);
        const QChar u = c.toUpper();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int close = fmt.indexOf(c, i + 1);
            if (close < 0)
                close = n; // an unclosed quote runs to the end
            out += fmt.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        const int count = u.isLetter() && u.unicode() < 128 ? runLength(u) : 1;
        switch (u.unicode()) {
        case 'C':
            nested(fs.ShortDateFormat);
            if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0) {
                out += QLatin1Char(' ');
                nested(fs.LongTimeFormat);
            }
            break;
        case 'D':
            switch (count) {
            case 1: out += QString::number(p.day); break;
            case 2: out += pad(p.day, 2); break;
            case 3: out += entry(fs.ShortDayNames, p.dayOfWeek - 1); break;
            case 4: out += entry(fs.LongDayNames, p.dayOfWeek - 1); break;
            case 5: nested(fs.ShortDateFormat); break;
            default: nested(fs.LongDateFormat); break;
            }
            break;
        case 'M':
            if (lastToken == QLatin1Char('H') && count <= 2) {
                out += count == 1 ? QString::number(p.minute) : pad(p.minute, 2);
            } else {
                switch (count) {
                case 1: out += QString::number(p.month); break;
                case 2: out += pad(p.month, 2); break;
                case 3: out += entry(fs.ShortMonthNames, p.month - 1); break;
                default: out += entry(fs.LongMonthNames, p.month - 1); break;
                }
            }
            break;
        case 'Y':
            out += count <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
            break;
        case 'E': // no era calendars: the era year is the year
            out += count == 1 ? QString::number(p.year) : pad(p.year % 100, 2);
            break;
        case 'G': // era names are not written
            break;
        case 'H': {
            int hour = p.hour;
            if (hasAmPm(fmt)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? QString::number(hour) : pad(hour, 2);
            break;
        }
        case 'N':
            out += count == 1 ? QString::number(p.minute) : pad(p.minute, 2);
            break;
        case 'S':
            out += count == 1 ? QString::number(p.second) : pad(p.second, 2);
            break;
        case 'Z':
            out += count == 1 ? QString::number(p.msec) : pad(p.msec, 3);
            break;
        case 'T':
            nested(count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat);
            break;
        case 'A': {
            const int len = amPmSpecifierAt(fmt, i);
            const bool pm = p.hour >= 12;
            if (len == 5) {
                out += fmt.mid(pm ? i + 3 : i, 2);
            } else if (len == 3) {
                out += fmt.at(pm ? i + 2 : i);
            } else if (len == 4) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
            } else {
                out += c; // a lone "a" is text
                ++i;
                continue;
            }
            lastToken = u;
            i += len;
            continue;
        }
        default:
            // Every other character is copied, one at a time.
            out += c;
            ++i;
            continue;
        }
        lastToken = u;
        i += count;
    }
}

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

TDateTime systemNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    return double(days) + now.time().msecsSinceStartOfDay() / MSecsPerDay;
}

// ---- Reading dates and times ------------------------------------------

struct Scanner {
    const QString &text;
    int pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    bool skipBlanks()
    {
        const int start = pos;
        while (pos < text.size() && text.at(pos).unicode() <= ' ')
            ++pos;
        return pos > start;
    }
    bool readChar(QChar c)
    {
        if (pos < text.size() && text.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // 1 to maxDigits ASCII digits, and no more digits after them.
    bool readNumber(int &value, int &digits, int maxDigits)
    {
        value = 0;
        digits = 0;
        while (pos < text.size() && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9')) {
            if (digits == maxDigits)
                return false;
            value = value * 10 + (text.at(pos).unicode() - '0');
            ++digits;
            ++pos;
        }
        return digits > 0;
    }
    bool readWordCI(const QString &word)
    {
        if (word.isEmpty() || !QStringView(text).mid(pos).startsWith(word, Qt::CaseInsensitive))
            return false;
        pos += int(word.size());
        return true;
    }
};

// The order of day, month and year in a date format: their first letters.
QString dateOrder(const QString &format)
{
    QString order;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = format.indexOf(c, i + 1);
            if (close < 0)
                break;
            i = close;
            continue;
        }
        const QChar u = c.toUpper();
        if ((u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y')) && !order.contains(u))
            order += u;
    }
    if (order.size() != 3)
        return QStringLiteral("DMY");
    return order;
}

int currentYear()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Now(), y, m, d);
    return y;
}

int expandTwoDigitYear(int year, const TFormatSettings &fs)
{
    const int current = currentYear();
    if (fs.TwoDigitYearCenturyWindow <= 0)
        return current / 100 * 100 + year;
    const int base = current - fs.TwoDigitYearCenturyWindow;
    year += base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

bool scanDate(Scanner &sc, const TFormatSettings &fs, TDateTime &result)
{
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        if (count > 0) {
            if (!sc.readChar(fs.DateSeparator))
                break;
            const int afterSeparator = sc.pos;
            sc.skipBlanks(); // "2014. 3. 3." in some locales
            if (count >= 2 && (sc.atEnd() || !sc.text.at(sc.pos).isDigit())) {
                sc.pos = afterSeparator; // a trailing separator ("3.3.", "2014. 3. 3.")
                break;
            }
        }
        if (!sc.readNumber(values[count], digits[count], 4))
            return false;
        ++count;
    }
    if (count < 2)
        return false;
    if (count == 3)
        sc.readChar(fs.DateSeparator);

    QString order = dateOrder(fs.ShortDateFormat);
    int year = 0, month = 0, day = 0;
    int yearDigits = 4;
    if (count == 2) {
        order.remove(QLatin1Char('Y'));
        year = currentYear();
    }
    for (int k = 0; k < count; ++k) {
        switch (order.at(k).unicode()) {
        case 'D': day = values[k]; break;
        case 'M': month = values[k]; break;
        default: year = values[k]; yearDigits = digits[k]; break;
        }
    }
    if (count == 3 && yearDigits <= 2)
        year = expandTwoDigitYear(year, fs);
    return TryEncodeDate(year, month, day, result);
}

// Reads an AM/PM marker: 1 am, 2 pm, 0 none (nothing read). The longer of
// two matching markers wins.
int scanMarker(Scanner &sc, const TFormatSettings &fs)
{
    struct Candidate {
        QString word;
        int kind;
    };
    const Candidate candidates[] = {{fs.TimeAMString, 1}, {fs.TimePMString, 2},
                                    {QStringLiteral("AM"), 1}, {QStringLiteral("PM"), 2}};
    int best = 0;
    int marker = 0;
    for (const Candidate &cand : candidates) {
        if (cand.word.size() > best
            && QStringView(sc.text).mid(sc.pos).startsWith(cand.word, Qt::CaseInsensitive)) {
            best = int(cand.word.size());
            marker = cand.kind;
        }
    }
    sc.pos += best;
    return marker;
}

bool scanTime(Scanner &sc, const TFormatSettings &fs, TDateTime &result)
{
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    // The AM/PM marker comes first in some locales ("오후 2:05").
    int marker = scanMarker(sc, fs);
    if (marker != 0)
        sc.skipBlanks();
    if (!sc.readNumber(hour, digits, 2))
        return false;
    const bool haveMinutes = sc.readChar(fs.TimeSeparator);
    if (haveMinutes) {
        if (!sc.readNumber(minute, digits, 2))
            return false;
        if (sc.readChar(fs.TimeSeparator)) {
            if (!sc.readNumber(second, digits, 2))
                return false;
            if (sc.readChar(QLatin1Char('.')) || sc.readChar(QLatin1Char(',')) || sc.readChar(fs.DecimalSeparator)) {
                if (!sc.readNumber(msec, digits, 3))
                    return false;
                for (int k = digits; k < 3; ++k)
                    msec *= 10; // a fraction of a second: ",5" is 500 ms
            }
        }
    }
    const int beforeMarker = sc.pos;
    if (marker == 0) {
        sc.skipBlanks();
        marker = scanMarker(sc, fs);
    }
    if (marker != 0) {
        if (hour > 12)
            return false;
        hour = hour % 12 + (marker == 2 ? 12 : 0);
    } else {
        sc.pos = beforeMarker;
        if (!haveMinutes)
            return false; // a bare number is not a time
    }
    return TryEncodeTime(hour, minute, second, msec, result);
}

[[noreturn]] void raiseConvert(const QString &what, const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(quoteForMessage(text), what));
}

} // namespace

// ---- Settings -------------------------------------------------------------

TFormatSettings TFormatSettings::German()
{
    TFormatSettings s;
    s.DateSeparator = QLatin1Char('.');
    s.TimeSeparator = QLatin1Char(':');
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    s.LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    s.LongMonthNames = {QStringLiteral("Januar"), QStringLiteral("Februar"), QStringLiteral("M\u00e4rz"),
                        QStringLiteral("April"), QStringLiteral("Mai"), QStringLiteral("Juni"),
                        QStringLiteral("Juli"), QStringLiteral("August"), QStringLiteral("September"),
                        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    s.ShortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("M\u00e4r"),
                         QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                         QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                         QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    s.LongDayNames = {QStringLiteral("Sonntag"), QStringLiteral("Montag"), QStringLiteral("Dienstag"),
                      QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),
                      QStringLiteral("Samstag")};
    s.ShortDayNames = {QStringLiteral("So"), QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"),
                       QStringLiteral("Do"), QStringLiteral("Fr"), QStringLiteral("Sa")};
    return s;
}

TFormatSettings TFormatSettings::English()
{
    TFormatSettings s;
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    s.ShortDateFormat = QStringLiteral("m/d/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.ShortTimeFormat = QStringLiteral("h:nn ampm");
    s.LongTimeFormat = QStringLiteral("h:nn:ss ampm");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    s.LongMonthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                        QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
                        QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
                        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    s.ShortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                         QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                         QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                         QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    s.LongDayNames = {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                      QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                      QStringLiteral("Saturday")};
    s.ShortDayNames = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                       QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                       QStringLiteral("Sat")};
    return s;
}

namespace {

QString quoteLiteral(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QChar q = text.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    return q + text + q;
}

// Translates a Qt date/time pattern into our letters. `separator` (with
// `placeholder`, "/" or ":") is written as the placeholder so the format
// follows the settings' separator; 0 keeps every character as it is.
QString translateQtPattern(const QString &qt, QChar separator, QChar placeholder, bool fourDigitYear)
{
    QString out;
    const int n = int(qt.size());
    int i = 0;
    while (i < n) {
        const QChar c = qt.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text; '' is one quote.
            QString literal;
            int j = i + 1;
            if (j < n && qt.at(j) == QLatin1Char('\'')) {
                out += quoteLiteral(QStringLiteral("'"));
                i = j + 1;
                continue;
            }
            while (j < n) {
                if (qt.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && qt.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += qt.at(j);
                ++j;
            }
            out += quoteLiteral(literal);
            i = j + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && qt.at(i + run) == c)
            ++run;
        switch (c.unicode()) {
        case 'd': out += QString(qMin(run, 4), QLatin1Char('d')); break;
        case 'M': out += QString(qMin(run, 4), QLatin1Char('m')); break;
        case 'y': out += run <= 2 && !fourDigitYear ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
        case 'h':
        case 'H': out += run == 1 ? QStringLiteral("h") : QStringLiteral("hh"); break;
        case 'm': out += run == 1 ? QStringLiteral("n") : QStringLiteral("nn"); break;
        case 's': out += run == 1 ? QStringLiteral("s") : QStringLiteral("ss"); break;
        case 'z': out += run == 1 ? QStringLiteral("z") : QStringLiteral("zzz"); break;
        case 't': break; // time zone: not written
        case 'A':
        case 'a':
            out += QStringLiteral("ampm");
            if (i + 1 < n && (qt.at(i + 1) == QLatin1Char('P') || qt.at(i + 1) == QLatin1Char('p')))
                run = 2;
            else
                run = 1;
            break;
        default:
            for (int k = 0; k < run; ++k) {
                if (!separator.isNull() && c == separator)
                    out += placeholder;
                else if (c.isLetter() || c == QLatin1Char('/') || c == QLatin1Char(':')
                         || c == QLatin1Char('"'))
                    out += quoteLiteral(QString(c));
                else
                    out += c;
            }
            break;
        }
        i += run;
    }
    return out.trimmed();
}

// The first character of a Qt pattern that is neither a pattern letter,
// a blank nor quoted.
QChar firstSeparator(const QString &qt, QChar fallback)
{
    bool quoted = false;
    for (const QChar c : qt) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetter() || c.isSpace() || c == QLatin1Char(','))
            continue;
        return c;
    }
    return fallback;
}

} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale)
{
    TFormatSettings s;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    s.DateSeparator = firstSeparator(shortDate, QLatin1Char('/'));
    s.TimeSeparator = firstSeparator(shortTime, QLatin1Char(':'));
    const QString dec = locale.decimalPoint();
    s.DecimalSeparator = dec.isEmpty() ? QLatin1Char('.') : dec.at(0);
    const QString group = locale.groupSeparator();
    s.ThousandSeparator = group.isEmpty() ? QLatin1Char(',') : group.at(0);
    s.ShortDateFormat = translateQtPattern(shortDate, s.DateSeparator, QLatin1Char('/'), true);
    if (s.ShortDateFormat.contains(QLatin1String("mmm"), Qt::CaseInsensitive)) {
        // A short date with a month name (Qt's C locale: "d MMM yyyy") could
        // not be read back: write the month as a number, in the same order.
        QString numeric;
        for (const QChar field : dateOrder(s.ShortDateFormat)) {
            if (!numeric.isEmpty())
                numeric += QLatin1Char('/');
            numeric += field == QLatin1Char('D') ? QStringLiteral("dd")
                       : field == QLatin1Char('M') ? QStringLiteral("mm")
                                                   : QStringLiteral("yyyy");
        }
        s.ShortDateFormat = numeric;
    }
    s.LongDateFormat = translateQtPattern(locale.dateFormat(QLocale::LongFormat), QChar(), QChar(), false);
    s.ShortTimeFormat = translateQtPattern(shortTime, s.TimeSeparator, QLatin1Char(':'), false);
    s.LongTimeFormat =
        translateQtPattern(locale.timeFormat(QLocale::LongFormat), s.TimeSeparator, QLatin1Char(':'), false);
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    for (int m = 1; m <= 12; ++m) {
        s.LongMonthNames << locale.monthName(m, QLocale::LongFormat);
        s.ShortMonthNames << locale.monthName(m, QLocale::ShortFormat);
    }
    // Qt numbers the days from Monday (1) to Sunday (7); ours start on Sunday.
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;
        s.LongDayNames << locale.dayName(qtDay, QLocale::LongFormat);
        s.ShortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
    }
    return s;
}

TFormatSettings TFormatSettings::FromSystemLocale()
{
    return FromLocale(QLocale::system());
}

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings = TFormatSettings::FromSystemLocale();
    return settings;
}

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
    result = double(daysFromCivil(year, month, day) - EpochOffset);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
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
    return dt < 0 ? -time : time;
}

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
        clock = clockFunction();
    }
    return clock ? clock() : systemNow();
}

TDateTime Date()
{
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

void SetClock(std::function<TDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    clockFunction() = std::move(clock);
}

// ---- Formatting -------------------------------------------------------------

QString FormatDateTime(const QString &format, TDateTime dt, const TFormatSettings &settings)
{
    QString out;
    formatInto(out, format.isEmpty() ? QStringLiteral("c") : format, decodeParts(dt), settings, 0);
    return out;
}

QString FormatDateTime(const QString &format, TDateTime dt)
{
    return FormatDateTime(format, dt, FormatSettings());
}

QString DateToStr(TDateTime dt, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("ddddd"), dt, settings);
}

QString DateToStr(TDateTime dt)
{
    return DateToStr(dt, FormatSettings());
}

QString TimeToStr(TDateTime dt, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("tt"), dt, settings);
}

QString TimeToStr(TDateTime dt)
{
    return TimeToStr(dt, FormatSettings());
}

QString DateTimeToStr(TDateTime dt, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("c"), dt, settings);
}

QString DateTimeToStr(TDateTime dt)
{
    return DateTimeToStr(dt, FormatSettings());
}

// ---- Reading ----------------------------------------------------------------

bool TryStrToDate(const QString &text, TDateTime &result, const TFormatSettings &settings)
{
    Scanner sc{text};
    sc.skipBlanks();
    TDateTime date = 0;
    if (!scanDate(sc, settings, date))
        return false;
    sc.skipBlanks();
    if (!sc.atEnd())
        return false;
    result = date;
    return true;
}

bool TryStrToTime(const QString &text, TDateTime &result, const TFormatSettings &settings)
{
    Scanner sc{text};
    sc.skipBlanks();
    TDateTime time = 0;
    if (!scanTime(sc, settings, time))
        return false;
    sc.skipBlanks();
    if (!sc.atEnd())
        return false;
    result = time;
    return true;
}

bool TryStrToDateTime(const QString &text, TDateTime &result, const TFormatSettings &settings)
{
    Scanner sc{text};
    sc.skipBlanks();
    const int start = sc.pos;
    TDateTime date = 0;
    TDateTime time = 0;
    if (scanDate(sc, settings, date)) {
        const bool blank = sc.skipBlanks();
        if (sc.atEnd()) {
            result = date;
            return true;
        }
        if (blank && scanTime(sc, settings, time)) {
            sc.skipBlanks();
            if (sc.atEnd()) {
                result = ComposeDateTime(date, time);
                return true;
            }
        }
    }
    sc.pos = start;
    if (scanTime(sc, settings, time)) {
        sc.skipBlanks();
        if (sc.atEnd()) {
            result = time;
            return true;
        }
    }
    return false;
}

bool TryStrToDate(const QString &text, TDateTime &result)
{
    return TryStrToDate(text, result, FormatSettings());
}

bool TryStrToTime(const QString &text, TDateTime &result)
{
    return TryStrToTime(text, result, FormatSettings());
}

bool TryStrToDateTime(const QString &text, TDateTime &result)
{
    return TryStrToDateTime(text, result, FormatSettings());
}

TDateTime StrToDate(const QString &text, const TFormatSettings &settings)
{
    TDateTime result = 0;
    if (!TryStrToDate(text, result, settings))
        raiseConvert(QStringLiteral("date"), text);
    return result;
}

TDateTime StrToTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime result = 0;
    if (!TryStrToTime(text, result, settings))
        raiseConvert(QStringLiteral("time"), text);
    return result;
}

TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime result = 0;
    if (!TryStrToDateTime(text, result, settings))
        raiseConvert(QStringLiteral("date and time"), text);
    return result;
}

TDateTime StrToDate(const QString &text)
{
    return StrToDate(text, FormatSettings());
}

TDateTime StrToTime(const QString &text)
{
    return StrToTime(text, FormatSettings());
}

TDateTime StrToDateTime(const QString &text)
{
    return StrToDateTime(text, FormatSettings());
}
