// The PERT chart control as an application uses it: a window with a data
// source and the control on it, real mouse, key, wheel and scrollbar input;
// nodes and links change through the undo stack and show in a grab.

#include "pmxPertGraph.h"

#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttGraph.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxPertView.h"
#include "pmxTaskBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeSimpleTextCell.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"
#include "TestDates.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tarveno;

namespace {

// A window 900 x 500 with a data source of `rows` rows and the control
// filling it.
struct PertWindow {
    explicit PertWindow(int rows = 3)
    {
        window.resize(900, 500);
        ds = new TPMXDataSource(&window);
        for (int i = 1; i < rows; ++i)
            ds->RowAppend();
        ds->root()->setStartDate(kMonday);
        graph = new TPMXPertGraph(&window);
        graph->setGeometry(0, 0, 900, 500);
        graph->setDataSource(ds);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        graph->Paint();
    }

    TPMXGanttTable *table() const { return ds->Table(); }
    int x0() const { return ds->root()->getColStartX(0); }
    // A node for `row` with its top-left corner at the view point (x, y).
    TPMXPertBar *addNode(int row, int x, int y)
    {
        EXPECT_TRUE(ds->PertBarAdd(row, x, y));
        return table()->getRow(row)->pertBar();
    }
    void settle()
    {
        ds->clearUndoRedoStack();
        graph->Paint();
    }
    static TRect rectOf(TPMXGanttBar *node) { return node->getDrawer(vtPertGraph)->getRect(); }
    static QPoint centre(TPMXGanttBar *node)
    {
        const TRect r = rectOf(node);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    int undoCount() { return ds->UndoRedoStack().UndoOperationCount(); }
    int nodeCount() const
    {
        int n = 0;
        for (TPMXGanttRow *r : table()->rowList())
            n += r->pertNode() ? 1 : 0;
        return n;
    }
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
    void click(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        moveTo(p);
        press(p, mods);
        release(p, mods);
    }
    // Press, moves in steps of at most 5 pixels, release.
    void dragBy(const QPoint &from, int dx, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        moveTo(from);
        press(from, mods);
        const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / 5);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + QPoint(dx * i / steps, dy * i / steps));
        release(from + QPoint(dx, dy), mods);
    }
    void wheel(const QPoint &at, int delta)
    {
        QWheelEvent e(QPointF(at), QPointF(graph->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(graph, &e);
    }

    QWidget window;
    TPMXDataSource *ds = nullptr;
    TPMXPertGraph *graph = nullptr;
    Qt::MouseButtons held = Qt::NoButton;
};

// Pixels near black (the grid's dots are dark blue and do not count).
int darkPixels(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (const QRgb c = img.pixel(x, y); qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60)
                ++n;
    return n;
}

} // namespace

TEST(PertGraph, MadeWithAPertViewAndTheFourthScrollbar)
{
    TPMXPertGraph graph;
    ASSERT_NE(graph.pertView(), nullptr);
    EXPECT_FALSE(graph.View()->IsGantt());
    EXPECT_EQ(graph.viewType(), vtPertGraph);
    EXPECT_NE(graph.VisualContext(), nullptr);
    EXPECT_EQ(graph.DocScroller()->Position(), 0);
    ASSERT_NE(graph.TreeGridScroller(), nullptr);
    EXPECT_EQ(graph.TreeGridScroller()->orientation(), Qt::Vertical);
    EXPECT_EQ(graph.TreeGridScroller()->parentWidget(), &graph);
    EXPECT_NE(dynamic_cast<TPMXFakePertBar *>(graph.FakeBar()), nullptr);

    pmxPertGraph::Register();
    bool found = false;
    for (const TPMXPaletteEntry &e : pmxComponentPalette())
        if (e.className == QLatin1String("TPMXPertGraph")) {
            found = true;
            EXPECT_EQ(e.page, QStringLiteral("Tarveno"));
            std::unique_ptr<QObject> w(e.create(nullptr));
            EXPECT_NE(dynamic_cast<TPMXPertGraph *>(w.get()), nullptr);
        }
    EXPECT_TRUE(found);
}

TEST(PertGraph, TreeGridScrollerFollowsTheDataSource)
{
    PertWindow w;
    TPMXScrollBar *sb = w.graph->TreeGridScroller();
    EXPECT_TRUE(sb->isVisible());
    EXPECT_EQ(sb->x(), 0);
    EXPECT_EQ(sb->y(), 0);
    EXPECT_EQ(sb->height(), w.graph->height() - w.graph->DocScroller()->height());
    // Marks the placeholder of this data source (the next one may reuse
    // its memory).
    w.graph->FakeBar()->PMXTag = 77;

    w.graph->setDataSource(nullptr);
    EXPECT_FALSE(sb->isVisible());
    EXPECT_FALSE(w.graph->VerticalScroller()->isVisible());
    const QImage img = w.graph->grab().toImage();
    EXPECT_GT(darkPixels(img, QRect(350, 235, 200, 30)), 20);

    w.graph->setDataSource(w.ds);
    EXPECT_TRUE(sb->isVisible());
    // A new placeholder node for every data source set.
    EXPECT_NE(dynamic_cast<TPMXFakePertBar *>(w.graph->FakeBar()), nullptr);
    EXPECT_NE(w.graph->FakeBar()->PMXTag, 77);

    // It follows the control's size.
    w.graph->resize(700, 300);
    EXPECT_EQ(sb->height(), 300 - w.graph->DocScroller()->height());

    w.graph->SetVerticalScrollerPosition(40);
    EXPECT_EQ(sb->Position(), 40);
    w.graph->SetVerticalScrollerPosition(101);
    EXPECT_EQ(sb->Position(), 40);
    EXPECT_EQ(w.graph->VerticalScroller()->Position(), 0);
}

TEST(PertGraph, InsertHintsShowUntilARowHasANode)
{
    PertWindow w;
    const int right = w.graph->width() - w.graph->VerticalScroller()->width();
    // The band around the first hint line, right of the tree.
    const int bottom = w.graph->height() - w.graph->DocScroller()->height() - 30;
    const int mid = (30 + bottom) / 2;
    const QRect band(w.x0() + 1, mid - 15, right - 30 - w.x0() - 2, 40);
    const int withHints = darkPixels(w.graph->grab().toImage(), band);
    EXPECT_GT(withHints, 50);

    // A node far from the hint band.
    w.addNode(0, w.x0() + 20, 20);
    w.graph->Paint();
    EXPECT_EQ(darkPixels(w.graph->grab().toImage(), band), 0);

    // Loading a plan repaints the control on the data source's window.
    w.ds->setStorage(QString());
    ASSERT_EQ(w.nodeCount(), 0);
    EXPECT_GT(darkPixels(w.graph->grab().toImage(), band), 50);
}

TEST(PertGraph, CtrlPressOnEmptySpaceAddsANodeInTheFirstFreeRow)
{
    PertWindow w(2);
    w.settle();
    const QPoint p(w.x0() + 200, 150);
    w.click(p, Qt::ControlModifier);
    ASSERT_NE(w.table()->getRow(0)->pertNode(), nullptr);
    EXPECT_EQ(w.undoCount(), 1);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    // The node shows where the press was.
    const TRect r = PertWindow::rectOf(w.table()->getRow(0)->pertNode());
    EXPECT_NEAR(r.Left, p.x(), 20);
    EXPECT_NEAR(r.Top, p.y(), 20);

    // Dragging on empty space makes the next one at once.
    w.dragBy(QPoint(w.x0() + 400, 300), 30, 0);
    EXPECT_NE(w.table()->getRow(1)->pertNode(), nullptr);
    EXPECT_EQ(w.undoCount(), 2);

    // Every row has a node: nothing more.
    const QPoint q(w.x0() + 500, 400);
    w.click(q, Qt::ControlModifier);
    EXPECT_EQ(w.undoCount(), 2);
    EXPECT_EQ(w.nodeCount(), 2);
    EXPECT_EQ(w.graph->state(), simplyMoving);

    QTest::keyClick(w.graph, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.table()->getRow(1)->pertNode(), nullptr);
}

TEST(PertGraph, DraggingANodeSnapsToTheGridAndCarriesTheRemainder)
{
    PertWindow w;
    w.table()->setPertGridSize(TPoint{20, 20});
    TPMXPertBar *node = w.addNode(1, w.x0() + 100, 100);
    w.settle();
    const int x = node->X(), y = node->Y();
    const QPoint c = PertWindow::centre(node);
    auto *view = w.graph->pertView();

    w.moveTo(c);
    w.press(c);
    ASSERT_EQ(w.graph->state(), draggingObject);
    const TRect first = view->OutlinedRect();
    w.moveTo(c + QPoint(25, 0));
    EXPECT_EQ(view->OutlinedRect().Left, first.Left + 20);
    // 5 left over plus 10 more rounds to the next step.
    w.moveTo(c + QPoint(35, 0));
    EXPECT_EQ(view->OutlinedRect().Left, first.Left + 40);
    w.moveTo(c + QPoint(35, 9));
    EXPECT_EQ(view->OutlinedRect().Top, first.Top);
    w.release(c + QPoint(35, 9));

    EXPECT_EQ(node->X(), x + 40);
    EXPECT_EQ(node->Y(), y);
    EXPECT_EQ(w.undoCount(), 1);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    // The node's row has the focus.
    ASSERT_NE(w.ds->Tree()->focusedRow(), nullptr);
    EXPECT_EQ(w.ds->Tree()->focusedRow()->rowIndex(), 1);

    QTest::keyClick(w.graph, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(node->X(), x);
}

TEST(PertGraph, PressNearANodeEdgeDragsNothing)
{
    PertWindow w;
    TPMXPertBar *node = w.addNode(0, w.x0() + 100, 100);
    w.settle();
    const TRect r = PertWindow::rectOf(node);
    const int x = node->X();
    w.dragBy(QPoint(r.Right - 2, (r.Top + r.Bottom) / 2), 60, 0);
    EXPECT_EQ(node->X(), x);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    EXPECT_EQ(w.graph->pertView()->OutlinedObject(), nullptr);
    EXPECT_EQ(w.undoCount(), 0);
}

TEST(PertGraph, ShiftDragLinksTwoNodesOnce)
{
    PertWindow w;
    TPMXPertBar *a = w.addNode(0, w.x0() + 60, 60);
    TPMXPertBar *b = w.addNode(1, w.x0() + 360, 200);
    w.settle();
    const QPoint from = PertWindow::centre(a), to = PertWindow::centre(b);

    w.moveTo(from);
    w.press(from, Qt::ShiftModifier);
    ASSERT_EQ(w.graph->state(), makingConnection);
    // The loose end follows the pointer.
    w.moveTo(from + QPoint(100, 40));
    EXPECT_EQ(w.graph->NewConnection()->getToBar(), w.graph->FakeBar());
    const int steps = 40;
    for (int i = 1; i <= steps; ++i)
        w.moveTo(from + QPoint(100, 40) + (to - from - QPoint(100, 40)) * i / steps);
    EXPECT_EQ(w.graph->NewConnection()->getToBar(), b);
    EXPECT_TRUE(b->getDrawer(vtPertGraph)->isHighLighted());
    EXPECT_FALSE(w.graph->NewConnection()->getDrawer(vtPertGraph)->isHighLighted());
    // Leaving b lets go of it; coming back takes it again.
    w.moveTo(QPoint(PertWindow::rectOf(b).Right + 60, to.y() + 120));
    EXPECT_EQ(w.graph->NewConnection()->getToBar(), w.graph->FakeBar());
    EXPECT_FALSE(b->getDrawer(vtPertGraph)->isHighLighted());
    EXPECT_TRUE(w.graph->NewConnection()->getDrawer(vtPertGraph)->isHighLighted());
    w.moveTo(to);
    EXPECT_EQ(w.graph->NewConnection()->getToBar(), b);
    w.release(to, Qt::ShiftModifier);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    EXPECT_EQ(w.graph->NewConnection(), nullptr);
    ASSERT_EQ(w.table()->PertConnectionsCount(), 1);
    TPMXBarConnection *link = w.table()->PertConnections(0);
    EXPECT_EQ(link->getFromBar(), a);
    EXPECT_EQ(link->getToBar(), b);
    // Mirrored by one task connection between the rows; one undo entry.
    EXPECT_NE(w.ds->root()->findRowsConnection(a->parentRow(), b->parentRow()), nullptr);
    EXPECT_EQ(w.undoCount(), 1);
    EXPECT_FALSE(b->getDrawer(vtPertGraph)->isHighLighted());

    // The same link again adds nothing.
    w.dragBy(from, to.x() - from.x(), to.y() - from.y(), Qt::ShiftModifier);
    EXPECT_EQ(w.table()->PertConnectionsCount(), 1);
    EXPECT_EQ(w.undoCount(), 1);

    // Onto itself: nothing either.
    w.dragBy(from, 3, 3, Qt::ShiftModifier);
    EXPECT_EQ(w.table()->PertConnectionsCount(), 1);
    EXPECT_EQ(w.undoCount(), 1);

    QTest::keyClick(w.graph, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.table()->PertConnectionsCount(), 0);
    EXPECT_EQ(w.ds->root()->findRowsConnection(a->parentRow(), b->parentRow()), nullptr);
}

TEST(PertGraph, LinkingRowsThatAreAlreadyConnectedAddsNothing)
{
    PertWindow w;
    TPMXPertBar *a = w.addNode(0, w.x0() + 60, 60);
    TPMXPertBar *b = w.addNode(2, w.x0() + 360, 260);
    TPMXGanttBar *barA = w.table()->getRow(0)->findLastSummarizable();
    TPMXGanttBar *barB = w.table()->getRow(2)->findFirstSummarizable();
    ASSERT_NE(barA, nullptr);
    ASSERT_NE(barB, nullptr);
    ASSERT_TRUE(w.ds->ConnectionAdd(w.ds->objects().make<TPMXBarConnection>(barA, barB, 1, w.ds->root())));
    w.settle();
    // The task connection brought its PERT mirror.
    ASSERT_EQ(w.table()->PertConnectionsCount(), 1);
    const int links = w.ds->root()->countConnections();
    const QPoint from = PertWindow::centre(a), to = PertWindow::centre(b);
    w.dragBy(from, to.x() - from.x(), to.y() - from.y(), Qt::ShiftModifier);
    EXPECT_EQ(w.table()->PertConnectionsCount(), 1);
    EXPECT_EQ(w.ds->root()->countConnections(), links);
    EXPECT_EQ(w.undoCount(), 0);
    EXPECT_EQ(w.graph->state(), simplyMoving);
    EXPECT_FALSE(b->getDrawer(vtPertGraph)->isHighLighted());
}

TEST(PertGraph, DeleteRemovesThePointedNodeOnly)
{
    PertWindow w;
    TPMXPertBar *a = w.addNode(0, w.x0() + 60, 60);
    w.addNode(1, w.x0() + 300, 60);
    w.settle();
    TPMXGanttRow *row0 = w.table()->getRow(0);
    ASSERT_GT(row0->GetBarCount(), 0);

    // Nothing pointed at: Delete deletes nothing, not even selected rows.
    w.moveTo(QPoint(w.x0() + 500, 400));
    w.ds->Tree()->select(2, true);
    QTest::keyClick(w.graph, Qt::Key_Delete);
    EXPECT_EQ(w.table()->countRows(), 3);
    EXPECT_EQ(w.undoCount(), 0);

    w.moveTo(PertWindow::centre(a));
    ASSERT_EQ(w.graph->PointedObject(), a);
    QTest::keyClick(w.graph, Qt::Key_Delete);
    EXPECT_EQ(row0->pertNode(), nullptr);
    EXPECT_EQ(row0->GetBarCount(), 0);
    EXPECT_EQ(w.table()->countRows(), 3);
    EXPECT_EQ(w.undoCount(), 1);
    EXPECT_EQ(w.graph->PointedObject(), nullptr);

    QTest::keyClick(w.graph, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(row0->pertNode(), a);
    EXPECT_GT(row0->GetBarCount(), 0);
}

TEST(PertGraph, DeleteRemovesAPointedLink)
{
    PertWindow w;
    TPMXPertBar *a = w.addNode(0, w.x0() + 60, 100);
    TPMXPertBar *b = w.addNode(1, w.x0() + 460, 100);
    ASSERT_TRUE(w.ds->PertConnectionAdd(w.ds->objects().make<TPMXBarConnection>(a, b, 0, w.ds->root())));
    w.settle();
    ASSERT_EQ(w.table()->PertConnectionsCount(), 1);
    TPMXBarConnection *link = w.table()->PertConnections(0);
    // Look for the link along the line between the nodes.
    const QPoint pa = PertWindow::centre(a), pb = PertWindow::centre(b);
    bool pointed = false;
    for (int x = PertWindow::rectOf(a).Right + 5; x < PertWindow::rectOf(b).Left - 5 && !pointed; x += 7) {
        const int y = pa.y() + (pb.y() - pa.y()) * (x - pa.x()) / std::max(1, pb.x() - pa.x());
        for (int dy = -3; dy <= 3 && !pointed; ++dy) {
            w.moveTo(QPoint(x, y + dy));
            pointed = w.graph->PointedObject() == link;
        }
    }
    ASSERT_TRUE(pointed);
    QTest::keyClick(w.graph, Qt::Key_Delete);
    EXPECT_EQ(w.table()->PertConnectionsCount(), 0);
    EXPECT_EQ(w.undoCount(), 1);
    EXPECT_NE(a->parentRow(), nullptr);
    EXPECT_NE(b->parentRow(), nullptr);
}

TEST(PertGraph, ScrollbarsMoveTheNetworkByGridSteps)
{
    PertWindow w;
    w.table()->setPertGridSize(TPoint{20, 20});
    w.addNode(0, w.x0() + 600, 900);
    w.settle();
    ASSERT_GT(w.table()->maxPertCoords().X, 40);
    ASSERT_GT(w.table()->maxPertCoords().Y, w.graph->height());
    TPMXScrollBar *vs = w.graph->VerticalScroller();
    TPMXScrollBar *hs = w.graph->DocScroller();

    // At the top a line up keeps the origin at 0.
    vs->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(w.table()->pertStartY(), 0);
    EXPECT_EQ(vs->Position(), 0);
    vs->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    vs->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.table()->pertStartY(), 40);
    const int b = std::max(w.graph->height(), w.table()->maxPertCoords().Y);
    EXPECT_EQ(vs->Position(), int(std::nearbyint(40.0 / b * 100)));

    hs->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.table()->pertStartX(), 20);
    hs->triggerAction(QAbstractSlider::SliderSingleStepSub);
    hs->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(w.table()->pertStartX(), 0);
    EXPECT_EQ(hs->Position(), 0);

    // A page step goes to the thumb's new place.
    hs->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(hs->Position(), hs->pageStep());
    const int mx = w.table()->maxPertCoords().X;
    EXPECT_EQ(w.table()->pertStartX(), w.table()->snapToGrid(int(std::nearbyint(mx * hs->pageStep() / 100.0)), 0, true).X);

    // The network follows the right-hand thumb to where the event puts it.
    vs->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(w.table()->pertStartY(), 0);
    vs->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(vs->Position(), vs->pageStep());
    EXPECT_EQ(w.table()->pertStartY(), w.table()->snapToGrid(0, int(std::nearbyint(b * vs->pageStep() / 100.0)), true).Y);
    EXPECT_GT(w.table()->pertStartY(), 0);
}

TEST(PertGraph, WheelScrollsRowsOverTheTreeAndTheNetworkElsewhere)
{
    PertWindow w(4);
    w.table()->setPertGridSize(TPoint{20, 20});
    w.addNode(0, w.x0() + 300, 900);
    w.settle();
    ASSERT_GT(w.x0(), 20) << "the plan has no tree area";

    w.wheel(QPoint(w.x0() + 200, 200), -120);
    EXPECT_EQ(w.table()->pertStartY(), 20);
    EXPECT_EQ(w.table()->scrolledLines(), 0);

    w.wheel(QPoint(w.x0() / 2, 200), -120);
    EXPECT_EQ(w.table()->scrolledLines(), 1);
    EXPECT_EQ(w.graph->TreeGridScroller()->Position(), 25);
    EXPECT_EQ(w.table()->pertStartY(), 20);

    w.wheel(QPoint(w.x0() / 2, 200), 120);
    EXPECT_EQ(w.table()->scrolledLines(), 0);
    EXPECT_EQ(w.graph->TreeGridScroller()->Position(), 0);

    // The tree grid's own scrollbar scrolls the rows too.
    w.graph->TreeGridScroller()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.table()->scrolledLines(), 1);
    EXPECT_EQ(w.table()->pertStartY(), 20);
}

