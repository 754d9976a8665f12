// The critical path: times, buffers and critical marks of task bars and
// connections on small plans with a weekend calendar, the log lines of a
// refresh, the hook behind the table's updateCriticalPath, the fast
// passes checked against the exhaustive depth-first passes on random plans,
// and the run after edits checked against the whole calculation.

#include "pmxCriticalPath.h"

#include "PlanFixture.h"
#include "WorkerPieceLimits.h"
#include "pmxBarConnection.h"
#include "pmxCommon.h"
#include "pmxDataSource.h"
#include "pmxDateCategory.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxProgressBar.h"
#include "pmxShadowBars.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <random>

using namespace tarveno;

namespace {

// Monday 3 March 2014 and the days after it.
constexpr double Mon = 41701.0, Tue = 41702.0, Wed = 41703.0, Thu = 41704.0, Fri = 41705.0, Sat = 41706.0;
constexpr double Mon2 = 41708.0, Wed2 = 41710.0, Fri2 = 41712.0;

// A document with connections: table, day-mode calendar with the weekend
// not working, and `rows` empty rows.
class GanttPlan {
public:
    explicit GanttPlan(int rows, bool weekends = true)
    {
        doc = store.make<TPMXGanttDocument>();
        table = store.make<TPMXGanttTable>();
        table->loadDefaults();
        calendar = store.make<TPMXDocumentCalendar>();
        calendar->SetTimeMode(tmDay);
        if (weekends)
            calendar->AddPredefinedCategories();
        doc->setTable(table);
        doc->setCalendar(calendar);
        doc->setStartDate(Mon);
        doc->setEndDate(Mon + 28);
        for (int i = 0; i < rows; ++i)
            table->addRow(table->MakeBlankRow());
    }
    TPMXTaskBar *bar(int row, double start, double end)
    {
        auto *b = store.make<TPMXTaskBar>(start, end, row);
        table->getRow(row)->AddBar(b);
        return b;
    }
    // Added to the document (which refreshes the critical path).
    TPMXBarConnection *link(TPMXGanttBar *from, TPMXGanttBar *to, int type, int distance = 0)
    {
        auto *c = store.make<TPMXBarConnection>(from, to, type, doc);
        c->setMinDistance(distance);
        doc->addConnection(c);
        return c;
    }

