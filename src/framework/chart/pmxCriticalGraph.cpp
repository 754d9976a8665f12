#include "pmxCriticalGraph.h"

#include "Conversions.h"
#include "Exceptions.h"
#include "PageMapping.h"
#include "Prefetch.h"
#include "pmxBarConnection.h"
#include "pmxCommon.h"
#include "pmxDocumentCalendar.h"
#include "pmxEffectiveRun.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"

#include <algorithm>
#include <bit>
#include <typeinfo>

using namespace tarveno;

namespace {

// The bar as a task bar, or nullptr: most are of the class itself, which a
// type comparison tells without the cost of a cast.
inline TPMXTaskBar *asTaskBar(TPMXGanttBar *g)
{
    if (typeid(*g) == typeid(TPMXTaskBar))
        return static_cast<TPMXTaskBar *>(g);
    return dynamic_cast<TPMXTaskBar *>(g);
}

// The bars of the walk by address, for the connections, which name their
// bars so: open addressing over the bars' places, in a table of a quarter
// of the size a general map of addresses takes.
class TBarIndex {
public:
    // Indexes bars[0 .. n); false when a bar is met twice (its first place
    // is the one found).
    bool build(const std::vector<TPMXTaskBar *> &bars)
    {
        FBars = bars.data();
        std::size_t cap = 16;
        while (cap < bars.size() + bars.size() / 2)
            cap *= 2;
        FMask = cap - 1;
        FShift = 64 - std::countr_zero(cap);
        AssignMapped(FSlots, cap, 0);
        bool once = true;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            std::size_t h = slotOf(bars[i]);
            for (;; h = (h + 1) & FMask) {
                const int at = FSlots[h];
                if (at == 0) {
                    FSlots[h] = int(i) + 1;
                    break;
                }
                if (FBars[at - 1] == bars[i]) {
                    once = false;
                    break;
                }
            }
        }
        return once;
    }
    // The first place of `b` in the walk, -1 when it is not a bar of it.
    int find(const void *b) const
    {
        for (std::size_t h = slotOf(b);; h = (h + 1) & FMask) {
            const int at = FSlots[h];
            if (at == 0)
                return -1;
            if (FBars[at - 1] == b)
                return at - 1;
        }
    }

private:
    std::size_t slotOf(const void *b) const
    {
        // Fibonacci hashing: the high bits of the product.
        return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(b)) * 0x9E3779B97F4A7C15ull) >> FShift);
    }
    TPMXTaskBar *const *FBars = nullptr;
    std::size_t FMask = 0;
    int FShift = 60;
    std::vector<int, TMappedAllocator<int>> FSlots;  // place + 1, 0 for none
};

// Counting sort of the items 0 .. count - 1 by their key (each below
// `groups`), in their order within a group: group g's items are
// out[first[g] .. first[g + 1]). Placed from the last item on, each group
// fills from its end, which leaves first[g] at its start.
template <class Key, class Out>
void groupBy(std::size_t count, std::size_t groups, Key &&key, std::vector<int> &first, Out &out)
{
    AssignMapped(first, groups + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        ++first[std::size_t(key(i))];
    for (std::size_t g = 1; g <= groups; ++g)
        first[g] += first[g - 1];
    AssignMapped(out, count, 0);
    for (std::size_t i = count; i > 0; --i)
        out[std::size_t(--first[std::size_t(key(i - 1))])] = int(i - 1);
}

// The index of the grouped pairs by target.
void setUpPairs(TPMXCriticalGraph &graph)
{
    const std::vector<TPMXCriticalPair> &pairs = graph.pairs;
    groupBy(
        pairs.size(), graph.size(), [&](std::size_t p) { return pairs[p].to; }, graph.toFirst, graph.toPairs);
}

} // namespace

const std::vector<TPMXBarConnection *> *TPMXCriticalGraph::connectionsOf(TPMXGanttTable *table)
{
    TPMXDocumentSetup *doc = table ? table->document() : nullptr;
    return doc ? doc->barConnections() : nullptr;
}

IPMXCalendar *TPMXCriticalGraph::calendarOf(TPMXGanttTable *table)
{
    TPMXDocumentSetup *doc = table ? table->document() : nullptr;
    return doc ? doc->getCalendar() : nullptr;
}

bool TPMXCriticalGraph::revisionOf(IPMXCalendar *calendar, quint64 &revision)
{
    if (!calendar || typeid(*calendar) != typeid(TPMXDocumentCalendar))
        return false;
    revision = static_cast<TPMXDocumentCalendar *>(calendar)->revision();
    return true;
}