// Up above the first row shown scrolls the rows: the PERT chart's rows have
// their own scrollbar at the left, and the network's at the right stays.
TEST(PertGraph, UpMovesTheThumbOfTheRowsNotTheNetworks)
{
    PertWindow w(30);
    w.settle();
    w.table()->SetScrolledLines(10);
    w.graph->TreeGridScroller()->SetPosition(33);
    ASSERT_TRUE(w.ds->Tree()->focus(10));
    const int network = w.graph->VerticalScroller()->Position();
    w.graph->setFocus();
    QTest::keyClick(w.graph, Qt::Key_Up);
    ASSERT_NE(w.ds->Tree()->focusedRow(), nullptr);
    EXPECT_EQ(w.ds->Tree()->focusedRow()->rowIndex(), 9);
    EXPECT_EQ(w.table()->scrolledLines(), 9);
    EXPECT_EQ(w.graph->TreeGridScroller()->Position(), 30);
    EXPECT_EQ(w.graph->VerticalScroller()->Position(), network);
}

// Drawing on empty space makes a node at once; there is no outline to grow,
// so the pointer near the tree's edge scrolls nothing and the start date
// that both charts share stays.
TEST(PertGraph, DrawingANewNodeLeavesTheSharedStartDateAlone)
{
    PertWindow w(3);
    w.settle();
    const TDateTime start = w.ds->root()->getStartDate();
    const int colW = w.table()->GetColumnWidth();
    ASSERT_GT(colW, 8);
    const QPoint from(w.ds->root()->getTreeWidth() + colW / 2, 200);
    w.dragBy(from, 0, 20);
    EXPECT_EQ(w.nodeCount(), 1);
    EXPECT_EQ(w.undoCount(), 1);
    EXPECT_DOUBLE_EQ(w.ds->root()->getStartDate(), start);
    EXPECT_EQ(w.graph->state(), simplyMoving);
}

