// Table geometry and PERT placement at plan sizes of 100 and 100,000 rows:
// row start and row-at-y lookups after a height change (cumulative offsets
// kept in place), and FindEmptyPertPlace over 1,000 .. 100,000 nodes packed
// from the origin (the search must stay near linear). Placement reports the
// first search after the nodes were set, the same search again, the median
// of 20 rounds of "a new row with a node at the place found, then a search"
// (a user adding nodes one by one), of 20 rounds of "one node of the block
// moved to the place found, then a search", and of 5 searches after the
// rows were put in a new order (which makes the table read every row
// again). Last, loading a stored table of 10,000 and of 100,000 rows that
// are all in its PERT z-order, against the same table without a z-order
// (the best of three each; the reader of the z-order must stay linear, so
// that the ratio is about the same at either size).
//
// Run: bench_pmxGanttTable [lookups]   (default 200000)

#include "IniFile.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"
#include "pmxPlanKinds.h"
#include "ProgramStart.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tarveno;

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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
    TPoint p = t.FindEmptyPertPlace();
    const double first = msSince(t0);
    const TPoint firstPlace = p;
    const auto t1 = Clock::now();
    t.FindEmptyPertPlace();
    const double again = msSince(t1);

    std::vector<double> added;
    for (int k = 0; k < 20; ++k) {
        const auto t2 = Clock::now();
        TPMXGanttRow *row = t.MakeBlankRow();
        t.addRow(row);
        owned.push_back(std::make_unique<Node>(p.X, p.Y, s));
        row->setPertNode(owned.back().get());
        p = t.FindEmptyPertPlace();
        added.push_back(msSince(t2));
    }
    std::vector<double> moved;
    for (int k = 0; k < 20; ++k) {
        Node *n = owned[std::size_t(k * 7919) % std::size_t(nodes)].get();
        const auto t2 = Clock::now();
        n->setX(p.X);
        n->setY(p.Y);
        p = t.FindEmptyPertPlace();
        moved.push_back(msSince(t2));
    }
    std::vector<double> reordered;
    for (int k = 0; k < 5; ++k) {
        std::vector<TPMXGanttRow *> order = t.getOrder();
        std::swap(order.front(), order.back());
        t.applyOrder(order);
        const auto t2 = Clock::now();
        t.FindEmptyPertPlace();
        reordered.push_back(msSince(t2));
    }
    std::printf("placement nodes %7d: first %8.3f ms (place %d,%d), again %8.4f ms, node added %8.4f ms, "
                "node moved %8.4f ms, all rows read again (new order) %8.3f ms\n",
                nodes, first, firstPlace.X, firstPlace.Y, again, median(added), median(moved), median(reordered));
}

// Loads a stored table whose rows are all in its z-order, the last first,
// or none; the time in ms.
double tableLoad(int rows, bool zOrder)
{
    QByteArray text = "[t]\nTypeID=Gantt Table\nrows#count=" + QByteArray::number(rows) + "\n";
    for (int i = 0; i < rows; ++i)
        text += "rows#" + QByteArray::number(i) + "=r" + QByteArray::number(i) + "\n";
    const int inZOrder = zOrder ? rows : 0;
    text += "rowszorder#count=" + QByteArray::number(inZOrder) + "\n";
    for (int i = 0; i < inZOrder; ++i)
        text += "rowszorder#" + QByteArray::number(i) + "=r" + QByteArray::number(rows - 1 - i) + "\n";
    for (int i = 0; i < rows; ++i)
        text += "[r" + QByteArray::number(i) + "]\ntypeID=Gantt Row\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return 0.0;
    f.close();
    TPMXINIFIle ini(path);
    TPMXEntityFactory factory{pmxPlanKinds()};
    const auto t0 = Clock::now();
    auto *t = dynamic_cast<TPMXGanttTable *>(factory.loadObject(QStringLiteral("t"), ini, nullptr));
    const double ms = msSince(t0);
    if (!t || t->rowsZOrder().size() != std::size_t(inZOrder))
        std::printf("the table did not load as written\n");
    return ms;
}

// The best of three loads of each kind.
void zOrderLoad(int rows)
{
    double without = 1e300, with = 1e300;
    for (int k = 0; k < 3; ++k) {
        without = std::min(without, tableLoad(rows, false));
        with = std::min(with, tableLoad(rows, true));
    }
    std::printf("table load rows %7d: %8.1f ms, all in z-order %8.1f ms (%.2f x)\n", rows, without, with,
                with / std::max(without, 0.001));
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    QCoreApplication app(argc, argv);
    const int lookups = argc > 1 ? std::atoi(argv[1]) : 200000;
    geometry(100, lookups);
    geometry(100000, lookups);
    placement(1000);
    placement(10000);
    placement(100000);
    zOrderLoad(10000);
    zOrderLoad(100000);
    return 0;
}
