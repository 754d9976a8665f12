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
bool followMovedConnections(TPMXCriticalGraph &S, const std::vector<TPMXBarConnection *> &list)
{
    std::vector<TPMXBarConnection *> &was = S.listAsRead;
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
    for (const TPMXCriticalPair &q : S.pairs)
        if (q.entry >= lo && moved[q.entry - lo])
            movedPairs.insert({S.bars[std::size_t(q.from)], S.bars[std::size_t(q.to)]});
    bool otherMoved = false;
    for (const TPMXCriticalGraph::TOther &x : S.others) {
        if (x.entry < lo)
            continue;
        if (moved[x.entry - lo])
            otherMoved = true;
        else if (movedPairs.contains({x.from, x.to}))
            return false;
    }
    for (TPMXCriticalPair &q : S.pairs)
        if (q.entry >= lo)
            q.entry = placeNow[q.entry - lo];
    for (TPMXCriticalGraph::TOther &x : S.others)
        if (x.entry >= lo)
            x.entry = placeNow[x.entry - lo];
    // The others stay in list order: the moved ones went to the end.
    if (otherMoved)
        std::stable_partition(S.others.begin(), S.others.end(),
                              [&](const TPMXCriticalGraph::TOther &x) { return x.entry < n - movedCount; });
    was = list;
    return true;
}

// Whether connection `c` is between the bars of pair `q`, of its type and
// distance.
bool samePair(const TPMXCriticalGraph &S, const TPMXCriticalPair &q, const TPMXBarConnection *c)
{
    return c && c->barFrom == S.bars[size_t(q.from)] && c->barTo == S.bars[size_t(q.to)] &&
           c->getOriginType() == bool(q.originStart) && c->getTargetType() == bool(q.targetStart) &&
           c->minDistance() == q.distance;
}

// Whether the task bars of `row` are those the last run's walk holds from
// place i on, before `end`, in their order; i then is past them. False too
// at a task bar of a derived kind, which no run is taken up with.
bool walkRow(const TPMXCriticalGraph &S, const TPMXGanttRow &row, std::size_t &i, std::size_t end)
{
    for (TPMXGanttBar *g : row.BarList()) {
        if (!g)
            continue;
        if (typeid(*g) != typeid(TPMXTaskBar)) {
            if (dynamic_cast<TPMXTaskBar *>(g))
                return false;
            continue;
        }
        if (i == end || S.bars[i] != g)
            return false;
        ++i;
    }
    return true;
}

// The places of the walk of the last run that hold the task bars of the
// row of order `order`: the walk takes the rows in their order.
std::pair<std::size_t, std::size_t> rowRange(const TPMXCriticalGraph &S, int order)
{
    auto rowOf = [&](std::size_t i) {
        const TPMXGanttRow *row = S.bars[i]->parentRow();
        return row ? row->order() : -1;
    };
    std::size_t lo = 0, hi = S.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (rowOf(mid) < order)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::size_t end = lo;
    while (end < S.size() && rowOf(end) == order)
        ++end;
    return {lo, end};
}

