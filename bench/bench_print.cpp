// Printing to a PDF file through the print job.
//
//     bench_print [--rows N] [--fit-rows N] [--pages K] [--runs R] [--keep DIR]
//     bench_print --all [--rows N]
//     bench_print --scaling [rows]
//     bench_print --preview [rows | FILE]
//
// The default run reports two things, each as the median (and the range) of
// R runs:
//
//  * A long job: a plan of N rows (default 10,000) paged at 100 % zoom with
//    row and column breaks, of which one job prints K + 1 pages at the start,
//    K + 1 in the middle and the last K + 1 (default K = 5). For each place
//    it reports the time from one page to the next (drawing, the printer's
//    new page and the job's bookkeeping), and the size of a PDF file of one
//    page there alone (the first page of the second page row, of the middle
//    one and of the last full one); a page's cost should not depend on its
//    place.
//  * A fitted page: a plan of 1,000 rows fitted onto one page, printed as a
//    whole job (the printer's start, the page, the end of the PDF file and
//    its check), and the size of the file.
//
// --keep DIR copies the PDF files of the last runs into DIR (long.pdf and
// fitted.pdf), to compare them as images with those of another build.
//
// --all prints every page of the long plan in one job and reports the whole
// job's time and the per-page times at its start, middle and end.
//
// --scaling is the paging report: the time to page plans of 100 rows up to
// `rows` (default 100,000) and to print pages 2 and 3 of each, and the ratio
// of the job on the largest plan to the job on 100 rows (the target is at
// most 2).
//
// --preview opens the preview window on a plan of `rows` rows (default
// 100,000) or on the plan in FILE (bench_dataSource --write FILE 100000),
// paged at 100 %, scrolls its thumbnails to the last page and closes it:
// the seconds of each step, and the resident memory before the window
// opened and at its peak (target: the preview adds at most 500 MB, and
// opens within seconds).

#include "BenchPlan.h"
#include "BenchStatus.h"

#include "QiBCommonDefs.h"
#include "QiBGraphPreview.h"
#include "QiBPrintPreview.h"
#include "QiBPrintPreviewForm.h"
#include "QiBPrintingForm.h"
#include "QiBThumbnailStrip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include "Canvas.h"
#include "pmxCanvasVC.h"
#include "pmxGanttView.h"
#include "ProgramStart.h"
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace tarveno;

namespace {

struct Stats {
    double median = 0, min = 0, max = 0;
};

Stats stats(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    s.min = v.front();
    s.max = v.back();
    return s;
}

// The plan on a screen first, as it is before anyone prints it (the first
// draw builds the row offsets and the connection index).
void drawOnScreen(TPMXDataSource &ds)
{
    QImage screen(1600, 900, QImage::Format_RGB32);
    TCanvas canvas(&screen);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 1600, 900));
    TPMXGanttView view;
    view.Draw(&ds, vc, false);
    view.forgetVC(&vc);
}

// A plan with its print preview and a PDF printer, the options set for a
// paged print (or a fitted one).
struct Setup {
    TPMXDataSource ds;
    QPrinter printer{QPrinter::HighResolution};
    TQiBPrintPreview pp;

    Setup(int rows, bool fit, const QString &pdf, const QString &planFile = QString())
    {
        ds.Table()->setAutoUpdateCriticalPath(false);
        if (planFile.isEmpty())
            buildBenchPlan(ds, rows);
        else
            ds.setStorage(QStringLiteral("file://") + QFileInfo(planFile).absoluteFilePath());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        pp.SetPrinter(&printer);
        pp.SetDataSource(&ds);
        TQiBPrintOptions &o = pp.PrintOptions();
        o.SetPrintTable(true);
        o.SetPrintGraph(true);
        o.SetFitToPage(fit);
        o.SetManualZoom(100);
        o.SetPageBreak(true);
        o.SetColumnBreak(true);
        drawOnScreen(ds);
    }
    ~Setup() { pp.SetPrinter(nullptr); }

    // The page count; `across` gets the pages across the chart.
    int pageCount(int *across = nullptr)
    {
        pp.BeginPrint();
        TQiBGraphPreview engine(&pp);
        engine.startPagesPreview(QiBCommonDefs::DeviceMetrics(printer));
        const int n = engine.GetPagesCount();
        if (across)
            *across = engine.layout().PagesH();
        engine.endPagesPreview();
        pp.EndPrint();
        return n;
    }
};

// One page's cost in a job: from the start of its drawing to the start of
// the next page's.
struct PageCost {
    double ms = 0;
};

