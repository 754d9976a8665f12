// The Gantt chart control as an application uses it: a window with a data
// source and the control on it, real mouse and key events, the plan changed
// through the undo stack and the bars visible in a grab of the control.

#include "pmxGanttGraph.h"

#include "pmxBarConnection.h"
#include "pmxBarOperations.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxPertGraph.h"
#include "pmxSpin.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxTreeHeader.h"
#include "pmxUndoRedoStack.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr TDateTime kMonday = 41701.0;
// The controller's edge zone of a bar, in pixels.
constexpr int barEdgeZoneForTests = 5;

// A window 900 x 400 with a data source of three rows and the control
// filling it; bars go in through the data source.
struct GanttWindow {
    GanttWindow()
    {
        window.resize(900, 400);
        ds = new TPMXDataSource(&window);
        ds->RowAppend();
        ds->RowAppend();
        ds->root()->setStartDate(kMonday);
        graph = new TPMXGanttGraph(&window);
        graph->setGeometry(0, 0, 900, 400);
        graph->setDataSource(ds);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    TPMXTaskBar *addBar(int row, TDateTime start, TDateTime end)
    {
        auto *bar = ds->objects().make<TPMXTaskBar>(start, end, row);
        EXPECT_TRUE(ds->BarAdd(bar, row));
        return bar;
    }
    // Paints, then forgets what the set-up recorded.
    void settle()
    {
        ds->clearUndoRedoStack();
        graph->Paint();
    }
    TRect rectOf(TPMXGanttBar *bar) const { return bar->getDrawer(vtGanttGraph)->getRect(); }
    static QPoint centre(const TRect &r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
    QRgb pixel(const QPoint &p) { return graph->grab().toImage().pixel(p); }
    int undoCount() { return ds->UndoRedoStack().UndoOperationCount(); }
    int colW() const { return ds->Table()->ColumnWidth(); }

    // Real mouse events sent to the control (QTest's button-less move goes
    // through the cursor, which skips a move to where it already is).
    void moveTo(const QPoint &p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(graph->mapToGlobal(p)), Qt::NoButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(graph, &e);
    }
    void press(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        held = Qt::LeftButton;
        QTest::mousePress(graph, Qt::LeftButton, mods, p);
    }
    void release(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        held = Qt::NoButton;
        QTest::mouseRelease(graph, Qt::LeftButton, mods, p);
    }
    // A press, moves in steps of at most 5 pixels, and a release.
    void dragBy(const QPoint &from, int dx, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        moveTo(from);
        press(from, mods);
        const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / 5);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + QPoint(dx * i / steps, dy * i / steps));
        release(from + QPoint(dx, dy), mods);
    }

    QWidget window;
    TPMXDataSource *ds = nullptr;
    TPMXGanttGraph *graph = nullptr;
    Qt::MouseButtons held = Qt::NoButton;
};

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
    TPMXGanttGraph graph;
    ASSERT_NE(graph.View(), nullptr);
    EXPECT_TRUE(graph.View()->IsGantt());
    EXPECT_EQ(graph.ganttView(), graph.View());
    EXPECT_NE(graph.VisualContext(), nullptr);
    EXPECT_EQ(graph.viewType(), vtGanttGraph);
    EXPECT_EQ(graph.DataSource(), nullptr);
    EXPECT_TRUE(graph.addElements() && graph.deleteElements() && graph.modifyElements());
}

TEST(GanttGraph, RegistersOnThePalettePage)
{
    pmxGanttGraph::Register();
    pmxGanttGraph::Register();
    int found = 0;
    for (const TPMXPaletteEntry &e : pmxComponentPalette())
        if (e.className == QLatin1String("TPMXGanttGraph")) {
            ++found;
            EXPECT_EQ(e.page, QStringLiteral("Tarveno"));
            QWidget parent;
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
    pmxDataSource::Register();
    pmxGanttGraph::Register();
    pmxPertGraph::Register();
    pmxSpin::Register();
    struct Case {
        const char *className;
        const char *header;
        bool visual;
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
        EXPECT_EQ(w != nullptr, c.visual);
        if (w) {
            EXPECT_EQ(w->parentWidget(), &window);
        }
    }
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
    EXPECT_GT(darkPixels(img, QRect(100, 85, 200, 30)), 20);
    EXPECT_EQ(darkPixels(img, QRect(0, 0, 400, 60)), 0);
    EXPECT_FALSE(graph->DocScroller()->isVisible());
    EXPECT_FALSE(graph->VerticalScroller()->isVisible());

    TPMXDataSource ds(&window);
    graph->setDataSource(&ds);
    EXPECT_TRUE(graph->DocScroller()->isVisible());
    EXPECT_TRUE(graph->TreeScroller()->isVisible());
    EXPECT_TRUE(graph->VerticalScroller()->isVisible());
    graph->setDataSource(nullptr);
    EXPECT_FALSE(graph->VerticalScroller()->isVisible());
}

TEST(GanttGraph, GrabShowsTheBarsOfThePlan)
{
    GanttWindow w;
    TPMXTaskBar *bar = w.addBar(1, kMonday + 2, kMonday + 5);
    w.settle();
    const TRect r = w.rectOf(bar);
    ASSERT_GT(r.Right, r.Left);
    ASSERT_GE(r.Left, w.ds->root()->getColStartX(0));
    const QPoint c = GanttWindow::centre(r);
    // The same spot of an empty row looks different.
    const QPoint empty(c.x(), c.y() - w.ds->Table()->getRowHeight(1));
    EXPECT_NE(w.pixel(c), w.pixel(empty));

    // A smaller window keeps showing it.
    const QRgb barColour = w.pixel(c);
    w.graph->resize(c.x() + 100, c.y() + 100);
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
    const QPoint target = c + QPoint(2 * w.colW(), 0);
    const QImage before = w.graph->grab().toImage();

    w.dragBy(c, 2 * w.colW(), 0);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 4);
    EXPECT_EQ(bar->getRow(), 1);
    EXPECT_EQ(w.undoCount(), 1);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    w.graph->Paint();
    const QImage after = w.graph->grab().toImage();
    EXPECT_NE(after.pixel(target), before.pixel(target));
    EXPECT_NE(after.pixel(QPoint(r.Left + 3, c.y())), before.pixel(QPoint(r.Left + 3, c.y())));

    // Ctrl+Z on the control takes it back.
    QTest::keyClick(w.graph, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday);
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
    w.dragBy(c, 2 * w.colW(), 0);
    EXPECT_GT(bar->getStartDate(), kMonday + 1);
    EXPECT_TRUE(seen.contains(QStringLiteral("drag"))) << qPrintable(seen.join(QLatin1Char(',')));
    EXPECT_EQ(seen.last(), QStringLiteral("stopped")) << qPrintable(seen.join(QLatin1Char(',')));
}