void TPMXCriticalGraph::walkTaskBars(TPMXGanttTable *table, std::vector<TPMXTaskBar *> &out)
{
    out.clear();
    if (!table)
        return;
    const std::vector<TPMXGanttRow *> &rows = table->rowList();
    const std::size_t nRows = rows.size();
    // Most rows hold one task bar.
    ReserveMapped(out, nRows);
    for (std::size_t ri = 0; ri < nRows; ++ri) {
        // The walk waits on memory, row after row: ask for what the rows
        // ahead will need (their bar lists, then the lists' items, then
        // the bars) while this one is looked at.
        if (ri + 24 < nRows && rows[ri + 24])
            Prefetch(&rows[ri + 24]->BarList());
        if (ri + 12 < nRows && rows[ri + 12] && !rows[ri + 12]->BarList().empty())
            Prefetch(rows[ri + 12]->BarList().data());
        if (ri + 6 < nRows && rows[ri + 6] && !rows[ri + 6]->BarList().empty())
            Prefetch(rows[ri + 6]->BarList().front());
        const TPMXGanttRow *row = rows[ri];
        if (!row)
            continue;
        for (TPMXGanttBar *g : row->BarList()) {
            if (!g)
                continue;
            if (TPMXTaskBar *t = asTaskBar(g)) {
                t->setCriticalElement(false);
                out.push_back(t);
            }
        }
    }
}

namespace {

// Every bar of the walk read, in turn or on a few threads (graph.inPieces),
// with its flags.
void readBars(TPMXCriticalGraph &graph)
{
    using TBar = TPMXCriticalGraph::TBar;
    const std::size_t n = graph.size();
    // Every table of the run is taken mapped: fresh memory faulted in page
    // by page costs more than the reading (PageMapping.h).
    AssignMapped(graph.bar, n, TBar{});
    AssignMapped(graph.flags, n, std::uint8_t(TPMXCriticalGraph::kStarting | TPMXCriticalGraph::kEnding));
    // The work on every bar goes to a few threads where each bar is met
    // once and the calendar answers from a window that runs of it can
    // share (pmxEffectiveRun.h).
    graph.inPieces = graph.barsOnce && typeid(*graph.calendar) == typeid(TPMXDocumentCalendar) &&
                          WorkerPieceCount(n, TPMXCriticalGraph::kLeastPiece) > 1;
    // The bars one after the other, mostly about nearby dates.
    TPMXEffectiveRun run(*graph.calendar);
    auto readInTurn = [&](std::size_t i) {
        TPMXTaskBar *b = graph.bars[i];
        if (typeid(*b) == typeid(TPMXTaskBar))
            graph.flags[i] |= TPMXCriticalGraph::kPlain;
        else
            graph.reusable = false;
        b->setESTime(0.0);
        b->setLFTime(0.0);
        graph.readBar(i, run);
    };
    if (graph.inPieces) {
        // The first and the last bar first, whose dates grow the calendar's
        // window over about all of the plan; then the others on a few
        // threads, and after them in turn those that need more of the
        // calendar than its window.
        readInTurn(0);
        readInTurn(n - 1);
        graph.workInPieces<TPMXEffectiveRun>(
            1, n - 1,
            [&](std::size_t i, TPMXEffectiveRun &windowRun) { return graph.readFromWindow(i, windowRun); },
            readInTurn);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            graph.prefetchBar(i + 8);
            readInTurn(i);
        }
    }
}

using TPlaces = std::vector<int, TMappedAllocator<int>>;

// The bars of each connection between two bars of the walk (-1 for the
// others), in list order; how many there are, and whether the list names
// them by origin in walk order already, as a plan built or loaded bar after
// bar does (they need no grouping then).
struct TConnectionEnds {
    TPlaces origin;
    TPlaces target;
    std::size_t between = 0;
    bool grouped = true;
};

