// Tree grid on a flat and a nested tree of many rows: lookups by index, the
// row under a point, rebuilding the indicator pane and drawing one screen.
// Drawing and the pane should cost the same for 100 rows as for 100,000;
// lookups should not grow with the row count.
//
//   bench_treegrid [rows]     (default 100000)

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "Canvas.h"
#include "pmxCanvasVC.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
#include "ProgramStart.h"

using namespace tarveno;

namespace {

// Times a tree grid built in memory and prints one line per run. BenchDocument stands in for the
// chart document: it answers the tree and table with fixed geometry and with pointers to the two,
// and nullptr for the settings it has no use for. Plan builds document, table, tree and nodes, and
// run then measures lookups, drawing and hit tests on that one plan. main repeats this for a small
// and a big row count, flat and then nested, so lines of the same shape can be compared.
class BenchDocument : public TPMXDocumentSetup {
public:
    int scaleStartY(const TPMXGanttObject *) override { return 0; }
    int scaleStartUnderY(const TPMXGanttObject *) override { return 0; }
    bool getTimeScaleUnder() override { return false; }
    int getColStartX(int) override { return tree ? tree->width() : 0; }
    int getTreeCellWidth(int index) override { return tree ? tree->getCellWidth(index) : 0; }
    int getVerticalResizePaneSize() override { return 15; }
    int getTreeWidth() override { return tree ? tree->width() : 0; }
    void setTreeStartX(int) override {}
    int getTreeStartX() override { return 0; }
    TDateTime getStartDate() override { return 41701.0; }
    void setStartDate(const TDateTime &) override {}
    TDateTime getEndDate() override { return 41730.0; }
    void setEndDate(const TDateTime &) override {}
    int GetTableStartY() override { return 40; }
    int getDocStartX() override { return 0; }
    void setDocStartX(const int &) override {}
    TPMXGanttObject *getImageBarSettings() override { return nullptr; }
    TPMXGanttObject *getTextBarSettings() override { return nullptr; }
    TPMXGanttObject *getHintTextSettings() override { return nullptr; }
    void setHintTextSettings(TPMXGanttObject *) override {}
    TPMXLegend *GetLegend() override { return nullptr; }
    TPMXGanttTable *GetTable() override { return table; }
    TPMXTreeGrid *GetTree() override { return tree; }
    TPMXDocumentCalendar *getCalendar() override { return nullptr; }
    TPMXTaskBarSettings *GetTaskBarSettings() override { return nullptr; }
    TPMXTextHaloSettings *GetTextHaloSettings() override { return nullptr; }
    TPMXProgressBarSettings *GetProgressBarSettings() override { return nullptr; }
    TPMXConnectionSettings *GetConnectionSettings() override { return nullptr; }
    const IPMXRowBlockedDays *rowBlockedDays() override { return table; }

    // Not owned: Plan sets both after it has passed the document to setParent, so until then the
    // getters that read the tree answer 0.
    TPMXGanttTable *table = nullptr;
    TPMXTreeGrid *tree = nullptr;
};

// One complete plan of the given size. The raw pointers are borrowed from the store and are valid
// only as long as the Plan.
struct Plan {
    // `nested`: groups of ten children under every tenth row.
    Plan(int rows, bool nested)
    {
        doc = std::make_unique<BenchDocument>();
        table = store.make<TPMXGanttTable>();
        table->loadDefaults();
        table->setParent(doc.get());
        doc->table = table;
        tree = store.make<TPMXTreeGrid>();
        tree->setParent(doc.get());
        doc->tree = tree;
        tree->setWidth(400);
        header = store.make<TPMXTreeHeader>();
        tree->setHeader(header);
        auto *colSettings = store.make<TPMXTreeColSettings>();
        colSettings->setWidth(200);
        auto *column = store.make<TPMXTreeHeaderCell>();
        column->setSettings(colSettings);
        column->setTitle("Task");
        column->setFontName("Arial");
        column->setFontSize(10);
        column->SetDataType(store.make<TPMXTreeCellType>());
        // The column goes in before the loop, because the rows are built on this header and their
        // cell 0 is written at once.
        header->insertHeaderCell(0, column);
        auto *rowSettings = store.make<TPMXTreeRowSettings>();
        TFont f;
        f.Name = "Arial";
        f.SetSize(10);
        rowSettings->setFont(f);
        rowSettings->setColor(0xEFDAC5);
        tree->setDefaultRowSettings(rowSettings);
        tree->setDefaultColSettings(colSettings);
        auto *pane = store.make<TPMXTreeRowsResizePane>();
        pane->setSize(15);
        tree->setRowsResizePane(pane);
        // The root carries no row of its own, so the data rows start with its children.
        root = store.make<TPMXTreeNode>(nullptr);
        tree->setRootNode(root);
        TPMXTreeNode *group = nullptr;
        for (int i = 0; i < rows; ++i) {
            auto *row = store.make<TPMXTreeRow>(header, rowSettings, nullptr);
            row->getCell(0)->SetText(QString("Task %1").arg(i));
            auto *node = store.make<TPMXTreeNode>(row);
            // Nested, row 0 goes under the root and rows 1 to 10 under row 0; row 11 leaves
            // remainder 0 and opens the next group.
            if (nested && i % 11 != 0 && group) {
                group->addChild(node, -1);
            } else {
                root->addChild(node, -1);
                group = node;
            }
            // One table row per tree node, so both sides have the same number of rows.
            table->addRow(table->MakeBlankRow());
        }
        // Run once after the loop, so the build time holds a single pass and not one per row.
        root->setIndexes(0);
        table->rowsChanged();
    }
    ~Plan() = default;

