// The summary-bar refresh that follows every bar change
// (TPMXGanttTable::UpdateSummaryBars) at 100 and 100,000 rows, for a flat
// plan (groups of ten) and a deep one (groups nested `depth` levels, each
// level a group row, a task row and the next level). The refresh must stay
// linear in the rows whatever the depth.
//
// Run: bench_pmxSummaryBar [depth [rows]]   (default 1000 100000)

#include "BenchPlan.h"
#include "pmxSummaryBar.h"
#include "ProgramStart.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void addSummaryBars(TPMXDataSource &ds)
{
    TPMXTreeGrid *tree = ds.Tree();
    TPMXGanttTable *table = ds.Table();
    tree->RootNode()->setIndexes(0);
    table->rowsChanged();
    for (int i = 0; i < table->countRows(); ++i)
        if (TPMXTreeNode *n = tree->findNodeByIndex(i); n && n->hasChildren())
            table->getRow(i)->AddBar(ds.objects().make<TPMXSummaryBar>());
}

// Nested chains of `depth` levels until `rows` rows exist.
void buildDeepPlan(TPMXDataSource &ds, int rows, int depth)
{
    TPMXTreeGrid *tree = ds.Tree();
    TPMXGanttTable *table = ds.Table();
    TPMXObjectStore &store = ds.objects();
    auto addRow = [&](TPMXTreeNode *parent) {
        TPMXTreeRow *row = store.adopt(tree->makeBlankRow());
        auto *node = store.make<TPMXTreeNode>(row);
        parent->addChild(node, parent->GetChildrenCount());
        table->addRow(table->MakeBlankRow());
        return node;
    };
    TPMXTreeNode *parent = tree->RootNode()->GetChild(0);
    int level = 1;
    while (table->countRows() < rows) {
        if (level == depth) {
            parent = addRow(tree->RootNode());
            level = 1;
            continue;
        }
        addRow(parent);
        const int r = table->countRows() - 1;
        table->getRow(r)->AddBar(store.make<TPMXTaskBar>(46023.0 + r % 300, 46024.0 + r % 300, r));
        if (table->countRows() < rows) {
            parent = addRow(parent);
            ++level;
        }
    }
    tree->updateNodes();
}

void run(const char *name, int rows, int depth)
{
    TPMXDataSource ds;
    // Each connection added would refresh the critical path; the refresh
    // measured here does not need it.
    ds.Table()->setAutoUpdateCriticalPath(false);
    const auto b0 = Clock::now();
    if (depth > 0)
        buildDeepPlan(ds, rows, depth);
    else
        buildBenchPlan(ds, rows);
    const double buildMs = msSince(b0);
    addSummaryBars(ds);
    TPMXGanttTable *table = ds.Table();
    const auto f0 = Clock::now();
    table->UpdateSummaryBars();
    std::printf("(built in %.0f ms, first refresh %.1f ms)\n", buildMs, msSince(f0));
    const int repeats = rows > 1000 ? 5 : 500;
    const auto t0 = Clock::now();
    for (int i = 0; i < repeats; ++i)
        table->UpdateSummaryBars();
    const double ms = msSince(t0) / repeats;
    std::printf("%-5s rows %7d: %9.3f ms per refresh (%6.1f ns per row)\n", name, table->countRows(), ms,
                ms * 1e6 / table->countRows());
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int depth = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    run("flat", 100, 0);
    run("flat", rows, 0);
    run("deep", 100, depth);
    run("deep", rows, depth);
    return 0;
}
