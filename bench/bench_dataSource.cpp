// Saving and loading a whole plan through the data source and the INI
// storage: N tree rows (default 100,000) in groups of ten, a task bar in
// each task row and about one connection per row (see BenchPlan.h).
//
//     bench_dataSource [rows]
//         Save and load in one run. The save is compared with writing the
//         same bytes plainly and with writing them the way the storage does
//         (a new file, synced, renamed over the old one; target: within 3
//         times that); the load with reading the bytes into new memory
//         (target: within 4 times) and with touching as much new memory as
//         the loaded plan holds. Then the resident memory of a process that
//         has just loaded the plan and its peak during the load (targets:
//         3.2 KB a row, peak within 1.2 times resident). The load runs in a
//         fresh process of this program, so that the memory of building and
//         saving does not count. The load average is printed before and
//         after.
//     bench_dataSource --save [rows]
//         The save and its comparisons only, without the load.
//     bench_dataSource --chain [rows]
//         The load of plans whose tasks form one chain of finish-to-start
//         links, against the load of the plan with short chains (target:
//         within 1.5 times): one whose dates follow the links, and one
//         whose dates are those of the short chains (the chain's times then
//         reach centuries before and after them).
//     bench_dataSource --edit [rows]
//         One edit through the data source (BarAssignTime: a bar moved by a
//         day, then only its end moved by a week, which changes its
//         duration) at 100 rows and at `rows`, each followed by painting the
//         Gantt chart's screen that shows the edited bar (1600 x 900,
//         offscreen): the edit alone, the edit with the critical path it
//         leaves due settled (the paint would settle it first) and the edit
//         with its painted frame, medians of several (target: the frame
//         within 16 ms of the edit);
//         then a screen painted without an edit and a full critical-path
//         refresh, for comparison.
//     bench_dataSource --write FILE [rows]
//         Builds the plan with short chains and saves it to FILE, so that
//         the load can be run again and again on the same file.
//     bench_dataSource --load FILE ROWS
//         Loads FILE, which holds ROWS rows (the second process).
//     bench_dataSource --cycle FILE ROWS [TIMES]
//         Loads FILE into a new data source and closes it (the data source
//         goes) TIMES times (default 10): the resident memory before the
//         first load and after each close (targets: no growth from one
//         close to the next, and back to within 10 % of before the first
//         load), what the plans' pools hold loaded and closed (0 closed),
//         and the load's seconds.

#include "BenchPlan.h"
#include "BenchStart.h"
#include "BenchStatus.h"

#include "AtomicFile.h"
#include "Canvas.h"
#include "pmxCanvasVC.h"
#include "pmxGanttView.h"
#include "pmxSmallBlocks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <sys/mman.h>

using namespace tarveno;

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Processor seconds the calling thread has used: on a shared machine a
// steadier figure than the clock's.
double threadSeconds()
{
#ifdef __linux__
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
#endif
    return 0;
}

// The seconds that taking `bytes` of memory new to the process and writing
// each of its pages take: what the load cannot do faster than, however it
// reads.
double touchNewMemory(std::size_t bytes)
{
    if (bytes == 0)
        return 0;
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return 0;
    QElapsedTimer clock;
    clock.start();
    auto *bytesAt = static_cast<volatile char *>(p);
    for (std::size_t i = 0; i < bytes; i += 4096)
        bytesAt[i] = 1;
    const double s = seconds(clock);
    munmap(p, bytes);
    return s;
}

int load(const QString &path, int rows)
{
    QElapsedTimer clock;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    clock.start();
    const qsizetype size = file.readAll().size();
    const double readSeconds = seconds(clock);
    file.close();

    const double rssBefore = statusMiB("VmRSS");
    TPMXDataSource ds;
    clock.restart();
    const double cpuBefore = threadSeconds();
    ds.setStorage(QStringLiteral("file://") + path);
    const double loadSeconds = seconds(clock);
    const double loadCpu = threadSeconds() - cpuBefore;
    const double rss = statusMiB("VmRSS");
    if (!ds.Tree() || ds.Tree()->rowsCount() != rows) {
        std::fprintf(stderr, "load gave %d rows, not %d\n", ds.Tree() ? ds.Tree()->rowsCount() : -1, rows);
        return 1;
    }
    const double peak = statusMiB("VmHWM");
    const double touchSeconds = touchNewMemory(std::size_t((rss - rssBefore) * 1048576.0));
    std::printf("load: %.2f s, %.0f rows/s; reading the file into new memory %.3f s, ratio %.1f (target <= 4); "
                "touching the plan's memory anew %.3f s, ratio %.1f\n",
                loadSeconds, rows / loadSeconds, readSeconds, loadSeconds / readSeconds, touchSeconds,
                loadSeconds / touchSeconds);
    std::printf("load on the loading thread: %.2f s of processor time\n", loadCpu);
    std::printf("resident after load: %.0f MiB, of which the plan %.0f MiB (%.2f KB a row, target <= 3.2); peak "
                "%.0f MiB, %.2f x resident (target <= 1.2)\n",
                rss, rss - rssBefore, (rss - rssBefore) * 1048.576 / rows, peak, peak / rss);
#ifdef __GLIBC__
    // What of the resident memory the elements use, and what the allocator
    // holds free among them (left behind by the load's transient blocks).
    const struct mallinfo2 mi = mallinfo2();
    std::printf("heap: %.0f MiB in use, %.0f MiB free inside it, %.0f MiB in blocks of their own\n",
                double(mi.uordblks) / 1048576.0, double(mi.fordblks) / 1048576.0, double(mi.hblkhd) / 1048576.0);
#endif
    (void)size;
    return 0;
}

