// The Gantt table: row geometry against a plain reference, scrolling over
// collapsed rows, saved orders and sequences, the focused bar, the PERT grid
// and placement of new nodes, PERT connections, the PERT drawer, and the
// stored form with its exact keys.

#include "pmxBarOperations.h"
#include "pmxGanttTable.h"

#include "IniFile.h"
#include "DocumentSeams.h"
#include "PlanFixture.h"
#include "pmxPlanKinds.h"
#include "pmxTableOperations.h"
#include "RowopsPlan.h"
#include "TaskPlanText.h"
#include "TestFiles.h"
#include "pmxBarConnection.h"
#include "pmxCanvasVC.h"
#include "pmxCommon.h"
#include "pmxDataSource.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxMedia.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"
#include "pmxProgressBar.h"
#include "pmxShadowBars.h"
#include "pmxSummaryBar.h"
#include "RecordingMessageService.h"
#include "pmxTaskBar.h"
#include "pmxUndoRedoStack.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>

// PERT node settings of a given size, and a node at (X, Y) with its own
// copy of settings W x H (the fields repeat what the node holds, for the
// tests' own arithmetic).
class TTablePertSettings : public TPMXPertBarSettings {
public:
    explicit TTablePertSettings(int w = 200, int h = 100) : W(w), H(h)
    {
        setWidth(w);
        setHeight(h);
    }
    const TPMXGanttObject *self() const { return this; }
    int W;
    int H;
};

class TTablePertNode : public TPMXPertBar {
public:
    TTablePertNode(int x, int y, int w, int h)
        : TPMXPertBar(x, y, TTablePertSettings(w, h).self()), X(x), Y(y), W(w), H(h)
    {
    }
    int X, Y, W, H;
};

// A plain bar kind that is not summarizable.
class TTableTestBar : public TPMXGanttBar {
    PMX_CLASS(TTableTestBar)
public:
    using TPMXGanttBar::TPMXGanttBar;
};
PMX_PUBLISHED(TTableTestBar, TPMXGanttBar)

namespace {

constexpr TDateTime kMon = 41701.0;

// The geometry as the rules state it, row by row.
struct Reference {
    const TPMXGanttTable &t;
    std::vector<bool> treeHidden;
    bool hidden(int i) const { return i < int(treeHidden.size()) && treeHidden[std::size_t(i)]; }
    int start() const { return 40; }
    int rowStartY(int row) const
    {
        int y = start();
        for (int i = std::max(t.scrolledLines(), 0); i < row; ++i)
            if (!hidden(i))
                y += t.getRow(i)->GetVisibleHeight();
        return y;
    }
    int visibleRowStartY(int n) const
    {
        int y = start();
        for (int i = 0, seen = 0; i < t.countRows() && seen < n; ++i)
            if (t.getRow(i)->IsVisible()) {
                ++seen;
                if (!hidden(i))
                    y += t.getRow(i)->GetVisibleHeight();
            }
        return y;
    }
    int visibleRowHeight(int n) const
    {
        for (int i = 0, seen = 0; i < t.countRows(); ++i)
            if (t.getRow(i)->IsVisible() && seen++ == n)
                return t.getRow(i)->Height();
        return 0;
    }
    int rowAtY(int y) const
    {
        for (int i = std::max(t.scrolledLines(), 0); i < t.countRows(); ++i) {
            const int h = hidden(i) ? 0 : t.getRow(i)->GetVisibleHeight();
            const int s = rowStartY(i);
            if (h > 0 && y >= s && y < s + h)
                return i;
        }
        return -1;
    }
    int firstAtOrBelow(int y) const
    {
        for (int i = 0; i < t.countRows(); ++i)
            if (rowStartY(i) >= y)
                return i;
        return t.countRows() - 1;
    }
    int firstVisible() const
    {
        for (int i = 0; i < t.countRows(); ++i)
            if (t.getRow(i)->IsVisible())
                return i;
        return -1;
    }
    int lastVisible() const
    {
        for (int i = t.countRows() - 1; i >= 0; --i)
            if (t.getRow(i)->IsVisible())
                return i;
        return -1;
    }
};

void expectGeometryMatches(const TPMXGanttTable &t, const Reference &ref, const std::string &what)
{
    const int n = t.countRows();
    for (int r = 0; r <= n; ++r)
        ASSERT_EQ(t.getRowStartY(r), ref.rowStartY(r)) << what << " row " << r;
    for (int k = 0; k <= n + 1; ++k) {
        ASSERT_EQ(t.getVisibleRowStartY(k), ref.visibleRowStartY(k)) << what << " n " << k;
        ASSERT_EQ(t.getVisibleRowHeight(k), ref.visibleRowHeight(k)) << what << " n " << k;
    }
    const int bottom = ref.rowStartY(n) + 5;
    for (int y = 30; y < bottom; y += 3) {
        ASSERT_EQ(t.rowAtY(y), ref.rowAtY(y)) << what << " y " << y;
        ASSERT_EQ(t.firstRowStartingAtOrBelow(y), ref.firstAtOrBelow(y)) << what << " y " << y;
    }
    ASSERT_EQ(t.GetFirstVisibleRowIndex(), ref.firstVisible()) << what;
    ASSERT_EQ(t.GetLastVisibleRowIndex(), ref.lastVisible()) << what;
    ASSERT_EQ(t.getTableHeight(), ref.rowStartY(n)) << what;
    ASSERT_EQ(t.GetRowsTotalHeight(), ref.rowStartY(n) - ref.rowStartY(0)) << what;
}

} // namespace

