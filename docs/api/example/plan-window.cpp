// plan-window PLAN.ini: the program of the API reference's main page. Loads
// a plan, shows it in a Gantt chart control, follows its changes, appends a
// row and undoes it through the data source's undo slot, and prints the plan
// to plan.pdf in the current folder. Exits 0 when each step did what the
// page says.
#include <tarveno/QiBPrintPreview.h>
#include <tarveno/pmxGanttGraph.h>
#include <tarveno/pmxTreeGrid.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QWidget window; // owns the components put on it

    //! [load]
    auto *plan = new TPMXDataSource(&window);
    plan->setStorage(QStringLiteral("file://") + QDir::current().absoluteFilePath(argv[1]));
    if (!plan->lastLoad().loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(plan->lastLoad().error));
        return 1;
    }
    //! [load]

    //! [show]
    auto *chart = new TPMXGanttGraph(&window);
    chart->setDataSource(plan);
    (new QVBoxLayout(&window))->addWidget(chart);
    window.show();
    //! [show]

    //! [react]
    int changes = 0;
    QObject::connect(plan, &TPMXDataSource::changed, &window, [&changes](TPMXOperation *) { ++changes; });
    QObject::connect(plan, &TPMXDataSource::modifiedChanged, &window, &QWidget::setWindowModified);
    //! [react]

    //! [undo]
    auto *undo = new QAction(QStringLiteral("Undo"), &window);
    undo->setEnabled(plan->canUndo());
    QObject::connect(undo, &QAction::triggered, plan, &TPMXDataSource::undo);
    QObject::connect(plan, &TPMXDataSource::canUndoChanged, undo, &QAction::setEnabled);
    //! [undo]

    const int rows = plan->Tree()->rowsCount();
    plan->RowAppend();
    const bool appended = plan->Tree()->rowsCount() == rows + 1 && changes == 1 && undo->isEnabled();
    undo->trigger();
    const bool undone = plan->Tree()->rowsCount() == rows && !undo->isEnabled() && !plan->isModified();

    //! [print]
    auto *preview = new TQiBPrintPreview(&window);
    preview->SetDataSource(plan);
    preview->PrintOptions().SetPrintTable(true);
    preview->PrintOptions().SetPrintGraph(true);
    QPrinter printer;
    printer.setOutputFileName(QDir::current().absoluteFilePath(QStringLiteral("plan.pdf"))); // a PDF file
    preview->SetPrinter(&printer); // the component prints on it until given back
    const bool printed = preview->DoPrintInstant();
    preview->SetPrinter(nullptr);
    //! [print]

    std::printf("appended: %s, undone: %s, printed: %s\n", appended ? "yes" : "no", undone ? "yes" : "no",
                printed ? "yes" : "no");
    return appended && undone && printed ? 0 : 1;
}
