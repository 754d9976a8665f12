#pragma once
// A critical-path run taken up from the last one (pmxCriticalPath.h,
// FOLLOWING CHANGES): with the graph that run left, it finds what changed
// in the plan since and works out again only what that can move.

#include <vector>

class TPMXBarConnection;
class TPMXGanttTable;
class TPMXTaskBar;
struct TPMXCriticalGraph;

namespace pmxCriticalChanges {

// The results of a whole run of `table`'s plan, in its bars, its
// connections, `graph` and the two lists, taken from the last run that
// `graph` describes. False when the plan's shape (its rows' task bars, its
// connections, its calendar) differs from that run's, or that run cannot
// be trusted: a whole run must follow then, which sets every result anew.
bool follow(TPMXCriticalGraph &graph, TPMXGanttTable *table, bool stepwise, std::vector<TPMXTaskBar *> &criticalBars,
            std::vector<TPMXBarConnection *> &criticalConnections);

} // namespace pmxCriticalChanges
