// The table's calculator following changes (pmxCriticalChanges.h): after
// any edit, its results are those of the whole calculation, to the bit.

#include "pmxCriticalPath.h"

#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxDateCategory.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <random>

using namespace tarveno;

namespace {

constexpr double Mon = 41701.0;

// ---------------------------------------------------------------------------
// After edits, the table's calculator works out again only what an edit can
// move. Two copies of a plan take the same random edits, undos and redos;
// one settles as the table does after an edit, the other runs the whole
// calculation each time. Every result must be the same to the last bit.

// A plan in a data source, so that edits are operations that undo and
// redo: a task bar in every row, dates at quarter days, connections of every
// type forward in the plan (leads too), a repeated one, one from a bar's
// start to its own end, a few holidays (one of them hours long).
struct EditedPlan {
    explicit EditedPlan(unsigned seed)
    {
        ds = std::make_unique<TPMXDataSource>();
        TPMXTreeGrid &tree = *ds->Tree();
        TPMXGanttTable &t = *ds->Table();
        TPMXObjectStore &store = ds->objects();
        TPMXGanttDocument *doc = ds->root();
        t.setAutoUpdateCriticalPath(false);
        TPMXTreeNode *root = tree.RootNode();
        while (t.countRows() < kRows) {
            auto *node = store.make<TPMXTreeNode>(store.adopt(tree.makeBlankRow()));
            root->addChild(node, root->GetChildrenCount());
            t.addRow(t.MakeBlankRow());
        }
        tree.updateNodes();
        std::mt19937 rng(seed);
        for (int i = 0; i < kRows; ++i) {
            const TDateTime s = Mon + double(rng() % 30) + double(rng() % 4) / 4;
            auto *b = store.make<TPMXTaskBar>(s, s + 1 + double(rng() % 6) + double(rng() % 2) / 2, i);
            t.getRow(i)->AddBar(b);
            bars.push_back(b);
        }
        auto link = [&](int from, int to, int type, int distance) {
            auto *c = store.make<TPMXBarConnection>(bars[size_t(from)], bars[size_t(to)], type, doc);
            c->setMinDistance(distance);
            doc->addConnection(c);
        };
        for (int k = 1; k < kRows; ++k)
            for (int n = int(rng() % 3); n > 0; --n)
                link(k - 1 - int(rng() % std::min(k, 6)), k, int(rng() % 4), int(rng() % 5) - 1);
        link(2, 5, pmxConnFS, 1);
        link(2, 5, pmxConnSS, 3);
        link(7, 7, pmxConnSF, 4);
        TPMXDocumentCalendar *cal = ds->Calendar();
        auto *holidays = dynamic_cast<TPMXDateCategory *>(
            cal->getDateCategory(cal->getCategoryIndexByName(QStringLiteral("Holidays"))));
        holidays->addDate(std::make_unique<TPMXFixedDateException>(Mon + 9, QStringLiteral("one day")));
        holidays->addDate(std::make_unique<TPMXFixedDateException>(Mon + 17.25, Mon + 17.75, QStringLiteral("hours")));
        t.setAutoUpdateCriticalPath(true);
        t.updateCriticalPath();
    }

    // Everything a calculation writes, and what reading the bars leaves in
    // them, as bits.
    std::vector<std::uint64_t> results() const
    {
        std::vector<std::uint64_t> out;
        auto put = [&](double v) { out.push_back(std::bit_cast<std::uint64_t>(v)); };
        TPMXGanttTable &t = *ds->Table();
        for (int r = 0; r < t.countRows(); ++r)
            for (TPMXGanttBar *g : t.getRow(r)->BarList())
                if (auto *b = dynamic_cast<TPMXTaskBar *>(g)) {
                    out.push_back(std::uint64_t(r) << 1 | std::uint64_t(b->FCriticalElement));
                    for (double v : {b->FESTime, b->FLFTime, b->FLBTime, b->FGBTime, b->FstartDate, b->FendDate,
                                     b->FEffectiveDuration})
                        put(v);
                }
        const std::vector<TPMXBarConnection *> &links = ds->root()->connectionList();
        for (TPMXBarConnection *c : links)
            out.push_back(std::uint64_t(c->FCriticalElement));
        // The calculator's lists, as places in the plan.
        TPMXCriticalPathCalculator &calc = t.criticalPathCalculator();
        for (TPMXTaskBar *b : calc.criticalBars())
            out.push_back(std::uint64_t(std::find(bars.begin(), bars.end(), b) - bars.begin()));
        for (TPMXBarConnection *c : calc.criticalConnections())
            out.push_back(std::uint64_t(std::find(links.begin(), links.end(), c) - links.begin()) << 32);
        put(calc.projectStart());
        put(calc.projectEnd());
        return out;
    }

