// The chart controller's state machine on the offscreen platform: its
// table, an event raised while a handler runs and a handler that throws,
// and the editing state an object editor opened by a double click holds
// until it records its change.

#include "ControllerPlan.h"

#include "pmxBarOperations.h"
#include "pmxCommon.h"
#include "pmxObjectEditor.h"
#include "pmxTaskBar.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tarveno;

// ---------------------------------------------------------------------------
// The state machine

namespace {

// Overrides the virtual handler that deletePressed reaches, so dispatching the event through
// nextState runs this body in place of the real deletion.
class ThrowingControl : public TestControl {
public:
    void deletePointed(int, int, int) override
    {
        // Counted before the throw, so a call that ends in the exception is still seen by the
        // test.
        ++calls;
        // An event raised while a handler runs is dropped.
        nextState(deletePressed, 0, 0, 0);
        throw Exception(QStringLiteral("boom"));
    }
    int calls = 0;
};

} // namespace

TEST(ControllerStateMachine, ReentryIsDroppedAndAnExceptionIsLogged)
{
    QTemporaryDir dir;
    // LogFile is global. It is put back before the first ASSERT below, because a failing ASSERT
    // returns from the test at once and would leave later tests logging into a directory that
    // QTemporaryDir has removed.
    const QString saved = LogFile;
    LogFile = dir.filePath(QStringLiteral("pmx.log"));
    auto ds = std::make_unique<TPMXDataSource>();
    ThrowingControl c;
    c.resize(600, 300);
    c.setDataSource(ds.get());
    c.nextState(deletePressed, 0, 0, 0);
    EXPECT_EQ(c.calls, 1);
    // A second event must reach the handler again: the exception may not leave the control
    // believing that a handler is still running, or every later event would be dropped like the
    // nested one.
    c.nextState(deletePressed, 0, 0, 0);
    EXPECT_EQ(c.calls, 2);
    LogFile = saved;
    QFile f(dir.filePath(QStringLiteral("pmx.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("An exception occured: boom")));
    c.setDataSource(nullptr);
}

TEST(ControllerStateMachine, IgnoringSymbolOnlyReturnsToSimplyMoving)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    // Set directly, so the mouse move that follows is the one event the ignoring state swallows on
    // its way back to simplyMoving.
    p.w->currentState = ignoringSymbol;
    p.hover(centre(bar));
    EXPECT_EQ(p.w->state(), simplyMoving);
    for (int e = 0; e < mouseEventCount; ++e)
        EXPECT_EQ(p.w->FSA[ignoringSymbol][e], &TPMXController::setSimplyMoving);
    EXPECT_EQ(p.w->FSA[resizingObject][leftButtonUp], &TPMXController::endResizing);
    EXPECT_EQ(p.w->FSA[draggingObject][stopEditing], &TPMXController::noAction);
}

// The table read as a reader reads it: each (state, event) pair in at most
// one row (a second row would silently replace the first), none for the
// ignoring state, and the dispatch table holds exactly those rows.
TEST(ControllerStateMachine, EachPairIsListedOnceAndTheTableIsWhatDispatches)
{
    ControlPlan p;
    std::vector<std::vector<int>> rows(mouseStateCount, std::vector<int>(mouseEventCount, 0));
    for (const TPMXController::Transition &t : TPMXController::transitions()) {
        // The bounds are asserted, not merely expected, because both values index rows and FSA
        // just below.
        ASSERT_GE(int(t.state), 0);
        ASSERT_LT(int(t.state), mouseStateCount);
        ASSERT_GE(int(t.event), 0);
        ASSERT_LT(int(t.event), mouseEventCount);
        EXPECT_NE(t.state, ignoringSymbol);
        // The count is raised before it is compared, so the first row for a pair gives 1 and a
        // duplicate gives 2 and fails.
        EXPECT_EQ(++rows[t.state][t.event], 1) << "state " << t.state << ", event " << t.event;
        EXPECT_EQ(p.w->FSA[t.state][t.event], t.handler) << "state " << t.state << ", event " << t.event;
    }
    for (int s = 0; s < mouseStateCount; ++s)
        for (int e = 0; e < mouseEventCount; ++e)
            if (s != ignoringSymbol && rows[s][e] == 0) {
                // Pairs without a row must do nothing. The ignoring state is left out because it
                // has no rows either, yet its entries hold setSimplyMoving.
                EXPECT_EQ(p.w->FSA[s][e], &TPMXController::noAction) << "state " << s << ", event " << e;
            }
    // One fixed entry, since an empty table with noAction everywhere would pass both loops above.
    EXPECT_EQ(p.w->FSA[simplyMoving][leftButtonDownOnObject], &TPMXController::startDragging);
}

// ---------------------------------------------------------------------------
// Editing

namespace {

// Editors registered for task bars while a test runs. The non-modal one
// answers, when finished, an operation that moves the bar one day on.
int gFinishCalls = 0;
// Returns no operation from edit, which keeps the control in editingObject, and remembers the bar
// so that FinishEditing can build the change later.
class LaterEditor : public TPMXObjectEditor {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override
    {
        // The cast relies on RegisteredEditor, which registers these editors for TPMXTaskBar
        // alone.
        bar = static_cast<TPMXGanttBar *>(obj);
        return nullptr;
    }
    std::unique_ptr<TPMXOperation> FinishEditing() override
    {
        ++gFinishCalls;
        // Both ends move by one day, so the length stays: Monday + 1 to + 3 becomes + 2 to + 4.
        // The operation is only handed back here; the caller carries it out.
        return std::make_unique<TPMXBarAssignTimeOperation>(controllerDocument(), bar, bar->getStartDate() + 1,
                                                            bar->getEndDate() + 1);
    }
    bool IsModal() override { return false; }
    TPMXGanttBar *bar = nullptr;
};
// Delivers its operation straight from edit, so the change is complete when the double click
// returns and no finishing step is needed.
class ModalLaterEditor : public TPMXObjectEditor {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override
    {
        auto *bar = static_cast<TPMXGanttBar *>(obj);
        return std::make_unique<TPMXBarAssignTimeOperation>(controllerDocument(), bar, bar->getStartDate() + 1,
                                                            bar->getEndDate() + 1);
    }
    bool IsModal() override { return true; }
};

// Ties the registration to a scope, so it is withdrawn even when a failing ASSERT leaves the test
// early and cannot leak into other tests.
struct RegisteredEditor {
    explicit RegisteredEditor(TClassPMXObjectEditor e)
    {
        EditorsRegistry().RegisterEditor(&TPMXTaskBar::staticClassInfo(), e);
    }
    ~RegisteredEditor() { EditorsRegistry().UnregisterEditor(&TPMXTaskBar::staticClassInfo()); }
};

} // namespace

TEST(ControllerEdit, DoubleClickOpensANonModalEditorAndEscRecordsItsChange)
{
    RegisteredEditor reg(pmxEditorClass<LaterEditor>());
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    std::vector<TPMXGanttObject *> started, finished;
    p.w->OnObjectStartEditing = [&](TPMXGanttObject *o) { started.push_back(o); };
    p.w->OnObjectFinishEditing = [&](TPMXGanttObject *o) { finished.push_back(o); };
    p.hover(centre(bar) - QPoint(0, 1));
    QTest::mouseDClick(p.w.get(), Qt::LeftButton, Qt::NoModifier, centre(bar));
    EXPECT_EQ(p.w->state(), editingObject);
    EXPECT_EQ(p.w->EditedObject(), bar);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(finished.empty());

    // The counter is global and outlives a single test, so it starts from zero just before the key
    // that should finish the edit.
    gFinishCalls = 0;
    p.key(Qt::Key_Escape);
    EXPECT_EQ(gFinishCalls, 1);
    EXPECT_EQ(p.w->state(), simplyMoving);
    EXPECT_EQ(p.w->ActiveEditor(), nullptr);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], bar);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
}

