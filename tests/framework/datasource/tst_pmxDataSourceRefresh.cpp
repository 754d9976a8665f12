// Refreshes of the data source after an edit: the critical path is worked
// out when it is next read, and only the edited branch's summary bars and
// tree rows are refreshed. Two copies of a generated plan take the same
// random edits; one is refreshed fully after each (the whole critical path,
// every summary bar and tree row), the other only as the edits leave it.
// Once its results are read, the two must agree on every bar and connection.

#include "pmxDataSource.h"

#include "pmxBarConnection.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace tarveno;

namespace {

// Rows in groups of eight with subgroups of four (both with summary bars),
// task bars with random dates, forward links within a few rows, and a PERT
// node on some rows.
struct EditPlan {
    explicit EditPlan(unsigned seed)
    {
        ds = std::make_unique<TPMXDataSource>();
        TPMXTreeGrid &tree = *ds->Tree();
        TPMXGanttTable &t = *ds->Table();
        TPMXObjectStore &store = ds->objects();
        auto *pertSettings = store.make<TPMXPertBarSettings>();
        pertSettings->setWidth(120);
        pertSettings->setHeight(60);
        t.setDefaultPertBarSettings(pertSettings);
        std::mt19937 rng(seed);
        TPMXTreeNode *group = tree.RootNode()->GetChild(0);
        TPMXTreeNode *sub = group;
        for (int i = 1; i < kRows; ++i) {
            TPMXTreeNode *parent = i % 8 == 0 ? tree.RootNode() : i % 4 == 0 ? group : sub;
            TPMXTreeRow *row = store.adopt(tree.makeBlankRow());
            auto *node = store.make<TPMXTreeNode>(row);
            parent->addChild(node, -1);
            t.addRow(t.MakeBlankRow());
            if (i % 8 == 0)
                group = sub = node;
            else if (i % 4 == 0)
                sub = node;
        }
        tree.RootNode()->setIndexes(0);
        t.rowsChanged();
        const TDateTime start = 46023.0;
        std::vector<TPMXTaskBar *> bars;
        for (int i = 0; i < kRows; ++i) {
            if (tree.findNodeByIndex(i)->hasChildren()) {
                t.getRow(i)->AddBar(store.make<TPMXSummaryBar>());
                continue;
            }
            const TDateTime s = start + int(rng() % 40);
            auto *b = store.make<TPMXTaskBar>(s, s + 1 + int(rng() % 6), i);
            t.getRow(i)->AddBar(b);
            bars.push_back(b);
            if (i % 5 == 1)
                t.getRow(i)->createPertBar(int(i) * 10, 0);
        }
        for (std::size_t k = 1; k < bars.size(); ++k)
            for (int n = int(rng() % 3); n > 0; --n) {
                const std::size_t from = k - 1 - rng() % std::min<std::size_t>(k, 4);
                if (!ds->root()->findConnection(bars[from], bars[k], -1))
                    ds->root()->addConnection(
                        store.make<TPMXBarConnection>(bars[from], bars[k], int(rng() % 4), ds->root()));
            }
        fullRefresh();
    }

    void fullRefresh()
    {
        TPMXGanttTable &t = *ds->Table();
        t.updateCriticalPath();
        t.UpdateSummaryBars();
        ds->Tree()->updateRows();
    }

    std::vector<TPMXTaskBar *> taskBars() const
    {
        std::vector<TPMXTaskBar *> out;
        for (int i = 0; i < ds->Table()->countRows(); ++i)
            for (TPMXGanttBar *b : ds->Table()->getRow(i)->BarList())
                if (auto *tb = dynamic_cast<TPMXTaskBar *>(b))
                    out.push_back(tb);
        return out;
    }

