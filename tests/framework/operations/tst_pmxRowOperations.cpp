// The bar and PERT-node operations of the row unit, through the data
// source's methods and the undo/redo stack: their events, refusals, the PERT
// node that follows a row's only summarizable bar, and undo and redo.

#include "pmxBarOperations.h"
#include "pmxGanttRow.h"

#include "RowopsPlan.h"
#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxImageBar.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTextualHalo.h"
#include "pmxOperationSupport.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <random>
#include <span>

using namespace tarveno;

namespace {

// Dates count in days, so Mon + 2 is two days later and Mon + 8.0 / 24 is 08:00 on the Monday.
constexpr TDateTime Mon = 41701.0;  // Monday 3 March 2014

QString nodeText(TPMXGanttRow *row)
{
    auto *node = row->pertBar<TPMXPertBar>();
    return node && node->MainSection() ? node->MainSection()->Text() : QStringLiteral("<none>");
}

} // namespace

TEST(BarInsert, FiresItsEventsAndUndoesAndRedoes)
{
    RowopsPlan p;
    // Without automatic nodes the insert concerns the bar alone; the node is the next test's
    // matter.
    p.ds->setAutoCreatePertbars(false);
    TPMXTaskBar *a = p.task("a", -1, Mon, Mon + 2);
    ASSERT_TRUE(p.ds->BarAdd(a, 1));
    EXPECT_EQ(p.log, (QStringList{"beforeAdd a", "afterAdd a"}));
    EXPECT_EQ(a->parentRow(), p.row(1));
    EXPECT_EQ(p.row(1)->GetBarCount(), 1);
    EXPECT_EQ(a->textHalo()->GetTextHaloSettings(), p.doc().textHaloSettings());
    EXPECT_EQ(p.entries(), 1);

    p.log.clear();
    ASSERT_TRUE(p.stack().undo());
    // Undoing an insert fires the events of a deletion, so a handler that watches deletions hears
    // of it too.
    EXPECT_EQ(p.log, (QStringList{"beforeDelete a", "afterDelete a"}));
    EXPECT_EQ(p.row(1)->GetBarCount(), 0);
    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(p.row(1)->indexOf(a), 0);

    // A refusal changes nothing and records nothing.
    p.refuse = "beforeAdd";
    p.log.clear();
    TPMXTaskBar *b = p.task("b", -1, Mon, Mon + 1);
    EXPECT_FALSE(p.ds->BarAdd(b, 1));
    EXPECT_EQ(p.log, (QStringList{"beforeAdd b"}));
    EXPECT_EQ(p.row(1)->GetBarCount(), 1);
    EXPECT_EQ(p.entries(), 1);
    EXPECT_FALSE(p.ds->BarAdd(b, 9));
}

TEST(BarInsert, FirstSummarizableBarBringsANodeAtAFreePlace)
{
    RowopsPlan p;
    // Asked for before the insert, because the new node would then occupy the place itself. The
    // node is expected at that place after snapping to the grid, not at the raw point.
    const TPoint place = p.table().FindEmptyPertPlace();
    const TPoint expected = p.table().snapToGrid(place.X, place.Y, true);
    TPMXTaskBar *a = p.task("a", -1, Mon, Mon + 2);
    TPMXTaskBar *b = p.task("b", -1, Mon + 2, Mon + 3);
    ASSERT_TRUE(p.ds->BarAdd(a, 2));
    auto *node = p.row(2)->pertBar<TPMXPertBar>();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(nodeText(p.row(2)), "Task 3");
    EXPECT_EQ(node->X(), expected.X);
    EXPECT_EQ(node->Y(), expected.Y);
    EXPECT_EQ(node->getParent(), p.row(2));
    EXPECT_EQ(p.table().getZOrder(p.row(2)), 0);

    ASSERT_TRUE(p.ds->BarAdd(b, 2));
    EXPECT_EQ(p.row(2)->pertNode(), node);

    // The first undo takes only b, and the node stays because a is still in the row. The second
    // takes a and with it the node that a brought; the redo then returns the same node object.
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.row(2)->pertNode(), node);
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.row(2)->pertNode(), nullptr);
    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(p.row(2)->pertNode(), node);

    // Without automatic nodes a row stays without one.
    p.ds->setAutoCreatePertbars(false);
    ASSERT_TRUE(p.ds->BarAdd(p.task("c", -1, Mon, Mon + 1), 3));
    EXPECT_EQ(p.row(3)->pertNode(), nullptr);
}

