// plan-namesakes PLAN.ini: an application that defines functions named as
// the library's helpers are (namesakes.cpp) and checks that the library
// still formats with its own: the spin edit's text, colours, date texts,
// and the plan PLAN saved to copy.ini in the current folder, which must
// hold PLAN's bytes.
// Prints one line a check; exits 0 when every check holds.
#include <tarveno/Canvas.h>
#include <tarveno/Color.h>
#include <tarveno/Conversions.h>
#include <tarveno/DateTime.h>
#include <tarveno/pmxDataSource.h>
#include <tarveno/pmxSpin.h>
#include <tarveno/pmxTimeMode.h>
#include <tarveno/pmxTreeDateTimeCell.h>
#include <tarveno/tarveno_version.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

// The application's own (namesakes.cpp): its calls reach it.
QString IntToStr(long long value);
// ... and this one has the name and signature of one the library exports:
// the library's own calls of it still bind inside the library.
int PMXWeekOfTheYear(double);

namespace {

bool failed = false;

void check(const char *what, const QString &got, const QString &expected)
{
    const bool ok = got == expected;
    failed = failed || !ok;
    std::printf("%s: %s (\"%s\"%s)\n", what, ok ? "ok" : "WRONG", qPrintable(got),
                ok ? "" : qPrintable(QStringLiteral(", expected \"%1\"").arg(expected)));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

static_assert(TARVENO_VERSION == TARVENO_VERSION_CHECK(TARVENO_VERSION_MAJOR, TARVENO_VERSION_MINOR,
                                                       TARVENO_VERSION_PATCH));
static_assert(TARVENO_VERSION >= TARVENO_VERSION_CHECK(0, 1, 0));

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString plan = QDir::current().absoluteFilePath(argv[1]);
    const QString copy = QDir::current().absoluteFilePath(QStringLiteral("copy.ini"));

    check("the application's own IntToStr", IntToStr(255), QStringLiteral("0xff"));
    check("the version header", QStringLiteral(TARVENO_VERSION_STRING), QStringLiteral(PACKAGE_VERSION));

    TpmxSpinEdit spin;
    spin.SetValue(255);
    check("the spin edit's text", spin.text(), QStringLiteral("255"));
    spin.setText(QStringLiteral("42"));
    check("the spin edit's value", QString::number(spin.Value()), QStringLiteral("42"));

    check("a colour's text", tarveno::ColorToString(tarveno::TColor(0x123456)), QStringLiteral("$00123456"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        tarveno::TCanvas canvas(&image);
        canvas.Brush.Color = tarveno::clRed;
        canvas.FillRect(tarveno::TRect(0, 0, 4, 4));
    }
    check("a colour painted", QColor(image.pixel(1, 1)).name(), QStringLiteral("#ff0000"));
    int hue = 0, luminance = 0, saturation = 0;
    tarveno::ColorRGBToHLS(tarveno::clRed, hue, luminance, saturation);
    check("a colour's hue, luminance and saturation", QStringLiteral("%1 %2 %3").arg(hue).arg(luminance).arg(saturation),
          QStringLiteral("0 120 240"));

    const tarveno::TDateTime when = tarveno::EncodeDate(2027, 3, 1) + tarveno::EncodeTime(13, 45, 30, 0);
    const tarveno::TFormatSettings german = tarveno::TFormatSettings::German();
    check("a date text", tarveno::FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), when, german),
          QStringLiteral("01.03.2027 13:45:30"));
    check("a short date", tarveno::DateToStr(when, german), QStringLiteral("01.03.2027"));
    check("a number text", tarveno::FloatToStr(2.5, german), QStringLiteral("2,5"));
    check("the application's own week of the year", QString::number(PMXWeekOfTheYear(when)), QStringLiteral("99"));
    check("a week the library formats", PeriodToString(when, tmWeek, tmfWeekYearNr), QStringLiteral("9"));
    check("a date-time cell's date and time", pmxToQDateTime(when).toString(Qt::ISODate),
          QStringLiteral("2027-03-01T13:45:30"));

    TPMXDataSource ds;
    ds.setStorage(QStringLiteral("file://") + plan);
    const bool saved = ds.lastLoad().loaded && ds.SaveToMedia(QStringLiteral("file://") + copy);
    check("the plan saved", saved ? QStringLiteral("saved") : ds.lastLoad().error, QStringLiteral("saved"));
    const QByteArray bytes = readAll(copy);
    check("the saved plan", bytes == readAll(plan) ? QStringLiteral("as loaded")
                                                    : QStringLiteral("%1 bytes that differ").arg(bytes.size()),
          QStringLiteral("as loaded"));
    return failed ? 1 : 0;
}
