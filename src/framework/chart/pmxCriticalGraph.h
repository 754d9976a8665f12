#pragma once
// The graph of a critical-path run (TPMXCriticalPathCalculator), with what
// the run read and found, kept for the next run to start from.
//
// Node 2i is the start of task bar i (in walk order), node 2i + 1 its end.
// The bar's own edge joins them, weighted by its effective duration in
// whole working days; each counted connection (the first of its pair of
// bars in the document's list) joins the node of its origin's side to that
// of its target's side, weighted by its minimum distance. A connection from
// a bar's start to its own end takes the place of the bar's own edge.
//
// read() builds it from the plan's bars and connections, reading each as a
// calculation does: a bar's end only where a connection asks for it, since
// a bar that was asked keeps it. The passes (pmxCriticalPasses.h) find the
// longest paths; convertTimes turns them into dates. The graph names
// elements of the plan and owns none: it describes the plan until the plan
// changes (pmxCriticalChanges.h finds out what changed).

#include "DateTime.h"
#include "WorkerPieces.h"

#include <QtGlobal>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

class IPMXCalendar;
class TPMXBarConnection;
class TPMXEffectiveRun;
class TPMXGanttBar;
class TPMXGanttTable;
class TPMXTaskBar;

// One directed edge of the graph.
struct TPMXCriticalEdge {
    int to = 0;
    double weight = 0.0;
};

// The edges of every node in one array: node u's are
// edges[first[u] .. first[u + 1]), ordered by the other node.
struct TPMXCriticalAdjacency {
    std::vector<int> first;
    std::vector<TPMXCriticalEdge> edges;
    std::span<const TPMXCriticalEdge> of(int u) const
    {
        return {edges.data() + first[std::size_t(u)], edges.data() + first[std::size_t(u) + 1]};
    }
};

// The counted connection of one pair of bars (the first in list order):
// its place in the document's list, and what the calculation reads of it.
struct TPMXCriticalPair {
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t distance = 0;
    std::uint32_t entry : 30 = 0;
    std::uint32_t originStart : 1 = 0;
    std::uint32_t targetStart : 1 = 0;
};
static_assert(sizeof(TPMXCriticalPair) == 16);

struct TPMXCriticalGraph {
    // No path leads to the node.
    static constexpr double kNoPath = -std::numeric_limits<double>::infinity();
    // A bar's flags.
    static constexpr std::uint8_t kCritical = 1;
    static constexpr std::uint8_t kNeedsEnd = 2;  // a counted connection reads the bar's end
    static constexpr std::uint8_t kStarting = 4;  // no connection ends at the bar's start
    static constexpr std::uint8_t kEnding = 8;    // no connection leaves the bar's end
    static constexpr std::uint8_t kSelfEdge = 16; // a connection from the bar's start to its own end
    static constexpr std::uint8_t kPlain = 32;    // a TPMXTaskBar itself, not a derived kind
    static constexpr std::uint8_t kKeepEnd = 64;  // its end was read and is to be kept in the bar
    static constexpr std::uint8_t kLater = 128;   // left by the threads, for the calling one
    // The least bars a thread of a run takes (WorkerPieces.h).
    static constexpr std::size_t kLeastPiece = 8192;

    // A bar as the run read it and what it found for it.
    struct TBar {
        // The bar's stored start, effective duration and end after reading.
        tarveno::TDateTime start = 0.0;
        tarveno::TDateTime duration = 0.0;
        tarveno::TDateTime end = 0.0;
        tarveno::TDateTime effectiveStart = 0.0;
        tarveno::TDateTime effectiveEnd = 0.0;
        // The least of diffEffective(m1, m2) - distance over the bar's
        // outgoing pairs (+infinity without).
        double connMin = std::numeric_limits<double>::infinity();
    };
    // A connection of the list that counts for no pair, as it was (a place
    // without a connection has neither bar).
    struct TOther {
        std::size_t entry = 0;
        TPMXGanttBar *from = nullptr;
        TPMXGanttBar *to = nullptr;
    };

    // Values as the bars keep them: equal bits (so 0 and -0 differ, and a
    // NaN is never taken for an unchanged value unless its bits are the same).
    static bool sameValue(double a, double b)
    {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    }
    // The table's document's connections and calendar (none without).
    static const std::vector<TPMXBarConnection *> *connectionsOf(TPMXGanttTable *table);
    static IPMXCalendar *calendarOf(TPMXGanttTable *table);
    // The revision of a document calendar, which counts every change to what
    // it answers: only then may a run take answers over from an earlier one
    // (a calendar of another kind may answer otherwise without telling).
    static bool revisionOf(IPMXCalendar *calendar, quint64 &revision);