TEST(GanttTableGeometry, RowPositionsFollowHeightsScrollingAndHiddenRows)
{
    PlanFixture plan(4, false);
    TPMXGanttTable &t = plan.table();
    Reference ref{t, {}};
    plan.row(1)->setHeight(20);
    plan.row(3)->setHeight(50);
    // 40, 75, 95, 130, 180.
    EXPECT_EQ(t.getRowStartY(0), 40);
    EXPECT_EQ(t.getRowStartY(2), 95);
    EXPECT_EQ(t.getTableHeight(), 180);
    EXPECT_EQ(t.GetRowsTotalHeight(), 140);
    EXPECT_EQ(t.getRowHeight(3), 50);
    EXPECT_EQ(t.getRowHeight(4), 0);
    EXPECT_EQ(t.rowAtY(94), 1);
    EXPECT_EQ(t.rowAtY(95), 2);
    EXPECT_EQ(t.rowAtY(39), -1);
    EXPECT_EQ(t.rowAtY(180), -1);
    expectGeometryMatches(t, ref, "plain");

    // Scrolled to row 2: rows 0 and 1 start at the table start.
    t.SetScrolledLines(2);
    EXPECT_EQ(t.getRowStartY(1), 40);
    EXPECT_EQ(t.getRowStartY(3), 75);
    expectGeometryMatches(t, ref, "scrolled");

    // The tree's header filter hides row 2: it keeps its place, adds no height.
    ref.treeHidden = {false, false, true, false};
    TTestTreeRows tree;
    tree.hidden = [](int i) { return i == 2; };
    plan.doc->treeRowsAnswer = &tree;
    t.rowsChanged();
    EXPECT_EQ(t.getRowStartY(3), 40);
    expectGeometryMatches(t, ref, "tree-hidden");
    plan.doc->treeRowsAnswer = nullptr;
    t.rowsChanged();
    ref.treeHidden.clear();

    // Random height, visibility and order changes and scrolling against the
    // reference (the cumulative offsets are kept up to date in place).
    std::mt19937 rng(7);
    for (int i = 0; i < 16; ++i)
        plan.addRow();
    for (int step = 0; step < 150; ++step) {
        const int n = t.countRows();
        const int r = int(rng() % unsigned(n));
        switch (rng() % 6) {
        case 0: plan.row(r)->setHeight(int(rng() % 60)); break;
        case 1: plan.row(r)->setVisible(!plan.row(r)->visible()); break;
        case 2: plan.row(r)->setCollapsed(!plan.row(r)->Collapsed()); break;
        case 3: t.swapRows(r, int(rng() % unsigned(n))); break;
        case 4: t.SetScrolledLines(int(rng() % unsigned(n + 2)) - 1); break;
        case 5: t.InsertRow(r, t.MakeBlankRow()); break;
        }
        expectGeometryMatches(t, ref, "step " + std::to_string(step));
    }
}