TConnectionEnds connectionEnds(const std::vector<TPMXBarConnection *> &list, const TBarIndex &index)
{
    const std::size_t m = list.size();
    TConnectionEnds ends{TPlaces(m), TPlaces(m)};
    RunInPieces(m, TPMXCriticalGraph::kLeastPiece, [&](std::size_t, std::size_t lo, std::size_t hi) {
        for (std::size_t ci = lo; ci < hi; ++ci) {
            if (ci + 8 < hi && list[ci + 8])
                Prefetch(&list[ci + 8]->barFrom);
            const TPMXBarConnection *c = list[ci];
            const int j = c && c->barFrom && c->barTo ? index.find(c->barFrom) : -1;
            const int k = j >= 0 ? index.find(c->barTo) : -1;
            ends.origin[ci] = k < 0 ? -1 : j;
            ends.target[ci] = k;
        }
    });
    int lastOrigin = 0;
    for (std::size_t ci = 0; ci < m; ++ci) {
        if (ends.target[ci] >= 0) {
            ++ends.between;
            ends.grouped = ends.grouped && ends.origin[ci] >= lastOrigin;
            lastOrigin = ends.origin[ci];
        }
    }
    return ends;
}

// Makes the pairs of the graph from the connections between bars of the
// walk: the first connection of an origin to a target counts.
class TPairMaker {
public:
    TPairMaker(TPMXCriticalGraph &graph, const std::vector<TPMXBarConnection *> &list, const TConnectionEnds &ends)
        : FGraph(graph), FList(list), FEnds(ends), FCounted(list.size(), 0), FRun(*graph.calendar)
    {
        AssignMapped(graph.seenBy, graph.size(), -1);
        ReserveMapped(graph.pairs, ends.between);
        // Of plain bars, the distances of the pairs follow from the dates
        // read for them: they are worked out after the pairs, on a few
        // threads.
        FDistancesLater = graph.inPieces && std::all_of(graph.flags.begin(), graph.flags.end(), [](std::uint8_t f) {
                              return f & TPMXCriticalGraph::kPlain;
                          });
    }

    // The pairs grouped by origin, fromFirst[j] the first of bar j's.
    void makeAll()
    {
        const std::size_t n = FGraph.size();
        std::vector<int> &fromFirst = FGraph.fromFirst;
        if (FEnds.grouped) {
            AssignMapped(fromFirst, n + 1, 0);
            // fromFirst[0 .. next) are set: the bars before the origin at
            // hand.
            std::size_t next = 0;
            for (std::size_t ci = 0; ci < FList.size(); ++ci) {
                const int j = FEnds.origin[ci];
                if (j < 0)
                    continue;
                while (next <= std::size_t(j))
                    fromFirst[next++] = int(FGraph.pairs.size());
                take(std::size_t(j), ci);
            }
            while (next < n)
                fromFirst[next++] = int(FGraph.pairs.size());
        } else {
            // Those connections grouped by origin, each origin's in list
            // order; the others go to the group past the last bar.
            // fromFirst[j] holds the start of origin j's group until the
            // group is read, then the start of its pairs.
            groupBy(
                FList.size(), n + 1,
                [&](std::size_t ci) { return FEnds.origin[ci] < 0 ? int(n) : FEnds.origin[ci]; }, fromFirst,
                FGraph.byOrigin);
            int groupStart = fromFirst[0];
            for (std::size_t j = 0; j < n; ++j) {
                const int groupEnd = fromFirst[j + 1];
                fromFirst[j] = int(FGraph.pairs.size());
                for (int g = groupStart; g < groupEnd; ++g)
                    take(j, std::size_t(FGraph.byOrigin[std::size_t(g)]));
                groupStart = groupEnd;
            }
        }
        fromFirst[n] = int(FGraph.pairs.size());
        fromFirst.resize(n + 1);
        if (FDistancesLater)
            FGraph.findConnMins();
    }

