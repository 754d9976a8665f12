// Test main shared by every test program: a QApplication on the offscreen
// platform, scale factor 1 and a fixed font set, so that pixel probes and
// text measurements are the same on every machine, a fixed clock, so that
// what depends on "today" is the same on every day, and the widgets' editor
// factory, installed as the chart controls install it, so that cells and
// editors tested without a chart control edit in their widgets.

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include "FontMap.h"
#include "ProgramStart.h"
#include "TestClock.h"
#include "pmxWidgetEditors.h"

using namespace tarveno;

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    QApplication app(argc, argv);
    pmxInstallFontSubstitutions();
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    QApplication::setFont(f);
    UseTestClock();
    pmxInstallWidgetEditors();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