// ---- a Gantt and a PERT chart on one plan ---------------------------------------

namespace {

// Real mouse events to any control (moves carry the buttons held).
struct Mouse {
    Qt::MouseButtons held = Qt::NoButton;
    void moveTo(QWidget *w, const QPoint &p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void dragBy(QWidget *w, const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods)
    {
        moveTo(w, from);
        held = Qt::LeftButton;
        QTest::mousePress(w, Qt::LeftButton, mods, from);
        for (int i = 1; i <= 8; ++i)
            moveTo(w, from + (to - from) * i / 8);
        held = Qt::NoButton;
        QTest::mouseRelease(w, Qt::LeftButton, mods, to);
    }
};

// A Gantt chart above a PERT chart, one plan: three tasks with a task bar
// each (the bar brings the row's node), a name column, and each node named
// after its task, as an application names them.
struct TwoCharts {
    TwoCharts()
    {
        window.resize(900, 800);
        ds = new TPMXDataSource(&window);
        ds->RowAppend();
        ds->RowAppend();
        ds->root()->setStartDate(kMonday);
        EXPECT_TRUE(ds->ColumnAppend(ds->objects().make<TPMXTreeSimpleTextCellType>()));
        nameColumn = ds->Tree()->colsCount() - 1;
        const TDateTime starts[] = {kMonday, kMonday + 2, kMonday + 7};
        const QString names[] = {QStringLiteral("Pack"), QStringLiteral("Carry"), QStringLiteral("Unpack")};
        for (int r = 0; r < 3; ++r) {
            auto *bar = ds->objects().make<TPMXTaskBar>(starts[r], starts[r] + 2, r);
            EXPECT_TRUE(ds->BarAdd(bar, r));
            bars.push_back(bar);
            ds->Tree()->getCell(r, nameColumn)->SetText(names[r]);
            TPMXPertBar *node = node_(r);
            EXPECT_NE(node, nullptr);
            if (node) {
                // Two nodes side by side and one below the first, so that
                // no route runs through a node.
                const TPoint at[] = {{20, 20}, {20, 200}, {260, 20}};
                node->MainSection()->setText(names[r]);
                node->setX(at[r].X);
                node->setY(at[r].Y);
            }
        }
        gantt = new TPMXGanttGraph(&window);
        gantt->setGeometry(0, 0, 900, 400);
        gantt->setDataSource(ds);
        pert = new TPMXPertGraph(&window);
        pert->setGeometry(0, 400, 900, 400);
        pert->setDataSource(ds);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        ds->clearUndoRedoStack();
        settle();
    }
    ~TwoCharts()
    {
        gantt->setDataSource(nullptr);
        pert->setDataSource(nullptr);
    }
    TPMXPertBar *node_(int r) const { return ds->Table()->getRow(r)->pertBar(); }
    // Both controls paint what changed (their paint events).
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The PERT connection between two rows' nodes, as its control drew it
    // last: it is in the plan, its drawer painted a route, and a point on
    // that route finds it in the network. None when any of it is missing.
    TPMXBarConnection *drawnPertLink(int from, int to) const
    {
        TPMXBarConnection *c =
            ds->Table()->findPertBarsConnection(ds->Table()->getRow(from), ds->Table()->getRow(to));
        return c && foundOnItsRoute(c, vtPertGraph) ? c : nullptr;
    }
    // The same for the task connection between two bars in the Gantt chart.
    TPMXBarConnection *drawnTaskLink(int from, int to) const
    {
        TPMXBarConnection *c = ds->root()->findConnection(bars[from], bars[to], -1);
        return c && foundOnItsRoute(c, vtGanttGraph) ? c : nullptr;
    }
    bool foundOnItsRoute(TPMXBarConnection *c, TPMXViewType vt) const
    {
        const QPoint p = onRoute(c, vt);
        TPMXDrawer *doc = ds->root()->getDrawer(vt);
        return p.x() >= 0 && doc && doc->locateObject(p.x(), p.y()) == c;
    }
    // A point on the route drawn for c that no node or bar covers (the
    // middle of the middle piece); (-1, -1) when nothing was drawn.
    static QPoint onRoute(TPMXBarConnection *c, TPMXViewType vt = vtGanttGraph)
    {
        auto *d = dynamic_cast<TPMXBarConnectionDrawer *>(c->getDrawer(vt));
        if (!d || d->segments.empty())
            return QPoint(-1, -1);
        const TPMXSegment &s = d->segments[d->segments.size() / 2];
        return QPoint((s.Left + s.Right) / 2, (s.Top + s.Bottom) / 2);
    }
    // The main text the node drew at the PERT chart's last paint.
    QString drawnNodeText(int r) const
    {
        TPMXPertBar *n = node_(r);
        auto *sd = n ? dynamic_cast<TPMXPertBarSectionDrawer *>(n->MainSection()->getDrawer(vtGanttGraph)) : nullptr;
        if (!sd || sd->Rect().Width() <= 0)
            return QStringLiteral("<not drawn>");
        return n->MainSection()->Text();
    }