    static constexpr int kRows = 40;
    std::unique_ptr<TPMXDataSource> ds;
    std::vector<TPMXTaskBar *> bars;  // as made
};

// An edit of both plans, named for the trace: true when it was made.
using Edit = std::function<bool(EditedPlan &, std::mt19937 &)>;
using NamedEdits = std::vector<std::pair<const char *, Edit>>;

// For each seed, 150 random edits made on two equal plans: the one follows
// each edit (settleCriticalPath), the other is calculated whole; after each
// step their results are the same. The first `usual` edits are drawn most
// of the time.
void replayOnBoth(const NamedEdits &edits, std::size_t usual, std::initializer_list<unsigned> seeds, unsigned salt)
{
    for (unsigned seed : seeds) {
        SCOPED_TRACE(seed);
        EditedPlan followed(seed), whole(seed);
        ASSERT_EQ(followed.results(), whole.results());
        std::mt19937 rng(seed * salt);
        for (int step = 0; step < 150; ++step) {
            const std::size_t kind = rng() % 10 < 8 ? rng() % usual : rng() % edits.size();
            const unsigned draw = unsigned(rng());
            SCOPED_TRACE(testing::Message() << "step " << step << ": " << edits[kind].first);
            std::mt19937 a(draw), b(draw);
            ASSERT_EQ(edits[kind].second(followed, a), edits[kind].second(whole, b));
            followed.ds->Table()->settleCriticalPath();
            whole.ds->Table()->updateCriticalPath();
            ASSERT_EQ(followed.results(), whole.results());
        }
    }
}

TEST(CriticalPath, AfterEditsGivesTheResultsOfTheWholeCalculation)
{
    auto someBar = [](EditedPlan &p, std::mt19937 &r) { return p.bars[r() % p.bars.size()]; };
    const NamedEdits edits = {
        {"move",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             const TDateTime d = double(int(r() % 9) - 4) / 2;
             return p.ds->BarAssignTime(b, b->getStartDate() + d, b->getEndDate() + d);
         }},
        {"stretch",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             return p.ds->BarAssignTime(b, b->getStartDate(), b->getEndDate() + double(int(r() % 7) - 2) / 4);
         }},
        {"move the plan's start or end",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             const TDateTime s = r() % 2 ? Mon - 10 - double(r() % 5) : Mon + 40 + double(r() % 5);
             return p.ds->BarAssignTime(b, s, s + 1 + double(r() % 4));
         }},
        {"resize", [&](EditedPlan &p, std::mt19937 &r) {
             return p.ds->BarResize(someBar(p, r), int(r() % 5) - 2, 0, r() % 2 == 0);
         }},
        {"undo", [](EditedPlan &p, std::mt19937 &) { return p.ds->UndoRedoStack().undo(); }},
        {"redo", [](EditedPlan &p, std::mt19937 &) { return p.ds->UndoRedoStack().redo(); }},
        {"link",
         [](EditedPlan &p, std::mt19937 &r) {
             const int j = int(r() % (EditedPlan::kRows - 1)), k = j + 1 + int(r() % 5);
             auto *c = p.ds->objects().make<TPMXBarConnection>(
                 p.bars[size_t(j)], p.bars[size_t(std::min(k, EditedPlan::kRows - 1))], int(r() % 4), p.ds->root());
             c->setMinDistance(int(r() % 4));
             return p.ds->ConnectionAdd(c);
         }},
        {"unlink",
         [](EditedPlan &p, std::mt19937 &r) {
             const auto &links = p.ds->root()->connectionList();
             return !links.empty() && p.ds->ConnectionDelete(links[r() % links.size()]);
         }},
        {"move to another row",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             return p.ds->BarMove(b, b->getStartDate(), int(r() % EditedPlan::kRows));
         }},
        {"holiday",
         [](EditedPlan &p, std::mt19937 &r) {
             TPMXDocumentCalendar *cal = p.ds->Calendar();
             auto *holidays = dynamic_cast<TPMXDateCategory *>(
                 cal->getDateCategory(cal->getCategoryIndexByName(QStringLiteral("Holidays"))));
             holidays->addDate(std::make_unique<TPMXFixedDateException>(Mon + double(r() % 40), QString()));
             p.ds->Table()->invalidateCriticalPath();
             return true;
         }},
    };
    // Moves, stretches and their undos and redos most of the time.
    replayOnBoth(edits, 6, {1u, 2u, 3u}, 104729u);
}

