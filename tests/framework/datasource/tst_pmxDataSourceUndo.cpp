// Every change method of the data source on the example plan, done, undone
// and redone: the plan saved after the undo is the plan saved before the
// change, byte for byte, and the plan saved after the redo the one saved
// after the change. A deletion that took links with it gives each link back
// in its place in the document's list, so that where two links join one pair
// of bars the one that counts stays the one that counts.

#include "pmxDataSource.h"

#include "DataSourceFixture.h"
#include "HostilePlanTools.h"
#include "TestFiles.h"
#include "pmxBarConnection.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPertBar.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeSimpleTextCell.h"
#include "pmxUndoRedoStack.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Each test works on its own copy of the example plan. loaded() may read that copy any number of
// times, because saved() writes to another file and so never alters what the next case starts
// from.
class DataSourceUndo : public DataSourceTest {
protected:
    void SetUp() override
    {
        DataSourceTest::SetUp();
        // QFile::copy does not overwrite, so this also fails when a plan.ini is already there.
        ASSERT_TRUE(QFile::copy(examplePlanPath(), path("plan.ini")));
    }

    std::unique_ptr<TPMXDataSource> loaded()
    {
        auto ds = std::make_unique<TPMXDataSource>();
        ds->setStorage(fileStorage(path("plan.ini")));
        // A function that returns a value cannot use ASSERT_TRUE, so a partial load is recorded as
        // a failure and the source is still handed back.
        EXPECT_TRUE(ds->lastLoad().whole());
        return ds;
    }

    QByteArray saved(TPMXDataSource &ds)
    {
        // One file name serves every save. The bytes are read back at once, so the next call may
        // overwrite the file without touching results already taken.
        const QString out = path("saved.ini");
        EXPECT_TRUE(ds.SaveToMedia(fileStorage(out))) << ds.lastSaveError().toStdString();
        return readAll(out);
    }
};

// Equal files, else the first lines in which they differ.
testing::AssertionResult sameFile(const QByteArray &got, const QByteArray &expected)
{
    // The verdict rests on this exact comparison alone; everything below only builds the message.
    if (got == expected)
        return testing::AssertionSuccess();
    const QList<QByteArray> a = got.split('\n'), b = expected.split('\n');
    testing::AssertionResult r = testing::AssertionFailure();
    r << a.size() << " lines against " << b.size() << "; the first that differ:";
    int shown = 0;
    // Runs to the longer of the two files, so missing or extra lines at the end are listed too,
    // and stops after eight differences to keep the message short.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()) && shown < 8; ++i) {
        // A line past the end of one file shows as "(none)". Lines are trimmed for display, so two
        // that differ only in outer white space are not listed, although the files still count as
        // different.
        const QByteArray x = i < a.size() ? a[i].trimmed() : "(none)", y = i < b.size() ? b[i].trimmed() : "(none)";
        if (x != y) {
            r << "\n  line " << (i + 1) << ": " << x.left(100).constData() << " instead of " << y.left(100).constData();
            ++shown;
        }
    }
    return r;
}

TPMXGanttDocument *doc(TPMXDataSource &ds) { return ds.root(); }

// The first task bar that both follows and precedes another.
TPMXTaskBar *linkedTask(TPMXDataSource &ds, int skip = 0)
{
    // Only the first task bar of each row is looked at, so different values of skip give bars in
    // different rows. The result is null when fewer than skip + 1 bars match.
    TPMXGanttTable &t = *ds.Table();
    for (int r = 0; r < t.countRows(); ++r)
        if (TPMXTaskBar *bar = t.getRow(r)->getBarOfKind<TPMXTaskBar>(0)) {
            // A link that starts at the bar sets from, one that ends at it sets to; both must turn
            // up among its links, in any order.
            bool from = false, to = false;
            for (TPMXBarConnection *c : doc(ds)->connectionsOf(bar)) {
                from = from || c->getFromBar() == bar;
                to = to || c->getToBar() == bar;
            }
            // skip is lowered only for a bar that has both, since && stops earlier for the rest.
            // With skip 2 the first two matches take it to 1 and 0, and the third is returned.
            if (from && to && skip-- == 0)
                return bar;
        }
    return nullptr;
}

// Gives -1 for a bar that no row holds. Callers pass the result straight on as a row index, so the
// bar must be in the table.
int rowOf(TPMXDataSource &ds, const TPMXGanttBar *bar)
{
    TPMXGanttTable &t = *ds.Table();
    for (int r = 0; r < t.countRows(); ++r)
        if (t.getRow(r)->indexOf(bar) >= 0)
            return r;
    return -1;
}