    QWidget window;
    TPMXDataSource *ds = nullptr;
    TPMXGanttGraph *gantt = nullptr;
    TPMXPertGraph *pert = nullptr;
    int nameColumn = 0;
    std::vector<TPMXTaskBar *> bars;
    Mouse mouse;
};

} // namespace

// A task renamed in the Gantt chart's tree: the PERT chart's node shows the
// new name at its next paint; undo and redo take both along.
TEST(TwoCharts, ARenameInTheTreeShowsInTheNode)
{
    TwoCharts t;
    ASSERT_EQ(t.drawnNodeText(1), QStringLiteral("Carry"));
    t.gantt->EditTreeCell(1, t.nameColumn);
    auto *type = dynamic_cast<TPMXTreeSimpleTextCellType *>(t.ds->Tree()->getCell(1, t.nameColumn)->DataType());
    ASSERT_NE(type, nullptr);
    QLineEdit *edit = type->lineEdit();
    ASSERT_TRUE(edit && edit->isVisible());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("Carry boxes"));
    QTest::keyClick(edit, Qt::Key_Return);
    t.settle();
    EXPECT_EQ(t.ds->Tree()->getCell(1, t.nameColumn)->Text(), QStringLiteral("Carry boxes"));
    EXPECT_EQ(t.drawnNodeText(1), QStringLiteral("Carry boxes"));
    EXPECT_EQ(t.drawnNodeText(0), QStringLiteral("Pack")) << "the other nodes keep theirs";
    EXPECT_EQ(t.ds->UndoRedoStack().UndoOperationCount(), 1) << "one entry for the rename";
    ASSERT_TRUE(t.ds->UndoRedoStack().undo());
    t.settle();
    EXPECT_EQ(t.drawnNodeText(1), QStringLiteral("Carry"));
    EXPECT_EQ(t.ds->Tree()->getCell(1, t.nameColumn)->Text(), QStringLiteral("Carry"));
    ASSERT_TRUE(t.ds->UndoRedoStack().redo());
    t.settle();
    EXPECT_EQ(t.drawnNodeText(1), QStringLiteral("Carry boxes"));
}