TEST(GanttGraph, PressingNearTheRightEndResizes)
{
    GanttWindow w;
    TPMXTaskBar *bar = w.addBar(1, kMonday, kMonday + 2);
    w.settle();
    const TRect r = w.rectOf(bar);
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
    const int x = w.ds->root()->getColStartX(0) + 3 * w.colW() + w.colW() / 2;
    const int y = tab->getRowStartY(2) + tab->getRowHeight(2) / 2;
    w.moveTo(QPoint(x, y));
    w.press(QPoint(x, y), Qt::ControlModifier);
    EXPECT_EQ(w.graph->state(), creatingObject);
    w.release(QPoint(x, y), Qt::ControlModifier);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    TPMXGanttRow *row = tab->getRow(2);
    TPMXTaskBar *made = nullptr;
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
    w.moveTo(GanttWindow::centre(w.rectOf(bar)));
    EXPECT_EQ(w.graph->PointedObject(), bar);
    TPMXGanttRow *row = w.ds->Table()->getRow(0);
    QTest::keyClick(w.graph, Qt::Key_Delete);
    EXPECT_LT(row->indexOf(bar), 0);
    EXPECT_EQ(w.undoCount(), 1);
    QTest::keyClick(w.graph, Qt::Key_Z, Qt::ControlModifier);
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
        TPMXController *target = inThePert ? static_cast<TPMXController *>(pert) : w.graph;
        TPMXController *other = inThePert ? static_cast<TPMXController *>(w.graph) : pert;
        // The PERT chart drags on its grid: 40 pixels are two whole steps.
        w.ds->Table()->setPertGridSize(TPoint{20, 20});
        w.ds->clearUndoRedoStack();

        TPMXTreeHeaderCell *col = w.ds->Tree()->header()->getHeaderCell(0);
        ASSERT_NE(col, nullptr);
        const int before = col->getWidth();
        auto *d = dynamic_cast<TPMXHorizontalResizerDrawer *>(col->resizer()->getDrawer(vtGanttGraph));
        ASSERT_NE(d, nullptr);
        // Where the control that takes the drag shows the border ...
        target->Paint();
        ASSERT_GT(d->height, 0);
        const QPoint border(d->topX, d->topY + d->height / 2);
        // ... and the other one painted last.
        other->Paint();
        ASSERT_NE(d->topX, border.x()) << "the charts place the tree differently";

        QMouseEvent hover(QEvent::MouseMove, QPointF(border), QPointF(target->mapToGlobal(border)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &hover);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, border);
        for (int dx = 5; dx <= 40; dx += 5) {
            const QPoint p = border + QPoint(dx, 0);
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(target->mapToGlobal(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, border + QPoint(40, 0));
        EXPECT_EQ(col->getWidth(), before + 40);
        EXPECT_EQ(w.undoCount(), 1);
        EXPECT_EQ(target->state(), simplyMoving);
        ASSERT_TRUE(w.ds->UndoRedoStack().undo());
        EXPECT_EQ(col->getWidth(), before);
        pert->setDataSource(nullptr);
    }
}

// ---- what a gesture shows on the screen while it runs -----------------------

namespace {

// What reached the window: its backing store once the event loop ran (a
// grab of the control would draw its buffer anew and so show nothing of
// what the gesture failed to bring to the screen).
QImage screenOf(QWidget &window)
{
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
}

enum class Ink { Black, Red, Green, LightGreen };

bool inked(QRgb p, Ink ink)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    switch (ink) {
    case Ink::Black: return r < 64 && g < 64 && b < 64;
    case Ink::Red: return r > 200 && g < 64 && b < 64;
    case Ink::Green: return r < 40 && g > 100 && g < 160 && b < 40;
    case Ink::LightGreen: return r == 0x90 && g == 0xff && b == 0x90;
    }
    return false;
}

// The pixels of one ink on the frame of r (the frame lies inside the box:
// [Left, Right) x [Top, Bottom)), and the frame's length.
int framePixels(const QImage &img, const TRect &r, Ink ink)
{
    if (!img.rect().contains(TRectToQRect(r)))
        return framePixels(img, QRectToTRect(img.rect().intersected(TRectToQRect(r))), ink);
    int n = 0;
    for (int x = r.Left; x < r.Right; ++x)
        n += int(inked(img.pixel(x, r.Top), ink)) + int(inked(img.pixel(x, r.Bottom - 1), ink));
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        n += int(inked(img.pixel(r.Left, y), ink)) + int(inked(img.pixel(r.Right - 1, y), ink));
    return n;
}
int frameLength(const TRect &r) { return 2 * r.Width() + 2 * std::max(0, r.Height() - 2); }

// The frame of r looks as it did in `before`, pixel for pixel.
bool frameAsBefore(const QImage &now, const QImage &before, const TRect &r)
{
    if (!now.rect().contains(TRectToQRect(r)))
        return frameAsBefore(now, before, QRectToTRect(now.rect().intersected(TRectToQRect(r))));
    for (int x = r.Left; x < r.Right; ++x)
        if (now.pixel(x, r.Top) != before.pixel(x, r.Top) || now.pixel(x, r.Bottom - 1) != before.pixel(x, r.Bottom - 1))
            return false;
    for (int y = r.Top; y < r.Bottom; ++y)
        if (now.pixel(r.Left, y) != before.pixel(r.Left, y) || now.pixel(r.Right - 1, y) != before.pixel(r.Right - 1, y))
            return false;
    return true;
}

TRect shifted(const TRect &r, int dx, int dy) { return TRect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy); }
TRect grownBy(const TRect &r, int by) { return TRect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by); }

} // namespace

