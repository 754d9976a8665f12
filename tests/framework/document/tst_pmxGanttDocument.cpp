// The document on the built-in default plan (as a data source loads it):
// its parts, its stored keys and their order, the start-date
// snapping, the connection operations with their PERT mirror and undo, the
// drawing order of the Gantt view and pixel probes of a drawn plan.

#include "pmxBarOperations.h"
#include "pmxGanttDocument.h"

#include "Canvas.h"
#include "Graphics.h"
#include "IniFile.h"
#include "DocumentSeams.h"
#include "pmxPlanKinds.h"
#include "pmxTableOperations.h"
#include "RecordingMessageService.h"
#include "RecordingVC.h"
#include "TaskPlanText.h"
#include "TestFiles.h"
#include "pmxCanvasVC.h"
#include "pmxConnectionSettings.h"
#include "pmxDataSource.h"
#include "pmxDateCategory.h"
#include "pmxDocumentCalendar.h"
#include "pmxDefaultMedia.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLegend.h"
#include "pmxPertBar.h"
#include "pmxTaskBar.h"
#include "pmxTimeScale.h"
#include "pmxTreeGrid.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <span>
#include <vector>

using namespace tarveno;

namespace {

// Fixture of the document tests: each test gets its own data source, object store and undo stack,
// so bars, connections and event handlers set in one test do not reach the next. The order of the
// data members matters, because they are destroyed from the last to the first: the stack goes
// before the store whose bars and connections its operations name, and the recorded events outlive
// the document that was pointed at them.
class DocumentTest : public ::testing::Test {
protected:
    // A fatal assertion in here makes the test framework skip the test body, so the tests can use
    // doc and its table without asking again for null.
    void SetUp() override
    {
        // The default plan, as a data source loads it; its events are
        // redirected to `events`.
        owner = std::make_unique<TPMXDataSource>();
        doc = owner->root();
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->table(), nullptr);
        doc->setEvents(&events);
    }

    // Handed out by reference on the strength of the null check made in SetUp.
    TPMXGanttTable &table() { return *doc->table(); }
    // Rows 0 .. n-1 (the plan has one), each with a PERT node.
    void rows(int n)
    {
        // Only adds: a plan that already has n rows or more keeps them, so the helper can be
        // called again with a smaller number.
        while (table().countRows() < n)
            table().addRow(table().MakeBlankRow());
        // Rows that have a node keep it. The PERT mirror of the connection operations runs between
        // rows, and these tests give every row they link a node first.
        for (int i = 0; i < n; ++i)
            if (!table().getRow(i)->pertNode())
                table().getRow(i)->setPertNode(store.make<TPMXPertBar>(0, 0, nullptr));
    }
    // Dates are given as days after Monday 3 March 2014 (41701), so bar(0, 1, 3) runs from 41702
    // to 41704. The row must exist already; call rows() first.
    TPMXTaskBar *bar(int row, double from, double to)
    {
        auto *b = store.make<TPMXTaskBar>(41701.0 + from, 41701.0 + to, row);
        table().getRow(row)->AddBar(b);
        return b;
    }
    // Makes the connection without listing it: countConnections() counts it only after
    // addConnection() or add(). Type 1, the default, is the finish-to-start link the chain tests
    // rely on.
    TPMXBarConnection *link(TPMXGanttBar *a, TPMXGanttBar *b, int type = 1)
    {
        return store.make<TPMXBarConnection>(a, b, type, doc);
    }
    // The connection operations, given the plan's document.
    bool add(TPMXBarConnection *c) { return stack.doOperation(std::make_unique<TPMXConnectionAddOperation>(doc, c)); }
    // Runs through the stack like add(), so a test can step back over additions and deletions in
    // the order it made them.
    bool del(TPMXBarConnection *c)
    {
        return stack.doOperation(std::make_unique<TPMXConnectionDeleteOperation>(doc, c));
    }

    // Declared ahead of the owner because the document holds the address of this object; the other
    // way round it would be gone while the plan is still being destroyed.
    TTestDocumentEvents events;
    std::unique_ptr<TPMXDataSource> owner;
    TPMXObjectStore store;
    TPMXUndoRedoStack stack;
    // Borrowed from the data source; valid as long as owner is.
    TPMXGanttDocument *doc = nullptr;
};

TEST_F(DocumentTest, DefaultPlanHasEveryPart)
{
    EXPECT_NE(doc->tree(), nullptr);
    EXPECT_NE(doc->calendar(), nullptr);
    EXPECT_NE(doc->GetLegend(), nullptr);
    EXPECT_EQ(doc->getScalesCount(), 1);
    // With the scales above the table, the table starts where the single scale ends.
    EXPECT_EQ(doc->GetTableStartY(), doc->getTimeScale(0)->getHeight());
    EXPECT_EQ(doc->getHintTextSettings() != nullptr, true);
    EXPECT_EQ(doc->getColStartX(3), doc->tree()->width());
    // Index 1 is one past the only scale: an index outside the list answers null instead of
    // failing.
    EXPECT_EQ(doc->getTimeScale(1), nullptr);
    EXPECT_EQ(doc->getDrawer(vtPertGraph) != doc->getDrawer(vtGanttGraph), true);
}

// Saves the plan, compares the key names of its section, then loads the same file twice: once as
// saved and once with the legend key taken out.
TEST_F(DocumentTest, StoresItsKeysInOrderAndKeepsTheLegend)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.ini");
    {
        TPMXINIFIle ini(path);
        ini.beginSave();
        TPMXEntityFactory saver{pmxPlanKinds()};
        saver.saveObject("root", ini, doc);
        const QStringList keys = ini.ini().ReadSection("root");
        // The whole list is compared, names and order alike, so a newly stored part has to be
        // entered here at the place where it is written. An empty list still stores its count: the
        // plan has no connections, yet "connections#count" is there without a "connections#0".
        const QStringList expected{
            "typeID", "startDate", "date range start", "date range end", "time scale under", "table", "calendar",
            "tree", "task bar settings", "image bar settings", "text bar settings", "textual halo settings",
            "hint text settings", "progress bar settings", "connection settings", "connections#count",
            "time scales#count", "time scales#0", "legend"};
        EXPECT_EQ(keys, expected);
        // The next block opens the same path with a new object, so the content has to be on disk
        // by then.
        ini.flush();
    }
    // Saved and loaded again, the plan keeps its legend.
    {
        TPMXINIFIle ini(path);
        TPMXEntityFactory loader{pmxPlanKinds()};
        auto *again = dynamic_cast<TPMXGanttDocument *>(loader.loadObject("root", ini, nullptr));
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again->legend(), nullptr);
        // The same identifier shows that the legend came out of the file; a legend made afresh in
        // its place would also pass the null check above.
        EXPECT_EQ(again->legend()->getUID(), doc->legend()->getUID());
        EXPECT_EQ(again->getScalesCount(), 1);
        EXPECT_EQ(again->table()->countRows(), 1);
        // A stored plan without a legend gets one.
        ini.ini().DeleteKey("root", "legend");
        TPMXEntityFactory loader2{pmxPlanKinds()};
        auto *bare = dynamic_cast<TPMXGanttDocument *>(loader2.loadObject("root", ini, nullptr));
        ASSERT_NE(bare, nullptr);
        EXPECT_NE(bare->GetLegend(), nullptr);
        // The legend made for such a plan is tied to it just as a loaded one would be, with the
        // document as its parent.
        EXPECT_EQ(bare->GetLegend()->getParent(), bare);
    }
}

