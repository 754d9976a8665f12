// The widgets' editors as a user meets them on a Gantt chart: a click on a
// cell opens its editor, a click on a drop-down button opens the control's
// own list over the chart, a click in the list picks an item, and the screen
// (QScreen::grabWindow) shows what the widgets say it shows.

#include "pmxWidgetEditors.h"

#include "pmxDataSource.h"
#include "pmxEditorControls.h"
#include "pmxGanttGraph.h"
#include "pmxTreeCell.h"
#include "pmxTreeComboCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeImageComboCell.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A window 760 x 300 (inside the offscreen screen, so that a grab of the
// screen shows it whole, with the popups over it) holding a Gantt chart on
// a plan of two rows; column 1 is of the type given.
struct EditorWindow {
    EditorWindow(const std::function<TPMXTreeCellType *(TPMXDataSource &)> &makeType, int columnWidth)
    {
        window.resize(760, 300);
        ds = new TPMXDataSource(&window);
        ds->RowAppend();
        type = makeType(*ds);
        EXPECT_TRUE(ds->ColumnAppend(type));
        ds->Tree()->header()->getHeaderCell(1)->setWidth(columnWidth);
        ds->clearUndoRedoStack();
        chart = new TPMXGanttGraph(&window);
        chart->setGeometry(0, 0, 760, 300);
        chart->setDataSource(ds);
        window.move(0, 0);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        chart->Paint();
    }
    ~EditorWindow() { chart->setDataSource(nullptr); }

    TPMXTreeCell *cell(int row) const { return ds->Tree()->getRow(row)->getCell(1); }
    int undoCount() const { return ds->UndoRedoStack().UndoOperationCount(); }
    // A click in the middle of the cell, the pointer arriving there first.
    void clickCell(int row)
    {
        const TRect a = static_cast<TPMXTreeCellDrawer *>(cell(row)->getDrawer(vtGanttGraph))->getControlArea();
        const QPoint p((a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(chart->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, p);
    }
    static QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

    QWidget window;
    TPMXDataSource *ds = nullptr;
    TPMXTreeCellType *type = nullptr;
    TPMXGanttGraph *chart = nullptr;
};

// The drop-down button of a combo box, in its own coordinates.
QPoint arrowOf(QComboBox *combo)
{
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.subControls = QStyle::SC_All;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo).center();
}

// Pixels of `r` that differ between the two images.
int differing(const QImage &a, const QImage &b, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

struct ComboKind {
    const char *name;
    std::function<TPMXTreeCellType *(TPMXDataSource &)> make;
};

const QStringList kItems{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};

const ComboKind kComboKinds[] = {
    {"drop-down list",
     [](TPMXDataSource &ds) -> TPMXTreeCellType * {
         auto *t = ds.objects().make<TPMXTreeComboCellType>();
         t->Items() = kItems;
         return t;
     }},
    {"drop-down list with pictures",
     [](TPMXDataSource &ds) -> TPMXTreeCellType * {
         auto *t = ds.objects().make<TPMXTreeImageComboCellType>();
         t->Items() = kItems;
         return t;
     }},
};

// The first drop-down of a column's combo box, the one that creates its
// list, opens the list and leaves the editor open with nothing recorded; an
// item clicked in the list is the one Enter enters.
TEST(WidgetEditors, AComboDropsItsListDownOverTheChartAndTheItemClickedIsEntered)
{
    for (const ComboKind &kind : kComboKinds) {
        SCOPED_TRACE(kind.name);
        EditorWindow w(kind.make, 120);
        w.clickCell(0);
        ASSERT_NE(w.chart->ActiveEditor(), nullptr);
        QComboBox *combo = w.type->editorControl()->comboBox();
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus() || combo->isAncestorOf(QApplication::focusWidget()); }));
        const QImage before = EditorWindow::screen();

        QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, arrowOf(combo));
        QAbstractItemView *list = combo->view();
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); })) << "the list drops down";
        EXPECT_NE(w.chart->ActiveEditor(), nullptr) << "the editor stays open under its list";
        EXPECT_TRUE(combo->isVisible());
        EXPECT_EQ(w.undoCount(), 0) << "nothing is recorded";
        ASSERT_TRUE(list->isVisible());
        // On the screen, once painted: each item's line of the list over
        // what was there.
        auto itemsShown = [&] {
            const QImage shown = EditorWindow::screen();
            for (int i = 0; i < kItems.size(); ++i) {
                const QRect r = list->visualRect(list->model()->index(i, 0));
                const QRect onScreen(list->viewport()->mapToGlobal(r.topLeft()), r.size());
                if (r.isEmpty() || !shown.rect().contains(onScreen) || differing(before, shown, onScreen) <= 10)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(itemsShown)) << "the items are on the screen";

        // The pointer goes to the item, and a release so soon after the
        // drop-down would count as the end of the press that opened it.
        const QPoint third = list->visualRect(list->model()->index(2, 0)).center();
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QMouseEvent hover(QEvent::MouseMove, QPointF(third), QPointF(list->viewport()->mapToGlobal(third)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &hover);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, third);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
        ASSERT_NE(w.chart->ActiveEditor(), nullptr) << "picking an item is not leaving the editor";
        EXPECT_EQ(pmxComboText(combo), QStringLiteral("three"));
        EXPECT_EQ(w.undoCount(), 0);
        QWidget *typing = QApplication::focusWidget();
        ASSERT_TRUE(typing == combo || combo->isAncestorOf(typing));
        QTest::keyClick(typing, Qt::Key_Return);
        EXPECT_EQ(w.chart->ActiveEditor(), nullptr);
        EXPECT_EQ(w.cell(0)->Text(), QStringLiteral("three"));
        EXPECT_EQ(w.undoCount(), 1);
    }
}

} // namespace
