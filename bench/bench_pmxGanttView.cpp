// A bar drag on the Gantt view: each pointer move restores the saved area,
// tests the place (pixel to row and column, overlap in the target row) and
// draws the outline again over a newly saved area. Measured on a plan of N
// rows (default 100,000) scrolled to its middle, against a plan of 100
// rows, on a 1600 x 900 screen image. Prints the mean time of one move for
// both and their ratio; the target is well under one frame (16 ms) and a
// ratio near 1.
//
//     bench_pmxGanttView [rows] [moves]

#include "BenchPlan.h"

#include "Canvas.h"
#include "pmxCanvasVC.h"
#include "pmxGanttView.h"
#include "ProgramStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tarveno;

namespace {

struct Result {
    double moveMs = 0.0;
    double drawMs = 0.0;
};

Result measure(int rows, int moves)
{
    TPMXDataSource ds;
    TPMXGanttTable *table = ds.Table();
    // Building connection by connection would refresh the path each time.
    table->setAutoUpdateCriticalPath(false);
    buildBenchPlan(ds, rows);
    const int first = rows / 2 - rows / 2 % 10 + 1; // a task row
    table->SetScrolledLines(first);
    ds.root()->setStartDate(table->getRow(first)->BarList().front()->getStartDate() - 2);

    QImage image(1600, 900, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 1600, 900));
    table->setWidth(1600 - ds.root()->getColStartX(0));
    TPMXGanttView view;
    view.Draw(&ds, vc, false); // the first draw builds the row offsets
    QElapsedTimer draw;
    draw.start();
    view.Draw(&ds, vc, false);
    Result r;
    r.drawMs = draw.nsecsElapsed() / 1e6;

    TPMXGanttBar *bar = table->getRow(first)->BarList().front();
    view.showOutline(bar);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < moves; ++i) {
        // Back and forth over a few rows and columns.
        const int step = (i / 20) % 2 == 0 ? 1 : -1;
        view.moveOutline(7 * step, 3 * step, true);
    }
    r.moveMs = t.nsecsElapsed() / 1e6 / moves;
    view.hideOutline();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const int moves = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    const Result small = measure(100, moves);
    const Result big = measure(rows, moves);
    std::printf("screen draw: %d rows %.2f ms, 100 rows %.2f ms\n", rows, big.drawMs, small.drawMs);
    std::printf("outline move: %d rows %.4f ms, 100 rows %.4f ms, ratio %.2f\n", rows, big.moveMs, small.moveMs,
                small.moveMs > 0 ? big.moveMs / small.moveMs : 0.0);
    return 0;
}