// Week and month keep the time of day: Wednesday 41703 at 10:00 goes to Monday 41701 at 10:00, and
// Sunday 41707.5 goes back six days to 41701.5. Quarter and year drop it: noon on 17 May 2014
// becomes midnight of 1 April. A decade starts at the year ending in 0, so 2019 gives 2010.
TEST_F(DocumentTest, StartDateSnapsToTheTimeMode)
{
    struct Case {
        TPMXTimeMode tm;
        TDateTime in;
        TDateTime out;
    };
    // 41703 is Wednesday 5 March 2014.
    const Case cases[] = {
        {tmDay, 41703.0 + 10.0 / 24, 41703.0 + 10.0 / 24},
        {tmWeek, 41703.0 + 10.0 / 24, 41701.0 + 10.0 / 24},
        {tmWeek, 41707.5, 41701.5},  // Sunday belongs to the week before
        {tmMonth, 41703.25, 41699.25},  // 1 March, time kept
        {tmQuarter, EncodeDate(2014, 5, 17) + 0.5, EncodeDate(2014, 4, 1)},
        {tmYear, 41703.5, EncodeDate(2014, 1, 1)},
        {tmDecade, EncodeDate(2019, 7, 3), EncodeDate(2010, 1, 1)},
    };
    for (const Case &c : cases) {
        // The mode has to be set before the date, since setStartDate snaps by the mode the
        // calendar has at that moment.
        doc->calendar()->SetTimeMode(c.tm);
        doc->setStartDate(c.in);
        // The tolerance, under a tenth of a millisecond, absorbs the rounding of fractions such as
        // 10/24, which have no exact binary form.
        EXPECT_NEAR(doc->getStartDate(), c.out, 1e-9) << int(c.tm);
    }
}

TEST_F(DocumentTest, LayoutQuestions)
{
    rows(3);
    TPMXTimeScale *s0 = doc->getTimeScale(0);
    // A second scale of a known height, 20, so that the positions below can be told apart from
    // those of the first one.
    auto *s1 = store.make<TPMXTimeScale>(tmWeek, doc);
    s1->SetHeight(20);
    doc->InsertScale(5, s1);  // clamped: appended
    ASSERT_EQ(doc->getTimeScale(1), s1);
    EXPECT_EQ(doc->scaleStartY(s0), 0);
    EXPECT_EQ(doc->scaleStartY(s1), s0->getHeight());
    // Row 3 is one past the last of three rows, so its start is the lower edge of the rows.
    const int below = table().getRowStartY(3);
    // Under the table the scales stand in mirrored order: the last one, s1, touches the rows and
    // the first one lies 20 pixels further down, outermost on either side.
    EXPECT_EQ(doc->scaleStartUnderY(s1), below);
    EXPECT_EQ(doc->scaleStartUnderY(s0), below + 20);
    EXPECT_EQ(doc->legendStartY(), table().getTableHeight());
    doc->setTimeScaleUnder(true);
    // Scales placed under the table push the legend down by the height of both; with the scales
    // above, the legend follows the table directly.
    EXPECT_EQ(doc->legendStartY(), table().getTableHeight() + s0->getHeight() + 20);

    // setTreeStartX keeps more than 10 pixels of the tree.
    const int keep = doc->getTreeActualWidth() - doc->getVerticalResizePaneSize();
    // The tree's start goes negative as it is scrolled left. With keep at 200, a start of -189
    // leaves 11 pixels in view and is taken, while -190 would leave 10, so the start remains at
    // -189.
    doc->setTreeStartX(11 - keep);
    EXPECT_EQ(doc->getTreeStartX(), 11 - keep);
    doc->setTreeStartX(10 - keep);
    EXPECT_EQ(doc->getTreeStartX(), 11 - keep);
}

// The third argument of findConnection chooses what counts as a match. 0 to 3 ask for that link
// type in the given direction, 4 takes any type but still from the first bar to the second, and -1
// takes any type in either direction. The one connection here has type 3, so asking for 1 finds
// nothing.
TEST_F(DocumentTest, FindsConnections)
{
    rows(2);
    TPMXTaskBar *a = bar(0, 0, 2), *b = bar(1, 3, 5);
    TPMXBarConnection *ab = link(a, b, 3);
    doc->addConnection(ab);
    EXPECT_EQ(ab->getParent(), doc);
    EXPECT_EQ(doc->findConnection(a, b, 4), ab);
    EXPECT_EQ(doc->findConnection(b, a, 4), nullptr);
    EXPECT_EQ(doc->findConnection(b, a, -1), ab);
    EXPECT_EQ(doc->findConnection(a, b, 3), ab);
    EXPECT_EQ(doc->findConnection(a, b, 1), nullptr);
    // The row lookup has a direction too: the origin's row comes first.
    EXPECT_EQ(doc->findRowsConnection(table().getRow(0), table().getRow(1)), ab);
    EXPECT_EQ(doc->findRowsConnection(table().getRow(1), table().getRow(0)), nullptr);
    doc->removeConnection(ab);
    EXPECT_EQ(doc->countConnections(), 0);
    // Taking a connection out clears its parent but does not destroy it; the store still has it,
    // which is why it can be passed in again below.
    EXPECT_EQ(ab->getParent(), nullptr);
    doc->removeConnection(ab);  // not listed: nothing
}

// The PERT view shows at most one connection for a pair of linked rows, however many bars link
// them, and none for a link inside one row. So the first addition makes the mirror, the next two
// leave it alone, and it goes away only with the last connection between the two rows.
TEST_F(DocumentTest, ConnectionsMirrorAsOnePertConnectionBetweenRows)
{
    rows(2);
    TPMXTaskBar *a = bar(0, 0, 2), *a2 = bar(0, 6, 7), *b = bar(1, 3, 5), *b2 = bar(1, 8, 9);
    TPMXBarConnection *c1 = link(a, b), *c2 = link(a2, b2), *inRow = link(a, a2);

    ASSERT_TRUE(add(c1));
    EXPECT_EQ(table().GetPertConnectionsCount(), 1);
    ASSERT_TRUE(add(c2));
    EXPECT_EQ(table().GetPertConnectionsCount(), 1);
    ASSERT_TRUE(add(inRow));
    EXPECT_EQ(table().GetPertConnectionsCount(), 1);
    EXPECT_EQ(doc->countConnections(), 3);

    ASSERT_TRUE(del(c1));
    EXPECT_EQ(table().GetPertConnectionsCount(), 1);  // c2 still links the rows
    ASSERT_TRUE(del(c2));
    EXPECT_EQ(table().GetPertConnectionsCount(), 0);
    EXPECT_EQ(doc->countConnections(), 1);

    // At this point the list holds only inRow. The undo puts c2 back at its stored place 0, not at
    // the end, and rebuilds the mirror because the rows had no link left.
    ASSERT_TRUE(stack.undo());  // c2 back in its place, with its PERT connection
    EXPECT_EQ(doc->getConnectionIndex(c2), 0);
    EXPECT_EQ(table().GetPertConnectionsCount(), 1);
    ASSERT_TRUE(stack.undo());
    // Both deletions were made at place 0, so undoing them in reverse order gives c2 before inRow
    // and then c1 before c2: the original order.
    EXPECT_EQ(doc->connectionList(), (std::vector<TPMXBarConnection *>{c1, c2, inRow}));
    // Three additions remain to be undone, last one first: inRow, c2, c1. The PERT connection has
    // to survive until c1 goes.
    ASSERT_TRUE(stack.undo());
    ASSERT_TRUE(stack.undo());
    ASSERT_TRUE(stack.undo());  // the first addition
    EXPECT_EQ(doc->countConnections(), 0);
    EXPECT_EQ(table().GetPertConnectionsCount(), 0);
    ASSERT_TRUE(stack.redo());
    EXPECT_EQ(doc->countConnections(), 1);
    EXPECT_EQ(table().GetPertConnectionsCount(), 1);
}