    // The task-bar walk of `table` into `out` (rows in table order, each
    // row's task bars in list order), clearing each bar's critical mark.
    static void walkTaskBars(TPMXGanttTable *table, std::vector<TPMXTaskBar *> &out);
    // Reads the plan of `table` for a run: `bars` (the walk) and the
    // document's connections, with `calendar` set. Clears each bar's ESTime
    // and LFTime; sets the flags but kCritical, the pairs and their indexes,
    // the project's span, and whether a later run may start from this one.
    // The ends that connections read are noted (kKeepEnd) for the run to
    // put into the bars, as reading them there would have.
    void read(TPMXGanttTable *table, bool stepwiseRun);
    // Reads bar i as a calculation does (effective start, effective end,
    // which settle its duration, and its end when a connection asks for it)
    // and keeps what it read; the calendar's answers through `run` (a run of
    // `calendar`) when given.
    void readBar(std::size_t i);
    void readBar(std::size_t i, TPMXEffectiveRun &run);
    // work(i, runs) for every bar i of [first, last) on a few threads
    // (WorkerPieces.h), each thread with `Runs` of the calendar set to
    // answer from its window only (pmxEffectiveRun.h). Where work gives
    // false, it left bar i as it was (a question the window did not
    // answer, say): after the threads, the calling thread does redo(i) for
    // each such bar, in walk order. Runs is made from the calendar and has
    // setWindowOnly and clearMissed.
    template <class Runs, class Work, class Redo>
    void workInPieces(std::size_t first, std::size_t last, Work &&work, Redo &&redo)
    {
        std::atomic<bool> later{false};
        tarveno::RunInPieces(last - first, kLeastPiece, [&](std::size_t, std::size_t lo, std::size_t hi) {
            Runs runs(*calendar);
            runs.setWindowOnly(true);
            for (std::size_t i = first + lo; i < first + hi; ++i)
                if (!work(i, runs)) {
                    runs.clearMissed();
                    flags[i] |= kLater;
                    later.store(true, std::memory_order_relaxed);
                }
        });
        if (!later.load())
            return;
        for (std::size_t i = first; i < last; ++i)
            if (flags[i] & kLater) {
                flags[i] &= std::uint8_t(~kLater);
                redo(i);
            }
    }
    // Reads bar i, a plain task bar of this calendar, with `run` answering
    // from the calendar's window only; false, with the bar left as it was,
    // for a bar of another kind or calendar, or one that asks what the
    // window does not answer.
    bool readFromWindow(std::size_t i, TPMXEffectiveRun &run);
    // Asks for the fields of bar i that reading it needs (none past the end).
    void prefetchBar(std::size_t i) const;
    // Every bar's connMin, from the pairs and the bars' dates as read, on a
    // few threads (of plain bars each met once: read() takes it up then).
    void findConnMins();
    // projectStart and projectEnd from the bars as read (0 without bars).
    void findSpan();
    // diffEffective(m1, m2) - distance of pair p, from the dates its bars
    // keep (for plain task bars what a calculation reads).
    double pairDistance(std::size_t p) const;
    void buildAdjacency(TPMXCriticalAdjacency &out, TPMXCriticalAdjacency &in) const;

    // The times as dates, given to the two stores: ESTime =
    // addEffective(projectStart, ES, true) and LFTime =
    // substrEffective(projectEnd, -LF), for every bar or for the bars listed.
    using TTimeStore = std::function<void(std::size_t, tarveno::TDateTime)>;
    void convertTimes(bool allES, bool allLF, const std::vector<int> &esChanged, const std::vector<int> &lfChanged,
                      const TTimeStore &storeES, const TTimeStore &storeLF) const;
    // The critical bars in walk order and the connections between them,
    // ordered by origin and then target.
    void extract(std::vector<TPMXTaskBar *> &bars, std::vector<TPMXBarConnection *> &connections) const;
    // The four log lines of every bar (pmxCriticalPath.h).
    void writeLog() const;

