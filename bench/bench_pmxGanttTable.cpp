// Table geometry and PERT placement at plan sizes of 100 and 100,000 rows:
// row start and row-at-y lookups after a height change (cumulative offsets
// kept in place), and FindEmptyPertPlace over 1,000 .. 100,000 nodes packed
// from the origin (the search must stay near linear).
//
// Run: bench_pmxGanttTable [lookups]   (default 200000)

#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Table {
    explicit Table(int rows)
    {
        t.loadDefaults();
        for (int i = 0; i < rows; ++i)
            t.addRow(t.MakeBlankRow());
    }
    TPMXGanttTable t;
};

void geometry(int rows, int lookups)
{
    Table tab(rows);
    TPMXGanttTable &t = tab.t;
    t.SetScrolledLines(rows / 2);
    volatile long sink = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < lookups; ++i) {
        t.getRow(i % rows)->setHeight(20 + i % 30);
        sink = sink + t.getRowStartY(rows / 2 + 40) + t.rowAtY(400) + t.getVisibleRowStartY(i % rows);
    }
    const double ms = msSince(t0);
    std::printf("geometry  rows %7d: %8.1f ns per height change + 3 lookups\n", rows, ms * 1e6 / lookups);
}

// PERT node settings of 200 x 100.
struct NodeSettings : TPMXPertBarSettings {
    NodeSettings()
    {
        setWidth(200);
        setHeight(100);
    }
};

struct Node : TPMXPertBar {
    Node(int x, int y, const NodeSettings &s) : TPMXPertBar(x, y, &s) {}
};

void placement(int nodes)
{
    NodeSettings s;
    Table tab(nodes);
    TPMXGanttTable &t = tab.t;
    t.setDefaultPertBarSettings(&s);
    // Cells of 280 x 175 filled row by row in a square block of the nodes.
    int side = 1;
    while (side * side < nodes)
        ++side;
    std::vector<std::unique_ptr<Node>> owned;
    for (int i = 0; i < nodes; ++i) {
        owned.push_back(std::make_unique<Node>((i % side) * 280 + 40, (i / side) * 175 + 37, s));
        t.getRow(i)->setPertNode(owned.back().get());
    }
    const auto t0 = Clock::now();
    const TPoint p = t.FindEmptyPertPlace();
    const double first = msSince(t0);
    const auto t1 = Clock::now();
    t.FindEmptyPertPlace();
    std::printf("placement nodes %7d: %8.3f ms for one search (place %d,%d), again %.3f ms\n", nodes, first, p.X, p.Y, msSince(t1));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lookups = argc > 1 ? std::atoi(argv[1]) : 200000;
    geometry(100, lookups);
    geometry(100000, lookups);
    placement(1000);
    placement(10000);
    placement(100000);
    return 0;
}