TEST(BarInsert, SummaryBarsGoOnlyIntoGroupRows)
{
    // A bar is accepted when its kind matches the row's (summary bar in a group row, task bar in a
    // plain one) or when allowed is set. So performed equals groupRow == summaryBar || allowed:
    // {true, false, false} gives false, {true, false, true} gives true.
    struct Case {
        bool groupRow, summaryBar, allowed, performed;
    } cases[] = {
        {false, false, false, true}, {true, false, false, false}, {true, true, false, true},
        {false, true, false, false}, {true, false, true, true},   {false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.groupRow << " summary " << c.summaryBar << " allowed "
                                        << c.allowed);
        RowopsPlan p;
        if (c.groupRow)
            makeGroupRow(p, 1);
        p.ds->setCanCreateBarsOnSummaryRows(c.allowed);
        TPMXGanttBar *bar = c.summaryBar ? static_cast<TPMXGanttBar *>(
                                               p.ds->objects().make<TPMXSummaryBar>(Mon, Mon + 2, 1))
                                         : p.task("t", -1, Mon, Mon + 2);
        EXPECT_EQ(p.ds->BarAdd(bar, 1), c.performed);
        EXPECT_EQ(p.row(1)->GetBarCount(), c.performed ? 1 : 0);
        EXPECT_EQ(p.entries(), c.performed ? 1 : 0);
        if (!c.performed) {
            // The rule for the row is applied before the handlers are asked, so not even beforeAdd
            // is fired.
            EXPECT_TRUE(p.log.isEmpty());
        }
    }
}

TEST(BarRemove, OnlyTaskBarTakesItsNodeAndPertConnectionsAlong)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 2);
    // The image bar shares the row with a and stays behind when a is removed. The node has to go
    // all the same, for an image bar does not keep it.
    auto *m = p.ds->objects().make<TPMXImageBar>(Mon, Mon + 1, 1);
    p.row(1)->AddBar(m);
    p.task("b", 2, Mon + 3, Mon + 4);
    TPMXPertBar *na = p.node(1);
    TPMXPertBar *nb = p.node(2);
    // Put straight into the table, so no task connection a > b is made for it, as
    // PertConnectionAdd would do. That is why the plan's own list is empty after the removal and
    // after the undo.
    p.table().addPertConnection(p.makeLink(na, nb, 0));

    ASSERT_TRUE(p.stack().doOperation(std::make_unique<TPMXBarRemoveOperation>(p.ds->root(), a)));
    EXPECT_EQ(p.log, (QStringList{"beforeDelete a", "afterDelete a"}));
    EXPECT_EQ(p.row(1)->BarList(), (std::vector<TPMXGanttBar *>{m}));
    EXPECT_EQ(p.row(1)->pertNode(), nullptr);
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 0);
    EXPECT_EQ(p.doc().countConnections(), 0);

    p.log.clear();
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.log, (QStringList{"beforeAdd a", "afterAdd a"}));
    // Back, now last in its row.
    EXPECT_EQ(p.row(1)->BarList(), (std::vector<TPMXGanttBar *>{m, a}));
    EXPECT_EQ(p.row(1)->pertNode(), na);
    ASSERT_EQ(p.table().GetPertConnectionsCount(), 1);
    EXPECT_EQ(p.table().GetPertConnection(0)->barFrom, na);
    // The undo does not invent a task connection for the PERT connection.
    EXPECT_EQ(p.doc().countConnections(), 0);

    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(p.row(1)->pertNode(), nullptr);
}