TEST(GanttTableGeometry, ScrollingSkipsCollapsedRows)
{
    PlanFixture plan(5, false);
    TPMXGanttTable &t = plan.table();
    plan.row(2)->setCollapsed(true);
    plan.row(2)->setVisible(true);
    t.SetScrolledLines(3);
    EXPECT_EQ(t.scrolledLines(), 3);
    EXPECT_EQ(t.lastScrolledLines, -1);
    const bool afterDown[] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(plan.row(i)->visible() || i == 2, afterDown[i]) << i;
    EXPECT_TRUE(plan.row(2)->Collapsed());
    // The collapsed row kept its own visible flag (it was not touched).
    plan.row(2)->setCollapsed(false);
    EXPECT_TRUE(plan.row(2)->visible());
    plan.row(2)->setCollapsed(true);

    t.lastScrolledLines = 0;
    t.SetScrolledLines(0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(plan.row(i)->visible() || i == 2) << i;
    EXPECT_EQ(t.scrolledLines(), 0);

    // A value on a collapsed row moves on in the direction of travel.
    t.SetScrolledLines(2);
    EXPECT_EQ(t.scrolledLines(), 3);
    t.SetScrolledLines(2);
    EXPECT_EQ(t.scrolledLines(), 1);

    // Past the end: the last row that is not collapsed.
    PlanFixture small(3, false);
    small.table().SetScrolledLines(5);
    EXPECT_EQ(small.table().scrolledLines(), 2);
    EXPECT_FALSE(small.row(1)->visible());

    // No rows: -1 and nothing else.
    PlanFixture empty(0, false);
    empty.table().SetScrolledLines(3);
    EXPECT_EQ(empty.table().scrolledLines(), -1);
    EXPECT_EQ(empty.table().GetFirstVisibleRowIndex(), -1);
    EXPECT_EQ(empty.table().rowAtY(50), -1);
    EXPECT_EQ(empty.table().getTableHeight(), 40);
}

TEST(GanttTableRows, GetRowPastTheEndLogsAndAnswersNone)
{
    QTemporaryDir dir;
    const QString saved = LogFile;
    LogFile = dir.filePath("log.txt");
    PlanFixture plan(2, false);
    EXPECT_EQ(plan.table().getRow(2), nullptr);
    LogFile = saved;
    QFile f(dir.filePath("log.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll())
                    .contains("stop. List index 2 out of bounds (2) in TPMXGanttTable.getRow"));
}

TEST(GanttTableRows, SequencesAndSavedOrders)
{
    PlanFixture plan(7, false);
    TPMXGanttTable &t = plan.table();
    std::vector<TPMXGanttRow *> r = t.rowList();
    // Ranges 1..2 and 4..6 (given in either order): 0, 4, 5, 6, 3, 1, 2.
    EXPECT_EQ(t.swapSequences(4, 6, 1, 2), 1 + 6 - 2);
    const std::vector<TPMXGanttRow *> want{r[0], r[4], r[5], r[6], r[3], r[1], r[2]};
    EXPECT_EQ(t.rowList(), want);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t.getRow(i)->order(), i);

    t.saveOrder();
    t.swapRows(0, 6);
    EXPECT_EQ(t.getRow(0), r[2]);
    EXPECT_EQ(t.getRow(0)->order(), 6);  // swapRows leaves the order fields
    t.restoreOrder();
    EXPECT_EQ(t.rowList(), want);
    EXPECT_EQ(t.getRow(6)->order(), 6);

    // A saved order that no longer holds the same rows is not restored.
    t.saveOrder();
    t.swapRows(0, 1);
    t.addRow(t.MakeBlankRow());
    const std::vector<TPMXGanttRow *> now = t.rowList();
    t.restoreOrder();
    EXPECT_EQ(t.rowList(), now);

    const std::vector<TPMXGanttRow *> order = t.getOrder();
    for (int i = 0; i < t.countRows(); ++i)
        EXPECT_EQ(order[std::size_t(i)]->PMXTag, i);
    std::vector<TPMXGanttRow *> rev(order.rbegin(), order.rend());
    t.applyOrder(rev);
    EXPECT_EQ(t.getRow(0), order.back());
    EXPECT_EQ(t.getRow(0)->order(), 0);
    EXPECT_THROW(t.applyOrder(r), EPMXTableAssertion);

    EXPECT_EQ(t.takeRow(0), order.back());
    EXPECT_EQ(t.countRows(), 7);
    EXPECT_EQ(t.getRow(0)->order(), 0);
    EXPECT_EQ(t.takeRow(7), nullptr);
    EXPECT_FALSE(t.InsertRow(9, order.back()));
}

TEST(GanttTableBars, FocusRangesAndDates)
{
    PlanFixture plan(3, false);
    TPMXGanttTable &t = plan.table();
    auto *a = plan.put(0, plan.make<TTableTestBar>(kMon, kMon + 2, 0));
    auto *b = plan.put(2, plan.make<TTableTestBar>(kMon + 3, kMon + 5, 2));
    auto *c = plan.put(2, plan.make<TTableTestBar>(kMon + 6, kMon + 9, 2));

    t.setFocusedBar(c);
    EXPECT_EQ(t.getFocusedBar(), c);
    EXPECT_EQ(t.focusedBarRow(), 2);
    EXPECT_EQ(t.focusedBarIndex(), 1);
    EXPECT_TRUE(c->focused());
    a->setFocused(true);  // a stray flag is cleared too
    t.setFocusedBar(b);
    EXPECT_FALSE(c->focused());
    EXPECT_FALSE(a->focused());
    EXPECT_TRUE(b->focused());
    plan.row(2)->RemoveBar(c);
    plan.row(2)->RemoveBar(b);
    EXPECT_EQ(t.getFocusedBar(), nullptr);  // index now outside: both reset
    EXPECT_EQ(t.focusedBarRow(), -1);
    EXPECT_EQ(t.focusedBarIndex(), -1);
    TTableTestBar loose(kMon, kMon + 1, 0);
    EXPECT_THROW(t.setFocusedBar(&loose), EPMXTableAssertion);
    t.setFocusedBar(nullptr);
    EXPECT_EQ(t.getFocusedBar(), nullptr);
    plan.row(2)->AddBar(b);
    plan.row(2)->AddBar(c);

    EXPECT_EQ(t.allBarsIn(1, 9), (std::vector<TPMXGanttBar *>{b, c}));
    EXPECT_TRUE(t.allBarsIn(2, 1).empty());
    EXPECT_EQ(t.barInRange(kMon + 4, kMon + 7, 2, nullptr), b);
    EXPECT_EQ(t.barInRange(kMon + 4, kMon + 7, 2, b), c);
    EXPECT_EQ(t.barInRange(kMon + 5, kMon + 6, 2, nullptr), nullptr);

    EXPECT_EQ(t.CalculateStartDate(), kMon);
    EXPECT_EQ(t.CalculateEndDate(), kMon + 9);
    PlanFixture bare(3, false);
    EXPECT_EQ(bare.table().CalculateStartDate(), 0.0);
    EXPECT_EQ(bare.table().CalculateEndDate(), 0.0);
}

// barInRange asks only the bars that can answer; its answer is the walk's
// over every bar of every row, also for summary bars that still name the
// row they were in before their row moved, shadow and progress bars, and
// after bars and rows changed.
TEST(GanttTable, BarInRangeIsTheWalksAnswer)
{
    PlanFixture plan(12, false);
    TPMXGanttTable &t = plan.table();
    std::mt19937 rng(3);
    std::vector<TPMXGanttBar *> bars;
    auto day = [&] { return kMon + double(rng() % 16) / 2; };
    for (int r = 0; r < t.countRows(); ++r)
        for (int n = int(rng() % 3); n > 0; --n) {
            const TDateTime s = day();
            TPMXGanttBar *b = nullptr;
            switch (rng() % 6) {
            case 0: b = plan.make<TPMXSummaryBar>(); break;
            case 1: b = plan.make<TPMXShadowTaskBar>(s, s + 1, r); break;
            case 2: b = plan.make<TPMXProgressBar>(s, s + 2, r); break;
            default: b = plan.make<TPMXTaskBar>(s, s + 1 + double(rng() % 4) / 2, r); break;
            }
            bars.push_back(plan.put(r, b));
            b->getRow();
        }
    auto walk = [&](TDateTime s, TDateTime e, int row, TPMXGanttBar *exclude) -> TPMXGanttBar * {
        for (int r = 0; r < t.countRows(); ++r)
            for (TPMXGanttBar *b : t.getRow(r)->BarList())
                if (b != exclude && !pmxIsShadowBar(b) && b->overlap(s, e, row, exclude))
                    return b;
        return nullptr;
    };
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"none", [] {}},
        // The summary bars keep the numbers of the rows they were in.
        {"rows swapped", [&] { t.swapRows(int(rng() % 6), 6 + int(rng() % 6)); }},
        {"a bar to another row",
         [&] {
             TPMXGanttBar *b = bars[rng() % bars.size()];
             b->parentRow()->RemoveBar(b);
             t.getRow(int(rng() % t.countRows()))->AddBar(b);
         }},
        {"a row inserted", [&] { t.InsertRow(int(rng() % 12), t.MakeBlankRow()); }},
    };
    for (int step = 0; step < 60; ++step) {
        const auto &[name, change] = changes[std::size_t(step) % changes.size()];
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << name);
        change();
        for (int q = 0; q < 40; ++q) {
            const TDateTime s = day();
            const TDateTime e = s + double(rng() % 6) / 2;
            const int row = int(rng() % (t.countRows() + 2)) - 1;
            TPMXGanttBar *exclude = rng() % 3 == 0 ? nullptr : bars[rng() % bars.size()];
            ASSERT_EQ(t.barInRange(s, e, row, exclude), walk(s, e, row, exclude)) << s << " " << e << " " << row;
        }
    }
}