// The bars and connections that changed since the last run, compared with
// what that run read: every task bar and connection is looked at. False
// when the plan's shape differs.
bool compareAll(TPMXCriticalGraph &S, TPMXGanttTable *table)
{
    // The same task bars in the same order. The table counts every change
    // of its row list and of its rows' bar lists (rowsRevision): while the
    // count stays, the rows hold the bars they held, and only the bars are
    // looked at; otherwise the rows are walked.
    const std::size_t n = S.size();
    const std::vector<TPMXGanttRow *> &rows = table->rowList();
    if (table->rowsRevision() != S.rowsRevision || rows.size() != S.rowCount) {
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
            if (const TPMXGanttRow *row = rows[ri]; row && !walkRow(S, *row, i, n))
                return false;
        }
        if (i != n)
            return false;
        S.rowsRevision = table->rowsRevision();
        S.rowCount = rows.size();
    }
    // Which of them changed.
    S.changed.clear();
    for (std::size_t i = 0; i < n; ++i) {
        // Each bar waits on memory: ask for the fields of the bars ahead.
        if (i + 16 < n) {
            const TPMXTaskBar *ahead = S.bars[i + 16];
            Prefetch(&ahead->FstartDate);
            Prefetch(&ahead->FCriticalElement);
            Prefetch(&ahead->FEffectiveDuration);
        }
        TPMXTaskBar *b = S.bars[i];
        const TPMXCriticalGraph::TBar &r = S.bar[i];
        if (!TPMXCriticalGraph::sameValue(b->FstartDate, r.start) || !TPMXCriticalGraph::sameValue(b->FEffectiveDuration, r.duration) ||
            !TPMXCriticalGraph::sameValue(b->FendDate, r.end) || !(r.duration > 0))
            S.changed.push_back(int(i));
        // The mark as the last run left it (each run clears the marks
        // first); should the shape differ further on, the whole calculation
        // runs and sets every mark anyway.
        if (b->FCriticalElement != bool(S.flags[i] & kCritical))
            b->setCriticalElement(S.flags[i] & kCritical);
    }
    // The same connections, each between the same bars, of the same type
    // and distance. Every place of the list as read holds a pair or another
    // connection, so its count and these tell the whole list.
    if (S.connections) {
        const std::vector<TPMXBarConnection *> &list = *S.connections;
        if (!followMovedConnections(S, list))
            return false;
        const std::size_t m = S.pairs.size();
        for (std::size_t p = 0; p < m; ++p) {
            if (p + 16 < m) {
                const TPMXBarConnection *ahead = list[S.pairs[p + 16].entry];
                Prefetch(&ahead->barFrom);
                Prefetch(&ahead->FCriticalElement);
            }
            const TPMXCriticalPair &q = S.pairs[p];
            TPMXBarConnection *c = list[q.entry];
            if (!samePair(S, q, c))
                return false;
            const bool critical = (S.flags[size_t(q.from)] & kCritical) && (S.flags[size_t(q.to)] & kCritical);
            if (c->FCriticalElement != critical)
                c->setCriticalElement(critical);
        }
        for (const TPMXCriticalGraph::TOther &x : S.others) {
            const TPMXBarConnection *c = list[x.entry];
            if ((c ? c->barFrom : nullptr) != x.from || (c ? c->barTo : nullptr) != x.to)
                return false;
        }
    }
    return true;
}

// The place of task bar `b` in the walk of the last run, found among the
// bars of its row, whose order the walk follows; -1 when it is not there.
// Only while the rows hold the bars the walk found in them.
int placeInWalk(const TPMXCriticalGraph &S, const TPMXTaskBar *b)
{
    const TPMXGanttRow *row = b ? b->parentRow() : nullptr;
    if (!row)
        return -1;
    const auto [lo, hi] = rowRange(S, row->order());
    for (std::size_t i = lo; i < hi; ++i)
        if (S.bars[i] == b)
            return int(i);
    return -1;
}

// Whether `c`, a connection of the document's list, is as the last run
// read it: the pair it counts for, or one of the others.
bool sameAsRead(const TPMXCriticalGraph &S, const TPMXBarConnection *c)
{
    const std::vector<TPMXBarConnection *> &list = *S.connections;
    auto *origin = c->barFrom ? dynamic_cast<const TPMXTaskBar *>(c->barFrom) : nullptr;
    if (const int j = origin ? placeInWalk(S, origin) : -1; j >= 0)
        for (const TPMXCriticalPair &q : S.from(j))
            if (list[q.entry] == c)
                return samePair(S, q, c);
    for (const TPMXCriticalGraph::TOther &x : S.others)
        if (list[x.entry] == c)
            return x.from == c->barFrom && x.to == c->barTo;
    return false;
}