// A link drawn in the Gantt chart is in the PERT chart at its next paint,
// and one drawn there is in the Gantt chart; deleting one in the Gantt
// chart, undo and redo follow in the other.
TEST(TwoCharts, LinksDrawnOrDeletedInOneChartShowInTheOther)
{
    TwoCharts t;
    const TRect a = t.bars[0]->getDrawer(vtGanttGraph)->getRect();
    const TRect c = t.bars[2]->getDrawer(vtGanttGraph)->getRect();
    ASSERT_EQ(t.drawnPertLink(0, 2), nullptr);
    // From the first bar's finish to the third one's start.
    t.mouse.dragBy(t.gantt, QPoint(a.Right - a.Width() / 4, (a.Top + a.Bottom) / 2),
                   QPoint(c.Left + c.Width() / 4, (c.Top + c.Bottom) / 2), Qt::ShiftModifier);
    t.settle();
    ASSERT_NE(t.ds->root()->findConnection(t.bars[0], t.bars[2], -1), nullptr) << "made in the Gantt chart";
    ASSERT_NE(t.drawnTaskLink(0, 2), nullptr) << "drawn in the Gantt chart";
    EXPECT_NE(t.ds->Table()->findPertBarsConnection(t.ds->Table()->getRow(0), t.ds->Table()->getRow(2)), nullptr)
        << "mirrored in the network";
    EXPECT_NE(t.drawnPertLink(0, 2), nullptr) << "and in the PERT chart";

    // Deleted in the Gantt chart: gone from both; undo, redo.
    TPMXBarConnection *link = t.drawnTaskLink(0, 2);
    t.mouse.moveTo(t.gantt, TwoCharts::onRoute(link));
    ASSERT_EQ(t.gantt->PointedObject(), link);
    QTest::keyClick(t.gantt, Qt::Key_Delete);
    t.settle();
    EXPECT_EQ(t.drawnTaskLink(0, 2), nullptr);
    EXPECT_EQ(t.drawnPertLink(0, 2), nullptr);
    ASSERT_TRUE(t.ds->UndoRedoStack().undo());
    t.settle();
    EXPECT_NE(t.drawnTaskLink(0, 2), nullptr);
    EXPECT_NE(t.drawnPertLink(0, 2), nullptr);
    ASSERT_TRUE(t.ds->UndoRedoStack().redo());
    t.settle();
    EXPECT_EQ(t.drawnTaskLink(0, 2), nullptr);
    EXPECT_EQ(t.drawnPertLink(0, 2), nullptr);

    // Drawn in the PERT chart, between the second and the third node.
    const QPoint from = PertWindow::centre(t.node_(1));
    const QPoint to = PertWindow::centre(t.node_(2));
    t.mouse.dragBy(t.pert, from, to, Qt::ShiftModifier);
    t.settle();
    ASSERT_NE(t.drawnPertLink(1, 2), nullptr) << "drawn in the PERT chart";
    EXPECT_NE(t.drawnTaskLink(1, 2), nullptr) << "and in the Gantt chart";
    ASSERT_TRUE(t.ds->UndoRedoStack().undo());
    t.settle();
    EXPECT_EQ(t.drawnPertLink(1, 2), nullptr);
    EXPECT_EQ(t.drawnTaskLink(1, 2), nullptr);
}