// The row of the n-th group (a row with a summary bar).
int groupRow(TPMXDataSource &ds, int n = 0)
{
    TPMXGanttTable &t = *ds.Table();
    // As in linkedTask, n falls only on rows with a summary bar: n = 1 passes over the first group
    // and returns the second.
    for (int r = 0; r < t.countRows(); ++r)
        if (t.getRow(r)->countBarsOfKind<TPMXSummaryBar>() > 0 && n-- == 0)
            return r;
    return -1;
}

TPMXGanttBar *pertNodeOf(TPMXDataSource &ds, const TPMXGanttBar *bar)
{
    return ds.Table()->getRow(rowOf(ds, bar))->pertNode();
}

// Two task bars of rows that no link joins: the first one and the last one.
std::pair<TPMXTaskBar *, TPMXTaskBar *> unlinkedPair(TPMXDataSource &ds)
{
    // The choice goes by row order alone. With a single task bar both halves of the pair are that
    // bar, and with none both are null.
    TPMXGanttTable &t = *ds.Table();
    TPMXTaskBar *first = nullptr, *last = nullptr;
    for (int r = 0; r < t.countRows(); ++r)
        if (TPMXTaskBar *bar = t.getRow(r)->getBarOfKind<TPMXTaskBar>(0)) {
            if (!first)
                first = bar;
            last = bar;
        }
    return {first, last};
}

// One row of the table of changes. The name appears in the failure trace, and change returns
// whether the source accepted the edit. An empty prepare is skipped by the test.
struct ChangeCase {
    const char *name;
    std::function<bool(TPMXDataSource &)> change;
    // What the plan needs first, not part of the change.
    std::function<void(TPMXDataSource &)> prepare = {};
    // False for a change that records an entry and changes nothing.
    bool changes = true;
};