TEST(GanttTablePert, SnappingAndOrigin)
{
    PlanFixture plan(0, false);
    TPMXGanttTable &t = plan.table();  // grid 20 x 20
    struct Case { int x, y; bool rel; TPoint want; } cases[] = {
        {30, -10, true, {40, 0}},    // 1.5 -> 2, -0.5 -> 0
        {10, 10, false, {0, 0}},     // 0.5 -> 0
        {50, 70, false, {40, 80}},   // 2.5 -> 2, 3.5 -> 4
        {-30, -50, false, {-40, -40}},
        {-30, -50, true, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(t.snapToGrid(c.x, c.y, c.rel), c.want) << c.x << "," << c.y;
    t.setPertStartX(33);
    t.setPertStartY(-7);
    EXPECT_EQ(t.pertStartX(), 40);
    EXPECT_EQ(t.pertStartY(), 0);
    // Relative to the chart: the tree width (200) comes off x.
    EXPECT_EQ(t.PertAbsToRel(265, 29), (TPoint{100, 20}));

    t.setPertGridSize(TPoint{0, -3});
    EXPECT_EQ(t.pertGridSize(), (TPoint{1, 1}));
    t.SetColumnWidth(0);
    EXPECT_EQ(t.GetColumnWidth(), 1);

    PlanFixture rows(3, false);
    TPMXGanttTable &z = rows.table();
    z.setZOrder(rows.row(0), 0);
    z.setZOrder(rows.row(1), 0);
    z.setZOrder(rows.row(2), 1);
    EXPECT_EQ(z.rowsZOrder(), (std::vector<TPMXGanttRow *>{rows.row(1), rows.row(2), rows.row(0)}));
    z.setZOrder(rows.row(0), 0);
    EXPECT_EQ(z.getZOrder(rows.row(0)), 0);
    EXPECT_EQ(z.getZOrder(rows.row(2)), 2);
    EXPECT_EQ(z.getZOrder(nullptr), -1);
}

TEST(GanttTablePert, FindEmptyPertPlaceSearchesSquareShells)
{
    PlanFixture plan(12, false);
    TPMXGanttTable &t = plan.table();
    TTablePertSettings settings;  // 200 x 100: cells 280 x 175
    t.setDefaultPertBarSettings(&settings);
    const int w = 280, h = 175;
    auto centre = [&](int c, int r) { return TPoint{c * w + 40, r * h + 37}; };

    EXPECT_EQ(t.FindEmptyPertPlace(), centre(0, 0));
    // Filling each place found in turn walks the shells in their order.
    const TPoint order[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 0}};
    for (int i = 0; i < 10; ++i) {
        const TPoint p = t.FindEmptyPertPlace();
        ASSERT_EQ(p, centre(order[i].X, order[i].Y)) << i;
        TPMXGanttBar *node = plan.row(i)->createPertBar(p.X, p.Y);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(plan.row(i)->createPertBar(0, 0), node);  // one node a row
    }
    EXPECT_EQ(t.findEmptyRow(), 10);

    // A node that touches a cell by one pixel takes it; one that ends at its
    // edge does not.
    PlanFixture edge(2, false);
    edge.table().setDefaultPertBarSettings(&settings);
    edge.row(0)->setPertNode(edge.make<TTablePertNode>(w - 5, 0, 5, 5));  // inside cell (0,0) only
    EXPECT_EQ(edge.table().FindEmptyPertPlace(), centre(1, 0));
    edge.row(0)->setPertNode(edge.make<TTablePertNode>(w - 5, 0, 6, 5));  // reaches into (1,0)
    EXPECT_EQ(edge.table().FindEmptyPertPlace(), centre(0, 1));
    // One huge node covering shells 0 .. 5 pushes the place to shell 6.
    edge.row(1)->setPertNode(edge.make<TTablePertNode>(-10, -10, 6 * w + 10, 6 * h + 10));
    EXPECT_EQ(edge.table().FindEmptyPertPlace(), centre(6, 0));
    t.setDefaultPertBarSettings(nullptr);
}

namespace {

// The free place as reading every row's node answers it: the first cell in
// shell order that no node box meets, its centre for a default node.
TPoint freshPertPlace(const TPMXGanttTable &t)
{
    const auto *d = dynamic_cast<const TPMXPertBarSettings *>(t.defaultPertSettingsObject());
    const int nw = d ? d->width() : 0;
    const int nh = d ? d->height() : 0;
    const qint64 w = std::max(1, nw * 14 / 10);
    const qint64 h = std::max(1, (nh + 25) * 14 / 10);
    std::vector<TRect> boxes;
    for (TPMXGanttRow *r : t.rowList())
        if (auto *n = dynamic_cast<TPMXPertBar *>(r->pertNode())) {
            const TPMXPertBarSettings *ns = n->Settings();
            const TRect b(n->X(), n->Y(), n->X() + (ns ? ns->width() : 0), n->Y() + (ns ? ns->height() : 0));
            if (!b.IsEmpty())
                boxes.push_back(b);
        }
    auto taken = [&](qint64 c, qint64 r) {
        for (const TRect &b : boxes)
            if (c * w < b.Right && c * w + w > b.Left && r * h < b.Bottom && r * h + h > b.Top)
                return true;
        return false;
    };
    auto centre = [&](qint64 c, qint64 r) { return TPoint{int(c * w + (w - nw) / 2), int(r * h + (h - nh) / 2)}; };
    for (qint64 i = 0;; ++i) {
        for (qint64 r = 0; r < i; ++r)
            if (!taken(i, r))
                return centre(i, r);
        for (qint64 c = 0; c <= i; ++c)
            if (!taken(c, i))
                return centre(c, i);
    }
}

// A data-source plan of 30 rows, nodes of 200 x 100 (cells 280 x 175) in
// rows 0 .. 19, filling shells 0 .. 3 and part of shell 4.
struct PertPlacePlan : RowopsPlan {
    PertPlacePlan() : RowopsPlan(30)
    {
        const int w = 280, h = 175;
        int i = 0;
        for (int shell = 0; i < 20; ++shell) {
            for (int r = 0; r < shell && i < 20; ++r, ++i)
                made.push_back(node(i, shell * w + 40, r * h + 37));
            for (int c = 0; c <= shell && i < 20; ++c, ++i)
                made.push_back(node(i, c * w + 40, shell * h + 37));
        }
    }
    // The node made for row i (rows move, nodes stay).
    TPMXPertBar *nodeOf(int i) { return made[std::size_t(i)]; }
    std::vector<TPMXPertBar *> made;
};

} // namespace

// Every change to a node's box, a row's node or the row list is followed by
// a search, which must answer what a fresh reading of every row answers
// (a place no node covers). The changes build on each other, and most of
// them cover or free the place that the search answered last.
TEST(GanttTablePert, FindEmptyPertPlaceFollowsEveryChange)
{
    PertPlacePlan p;
    TPMXGanttTable &t = p.table();
    ASSERT_NE(t.defaultPertSettingsObject(), nullptr);
    ASSERT_EQ(t.FindEmptyPertPlace(), freshPertPlace(t));
    TPoint last = t.FindEmptyPertPlace();
    TPMXGanttRow *taken = nullptr;
    TPMXPertBarSettings loose;  // settings without a parent
    loose.setWidth(200);
    loose.setHeight(100);
    TPMXPertBarSettings wide;
    wide.setWidth(600);
    wide.setHeight(100);
    TPMXGanttObject *defaults = t.defaultPertSettingsObject();

    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"node moved onto the place", [&] { p.nodeOf(5)->setX(last.X); p.nodeOf(5)->setY(last.Y); }},
        {"node moved away, freeing its cell", [&] { p.nodeOf(0)->setX(5000); }},
        {"move through the data source onto the place",
         [&] { ASSERT_TRUE(p.stack().doOperation(pmxops::moveTo(p.nodeOf(6), last.X, last.Y))); }},
        {"that move undone", [&] { ASSERT_TRUE(p.stack().undo()); }},
        {"that move redone", [&] { ASSERT_TRUE(p.stack().redo()); }},
        {"own settings widened over the place", [&] {
             TPMXPertBar *n = p.nodeOf(7);
             n->setX(last.X - 300);
             n->setY(last.Y);
             n->Settings()->setWidth(400);
         }},
        {"own settings shrunk to nothing", [&] { p.nodeOf(7)->Settings()->setHeight(0); }},
        {"settings shared with another node resized", [&] {
             p.nodeOf(8)->setSettingsRef(p.nodeOf(9)->Settings());
             p.nodeOf(8)->setX(last.X);
             p.nodeOf(8)->setY(last.Y - 700);
             p.nodeOf(9)->Settings()->setHeight(800);
         }},
        {"settings assigned", [&] {
             p.nodeOf(10)->setX(last.X - 300);
             p.nodeOf(10)->setY(last.Y);
             p.nodeOf(10)->Settings()->Assign(&wide);
         }},
        {"settings applied", [&] {
             p.nodeOf(11)->setX(last.X - 300);
             p.nodeOf(11)->setY(last.Y);
             p.nodeOf(11)->applySettings(&wide);
         }},
        {"settings of no owner named, then resized", [&] {
             p.nodeOf(12)->setX(last.X - 300);
             p.nodeOf(12)->setY(last.Y);
             p.nodeOf(12)->setSettingsRef(&loose);
             loose.setWidth(2000);
         }},
        {"those settings let go", [&] { p.nodeOf(12)->setSettingsRef(nullptr); }},
        {"node set on an empty row at the place", [&] { p.node(25, last.X, last.Y); }},
        {"node made by the row at the place", [&] { p.row(26)->createPertBar(last.X, last.Y); }},
        {"node taken off its row", [&] { p.row(26)->removePertBar(); }},
        {"a row's node replaced by one at the place", [&] {
             p.row(24)->setPertNode(p.ds->objects().make<TPMXPertBar>(last.X, last.Y, t.defaultPertSettingsObject()));
         }},
        {"a row's node set to none", [&] { p.row(25)->setPertNode(nullptr); }},
        {"node added through the data source", [&] { ASSERT_TRUE(p.ds->PertBarAdd(27, -1, -1)); }},
        {"node deleted through the data source", [&] { ASSERT_TRUE(p.ds->PertBarDelete(p.row(27)->pertNode())); }},
        {"that delete undone", [&] { ASSERT_TRUE(p.stack().undo()); }},
        {"row with a node taken out", [&] { taken = t.takeRow(3); }},
        {"its node moved while it is out", [&] {
             taken->pertBar<TPMXPertBar>()->setX(last.X);
             taken->pertBar<TPMXPertBar>()->setY(last.Y);
         }},
        {"row put back", [&] { ASSERT_TRUE(t.InsertRow(10, taken)); }},
        {"rows swapped", [&] { t.swapRows(0, 29); }},
        {"rows exchanged in blocks", [&] { t.swapSequences(0, 4, 20, 24); }},
        {"new row order", [&] {
             std::vector<TPMXGanttRow *> order = t.getOrder();
             std::reverse(order.begin(), order.end());
             t.applyOrder(order);
         }},
        {"node moved onto the place after the reorder", [&] { p.nodeOf(1)->setX(last.X); p.nodeOf(1)->setY(last.Y); }},
        {"row removed through an operation",
         [&] { ASSERT_TRUE(p.stack().doOperation(std::make_unique<TPMXGanttRowRemoveOperation>(p.ds->root(), 2))); }},
        {"that removal undone", [&] { ASSERT_TRUE(p.stack().undo()); }},
        {"default settings resized (other cells)", [&] {
             auto *d = dynamic_cast<TPMXPertBarSettings *>(t.defaultPertSettingsObject());
             d->setWidth(100);
             d->setHeight(50);
         }},
        {"node moved onto the place of the new cells", [&] { p.nodeOf(4)->setX(last.X); p.nodeOf(4)->setY(last.Y); }},
        {"other default settings", [&] { t.setDefaultPertBarSettings(&wide); }},
        {"node moved onto the place of those cells", [&] { p.nodeOf(13)->setX(last.X); p.nodeOf(13)->setY(last.Y); }},
        {"node of a row parented elsewhere, rows reordered, node moved onto the place", [&] {
             TPMXPertBar *n = p.nodeOf(14);
             n->setParent(nullptr);
             t.applyOrder(t.getOrder());
             n->setX(last.X);
             n->setY(last.Y);
         }},
        {"node moved again", [&] { p.nodeOf(14)->setX(-1000); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        const TPoint expected = freshPertPlace(t);
        EXPECT_EQ(t.FindEmptyPertPlace(), expected);
        EXPECT_EQ(t.FindEmptyPertPlace(), expected);  // a repeated search agrees
        last = expected;
    }
    t.setDefaultPertBarSettings(defaults);
}

// Random moves, resizes, nodes set and taken, and rows taken out and put
// back, each followed by a search, against a fresh reading; the nodes
// crowd a small area, so cells are covered many times over and freed again.
TEST(GanttTablePert, FindEmptyPertPlaceFollowsRandomChanges)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        PlanFixture plan(60, false);
        TPMXGanttTable &t = plan.table();
        TTablePertSettings defaults(50, 20);  // cells 70 x 63
        t.setDefaultPertBarSettings(&defaults);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        std::vector<TPMXGanttRow *> out;
        for (int i = 0; i < 40; ++i)
            plan.row(i)->setPertNode(plan.make<TTablePertNode>(pick(600) - 50, pick(600) - 50, pick(120), pick(80)));
        for (int step = 0; step < 400; ++step) {
            const TPoint place = t.FindEmptyPertPlace();
            ASSERT_EQ(place, freshPertPlace(t)) << step;
            TPMXGanttRow *r = t.getRow(pick(t.countRows()));
            auto *n = r->pertBar<TPMXPertBar>();
            switch (pick(7)) {
            case 0:  // onto the place found
                if (n) {
                    n->setX(place.X - pick(30));
                    n->setY(place.Y - pick(30));
                }
                break;
            case 1:
                if (n)
                    n->setX(pick(700) - 50);
                break;
            case 2:
                if (n && n->Settings())
                    n->Settings()->setWidth(pick(200));
                break;
            case 3:
                r->setPertNode(pick(3) ? plan.make<TTablePertNode>(place.X, place.Y, 50, 20) : nullptr);
                break;
            case 4:
                if (t.countRows() > 1)
                    out.push_back(t.takeRow(pick(t.countRows())));
                break;
            case 5:
                if (!out.empty()) {
                    ASSERT_TRUE(t.InsertRow(pick(t.countRows() + 1), out.back()));
                    out.pop_back();
                }
                break;
            case 6:
                t.swapRows(pick(t.countRows()), pick(t.countRows()));
                break;
            }
        }
        t.setDefaultPertBarSettings(nullptr);
    }
}

