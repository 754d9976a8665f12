// plan-form: the form PlanForm.ui, as Qt Designer saved it, compiled by uic
// into a class whose controls are typed; shows the built-in plan in both
// charts. Exits 0 when the form holds the values of the .ui file.
#include "ui_PlanForm.h"

#include <tarveno/pmxDataSource.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    Ui::PlanForm ui;
    ui.setupUi(&window);
    auto *plan = new TPMXDataSource(&window);
    ui.ganttGraph->setDataSource(plan);
    ui.pertGraph->setDataSource(plan);
    window.show();

    const bool asSaved = !ui.ganttGraph->addElements() && ui.ganttGraph->snapToCell()
                         && ui.ganttGraph->docScrollerMax() == 500 && !ui.pertGraph->deleteElements()
                         && ui.pertGraph->ExitAfterMouseDownOnGantt() && ui.spinEdit->Value() == 10;
    const bool shown = ui.ganttGraph->DataSource() == plan && ui.pertGraph->DataSource() == plan;
    std::printf("%s shows the plan: %s; the form holds its saved values: %s\n",
                ui.ganttGraph->metaObject()->className(), shown ? "yes" : "no", asSaved ? "yes" : "no");
    return shown && asSaved ? 0 : 1;
}