// A bar dragged in steps: between the moves the window shows the dotted
// outline where the bar would go (its rectangle grown by shiftOutline,
// moved with the pointer), black over a place that takes it and red over one
// where another bar stands, and the chart again where the outline was.
TEST(GanttGraph, TheDragOutlineIsOnTheScreenBetweenMoves)
{
    GanttWindow w;
    w.graph->setSnapToCell(true);
    TPMXTaskBar *bar = w.addBar(0, kMonday + 1, kMonday + 3);
    w.addBar(1, kMonday + 6, kMonday + 9); // the place below, three columns on
    w.settle();
    const TRect r = w.rectOf(bar);
    const TRect first = grownBy(r, shiftOutline);
    TPMXGanttTable *tab = w.ds->Table();
    const int rowStep = tab->getRowStartY(1) - tab->getRowStartY(0);
    const QPoint from = GanttWindow::centre(r);
    // The chart as the press leaves it (a click focuses the bar's row),
    // with the pointer off the bar (a bar under the pointer is highlighted
    // until the press).
    w.moveTo(from);
    w.press(from);
    w.release(from);
    w.moveTo(QPoint(from.x(), tab->getRowStartY(2) + 2));
    const QImage before = screenOf(w.window);
    ASSERT_LT(framePixels(before, first, Ink::Black), frameLength(first) / 8);

    w.moveTo(from);
    w.press(from);
    QImage now = screenOf(w.window);
    EXPECT_GE(framePixels(now, first, Ink::Black), frameLength(first) / 4) << "the outline shown at the press";

    auto *gv = static_cast<TPMXGanttView *>(w.graph->View());
    // Along the row: black, and the place it left is the chart again.
    TRect last = first;
    for (int dx = 5; dx <= 20; dx += 5) {
        w.moveTo(from + QPoint(dx, 0));
        const TRect expected = shifted(first, dx, 0);
        ASSERT_EQ(gv->OutlinedRect(), expected);
        now = screenOf(w.window);
        EXPECT_GE(framePixels(now, expected, Ink::Black), frameLength(expected) / 4) << "dx " << dx;
        EXPECT_EQ(framePixels(now, expected, Ink::Red), 0) << "dx " << dx;
        // The old left edge column, outside the new outline, is the chart again.
        for (int y = last.Top; y < last.Bottom; ++y)
            ASSERT_EQ(now.pixel(last.Left, y), before.pixel(last.Left, y)) << "dx " << dx << " y " << y;
        last = expected;
    }
    // Down onto the other bar's dates: red.
    const int dxBar = 5 * w.colW();
    for (int step = 1; step <= 4; ++step)
        w.moveTo(from + QPoint(20 + (dxBar - 20) * step / 4, rowStep * step / 4));
    const TRect onBar = shifted(first, dxBar, rowStep);
    ASSERT_EQ(gv->OutlinedRect(), onBar);
    now = screenOf(w.window);
    EXPECT_GE(framePixels(now, onBar, Ink::Red), frameLength(onBar) / 4);
    EXPECT_EQ(framePixels(now, onBar, Ink::Black) > frameLength(onBar) / 4, false);
    EXPECT_TRUE(frameAsBefore(now, before, first)) << "the first place shows the chart again";

    // Back to the free row: black again; a refused drop changes nothing.
    w.moveTo(from + QPoint(dxBar, 0));
    now = screenOf(w.window);
    EXPECT_GE(framePixels(now, shifted(first, dxBar, 0), Ink::Black), frameLength(first) / 4);
    EXPECT_TRUE(frameAsBefore(now, before, onBar)) << "the red place shows the chart again";
    w.release(from + QPoint(dxBar, 0));
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 6);
}

