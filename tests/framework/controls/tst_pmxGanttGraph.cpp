// The Gantt chart control as an application uses it: a window with a data
// source and the control on it, real mouse and key events, the plan changed
// through the undo stack and the bars visible in a grab of the control; and
// the component palette the control registers on.

#include "GanttWindow.h"

#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxPertGraph.h"
#include "pmxSpin.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxUndoRedoStack.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace tarveno;

namespace {

// Counts the pixels of r whose grey value is below 100. QRect's bottom() and right() are its last
// row and column, hence the <= in both loops: QRect(0, 0, 400, 60) covers y 0 to 59. The rectangle
// must lie inside the image, as QImage::pixel gives no usable colour outside it.
int darkPixels(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace

TEST(GanttGraph, MadeWithAGanttViewAndItsDrawingContext)
{
    // No parent, no data source and no show(): what is checked below has to come from the
    // constructor alone.
    TPMXGanttGraph graph;
    ASSERT_NE(graph.View(), nullptr);
    EXPECT_TRUE(graph.View()->IsGantt());
    EXPECT_EQ(graph.ganttView(), graph.View());
    EXPECT_NE(graph.VisualContext(), nullptr);
    EXPECT_EQ(graph.viewType(), vtGanttGraph);
    EXPECT_EQ(graph.DataSource(), nullptr);
    // The three edit permissions are on by default; a chart that is to be read-only has to switch
    // them off.
    EXPECT_TRUE(graph.addElements() && graph.deleteElements() && graph.modifyElements());
}

TEST(GanttGraph, RegistersOnThePalettePage)
{
    // Registered twice on purpose: the count of 1 at the end shows that a repeated call adds no
    // second entry.
    pmxGanttGraph::Register();
    pmxGanttGraph::Register();
    int found = 0;
    for (const TPMXPaletteEntry &e : pmxComponentPalette())
        if (e.className == QLatin1String("TPMXGanttGraph")) {
            ++found;
            EXPECT_EQ(e.page, QStringLiteral("Tarveno"));
            QWidget parent;
            // The new control belongs to parent and is destroyed with it at the end of this block,
            // so nothing deletes it here.
            QObject *w = e.create(&parent);
            EXPECT_NE(dynamic_cast<TPMXGanttGraph *>(w), nullptr);
            EXPECT_EQ(w->parent(), &parent);
        }
    EXPECT_EQ(found, 1);
}

// Every component of the library registers on the one palette its
// designer reads: the data source, both chart controls and the spin edit,
// each made on the window it is placed on.
TEST(ComponentPalette, ListsTheDataSourceBothChartsAndTheSpinEdit)
{
    // The test registers all it looks up, so it passes alone as well as after another test that
    // already registered the Gantt chart in the same process.
    pmxDataSource::Register();
    pmxGanttGraph::Register();
    pmxPertGraph::Register();
    pmxSpin::Register();
    struct Case {
        const char *className;
        const char *header;
        bool visual;
        // A class cannot be stored in the table as a value, so each row carries its own
        // dynamic_cast.
        std::function<bool(QObject *)> isOfClass;
    };
    const Case cases[] = {
        {"TPMXDataSource", "pmxDataSource.h", false,
         [](QObject *o) { return dynamic_cast<TPMXDataSource *>(o) != nullptr; }},
        {"TPMXGanttGraph", "pmxGanttGraph.h", true,
         [](QObject *o) { return dynamic_cast<TPMXGanttGraph *>(o) != nullptr; }},
        {"TPMXPertGraph", "pmxPertGraph.h", true,
         [](QObject *o) { return dynamic_cast<TPMXPertGraph *>(o) != nullptr; }},
        {"TpmxSpinEdit", "pmxSpin.h", true, [](QObject *o) { return dynamic_cast<TpmxSpinEdit *>(o) != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        const TPMXPaletteEntry *e = pmxFindComponent(QString::fromLatin1(c.className));
        // Fatal, because e is dereferenced right below; a missing entry ends the whole test, not
        // just this case.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->page, QStringLiteral("Tarveno"));
        EXPECT_EQ(e->header, QLatin1String(c.header));
        EXPECT_EQ(e->visual, c.visual);
        QWidget window;
        QObject *made = e->create(&window);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.isOfClass(made));
        EXPECT_EQ(made->parent(), &window);
        auto *w = qobject_cast<QWidget *>(made);
        // The cast gives null for an object that is no widget, so this compares the entry's visual
        // flag with what was really made, in both directions.
        EXPECT_EQ(w != nullptr, c.visual);
        if (w) {
            EXPECT_EQ(w->parentWidget(), &window);
        }
    }
    // An unknown class name gives null rather than some default entry.
    EXPECT_EQ(pmxFindComponent(QStringLiteral("TPMXNothing")), nullptr);
}

TEST(GanttGraph, WithoutADataSourceShowsTheNoticeAndNoScrollbars)
{
    QWidget window;
    window.resize(400, 200);
    auto *graph = new TPMXGanttGraph(&window);
    graph->setGeometry(0, 0, 400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    graph->Paint();
    const QImage img = graph->grab().toImage();
    // The band covers x 100 to 299 and y 85 to 114, the middle of the 400 by 200 control. More
    // than 20 dark pixels there stand for the text, whatever the font; none in the top 60 lines
    // means that no dark header text or lines are drawn.
    EXPECT_GT(darkPixels(img, QRect(100, 85, 200, 30)), 20);
    EXPECT_EQ(darkPixels(img, QRect(0, 0, 400, 60)), 0);
    EXPECT_FALSE(graph->DocScroller()->isVisible());
    EXPECT_FALSE(graph->VerticalScroller()->isVisible());

    // Declared after window, so it is destroyed first and leaves the window's list of children; in
    // the reverse order the window would delete an object on the stack.
    TPMXDataSource ds(&window);
    graph->setDataSource(&ds);
    EXPECT_TRUE(graph->DocScroller()->isVisible());
    EXPECT_TRUE(graph->TreeScroller()->isVisible());
    EXPECT_TRUE(graph->VerticalScroller()->isVisible());
    // Brings back the state without a plan, and also detaches the graph from ds, which is
    // destroyed before the window and the graph in it.
    graph->setDataSource(nullptr);
    EXPECT_FALSE(graph->VerticalScroller()->isVisible());
}

TEST(GanttGraph, GrabShowsTheBarsOfThePlan)
{
    GanttWindow w;
    // End dates are exclusive: Monday + 2 to Monday + 5 covers Wednesday, Thursday and Friday.
    TPMXTaskBar *bar = w.addBar(1, kMonday + 2, kMonday + 5);
    w.settle();
    const TRect r = w.rectOf(bar);
    ASSERT_GT(r.Right, r.Left);
    // The bar must start in the chart area, not left of the first date column; otherwise the
    // pixels compared below would not be those of a bar.
    ASSERT_GE(r.Left, w.ds->root()->getColStartX(0));
    const QPoint c = GanttWindow::centre(r);
    // The same spot of an empty row looks different.
    const QPoint empty(c.x(), c.y() - w.ds->Table()->getRowHeight(1));
    EXPECT_NE(w.pixel(c), w.pixel(empty));

    // A smaller window keeps showing it.
    const QRgb barColour = w.pixel(c);
    // The new size is measured from the bar's centre, so that point stays inside the control, 100
    // pixels from both borders.
    w.graph->resize(c.x() + 100, c.y() + 100);
    // Checked before Paint() is called: the resize itself has to replace the buffer, or the next
    // paint would draw into one of the old size.
    EXPECT_EQ(w.graph->bufferImage().size(), w.graph->size());
    w.graph->Paint();
    EXPECT_EQ(w.pixel(c), barColour);
}

TEST(GanttGraph, DraggingABarMovesItThroughTheUndoStack)
{
    GanttWindow w;
    w.graph->setSnapToCell(true);
    EXPECT_TRUE(w.graph->snapToCell());
    // Monday and Tuesday, moved to Wednesday and Thursday (no weekend).
    TPMXTaskBar *bar = w.addBar(1, kMonday, kMonday + 2);
    w.settle();
    const TRect r = w.rectOf(bar);
    const QPoint c = GanttWindow::centre(r);
    // Bar and drag are both two columns, so the bar's centre lands exactly here, on a spot that
    // was empty before.
    const QPoint target = c + QPoint(2 * w.colW(), 0);
    const QImage before = w.graph->grab().toImage();

    w.dragBy(c, 2 * w.colW(), 0);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 4);
    EXPECT_EQ(bar->getRow(), 1);
    // The drag sends several mouse moves but may leave just one step to undo.
    EXPECT_EQ(w.undoCount(), 1);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    w.graph->Paint();
    const QImage after = w.graph->grab().toImage();
    EXPECT_NE(after.pixel(target), before.pixel(target));
    // Three pixels inside the old left end: the bar now starts two columns further right, so its
    // old place must have been cleared.
    EXPECT_NE(after.pixel(QPoint(r.Left + 3, c.y())), before.pixel(QPoint(r.Left + 3, c.y())));

    // Ctrl+Z on the control takes it back.
    QTest::keyClick(w.graph, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday);
    // Grabbed without a Paint() call in between, unlike after the drag, so the key press alone has
    // to lead to the old picture.
    EXPECT_EQ(w.graph->grab().toImage().pixel(target), before.pixel(target));
}

TEST(GanttGraph, PressAndReleaseOnABarChangesNothing)
{
    GanttWindow w;
    TPMXTaskBar *bar = w.addBar(0, kMonday + 1, kMonday + 3);
    w.settle();
    const QPoint c = GanttWindow::centre(w.rectOf(bar));
    w.moveTo(c);
    w.press(c);
    w.release(c);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    // A press that goes nowhere must not leave an empty step, or the user's next Ctrl+Z would seem
    // to do nothing.
    EXPECT_EQ(w.undoCount(), 0);
}

// The control's element events are signals too, beside the single
// handlers, which keep running: a click and a drag of a bar.
TEST(GanttGraph, BarEventsAreAlsoSignals)
{
    GanttWindow w;
    TPMXTaskBar *bar = w.addBar(1, kMonday, kMonday + 2);
    w.settle();
    QStringList seen;
    int handlerClicks = 0;
    w.graph->OnBarClick = [&](TPMXGanttBar *) { ++handlerClicks; };
    // An event for another object is logged with a question mark, so it fails the exact counts
    // below instead of passing as the right one.
    QObject::connect(w.graph, &TPMXController::barMousePressed,
                     [&](TPMXGanttObject *o, TMouseButton, TShiftState, int, int) { seen << (o == bar ? "pressed" : "pressed ?"); });
    QObject::connect(w.graph, &TPMXController::barClicked, [&](TPMXGanttBar *b) { seen << (b == bar ? "clicked" : "clicked ?"); });
    QObject::connect(w.graph, &TPMXController::barDragStarted, [&](TPMXGanttBar *) { seen << "drag"; });
    QObject::connect(w.graph, &TPMXController::draggingStopped, [&](TPMXGanttObject *) { seen << "stopped"; });
    const QPoint c = GanttWindow::centre(w.rectOf(bar));
    w.moveTo(c);
    w.press(c);
    w.release(c);
    EXPECT_EQ(handlerClicks, 1);
    EXPECT_EQ(seen.count(QStringLiteral("pressed")), 1) << qPrintable(seen.join(QLatin1Char(',')));
    EXPECT_EQ(seen.count(QStringLiteral("clicked")), 1) << qPrintable(seen.join(QLatin1Char(',')));

    seen.clear();
    // The click left the bar where it was, so c is still its centre.
    w.dragBy(c, 2 * w.colW(), 0);
    // Two columns from Monday is Wednesday; snapping is not switched on in this test, so it only
    // asks for more than one day.
    EXPECT_GT(bar->getStartDate(), kMonday + 1);
    EXPECT_TRUE(seen.contains(QStringLiteral("drag"))) << qPrintable(seen.join(QLatin1Char(',')));
    // The stop signal has to come after all the others, so that a listener can treat it as the end
    // of the gesture.
    EXPECT_EQ(seen.last(), QStringLiteral("stopped")) << qPrintable(seen.join(QLatin1Char(',')));
}

TEST(GanttGraph, PressingNearTheRightEndResizes)
{
    GanttWindow w;
    TPMXTaskBar *bar = w.addBar(1, kMonday, kMonday + 2);
    w.settle();
    const TRect r = w.rectOf(bar);
    // Three pixels inside the right end is within the zone that takes the edge. The start
    // therefore stays on Monday and only the end goes two days on, from Monday + 2 to Monday + 4.
    w.dragBy(QPoint(r.Right - 3, (r.Top + r.Bottom) / 2), 2 * w.colW(), 0);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 4);
    EXPECT_GE(w.undoCount(), 1);
}

TEST(GanttGraph, CtrlPressOnEmptySpaceMakesAOneDayBar)
{
    GanttWindow w;
    w.settle();
    TPMXGanttTable *tab = w.ds->Table();
    // The middle of column 3, counted from 0: three and a half column widths right of where the
    // first one starts.
    const int x = w.ds->root()->getColStartX(0) + 3 * w.colW() + w.colW() / 2;
    const int y = tab->getRowStartY(2) + tab->getRowHeight(2) / 2;
    w.moveTo(QPoint(x, y));
    w.press(QPoint(x, y), Qt::ControlModifier);
    // The press alone enters the creating state; the release ends it and leaves the bar, with no
    // movement needed.
    EXPECT_EQ(w.graph->state(), creatingObject);
    w.release(QPoint(x, y), Qt::ControlModifier);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    TPMXGanttRow *row = tab->getRow(2);
    TPMXTaskBar *made = nullptr;
    // Keeps the last task bar of the row and passes over bars of other classes; made stays null if
    // there is none.
    for (int i = 0; i < row->GetBarCount(); ++i)
        if (auto *b = dynamic_cast<TPMXTaskBar *>(row->GetBarInRow(i)))
            made = b;
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->getEndDate() - made->getStartDate(), 1.0);
    EXPECT_EQ(w.undoCount(), 1);
}

TEST(GanttGraph, DeleteKeyRemovesThePointedBar)
{
    GanttWindow w;
    TPMXTaskBar *bar = w.addBar(0, kMonday + 1, kMonday + 3);
    w.settle();
    // The Delete key acts on the object under the pointer, so the pointer has to be moved onto the
    // bar first; no click or selection is involved.
    w.moveTo(GanttWindow::centre(w.rectOf(bar)));
    EXPECT_EQ(w.graph->PointedObject(), bar);
    TPMXGanttRow *row = w.ds->Table()->getRow(0);
    QTest::keyClick(w.graph, Qt::Key_Delete);
    EXPECT_LT(row->indexOf(bar), 0);
    EXPECT_EQ(w.undoCount(), 1);
    QTest::keyClick(w.graph, Qt::Key_Z, Qt::ControlModifier);
    // The same pointer is found again, so undo puts back the very bar that was removed, not a
    // copy; other references to it stay good.
    EXPECT_GE(row->indexOf(bar), 0);
}

TEST(GanttGraph, ShiftDragFromBarToBarConnectsThem)
{
    GanttWindow w;
    TPMXTaskBar *a = w.addBar(0, kMonday + 1, kMonday + 2);
    TPMXTaskBar *b = w.addBar(2, kMonday + 4, kMonday + 6);
    w.settle();
    const QPoint from = GanttWindow::centre(w.rectOf(a));
    const QPoint to = GanttWindow::centre(w.rectOf(b));
    w.dragBy(from, to.x() - from.x(), to.y() - from.y(), Qt::ShiftModifier);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    // The lookup goes from a to b, the direction of the drag.
    EXPECT_NE(w.ds->root()->findConnection(a, b, -1), nullptr);
    EXPECT_EQ(w.undoCount(), 1);
    // The placeholder left its row.
    EXPECT_LT(w.ds->Table()->getRow(0)->indexOf(w.graph->FakeBar()), 0);
}

// The width handle on a column's right border answers from the first paint
// of a control that nobody has clicked into yet, also when the PERT chart
// below it on the window, showing the same plan, painted the shared tree
// after it (at its own place), and the other way round.
TEST(GanttGraph, AColumnBorderDragsOnAFreshlyShownControlBesideAPertChart)
{
    for (bool inThePert : {false, true}) {
        SCOPED_TRACE(inThePert ? "in the PERT chart" : "in the Gantt chart");
        GanttWindow w;
        w.window.resize(900, 700);
        auto *pert = new TPMXPertGraph(&w.window);
        pert->setGeometry(0, 400, 900, 300);
        pert->show();
        pert->setDataSource(w.ds);
        // The casts give both branches the common base type, which the conditional operator needs
        // for two unrelated pointer types.
        TPMXController *target = inThePert ? static_cast<TPMXController *>(pert) : w.graph;
        TPMXController *other = inThePert ? static_cast<TPMXController *>(w.graph) : pert;
        // The PERT chart drags on its grid: 40 pixels are two whole steps.
        w.ds->Table()->setPertGridSize(TPoint{20, 20});
        // Empties the stack after the set-up, so that the count of 1 below can only come from the
        // drag.
        w.ds->clearUndoRedoStack();

        TPMXTreeHeaderCell *col = w.ds->Tree()->header()->getHeaderCell(0);
        ASSERT_NE(col, nullptr);
        const int before = col->getWidth();
        const TPMXTreeHeaderCellResizer *r = col->resizer();
        ASSERT_NE(r, nullptr);
        // Where the control that takes the drag shows the border ...
        target->Paint();
        ASSERT_GT(r->height(), 0);
        // The resizer's position is shared by both charts and holds what the last paint wrote. It
        // is copied here, between the two paints, because other->Paint() overwrites it.
        const QPoint border(r->topX(), r->topY() + r->height() / 2);
        // ... and the other one painted last.
        other->Paint();
        // Guards the test's own premise: with equal positions, a control that relied on the other
        // chart's coordinates would pass unnoticed.
        ASSERT_NE(r->topX(), border.x()) << "the charts place the tree differently";

        // A hover with no button held comes first, as with a real mouse; the moves of the drag
        // further down carry the left button.
        QMouseEvent hover(QEvent::MouseMove, QPointF(border), QPointF(target->mapToGlobal(border)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &hover);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, border);
        // Eight moves of 5 pixels; the last ends at 40, where the button is released.
        for (int dx = 5; dx <= 40; dx += 5) {
            const QPoint p = border + QPoint(dx, 0);
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(target->mapToGlobal(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, border + QPoint(40, 0));
        // With the PERT grid at 20 pixels, 40 is a multiple of the step, so both charts must give
        // the same width.
        EXPECT_EQ(col->getWidth(), before + 40);
        EXPECT_EQ(w.undoCount(), 1);
        EXPECT_EQ(target->state(), simplyMoving);
        ASSERT_TRUE(w.ds->UndoRedoStack().undo());
        EXPECT_EQ(col->getWidth(), before);
        // Detaches the PERT chart from the shared plan before w is destroyed at the end of this
        // pass.
        pert->setDataSource(nullptr);
    }
}
