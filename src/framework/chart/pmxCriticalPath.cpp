#include "pmxCriticalPath.h"

#include "Conversions.h"
#include "Exceptions.h"
#include "pmxBarConnection.h"
#include "pmxCommon.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <typeinfo>

namespace {

constexpr double NoPath = -std::numeric_limits<double>::infinity();

const std::vector<TPMXBarConnection *> *connectionsOf(TPMXGanttTable *table)
{
    TPMXDocumentSetup *doc = table ? table->document() : nullptr;
    return doc ? doc->barConnections() : nullptr;
}

IPMXCalendar *calendarOf(TPMXGanttTable *table)
{
    TPMXDocumentSetup *doc = table ? table->document() : nullptr;
    return doc ? doc->getCalendar() : nullptr;
}

// Integer keys (addresses, pairs of indexes) to the first value given for
// them: open addressing in one array, since a refresh of a large plan would
// otherwise spend most of its time allocating a node per key.
class TFirstIndex {
public:
    explicit TFirstIndex(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < expected * 2)
            capacity <<= 1;
        FSlots.assign(capacity, TSlot{});
        FMask = capacity - 1;
    }
    // Keeps `value` for `key` unless the key has one already; true when kept.
    bool insert(std::uint64_t key, int value)
    {
        for (std::size_t i = slotOf(key);; i = (i + 1) & FMask) {
            TSlot &s = FSlots[i];
            if (s.value < 0) {
                s = {key, value};
                return true;
            }
            if (s.key == key)
                return false;
        }
    }
    // The value of `key`, or -1.
    int find(std::uint64_t key) const
    {
        for (std::size_t i = slotOf(key);; i = (i + 1) & FMask) {
            const TSlot &s = FSlots[i];
            if (s.value < 0 || s.key == key)
                return s.value;
        }
    }

private:
    struct TSlot {
        std::uint64_t key = 0;
        int value = -1;
    };
    std::size_t slotOf(std::uint64_t key) const
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return std::size_t(key) & FMask;
    }
    std::vector<TSlot> FSlots;
    std::size_t FMask = 0;
};

std::uint64_t addressKey(const void *p)
{
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(p));
}

std::uint64_t pairKey(int j, int k)
{
    return (std::uint64_t(std::uint32_t(j)) << 32) | std::uint32_t(k);
}