// A drag takes the bar's links out of the document's list and appends them;
// the run after it takes the last one up with the list in its new order,
// except where that changes which of two links between the same bars
// counts.
TEST(CriticalPath, AfterDragsGivesTheResultsOfTheWholeCalculation)
{
    auto someBar = [](EditedPlan &p, std::mt19937 &r) { return p.bars[r() % p.bars.size()]; };
    auto relist = [](EditedPlan &p, TPMXBarConnection *c) {
        p.ds->root()->removeConnection(c);
        p.ds->root()->addConnection(c);
        return true;
    };
    const NamedEdits edits = {
        {"drag along its row",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             return p.ds->BarMove(b, b->getStartDate() + double(int(r() % 9) - 4), b->getRow());
         }},
        {"undo", [](EditedPlan &p, std::mt19937 &) { return p.ds->UndoRedoStack().undo(); }},
        {"redo", [](EditedPlan &p, std::mt19937 &) { return p.ds->UndoRedoStack().redo(); }},
        {"drag to another row",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             return p.ds->BarMove(b, b->getStartDate() + 1, int(r() % EditedPlan::kRows));
         }},
        {"a link taken out and put back",
         [&](EditedPlan &p, std::mt19937 &r) {
             const auto &links = p.ds->root()->connectionList();
             return !links.empty() && relist(p, links[r() % links.size()]);
         }},
        {"the first of two links between the same bars put behind the other",
         [&](EditedPlan &p, std::mt19937 &) {
             for (TPMXBarConnection *c : p.ds->root()->connectionList())
                 if (c->barFrom == p.bars[2] && c->barTo == p.bars[5])
                     return relist(p, c);
             return false;
         }},
    };
    // Drags along rows and their undos and redos most of the time.
    replayOnBoth(edits, 3, {4u, 5u, 6u}, 7919u);
}

// The run after a change looks only at what the plan's change log names:
// edits made with the setters of bars and connections, not by operations,
// links taken out and put back, bars moved between rows, and the marks of
// another calculator or of highLightCriticalPath, which the table's
// calculator is not told of and must find by comparing everything. Each
// step marks the path due, as a caller of the setters must.
TEST(CriticalPath, AfterChangesTheSettersTellGivesTheResultsOfTheWholeCalculation)
{
    auto someBar = [](EditedPlan &p, std::mt19937 &r) { return p.bars[r() % p.bars.size()]; };
    auto someLink = [](EditedPlan &p, std::mt19937 &r) {
        const auto &links = p.ds->root()->connectionList();
        return links.empty() ? nullptr : links[r() % links.size()];
    };
    auto due = [](EditedPlan &p) {
        p.ds->Table()->invalidateCriticalPath();
        return true;
    };
    const NamedEdits edits = {
        {"start set",
         [&](EditedPlan &p, std::mt19937 &r) {
             someBar(p, r)->setStartDate(Mon + double(r() % 30) + double(r() % 4) / 4);
             return due(p);
         }},
        {"end set",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             b->setEndDate(b->getStartDate() + 1 + double(r() % 6) + double(r() % 2) / 2);
             return due(p);
         }},
        {"duration set",
         [&](EditedPlan &p, std::mt19937 &r) {
             someBar(p, r)->setEffectiveDuration(1 + double(r() % 5));
             return due(p);
         }},
        {"period set",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             const TDateTime s = Mon + double(r() % 30);
             b->setPeriod(s, s + 2);
             return due(p);
         }},
        {"distance set",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXBarConnection *c = someLink(p, r);
             if (c)
                 c->setMinDistance(int(r() % 5) - 1);
             return c && due(p);
         }},
        {"type set",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXBarConnection *c = someLink(p, r);
             if (c)
                 c->setConnType(int(r() % 4));
             return c && due(p);
         }},
        {"a link taken out and put back",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXBarConnection *c = someLink(p, r);
             if (c) {
                 p.ds->root()->removeConnection(c);
                 p.ds->root()->addConnection(c);
             }
             return c != nullptr;
         }},
        {"a link given another origin",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXBarConnection *c = someLink(p, r);
             if (c)
                 c->setFromBar(someBar(p, r));
             return c && due(p);
         }},
        {"a bar taken out of its row and put back",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             TPMXGanttRow *row = b->parentRow();
             row->RemoveBar(b);
             row->AddBar(b);
             return due(p);
         }},
        {"a bar moved to another row",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             TPMXGanttRow *to = p.ds->Table()->getRow(int(r() % EditedPlan::kRows));
             b->parentRow()->RemoveBar(b);
             to->AddBar(b);
             return due(p);
         }},
        {"another calculator's run after a change",
         [&](EditedPlan &p, std::mt19937 &r) {
             TPMXTaskBar *b = someBar(p, r);
             b->setStartDate(b->getStartDate() + 1);
             TPMXCriticalPathCalculator other(p.ds->Table());
             other.refreshCriticalPath();
             b->setStartDate(b->getStartDate() - 1);
             return due(p);
         }},
        {"the marks cleared",
         [&](EditedPlan &p, std::mt19937 &) {
             p.ds->Table()->criticalPathCalculator().highLightCriticalPath(false);
             return due(p);
         }},
    };
    replayOnBoth(edits, edits.size(), {7u, 8u, 9u}, 6151u);
}

} // namespace
