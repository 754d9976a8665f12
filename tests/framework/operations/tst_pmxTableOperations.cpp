// The table's row and PERT-connection operations and the data source's
// BarDelete, RowClear, PertConnectionAdd/-Delete and Clear built on them:
// what they change, the events they fire, refusals and undo and redo. Also
// the table's move of a row block to an empty range (swapSequences).

#include "pmxBarOperations.h"
#include "pmxGanttTable.h"

#include "pmxTableOperations.h"
#include "RowopsPlan.h"
#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxGanttRow.h"
#include "pmxPertBar.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

constexpr TDateTime Mon = 41701.0;  // Monday 3 March 2014

// Returns a copy, so a list taken before an operation still shows the former rows afterwards.
std::vector<TPMXGanttRow *> rowsOf(RowopsPlan &p)
{
    return p.table().rowList();
}

// The number each row holds for itself, read in list order: 0, 1, 2 and so on means that numbers
// and places agree.
std::vector<int> orders(RowopsPlan &p)
{
    std::vector<int> out;
    for (TPMXGanttRow *r : p.table().rowList())
        out.push_back(r->order());
    return out;
}

} // namespace

TEST(GanttRowOperations, InsertTakesTheDefaultHeightAndUndoes)
{
    RowopsPlan p(5);
    TPMXGanttRow *r = p.table().MakeBlankRow();
    // A height set beforehand, which the insert has to replace by the table's default.
    r->setHeight(3);
    // Five rows allow the places 0 to 5. These two calls lie one outside at either end, are
    // refused without an event, and leave r free for the insert that follows.
    EXPECT_FALSE(p.stack().doOperation(std::make_unique<TPMXGanttRowInsertOperation>(p.ds->root(), -1, r)));
    EXPECT_FALSE(p.stack().doOperation(std::make_unique<TPMXGanttRowInsertOperation>(p.ds->root(), 6, r)));
    EXPECT_EQ(p.table().countRows(), 5);
    EXPECT_TRUE(p.log.isEmpty());

    // Index = number of rows appends.
    ASSERT_TRUE(p.stack().doOperation(std::make_unique<TPMXGanttRowInsertOperation>(p.ds->root(), 5, r)));
    EXPECT_EQ(p.table().getRow(5), r);
    EXPECT_EQ(r->order(), 5);
    EXPECT_EQ(r->Height(), p.table().defaultRowheight());
    EXPECT_EQ(r->getParent(), &p.table());
    EXPECT_EQ(p.log, (QStringList{"rowInsert 5"}));
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.table().countRows(), 5);
    EXPECT_EQ(p.log.last(), "rowDelete new");

    // The arguments the other way round, in front of every row.
    ASSERT_TRUE(p.stack().doOperation(std::make_unique<TPMXGanttRowInsertOperation>(p.ds->root(), r, 0)));
    EXPECT_EQ(p.table().getRow(0), r);
    EXPECT_EQ(orders(p), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(GanttRowOperations, RemoveRenumbersAndUndoes)
{
    RowopsPlan p(5);
    const std::vector<TPMXGanttRow *> before = rowsOf(p);
    ASSERT_TRUE(p.stack().doOperation(std::make_unique<TPMXGanttRowRemoveOperation>(p.ds->root(), 2)));
    EXPECT_EQ(p.log, (QStringList{"rowDelete 2"}));
    // The row behind the gap moves up and its own number has to follow, or it would no longer
    // match its place.
    EXPECT_EQ(p.table().getRow(2), before[3]);
    EXPECT_EQ(before[3]->order(), 2);
    EXPECT_EQ(before[4]->order(), 3);

    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(rowsOf(p), before);
    EXPECT_EQ(orders(p), (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(p.table().countRows(), 4);

    // No row at the index: nothing to remove or put back.
    TPMXGanttRowRemoveOperation outside(p.ds->root(), 4);
    // After the redo four rows are left, so index 4 is the first one outside. As perform() took
    // nothing, undo() has no row to put back and answers false as well.
    EXPECT_FALSE(outside.perform());
    EXPECT_FALSE(outside.undo());
}

TEST(GanttRowOperations, RowsDeleteGoesFromTheLastRowUp)
{
    RowopsPlan p(5);
    const std::vector<TPMXGanttRow *> before = rowsOf(p);
    p.task("a", 2, Mon, Mon + 1);
    p.log.clear();
    // Both ends belong to the range. Taking the last row first keeps the smaller indexes valid: if
    // row 1 went first, the old row 2 would stand at index 1. Row 2 loses its bar, with the bar's
    // own events, before it goes itself.
    ASSERT_TRUE(p.stack().doOperation(std::make_unique<TPMXGanttRowsDeleteOperation>(p.ds->root(), 1, 3)));
    EXPECT_EQ(p.log, (QStringList{"rowDelete 3", "beforeDelete a", "afterDelete a", "rowDelete 2", "rowDelete 1"}));
    EXPECT_EQ(rowsOf(p), (std::vector<TPMXGanttRow *>{before[0], before[4]}));
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(rowsOf(p), before);
    EXPECT_EQ(before[2]->GetBarCount(), 1);

    TPMXGanttRowsDeleteOperation none(p.ds->root(), 3, 2);
    EXPECT_TRUE(none.empty());
}

TEST(GanttRowClear, DeletesEveryBarWithItsConnections)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 1);
    TPMXTaskBar *b = p.task("b", 1, Mon + 1, Mon + 2);
    p.task("c", 1, Mon + 2, Mon + 3);
    TPMXTaskBar *x = p.task("x", 2, Mon + 7, Mon + 8);
    TPMXTaskBar *y = p.task("y", 3, Mon + 7, Mon + 8);
    p.link(a, x);
    p.link(y, b);
    p.link(a, b);

    // Built only to look at its parts and not performed. Each part counts the removal of its bar
    // and one for each connection: a has a > x and a > b, so 3; b has y > b and a > b, so 3; c has
    // none, so 1.
    TPMXGanttRowClearOperation clear(p.ds->root(), 1);
    ASSERT_EQ(clear.count(), 3);
    // Each bar delete lists the connections of its bar as they are now.
    EXPECT_EQ(static_cast<TPMXBarDeleteOperation *>(clear.operation(0))->count(), 3);
    EXPECT_EQ(static_cast<TPMXBarDeleteOperation *>(clear.operation(1))->count(), 3);
    EXPECT_EQ(static_cast<TPMXBarDeleteOperation *>(clear.operation(2))->count(), 1);

    // a > b is listed for both bars. The deletion of a takes it out, and the one for b has to
    // accept that it is gone and not fail the whole clear. The undo then restores three
    // connections, not four.
    ASSERT_TRUE(p.ds->RowClear(1));
    EXPECT_EQ(p.row(1)->GetBarCount(), 0);
    EXPECT_EQ(p.doc().countConnections(), 0);
    // a > b goes once, with a.
    EXPECT_EQ(p.log.count("beforeConnDelete a>b"), 1);
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.row(1)->GetBarCount(), 3);
    EXPECT_EQ(p.doc().countConnections(), 3);
    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(p.doc().countConnections(), 0);

    // Outside the rows: refused, nothing recorded.
    const int entries = p.entries();
    EXPECT_FALSE(p.ds->RowClear(4));
    EXPECT_FALSE(p.ds->RowClear(-1));
    EXPECT_EQ(p.entries(), entries);
}

