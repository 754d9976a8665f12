// The data source's change methods: the bar and connection changes with
// their events, refusals and undo, the document reporting to its data
// source, the events as signals, the history's signals, and the modified
// mark against the plan last loaded or saved.

#include "pmxDataSource.h"

#include "Canvas.h"
#include "DataSourceFixture.h"
#include "TestFiles.h"
#include "pmxBarConnection.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"

#include <QObject>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace tarveno;

namespace {

// Drives a small plan of two rows with a task bar in each and compares what the event handlers
// log, in exact order, with what each change should cause. The handlers share one flag, cancel, so
// a test turns acceptance into refusal by setting it, and one list, log, which is cleared between
// steps so that it holds a single step. The bars go straight into their rows through AddBar, which
// leaves the undo history empty, so entry counts start at zero. The tests then change, undo, redo
// and refuse, and check dates, connections and counts along the way.
class DataSourceChanges : public DataSourceTest {
protected:
    void SetUp() override
    {
        DataSourceTest::SetUp();
        ds = std::make_unique<TPMXDataSource>();
        // A new data source already has a row in its table, so one added blank row is enough for
        // bar b. The last argument of each bar matches the row it is put into.
        TPMXGanttTable &t = *ds->Table();
        t.addRow(t.MakeBlankRow());
        a = ds->objects().make<TPMXTaskBar>(41701.0, 41703.0, 0);
        b = ds->objects().make<TPMXTaskBar>(41705.0, 41707.0, 1);
        t.getRow(0)->AddBar(a);
        t.getRow(1)->AddBar(b);
        ds->OnBeforeBarResize = [this](TPMXGanttBar *bar, bool &Cancel) {
            log << QStringLiteral("before resize %1").arg(bar == a ? "a" : "?");
            Cancel = cancel;
        };
        // This handler answers with Allowed, the opposite sense of the Cancel in the
        // before-events, so the flag is negated; otherwise cancel = true would approve the resize.
        ds->OnBarResize = [this](TPMXGanttBar *, double dx, int dy, bool right, bool &Allowed) {
            log << QStringLiteral("resize %1 %2 %3").arg(dx).arg(dy).arg(right);
            Allowed = !cancel;
        };
        ds->OnAfterBarResize = [this](TPMXGanttBar *) { log << QStringLiteral("after resize"); };
        ds->OnBeforeConnectionAdd = [this](TPMXBarConnection *, bool &Cancel) {
            log << QStringLiteral("before add");
            Cancel = cancel;
        };
        ds->OnAfterConnectionAdd = [this](TPMXBarConnection *) { log << QStringLiteral("after add"); };
        ds->OnBeforeConnectionDelete = [this](TPMXBarConnection *, bool &Cancel) {
            log << QStringLiteral("before delete");
            Cancel = cancel;
        };
        ds->OnAfterConnectionDelete = [this](TPMXBarConnection *) { log << QStringLiteral("after delete"); };
    }
    // Each call makes another connection from a to b. It counts in the document only once
    // ConnectionAdd accepts it, so a refused one leaves countConnections unchanged.
    TPMXBarConnection *link() { return ds->objects().make<TPMXBarConnection>(a, b, pmxConnFS, ds->root()); }

    std::unique_ptr<TPMXDataSource> ds;
    TPMXTaskBar *a = nullptr, *b = nullptr;
    QStringList log;
    bool cancel = false;
};

// BarAssignTime sets both ends outright and does not call OnBarResize, so no resize line stands in
// the expected logs. Undo runs through the same two events as the change.
TEST_F(DataSourceChanges, BarAssignTimeFiresItsEventsAndUndoes)
{
    ASSERT_TRUE(ds->BarAssignTime(a, 41702.0, 41710.0));
    EXPECT_EQ(log, (QStringList{"before resize a", "after resize"}));
    EXPECT_EQ(a->getStartDate(), 41702.0);
    EXPECT_EQ(a->getEndDate(), 41710.0);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 1);

    log.clear();
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(log, (QStringList{"before resize a", "after resize"}));
    EXPECT_EQ(a->getStartDate(), 41701.0);
    EXPECT_EQ(a->getEndDate(), 41703.0);
    ASSERT_TRUE(ds->UndoRedoStack().redo());
    EXPECT_EQ(a->getEndDate(), 41710.0);

    cancel = true;
    log.clear();
    EXPECT_FALSE(ds->BarAssignTime(a, 41720.0, 41721.0));
    EXPECT_EQ(log, (QStringList{"before resize a"}));
    EXPECT_EQ(a->getStartDate(), 41702.0);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 1);
}

