/*
 * Builds a shown window with a chart on a small plan, and turns gestures into mouse events for
 * that chart. The constructor waits until the window is exposed, so later painting and grabbing
 * have a real surface. The pointer methods share held, which press and release set and moveTo
 * reports as the buttons that are down.
 */
#include "GanttWindow.h"

#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxUndoRedoStack.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace tarveno;

GanttWindow::GanttWindow()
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

TPMXTaskBar *GanttWindow::addBar(int row, TDateTime start, TDateTime end)
{
    auto *bar = ds->objects().make<TPMXTaskBar>(start, end, row);
    EXPECT_TRUE(ds->BarAdd(bar, row));
    return bar;
}

void GanttWindow::settle()
{
    ds->clearUndoRedoStack();
    graph->Paint();
}

TRect GanttWindow::rectOf(TPMXGanttBar *bar) const { return bar->getDrawer(vtGanttGraph)->getRect(); }

int GanttWindow::undoCount() { return ds->UndoRedoStack().UndoOperationCount(); }

int GanttWindow::colW() const { return ds->Table()->ColumnWidth(); }

void GanttWindow::moveTo(const QPoint &p)
{
    // A move event has no button of its own, hence NoButton; held is what lets the control tell a
    // drag from a plain hover.
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(graph->mapToGlobal(p)), Qt::NoButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(graph, &e);
}

void GanttWindow::press(const QPoint &p, Qt::KeyboardModifiers mods)
{
    held = Qt::LeftButton;
    QTest::mousePress(graph, Qt::LeftButton, mods, p);
}

void GanttWindow::release(const QPoint &p, Qt::KeyboardModifiers mods)
{
    held = Qt::NoButton;
    QTest::mouseRelease(graph, Qt::LeftButton, mods, p);
}

void GanttWindow::dragBy(const QPoint &from, int dx, int dy, Qt::KeyboardModifiers mods)
{
    moveTo(from);
    press(from, mods);
    // The longer axis sets the number of moves, and at least 1 avoids a division by zero for short
    // drags. For dx = 20 and dy = -10 there are 4 moves: (5,-2), (10,-5), (15,-7) and (20,-10), so
    // the last one lands exactly on the release point.
    const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / 5);
    for (int i = 1; i <= steps; ++i)
        moveTo(from + QPoint(dx * i / steps, dy * i / steps));
    release(from + QPoint(dx, dy), mods);
}

QImage screenOf(QWidget &window)
{
    // Pending paint events must run first, or the grab would show the state before them.
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
}
