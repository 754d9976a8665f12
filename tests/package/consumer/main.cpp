// plan-printer PLAN.ini OUT.pdf: shows a plan in a Gantt chart and prints it.
#include <tarveno/QiBPrintPreview.h>
#include <tarveno/pmxGanttGraph.h>

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QWidget window; // owns the components put on it
    auto *plan = new TPMXDataSource(&window);
    plan->setStorage(QStringLiteral("file://") + QDir::current().absoluteFilePath(argv[1]));
    auto *chart = new TPMXGanttGraph(&window);
    chart->setDataSource(plan);
    (new QVBoxLayout(&window))->addWidget(chart);
    window.show();

    auto *preview = new TQiBPrintPreview(&window);
    preview->SetDataSource(plan);
    preview->PrintOptions().SetPrintTable(true);
    preview->PrintOptions().SetPrintGraph(true);
    preview->PrintOptions().SetFitToPage(false);
    preview->PrintOptions().SetManualZoom(25); // per cent: the example plan on two pages
    QPrinter printer;
    printer.setOutputFileName(QDir::current().absoluteFilePath(argv[2])); // .pdf: a PDF file
    preview->SetPrinter(&printer); // the component prints on it until given back
    const bool printed = plan->lastLoad().loaded && preview->DoPrintInstant();
    preview->SetPrinter(nullptr);
    return printed ? 0 : 1;
}