// The bars and connections that changed since the last run, as the
// plan's change log names them (pmxChangeLog.h): only those are looked at.
// False when the log or the table does not know what changed, or the
// plan's shape differs: the comparison of everything must tell then.
bool followTold(TPMXCriticalGraph &S, TPMXGanttTable *table)
{
    std::vector<const TPMXGanttObject *> told;
    if (!S.changesKnown || !table->changes().changedSince(S.changesRevision, told))
        return false;
    if (!S.unsettledKnown) {
        S.unsettled.clear();
        for (std::size_t i = 0; i < S.size(); ++i)
            if (!(S.bar[i].duration > 0))
                S.unsettled.push_back(int(i));
        S.unsettledKnown = true;
    }
    if (table->rowList().size() != S.rowCount)
        return false;
    // Bars that came into rows or went out of them: the rows they are in
    // now hold the task bars they held, in the same order (a bar gone from
    // its row and nowhere now, or come from another one, and every bar is
    // compared).
    if (table->rowsRevision() != S.rowsRevision) {
        std::vector<const TPMXGanttBar *> moved;
        if (!table->barsMovedSince(S.rowsRevision, moved))
            return false;
        for (const TPMXGanttBar *g : moved) {
            auto *b = dynamic_cast<const TPMXTaskBar *>(g);
            if (!b)
                continue;
            const TPMXGanttRow *row = b->parentRow();
            if (!row || row->table() != table)
                return false;
            const auto [lo, hi] = rowRange(S, row->order());
            std::size_t i = lo;
            if (!walkRow(S, *row, i, hi) || i != hi)
                return false;
            told.push_back(b);
        }
    }
    S.changed.clear();
    std::vector<const TPMXBarConnection *> links;
    for (const TPMXGanttObject *e : told) {
        if (auto *c = dynamic_cast<const TPMXBarConnection *>(e)) {
            links.push_back(c);
            continue;
        }
        auto *b = dynamic_cast<const TPMXTaskBar *>(e);
        if (!b)
            continue;
        const int i = placeInWalk(S, b);
        if (i >= 0)
            S.changed.push_back(i);
        else if (const TPMXGanttRow *row = b->parentRow(); row && row->table() == table)
            return false;
    }
    // A bar read without a duration is read again at every run.
    S.changed.insert(S.changed.end(), S.unsettled.begin(), S.unsettled.end());
    std::sort(S.changed.begin(), S.changed.end());
    S.changed.erase(std::unique(S.changed.begin(), S.changed.end()), S.changed.end());
    // The list: the same connections, some of them moved to its end; of
    // those that joined it again or changed, the same bars, type and
    // distance as read.
    if (S.connections) {
        const std::vector<TPMXBarConnection *> &list = *S.connections;
        if (!followMovedConnections(S, list))
            return false;
        for (const TPMXBarConnection *c : links)
            if (c->getParent() && !sameAsRead(S, c))
                return false;
    } else if (!links.empty()) {
        return false;
    }
    S.rowsRevision = table->rowsRevision();
    return true;
}

} // namespace

