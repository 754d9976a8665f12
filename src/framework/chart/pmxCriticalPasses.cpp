#include "pmxCriticalPasses.h"

#include "PageMapping.h"
#include "pmxCriticalGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace tarveno;

namespace {

constexpr double NoPath = TPMXCriticalGraph::kNoPath;
constexpr std::uint8_t kStarting = TPMXCriticalGraph::kStarting;
constexpr std::uint8_t kEnding = TPMXCriticalGraph::kEnding;

// The longest paths before a pass: none to any node, but the start of
// every starting bar (forward) or the end of every ending bar (backward).
void startPaths(TPMXCriticalGraph &graph)
{
    const std::size_t n = graph.size();
    AssignMapped(graph.distF, 2 * n, NoPath);
    for (std::size_t i = 0; i < n; ++i)
        if (graph.flags[i] & kStarting)
            graph.distF[2 * i] = 0.0;
}

void endPaths(TPMXCriticalGraph &graph)
{
    const std::size_t n = graph.size();
    AssignMapped(graph.distB, 2 * n, NoPath);
    for (std::size_t i = 0; i < n; ++i)
        if (graph.flags[i] & kEnding)
            graph.distB[2 * i + 1] = 0.0;
}

// Each node's place in `order`, a topological order of every node, into
// graph.topo.
template <class Order>
void placeInOrder(TPMXCriticalGraph &graph, const Order &order)
{
    ReserveMapped(graph.topo, order.size());
    graph.topo.resize(order.size());
    for (std::size_t p = 0; p < order.size(); ++p)
        graph.topo[std::size_t(order[p])] = int(p);
}

// The exhaustive passes: depth first from every starting bar's start along
// the edges (findESTimes) and from every ending bar's end against them
// (findLFTimes). A node on the current path is not entered again; only the
// times are remembered between visits, each with a flag that it was set (a
// lead can make a time negative, so 0 cannot stand for "not set").
// Iterative, so that long chains do not exhaust the stack.
void findTimesStepwise(TPMXCriticalGraph &graph, const TPMXCriticalAdjacency &out, const TPMXCriticalAdjacency &in)
{
    const int nodes = 2 * int(graph.size());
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
        if (graph.flags[size_t(i)] & kStarting)
            pass(2 * i, true);
    for (int j = 0; j < n; ++j)
        if (graph.flags[size_t(j)] & kEnding)
            pass(2 * j + 1, false);
    // Kept where ES() and LF() read them.
    graph.distF.assign(size_t(nodes), NoPath);
    graph.distB.assign(size_t(nodes), NoPath);
    for (int i = 0; i < n; ++i) {
        graph.distF[size_t(2 * i)] = ES[size_t(i)];
        graph.distB[size_t(2 * i + 1)] = -LF[size_t(i)];
    }
}

// The passes in topological order over the edges as the graph holds them
// (TPMXCriticalGraph::outEdges, inEdges), without building lists of them:
// the topological order is found and the forward pass made in one sweep,
// since a node leaves the queue only after every edge into it was taken.
// False, with nothing kept, when the graph has a cycle.
bool findTimesInPlace(TPMXCriticalGraph &graph)
{
    const int nodes = 2 * int(graph.size());
    const int n = nodes / 2;
    // The count of edges into each node not yet taken; once every node has
    // left the queue, the same table takes the topological order (it is
    // the graph's, so that a later run finds its room taken). A cycle
    // leaves it as counts, which nothing reads then.
    std::vector<int> &indegree = graph.topo;
    AssignMapped(indegree, size_t(nodes), 0);
    for (int i = 0; i < n; ++i)
        indegree[size_t(2 * i + 1)] = 1;  // the bar's own edge, or the connection in its place
    for (const TPMXCriticalPair &p : graph.pairs)
        if (!(p.from == p.to && p.originStart && !p.targetStart))
            ++indegree[size_t(p.targetStart ? 2 * p.to : 2 * p.to + 1)];
    startPaths(graph);
    std::vector<double> &distF = graph.distF;
    std::vector<int, TMappedAllocator<int>> order;
    order.reserve(size_t(nodes));
    // A node is taken as soon as its last edge in was: the order follows
    // the chains of the plan, which mostly run from a bar to the next, and
    // so reads the tables about in their own order instead of striding
    // across them chain by chain. A node taken is marked -1.
    std::vector<int> &ready = graph.heap;
    ready.clear();
    for (int root = 0; root < nodes; ++root) {
        if (indegree[size_t(root)] != 0)
            continue;
        indegree[size_t(root)] = -1;
        ready.push_back(root);
        while (!ready.empty()) {
            const int u = ready.back();
            ready.pop_back();
            order.push_back(u);
            const double du = distF[size_t(u)];
            graph.outEdges(u, [&](int v, double w) {
                if (du != NoPath)
                    distF[size_t(v)] = std::max(distF[size_t(v)], du + w);
                if (--indegree[size_t(v)] == 0) {
                    indegree[size_t(v)] = -1;
                    ready.push_back(v);
                }
            });
        }
    }
    if (int(order.size()) != nodes)
        return false;
    placeInOrder(graph, order);

    endPaths(graph);
    std::vector<double> &distB = graph.distB;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int v = *it;
        const double dv = distB[size_t(v)];
        if (dv == NoPath)
            continue;
        graph.inEdges(v, [&](int u, double w) { distB[size_t(u)] = std::max(distB[size_t(u)], dv + w); });
    }
    return true;
}

} // namespace