// A cell that hundreds of nodes cover is free again only when the last of
// them has gone (and not before).
TEST(GanttTablePert, FindEmptyPertPlaceCountsDeeplyCoveredCells)
{
    PlanFixture plan(600, false);
    TPMXGanttTable &t = plan.table();
    TTablePertSettings defaults(50, 20);  // cells 70 x 63
    t.setDefaultPertBarSettings(&defaults);
    for (int i = 0; i < 600; ++i)
        plan.row(i)->setPertNode(plan.make<TTablePertNode>(i % 2 ? 10 : 75, 5, 40, 40));  // cell (0,0) or (1,0)
    EXPECT_EQ(t.FindEmptyPertPlace(), (TPoint{10, 84}));  // (0,1)
    for (int i = 0; i < 600; i += 2) {
        plan.row(i)->setPertNode(nullptr);
        ASSERT_EQ(t.FindEmptyPertPlace(), freshPertPlace(t)) << i;
    }
    EXPECT_EQ(t.FindEmptyPertPlace(), (TPoint{80, 21}));  // (1,0)
    for (int i = 1; i < 600; i += 2) {
        plan.row(i)->pertBar<TPMXPertBar>()->setX(500);
        ASSERT_EQ(t.FindEmptyPertPlace(), freshPertPlace(t)) << i;
    }
    EXPECT_EQ(t.FindEmptyPertPlace(), (TPoint{10, 21}));  // (0,0)
    t.setDefaultPertBarSettings(nullptr);
}