// Values as the bars keep them: equal bits (so 0 and -0 differ, and a NaN
// is never taken for an unchanged value unless its bits are the same).
bool sameValue(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The revision of a document calendar, which counts every change to what
// it answers: only then may a run take answers over from an earlier one (a
// calendar of another kind may answer otherwise without telling).
bool revisionOf(IPMXCalendar *calendar, quint64 &revision)
{
    if (!calendar || typeid(*calendar) != typeid(TPMXDocumentCalendar))
        return false;
    revision = static_cast<TPMXDocumentCalendar *>(calendar)->revision();
    return true;
}

// Asks for memory that a loop will read a few rounds later.
inline void prefetch(const void *p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

constexpr std::uint8_t kCritical = 1;
constexpr std::uint8_t kNeedsEnd = 2;  // a counted connection reads the bar's end
constexpr std::uint8_t kStarting = 4;  // no connection ends at the bar's start
constexpr std::uint8_t kEnding = 8;    // no connection leaves the bar's end
constexpr std::uint8_t kSelfEdge = 16; // a connection from the bar's start to its own end

} // namespace

// One directed edge of the graph.
struct TPMXCriticalEdge {
    int to = 0;
    double weight = 0.0;
};

// The edges of every node in one array: node u's are
// edges[first[u] .. first[u + 1]), ordered by the other node.
struct TPMXCriticalPathCalculator::TAdjacency {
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

// What a run read and found, for the next run to start from.
struct TPMXCriticalPathCalculator::TState {
    // A bar as the run read it and what it found for it.
    struct TBar {
        // The bar's stored start, effective duration and end after reading.
        TDateTime start = 0.0;
        TDateTime duration = 0.0;
        TDateTime end = 0.0;
        TDateTime effectiveStart = 0.0;
        TDateTime effectiveEnd = 0.0;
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

    bool valid = false;     // describes the last run
    bool reusable = false;  // and a run may start from it
    IPMXCalendar *calendar = nullptr;
    quint64 calendarRevision = 0;
    const std::vector<TPMXBarConnection *> *connections = nullptr;
    bool stepwise = false;
    bool acyclic = true;
    quint64 rowsRevision = 0;  // the table's, when the bars were walked
    std::size_t rowCount = 0;

    std::vector<TPMXTaskBar *> bars;  // walk order
    std::vector<TBar> bar;
    std::vector<std::uint8_t> flags;
    // Grouped by origin, each origin's in list order.
    std::vector<TPMXCriticalPair> pairs;
    std::vector<int> fromFirst;  // pairs[fromFirst[j] .. fromFirst[j + 1]) leave bar j
    std::vector<int> toFirst;    // toPairs[toFirst[k] .. toFirst[k + 1]) enter bar k
    std::vector<int> toPairs;
    std::vector<TOther> others;  // in list order
    // Longest paths by node (2i the start of bar i, 2i + 1 its end), in
    // working days: from a starting bar's start (distF) and to an ending
    // bar's end (distB); NoPath where there is none. Without a cycle, topo
    // holds each node's place in the topological order of the passes.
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
    std::vector<std::uint8_t> mark;
    std::vector<std::uint8_t> queued;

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
        return d == NoPath ? 0.0 : d;
    }
    double LF(std::size_t i) const
    {
        const double d = distB[2 * i + 1];
        return d == NoPath ? 0.0 : -d;
    }
    // The edges leaving node u and entering node v: f(other node, weight).
    // A connection from a bar's start to its own end is the bar's own edge.
    template <class F>
    void outEdges(int u, F &&f) const
    {
        const int j = u / 2;
        const bool start = u % 2 == 0;
        if (start)
            f(u + 1, weight(size_t(j)));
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
            f(v - 1, weight(size_t(k)));
        for (int q : into(k)) {
            const TPMXCriticalPair &p = pairs[size_t(q)];
            if (p.targetStart == start && !(!start && p.from == k && p.originStart))
                f(p.originStart ? 2 * p.from : 2 * p.from + 1, double(p.distance));
        }
    }
};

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
    if (const auto *connections = connectionsOf(table))
        for (TPMXBarConnection *c : *connections)
            if (c)
                c->setCriticalElement(false);
}

void TPMXCriticalPathCalculator::refreshAfterChanges()
{
    if (!followChanges())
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
        FState = std::make_unique<TState>();
    TState &S = *FState;
    S.valid = false;
    S.calendar = calendarOf(table);
    if (!S.calendar)
        return;
    S.connections = connectionsOf(table);
    S.stepwise = FStepwise;
    // A later run may start from this one only with a calendar that tells
    // its changes, with task bars of the plain kind (whose answers follow
    // from their stored fields), each met once.
    S.reusable = revisionOf(S.calendar, S.calendarRevision);

    S.rowsRevision = table->rowsRevision();
    S.rowCount = table->rowList().size();
    S.bars.clear();
    for (TPMXTaskBar *b = getTaskBarStart(); b; b = getNextTaskBar()) {
        S.bars.push_back(b);
        if (typeid(*b) != typeid(TPMXTaskBar))
            S.reusable = false;
    }
    const std::size_t n = S.size();
    nTaskBars = int(n);
    TFirstIndex indexOf(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!indexOf.insert(addressKey(S.bars[i]), int(i)))
            S.reusable = false;

    S.bar.assign(n, TState::TBar{});
    S.flags.assign(n, kStarting | kEnding);
    for (std::size_t i = 0; i < n; ++i) {
        TPMXTaskBar *b = S.bars[i];
        b->setESTime(0.0);
        b->setLFTime(0.0);
        readBar(i);
        const TState::TBar &r = S.bar[i];
        if (i == 0 || r.effectiveStart < FProjectStart)
            FProjectStart = r.effectiveStart;
        if (i == 0 || r.effectiveEnd > FProjectEnd)
            FProjectEnd = r.effectiveEnd;
    }

    // Pairs, their ends read as the connections ask for them.
    S.pairs.clear();
    S.others.clear();
    std::vector<TPMXCriticalPair> listed;
    if (S.connections) {
        const std::vector<TPMXBarConnection *> &list = *S.connections;
        // A pair keeps its connection's place in 30 bits.
        if (list.size() >= (std::size_t(1) << 30))
            S.reusable = false;
        listed.reserve(list.size());
        TFirstIndex seen(list.size());
        auto endOf = [&](int i) {
            TState::TBar &r = S.bar[size_t(i)];
            if (!(S.flags[size_t(i)] & kNeedsEnd)) {
                S.flags[size_t(i)] |= kNeedsEnd;
                // What it answers is what it keeps (the stored end).
                r.end = S.bars[size_t(i)]->getEndDate();
            }
            return r.end;
        };
        for (std::size_t ci = 0; ci < list.size(); ++ci) {
            TPMXBarConnection *c = list[ci];
            const int j = c && c->barFrom && c->barTo ? indexOf.find(addressKey(c->barFrom)) : -1;
            const int k = j >= 0 ? indexOf.find(addressKey(c->barTo)) : -1;
            // Only the first connection from j to k counts.
            if (k < 0 || !seen.insert(pairKey(j, k), 0)) {
                S.others.push_back({ci, c ? c->barFrom : nullptr, c ? c->barTo : nullptr});
                continue;
            }
            TPMXCriticalPair p;
            p.from = j;
            p.to = k;
            p.distance = c->minDistance();
            p.entry = std::uint32_t(ci);
            p.originStart = c->getOriginType();
            p.targetStart = c->getTargetType();
            TDateTime m1;
            TDateTime m2;
            if (p.originStart) {
                m1 = S.bars[size_t(j)]->getStartDate();
            } else {
                m1 = endOf(j);
                S.flags[size_t(j)] &= std::uint8_t(~kEnding);
            }
            if (p.targetStart) {
                m2 = S.bars[size_t(k)]->getStartDate();
                S.flags[size_t(k)] &= std::uint8_t(~kStarting);
            } else {
                m2 = endOf(k);
            }
            if (p.originStart && !p.targetStart && j == k)
                S.flags[size_t(j)] |= kSelfEdge;
            double &connMin = S.bar[size_t(j)].connMin;
            connMin = std::min(connMin, double(S.calendar->diffEffective(m1, m2)) - double(p.distance));
            listed.push_back(p);
        }
    }
    {
        // Grouped by origin, each origin's in list order.
        S.fromFirst.assign(n + 1, 0);
        for (const TPMXCriticalPair &p : listed)
            ++S.fromFirst[size_t(p.from) + 1];
        for (std::size_t i = 0; i < n; ++i)
            S.fromFirst[i + 1] += S.fromFirst[i];
        std::vector<int> fill(S.fromFirst.begin(), S.fromFirst.end() - 1);
        S.pairs.resize(listed.size());
        for (const TPMXCriticalPair &p : listed)
            S.pairs[size_t(fill[size_t(p.from)]++)] = p;
    }
    setUpPairs();

    findTimes();
    std::vector<TDateTime> esTime(n);
    std::vector<TDateTime> lfTime(n);
    convertTimes(
        true, true, {}, {}, [&](std::size_t i, TDateTime t) { esTime[i] = t; },
        [&](std::size_t i, TDateTime t) { lfTime[i] = t; });
    // The results into the bars, each bar once.
    for (std::size_t i = 0; i < n; ++i) {
        TPMXTaskBar *b = S.bars[i];
        const TState::TBar &r = S.bar[i];
        b->setLBTime(std::min(FProjectEnd - r.effectiveEnd, r.connMin));
        b->setESTime(esTime[i]);
        b->setLFTime(lfTime[i]);
        const TDateTime gb = lfTime[i] - r.effectiveEnd;
        b->setGBTime(gb);
        if (gb == 0.0)
            S.flags[i] |= kCritical;
    }
    extractBarsAndConnections();
    writeLog();
    highLightCriticalPath(true);
    S.valid = true;
}

// Reads bar i as a calculation does (effective start, effective end, which
// settle its duration, and its end when a connection asks for it) and keeps
// what it read.
void TPMXCriticalPathCalculator::readBar(std::size_t i)
{
    TState &S = *FState;
    TPMXTaskBar *b = S.bars[i];
    TState::TBar &r = S.bar[i];
    r.effectiveStart = b->getEffectiveStart();
    r.effectiveEnd = b->getEffectiveEnd();
    (void)b->getEffectiveDuration();
    // Not read unless asked for: reading a bar's end date keeps it, and the
    // plan would then save it.
    if (S.flags[i] & kNeedsEnd)
        (void)b->getEndDate();
    r.start = b->storedStartDate();
    r.duration = b->storedEffectiveDuration();
    r.end = b->storedEndDate();
}

// The index of the grouped pairs by target.
void TPMXCriticalPathCalculator::setUpPairs()
{
    TState &S = *FState;
    const std::size_t n = S.size();
    S.toFirst.assign(n + 1, 0);
    const std::vector<TPMXCriticalPair> &pairs = S.pairs;
    for (const TPMXCriticalPair &p : pairs)
        ++S.toFirst[size_t(p.to) + 1];
    for (std::size_t i = 0; i < n; ++i)
        S.toFirst[i + 1] += S.toFirst[i];
    S.toPairs.assign(pairs.size(), 0);
    std::vector<int> fill(S.toFirst.begin(), S.toFirst.end() - 1);
    for (std::size_t p = 0; p < pairs.size(); ++p)
        S.toPairs[size_t(fill[size_t(pairs[p].to)]++)] = int(p);
}

// diffEffective(m1, m2) - distance of pair p, from the dates its bars keep
// (for plain task bars what a calculation reads).
double TPMXCriticalPathCalculator::pairDistance(std::size_t p)
{
    const TState &S = *FState;
    const TPMXCriticalPair &q = S.pairs[p];
    const TState::TBar &a = S.bar[size_t(q.from)];
    const TState::TBar &b = S.bar[size_t(q.to)];
    return double(S.calendar->diffEffective(q.originStart ? a.start : a.end, q.targetStart ? b.start : b.end)) -
           double(q.distance);
}

void TPMXCriticalPathCalculator::buildAdjacency(TAdjacency &out, TAdjacency &in)
{
    const TState &S = *FState;
    const int n = int(S.size());
    // A negative minimum distance (a lead) is an edge like any other: the
    // target still follows the origin. A connection from a bar's start to
    // its own end takes the place of the bar's own edge.
    std::vector<std::pair<int, int>> ends;  // (from, to) of every edge
    std::vector<double> weights;
    ends.reserve(size_t(n) + S.pairs.size());
    weights.reserve(size_t(n) + S.pairs.size());
    for (int i = 0; i < n; ++i) {
        ends.emplace_back(2 * i, 2 * i + 1);
        weights.push_back(S.weight(size_t(i)));
    }
    for (const TPMXCriticalPair &p : S.pairs) {
        const int originNode = p.originStart ? 2 * p.from : 2 * p.from + 1;
        const int targetNode = p.targetStart ? 2 * p.to : 2 * p.to + 1;
        if (originNode == 2 * p.from && targetNode == 2 * p.from + 1 && p.from == p.to)
            continue;
        ends.emplace_back(originNode, targetNode);
        weights.push_back(double(p.distance));
    }
    const int nodes = 2 * n;
    auto build = [&](TAdjacency &adj, bool forward) {
        adj.first.assign(size_t(nodes) + 1, 0);
        for (const auto &[from, to] : ends)
            ++adj.first[size_t(forward ? from : to) + 1];
        for (int u = 0; u < nodes; ++u)
            adj.first[size_t(u) + 1] += adj.first[size_t(u)];
        adj.edges.resize(ends.size());
        std::vector<int> fill(adj.first.begin(), adj.first.end() - 1);
        for (size_t e = 0; e < ends.size(); ++e) {
            const auto [from, to] = ends[e];
            adj.edges[size_t(fill[size_t(forward ? from : to)]++)] = {forward ? to : from, weights[e]};
        }
        // The depth-first passes visit neighbours in node order (no two
        // edges of a node lead to the same node: one per pair of bars).
        for (int u = 0; u < nodes; ++u)
            std::sort(adj.edges.begin() + adj.first[size_t(u)], adj.edges.begin() + adj.first[size_t(u) + 1],
                      [](const TPMXCriticalEdge &a, const TPMXCriticalEdge &b) { return a.to < b.to; });
    };
    build(out, true);
    build(in, false);
}

// Longest paths in topological order. Without cycles this gives exactly what
// the depth-first passes give: a start node takes the longest way from a
// starting bar's start (0 when none reaches it), an end node the longest way
// to an ending bar's end (negated). A plan with a cycle runs the passes.
void TPMXCriticalPathCalculator::findTimes()
{
    TState &S = *FState;
    TAdjacency out;
    TAdjacency in;
    buildAdjacency(out, in);
    const int nodes = 2 * int(S.size());
    const int n = nodes / 2;
    S.acyclic = true;
    if (S.stepwise) {
        findTimesStepwise(out, in);
        return;
    }
    std::vector<int> indegree(size_t(nodes), 0);
    for (int u = 0; u < nodes; ++u)
        for (const TPMXCriticalEdge &e : out.of(u))
            ++indegree[size_t(e.to)];
    std::vector<int> order;
    order.reserve(size_t(nodes));
    for (int u = 0; u < nodes; ++u)
        if (indegree[size_t(u)] == 0)
            order.push_back(u);
    for (size_t head = 0; head < order.size(); ++head)
        for (const TPMXCriticalEdge &e : out.of(order[head]))
            if (--indegree[size_t(e.to)] == 0)
                order.push_back(e.to);
    if (int(order.size()) != nodes) {
        S.acyclic = false;
        findTimesStepwise(out, in);
        return;
    }
    S.topo.resize(size_t(nodes));
    for (int p = 0; p < nodes; ++p)
        S.topo[size_t(order[size_t(p)])] = p;

    std::vector<double> &distF = S.distF;
    distF.assign(size_t(nodes), NoPath);
    for (int i = 0; i < n; ++i)
        if (S.flags[size_t(i)] & kStarting)
            distF[size_t(2 * i)] = 0.0;
    for (int u : order) {
        if (distF[size_t(u)] == NoPath)
            continue;
        for (const TPMXCriticalEdge &e : out.of(u))
            distF[size_t(e.to)] = std::max(distF[size_t(e.to)], distF[size_t(u)] + e.weight);
    }

    std::vector<double> &distB = S.distB;
    distB.assign(size_t(nodes), NoPath);
    for (int i = 0; i < n; ++i)
        if (S.flags[size_t(i)] & kEnding)
            distB[size_t(2 * i + 1)] = 0.0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int v = *it;
        if (distB[size_t(v)] == NoPath)
            continue;
        for (const TPMXCriticalEdge &e : in.of(v))
            distB[size_t(e.to)] = std::max(distB[size_t(e.to)], distB[size_t(v)] + e.weight);
    }
}