double poolMiB(std::size_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

int cycle(const QString &path, int rows, int times)
{
    const double before = statusMiB("VmRSS");
    std::printf("resident before the first load: %.0f MiB\n", before);
    std::vector<double> after;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        double loadSeconds = 0, loaded = 0;
        std::size_t held = 0;
        {
            TPMXDataSource ds;
            clock.start();
            ds.setStorage(QStringLiteral("file://") + path);
            loadSeconds = seconds(clock);
            loaded = statusMiB("VmRSS");
            held = pmxSmallBlocks::heldBytes();
            if (!ds.Tree() || ds.Tree()->rowsCount() != rows) {
                std::fprintf(stderr, "load gave %d rows, not %d\n", ds.Tree() ? ds.Tree()->rowsCount() : -1, rows);
                return 1;
            }
        }
        after.push_back(statusMiB("VmRSS"));
        std::printf("load %d: %.2f s, %.0f MiB loaded (plan pools %.0f MiB); closed: %.0f MiB (plan pools %.0f MiB)\n",
                    i + 1, loadSeconds, loaded, poolMiB(held), after.back(), poolMiB(pmxSmallBlocks::heldBytes()));
        std::fflush(stdout);
    }
    const double growth = after.back() - after.front();
    std::printf("after the last close %.0f MiB: %+.1f %% of before the first load (target within 10 %%); "
                "from the first close to the last %+.0f MiB (target: no growth)\n",
                after.back(), (after.back() - before) * 100.0 / before, growth);
    return 0;
}

// Builds a plan of the shape and saves it to `path`; the seconds of the save.
double buildAndSave(const QString &path, int rows, BenchShape shape)
{
    const double rss0 = statusMiB("VmRSS");
    TPMXDataSource ds;
    QElapsedTimer clock;
    clock.start();
    buildBenchPlan(ds, rows, shape);
    std::printf("built %d rows in %.2f s, %.0f MiB\n", rows, seconds(clock), statusMiB("VmRSS") - rss0);
    clock.restart();
    if (!ds.SaveToMedia(QStringLiteral("file://") + path)) {
        std::fprintf(stderr, "save failed\n");
        std::exit(1);
    }
    return seconds(clock);
}

// Runs the load in a fresh process; its exit code.
int loadInChild(const QString &path, int rows)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), path, QString::number(rows)});
    child.waitForFinished(-1);
    return child.exitCode();
}

// The seconds of a fresh process that loads the plan (its whole life, less
// nothing: start-up is the same for both shapes).
double timedLoad(const QString &path, int rows)
{
    QElapsedTimer clock;
    clock.start();
    if (loadInChild(path, rows) != 0)
        std::exit(1);
    return seconds(clock);
}

int saveAndLoad(int rows, bool thenLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    const double saveSeconds = buildAndSave(path, rows, BenchShape::kShortChains);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    file.close();
    QElapsedTimer clock;
    clock.start();
    {
        // The same bytes written plainly (they reach the page cache only).
        QFile out(dir.filePath(QStringLiteral("plain.ini")));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return 1;
        out.flush();
    }
    const double plainSeconds = seconds(clock);
    clock.restart();
    {
        // The same bytes written the way the storage writes: a new file
        // under a unique name, synced, then renamed over the old one.
        TAtomicFile out(dir.filePath(QStringLiteral("synced.ini")), TAtomicFile::kFollowLinks);
        if (!out.open() || !out.write(bytes) || !out.commit())
            return 1;
    }
    const double syncedSeconds = seconds(clock);
    std::printf("file: %.1f MB\n", double(bytes.size()) / 1e6);
    std::printf("save: %.2f s, %.0f rows/s; plain write %.3f s (ratio %.1f), synced write %.3f s (ratio %.1f, "
                "target <= 3)\n",
                saveSeconds, rows / saveSeconds, plainSeconds, saveSeconds / plainSeconds, syncedSeconds,
                saveSeconds / syncedSeconds);
    std::fflush(stdout);
    return thenLoad ? loadInChild(path, rows) : 0;
}