    // The connections that count for no pair, in list order.
    void listOthers()
    {
        for (std::size_t ci = 0; ci < FList.size(); ++ci) {
            if (FCounted[ci])
                continue;
            const TPMXBarConnection *c = FList[ci];
            FGraph.others.push_back({ci, c ? c->barFrom : nullptr, c ? c->barTo : nullptr});
        }
    }

private:
    // An end that a connection reads is what the bar answers for it, which
    // the bar then keeps (the run puts it into the bar when it stores its
    // results).
    TDateTime endOf(int i)
    {
        TPMXCriticalGraph::TBar &r = FGraph.bar[size_t(i)];
        std::uint8_t &f = FGraph.flags[size_t(i)];
        if (!(f & TPMXCriticalGraph::kNeedsEnd)) {
            f |= TPMXCriticalGraph::kNeedsEnd;
            if (!(f & TPMXCriticalGraph::kPlain)) {
                r.end = FGraph.bars[size_t(i)]->getEndDate();
            } else if (r.end == 0) {
                // A plain bar derives its end as its effective end.
                r.end = r.effectiveEnd;
                f |= TPMXCriticalGraph::kKeepEnd;
            }
        }
        return r.end;
    }
    TDateTime startOf(int i) const
    {
        return (FGraph.flags[size_t(i)] & TPMXCriticalGraph::kPlain) ? FGraph.bar[size_t(i)].start
                                                                      : FGraph.bars[size_t(i)]->getStartDate();
    }
    // Connection ci of origin j, its group's connections taken in list
    // order.
    void take(std::size_t j, std::size_t ci)
    {
        const int k = FEnds.target[ci];
        if (FGraph.seenBy[size_t(k)] == int(j))
            return;
        FGraph.seenBy[size_t(k)] = int(j);
        FCounted[ci] = 1;
        const TPMXBarConnection *c = FList[ci];
        TPMXCriticalPair p;
        p.from = int(j);
        p.to = k;
        p.distance = c->minDistance();
        p.entry = std::uint32_t(ci);
        p.originStart = c->getOriginType();
        p.targetStart = c->getTargetType();
        TDateTime m1;
        TDateTime m2;
        if (p.originStart) {
            m1 = startOf(int(j));
        } else {
            m1 = endOf(int(j));
            FGraph.flags[j] &= std::uint8_t(~TPMXCriticalGraph::kEnding);
        }
        if (p.targetStart) {
            m2 = startOf(k);
            FGraph.flags[size_t(k)] &= std::uint8_t(~TPMXCriticalGraph::kStarting);
        } else {
            m2 = endOf(k);
        }
        if (p.originStart && !p.targetStart && int(j) == k)
            FGraph.flags[j] |= TPMXCriticalGraph::kSelfEdge;
        if (!FDistancesLater) {
            double &connMin = FGraph.bar[j].connMin;
            connMin = std::min(connMin, double(FRun.diff(m1, m2)) - double(p.distance));
        }
        FGraph.pairs.push_back(p);
    }

    TPMXCriticalGraph &FGraph;
    const std::vector<TPMXBarConnection *> &FList;
    const TConnectionEnds &FEnds;
    std::vector<char, TMappedAllocator<char>> FCounted;
    TPMXEffectiveRun FRun;
    bool FDistancesLater = false;
};

} // namespace

void TPMXCriticalGraph::read(TPMXGanttTable *table, bool stepwiseRun)
{
    connections = connectionsOf(table);
    stepwise = stepwiseRun;
    // A later run may start from this one only with a calendar that tells
    // its changes, with task bars of the plain kind (whose answers follow
    // from their stored fields), each met once.
    reusable = revisionOf(calendar, calendarRevision);
    rowsRevision = table->rowsRevision();
    rowCount = table->rowList().size();

    // Connections name their bars by address; a bar met twice is found
    // where it was met first.
    TBarIndex index;
    barsOnce = index.build(bars);
    if (!barsOnce)
        reusable = false;
    readBars(*this);
    findSpan();

    pairs.clear();
    others.clear();
    listAsRead.clear();
    if (connections)
        listAsRead = *connections;
    static const std::vector<TPMXBarConnection *> none;
    const std::vector<TPMXBarConnection *> &list = connections ? *connections : none;
    // A pair keeps its connection's place in 30 bits.
    if (list.size() >= (std::size_t(1) << 30))
        reusable = false;
    const TConnectionEnds ends = connectionEnds(list, index);
    TPairMaker maker(*this, list, ends);
    maker.makeAll();
    maker.listOthers();
    setUpPairs(*this);
}

void TPMXCriticalGraph::prefetchBar(std::size_t i) const
{
    // Each bar waits on memory: the fields of the bars ahead are asked for.
    if (i < bars.size()) {
        const TPMXTaskBar *ahead = bars[i];
        Prefetch(ahead);
        Prefetch(&ahead->FstartDate);
        Prefetch(&ahead->FCriticalElement);
        Prefetch(&ahead->FEffectiveDuration);
    }
}