TEST_F(DocumentTest, RefusedStepsChangeNothingAndKeepTheMirror)
{
    rows(2);
    TPMXTaskBar *a = bar(0, 0, 2), *b = bar(1, 3, 5);
    TPMXBarConnection *c = link(a, b);
    // The handler below reads this through a reference, so the same handler first refuses the
    // addition and later lets it through.
    bool refuse = true;
    int before = 0, after = 0;
    events.OnBeforeConnectionAdd = [&](TPMXBarConnection *x, bool &Cancel) {
        EXPECT_EQ(x, c);
        EXPECT_FALSE(Cancel);
        ++before;
        Cancel = refuse;
    };
    events.OnAfterConnectionAdd = [&](TPMXBarConnection *) { ++after; };
    EXPECT_FALSE(add(c));
    // A refused operation is not recorded. Otherwise the next undo would try to take back
    // something that never happened.
    EXPECT_EQ(stack.UndoOperationCount(), 0);
    EXPECT_EQ(doc->countConnections(), 0);
    EXPECT_EQ(table().GetPertConnectionsCount(), 0);
    EXPECT_EQ(after, 0);
    refuse = false;
    ASSERT_TRUE(add(c));
    EXPECT_EQ(after, 1);

    // Undoing the addition is refused: the connection and its PERT mirror both stay.
    events.OnBeforeConnectionDelete = [](TPMXBarConnection *, bool &Cancel) { Cancel = true; };
    // Undoing an addition is a deletion to the outside, so it asks the event for deletions; a
    // Cancel there makes undo() answer false.
    EXPECT_FALSE(stack.undo());
    EXPECT_EQ(doc->countConnections(), 1);
    EXPECT_EQ(table().GetPertConnectionsCount(), 1);
}

// The loose bar carries a row number but was not added to a row. The operation needs the rows of
// both bars for the PERT mirror and throws before it touches the list.
TEST_F(DocumentTest, ABarWithoutARowIsAProgrammingError)
{
    rows(1);
    TPMXTaskBar *a = bar(0, 0, 2);
    auto *loose = store.make<TPMXTaskBar>(41705.0, 41706.0, 1);
    auto op = std::make_unique<TPMXConnectionAddOperation>(nullptr, link(a, loose));
    EXPECT_THROW(op->perform(), EPMXTableAssertion);
    EXPECT_EQ(doc->countConnections(), 0);  // raised before anything changed
}

// With nothing to repair the caller still gets a group, an empty one, and can ask empty() without
// a null check.
TEST_F(DocumentTest, ResolveWithoutConnectionsIsEmpty)
{
    rows(1);
    auto group = pmxops::resolveDistanceViolations(doc, bar(0, 0, 1));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->empty());
}

// The bars run 41701-41703, 41702-41704 and 41703-41705. Bar b moves one day to start at 41703,
// where a ends. That pushes its end to 41705, so c then needs two days and starts at 41705. Two
// operations in all mean that c went there in one move, measured after b had moved.
TEST_F(DocumentTest, ResolveMovesEachBarOfAChainOnce)
{
    rows(3);
    doc->calendar()->SetTimeMode(tmDay);
    // Monday 3 .. Thursday 6 March, finish-to-start links overlapping by a day.
    TPMXTaskBar *a = bar(0, 0, 2), *b = bar(1, 1, 3), *c = bar(2, 2, 4);
    doc->addConnection(link(a, b));
    doc->addConnection(link(b, c));
    // The bar passed in is the one that must stay, so a keeps its dates and the repair runs
    // towards its successors.
    auto group = pmxops::resolveDistanceViolations(doc, a);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count(), 2);
    EXPECT_NE(dynamic_cast<TPMXBarMoveOperation *>(group->operation(0)), nullptr);
    EXPECT_NE(dynamic_cast<TPMXBarMoveOperation *>(group->operation(1)), nullptr);
    EXPECT_DOUBLE_EQ(a->getStartDate(), 41701.0);
    EXPECT_DOUBLE_EQ(b->getStartDate(), 41701.0 + 2);
    EXPECT_DOUBLE_EQ(c->getStartDate(), 41701.0 + 4);
}

TEST_F(DocumentTest, ResolveSilencesTheAfterAddEventAndRestoresIt)
{
    rows(2);
    TPMXTaskBar *a = bar(0, 0, 4), *b = bar(1, 1, 2);
    auto *c = link(a, b);
    // With a distance of 1, b has to start at least a day after a ends, at 41706, whereas it
    // starts at 41702. The link is violated and the repair has work to do.
    c->setMinDistance(1);
    doc->addConnection(c);
    int afterAdds = 0, afterDeletes = 0;
    events.OnAfterConnectionAdd = [&](TPMXBarConnection *) { ++afterAdds; };
    events.OnAfterConnectionDelete = [&](TPMXBarConnection *) { ++afterDeletes; };
    auto group = pmxops::resolveDistanceViolations(doc, a);
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(group->empty());
    // The repair took the link out and put it back: only the removal is told.
    EXPECT_EQ(afterAdds, 0);
    EXPECT_EQ(afterDeletes, 1);
    // The mask of silenced events is back to zero, so handlers set by others hear of later
    // additions.
    EXPECT_EQ(doc->events().quiet(), 0u);
    // Silenced for the repair only.
    ASSERT_TRUE(group->undo());
    EXPECT_EQ(afterAdds, 1);
}