// Bars and rows are looked up inside each lambda, not beforehand, because every case runs on a
// freshly loaded source and pointers from another one would not belong to it.
std::vector<ChangeCase> changeCases()
{
    return {
        {"BarAssignTime",
         [](TPMXDataSource &ds) {
             // The start moves by one day and the end by three, so the bar both shifts and grows
             // by two days.
             TPMXTaskBar *b = linkedTask(ds);
             return ds.BarAssignTime(b, b->getStartDate() + 1, b->getEndDate() + 3);
         }},
        {"BarResize at the right", [](TPMXDataSource &ds) { return ds.BarResize(linkedTask(ds), 30, 0, true); }},
        {"BarResize at the left", [](TPMXDataSource &ds) { return ds.BarResize(linkedTask(ds), -30, 0, false); }},
        {"ConnectionDelete of the first link",
         [](TPMXDataSource &ds) { return ds.ConnectionDelete(doc(ds)->getConnection(0)); }},
        {"ConnectionDelete of a link in the middle",
         [](TPMXDataSource &ds) { return ds.ConnectionDelete(doc(ds)->getConnection(doc(ds)->countConnections() / 2)); }},
        {"ConnectionAdd",
         [](TPMXDataSource &ds) {
             const auto [a, b] = unlinkedPair(ds);
             // The link is made in the store of the source that receives it, as are the bars and
             // cell types that other cases add.
             return ds.ConnectionAdd(ds.objects().make<TPMXBarConnection>(a, b, pmxConnFS, ds.root()));
         }},
        {"ResolveDistanceViolations", [](TPMXDataSource &ds) { return ds.ResolveDistanceViolations(linkedTask(ds)); },
         [](TPMXDataSource &ds) {
             // The task ends a week later, past the starts of those after it.
             TPMXTaskBar *b = linkedTask(ds);
             ASSERT_TRUE(ds.BarAssignTime(b, b->getStartDate(), b->getEndDate() + 7));
         }},
        {"BarDelete of a bar with links", [](TPMXDataSource &ds) { return ds.BarDelete(linkedTask(ds)); }},
        {"BarDelete of another bar with links", [](TPMXDataSource &ds) { return ds.BarDelete(linkedTask(ds, 3)); }},
        {"BarMove in its row",
         [](TPMXDataSource &ds) {
             TPMXTaskBar *b = linkedTask(ds);
             return ds.BarMove(b, b->getStartDate() + 2, rowOf(ds, b));
         }},
        {"BarMove to another row",
         [](TPMXDataSource &ds) {
             TPMXTaskBar *b = linkedTask(ds);
             // The third match lies in a different row from the first, so the bar really changes
             // rows as well as moving a week.
             return ds.BarMove(b, b->getStartDate() + 7, rowOf(ds, linkedTask(ds, 2)));
         }},
        {"BarAdd",
         [](TPMXDataSource &ds) {
             TPMXTaskBar *b = linkedTask(ds);
             return ds.BarAdd(ds.objects().make<TPMXTaskBar>(b->getEndDate() + 2, b->getEndDate() + 4, 0), rowOf(ds, b));
         }},
        {"RowClear of a row with links", [](TPMXDataSource &ds) { return ds.RowClear(rowOf(ds, linkedTask(ds))); }},
        {"RowClear of a group", [](TPMXDataSource &ds) { return ds.RowClear(groupRow(ds)); }, {}, false},
        {"PertBarAdd", [](TPMXDataSource &ds) { return ds.PertBarAdd(ds.Table()->countRows() - 1, 500, 300); },
         [](TPMXDataSource &ds) { ASSERT_TRUE(ds.RowAppend()); }},
        {"PertBarDelete", [](TPMXDataSource &ds) { return ds.PertBarDelete(pertNodeOf(ds, linkedTask(ds))); }},
        {"PertConnectionAdd",
         [](TPMXDataSource &ds) {
             const auto [a, b] = unlinkedPair(ds);
             return ds.PertConnectionAdd(
                 ds.objects().make<TPMXBarConnection>(pertNodeOf(ds, a), pertNodeOf(ds, b), pmxConnFS, ds.root()));
         }},
        {"PertConnectionDelete of the first", [](TPMXDataSource &ds) { return ds.PertConnectionDelete(ds.Table()->GetPertConnection(0)); }},
        {"PertConnectionDelete of one in the middle",
         [](TPMXDataSource &ds) {
             return ds.PertConnectionDelete(ds.Table()->GetPertConnection(ds.Table()->GetPertConnectionsCount() / 2));
         }},
        {"ColumnDelete", [](TPMXDataSource &ds) { return ds.ColumnDelete(1); }},
        {"ColumnAdd", [](TPMXDataSource &ds) { return ds.ColumnAdd(1, ds.objects().make<TPMXTreeSimpleTextCellType>()); }},
        {"ColumnAppend", [](TPMXDataSource &ds) { return ds.ColumnAppend(ds.objects().make<TPMXTreeSimpleTextCellType>()); }},
        {"RowAppend", [](TPMXDataSource &ds) { return ds.RowAppend(); }},
        {"BranchDelete", [](TPMXDataSource &ds) { return ds.BranchDelete(groupRow(ds, 1)); }},
        {"RowDelete of a row with links", [](TPMXDataSource &ds) { return ds.RowDelete(rowOf(ds, linkedTask(ds))); }},
        {"RowDelete of a group", [](TPMXDataSource &ds) { return ds.RowDelete(groupRow(ds, 1)); }},
        {"RowChildInsert", [](TPMXDataSource &ds) { return ds.RowChildInsert(groupRow(ds, 1)); }},
        {"RowInsert", [](TPMXDataSource &ds) { return ds.RowInsert(groupRow(ds, 1) + 1, groupRow(ds, 1)); }},
        {"RowsGroup",
         [](TPMXDataSource &ds) {
             // Groups two neighbouring rows, the linked task's and the one below it.
             const int r = rowOf(ds, linkedTask(ds));
             return ds.RowsGroup(r, r + 1);
         }},
        {"RowsChangeParent",
         [](TPMXDataSource &ds) {
             const int r = rowOf(ds, linkedTask(ds));
             return ds.RowsChangeParent(r, r, -1);
         }},
        {"deleteSelected",
         [](TPMXDataSource &ds) {
             // Selects two rows with one between them, so the deletion does not cover a single
             // unbroken range. deleteSelected gives no result to pass on; the entry count and the
             // saved files show whether it worked.
             const int r = rowOf(ds, linkedTask(ds));
             ds.Tree()->deselectAll();
             ds.Tree()->select(r, true);
             ds.Tree()->select(r + 2, true);
             ds.deleteSelected();
             return true;
         }},
        {"Clear",
         [](TPMXDataSource &ds) {
             ds.Clear();
             return true;
         }},
    };
}

TEST_F(DataSourceUndo, EveryChangeUndoneGivesBackTheSavedPlanAndRedoneTheChangedOne)
{
    for (const ChangeCase &c : changeCases()) {
        SCOPED_TRACE(c.name);
        // A new source for each case keeps one change, and its history, from affecting the next.
        std::unique_ptr<TPMXDataSource> ds = loaded();
        if (c.prepare)
            c.prepare(*ds);
        const QByteArray before = saved(*ds);
        TPMXUndoRedoStack &history = ds->UndoRedoStack();
        // Counted after the preparation, so that its entries are never undone. If the count is 1
        // here and 3 after the change, made is 2 and two undos lead back to the prepared plan.
        const int entries = history.UndoOperationCount();
        ASSERT_TRUE(c.change(*ds));
        const int made = history.UndoOperationCount() - entries;
        ASSERT_GE(made, 1);
        const QByteArray after = saved(*ds);
        // Also guards the test itself: a change that altered nothing would pass the undo
        // comparison without proving anything.
        EXPECT_EQ(after != before, c.changes);
        for (int i = 0; i < made; ++i)
            ASSERT_TRUE(history.undo());
        EXPECT_TRUE(sameFile(saved(*ds), before));
        for (int i = 0; i < made; ++i)
            ASSERT_TRUE(history.redo());
        EXPECT_TRUE(sameFile(saved(*ds), after));
        // The second undo checks that redoing left entries that can be taken back again.
        for (int i = 0; i < made; ++i)
            ASSERT_TRUE(history.undo());
        EXPECT_TRUE(sameFile(saved(*ds), before));
    }
}