TEST(BarRemove, WithoutDataSourceOrWithEventsPreventedFiresNothing)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 0, Mon, Mon + 1);
    TPMXTaskBar *b = p.task("b", 0, Mon + 1, Mon + 2);
    // No plan is given here, while quiet below has the plan but turns its events off with the
    // third argument. Both are performed directly and not through the stack, which is why
    // entries() is still 0 at the end.
    TPMXBarRemoveOperation silent(nullptr, a);
    ASSERT_TRUE(silent.perform());
    TPMXBarRemoveOperation quiet(p.ds->root(), b, true);
    ASSERT_TRUE(quiet.perform());
    EXPECT_TRUE(p.log.isEmpty());
    EXPECT_EQ(p.row(0)->GetBarCount(), 0);
    // Undo fires its events also for an operation built to be quiet.
    ASSERT_TRUE(quiet.undo());
    EXPECT_EQ(p.log, (QStringList{"beforeAdd b", "afterAdd b"}));
    ASSERT_TRUE(silent.undo());
    // Each undo appends its bar to the row. As b was undone first, the former order a, b has
    // become b, a.
    EXPECT_EQ(p.row(0)->BarList(), (std::vector<TPMXGanttBar *>{b, a}));

    p.refuse = "beforeDelete";
    EXPECT_FALSE(p.ds->BarDelete(a));
    EXPECT_EQ(p.row(0)->GetBarCount(), 2);
    EXPECT_EQ(p.entries(), 0);
}

TEST(BarMove, EventsOfAMoveWithOneConnection)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 0, Mon, Mon + 1);
    p.task("a2", 0, Mon + 7, Mon + 8);
    TPMXTaskBar *b = p.task("b", 1, Mon + 2, Mon + 3);
    TPMXBarConnection *c = p.link(a, b);

    ASSERT_TRUE(p.ds->BarMove(a, Mon + 14, 2));
    // The handlers are asked about the move twice, the second time with the target row. The
    // connection is then taken out and added again, each step with its own events, and afterMove
    // closes the sequence.
    EXPECT_EQ(p.log, (QStringList{"beforeMove a", "ganttMove a 2", "beforeConnDelete a>b", "afterConnDelete a>b",
                                  "beforeConnAdd a>b", "afterConnAdd a>b", "afterMove a"}));
    EXPECT_EQ(a->parentRow(), p.row(2));
    EXPECT_EQ(a->getStartDate(), Mon + 14);
    EXPECT_EQ(p.row(0)->GetBarCount(), 1);
    EXPECT_EQ(p.doc().connectionList(), (std::vector<TPMXBarConnection *>{c}));

    p.log.clear();
    ASSERT_TRUE(p.stack().undo());
    // The undo's events are not those of the move turned round: the connection is again deleted
    // first and added last, and the bar's return to its row also fires beforeAdd and afterAdd,
    // which the move itself did not.
    EXPECT_EQ(p.log, (QStringList{"beforeMove a", "ganttMove a 0", "beforeConnDelete a>b", "afterConnDelete a>b",
                                  "beforeAdd a", "afterAdd a", "beforeConnAdd a>b", "afterConnAdd a>b",
                                  "afterMove a"}));
    EXPECT_EQ(a->parentRow(), p.row(0));
    EXPECT_EQ(a->getStartDate(), Mon);
    EXPECT_EQ(p.row(2)->GetBarCount(), 0);
    EXPECT_EQ(p.doc().countConnections(), 1);
    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(a->parentRow(), p.row(2));
}

TEST(BarMove, RefusalsLeaveThePlanAlone)
{
    // The four events come at different depths of the move. beforeMove and ganttMove stop it
    // before the connection is touched, but beforeConnAdd is asked only after a > b has been taken
    // out, so there the operation has to put back what it already changed.
    for (const char *refusing : {"beforeMove", "ganttMove", "beforeConnDelete", "beforeConnAdd"}) {
        SCOPED_TRACE(refusing);
        RowopsPlan p;
        TPMXTaskBar *a = p.task("a", 0, Mon, Mon + 1);
        TPMXTaskBar *b = p.task("b", 1, Mon + 2, Mon + 3);
        p.link(a, b);
        p.refuse = refusing;
        EXPECT_FALSE(p.ds->BarMove(a, Mon + 7, 2));
        EXPECT_EQ(a->parentRow(), p.row(0));
        EXPECT_EQ(p.row(0)->indexOf(a), 0);
        EXPECT_EQ(a->getStartDate(), Mon);
        EXPECT_EQ(p.doc().countConnections(), 1);
        EXPECT_EQ(p.entries(), 0);
        if (QLatin1String(refusing) == QLatin1String("ganttMove")) {
            EXPECT_EQ(p.log, (QStringList{"beforeMove a", "ganttMove a 2"}));
        }
    }
}

