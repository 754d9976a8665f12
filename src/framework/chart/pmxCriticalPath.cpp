#include "pmxCriticalPath.h"

#include "pmxBarConnection.h"
#include "pmxCriticalChanges.h"
#include "pmxCriticalGraph.h"
#include "pmxCriticalPasses.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"

#include <algorithm>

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

void TPMXCriticalPathCalculator::highLightCriticalPath(bool value)
{
    for (TPMXTaskBar *b : FCriticalBars)
        b->setCriticalElement(value);
    for (TPMXBarConnection *c : FCriticalConnections)
        c->setCriticalElement(value);
}

// The previous run's lists may name elements that have left the plan since
// (and may be gone); clearing what the plan holds now reaches every element
// that can still show a mark.
void TPMXCriticalPathCalculator::clearAllFlags()
{
    for (TPMXTaskBar *b = getTaskBarStart(); b; b = getNextTaskBar())
        b->setCriticalElement(false);
    if (const auto *connections = TPMXCriticalGraph::connectionsOf(table))
        for (TPMXBarConnection *c : *connections)
            if (c)
                c->setCriticalElement(false);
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
    clearAllFlags();
    FCriticalBars.clear();
    FCriticalConnections.clear();
    FProjectStart = 0.0;
    FProjectEnd = 0.0;
    nTaskBars = 0;
    if (!FState)
        FState = std::make_unique<TPMXCriticalGraph>();
    TPMXCriticalGraph &S = *FState;
    S.valid = false;
    S.calendar = TPMXCriticalGraph::calendarOf(table);
    if (!S.calendar)
        return;
    S.bars.clear();
    for (TPMXTaskBar *b = getTaskBarStart(); b; b = getNextTaskBar())
        S.bars.push_back(b);
    S.read(table, FStepwise);
    const std::size_t n = S.size();
    nTaskBars = int(n);
    FProjectStart = S.projectStart;
    FProjectEnd = S.projectEnd;

    pmxCriticalPasses::findTimes(S);
    std::vector<TDateTime> esTime(n);
    std::vector<TDateTime> lfTime(n);
    S.convertTimes(
        true, true, {}, {}, [&](std::size_t i, TDateTime t) { esTime[i] = t; },
        [&](std::size_t i, TDateTime t) { lfTime[i] = t; });
    // The results into the bars, each bar once.
    for (std::size_t i = 0; i < n; ++i) {
        TPMXTaskBar *b = S.bars[i];
        const TPMXCriticalGraph::TBar &r = S.bar[i];
        b->setLBTime(std::min(FProjectEnd - r.effectiveEnd, r.connMin));
        b->setESTime(esTime[i]);
        b->setLFTime(lfTime[i]);
        const TDateTime gb = lfTime[i] - r.effectiveEnd;
        b->setGBTime(gb);
        if (gb == 0.0)
            S.flags[i] |= TPMXCriticalGraph::kCritical;
    }
    S.extract(FCriticalBars, FCriticalConnections);
    S.writeLog();
    highLightCriticalPath(true);
    S.valid = true;
}