namespace pmxCriticalPasses {

void findTimes(TPMXCriticalGraph &graph)
{
    const int nodes = 2 * int(graph.size());
    const int n = nodes / 2;
    graph.acyclic = true;
    // The longest paths do not depend on the order in which the edges are
    // taken while every weight is finite (no sum is then NaN): the edges
    // are taken from the pairs as they lie. Otherwise, and for the
    // depth-first passes, whose results depend on it, in node order.
    bool finite = !graph.stepwise;
    for (int i = 0; i < n && finite; ++i)
        finite = std::isfinite(graph.weight(size_t(i)));
    if (finite && findTimesInPlace(graph))
        return;
    TPMXCriticalAdjacency out;
    TPMXCriticalAdjacency in;
    graph.buildAdjacency(out, in);
    if (graph.stepwise) {
        findTimesStepwise(graph, out, in);
        return;
    }
    std::vector<int, TMappedAllocator<int>> indegree(size_t(nodes), 0);
    for (int u = 0; u < nodes; ++u)
        for (const TPMXCriticalEdge &e : out.of(u))
            ++indegree[size_t(e.to)];
    std::vector<int, TMappedAllocator<int>> order;
    order.reserve(size_t(nodes));
    for (int u = 0; u < nodes; ++u)
        if (indegree[size_t(u)] == 0)
            order.push_back(u);
    for (size_t head = 0; head < order.size(); ++head)
        for (const TPMXCriticalEdge &e : out.of(order[head]))
            if (--indegree[size_t(e.to)] == 0)
                order.push_back(e.to);
    if (int(order.size()) != nodes) {
        graph.acyclic = false;
        findTimesStepwise(graph, out, in);
        return;
    }
    placeInOrder(graph, order);

    startPaths(graph);
    std::vector<double> &distF = graph.distF;
    for (int u : order) {
        if (distF[size_t(u)] == NoPath)
            continue;
        for (const TPMXCriticalEdge &e : out.of(u))
            distF[size_t(e.to)] = std::max(distF[size_t(e.to)], distF[size_t(u)] + e.weight);
    }

    endPaths(graph);
    std::vector<double> &distB = graph.distB;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int v = *it;
        if (distB[size_t(v)] == NoPath)
            continue;
        for (const TPMXCriticalEdge &e : in.of(v))
            distB[size_t(e.to)] = std::max(distB[size_t(e.to)], distB[size_t(v)] + e.weight);
    }
}

void propagateTimes(TPMXCriticalGraph &graph)
{
    const std::size_t nodes = 2 * graph.size();
    graph.queued.assign(nodes, 0);
    std::vector<int> &heap = graph.heap;
    for (const bool forward : {true, false}) {
        // A heap of nodes whose path may have moved, the first in the
        // pass's order on top.
        const auto after = [&](int a, int b) {
            const int ta = graph.topo[size_t(a)], tb = graph.topo[size_t(b)];
            return forward ? ta > tb : ta < tb;
        };
        const auto push = [&](int v, double) {
            if (graph.queued[size_t(v)])
                return;
            graph.queued[size_t(v)] = 1;
            heap.push_back(v);
            std::push_heap(heap.begin(), heap.end(), after);
        };
        heap.clear();
        for (int c : graph.weightChanged)
            push(forward ? 2 * c + 1 : 2 * c, 0.0);
        std::vector<double> &dist = forward ? graph.distF : graph.distB;
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), after);
            const int v = heap.back();
            heap.pop_back();
            graph.queued[size_t(v)] = 0;
            const bool root = forward ? v % 2 == 0 && (graph.flags[size_t(v / 2)] & kStarting)
                                      : v % 2 == 1 && (graph.flags[size_t(v / 2)] & kEnding);
            double d = root ? 0.0 : NoPath;
            const auto take = [&](int u, double w) {
                if (dist[size_t(u)] != NoPath)
                    d = std::max(d, dist[size_t(u)] + w);
            };
            if (forward)
                graph.inEdges(v, take);
            else
                graph.outEdges(v, take);
            if (TPMXCriticalGraph::sameValue(d, dist[size_t(v)]))
                continue;
            dist[size_t(v)] = d;
            if (forward && v % 2 == 0)
                graph.esChanged.push_back(v / 2);
            if (!forward && v % 2 == 1)
                graph.lfChanged.push_back(v / 2);
            if (forward)
                graph.outEdges(v, push);
            else
                graph.inEdges(v, push);
        }
    }
}

} // namespace pmxCriticalPasses