TEST(GanttRowClear, ARefusedBarLeavesTheRowAsItWas)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 1);
    TPMXTaskBar *b = p.task("b", 1, Mon + 1, Mon + 2);
    TPMXTaskBar *x = p.task("x", 2, Mon + 7, Mon + 8);
    p.link(a, x);
    p.link(x, b);
    p.refuse = "beforeDelete";
    // Bar a stands first in the row, so it and a > x are already gone when b is refused. The
    // operation has to bring them back.
    p.refuseBar = "b";
    EXPECT_FALSE(p.ds->RowClear(1));
    EXPECT_EQ(p.row(1)->GetBarCount(), 2);
    EXPECT_EQ(a->parentRow(), p.row(1));
    EXPECT_EQ(p.doc().countConnections(), 2);
    EXPECT_EQ(p.entries(), 0);
}

TEST(GanttRowClear, RowWithASummaryBarIsLeftAsItIs)
{
    RowopsPlan p;
    p.row(1)->AddBar(p.ds->objects().make<TPMXSummaryBar>(Mon, Mon + 2, 1));
    p.task("t", 1, Mon, Mon + 1);
    TPMXGanttRowClearOperation clear(p.ds->root(), 1);
    EXPECT_TRUE(clear.empty());
    // Having nothing to do counts as success, unlike a row index outside the table. The summary
    // bar protects the whole row, so the task bar t stays too.
    EXPECT_TRUE(p.ds->RowClear(1));
    EXPECT_EQ(p.row(1)->GetBarCount(), 2);
    EXPECT_TRUE(p.log.isEmpty());
}