TEST(ControllerEdit, AModalEditorsChangeIsRecordedAndTheNextEventIsSwallowed)
{
    RegisteredEditor reg(pmxEditorClass<ModalLaterEditor>());
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    p.hover(centre(bar) - QPoint(0, 1));
    p.hover(centre(bar));
    // DblClick takes no position; the hovers before it decide which object it acts on.
    p.w->DblClick();
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
    EXPECT_EQ(p.w->state(), ignoringSymbol);
    // The next press only returns to simplyMoving: no drag starts.
    QTest::mousePress(p.w.get(), Qt::LeftButton, Qt::NoModifier, centre(bar));
    EXPECT_EQ(p.w->state(), simplyMoving);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, centre(bar));
}

TEST(ControllerEdit, OnInvokeEditorCanRefuse)
{
    // The modal editor would move the bar at once if it were opened, so an unchanged start date
    // shows that the refusal came before edit.
    RegisteredEditor reg(pmxEditorClass<ModalLaterEditor>());
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    p.w->OnInvokeEditor = [](TPMXGanttObject *, bool &allow) { allow = false; };
    p.hover(centre(bar) - QPoint(0, 1));
    p.w->DblClick();
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
    // A refused edit leaves no event to swallow, unlike a completed modal one, which ends in
    // ignoringSymbol.
    EXPECT_EQ(p.w->state(), simplyMoving);
}