    TPMXObjectStore store;
    TPMXGanttDocument *doc = nullptr;
    TPMXGanttTable *table = nullptr;
    TPMXDocumentCalendar *calendar = nullptr;
};

// The log goes to a temporary file while a test runs.
class LogCapture {
public:
    LogCapture() : saved(LogFile) { LogFile = dir.filePath(QStringLiteral("pmx.log")); }
    ~LogCapture() { LogFile = saved; }
    QStringList lines() const
    {
        QFile f(LogFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

private:
    QTemporaryDir dir;
    QString saved;
};

TEST(CriticalPath, PlanWithoutTaskBarsMarksNothingAndLogsNothing)
{
    LogCapture log;
    GanttPlan plan(2);
    auto *progress = plan.store.make<TPMXProgressBar>(Mon, Fri, 0);
    plan.table->getRow(0)->AddBar(progress);
    TPMXCriticalPathCalculator calc(plan.table);
    calc.refreshCriticalPath();
    EXPECT_TRUE(calc.criticalBars().empty());
    EXPECT_TRUE(calc.criticalConnections().empty());
    EXPECT_EQ(calc.projectStart(), 0.0);
    EXPECT_EQ(calc.projectEnd(), 0.0);
    EXPECT_TRUE(log.lines().isEmpty());
}

// Only task bars are nodes, found row by row in list order.
TEST(CriticalPath, WalksTaskBarsOnlyInRowAndListOrder)
{
    PlanFixture f(3);
    auto *b2 = f.put(2, f.make<TPMXTaskBar>(Mon, Tue, 2));
    f.put(0, f.make<TPMXShadowTaskBar>(Mon, Tue, 0));
    auto *b0 = f.put(0, f.make<TPMXTaskBar>(Tue, Wed, 0));
    f.put(0, f.make<TPMXProgressBar>(Mon, Tue, 0));
    auto *b1 = f.put(0, f.make<TPMXTaskBar>(Mon, Wed, 0));
    TPMXCriticalPathCalculator calc(&f.table());
    EXPECT_EQ(calc.countTaskBars(), 3);
    EXPECT_EQ(calc.getTaskBarStart(), b0);
    EXPECT_EQ(calc.getNextTaskBar(), b1);
    EXPECT_EQ(calc.getNextTaskBar(), b2);
    EXPECT_EQ(calc.getNextTaskBar(), nullptr);
}

// Unconnected bars starting together: the longest is critical; the others'
// total buffer is their slack as a date difference (weekend included).
TEST(CriticalPath, UnconnectedBarsBufferIsTheirSlackInCalendarDays)
{
    struct Case {
        const char *name;
        double start, longEnd, shortEnd, shortBuffer;
    } cases[] = {
        {"within one week", Mon, Sat, Thu, 2.0},   // 5 and 3 days
        {"across a weekend", Wed, Wed2, Sat, 4.0}, // 5 and 3 days, slack over Sat/Sun
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlanFixture f(2);
        auto *longer = f.put(0, f.make<TPMXTaskBar>(c.start, c.longEnd, 0));
        auto *shorter = f.put(1, f.make<TPMXTaskBar>(c.start, c.shortEnd, 1));
        ASSERT_EQ(longer->getEffectiveDuration(), 5.0);
        ASSERT_EQ(shorter->getEffectiveDuration(), 3.0);
        TPMXCriticalPathCalculator calc(&f.table());
        calc.refreshCriticalPath();
        EXPECT_EQ(calc.projectStart(), c.start);
        EXPECT_EQ(calc.projectEnd(), c.longEnd);
        EXPECT_TRUE(longer->criticalElement());
        EXPECT_EQ(longer->GBTime(), 0.0);
        EXPECT_FALSE(shorter->criticalElement());
        EXPECT_EQ(shorter->GBTime(), c.shortBuffer);
        EXPECT_EQ(shorter->ESTime(), c.start);
        EXPECT_EQ(shorter->LFTime(), c.longEnd);
        EXPECT_EQ(shorter->getLBTime(), c.shortBuffer);
        ASSERT_EQ(calc.criticalBars().size(), 1u);
        EXPECT_EQ(calc.criticalBars()[0], longer);
    }
}

// A (3 days) -FS, distance 2-> B (4 days): B's earliest start lies 5 working
// days after the project start; both bars and the connection are critical.
TEST(CriticalPath, FinishStartWithDistanceChainsBothBars)
{
    GanttPlan plan(2);
    auto *a = plan.bar(0, Mon, Thu);
    auto *b = plan.bar(1, Mon2, Fri2);
    TPMXBarConnection *c = plan.link(a, b, pmxConnFS, 2);
    // The document's addConnection already refreshed the path.
    EXPECT_TRUE(a->criticalElement());
    EXPECT_TRUE(b->criticalElement());
    EXPECT_TRUE(c->criticalElement());
    EXPECT_EQ(b->ESTime(), Mon2);
    EXPECT_EQ(a->ESTime(), Mon);
    EXPECT_EQ(a->LFTime(), Thu);
    EXPECT_EQ(b->LFTime(), Fri2);
    EXPECT_EQ(a->getLBTime(), 0.0);  // Thu..Mon2 is 2 working days, all of them needed

    // Moving B later leaves slack: nothing before B is critical any more.
    b->setStartDate(Wed2);
    TPMXCriticalPathCalculator calc(plan.table);
    calc.refreshCriticalPath();
    EXPECT_FALSE(a->criticalElement());
    EXPECT_FALSE(c->criticalElement());
    EXPECT_TRUE(b->criticalElement());
    EXPECT_EQ(a->getLBTime(), 2.0);
    EXPECT_EQ(calc.criticalConnections().size(), 0u);
}

// Per pair of bars only the first connection of the list counts, also among
// the many connections of one bar: a later one to the same target, with a
// distance that would move the target, changes nothing.
TEST(CriticalPath, OnlyTheFirstConnectionToATargetCountsAmongManyOfOneBar)
{
    constexpr int kTargets = 20;
    GanttPlan plan(kTargets + 1);
    plan.table->setAutoUpdateCriticalPath(false);
    auto *a = plan.bar(0, Mon, Thu);
    std::vector<TPMXTaskBar *> targets;
    for (int i = 0; i < kTargets; ++i)
        targets.push_back(plan.bar(i + 1, Mon2, Wed2));
    for (TPMXTaskBar *t : targets)
        plan.link(a, t, pmxConnFS, 0);
    for (TPMXTaskBar *t : {targets.front(), targets[kTargets / 2], targets.back()})
        plan.link(a, t, pmxConnFS, 4);
    TPMXCriticalPathCalculator calc(plan.table);
    calc.refreshCriticalPath();
    for (int i = 0; i < kTargets; ++i) {
        SCOPED_TRACE(i);
        // Right after A's three days, not four working days later.
        EXPECT_EQ(targets[size_t(i)]->ESTime(), Thu);
    }
}

// A target anchored at its end stays a root of the forward pass: C after B
// then follows B's full length, not the A-B finish link.
TEST(CriticalPath, TargetAnchoredAtItsEndStaysAStartingBar)
{
    GanttPlan plan(3);
    auto *a = plan.bar(0, Mon, Thu);   // 3 days
    auto *b = plan.bar(1, Mon, Sat);   // 5 days
    auto *c = plan.bar(2, Mon2, Wed2); // 2 days
    plan.link(a, b, pmxConnFF, 0);
    plan.link(b, c, pmxConnFS, 0);
    EXPECT_EQ(b->ESTime(), Mon);
    EXPECT_EQ(c->ESTime(), Mon2);  // 5 working days after Monday
    EXPECT_TRUE(b->criticalElement());
    EXPECT_TRUE(c->criticalElement());
    EXPECT_FALSE(a->criticalElement());
}

// Connections are critical only between two critical bars, in the direction
// they run; of several connections between the same two bars only the first
// counts (for the times as well).
TEST(CriticalPath, ConnectionsAreCriticalOnlyBetweenCriticalBars)
{
    GanttPlan plan(3);
    auto *a = plan.bar(0, Mon, Sat);  // 5 days
    auto *b = plan.bar(1, Mon, Sat);  // 5 days
    auto *shortBar = plan.bar(2, Mon, Wed);
    TPMXBarConnection *ab = plan.link(a, b, pmxConnSS, 0);
    TPMXBarConnection *abAgain = plan.link(a, b, pmxConnFS, 100);
    TPMXBarConnection *toShort = plan.link(a, shortBar, pmxConnSS, 0);
    EXPECT_TRUE(a->criticalElement());
    EXPECT_TRUE(b->criticalElement());
    EXPECT_FALSE(shortBar->criticalElement());
    EXPECT_TRUE(ab->criticalElement());
    EXPECT_FALSE(abAgain->criticalElement());
    EXPECT_FALSE(toShort->criticalElement());
    EXPECT_EQ(b->ESTime(), Mon);

    TPMXCriticalPathCalculator calc(plan.table);
    calc.refreshCriticalPath();
    ASSERT_EQ(calc.criticalConnections().size(), 1u);
    EXPECT_EQ(calc.criticalConnections()[0], ab);
    calc.highLightCriticalPath(false);
    EXPECT_FALSE(a->criticalElement());
    EXPECT_FALSE(ab->criticalElement());
}

// A lead (negative minimum distance) still links the bars: B may start one
// working day before A ends, and both lie on the path.
TEST(CriticalPath, NegativeDistanceIsALead)
{
    GanttPlan plan(2);
    auto *a = plan.bar(0, Mon, Thu);  // 3 days
    auto *b = plan.bar(1, Wed, Fri);  // 2 days
    TPMXBarConnection *c = plan.link(a, b, pmxConnFS, -1);
    EXPECT_EQ(b->ESTime(), Wed);
    EXPECT_EQ(a->LFTime(), Thu);
    EXPECT_EQ(a->getLBTime(), 0.0);
    EXPECT_TRUE(a->criticalElement());
    EXPECT_TRUE(b->criticalElement());
    EXPECT_TRUE(c->criticalElement());
}

// A refresh clears the marks of connections that left the plan's path,
// also those set behind the calculator's back.
TEST(CriticalPath, RefreshClearsEveryOldMark)
{
    GanttPlan plan(2);
    auto *a = plan.bar(0, Mon, Wed);
    auto *b = plan.bar(1, Mon, Sat);
    TPMXBarConnection *c = plan.link(a, b, pmxConnSS, 0);
    EXPECT_FALSE(a->criticalElement());
    EXPECT_FALSE(c->criticalElement());
    a->setCriticalElement(true);
    c->setCriticalElement(true);
    plan.table->updateCriticalPath();
    EXPECT_FALSE(a->criticalElement());
    EXPECT_FALSE(c->criticalElement());
    EXPECT_TRUE(b->criticalElement());

    // With the automatic update off the table leaves the marks alone.
    plan.table->setAutoUpdateCriticalPath(false);
    b->setCriticalElement(false);
    plan.table->updateCriticalPath();
    EXPECT_FALSE(b->criticalElement());
}

TEST(CriticalPath, LogsFourLinesPerTaskBarInWalkOrder)
{
    LogCapture log;
    PlanFixture f(2);
    f.put(0, f.make<TPMXTaskBar>(Mon, Sat, 0));
    f.put(1, f.make<TPMXTaskBar>(Mon, Thu, 1));
    TPMXCriticalPathCalculator calc(&f.table());
    calc.refreshCriticalPath();
    const QStringList lines = log.lines();
    const QStringList expected = {
        "bar 0 EST = 41701", "bar 0 LFT = 41706", "bar 0 LBT = 0", "bar 0 GBT = 0",
        "bar 1 EST = 41701", "bar 1 LFT = 41706", "bar 1 LBT = 2", "bar 1 GBT = 2",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral(" ") + expected[i])) << lines[i].toStdString();
}

// A log file that cannot be written loses its lines; the results stand.
TEST(CriticalPath, UnwritableLogDoesNotStopTheRefresh)
{
    QTemporaryDir dir;
    const QString saved = LogFile;
    LogFile = dir.filePath(QStringLiteral("missing/dir/pmx.log"));
    PlanFixture f(1);
    auto *a = f.put(0, f.make<TPMXTaskBar>(Mon, Sat, 0));
    TPMXCriticalPathCalculator calc(&f.table());
    EXPECT_NO_THROW(calc.refreshCriticalPath());
    LogFile = saved;
    EXPECT_TRUE(a->criticalElement());
}

// Dependencies in a circle: the passes stop at nodes on the current path.
// R -> A -> B -> A: only R starts the forward pass, nothing ends a chain.
TEST(CriticalPath, CircularDependenciesTerminate)
{
    GanttPlan plan(3);
    auto *r = plan.bar(0, Mon, Tue);  // 1 day
    auto *a = plan.bar(1, Tue, Thu);  // 2 days
    auto *b = plan.bar(2, Thu, Tue + 7);  // 3 days
    plan.link(r, a, pmxConnFS, 0);
    plan.link(a, b, pmxConnFS, 0);
    plan.link(b, a, pmxConnFS, 0);
    for (bool stepwise : {false, true}) {
        TPMXCriticalPathCalculator calc(plan.table);
        calc.setStepwiseSearch(stepwise);
        calc.refreshCriticalPath();
        EXPECT_EQ(a->ESTime(), Tue);
        EXPECT_EQ(b->ESTime(), Thu);
        // No ending bar: every latest finish is the project end.
        EXPECT_EQ(r->LFTime(), calc.projectEnd());
        EXPECT_EQ(b->LFTime(), calc.projectEnd());
        EXPECT_TRUE(b->criticalElement());
    }
}

TEST(CriticalPath, TableWithoutPlanOrCalendarDoesNothing)
{
    TPMXCriticalPathCalculator none(nullptr);
    EXPECT_NO_THROW(none.refreshCriticalPath());
    TPMXGanttTable loose;
    TPMXCriticalPathCalculator calc(&loose);
    EXPECT_NO_THROW(calc.refreshCriticalPath());
    EXPECT_EQ(calc.countTaskBars(), 0);
}

// The passes in topological order agree with the exhaustive depth-first
// passes on random acyclic plans with every link type, leads, repeated
// connections, and bars across weekends.
TEST(CriticalPath, FastPassesAgreeWithExhaustiveSearch)
{
    std::mt19937 rng(20140303);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int n = 2 + int(rng() % 9);
        GanttPlan plan(n);
        std::vector<TPMXTaskBar *> bars;
        for (int i = 0; i < n; ++i) {
            const double start = Mon + double(rng() % 12);
            const double length = 1.0 + double(rng() % 6);
            bars.push_back(plan.bar(int(rng() % n), start, start + length));
        }
        // Connections run from a lower to a higher walk index only, so the
        // graph has no cycle.
        TPMXCriticalPathCalculator walk(plan.table);
        std::vector<TPMXTaskBar *> order;
        for (TPMXTaskBar *b = walk.getTaskBarStart(); b; b = walk.getNextTaskBar())
            order.push_back(b);
        const int links = int(rng() % (2 * n));
        for (int l = 0; l < links; ++l) {
            const int j = int(rng() % n);
            const int k = int(rng() % n);
            if (j >= k)
                continue;
            const int type = int(rng() % 4);
            const int distance = int(rng() % 7) - 2;
            plan.link(order[size_t(j)], order[size_t(k)], type, distance);
        }
        struct Result {
            double es, lf, lb, gb;
            bool critical;
        };
        auto run = [&](bool stepwise, std::vector<TPMXBarConnection *> &critical) {
            TPMXCriticalPathCalculator calc(plan.table);
            calc.setStepwiseSearch(stepwise);
            calc.refreshCriticalPath();
            critical = calc.criticalConnections();
            std::vector<Result> out;
            for (TPMXTaskBar *b : order)
                out.push_back({b->ESTime(), b->LFTime(), b->getLBTime(), b->GBTime(), b->criticalElement()});
            return out;
        };
        std::vector<TPMXBarConnection *> fastCritical, slowCritical;
        const std::vector<Result> fast = run(false, fastCritical);
        const std::vector<Result> slow = run(true, slowCritical);
        for (size_t i = 0; i < order.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(fast[i].es, slow[i].es);
            EXPECT_EQ(fast[i].lf, slow[i].lf);
            EXPECT_EQ(fast[i].lb, slow[i].lb);
            EXPECT_EQ(fast[i].gb, slow[i].gb);
            EXPECT_EQ(fast[i].critical, slow[i].critical);
        }
        EXPECT_EQ(fastCritical, slowCritical);
    }
}

// ---------------------------------------------------------------------------
// The whole calculation against a plain model of it: a matrix of edges
// between the two nodes of every task bar, filled by asking the document for
// the first connection from each bar to each other, and the depth-first
// passes over it in node order. Random plans with bars of another task-bar
// kind, bars in no walk (progress and shadow bars, whose connections count
// for nothing), repeated connections, connections from a bar to itself,
// cycles in some, durations and ends still to derive, a holiday of some
// hours; each built twice, once for the model and once for the calculator,
// which must leave every value in the plan the same to the last bit, its
// lists included, and again on a second refresh.

// A task bar of another kind, whose end, as connections read it, lies half
// a day after the one it keeps.
class LongerTaskBar : public TPMXTaskBar {
public:
    using TPMXTaskBar::TPMXTaskBar;
    TDateTime getEndDate() override { return TPMXTaskBar::getEndDate() + 0.5; }
};

struct RandomPlan {
    // byOrigin: the connections listed by origin in walk order (stable),
    // as a plan built or loaded bar after bar lists them.
    // spread: bars years apart, so that a run of the calendar from the
    // window the first and the last bar set meets dates outside it.
    RandomPlan(unsigned seed, bool cycles, bool byOrigin = false, bool spread = false) : plan(3 + int(seed % 9))
    {
        std::mt19937 rng(seed);
        plan.table->setAutoUpdateCriticalPath(false);
        auto holidays = std::make_unique<TPMXDateCategory>(QStringLiteral("Holidays"), clBlack);
        holidays->setWorking(false);
        holidays->addDate(std::make_unique<TPMXFixedDateException>(Mon + 8, QStringLiteral("one day")));
        holidays->addDate(std::make_unique<TPMXFixedDateException>(Mon + 15.25, Mon + 15.75, QStringLiteral("hours")));
        plan.calendar->addDateCategory(std::move(holidays));
        const int rows = plan.table->countRows();
        const int n = 2 + int(rng() % 14);
        std::vector<TPMXTaskBar *> made;
        for (int i = 0; i < n; ++i) {
            const int row = int(rng() % unsigned(rows));
            double start = Mon + double(rng() % 20) + double(rng() % 4) / 4;
            if (spread)
                start += double(rng() % 4) * 1500;
            const double end = start + 0.25 + double(rng() % 16) / 4;
            TPMXTaskBar *b = rng() % 6 == 0 ? plan.store.make<LongerTaskBar>(start, end, row)
                                            : plan.store.make<TPMXTaskBar>(start, end, row);
            plan.table->getRow(row)->AddBar(b);
            made.push_back(b);
            if (rng() % 5 == 0) {
                TPMXGanttBar *other = rng() % 2 ? static_cast<TPMXGanttBar *>(plan.store.make<TPMXProgressBar>(start, end, row))
                                                : plan.store.make<TPMXShadowTaskBar>(start, end, row);
                plan.table->getRow(row)->AddBar(other);
                notInWalk.push_back(other);
            }
        }
        TPMXCriticalPathCalculator walk(plan.table);
        for (TPMXTaskBar *b = walk.getTaskBarStart(); b; b = walk.getNextTaskBar())
            order.push_back(b);
        struct Link {
            int origin;  // in the walk, also for a connection from a bar in none
            TPMXGanttBar *from;
            TPMXGanttBar *to;
            int type;
            int distance;
        };
        std::vector<Link> drawn;
        const int links = int(rng() % unsigned(2 * n + 3));
        for (int l = 0; l < links; ++l) {
            int j = int(rng() % unsigned(n));
            int k = int(rng() % unsigned(n));
            if (!cycles && j > k)
                std::swap(j, k);
            TPMXGanttBar *from = order[size_t(j)];
            TPMXGanttBar *to = order[size_t(k)];
            if (!notInWalk.empty() && rng() % 8 == 0)
                (rng() % 2 ? from : to) = notInWalk[rng() % notInWalk.size()];
            auto note = [&](int type, int distance) { drawn.push_back({j, from, to, type, distance}); };
            note(int(rng() % 4), int(rng() % 7) - 2);
            if (rng() % 6 == 0)  // the same two bars again
                note(int(rng() % 4), int(rng() % 7) - 2);
        }
        if (byOrigin)
            std::stable_sort(drawn.begin(), drawn.end(), [](const Link &a, const Link &b) { return a.origin < b.origin; });
        for (const Link &l : drawn)
            plan.link(l.from, l.to, l.type, l.distance);
        // What the reading derives, left to derive.
        for (TPMXTaskBar *b : order) {
            const unsigned state = rng() % 5;
            if (state == 0) {
                b->FEffectiveDuration = -1.0;
            } else if (state == 1) {
                b->FEffectiveDuration = 1.0 + double(rng() % 5);
                b->FendDate = 0.0;
            }
        }
    }

