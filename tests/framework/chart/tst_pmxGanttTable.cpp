// The Gantt table: row geometry against a plain reference, scrolling over
// collapsed rows, saved orders and sequences, the focused bar and the bars
// in a range, and the stored form with its exact keys.

#include "pmxGanttTable.h"

#include "IniFile.h"
#include "DocumentSeams.h"
#include "PlanFixture.h"
#include "pmxPlanKinds.h"
#include "TaskPlanText.h"
#include "TestFiles.h"
#include "pmxBarConnection.h"
#include "pmxCommon.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxMedia.h"
#include "pmxProgressBar.h"
#include "pmxShadowBars.h"
#include "pmxSummaryBar.h"
#include "RecordingMessageService.h"
#include "pmxTaskBar.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string_view>

using namespace tarveno;

// A plain bar kind that is not summarizable.
class TTableTestBar : public TPMXGanttBar {
    PMX_CLASS(TTableTestBar)
public:
    using TPMXGanttBar::TPMXGanttBar;
};
PMX_PUBLISHED(TTableTestBar, TPMXGanttBar)

namespace {

// TDateTime counts in days: this is Monday 3 March 2014, kMon + 2 is the Wednesday after it, and
// 0.5 is half a day.
constexpr TDateTime kMon = 41701.0;

// The geometry as the rules state it, row by row.
struct Reference {
    // Held by reference, so the answers follow the table's present rows, heights and scroll
    // position and nothing here goes stale after a change. The table must outlive the Reference.
    const TPMXGanttTable &t;
    // One flag for each row index, kept in step by hand with the answer the test's tree gives.
    // Rows past the end of the vector count as not hidden, so an empty vector means no tree filter
    // at all.
    std::vector<bool> treeHidden;
    bool hidden(int i) const { return i < int(treeHidden.size()) && treeHidden[std::size_t(i)]; }
    int start() const { return 40; }
    // Sums the heights from the scrolled row up to, but not including, the asked row. With heights
    // 35, 20, 35, 50 and no scrolling, row 2 starts at 40 + 35 + 20 = 95. A row at or above the
    // scrolled one skips the loop and gets 40; the row count itself gives the bottom edge. The max
    // turns a scroll value of -1 into row 0.
    int rowStartY(int row) const
    {
        int y = start();
        for (int i = std::max(t.scrolledLines(), 0); i < row; ++i)
            if (!hidden(i))
                y += t.getRow(i)->GetVisibleHeight();
        return y;
    }
    // Here n counts visible rows, not list indexes, and the scroll position is not used as an
    // offset. A row hidden by the tree still uses up one of the n but adds no height. When n
    // exceeds the visible rows, the sum is the bottom of the last one.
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
    // The short circuit matters: seen only advances for visible rows, so n = 0 finds the first of
    // them. The answer is the row's full height even when the tree hides it, and 0 when there is
    // no such row.
    int visibleRowHeight(int n) const
    {
        for (int i = 0, seen = 0; i < t.countRows(); ++i)
            if (t.getRow(i)->IsVisible() && seen++ == n)
                return t.getRow(i)->Height();
        return 0;
    }
    // A row owns its first pixel but not the one after its last: with row 1 at 75 and 20 high, y =
    // 94 is row 1 and y = 95 is row 2. Rows without height are skipped, since they share their
    // start with the next row and cover no pixel.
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
    // Begins at row 0 even when scrolled. Rows above the scrolled one all start at 40, so any y up
    // to 40 gives row 0. If no row starts that low the last row is the answer, which is -1 for an
    // empty table.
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

// Compares the table's geometry queries with the reference. The ASSERT macros need a void function
// and leave only this helper on failure, so the caller carries on; the text in what tells which
// state was wrong.
void expectGeometryMatches(const TPMXGanttTable &t, const Reference &ref, const std::string &what)
{
    const int n = t.countRows();
    // Runs to n inclusive, because the start of the row after the last one is the bottom edge of
    // the table.
    for (int r = 0; r <= n; ++r)
        ASSERT_EQ(t.getRowStartY(r), ref.rowStartY(r)) << what << " row " << r;
    // Goes past the number of visible rows on purpose, to compare the answers for a visible row
    // that does not exist.
    for (int k = 0; k <= n + 1; ++k) {
        ASSERT_EQ(t.getVisibleRowStartY(k), ref.visibleRowStartY(k)) << what << " n " << k;
        ASSERT_EQ(t.getVisibleRowHeight(k), ref.visibleRowHeight(k)) << what << " n " << k;
    }
    // The scan begins at 30, above the first row, and ends a little below the last, so points
    // outside the rows on both sides are compared as well.
    const int bottom = ref.rowStartY(n) + 5;
    for (int y = 30; y < bottom; y += 3) {
        ASSERT_EQ(t.rowAtY(y), ref.rowAtY(y)) << what << " y " << y;
        ASSERT_EQ(t.firstRowStartingAtOrBelow(y), ref.firstAtOrBelow(y)) << what << " y " << y;
    }
    ASSERT_EQ(t.GetFirstVisibleRowIndex(), ref.firstVisible()) << what;
    ASSERT_EQ(t.GetLastVisibleRowIndex(), ref.lastVisible()) << what;
    // The table height includes the 40 pixels above the first row, the total row height does not:
    // 180 against 140 in the plain case below.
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
    // Index 4 is one past the last row and answers 0 instead of failing.
    EXPECT_EQ(t.getRowHeight(4), 0);
    EXPECT_EQ(t.rowAtY(94), 1);
    EXPECT_EQ(t.rowAtY(95), 2);
    EXPECT_EQ(t.rowAtY(39), -1);
    EXPECT_EQ(t.rowAtY(180), -1);
    expectGeometryMatches(t, ref, "plain");

    // Scrolled to row 2: rows 0 and 1 start at the table start.
    t.SetScrolledLines(2);
    EXPECT_EQ(t.getRowStartY(1), 40);
    // Only row 2 lies between the table start and row 3 now, so it starts at 40 + 35 = 75.
    EXPECT_EQ(t.getRowStartY(3), 75);
    expectGeometryMatches(t, ref, "scrolled");

    // The tree's header filter hides row 2: it keeps its place, adds no height.
    ref.treeHidden = {false, false, true, false};
    TTestTreeRows tree;
    tree.hidden = [](int i) { return i == 2; };
    plan.doc->treeRowsAnswer = &tree;
    // The tree's answer changes without any call into the table, so the table has to be told
    // before its positions are read again.
    t.rowsChanged();
    EXPECT_EQ(t.getRowStartY(3), 40);
    expectGeometryMatches(t, ref, "tree-hidden");
    // The tree is declared after the plan and so is destroyed first; taking the pointer back keeps
    // the document from holding on to it. The second rowsChanged brings the hidden row's height
    // back.
    plan.doc->treeRowsAnswer = nullptr;
    t.rowsChanged();
    ref.treeHidden.clear();

    // Random height, visibility and order changes and scrolling against the
    // reference (the cumulative offsets are kept up to date in place).
    std::mt19937 rng(7);
    for (int i = 0; i < 16; ++i)
        plan.addRow();
    // The seed is fixed, so a failing step number leads to the same state on the next run. Each
    // step makes one change and then compares everything, which shows the first change that leaves
    // the offsets wrong.
    for (int step = 0; step < 150; ++step) {
        const int n = t.countRows();
        const int r = int(rng() % unsigned(n));
        switch (rng() % 6) {
        // Heights run from 0 to 59, so rows that are visible but have no height occur too.
        case 0: plan.row(r)->setHeight(int(rng() % 60)); break;
        case 1: plan.row(r)->setVisible(!plan.row(r)->visible()); break;
        case 2: plan.row(r)->setCollapsed(!plan.row(r)->Collapsed()); break;
        case 3: t.swapRows(r, int(rng() % unsigned(n))); break;
        // Gives values from -1 to n, one outside the row range at each end.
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
    // Set explicitly so that the check after uncollapsing the row can tell that scrolling left the
    // flag alone.
    plan.row(2)->setVisible(true);
    t.SetScrolledLines(3);
    EXPECT_EQ(t.scrolledLines(), 3);
    EXPECT_EQ(t.lastScrolledLines, -1);
    // Scrolling to row 3 clears the visible flag of rows 0 and 1. The loop lets row 2 through
    // whatever its flag is; that flag is checked on its own further down.
    const bool afterDown[] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(plan.row(i)->visible() || i == 2, afterDown[i]) << i;
    EXPECT_TRUE(plan.row(2)->Collapsed());
    // The collapsed row kept its own visible flag (it was not touched).
    plan.row(2)->setCollapsed(false);
    EXPECT_TRUE(plan.row(2)->visible());
    // Collapsed again because the remaining scroll steps need row 2 to be a row they must pass
    // over.
    plan.row(2)->setCollapsed(true);

    t.lastScrolledLines = 0;
    t.SetScrolledLines(0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(plan.row(i)->visible() || i == 2) << i;
    EXPECT_EQ(t.scrolledLines(), 0);

    // A value on a collapsed row moves on in the direction of travel.
    t.SetScrolledLines(2);
    // Coming from 0 the travel is downwards, so 2 becomes 3. The same call made from 3 travels
    // upwards and ends on 1.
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
    // Without rows the height is just the 40 pixels above where the first row would be.
    EXPECT_EQ(empty.table().getTableHeight(), 40);
}

TEST(GanttTableRows, GetRowPastTheEndLogsAndAnswersNone)
{
    QTemporaryDir dir;
    const QString saved = LogFile;
    LogFile = dir.filePath("log.txt");
    PlanFixture plan(2, false);
    EXPECT_EQ(plan.table().getRow(2), nullptr);
    // LogFile is global. It is put back before the first ASSERT, which could leave the test early
    // and keep later tests logging into a directory that is deleted with dir.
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
    // A copy of the first order, so r[i] still names the row that began at index i after the table
    // has been rearranged.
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
    // getOrder also writes each row's index into its PMXTag.
    for (int i = 0; i < t.countRows(); ++i)
        EXPECT_EQ(order[std::size_t(i)]->PMXTag, i);
    std::vector<TPMXGanttRow *> rev(order.rbegin(), order.rend());
    t.applyOrder(rev);
    EXPECT_EQ(t.getRow(0), order.back());
    EXPECT_EQ(t.getRow(0)->order(), 0);
    // r holds seven rows and the table has eight by now, so the order is refused. The list stays
    // as it was: the takeRow below still finds order.back() at index 0.
    EXPECT_THROW(t.applyOrder(r), EPMXTableAssertion);

    EXPECT_EQ(t.takeRow(0), order.back());
    EXPECT_EQ(t.countRows(), 7);
    EXPECT_EQ(t.getRow(0)->order(), 0);
    EXPECT_EQ(t.takeRow(7), nullptr);
    // Seven rows are left, so 7 would be the last index to insert at, and 9 is refused.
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
    // Set on the bar directly, past the table, so it shows that setFocusedBar clears more than the
    // flag of the bar focused before.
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
    // This bar is in no row, so the table has no row and index to record for it and throws.
    TTableTestBar loose(kMon, kMon + 1, 0);
    EXPECT_THROW(t.setFocusedBar(&loose), EPMXTableAssertion);
    t.setFocusedBar(nullptr);
    EXPECT_EQ(t.getFocusedBar(), nullptr);
    plan.row(2)->AddBar(b);
    plan.row(2)->AddBar(c);

    // A range reaching past the last row is cut to the rows there are; a reversed one, as in the
    // next line, gives an empty list.
    EXPECT_EQ(t.allBarsIn(1, 9), (std::vector<TPMXGanttBar *>{b, c}));
    EXPECT_TRUE(t.allBarsIn(2, 1).empty());
    // Both bars of row 2 overlap this range, b until day 5 and c from day 6, and the earlier in
    // the list wins. Excluding b leaves c.
    EXPECT_EQ(t.barInRange(kMon + 4, kMon + 7, 2, nullptr), b);
    EXPECT_EQ(t.barInRange(kMon + 4, kMon + 7, 2, b), c);
    // Touching is not overlapping: b ends exactly where the range starts and c starts exactly
    // where it ends.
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
    // Half days within an eight-day window, so bars and ranges often share an edge exactly.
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
            // The result is dropped; the call is there so that the summary bars have taken a row
            // number before any row moves.
            b->getRow();
        }
    // The plain answer: the first match by row, then by place in the row. The asked row number
    // goes to overlap, and the row a bar is found in is not compared with it, so a bar that names
    // another row can still match.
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
             // Taken out of the old row before it is added to the new one, or two rows would list
             // the same bar. The new row may be the old one, in which case the bar only moves
             // within the list.
             b->parentRow()->RemoveBar(b);
             t.getRow(int(rng() % t.countRows()))->AddBar(b);
         }},
        {"a row inserted", [&] { t.InsertRow(int(rng() % 12), t.MakeBlankRow()); }},
    };
    for (int step = 0; step < 60; ++step) {
        // The four changes take turns, 15 times each in 60 steps, and their effects add up: the 15
        // inserted rows bring the table from 12 to 27.
        const auto &[name, change] = changes[std::size_t(step) % changes.size()];
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << name);
        change();
        for (int q = 0; q < 40; ++q) {
            const TDateTime s = day();
            const TDateTime e = s + double(rng() % 6) / 2;
            // From -1 to the row count, so row numbers just outside the table are asked for as
            // well.
            const int row = int(rng() % (t.countRows() + 2)) - 1;
            TPMXGanttBar *exclude = rng() % 3 == 0 ? nullptr : bars[rng() % bars.size()];
            ASSERT_EQ(t.barInRange(s, e, row, exclude), walk(s, e, row, exclude)) << s << " " << e << " " << row;
        }
    }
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
        // Row 1 is given no place, so the stored z-order lists two of the three rows, row 2 first.
        t.setZOrder(plan.row(2), 0);
        t.setZOrder(plan.row(0), 1);
        t.addPertConnection(plan.make<TPMXBarConnection>(b0, b2, 0, plan.doc.get()));

