// The in-place editor of the tree's cells through real keys on a Gantt
// chart: Return edits a cell of the row the tree draws as focused (the
// column of the focused cell, else the first editable one), a row focused
// by a command or an arrow key takes the cell focus with it, a click after
// Return acts on the cell under the pointer, and an open editor closes
// before any change of the plan, its text kept in its cell while the cell
// is there.

#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttGraph.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRow.h"
#include "pmxTreeSimpleTextCell.h"
#include "pmxUndoRedoStack.h"
#include "TestDates.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A plan of `rows` rows with the automatic number column and three text
// columns (1..3) named "r<row>c<column>", shown by a Gantt chart 900 x 400
// with cell focusing off (as an application shows it).
struct EditPlan {
    explicit EditPlan(int rows = 4)
    {
        window.resize(900, 400);
        ds = new TPMXDataSource(&window);
        for (int i = 1; i < rows; ++i)
            ds->RowAppend();
        ds->root()->setStartDate(kMonday);
        type = ds->objects().make<TPMXTreeSimpleTextCellType>();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(ds->ColumnAppend(i == 0 ? type : ds->objects().make<TPMXTreeSimpleTextCellType>()));
        for (int r = 0; r < rows; ++r)
            for (int c = 1; c <= 3; ++c)
                tree()->getRow(r)->getCell(c)->SetText(QStringLiteral("r%1c%2").arg(r).arg(c));
        ds->clearUndoRedoStack();
        chart = new TPMXGanttGraph(&window);
        chart->setGeometry(0, 0, 900, 400);
        chart->setDataSource(ds);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        chart->setFocus();
        chart->Paint();
    }
    ~EditPlan() { chart->setDataSource(nullptr); }

    TPMXTreeGrid *tree() const { return ds->Tree(); }
    TPMXUndoRedoStack &undo() const { return ds->UndoRedoStack(); }
    QString text(int row, int column) const { return tree()->getCellStringValue(row, column); }
    // The cell the open editor edits; nullptr without one.
    TPMXTreeCell *edited() const
    {
        if (!chart->ActiveEditor())
            return nullptr;
        for (int r = 0; r < tree()->rowsCount(); ++r)
            for (int c = 0; c < tree()->colsCount(); ++c)
                if (TPMXTreeCell *cell = tree()->getCell(r, c); cell && cell->Edited())
                    return cell;
        return nullptr;
    }
    static QLineEdit *lineEditor() { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : chart;
        QTest::keyClick(to, k, m);
        QCoreApplication::processEvents();
    }
    // Return on the chart, then the keys typed into the editor it opened.
    void editFocused(const QString &typed)
    {
        chart->setFocus();
        key(Qt::Key_Return);
        ASSERT_NE(lineEditor(), nullptr) << "Return opened no editor";
        QTest::keyClicks(lineEditor(), typed);
    }

    QWidget window;
    TPMXDataSource *ds = nullptr;
    TPMXTreeCellType *type = nullptr;
    TPMXGanttGraph *chart = nullptr;
};

} // namespace

// Without a focused cell Return edits the focused row's first editable
// cell (the number column is automatic); after it the cell focus follows
// the row focus, whether a row is focused by the tree, an arrow key or a
// command, so that Return edits the row drawn focused in that column.
TEST(ControllerEditorLife, ReturnEditsTheFocusedRowInTheColumnLastEdited)
{
    EditPlan p;
    p.tree()->focus(1);
    p.editFocused(QStringLiteral("+"));
    ASSERT_EQ(p.edited(), p.tree()->getCell(1, 1));
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.text(1, 1), QStringLiteral("r1c1+"));

    // Row 2 focused and its column 3, as a click on that cell focuses them.
    p.tree()->focus(2);
    p.tree()->FocusCell(2, 3);
    p.editFocused(QStringLiteral("+"));
    ASSERT_EQ(p.edited(), p.tree()->getCell(2, 3));
    p.key(Qt::Key_Return);

    // The arrow key focuses row 1: Return edits its column 3, not row 2's.
    p.chart->setFocus();
    p.key(Qt::Key_Up);
    ASSERT_EQ(p.tree()->focusedRow()->rowIndex(), 1);
    p.editFocused(QStringLiteral("!"));
    EXPECT_EQ(p.edited(), p.tree()->getCell(1, 3));
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.text(1, 3), QStringLiteral("r1c3!"));
    EXPECT_EQ(p.text(2, 3), QStringLiteral("r2c3+"));

    // A row appended and focused by the application, as a command does.
    ASSERT_TRUE(p.ds->RowAppend());
    const int added = p.tree()->rowsCount() - 1;
    p.tree()->focus(added);
    p.editFocused(QStringLiteral("new"));
    EXPECT_EQ(p.edited(), p.tree()->getCell(added, 3));
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.text(added, 3).trimmed(), QStringLiteral("new"));
    EXPECT_EQ(p.text(1, 3), QStringLiteral("r1c3!"));
}

