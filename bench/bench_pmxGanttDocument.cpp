// Painting one screen (1600 x 900) of a whole plan through the document's
// Gantt drawer (tree grid, table with date categories and grid, rows with
// task bars, connections, time scale) for a plan of N rows (default
// 100,000) scrolled to its middle, against the same screen of a plan of 100
// rows. Each row holds one task bar; bar i connects to bar i + 1. Prints
// both medians and their ratio; the target is a ratio under 2.
//
//     bench_pmxGanttDocument [rows] [repeats]

#include "BenchStart.h"
#include "pmxCanvasVC.h"
#include "pmxDefaultMedia.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPlanKinds.h"
#include "pmxTaskBar.h"

#include "Canvas.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tarveno;

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;

struct Plan {
    explicit Plan(int rows)
    {
        doc = dynamic_cast<TPMXGanttDocument *>(factory.loadObject("root", media, nullptr));
        TPMXGanttTable &t = *doc->table();
        doc->calendar()->SetTimeMode(tmDay);
        doc->setStartDate(41701.0);
        doc->setEndDate(41701.0 + 40);
        t.setWidth(kWidth - doc->getColStartX(0));
        while (t.countRows() < rows)
            t.addRow(t.MakeBlankRow());
        TPMXGanttBar *prev = nullptr;
        for (int i = 0; i < rows; ++i) {
            auto *bar = store.make<TPMXTaskBar>(41701.0 + i % 20, 41701.0 + i % 20 + 2, i);
            t.getRow(i)->AddBar(bar);
            if (prev)
                doc->addConnection(store.make<TPMXBarConnection>(prev, bar, 1, doc));
            prev = bar;
        }
        t.SetScrolledLines(rows / 2);
    }
    TPMXDefaultMedia media;
    TPMXEntityFactory factory{pmxPlanKinds()};
    TPMXObjectStore store;
    TPMXGanttDocument *doc = nullptr;
};

double medianPaint(Plan &plan, int repeats)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, kWidth, kHeight));
    TPMXDrawer *drawer = plan.doc->getDrawer(vtGanttGraph);
    drawer->Draw(vc);  // builds the indexes
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < repeats; ++i) {
        clock.restart();
        drawer->Draw(vc);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    prepareBenchStart();
    QGuiApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    Plan small(100);
    Plan big(rows);
    const double s = medianPaint(small, repeats);
    const double b = medianPaint(big, repeats);
    std::printf("one screen, 100 rows:   %.3f ms\n", s);
    std::printf("one screen, %d rows: %.3f ms\n", rows, b);
    std::printf("ratio: %.2f (target < 2)\n", s > 0 ? b / s : 0.0);
    return 0;
}