// The connections the document keeps by bar are those a walk over the list
// meets, in list order, after every kind of change of the list and of a
// listed connection's bars.
TEST_F(DocumentTest, ConnectionsOfABarAreThoseAWalkOverTheListMeets)
{
    rows(3);
    TPMXTaskBar *a = bar(0, 0, 2), *b = bar(1, 2, 4), *c = bar(2, 4, 6);
    TPMXBarConnection *ab = link(a, b), *bc = link(b, c), *ac = link(a, c), *aa = link(a, a, 2);
    const std::vector<TPMXGanttBar *> bars{a, b, c};
    // The reference answer, found the slow way. A connection from a bar to itself is met once,
    // since one test covers both ends; the kept lists must not hold it twice either.
    auto walk = [&](TPMXGanttBar *x) {
        std::vector<TPMXBarConnection *> out;
        for (TPMXBarConnection *k : doc->connectionList())
            if (k->barFrom == x || k->barTo == x)
                out.push_back(k);
        return out;
    };
    // Each step works on the list the one before it left, so the order must stay. It runs [ab, bc,
    // ac], with aa at the end, then without bc, then bc at the end, giving [ab, ac, aa, bc];
    // listing ab again adds a second entry, and removing it takes the first of the two, leaving
    // [ac, aa, bc, ab].
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"listed", [&] { doc->addConnection(ab); doc->addConnection(bc); doc->addConnection(ac); }},
        {"to itself", [&] { doc->addConnection(aa); }},
        {"taken out of the middle", [&] { doc->removeConnection(bc); }},
        {"put back at the end", [&] { doc->addConnection(bc); }},
        {"listed twice", [&] { doc->addConnection(ab); }},
        {"the first of the two taken out", [&] { doc->removeConnection(ab); }},
        {"deleted by the operation", [&] { ASSERT_TRUE(del(ac)); }},
        {"and back by its undo", [&] { ASSERT_TRUE(stack.undo()); }},
        {"a listed one given another target", [&] { bc->setToBar(a); }},
        {"and another origin", [&] { aa->setFromBar(c); }},
        {"an unlisted one given other bars", [&] { ac->setToBar(b); }},
        {"all taken out", [&] {
             // Takes the front entry until none is left, which also clears a connection listed
             // more than once.
             while (!doc->connectionList().empty())
                 doc->removeConnection(doc->connectionList().front());
         }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        // All bars are compared after every step, including those the step did not touch, so an
        // entry left behind at a former end shows up.
        for (TPMXGanttBar *x : bars) {
            // A span only looks into the document's own storage and must not be kept across a
            // change of the list; it is fetched anew here and copied for the comparison.
            const std::span<TPMXBarConnection *const> kept = doc->connectionsOf(x);
            EXPECT_EQ(std::vector<TPMXBarConnection *>(kept.begin(), kept.end()), walk(x));
        }
    }
    EXPECT_TRUE(doc->connectionsOf(nullptr).empty());
}

// Random takings out, puttings back at a place and appends, with the list
// read whole only now and then (a read closes the places left empty), give
// what a plain list gives: the order, each connection's place, the
// connection at each place, the tail, and each bar's connections.
TEST_F(DocumentTest, TheListTakesOutAndPutsBackAsAPlainListDoes)
{
    rows(6);
    std::vector<TPMXTaskBar *> bars;
    for (int r = 0; r < 6; ++r)
        bars.push_back(bar(r, r, r + 1));
    std::vector<TPMXBarConnection *> pool;
    // As 7k + 1 and k + 1 leave the same remainder by 6, link k goes from bar k % 6 to the next
    // one round, for example from bar 5 to bar 0. The 40 links thus share six pairs, and every bar
    // has many connections.
    for (int k = 0; k < 40; ++k)
        pool.push_back(link(bars[std::size_t(k) % 6], bars[std::size_t(k * 7 + 1) % 6]));
    auto barsLinks = [](const std::vector<TPMXBarConnection *> &list, TPMXGanttBar *x) {
        std::vector<TPMXBarConnection *> out;
        for (TPMXBarConnection *k : list)
            if (k->barFrom == x || k->barTo == x)
                out.push_back(k);
        return out;
    };
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::vector<TPMXBarConnection *> plain;
        // The document and the pool are shared by all seeds, so the list is emptied to match the
        // new, empty plain list.
        while (doc->countConnections() > 0)
            doc->removeConnection(doc->getConnection(0));
        for (int step = 0; step < 600; ++step) {
            // A draw that is already listed is kept about one time in eight and otherwise drawn
            // once more. The second draw can hit a listed one too, which only adds to the
            // duplicates.
            TPMXBarConnection *c = pool[rng() % pool.size()];
            // Mostly connections that are not listed yet; now and then one
            // listed twice.
            if (std::find(plain.begin(), plain.end(), c) != plain.end() && rng() % 8 != 0)
                c = pool[rng() % pool.size()];
            // Looked up before the change, because growing the vector would invalidate the
            // iterator. With duplicates it is the first entry, the one removeConnection has to
            // take.
            const auto first = std::find(plain.begin(), plain.end(), c);
            const int placeNow = first == plain.end() ? -1 : int(first - plain.begin());
            // Two of the four outcomes remove, one appends and one inserts, so the list keeps
            // shrinking and growing and places fall empty in its middle.
            switch (rng() % 4) {
            case 0:
                doc->addConnection(c);
                plain.push_back(c);
                break;
            case 1: {
                // Reaches one beyond the end on purpose: with three entries the draw is 0 to 4,
                // and 4 has to be treated as 3, an append. The plain list needs the explicit
                // minimum, the document clamps by itself.
                const int at = int(rng() % (plain.size() + 2));
                doc->insertConnection(at, c);
                plain.insert(plain.begin() + std::min<std::ptrdiff_t>(at, std::ptrdiff_t(plain.size())), c);
                break;
            }
            default:
                // The answer is the place the connection had, or -1 when it was not listed, and a
                // removal of an unlisted one changes nothing.
                ASSERT_EQ(doc->removeConnection(c), placeNow);
                if (first != plain.end())
                    plain.erase(first);
            }
            ASSERT_EQ(doc->countConnections(), int(plain.size()));
            // The probe may equal the size, so the null answer just past the end is tested along
            // with the valid places.
            const std::size_t probe = rng() % (plain.size() + 1);
            ASSERT_EQ(doc->getConnection(int(probe)), probe < plain.size() ? plain[probe] : nullptr);
            TPMXBarConnection *other = pool[rng() % pool.size()];
            const auto at = std::find(plain.begin(), plain.end(), other);
            ASSERT_EQ(doc->getConnectionIndex(other), at == plain.end() ? -1 : int(at - plain.begin()));
            // Zero to two entries, and no more than there are. An empty tail must be accepted as
            // the end of any list, the empty one included.
            const std::size_t tail = std::min<std::size_t>(plain.size(), rng() % 3);
            ASSERT_TRUE(doc->connectionsEndWith({plain.data() + plain.size() - tail, tail}));
            // A full read on every step would close the empty places each time, and the single
            // lookups above would then hardly ever meet a list with gaps.
            if (rng() % 16 == 0) {
                ASSERT_EQ(doc->connectionList(), plain);
                for (TPMXGanttBar *x : bars) {
                    const std::span<TPMXBarConnection *const> kept = doc->connectionsOf(x);
                    ASSERT_EQ(std::vector<TPMXBarConnection *>(kept.begin(), kept.end()), barsLinks(plain, x));
                }
            }
        }
        EXPECT_EQ(doc->connectionList(), plain);
    }
}

// A stored plan's connections are kept by bar as loaded.
TEST_F(DocumentTest, ConnectionsOfABarAfterALoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.ini");
    rows(2);
    TPMXTaskBar *a = bar(0, 0, 2), *b = bar(1, 2, 4);
    doc->addConnection(link(a, b));
    // The second link runs the other way, so each bar is the target of one connection and the
    // origin of the other.
    doc->addConnection(link(b, a, 0));
    {
        TPMXINIFIle ini(path);
        ini.beginSave();
        TPMXEntityFactory saver{pmxPlanKinds()};
        saver.saveObject("root", ini, doc);
        ini.flush();
    }
    TPMXINIFIle ini(path);
    TPMXEntityFactory loader{pmxPlanKinds()};
    auto *d = dynamic_cast<TPMXGanttDocument *>(loader.loadObject("root", ini, nullptr));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->countConnections(), 2);
    // The loaded plan has bar objects of its own; a and b belong to the first plan and would find
    // nothing here. The ends of the first loaded connection serve instead.
    TPMXGanttBar *la = d->getConnection(0)->barFrom;
    TPMXGanttBar *lb = d->getConnection(0)->barTo;
    const std::span<TPMXBarConnection *const> ofA = d->connectionsOf(la), ofB = d->connectionsOf(lb);
    // Both connections touch both bars, so each bar's connections must be the complete list, in
    // its order.
    EXPECT_EQ(std::vector<TPMXBarConnection *>(ofA.begin(), ofA.end()), d->connectionList());
    EXPECT_EQ(std::vector<TPMXBarConnection *>(ofB.begin(), ofB.end()), d->connectionList());
}