// Prints the ranges (pairs of first and last page) in one job and returns,
// for every page but the last of each range, its cost; the whole job's time
// goes into jobMs.
std::map<int, PageCost> printRanges(Setup &s, const TQiBIntArray &ranges, double *jobMs = nullptr)
{
    std::map<int, PageCost> costs;
    std::map<int, qint64> marks; // page: ns at its start
    QElapsedTimer clock;
    s.pp.BeginPrint();
    {
        TQiBPrintThread job(&s.pp, ranges, TQiBPrintFlags());
        job.OnBeforePage = [&](int page) { marks[page] = clock.nsecsElapsed(); };
        clock.start();
        job.Start();
        job.WaitFor();
        if (jobMs)
            *jobMs = clock.nsecsElapsed() / 1e6;
        if (!job.Printed())
            std::fprintf(stderr, "print failed: %s\n", qPrintable(job.Error()));
    }
    s.pp.EndPrint();
    for (std::size_t i = 0; i + 1 < ranges.size(); i += 2)
        for (int p = ranges[i]; p < ranges[i + 1]; ++p)
            if (marks.count(p) && marks.count(p + 1))
                costs[p] = {(marks[p + 1] - marks[p]) / 1e6};
    return costs;
}

// The size of a PDF file holding page `page` alone, in KB.
double pageFileKB(Setup &s, int page)
{
    printRanges(s, {page, page});
    return QFileInfo(s.printer.outputFileName()).size() / 1024.0;
}

void printPlace(const char *place, int first, int last, const std::vector<std::map<int, PageCost>> &runs,
                int alone = 0, double kb = -1)
{
    std::vector<double> ms;
    for (const auto &run : runs)
        for (int p = first; p < last; ++p)
            if (auto it = run.find(p); it != run.end())
                ms.push_back(it->second.ms);
    const Stats t = stats(ms);
    std::printf("  %-6s pages %5d-%-5d  %8.2f ms a page (%.2f-%.2f)", place, first, last - 1, t.median, t.min, t.max);
    if (kb >= 0)
        std::printf("   page %d alone in a file: %.1f KB", alone, kb);
    std::printf("\n");
}

int runDefault(int rows, int fitRows, int k, int runs, const QString &pdf, const QString &keep)
{
    auto kept = [&](const char *name) {
        if (keep.isEmpty())
            return;
        const QString to = QDir(keep).filePath(QString::fromLatin1(name));
        QFile::remove(to);
        QFile::copy(pdf, to);
    };
    {
        Setup s(rows, false, pdf);
        int across = 1;
        const int n = s.pageCount(&across);
        const int mid = std::max(1, n / 2 - k / 2);
        const int end = std::max(1, n - k);
        const TQiBIntArray ranges{1, std::min(n, k + 1), mid, std::min(n, mid + k), end, n};
        std::printf("long job: %d rows, %d pages; pages 1-%d, %d-%d and %d-%d in one job, %d runs\n", rows, n,
                    std::min(n, k + 1), mid, std::min(n, mid + k), end, n, runs);
        printRanges(s, {1, 2}); // warm up fonts and the PDF engine
        std::vector<std::map<int, PageCost>> all;
        for (int r = 0; r < runs; ++r)
            all.push_back(printRanges(s, ranges));
        kept("long.pdf");
        // The first page of the second page row, of the middle one and of
        // the last full one: pages of the same column (the first page row
        // holds the time scale).
        const int rowsDown = std::max(1, n / across);
        const int second = std::min(n, across + 1);
        const int middle = std::min(n, rowsDown / 2 * across + 1);
        const int last = std::max(1, (rowsDown - 2) * across + 1);
        printPlace("start", 1, std::min(n, k + 1), all, second, pageFileKB(s, second));
        printPlace("middle", mid, std::min(n, mid + k), all, middle, pageFileKB(s, middle));
        printPlace("end", end, n, all, last, pageFileKB(s, last));
    }
    {
        Setup s(fitRows, true, pdf);
        const int n = s.pageCount();
        printRanges(s, {1, 1});
        std::vector<double> ms, kb;
        for (int r = 0; r < runs; ++r) {
            double jobMs = 0;
            printRanges(s, {1, 1}, &jobMs);
            ms.push_back(jobMs);
            kb.push_back(QFileInfo(pdf).size() / 1024.0);
        }
        const Stats t = stats(ms), b = stats(kb);
        std::printf("fitted page: %d rows on %d page%s, the whole job %.2f ms (%.2f-%.2f), the file %.1f KB\n",
                    fitRows, n, n == 1 ? "" : "s", t.median, t.min, t.max, b.median);
        kept("fitted.pdf");
    }
    return 0;
}

int runAll(int rows, int k, const QString &pdf)
{
    Setup s(rows, false, pdf);
    const int n = s.pageCount();
    printRanges(s, {1, 2});
    double jobMs = 0;
    const std::vector<std::map<int, PageCost>> costs{printRanges(s, {1, n}, &jobMs)};
    std::printf("every page: %d rows, %d pages, the whole job %.1f s, the file %.1f MB\n", rows, n, jobMs / 1000.0,
                QFileInfo(pdf).size() / 1048576.0);
    const int mid = std::max(1, n / 2 - k / 2);
    printPlace("start", 1, std::min(n, k + 1), costs);
    printPlace("middle", mid, std::min(n, mid + k), costs);
    printPlace("end", std::max(1, n - k), n, costs);
    return 0;
}

// ---- the paging report --------------------------------------------------------------

struct ScalingResult {
    int rows = 0;
    int pages = 0;
    double pagingMs = 0.0;
    double jobMs = 0.0;
};