        TPMXINIFIle ini(path);
        ini.beginSave();
        TPMXEntityFactory f{pmxPlanKinds()};
        f.saveObject("root", ini, &t);
        ini.flush();
        tableID = t.getUID();
        // The section asked for holds only a link; the table's values stand in a section named by
        // its UID, which is what the load below starts from.
        EXPECT_EQ(ini.readStr("root", "table", ""), tableID);
        QStringList scalars;
        // Keys with a '#' belong to lists, such as rows#count and rows#0, and are checked
        // separately. What is left is compared in the order written, so moving, adding or renaming
        // a key fails here.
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
    // The connection has to point at the very bar objects the loaded rows hold, not at second
    // copies made from the same ids.
    EXPECT_EQ(c->getFromBar(), loaded->getRow(0)->GetBarInRow(0));
    EXPECT_EQ(c->getToBar(), loaded->getRow(2)->GetBarInRow(0));
    EXPECT_EQ(loaded->getRow(2)->GetBarInRow(0)->storedStartDate(), kMon + 3);
    // Row 1 keeps the 35 it was made with. The default row height of 28 was set afterwards and
    // does not reach rows that already exist.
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
    // With cells of 1 by 1 each whole pixel is a grid point, so the point comes back unchanged.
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
    // Takes the text by value, so each case edits its own copy of the plan. The count is rewritten
    // along with the entries, as the list may be longer than the original four.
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
    // Ids match without regard to case (r1 is R1, b0 is B0) but kinds do not, so "GANTT ROW" is
    // unknown. A row that fails to load leaves "_" in its place, while a bar that fails is simply
    // absent, as in "R1:". R1 listed two more times still counts as one warning.
    const std::vector<Case> cases = {
        {"as written", plan, "R0:B0 R1:B1 R2:B2 R3:B3", 0},
        {"a misspelt row kind", withIniValue(plan, "R1", "typeID", "Gant Row"), "R0:B0 _: R2:B2 R3:B3", 1},
        {"a row kind in another case", withIniValue(plan, "R1", "typeID", "GANTT ROW"), "R0:B0 _: R2:B2 R3:B3", 1},
        // No value of the file's is wrong: the row is missing, not warned of.
        {"a row the file lacks", rows(plan, {"R0", "gone", "R2", "R3"}), "R0:B0 _: R2:B2 R3:B3", 0},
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
            // Rows from the file keep the ids written there, so a generated id marks a row that
            // was put in as a filler.
            const bool blank = r->getUID().startsWith("AutoID:");
            if (blank) {
                EXPECT_EQ(r->Height(), 28);
            }
            QStringList bars;
            for (int b = 0; b < r->GetBarCount(); ++b) {
                // A bar named by two rows must belong to the row that lists it, which is the first
                // one.
                EXPECT_EQ(r->GetBarInRow(b)->getParent(), r);
                bars << r->GetBarInRow(b)->getUID();
            }
            shown << (blank ? QString("_") : r->getUID()) + ':' + bars.join(',');
        }
        EXPECT_EQ(shown.join(' ').toStdString(), c.rows.toStdString());
        EXPECT_EQ(part.ini->warningCount(), c.warnings) << part.ini->warnings().join('\n').toStdString();
        // The case is picked by its text, so rewording that entry means changing it here too. The
        // string_view makes this a comparison of characters and not of pointers.
        EXPECT_EQ(part.factory.firstMissingObject().toStdString(), std::string_view(c.why) == "a row the file lacks" ? "gone" : "");
    }
}
