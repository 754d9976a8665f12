#include "pmxCriticalChanges.h"

#include "Prefetch.h"
#include "pmxBarConnection.h"
#include "pmxCriticalGraph.h"
#include "pmxCriticalPasses.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"

#include <algorithm>
#include <limits>
#include <typeinfo>
#include <utility>

#include <boost/unordered/unordered_flat_set.hpp>

using namespace tarveno;

namespace {

constexpr std::uint8_t kCritical = TPMXCriticalGraph::kCritical;

// A bar's move takes its connections out of the document's list and
// appends them again, in the order they had. When `list` is the graph's
// list with some connections moved to its end that way, the places of the
// pairs and the other connections follow them, and true; also true for
// the same list. False for any other change, and when a move would change
// which connection of a pair of bars counts (the first in list order):
// the whole calculation must run then.
bool followMovedConnections(TPMXCriticalGraph &graph, const std::vector<TPMXBarConnection *> &list)
{
    std::vector<TPMXBarConnection *> &was = graph.listAsRead;
    const std::size_t n = list.size();
    if (was.size() != n)
        return false;
    std::size_t lo = 0;
    while (lo < n && was[lo] == list[lo])
        ++lo;
    if (lo == n)
        return true;
    // From the first difference on, the connections that stayed keep their
    // order, and the moved ones follow them in theirs.
    std::vector<std::uint32_t> placeNow(n - lo);
    std::vector<std::uint8_t> moved(n - lo, 0);
    std::size_t j = lo;
    std::size_t movedCount = 0;
    for (std::size_t i = lo; i < n; ++i) {
        if (j < n && was[i] == list[j]) {
            placeNow[i - lo] = std::uint32_t(j++);
        } else {
            moved[i - lo] = 1;
            ++movedCount;
        }
    }
    if (n - j != movedCount)
        return false;
    for (std::size_t i = lo; i < n; ++i) {
        if (!moved[i - lo])
            continue;
        if (list[j] != was[i])
            return false;
        placeNow[i - lo] = std::uint32_t(j++);
    }
    // A connection that counts for a pair moved past another one between
    // the same bars that stayed: that one counts now.
    boost::unordered_flat_set<std::pair<const void *, const void *>> movedPairs;
    for (const TPMXCriticalPair &q : graph.pairs)
        if (q.entry >= lo && moved[q.entry - lo])
            movedPairs.insert({graph.bars[std::size_t(q.from)], graph.bars[std::size_t(q.to)]});
    bool otherMoved = false;
    for (const TPMXCriticalGraph::TOther &x : graph.others) {
        if (x.entry < lo)
            continue;
        if (moved[x.entry - lo])
            otherMoved = true;
        else if (movedPairs.contains({x.from, x.to}))
            return false;
    }
    for (TPMXCriticalPair &q : graph.pairs)
        if (q.entry >= lo)
            q.entry = placeNow[q.entry - lo];
    for (TPMXCriticalGraph::TOther &x : graph.others)
        if (x.entry >= lo)
            x.entry = placeNow[x.entry - lo];
    // The others stay in list order: the moved ones went to the end.
    if (otherMoved)
        std::stable_partition(graph.others.begin(), graph.others.end(),
                              [&](const TPMXCriticalGraph::TOther &x) { return x.entry < n - movedCount; });
    was = list;
    return true;
}

// Whether connection `c` is between the bars of pair `q`, of its type and
// distance.
bool samePair(const TPMXCriticalGraph &graph, const TPMXCriticalPair &q, const TPMXBarConnection *c)
{
    return c && c->barFrom == graph.bars[size_t(q.from)] && c->barTo == graph.bars[size_t(q.to)] &&
           c->getOriginType() == bool(q.originStart) && c->getTargetType() == bool(q.targetStart) &&
           c->minDistance() == q.distance;
}

// Whether the task bars of `row` are those the last run's walk holds from
// place i on, before `end`, in their order; i then is past them. False too
// at a task bar of a derived kind, which no run is taken up with.
bool walkRow(const TPMXCriticalGraph &graph, const TPMXGanttRow &row, std::size_t &i, std::size_t end)
{
    for (TPMXGanttBar *g : row.BarList()) {
        if (!g)
            continue;
        if (typeid(*g) != typeid(TPMXTaskBar)) {
            if (dynamic_cast<TPMXTaskBar *>(g))
                return false;
            continue;
        }
        if (i == end || graph.bars[i] != g)
            return false;
        ++i;
    }
    return true;
}

// The places of the walk of the last run that hold the task bars of the
// row of order `order`: the walk takes the rows in their order.
std::pair<std::size_t, std::size_t> rowRange(const TPMXCriticalGraph &graph, int order)
{
    auto rowOf = [&](std::size_t i) {
        const TPMXGanttRow *row = graph.bars[i]->parentRow();
        return row ? row->order() : -1;
    };
    std::size_t lo = 0, hi = graph.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (rowOf(mid) < order)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::size_t end = lo;
    while (end < graph.size() && rowOf(end) == order)
        ++end;
    return {lo, end};
}

// The bars and connections that changed since the last run, compared with
// what that run read: every task bar and connection is looked at. False
// when the plan's shape differs.
bool compareAll(TPMXCriticalGraph &graph, TPMXGanttTable *table)
{
    // The same task bars in the same order. The table counts every change
    // of its row list and of its rows' bar lists (rowsRevision): while the
    // count stays, the rows hold the bars they held, and only the bars are
    // looked at; otherwise the rows are walked.
    const std::size_t n = graph.size();
    const std::vector<TPMXGanttRow *> &rows = table->rowList();
    if (table->rowsRevision() != graph.rowsRevision || rows.size() != graph.rowCount) {
        std::size_t i = 0;
        const std::size_t nRows = rows.size();
        for (std::size_t ri = 0; ri < nRows; ++ri) {
            // The walk waits on memory, row after row: ask for what the rows
            // ahead will need (their bar lists, then the lists' items)
            // while this one is looked at.
            if (ri + 32 < nRows && rows[ri + 32])
                Prefetch(&rows[ri + 32]->BarList());
            if (ri + 16 < nRows && rows[ri + 16])
                Prefetch(rows[ri + 16]->BarList().data());
            if (const TPMXGanttRow *row = rows[ri]; row && !walkRow(graph, *row, i, n))
                return false;
        }
        if (i != n)
            return false;
        graph.rowsRevision = table->rowsRevision();
        graph.rowCount = rows.size();
    }
    // Which of them changed.
    graph.changed.clear();
    for (std::size_t i = 0; i < n; ++i) {
        // Each bar waits on memory: ask for the fields of the bars ahead.
        if (i + 16 < n) {
            const TPMXTaskBar *ahead = graph.bars[i + 16];
            Prefetch(&ahead->FstartDate);
            Prefetch(&ahead->FCriticalElement);
            Prefetch(&ahead->FEffectiveDuration);
        }
        TPMXTaskBar *b = graph.bars[i];
        const TPMXCriticalGraph::TBar &r = graph.bar[i];
        if (!TPMXCriticalGraph::sameValue(b->FstartDate, r.start) || !TPMXCriticalGraph::sameValue(b->FEffectiveDuration, r.duration) ||
            !TPMXCriticalGraph::sameValue(b->FendDate, r.end) || !(r.duration > 0))
            graph.changed.push_back(int(i));
        // The mark as the last run left it (each run clears the marks
        // first); should the shape differ further on, the whole calculation
        // runs and sets every mark anyway.
        if (b->FCriticalElement != bool(graph.flags[i] & kCritical))
            b->setCriticalElement(graph.flags[i] & kCritical);
    }
    // The same connections, each between the same bars, of the same type
    // and distance. Every place of the list as read holds a pair or another
    // connection, so its count and these tell the whole list.
    if (graph.connections) {
        const std::vector<TPMXBarConnection *> &list = *graph.connections;
        if (!followMovedConnections(graph, list))
            return false;
        const std::size_t m = graph.pairs.size();
        for (std::size_t p = 0; p < m; ++p) {
            if (p + 16 < m) {
                const TPMXBarConnection *ahead = list[graph.pairs[p + 16].entry];
                Prefetch(&ahead->barFrom);
                Prefetch(&ahead->FCriticalElement);
            }
            const TPMXCriticalPair &q = graph.pairs[p];
            TPMXBarConnection *c = list[q.entry];
            if (!samePair(graph, q, c))
                return false;
            const bool critical = (graph.flags[size_t(q.from)] & kCritical) && (graph.flags[size_t(q.to)] & kCritical);
            if (c->FCriticalElement != critical)
                c->setCriticalElement(critical);
        }
        for (const TPMXCriticalGraph::TOther &x : graph.others) {
            const TPMXBarConnection *c = list[x.entry];
            if ((c ? c->barFrom : nullptr) != x.from || (c ? c->barTo : nullptr) != x.to)
                return false;
        }
    }
    return true;
}

// The place of bar `b` in the walk of the last run, found among the bars
// of its row, whose order the walk follows; -1 when it is not there (as no
// bar but a task bar is).
// Only while the rows hold the bars the walk found in them.
int placeInWalk(const TPMXCriticalGraph &graph, const TPMXGanttBar *b)
{
    const TPMXGanttRow *row = b ? b->parentRow() : nullptr;
    if (!row)
        return -1;
    const auto [lo, hi] = rowRange(graph, row->order());
    for (std::size_t i = lo; i < hi; ++i)
        if (graph.bars[i] == b)
            return int(i);
    return -1;
}

// Whether `c`, a connection of the document's list, is as the last run
// read it: the pair it counts for, or one of the others.
bool sameAsRead(const TPMXCriticalGraph &graph, const TPMXBarConnection *c)
{
    const std::vector<TPMXBarConnection *> &list = *graph.connections;
    // Only task bars are in the walk: another origin has no place there.
    if (const int j = placeInWalk(graph, c->barFrom); j >= 0)
        for (const TPMXCriticalPair &q : graph.from(j))
            if (list[q.entry] == c)
                return samePair(graph, q, c);
    for (const TPMXCriticalGraph::TOther &x : graph.others)
        if (list[x.entry] == c)
            return x.from == c->barFrom && x.to == c->barTo;
    return false;
}

// The bars and connections that changed since the last run, as the
// plan's change log names them (pmxChangeLog.h): only those are looked at.
// False when the log or the table does not know what changed, or the
// plan's shape differs: the comparison of everything must tell then.
bool followTold(TPMXCriticalGraph &graph, TPMXGanttTable *table)
{
    TPMXChanged told;
    if (!graph.changesKnown || !table->changes().changedSince(graph.changesRevision, told))
        return false;
    if (!graph.unsettledKnown) {
        graph.unsettled.clear();
        for (std::size_t i = 0; i < graph.size(); ++i)
            if (!(graph.bar[i].duration > 0))
                graph.unsettled.push_back(int(i));
        graph.unsettledKnown = true;
    }
    if (table->rowList().size() != graph.rowCount)
        return false;
    // Bars that came into rows or went out of them: the rows they are in
    // now hold the task bars they held, in the same order (a bar gone from
    // its row and nowhere now, or come from another one, and every bar is
    // compared).
    if (table->rowsRevision() != graph.rowsRevision) {
        std::vector<const TPMXGanttBar *> moved;
        if (!table->barsMovedSince(graph.rowsRevision, moved))
            return false;
        for (const TPMXGanttBar *g : moved) {
            auto *b = dynamic_cast<const TPMXTaskBar *>(g);
            if (!b)
                continue;
            const TPMXGanttRow *row = b->parentRow();
            if (!row || row->table() != table)
                return false;
            const auto [lo, hi] = rowRange(graph, row->order());
            std::size_t i = lo;
            if (!walkRow(graph, *row, i, hi) || i != hi)
                return false;
            told.bars.push_back(b);
        }
    }
    graph.changed.clear();
    for (const TPMXGanttBar *e : told.bars) {
        auto *b = dynamic_cast<const TPMXTaskBar *>(e);
        if (!b)
            continue;
        const int i = placeInWalk(graph, b);
        if (i >= 0)
            graph.changed.push_back(i);
        else if (const TPMXGanttRow *row = b->parentRow(); row && row->table() == table)
            return false;
    }
    // A bar read without a duration is read again at every run.
    graph.changed.insert(graph.changed.end(), graph.unsettled.begin(), graph.unsettled.end());
    std::sort(graph.changed.begin(), graph.changed.end());
    graph.changed.erase(std::unique(graph.changed.begin(), graph.changed.end()), graph.changed.end());
    // The list: the same connections, some of them moved to its end; of
    // those that joined it again or changed, the same bars, type and
    // distance as read.
    if (graph.connections) {
        const std::vector<TPMXBarConnection *> &list = *graph.connections;
        if (!followMovedConnections(graph, list))
            return false;
        for (const TPMXBarConnection *c : told.connections)
            if (c->getParent() && !sameAsRead(graph, c))
                return false;
    } else if (!told.connections.empty()) {
        return false;
    }
    graph.rowsRevision = table->rowsRevision();
    return true;
}

// What follow() marks of a bar while it works.
constexpr std::uint8_t kTouched = 1; // its free buffer is worked out again
constexpr std::uint8_t kBuffer = 2;  // its total buffer is worked out again

// Whether the graph describes the plan's last run as this run would read
// it (the same calendar unchanged, the same connections, the same kind of
// run), with what changed since found: then the graph lists the changed
// bars, and knows the plan's changes up to now.
bool changesFound(TPMXCriticalGraph &graph, TPMXGanttTable *table, bool stepwise)
{
    if (!graph.valid || !graph.reusable)
        return false;
    if (TPMXCriticalGraph::calendarOf(table) != graph.calendar ||
        TPMXCriticalGraph::connectionsOf(table) != graph.connections || stepwise != graph.stepwise)
        return false;
    quint64 revision = 0;
    if (!TPMXCriticalGraph::revisionOf(graph.calendar, revision) || revision != graph.calendarRevision)
        return false;
    // What this run reads is what changed up to now.
    const quint64 changesAt = table->changes().revision();
    if (!followTold(graph, table) && !compareAll(graph, table))
        return false;
    graph.changesRevision = changesAt;
    graph.changesKnown = true;
    return true;
}

// Whether either end of the plan's span moved.
struct TSpanMoved {
    bool start = false;
    bool end = false;
};

// The changed bars read again: their weights, the bars whose weight or
// effective end changed, those not settled, and the plan's span.
TSpanMoved readChangedBars(TPMXCriticalGraph &graph)
{
    const TDateTime oldStart = graph.projectStart;
    const TDateTime oldEnd = graph.projectEnd;
    graph.weightChanged.clear();
    graph.mark.assign(graph.size(), 0);
    graph.unsettled.clear();
    // The span follows from the changed bars alone unless one of them held
    // an end of it (or a value whose order is not plain: NaN, a signed
    // zero).
    auto plain = [](double v) { return v == v && v != 0.0; };
    bool spanFromChanged = plain(oldStart) && plain(oldEnd);
    TDateTime changedStart = oldStart, changedEnd = oldEnd;
    for (int c : graph.changed) {
        const TPMXCriticalGraph::TBar before = graph.bar[size_t(c)];
        if (!plain(before.effectiveStart) || !plain(before.effectiveEnd) ||
            TPMXCriticalGraph::sameValue(before.effectiveStart, oldStart) ||
            TPMXCriticalGraph::sameValue(before.effectiveEnd, oldEnd))
            spanFromChanged = false;
        const double weight = graph.weight(size_t(c));
        graph.readBar(size_t(c));
        if (!TPMXCriticalGraph::sameValue(weight, graph.weight(size_t(c))))
            graph.weightChanged.push_back(c);
        if (!TPMXCriticalGraph::sameValue(before.effectiveEnd, graph.bar[size_t(c)].effectiveEnd))
            graph.mark[size_t(c)] |= kBuffer;
        if (!(graph.bar[size_t(c)].duration > 0))
            graph.unsettled.push_back(c);
        const TPMXCriticalGraph::TBar &after = graph.bar[size_t(c)];
        if (!plain(after.effectiveStart) || !plain(after.effectiveEnd))
            spanFromChanged = false;
        changedStart = std::min(changedStart, after.effectiveStart);
        changedEnd = std::max(changedEnd, after.effectiveEnd);
    }
    graph.unsettledKnown = true;
    if (spanFromChanged) {
        graph.projectStart = changedStart;
        graph.projectEnd = changedEnd;
    } else {
        graph.findSpan();
    }
    return {!TPMXCriticalGraph::sameValue(graph.projectStart, oldStart),
            !TPMXCriticalGraph::sameValue(graph.projectEnd, oldEnd)};
}

// Free buffers: of the changed bars and of the bars linked into them; of
// every bar when the plan's end moved.
void refreshFreeBuffers(TPMXCriticalGraph &graph, const TSpanMoved &moved)
{
    graph.touched.clear();
    auto touch = [&](int b) {
        if (!(graph.mark[size_t(b)] & kTouched)) {
            graph.mark[size_t(b)] |= kTouched;
            graph.touched.push_back(b);
        }
    };
    for (int c : graph.changed) {
        touch(c);
        for (int p : graph.into(c))
            touch(graph.pairs[size_t(p)].from);
    }
    for (int b : graph.touched) {
        double connMin = std::numeric_limits<double>::infinity();
        for (int p = graph.fromFirst[size_t(b)]; p < graph.fromFirst[size_t(b) + 1]; ++p)
            connMin = std::min(connMin, graph.pairDistance(size_t(p)));
        graph.bar[size_t(b)].connMin = connMin;
    }
    auto setLB = [&](std::size_t b) {
        graph.bars[b]->setLBTime(std::min(graph.projectEnd - graph.bar[b].effectiveEnd, graph.bar[b].connMin));
    };
    if (moved.end)
        for (std::size_t b = 0; b < graph.size(); ++b)
            setLB(b);
    else
        for (int b : graph.touched)
            setLB(size_t(b));
}

// Earliest and latest times, when a duration changed, into the bars; the
// bars whose latest finish moved (all when the plan's end did) are marked
// for their total buffer.
void refreshTimes(TPMXCriticalGraph &graph, const TSpanMoved &moved)
{
    const std::size_t n = graph.size();
    graph.esChanged.clear();
    graph.lfChanged.clear();
    if (!graph.weightChanged.empty() && graph.acyclic && !graph.stepwise) {
        pmxCriticalPasses::propagateTimes(graph);
    } else if (!graph.weightChanged.empty()) {
        // With a cycle the passes depend on every path: all of them again.
        std::vector<double> es(n);
        std::vector<double> lf(n);
        for (std::size_t b = 0; b < n; ++b) {
            es[b] = graph.ES(b);
            lf[b] = graph.LF(b);
        }
        pmxCriticalPasses::findTimes(graph);
        for (std::size_t b = 0; b < n; ++b) {
            if (!TPMXCriticalGraph::sameValue(es[b], graph.ES(b)))
                graph.esChanged.push_back(int(b));
            if (!TPMXCriticalGraph::sameValue(lf[b], graph.LF(b)))
                graph.lfChanged.push_back(int(b));
        }
    }
    graph.convertTimes(
        moved.start, moved.end, graph.esChanged, graph.lfChanged,
        [&](std::size_t b, TDateTime t) { graph.bars[b]->setESTime(t); },
        [&](std::size_t b, TDateTime t) { graph.bars[b]->setLFTime(t); });
    if (moved.end)
        std::fill(graph.mark.begin(), graph.mark.end(), kBuffer);
    else
        for (int b : graph.lfChanged)
            graph.mark[size_t(b)] |= kBuffer;
}

// Total buffers and critical marks of the marked bars, and the marks of
// their connections; whether a mark changed.
bool refreshTotalBuffers(TPMXCriticalGraph &graph)
{
    bool marksChanged = false;
    auto markPair = [&](const TPMXCriticalPair &q) {
        (*graph.connections)[q.entry]->setCriticalElement((graph.flags[size_t(q.from)] & kCritical) &&
                                                          (graph.flags[size_t(q.to)] & kCritical));
    };
    for (std::size_t b = 0; b < graph.size(); ++b) {
        if (!(graph.mark[b] & kBuffer))
            continue;
        TPMXTaskBar *bar = graph.bars[b];
        const TDateTime gb = bar->FLFTime - graph.bar[b].effectiveEnd;
        bar->setGBTime(gb);
        const bool critical = gb == 0.0;
        if (critical == bool(graph.flags[b] & kCritical))
            continue;
        marksChanged = true;
        graph.flags[b] ^= kCritical;
        bar->setCriticalElement(critical);
        for (const TPMXCriticalPair &q : graph.from(int(b)))
            markPair(q);
        for (int p : graph.into(int(b)))
            markPair(graph.pairs[size_t(p)]);
    }
    return marksChanged;
}

} // namespace

namespace pmxCriticalChanges {

bool follow(TPMXCriticalGraph &graph, TPMXGanttTable *table, bool stepwise, std::vector<TPMXTaskBar *> &criticalBars,
            std::vector<TPMXBarConnection *> &criticalConnections)
{
    if (!changesFound(graph, table, stepwise))
        return false;
    if (!graph.changed.empty()) {
        const TSpanMoved moved = readChangedBars(graph);
        refreshFreeBuffers(graph, moved);
        refreshTimes(graph, moved);
        if (refreshTotalBuffers(graph))
            graph.extract(criticalBars, criticalConnections);
    }
    graph.writeLog();
    return true;
}

} // namespace pmxCriticalChanges