// After the weights of the given bars' own edges changed: the longest paths
// again, only where they can move. Nodes are taken up in topological order
// (forward) and against it (backward), each from the paths of its
// neighbours, and a node whose path moved passes the change on. Each path
// is the largest of the same sums as in the full passes, so it ends with
// the same value. The bars whose ES or LF moved are listed.
void TPMXCriticalPathCalculator::propagateTimes()
{
    TState &S = *FState;
    const std::size_t nodes = 2 * S.size();
    S.queued.assign(nodes, 0);
    std::vector<int> &heap = S.heap;
    for (const bool forward : {true, false}) {
        // A heap of nodes whose path may have moved, the first in the
        // pass's order on top.
        const auto after = [&](int a, int b) {
            return forward ? S.topo[size_t(a)] > S.topo[size_t(b)] : S.topo[size_t(a)] < S.topo[size_t(b)];
        };
        const auto push = [&](int v, double) {
            if (S.queued[size_t(v)])
                return;
            S.queued[size_t(v)] = 1;
            heap.push_back(v);
            std::push_heap(heap.begin(), heap.end(), after);
        };
        heap.clear();
        for (int c : S.weightChanged)
            push(forward ? 2 * c + 1 : 2 * c, 0.0);
        std::vector<double> &dist = forward ? S.distF : S.distB;
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), after);
            const int v = heap.back();
            heap.pop_back();
            S.queued[size_t(v)] = 0;
            const bool root = forward ? v % 2 == 0 && (S.flags[size_t(v / 2)] & kStarting)
                                      : v % 2 == 1 && (S.flags[size_t(v / 2)] & kEnding);
            double d = root ? 0.0 : NoPath;
            const auto take = [&](int u, double w) {
                if (dist[size_t(u)] != NoPath)
                    d = std::max(d, dist[size_t(u)] + w);
            };
            if (forward)
                S.inEdges(v, take);
            else
                S.outEdges(v, take);
            if (sameValue(d, dist[size_t(v)]))
                continue;
            dist[size_t(v)] = d;
            if (forward && v % 2 == 0)
                S.esChanged.push_back(v / 2);
            if (!forward && v % 2 == 1)
                S.lfChanged.push_back(v / 2);
            if (forward)
                S.outEdges(v, push);
            else
                S.inEdges(v, push);
        }
    }
}