TEST(BarMove, NodeFollowsTheRowsOnlyTaskBar)
{
    // To a row without a node: the node goes along.
    {
        RowopsPlan p;
        TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 1);
        TPMXPertBar *na = p.node(1);
        // Row 1 is left without a task bar and row 3 has no node, so na changes rows with its bar.
        // Its parent has to follow, in the undo too.
        ASSERT_TRUE(p.ds->BarMove(a, Mon + 1, 3));
        EXPECT_EQ(p.row(1)->pertNode(), nullptr);
        EXPECT_EQ(p.row(3)->pertNode(), na);
        EXPECT_EQ(na->getParent(), p.row(3));
        ASSERT_TRUE(p.stack().undo());
        EXPECT_EQ(p.row(1)->pertNode(), na);
        EXPECT_EQ(p.row(3)->pertNode(), nullptr);
        EXPECT_EQ(na->getParent(), p.row(1));
    }
    // To a row with a node: the old row's node goes, the new one stays.
    {
        RowopsPlan p;
        TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 1);
        TPMXPertBar *na = p.node(1);
        TPMXPertBar *nc = p.node(3);
        ASSERT_TRUE(p.ds->BarMove(a, Mon + 1, 3));
        EXPECT_EQ(p.row(1)->pertNode(), nullptr);
        EXPECT_EQ(p.row(3)->pertNode(), nc);
        ASSERT_TRUE(p.stack().undo());
        EXPECT_EQ(p.row(1)->pertNode(), na);
        EXPECT_EQ(p.row(3)->pertNode(), nc);
    }
    // Within its row the node stays; a row without a node gets a new one.
    {
        RowopsPlan p;
        TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 1);
        TPMXPertBar *na = p.node(1);
        ASSERT_TRUE(p.ds->BarMove(a, Mon + 2, 1));
        EXPECT_EQ(p.row(1)->pertNode(), na);
        TPMXTaskBar *b = p.task("b", 2, Mon, Mon + 1);
        // The start stays at Mon, so only the row changes. No node was made for row 2 or row 0, so
        // there is none to take along and the move has to make one, named after row 0.
        ASSERT_TRUE(p.ds->BarMove(b, Mon, 0));
        EXPECT_NE(p.row(0)->pertNode(), nullptr);
        EXPECT_EQ(nodeText(p.row(0)), "Task 1");
        ASSERT_TRUE(p.stack().undo());
        EXPECT_EQ(p.row(0)->pertNode(), nullptr);
    }
}

TEST(BarMove, BarsKeepTheirLengthInDays)
{
    RowopsPlan p;
    // Runs from Monday 08:00 to Wednesday 08:00. Moved by three days it goes from Thursday to
    // Saturday 08:00: the two days are kept as calendar days and the weekend does not stretch the
    // bar. The dates are compared with EXPECT_DOUBLE_EQ because 8.0 / 24 has no exact binary form.
    auto *pic = p.ds->objects().make<TPMXImageBar>(Mon + 8.0 / 24, Mon + 2 + 8.0 / 24, 0);
    p.row(0)->AddBar(pic);
    ASSERT_TRUE(p.ds->BarMove(pic, Mon + 3 + 8.0 / 24, 1));
    EXPECT_DOUBLE_EQ(pic->getEndDate(), Mon + 5 + 8.0 / 24);  // Saturday 08:00
    ASSERT_TRUE(p.stack().undo());
    EXPECT_DOUBLE_EQ(pic->getStartDate(), Mon + 8.0 / 24);
    EXPECT_DOUBLE_EQ(pic->getEndDate(), Mon + 2 + 8.0 / 24);

    // The bar's own moveTo answers the same operation, not yet performed.
    std::unique_ptr<TPMXOperation> op = pmxops::moveTo(pic, Mon + 7, 2);
    ASSERT_NE(dynamic_cast<TPMXBarMoveOperation *>(op.get()), nullptr);
    EXPECT_EQ(pic->parentRow(), p.row(0));
    // Until this call the bar was still in row 0. Performed directly, the move leaves no entry on
    // the undo stack.
    ASSERT_TRUE(op->perform());
    EXPECT_EQ(pic->parentRow(), p.row(2));
}

