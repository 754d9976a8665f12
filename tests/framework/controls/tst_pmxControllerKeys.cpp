// The chart controls' key table: every key it names is taken from the
// window's shortcuts (the shortcut override is accepted) and does what the
// table says when it is pressed on a Gantt chart showing a plan; keys it
// does not name are left to the window.

#include "pmxControllerKeys.h"

#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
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
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace tarveno;

namespace {

// A plan of four rows with an automatic number column and three text
// columns (1..3), shown by a Gantt chart.
struct KeyPlan {
    KeyPlan()
    {
        window.resize(900, 400);
        ds = new TPMXDataSource(&window);
        for (int i = 0; i < 3; ++i)
            ds->RowAppend();
        ds->root()->setStartDate(kMonday);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(ds->ColumnAppend(ds->objects().make<TPMXTreeSimpleTextCellType>()));
        ds->clearUndoRedoStack();
        chart = new TPMXGanttGraph(&window);
        chart->setGeometry(0, 0, 900, 400);
        chart->setDataSource(ds);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        chart->Paint();
    }
    ~KeyPlan() { chart->setDataSource(nullptr); }

    TPMXTreeGrid *tree() const { return ds->Tree(); }
    int focusedRow() const { return tree()->focusedRow() ? tree()->focusedRow()->rowIndex() : -1; }
    int focusedColumn() const
    {
        TPMXTreeRow *row = tree()->focusedRow();
        for (int c = 0; row && c < tree()->colsCount(); ++c)
            if (row->getCell(c)->Focused())
                return c;
        return -1;
    }
    void hover(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), chart->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(chart, &e);
    }
    // The focused cell of row 1, column `column`, with cell focusing on.
    void focusCell(int column)
    {
        tree()->setCellFocusing(true);
        tree()->focus(1);
        tree()->FocusCell(1, column);
    }

    QWidget window;
    TPMXDataSource *ds = nullptr;
    TPMXGanttGraph *chart = nullptr;
};

// A Qt key that translates to the virtual-key code `vk`; 0 for none.
int qtKeyOf(int vk)
{
    for (int k = Qt::Key_Space; k <= Qt::Key_AsciiTilde; ++k)
        if (VirtualKeyFromQt(k) == vk)
            return k;
    for (int k = Qt::Key_Escape; k <= Qt::Key_Escape + 0x100; ++k)
        if (VirtualKeyFromQt(k) == vk)
            return k;
    return 0;
}

bool overridden(QWidget *w, int key, Qt::KeyboardModifiers m)
{
    QKeyEvent e(QEvent::ShortcutOverride, key, m);
    // As the shortcut map sends it: not accepted until someone takes it.
    e.ignore();
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// Prepares the plan for the binding's action and answers whether the action
// happened once the key is pressed. Every action has its case: a new one
// does not compile here until it has its check.
std::function<bool()> expectAction(KeyPlan &p, const TPMXKeyBinding &b)
{
    switch (b.Action) {
    case kaEditFocusedCell:
        p.focusCell(2);
        return [&p] { return p.chart->ActiveEditor() != nullptr; };
    case kaDelete: {
        auto *bar = p.ds->objects().make<TPMXTaskBar>(kMonday + 1, kMonday + 3, 1);
        EXPECT_TRUE(p.ds->BarAdd(bar, 1));
        p.chart->Paint();
        const TRect r = bar->getDrawer(vtGanttGraph)->getRect();
        const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        p.hover(centre - QPoint(0, 1));
        p.hover(centre);
        return [&p] { return p.ds->Table()->getRow(1)->GetBarCount() == 0; };
    }
    case kaUp:
        p.tree()->focus(2);
        return [&p] { return p.focusedRow() == 1; };
    case kaPageUp:
        p.tree()->focus(2);
        return [&p] { return p.focusedRow() == 0; };
    case kaDown:
        p.tree()->focus(1);
        return [&p] { return p.focusedRow() == 2; };
    case kaPageDown:
        p.tree()->focus(1);
        return [&p] { return p.focusedRow() == 3; };
    case kaSideways: {
        // From the middle text column: one column aside, or the first or
        // the last column.
        p.focusCell(2);
        const int expected = b.Key == VK_LEFT ? 1 : b.Key == VK_HOME ? 0 : 3;
        return [&p, expected] { return p.focusedColumn() == expected; };
    }
    case kaStopEditing:
        p.focusCell(2);
        QTest::keyClick(p.chart, Qt::Key_Return);
        EXPECT_NE(p.chart->ActiveEditor(), nullptr);
        return [&p] { return p.chart->ActiveEditor() == nullptr; };
    case kaSelectAll:
        return [&p] { return p.tree()->getSelectedRowsCount() == 4; };
    case kaUndo:
        p.ds->RowAppend();
        return [&p] { return p.ds->Table()->countRows() == 4; };
    case kaRedo:
        p.ds->RowAppend();
        p.ds->UndoRedoStack().undo();
        return [&p] { return p.ds->Table()->countRows() == 5; };
    case kaToggleWorkingDay: {
        // Saved with the plan but not undone: the plan is marked changed.
        IPMXDateCategory *category = p.ds->Calendar()->getDateCategory(0);
        const bool before = category->getWorking();
        p.ds->setModified(false);
        return [&p, category, before] { return category->getWorking() != before && p.ds->isModified(); };
    }
    }
    return [] { return false; };
}

TEST(ControllerKeys, EveryKeyOfTheTableIsTheControlsAndActs)
{
    for (const TPMXKeyBinding &b : pmxControllerKeys()) {
        SCOPED_TRACE(testing::Message() << "key " << b.Key << (b.Ctrl ? " with Ctrl" : ""));
        const int key = qtKeyOf(b.Key);
        ASSERT_NE(key, 0);
        const Qt::KeyboardModifiers m = b.Ctrl ? Qt::ControlModifier : Qt::NoModifier;
        KeyPlan p;
        EXPECT_TRUE(overridden(p.chart, key, m));
        const std::function<bool()> acted = expectAction(p, b);
        EXPECT_FALSE(acted()) << "not before the key";
        QTest::keyClick(p.chart, Qt::Key(key), m);
        EXPECT_TRUE(acted());
    }
}

TEST(ControllerKeys, KeysOutsideTheTableAreTheWindows)
{
    KeyPlan p;
    EXPECT_FALSE(overridden(p.chart, Qt::Key_A, Qt::NoModifier)) << "Ctrl+A only";
    EXPECT_FALSE(overridden(p.chart, Qt::Key_Q, Qt::ControlModifier));
    EXPECT_FALSE(overridden(p.chart, Qt::Key_F5, Qt::NoModifier));
    EXPECT_FALSE(overridden(p.chart, Qt::Key_Tab, Qt::NoModifier));
}

TEST(ControllerKeys, TheTableNamesEachKeyOnce)
{
    std::set<std::pair<int, bool>> seen;
    for (const TPMXKeyBinding &b : pmxControllerKeys()) {
        EXPECT_TRUE(seen.insert({b.Key, b.Ctrl}).second) << b.Key;
        EXPECT_EQ(pmxControllerKey(b.Key, b.Ctrl ? TShiftState(ssCtrl) : TShiftState()), &b);
    }
    EXPECT_EQ(pmxControllerKey(VK_UP, TShiftState(ssCtrl))->Action, kaUp) << "a plain key takes any modifiers";
    EXPECT_EQ(pmxControllerKey('Z', TShiftState()), nullptr);
    EXPECT_EQ(pmxControllerKey(0, TShiftState()), nullptr);
}

} // namespace