TEST(BarDelete, FiresBarThenConnectionEventsAndUndoes)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 0, Mon, Mon + 1);
    p.task("a2", 0, Mon + 3, Mon + 4);
    TPMXTaskBar *b = p.task("b", 1, Mon + 2, Mon + 3);
    p.link(a, b);
    ASSERT_TRUE(p.ds->BarDelete(a));
    EXPECT_EQ(p.log, (QStringList{"beforeDelete a", "afterDelete a", "beforeConnDelete a>b", "afterConnDelete a>b"}));
    EXPECT_EQ(p.doc().countConnections(), 0);
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.doc().countConnections(), 1);
    EXPECT_EQ(a->parentRow(), p.row(0));

    p.refuse = "beforeDelete";
    EXPECT_FALSE(p.ds->BarDelete(a));
    EXPECT_EQ(p.doc().countConnections(), 1);
    // The first deletion was undone, and entries() does not count an undone operation; the refused
    // one adds nothing.
    EXPECT_EQ(p.entries(), 0);
}

TEST(BarDelete, OnlyTaskBarWithAMirroredConnectionComesBackOnce)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 1);
    p.task("b", 2, Mon + 3, Mon + 4);
    TPMXPertBar *na = p.node(1);
    TPMXPertBar *nb = p.node(2);
    ASSERT_TRUE(p.ds->PertConnectionAdd(p.makeLink(na, nb, 0)));
    ASSERT_EQ(p.doc().countConnections(), 1);

    // The node's PERT connection takes a > b along, and the bar's own
    // deletion of it finds it gone.
    ASSERT_TRUE(p.ds->BarDelete(a));
    EXPECT_EQ(p.doc().countConnections(), 0);
    EXPECT_EQ(p.row(1)->pertNode(), nullptr);
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 0);
    // Each undo has to give back one connection, not one for each part that listed it. The second
    // round repeats this from the state a redo leaves.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(p.stack().undo());
        EXPECT_EQ(p.doc().countConnections(), 1);
        EXPECT_EQ(p.table().GetPertConnectionsCount(), 1);
        EXPECT_EQ(p.row(1)->pertNode(), na);
        ASSERT_TRUE(p.stack().redo());
        EXPECT_EQ(p.doc().countConnections(), 0);
    }
}