// The exhaustive passes: depth first from every starting bar's start along
// the edges (findESTimes) and from every ending bar's end against them
// (findLFTimes). A node on the current path is not entered again; only the
// times are remembered between visits, each with a flag that it was set (a
// lead can make a time negative, so 0 cannot stand for "not set").
// Iterative, so that long chains do not exhaust the stack.
void TPMXCriticalPathCalculator::findTimesStepwise(const TAdjacency &out, const TAdjacency &in)
{
    TState &S = *FState;
    const int nodes = 2 * int(S.size());
    const int n = nodes / 2;
    std::vector<double> ES(size_t(n), 0.0);
    std::vector<double> LF(size_t(n), 0.0);
    std::vector<char> visited(size_t(nodes), 0);
    std::vector<char> esSet(size_t(n), 0);
    std::vector<char> lfSet(size_t(n), 0);
    struct Frame {
        int node;
        double x;
        size_t next;
    };
    std::vector<Frame> stack;

    // forward: true walks the edges and keeps times at start nodes (ES),
    // false walks against them and keeps times at end nodes (LF).
    auto pass = [&](int root, bool forward) {
        auto enter = [&](int node, double x) {
            const bool keeps = forward ? (node % 2 == 0) : (node % 2 == 1);
            if (keeps) {
                double &t = forward ? ES[size_t(node / 2)] : LF[size_t(node / 2)];
                char &set = forward ? esSet[size_t(node / 2)] : lfSet[size_t(node / 2)];
                if (set && (forward ? t >= x : t <= x))
                    return;
                t = x;
                set = 1;
            }
            visited[size_t(node)] = 1;
            stack.push_back({node, x, 0});
        };
        enter(root, 0.0);
        while (!stack.empty()) {
            Frame &f = stack.back();
            const std::span<const TPMXCriticalEdge> edges = forward ? out.of(f.node) : in.of(f.node);
            if (f.next >= edges.size()) {
                visited[size_t(f.node)] = 0;
                stack.pop_back();
                continue;
            }
            const TPMXCriticalEdge e = edges[f.next++];
            if (visited[size_t(e.to)])
                continue;
            const double x = forward ? f.x + e.weight : f.x - e.weight;
            enter(e.to, x);  // may grow the stack: f is not used after this
        }
    };

    for (int i = 0; i < n; ++i)
        if (S.flags[size_t(i)] & kStarting)
            pass(2 * i, true);
    for (int j = 0; j < n; ++j)
        if (S.flags[size_t(j)] & kEnding)
            pass(2 * j + 1, false);
    // Kept where ES() and LF() read them.
    S.distF.assign(size_t(nodes), NoPath);
    S.distB.assign(size_t(nodes), NoPath);
    for (int i = 0; i < n; ++i) {
        S.distF[size_t(2 * i)] = ES[size_t(i)];
        S.distB[size_t(2 * i + 1)] = -LF[size_t(i)];
    }
}