// A resize from the right end: the outline's right edge follows the pointer
// on the screen, its left edge stays, and where the edge was the chart shows
// again.
TEST(GanttGraph, TheResizeOutlineIsOnTheScreenBetweenMoves)
{
    GanttWindow w;
    TPMXTaskBar *bar = w.addBar(0, kMonday + 1, kMonday + 3);
    w.settle();
    const TRect r = w.rectOf(bar);
    const TRect first = grownBy(r, shiftOutline);
    const QPoint from(r.Right - 2, (r.Top + r.Bottom) / 2);
    w.moveTo(from);
    w.press(from);
    w.release(from);
    w.moveTo(QPoint(from.x(), w.ds->Table()->getRowStartY(2) + 2));
    const QImage before = screenOf(w.window);
    w.moveTo(from);
    w.press(from);
    ASSERT_EQ(w.graph->state(), resizingObject);
    auto *gv = static_cast<TPMXGanttView *>(w.graph->View());
    for (int step = 1; step <= 10; ++step) {
        const int dx = 2 * w.colW() * step / 10;
        w.moveTo(from + QPoint(dx, 0));
        TRect expected = first;
        expected.Right += dx;
        expected.Bottom = std::max(first.Top + 10, first.Bottom);
        ASSERT_EQ(gv->OutlinedRect(), expected);
        const QImage now = screenOf(w.window);
        EXPECT_GE(framePixels(now, expected, Ink::Black), frameLength(expected) / 4) << "dx " << dx;
        // The right edge where the resize began: the chart between top and bottom.
        for (int y = first.Top + 1; y < first.Bottom - 1; ++y)
            ASSERT_EQ(now.pixel(first.Right - 1, y), before.pixel(first.Right - 1, y)) << "dx " << dx << " y " << y;
    }
    w.release(from + QPoint(2 * w.colW(), 0));
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 5);
}

// A column border of the tree: its green dotted outline at the press, the
// light green one following the pointer, the border where it was.
TEST(GanttGraph, TheColumnHandleOutlineIsOnTheScreenBetweenMoves)
{
    GanttWindow w;
    w.settle();
    TPMXTreeHeaderCell *col = w.ds->Tree()->header()->getHeaderCell(0);
    ASSERT_NE(col, nullptr);
    auto *d = dynamic_cast<TPMXHorizontalResizerDrawer *>(col->resizer()->getDrawer(vtGanttGraph));
    ASSERT_NE(d, nullptr);
    ASSERT_GT(d->height, 0);
    const QPoint border(d->topX, d->topY + d->height / 2);
    const TRect first(d->topX - 1, d->topY, d->topX + 1, d->topY + d->height);
    const QImage before = screenOf(w.window);
    w.moveTo(border);
    w.press(border);
    QImage now = screenOf(w.window);
    EXPECT_GE(framePixels(now, first, Ink::Green), frameLength(first) / 4);
    for (int dx = 5; dx <= 20; dx += 5) {
        w.moveTo(border + QPoint(dx, 0));
        now = screenOf(w.window);
        const TRect expected = shifted(first, dx, 0);
        EXPECT_GE(framePixels(now, expected, Ink::LightGreen), frameLength(expected) * 3 / 4) << "dx " << dx;
        EXPECT_TRUE(frameAsBefore(now, before, first)) << "dx " << dx;
    }
    w.release(border + QPoint(20, 0));
}

// ---- which end a press on a bar takes -------------------------------------------

