#include "pmxCriticalPath.h"

#include "Prefetch.h"
#include "pmxBarConnection.h"
#include "pmxCriticalChanges.h"
#include "pmxCriticalGraph.h"
#include "pmxCriticalPasses.h"
#include "pmxEffectiveRun.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"

#include <algorithm>
#include <cstdint>

using namespace tarveno;

TPMXCriticalPathCalculator::TPMXCriticalPathCalculator(TPMXGanttTable *table) : table(table) {}

TPMXCriticalPathCalculator::~TPMXCriticalPathCalculator() = default;

// ---------------------------------------------------------------------------
// Walk

TPMXTaskBar *TPMXCriticalPathCalculator::getTaskBarStart()
{
    lastRow = 0;
    lastBarIndex = -1;
    return getNextTaskBar();
}

TPMXTaskBar *TPMXCriticalPathCalculator::getNextTaskBar()
{
    if (!table)
        return nullptr;
    const std::vector<TPMXGanttRow *> &rows = table->rowList();
    while (lastRow >= 0 && lastRow < int(rows.size())) {
        TPMXGanttRow *row = rows[size_t(lastRow)];
        if (row) {
            const std::vector<TPMXGanttBar *> &bars = row->BarList();
            for (int i = lastBarIndex + 1; i < int(bars.size()); ++i) {
                if (auto *t = dynamic_cast<TPMXTaskBar *>(bars[size_t(i)])) {
                    lastBarIndex = i;
                    return t;
                }
            }
        }
        ++lastRow;
        lastBarIndex = -1;
    }
    return nullptr;
}

int TPMXCriticalPathCalculator::countTaskBars()
{
    int n = 0;
    for (TPMXTaskBar *b = getTaskBarStart(); b; b = getNextTaskBar())
        ++n;
    return n;
}

// ---------------------------------------------------------------------------

namespace {

// The three runs of the calendar that storing the results takes: one for
// the ends the connections read, one for the dates counted from the plan's
// start and one for those counted from its end.
struct TStoreRuns {
    explicit TStoreRuns(IPMXCalendar &calendar) : run(calendar), fromStart(calendar), fromEnd(calendar) {}
    void setWindowOnly(bool on)
    {
        for (TPMXEffectiveRun *r : {&run, &fromStart, &fromEnd})
            r->setWindowOnly(on);
    }
    bool missed() const { return run.missed() || fromStart.missed() || fromEnd.missed(); }
    void clearMissed()
    {
        for (TPMXEffectiveRun *r : {&run, &fromStart, &fromEnd})
            r->clearMissed();
    }
    TPMXEffectiveRun run;
    TPMXEffectiveRun fromStart;
    TPMXEffectiveRun fromEnd;
};

} // namespace

void TPMXCriticalPathCalculator::highLightCriticalPath(bool value)
{
    // Marks set from outside a run: the next run compares everything.
    if (table)
        table->changes().noteUntold();
    markCriticalPath(value);
}

void TPMXCriticalPathCalculator::markCriticalPath(bool value)
{
    for (TPMXTaskBar *b : FCriticalBars)
        b->setCriticalElement(value);
    for (TPMXBarConnection *c : FCriticalConnections)
        c->setCriticalElement(value);
}

void TPMXCriticalPathCalculator::forgetLastRun()
{
    if (FState)
        FState->valid = false;
}

void TPMXCriticalPathCalculator::refreshAfterChanges()
{
    if (FState && pmxCriticalChanges::follow(*FState, table, FStepwise, FCriticalBars, FCriticalConnections)) {
        FProjectStart = FState->projectStart;
        FProjectEnd = FState->projectEnd;
        return;
    }
    refreshCriticalPath();
}

