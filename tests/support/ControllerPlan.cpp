/*
 * Builds a painted chart control over a new data source and turns a test's pointer and key steps
 * into widget events. The plan is filled before the control is attached, and adding a bar paints
 * again before the bar is returned. A drag runs through press, which hovers first, then moves with
 * the button held, then a release.
 */
#include "ControllerPlan.h"

#include "pmxCanvasVC.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxTaskBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using namespace tarveno;

TestControl::TestControl()
{
    visualContext = std::make_unique<TPMXCanvasVC>(Canvas());
    view = std::make_unique<TPMXGanttView>();
}

ControlPlan::ControlPlan(int rows)
{
    ds = std::make_unique<TPMXDataSource>();
    for (int i = 1; i < rows; ++i)
        ds->RowAppend();
    // The rows appended above leave no undo steps behind for a test to find.
    ds->clearUndoRedoStack();
    for (int i = 0; i < ds->Calendar()->CategoriesCount(); ++i)
        ds->Calendar()->getDateCategory(i)->setWorking(true);
    doc().setStartDate(kMonday);
    w = std::make_unique<TestControl>();
    w->resize(1000, 400);
    w->show();
    w->setDataSource(ds.get());
    // Whole days, so that drops land on exact dates.
    w->setSnapToCell(true);
    w->Paint();
}

ControlPlan::~ControlPlan() { w.reset(); }

TPMXTaskBar *ControlPlan::addBar(int row, TDateTime s, TDateTime e)
{
    auto *b = ds->objects().make<TPMXTaskBar>(s, e, row);
    table().getRow(row)->AddBar(b);
    w->Paint();
    return b;
}

void ControlPlan::move(QPoint p, Qt::MouseButtons buttons)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w.get(), &e);
}

void ControlPlan::press(QPoint p, Qt::KeyboardModifiers m)
{
    hover(p - QPoint(0, 1));
    hover(p);
    QTest::mousePress(w.get(), Qt::LeftButton, m, p);
}

void ControlPlan::dragTo(QPoint from, QPoint to, Qt::KeyboardModifiers m, int steps)
{
    press(from, m);
    // Multiplying before dividing lands the last move exactly on the target: from x 100 to 200 in
    // four steps gives 125, 150, 175, 200.
    for (int i = 1; i <= steps; ++i)
        moveWithButton(from + (to - from) * i / steps);
    // The modifiers apply to the press alone; moves and release carry none.
    QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, to);
}

void ControlPlan::key(Qt::Key k, Qt::KeyboardModifiers m) { QTest::keyClick(w.get(), k, m); }

QPoint centre(TPMXGanttBar *b)
{
    const TRect r = b->getDrawer(vtGanttGraph)->getRect();
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}
