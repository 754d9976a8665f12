/*
 * Turns date and time values into text and text back into values, both driven by one set of format
 * settings. For writing, a value is decoded into Parts and formatInto walks the format, entering
 * the settings' own formats where a specifier names one; qtPatternInto walks a format in the same
 * way but yields a pattern in Qt's letters. For reading, a Scanner moves over the text while
 * scanDate and scanTime consume what they recognise, and the public functions accept the outcome
 * only when nothing but blanks is left.
 */
#include "DateTime.h"

#include "DateTimeSupport.h"
#include "Exceptions.h"

#include <algorithm>

namespace tarveno {

using pmxdatetime::dateOrder;
using pmxdatetime::decodeParts;
using pmxdatetime::Parts;

namespace {

// A value wider than width is kept whole: with width 2, 7 gives 07 and 1234 gives 1234.
QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// value() returns an empty string for an index out of range. The month and weekday are 0 for a
// value outside the valid dates, so index -1 can arrive here and the name is left blank.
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
    // Quoted text is jumped over, so the letters ampm in a literal do not switch the clock. After
    // an unclosed quote the rest is literal and no specifier can follow.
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

// A run of one letter, in either case, is one specifier, and its length picks the form. depth is 0
// for the caller's format; at depth 2 a nested specifier writes nothing. With ShortDateFormat set
// to ddddd, the format c goes to ddddd, then to ddddd again, and stops there.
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
            // A value at exactly midnight is written as the date alone, without the blank.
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
            // Separators and literals leave lastToken unchanged, so the mm in hh:mm still follows
            // H and means minutes. Three or more letters are month names even after an hour.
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
            // 2005 gives 05 for one or two letters and 2005 for more. The e below works the other
            // way round: a single letter gives the full year.
            out += count <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
            break;
        case 'E': // no era calendars: the era year is the year
            out += count == 1 ? QString::number(p.year) : pad(p.year % 100, 2);
            break;
        case 'G': // era names are not written
            break;
        case 'H': {
            int hour = p.hour;
            // Only this format's own text is searched, so a marker in an outer or nested format
            // does not change the hour here. Hour 0 becomes 12, 13 becomes 1 and 12 stays 12.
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
            // The forms with a slash are copied from the format itself, which keeps the case
            // typed: at 14:00, AM/PM writes PM, found three characters further on. Only ampm uses
            // the settings' words.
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
            // The marker mixes letters, so i moves by the marker's length and the shared step
            // below, which goes by the run, is skipped.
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

// ---- Qt display formats --------------------------------------------------

// A Qt pattern written field by field. Text between the fields is kept until
// the next field and written in one piece, quoted when it holds a letter:
// two quoted pieces side by side would read as a quote character.
struct QtPattern {
    QString out;
    QString text;

    // Text collected so far goes out before f, which keeps the order. After the last field flush()
    // has to be called once more, or trailing text is lost.
    void field(const QString &f)
    {
        flush();
        out += f;
    }
    void flush()
    {
        if (text.isEmpty())
            return;
        // Qt reads two quotes in a row as one quote character, inside quoted text and outside it.
        // Text without letters needs no quoting: a dot goes out as it is, the word Uhr as 'Uhr'.
        QString escaped = text;
        escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
        const bool letters = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
        out += letters ? QLatin1Char('\'') + escaped + QLatin1Char('\'') : escaped;
        text.clear();
    }
};

// Reads specifiers as formatInto does, so a change to one usually belongs in the other. Nested
// formats write into the same qt, so text at their edges joins the text around them.
void qtPatternInto(QtPattern &qt, const QString &fmt, const TFormatSettings &fs, int depth)
{
    QChar lastToken;
    int i = 0;
    const int n = fmt.size();
    const bool twelveHours = hasAmPm(fmt);
    auto runLength = [&](QChar upper) {
        int j = i;
        while (j < n && fmt.at(j).toUpper() == upper)
            ++j;
        return j - i;
    };
    auto nested = [&](const QString &inner) {
        if (depth < MaxFormatDepth)
            qtPatternInto(qt, inner, fs, depth + 1);
    };
    auto letters = [](QChar letter, int count) { return QString(count, letter); };

    while (i < n) {
        const QChar c = fmt.at(i);
        const QChar u = c.toUpper();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int close = fmt.indexOf(c, i + 1);
            if (close < 0)
                close = n;
            qt.text += fmt.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        if (c == QLatin1Char('/') || c == QLatin1Char(':')) {
            qt.text += c == QLatin1Char('/') ? fs.DateSeparator : fs.TimeSeparator;
            ++i;
            continue;
        }
        const int count = u.isLetter() && u.unicode() < 128 ? runLength(u) : 1;
        switch (u.unicode()) {
        case 'C':
            // The pattern cannot leave the time out when it is 0.
            nested(fs.ShortDateFormat);
            qt.text += QLatin1Char(' ');
            nested(fs.LongTimeFormat);
            break;
        case 'D':
            if (count <= 4)
                qt.field(letters(QLatin1Char('d'), count));
            else
                nested(count == 5 ? fs.ShortDateFormat : fs.LongDateFormat);
            break;
        case 'M':
            // Our m covers month and minute, for which Qt has M and m; the last specifier decides,
            // as in formatInto.
            if (lastToken == QLatin1Char('H') && count <= 2)
                qt.field(letters(QLatin1Char('m'), count));
            else
                qt.field(letters(QLatin1Char('M'), std::min(count, 4)));
            break;
        case 'Y': qt.field(count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy")); break;
        case 'E': qt.field(count == 1 ? QStringLiteral("yyyy") : QStringLiteral("yy")); break;
        case 'G': break;
        // Qt's "h" is the 12-hour clock only beside an AM/PM marker.
        case 'H': qt.field(letters(twelveHours ? QLatin1Char('h') : QLatin1Char('H'), count == 1 ? 1 : 2)); break;
        case 'N': qt.field(letters(QLatin1Char('m'), count == 1 ? 1 : 2)); break;
        case 'S': qt.field(letters(QLatin1Char('s'), count == 1 ? 1 : 2)); break;
        case 'Z': qt.field(count == 1 ? QStringLiteral("z") : QStringLiteral("zzz")); break;
        case 'T': nested(count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat); break;
        case 'A': {
            const int len = amPmSpecifierAt(fmt, i);
            if (len == 0) {
                qt.text += c;
                ++i;
                continue;
            }
            // "am/pm" and "a/p" in the case written, "ampm" as the locale
            // writes it.
            qt.field(len == 4 || c.isUpper() ? QStringLiteral("AP") : QStringLiteral("ap"));
            lastToken = u;
            i += len;
            continue;
        }
        default:
            qt.text += c;
            ++i;
            continue;
        }
        lastToken = u;
        i += count;
    }
}

// ---- Reading dates and times ------------------------------------------

struct Scanner {
    // Held by reference, so the string has to outlive the scanner.
    const QString &text;
    int pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    // Every character up to the space code counts as a blank, tabs and line breaks included. The
    // return value tells TryStrToDateTime whether the date and the time stood apart.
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
        // The limit also keeps value from overflowing, as callers ask for 4 digits at most. On
        // failure pos stays where reading stopped (20145 with a limit of 4 fails at the last 5),
        // so a caller that tries something else has to restore it.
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
};

} // namespace

QString pmxdatetime::dateOrder(const QString &format)
{
    // Each letter counts where it first appears outside quotes, in either case: yyyy-mm-dd gives
    // YMD. Repeats are ignored, so a size other than 3 means that a letter is missing.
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

namespace {

int currentYear()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Now(), y, m, d);
    return y;
}

// With a window of 50 in 2024, base is 1974 and results run from 1974 to 2073: 80 becomes 1980,
// while 30 becomes 1930, lies below base and moves to 2030. With a window of 0 or less the year
// joins the current century, so 80 is 2080.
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

// Reads two or three numbers and assigns them by the field order of ShortDateFormat. It may stop
// before the end of the text; the callers check what is left.
bool scanDate(Scanner &sc, const TFormatSettings &fs, TDateTime &result)
{
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        if (count > 0) {
            if (!sc.readChar(fs.DateSeparator))
                break;
            // Going back to this position returns the blanks skipped in search of a third number,
            // because TryStrToDateTime requires a blank before a time.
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
    // With a dot as the separator, 14:05 stops after 14 and is refused here, which lets
    // TryStrToDateTime read it as a time.
    if (count < 2)
        return false;
    if (count == 3)
        sc.readChar(fs.DateSeparator);

    QString order = dateOrder(fs.ShortDateFormat);
    int year = 0, month = 0, day = 0;
    int yearDigits = 4;
    if (count == 2) {
        // YMD becomes MD, so with a dot as the separator 3.4 is March 4 of the current year.
        // dateOrder always returns all three letters, so day and month are both present.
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
    // The digits typed decide, not the value: 14 is expanded, while 0014 stays the year 14.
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
    // AM and PM are accepted beside the settings' own words. Between matches of equal length the
    // earlier entry wins, so the settings' words come first.
    const Candidate candidates[] = {{fs.TimeAMString, 1}, {fs.TimePMString, 2},
                                    {QStringLiteral("AM"), 1}, {QStringLiteral("PM"), 2}};
    int best = 0;
    int marker = 0;
    for (const Candidate &cand : candidates) {
        // An empty word never passes, as its size 0 is not above best. If the settings' word is a,
        // the text am matches it first and then AM, which takes both letters.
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
                // The number of digits gives the scale: 05 has two, so it is multiplied by 10 once
                // and means 50 ms.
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
        // hour % 12 turns 12 into 0 before the half day is added, so 12 am is 0, 12 pm is 12 and 2
        // pm is 14. With a marker the minutes may be missing; an hour above 12 is refused.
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
    // arg() with two texts fills both places in one pass, so a %2 inside the quoted text stays as
    // typed.
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(quoteForMessage(text), what));
}

} // namespace

// ---- Formatting -------------------------------------------------------------

QString FormatDateTime(const QString &format, TDateTime dt, const TFormatSettings &settings)
{
    QString out;
    formatInto(out, format.isEmpty() ? QStringLiteral("c") : format, decodeParts(dt), settings, 0);
    return out;
}

// The shared settings are read at the time of the call, so a change to them shows in the next one.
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

// tt picks LongTimeFormat; a single t would pick ShortTimeFormat.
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

// With a dot and a colon as separators, dd/mm/yyyy hh:nn becomes dd.MM.yyyy HH:mm. The separators
// are written into the pattern, so it has to be built again when the settings change.
QString QtDateTimeFormat(const QString &format, const TFormatSettings &settings)
{
    QtPattern qt;
    qtPatternInto(qt, format.isEmpty() ? QStringLiteral("c") : format, settings, 0);
    qt.flush();
    return qt.out;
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
    // Assigned only after the whole text was accepted, so the caller's value survives a failed
    // call.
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

// Tries a date, then a date followed by a blank and a time, and last a time alone. result is
// written only in the branch that succeeds.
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
    // The attempt above has moved the scanner, even when it failed, so the time is read again from
    // the first character that is not a blank.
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

// The 0 in result is not returned for invalid text, because raiseConvert throws EConvertError.
// Callers that expect bad input can use TryStrToDate instead.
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

// Accepts what TryStrToDateTime accepts, so a date alone or a time alone passes too, and other
// text throws EConvertError.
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

// The same text can be read differently after a change to the shared settings, as their separators
// and field order apply; pass settings explicitly for a fixed file format.
TDateTime StrToDateTime(const QString &text)
{
    return StrToDateTime(text, FormatSettings());
}

} // namespace tarveno