TEST_F(DataSourceChanges, BarResizeFiresItsEventsAndUndoes)
{
    ASSERT_TRUE(ds->BarResize(a, 2, 0, true));
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.mid(0, 2), (QStringList{"before resize a", "resize 2 0 1"}));
    EXPECT_EQ(log.last(), QStringLiteral("after resize"));
    EXPECT_EQ(a->getStartDate(), 41701.0);
    EXPECT_GT(a->getEndDate(), 41703.0);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 1);

    log.clear();
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    // Undo asks for the opposite distance, -2 for a resize by 2, at the same right end, and the
    // end returns exactly to 41703.
    EXPECT_EQ(log.mid(0, 2), (QStringList{"before resize a", "resize -2 0 1"}));
    EXPECT_EQ(a->getEndDate(), 41703.0);

    // Refused by the before-event, then by OnBarResize alone.
    cancel = true;
    EXPECT_FALSE(ds->BarResize(a, 2, 0, true));
    // With the before-handler gone, the flag reaches OnBarResize alone, which sets Allowed to
    // false. The log then holds one line, and the count is still the 0 that the undo left.
    ds->OnBeforeBarResize = nullptr;
    log.clear();
    EXPECT_FALSE(ds->BarResize(a, 2, 0, true));
    EXPECT_EQ(log, (QStringList{"resize 2 0 1"}));
    EXPECT_EQ(a->getEndDate(), 41703.0);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 0);
}

TEST_F(DataSourceChanges, ConnectionAddAndDeleteFireTheirEventsAndUndo)
{
    TPMXBarConnection *c = link();
    ASSERT_TRUE(ds->ConnectionAdd(c));
    EXPECT_EQ(log, (QStringList{"before add", "after add"}));
    EXPECT_EQ(ds->root()->countConnections(), 1);

    log.clear();
    // Undoing an add is reported as a delete, and further down undoing a delete is reported as an
    // add, so a handler that mirrors the connections stays in step through undo.
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(log, (QStringList{"before delete", "after delete"}));
    EXPECT_EQ(ds->root()->countConnections(), 0);
    ASSERT_TRUE(ds->UndoRedoStack().redo());
    EXPECT_EQ(ds->root()->countConnections(), 1);

    log.clear();
    // The same c is deleted after an undo and a redo, so a connection taken out must stay alive
    // while the history can put it back.
    ASSERT_TRUE(ds->ConnectionDelete(c));
    EXPECT_EQ(log, (QStringList{"before delete", "after delete"}));
    EXPECT_EQ(ds->root()->countConnections(), 0);
    log.clear();
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(log, (QStringList{"before add", "after add"}));
    EXPECT_EQ(ds->root()->countConnections(), 1);

    // Refusals record nothing and change nothing.
    cancel = true;
    const int entries = ds->UndoRedoStack().UndoOperationCount();
    EXPECT_FALSE(ds->ConnectionDelete(c));
    EXPECT_FALSE(ds->ConnectionAdd(link()));
    EXPECT_EQ(ds->root()->countConnections(), 1);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), entries);
}

TEST_F(DataSourceChanges, ResolveDistanceViolationsRecordsOneEntry)
{
    // No connection was added here, so there is no distance to repair; the call still returns true
    // and records an entry.
    EXPECT_TRUE(ds->ResolveDistanceViolations(a));
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 1);
}

TEST_F(DataSourceChanges, TheLoadedDocumentReportsToTheDataSource)
{
    TPMXGanttDocument *doc = ds->root();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->getDataSource(), ds.get());
    EXPECT_EQ(doc->undoRedoStack(), &ds->UndoRedoStack());
    EXPECT_EQ(a->dataSource(), ds.get());

    TRect r{1, 2, 3, 4};
    // Without a handler customDraw answers false; with OnCustomDrawBar set it answers true. The
    // handler gets the rectangle by reference, so Right goes from 3 to 30 in the caller's r. The
    // canvas can be null because these handlers do not touch it.
    EXPECT_FALSE(a->customDraw(nullptr, r));
    TPMXGanttBar *drawn = nullptr;
    ds->OnCustomDrawBar = [&](TPMXGanttBar *bar, TCanvas *, TRect &rect) {
        drawn = bar;
        rect.Right = 30;
    };
    EXPECT_TRUE(a->customDraw(nullptr, r));
    EXPECT_EQ(drawn, a);
    EXPECT_EQ(r.Right, 30);

    // A document of another plan, not loaded by this data source, reaches
    // none of its events.
    TPMXDataSource other;
    EXPECT_NE(other.root(), doc);
    int drawnElsewhere = 0;
    other.OnCustomDrawBar = [&](TPMXGanttBar *, TCanvas *, TRect &) { ++drawnElsewhere; };
    EXPECT_TRUE(a->customDraw(nullptr, r));
    EXPECT_EQ(drawnElsewhere, 0);
}