    std::size_t size() const { return bars.size(); }
    std::span<const TPMXCriticalPair> from(int j) const
    {
        return {pairs.data() + fromFirst[std::size_t(j)], pairs.data() + fromFirst[std::size_t(j) + 1]};
    }
    std::span<const int> into(int k) const
    {
        return {toPairs.data() + toFirst[std::size_t(k)], toPairs.data() + toFirst[std::size_t(k) + 1]};
    }
    // The weight of the edge from bar i's start to its end: its effective
    // duration in whole days, or the distance of a connection from its
    // start to its own end, which takes the same place.
    double weight(std::size_t i) const
    {
        if (flags[i] & kSelfEdge)
            for (const TPMXCriticalPair &p : from(int(i)))
                if (p.to == int(i) && p.originStart && !p.targetStart)
                    return double(p.distance);
        return std::nearbyint(double(bar[i].duration));
    }
    // Bar i's times in working days: after the project start, and before
    // its end (<= 0).
    double ES(std::size_t i) const
    {
        const double d = distF[2 * i];
        return d == kNoPath ? 0.0 : d;
    }
    double LF(std::size_t i) const
    {
        const double d = distB[2 * i + 1];
        return d == kNoPath ? 0.0 : -d;
    }
    // The edges leaving node u and entering node v: f(other node, weight).
    // A connection from a bar's start to its own end is the bar's own edge.
    template <class F>
    void outEdges(int u, F &&f) const
    {
        const int j = u / 2;
        const bool start = u % 2 == 0;
        if (start)
            f(u + 1, weight(std::size_t(j)));
        for (const TPMXCriticalPair &p : from(j))
            if (p.originStart == start && !(start && p.to == j && !p.targetStart))
                f(p.targetStart ? 2 * p.to : 2 * p.to + 1, double(p.distance));
    }
    template <class F>
    void inEdges(int v, F &&f) const
    {
        const int k = v / 2;
        const bool start = v % 2 == 0;
        if (!start)
            f(v - 1, weight(std::size_t(k)));
        for (int q : into(k)) {
            const TPMXCriticalPair &p = pairs[std::size_t(q)];
            if (p.targetStart == start && !(!start && p.from == k && p.originStart))
                f(p.originStart ? 2 * p.from : 2 * p.from + 1, double(p.distance));
        }
    }

    bool valid = false;     // describes the last run
    bool reusable = false;  // and a run may start from it
    IPMXCalendar *calendar = nullptr;
    quint64 calendarRevision = 0;
    const std::vector<TPMXBarConnection *> *connections = nullptr;
    bool stepwise = false;
    bool acyclic = true;
    bool barsOnce = false;  // no bar met twice in the walk
    bool inPieces = false;  // the last run's work on every bar went to a few threads
    quint64 rowsRevision = 0;  // the table's, when the bars were walked
    std::size_t rowCount = 0;
    // The revision of the table's change log (pmxChangeLog.h) that the last
    // run read at: a later run looks at what the log names after it.
    quint64 changesRevision = 0;
    bool changesKnown = false;
    // The bars read without a duration (read again at every run), once
    // known: not kept by a whole run.
    std::vector<int> unsettled;
    bool unsettledKnown = false;
    // Smallest effective start and largest effective end of the bars.
    tarveno::TDateTime projectStart = 0.0;
    tarveno::TDateTime projectEnd = 0.0;

    std::vector<TPMXTaskBar *> bars;  // walk order
    std::vector<TBar> bar;
    std::vector<std::uint8_t> flags;
    // Grouped by origin, each origin's in list order.
    std::vector<TPMXCriticalPair> pairs;
    std::vector<int> fromFirst;  // pairs[fromFirst[j] .. fromFirst[j + 1]) leave bar j
    std::vector<int> toFirst;    // toPairs[toFirst[k] .. toFirst[k + 1]) enter bar k
    std::vector<int> toPairs;
    std::vector<TOther> others;  // in list order
    // The document's list as this graph's places name it.
    std::vector<TPMXBarConnection *> listAsRead;
    // Longest paths by node, in working days: from a starting bar's start
    // (distF) and to an ending bar's end (distB); kNoPath where there is
    // none. Without a cycle, topo holds each node's place in the
    // topological order of the passes.
    std::vector<double> distF;
    std::vector<double> distB;
    std::vector<int> topo;

    // Scratch, kept for its capacity.
    std::vector<int> changed;
    std::vector<int> touched;
    std::vector<int> esChanged;
    std::vector<int> lfChanged;
    std::vector<int> weightChanged;
    std::vector<int> heap;
    std::vector<int> byOrigin;  // the connections' places grouped by origin
    std::vector<int> seenBy;    // per bar: the last origin whose group named it as target
    std::vector<std::uint8_t> mark;
    std::vector<std::uint8_t> queued;
};
