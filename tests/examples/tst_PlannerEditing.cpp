// Editing in the planner's window as a newcomer does it, with real keys and
// clicks on the example plan: Return edits the row the tree shows focused,
// an open editor goes with the row an undo removes, the row commands say
// where they cannot act, a sorted plan undone saves its bytes again, and the
// PERT chart's tree shows whole columns in every language.

#include "PlannerWindow.h"

#include "RecordingMessageService.h"
#include "TestFiles.h"
#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttGraph.h"
#include "pmxGanttTable.h"
#include "pmxPertGraph.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace tarveno;

namespace {

// What the screen shows of `w`: grabbed from the window's screen.
QImage onScreen(QWidget *w)
{
    QWidget *top = w->window();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    return top->screen()->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

// A window on a copy of the example plan, in `language`.
class PlannerEditingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void start(TPlannerLanguage language = TPlannerLanguage::English)
    {
        window.reset();
        planPath = dir.filePath(QStringLiteral("plan.ini"));
        QFile::remove(planPath);
        ASSERT_TRUE(QFile::copy(QStringLiteral(PMX_EXAMPLES_DIR "/plans/office-move.ini"), planPath));
        original = readAll(planPath);
        window = std::make_unique<TPlannerWindow>(language);
        window->setPrintSettingsFile(dir.filePath(QStringLiteral("drucken.ini")));
        window->setFileChooser([](TPlannerWindow::TFileDialogKind, const QString &) { return QString(); });
        ASSERT_TRUE(window->openPlan(QStringLiteral("file://") + planPath));
        window->resize(1400, 860);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    TPMXDataSource *ds() const { return window->dataSource(); }
    TPMXGanttGraph *gantt() const { return window->ganttChart(); }
    TPMXTreeGrid *tree() const { return ds()->Tree(); }
    static void settle() { QCoreApplication::processEvents(); }

    int rowOf(const QString &task) const
    {
        for (int r = 0; r < tree()->rowsCount(); ++r)
            if (tree()->getCellStringValue(r, 1) == task)
                return r;
        return -1;
    }
    QString nameOf(int row) const { return tree()->getCellStringValue(row, 1); }

    // The middle of a tree cell as the Gantt chart drew it last.
    QPoint cellCentre(int row, int column) const
    {
        TPMXTreeCell *cell = tree()->getRow(row)->getCell(column);
        const TRect r = cell->getDrawer(vtGanttGraph)->getRect();
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // A point of the chart in `row`, in the chart's first day (no bar there).
    QPoint chartPoint(int row) const
    {
        const TPMXGanttTable *t = ds()->Table();
        return QPoint(ds()->root()->getColStartX(0) + t->GetColumnWidth() / 2,
                      t->getRowStartY(row) + t->getRowHeight(row) / 2);
    }

    void move(const QPoint &p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(gantt()->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(gantt(), &e);
    }
    void click(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        move(p - QPoint(1, 0));
        move(p);
        QTest::mouseClick(gantt(), Qt::LeftButton, mods, p);
        settle();
    }
    void wheelDown(const QPoint &at, int notches)
    {
        for (int i = 0; i < notches; ++i) {
            QWheelEvent e(QPointF(at), QPointF(gantt()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(gantt(), &e);
        }
        settle();
    }
    // The line editor that has the keyboard, if one has.
    static QLineEdit *lineEditor() { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }
    // Keys as the user types them: to the widget with the keyboard.
    static void type(const QString &text)
    {
        QWidget *to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClicks(to, text);
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, k, mods);
        settle();
    }
    QByteArray saved(const char *name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(ds()->SaveToMedia(QStringLiteral("file://") + path));
        return readAll(path);
    }

    QTemporaryDir dir;
    QString planPath;
    QByteArray original;
    ScopedMessageRecorder rec;
    std::unique_ptr<TPlannerWindow> window;
};

} // namespace

// The name of "Kick-off meeting" clicked and left with Return, the chart
// wheeled down and clicked in the row of "Kitchen installation": Return
// edits that row, the one drawn focused, in the column last edited; the
// editor opens over that row on the screen and the saved plan renames it,
// not the row edited before.
TEST_F(PlannerEditingTest, ReturnEditsTheRowTheTreeShowsFocusedNotTheOneEditedBefore)
{
    start();
    const int kickOff = rowOf(QStringLiteral("Kick-off meeting"));
    const int kitchen = rowOf(QStringLiteral("Kitchen installation"));
    ASSERT_GE(kickOff, 0);
    ASSERT_GE(kitchen, 0);
    gantt()->setFocus();
    gantt()->Paint();
    click(cellCentre(kickOff, 1));
    if (!lineEditor())
        key(Qt::Key_Return);
    ASSERT_NE(lineEditor(), nullptr) << "the name's editor did not open";
    key(Qt::Key_Return);
    ASSERT_EQ(gantt()->ActiveEditor(), nullptr);

    wheelDown(chartPoint(kickOff), 5);
    gantt()->Paint();
    ASSERT_GT(ds()->Table()->scrolledLines(), 0) << "the wheel scrolled nothing";
    const QPoint inKitchen = chartPoint(kitchen);
    ASSERT_GT(inKitchen.y(), ds()->root()->GetTableStartY());
    ASSERT_LT(inKitchen.y(), gantt()->height() - 20) << "the row is not on the screen";
    click(inKitchen);
    ASSERT_NE(tree()->focusedRow(), nullptr);
    ASSERT_EQ(tree()->focusedRow()->rowIndex(), kitchen) << "the click focused another row";
    const QImage before = onScreen(gantt());

    key(Qt::Key_Return);
    QLineEdit *editor = lineEditor();
    ASSERT_NE(editor, nullptr) << "Return opened no editor";
    ASSERT_TRUE(editor->isVisible());
    const QRect shown(editor->mapTo(gantt(), QPoint(0, 0)), editor->size());
    const int top = ds()->Table()->getRowStartY(kitchen);
    EXPECT_GE(shown.center().y(), top);
    EXPECT_LT(shown.center().y(), top + ds()->Table()->getRowHeight(kitchen)) << "the editor is not over the row";
    EXPECT_EQ(editor->text(), QStringLiteral("Kitchen installation"));
    // On the screen: the editor over the row, nothing new elsewhere.
    settle();
    const QImage after = onScreen(gantt());
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                ++(shown.adjusted(-2, -2, 2, 2).contains(x, y) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, 0) << "the editor is not on the screen";
    EXPECT_EQ(changedOutside, 0) << "the screen changed away from the focused row";

    type(QStringLiteral("Typed here"));
    key(Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(window->isWindowModified());
    TPMXDataSource reloaded;
    reloaded.setStorage(QStringLiteral("file://") + planPath);
    ASSERT_NE(reloaded.Tree(), nullptr);
    EXPECT_EQ(reloaded.Tree()->getCellStringValue(kitchen, 1), QStringLiteral("Kitchen installationTyped here"));
    EXPECT_EQ(reloaded.Tree()->getCellStringValue(kickOff, 1), QStringLiteral("Kick-off meeting"));
}

// A newcomer's group: a row appended and named "Design" with Return, a child
// row inserted into it with Ctrl+Insert and named "Requirements" with
// Return. Each name lands in its own row.
TEST_F(PlannerEditingTest, ReturnAfterCtrlInsertNamesTheNewChildNotItsGroup)
{
    start();
    gantt()->setFocus();
    const int rows = tree()->rowsCount();
    window->appendRowAction()->trigger();
    settle();
    ASSERT_EQ(tree()->rowsCount(), rows + 1);
    const int group = rows;
    ASSERT_NE(tree()->focusedRow(), nullptr);
    ASSERT_EQ(tree()->focusedRow()->rowIndex(), group);
    gantt()->setFocus();
    key(Qt::Key_Return);
    ASSERT_NE(lineEditor(), nullptr) << "Return opened no editor on the new row";
    // A new row's name is a selected blank (" "): the keys replace it.
    const QString design = QStringLiteral("Design");
    type(QStringLiteral("Design"));
    key(Qt::Key_Return);
    ASSERT_EQ(nameOf(group), design);

    key(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(tree()->rowsCount(), rows + 2) << "Ctrl+Insert made no child row";
    ASSERT_EQ(tree()->focusedRow()->rowIndex(), group + 1);
    key(Qt::Key_Return);
    ASSERT_NE(lineEditor(), nullptr) << "Return opened no editor on the child";
    EXPECT_EQ(lineEditor()->text().trimmed(), QString()) << "the editor is not the child's";
    const QString requirements = QStringLiteral("Requirements");
    type(QStringLiteral("Requirements"));
    key(Qt::Key_Return);
    EXPECT_EQ(nameOf(group), design);
    EXPECT_EQ(nameOf(group + 1), requirements);
    EXPECT_EQ(tree()->treeRowParent(group + 1), group);
}

// A row inserted and its name typed without Return, then the toolbar's
// Undo clicked: the editor closes first and what it held goes into its row,
// which Undo then takes back; nothing floats over another row, and a second
// Undo removes the row: the plan is the file again.
TEST_F(PlannerEditingTest, TheToolbarUndoClosesTheEditorBeforeItUndoes)
{
    start();
    const int kickOff = rowOf(QStringLiteral("Kick-off meeting"));
    gantt()->setFocus();
    gantt()->Paint();
    click(chartPoint(kickOff));
    const int rows = tree()->rowsCount();
    key(Qt::Key_Insert);
    ASSERT_EQ(tree()->rowsCount(), rows + 1);
    const int added = tree()->focusedRow()->rowIndex();
    key(Qt::Key_Return);
    QLineEdit *editor = lineEditor();
    ASSERT_NE(editor, nullptr);
    type(QStringLiteral("Half typed"));
    ASSERT_EQ(ds()->UndoRedoStack().UndoOperationCount(), 1);

    QWidget *undoButton = window->toolBar()->widgetForAction(window->undoAction());
    ASSERT_NE(undoButton, nullptr);
    QTest::mouseClick(undoButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(gantt()->ActiveEditor(), nullptr) << "the editor outlived the undo";
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(tree()->rowsCount(), rows + 1) << "the undo took the typed name, the row stays";
    EXPECT_EQ(nameOf(added), QString());
    EXPECT_EQ(ds()->UndoRedoStack().RedoOperationCount(), 1);

    QTest::mouseClick(undoButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(tree()->rowsCount(), rows);
    EXPECT_EQ(nameOf(kickOff), QStringLiteral("Kick-off meeting"));
    EXPECT_EQ(gantt()->ActiveEditor(), nullptr);
    EXPECT_EQ(ds()->UndoRedoStack().UndoOperationCount(), 0);
    EXPECT_EQ(ds()->UndoRedoStack().RedoOperationCount(), 2);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(saved("after.ini"), original);
}

// Insert child row acts only where the focused row can hold children: it
// is disabled, on the toolbar too, while a task with bars is focused, by a
// click in the chart or by the arrow keys, and enabled on a group.
TEST_F(PlannerEditingTest, InsertChildRowIsDisabledWhereItCannotAct)
{
    start();
    QAction *child = window->insertChildRowAction();
    QWidget *button = window->toolBar()->widgetForAction(child);
    ASSERT_NE(button, nullptr);
    const int planning = rowOf(QStringLiteral("Planning"));
    const int kickOff = rowOf(QStringLiteral("Kick-off meeting"));
    ASSERT_EQ(kickOff, planning + 1);
    gantt()->setFocus();
    gantt()->Paint();

    click(chartPoint(planning));
    const QImage enabled = onScreen(button);
    EXPECT_TRUE(child->isEnabled()) << "a group can hold another child";

    click(chartPoint(kickOff));
    settle();
    EXPECT_FALSE(child->isEnabled()) << "a task with a bar cannot hold children";
    EXPECT_NE(onScreen(button), enabled) << "the toolbar shows the command as it was";
    const int rows = tree()->rowsCount();
    key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(tree()->rowsCount(), rows);

    key(Qt::Key_Up);
    ASSERT_EQ(tree()->focusedRow()->rowIndex(), planning);
    EXPECT_TRUE(child->isEnabled());
    EXPECT_EQ(onScreen(button), enabled);
    key(Qt::Key_Down);
    EXPECT_FALSE(child->isEnabled());
}

// Sorted by a click on the start dates' header, then undone: the plan saves
// the bytes it saved before the sort, although the sorted rows were drawn
// (the automatic cells save what they show, not what was drawn last). The
// same for a task renamed in the sorted plan and the rename undone.
TEST_F(PlannerEditingTest, UndoInASortedPlanSavesTheBytesSavedBefore)
{
    start();
    gantt()->setFocus();
    gantt()->Paint();
    const QByteArray before = saved("before.ini");
    TPMXTreeHeader *header = tree()->header();
    QPoint onHeader(-1, -1);
    for (const auto &column : header->clickers())
        if (column->myCell == 2)
            onHeader = QPoint((column->myRect.Left + column->myRect.Right) / 2,
                              (column->myRect.Top + column->myRect.Bottom) / 2);
    ASSERT_GE(onHeader.x(), 0);
    // Descending, so that the rows drawn after the sort are other rows.
    click(onHeader, Qt::ControlModifier);
    click(onHeader, Qt::ControlModifier);
    gantt()->Paint();
    ASSERT_EQ(header->getSortColumn(), 2);
    ASSERT_EQ(header->getSortOrder(), sortDescending);
    const QByteArray sorted = saved("sorted.ini");

    const int top = ds()->Table()->GetFirstVisibleRowIndex();
    click(chartPoint(top));
    key(Qt::Key_Return);
    ASSERT_NE(lineEditor(), nullptr);
    type(QStringLiteral(" again"));
    key(Qt::Key_Return);
    gantt()->Paint();
    ASSERT_NE(saved("renamed.ini"), sorted);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    gantt()->Paint();
    EXPECT_EQ(saved("rename-undone.ini"), sorted) << "undoing the rename";

    while (ds()->UndoRedoStack().UndoOperationCount() > 0) {
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        gantt()->Paint();
    }
    EXPECT_EQ(header->getSortOrder(), sortNone);
    EXPECT_EQ(saved("sort-undone.ini"), before) << "undoing the sort";
    EXPECT_EQ(before, original) << "the example plan saves as it is stored";
}

// In every language the PERT chart's tree shows its last column whole (the
// chart draws the tree right of its row scrollbar): on the screen, a
// task's Finish cell in the PERT chart is the one the Gantt chart shows.
TEST_F(PlannerEditingTest, ThePertTreeShowsTheFinishColumnWholeInEveryLanguage)
{
    for (TPlannerLanguage language : {TPlannerLanguage::English, TPlannerLanguage::German, TPlannerLanguage::French}) {
        SCOPED_TRACE(int(language));
        start(language);
        const int row = rowOf(QStringLiteral("Collect space requirements"));
        ASSERT_GE(row, 0);
        const int last = tree()->colsCount() - 1;
        const auto shown = [&](TPMXController *chart) {
            chart->Paint();
            settle();
            QRect cell;
            for (const auto &column : tree()->header()->clickers())
                if (column->myCell == last)
                    cell.setCoords(column->myRect.Left, 0, column->myRect.Right - 1, 0);
            EXPECT_GT(cell.width(), 1) << "the header shows no Finish column";
            const TPMXGanttTable *t = ds()->Table();
            cell.setTop(t->getRowStartY(row));
            cell.setHeight(t->getRowHeight(row));
            return onScreen(chart).copy(cell);
        };
        // The text's leftmost and rightmost dark columns.
        const auto inked = [](const QImage &cell) {
            int first = -1, last = -1;
            for (int x = 1; x < cell.width() - 1; ++x)
                for (int y = 2; y < cell.height() - 2; ++y)
                    if (qGray(cell.pixel(x, y)) < 96) {
                        first = first < 0 ? x : first;
                        last = x;
                    }
            return std::pair(first, last);
        };
        const auto inGantt = inked(shown(gantt()));
        const auto inPert = inked(shown(window->pertChart()));
        ASSERT_GT(inGantt.second, inGantt.first) << "the Gantt chart shows no date";
        EXPECT_EQ(inPert, inGantt) << "the PERT chart cuts the Finish column";
    }
}