TEST(PertConnections, AddMirrorsAFinishToStartTaskConnection)
{
    RowopsPlan p;
    p.task("a0", 1, Mon, Mon + 1);
    // Both rows have two task bars so that the choice shows: the connection is made from a, the
    // later bar of row 1, to b, the earlier one of row 2.
    TPMXTaskBar *a = p.task("a", 1, Mon + 2, Mon + 5);  // ends on Saturday 00:00
    TPMXTaskBar *b = p.task("b", 2, Mon + 7, Mon + 8);  // the next Monday
    p.task("b1", 2, Mon + 9, Mon + 10);
    TPMXPertBar *na = p.node(1);
    TPMXPertBar *nb = p.node(2);
    TPMXBarConnection *pc = p.makeLink(na, nb, 0);

    ASSERT_TRUE(p.ds->PertConnectionAdd(pc));
    EXPECT_EQ(p.table().pertConnectionList(), (std::vector<TPMXBarConnection *>{pc}));
    ASSERT_EQ(p.doc().countConnections(), 1);
    TPMXBarConnection *task = p.doc().getConnection(0);
    EXPECT_EQ(task->barFrom, a);
    EXPECT_EQ(task->barTo, b);
    EXPECT_EQ(task->getConnType(), pmxConnFS);
    // Only the task connection fires events; the PERT connection gives none.
    EXPECT_EQ(p.log, (QStringList{"beforeConnAdd a>b", "afterConnAdd a>b"}));

    // Again: nothing is added, and its undo takes nothing away.
    ASSERT_TRUE(p.ds->PertConnectionAdd(p.makeLink(na, nb, 0)));
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 1);
    EXPECT_EQ(p.doc().countConnections(), 1);
    // The repeated add is an entry of its own although it changed nothing. Its undo leaves the
    // first connection standing, and only the next undo takes the pair away.
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 1);
    EXPECT_EQ(p.doc().countConnections(), 1);

    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 0);
    EXPECT_EQ(p.doc().countConnections(), 0);
    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 1);
    EXPECT_EQ(p.doc().countConnections(), 1);

    // A refused task connection leaves only the PERT connection; still true.
    TPMXGanttRow *r3 = p.row(3);
    p.task("c", 3, Mon + 14, Mon + 15);
    TPMXPertBar *nc = p.node(3);
    p.refuse = "beforeConnAdd";
    EXPECT_TRUE(p.ds->PertConnectionAdd(p.makeLink(nb, nc, 0)));
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 2);
    // The PERT connection stands even when its mirror is refused, so the two lists may differ in
    // length: here two PERT connections and one task connection.
    EXPECT_EQ(p.doc().countConnections(), 1);
    EXPECT_EQ(r3->pertNode(), nc);
}

TEST(PertConnections, ToThePlaceholderNodeOnlyTheListChanges)
{
    RowopsPlan p;
    p.task("a", 1, Mon, Mon + 1);
    TPMXPertBar *na = p.node(1);
    // The placeholder belongs to no row, so there is no task bar at that end to which a mirrored
    // connection could lead.
    auto *fake = p.ds->objects().make<TPMXFakePertBar>(10, 10, nullptr);
    ASSERT_TRUE(p.ds->PertConnectionAdd(p.makeLink(na, fake, 0)));
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 1);
    EXPECT_EQ(p.doc().countConnections(), 0);
    EXPECT_TRUE(p.log.isEmpty());
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 0);
}