ScalingResult measureScaling(int rows, const QString &pdf)
{
    Setup s(rows, false, pdf);
    ScalingResult r;
    r.rows = rows;
    s.pp.BeginPrint();
    QElapsedTimer paging;
    paging.start();
    {
        TQiBGraphPreview engine(&s.pp);
        engine.startPagesPreview(QiBCommonDefs::DeviceMetrics(s.printer));
        r.pages = engine.GetPagesCount();
        engine.endPagesPreview();
    }
    r.pagingMs = paging.nsecsElapsed() / 1e6;
    s.pp.EndPrint();
    printRanges(s, {2, 3}, &r.jobMs);
    return r;
}

int runScaling(int big, const QString &pdf)
{
    std::vector<int> sizes{100, 1000, 10000};
    if (big > 10000)
        sizes.push_back(big);
    std::vector<ScalingResult> results;
    measureScaling(100, pdf); // warm up fonts and the PDF engine
    for (int rows : sizes) {
        results.push_back(measureScaling(rows, pdf));
        const ScalingResult &r = results.back();
        std::printf("%7d rows: %6d pages, paging %9.2f ms (%.3f ms per 1,000 rows), pages 2-3 printed in %8.2f ms\n",
                    r.rows, r.pages, r.pagingMs, r.pagingMs / r.rows * 1000.0, r.jobMs);
    }
    const ScalingResult &small = results.front(), &large = results.back();
    std::printf("print job on %d rows / on %d rows: %.2f (target at most 2)\n", large.rows, small.rows,
                large.jobMs / small.jobMs);
    return 0;
}

// ---- the preview window ------------------------------------------------------------

int runPreview(int rows, const QString &planFile, const QString &pdf)
{
    QElapsedTimer clock;
    clock.start();
    Setup s(rows, false, pdf, planFile);
    if (!planFile.isEmpty() && !s.ds.lastLoad().loaded) {
        std::fprintf(stderr, "could not load %s\n", qPrintable(planFile));
        return 1;
    }
    std::printf("plan: %d rows, ready in %.1f s\n", s.ds.Table()->countRows(), clock.nsecsElapsed() / 1e9);
    // Settings of its own: the window stores the last ones on closing.
    QTemporaryDir settings;
    s.pp.SetIniFileName(settings.filePath(QStringLiteral("drucken.ini")));
    TQiBPrintOptions &o = s.pp.PrintOptions();
    o.SetPrintTable(true);
    o.SetPrintGraph(true);
    o.SetFitToPage(false);
    o.SetManualZoom(100);
    const double rssBefore = statusMiB("VmRSS");
    double opened = 0, scrolled = 0, closed = 0;
    int pages = 0;
    const TQiBModalRunner previous = QiBCommonDefs::SetModalRunner([&](QDialog &d) {
        auto *window = dynamic_cast<TQiBPrintPreviewForm *>(&d);
        if (!window)
            return int(mrCancel);
        clock.restart();
        window->show(); // builds the pages
        QCoreApplication::processEvents();
        opened = clock.nsecsElapsed() / 1e9;
        pages = window->pagesCount();
        clock.restart();
        QScrollBar *bar = window->sbThumbnails->verticalScrollBar();
        bar->setValue(bar->maximum());
        window->sbThumbnails->viewport()->repaint();
        QCoreApplication::processEvents();
        scrolled = clock.nsecsElapsed() / 1e9;
        clock.restart();
        window->done(mrCancel);
        closed = clock.nsecsElapsed() / 1e9;
        return int(mrCancel);
    });
    s.pp.DoPrint(true, false);
    QiBCommonDefs::SetModalRunner(previous);
    const double peak = statusMiB("VmHWM");
    std::printf("preview: %d pages; opened in %.2f s, thumbnails scrolled to the end in %.2f s, closed in %.2f s\n",
                pages, opened, scrolled, closed);
    std::printf("memory: %.0f MiB resident before the window opened, peak %.0f MiB: the preview added %.0f MiB "
                "(target at most 500 MB)\n",
                rssBefore, peak, peak - rssBefore);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));

    int rows = 10000, fitRows = 1000, k = 5, runs = 5;
    bool all = false;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](int least) { return i + 1 < argc ? std::max(least, std::atoi(argv[++i])) : least; };
        if (a == "--scaling")
            return runScaling(i + 1 < argc ? std::max(1000, std::atoi(argv[i + 1])) : 100000, pdf);
        if (a == "--preview") {
            const QString arg = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
            bool number = false;
            const int n = arg.toInt(&number);
            return number ? runPreview(std::max(10, n), QString(), pdf)
                          : runPreview(100000, arg, pdf);
        }
        if (a == "--all")
            all = true;
        else if (a == "--rows")
            rows = value(100);
        else if (a == "--fit-rows")
            fitRows = value(10);
        else if (a == "--pages")
            k = value(1);
        else if (a == "--runs")
            runs = value(1);
        else if (a == "--keep" && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_print [--rows N] [--fit-rows N] [--pages K] [--runs R] [--keep DIR] | --all [--rows N] | --scaling [rows] | --preview [rows | FILE]\n");
            return 2;
        }
    }
    return all ? runAll(rows, k, pdf) : runDefault(rows, fitRows, k, runs, pdf, keep);
}