TEST_F(DataSourceChanges, OperationEventsPassThroughToTheStack)
{
    int changes = 0, undos = 0;
    ds->setOnChange([&](TPMXOperation *) { ++changes; });
    ds->setOnUndo([&](TPMXOperation *) { ++undos; });
    ASSERT_TRUE(ds->BarAssignTime(a, 41702.0, 41704.0));
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    // The change and its undo each count as a change, hence 2, while OnUndo is called for the undo
    // alone.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(bool(ds->OnChange()));
    ds->clearUndoRedoStack();
    EXPECT_EQ(ds->UndoRedoStack().RedoOperationCount(), 0);
}

} // namespace

// The events are signals too: emitted after the event, with the value a
// refusing event left; several receivers, and the events keep deciding.
TEST_F(DataSourceChanges, EventsAreAlsoSignalsEmittedAfterTheEvent)
{
    QStringList signalLog;
    // The slot writes to both lists: log places the signal among the events, signalLog keeps the
    // Cancel it was given. It takes a plain bool, so it reads the decision but cannot alter it.
    QObject::connect(ds.get(), &TPMXDataSource::barAboutToBeResized, [&](TPMXGanttBar *bar, bool Cancel) {
        signalLog << QStringLiteral("signal before resize %1 cancel %2").arg(bar == a ? "a" : "?").arg(Cancel);
        log << QStringLiteral("signal before resize");
    });
    QObject::connect(ds.get(), &TPMXDataSource::barResized, [&](TPMXGanttBar *) { log << QStringLiteral("signal after resize"); });
    QObject::connect(ds.get(), &TPMXDataSource::connectionAdded, [&](TPMXBarConnection *) { signalLog << QStringLiteral("added"); });
    ASSERT_TRUE(ds->BarAssignTime(a, 41702.0, 41710.0));
    EXPECT_EQ(log, (QStringList{"before resize a", "signal before resize", "after resize", "signal after resize"}));

    cancel = true;
    log.clear();
    EXPECT_FALSE(ds->BarAssignTime(a, 41720.0, 41721.0));
    EXPECT_EQ(log, (QStringList{"before resize a", "signal before resize"}));
    EXPECT_EQ(signalLog.last(), QStringLiteral("signal before resize a cancel 1"));
    EXPECT_FALSE(ds->ConnectionAdd(link()));
    EXPECT_FALSE(signalLog.contains(QStringLiteral("added")));
    cancel = false;
    ASSERT_TRUE(ds->ConnectionAdd(link()));
    EXPECT_TRUE(signalLog.contains(QStringLiteral("added")));
}

// The history's signals: change, undo and redo beside the stack's own
// handlers (which stay the application's), and the Undo and Redo states.
TEST_F(DataSourceChanges, HistorySignalsLeaveTheStackHandlersAlone)
{
    QStringList seen;
    int handled = 0;
    ds->setOnChange([&](TPMXOperation *) { ++handled; });
    QObject::connect(ds.get(), &TPMXDataSource::changed, [&](TPMXOperation *op) { seen << (op ? "change" : "change without operation"); });
    QObject::connect(ds.get(), &TPMXDataSource::aboutToUndo, [&](TPMXOperation *) { seen << "undo"; });
    QObject::connect(ds.get(), &TPMXDataSource::aboutToRedo, [&](TPMXOperation *) { seen << "redo"; });
    QObject::connect(ds.get(), &TPMXDataSource::canUndoChanged, [&](bool can) { seen << (can ? "can undo" : "cannot undo"); });
    QObject::connect(ds.get(), &TPMXDataSource::canRedoChanged, [&](bool can) { seen << (can ? "can redo" : "cannot redo"); });
    QObject::connect(ds.get(), &TPMXDataSource::loaded, [&] { seen << "loaded"; });

    ASSERT_TRUE(ds->BarAssignTime(a, 41702.0, 41710.0));
    EXPECT_EQ(seen, (QStringList{"change", "can undo"}));
    seen.clear();
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    // The announcement comes first, then the change, then the states that flipped. Here both flip,
    // because the single entry moves from the undo side to the redo side.
    EXPECT_EQ(seen, (QStringList{"undo", "change", "cannot undo", "can redo"}));
    seen.clear();
    ASSERT_TRUE(ds->UndoRedoStack().redo());
    EXPECT_EQ(seen, (QStringList{"redo", "change", "can undo", "cannot redo"}));
    EXPECT_EQ(handled, 3);
    EXPECT_TRUE(ds->canUndo());
    seen.clear();
    ds->clearUndoRedoStack();
    // Redo was already impossible, so clearing tells of undo alone: a state that does not flip is
    // not repeated, and no change is reported.
    EXPECT_EQ(seen, (QStringList{"cannot undo"}));
    ASSERT_TRUE(ds->BarAssignTime(a, 41703.0, 41710.0));
    seen.clear();
    ds->setStorage(QString());
    EXPECT_EQ(seen, (QStringList{"cannot undo", "loaded"}));
    EXPECT_FALSE(ds->canUndo());
    EXPECT_FALSE(ds->canRedo());
}