namespace {

// A plan of one-day rows for the repair: one or two task bars a row (a
// second one can take the place a bar would move to), links of every type
// and distance between nearby rows (some fixed, some to the bar itself, some
// listed twice), a few fixed and locked tasks, PERT nodes on some rows. The
// same seed builds the same plan.
struct RepairPlan {
    // The plan depends on the exact sequence of draws. Adding, dropping or reordering one rng()
    // call changes every plan after it, and the test relies on seeds 1 to 8 each giving at least
    // one move.
    explicit RepairPlan(unsigned seed)
    {
        TPMXDocumentCalendar *cal = ds.Calendar();
        cal->SetTimeMode(tmDay);
        TPMXGanttTable &t = *ds.Table();
        std::mt19937 rng(seed);
        while (t.countRows() < kRows)
            t.addRow(t.MakeBlankRow());
        for (int r = 0; r < kRows; ++r) {
            // About one row in four gets a second bar, whose dates are drawn independently, so two
            // bars of a row may even overlap from the start.
            for (int n = rng() % 4 == 0 ? 2 : 1; n > 0; --n) {
                // Starts spread over 20 days and lengths run from one to four days, which is tight
                // enough for many links to be violated.
                const TDateTime s = 41701.0 + double(rng() % 20);
                auto *b = ds.objects().make<TPMXTaskBar>(s, s + 1 + double(rng() % 4), r);
                t.getRow(r)->AddBar(b);
                b->setFixed(rng() % 12 == 0);
                b->setLocked(rng() % 15 == 0);
                bars.push_back(b);
            }
            if (rng() % 5 == 0)
                t.getRow(r)->setPertNode(ds.objects().make<TPMXPertBar>(0, 0, nullptr));
        }
        TPMXGanttDocument *doc = ds.root();
        for (std::size_t k = 1; k < bars.size(); ++k)
            for (int n = int(rng() % 3); n > 0; --n) {
                // One link in seven goes from the bar to itself, the others come from one of up to
                // four bars before it. The minimum keeps the unsigned subtraction from wrapping:
                // for k = 2 the draw is 0 or 1, giving bar 1 or 0; for k = 10 it gives 9 down to
                // 6.
                const std::size_t from = rng() % 7 == 0 ? k : k - 1 - rng() % std::min<std::size_t>(k, 4);
                auto *c = ds.objects().make<TPMXBarConnection>(bars[from], bars[k], int(rng() % 4), doc);
                // Distances run from -1 to 3, so some links allow an overlap of a day.
                c->setMinDistance(int(rng() % 5) - 1);
                c->setDistanceFixed(rng() % 6 == 0);
                doc->addConnection(c);
                // About one in ten is listed twice but recorded in links once, so state() gives
                // both entries the same number.
                if (rng() % 10 == 0)
                    doc->addConnection(c);
                links.push_back(c);
            }
    }

    // Every bar's dates and the list, by the places of the bars and links
    // as made.
    std::vector<double> state()
    {
        // Numbers instead of pointers, because two plans built from one seed hold different
        // objects; equal vectors then mean equal dates, rows and list order.
        std::vector<double> out;
        for (TPMXTaskBar *b : bars) {
            out.push_back(b->getStartDate());
            out.push_back(b->getEndDate());
            out.push_back(b->getRow());
        }
        for (TPMXBarConnection *c : ds.root()->connectionList())
            out.push_back(double(std::find(links.begin(), links.end(), c) - links.begin()));
        return out;
    }

    static constexpr int kRows = 40;
    TPMXDataSource ds;
    std::vector<TPMXTaskBar *> bars;
    std::vector<TPMXBarConnection *> links;
};

// The repair as the scan it is: from the first connection, each violated
// distance's candidate (its target, else its origin) is handled, moved when
// it may be and its place is free (every bar of the table asked), and the
// scan starts again. Answers the number of moves.
int scanFromTheFirstConnection(TPMXGanttDocument *doc, TPMXGanttBar *fixed,
                               std::vector<std::unique_ptr<TPMXOperation>> &done)
{
    // A bar enters this list once and is not considered again, which is what ends the scan. The
    // bar that must stay is in it from the beginning; a null one matches no bar, so nothing is
    // held in place.
    std::vector<TPMXGanttBar *> handled{fixed};
    auto isHandled = [&](TPMXGanttBar *b) { return std::find(handled.begin(), handled.end(), b) != handled.end(); };
    TPMXGanttTable *table = doc->table();
    // Asks every bar of every row and leaves the row test to overlap(). Slow, but it takes no
    // shortcut the repair under test might share.
    auto taken = [&](TDateTime s, TDateTime e, int row, TPMXGanttBar *candidate) {
        for (int r = 0; r < table->countRows(); ++r)
            for (TPMXGanttBar *b : table->getRow(r)->BarList())
                if (b != candidate && b->overlap(s, e, row, candidate))
                    return true;
        return false;
    };
    // Silences the event for additions until the function returns, as the repair does, for a move
    // may take links out and list them again.
    TPMXQuietEvents quiet(&doc->events(), qkAfterConnectionAdd);
    int moves = 0;
    for (std::size_t i = 0; i < doc->connectionList().size();) {
        // The list is fetched anew on each turn, since a move may have changed it. The index is
        // advanced here and not in the loop header, so that setting it to 0 below really restarts
        // at the first connection.
        TPMXBarConnection *c = doc->connectionList()[i++];
        double d = c->findViolationOffset();
        if (d == 0)
            continue;
        TPMXGanttBar *candidate = c->target();
        if (isHandled(candidate)) {
            candidate = c->origin();
            // The offset is measured for the target. Moving the origin closes the same gap the
            // other way, so a target due two days later means an origin two days earlier.
            d = -d;
        }
        // Both ends have had their turn: the link stays violated and the scan goes on to the next
        // one.
        if (isHandled(candidate))
            continue;
        // Marked before it is known whether the bar can move. A fixed or blocked bar would
        // otherwise be picked again after every restart, and the loop would not end.
        handled.push_back(candidate);
        auto *task = dynamic_cast<TPMXTaskBar *>(candidate);
        const int row = candidate->getRow();
        const TDateTime start = candidate->getStartDate();
        if (!(task && task->fixed()) && !taken(start + d, candidate->getEndDate() + d, row, candidate))
            if (auto op = pmxops::moveTo(candidate, doc->calendar()->addEffective(start, d, false), row)) {
                // Performed at once, because the offsets read after the restart must see the new
                // dates. The operation is kept so that the test can undo it.
                op->perform();
                done.push_back(std::move(op));
                ++moves;
            }
        // Restarts even when the bar stayed where it was, as it now counts as handled and the same
        // link may next offer its origin.
        i = 0;
    }
    return moves;
}

} // namespace

