// The bar and PERT-node operations of the row unit, through the data
// source's methods and the undo/redo stack: their events, refusals, the PERT
// node that follows a row's only summarizable bar, and undo and redo.

#include "pmxBarOperations.h"
#include "pmxGanttRow.h"

#include "RowopsPlan.h"
#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxGanttTable.h"
#include "pmxImageBar.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTextualHalo.h"

#include <gtest/gtest.h>

namespace {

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
            EXPECT_TRUE(p.log.isEmpty());
        }
    }
}

TEST(BarRemove, OnlyTaskBarTakesItsNodeAndPertConnectionsAlong)
{
    RowopsPlan p;
    TPMXTaskBar *a = p.task("a", 1, Mon, Mon + 2);
    auto *m = p.ds->objects().make<TPMXImageBar>(Mon, Mon + 1, 1);
    p.row(1)->AddBar(m);
    p.task("b", 2, Mon + 3, Mon + 4);
    TPMXPertBar *na = p.node(1);
    TPMXPertBar *nb = p.node(2);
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
    EXPECT_EQ(p.log, (QStringList{"beforeMove a", "ganttMove a 2", "beforeConnDelete a>b", "afterConnDelete a>b",
                                  "beforeConnAdd a>b", "afterConnAdd a>b", "afterMove a"}));
    EXPECT_EQ(a->parentRow(), p.row(2));
    EXPECT_EQ(a->getStartDate(), Mon + 14);
    EXPECT_EQ(p.row(0)->GetBarCount(), 1);
    EXPECT_EQ(p.doc().connectionList(), (std::vector<TPMXBarConnection *>{c}));

    p.log.clear();
    ASSERT_TRUE(p.stack().undo());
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
    EXPECT_EQ(p.log, (QStringList{"beforeAdd ?", "afterAdd ?"}));
    EXPECT_EQ(p.entries(), 1);

    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.row(2)->pertNode(), nullptr);
    EXPECT_EQ(p.row(2)->GetBarCount(), 0);
    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(p.row(2)->GetBarInRow(0), bar);

    // A row with a task bar gets only the node, at the given view point.
    p.task("a", 1, Mon, Mon + 1);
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
    ASSERT_TRUE(p.ds->PertConnectionAdd(p.makeLink(na, nb, 0)));
    p.link(c, a);
    ASSERT_EQ(p.doc().countConnections(), 2);
    p.log.clear();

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