TEST(GanttTablePert, ConnectionsBothWays)
{
    PlanFixture plan(3, false);
    TPMXGanttTable &t = plan.table();
    auto *A = plan.make<TTablePertNode>(0, 0, 10, 10);
    auto *B = plan.make<TTablePertNode>(50, 0, 10, 10);
    plan.row(0)->setPertNode(A);
    plan.row(1)->setPertNode(B);
    auto *ab = plan.make<TPMXBarConnection>(A, B, 0, plan.doc.get());
    auto *ab2 = plan.make<TPMXBarConnection>(A, B, 0, plan.doc.get());
    auto *ba = plan.make<TPMXBarConnection>(B, A, 0, plan.doc.get());

    EXPECT_TRUE(t.addPertConnection(ab));
    EXPECT_FALSE(t.addPertConnection(ab2));
    EXPECT_FALSE(t.addPertConnection(ba));  // makes A->B two-way
    ASSERT_EQ(t.GetPertConnectionsCount(), 1);
    EXPECT_EQ(ab->getConnType(), 1);
    EXPECT_TRUE(t.contains(ab, ba));
    EXPECT_FALSE(t.contains(ba, ab));
    EXPECT_EQ(t.findPertBarsConnection(plan.row(1), plan.row(0)), ab);
    EXPECT_EQ(t.findPertBarsConnection(plan.row(0), plan.row(2)), nullptr);

    // Taking A->B out of the two-way connection leaves B->A one-way.
    t.removePertConnection(ab2);
    ASSERT_EQ(t.GetPertConnectionsCount(), 1);
    EXPECT_EQ(ab->getFromBar(), B);
    EXPECT_EQ(ab->getToBar(), A);
    EXPECT_EQ(ab->getConnType(), 0);
    EXPECT_EQ(t.findPertBarsConnection(plan.row(0), plan.row(1)), nullptr);

    // A two-way connection matched the other way round: becomes one-way in
    // its own direction; a one-way match is removed.
    t.addPertConnection(plan.make<TPMXBarConnection>(A, B, 0, plan.doc.get()));  // B->A two-way now
    EXPECT_EQ(ab->getConnType(), 1);
    t.removePertConnection(plan.make<TPMXBarConnection>(A, B, 0, plan.doc.get()));
    EXPECT_EQ(ab->getConnType(), 0);
    EXPECT_EQ(ab->getFromBar(), B);
    t.removePertConnection(plan.make<TPMXBarConnection>(B, A, 0, plan.doc.get()));
    EXPECT_EQ(t.GetPertConnectionsCount(), 0);

    // linkPertBars tells each node its partner.
    t.addPertConnection(ab);
    t.linkPertBars();
    EXPECT_EQ(B->OutgoingConnections(), (std::vector<TPMXGanttBar *>{A}));
    EXPECT_EQ(A->IncomingConnections(), (std::vector<TPMXGanttBar *>{B}));
    EXPECT_TRUE(A->OutgoingConnections().empty());
}

namespace {
// A node that fills its box (screen position: chart start + X - origin).
class TPaintedNodeDrawer : public TPMXDrawer {
public:
    TPaintedNodeDrawer(TTablePertNode *n, TColor c, std::vector<TPMXGanttBar *> *log) : node(n), color(c), log(log) {}
    bool Draw(TPMXVisualContext &vc) override
    {
        vc.FillArea(rect(), color, bsSolid);
        log->push_back(node);
        return true;
    }
    TPMXGanttObject *locateObject(int x, int y) override { return PtInRect(rect(), {x, y}) ? node : nullptr; }
    TRect rect() const { return TRect(200 + node->X, node->Y, 200 + node->X + node->W, node->Y + node->H); }
    TTablePertNode *node;
    TColor color;
    std::vector<TPMXGanttBar *> *log;
};
} // namespace