// On plans with every kind of link, the repair moves the bars the scan
// from the first connection moves, to the same dates, and leaves the
// connection list in the same order.
TEST(DocumentRepair, GivesWhatTheScanFromTheFirstConnectionGives)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        RepairPlan repaired(seed), scanned(seed);
        // Makes sure both plans start alike; a difference later on then comes from the repair and
        // not from the building.
        ASSERT_EQ(repaired.state(), scanned.state());
        const std::size_t fixed = seed % repaired.bars.size();
        auto group = pmxops::resolveDistanceViolations(repaired.ds.root(), repaired.bars[fixed]);
        std::vector<std::unique_ptr<TPMXOperation>> done;
        const int moves = scanFromTheFirstConnection(scanned.ds.root(), scanned.bars[fixed], done);
        ASSERT_NE(group, nullptr);
        // Without a single move the comparison would hold for a repair that does nothing.
        EXPECT_GT(moves, 0);
        EXPECT_EQ(group->count(), moves);
        EXPECT_EQ(repaired.state(), scanned.state());
        // Undone, both plans are as built again.
        ASSERT_TRUE(group->undo());
        // Last move first: each operation was performed on the state left by the ones before it,
        // so it can only be taken back from there.
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            ASSERT_TRUE((*it)->undo());
        EXPECT_EQ(repaired.state(), scanned.state());
    }
}

// A plan whose links all hold, edited with the setters of its bars,
// connections and calendar between repairs: each repair after one that
// found every distance kept asks only what changed since, and must move
// what the scan from the first connection moves.
TEST(DocumentRepair, AfterChangesTheSettersTellGivesWhatTheScanGives)
{
    // Thirty one-day bars, one a row, each linked from the two before it. Everything holds at the
    // start, so the first repair finds nothing to do and later ones have only the edits to look
    // at.
    struct ChainPlan {
        ChainPlan()
        {
            ds.Calendar()->SetTimeMode(tmDay);
            TPMXGanttTable &t = *ds.Table();
            while (t.countRows() < kRows)
                t.addRow(t.MakeBlankRow());
            TPMXGanttDocument *doc = ds.root();
            for (int r = 0; r < kRows; ++r) {
                // Bar r starts at 41701 + 3r and lasts a day. That leaves two free days after its
                // predecessor and five after the one before that, so a small edit is sometimes
                // absorbed and sometimes violates a link.
                const TDateTime s = 41701.0 + 3 * r;
                auto *b = ds.objects().make<TPMXTaskBar>(s, s + 1, r);
                t.getRow(r)->AddBar(b);
                bars.push_back(b);
                // The first bar gets no link and the second one only, since there are not yet two
                // bars before them.
                for (int back = 1; back <= 2 && back <= r; ++back)
                    doc->addConnection(ds.objects().make<TPMXBarConnection>(bars[size_t(r - back)], b, pmxConnFS, doc));
            }
        }
        std::vector<double> state()
        {
            std::vector<double> out;
            for (TPMXTaskBar *b : bars)
                out.insert(out.end(), {b->getStartDate(), b->getEndDate()});
            // Distance, type and origin are compared as well, because the edits change the first
            // two and reorder the list.
            for (TPMXBarConnection *c : ds.root()->connectionList())
                out.insert(out.end(), {double(c->minDistance()), double(c->getConnType()),
                                       double(std::find(bars.begin(), bars.end(), c->barFrom) - bars.begin())});
            return out;
        }
        const int kRows = 30;
        TPMXDataSource ds;
        std::vector<TPMXTaskBar *> bars;
    };
    using Edit = std::function<void(ChainPlan &, std::mt19937 &)>;
    // Picks by place in the list. The two plans keep the same order, so equal draws hit
    // corresponding links; the list is not empty, as no edit leaves it shorter.
    auto someLink = [](ChainPlan &p, std::mt19937 &r) {
        const auto &links = p.ds.root()->connectionList();
        return links[r() % links.size()];
    };
    // The first edit does nothing on purpose: a repair with no change since the last one has to
    // agree with the scan too.
    const std::vector<Edit> edits = {
        [](ChainPlan &, std::mt19937 &) {},
        [](ChainPlan &p, std::mt19937 &r) {
            TPMXTaskBar *b = p.bars[r() % p.bars.size()];
            // Moves the start by -3 to 3 days; a draw of 0 sets the date it already has.
            b->setStartDate(b->getStartDate() + double(int(r() % 7) - 3));
        },
        [&](ChainPlan &p, std::mt19937 &r) { someLink(p, r)->setMinDistance(int(r() % 4)); },
        [&](ChainPlan &p, std::mt19937 &r) { someLink(p, r)->setConnType(int(r() % 4)); },
        [&](ChainPlan &p, std::mt19937 &r) {
            // Listing it again puts the link at the end, which changes the order in which the scan
            // meets violations and so, possibly, which bar gives way.
            TPMXBarConnection *c = someLink(p, r);
            p.ds.root()->removeConnection(c);
            p.ds.root()->addConnection(c);
        },
        [](ChainPlan &p, std::mt19937 &r) {
            TPMXDocumentCalendar *cal = p.ds.Calendar();
            // Relies on the default calendar having a date category named "Holidays"; its result
            // is used without a null check. The new day falls within 90 days of 41701, the stretch
            // the chain covers.
            auto *holidays = dynamic_cast<TPMXDateCategory *>(
                cal->getDateCategory(cal->getCategoryIndexByName(QStringLiteral("Holidays"))));
            holidays->addDate(std::make_unique<TPMXFixedDateException>(41701.0 + double(r() % 90), QString()));
        },
    };
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        ChainPlan repaired, scanned;
        std::mt19937 rng(seed);
        // The steps build on each other and nothing is undone in between, so what a repair
        // remembers from earlier runs is put to the test again and again.
        for (int step = 0; step < 80; ++step) {
            SCOPED_TRACE(step);
            const std::size_t kind = rng() % edits.size();
            const unsigned draw = unsigned(rng());
            // Two generators from one draw, one for each plan. An edit takes as many numbers as it
            // needs, and both plans still get the same ones.
            std::mt19937 a(draw), b(draw);
            edits[kind](repaired, a);
            edits[kind](scanned, b);
            ASSERT_EQ(repaired.state(), scanned.state());
            // No bar is named as the one to stay, so any bar may be moved, and the scan below is
            // given null as well.
            auto group = pmxops::resolveDistanceViolations(repaired.ds.root(), nullptr);
            std::vector<std::unique_ptr<TPMXOperation>> done;
            const int moves = scanFromTheFirstConnection(scanned.ds.root(), nullptr, done);
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->count(), moves) << "edit " << kind;
            // Fatal, unlike the count above, because all later steps start from these two plans
            // and would only repeat the difference.
            ASSERT_EQ(repaired.state(), scanned.state()) << "edit " << kind;
        }
    }
}

// ---------------------------------------------------------------------------
// Damaged plans: tree row i stays beside chart row i.

namespace {

// What taskPlanText(5) shows: each task beside its own bar.
QStringList pairedTasks()
{
    QStringList rows;
    // One arg() call fills both places marked %1, so k = 2 gives "Task 2 | B2".
    for (int k = 0; k < 5; ++k)
        rows << QStringLiteral("Task %1 | B%1").arg(k);
    return rows;
}

// Works on its own copy, so the caller's list is unchanged. The index must lie within the list.
QStringList withRow(QStringList rows, int i, const QString &line)
{
    rows[i] = line;
    return rows;
}

// Counts lines, not hits: a line that has the text twice counts once.
int countContaining(const QStringList &lines, const QString &text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); }));
}