namespace pmxCriticalChanges {

bool follow(TPMXCriticalGraph &S, TPMXGanttTable *table, bool stepwise, std::vector<TPMXTaskBar *> &criticalBars,
            std::vector<TPMXBarConnection *> &criticalConnections)
{
    if (!S.valid || !S.reusable)
        return false;
    if (TPMXCriticalGraph::calendarOf(table) != S.calendar || TPMXCriticalGraph::connectionsOf(table) != S.connections ||
        stepwise != S.stepwise)
        return false;
    quint64 revision = 0;
    if (!TPMXCriticalGraph::revisionOf(S.calendar, revision) || revision != S.calendarRevision)
        return false;
    // What this run reads is what changed up to now.
    const quint64 changesAt = table->changes().revision();
    if (!followTold(S, table) && !compareAll(S, table))
        return false;
    S.changesRevision = changesAt;
    S.changesKnown = true;
    const std::size_t n = S.size();

    if (S.changed.empty()) {
        S.writeLog();
        return true;
    }

    // The changed bars, read again.
    const TDateTime oldStart = S.projectStart;
    const TDateTime oldEnd = S.projectEnd;
    S.weightChanged.clear();
    S.mark.assign(n, 0);
    constexpr std::uint8_t kTouched = 1;  // its free buffer is worked out again
    constexpr std::uint8_t kBuffer = 2;   // its total buffer is worked out again
    S.unsettled.clear();
    // The span follows from the changed bars alone unless one of them held
    // an end of it (or a value whose order is not plain: NaN, a signed
    // zero).
    auto plain = [](double v) { return v == v && v != 0.0; };
    bool spanFromChanged = plain(oldStart) && plain(oldEnd);
    TDateTime changedStart = oldStart, changedEnd = oldEnd;
    for (int c : S.changed) {
        const TPMXCriticalGraph::TBar before = S.bar[size_t(c)];
        if (!plain(before.effectiveStart) || !plain(before.effectiveEnd) ||
            TPMXCriticalGraph::sameValue(before.effectiveStart, oldStart) ||
            TPMXCriticalGraph::sameValue(before.effectiveEnd, oldEnd))
            spanFromChanged = false;
        const double weight = S.weight(size_t(c));
        S.readBar(size_t(c));
        if (!TPMXCriticalGraph::sameValue(weight, S.weight(size_t(c))))
            S.weightChanged.push_back(c);
        if (!TPMXCriticalGraph::sameValue(before.effectiveEnd, S.bar[size_t(c)].effectiveEnd))
            S.mark[size_t(c)] |= kBuffer;
        if (!(S.bar[size_t(c)].duration > 0))
            S.unsettled.push_back(c);
        const TPMXCriticalGraph::TBar &after = S.bar[size_t(c)];
        if (!plain(after.effectiveStart) || !plain(after.effectiveEnd))
            spanFromChanged = false;
        changedStart = std::min(changedStart, after.effectiveStart);
        changedEnd = std::max(changedEnd, after.effectiveEnd);
    }
    S.unsettledKnown = true;
    if (spanFromChanged) {
        S.projectStart = changedStart;
        S.projectEnd = changedEnd;
    } else {
        S.findSpan();
    }
    const bool startMoved = !TPMXCriticalGraph::sameValue(S.projectStart, oldStart);
    const bool endMoved = !TPMXCriticalGraph::sameValue(S.projectEnd, oldEnd);

    // Free buffers: of the changed bars and of the bars linked into them.
    S.touched.clear();
    auto touch = [&](int b) {
        if (!(S.mark[size_t(b)] & kTouched)) {
            S.mark[size_t(b)] |= kTouched;
            S.touched.push_back(b);
        }
    };
    for (int c : S.changed) {
        touch(c);
        for (int p : S.into(c))
            touch(S.pairs[size_t(p)].from);
    }
    for (int b : S.touched) {
        double connMin = std::numeric_limits<double>::infinity();
        for (int p = S.fromFirst[size_t(b)]; p < S.fromFirst[size_t(b) + 1]; ++p)
            connMin = std::min(connMin, S.pairDistance(size_t(p)));
        S.bar[size_t(b)].connMin = connMin;
    }
    auto setLB = [&](std::size_t b) {
        S.bars[b]->setLBTime(std::min(S.projectEnd - S.bar[b].effectiveEnd, S.bar[b].connMin));
    };
    if (endMoved)
        for (std::size_t b = 0; b < n; ++b)
            setLB(b);
    else
        for (int b : S.touched)
            setLB(size_t(b));

    // Earliest and latest times, when a duration changed.
    S.esChanged.clear();
    S.lfChanged.clear();
    if (!S.weightChanged.empty() && S.acyclic && !S.stepwise) {
        pmxCriticalPasses::propagateTimes(S);
    } else if (!S.weightChanged.empty()) {
        // With a cycle the passes depend on every path: all of them again.
        std::vector<double> es(n);
        std::vector<double> lf(n);
        for (std::size_t b = 0; b < n; ++b) {
            es[b] = S.ES(b);
            lf[b] = S.LF(b);
        }
        pmxCriticalPasses::findTimes(S);
        for (std::size_t b = 0; b < n; ++b) {
            if (!TPMXCriticalGraph::sameValue(es[b], S.ES(b)))
                S.esChanged.push_back(int(b));
            if (!TPMXCriticalGraph::sameValue(lf[b], S.LF(b)))
                S.lfChanged.push_back(int(b));
        }
    }
    S.convertTimes(
        startMoved, endMoved, S.esChanged, S.lfChanged, [&](std::size_t b, TDateTime t) { S.bars[b]->setESTime(t); },
        [&](std::size_t b, TDateTime t) { S.bars[b]->setLFTime(t); });
    if (endMoved)
        std::fill(S.mark.begin(), S.mark.end(), kBuffer);
    else
        for (int b : S.lfChanged)
            S.mark[size_t(b)] |= kBuffer;

    // Total buffers and marks where the latest finish or the end moved.
    bool marksChanged = false;
    for (std::size_t b = 0; b < n; ++b) {
        if (!(S.mark[b] & kBuffer))
            continue;
        TPMXTaskBar *bar = S.bars[b];
        const TDateTime gb = bar->FLFTime - S.bar[b].effectiveEnd;
        bar->setGBTime(gb);
        const bool critical = gb == 0.0;
        if (critical == bool(S.flags[b] & kCritical))
            continue;
        marksChanged = true;
        S.flags[b] ^= kCritical;
        bar->setCriticalElement(critical);
        auto markPair = [&](const TPMXCriticalPair &q) {
            (*S.connections)[q.entry]->setCriticalElement((S.flags[size_t(q.from)] & kCritical) &&
                                                          (S.flags[size_t(q.to)] & kCritical));
        };
        for (const TPMXCriticalPair &q : S.from(int(b)))
            markPair(q);
        for (int p : S.into(int(b)))
            markPair(S.pairs[size_t(p)]);
    }
    if (marksChanged)
        S.extract(criticalBars, criticalConnections);
    S.writeLog();
    return true;
}

} // namespace pmxCriticalChanges
