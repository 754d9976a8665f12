#pragma once
// The Gantt chart control as an application places it, for the Gantt chart
// control's tests: a window 900 x 400 with a data source of three rows, the
// chart starting on kMonday, and the control filling it; bars go in through
// the data source. Pointer steps are real mouse events sent to the control.
// screenOf answers what reached the screen of a window.
//
// OWNERSHIP: the window owns the data source and the control (Qt parents);
// bars made with addBar belong to the data source's store.

#include "Geometry.h"
#include "TestDates.h"
#include "pmxDataSource.h"
#include "pmxGanttGraph.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

class TPMXGanttBar;
class TPMXTaskBar;

struct GanttWindow {
    GanttWindow();

    TPMXTaskBar *addBar(int row, tarveno::TDateTime start, tarveno::TDateTime end);
    // Paints, then forgets what the set-up recorded.
    void settle();
    tarveno::TRect rectOf(TPMXGanttBar *bar) const;
    static QPoint centre(const tarveno::TRect &r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
    QRgb pixel(const QPoint &p) { return graph->grab().toImage().pixel(p); }
    int undoCount();
    int colW() const;

    // Real mouse events sent to the control (QTest's button-less move goes
    // through the cursor, which skips a move to where it already is).
    void moveTo(const QPoint &p);
    void press(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void release(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // A press, moves in steps of at most 5 pixels, and a release.
    void dragBy(const QPoint &from, int dx, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier);

    QWidget window;
    TPMXDataSource *ds = nullptr;
    TPMXGanttGraph *graph = nullptr;
    Qt::MouseButtons held = Qt::NoButton;
};

// What reached the window: its backing store once the event loop ran (a
// grab of the control would draw its buffer anew and so show nothing of
// what the gesture failed to bring to the screen).
QImage screenOf(QWidget &window);
