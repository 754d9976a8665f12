#pragma once
// The longest paths of a critical-path graph (pmxCriticalGraph.h): forward
// from every starting bar's start (distF) and backward from every ending
// bar's end (distB), in working days.
//
// Without a cycle they are found in topological order, in time linear in
// nodes and edges, and give exactly what the exhaustive depth-first passes
// give: a start node takes the longest way from a starting bar's start (0
// when none reaches it), an end node the longest way to an ending bar's end
// (negated). A graph with a cycle, or a stepwise run, takes those passes,
// whose results depend on the walk order.

struct TPMXCriticalGraph;

namespace pmxCriticalPasses {

// Every path: distF, distB, acyclic and (without a cycle) topo.
void findTimes(TPMXCriticalGraph &graph);
// After the weights of the own edges of the bars in graph.weightChanged
// changed, in an acyclic graph of a run that was not stepwise: the paths
// again, only where they can move. Nodes are taken up in topological order
// (forward) and against it (backward), each from the paths of its
// neighbours, and a node whose path moved passes the change on; each path
// is the largest of the same sums as in findTimes, so it ends with the same
// value. The bars whose ES or LF moved are added to graph.esChanged and
// graph.lfChanged.
void propagateTimes(TPMXCriticalGraph &graph);

} // namespace pmxCriticalPasses
