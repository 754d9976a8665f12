// Tree lookups and reorders on trees of 100 and 100,000 rows (groups of 10):
// the row of an index, the row under a height, one drawing of a screen of
// rows scrolled to the middle, renumbering, and a sort up, down and back
// with the chart rows following. Lookups must cost the same for both sizes;
// the reorders are linear (sort: n log n).
//
// Run: bench_pmxTreeNode [lookups]   (default 200000)

#include "Canvas.h"
#include "pmxCanvasVC.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeCell.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "ProgramStart.h"

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace tarveno;

namespace {

using Clock = std::chrono::steady_clock;

// Counts on a steady clock, so a change of the system time during a run can't distort a figure.
double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A document with fixed geometry, just enough for the tree nodes and the chart table to work
// without a loaded plan. The table is a member whose parent is this object, so both live and die
// together. Getters that return nullptr stand for parts this bench doesn't set up.
class BenchDoc : public TPMXDocumentSetup {
public:
    BenchDoc() { table.setParent(this); table.loadDefaults(); }
    int scaleStartY(const TPMXGanttObject *) override { return 0; }
    int scaleStartUnderY(const TPMXGanttObject *) override { return 0; }
    bool getTimeScaleUnder() override { return false; }
    int getColStartX(int) override { return 300; }
    int getTreeCellWidth(int) override { return 100; }
    int getVerticalResizePaneSize() override { return 15; }
    int getTreeWidth() override { return 300; }
    void setTreeStartX(int) override {}
    int getTreeStartX() override { return 0; }
    TDateTime getStartDate() override { return 41701.0; }
    void setStartDate(const TDateTime &) override {}
    TDateTime getEndDate() override { return 41731.0; }
    void setEndDate(const TDateTime &) override {}
    int GetTableStartY() override { return 40; }
    int getDocStartX() override { return 0; }
    void setDocStartX(const int &) override {}
    TPMXGanttObject *getImageBarSettings() override { return nullptr; }
    TPMXGanttObject *getTextBarSettings() override { return nullptr; }
    TPMXGanttObject *getHintTextSettings() override { return nullptr; }
    void setHintTextSettings(TPMXGanttObject *) override {}
    TPMXLegend *GetLegend() override { return nullptr; }
    TPMXGanttTable *GetTable() override { return &table; }
    TPMXTreeGrid *GetTree() override { return nullptr; }
    TPMXDocumentCalendar *getCalendar() override { return nullptr; }
    TPMXTaskBarSettings *GetTaskBarSettings() override { return nullptr; }
    TPMXTextHaloSettings *GetTextHaloSettings() override { return nullptr; }
    TPMXProgressBarSettings *GetProgressBarSettings() override { return nullptr; }
    TPMXConnectionSettings *GetConnectionSettings() override { return nullptr; }
    const IPMXRowBlockedDays *rowBlockedDays() override { return &table; }
    TPMXGanttTable table;
};

class KeyCell : public TPMXTreeCell {
public:
    // The cast is unchecked: each cell compared in a sorted column must be a KeyCell. Plan keeps
    // to this by putting only KeyCells in column 0.
    bool lessThan(TPMXTreeCell *c) override { return key < static_cast<KeyCell *>(c)->key; }
    int key = 0;
};

// Members are destroyed in reverse order, so the store goes before doc, which is the root's
// parent. Keep doc declared first.
struct Plan {
    explicit Plan(int rows)
    {
        root = store.make<TPMXTreeNode>(nullptr);
        root->setParent(&doc);
        // The fixed seed gives the same keys in each run, so sort times can be compared between
        // runs.
        std::mt19937 rng(7);
        TPMXTreeNode *group = nullptr;
        for (int i = 0; i < rows; ++i) {
            auto *row = store.make<TPMXTreeRow>(nullptr, nullptr, nullptr);
            auto *cell = store.make<KeyCell>();
            // Keys run from 0 to 999, so the 10,000 groups of the large tree must contain equal
            // keys.
            cell->key = int(rng() % 1000);
            row->insertCell(0, cell);
            auto *node = store.make<TPMXTreeNode>(row);
            // Rows 0, 10, 20 and so on become groups, and the nine after each become its children.
            // Row 0 sets group before the other branch first uses it.
            if (i % 10 == 0) {
                root->addChild(node, -1);
                group = node;
            } else {
                group->addChild(node, -1);
            }
            TPMXGanttRow *g = doc.table.MakeBlankRow();
            // The height lookups rely on this 20 when they work out the total height.
            g->setHeight(20);
            doc.table.addRow(g);
        }
        root->setIndexes(0);
    }
    BenchDoc doc;
    TPMXObjectStore store;
    TPMXTreeNode *root = nullptr;
};

void lookups(int rows, int count)
{
    Plan p(rows);
    // Volatile, so that the compiler can't drop lookups whose results are otherwise unused.
    volatile long sink = 0;
    auto t0 = Clock::now();
    // The stride shares no factor with 100 or 100,000, so the loop visits every row before
    // repeating one, in scattered order: for 100 rows 0, 19, 38, 57.
    for (int i = 0; i < count; ++i)
        sink = sink + p.root->getRow((i * 7919) % rows)->rowIndex();
    // Milliseconds times 1e6 are nanoseconds; the share per lookup includes the loop's own cost.
    const double byIndex = msSince(t0) * 1e6 / count;
    t0 = Clock::now();
    const int height = rows * 20;
    // Heights run from 1 to rows * 20. With 100 rows, i = 1 asks for 1 + 7919 % 2000 = 1920.
    for (int i = 0; i < count; ++i)
        if (TPMXTreeRow *r = p.root->findRow(1 + (i * 7919) % height))
            sink = sink + r->rowIndex();
    const double byY = msSince(t0) * 1e6 / count;
    std::printf("lookups   rows %7d: %8.1f ns by index, %8.1f ns by height\n", rows, byIndex, byY);
}

void drawing(int rows)
{
    Plan p(rows);
    p.doc.table.SetScrolledLines(rows / 2);
    QImage img(600, 800, QImage::Format_RGB32);
    TCanvas canvas(&img);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect{0, 0, 600, 800});
    const int n = 50;
    // No drawing is done before the clock starts, so whatever only the first one has to do is
    // spread over the 50.
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i)
        p.root->getDrawer(vtGanttGraph)->Draw(vc);
    std::printf("drawing   rows %7d: %8.2f ms per screen (scrolled to the middle)\n", rows, msSince(t0) / n);
}

void reorders(int rows)
{
    Plan p(rows);
    auto t0 = Clock::now();
    // The constructor has already numbered this tree, so this times numbering it again with its
    // order unchanged.
    p.root->setIndexes(0);
    const double renumber = msSince(t0);
    // Must come before the sorts, since restoreOrder goes back to the order saved here; it is left
    // out of both times.
    p.root->saveOrder();
    t0 = Clock::now();
    p.root->sort(0, 1);
    p.root->sort(0, 2);
    p.root->restoreOrder();
    // One total for both sorts and the restore, not the time of a single sort.
    const double sort = msSince(t0);
    std::printf("reorders  rows %7d: %8.2f ms renumber, %8.2f ms sort up, down and back\n", rows, renumber, sort);
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    // Each call builds its own Plan outside the timed part, so no scrolling or sorting carries
    // over to the next measurement.
    for (int rows : {100, 100000})
        lookups(rows, count);
    for (int rows : {100, 100000})
        drawing(rows);
    for (int rows : {100, 100000})
        reorders(rows);
    return 0;
}