TEST(PertConnections, UndoingATwoWayDeletionRestoresBothDirections)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 1);
    TPMXTaskBar *b = p.task("b", 2, Mon + 3, Mon + 4);
    TPMXPertBar *na = p.node(1);
    TPMXPertBar *nb = p.node(2);
    // The links and the PERT connection are put in by hand, so that ab and ba are known objects
    // the undo can be checked against.
    TPMXBarConnection *ab = p.link(a, b);
    TPMXBarConnection *ba = p.link(b, a);
    TPMXBarConnection *pc = p.makeLink(na, nb, 1);  // two-way
    p.table().addPertConnection(pc);

    ASSERT_TRUE(p.ds->PertConnectionDelete(pc));
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 0);
    EXPECT_EQ(p.doc().countConnections(), 0);
    // Type 1 covers both directions, so both task connections go, a > b first.
    EXPECT_EQ(p.log, (QStringList{"beforeConnDelete a>b", "afterConnDelete a>b", "beforeConnDelete b>a",
                                  "afterConnDelete b>a"}));

    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.table().pertConnectionList(), (std::vector<TPMXBarConnection *>{pc}));
    EXPECT_EQ(pc->getConnType(), 1);
    ASSERT_EQ(p.doc().countConnections(), 2);
    EXPECT_GE(p.doc().getConnectionIndex(ab), 0);
    EXPECT_GE(p.doc().getConnectionIndex(ba), 0);

    // One direction of the two-way connection: the other one stays.
    ASSERT_TRUE(p.ds->PertConnectionDelete(p.makeLink(na, nb, 0)));
    ASSERT_EQ(p.table().GetPertConnectionsCount(), 1);
    // The deletion was given a new connection object, so pc is found by its ends and not by its
    // address. It stood for both directions; without na to nb it is turned round to run one-way
    // from nb to na, and only b > a is left in the plan.
    EXPECT_EQ(pc->barFrom, nb);
    EXPECT_EQ(pc->getConnType(), 0);
    EXPECT_EQ(p.doc().connectionList(), (std::vector<TPMXBarConnection *>{ba}));
    ASSERT_TRUE(p.stack().undo());
    // The operation changed pc in place, so its undo has to restore both the direction and the
    // type.
    EXPECT_EQ(pc->barFrom, na);
    EXPECT_EQ(pc->getConnType(), 1);
    EXPECT_EQ(p.doc().countConnections(), 2);
}

TEST(GanttTable, SwapSequencesMovesABlockToAnEmptyRange)
{
    // Both ranges include their ends. An empty one is written with its end one below its start and
    // means the place in front of that start. {1, 2, 5, 4} lifts out rows 1 and 2 and sets them
    // before row 5, giving 0, 3, 4, 1, 2, 5. With six rows, 6, 5 is the end of the table.
    struct Case {
        int s1, e1, s2, e2;
        std::vector<int> order;
    } cases[] = {
        {1, 2, 5, 4, {0, 3, 4, 1, 2, 5}},  // down, before row 5
        {1, 2, 6, 5, {0, 3, 4, 5, 1, 2}},  // to the end
        {3, 4, 1, 0, {0, 3, 4, 1, 2, 5}},  // up, before row 1
        {1, 0, 3, 4, {0, 3, 4, 1, 2, 5}},  // the same, empty range first
        {1, 2, 3, 2, {0, 1, 2, 3, 4, 5}},  // right after itself
        {1, 2, 1, 0, {0, 1, 2, 3, 4, 5}},  // right before itself
        {1, 2, 4, 5, {0, 4, 5, 3, 1, 2}},  // two blocks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s1 << " " << c.e1 << " " << c.s2 << " " << c.e2);
        RowopsPlan p(6);
        const std::vector<TPMXGanttRow *> before = rowsOf(p);
        p.table().swapSequences(c.s1, c.e1, c.s2, c.e2);
        std::vector<int> got;
        for (TPMXGanttRow *r : p.table().rowList())
            got.push_back(int(std::find(before.begin(), before.end(), r) - before.begin()));
        EXPECT_EQ(got, c.order);
        // The rows' own numbers have to run from 0 to 5 again, whatever the new order is.
        EXPECT_EQ(orders(p), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
}

TEST(DataSourceClear, EmptiesTheLastRow)
{
    RowopsPlan p(1);
    p.task("a", 0, Mon, Mon + 1);
    p.task("b", 0, Mon + 1, Mon + 2);
    p.ds->Clear();
    EXPECT_EQ(p.table().countRows(), 1);
    EXPECT_EQ(p.row(0)->GetBarCount(), 0);
    // Both bars go in one entry; putting them in with p.task() recorded none.
    EXPECT_EQ(p.entries(), 1);
}