void TPMXCriticalPathCalculator::refreshCriticalPath()
{
    FCriticalBars.clear();
    FCriticalConnections.clear();
    FProjectStart = 0.0;
    FProjectEnd = 0.0;
    nTaskBars = 0;
    if (!FState)
        FState = std::make_unique<TPMXCriticalGraph>();
    TPMXCriticalGraph &graph = *FState;
    graph.valid = false;
    // A calculator not the table's own writes the marks and times of the
    // plan as it is now over those the table's last run left: that run is
    // no longer one to start from.
    if (table && !table->ownsCalculator(this))
        table->criticalPathCalculator().forgetLastRun();
    graph.changesKnown = table != nullptr;
    graph.changesRevision = table ? table->changes().revision() : 0;
    graph.unsettledKnown = false;
    // Every mark the plan shows is cleared first (the previous run's lists
    // may name elements that have left the plan since, and may be gone):
    // the walk clears the task bars', then the connections' go.
    TPMXCriticalGraph::walkTaskBars(table, graph.bars);
    if (const auto *connections = TPMXCriticalGraph::connectionsOf(table))
        for (TPMXBarConnection *c : *connections)
            if (c)
                c->setCriticalElement(false);
    // Where getNextTaskBar leaves the walk at its end.
    lastRow = table ? int(table->rowList().size()) : 0;
    lastBarIndex = -1;
    graph.calendar = TPMXCriticalGraph::calendarOf(table);
    if (!graph.calendar)
        return;
    graph.read(table, FStepwise);
    const std::size_t n = graph.size();
    nTaskBars = int(n);
    FProjectStart = graph.projectStart;
    FProjectEnd = graph.projectEnd;

    pmxCriticalPasses::findTimes(graph);
    // The results into the bars, each bar once, with the ends that the
    // connections read. The times as dates as convertTimes gives them:
    // ESTime = addEffective(projectStart, ES, true) and LFTime =
    // substrEffective(projectEnd, -LF), each of the two counted in a run of
    // its own. On a few threads when every bar is met once, their runs
    // answering from the calendar's window only; the bars that need more of
    // the calendar after them, in turn.
    auto storeBar = [&](std::size_t i, TStoreRuns &runs) {
        TPMXTaskBar *b = graph.bars[i];
        const TPMXCriticalGraph::TBar &r = graph.bar[i];
        const bool keepEnd = graph.flags[i] & TPMXCriticalGraph::kKeepEnd;
        const TDateTime end = b->FendDate;
        if (keepEnd)
            b->getEndDate(runs.run);
        const TDateTime es = runs.fromStart.add(graph.projectStart, graph.ES(i), true);
        const TDateTime lf = runs.fromEnd.substr(graph.projectEnd, -graph.LF(i));
        if (runs.missed()) {
            b->FendDate = end;
            return false;
        }
        if (keepEnd)
            graph.flags[i] &= std::uint8_t(~TPMXCriticalGraph::kKeepEnd);
        b->setLBTime(std::min(FProjectEnd - r.effectiveEnd, r.connMin));
        b->setESTime(es);
        b->setLFTime(lf);
        const TDateTime gb = lf - r.effectiveEnd;
        b->setGBTime(gb);
        if (gb == 0.0)
            graph.flags[i] |= TPMXCriticalGraph::kCritical;
        return true;
    };
    auto prefetchBar = [&](std::size_t i) {
        if (i < n) {
            const TPMXTaskBar *ahead = graph.bars[i];
            Prefetch(&ahead->FendDate);
            Prefetch(&ahead->FESTime);
        }
    };
    TStoreRuns inTurn(*graph.calendar);
    if (graph.inPieces) {
        graph.workInPieces<TStoreRuns>(
            0, n,
            [&](std::size_t i, TStoreRuns &runs) {
                prefetchBar(i + 8);
                return storeBar(i, runs);
            },
            [&](std::size_t i) { storeBar(i, inTurn); });
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            prefetchBar(i + 8);
            storeBar(i, inTurn);
        }
    }
    graph.extract(FCriticalBars, FCriticalConnections);
    graph.writeLog();
    markCriticalPath(true);
    graph.valid = true;
}
