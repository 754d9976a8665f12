// Writes the example plan "Office move" (ExamplePlan.h) to a storage:
//
//     tarveno-example-plan STORAGE      (e.g. file:///tmp/office-move.ini)
//
// The plan in examples/plans/office-move.ini was written by this program;
// writing it again gives the same file.

#include "ExamplePlan.h"
#include "FontMap.h"
#include "ProgramStart.h"

#include <QApplication>

#include <cstdio>

using namespace tarveno;

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pmxInstallFontSubstitutions();
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarveno-example-plan STORAGE\n");
        return 1;
    }
    const QString storage = QString::fromLocal8Bit(argv[1]);
    if (const QString error = writeExamplePlan(storage); !error.isEmpty()) {
        std::fprintf(stderr, "tarveno-example-plan: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("wrote the example plan to %s\n", argv[1]);
    return 0;
}