// The times as dates, given to the two stores: ESTime = addEffective(project
// start, ES, true) and LFTime = substrEffective(project end, -LF), for every
// bar or for the bars listed. Many bars share their times: the first few
// thousand values are converted once each.
void TPMXCriticalPathCalculator::convertTimes(bool allES, bool allLF, const std::vector<int> &esChanged,
                                              const std::vector<int> &lfChanged, const TTimeStore &storeES,
                                              const TTimeStore &storeLF)
{
    TState &S = *FState;
    const std::size_t n = S.size();
    constexpr std::size_t kKnown = 4096;
    auto convert = [&](bool all, const std::vector<int> &listed, auto &&valueOf, auto &&answer,
                       const TTimeStore &store) {
        const std::size_t count = all ? n : listed.size();
        const std::size_t limit = std::min(count, kKnown);
        TFirstIndex known(limit);
        std::vector<double> answers;
        answers.reserve(limit);
        for (std::size_t q = 0; q < count; ++q) {
            const std::size_t i = all ? q : size_t(listed[q]);
            const double v = valueOf(i);
            const std::uint64_t key = std::bit_cast<std::uint64_t>(v);
            const int a = known.find(key);
            if (a >= 0) {
                store(i, answers[size_t(a)]);
                continue;
            }
            const double t = answer(v);
            if (answers.size() < limit) {
                known.insert(key, int(answers.size()));
                answers.push_back(t);
            }
            store(i, t);
        }
    };
    convert(
        allES, esChanged, [&](std::size_t i) { return S.ES(i); },
        [&](double v) { return double(S.calendar->addEffective(FProjectStart, v, true)); }, storeES);
    convert(
        allLF, lfChanged, [&](std::size_t i) { return -S.LF(i); },
        [&](double v) { return double(S.calendar->substrEffective(FProjectEnd, v)); }, storeLF);
}