// Two links join one pair of bars; only the first of the document's list
// counts for the successor's earliest start. A deletion that takes both and
// its undo keep that one first.
TEST_F(DataSourceUndo, LinksComeBackInTheirPlaceSoTheOneThatCountsStaysFirst)
{
    constexpr double Mon = 41701.0;
    struct Case {
        const char *name;
        // Only BarDelete needs the bar; the other cases name row 2 or a position in the list.
        std::function<bool(TPMXDataSource &, TPMXGanttBar *successor)> remove;
    };
    const Case cases[] = {
        {"BarDelete", [](TPMXDataSource &ds, TPMXGanttBar *s) { return ds.BarDelete(s); }},
        {"RowClear", [](TPMXDataSource &ds, TPMXGanttBar *) { return ds.RowClear(2); }},
        {"RowDelete", [](TPMXDataSource &ds, TPMXGanttBar *) { return ds.RowDelete(2); }},
        {"ConnectionDelete of both, one by one",
         [](TPMXDataSource &ds, TPMXGanttBar *) {
             // Index 1 is right both times: once the first link of the pair is gone, the second
             // moves from 2 to 1.
             return ds.ConnectionDelete(ds.root()->getConnection(1)) && ds.ConnectionDelete(ds.root()->getConnection(1));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPMXDataSource ds;
        TPMXGanttTable &t = *ds.Table();
        // Fills up to four rows without assuming how many a new source starts with.
        while (t.countRows() < 4)
            ASSERT_TRUE(ds.RowAppend());
        auto *other = ds.objects().make<TPMXTaskBar>(Mon, Mon + 1, 0);
        auto *first = ds.objects().make<TPMXTaskBar>(Mon, Mon + 3, 0);
        auto *successor = ds.objects().make<TPMXTaskBar>(Mon + 10, Mon + 12, 0);
        auto *last = ds.objects().make<TPMXTaskBar>(Mon + 20, Mon + 21, 0);
        ASSERT_TRUE(ds.BarAdd(other, 0));
        ASSERT_TRUE(ds.BarAdd(first, 1));
        ASSERT_TRUE(ds.BarAdd(successor, 2));
        ASSERT_TRUE(ds.BarAdd(last, 3));
        const auto link = [&](TPMXGanttBar *from, TPMXGanttBar *to, int distance) {
            auto *l = ds.objects().make<TPMXBarConnection>(from, to, pmxConnFS, ds.root());
            l->setMinDistance(distance);
            EXPECT_TRUE(ds.ConnectionAdd(l));
            return l;
        };
        // A braced list is evaluated from left to right, so the links are added in this order. The
        // pair sits at 1 and 2 between two other links, so putting a link back at either end would
        // show. Distances 0 and 6 make it matter which of the pair counts.
        const std::vector<TPMXBarConnection *> order = {link(other, last, 0), link(first, successor, 0),
                                                        link(first, successor, 6), link(successor, last, 1)};
        ASSERT_EQ(ds.root()->connectionList(), order);
        t.updateCriticalPath();
        const double start = successor->ESTime();
        const TPMXUndoRedoStack &history = ds.UndoRedoStack();
        const int entries = history.UndoOperationCount();
        ASSERT_TRUE(c.remove(ds, successor));
        // Both links of the pair must be gone. Deleting just those two leaves other to last and
        // successor to last.
        ASSERT_LE(ds.root()->countConnections(), 2);
        // The assertion also ends the loop if an undo fails and the count stops falling.
        while (history.UndoOperationCount() > entries)
            ASSERT_TRUE(ds.UndoRedoStack().undo());
        // Compares pointers, so the same link objects must return, not equal copies.
        EXPECT_EQ(ds.root()->connectionList(), order);
        // Worked out again before the start is read, as it was for the value it is compared with.
        t.updateCriticalPath();
        EXPECT_EQ(successor->ESTime(), start) << "Mon+" << successor->ESTime() - Mon << " instead of Mon+" << start - Mon;
    }
}

} // namespace