TEST(PertBarInsert, RowWithoutTaskBarGetsAOnePeriodTaskBar)
{
    RowopsPlan p;
    ASSERT_TRUE(p.ds->PertBarAdd(2, -1, -1));
    ASSERT_NE(p.row(2)->pertNode(), nullptr);
    EXPECT_EQ(nodeText(p.row(2)), "Task 3");
    ASSERT_EQ(p.row(2)->GetBarCount(), 1);
    auto *bar = dynamic_cast<TPMXTaskBar *>(p.row(2)->GetBarInRow(0));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getStartDate(), p.doc().getStartDate());
    // The operation makes this bar itself, so the test has given it no name and the log shows "?".
    // Only the bar fires events; the node gives none.
    EXPECT_EQ(p.log, (QStringList{"beforeAdd ?", "afterAdd ?"}));
    // Node and task bar form one entry, so a single undo takes both away.
    EXPECT_EQ(p.entries(), 1);

    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.row(2)->pertNode(), nullptr);
    EXPECT_EQ(p.row(2)->GetBarCount(), 0);
    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(p.row(2)->GetBarInRow(0), bar);

    // A row with a task bar gets only the node, at the given view point.
    p.task("a", 1, Mon, Mon + 1);
    // PertBarAdd takes view coordinates while the node holds relative ones, so the expected place
    // is converted here, before the call.
    const TPoint at = p.table().PertAbsToRel(400, 90);
    ASSERT_TRUE(p.ds->PertBarAdd(1, 400, 90));
    auto *node = p.row(1)->pertBar<TPMXPertBar>();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->X(), at.X);
    EXPECT_EQ(node->Y(), at.Y);
    EXPECT_EQ(p.row(1)->GetBarCount(), 1);
    // A second node for the same row is refused.
    EXPECT_FALSE(p.ds->PertBarAdd(1, -1, -1));
    EXPECT_FALSE(p.ds->PertBarAdd(7, -1, -1));

    // A refused task bar takes its node back with it.
    const int entries = p.entries();
    p.refuse = "beforeAdd";
    EXPECT_FALSE(p.ds->PertBarAdd(3, -1, -1));
    EXPECT_EQ(p.row(3)->pertNode(), nullptr);
    EXPECT_EQ(p.row(3)->GetBarCount(), 0);
    EXPECT_EQ(p.entries(), entries);
}

TEST(PertBarDelete, TakesConnectionsAndTaskBarsAlongAndUndoes)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 1);
    TPMXTaskBar *b = p.task("b", 2, Mon + 3, Mon + 4);
    TPMXTaskBar *c = p.task("c", 0, Mon + 5, Mon + 6);
    TPMXPertBar *na = p.node(1);
    TPMXPertBar *nb = p.node(2);
    // Also makes the task connection a > b, which together with c > a gives the two connections
    // counted below.
    ASSERT_TRUE(p.ds->PertConnectionAdd(p.makeLink(na, nb, 0)));
    p.link(c, a);
    ASSERT_EQ(p.doc().countConnections(), 2);
    p.log.clear();

    // Deleting na starts a chain: its PERT connection goes together with the mirrored a > b, then
    // the row's bar a, and with a also c > a. Row 2 is only the other end of the connection and
    // keeps its bar and node.
    ASSERT_TRUE(p.ds->PertBarDelete(na));
    EXPECT_EQ(p.row(1)->pertNode(), nullptr);
    EXPECT_EQ(p.row(1)->GetBarCount(), 0);
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 0);
    EXPECT_EQ(p.doc().countConnections(), 0);
    EXPECT_EQ(p.row(2)->pertNode(), nb);
    EXPECT_EQ(b->parentRow(), p.row(2));
    EXPECT_TRUE(p.log.contains("beforeDelete a"));

    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.row(1)->pertNode(), na);
    EXPECT_EQ(p.row(1)->BarList(), (std::vector<TPMXGanttBar *>{a}));
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 1);
    EXPECT_EQ(p.doc().countConnections(), 2);

    // A refused bar deletion keeps the node, its connections and the bars.
    p.refuse = "beforeDelete";
    const int entries = p.entries();
    EXPECT_FALSE(p.ds->PertBarDelete(na));
    EXPECT_EQ(p.row(1)->pertNode(), na);
    EXPECT_EQ(p.row(1)->BarList(), (std::vector<TPMXGanttBar *>{a}));
    EXPECT_EQ(p.table().GetPertConnectionsCount(), 1);
    EXPECT_EQ(p.doc().countConnections(), 2);
    EXPECT_EQ(p.entries(), entries);

    // A node that belongs to no row is never deleted.
    auto *loose = p.ds->objects().make<TPMXPertBar>(0, 0, nullptr);
    EXPECT_FALSE(p.ds->PertBarDelete(loose));
}

