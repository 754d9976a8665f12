#include "pmxCriticalGraph.h"

#include "Conversions.h"
#include "Exceptions.h"
#include "pmxBarConnection.h"
#include "pmxCommon.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <algorithm>
#include <bit>
#include <typeinfo>

namespace {

std::uint64_t pairKey(int j, int k)
{
    return (std::uint64_t(std::uint32_t(j)) << 32) | std::uint32_t(k);
}

// The index of the grouped pairs by target.
void setUpPairs(TPMXCriticalGraph &S)
{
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
    for (const TPMXTaskBar *b : bars)
        if (typeid(*b) != typeid(TPMXTaskBar))
            reusable = false;
    const std::size_t n = size();
    // Connections name their bars by address.
    boost::unordered_flat_map<const void *, int> indexOf;
    indexOf.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!indexOf.emplace(bars[i], int(i)).second)
            reusable = false;
    auto find = [&](const void *b) {
        const auto it = indexOf.find(b);
        return it == indexOf.end() ? -1 : it->second;
    };

    bar.assign(n, TBar{});
    flags.assign(n, kStarting | kEnding);
    for (std::size_t i = 0; i < n; ++i) {
        TPMXTaskBar *b = bars[i];
        b->setESTime(0.0);
        b->setLFTime(0.0);
        readBar(i);
    }
    findSpan();

    // Pairs, their ends read as the connections ask for them.
    pairs.clear();
    others.clear();
    listAsRead.clear();
    if (connections)
        listAsRead = *connections;
    std::vector<TPMXCriticalPair> listed;
    if (connections) {
        const std::vector<TPMXBarConnection *> &list = *connections;
        // A pair keeps its connection's place in 30 bits.
        if (list.size() >= (std::size_t(1) << 30))
            reusable = false;
        listed.reserve(list.size());
        boost::unordered_flat_set<std::uint64_t> seen;
        seen.reserve(list.size());
        auto endOf = [&](int i) {
            TBar &r = bar[size_t(i)];
            if (!(flags[size_t(i)] & kNeedsEnd)) {
                flags[size_t(i)] |= kNeedsEnd;
                // What it answers is what it keeps (the stored end).
                r.end = bars[size_t(i)]->getEndDate();
            }
            return r.end;
        };
        for (std::size_t ci = 0; ci < list.size(); ++ci) {
            TPMXBarConnection *c = list[ci];
            const int j = c && c->barFrom && c->barTo ? find(c->barFrom) : -1;
            const int k = j >= 0 ? find(c->barTo) : -1;
            // Only the first connection from j to k counts.
            if (k < 0 || !seen.insert(pairKey(j, k)).second) {
                others.push_back({ci, c ? c->barFrom : nullptr, c ? c->barTo : nullptr});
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
                m1 = bars[size_t(j)]->getStartDate();
            } else {
                m1 = endOf(j);
                flags[size_t(j)] &= std::uint8_t(~kEnding);
            }
            if (p.targetStart) {
                m2 = bars[size_t(k)]->getStartDate();
                flags[size_t(k)] &= std::uint8_t(~kStarting);
            } else {
                m2 = endOf(k);
            }
            if (p.originStart && !p.targetStart && j == k)
                flags[size_t(j)] |= kSelfEdge;
            double &connMin = bar[size_t(j)].connMin;
            connMin = std::min(connMin, double(calendar->diffEffective(m1, m2)) - double(p.distance));
            listed.push_back(p);
        }
    }
    // Grouped by origin, each origin's in list order.
    fromFirst.assign(n + 1, 0);
    for (const TPMXCriticalPair &p : listed)
        ++fromFirst[size_t(p.from) + 1];
    for (std::size_t i = 0; i < n; ++i)
        fromFirst[i + 1] += fromFirst[i];
    std::vector<int> fill(fromFirst.begin(), fromFirst.end() - 1);
    pairs.resize(listed.size());
    for (const TPMXCriticalPair &p : listed)
        pairs[size_t(fill[size_t(p.from)]++)] = p;
    setUpPairs(*this);
}

void TPMXCriticalGraph::readBar(std::size_t i)
{
    TPMXTaskBar *b = bars[i];
    TBar &r = bar[i];
    r.effectiveStart = b->getEffectiveStart();
    r.effectiveEnd = b->getEffectiveEnd();
    (void)b->getEffectiveDuration();
    // Not read unless asked for: reading a bar's end date keeps it, and the
    // plan would then save it.
    if (flags[i] & kNeedsEnd)
        (void)b->getEndDate();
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
    build(out, true);
    build(in, false);
}

// Many bars share their times: the first few thousand values are converted
// once each.
void TPMXCriticalGraph::convertTimes(bool allES, bool allLF, const std::vector<int> &esChanged,
                                     const std::vector<int> &lfChanged, const TTimeStore &storeES,
                                     const TTimeStore &storeLF) const
{
    const std::size_t n = size();
    constexpr std::size_t kKnown = 4096;
    auto convert = [&](bool all, const std::vector<int> &listed, auto &&valueOf, auto &&answer,
                       const TTimeStore &store) {
        const std::size_t count = all ? n : listed.size();
        const std::size_t limit = std::min(count, kKnown);
        boost::unordered_flat_map<std::uint64_t, int> known;
        known.reserve(limit);
        std::vector<double> answers;
        answers.reserve(limit);
        for (std::size_t q = 0; q < count; ++q) {
            const std::size_t i = all ? q : size_t(listed[q]);
            const double v = valueOf(i);
            const std::uint64_t key = std::bit_cast<std::uint64_t>(v);
            if (const auto it = known.find(key); it != known.end()) {
                store(i, answers[size_t(it->second)]);
                continue;
            }
            const double t = answer(v);
            if (answers.size() < limit) {
                known.emplace(key, int(answers.size()));
                answers.push_back(t);
            }
            store(i, t);
        }
    };
    convert(
        allES, esChanged, [&](std::size_t i) { return ES(i); },
        [&](double v) { return double(calendar->addEffective(projectStart, v, true)); }, storeES);
    convert(
        allLF, lfChanged, [&](std::size_t i) { return -LF(i); },
        [&](double v) { return double(calendar->substrEffective(projectEnd, v)); }, storeLF);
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