bool TPMXCriticalGraph::readFromWindow(std::size_t i, TPMXEffectiveRun &run)
{
    prefetchBar(i + 8);
    TPMXTaskBar *b = bars[i];
    // A bar of a derived kind may answer through overrides that change more
    // than the bar itself, and a bar of another calendar asks that one.
    if (typeid(*b) != typeid(TPMXTaskBar) || !b->parentRow() || b->calendar() != calendar)
        return false;
    b->setESTime(0.0);
    b->setLFTime(0.0);
    const TDateTime duration = b->FEffectiveDuration;
    const TDateTime end = b->FendDate;
    readBar(i, run);
    if (run.missed()) {
        // What the bar derived from an unanswered question goes.
        b->FEffectiveDuration = duration;
        b->FendDate = end;
        return false;
    }
    flags[i] |= kPlain;
    return true;
}

void TPMXCriticalGraph::findConnMins()
{
    // Each origin's pairs in their order, as the least of them depends on
    // it where a distance is NaN.
    auto findFor = [&](std::size_t j, TPMXEffectiveRun &run) {
        double connMin = std::numeric_limits<double>::infinity();
        for (const TPMXCriticalPair &p : from(int(j))) {
            const TBar &a = bar[std::size_t(p.from)];
            const TBar &b = bar[std::size_t(p.to)];
            const TDateTime d = run.diff(p.originStart ? a.start : a.end, p.targetStart ? b.start : b.end);
            connMin = std::min(connMin, double(d) - double(p.distance));
        }
        bar[j].connMin = connMin;
    };
    TPMXEffectiveRun inTurn(*calendar);
    workInPieces<TPMXEffectiveRun>(
        0, size(),
        [&](std::size_t j, TPMXEffectiveRun &run) {
            findFor(j, run);
            return !run.missed();
        },
        [&](std::size_t j) { findFor(j, inTurn); });
}

void TPMXCriticalGraph::readBar(std::size_t i)
{
    TPMXEffectiveRun run(*calendar);
    readBar(i, run);
}

void TPMXCriticalGraph::readBar(std::size_t i, TPMXEffectiveRun &run)
{
    TPMXTaskBar *b = bars[i];
    TBar &r = bar[i];
    r.effectiveStart = b->getEffectiveStart(run);
    r.effectiveEnd = b->getEffectiveEnd(run);
    (void)b->getEffectiveDuration(run);
    // Not read unless asked for: reading a bar's end date keeps it, and the
    // plan would then save it.
    if (flags[i] & kNeedsEnd)
        (void)b->getEndDate(run);
    r.start = b->storedStartDate();
    r.duration = b->storedEffectiveDuration();
    r.end = b->storedEndDate();
}

void TPMXCriticalGraph::findSpan()
{
    projectStart = 0.0;
    projectEnd = 0.0;
    for (std::size_t i = 0; i < bar.size(); ++i) {
        const TBar &r = bar[i];
        if (i == 0 || r.effectiveStart < projectStart)
            projectStart = r.effectiveStart;
        if (i == 0 || r.effectiveEnd > projectEnd)
            projectEnd = r.effectiveEnd;
    }
}

double TPMXCriticalGraph::pairDistance(std::size_t p) const
{
    const TPMXCriticalPair &q = pairs[p];
    const TBar &a = bar[size_t(q.from)];
    const TBar &b = bar[size_t(q.to)];
    return double(calendar->diffEffective(q.originStart ? a.start : a.end, q.targetStart ? b.start : b.end)) -
           double(q.distance);
}