// ---------------------------------------------------------------------------
// The refresh after an operation

namespace {

// A plan of groups: rows 0, 5, 10, ... are groups with a summary bar (row
// 10 inside row 5's group), the others hold task bars, linked along each
// group, some with a PERT node. Its task bars are put straight into their
// rows, so none has derived its duration yet. The same seed builds the
// same plan.
struct GroupedPlan {
    // The data source already has its first row and tree node, so the loop starts at 1 and adds
    // the others. The random choices all come from rng, which is what makes two plans of the same
    // seed comparable.
    explicit GroupedPlan(unsigned seed) : rng(seed)
    {
        TPMXTreeGrid &tree = *ds.Tree();
        TPMXGanttTable &t = *ds.Table();
        std::vector<TPMXTreeNode *> nodes{tree.RootNode()->GetChild(0)};
        for (int i = 1; i < kRows; ++i) {
            auto *node = ds.objects().make<TPMXTreeNode>(ds.objects().adopt(tree.makeBlankRow()));
            // For example i = 7 and i = 10 go under nodes[5], i = 12 under nodes[10] and i = 15
            // under the root. Each parent exists before its children, and the tree read from top
            // to bottom has the same order as the table's rows.
            TPMXTreeNode *parent = i % 5 == 0 ? (i == 10 ? nodes[5] : tree.RootNode()) : nodes[std::size_t(i - i % 5)];
            parent->addChild(node, -1);
            tree.RootNode()->setIndexes(0);
            nodes.push_back(node);
            t.addRow(t.MakeBlankRow());
        }
        t.rowsChanged();
        tree.updateNodes();
        for (int i = 0; i < kRows; ++i)
            if (i % 5 == 0)
                t.getRow(i)->AddBar(ds.objects().make<TPMXSummaryBar>());
            else
                putTask(i);
        // bars holds only task bars, so neighbours in it may belong to different groups: bars[3]
        // lies in row 4 and bars[4] in row 6. About two pairs in three are linked, with a type
        // from 0 to 3.
        for (std::size_t k = 1; k < bars.size(); ++k)
            if (rng() % 3 != 0)
                ds.root()->addConnection(
                    ds.objects().make<TPMXBarConnection>(bars[k - 1], bars[k], int(rng() % 4), ds.root()));
        // Rows 1, 4, 7, 13, 16, 19, 22 and 28 get a node; 10 and 25 are group rows and are passed
        // over.
        for (int i = 1; i < kRows; i += 3)
            if (i % 5 != 0)
                t.getRow(i)->setPertNode(ds.objects().make<TPMXPertBar>(0, 0, nullptr));
    }
    // A task bar put straight into row r, underived.
    TPMXTaskBar *putTask(int r)
    {
        const TDateTime s = Mon + double(rng() % 20) + double(rng() % 2) / 2;
        auto *b = ds.objects().make<TPMXTaskBar>(s, s + 1 + double(rng() % 5), r);
        // Goes past BarAdd, so nothing is recorded for undo and the bar waits for a later refresh
        // to derive its duration.
        ds.Table()->getRow(r)->AddBar(b);
        bars.push_back(b);
        return b;
    }
    // Picks one of the six groups and one of the four rows after its head, so the result is never
    // a multiple of 5: group 2 and offset 3 give 2 * 5 + 1 + 3 = 14.
    int leafRow() { return int(rng() % (kRows / 5)) * 5 + 1 + int(rng() % 4); }
    // What a refresh writes: every bar's stored dates and durations and
    // every row's height, as bits.
    std::vector<std::uint64_t> state() const
    {
        std::vector<std::uint64_t> out;
        // Comparing bits is stricter than comparing doubles: a difference in the last binary digit
        // counts, and a NaN equals the same NaN.
        auto put = [&](double v) { out.push_back(std::bit_cast<std::uint64_t>(v)); };
        TPMXGanttTable &t = *ds.Table();
        for (int r = 0; r < t.countRows(); ++r) {
            out.push_back(std::uint64_t(t.getRow(r)->Height()));
            for (TPMXGanttBar *b : t.getRow(r)->BarList()) {
                put(b->storedStartDate());
                put(b->storedEndDate());
                if (auto *task = dynamic_cast<TPMXTaskBar *>(b))
                    put(task->storedEffectiveDuration());
            }
        }
        return out;
    }