    // Declared first: freed last, after the store (whose elements name it).
    std::unique_ptr<BenchDocument> doc;
    TPMXObjectStore store;
    TPMXGanttTable *table = nullptr;
    TPMXTreeGrid *tree = nullptr;
    TPMXTreeHeader *header = nullptr;
    TPMXTreeNode *root = nullptr;
};

using Clock = std::chrono::steady_clock;

// Mean microseconds per operation since t0; n must not be 0. 200000 lookups in 50 ms give 50000 /
// 200000 = 0.25.
double usSince(Clock::time_point t0, int n)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / n;
}

// Needs rows of at least 1, or the range 0 to rows - 1 would be invalid.
void run(int rows, bool nested)
{
    const auto tb = Clock::now();
    Plan plan(rows, nested);
    const double buildMs = usSince(tb, 1) / 1000.0;
    // A fixed seed, so repeated runs draw the same sequence.
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> pick(0, rows - 1);

    const int lookups = 200000;
    // Collects a value from the lookups and hit tests and is printed at the end, so the compiler
    // cannot drop those loops as unused.
    long sink = 0;
    auto t0 = Clock::now();
    // The time includes drawing the random number, a cost that does not depend on the row count.
    for (int k = 0; k < lookups; ++k)
        sink += plan.tree->getRow(pick(rnd))->rowIndex();
    const double getRowUs = usSince(t0, lookups);

    const int height = plan.table->GetRowsTotalHeight();
    // The upper bound is kept at 1 or more, as the distribution needs a range that is not
    // reversed.
    std::uniform_int_distribution<int> pickY(1, std::max(1, height));
    t0 = Clock::now();
    for (int k = 0; k < lookups; ++k)
        if (TPMXTreeRow *r = plan.tree->findRowAt(pickY(rnd)))
            sink += r->rowIndex();
    const double findRowUs = usSince(t0, lookups);

    QImage image(1200, 800, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 1200, 800));
    TPMXDrawer *drawer = plan.tree->getDrawer(vtGanttGraph);
    const int draws = 20;
    t0 = Clock::now();
    // Anything only the first draw has to prepare is spread over the 20.
    for (int k = 0; k < draws; ++k)
        drawer->Draw(vc);
    const double drawUs = usSince(t0, draws);

    t0 = Clock::now();
    // Points step down from the table's top at 40 and wrap after 700: k = 18 gives 706, k = 19
    // gives 43, so all stay within the 800 pixel image.
    for (int k = 0; k < draws; ++k)
        sink += drawer->locateObject(100, 40 + (k * 37) % 700) != nullptr;
    const double hitUs = usSince(t0, draws);

    std::printf("%7d rows %-6s build %8.1f ms | getRow %6.3f us | findRowAt %6.3f us | draw %9.1f us | "
                "hit %6.1f us   (%ld)\n",
                rows, nested ? "nested" : "flat", buildMs, getRowUs, findRowUs, drawUs, hitUs, sink % 10);
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    // Must precede the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 100, as is a smaller count.
    const int big = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    for (bool nested : {false, true}) {
        run(100, nested);
        run(big, nested);
    }
    return 0;
}
