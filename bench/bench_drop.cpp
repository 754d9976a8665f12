// One bar dropped with the mouse on the Gantt chart control of a big plan
// (1600 x 900, offscreen), timed from the release of the button to the
// painted frame: the release event (the drop's move, the repairs of the
// links it and the plan leave unmet, the undo entry, the control's paint)
// and the repaint that puts the frame on the screen.
//
//     bench_drop [rows ...]
//         Plans whose links are all met by their dates (the plan of
//         BenchPlan.h with short chains, each task starting where the one
//         before it in its group ends), at 1,000, 20,000 and 100,000 rows
//         unless given: the last task of a group in the middle of the plan
//         dragged a day later, and dragged back, again and again; the median
//         of each (target: 8 ms at 100,000 rows, one frame of 16 ms at any
//         size). Then what each size takes beyond the smallest: the part of
//         the drop that grows with the plan, apart from painting a frame,
//         which costs the same at every size.
//     bench_drop --unmet [rows] [times] [--undo]
//         The plan of the data-source benchmark (short chains with dates
//         that do not follow them: about three links in four unmet), 20,000
//         rows unless given: one drop of a bar a day later, which repairs
//         every unmet link of the plan, on a fresh plan each time (target:
//         linear in the bars it moves, 0.5 s at 100,000 rows); with --undo,
//         then its undo and the frame after it.
// Each figure is printed with the processor time the thread used beside the
// clock's, which the shared machine disturbs less, and the load average
// before and after.

#include "BenchPlan.h"
#include "BenchStart.h"
#include "BenchStatus.h"

#include "pmxGanttGraph.h"
#include "pmxUndoRedoStack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

using namespace tarveno;

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int unmetLinks(TPMXGanttDocument *doc)
{
    int n = 0;
    for (TPMXBarConnection *c : doc->connectionList())
        if (c && c->findViolationOffset() != 0)
            ++n;
    return n;
}

// A plan of `rows` rows shown by a Gantt chart control, scrolled so that the
// task row `barRow` is the first one shown and its bar lies near the left.
struct Screen {
    Screen(int rows, BenchShape shape, int barRow)
    {
        ds = new TPMXDataSource(&window);
        TPMXGanttTable *table = ds->Table();
        table->setAutoUpdateCriticalPath(false);
        buildBenchPlan(*ds, rows, shape);
        table->setAutoUpdateCriticalPath(true);
        ds->clearUndoRedoStack();
        bar = table->getRow(barRow)->BarList().front();
        table->SetScrolledLines(std::max(0, barRow - 5));
        ds->root()->setStartDate(bar->getStartDate() - 3);
        window.resize(1600, 900);
        graph = new TPMXGanttGraph(&window);
        graph->setGeometry(0, 0, 1600, 900);
        graph->setDataSource(ds);
        // Drops on whole days, so that each lands where it is checked in
        // every build.
        graph->setSnapToCell(true);
        window.show();
        QCoreApplication::processEvents();
        graph->Paint();
        QCoreApplication::processEvents();
    }

    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(p), QPointF(graph->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(graph, &e);
    }

