#pragma once
// A chart controller on the offscreen platform for the controller's tests:
// TestControl is the controller as the Gantt chart builds it (a Gantt view
// and a drawing context on its buffer), with its state table open to the
// tests; ControlPlan a data source of a few rows, every day working, the
// chart starting on kMonday and shown by a 1000 x 400 control that snaps to
// whole days, with the pointer and key steps a user makes on it.
//
// OWNERSHIP: ControlPlan owns the data source and the control; the control
// goes first. Bars made with addBar belong to the data source's store.

#include "TestDates.h"
#include "pmxController.h"
#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxUndoRedoStack.h"

#include <QPoint>

#include <memory>

class TPMXGanttBar;
class TPMXTaskBar;

class TestControl : public TPMXController {
public:
    TestControl();
    TPMXGanttView *gantt() const { return static_cast<TPMXGanttView *>(view.get()); }
    using TPMXController::FSA;
    using TPMXController::currentState;
};

// A data source with `rows` rows, every day working, the chart starting on
// kMonday, shown by a 1000 x 400 control.
struct ControlPlan {
    explicit ControlPlan(int rows = 4);
    ~ControlPlan();

    TPMXGanttDocument &doc() const { return *ds->root(); }
    TPMXGanttTable &table() const { return *ds->Table(); }
    TPMXUndoRedoStack &undo() const { return ds->UndoRedoStack(); }
    int x0() const { return doc().getColStartX(0); }
    int colW() const { return table().GetColumnWidth(); }
    int top(int row) const { return table().getRowStartY(row); }
    int mid(int row) const { return top(row) + table().getRowHeight(row) / 2; }
    int xOf(tarveno::TDateTime d) const { return x0() + int((d - doc().getStartDate()) * colW()); }

    // A task bar from s to e put into the row; the control painted anew.
    TPMXTaskBar *addBar(int row, tarveno::TDateTime s, tarveno::TDateTime e);

    // Pointer steps as a user makes them: hover, press, moves, release.
    // Moves are sent to the widget directly: the window system drops a move
    // to the position it saw last, which may be a previous test's.
    void hover(QPoint p) { move(p, Qt::NoButton); }
    void move(QPoint p, Qt::MouseButtons buttons);
    // Enters the element under p and moves inside it once, as a pointer
    // arriving there does.
    void press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier);
    void dragTo(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier, int steps = 4);
    void moveWithButton(QPoint p) { move(p, Qt::LeftButton); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);

    std::unique_ptr<TPMXDataSource> ds;
    std::unique_ptr<TestControl> w;
};

// The middle of the bar as the Gantt chart draws it.
QPoint centre(TPMXGanttBar *b);
