#include "pmxCriticalGraph.h"

#include "Conversions.h"
#include "Exceptions.h"
#include "pmxBarConnection.h"
#include "pmxCommon.h"
#include "pmxDocumentCalendar.h"
#include "pmxEffectiveRun.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>

#include <bit>
#include <typeinfo>

namespace {

// Asks for memory that a loop will read a few rounds later.
inline void prefetch(const void *p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The bar as a task bar, or nullptr: most are of the class itself, which a
// type comparison tells without the cost of a cast.
inline TPMXTaskBar *asTaskBar(TPMXGanttBar *g)
{
    if (typeid(*g) == typeid(TPMXTaskBar))
        return static_cast<TPMXTaskBar *>(g);
    return dynamic_cast<TPMXTaskBar *>(g);
}

// Counting sort of the items 0 .. count - 1 by their key (each below
// `groups`), in their order within a group: group g's items are
// out[first[g] .. first[g + 1]).
template <class Key>
void groupBy(std::size_t count, std::size_t groups, Key &&key, std::vector<int> &first, std::vector<int> &out)
{
    first.assign(groups + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        ++first[std::size_t(key(i)) + 1];
    for (std::size_t g = 0; g < groups; ++g)
        first[g + 1] += first[g];
    out.resize(count);
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
        out[std::size_t(fill[std::size_t(key(i))]++)] = int(i);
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

void TPMXCriticalGraph::walkTaskBars(TPMXGanttTable *table, std::vector<TPMXTaskBar *> &out)
{
    out.clear();
    if (!table)
        return;
    const std::vector<TPMXGanttRow *> &rows = table->rowList();
    const std::size_t nRows = rows.size();
    for (std::size_t ri = 0; ri < nRows; ++ri) {
        // The walk waits on memory, row after row: ask for what the rows
        // ahead will need (their bar lists, then the lists' items, then
        // the bars) while this one is looked at.
        if (ri + 24 < nRows && rows[ri + 24])
            prefetch(&rows[ri + 24]->BarList());
        if (ri + 12 < nRows && rows[ri + 12] && !rows[ri + 12]->BarList().empty())
            prefetch(rows[ri + 12]->BarList().data());
        if (ri + 6 < nRows && rows[ri + 6] && !rows[ri + 6]->BarList().empty())
            prefetch(rows[ri + 6]->BarList().front());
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
    const std::size_t n = size();

    bar.assign(n, TBar{});
    flags.assign(n, kStarting | kEnding);
    {
        // The bars one after the other, mostly about nearby dates.
        TPMXEffectiveRun run(*calendar);
        for (std::size_t i = 0; i < n; ++i) {
            // Each bar waits on memory: ask for the fields of the bars ahead.
            if (i + 8 < n) {
                const TPMXTaskBar *ahead = bars[i + 8];
                prefetch(ahead);
                prefetch(&ahead->FstartDate);
                prefetch(&ahead->FCriticalElement);
                prefetch(&ahead->FEffectiveDuration);
            }
            TPMXTaskBar *b = bars[i];
            if (typeid(*b) == typeid(TPMXTaskBar))
                flags[i] |= kPlain;
            else
                reusable = false;
            b->setESTime(0.0);
            b->setLFTime(0.0);
            readBar(i, run);
        }
    }
    findSpan();

    // Connections name their bars by address; a bar met twice is found
    // where it was met first.
    boost::unordered_flat_map<const void *, int> indexOf;
    indexOf.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!indexOf.emplace(bars[i], int(i)).second)
            reusable = false;
    auto find = [&](const void *b) {
        const auto it = indexOf.find(b);
        return it == indexOf.end() ? -1 : it->second;
    };

    pairs.clear();
    others.clear();
    static const std::vector<TPMXBarConnection *> none;
    const std::vector<TPMXBarConnection *> &list = connections ? *connections : none;
    // A pair keeps its connection's place in 30 bits.
    if (list.size() >= (std::size_t(1) << 30))
        reusable = false;
    const std::size_t m = list.size();
    // The connections between two bars of the walk, as pairs, in list order.
    std::vector<TPMXCriticalPair> &listed = candidates;
    listed.clear();
    for (std::size_t ci = 0; ci < m; ++ci) {
        if (ci + 8 < m && list[ci + 8])
            prefetch(&list[ci + 8]->barFrom);
        const TPMXBarConnection *c = list[ci];
        const int j = c && c->barFrom && c->barTo ? find(c->barFrom) : -1;
        const int k = j >= 0 ? find(c->barTo) : -1;
        if (k < 0)
            continue;
        TPMXCriticalPair p;
        p.from = j;
        p.to = k;
        p.distance = c->minDistance();
        p.entry = std::uint32_t(ci);
        p.originStart = c->getOriginType();
        p.targetStart = c->getTargetType();
        listed.push_back(p);
    }
    // Grouped by origin, each origin's in list order: the first of a
    // group's connections to a target is the one that counts.
    std::vector<int> groupFirst;
    groupBy(
        listed.size(), n, [&](std::size_t q) { return listed[q].from; }, groupFirst, byOrigin);
    seenBy.assign(n, -1);
    std::vector<char> counted(m, 0);
    TPMXEffectiveRun run(*calendar);
    // An end that a connection reads is what the bar answers for it, which
    // the bar then keeps (the run puts it into the bar when it stores its
    // results).
    auto endOf = [&](int i) {
        TBar &r = bar[size_t(i)];
        std::uint8_t &f = flags[size_t(i)];
        if (!(f & kNeedsEnd)) {
            f |= kNeedsEnd;
            if (!(f & kPlain)) {
                r.end = bars[size_t(i)]->getEndDate();
            } else if (r.end == 0) {
                // A plain bar derives its end as its effective end.
                r.end = r.effectiveEnd;
                f |= kKeepEnd;
            }
        }
        return r.end;
    };
    auto startOf = [&](int i) {
        return (flags[size_t(i)] & kPlain) ? bar[size_t(i)].start : bars[size_t(i)]->getStartDate();
    };
    fromFirst.assign(n + 1, 0);
    pairs.reserve(listed.size());
    for (std::size_t j = 0; j < n; ++j) {
        for (int g = groupFirst[j]; g < groupFirst[j + 1]; ++g) {
            const TPMXCriticalPair &p = listed[std::size_t(byOrigin[std::size_t(g)])];
            const int k = p.to;
            if (seenBy[size_t(k)] == int(j))
                continue;
            seenBy[size_t(k)] = int(j);
            counted[p.entry] = 1;
            TDateTime m1;
            TDateTime m2;
            if (p.originStart) {
                m1 = startOf(int(j));
            } else {
                m1 = endOf(int(j));
                flags[j] &= std::uint8_t(~kEnding);
            }
            if (p.targetStart) {
                m2 = startOf(k);
                flags[size_t(k)] &= std::uint8_t(~kStarting);
            } else {
                m2 = endOf(k);
            }
            if (p.originStart && !p.targetStart && int(j) == k)
                flags[j] |= kSelfEdge;
            double &connMin = bar[j].connMin;
            connMin = std::min(connMin, double(run.diff(m1, m2)) - double(p.distance));
            pairs.push_back(p);
        }
        fromFirst[j + 1] = int(pairs.size());
    }
    for (std::size_t ci = 0; ci < m; ++ci) {
        if (counted[ci])
            continue;
        const TPMXBarConnection *c = list[ci];
        others.push_back({ci, c ? c->barFrom : nullptr, c ? c->barTo : nullptr});
    }
    setUpPairs(*this);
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