// The modified mark says whether the plan differs from what was last
// loaded or saved: each case a script of steps and isModified after each
// ("M" modified, "." not), and modifiedChanged fires exactly when the
// answer changes. Steps: m a change (a bar's dates), u undo, r redo, s a
// save, f a save that fails, o a change that leaves no undo entry
// (setModified(true)), c the history cleared, l the saved file loaded.
TEST_F(DataSourceChanges, TheModifiedMarkSaysWhetherThePlanDiffersFromTheSavedOne)
{
    // In "msumu" the undo goes back past the save and the next change takes the place of the redo
    // entry, so the saved state is out of reach and the last undo still gives M. In "smmuu" the
    // first undo leaves the plan one change away from the save, the second reaches it.
    const struct {
        const char *what;
        const char *steps;
        const char *modified;
    } cases[] = {
        {"a change undone", "mu", "M."},
        {"saved, undone and redone", "msur", "M.M."},
        {"changes after a save undone back to it", "smmuu", ".MMM."},
        {"a change made after undoing past the save", "msumu", "M.MMM"},
        {"a change without an undo entry stays until a save", "omus", "MMM."},
        {"a failed save keeps the mark", "mf", "MM"},
        {"the history cleared keeps the mark", "mc", "MM"},
        {"the history cleared at the save", "msc", "M.."},
        {"a load", "smol", ".MM."},
    };
    const QString file = fileStorage(path("plan.ini"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::strlen(c.steps), std::strlen(c.modified));
        // Clearing the history keeps the mark, as the "mc" case shows, so the mark is reset
        // separately. The bar's dates carry over from the case before.
        ds->clearUndoRedoStack();
        ds->setModified(false);
        ASSERT_FALSE(ds->isModified());
        std::vector<bool> told, expected;
        auto connection = QObject::connect(ds.get(), &TPMXDataSource::modifiedChanged,
                                           [&](bool modified) { told.push_back(modified); });
        bool was = false;
        TDateTime day = 41702.0;
        for (std::size_t i = 0; c.steps[i]; ++i) {
            switch (c.steps[i]) {
            case 'm': ASSERT_TRUE(ds->BarAssignTime(a, day, day + 3)); day += 1; break;
            case 'u': ASSERT_TRUE(ds->UndoRedoStack().undo()); break;
            case 'r': ASSERT_TRUE(ds->UndoRedoStack().redo()); break;
            case 's': ASSERT_TRUE(ds->SaveToMedia(file)); break;
            // The path is that of a directory, which cannot be written as a file, so this save
            // fails.
            case 'f': ASSERT_FALSE(ds->SaveToMedia(fileStorage(dir.path()))); break;
            case 'o': ds->setModified(true); break;
            case 'c': ds->clearUndoRedoStack(); break;
            case 'l':
                ds->setStorage(file);
                // The load builds the plan's bars anew, so a is fetched again before a later step
                // changes it.
                a = dynamic_cast<TPMXTaskBar *>(ds->Table()->getRow(0)->BarList().front());
                ASSERT_NE(a, nullptr);
                break;
            }
            const bool modified = c.modified[i] == 'M';
            EXPECT_EQ(ds->isModified(), modified) << "after step " << i + 1 << " '" << c.steps[i] << "'";
            // One signal is expected for each flip, starting from unmodified: "M.M." gives true,
            // false, true, false, while "MM" gives a single true.
            if (modified != was)
                expected.push_back(modified);
            was = modified;
        }
        EXPECT_EQ(told, expected);
        // The vector told ends with this pass of the loop while ds lives on; a connection left in
        // place would write the next case's signals into it.
        QObject::disconnect(connection);
    }
}