    // Drags the bar by `dx` pixels along its row; answers the milliseconds
    // from the release to the painted frame, the clock's and the thread's.
    std::pair<double, double> drop(int dx)
    {
        const TRect r = bar->getDrawer(vtGanttGraph)->getRect();
        const QPoint from((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        send(QEvent::MouseMove, from - QPoint(0, 1), Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const int steps = std::max(1, std::abs(dx) / 5);
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, from + QPoint(dx * i / steps, 0), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadSeconds();
        send(QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
        graph->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double cpuMs = (threadSeconds() - cpu) * 1e3;
        QCoreApplication::processEvents();
        return {ms, cpuMs};
    }

    QWidget window;
    TPMXDataSource *ds = nullptr;
    TPMXGanttGraph *graph = nullptr;
    TPMXGanttBar *bar = nullptr;
};

// The last task row of the group in the middle of the plan.
int middleTask(int rows)
{
    return rows / 2 - rows / 2 % 10 + 9;
}

int metPlans(const std::vector<int> &sizes)
{
    std::vector<double> medians, threadMedians;
    for (int rows : sizes) {
        Screen s(rows, BenchShape::kShortChainsMet, middleTask(rows));
        const int colW = s.ds->Table()->ColumnWidth();
        const TDateTime start = s.bar->getStartDate();
        std::printf("%d rows, %d links, %d unmet; the bar dragged a day later and back\n", rows,
                    s.ds->root()->countConnections(), unmetLinks(s.ds->root()));
        std::fflush(stdout);
        std::vector<double> later, back, laterCpu, backCpu;
        const int n = rows > 50000 ? 11 : 21;
        for (int i = 0; i < n; ++i) {
            auto [ms, cpu] = s.drop(colW);
            later.push_back(ms);
            laterCpu.push_back(cpu);
            if (s.bar->getStartDate() != start + 1) {
                std::fprintf(stderr, "the drop did not land a day later\n");
                return 1;
            }
            std::tie(ms, cpu) = s.drop(-colW);
            back.push_back(ms);
            backCpu.push_back(cpu);
            if (s.bar->getStartDate() != start) {
                std::fprintf(stderr, "the drop back did not land where the bar was\n");
                return 1;
            }
        }
        std::printf("at %d rows, links met: release to painted frame %.2f ms a day later, %.2f ms back "
                    "(medians of %d; thread %.2f and %.2f ms; target <= %.1f ms)\n",
                    rows, median(later), median(back), n, median(laterCpu), median(backCpu),
                    rows >= 100000 ? 8.0 : 16.0);
        std::printf("  undo entries: %d (target: one a drop)\n", s.ds->UndoRedoStack().UndoOperationCount());
        std::fflush(stdout);
        medians.push_back(median(later));
        threadMedians.push_back(median(laterCpu));
    }
    for (std::size_t i = 1; i < sizes.size(); ++i)
        std::printf("at %d rows the drop a day later takes %+.2f ms beyond %d rows' (%.2f x; thread %+.2f ms, %.2f x)\n",
                    sizes[i], medians[i] - medians[0], sizes[0], medians[i] / medians[0],
                    threadMedians[i] - threadMedians[0], threadMedians[i] / threadMedians[0]);
    return 0;
}

int unmetPlan(int rows, int times, bool undo)
{
    std::vector<double> drops, cpus, undos;
    for (int i = 0; i < times; ++i) {
        Screen s(rows, BenchShape::kShortChains, middleTask(rows));
        const int before = unmetLinks(s.ds->root());
        const auto [ms, cpu] = s.drop(s.ds->Table()->ColumnWidth());
        drops.push_back(ms);
        cpus.push_back(cpu);
        std::printf("%d rows, %d links, %d unmet before the drop, %d after; %d undo entr%s; release to "
                    "painted frame %.3f s (thread %.3f s)\n",
                    rows, s.ds->root()->countConnections(), before, unmetLinks(s.ds->root()),
                    s.ds->UndoRedoStack().UndoOperationCount(),
                    s.ds->UndoRedoStack().UndoOperationCount() == 1 ? "y" : "ies", ms / 1e3, cpu / 1e3);
        std::fflush(stdout);
        if (!undo)
            continue;
        // Its undo, which puts every moved bar and link back, and the frame.
        QElapsedTimer clock;
        clock.start();
        const bool undone = s.ds->undo();
        s.graph->repaint();
        undos.push_back(double(clock.nsecsElapsed()) / 1e6);
        std::printf("  undo and painted frame %.3f s%s; %d unmet after it\n", undos.back() / 1e3,
                    undone ? "" : " (refused)", unmetLinks(s.ds->root()));
        std::fflush(stdout);
    }
    std::printf("at %d rows, links unmet: release to painted frame %.3f s (median of %d; thread %.3f s; target "
                "<= %.2f s)\n",
                rows, median(drops) / 1e3, times, median(cpus) / 1e3, 0.5 * rows / 100000);
    if (undo)
        std::printf("  its undo and painted frame %.3f s (median of %d)\n", median(undos) / 1e3, times);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareBenchStart();
    QApplication app(argc, argv);
    printLoadAverage("before");
    int status = 0;
    if (argc > 1 && std::string(argv[1]) == "--unmet") {
        const int rows = argc > 2 ? std::max(100, std::atoi(argv[2])) : 20000;
        const int times = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
        status = unmetPlan(rows, times, argc > 4 && std::string(argv[4]) == "--undo");
    } else {
        std::vector<int> sizes;
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::max(100, std::atoi(argv[i])));
        std::sort(sizes.begin(), sizes.end());
        if (sizes.empty())
            sizes = {1000, 20000, 100000};
        status = metPlans(sizes);
    }
    printLoadAverage("after");
    return status;
}
