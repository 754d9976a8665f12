#pragma once

#include "tarveno_export.h"
// The critical path of a plan: which task bars and connections lie on it, and
// every task bar's earliest start (ESTime), latest finish (LFTime), total
// buffer (GBTime) and free buffer (LBTime).
//
// The graph has two nodes per task bar (node 2i its start, 2i + 1 its end),
// joined by the bar's effective duration in whole working days (rounded,
// halves to even) and by the document's connections (minimum distance in
// working days, negative distances included). Only
// task bars take part (TPMXTaskBar and derived kinds, found row by row in
// table order, then in each row's list order); other bar kinds are ignored.
// Per pair of bars (origin, target) only the first connection of the
// document's list counts, as the document's findConnection finds it.
//
// Results go into the bars and connections (criticalElement, ESTime, LFTime,
// LBTime, GBTime). refreshCriticalPath starts from scratch: the flags of
// every task bar and every connection of the plan are cleared first, so an
// element that left the path loses its mark.
//
// Each refresh writes four log lines per task bar, in walk order:
//   "bar <j> EST = <ESTime>", "bar <j> LFT = <LFTime>",
//   "bar <j> LBT = <LBTime>", "bar <j> GBT = <GBTime>"
// (numbers as FloatToStr writes them); none while the log is off. A log
// file that cannot be written ends the lines of that refresh, not the
// refresh itself.
//
// COST: linear in task bars plus connections when the dependencies form no
// cycle (longest paths in topological order). A plan whose dependencies run
// in a circle falls back to the exhaustive depth-first search, whose results
// depend on the walk order and which may take long on large circular plans.
//
// THREADS. A whole calculation on a plan of many task bars, each met once
// in the walk, under a plain TPMXDocumentCalendar, reads the bars, works
// out the connections' distances and stores the results on a few threads
// (WorkerPieces.h: at least TPMXCriticalGraph::kLeastPiece bars each); each
// thread asks the calendar only what its window answers, and the calling
// thread then takes the bars that need more, and bars of derived kinds.
// The results are the same to the last bit. The calculator returns only
// when every thread has ended; as ever, nothing may change the plan or its
// calendar meanwhile.
//
// FOLLOWING CHANGES. A calculator keeps what its last run read and found
// (about 100 bytes a task bar and 24 a connection). refreshAfterChanges
// gives exactly the results of refreshCriticalPath, but when the plan's
// rows, task bars, connections and calendar are the ones of the last run,
// it reads again only the bars whose dates or duration changed, and works
// out again only what those can move: their free buffers and those of the
// bars linked to them, the earliest and latest times from a bar whose
// duration changed on (in topological order, as far as a time moves), every
// date when the plan's start or end moved, and the marks of the bars and
// connections whose buffer changed. What changed it learns from the
// table's change log (pmxChangeLog.h), which the setters of bars and
// connections and the document's list tell: it looks then only at the bars
// and connections the log names, at the rows whose bar lists changed
// (barsMovedSince) and at the order of the connection list. Where the log
// does not know (it overflowed, or was told of a change without a name), it
// looks at every task bar and connection once, and walks the rows again
// when the table's rowsRevision moved. Code that writes the fields of a
// bar or connection directly, not through a setter, must tell the log
// (noteUntold). The calendar must be a plain TPMXDocumentCalendar (whose
// revision counts every change to its answers) and every task bar a plain
// TPMXTaskBar, each in one place; otherwise every run is a whole one. A run
// of another calculator on the same table makes the next one whole.
//
// The table keeps one calculator: its updateCriticalPath runs the whole
// calculation on it; after a change the table's invalidateCriticalPath
// leaves it due until a result is read, and settleCriticalPath then runs
// refreshAfterChanges.
//
// A calculator does not own anything; its lists name elements of the plan
// and are valid until the plan changes. The graph and what a run keeps are
// in pmxCriticalGraph.h, the passes over it in pmxCriticalPasses.h, the run
// that follows changes in pmxCriticalChanges.h.

#include "DateTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TPMXBarConnection;
class TPMXGanttTable;
class TPMXTaskBar;
struct TPMXCriticalGraph;

// Works out the critical path of a table, and again after an edit from what the
// last run kept.
class TARVENO_EXPORT TPMXCriticalPathCalculator {
public:
    explicit TPMXCriticalPathCalculator(TPMXGanttTable *table);
    ~TPMXCriticalPathCalculator();
    TPMXCriticalPathCalculator(const TPMXCriticalPathCalculator &) = delete;
    TPMXCriticalPathCalculator &operator=(const TPMXCriticalPathCalculator &) = delete;

    // The whole calculation. Without a table, a document or a calendar
    // only the flags are cleared.
    void refreshCriticalPath();
    // The results of refreshCriticalPath, worked out from the last run's
    // where the plan allows (see FOLLOWING CHANGES above); the whole
    // calculation otherwise.
    void refreshAfterChanges();
    // Sets criticalElement of every bar and connection in the two lists.
    void highLightCriticalPath(bool value);
    // The next refreshAfterChanges is a whole calculation (another
    // calculator wrote its results over this one's).
    void forgetLastRun();

    // The critical task bars of the last run, in walk order.
    const std::vector<TPMXTaskBar *> &criticalBars() const { return FCriticalBars; }
    // The critical connections of the last run, ordered by origin and then
    // target in walk order.
    const std::vector<TPMXBarConnection *> &criticalConnections() const { return FCriticalConnections; }
    // Smallest effective start and largest effective end of the task bars
    // of the last run (0 without task bars).
    tarveno::TDateTime projectStart() const { return FProjectStart; }
    tarveno::TDateTime projectEnd() const { return FProjectEnd; }

    // The task-bar walk: rows in table order, each row's task bars in list
    // order. getTaskBarStart answers the first (none without), getNextTaskBar
    // the one after the last answered (none at the end).
    TPMXTaskBar *getTaskBarStart();
    TPMXTaskBar *getNextTaskBar();
    int countTaskBars();

    // Runs the exhaustive depth-first passes for every plan (checks and
    // comparisons); off by default.
    void setStepwiseSearch(bool on) { FStepwise = on; }

    TPMXGanttTable *table = nullptr;
    std::int32_t lastBarIndex = -1;
    std::int32_t lastRow = 0;
    std::int32_t nTaskBars = 0;

private:
    void markCriticalPath(bool value);

    std::vector<TPMXTaskBar *> FCriticalBars;
    std::vector<TPMXBarConnection *> FCriticalConnections;
    tarveno::TDateTime FProjectStart = 0.0;
    tarveno::TDateTime FProjectEnd = 0.0;
    bool FStepwise = false;
    // What the last run read and found (pmxCriticalGraph.h).
    std::unique_ptr<TPMXCriticalGraph> FState;
};