// Both charts show one tree: whatever the input in one of them changes of
// it (focus, collapse state, selection) is on the
// other's screen once the event loop ran, as that one draws it anew, so
// that a click there hits the row drawn under it.
TEST(TwoCharts, TheOtherTreeShowsWhatTheInputChanged)
{
    TwoCharts t;
    // A group "Pack up" (row 3) with one task (row 4) below the three tasks.
    ASSERT_TRUE(t.ds->RowAppend());
    ASSERT_TRUE(t.ds->RowChildInsert(3));
    t.ds->clearUndoRedoStack();
    t.gantt->Paint();
    t.pert->Paint();
    t.settle();
    const auto screenOf = [&t](QWidget *w) {
        QCoreApplication::processEvents();
        const QImage all = QGuiApplication::primaryScreen()->grabWindow(t.window.winId()).toImage();
        return all.copy(QRect(w->mapTo(&t.window, QPoint(0, 0)), w->size()));
    };
    const auto rowCentre = [&t](int row) {
        TPMXGanttTable *tab = t.ds->Table();
        return QPoint(60, (tab->getRowStartY(row) + tab->getRowStartY(row + 1)) / 2);
    };
    const auto click = [&t](QWidget *w, const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        t.mouse.moveTo(w, p);
        QTest::mousePress(w, Qt::LeftButton, mods, p);
        QTest::mouseRelease(w, Qt::LeftButton, mods, p);
    };
    struct Step {
        const char *what;
        bool inPert;
        std::function<void(QWidget *)> act;
    };
    const Step steps[] = {
        {"a click on the group row", false, [&](QWidget *w) { click(w, rowCentre(3)); }},
        {"Left collapses it", false, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Left); }},
        {"Down", false, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Down); }},
        {"Up", false, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Up); }},
        {"Right expands it", false, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Right); }},
        {"Ctrl+A", false, [](QWidget *w) { QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); }},
        {"a click on the first row", true, [&](QWidget *w) { click(w, rowCentre(0)); }},
        {"Down, Down, Down", true,
         [](QWidget *w) {
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(w, Qt::Key_Down);
         }},
        {"Left collapses the group", true, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Left); }},
        {"a Ctrl+click selects a row", true, [&](QWidget *w) { click(w, rowCentre(1), Qt::ControlModifier); }},
        {"Ctrl+A", true, [](QWidget *w) { QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        TPMXController *from = s.inPert ? static_cast<TPMXController *>(t.pert) : t.gantt;
        TPMXController *other = s.inPert ? static_cast<TPMXController *>(t.gantt) : t.pert;
        const QImage before = screenOf(other);
        s.act(from);
        const QImage shown = screenOf(other);
        other->Paint();
        const QImage fresh = screenOf(other);
        EXPECT_TRUE(before != fresh) << "the step changes nothing the other chart shows";
        EXPECT_TRUE(shown == fresh) << "the other chart still shows the tree before the step";
    }
    // Expanded again in the Gantt chart: the PERT chart shows the group's
    // task under it, and a click there focuses that task.
    ASSERT_TRUE(t.ds->Tree()->findNodeByIndex(3)->collapsed());
    click(t.gantt, rowCentre(3));
    QTest::keyClick(t.gantt, Qt::Key_Right);
    ASSERT_FALSE(t.ds->Tree()->findNodeByIndex(3)->collapsed());
    const QImage shown = screenOf(t.pert);
    t.pert->Paint();
    EXPECT_TRUE(shown == screenOf(t.pert));
    click(t.pert, rowCentre(4));
    EXPECT_EQ(t.ds->Tree()->focusedRow(), t.ds->Tree()->getRow(4));
}
