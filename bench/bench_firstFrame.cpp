// The critical path of a large plan, and the first frame after loading it:
// N rows (default 100,000) with about one connection a row (BenchPlan.h),
// once with short chains and once with one chain through the whole plan.
//
//     bench_firstFrame [rows]
//         For each shape:
//         1. A full critical-path refresh from scratch (a new calculator
//            each time): the first one on the plan as built, whose task bars
//            still have their effective durations to derive (as a plan the
//            benchmarks save has them when it is loaded), then the median
//            of several more; in milliseconds and in nanoseconds a task bar
//            plus a connection (target: 30 ms at 100,000 rows).
//         2. Its results (every task bar's times, buffers and mark, every
//            connection's mark, the two lists) against those of the
//            exhaustive depth-first search: equal or not.
//         3. The plan saved and loaded in a fresh process of this program
//            (--frame) into a data source whose Gantt chart control (1600 x
//            900, offscreen) shows its empty plan: the paint of the loaded
//            plan that the load has the control make, which is the first
//            frame after the load (target: 50 ms), and the frames after it;
//            a full refresh by the calculator the load ran, the first in the
//            process (target: 30 ms);
//            the results of the load's own calculation against a full
//            refresh on the loaded plan (equal or not); and what the load
//            does after reading the plan, done again for its time (its
//            critical path, with the durations to derive as the file has
//            them and on memory fresh from the system, the summary bars,
//            the time scales).
//         Times are medians where repeated; each line gives the thread's
//         processor time beside the clock's. The load average is printed
//         before and after.
//     bench_firstFrame --frame FILE ROWS
//         Step 3 for the plan in FILE (the second process).

#include "BenchPlan.h"
#include "BenchStart.h"
#include "BenchStatus.h"

#include "pmxCriticalPath.h"
#include "pmxDataSource.h"
#include "pmxGanttGraph.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string>
#include <vector>