    // Every value a calculation writes or leaves in the plan, as bits.
    std::vector<std::uint64_t> values(const std::vector<TPMXTaskBar *> &criticalBars,
                                      const std::vector<TPMXBarConnection *> &criticalConnections, double projectStart,
                                      double projectEnd) const
    {
        std::vector<std::uint64_t> out;
        auto put = [&](double v) { out.push_back(std::bit_cast<std::uint64_t>(v)); };
        for (const TPMXTaskBar *b : order) {
            out.push_back(b->FCriticalElement ? 1 : 0);
            for (double v : {b->FESTime, b->FLFTime, b->FLBTime, b->FGBTime, b->FstartDate, b->FendDate,
                             b->FEffectiveDuration})
                put(v);
        }
        const std::vector<TPMXBarConnection *> &list = plan.doc->connectionList();
        for (const TPMXBarConnection *c : list)
            out.push_back(c->FCriticalElement ? 2 : 3);
        for (const TPMXTaskBar *b : criticalBars)
            out.push_back(std::uint64_t(std::find(order.begin(), order.end(), b) - order.begin()) << 8);
        for (const TPMXBarConnection *c : criticalConnections)
            out.push_back(std::uint64_t(std::find(list.begin(), list.end(), c) - list.begin()) << 16);
        put(projectStart);
        put(projectEnd);
        return out;
    }

