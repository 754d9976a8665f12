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
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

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

} // namespace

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

// The counted connection of one pair of bars (the first in list order).
struct TPMXCriticalPair {
    int from = 0;
    int to = 0;
    TPMXBarConnection *connection = nullptr;
};

struct TPMXCriticalPathCalculator::TWork {
    IPMXCalendar *calendar = nullptr;
    const std::vector<TPMXBarConnection *> *connections = nullptr;
    std::vector<TPMXTaskBar *> allTaskBars;
    // Each bar's dates, read once: every read asks the calendar again.
    std::vector<TDateTime> startDate;
    std::vector<TDateTime> endDate;  // NaN until a connection asks for it
    std::vector<TDateTime> effectiveEnd;
    std::vector<TDateTime> effectiveDuration;
    std::vector<TDateTime> LFTime;  // LF as a date, once known
    TFirstIndex indexOf{0};  // bar address -> its first place in allTaskBars
    std::vector<char> startingBar;
    std::vector<char> endingBar;
    std::vector<double> LB;
    std::vector<double> ES;  // working days after the project start
    std::vector<double> LF;  // working days before the project end (<= 0)
    // Adjacency by node (2 * n nodes), each list ordered by the other node.
    TPMXCriticalAdjacency out;
    TPMXCriticalAdjacency in;
    std::vector<TPMXCriticalPair> pairs;
    int nodes() const { return int(allTaskBars.size()) * 2; }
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

void TPMXCriticalPathCalculator::refreshCriticalPath()
{
    clearAllFlags();
    FCriticalBars.clear();
    FCriticalConnections.clear();
    FProjectStart = 0.0;
    FProjectEnd = 0.0;
    nTaskBars = 0;

    TWork w;
    w.calendar = calendarOf(table);
    if (!w.calendar)
        return;
    w.connections = connectionsOf(table);

    setUpSearch(w);
    setUpMatrix(w);
    if (FStepwise)
        findTimesStepwise(w);
    else
        findTimes(w);
    switchToRealTime(w);
    calculateBuffers(w);
    extractBarsAndConnections(w);
    writeLog(w);
    highLightCriticalPath(true);
}

void TPMXCriticalPathCalculator::setUpSearch(TWork &w)
{
    for (TPMXTaskBar *b = getTaskBarStart(); b; b = getNextTaskBar())
        w.allTaskBars.push_back(b);
    const size_t n = w.allTaskBars.size();
    w.indexOf = TFirstIndex(n);
    for (size_t i = 0; i < n; ++i)
        w.indexOf.insert(addressKey(w.allTaskBars[i]), int(i));
    nTaskBars = int(n);
    w.startingBar.assign(n, 1);
    w.endingBar.assign(n, 1);
    w.ES.assign(n, 0.0);
    w.LF.assign(n, 0.0);
    w.LB.assign(n, 0.0);
    w.startDate.resize(n);
    w.endDate.resize(n);
    w.effectiveEnd.resize(n);
    w.effectiveDuration.resize(n);
    for (size_t i = 0; i < n; ++i) {
        TPMXTaskBar *b = w.allTaskBars[i];
        b->setESTime(0.0);
        b->setLFTime(0.0);
        const TDateTime s = b->getEffectiveStart();
        const TDateTime e = b->getEffectiveEnd();
        // The reads above settle a bar's duration; these answer alike from
        // now on.
        w.effectiveEnd[i] = e;
        w.effectiveDuration[i] = b->getEffectiveDuration();
        w.startDate[i] = b->getStartDate();
        // Not read here: reading a bar's end date keeps it, and the plan
        // would then save it.
        w.endDate[i] = std::numeric_limits<double>::quiet_NaN();
        if (i == 0 || s < FProjectStart)
            FProjectStart = s;
        if (i == 0 || e > FProjectEnd)
            FProjectEnd = e;
    }
}

void TPMXCriticalPathCalculator::setUpMatrix(TWork &w)
{
    const int n = int(w.allTaskBars.size());
    // The duration edges first; a connection from a bar's start to its own
    // end replaces its bar's edge, as it takes the same matrix cell.
    std::vector<double> duration(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        duration[size_t(i)] = std::nearbyint(double(w.effectiveDuration[size_t(i)]));
        w.LB[size_t(i)] = FProjectEnd - w.effectiveEnd[size_t(i)];
    }

    std::vector<std::pair<int, int>> connEdges;  // (origin node, target node) per pair
    std::vector<double> connWeight;

    auto endOf = [&w](int i) {
        TDateTime &e = w.endDate[size_t(i)];
        if (std::isnan(e))
            e = w.allTaskBars[size_t(i)]->getEndDate();
        return e;
    };
    if (w.connections) {
        TFirstIndex seen(w.connections->size());
        for (TPMXBarConnection *c : *w.connections) {
            if (!c || !c->barFrom || !c->barTo)
                continue;
            const int j = w.indexOf.find(addressKey(c->barFrom));
            const int k = w.indexOf.find(addressKey(c->barTo));
            if (j < 0 || k < 0)
                continue;
            // Only the first connection from j to k counts.
            if (!seen.insert((std::uint64_t(std::uint32_t(j)) << 32) | std::uint32_t(k), 0))
                continue;
            w.pairs.push_back({j, k, c});

            int originNode;
            int targetNode;
            TDateTime m1;
            TDateTime m2;
            if (c->getOriginType()) {
                originNode = 2 * j;
                m1 = w.startDate[size_t(j)];
            } else {
                originNode = 2 * j + 1;
                m1 = endOf(j);
                w.endingBar[size_t(j)] = 0;
            }
            if (c->getTargetType()) {
                targetNode = 2 * k;
                m2 = w.startDate[size_t(k)];
                w.startingBar[size_t(k)] = 0;
            } else {
                targetNode = 2 * k + 1;
                m2 = endOf(k);
            }
            const double distance = double(c->minDistance());
            if (originNode == 2 * j && targetNode == 2 * j + 1 && j == k)
                duration[size_t(j)] = distance;
            else {
                connEdges.emplace_back(originNode, targetNode);
                connWeight.push_back(distance);
            }
            w.LB[size_t(j)] = std::min(w.LB[size_t(j)], double(w.calendar->diffEffective(m1, m2)) - distance);
        }
    }

    // A negative minimum distance (a lead) is an edge like any other: the
    // target still follows the origin.
    std::vector<std::pair<int, int>> ends;  // (from, to) of every edge
    std::vector<double> weights;
    ends.reserve(size_t(n) + connEdges.size());
    weights.reserve(size_t(n) + connEdges.size());
    for (int i = 0; i < n; ++i) {
        ends.emplace_back(2 * i, 2 * i + 1);
        weights.push_back(duration[size_t(i)]);
    }
    ends.insert(ends.end(), connEdges.begin(), connEdges.end());
    weights.insert(weights.end(), connWeight.begin(), connWeight.end());
    const int nodes = 2 * n;
    auto build = [&](TPMXCriticalAdjacency &adj, bool forward) {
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
    build(w.out, true);
    build(w.in, false);

    for (int i = 0; i < n; ++i)
        w.allTaskBars[size_t(i)]->setLBTime(w.LB[size_t(i)]);
}

// Longest paths in topological order. Without cycles this gives exactly what
// the depth-first passes give: a start node takes the longest way from a
// starting bar's start (0 when none reaches it), an end node the longest way
// to an ending bar's end (negated). A plan with a cycle runs the passes.
void TPMXCriticalPathCalculator::findTimes(TWork &w)
{
    const int nodes = w.nodes();
    std::vector<int> indegree(size_t(nodes), 0);
    for (int u = 0; u < nodes; ++u)
        for (const TPMXCriticalEdge &e : w.out.of(u))
            ++indegree[size_t(e.to)];
    std::vector<int> order;
    order.reserve(size_t(nodes));
    for (int u = 0; u < nodes; ++u)
        if (indegree[size_t(u)] == 0)
            order.push_back(u);
    for (size_t head = 0; head < order.size(); ++head)
        for (const TPMXCriticalEdge &e : w.out.of(order[head]))
            if (--indegree[size_t(e.to)] == 0)
                order.push_back(e.to);
    if (int(order.size()) != nodes) {
        findTimesStepwise(w);
        return;
    }

    const int n = nodes / 2;
    std::vector<double> dist(size_t(nodes), NoPath);
    for (int i = 0; i < n; ++i)
        if (w.startingBar[size_t(i)])
            dist[size_t(2 * i)] = 0.0;
    for (int u : order) {
        if (dist[size_t(u)] == NoPath)
            continue;
        for (const TPMXCriticalEdge &e : w.out.of(u))
            dist[size_t(e.to)] = std::max(dist[size_t(e.to)], dist[size_t(u)] + e.weight);
    }
    for (int i = 0; i < n; ++i)
        w.ES[size_t(i)] = dist[size_t(2 * i)] == NoPath ? 0.0 : dist[size_t(2 * i)];

    std::fill(dist.begin(), dist.end(), NoPath);
    for (int i = 0; i < n; ++i)
        if (w.endingBar[size_t(i)])
            dist[size_t(2 * i + 1)] = 0.0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int v = *it;
        if (dist[size_t(v)] == NoPath)
            continue;
        for (const TPMXCriticalEdge &e : w.in.of(v))
            dist[size_t(e.to)] = std::max(dist[size_t(e.to)], dist[size_t(v)] + e.weight);
    }
    for (int i = 0; i < n; ++i)
        w.LF[size_t(i)] = dist[size_t(2 * i + 1)] == NoPath ? 0.0 : -dist[size_t(2 * i + 1)];
}

// The exhaustive passes: depth first from every starting bar's start along
// the edges (findESTimes) and from every ending bar's end against them
// (findLFTimes). A node on the current path is not entered again; only the
// times are remembered between visits, each with a flag that it was set (a
// lead can make a time negative, so 0 cannot stand for "not set").
// Iterative, so that long chains do not exhaust the stack.
void TPMXCriticalPathCalculator::findTimesStepwise(TWork &w)
{
    const int nodes = w.nodes();
    const int n = nodes / 2;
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
                double &t = forward ? w.ES[size_t(node / 2)] : w.LF[size_t(node / 2)];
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
            const std::span<const TPMXCriticalEdge> edges = forward ? w.out.of(f.node) : w.in.of(f.node);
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
        if (w.startingBar[size_t(i)])
            pass(2 * i, true);
    for (int j = 0; j < n; ++j)
        if (w.endingBar[size_t(j)])
            pass(2 * j + 1, false);
}

void TPMXCriticalPathCalculator::switchToRealTime(TWork &w)
{
    w.LFTime.resize(w.allTaskBars.size());
    for (size_t i = 0; i < w.allTaskBars.size(); ++i) {
        TPMXTaskBar *b = w.allTaskBars[i];
        b->setESTime(w.calendar->addEffective(FProjectStart, w.ES[i], true));
        w.LFTime[i] = w.calendar->substrEffective(FProjectEnd, -w.LF[i]);
        b->setLFTime(w.LFTime[i]);
    }
}

void TPMXCriticalPathCalculator::calculateBuffers(TWork &w)
{
    for (size_t i = 0; i < w.allTaskBars.size(); ++i) {
        TPMXTaskBar *b = w.allTaskBars[i];
        b->setGBTime(w.LFTime[i] - w.effectiveEnd[i]);
    }
}

void TPMXCriticalPathCalculator::extractBarsAndConnections(TWork &w)
{
    std::vector<char> critical(w.allTaskBars.size(), 0);
    for (size_t i = 0; i < w.allTaskBars.size(); ++i) {
        if (w.allTaskBars[i]->GBTime() == 0.0) {
            critical[i] = 1;
            FCriticalBars.push_back(w.allTaskBars[i]);
        }
    }
    std::vector<TPMXCriticalPair> found;
    for (const TPMXCriticalPair &p : w.pairs)
        if (critical[size_t(p.from)] && critical[size_t(p.to)])
            found.push_back(p);
    std::sort(found.begin(), found.end(), [](const TPMXCriticalPair &a, const TPMXCriticalPair &b) {
        return a.from != b.from ? a.from < b.from : a.to < b.to;
    });
    for (const TPMXCriticalPair &p : found)
        FCriticalConnections.push_back(p.connection);
}

void TPMXCriticalPathCalculator::writeLog(TWork &w)
{
    if (LogFile.isEmpty())
        return;
    try {
        for (size_t j = 0; j < w.allTaskBars.size(); ++j) {
            TPMXTaskBar *b = w.allTaskBars[j];
            const QString bar = QStringLiteral("bar ") + IntToStr(qint64(j));
            addlog(bar + QStringLiteral(" EST = ") + FloatToStr(b->ESTime()));
            addlog(bar + QStringLiteral(" LFT = ") + FloatToStr(b->LFTime()));
            addlog(bar + QStringLiteral(" LBT = ") + FloatToStr(b->getLBTime()));
            addlog(bar + QStringLiteral(" GBT = ") + FloatToStr(b->GBTime()));
        }
    } catch (const EInOutError &) {
        // The results stand; a log that cannot be written loses its lines.
    }
}