namespace {

// Processor seconds the calling thread has used: on a shared machine a
// steadier figure than the clock's.
double threadMs()
{
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return 0;
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Timed {
    double wall = 0;  // ms
    double cpu = 0;   // ms of the thread
};

template <class F>
Timed timed(F &&f)
{
    QElapsedTimer clock;
    const double cpu0 = threadMs();
    clock.start();
    f();
    return {double(clock.nsecsElapsed()) / 1e6, threadMs() - cpu0};
}

Timed median(std::vector<Timed> v)
{
    std::vector<double> w, c;
    for (const Timed &t : v) {
        w.push_back(t.wall);
        c.push_back(t.cpu);
    }
    std::sort(w.begin(), w.end());
    std::sort(c.begin(), c.end());
    return {w[w.size() / 2], c[c.size() / 2]};
}

const char *shapeName(BenchShape s)
{
    return s == BenchShape::kChain ? "one chain" : "short chains";
}

std::uint64_t bits(double d)
{
    return std::bit_cast<std::uint64_t>(d);
}

// What a calculation leaves in the plan, bit for bit.
struct Results {
    std::vector<std::uint64_t> bars;  // ES, LF, LB, GB, mark of each task bar in walk order
    std::vector<char> connections;    // the mark of each connection in list order
    std::vector<const void *> criticalBars;
    std::vector<const void *> criticalConnections;
    bool operator==(const Results &) const = default;
};

Results resultsOf(TPMXGanttTable *table, const TPMXCriticalPathCalculator &calc)
{
    Results r;
    TPMXCriticalPathCalculator walk(table);
    for (TPMXTaskBar *b = walk.getTaskBarStart(); b; b = walk.getNextTaskBar()) {
        r.bars.push_back(bits(b->FESTime));
        r.bars.push_back(bits(b->FLFTime));
        r.bars.push_back(bits(b->FLBTime));
        r.bars.push_back(bits(b->FGBTime));
        r.bars.push_back(b->FCriticalElement ? 1 : 0);
    }
    if (const auto *doc = table->document())
        if (const auto *list = doc->barConnections())
            for (const TPMXBarConnection *c : *list)
                r.connections.push_back(c && c->FCriticalElement ? 1 : 0);
    for (const TPMXTaskBar *b : calc.criticalBars())
        r.criticalBars.push_back(b);
    for (const TPMXBarConnection *c : calc.criticalConnections())
        r.criticalConnections.push_back(c);
    return r;
}

std::size_t connectionCount(TPMXGanttTable *table)
{
    const auto *doc = table->document();
    const auto *list = doc ? doc->barConnections() : nullptr;
    return list ? list->size() : 0;
}

// Every task bar's effective duration to derive again, as a plan saved by
// these benchmarks holds it (BenchPlan builds its bars with end dates only).
void forgetDurations(TPMXGanttTable *table)
{
    TPMXCriticalPathCalculator walk(table);
    for (TPMXTaskBar *b = walk.getTaskBarStart(); b; b = walk.getNextTaskBar())
        b->FEffectiveDuration = -1.0;
}

void printRefresh(const char *what, const Timed &t, double items)
{
    std::printf("  %-44s %8.1f ms (thread %6.1f ms), %6.0f ns a task bar + connection (target: 30 ms)\n", what,
                t.wall, t.cpu, t.wall * 1e6 / items);
}

// Starts its clock when the data source tells its views of a load, before
// the controls (it registers first): from then to the data source's signal
// that the load is over, the controls paint the loaded plan.
class PaintProbe : public IPMXDataSourceView {
public:
    void dataSourceLoaded(TPMXDataSource *) override
    {
        cpu0 = threadMs();
        clock.start();
    }
    void dataSourceChanged(TPMXDataSource *) override {}
    void dataSourceDestroyed(TPMXDataSource *) override {}
    Timed stop() const { return {double(clock.nsecsElapsed()) / 1e6, threadMs() - cpu0}; }

private:
    QElapsedTimer clock;
    double cpu0 = 0;
};

int frame(const QString &path, int rows)
{
    // A chart on the screen shows the data source's empty plan when the
    // plan is loaded into it, as in an application that opens a file.
    QWidget window;
    window.resize(1600, 900);
    auto *chart = new TPMXGanttGraph(&window);
    chart->setGeometry(0, 0, 1600, 900);
    window.show();
    QApplication::processEvents();
    PaintProbe probe;
    TPMXDataSource ds;
    ds.registerView(&probe);
    chart->setDataSource(&ds);
    QApplication::processEvents();
    Timed firstPaint;
    QObject::connect(&ds, &TPMXDataSource::loaded, [&] { firstPaint = probe.stop(); });
    const Timed load = timed([&] { ds.setStorage(QStringLiteral("file://") + path); });
    TPMXGanttTable *table = ds.Table();
    if (!table || !ds.Tree() || ds.Tree()->rowsCount() != rows) {
        std::fprintf(stderr, "load gave %d rows, not %d\n", ds.Tree() ? ds.Tree()->rowsCount() : -1, rows);
        return 1;
    }
    std::printf("  load: %.2f s (thread %.2f s)\n", load.wall / 1e3, load.cpu / 1e3);
    std::vector<Timed> after;
    for (int i = 0; i < 9; ++i)
        after.push_back(timed([&] { chart->Paint(); }));
    const Timed next = median(after);

    // A full refresh as a user asks for one after opening the file: by the
    // calculator the load ran, before anything else in this process runs
    // one. Its results stay those of the load's own calculation.
    const Timed userRefresh = timed([&] { table->criticalPathCalculator().refreshCriticalPath(); });
    std::printf("  a full refresh after the load by its calculator: %.1f ms (thread %.1f ms), %.0f ns a row (target: "
                "30 ms)\n",
                userRefresh.wall, userRefresh.cpu, userRefresh.wall * 1e6 / rows);

    // What the load's own calculation left, against a full refresh.
    const Results loaded = resultsOf(table, table->criticalPathCalculator());
    {
        TPMXCriticalPathCalculator full(table);
        full.refreshCriticalPath();
        std::printf("  the load's results against a full refresh: %s\n",
                    loaded == resultsOf(table, full) ? "equal" : "DIFFERENT");
    }

    // What the load does after reading the plan, again: on the durations as
    // the file has them, and on memory fresh from the system, as the load
    // has it (a run here would otherwise take pages that the calculations
    // above left free), kept until the end as the load keeps its own.
    forgetDurations(table);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    std::optional<TPMXCriticalPathCalculator> calc;
    const Timed path1 = timed([&] {
        calc.emplace(table);
        calc->refreshCriticalPath();
    });
    const Timed rest = timed([&] {
        table->UpdateSummaryBars();
        ds.root()->UpdateTimeScales();
    });
    std::printf("  the load after reading the plan, again: critical path %.1f ms (thread %.1f), summary bars and time "
                "scales %.1f ms\n",
                path1.wall, path1.cpu, rest.wall);
    std::printf("  first frame after the load (the paint of the loaded plan the load has the chart make): %.1f ms "
                "(thread %.1f ms), %.0f ns a row (target: 50 ms); frames after it %.1f ms (thread %.1f)\n",
                firstPaint.wall, firstPaint.cpu, firstPaint.wall * 1e6 / rows, next.wall, next.cpu);
    std::fflush(stdout);
    ds.unregisterView(&probe);
    return 0;
}

int run(int rows)
{
    for (BenchShape shape : {BenchShape::kShortChains, BenchShape::kChain}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.ini"));
        {
            TPMXDataSource ds;
            buildBenchPlan(ds, rows, shape);
            TPMXGanttTable *table = ds.Table();
            TPMXCriticalPathCalculator walk(table);
            const double items = double(walk.countTaskBars()) + double(connectionCount(table));
            std::printf("%s, %d rows, %d task bars, %zu connections:\n", shapeName(shape), rows, walk.countTaskBars(),
                        connectionCount(table));
            if (!ds.SaveToMedia(QStringLiteral("file://") + path)) {
                std::fprintf(stderr, "save failed\n");
                return 1;
            }
            printRefresh("first full refresh (durations to derive)", timed([&] {
                             TPMXCriticalPathCalculator calc(table);
                             calc.refreshCriticalPath();
                         }), items);
            std::vector<Timed> times;
            for (int i = 0; i < 9; ++i)
                times.push_back(timed([&] {
                    TPMXCriticalPathCalculator calc(table);
                    calc.refreshCriticalPath();
                }));
            printRefresh("full refresh (median of 9)", median(times), items);
            TPMXCriticalPathCalculator fast(table);
            fast.refreshCriticalPath();
            const Results r = resultsOf(table, fast);
            TPMXCriticalPathCalculator stepwise(table);
            stepwise.setStepwiseSearch(true);
            stepwise.refreshCriticalPath();
            std::printf("  results against the exhaustive search: %s (%zu critical bars, %zu critical connections)\n",
                        r == resultsOf(table, stepwise) ? "equal" : "DIFFERENT", fast.criticalBars().size(),
                        fast.criticalConnections().size());
            std::fflush(stdout);
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--frame"), path, QString::number(rows)});
        child.waitForFinished(-1);
        if (child.exitCode() != 0)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareBenchStart();
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--frame")
        return frame(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    printLoadAverage("before");
    const int status = run(rows);
    printLoadAverage("after");
    return status;
}