// The press position alone decides: within 5 pixels of the left end the
// left end moves, within 5 of the right end the right end, elsewhere the
// bar moves; whatever the pointer did before (no move onto the bar, a jump
// onto the end from outside, a hover in the bar's middle before that, a
// move inside the bar up to the press). The saved plan holds the dates.
TEST(GanttGraph, APressOnABarsEdgeResizesFromThatEdgeWhateverTheHoverBefore)
{
    enum class Zone { Left, Right, Middle };
    enum class History { None, JumpFromOutside, MiddleThenOutThenJump, InsideUpToThePress };
    const Zone zones[] = {Zone::Left, Zone::Right, Zone::Middle};
    const History histories[] = {History::None, History::JumpFromOutside, History::MiddleThenOutThenJump,
                                 History::InsideUpToThePress};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    GanttWindow w;
    w.graph->setSnapToCell(true);
    // Room on both sides of the bar, so that no drag scrolls the chart.
    w.ds->root()->setStartDate(kMonday - 2);
    const TDateTime start = kMonday + 1, end = kMonday + 3; // Tuesday to Thursday
    TPMXTaskBar *bar = w.addBar(1, start, end);
    w.settle();
    const TRect r = w.rectOf(bar);
    ASSERT_GT(r.Width(), 4 * barEdgeZoneForTests);
    const int yMid = (r.Top + r.Bottom) / 2;
    const QPoint outside(r.Right + 2 * w.colW(), yMid);
    const QPoint middle((r.Left + r.Right) / 2, yMid);
    int n = 0;
    for (Zone zone : zones)
        for (History history : histories)
            for (int dir1 : {+1, -1}) {
                const QPoint at = zone == Zone::Left    ? QPoint(r.Left + 2, yMid)
                                  : zone == Zone::Right ? QPoint(r.Right - 3, yMid)
                                                        : QPoint(middle.x() + 3, yMid);
                SCOPED_TRACE(testing::Message() << "zone " << int(zone) << " history " << int(history)
                                                << " direction " << dir1);
                w.moveTo(outside);
                switch (history) {
                case History::None: break;
                case History::JumpFromOutside: w.moveTo(at); break;
                case History::MiddleThenOutThenJump:
                    w.moveTo(middle);
                    w.moveTo(outside);
                    w.moveTo(at);
                    break;
                case History::InsideUpToThePress:
                    w.moveTo(middle);
                    w.moveTo(at);
                    break;
                }
                w.press(at);
                const int dx = dir1 * w.colW();
                for (int i = 1; i <= 4; ++i)
                    w.moveTo(at + QPoint(dx * i / 4, 0));
                w.release(at + QPoint(dx, 0));
                ASSERT_EQ(w.undoCount(), 1);
                TPMXOperation *op = w.ds->UndoRedoStack().peekUndo();
                auto *resize = dynamic_cast<TPMXBarResizeOperation *>(op);
                TDateTime s = start, e = end;
                switch (zone) {
                case Zone::Left:
                    ASSERT_NE(resize, nullptr);
                    EXPECT_FALSE(resize->right);
                    s += dir1;
                    break;
                case Zone::Right:
                    ASSERT_NE(resize, nullptr);
                    EXPECT_TRUE(resize->right);
                    e += dir1;
                    break;
                case Zone::Middle:
                    EXPECT_EQ(resize, nullptr) << "a move, not a resize";
                    s += dir1;
                    e += dir1;
                    break;
                }
                EXPECT_DOUBLE_EQ(bar->getStartDate(), s);
                EXPECT_DOUBLE_EQ(bar->getEndDate(), e);
                // What is saved is what the chart shows.
                const QString file = dir.filePath(QStringLiteral("plan%1.ini").arg(n++));
                ASSERT_TRUE(w.ds->SaveToMedia(QStringLiteral("file://") + file));
                TPMXDataSource saved;
                saved.setStorage(QStringLiteral("file://") + file);
                TPMXGanttRow *row = saved.Table() ? saved.Table()->getRow(1) : nullptr;
                ASSERT_NE(row, nullptr);
                ASSERT_EQ(row->GetBarCount(), 1);
                EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getStartDate(), s);
                EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getEndDate(), e);
                ASSERT_TRUE(w.ds->UndoRedoStack().undo());
                w.ds->clearUndoRedoStack();
                ASSERT_DOUBLE_EQ(w.ds->root()->getStartDate(), kMonday - 2) << "the chart scrolled";
                w.graph->Paint();
                ASSERT_DOUBLE_EQ(bar->getStartDate(), start);
                ASSERT_DOUBLE_EQ(bar->getEndDate(), end);
            }
}

// A Shift-drag from bar to bar: the half of the source bar pressed picks the
// end the link leaves from, the half of the target released on the end it
// reaches: right half to left half is finish-to-start, and so on.
TEST(GanttGraph, AShiftDragsHalvesPickTheLinkType)
{
    struct Case {
        bool fromRightHalf;
        bool toLeftHalf;
        std::int32_t type;
        const char *name;
    };
    const Case cases[] = {
        {true, true, pmxConnFS, "finish-to-start"},
        {true, false, pmxConnFF, "finish-to-finish"},
        {false, true, pmxConnSS, "start-to-start"},
        {false, false, pmxConnSF, "start-to-finish"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GanttWindow w;
        TPMXTaskBar *a = w.addBar(0, kMonday + 1, kMonday + 3);
        TPMXTaskBar *b = w.addBar(2, kMonday + 7, kMonday + 9);
        w.settle();
        const TRect ra = w.rectOf(a), rb = w.rectOf(b);
        const QPoint from(c.fromRightHalf ? ra.Right - ra.Width() / 4 : ra.Left + ra.Width() / 4,
                          (ra.Top + ra.Bottom) / 2);
        const QPoint to(c.toLeftHalf ? rb.Left + rb.Width() / 4 : rb.Right - rb.Width() / 4, (rb.Top + rb.Bottom) / 2);
        w.dragBy(from, to.x() - from.x(), to.y() - from.y(), Qt::ShiftModifier);
        TPMXBarConnection *link = w.ds->root()->findConnection(a, b, -1);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->getConnType(), c.type);
    }
}

// The collapse box of a group row answers the first click on it, whatever
// row had the focus (the repaint of the focus change that the press makes
// must not drop the box it pressed); the screen shows the plus sign after
// the click and the minus sign again after the next one.
TEST(GanttGraph, OneClickOnACollapseBoxTogglesItsGroupWhateverHadTheFocus)
{
    struct Case {
        const char *what;
        int focused; // -1: none
    };
    for (const Case &c : {Case{"no row focused", -1}, Case{"another row focused", 2}, Case{"its row focused", 0}}) {
        SCOPED_TRACE(c.what);
        GanttWindow w;
        ASSERT_TRUE(w.ds->RowChildInsert(0));
        w.settle();
        TPMXTreeGrid *tree = w.ds->Tree();
        if (c.focused >= 0)
            tree->focus(c.focused);
        w.graph->Paint();
        TPMXTreeNode *group = tree->findNodeByIndex(0);
        ASSERT_TRUE(group && group->hasChildren());
        auto *box = dynamic_cast<TPMXExpanderDrawer *>(group->expander()->getDrawer(vtGanttGraph));
        ASSERT_TRUE(box && box->centerX >= 0);
        const QPoint centre(box->centerX, box->centerY);
        const QPoint plusStroke(box->centerX, box->centerY - 2);
        const QRgb minusInk = screenOf(w.window).pixel(centre - QPoint(2, 0));
        ASSERT_NE(screenOf(w.window).pixel(plusStroke), minusInk) << "open: a minus sign";

        w.moveTo(centre);
        w.press(centre);
        w.release(centre);
        EXPECT_TRUE(group->collapsed());
        EXPECT_EQ(screenOf(w.window).pixel(plusStroke), minusInk) << "collapsed: a plus sign";
        EXPECT_EQ(w.undoCount(), 1) << "the click is one step";

        w.moveTo(centre);
        w.press(centre);
        w.release(centre);
        EXPECT_FALSE(group->collapsed());
        EXPECT_NE(screenOf(w.window).pixel(plusStroke), minusInk);
    }
}