void TPMXCriticalGraph::buildAdjacency(TPMXCriticalAdjacency &out, TPMXCriticalAdjacency &in) const
{
    const int n = int(size());
    // A negative minimum distance (a lead) is an edge like any other: the
    // target still follows the origin. A connection from a bar's start to
    // its own end takes the place of the bar's own edge.
    std::vector<std::pair<int, int>> ends;  // (from, to) of every edge
    std::vector<double> weights;
    ends.reserve(size_t(n) + pairs.size());
    weights.reserve(size_t(n) + pairs.size());
    for (int i = 0; i < n; ++i) {
        ends.emplace_back(2 * i, 2 * i + 1);
        weights.push_back(weight(size_t(i)));
    }
    for (const TPMXCriticalPair &p : pairs) {
        const int originNode = p.originStart ? 2 * p.from : 2 * p.from + 1;
        const int targetNode = p.targetStart ? 2 * p.to : 2 * p.to + 1;
        if (originNode == 2 * p.from && targetNode == 2 * p.from + 1 && p.from == p.to)
            continue;
        ends.emplace_back(originNode, targetNode);
        weights.push_back(double(p.distance));
    }
    // The depth-first passes visit a node's neighbours in node order (no
    // two edges of a node lead to the same node: one per pair of bars).
    // Grouped by target, the edges taken target by target come out ordered
    // by target for each origin; taken so origin by origin, they come out
    // ordered by origin for each target.
    const std::size_t nodes = 2 * std::size_t(n);
    std::vector<int> first;
    std::vector<int> byTarget;
    groupBy(
        ends.size(), nodes, [&](std::size_t e) { return ends[e].second; }, first, byTarget);
    auto place = [&](TPMXCriticalAdjacency &adj, auto &&keyOf, auto &&each) {
        adj.first.assign(nodes + 1, 0);
        for (const auto &fromTo : ends)
            ++adj.first[std::size_t(keyOf(fromTo)) + 1];
        for (std::size_t u = 0; u < nodes; ++u)
            adj.first[u + 1] += adj.first[u];
        adj.edges.resize(ends.size());
        std::vector<int> fill(adj.first.begin(), adj.first.end() - 1);
        each([&](int key, int other, double w) { adj.edges[std::size_t(fill[std::size_t(key)]++)] = {other, w}; });
    };
    place(
        out, [](const std::pair<int, int> &e) { return e.first; },
        [&](auto &&put) {
            for (std::size_t v = 0; v < nodes; ++v)
                for (int q = first[v]; q < first[v + 1]; ++q) {
                    const std::size_t e = std::size_t(byTarget[std::size_t(q)]);
                    put(ends[e].first, int(v), weights[e]);
                }
        });
    place(
        in, [](const std::pair<int, int> &e) { return e.second; },
        [&](auto &&put) {
            for (std::size_t u = 0; u < nodes; ++u)
                for (const TPMXCriticalEdge &e : out.of(int(u)))
                    put(e.to, int(u), e.weight);
        });
}

void TPMXCriticalGraph::convertTimes(bool allES, bool allLF, const std::vector<int> &esChanged,
                                     const std::vector<int> &lfChanged, const TTimeStore &storeES,
                                     const TTimeStore &storeLF) const
{
    const std::size_t n = size();
    // Counted from the start and from the end: two runs, each asked about
    // nearby dates.
    TPMXEffectiveRun fromStart(*calendar);
    TPMXEffectiveRun fromEnd(*calendar);
    const std::size_t esCount = allES ? n : esChanged.size();
    for (std::size_t q = 0; q < esCount; ++q) {
        const std::size_t i = allES ? q : size_t(esChanged[q]);
        storeES(i, fromStart.add(projectStart, ES(i), true));
    }
    const std::size_t lfCount = allLF ? n : lfChanged.size();
    for (std::size_t q = 0; q < lfCount; ++q) {
        const std::size_t i = allLF ? q : size_t(lfChanged[q]);
        storeLF(i, fromEnd.substr(projectEnd, -LF(i)));
    }
}

void TPMXCriticalGraph::extract(std::vector<TPMXTaskBar *> &criticalBars,
                                std::vector<TPMXBarConnection *> &criticalConnections) const
{
    criticalBars.clear();
    criticalConnections.clear();
    std::vector<const TPMXCriticalPair *> found;
    for (std::size_t i = 0; i < size(); ++i) {
        if (!(flags[i] & kCritical))
            continue;
        criticalBars.push_back(bars[i]);
        found.clear();
        for (const TPMXCriticalPair &p : from(int(i)))
            if (flags[size_t(p.to)] & kCritical)
                found.push_back(&p);
        std::sort(found.begin(), found.end(),
                  [](const TPMXCriticalPair *a, const TPMXCriticalPair *b) { return a->to < b->to; });
        for (const TPMXCriticalPair *p : found)
            criticalConnections.push_back((*connections)[p->entry]);
    }
}

void TPMXCriticalGraph::writeLog() const
{
    if (LogFile.isEmpty())
        return;
    try {
        for (size_t j = 0; j < size(); ++j) {
            const TPMXTaskBar *b = bars[j];
            const QString bar = QStringLiteral("bar ") + IntToStr(qint64(j));
            addlog(bar + QStringLiteral(" EST = ") + FloatToStr(b->FESTime));
            addlog(bar + QStringLiteral(" LFT = ") + FloatToStr(b->FLFTime));
            addlog(bar + QStringLiteral(" LBT = ") + FloatToStr(b->FLBTime));
            addlog(bar + QStringLiteral(" GBT = ") + FloatToStr(b->FGBTime));
        }
    } catch (const EInOutError &) {
        // The results stand; a log that cannot be written loses its lines.
    }
}