void TPMXCriticalPathCalculator::extractBarsAndConnections()
{
    const TState &S = *FState;
    FCriticalBars.clear();
    FCriticalConnections.clear();
    std::vector<const TPMXCriticalPair *> found;
    for (std::size_t i = 0; i < S.size(); ++i) {
        if (!(S.flags[i] & kCritical))
            continue;
        FCriticalBars.push_back(S.bars[i]);
        found.clear();
        for (const TPMXCriticalPair &p : S.from(int(i)))
            if (S.flags[size_t(p.to)] & kCritical)
                found.push_back(&p);
        std::sort(found.begin(), found.end(),
                  [](const TPMXCriticalPair *a, const TPMXCriticalPair *b) { return a->to < b->to; });
        for (const TPMXCriticalPair *p : found)
            FCriticalConnections.push_back((*S.connections)[p->entry]);
    }
}

// The run of refreshCriticalPath, taken up from the last one; false when
// the plan's shape differs from it (or it cannot be trusted), and nothing
// was changed then.
bool TPMXCriticalPathCalculator::followChanges()
{
    if (!FState || !FState->valid || !FState->reusable)
        return false;
    TState &S = *FState;
    if (calendarOf(table) != S.calendar || connectionsOf(table) != S.connections || FStepwise != S.stepwise)
        return false;
    quint64 revision = 0;
    if (!revisionOf(S.calendar, revision) || revision != S.calendarRevision)
        return false;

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
                prefetch(&rows[ri + 32]->BarList());
            if (ri + 16 < nRows && rows[ri + 16])
                prefetch(rows[ri + 16]->BarList().data());
            TPMXGanttRow *row = rows[ri];
            if (!row)
                continue;
            for (TPMXGanttBar *g : row->BarList()) {
                if (!g)
                    continue;
                if (typeid(*g) != typeid(TPMXTaskBar)) {
                    if (dynamic_cast<TPMXTaskBar *>(g))
                        return false;
                    continue;
                }
                if (i == n || S.bars[i] != g)
                    return false;
                ++i;
            }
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
            prefetch(&ahead->FstartDate);
            prefetch(&ahead->FCriticalElement);
            prefetch(&ahead->FEffectiveDuration);
        }
        TPMXTaskBar *b = S.bars[i];
        const TState::TBar &r = S.bar[i];
        if (!sameValue(b->FstartDate, r.start) || !sameValue(b->FEffectiveDuration, r.duration) ||
            !sameValue(b->FendDate, r.end) || !(r.duration > 0))
            S.changed.push_back(int(i));
        // The mark as the last run left it (each run clears the marks
        // first); should the shape differ further on, the whole calculation
        // runs and sets every mark anyway.
        if (b->FCriticalElement != bool(S.flags[i] & kCritical))
            b->setCriticalElement(S.flags[i] & kCritical);
    }
    // The same connections, each between the same bars, of the same type
    // and distance. Every place of the list holds a pair or another
    // connection, so the count and these tell the whole list.
    if (S.connections) {
        const std::vector<TPMXBarConnection *> &list = *S.connections;
        if (list.size() != S.pairs.size() + S.others.size())
            return false;
        const std::size_t m = S.pairs.size();
        for (std::size_t p = 0; p < m; ++p) {
            if (p + 16 < m) {
                const TPMXBarConnection *ahead = list[S.pairs[p + 16].entry];
                prefetch(&ahead->barFrom);
                prefetch(&ahead->FCriticalElement);
            }
            const TPMXCriticalPair &q = S.pairs[p];
            TPMXBarConnection *c = list[q.entry];
            if (!c || c->barFrom != S.bars[size_t(q.from)] || c->barTo != S.bars[size_t(q.to)] ||
                c->getOriginType() != bool(q.originStart) || c->getTargetType() != bool(q.targetStart) ||
                c->minDistance() != q.distance)
                return false;
            const bool critical = (S.flags[size_t(q.from)] & kCritical) && (S.flags[size_t(q.to)] & kCritical);
            if (c->FCriticalElement != critical)
                c->setCriticalElement(critical);
        }
        for (const TState::TOther &x : S.others) {
            const TPMXBarConnection *c = list[x.entry];
            if ((c ? c->barFrom : nullptr) != x.from || (c ? c->barTo : nullptr) != x.to)
                return false;
        }
    }

    if (S.changed.empty()) {
        writeLog();
        return true;
    }

    // The changed bars, read again.
    const TDateTime oldStart = FProjectStart;
    const TDateTime oldEnd = FProjectEnd;
    S.weightChanged.clear();
    S.mark.assign(n, 0);
    constexpr std::uint8_t kTouched = 1;  // its free buffer is worked out again
    constexpr std::uint8_t kBuffer = 2;   // its total buffer is worked out again
    for (int c : S.changed) {
        const TState::TBar before = S.bar[size_t(c)];
        const double weight = S.weight(size_t(c));
        readBar(size_t(c));
        if (!sameValue(weight, S.weight(size_t(c))))
            S.weightChanged.push_back(c);
        if (!sameValue(before.effectiveEnd, S.bar[size_t(c)].effectiveEnd))
            S.mark[size_t(c)] |= kBuffer;
    }
    for (std::size_t b = 0; b < n; ++b) {
        const TState::TBar &r = S.bar[b];
        if (b == 0 || r.effectiveStart < FProjectStart)
            FProjectStart = r.effectiveStart;
        if (b == 0 || r.effectiveEnd > FProjectEnd)
            FProjectEnd = r.effectiveEnd;
    }
    const bool startMoved = !sameValue(FProjectStart, oldStart);
    const bool endMoved = !sameValue(FProjectEnd, oldEnd);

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
            connMin = std::min(connMin, pairDistance(size_t(p)));
        S.bar[size_t(b)].connMin = connMin;
    }
    auto setLB = [&](std::size_t b) {
        S.bars[b]->setLBTime(std::min(FProjectEnd - S.bar[b].effectiveEnd, S.bar[b].connMin));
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
        propagateTimes();
    } else if (!S.weightChanged.empty()) {
        // With a cycle the passes depend on every path: all of them again.
        std::vector<double> es(n);
        std::vector<double> lf(n);
        for (std::size_t b = 0; b < n; ++b) {
            es[b] = S.ES(b);
            lf[b] = S.LF(b);
        }
        findTimes();
        for (std::size_t b = 0; b < n; ++b) {
            if (!sameValue(es[b], S.ES(b)))
                S.esChanged.push_back(int(b));
            if (!sameValue(lf[b], S.LF(b)))
                S.lfChanged.push_back(int(b));
        }
    }
    convertTimes(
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
        extractBarsAndConnections();
    writeLog();
    return true;
}

void TPMXCriticalPathCalculator::writeLog()
{
    if (LogFile.isEmpty() || !FState)
        return;
    try {
        for (size_t j = 0; j < FState->size(); ++j) {
            const TPMXTaskBar *b = FState->bars[j];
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
