// Where a gesture on a bar of the Gantt chart control lands: which end a
// press takes, which link type the halves of a Shift-drag pick, and the
// whole columns a drop, a resize and a new bar land on, as the screen shows
// them and the saved plan keeps them.

#include "GanttWindow.h"

#include "pmxBarConnection.h"
#include "pmxBarOperations.h"
#include "pmxChartGrid.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxUndoRedoStack.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

using namespace tarveno;

namespace {

// The controller's edge zone of a bar, in pixels.
constexpr int barEdgeZoneForTests = 5;

} // namespace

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
// the even one; a new bar spans the column pressed and as many more), not at
// the time of day the pixel under the outline's corner stands for, and the
// reverse drag gives the dates back exactly. The screen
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
        {tmDay, Gesture::Create, 2.5, 6, 9},    {tmDay, Gesture::Create, -2.5, 4, 7},
        // A column and a half: each gesture goes two columns.
        {tmDay, Gesture::Move, 1.5, 8, 10},      {tmDay, Gesture::ResizeRight, 1.5, 6, 12},
        {tmDay, Gesture::Create, 1.5, 6, 9},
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
        {tmWeek, Gesture::Create, 2.5, 6, 9},   {tmWeek, Gesture::Create, -2.5, 4, 7},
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