TEST(GanttTablePert, DrawerPaintsTheZOrderBackToFront)
{
    PlanFixture plan(3, false);
    TPMXGanttTable &t = plan.table();
    std::vector<TPMXGanttBar *> log;
    TColor colors[] = {clRed, clBlue, clGreen};
    std::vector<TTablePertNode *> nodes;
    for (int i = 0; i < 3; ++i) {
        auto *n = plan.make<TTablePertNode>(20 * i, 10, 40, 30);  // overlapping boxes
        n->setDrawerPert(std::make_unique<TPaintedNodeDrawer>(n, colors[i], &log));
        plan.row(i)->setPertNode(n);
        nodes.push_back(n);
    }
    // Row 2 on top, then 0; row 1 is not in the z-order and is not drawn.
    t.setZOrder(plan.row(2), 0);
    t.setZOrder(plan.row(0), 1);

    QImage img(400, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas canvas(&img);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 400, 100));
    ASSERT_TRUE(t.getDrawer(vtPertGraph)->Draw(vc));
    EXPECT_EQ(log, (std::vector<TPMXGanttBar *>{nodes[0], nodes[2]}));
    auto at = [&](int x, int y) { QRgb c = img.pixel(x, y); return RGB(qRed(c), qGreen(c), qBlue(c)); };
    EXPECT_EQ(at(245, 20), clGreen);  // node 2 (x 240 .. 280) over node 0 (200 .. 240)
    EXPECT_EQ(at(205, 20), clRed);
    EXPECT_EQ(at(5, 95), t.pertGraphBackGroundColor());
    // Grid points every 20 pixels from the chart start, in the anchor colour.
    EXPECT_EQ(at(220, 80), t.gridAnchorColor());
    EXPECT_EQ(at(221, 80), t.pertGraphBackGroundColor());
    // Hit test: the first row of the z-order first.
    EXPECT_EQ(t.getDrawer(vtPertGraph)->locateObject(245, 20), nodes[2]);
    EXPECT_EQ(t.getDrawer(vtPertGraph)->locateObject(205, 20), nodes[0]);
    EXPECT_EQ(t.getDrawer(vtPertGraph)->locateObject(300, 20), nullptr);
}

TEST(GanttTableStorage, SaveAndLoadRoundTripWithExactKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.ini");
    QString tableID;
    {
        PlanFixture plan(3, true);
        TPMXGanttTable &t = plan.table();
        plan.row(0)->setHeight(30);
        plan.row(2)->setHeight(50);
        t.SetColumnWidth(40);
        t.setPertGridSize(TPoint{10, 15});
        t.SetGridColor(clRed);
        t.setDefaultRowheight(28);
        t.setWeekendBrightenColor(0x123456);
        auto *b0 = plan.put(0, plan.make<TPMXTaskBar>(kMon, kMon + 2, 0));
        auto *b2 = plan.put(2, plan.make<TPMXTaskBar>(kMon + 3, kMon + 5, 2));
        t.setZOrder(plan.row(2), 0);
        t.setZOrder(plan.row(0), 1);
        t.addPertConnection(plan.make<TPMXBarConnection>(b0, b2, 0, plan.doc.get()));

        TPMXINIFIle ini(path);
        ini.beginSave();
        TPMXEntityFactory f{pmxPlanKinds()};
        f.saveObject("root", ini, &t);
        ini.flush();
        tableID = t.getUID();
        EXPECT_EQ(ini.readStr("root", "table", ""), tableID);
        QStringList scalars;
        for (const QString &k : ini.ini().ReadSection(tableID))
            if (!k.contains('#'))
                scalars << k;
        const QStringList want{"TypeID", "column width", "pert grid size x", "pert grid size y", "grid color",
                               "base color", "grid anchor color", "default row height",
                               "focused bar frame thickness", "pert graph background color",
                               "critical path color", "weekend brighten color"};
        EXPECT_EQ(scalars, want);
        EXPECT_EQ(ini.readStr(tableID, "TypeID", ""), "Gantt Table");
        EXPECT_EQ(ini.readStr(tableID, "grid color", ""), "clRed");
        EXPECT_EQ(ini.readStr(tableID, "base color", ""), "$02F7EAD4");
        EXPECT_EQ(ini.readInt(tableID, "pert grid size y", 0), 15);
        const QStringList rows = ini.readStrArray(tableID, "rows");
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(ini.readStrArray(tableID, "rowszorder"), (QStringList{rows[2], rows[0]}));
        EXPECT_EQ(ini.readStrArray(tableID, "pertconnections").size(), 1);
        EXPECT_EQ(ini.readInt(rows[2], "height", 0), 50);
        EXPECT_EQ(ini.readStrArray(rows[0], "bars").size(), 1);
    }
    PlanFixture host(0, true);
    TPMXINIFIle ini(path);
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXGanttTable *>(f.loadObject(tableID, ini, host.doc.get()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->countRows(), 3);
    EXPECT_EQ(loaded->GetColumnWidth(), 40);
    EXPECT_EQ(loaded->pertGridSize(), (TPoint{10, 15}));
    EXPECT_EQ(loaded->GetGridColor(), clRed);
    EXPECT_EQ(loaded->GetBaseColor(), TColor(0x02F7EAD4));
    EXPECT_EQ(loaded->defaultRowheight(), 28);
    EXPECT_EQ(loaded->weekendBrightenColor(), TColor(0x123456));
    EXPECT_EQ(loaded->focusedFrameThickness(), 4);
    EXPECT_EQ(loaded->getRow(0)->Height(), 30);
    EXPECT_EQ(loaded->getRow(2)->Height(), 50);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded->getRow(i)->order(), i);
        EXPECT_EQ(loaded->getRow(i)->table(), loaded);
    }
    EXPECT_EQ(loaded->rowsZOrder(), (std::vector<TPMXGanttRow *>{loaded->getRow(2), loaded->getRow(0)}));
    ASSERT_EQ(loaded->GetPertConnectionsCount(), 1);
    TPMXBarConnection *c = loaded->GetPertConnection(0);
    ASSERT_EQ(loaded->getRow(0)->GetBarCount(), 1);
    EXPECT_EQ(c->getFromBar(), loaded->getRow(0)->GetBarInRow(0));
    EXPECT_EQ(c->getToBar(), loaded->getRow(2)->GetBarInRow(0));
    EXPECT_EQ(loaded->getRow(2)->GetBarInRow(0)->storedStartDate(), kMon + 3);
    EXPECT_EQ(loaded->getRowStartY(2), 40 + 30 + 35);
}