    // Everything a refresh decides, as text (one line an element).
    QStringList results() const
    {
        QStringList out;
        TPMXGanttTable &t = *ds->Table();
        for (int i = 0; i < t.countRows(); ++i) {
            TPMXGanttRow *r = t.getRow(i);
            for (TPMXGanttBar *b : r->BarList()) {
                if (auto *tb = dynamic_cast<TPMXTaskBar *>(b))
                    out << QStringLiteral("task %1: %2..%3 crit %4 ES %5 LF %6 LB %7 GB %8")
                               .arg(i)
                               .arg(tb->getStartDate())
                               .arg(tb->getEndDate())
                               .arg(tb->criticalElement())
                               .arg(tb->ESTime())
                               .arg(tb->LFTime())
                               .arg(tb->getLBTime())
                               .arg(tb->GBTime());
                else
                    out << QStringLiteral("bar %1: %2..%3").arg(i).arg(b->getStartDate()).arg(b->getEndDate());
            }
            if (auto *n = dynamic_cast<TPMXPertBar *>(r->pertNode()))
                out << QStringLiteral("pert %1: %2..%3 ES %4 LF %5 LS %6 EF %7 LB %8 GB %9")
                           .arg(i)
                           .arg(n->FstartDate)
                           .arg(n->FendDate)
                           .arg(n->FESTime)
                           .arg(n->FLFTime)
                           .arg(n->FLSTime)
                           .arg(n->FEFTime)
                           .arg(n->FLBTime)
                           .arg(n->FGBTime);
            out << QStringLiteral("height %1: %2").arg(i).arg(r->Height());
        }
        for (TPMXBarConnection *c : ds->root()->connectionList())
            out << QStringLiteral("link %1 -> %2 crit %3")
                       .arg(c->origin()->getRow())
                       .arg(c->target()->getRow())
                       .arg(c->criticalElement());
        return out;
    }

    static constexpr int kRows = 64;
    std::unique_ptr<TPMXDataSource> ds;
};

// The lines that differ, for a readable failure.
::testing::AssertionResult sameResults(const QStringList &got, const QStringList &want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
        const QString g = i < got.size() ? got[i] : QString(), w = i < want.size() ? want[i] : QString();
        if (g != w)
            failure << "\n  got  " << g.toStdString() << "\n  want " << w.toStdString();
    }
    return failure;
}

} // namespace

TEST(DataSourceRefresh, EditsSettleToTheResultsOfAFullRefresh)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        EditPlan full(seed), lazy(seed);
        ASSERT_TRUE(sameResults(lazy.results(), full.results()));
        const std::vector<TPMXTaskBar *> fullBars = full.taskBars(), lazyBars = lazy.taskBars();
        ASSERT_EQ(fullBars.size(), lazyBars.size());
        std::mt19937 rng(seed * 7919u);
        // Edits in runs of one to five before the results are read.
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE(step);
            const std::size_t k = rng() % fullBars.size();
            const int kind = int(rng() % 8);
            const auto act = [&](TPMXDataSource &ds, TPMXTaskBar *bar) {
                if (kind < 4) {
                    const TDateTime s = bar->getStartDate() + int(rng() % 15) - 7;
                    return ds.BarAssignTime(bar, s, s + 1 + int(rng() % 8));
                }
                if (kind < 6)
                    return ds.BarResize(bar, int(rng() % 5) - 2, 0, rng() % 2 == 0);
                if (kind == 6)
                    return ds.UndoRedoStack().undo();
                return ds.UndoRedoStack().redo();
            };
            const std::mt19937 before = rng;
            const bool doneFull = act(*full.ds, fullBars[k]);
            full.fullRefresh();
            rng = before;
            const bool doneLazy = act(*lazy.ds, lazyBars[k]);
            ASSERT_EQ(doneLazy, doneFull);
            if (rng() % 3 == 0) {
                ASSERT_TRUE(sameResults(lazy.results(), full.results()));
            }
        }
        EXPECT_TRUE(sameResults(lazy.results(), full.results()));
        EXPECT_FALSE(lazy.ds->Table()->criticalPathPending());
    }
}

TEST(DataSourceRefresh, AnEditLeavesTheCriticalPathDueUntilItIsRead)
{
    EditPlan plan(5);
    TPMXGanttTable &t = *plan.ds->Table();
    TPMXTaskBar *bar = plan.taskBars()[3];
    ASSERT_TRUE(plan.ds->BarAssignTime(bar, bar->getStartDate() + 30, bar->getEndDate() + 40));
    EXPECT_TRUE(t.criticalPathPending());
    // Reading any result settles the whole plan.
    (void)bar->criticalElement();
    EXPECT_FALSE(t.criticalPathPending());
    const QStringList settled = plan.results();
    plan.fullRefresh();
    EXPECT_TRUE(sameResults(plan.results(), settled));

    // Without the automatic refresh, edits leave the results as they were.
    t.setAutoUpdateCriticalPath(false);
    ASSERT_TRUE(plan.ds->BarAssignTime(bar, bar->getStartDate() - 30, bar->getEndDate() - 40));
    EXPECT_FALSE(t.criticalPathPending());
}
