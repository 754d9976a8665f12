// Printing: paging a plan (page count, row and column breaks) and printing
// pages 2 and 3 of it to a PDF file through the print job, for plans of 100
// rows up to N rows (default 100,000). Prints, per plan size, the time to
// page it and the time of the whole print job for pages 2 and 3; then the
// ratio of the job on N rows to the job on 100 rows (the target is at most
// 2) and the paging time per 1,000 rows (roughly constant when paging is
// linear in the rows).
//
//     bench_print [rows]

#include "BenchPlan.h"

#include "QiBCommonDefs.h"
#include "QiBGraphPreview.h"
#include "QiBPrintPreview.h"
#include "QiBPrintingForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include "Canvas.h"
#include "pmxCanvasVC.h"
#include "pmxGanttView.h"
#include "ProgramStart.h"
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Result {
    int rows = 0;
    int pages = 0;
    double pagingMs = 0.0;
    double jobMs = 0.0;
};

Result measure(int rows, const QString &pdf)
{
    TPMXDataSource ds;
    ds.Table()->setAutoUpdateCriticalPath(false);
    buildBenchPlan(ds, rows);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    Result r;
    r.rows = rows;
    {
        TQiBPrintPreview pp;
        pp.SetPrinter(&printer);
        pp.SetDataSource(&ds);
        TQiBPrintOptions &o = pp.PrintOptions();
        o.SetPrintTable(true);
        o.SetPrintGraph(true);
        o.SetFitToPage(false);
        o.SetManualZoom(100);
        o.SetPageBreak(true);
        o.SetColumnBreak(true);
        {
            // The plan on a screen first, as it is before anyone prints it
            // (the first draw builds the row offsets and the connection
            // index).
            QImage screen(1600, 900, QImage::Format_RGB32);
            TCanvas canvas(&screen);
            TPMXCanvasVC vc(&canvas);
            vc.setVisibleArea(TRect(0, 0, 1600, 900));
            TPMXGanttView view;
            view.Draw(&ds, vc, false);
            view.forgetVC(&vc);
        }
        pp.BeginPrint();

        QElapsedTimer paging;
        paging.start();
        TQiBGraphPreview engine(&pp);
        engine.startPagesPreview(QiBCommonDefs::DeviceMetrics(printer));
        r.pages = engine.GetPagesCount();
        engine.endPagesPreview();
        r.pagingMs = paging.nsecsElapsed() / 1e6;

        QElapsedTimer job;
        job.start();
        TQiBPrintThread print(&pp, {2, 3}, TQiBPrintFlags());
        print.Start();
        print.WaitFor();
        r.jobMs = job.nsecsElapsed() / 1e6;
        if (!print.Printed())
            std::fprintf(stderr, "print failed: %s\n", qPrintable(print.Error()));
        pp.EndPrint();
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int big = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));

    std::vector<int> sizes{100, 1000, 10000};
    if (big > 10000)
        sizes.push_back(big);
    std::vector<Result> results;
    measure(100, pdf); // warm up fonts and the PDF engine
    for (int rows : sizes) {
        results.push_back(measure(rows, pdf));
        const Result &r = results.back();
        std::printf("%7d rows: %6d pages, paging %9.2f ms (%.3f ms per 1,000 rows), pages 2-3 printed in %8.2f ms\n",
                    r.rows, r.pages, r.pagingMs, r.pagingMs / r.rows * 1000.0, r.jobMs);
    }
    const Result &small = results.front(), &large = results.back();
    std::printf("print job on %d rows / on %d rows: %.2f (target at most 2)\n", large.rows, small.rows,
                large.jobMs / small.jobMs);
    return 0;
}
