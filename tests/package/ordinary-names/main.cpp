// plan-ordinary-names: an application with types and functions of its own
// named Exception, TPoint, TRect, TColor, TFont, TDateTime, TCanvas, TIniFile
// and Round (AppNames.h) that includes every header the package installs
// (all_headers.h, listed at configure time), here before its own names and
// in names_first.cpp after them. It builds when the library keeps those
// names in its namespace; it checks that each name means the application's
// and tarveno:: the library's. Prints one line a check; exits 0 when every
// check holds.
#include "all_headers.h"

#include "AppNames.h"

#include <QApplication>

#include <cstdio>
#include <type_traits>

static_assert(!std::is_same_v<TPoint, tarveno::TPoint> && !std::is_same_v<TRect, tarveno::TRect>);
static_assert(!std::is_same_v<TColor, tarveno::TColor> && !std::is_same_v<TFont, tarveno::TFont>);
static_assert(!std::is_same_v<TDateTime, tarveno::TDateTime> && !std::is_same_v<TCanvas, tarveno::TCanvas>);
static_assert(!std::is_same_v<TIniFile, tarveno::TIniFile> && !std::is_same_v<Exception, tarveno::Exception>);

QString namesBeforeHeaders(); // names_first.cpp

namespace {

bool failed = false;

void check(const char *what, const QString &got, const QString &expected)
{
    const bool ok = got == expected;
    failed = failed || !ok;
    std::printf("%s: %s (\"%s\"%s)\n", what, ok ? "ok" : "WRONG", qPrintable(got),
                ok ? "" : qPrintable(QStringLiteral(", expected \"%1\"").arg(expected)));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    check("Round, the application's and the library's",
          QStringLiteral("%1 %2").arg(Round(2.5)).arg(tarveno::Round(2.5)), QStringLiteral("3 2"));

    const TRect appRect{{1, 2}, 3, 4};
    const tarveno::TRect libraryRect(1, 2, 4, 6);
    const TPoint appPoint{0.5, 0.5};
    check("TRect and TPoint, the application's and the library's",
          QStringLiteral("%1 %2 %3 %4")
              .arg(appRect.width)
              .arg(libraryRect.Width())
              .arg(appPoint.x)
              .arg(tarveno::PtInRect(libraryRect, tarveno::TPoint(2, 3)) ? "in" : "out"),
          QStringLiteral("3 3 0.5 in"));

    const TColor appColor(Qt::red);
    check("TColor, the application's and the library's",
          appColor.name() + QLatin1Char(' ') + tarveno::ColorToString(tarveno::clRed), QStringLiteral("#ff0000 clRed"));

    const TFont appFont{QStringLiteral("Serif"), 10.5};
    tarveno::TFont libraryFont;
    libraryFont.SetSize(12);
    check("TFont, the application's and the library's",
          QStringLiteral("%1 %2").arg(appFont.points).arg(libraryFont.Size()), QStringLiteral("10.5 12"));

    const TDateTime appWhen{QDateTime(QDate(2027, 3, 1), QTime(12, 0))};
    const tarveno::TDateTime libraryWhen = tarveno::EncodeDate(2027, 3, 1);
    check("TDateTime, the application's and the library's",
          appWhen.value.date().toString(Qt::ISODate) + QLatin1Char(' ')
              + tarveno::DateToStr(libraryWhen, tarveno::TFormatSettings::German()),
          QStringLiteral("2027-03-01 01.03.2027"));

    TCanvas appCanvas;
    appCanvas.stroke();
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        tarveno::TCanvas libraryCanvas(&image);
        libraryCanvas.Brush.Color = tarveno::clBlue;
        libraryCanvas.FillRect(tarveno::TRect(0, 0, 2, 2));
    }
    check("TCanvas, the application's and the library's",
          QStringLiteral("%1 %2").arg(appCanvas.strokes()).arg(QColor(image.pixel(1, 1)).name()),
          QStringLiteral("1 #0000ff"));

    const TIniFile appIni(QStringLiteral("settings.ini"));
    QString caught;
    try {
        throw tarveno::EConvertError(QStringLiteral("the library's"));
    } catch (const tarveno::Exception &e) {
        caught = e.Message();
    }
    try {
        throw Exception(QStringLiteral("the application's"));
    } catch (const Exception &e) {
        caught += QLatin1Char(' ') + e.text();
    }
    check("TIniFile and Exception, the application's and the library's",
          appIni.path() + QLatin1Char(' ') + caught, QStringLiteral("settings.ini the library's the application's"));

    check("the headers after the application's names", namesBeforeHeaders(), QStringLiteral("TPMXGanttGraph 4 2"));
    return failed ? 1 : 0;
}