// ---- what a gesture leaves on the screen when it ends -------------------------

// A plain click on a column header or a row selector leaves the chart as
// the control draws it anew: the box its press showed is gone.
TEST(GanttGraph, AClickOnAHeaderOrARowSelectorLeavesNoBoxBehind)
{
    struct Case {
        const char *what;
        std::function<QPoint(TPMXDataSource *)> place;
    };
    const Case cases[] = {
        {"a column header",
         [](TPMXDataSource *ds) {
             // The column's handle, above the first row.
             TPMXTreeGrid *tree = ds->Tree();
             const int x = tree->cellStart(0) + tree->getCellWidth(0) / 2;
             for (int y = 0; y < ds->root()->GetTableStartY(); ++y)
                 if (dynamic_cast<TPMXHeaderHalo *>(ds->root()->getDrawer(vtGanttGraph)->locateObject(x, y)))
                     return QPoint(x, y + 3);
             return QPoint(-1, -1);
         }},
        {"a row selector",
         [](TPMXDataSource *ds) {
             return GanttWindow::centre(
                 ds->Tree()->rowsResizePane()->GetRowSelector(1)->getDrawer(vtGanttGraph)->getRect());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GanttWindow w;
        w.settle();
        const QPoint at = c.place(w.ds);
        ASSERT_GE(at.x(), 0);
        w.moveTo(at);
        w.press(at);
        w.release(at);
        const QImage shown = screenOf(w.window);
        w.graph->Paint();
        EXPECT_TRUE(shown == screenOf(w.window)) << "a box stays where the click was";
    }
}

// The red marks of a connection being drawn and of a hovered connection go
// with the gesture: a Shift-drag that makes no link leaves its origin
// unframed, the target under the pointer is framed while the pointer is on
// it, and Delete on a connection leaves neither bar framed, nor does its
// undo bring it back drawn red.
TEST(GanttGraph, TheRedMarksOfLinkingAndDeletingGoWithTheGesture)
{
    GanttWindow w;
    TPMXTaskBar *a = w.addBar(0, kMonday + 1, kMonday + 2);
    TPMXTaskBar *b = w.addBar(2, kMonday + 4, kMonday + 6);
    w.settle();
    const TRect ra = w.rectOf(a), rb = w.rectOf(b);
    const TRect frameA = grownBy(ra, 2), frameB = grownBy(rb, 2);
    const QPoint off(GanttWindow::centre(rb).x() + 120, w.ds->Table()->getRowStartY(1) + 4);
    const auto framed = [&w](const TRect &f) { return framePixels(screenOf(w.window), f, Ink::Red) > frameLength(f) / 8; };

    // Shift-drag from A to empty space: no link, no frame left on A.
    w.dragBy(GanttWindow::centre(ra), off.x() - GanttWindow::centre(ra).x(), off.y() - GanttWindow::centre(ra).y(),
             Qt::ShiftModifier);
    w.moveTo(off + QPoint(0, 2));
    ASSERT_EQ(w.ds->root()->findConnection(a, b, -1), nullptr);
    EXPECT_FALSE(framed(frameA)) << "the origin of a link not made stays framed";

    // Shift-drag from A onto B: B is framed while the pointer is on it.
    const QPoint from = GanttWindow::centre(ra), to = GanttWindow::centre(rb);
    w.moveTo(from);
    w.press(from, Qt::ShiftModifier);
    for (int i = 1; i <= 8; ++i)
        w.moveTo(from + (to - from) * i / 8);
    EXPECT_TRUE(framed(frameB)) << "the target under the pointer is not marked";
    w.release(to, Qt::ShiftModifier);
    w.moveTo(off);
    TPMXBarConnection *link = w.ds->root()->findConnection(a, b, -1);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(framed(frameA));
    EXPECT_FALSE(framed(frameB));

    // Delete on the connection, then undo.
    auto *cd = dynamic_cast<TPMXBarConnectionDrawer *>(link->getDrawer(vtGanttGraph));
    ASSERT_TRUE(cd && !cd->segments.empty());
    const TPMXSegment s = cd->segments[cd->segments.size() / 2];
    const QPoint onLink((s.Left + s.Right) / 2, (s.Top + s.Bottom) / 2);
    w.moveTo(onLink);
    ASSERT_EQ(w.graph->PointedObject(), link);
    QTest::keyClick(w.graph, Qt::Key_Delete);
    ASSERT_EQ(w.ds->root()->findConnection(a, b, -1), nullptr);
    w.moveTo(off);
    EXPECT_FALSE(framed(frameA)) << "the deleted connection's bars stay framed";
    EXPECT_FALSE(framed(frameB));
    ASSERT_TRUE(w.ds->UndoRedoStack().undo());
    w.graph->Paint();
    const QImage back = screenOf(w.window);
    int red = 0;
    for (const TPMXSegment &seg : cd->segments)
        red += int(inked(back.pixel((seg.Left + seg.Right) / 2, (seg.Top + seg.Bottom) / 2), Ink::Red));
    EXPECT_EQ(red, 0) << "the connection came back drawn red";
}

// ---- where a drop lands ---------------------------------------------------------

namespace {

enum class Gesture { Move, ResizeLeft, ResizeRight, Create };

const char *nameOf(Gesture g)
{
    switch (g) {
    case Gesture::Move: return "move";
    case Gesture::ResizeLeft: return "left resize";
    case Gesture::ResizeRight: return "right resize";
    case Gesture::Create: return "new bar";
    }
    return "?";
}

// One gesture of the pointer by `columns` column widths along a row, and the
// columns of the chart (counted from its first date) the bar spans
// afterwards. Moves and resizes start from a bar on whole columns (columns
// 6 to 8 for a move, 6 to 10 for a resize); a new bar is drawn from a press
// 16 pixels into column 6 of an empty row.
struct DropCase {
    TPMXTimeMode mode;
    Gesture gesture;
    double columns;
    int first, last; // the bar's columns, [first, last)
};

// The chart's date at the start of column `col`.
TDateTime columnDate(TPMXDataSource *ds, int col)
{
    return ds->Calendar()->Add(ds->root()->getStartDate(), col);
}

// The lines of [y0, y1) in which pixel column x is the edge of what is
// drawn there: it differs from its neighbour on side `out` (-1 left, +1
// right), which looks as the background does a few pixels further out.
int edgeLines(const QImage &img, int x, int out, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        const QRgb background = img.pixel(x + 6 * out, y);
        n += int(img.pixel(x, y) != background && img.pixel(x + out, y) == background);
    }
    return n;
}

} // namespace

// A drop, a resize and a new bar land on whole columns of the chart's time
// unit: by the nearest whole number of columns the pointer went (halves to
// the even one), not at the time of day the pixel under the outline's corner
// stands for, and the reverse drag gives the dates back exactly. The screen
// shows the bar at the dates it got, and the saved plan keeps them.
TEST(GanttGraph, DropsLandOnWholeColumnsAndTheReverseDragGivesTheDatesBack)
{
    const DropCase cases[] = {
        {tmDay, Gesture::Move, 1, 7, 9},         {tmDay, Gesture::Move, -1, 5, 7},
        {tmDay, Gesture::Move, 2, 8, 10},        {tmDay, Gesture::Move, -2, 4, 6},
        {tmDay, Gesture::Move, 2.5, 8, 10},      {tmDay, Gesture::Move, -2.5, 4, 6},
        {tmDay, Gesture::ResizeRight, 1, 6, 11}, {tmDay, Gesture::ResizeRight, -1, 6, 9},
        {tmDay, Gesture::ResizeRight, 2, 6, 12}, {tmDay, Gesture::ResizeRight, -2, 6, 8},
        {tmDay, Gesture::ResizeRight, 2.5, 6, 12}, {tmDay, Gesture::ResizeRight, -2.5, 6, 8},
        {tmDay, Gesture::ResizeLeft, 1, 7, 10},  {tmDay, Gesture::ResizeLeft, -1, 5, 10},
        {tmDay, Gesture::ResizeLeft, 2, 8, 10},  {tmDay, Gesture::ResizeLeft, -2, 4, 10},
        {tmDay, Gesture::ResizeLeft, 2.5, 8, 10}, {tmDay, Gesture::ResizeLeft, -2.5, 4, 10},
        {tmDay, Gesture::Create, 1, 6, 8},       {tmDay, Gesture::Create, -1, 5, 7},
        {tmDay, Gesture::Create, 2, 6, 9},       {tmDay, Gesture::Create, -2, 4, 7},
        {tmDay, Gesture::Create, 2.5, 6, 10},    {tmDay, Gesture::Create, -2.5, 4, 7},
        {tmWeek, Gesture::Move, 1, 7, 9},        {tmWeek, Gesture::Move, -1, 5, 7},
        {tmWeek, Gesture::Move, 2, 8, 10},       {tmWeek, Gesture::Move, -2, 4, 6},
        {tmWeek, Gesture::Move, 2.5, 8, 10},     {tmWeek, Gesture::Move, -2.5, 4, 6},
        {tmWeek, Gesture::ResizeRight, 1, 6, 11}, {tmWeek, Gesture::ResizeRight, -1, 6, 9},
        {tmWeek, Gesture::ResizeRight, 2, 6, 12}, {tmWeek, Gesture::ResizeRight, -2, 6, 8},
        {tmWeek, Gesture::ResizeRight, 2.5, 6, 12}, {tmWeek, Gesture::ResizeRight, -2.5, 6, 8},
        {tmWeek, Gesture::ResizeLeft, 1, 7, 10}, {tmWeek, Gesture::ResizeLeft, -1, 5, 10},
        {tmWeek, Gesture::ResizeLeft, 2, 8, 10}, {tmWeek, Gesture::ResizeLeft, -2, 4, 10},
        {tmWeek, Gesture::ResizeLeft, 2.5, 8, 10}, {tmWeek, Gesture::ResizeLeft, -2.5, 4, 10},
        {tmWeek, Gesture::Create, 1, 6, 8},      {tmWeek, Gesture::Create, -1, 5, 7},
        {tmWeek, Gesture::Create, 2, 6, 9},      {tmWeek, Gesture::Create, -2, 4, 7},
        {tmWeek, Gesture::Create, 2.5, 6, 10},   {tmWeek, Gesture::Create, -2.5, 4, 7},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const DropCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode == tmDay ? "days: " : "weeks: ") << nameOf(c.gesture) << " by "
                                        << c.columns << " columns");
        GanttWindow w;
        // Every day works, so that a task bar's length is its calendar length.
        TPMXDocumentCalendar *cal = w.ds->Calendar();
        for (int i = 0; i < cal->CategoriesCount(); ++i)
            cal->getDateCategory(i)->setWorking(true);
        cal->SetTimeMode(c.mode);
        w.ds->root()->setStartDate(c.mode == tmDay ? kMonday - 7 : kMonday - 28);
        // Columns narrow enough that no gesture comes near the chart's edges
        // (where the chart would scroll).
        w.ds->Table()->SetColumnWidth(30);
        const int colW = w.colW();
        ASSERT_EQ(colW % 2, 0) << "half a column is a whole number of pixels";
        const int dx = int(c.columns * colW);
        TPMXGanttBar *bar = nullptr;
        QPoint from;
        if (c.gesture == Gesture::Create) {
            w.settle();
            const int x0 = w.ds->root()->getColStartX(0);
            TPMXGanttTable *tab = w.ds->Table();
            from = QPoint(x0 + 6 * colW + 16, tab->getRowStartY(2) + tab->getRowHeight(2) / 2);
            w.dragBy(from, dx, 0);
            TPMXGanttRow *row = tab->getRow(2);
            ASSERT_EQ(row->GetBarCount(), 1) << "no bar was made";
            bar = row->GetBarInRow(0);
        } else {
            const int last = c.gesture == Gesture::Move ? 8 : 10;
            bar = w.addBar(1, columnDate(w.ds, 6), columnDate(w.ds, last));
            w.settle();
            const TRect r = w.rectOf(bar);
            const int yMid = (r.Top + r.Bottom) / 2;
            from = c.gesture == Gesture::Move       ? GanttWindow::centre(r)
                   : c.gesture == Gesture::ResizeLeft ? QPoint(r.Left + 2, yMid)
                                                      : QPoint(r.Right - 3, yMid);
            w.dragBy(from, dx, 0);
        }
        ASSERT_EQ(w.graph->state(), simplyMoving);
        const TDateTime s = columnDate(w.ds, c.first), e = columnDate(w.ds, c.last);
        EXPECT_DOUBLE_EQ(bar->getStartDate(), s);
        EXPECT_DOUBLE_EQ(bar->getEndDate(), e);
        ASSERT_DOUBLE_EQ(w.ds->root()->getStartDate(), c.mode == tmDay ? kMonday - 7 : kMonday - 28)
            << "the chart scrolled";

        // The screen shows the bar's edges where its dates put them.
        const QImage screen = screenOf(w.window);
        const TPMXChartGrid g = pmxChartGridOf(w.ds->root());
        const TPMXPixelSpan span = g.spanOf(s, e);
        const TRect r = w.rectOf(bar);
        EXPECT_EQ(r.Left, span.Left);
        EXPECT_EQ(r.Right, span.Right);
        const int h = r.Bottom - r.Top;
        EXPECT_GE(edgeLines(screen, span.Left, -1, r.Top, r.Bottom), h / 2) << "the left edge on the screen";
        EXPECT_GE(edgeLines(screen, span.Right - 1, +1, r.Top, r.Bottom), h / 2) << "the right edge on the screen";

        // The saved plan holds the same dates.
        const QString file = dir.filePath(QStringLiteral("plan%1.ini").arg(n++));
        ASSERT_TRUE(w.ds->SaveToMedia(QStringLiteral("file://") + file));
        TPMXDataSource saved;
        saved.setStorage(QStringLiteral("file://") + file);
        const int rowIndex = bar->getRow();
        TPMXGanttRow *row = saved.Table() ? saved.Table()->getRow(rowIndex) : nullptr;
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->GetBarCount(), 1);
        EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getStartDate(), s);
        EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getEndDate(), e);

        if (c.gesture == Gesture::Create)
            continue;
        // The same gesture back, from the same place on the bar, gives the
        // dates the bar had.
        const TRect moved = w.rectOf(bar);
        const QPoint back = c.gesture == Gesture::Move         ? GanttWindow::centre(moved)
                            : c.gesture == Gesture::ResizeLeft ? QPoint(moved.Left + 2, from.y())
                                                               : QPoint(moved.Right - 3, from.y());
        w.dragBy(back, -dx, 0);
        EXPECT_DOUBLE_EQ(bar->getStartDate(), columnDate(w.ds, 6)) << "after the drag back";
        EXPECT_DOUBLE_EQ(bar->getEndDate(), columnDate(w.ds, c.gesture == Gesture::Move ? 8 : 10))
            << "after the drag back";
    }
}
