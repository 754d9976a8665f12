/*
 * Builds the names, separators and patterns that the date and time code writes and reads with. Two
 * sets are fixed, German and English; a third is derived from a Qt locale by rewriting Qt's
 * patterns into the letters formatInto reads. The derivation picks the separators first, because
 * the rewriting has to know which characters become the placeholders / and :. One shared set, made
 * from the system locale, serves the calls that pass no settings.
 */
#include "DateTime.h"

#include "DateTimeSupport.h"

#include <QLocale>

namespace tarveno {

// ---- Settings -------------------------------------------------------------

TFormatSettings TFormatSettings::German()
{
    TFormatSettings s;
    s.DateSeparator = QLatin1Char('.');
    s.TimeSeparator = QLatin1Char(':');
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    // The dots are plain characters and are copied as they stand. Changing DateSeparator alone
    // would not change what this format writes, while scanDate would expect the new separator, so
    // keep the two in step.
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
    // formatInto looks names up by dayOfWeek - 1 and month - 1, so days start on Sunday and months
    // on January. A different order would write wrong names without any error.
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
    // The slash stands for DateSeparator. The order of the letters, MDY, also tells scanDate that
    // 3/4/2024 is March 4.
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

// Wraps text so that formatInto copies it instead of reading its letters as specifiers. The quote
// character differs from the one inside: o'clock gets double quotes, a text with a double quote
// gets single ones.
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
    // A run of one letter is one field and is rewritten as a whole. With separator . and
    // placeholder / and a four-digit year asked for, dd.MM.yy becomes dd/mm/yyyy.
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
        // Our letters ignore case, so Qt's m for the minute has to become n to stay apart from the
        // month.
        case 'm': out += run == 1 ? QStringLiteral("n") : QStringLiteral("nn"); break;
        case 's': out += run == 1 ? QStringLiteral("s") : QStringLiteral("ss"); break;
        case 'z': out += run == 1 ? QStringLiteral("z") : QStringLiteral("zzz"); break;
        case 't': break; // time zone: not written
        case 'A':
        case 'a':
            out += QStringLiteral("ampm");
            // The marker can be two different letters, so the run of equal letters does not
            // measure it: AP takes two characters, a lone A takes one.
            if (i + 1 < n && (qt.at(i + 1) == QLatin1Char('P') || qt.at(i + 1) == QLatin1Char('p')))
                run = 2;
            else
                run = 1;
            break;
        default:
            // Letters, slashes, colons and double quotes would mean something in our formats, so
            // they are quoted unless they are the separator itself.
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
    // Dropping the time zone can leave a blank behind: HH:mm:ss t gives hh:nn:ss and a trailing
    // blank, which is cut here.
    return out.trimmed();
}

// The first character of a Qt pattern that is neither a pattern letter,
// a blank nor quoted.
QChar firstSeparator(const QString &qt, QChar fallback)
{
    // A doubled quote flips the flag twice and so changes nothing. dd.MM.yy gives the dot, while d
    // MMM yyyy has no such character and gives the fallback.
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
    // The year is widened to four digits, so a date written with this format is read back without
    // guessing the century.
    s.ShortDateFormat = translateQtPattern(shortDate, s.DateSeparator, QLatin1Char('/'), true);
    if (s.ShortDateFormat.contains(QLatin1String("mmm"), Qt::CaseInsensitive)) {
        // A short date with a month name (Qt's C locale: "d MMM yyyy") could
        // not be read back: write the month as a number, in the same order.
        QString numeric;
        // dateOrder always returns three letters, so d mmm yyyy turns into dd/mm/yyyy.
        for (const QChar field : pmxdatetime::dateOrder(s.ShortDateFormat)) {
            if (!numeric.isEmpty())
                numeric += QLatin1Char('/');
            numeric += field == QLatin1Char('D') ? QStringLiteral("dd")
                       : field == QLatin1Char('M') ? QStringLiteral("mm")
                                                   : QStringLiteral("yyyy");
        }
        s.ShortDateFormat = numeric;
    }
    // A null separator keeps the punctuation of the long date as the locale has it; a slash in it
    // is quoted instead of being tied to DateSeparator.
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
        // Index 0 takes Qt's day 7 and the indexes 1 to 6 take the same number, which puts each
        // name where dayOfWeek - 1 finds it.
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

// Created on the first call and then kept, so a later change of the system locale is not picked
// up. The reference is writable, and a change made through it affects later calls that pass no
// settings.
TFormatSettings &FormatSettings()
{
    static TFormatSettings settings = TFormatSettings::FromSystemLocale();
    return settings;
}

} // namespace tarveno
