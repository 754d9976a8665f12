// One refresh of the critical path on plans of 1,000 and 10,000 task bars
// (one per row) with a weekend calendar and about as many connections: a
// finish-start chain every 10 bars plus forward links of every type. The
// refresh must grow about linearly with bars plus connections. Each line
// gives the thread's processor time beside the clock's, and the page
// faults of the refresh; a second line gives a second refresh by the same
// calculator, whose tables are then in place. From 16,384 bars a refresh
// works on the bars on a few threads (WorkerPieces.h): the line gives the
// processor time of all of them too.
//
// Run: bench_criticalpath [bars [threads]]   (default: 1000 and 10000 bars;
//      threads: the most a refresh takes, 1 for none)

#include "pmxBarConnection.h"
#include "pmxCriticalPath.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "ProgramStart.h"
#include "WorkerPieces.h"

#include "BenchStatus.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <sys/resource.h>
#include <time.h>

using namespace tarveno;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The processor time of this thread, which other programs on a busy
// machine do not add to.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The processor time of the whole process, the workers' threads included.
double processMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The page faults of this thread so far: each maps a page it touches for
// the first time, which costs much on a virtual machine.
long pageFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

void refresh(int bars)
{
    TPMXObjectStore store;
    auto *doc = store.make<TPMXGanttDocument>();
    auto *table = store.make<TPMXGanttTable>();
    table->loadDefaults();
    auto *calendar = store.make<TPMXDocumentCalendar>();
    calendar->SetTimeMode(tmDay);
    calendar->AddPredefinedCategories();
    doc->setTable(table);
    doc->setCalendar(calendar);
    // Built without refreshing after each connection.
    table->setAutoUpdateCriticalPath(false);

    std::mt19937 rng(7);
    std::vector<TPMXTaskBar *> all;
    all.reserve(size_t(bars));
    for (int i = 0; i < bars; ++i) {
        TPMXGanttRow *row = table->MakeBlankRow();
        table->addRow(row);
        const double start = 41701.0 + double(i / 10) * 3 + double(rng() % 3);
        auto *b = store.make<TPMXTaskBar>(start, start + 1 + double(rng() % 5), i);
        row->AddBar(b);
        all.push_back(b);
    }
    int links = 0;
    for (int i = 0; i + 1 < bars; ++i) {
        const bool chain = (i % 10) != 9;
        const int target = chain ? i + 1 : std::min(bars - 1, i + 1 + int(rng() % 50));
        auto *c = store.make<TPMXBarConnection>(all[size_t(i)], all[size_t(target)],
                                                chain ? pmxConnFS : int(rng() % 4), doc);
        c->setMinDistance(int(rng() % 3));
        doc->addConnection(c);
        ++links;
    }

    TPMXCriticalPathCalculator calc(table);
    const long faults0 = pageFaults();
    const double thread0 = threadMs();
    const double process0 = processMs();
    const auto t0 = Clock::now();
    calc.refreshCriticalPath();
    const double ms = msSince(t0);
    const double thread = threadMs() - thread0;
    const double process = processMs() - process0;
    const long faults = pageFaults() - faults0;
    std::printf("refresh  bars %6d  connections %6d: %8.1f ms (thread %8.1f ms, all threads %8.1f ms), %zu critical "
                "bars, %zu critical connections, %ld page faults (target: 30 ms at 100,000 bars)\n",
                bars, links, ms, thread, process, calc.criticalBars().size(), calc.criticalConnections().size(),
                faults);
    // The same calculator again, as a plan's own refreshes it: the first
    // run above took its tables fresh from the system.
    const long faults1 = pageFaults();
    const double thread1 = threadMs();
    const double process1 = processMs();
    const auto t1 = Clock::now();
    calc.refreshCriticalPath();
    std::printf("  again, the same calculator:             %8.1f ms (thread %8.1f ms, all threads %8.1f ms), %ld page "
                "faults\n",
                msSince(t1), threadMs() - thread1, processMs() - process1, pageFaults() - faults1);
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    QCoreApplication app(argc, argv);
    if (argc > 2)
        SetWorkerPieces(std::max(1, std::atoi(argv[2])), 0);
    printLoadAverage("before");
    if (argc > 1) {
        refresh(std::max(1, std::atoi(argv[1])));
    } else {
        refresh(1000);
        refresh(10000);
    }
    printLoadAverage("after");
    return 0;
}