    static constexpr int kRows = 30;
    std::mt19937 rng;
    TPMXDataSource ds;
    // Also keeps bars that are in no row any more, after a deletion or the undo of an addition.
    // The edits therefore look at parentRow() before they use a bar.
    std::vector<TPMXTaskBar *> bars;
};

} // namespace

// An operation refreshes only the branches it touched (and the bars that
// wait to derive their durations): the plan is then as the refresh of the
// whole table leaves it, after moves, resizes, additions, deletions, undos
// and redos.
TEST(BarRefresh, WhatAnOperationTouchedIsWhatTheWholeRefreshGives)
{
    using Edit = std::function<bool(GroupedPlan &)>;
    // Draws from the plan's own generator. Both plans go through the same edits and their lists
    // grow alike, so they pick the same index although the bar objects differ.
    auto someBar = [](GroupedPlan &p) { return p.bars[p.rng() % p.bars.size()]; };
    const std::vector<std::pair<const char *, Edit>> edits = {
        {"drag along its row",
         [&](GroupedPlan &p) {
             TPMXTaskBar *b = someBar(p);
             // The cast to int comes before the subtraction because rng() is unsigned. The shift
             // is -3 to 3 days, 0 included.
             return b->parentRow() && p.ds.BarMove(b, b->getStartDate() + double(int(p.rng() % 7) - 3), b->getRow());
         }},
        {"drag to another row",
         [&](GroupedPlan &p) {
             TPMXTaskBar *b = someBar(p);
             return b->parentRow() && p.ds.BarMove(b, b->getStartDate() + 1, p.leafRow());
         }},
        {"resize",
         [&](GroupedPlan &p) {
             TPMXTaskBar *b = someBar(p);
             return b->parentRow() && p.ds.BarResize(b, int(p.rng() % 5) - 2, 0, p.rng() % 2 == 0);
         }},
        {"undo", [](GroupedPlan &p) { return p.ds.UndoRedoStack().undo(); }},
        {"redo", [](GroupedPlan &p) { return p.ds.UndoRedoStack().redo(); }},
        {"add",
         [](GroupedPlan &p) {
             const TDateTime s = Mon + double(p.rng() % 20);
             auto *b = p.ds.objects().make<TPMXTaskBar>(s, s + 2, 0);
             // Entered before BarAdd is tried, so the list grows in both plans alike whatever the
             // answer is.
             p.bars.push_back(b);
             return p.ds.BarAdd(b, p.leafRow());
         }},
        {"delete",
         [&](GroupedPlan &p) {
             TPMXTaskBar *b = someBar(p);
             return b->parentRow() && p.ds.BarDelete(b);
         }},
        {"a bar put straight into a row, then a drag",
         [&](GroupedPlan &p) {
             // This bar enters its row outside any operation. The drag that follows usually
             // concerns another bar, yet its refresh has to derive this one too.
             p.putTask(p.leafRow());
             TPMXTaskBar *b = someBar(p);
             return b->parentRow() && p.ds.BarMove(b, b->getStartDate() + 2, b->getRow());
         }},
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // touched gets only the refresh that its operations do themselves. whole is refreshed as a
        // whole table after each step as well and serves as the measure.
        GroupedPlan touched(seed), whole(seed);
        pmxops::refreshAfterBarsChange(touched.ds.Table());
        pmxops::refreshAfterBarsChange(whole.ds.Table());
        ASSERT_EQ(touched.state(), whole.state());
        // The kind of edit comes from a separate generator, so it does not depend on how many
        // draws the edits have taken from the plans.
        std::mt19937 pick(seed * 31u);
        for (int step = 0; step < 120; ++step) {
            const std::size_t kind = pick() % edits.size();
            SCOPED_TRACE(testing::Message() << "step " << step << ": " << edits[kind].first);
            // An edit may answer false, for example an undo with nothing to undo, as long as both
            // plans agree.
            ASSERT_EQ(edits[kind].second(touched), edits[kind].second(whole));
            pmxops::refreshAfterBarsChange(whole.ds.Table());
            ASSERT_EQ(touched.state(), whole.state());
        }
    }
}