    GanttPlan plan;
    std::vector<TPMXTaskBar *> order;        // the walk
    std::vector<TPMXGanttBar *> notInWalk;   // progress and shadow bars
};

// The calculation as the plain model does it, on `p`; its values.
std::vector<std::uint64_t> modelValues(RandomPlan &p)
{
    const std::vector<TPMXTaskBar *> &bars = p.order;
    const std::vector<TPMXBarConnection *> &list = p.plan.doc->connectionList();
    TPMXDocumentCalendar &cal = *p.plan.calendar;
    const int n = int(bars.size());
    const int nodes = 2 * n;
    for (TPMXTaskBar *b : bars) {
        b->setCriticalElement(false);
        b->setESTime(0.0);
        b->setLFTime(0.0);
    }
    for (TPMXBarConnection *c : list)
        c->setCriticalElement(false);
    double projectStart = 0, projectEnd = 0;
    for (int i = 0; i < n; ++i) {
        const double s = bars[size_t(i)]->getEffectiveStart();
        const double e = bars[size_t(i)]->getEffectiveEnd();
        if (i == 0 || s < projectStart)
            projectStart = s;
        if (i == 0 || e > projectEnd)
            projectEnd = e;
    }
    auto findConnection = [&](const TPMXGanttBar *from, const TPMXGanttBar *to) -> TPMXBarConnection * {
        for (TPMXBarConnection *c : list)
            if (c->getFromBar() == from && c->getToBar() == to)
                return c;
        return nullptr;
    };
    std::vector<char> edge(size_t(nodes * nodes), 0);
    std::vector<double> weight(size_t(nodes * nodes), 0.0);
    auto setEdge = [&](int a, int b, double w) {
        edge[size_t(a * nodes + b)] = 1;
        weight[size_t(a * nodes + b)] = w;
    };
    for (int i = 0; i < n; ++i)
        setEdge(2 * i, 2 * i + 1, std::nearbyint(bars[size_t(i)]->getEffectiveDuration()));
    std::vector<char> starting(size_t(n), 1), ending(size_t(n), 1);
    std::vector<double> lb(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        lb[size_t(j)] = projectEnd - bars[size_t(j)]->getEffectiveEnd();
        for (int k = 0; k < n; ++k) {
            const TPMXBarConnection *c = findConnection(bars[size_t(j)], bars[size_t(k)]);
            if (!c)
                continue;
            int from, to;
            double m1, m2;
            if (c->getOriginType()) {
                from = 2 * j;
                m1 = bars[size_t(j)]->getStartDate();
            } else {
                from = 2 * j + 1;
                m1 = bars[size_t(j)]->getEndDate();
                ending[size_t(j)] = 0;
            }
            if (c->getTargetType()) {
                to = 2 * k;
                m2 = bars[size_t(k)]->getStartDate();
                starting[size_t(k)] = 0;
            } else {
                to = 2 * k + 1;
                m2 = bars[size_t(k)]->getEndDate();
            }
            setEdge(from, to, double(c->minDistance()));
            lb[size_t(j)] = std::min(lb[size_t(j)], double(cal.diffEffective(m1, m2)) - double(c->minDistance()));
        }
    }
    // The passes: a time is kept at the first visit and at every visit
    // that improves it; a node on the current path is not entered again.
    std::vector<double> es(size_t(n), 0.0), lf(size_t(n), 0.0);
    std::vector<char> esSet(size_t(n), 0), lfSet(size_t(n), 0), visited(size_t(nodes), 0);
    std::function<void(int, double)> findES = [&](int node, double x) {
        if (node % 2 == 0) {
            if (esSet[size_t(node / 2)] && es[size_t(node / 2)] >= x)
                return;
            es[size_t(node / 2)] = x;
            esSet[size_t(node / 2)] = 1;
        }
        visited[size_t(node)] = 1;
        for (int t = 0; t < nodes; ++t)
            if (edge[size_t(node * nodes + t)] && !visited[size_t(t)])
                findES(t, x + weight[size_t(node * nodes + t)]);
        visited[size_t(node)] = 0;
    };
    std::function<void(int, double)> findLF = [&](int node, double x) {
        if (node % 2 == 1) {
            if (lfSet[size_t(node / 2)] && lf[size_t(node / 2)] <= x)
                return;
            lf[size_t(node / 2)] = x;
            lfSet[size_t(node / 2)] = 1;
        }
        visited[size_t(node)] = 1;
        for (int s = 0; s < nodes; ++s)
            if (edge[size_t(s * nodes + node)] && !visited[size_t(s)])
                findLF(s, x - weight[size_t(s * nodes + node)]);
        visited[size_t(node)] = 0;
    };
    for (int i = 0; i < n; ++i)
        if (starting[size_t(i)])
            findES(2 * i, 0.0);
    for (int j = 0; j < n; ++j)
        if (ending[size_t(j)])
            findLF(2 * j + 1, 0.0);
    std::vector<char> critical(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        TPMXTaskBar *b = bars[size_t(i)];
        b->setESTime(cal.addEffective(projectStart, es[size_t(i)], true));
        b->setLFTime(cal.substrEffective(projectEnd, -lf[size_t(i)]));
        b->setLBTime(lb[size_t(i)]);
        b->setGBTime(b->LFTime() - b->getEffectiveEnd());
        critical[size_t(i)] = b->GBTime() == 0.0;
    }
    std::vector<TPMXTaskBar *> criticalBars;
    std::vector<TPMXBarConnection *> criticalConnections;
    for (int i = 0; i < n; ++i) {
        if (!critical[size_t(i)])
            continue;
        criticalBars.push_back(bars[size_t(i)]);
        for (int j = 0; j < n; ++j)
            if (critical[size_t(j)])
                if (TPMXBarConnection *c = findConnection(bars[size_t(i)], bars[size_t(j)]))
                    criticalConnections.push_back(c);
    }
    for (TPMXTaskBar *b : criticalBars)
        b->setCriticalElement(true);
    for (TPMXBarConnection *c : criticalConnections)
        c->setCriticalElement(true);
    return p.values(criticalBars, criticalConnections, projectStart, projectEnd);
}

TEST(CriticalPath, RefreshLeavesWhatThePlainModelLeaves)
{
    struct Case {
        const char *what;
        bool cycles;
        bool stepwise;
        bool byOrigin;
        bool threads = false;  // the work on the bars on threads, a bar or two each
        bool spread = false;
    };
    const Case cases[] = {
        {"connections forward in the walk", false, false, false},
        {"connections either way", true, false, false},
        {"either way, exhaustive search", true, true, false},
        {"forward, listed by origin", false, false, true},
        {"either way, listed by origin", true, false, true},
        {"forward, on threads", false, false, false, true},
        {"either way, on threads", true, false, false, true},
        {"either way, on threads, years apart", true, false, false, true, true},
        {"listed by origin, on threads, years apart", false, false, true, true, true},
    };
    for (const Case &c : cases) {
        for (unsigned seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(testing::Message() << c.what << ", seed " << seed);
            RandomPlan modelled(seed, c.cycles, c.byOrigin, c.spread);
            const std::vector<std::uint64_t> expected = modelValues(modelled);
            RandomPlan calculated(seed, c.cycles, c.byOrigin, c.spread);
            WorkerPieceLimits limits(c.threads ? 4 : 0, c.threads ? 1 : 0);
            TPMXCriticalPathCalculator &calc = calculated.plan.table->criticalPathCalculator();
            calc.setStepwiseSearch(c.stepwise);
            for (int refresh = 0; refresh < 2; ++refresh) {
                calc.refreshCriticalPath();
                const std::vector<std::uint64_t> got = calculated.values(
                    calc.criticalBars(), calc.criticalConnections(), calc.projectStart(), calc.projectEnd());
                ASSERT_EQ(got.size(), expected.size()) << "refresh " << refresh;
                const std::size_t at = std::size_t(std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin());
                // Per task bar its mark, ESTime, LFTime, LBTime, GBTime, start, end, effective duration.
                ASSERT_EQ(at, got.size()) << "refresh " << refresh << ": value " << at % 8 << " of bar " << at / 8
                                          << " (if a bar's): " << std::bit_cast<double>(got[at]) << " against "
                                          << std::bit_cast<double>(expected[at]);
            }
        }
    }
}

} // namespace