// A focused row scrolled out of sight: Return brings it into view and the
// editor opens over it, inside the chart.
TEST(ControllerEditorLife, ReturnOpensTheEditorOverTheFocusedRowScrolledIntoView)
{
    EditPlan p(30);
    const int row = 25;
    const TPMXGanttTable *table = p.ds->Table();
    ASSERT_GT(table->getRowStartY(row), p.chart->height()) << "the row is in sight already";
    p.tree()->focus(row);
    p.editFocused(QString());
    ASSERT_EQ(p.edited(), p.tree()->getCell(row, 1));
    QLineEdit *editor = p.lineEditor();
    ASSERT_TRUE(editor->isVisible());
    const QRect shown(editor->mapTo(p.chart, QPoint(0, 0)), editor->size());
    const int top = table->getRowStartY(row);
    EXPECT_GE(shown.center().y(), top);
    EXPECT_LT(shown.center().y(), top + table->getRowHeight(row));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), p.chart->height()) << "the editor is out of sight";
}

// The pointer rests on row 1's number cell, which a click focused; the
// arrow key focuses row 2 and Return edits its name. A click where the
// pointer still rests (no move in between) focuses row 1 and opens no
// editor: it acts on the cell under the pointer, not on the one Return
// edited.
TEST(ControllerEditorLife, AClickWithoutAMoveActsOnTheCellUnderThePointer)
{
    EditPlan p;
    const tarveno::TRect area = p.tree()->getCell(1, 0)->controlArea();
    ASSERT_FALSE(area.IsEmpty()) << "the number cell is not drawn";
    const QPoint at((area.Left + area.Right) / 2, (area.Top + area.Bottom) / 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(p.chart->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(p.chart, &move);
    QTest::mouseClick(p.chart, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    ASSERT_EQ(p.tree()->focusedRow(), p.tree()->getRow(1));
    ASSERT_EQ(p.chart->ActiveEditor(), nullptr) << "the number cell opened an editor";

    p.key(Qt::Key_Down);
    ASSERT_EQ(p.tree()->focusedRow(), p.tree()->getRow(2));
    p.editFocused(QStringLiteral("+"));
    ASSERT_EQ(p.edited(), p.tree()->getCell(2, 1));
    p.key(Qt::Key_Return);
    ASSERT_EQ(p.chart->ActiveEditor(), nullptr);
    ASSERT_EQ(p.text(2, 1), QStringLiteral("r2c1+"));

    QTest::mouseClick(p.chart, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.tree()->focusedRow(), p.tree()->getRow(1));
    EXPECT_EQ(p.chart->ActiveEditor(), nullptr) << "the click opened an editor over the row edited before";
    EXPECT_EQ(p.lineEditor(), nullptr);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
}

// An open editor with keys typed into it, then a change of the plan from
// outside the editor: the editor closes first, its text recorded on its
// cell while the cell is there, so that no editor stays over another row
// and no later key records a step on a cell of no row.
TEST(ControllerEditorLife, AnOpenEditorClosesBeforeAnyChangeOfThePlan)
{
    struct Case {
        const char *what;
        std::function<void(EditPlan &)> before; // before the editor opens
        std::function<void(EditPlan &)> change;
        std::function<void(EditPlan &)> check;
    };
    const Case cases[] = {
        {"undo: the edit is the step undone", [](EditPlan &p) { p.ds->RowAppend(); },
         [](EditPlan &p) { p.undo().undo(); },
         [](EditPlan &p) {
             EXPECT_EQ(p.text(1, 1), QStringLiteral("r1c1"));
             EXPECT_EQ(p.undo().UndoOperationCount(), 1);
             p.undo().redo();
             EXPECT_EQ(p.text(1, 1), QStringLiteral("r1c1typed"));
         }},
        {"redo: the edit is kept, it replaces what was to redo",
         [](EditPlan &p) {
             p.ds->RowAppend();
             p.undo().undo();
         },
         [](EditPlan &p) { p.undo().redo(); },
         [](EditPlan &p) {
             EXPECT_EQ(p.text(1, 1), QStringLiteral("r1c1typed"));
             EXPECT_EQ(p.undo().RedoOperationCount(), 0);
         }},
        {"a row appended through the data source", nullptr, [](EditPlan &p) { p.ds->RowAppend(); },
         [](EditPlan &p) {
             EXPECT_EQ(p.text(1, 1), QStringLiteral("r1c1typed"));
             EXPECT_EQ(p.tree()->rowsCount(), 5);
             EXPECT_EQ(p.undo().UndoOperationCount(), 2);
         }},
        {"a bar added through the data source", nullptr,
         [](EditPlan &p) { p.ds->BarAdd(p.ds->objects().make<TPMXTaskBar>(kMonday + 1, kMonday + 3, 2), 2); },
         [](EditPlan &p) {
             EXPECT_EQ(p.text(1, 1), QStringLiteral("r1c1typed"));
             EXPECT_EQ(p.undo().UndoOperationCount(), 2);
         }},
        {"the edited row deleted with the selected rows", nullptr,
         [](EditPlan &p) {
             p.tree()->select(1, true);
             p.ds->deleteSelected();
         },
         [](EditPlan &p) {
             EXPECT_EQ(p.tree()->rowsCount(), 3);
             EXPECT_EQ(p.text(1, 1), QStringLiteral("r2c1"));
             p.undo().undo();
             EXPECT_EQ(p.text(1, 1), QStringLiteral("r1c1typed")) << "the row comes back with its edit";
         }},
        {"another plan loaded into the data source", nullptr, [](EditPlan &p) { p.ds->setStorage(QString()); },
         [](EditPlan &p) { EXPECT_EQ(p.undo().UndoOperationCount(), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EditPlan p;
        if (c.before)
            c.before(p);
        p.tree()->focus(1);
        p.tree()->FocusCell(1, 1);
        p.editFocused(QStringLiteral("typed"));
        ASSERT_EQ(p.edited(), p.tree()->getCell(1, 1));
        QLineEdit *editor = p.lineEditor();
        c.change(p);
        QCoreApplication::processEvents();
        EXPECT_EQ(p.chart->ActiveEditor(), nullptr) << "the editor outlived the change";
        EXPECT_FALSE(editor->isVisible()) << "the editor floats over the chart";
        EXPECT_EQ(p.edited(), nullptr);
        const int steps = p.undo().UndoOperationCount();
        // The next Return goes to the chart, whose editor is closed.
        p.chart->setFocus();
        QTest::keyClick(p.chart, Qt::Key_Escape);
        EXPECT_EQ(p.undo().UndoOperationCount(), steps);
        c.check(p);
    }
}

// The editor of a control given another plan goes with the plan it edits:
// its edit is dropped, the plan left as it was.
TEST(ControllerEditorLife, AnEditorClosesUnrecordedWhenTheControlGetsAnotherPlan)
{
    EditPlan p;
    p.tree()->focus(1);
    p.tree()->FocusCell(1, 1);
    p.editFocused(QStringLiteral("typed"));
    QLineEdit *editor = p.lineEditor();
    ASSERT_NE(editor, nullptr);
    TPMXDataSource other;
    p.chart->setDataSource(&other);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.chart->ActiveEditor(), nullptr);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(p.text(1, 1), QStringLiteral("r1c1"));
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
    p.chart->setDataSource(p.ds);
}