TEST(GanttTableStorage, MissingKeysGiveTheDefaultsAndZeroDivisorsAreClamped)
{
    QTemporaryDir dir;
    TPMXINIFIle ini(dir.filePath("t.ini"));
    ini.ini().WriteString("t", "TypeID", "Gantt Table");
    ini.ini().WriteString("z", "TypeID", "Gantt Table");
    ini.ini().WriteString("z", "column width", "0");
    ini.ini().WriteString("z", "pert grid size x", "0");
    ini.ini().WriteString("z", "pert grid size y", "-4");
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *t = dynamic_cast<TPMXGanttTable *>(f.loadObject("t", ini, nullptr));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetColumnWidth(), 50);
    EXPECT_EQ(t->pertGridSize(), (TPoint{20, 20}));
    EXPECT_EQ(t->GetGridColor(), clGray);
    EXPECT_EQ(t->GetBaseColor(), TColor(0x02F7EAD4));
    EXPECT_EQ(t->gridAnchorColor(), TColor(0xFF0000));
    EXPECT_EQ(t->defaultRowheight(), 35);
    EXPECT_EQ(t->focusedFrameThickness(), 4);
    EXPECT_EQ(t->pertGraphBackGroundColor(), TColor(0xEEEEEE));
    EXPECT_EQ(t->criticalPathColor(), TColor(0xFF00FF));
    EXPECT_EQ(t->weekendBrightenColor(), TColor(0x404040));
    EXPECT_EQ(t->countRows(), 0);
    EXPECT_EQ(t->defaultPertSettingsObject(), nullptr);
    // Flags that are not stored keep the constructor's values.
    EXPECT_TRUE(t->DrawPertGrid());
    EXPECT_TRUE(t->autoUpdateCriticalPath());
    EXPECT_FALSE(t->SnapBarsTogether());

    auto *z = dynamic_cast<TPMXGanttTable *>(f.loadObject("z", ini, nullptr));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->GetColumnWidth(), 1);
    EXPECT_EQ(z->pertGridSize(), (TPoint{1, 1}));
    EXPECT_EQ(z->snapToGrid(7, 3, false), (TPoint{7, 3}));
    EXPECT_EQ(z->FindEmptyPertPlace(), (TPoint{0, 17}));  // no default settings: 1 x 35 cells
}

// Row i goes with tree row i: a row that does not load leaves a blank row of
// the default height in its place, and a row or bar listed again keeps its
// first place (the table of taskPlanText(4), rows R0 .. R3 with bars B0 .. B3).
TEST(GanttTableStorage, EveryRowKeepsItsPlaceAndEachElementOne)
{
    ScopedMessageRecorder rec;
    const QByteArray plan = taskPlanText(4);
    const auto rows = [](QByteArray text, const QList<QByteArray> &ids) {
        text = withIniValue(text, "Table", "rows#count", QByteArray::number(ids.size()));
        for (qsizetype i = 0; i < ids.size(); ++i)
            text = withIniValue(text, "Table", "rows#" + QByteArray::number(i), ids[i]);
        return text;
    };
    struct Case {
        const char *why;
        QByteArray text;
        QString rows; // each row's id and bars; "_" for a blank row
        int warnings;
    };
    const std::vector<Case> cases = {
        {"as written", plan, "R0:B0 R1:B1 R2:B2 R3:B3", 0},
        {"a misspelt row kind", withIniValue(plan, "R1", "typeID", "Gant Row"), "R0:B0 _: R2:B2 R3:B3", 1},
        {"a row kind in another case", withIniValue(plan, "R1", "typeID", "GANTT ROW"), "R0:B0 _: R2:B2 R3:B3", 1},
        {"a row the file lacks", rows(plan, {"R0", "gone", "R2", "R3"}), "R0:B0 _: R2:B2 R3:B3", 1},
        {"a row listed again", rows(plan, {"R0", "R1", "R2", "R1", "R3", "R1"}), "R0:B0 R1:B1 R2:B2 R3:B3", 1},
        {"a row listed again in another case", rows(plan, {"R0", "R1", "R2", "r1", "R3"}), "R0:B0 R1:B1 R2:B2 R3:B3", 1},
        {"a bar in two rows, in another case",
         withIniValue(withIniValue(plan, "R3", "bars#count", "2"), "R3", "bars#1", "b0"), "R0:B0 R1:B1 R2:B2 R3:B3", 1},
        {"a bar in two rows", withIniValue(withIniValue(plan, "R2", "bars#count", "2"), "R2", "bars#1", "B1"),
         "R0:B0 R1:B1 R2:B2 R3:B3", 1},
        {"a misspelt bar kind", withIniValue(plan, "B1", "typeID", "Tsak Bar"), "R0:B0 R1: R2:B2 R3:B3", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        PlanPart part(c.text);
        auto *t = dynamic_cast<TPMXGanttTable *>(part.load("Table"));
        ASSERT_NE(t, nullptr);
        QStringList shown;
        for (int i = 0; i < t->countRows(); ++i) {
            TPMXGanttRow *r = t->getRow(i);
            EXPECT_EQ(r->order(), i);
            EXPECT_EQ(r->table(), t);
            const bool blank = r->getUID().startsWith("AutoID:");
            if (blank) {
                EXPECT_EQ(r->Height(), 28);
            }
            QStringList bars;
            for (int b = 0; b < r->GetBarCount(); ++b) {
                EXPECT_EQ(r->GetBarInRow(b)->getParent(), r);
                bars << r->GetBarInRow(b)->getUID();
            }
            shown << (blank ? QString("_") : r->getUID()) + ':' + bars.join(',');
        }
        EXPECT_EQ(shown.join(' ').toStdString(), c.rows.toStdString());
        EXPECT_EQ(part.ini->warningCount(), c.warnings) << part.ini->warnings().join('\n').toStdString();
    }
}