// Joined into one text, so that a failed comparison prints the rows one below the other.
std::string lines(const QStringList &list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// An object that does not load leaves an empty row of its side in its place;
// an object listed in a second place keeps its first. Either way the load
// warns, the tasks keep their bars, a saved plan keeps them so, and edits,
// a Clear and undoing it all keep as many tree rows as chart rows.
TEST(DamagedPlan, EveryTaskKeepsItsBarsThroughLoadSaveEditsAndUndo)
{
    ScopedMessageRecorder rec;
    const QByteArray plan = taskPlanText(5);
    // Rows 5 to 2004 all name R2, which makes 2000 repeats of one row. The case expects the five
    // tasks unchanged and a single warning, not 2000.
    QByteArray manyTimes = withIniValue(plan, "Table", "rows#count", "2005");
    for (int i = 5; i < 2005; ++i)
        manyTimes = withIniValue(manyTimes, "Table", "rows#" + QByteArray::number(i), "R2");
    struct Case {
        const char *why;
        QByteArray text;
        QString warning; // "[section] key: problem"
        QStringList rows;
    };
    // Which half of the line goes empty tells the damaged side: a lost chart row or bar leaves
    // "Task 2 | ", a lost tree row or node leaves " | B2". When the row of a connected bar is
    // lost, the connection goes with it and is warned about by its own name. Repeated entries cost
    // nothing, so those cases expect the full pairing.
    const std::vector<Case> cases = {
        {"a misspelt row kind", withIniValue(plan, "R2", "typeID", "Gant Row"),
         QStringLiteral("[R2] typeID: unknown type id \"Gant Row\""), withRow(pairedTasks(), 2, "Task 2 | ")},
        {"a row kind in another case", withIniValue(plan, "R2", "typeID", "gantt row"),
         QStringLiteral("[R2] typeID: unknown type id \"gantt row\""), withRow(pairedTasks(), 2, "Task 2 | ")},
        {"a misspelt kind of a connected bar", withIniValue(plan, "B1", "typeID", "Task bar"),
         QStringLiteral("[B1] typeID: unknown type id \"Task bar\""), withRow(pairedTasks(), 1, "Task 1 | ")},
        {"a misspelt kind of a connected bar's row", withIniValue(plan, "R1", "typeID", "Gant Row"),
         QStringLiteral("[C0]: a bar of the connection is in no row; not loaded"), withRow(pairedTasks(), 1, "Task 1 | ")},
        {"a misspelt tree row kind", withIniValue(plan, "T2", "typeID", "Tree row"),
         QStringLiteral("[T2] typeID: unknown type id \"Tree row\""), withRow(pairedTasks(), 2, " | B2")},
        {"a misspelt tree node kind", withIniValue(plan, "N2", "typeID", "Tree node"),
         QStringLiteral("[N2] typeID: unknown type id \"Tree node\""), withRow(pairedTasks(), 2, " | B2")},
        {"a node under two parents",
         withIniValue(withIniValue(plan, "N4", "children#count", "1"), "N4", "children#0", "N3"),
         QStringLiteral("[N4] children: \"N3\" is listed again; it keeps its first place only"), pairedTasks()},
        {"a bar in two rows", withIniValue(withIniValue(plan, "R3", "bars#count", "2"), "R3", "bars#1", "B2"),
         QStringLiteral("[R3] bars: \"B2\" is listed again; it keeps its first place only"), pairedTasks()},
        {"a row listed 2000 times more", manyTimes,
         QStringLiteral("[Table] rows: \"R2\" is listed again; it keeps its first place only"), pairedTasks()},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    const QString saved = dir.filePath(QStringLiteral("saved.ini"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        writeAll(path, c.text);
        TPMXDataSource ds;
        ds.setStorage(fileStorage(path));
        // Damage of this kind is no failed load: the data source takes the storage and reports
        // through the warnings.
        ASSERT_EQ(ds.storage(), fileStorage(path)) << ds.lastLoad().error.toStdString();
        const QStringList &warnings = ds.lastLoad().warnings;
        // Exactly one line with this text; other warnings may stand beside it, so the list is not
        // compared as a whole.
        EXPECT_EQ(countContaining(warnings, path + QStringLiteral(": ") + c.warning), 1) << lines(warnings);
        EXPECT_EQ(lines(rowPairing(ds)), lines(c.rows));

        ASSERT_TRUE(ds.SaveToMedia(fileStorage(saved)));
        {
            TPMXDataSource again;
            again.setStorage(fileStorage(saved));
            // A load without warnings shows that the save wrote the plan as it was repaired in
            // memory, empty rows included, and did not carry the damage over.
            EXPECT_TRUE(again.lastLoad().warnings.isEmpty()) << lines(again.lastLoad().warnings);
            EXPECT_EQ(lines(rowPairing(again)), lines(c.rows));
        }

        const auto sidesEqual = [&] { return ds.Tree()->rowsCount() == ds.Table()->countRows(); };
        ASSERT_TRUE(ds.RowAppend());
        EXPECT_TRUE(sidesEqual());
        ds.Clear();
        EXPECT_TRUE(sidesEqual());
        // Read once before the loop, since every undo lowers the count. It takes in the appended
        // row and the Clear.
        const int steps = ds.UndoRedoStack().UndoOperationCount();
        for (int i = 0; i < steps; ++i) {
            ASSERT_TRUE(ds.UndoRedoStack().undo()) << "step " << i;
            // Checked after each step and not just at the end, as two steps could each be off by a
            // row and cancel out.
            ASSERT_TRUE(sidesEqual()) << "step " << i;
        }
        EXPECT_EQ(lines(rowPairing(ds)), lines(c.rows));
    }
}

// ---------------------------------------------------------------------------
// Drawing.

class DocumentDrawingTest : public DocumentTest {
protected:
    // Extends the base set-up, which must run first because it provides doc. Two linked bars in
    // two rows on a daily chart of two weeks from Monday 3 March: a covers days 1 and 2, b days 4
    // and 5.
    void SetUp() override
    {
        DocumentTest::SetUp();
        rows(2);
        doc->calendar()->SetTimeMode(tmDay);
        doc->setStartDate(41701.0);
        doc->setEndDate(41701.0 + 14);
        a = bar(0, 1, 3);
        b = bar(1, 4, 6);
        conn = link(a, b);
        doc->addConnection(conn);
        doc->connectionSettings()->setColorFS(kConn);
        // No view is attached in these tests, so the width has to be given by hand before the
        // column positions mean anything.
        table().setWidth(700);  // the view sets it
    }
    // Red and blue are equal, so the value reads the same in either byte order of a colour.
    static constexpr TColor kConn = 0xCC00CC;
    TPMXTaskBar *a = nullptr, *b = nullptr;
    TPMXBarConnection *conn = nullptr;
};

TEST_F(DocumentDrawingTest, GanttViewOrder)
{
    // Records the drawing calls in order instead of painting, so a position in the log stands for
    // a moment in the painting.
    RecordingVC vc(TRect(0, 0, 1000, 300));
    ASSERT_TRUE(doc->getDrawer(vtGanttGraph)->Draw(vc));
    // Every clip that was set has been taken back; one left over would cut off whatever is drawn
    // next.
    EXPECT_EQ(vc.clipDepth(), 0);
    const int tw = doc->tree()->width();
    const int treeClip = vc.indexOf(QStringLiteral("SetClipRect 20 0 %1 300").arg(20 + tw));
    const int chartClip = vc.indexOf(QStringLiteral("SetClipRect %1 0 1000 300").arg(tw));
    const int tableBack = vc.indexOf(QStringLiteral("FillArea %1 %2 1000 300").arg(tw).arg(doc->GetTableStartY()));
    const int arrow = vc.indexOf("drawHorzArrow");
    // Searched from behind the table's background, because the point is that the scale comes after
    // it. Painted last, the scale covers arrows that reach up into its band.
    const int scale = vc.indexOf(QStringLiteral("FillArea %1 0").arg(tw), tableBack + 1);
    // A missing entry gives -1, which would satisfy the first "less than" below, so presence is
    // checked first.
    for (int i : {treeClip, chartClip, tableBack, arrow, scale})
        ASSERT_GE(i, 0) << vc.log.join('\n').toStdString();
    EXPECT_LT(treeClip, chartClip);
    EXPECT_LT(chartClip, tableBack);
    EXPECT_LT(tableBack, arrow);
    EXPECT_LT(arrow, scale);
    // A point on the route finds the connection; the scale band finds nothing.
    auto *cd = dynamic_cast<TPMXBarConnectionDrawer *>(conn->getDrawer(vtGanttGraph));
    ASSERT_TRUE(cd && !cd->segments.empty());
    // The drawer filled its segments during the drawing above, so locating works only after a
    // Draw. The middle of a segment is a point surely on the route.
    const TPMXSegment seg = cd->segments[cd->segments.size() / 2];
    EXPECT_EQ(doc->getDrawer(vtGanttGraph)->locateObject((seg.Left + seg.Right) / 2, (seg.Top + seg.Bottom) / 2),
              conn);
    EXPECT_EQ(doc->getDrawer(vtGanttGraph)->locateObject(tw + 10, 2), nullptr);

    // OnDrawConnection may take over the painting.
    int asked = 0;
    doc->OnDrawConnection = [&](TPMXBarConnection *c, bool &DefaultPaint) {
        EXPECT_EQ(c, conn);
        ++asked;
        DefaultPaint = false;
    };
    vc.clear();
    doc->getDrawer(vtGanttGraph)->Draw(vc);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(vc.indexOf("drawHorzArrow"), -1);
    // Removed so that the arrow missing from the next drawing is owed to setDrawConnections(false)
    // alone.
    doc->OnDrawConnection = nullptr;
    doc->setDrawConnections(false);
    vc.clear();
    doc->getDrawer(vtGanttGraph)->Draw(vc);
    EXPECT_EQ(vc.indexOf("drawHorzArrow"), -1);
}

TEST_F(DocumentDrawingTest, PertViewDrawsTableThenTree)
{
    RecordingVC vc(TRect(0, 0, 1000, 300));
    ASSERT_TRUE(doc->getDrawer(vtPertGraph)->Draw(vc));
    EXPECT_EQ(vc.clipDepth(), 0);
    const int tw = doc->tree()->width();
    // The table's clip is the very first entry, so the table is drawn before the tree, the reverse
    // of the Gantt view.
    EXPECT_EQ(vc.log.value(0), QStringLiteral("SetClipRect %1 0 1000 300").arg(tw));
    // The tree's clip ends at its width, not at docStartX + width.
    EXPECT_GT(vc.indexOf(QStringLiteral("SetClipRect 20 0 %1 300").arg(tw)), 0);
    EXPECT_EQ(vc.indexOf("drawHorzArrow"), -1);
    EXPECT_EQ(vc.indexOf(QStringLiteral("FillArea %1 0 1000 14").arg(tw)), -1);  // no time scale
}

TEST_F(DocumentDrawingTest, PixelProbes)
{
    // Smoothed text would blend the glyph edges into in-between colours, and the probes below
    // compare exact ones.
    SetCanvasTextAntialiasing(false);
    QImage image(1000, 200, QImage::Format_RGB32);
    // A new image has undefined content; black gives every pixel that is not drawn a known colour.
    image.fill(Qt::black);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 1000, 200));
    ASSERT_TRUE(doc->getDrawer(vtGanttGraph)->Draw(vc));
    // Image and canvas order the colour bytes differently, so the pixel is taken apart and put
    // together again before comparing.
    auto at = [&](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return TColor(RGB(qRed(c), qGreen(c), qBlue(c)));
    };
    const int x0 = doc->getColStartX(0);
    const int w = table().GetColumnWidth();
    // Row 2 is one past the two rows, so this is bare table background, free of bars and row
    // bands.
    const int below = table().getRowStartY(2) + 20;  // table area under the rows
    ASSERT_LT(below, 200);

    // Saturday 8 March, column 5, in the weekend colour; Friday in the base colour.
    const TColor weekend = doc->calendar()->getDateCategory(0)->getColor() & 0xFFFFFF;
    // Column 0 is Monday, so column 5 is Saturday. The middle of the column keeps clear of lines
    // at its edges, and the mask drops the top byte, which is no part of the visible colour.
    EXPECT_EQ(at(x0 + 5 * w + w / 2, below), weekend);
    EXPECT_EQ(at(x0 + 4 * w + w / 2, below), table().GetBaseColor() & 0xFFFFFF);

    // The bar's rectangle differs from the row band around it.
    const TRect r = a->getRect(doc->getStartDate());
    ASSERT_FALSE(r.IsEmpty());
    // Bar a starts a day after the chart does, hence one column in.
    EXPECT_EQ(r.Left, x0 + w);
    const int midY = (r.Top + r.Bottom) / 2;
    // Compared three pixels to either side of the edge, so that the outline's width does not
    // matter.
    EXPECT_NE(at(r.Left + 3, midY), at(r.Left - 3, midY));
    EXPECT_NE(at(r.Right - 3, midY), at(r.Right + 3, midY));

    // The arrowhead in the connection colour just left of the target bar.
    const TRect rb = b->getRect(doc->getStartDate());
    int arrow = 0;
    // A window of 10 by 9 pixels that ends just before the bar, around its middle. Five hits are
    // enough, so the exact shape of the arrowhead is left open.
    for (int x = rb.Left - 10; x < rb.Left; ++x)
        for (int y = (rb.Top + rb.Bottom) / 2 - 4; y <= (rb.Top + rb.Bottom) / 2 + 4; ++y)
            arrow += at(x, y) == kConn;
    EXPECT_GE(arrow, 5);

    // The time scale's first label box: the band from the chart start in the
    // scale's colour, a separator at the period start.
    TPMXTimeScale *s = doc->getTimeScale(0);
    EXPECT_EQ(at(x0 + 3, 1), s->getColor() & 0xFFFFFF);
    // Two pixels above the lower edge is still scale and two below it is not, which pins the
    // height of the band.
    EXPECT_EQ(at(x0 + 3, s->getHeight() - 2), s->getColor() & 0xFFFFFF);
    EXPECT_NE(at(x0 + 3, s->getHeight() + 2), s->getColor() & 0xFFFFFF);
}

} // namespace