int chainAgainstShort(int rows)
{
    QTemporaryDir dir;
    const QString shortPath = dir.filePath(QStringLiteral("short.ini"));
    const QString chainPath = dir.filePath(QStringLiteral("chain.ini"));
    const QString ownPath = dir.filePath(QStringLiteral("chain-own-dates.ini"));
    buildAndSave(shortPath, rows, BenchShape::kShortChains);
    buildAndSave(chainPath, rows, BenchShape::kChain);
    buildAndSave(ownPath, rows, BenchShape::kChainOwnDates);
    std::printf("short chains:\n");
    std::fflush(stdout);
    const double shortSeconds = timedLoad(shortPath, rows);
    std::printf("one chain, dates following the links:\n");
    std::fflush(stdout);
    const double chainSeconds = timedLoad(chainPath, rows);
    std::printf("one chain, dates of the short chains:\n");
    std::fflush(stdout);
    const double ownSeconds = timedLoad(ownPath, rows);
    std::printf("load process at %d rows: short chains %.2f s; one chain %.2f s, ratio %.2f; one chain on the short "
                "chains' dates %.2f s, ratio %.2f (target <= 1.5)\n",
                rows, shortSeconds, chainSeconds, chainSeconds / shortSeconds, ownSeconds, ownSeconds / shortSeconds);
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double millis(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct EditTimes {
    double edit = 0;   // the edit alone
    double settle = 0; // the edit and the critical path it leaves due
    double frame = 0;  // from the edit to its painted frame
    double paint = 0;  // a frame painted without an edit
    double refresh = 0;  // a full critical-path refresh
};

// Medians of `n` edits of a bar in the middle of a plan of `rows` rows, each
// moving it by a day (or, `stretch`, moving its end only by a week, which
// changes its duration) and painting the screen that shows it.
EditTimes editTimes(int rows, int n, bool stretch)
{
    TPMXDataSource ds;
    TPMXGanttTable *table = ds.Table();
    buildBenchPlan(ds, rows);
    table->setAutoUpdateCriticalPath(true);
    table->updateCriticalPath();
    const int first = rows / 2 - rows / 2 % 10 + 1; // a task row
    TPMXGanttBar *bar = table->getRow(first)->BarList().front();
    table->SetScrolledLines(first);
    ds.root()->setStartDate(bar->getStartDate() - 2);

    QImage image(1600, 900, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 1600, 900));
    table->setWidth(1600 - ds.root()->getColStartX(0));
    TPMXGanttView view;
    view.Draw(&ds, vc, false); // builds the row offsets

    std::vector<double> edits, settles, frames, paints;
    QElapsedTimer clock;
    for (int i = 0; i < n; ++i) {
        // A stretch by a week always changes the working time.
        const TDateTime shift = (i % 2 == 0 ? 1.0 : -1.0) * (stretch ? 7.0 : 1.0);
        const TDateTime s = bar->getStartDate() + (stretch ? 0.0 : shift), e = bar->getEndDate() + shift;
        clock.restart();
        if (!ds.BarAssignTime(bar, s, e))
            std::exit(1);
        edits.push_back(millis(clock));
        // What the paint would settle first, timed on its own.
        table->settleCriticalPath();
        settles.push_back(millis(clock));
        view.Draw(&ds, vc, false);
        frames.push_back(millis(clock));
        clock.restart();
        view.Draw(&ds, vc, false);
        paints.push_back(millis(clock));
    }
    EditTimes t;
    t.edit = median(edits);
    t.settle = median(settles);
    t.frame = median(frames);
    t.paint = median(paints);
    clock.restart();
    table->updateCriticalPath();
    t.refresh = millis(clock);
    return t;
}

int editCost(int rows)
{
    for (int r : {100, rows}) {
        for (bool stretch : {false, true}) {
            const EditTimes t = editTimes(r, r > 10000 ? 21 : 101, stretch);
            std::printf("at %d rows, %s: edit (BarAssignTime) %.3f ms, with the critical path settled %.2f ms, edit to "
                        "painted frame %.2f ms (medians; target <= 16 ms); a frame without an edit %.2f ms, a full "
                        "critical-path refresh %.2f ms\n",
                        r, stretch ? "its end moved" : "a bar moved", t.edit, t.settle, t.frame, t.paint, t.refresh);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareBenchStart();
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--load")
        return load(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--cycle")
        return cycle(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 10);
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--write") {
        const int rows = argc == 4 ? std::max(10, std::atoi(argv[3])) : 100000;
        const double s = buildAndSave(QString::fromLocal8Bit(argv[2]), rows, BenchShape::kShortChains);
        std::printf("saved in %.2f s\n", s);
        return 0;
    }
    std::string mode;
    int first = 1;
    if (argc > 1 && argv[1][0] == '-') {
        mode = argv[1];
        first = 2;
    }
    const int rows = argc > first ? std::max(10, std::atoi(argv[first])) : 100000;
    if (mode.empty()) {
        printLoadAverage("before");
        const int status = saveAndLoad(rows, true);
        printLoadAverage("after");
        return status;
    }
    if (mode == "--save")
        return saveAndLoad(rows, false);
    if (mode == "--chain")
        return chainAgainstShort(rows);
    if (mode == "--edit")
        return editCost(rows);
    std::fprintf(stderr, "usage: bench_dataSource [--save | --chain | --edit] [rows] | --write FILE [rows] | --load FILE ROWS | --cycle FILE ROWS [TIMES]\n");
    return 2;
}