// A move takes the bar's connections out of the plan's list and appends
// them; its undo lists every connection where the move found it, its redo
// as the move left them: also for a connection to the bar itself, one
// listed twice, and the bar's connections at the list's start, middle and
// end.
TEST(BarMoveConnectionOrder, UndoListsTheConnectionsWhereTheMoveFoundThem)
{
    TPMXDataSource ds;
    TPMXGanttTable &t = *ds.Table();
    while (t.countRows() < 6)
        t.addRow(t.MakeBlankRow());
    std::vector<TPMXTaskBar *> bars;
    for (int r = 0; r < 6; ++r) {
        auto *b = ds.objects().make<TPMXTaskBar>(Mon + 2 * r, Mon + 2 * r + 1, r);
        t.getRow(r)->AddBar(b);
        bars.push_back(b);
    }
    TPMXGanttDocument *doc = ds.root();
    auto link = [&](int from, int to) {
        auto *c = ds.objects().make<TPMXBarConnection>(bars[std::size_t(from)], bars[std::size_t(to)], 0, doc);
        doc->addConnection(c);
        return c;
    };
    // The list built next is 2>3, 0>1, 1>2, 3>4, 2>2, 4>5, 1>2 again and 5>2. The moved bar holds
    // five of the eight places, 0, 2, 4, 6 and 7, with others in between, so putting its
    // connections back in one run would give the wrong order.
    TPMXTaskBar *moved = bars[2];
    link(2, 3);
    link(0, 1);
    TPMXBarConnection *twice = link(1, 2);
    link(3, 4);
    link(2, 2);
    link(4, 5);
    doc->addConnection(twice);
    link(5, 2);
    const std::vector<TPMXBarConnection *> before = doc->connectionList();
    ASSERT_TRUE(ds.BarMove(moved, moved->getStartDate() + 3, moved->getRow()));
    const std::vector<TPMXBarConnection *> after = doc->connectionList();
    // Makes sure that the move really reordered the list; otherwise the comparisons below would
    // hold without any work by undo and redo.
    ASSERT_NE(after, before);
    // The second round undoes a move that was redone, not one freshly made.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ds.UndoRedoStack().undo());
        EXPECT_EQ(doc->connectionList(), before);
        ASSERT_TRUE(ds.UndoRedoStack().redo());
        EXPECT_EQ(doc->connectionList(), after);
    }
    // Two moves undone one after the other.
    ASSERT_TRUE(ds.BarMove(bars[4], bars[4]->getStartDate() + 1, bars[4]->getRow()));
    // The second move began with the list as in after, so its undo has to end there; the undo of
    // the first move then leads back to before.
    ASSERT_TRUE(ds.UndoRedoStack().undo());
    EXPECT_EQ(doc->connectionList(), after);
    ASSERT_TRUE(ds.UndoRedoStack().undo());
    EXPECT_EQ(doc->connectionList(), before);
    // The bar's connections as the list holds them.
    const std::span<TPMXBarConnection *const> own = doc->connectionsOf(moved);
    // The expected answer, gathered by going through the list. 2>2 matches at both ends but counts
    // once, while the connection listed twice counts twice, which makes five entries.
    std::vector<TPMXBarConnection *> walk;
    for (TPMXBarConnection *c : doc->connectionList())
        if (c->barFrom == moved || c->barTo == moved)
            walk.push_back(c);
    EXPECT_EQ(std::vector<TPMXBarConnection *>(own.begin(), own.end()), walk);
}
